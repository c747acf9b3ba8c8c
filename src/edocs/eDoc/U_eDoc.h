#pragma once
// The electronic-document console "Gerenciador e-Doc": one modal form with a page per document
// kind, an action panel, the manager's status box and a coloured progress log. The form is one
// class whose code is split by road: U_eDoc.cpp (creation, show, close), U_eDoc_Acoes.cpp (the
// shared action pattern: the log box, the buttons of a long operation, the selection buttons),
// U_eDoc_NFe.cpp (the NF-e page and its entry operations), U_eDoc_Modo.cpp (emission modes,
// contingency, the EPEC watch), U_eDoc_Certificado.cpp (the certificate warning) and
// U_eDoc_Impressao.cpp (the user's printer preference), U_eDoc_Selecao.cpp (the NF-e selection and
// its checks), U_eDoc_Envio.cpp (the NF-e send, consult and resolve road), U_eDoc_Cancelamento.cpp
// (the cancellation road) and U_eDoc_Fachadas.cpp (the shared buttons' facades, the NF-e e-mail,
// XML export and service status).

#include "edocs/contingencia/Contingencia.h"
#include "edocs/manager/Cancelamento.h"
#include "edocs/manager/GerenciadorDocumentos.h"
#include "edocs/manager/ModoEmissao.h"
#include "edocs/manager/RetornoManager.h"
#include "framework/C_Global_Form.h"
#include "platform/core/Chave.h"
#include "ui_U_eDoc.h"

#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace edocs::tx2 {
struct ContextoNFe;
}

namespace db {
class DataSet;
class DataSource;
class Query;
} // namespace db

namespace report {
class Printable;
class Report;
} // namespace report

namespace integrations::romaneio {
struct ServicosRomaneio;
}

namespace boleto {
struct ConfiguracaoPlugBoleto;
}

namespace edocs {

struct EstradaMDFe;

// One NF-e as the console leaves it.
struct TNFe {
    core::Chave id_nota;
    QStringList NFe;
    QString chave_acesso;
    QString descricaoFormaEmissao;
    QString situacao;
    QString descricao_situacao;
};

enum class TTipoConexao { tcBDE, tcDBE };
enum class TTipoEnvioNFCe { teNFCE, TeNFE, TeCFE };
enum class TOrigemEnvio_Log { oePDV, oeGerenciadoreDOC, oeThreadEnvio };

// The origin the register sets before opening the console on one of its invoices.
inline const QString kOrigemNotaEntrada = QStringLiteral("Ex_F_Nota_Entrada_Novo");

// The colours of the progress log: progress, success, failure.
inline const QColor kCorProgresso = Qt::black;
inline const QColor kCorSucesso = QColor(0x00, 0x80, 0x00);
inline const QColor kCorFalha = Qt::red;

// How a selection button changes a row's SEL.
enum class Marcacao { Marca, Desmarca, Inverte };

// Sets SEL of every row of `lista` (1, 0 or its opposite), posting each change; the current row
// is kept. Rows whose SEL is Null count as unticked. With a limit, ticking ticks only the first
// `limite` rows and unticks the others.
void MarcaLista(db::DataSet& lista, Marcacao modo, int limite = -1);

// The load page ticks at most this many invoices at once when the user accepts the offer.
inline constexpr int kLimiteSelecaoRomaneio = 50;

class TF_eDoc : public xelpa::TF_Single_Form5, public Ui::TF_eDoc {
    Q_OBJECT
public:
    explicit TF_eDoc(QWidget* parent = nullptr);

    db::Query* Q_NFe = nullptr;
    db::DataSource* DS_NFe = nullptr;
    db::Query* Q_NotasDestinadas = nullptr;
    db::Query* Q_ParametrosVendas = nullptr;
    // The console's parameters of the company in view (the manager's connection, the NF-e
    // settings, the contingency reasons, the printers).
    db::Query* Q_Parametros = nullptr;
    // The load page's invoices: those of the loads the caller put in IN-list key 14.
    db::Query* Q_Romaneio = nullptr;
    db::DataSource* DS_Romaneio = nullptr;
    // The purchase-order page's invoices: the NF-e of the settlements of one cattle purchase order.
    db::Query* Q_OrdemCompra = nullptr;
    db::DataSource* DS_OrdemCompra = nullptr;
    int v_sequencial_romaneio_selecionado = 0;

    // Releases the status button three minutes after a status query.
    QTimer* TimerAtualizaStatus = nullptr;
    // The EPEC watch: refreshes the alert strip every configured number of minutes.
    QTimer* TimerStandBy = nullptr;

    // Origin set by the caller before an entry operation.
    QString vIdentificador;
    bool FSemControle = false;
    bool utilizaSistemaMonitoramento = false;
    bool utilizaIntegracaoSafeTrace = false;
    bool V_ValidaSigSifApuracaoFechamentoAbate = false;
    bool V_ExistGuiaRecolhimento = false;
    bool vPermiteContigenciaFSDA = false;
    int vParametroDataFaturamento = 0;
    QString vDataFaturamento;
    TOrigemEnvio_Log fOrigemEnvioNota = TOrigemEnvio_Log::oeGerenciadoreDOC;
    TTipoConexao FtipoConexao = TTipoConexao::tcBDE;

    // The manager's connection (address, delimiter) of the company in view.
    GerenciadorDocumentos manager;

