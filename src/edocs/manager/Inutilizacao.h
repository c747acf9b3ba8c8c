#pragma once
// Voiding a range of document numbers ("inutilização") without a screen: the checks of the typed
// range, the manager's request for NF-e, NFS-e and CT-e, the reply's check and reading, and the
// record of an accepted voiding with its protocol. A range is recorded only after the manager
// reported the tax authority's status 102 (range voided).

#include "edocs/manager/Rotas.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace db {
class Connection;
}

namespace edocs {

class GerenciadorDocumentos;

// What the user typed.
struct FaixaInutilizacao {
    QString serie, numeroInicial, numeroFinal, motivo;
};

// A refused range: the message and whether it is a warning (else an error).
struct RecusaFaixa {
    QString mensagem;
    bool aviso = false;
};
// The checks in their order; `emitente` is asked for only on the CT-e road (comEmitente). A range
// of one number is accepted; a reason needs at least 15 characters as typed.
std::optional<RecusaFaixa> recusaFaixa(const FaixaInutilizacao& faixa, bool comEmitente, bool temEmitente);

// The voiding succeeded: no "EXCEPTION" (in any case), no "REJEICAO" (in any case), and "|102|".
bool inutilizacaoAceita(const QString& retorno);
// Raises the refusal's text: the reply after its first two comma-separated fields. Nothing when it
// was accepted.
void validaExceptionInutilizacao(const QString& retorno);

// The protocol and message of an accepted reply ("|" and ";" read as blanks): the protocol is the
// first word; for a CT-e the next word (the status code) is dropped and the rest is the message; for
// an NF-e or NFS-e the message is what follows the first ",".
struct RetornoInutilizacao {
    QString protocolo, mensagem;
};
RetornoInutilizacao lerRetornoInutilizacao(const QString& retorno, bool cte);

// The request's fields: NF-e and NFS-e "Grupo", "CNPJ", "Ano", "Serie", "NFIni", "NFFin",
// "Justificativa"; CT-e "Ano", "cnpj", "Serie", "CTIni", "CTFin", "Justificativa" and "arquivo", the
// text of those six lines encoded once more.
Campos camposInutilizacaoNFe(const QString& grupo, const QString& cnpj, int ano,
                             const FaixaInutilizacao& faixa);
Campos camposInutilizacaoCTe(const QString& cnpj, int ano, const FaixaInutilizacao& faixa);

// The database's year in two digits.
int anoDoBanco(db::Connection& conexao);

// Records an accepted voiding in a unit of work of its own (the next id of the sequence, the
// database's date and user): NF-e and NFS-e with the operation (0 inbound, 1 outbound), CT-e with the
// issuing entity. The company is the one chosen.
void gravarInutilizacaoNFe(db::Connection& conexao, const FaixaInutilizacao& faixa,
                           const QVariant& codigo_empresa, int indicador_operacao, const QString& protocolo);
void gravarInutilizacaoCTe(db::Connection& conexao, const FaixaInutilizacao& faixa,
                           const QVariant& codigo_empresa, const QVariant& id_entidade_emit,
                           const QString& protocolo);

} // namespace edocs
