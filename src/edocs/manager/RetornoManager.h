#pragma once
// One document's state as the document manager reports it (TRetornoManager), read from one status
// line of a consult, and the record of one document after a send or a consult with the contingency
// adjustments (montarRetornoManager). The row state it yields ('A', 'C', 'G', 'E', 'P', 'D' or the
// service's own word) is what the console writes into the document's row.

#include "platform/core/Chave.h"

#include <QString>
#include <functional>

namespace edocs {

struct TRetornoManager {
    core::Chave id_documento;
    QString protocolo;
    QString chaveAcesso;
    QString digitoChaveAcesso;
    QString formaEmissao;    // the key's 35th character
    QString modeloDocumento; // the key's 21st and 22nd characters
    QString codigoRetorno;
    QString descricaoRetorno;
    QString situacao; // the one-letter row state, or the service's word
    QString descricaoSituacao;
    QString eMailEnviado;
    QString destinatariosEmail;
    QString descricaoFormaEmissao;
    QString dataCancelamento;
    QString dataAutorizacao; // day/month/year hours:minutes:seconds
    QString numero_documento;
    QString serie_documento;
    QString protocoloCancelamento;
    QString xmlDestinatario;
    QString dataEncerramento;      // MDF-e
    QString protocoloEncerramento; // MDF-e
    QString retorno_completo;
    bool EPEC = false;
};

// The console page in view: it decides what follows the twelfth field and how a state is
// described.
enum class PaginaConsole { NFe, CTe, MDFe, NFSe };

struct LeituraRetorno {
    QString delimitador;
    PaginaConsole pagina = PaginaConsole::NFe;
    // The description of a row state (the database's xelpa_nfe.descricao_situacao); none leaves
    // descricaoSituacao empty. The NFS-e page describes a state by the state itself.
    std::function<QString(const QString& situacao)> descreveSituacao;
};

// The text without its first 9 characters, up to and including "</cteProc>" on the CT-e page and
// "</nfeProc>" elsewhere (all of it when the tag is missing).
QString extrairXMLProc(const QString& texto, PaginaConsole pagina);

// Parses one status line into retorno. A failure raises "Atenção! O Manager eDoc encontrou
// problemas com este documento! Verifique! \r" + its message; retorno keeps what was read.
void lerRetornoManager(const QString& linha, TRetornoManager& retorno, core::Chave id,
                       const LeituraRetorno& leitura);

// Consults one document by key into retorno (the page's consult).
using ConsultaDocumento = std::function<void(const QString& chave, TRetornoManager& retorno, core::Chave id)>;

// The record of one document: from a fresh consult by key (consultarNovamente) or from the line,
// with the EPEC wait note and, when the line says the document was registered in the contingency
// mode modo ("FS-DA", "CONTINGENCIA", "DPEC", "EPEC"), the contingency state. A failure raises
// "Atenção! O Manager eDoc encontrou problemas com esta NFe! Verifique! \r" + its message;
// retorno keeps what was built.
void montarRetornoManager(core::Chave id, const QString& chave, TRetornoManager& retorno,
                          bool consultarNovamente, const QString& modo, const QString& linha,
                          const LeituraRetorno& leitura, const ConsultaDocumento& consultarDocumento = {});

} // namespace edocs