    // Opens the console modally on one NF-e (or, from the register, on its imported inbound
    // invoice) and returns it as it is when the console closes.
    TNFe gerenciarNFe(int id_nota_fiscal);
    // The screen of gerenciarNFe without the modal show: true when there is something to show.
    // `mostra` is called in its place (the tests look at the screen there).
    bool preparaNFe(int id_nota_fiscal);
    // Opens the console modally on the NF-e of one cattle purchase order's settlements, with the
    // order's slaughter-assessment and collection-guide flags set while it is open.
    void gerenciarOrdemCompra(int id_ordem_compra);
    bool preparaOrdemCompra(int id_ordem_compra);
    // A slaughter lot settled for the order is in a closed, not annulled SIGSIF assessment of its
    // slaughter date.
    bool apuracaoAbateFechada(int id_ordem_compra_gado) const;
    // The company's cattle purchase parameters ask for ICMS collection guides and the order has one.
    bool existeGuiaRecolhimento(const QVariant& id_ordem_compra_gado, const QVariant& codigo_empresa) const;
    // Opens the console modally on the invoices of the loads in IN-list key 14 (filled by the
    // caller); the key is emptied and the console's queries closed afterwards.
    void gerenciarRomaneio();
    // The screen of gerenciarRomaneio without the modal show: true when there is something to show.
    bool preparaRomaneio();
    // Ticks again, in the list of the document in view (opened again), the documents of a
    // selection after an operation (by ID_NOTA_FISCAL); on the NF-e page a cancelled one shows the
    // cancellation group. A failure is logged.
    void remarcarSelecionados(db::DataSet& selecao);

    // Appends one line to the progress log, bold unless black; an empty text is a blank line.
    void exibirLog(const QString& texto, const QColor& cor);

    // The dataset of the document in view, or null.
    db::DataSet* documentoAtual() const;
    // The DFe case: an imported inbound invoice opened from the register.
    bool ehDFe() const { return m_dfe; }

    // The page lists the selection buttons act on, in the order they are looked at; a page
    // registers its list when it is built (again: the new list takes the page's place).
    void RegistraListaSelecao(QWidget* pagina, db::DataSet* lista);

    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void CopiarChaveAcesso1Click();

    // ---- the NF-e selection (U_eDoc_Selecao.cpp)
    // The NF-e of the selection (the ids in IN-list key 1) with their company and its sales
    // parameters, ordered by creation date, series, species and number.
    db::Query* Q_NFeSelecionada = nullptr;
    // The ticked load rows flagged for re-delivery.
    int V_QtdeReentradaSelecionado = 0;
    // "1" when the cancellation selection holds an outbound note (for the cancellation dialog).
    QString vSaidaCancelamento = QStringLiteral("0");
    // The notes the cancellation check refused for their return occurrence report: the
    // cancellation loop leaves them out.
    QList<core::Chave> notasComOcorrenciaDevolucao;

    // Puts the selection of the page in view into IN-list key 1 (key 10 emptied) and reopens
    // Q_NFeSelecionada.
    db::Query* selecionarNFe();
    void selecionarOrdemCompra();
    void selecionarRomaneio();
    // The grid of the page in view: the purchase orders' or the loads' invoices, else none.
    ui::DBGrid* gridAtiva() const;
    // The send ("E") or resolve ("R") check of Q_NFeSelecionada: every refusal is shown; false
    // when one refused.
    bool validarSelecaoNFe(const QString& operacao);
    // The checks of the XML export, the e-mail re-send, the cancellation and the documents of
    // authorised notes, from the query's current row: a refusal is shown and ends the operation
    // (the silent abort).
    void verificaSelecaoExportaXml(db::DataSet& query);
    void verificaSelecaoReenviarEmail(db::DataSet& query);
    void verificaSelecaoCancelamento(db::DataSet& query);
    void verificaSelecaoCancelamentoCTe(db::DataSet& query);
    void verificaSelecaoAutorizada(db::DataSet& query);
    // The note's outbound invoice belongs to a sales order with a return occurrence report.
    bool VerificaBO(core::Chave id_nota) const;

    // ---- the NF-e send, consult and resolve road (U_eDoc_Envio.cpp)
    void btnEnviaClick();
    void btnResolveClick();
    // The send and resolve of the page in view (the NF-e roads; the other pages' come with them).
    void enviarFacade();
    void resolverFacade();
    void enviarNFeFacade(db::DataSet& selecao);
    // Builds the selection into one batch, posts it, consults it and applies each reply; the
    // record of the last line applied. Errors are raised.
    TRetornoManager enviarLoteNFe(db::DataSet& selecao);
    // Sends one NF-e again in a batch of its own, with "ignorarmodo=true".
    TRetornoManager reenviarNFe(core::Chave id, const QString& chave);
    // Moves the NF-e row to the state of one reply.
    void processarRetornoNFe(const TRetornoManager& retorno, bool reenviarEPEC);
    void resolverNFeFacade(db::DataSet& Q_Notas);
    // Resolves one NF-e at the manager; errors are logged, not raised.
    TRetornoManager resolverNFe(core::Chave id, const QString& chave);
    // The manager's state of one NF-e by its key.
    void consultarNFe(const QString& chave, TRetornoManager& retorno, core::Chave id);
    // Removes a document from the manager.
    void descartarNFe(const QString& chave);
    // The cancellation state of an NF-e whose reply says it is cancelled, with its cancellation XML.
    void setarSituacaoNFeCancelada(const QString& chave, const QString& protocolo, const QString& data,
                                   core::Chave id);
    // The cancellation XML of one NF-e; `xml` is left as it was when it cannot be had.
    void buscarXMLCancelamentoNFe(const QString& chave, QString& xml);
    // The billing-date control of the load page; false after its error box.
    bool validarDataFaturamento();

    // ---- the buttons of a long operation
    // Enables or disables the action buttons; with manterDocumentos the observation, document,
    // commitment-term, cattle-observation and receipt buttons stay enabled.
    void habilitaBotoes(bool habilitar, bool manterDocumentos);

