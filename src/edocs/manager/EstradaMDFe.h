#pragma once
// The MDF-e road without a screen: the manifest row's states (XELPA_FIS.MDFE), the manager's
// consult, resolve and discard of one manifest, the reading of the send's and the status
// replies, the audit row, and the events and outputs of an authorised manifest (cancellation,
// closing, driver inclusion, observation, e-mail, XML export, the DAMDFE). The console's MDF-e
// page drives it; it shows the questions and warnings, this unit talks to the manager and writes.
//
// Each state is written in a unit of work of its own, as the system commits each row; the three
// events (cancellation, closing, driver inclusion) hold their request and row update in one unit,
// which commits only when it began the transaction. A database failure raises the writer's text
// followed by "\r" and the database's message.

#include "edocs/manager/RetornoManager.h"
#include "edocs/tx2/MontaNFe.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace edocs {

class GerenciadorDocumentos;

// One coloured line of the console's log box.
using LogMDFe = std::function<void(const QString& linha, tx2::CorLog cor)>;

// What every manager call of the road needs: the manager of the company in view and the log box.
struct EstradaMDFe {
    const GerenciadorDocumentos& manager;
    LogMDFe log;
    // The consult's closing fields are read only while the MDF-e page is active.
    bool paginaAtiva = true;

    void linha(const QString& texto, tx2::CorLog cor = tx2::CorLog::Progresso) const {
        if (log)
            log(texto, cor);
    }
};

// ---- reading the manager's replies

// The reading of a status line on the MDF-e page, states described by the database's package.
LeituraRetorno leituraMDFe(const QString& delimitador, bool paginaAtiva = true);
// The description of a manifest's state (at most 100 characters).
QString descricaoSituacaoMDFe(const QString& situacao);

// The status reply as the page shows it.
struct StatusServicoMDFe {
    QString ambiente;          // lblAmbiente
    QString modo;              // the mode text read
    bool contingencia = false; // the mode box on its second item (only "Normal" is normal)
    QString sefaz;             // lblSefaz
};
StatusServicoMDFe lerStatusServicoMDFe(const QString& retorno);

// The access key a line of the send's reply names: its first field is dropped unless the line
// holds "999" or "CONTINGÊNCIA" (upper-cased); the key is the text before the next delimiter.
QString chaveDaLinhaEnvio(const QString& linha, const QString& delimitador);

// The result line of one answer and its colour.
struct LinhaRetorno {
    QString texto;
    tx2::CorLog cor = tx2::CorLog::Progresso;
};
LinhaRetorno linhaRetornoMDFe(const TRetornoManager& r);

// ---- the row's states (each a unit of work of its own)

void setarSituacaoMDFeAutorizado(const TRetornoManager& r);
void setarSituacaoMDFeEncerrado(const TRetornoManager& r);
// 'G' with the replication mode on around the update.
void setarSituacaoMDFeDenegado(core::Chave id_mdfe);
// 'D' and emission form 1.
void setarSituacaoMDFeDigitacao(core::Chave id_mdfe);
// 'C' with the database user, the cancellation XML and date, the replication mode on around it.
void gravarSituacaoMDFeCancelado(core::Chave id_mdfe, const QString& xml, const QString& dataCancelamento);
// ARQUIVO_MDFE; an empty text or an error reply writes nothing.
void gravarXmlMDFe(core::Chave id_mdfe, const QString& xml);

// The audit row of XELPA.LOG_XELPA, committed on its own; its errors are ignored.
void Registra_Log_Retorno(const QString& form, const QString& action, const QString& observacao);

// ---- one manifest at the manager

// Consults one manifest by key (the company's own manager); the reply is read without the
// exception test.
void consultarMDFe(const EstradaMDFe& e, const QString& chave, TRetornoManager& retorno, core::Chave id_mdfe);
// The cancellation XML of a key; empty when it cannot be had.
QString recuperarXmlCancelamentoMDFe(const EstradaMDFe& e, const QString& chave);
// Stores the answer's XML, fetched from the manager when the answer has none.
void setarXmlMDFe(const EstradaMDFe& e, const TRetornoManager& r);
// Consults the manifest again and stores it cancelled with its cancellation XML.
void setarSituacaoMDFeCancelado(const EstradaMDFe& e, const QString& chave, core::Chave id_mdfe);
// Removes the manifest from the manager: "Problemas ao descartar MDFe do Manager e-Doc!" + message.
void descartarMDFe(const EstradaMDFe& e, const QString& chave);
// Applies the manager's answer to the row (the XML first, then the state); with `descartar` a
// rejected manifest goes back to typing and is discarded at the manager.
void atualizarSituacaoMDFe(const EstradaMDFe& e, const TRetornoManager& r, bool descartar);
// Resolves one manifest left in processing. `numero` names it in the audit row. Errors are raised.
TRetornoManager resolverMDFe(const EstradaMDFe& e, core::Chave id_mdfe, const QString& chave,
                             const QString& numero);

