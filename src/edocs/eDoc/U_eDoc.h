#pragma once
// The electronic-document console "Gerenciador e-Doc": one modal form with a page per document
// kind, an action panel, the manager's status box and a coloured progress log. The form is one
// class whose code is split by road: U_eDoc.cpp (creation, show, close), U_eDoc_Acoes.cpp (the
// shared action pattern: the log box, the buttons of a long operation, the selection buttons),
// U_eDoc_NFe.cpp (the NF-e page and its entry operations), U_eDoc_Modo.cpp (emission modes,
// contingency, the EPEC watch), U_eDoc_Certificado.cpp (the certificate warning) and
// U_eDoc_Impressao.cpp (the user's printer preference), U_eDoc_Selecao.cpp (the NF-e selection and
// its checks) and U_eDoc_Envio.cpp (the NF-e send, consult and resolve road). The cancel road is
// added by its own unit.

#include "edocs/contingencia/Contingencia.h"
#include "edocs/manager/GerenciadorDocumentos.h"
#include "edocs/manager/ModoEmissao.h"
#include "edocs/manager/RetornoManager.h"
#include "framework/C_Global_Form.h"
#include "ui_U_eDoc.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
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

namespace edocs {

// One NF-e as the console leaves it.
struct TNFe {
    int id_nota = 0;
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
    QList<qint64> notasComOcorrenciaDevolucao;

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
    void verificaSelecaoAutorizada(db::DataSet& query);
    // The note's outbound invoice belongs to a sales order with a return occurrence report.
    bool VerificaBO(qint64 id_nota) const;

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
    TRetornoManager reenviarNFe(qint64 id, const QString& chave);
    // Moves the NF-e row to the state of one reply.
    void processarRetornoNFe(const TRetornoManager& retorno, bool reenviarEPEC);
    void resolverNFeFacade(db::DataSet& Q_Notas);
    // Resolves one NF-e at the manager; errors are logged, not raised.
    TRetornoManager resolverNFe(qint64 id, const QString& chave);
    // The manager's state of one NF-e by its key.
    void consultarNFe(const QString& chave, TRetornoManager& retorno, double id);
    // Removes a document from the manager.
    void descartarNFe(const QString& chave);
    // The cancellation state of an NF-e whose reply says it is cancelled, with its cancellation XML.
    void setarSituacaoNFeCancelada(const QString& chave, const QString& protocolo, const QString& data,
                                   qint64 id);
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
    void setarFormaEmissaoNFe(int id_nota, int forma_emissao, const QString& justificativa);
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
};

} // namespace edocs