    // ---- emission modes and contingency
    // The mode chosen in the selector (NF-e and CT-e readings).
    TFormaEmissao retornaFormaEmissaoNFe() const;
    TFormaEmissao retornaFormaEmissaoCTe() const;
    // The contingency reason shown; empty when none is chosen.
    QString retornaMotivoContingencia() const;
    // Fills the reason list from a ";"-separated text, with nothing selected.
    void carregarMotivosContingencia(const QString& motivos);
    // Reloads the selector for the NF-e page (the company's backup authoriser) or the transport
    // documents; FS-DA is marked disabled when the company does not permit it.
    void carregarModosNFe();
    void carregarModosCTe();
    // Marks one selector entry disabled (once): its text gets " (Desabilitado)", it cannot be
    // chosen and is drawn as disabled; a selected entry leaves the kept position at -1.
    void DesabilitarItemModo(QComboBox* combo, int index, bool desabilitar);
    bool permiteContingenciaFSDA(const QVariant& codigo_empresa) const;
    // Stores a mode on one NF-e row (committed).
    void setarFormaEmissaoNFe(core::Chave id_nota, int forma_emissao, const QString& justificativa);
    // Stamps the selected mode and reason on an NF-e about to be sent from mode 1.
    void aplicarFormaEmissaoNFe(TNFe& nfe);
    // One log line of a document's result (prefixo "NFe", "NFS-e").
    void exibirRetornoNFe(const TRetornoManager& retorno, const QString& prefixo);
    // Logs the reply of a mode request that passed the reply check.
    void validarModo(const QString& retorno);
    // Refreshes the EPEC alert strip for the mode given.
    void TrataIndicadoresContingencia(const TFormaEmissao& Forma_Emissao);
    // Arms or stops the EPEC watch by the NF-e settings; false when the watch is on without an
    // interval (warned, and the caller's action ends).
    bool HabilitarControleContingenciaEPEC(bool Habilitar);
    // Recognises a paralysed tax-authority service and logs it in red.
    bool ServicoSefazParalisado(const QString& retorno);
    // The selector's position from the manager's current mode (at opening).
    void atualizarModoEmissao();
    // The NF-e mode change: request, reply check, log, information box. True when the manager
    // accepted it; a failure is shown in an error box and the selector goes back.
    bool alterarModoNFe(const QString& modo);
    void alterarModoFacade();

    void comboModoChange(int index);
    void comboModoCloseUp();
    void TimerAtualizaStatusTimer();
    void TimerStandByTimer();
    void btnContingenciaClick();

    // ---- the certificate
    // Asks the manager for the certificate's expiry date (tipo: "nfe", "cte", "mdfe", "nfse") and
    // shows the warning banner.
    void VerificaVencimentoCertificado(const QString& tipo);

    // ---- the printer preference
    void carregarPreferenciasImpressao();
    void CheckUtilizaImpressaoEdocClick();
    void carregarImpressorasEdoc(const QString& lista, const QString& salva);
    void ComboBoxImpressorasCloseUp();
    void salvarPreferenciasImpressao();

protected:
    void FormShow() override;
    // The close saves the printer preference (a failure is shown, the close goes on), stops the
    // EPEC watch and clears the log.
    void done(int r) override;

private:
    void abreNFe(int id_nota_fiscal);
    void preparaDFe();
    void preparaNFePropria();
    void preparaPaineis(int altura);
    void abreParametrosVendas();
    void mostraSoAPagina(QWidget* pagina);
    void criaRomaneio();
    void criaOrdemCompra();
    void preparaManager();
    void preparaModos();
    bool utilizaNFe() const;
    bool configuraManager();
    void marcaPagina(Marcacao modo);
    TNFe nfeAtual() const;
    QVariant empresaAtual() const;
    void abreParametros();
    void mostraMotivo();
    void voltaModo();
    void ligaModo();
    void criaSelecao();
    // The billing-date control and the process-control check of a send or resolve: false when the
    // action must not run (its message shown).
    bool acaoControlada(const QString& acao);
    void ligaEnvio();
    LeituraRetorno leituraNFe() const;
    tx2::ContextoNFe contextoNFe();
    QString consultaLote(qint64 numero);
    void mostraNFeAtualizada();
    // Transit guides and sanitary certificates: the dialog of each selected NF-e's invoice.
    void BtnCertificadosClick();

    bool m_dfe = false;
    bool m_managerConfigurado = false;
    PreferenciaImpressao m_preferencia;
    bool m_preferenciaCarregada = false;
    std::vector<std::pair<QWidget*, db::DataSet*>> m_listasSelecao;

    // ---- the cancellation road (U_eDoc_Cancelamento.cpp)
public:
    void btnCancelaClick();
    // Keeps the reason dialog's answer for the cancellation that follows.
    void dadosCancelamento(const QString& justificativa, const QString& motivo, int reimprime,
                           int id_recepcao_produto, int sequencial_pedido_destino, bool cancelamento_nota);
    // The dialog's answer; cleared before the dialog opens.
    DadosCancelamento cancelamento;
    bool vVariosDocumentosComLeitor = false;
    // The result messages of the last NF-e / NFS-e and the last CT-e cancellation.
    QString resultadoCancelamento;
    QString resultadoCancelamentoCTe;
    // One row of XELPA_NFE.NOTA_FISCAL by :ID_NOTA_FISCAL with its cancellation date or now
    // (DATA_CANCELAMENTO_NFE).
    db::Query* Q_cancelamento = nullptr;
    // Asks the reason dialog and, when confirmed, cancels each selected NF-e.
    void gerenciaCancelamento(db::DataSet& query);
    // Asks the reason dialog and, when confirmed, cancels each CT-e of the selection (ID_CTE).
    void gerenciaCancelamentoCTe(db::DataSet& query);
    // Cancels one NF-e, or one NFS-e when the NFS-e page is in view: the database cancellation and
    // the manager's cancel in one transaction, committed only when the manager reports the document
    // cancelled. Errors are shown and raised.
    void cancelarNFe(const QString& chave, core::Chave id_nota);
    // Cancels one CT-e likewise; success is the tax authority's code 101 or 135.
    void cancelarCTe(core::Chave id_cte);
    // The result message of the cancel reply and the manager's state of the document afterwards.
    void validaRetornoCancelamento(const QString& retorno, const QString& chave, TRetornoManager& resultado,
                                   core::Chave id);
    // The database cancellations, inside the road's transaction.
    void cancelarNFeBanco(core::Chave id_nota_fiscal, const QDateTime& data);
    void cancelarCTeBanco(core::Chave id_cte, const QString& data);

private:
    void criaCancelamento();
    void abreCancelamento(core::Chave id);
    bool utilizaNFeVendas();
    QString justificativaDoCancelamento(const QVariant& gravada) const;
    DadosCancelamento perguntaCancelamento();