// ---- the selection's checks (over the manifests of IN-list key 1); each answers its warning, or
// nothing when the selection passes

// The numbers, joined by ",", of the selected manifests whose state is none of `situacoes`.
QString numerosForaDasSituacoes(const QStringList& situacoes);
int quantidadeSelecionadaMDFe();
QString verificaSelecaoCancelamentoMDFe();
QString verificaSelecaoReenviarEmailMDFe();
QString verificaSelecaoExportaXMLMDFe();
QString verificaSelecaoObservacoesMDFe();
// The send ("E") or resolve ("R") check: every warning that applies (none: the selection passes).
QStringList validaSelecaoMDFe(const QString& operacao, bool contingencia, const QString& motivo);

// ---- the batch send's checks and reading

// The number of the first selected manifest (IN-list key 1) whose load has an outbound invoice
// outside 'A', 'T' and 'C' that is not a 'D' in contingency (form 2); empty when none.
QString manifestoComNotaPendente();
// The warning of that check.
QString avisoNotaPendente(const QString& numero);

// The send's reply applied: each line's key consulted (audited), each consult line of a manifest
// of `chaves` (key -> id) read and applied. `numero` names the batch in the audit rows; `modo` is
// the emission form's text. The last answer applied.
TRetornoManager processarRetornoEnvioMDFe(const EstradaMDFe& e, const QString& resposta,
                                          const QHash<QString, core::Chave>& chaves, const QString& numero,
                                          const QString& modo,
                                          const std::function<void(core::Chave id)>& aoFalhar = {});

// ---- events

// The justification that the cancellation dialog hands over, with the reply's text.
struct CancelamentoMDFe {
    QString justificativa;
    QString retorno;
};
// Checks a cancellation reply (protocol, status, message) and, for status 135, writes protocol,
// justification, user and 'C' (inside the caller's unit); another status raises the message.
void validaRetornoCancelamentoMDFe(const EstradaMDFe& e, const QString& resposta, core::Chave id_mdfe,
                                   CancelamentoMDFe& dados);
// Cancels one manifest. False (after the warning `avisar` shows) when it is not authorised.
bool cancelarMDFe(const EstradaMDFe& e, core::Chave id_mdfe, CancelamentoMDFe& dados,
                  const std::function<void(const QString&)>& avisar);

// Closes one manifest at the manager and stores the closed state the consult reports. False
// (after the warning) when it is not authorised.
bool encerrarMDFe(const EstradaMDFe& e, core::Chave id_mdfe,
                  const std::function<void(const QString&)>& avisar);

// The driver of a driver inclusion: an employee with its party.
struct CondutorMDFe {
    QString codigo;
    core::Chave id_entidade;
    QString nome;
    QString cpf;
};
// The employee's driver data; false when the employee has no party.
bool dadosCondutorMDFe(const QString& codigo, CondutorMDFe& condutor);
// The event sequence of the next driver inclusion of a manifest: one more than those it had.
int proximaSequenciaCondutorMDFe(core::Chave id_mdfe);
// Adds the driver to one authorised manifest at the manager and in XELPA_FIS.MDFE_MOTORISTA.
void inserirCondutorMDFe(const EstradaMDFe& e, core::Chave id_mdfe, const CondutorMDFe& condutor);

// The observation of a manifest in typing (INFORMACAO_COMPLEMENTAR): read and written.
QString observacaoMDFe(core::Chave id_mdfe);
// Writes it; a failure raises "Problemas ao gravar Observações!" + a line break + the message.
void gravarObservacaoMDFe(core::Chave id_mdfe, const QString& observacao);

// ---- outputs

// The billing addresses of the manifest's parties.
QStringList emailsMDFe(core::Chave id_mdfe);
// One request per address; false when one failed (logged in red; the rest of this manifest's
// addresses are not sent).
bool enviarEmailMDFe(const EstradaMDFe& e, const QString& chave, core::Chave id_mdfe, const QString& numero);
// Saves the manifest's XML as pasta + "/" + key + ".xml"; only a 44-digit key names a file.
QString exportarXmlMDFe(const EstradaMDFe& e, const QString& chave, const QString& pasta);
// A manifest is printed when closed, authorised or cancelled, or emitted in contingency.
bool imprimivelMDFe(const QString& situacao, int forma_emissao);
// The DAMDFE of one key downloaded into pasta + key + ".pdf" (only from the manager's host, only
// a PDF); the file's path.
QString baixarDamdfe(const EstradaMDFe& e, const QString& chave, const QString& pasta);
// Asks the manager to print the DAMDFE of one key.
void imprimirDamdfe(const EstradaMDFe& e, const QString& chave);
// The skipped manifests' warning; with `outrosImpressos` the others were printed.
QString avisoNaoImpressos(const QString& lista, bool outrosImpressos);

} // namespace edocs