    // ---- the button facades, NF-e e-mail, XML export and service status (U_eDoc_Fachadas.cpp)
public:
    // The facades of "Inutiliza", "Exporta XML", "Reenvia Email" and "Cancela": by the page in view,
    // the selection, its check, the question and the walk, the buttons disabled while it runs.
    void inutilizarFacade();
    void exportarXmlFacade();
    void reenviarEmailFacade();
    void cancelarFacade();
    // "Imprime" and "Preview" by the page in view.
    void imprimeFacade();
    void previewFacade();
    // The per-selection walks of the export and the e-mail re-send.
    void gerenciaExportacao(db::DataSet& query, const QString& caminho);
    void gerenciaReenvioemails(db::DataSet& query);
    // Sends one NF-e's XML and PDF to each billing address of the recipient entity.
    void enviarEmailNFe(const QString& chave, const QString& destinatario, const QString& numero,
                        core::Chave id_entidade);
    // Saves one NF-e's (NFS-e's on the NFS-e page) XML into the folder; errors are shown and raised.
    void exportarXMLNFe(const QString& chave, const QString& pasta, core::Chave id);
    // "Atualiza": the NF-e service status into the e-Doc box.
    void btnAtualizaStatusClick();
    void statusServicoNFe();
    // Reads a status reply into the e-Doc box; `modo` receives the mode word.
    void validarStatus(const QString& retorno, QString& modo);
    // The folder of an export (the system's folder browser); empty when the user cancelled.
    std::function<QString()> siSelecionaPasta;

private:
    void ligaFachadas();
    db::Query* selecionarNotas();
    bool paginaCTeAtivaNaTela() const;
    // ---- the CT-e road (U_eDoc_CTe*.cpp): the CT-e and trip pages, send, consult, resolve, status,
    // mode, XML export and e-mail, and the CT-e checks
public:
    // The CT-e page's list: the closed CT-e in IN-list key 15 (filled by the caller), SEL 1 on
    // those that may be sent or resolved; the ticks live in the list.
    db::Query* Q_Cte = nullptr;
    db::DataSource* DS_CTe = nullptr;
    // The trip page's list: the closed CT-e of the trips in IN-list key 14.
    db::Query* Q_Viagem = nullptr;
    db::DataSource* DS_Viagem = nullptr;
    // The CT-e of the selection (IN-list key 1), in number order.
    db::Query* Q_CTeSelecionado = nullptr;
    // The billing addresses of one entity (:ID_ENTIDADE).
    db::Query* Q_email = nullptr;
    // The reason text of the last CT-e cancellation reply.
    QString ultimaMensagemCancelamentoCTe;
    // The state description of the MDF-e the last documentoVinculadoMDFe found.
    QString descricaoSituacaoMDFeVinculado;

    // Opens the console modally on the CT-e in IN-list key 15, or on the trips in key 14.
    void gerenciarCTe();
    void gerenciarViagem();
    // The screens of the two without the modal show: true when there is something to show.
    bool preparaCTe();
    bool preparaViagem();
    // The CT-e page is in view, or the trip page is visible and on screen.
    bool paginaCTeAtiva() const;
    // The number formats of a CT-e list.
    void Q_CteAfterOpen(db::DataSet& lista);

    // The CT-e row's states (each committed on its own; a failure raises its message).
    void setarSituacaoCTeAutorizada(const TRetornoManager& retorno);
    void setarSituacaoCTeDenegado(core::Chave id_cte);
    void setarSituacaoCTeDigitacao(core::Chave id_cte);
    void setarSituacaoCTeProcessamento(core::Chave id_cte);
    // 'C' with the consult's date and the event's XML; tipo "R" (found when consulting) also runs
    // the database's cancellation, "N" (the console's own) does not.
    void setarSituacaoCTeCancelado(core::Chave id_cte, const QString& chave_acesso, const QString& tipo);
    // The manager's reply to a cancellation request, inside the cancellation road's transaction:
    // the status code; a code other than 101 or 135 raises the reason text.
    QString validaRetornoCancelamentoCTe(const QString& retorno, core::Chave id_cte,
                                         const QString& justificativa);

    // Puts the ticked rows of the page in view (the CT-e page, else the trip page) into IN-list
    // key 1 and reopens Q_CTeSelecionado.
    db::Query* selecionarCTe();
    // The send ("E") or resolve ("R") check of Q_CTeSelecionado: every refusal is shown; false when
    // one refused.
    bool validarSelecaoCTe(const QString& operacao);
    void enviarCTeFacade(db::DataSet& selecao);
    // Sends the selection (one batch before layout 4.00, else one CT-e at a time) and applies the
    // replies; the record of the last CT-e applied. Errors are raised.
    TRetornoManager enviarCTe(db::DataSet& selecao);
    // Stamps the selector's mode on a CT-e row; its description.
    QString setarFormaEmissaoCTe(core::Chave id_cte);
    // The manager's state of one CT-e by its key.
    void consultarCTe(const QString& chave, TRetornoManager& retorno, core::Chave id);
    // The consult by key of the road in view.
    void consultarDocumento(const QString& chave, TRetornoManager& retorno, core::Chave id);
    // Moves the CT-e row to the state of one result; "D" discards and goes back to typing only when
    // descartaDigitacao (resolving).
    void processarRetornoCTe(const TRetornoManager& retorno, bool descartaDigitacao);
    // Stores the authorised XML; one the manager could not hand back is logged in red and left to
    // a resolve.
    void salvarXMLCTe(const TRetornoManager& retorno);
    void descartarCTe(const QString& chave);
    void exibirRetornoCTe(const TRetornoManager& retorno);
    // The cancellation event's XML of one CT-e; `xml` is left as it was when it cannot be had.
    void buscarXMLCancelamentoCTe(const QString& chave, QString& xml);
    // Ticks the selection again in the page's list after an operation.
    void remarcarSelecao(db::DataSet& selecao);

    void resolverCTeFacade(db::DataSet& selecao);
    // Resolves one CT-e at the manager; errors are logged, not raised.
    TRetornoManager resolverCTe(core::Chave id, const QString& chave);
    // "Atualiza": the service status of the road in view (nothing with country code 5860).
    void statusServicoFacade();
    void statusServicoCTe();
    void exibirStatusServicoCTe(const QString& retorno);
    void alterarModoCTe(const QString& descricao);
    // "NORMAL" or "CONTINGENCIA" from the manager's CT-e configuration (the selector, the
    // environment and the reason group follow a contingency).
    QString retornaModoCTe();
    // The selector's position from the manager's CT-e mode at opening; a failure shows the panel.
    void atualizarModoEmissaoCTe();
    // The panel that replaces the work area when the manager cannot be reached.
    void exibirFalhaComunicacao(bool mostrar, const QString& texto);
    // An expired certificate in a reply shows the panel; true when it did.
    bool verificarCertificadoVencido(const QString& retorno);

    // The CT-e checks: the data before a send (logged; false keeps it out), the state-code rule,
    // the guards of a cancellation.
    bool validarTagsCTe(const QString& numero, core::Chave id_cte);
    static bool UFValida(const QString& uf);
    bool documentoVinculadoMDFe(core::Chave id_cte, core::Chave id_nota_fiscal);
    bool cteComTituloRecebido(core::Chave id_cte);
    int documentoEmitidoForaSistema(core::Chave id_cte);
    bool titulosReceberBaixados();
    // The DACTE conference's vehicles of the report's current CT-e (its ID_CTE).
    db::Query* Q_DacteTransportador = nullptr;
    void ppDetailBand4BeforePrint(const db::DataSet& conferencia);

    // XML export and e-mail re-send of the selection (from its current row): the checks end the
    // operation silently after their warning.
    void verificaSelecaoExportaXMLCTe(db::DataSet& query);
    void verificaSelecaoReenviarEmailCTe(db::DataSet& query);
    // Saves the XML of one CT-e as caminho/key.xml; a failure is shown and raised.
    void exportarXMLCTe(const QString& chave, const QString& caminho);
    // E-mails every CT-e of the selection to its payer's billing addresses.
    void gerenciaReenvioEmailsCte(db::DataSet& query);
    void enviarEmailCTe(const QString& chave, const QString& razao_social, const QString& numero_documento,
                        core::Chave id_entidade);

private:
    void criaCTe();
    void ligaCTe();
    void botoesCTe();
    bool abreListaCTe(db::Query& lista);
    // Runs a CT-e action on the selection and ticks it again afterwards; an error is logged in red.
    void naSelecaoCTe(db::DataSet& selecao, const std::function<void()>& acao);
    // A mode change the manager refused: logged, shown, and the selector back to the mode in force.
    void recusaModo(const QString& mensagem);
    LeituraRetorno leituraCTe() const;
    // ---- the NFS-e road (U_eDoc_NFSe.cpp: page, selection, status, e-mail; U_eDoc_NFSe_Envio.cpp)
public:
    // The service invoices listed under an IN-list key, ticked by SEL in the list only.
    db::Query* Q_NFSe = nullptr;
    db::DataSource* DS_NFSe = nullptr;
    // Opens the console modally on the service invoices its caller listed under the IN-list key.
    void gerenciarNFSe(int id_nota_fiscal);
    // The screen of gerenciarNFSe without the modal show: true when there is something to show.
    bool preparaNFSe(int id_nota_fiscal);
    bool abaNFSeAtiva() const;
    // The ticked rows of the list into IN-list key 1; Q_NFeSelecionada reopened.
    db::Query* selecionarNFSe();
    // Send and resolve of the selection (the checks first; failures are logged per line or
    // document, the others go on).
    void enviarNFSe(db::DataSet& selecao);
    void gerenciaEnvioNFSe(db::DataSet& selecao);
    void resolverNFSe(db::DataSet& selecao);
    void gerenciaResolveNFSe(db::DataSet& selecao);
    // The page's status: production, normal mode; the manager is not asked.
    void atualizarStatusNFSe();
    // One status line of an NFS-e consult (nprotocolo, idintegracao, motivo, situacao, envemail,
    // email, dtCancelamento, dtAutorizacao, nrps, serie, nprotcanc) into the record: the integration
    // id becomes the invoice, "REGISTRADA" and "PENDENTE" become 'D'.
    void lerRetornoNFSe(const QString& linha, TRetornoManager& retorno);
    void atualizarSituacaoNFSe(const TRetornoManager& retorno);
    // Discards the document at the manager; a failure raises "Problemas ao descartar NFse do
    // Manager e-Doc!" followed by its text.
    void descartarNFSe(core::Chave id);
    // The manager's handle of the invoice; raises when the manager does not know it.
    void buscarHandleNFSe(QString& handle, core::Chave id);
    QString consultarNFSePorHandle(const QString& handle);
    QString consultarNFSePorIdIntegracao(core::Chave id);
    QString consultarNFSePorRps(const QString& numero, const QString& serie);
    // The consult by the RPS number and series written in a reply line ("rps(...)", "série(...)").
    QString consultarNFSeExistente(const QString& linha);
    bool NFSeLocalizada(const QString& resposta);
    // E-mails one invoice to each billing address of its taker.
    void enviarEmailNFSe(core::Chave id_nota_fiscal, const QString& nome_dest,
                         const QString& numero_documento, core::Chave id_entidade_dest);
    // The re-send: its checks (refused with their warning and the silent abort), a confirmation,
    // then each selected invoice; gerenciaEnvioemailsNFSe mails every row without either.
    void gerenciaReenvioemailsNFSe(db::DataSet& query);
    void verificaSelecaoReenviarEmailNFSe(db::DataSet& query);
    void gerenciaEnvioemailsNFSe(db::DataSet& query);

private:
    void criaNFSe();
    // The company's city as stored, named in every request of the road.
    QString cidadeNFSe() const;
    QString consultaNFSe(const QString& visao, const QString& filtro);
    // The selection check of the operation ("E", "R"), the status refresh, the road, the log's
    // blank line, the follow-up (when given) and the re-marked selection; a failure is logged.
    void acaoNFSe(const QString& operacao, db::DataSet& selecao, void (TF_eDoc::*gerencia)(db::DataSet&),
                  void (TF_eDoc::*depois)(db::DataSet&) = nullptr);
    // The slip step after a send: the selection read again, then the console's slip follow-up.
    void boletosAposEnvioNFSe(db::DataSet& selecao);
    // Opens the key dialog for the RPS the manager keeps under the handle (else the one given).
    void informarChaveNFSe(const QString& handle, QString numero, QString serie);
    void emailsDaSelecaoNFSe(db::DataSet& query);
    // The service-invoice conference report (RelatorioNFSe) over the invoices of the conference
    // IN-list, on screen; nothing when it lists none.
    void conferenciaNFSe();
    // ---- the MDF-e page (U_eDoc_MDFe.cpp, U_eDoc_MDFe_Eventos.cpp)
public:
    // The manifests the caller put in IN-list key 16 (closed ones, SITUACAO_FECHAMENTO 'F'), each
    // ticked when the list opens; the selection of the current action (IN-list key 1).
    db::Query* Q_MDFe = nullptr;
    db::DataSource* DS_MDFe = nullptr;
    db::Query* Q_MDFeSelecionado = nullptr;
    // What the dialogs built elsewhere hand over: the cancellation's justification (false: not
    // confirmed) and the observation edited (false: not saved). Unset, the action answers that it is
    // not available yet.
    std::function<bool(QString& justificativa)> justificativaCancelamentoMDFe;
    std::function<bool(QString& observacao)> editarObservacaoMDFe;
    // The search of the driver, the export folder and the opening of the merged DAMDFE (the
    // tests set them; unset, the search dialog, a folder dialog and the desktop).
    std::function<QVariant()> pesquisaCondutorMDFe;
    std::function<QString()> escolhePastaMDFe;
    std::function<void(const QString&)> abreArquivoMDFe;

    // Opens the console modally on the manifests of IN-list key 16; the key is emptied and the
    // lists closed afterwards.
    void gerenciarMDFe();
    // The screen of gerenciarMDFe without the modal show: true when there is something to show.
    bool preparaMDFe();
    bool abaMDFeAtiva() const;
    // Puts the ticked manifests into IN-list key 1 and reopens Q_MDFeSelecionado on its first row.
    db::Query* selecionarMDFe();
    // Reads the list again and ticks the selection's manifests.
    void atualizarGridMDFe(db::DataSet& selecao);
    // The MDF-e service status: environment, mode and the authority's status (skipped while the
    // status button is disabled, as during an action).
    void consultarStatusServicoMDFe();
    void enviarMDFeFacade(db::DataSet& selecao);
    TRetornoManager enviarLoteMDFe(db::DataSet& selecao);
    void resolverMDFeFacade(db::DataSet& selecao);
    // modo: "NORMAL" or "CONTINGENCIA". True when the manager accepted it.
    bool alterarModoMDFe(const QString& modo);
    // The events and outputs of the page's buttons.
    void cancelarMDFeFacade();
    // Cancels the selection's manifests with the dialog's justification.
    void cancelarMDFeSelecionadas(db::DataSet& selecao, const QString& justificativa);
    void btnEncerraClick();
    void encerrarFacade();
    void btnInserirCondutorClick();
    void inserirCondutorMDFeFacade();
    QVariant pesquisarCondutor();
    void btnObservacaoMDFeClick();
    void reenviarEmailMDFeFacade();
    void exportarXmlMDFeFacade();
    void previewMDFe();
    void imprimeMDFe();

private:
    void criaMDFe();
    void carregarModosMDFe();
    EstradaMDFe estradaMDFe();
    void damdfe(bool imprimir);
    // Runs an action on the selection and reads the list again however it ends; a failure is
    // logged in red (after an empty red line with `linhaVazia`).
    void acaoMDFe(db::DataSet& selecao, const std::function<void()>& acao, bool linhaVazia = false);
    // The ticked manifests when the check has no warning and the user confirms; else null.
    db::Query* selecaoMDFeConfirmada(QString (*verifica)(), const QString& pergunta);
    // ---- the observations, the card sales and the EPEC dialog (U_eDoc_Observacoes.cpp,
    // U_eDoc_Cartao.cpp, U_eDocContingenciaEPEC)
public:
    // The observation dialog on the selected NF-e, after its check.
    void observacoes();
    // Refuses (warning, then the silent abort) an empty selection, and one with a note out of
    // typing unless it holds a cancelled note.
    void verificaSelecaoObservacoes(db::DataSet& query);
    // The card sales of the selection: the pre-authorisation check before a send, the capture
    // after a send or resolve; a failing NF-e goes back to 'P', each step is logged.
    void validarPreAutorizacoesCartao();
    void capturarVendasCartao();

private:
    void ligaObservacoes();

    // Printing and previewing the NF-e, NFS-e and CT-e, and the received document's outputs.
public:
    void imprimirNFe();
    void imprimirCTe();
    void previewNFe();
    void previewNFSe();
    void previewCTe();
    // The received document of the register: "Exportar", "Imprimir" or "Visualizar" by vTipo.
    void gerenciarNotaDestinada();
    bool notaDestinadaEmVista() const;
    void btnComprovanteClick();
    // The receipts of a selection (the NF-e of IN-list key 1).
    void comprovantesDaSelecao(db::DataSet& selecao);
    void imprimeComprovante(int linhas, bool Visualiza);
    void imprimeRelacaoCanhotos(bool visualiza);
    QString vTipo;
    // Open and print a PDF file (the associated program, the CUPS queue); tests replace them.
    std::function<void(const QString& arquivo)> abreArquivoEdoc;
    std::function<void(const QString& arquivo)> imprimeArquivoEdoc;
    // Shows a console report on screen (imprimir false) or prints it; tests replace it.
    std::function<void(report::Report& relatorio, bool imprimir)> mostraRelatorioEdoc;
    // The save dialog of the received XML: the file chosen for the proposed name, empty: none.
    std::function<QString(const QString& proposto)> SalvarXMLDFe;

private:
    QString impressoraEdoc() const;
    void abrePdfEdoc(const QString& arquivo);
    void imprimePdfEdoc(const QString& arquivo);
    void relatorioEdoc(report::Report& relatorio, bool imprimir);
    // The conference DANFE of IN-list key 5, each document with the stamp of its own state.
    void danfeConferencia(bool imprimir);
    // The conference DACTE of IN-list key 5, or (manual) the manual CT-e print of key 25, on screen.
    void dacteConferencia(bool manual);
    void previewNotas(bool nfse);

    // ---- custom-layout invoice printing (U_eDoc_LayoutNota.cpp)
    // "Imprime" of the print panel: the selected typing invoices in their categories' layouts.
    void btnImprimeNotaClick();
    // The cancellation of the selected printed invoices, the form printed again or not: the reason
    // dialog hands the flag back (never for a company with NF-e) to the database cancellation.
    void cancelarImpressao(bool formulario);
    // The panel's "Integral", "Formulário" (only on the load page), "Comprovante" and
    // "Documentos"; the last two enabled in any case with `habilitarCasoException`.
    void habilitaControlesImpressao(bool habilitar, bool habilitarCasoException);
    // The reprint choice the next reason dialog starts with.
    int m_reimpressaoCancelamento = 0;

public:
    // "Integral" and "Formulário" of the print panel's cancellation.
    void BtnCancelaIntegralClick();
    void BtnCancelaFormularioClick();

    // The trip road: cargo insurance, freight letter, fuel orders, undo of CT-e invoicing.
public:
    void btnAverbarSeguroClick();
    // One registration run over the CT-e of the selection, then over the pending cancellations;
    // a failure re-ticks the selection and is logged in red.
    void averbarCTe(db::DataSet& selecao);
    void processarAverbacao(db::DataSet& selecao);
    // The cancelled CT-e whose registration cancellation is pending, as the CT-e selection.
    db::Query* selecionarCTeAverbacaoPendente();

    // The freight letters of the selected CT-e: printed (true) or previewed (false).
    void imprimeCartaFrete(bool p_imprimir);
    void registrarImpressaoCartaFrete(core::Chave sequencial_carta_frete);
    void reimprimirCartaFrete(bool p_imprimir);
    void imprimirCartaFreteReimpressa(bool p_imprimir);
    // After the documents dialog: the inbound invoices of the letters of the last print.
    void geraNotaEntradaCartaFrete();
    db::Query* Q_CartaFrete = nullptr;
    db::Query* Q_CartaFreteImpressa = nullptr;
    // The letter's output and the reprint question (the tests set them; unset, the printer or
    // the preview, and a question with the "Modo Rascunho." box).
    std::function<void(report::Report& relatorio, bool imprimir)> saidaCartaFrete;
    std::function<bool(const QString& numeros, bool& rascunho)> respostaReimpressaoCartaFrete;
    // The fuel orders of the selected CT-e's trips: printed (true) or previewed (false).
    void previewAbastecimentoViagem(bool p_imprimir);
    db::Query* Q_CTE_Viagem_Abastecimento = nullptr;
    // The printable of the letter's report by its name; null when there is none.
    static report::Printable* itemCartaFrete(const report::Report& relatorio, const QString& nome);

    // The trip CT-e of a load shown on the load page: the trip tab shows when it has some.
    void verificarViagemRomaneio(int sequencial_romaneio);
    void habilitaEdoc_Nfe_Cte(int sequencial_romaneio);
    db::Query* Q_VerificaFat_NFe_CTe = nullptr;
    int v_id_viagem_romaneio = 0;
    int v_sequencial_romaneio_viagem = 0;
    void btnDesfazerFaturamentoCTeClick();
    // Undoes one CT-e's invoicing in a unit of work of its own (the load's road when the load last
    // shown has trip CT-e).
    void desfaturarCTe(core::Chave id_viagem, core::Chave id_cte);
    void btnObservacoesViagemClick();
    bool verificaSelecaoObservacoesCTe(db::DataSet& selecao);
    // The observation dialog (false: not saved); unset, the action answers that it is not
    // available yet.
    std::function<bool(QString& observacao)> editarObservacaoCTe;

    // The closed MDF-e of a load (through its master load) or of a trip, on the MDF-e page: the
    // tab shows when there are some.
    void verificarFaturamentoViaMDFe(int sequencial_romaneio, core::Chave id_cte_viagem);
    void habilitaEdocViagem(int sequencial_romaneio, core::Chave id_cte_viagem);
    db::Query* Q_VerificaFatVia_MDFe = nullptr;
    // The MDF-e of the trip of the trip list's current row, when the load page is not shown.
    void Q_ViagemAfterScroll(db::DataSet& lista);
    core::Chave v_sequencial_viagem_selecionada;
    // The user turned to another page: the buttons, the manager's connection, the modes and the
    // service status follow the trip, load or MDF-e page.
    void PageControl1Change();
    void configurarPaginaAtiva();
    // A tick changed in the trip or the CT-e grid: the actions the last ticked CT-e allows.
    void cxGridDBTViagemSelPropertiesEditValueChanged();
    void cxGridDBTCTeAvulsoSelPropertiesEditValueChanged();

private:
    void ligaViagemSeguro();
    void ligaViagem();
    void ligaViagemMDFe();
    bool configuraManagerDaPagina(const QVariant& cnpj);
    void acoesDaMarcacaoCTe();
    QString m_sqlMDFeRomaneioViagem;
    bool verificaSelecaoFaturamentoCTe(db::DataSet& selecao);
    QString m_sqlViagemCteNfe;
    int v_sequencial_romaneio_viagem_lida = 0;
    void criaViagemCartaFrete();
    std::unique_ptr<report::Report> montaCartaFrete(db::DataSet& cartas);
    void saiCartaFrete(db::DataSet& cartas, bool p_imprimir);
    bool perguntaReimpressaoCartaFrete(const QString& numeros, bool& rascunho);
    // The reprint's "Sem Valor" marks.
    bool m_cartaSemValor = false;

    // ---- the follow-ups after an NF-e send (U_eDoc_PosEnvio.cpp)
    // The selection read again, then the expedition files, the slips and, on the load page, the
    // carrier e-mail; each logs its own problems.
    void posEnvioNFe(db::DataSet& notas);
    void enviarArquivoExpedicaoEmail(db::DataSet& notas);
    void verificarGeracaoBoletos(db::DataSet& notas);
    void EnviarEmailTransportadora(db::DataSet& notas);

    // ---- the documents button and undo invoicing (U_eDoc_Documentos.cpp, U_eDoc_Desfazer.cpp)
public:
    // "Documentos": the registration road for "PM"/"PA" slips; else the trip-document dialog on the
    // CT-e, trip and MDF-e pages, or the papers of the selected invoices.
    void btnDocumentosClick();
    // "Desfazer Faturamento" of the load page: each ticked row's order undone on its own.
    void btnDesfazerClick();
    // The undo's check from the query's first row: false after its warning.
    bool verificaSelecaoFaturamento(db::DataSet& query);
    // The load list's formats and the first row's load.
    void Q_RomaneioAfterOpen(db::DataSet& lista);
    // The duplicate query chosen for the customer print routines.
    QString sql_impressao_duplicata;
    // Runs the customer duplicate print routine of that name on the console's selection (with
    // sql_impressao_duplicata and the invoices of IN-list key 8); false when it cannot. The module
    // has none of its own: unset, the action says the duplicates could not be printed.
    std::function<bool(const QString& rotina)> rotinaDuplicata;

private:
    void ligaDocumentos();
    void documentosViagem();
    // Through the voucher; false when the duplicate layout is not approved (the action ends).
    bool documentosNotas(db::DataSet& selecao);
    // False after the unapproved layout's warning.
    bool imprimeDuplicatas();
    void documentosDepoisDasNotas();

    // ---- the loads' integrations, the slip registration, supplier pay and the load documents
    // (U_eDoc_Integracoes.cpp)
public:
    // After an NF-e send: the selection's loads to the trip service and to the traceability export,
    // and the console's loads to the trip-monitoring form ("T", "A"); after a cancellation the
    // monitored trips cancelled. Each load's failure is logged and the next follows.
    void EnviarXMLViagemMonitoramento();
    void EnviarXMLSafeTrace();
    void IntegrarViagensMonitoramento();
    void CancelarViagemMonitoramentoRomaneios();
    void BtnMonitoramentoClick();
    // The slip registration of the page's titles ("PM"/"PA" accounts) and its remittance type.
    QString TipoRemessaContaBoleto();
    void RegistrarBoletosPlugBoleto();
    // The supplier-pay calls of the selection (IN-list key 1), logged; see integrations/SupplierPay.h.
    void SupplierPayValidarPreAutorizacoes();
    void SupplierPayEnviarFaturamento();
    void SupplierPaySolicitarBoletos();
    void SupplierPaySolicitarCancelamento(core::Chave id_nota_fiscal);
    // The commitment term of the loads of the ticked invoices, printed through its template.
    void btnTermoCompromissoClick();
    // The tests set them; unset, the services of the integrations library, the trip-monitoring form,
    // the slip client's settings of the user's store and the screenless template print.
    std::function<void(integrations::romaneio::ServicosRomaneio&)> ajustaServicosRomaneio;
    std::function<boleto::ConfiguracaoPlugBoleto()> configuracaoPlugBoleto;
    std::function<void(qint64 id_documento, const QMap<QString, QVariant>& parametros)>
        imprimeTermoCompromisso;

private:
    void ligaIntegracoes();
    // The trip, traceability and form-driven steps after a send, by the company's settings.
    void integracoesAposEnvioNFe();
    bool naPaginaRomaneio() const;
};

} // namespace edocs
