#pragma once
// "Integração Monioramento de Viagem": reports one load manifest of one company as a trip to the
// company's trip-monitoring provider (the layout letter of XELPA_VEN.PARAMETROS: "T" Trafegus,
// "P" PathFind, "X" Ravex, "A" ApisulLog). The screen is usually driven without being shown: the
// caller sets vCodigoEmpresa and vSequencialRomaneio, runs FormShow and a button, and reads
// memoRetorno. This unit holds the frame every provider shares: the settings and the manifest, the
// settings and state checks, the authentication with the stored token's reuse, the common shape
// of a REST operation and the integration log. The providers' operations live in sub-folders of
// their own, one per provider.
//
// Everything runs on the shared connection: a write of an operation is one statement applied at
// once; the log rows are written through the integration log (integrations/IntegracaoLog.h) with
// the API's password and tokens masked.

#include "integrations/Conexao.h"
#include "platform/core/Chave.h"
#include "ui_U_IntegracaoMonitoramentoViagens.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace db {
class DataSource;
class Query;
} // namespace db

namespace viagemsoap {
struct ContextoSmp;
}

namespace integrations {

// The colours of the log box: progress, success, failure.
inline const QColor kCorMonitoramentoProgresso = Qt::black;
inline const QColor kCorMonitoramentoSucesso = QColor(0x00, 0x80, 0x00);
inline const QColor kCorMonitoramentoFalha = Qt::red;
// Things already done: the system's highlight colour.
QColor CorMonitoramentoDestaque();

// Where the progress lines go instead of the form's own box: a window (the electronic-document
// console) and its log writer. Lines go there only while the window exists and is visible.
struct DestinoLogMonitoramento {
    QPointer<QWidget> janela;
    std::function<void(const QString& texto, const QColor& cor)> exibe;
};

// A resource of the current API (Q_ParametrosIntegracao): the API's login and last stored token
// and the resource's full address (the API's url followed by the resource's path).
struct RecursoMonitoramento {
    qint64 id_integracao_api = 0;
    QString integracao;
    QString operador; // the API's domain (PathFind's operation code)
    QString usuario;
    QString senha;
    QString token;
    QDateTime validadeToken; // INTEGRACAO_API.VALIDADE_TOKEN
    QString nome_recurso;    // upper case
    QString recurso;         // the full address
    qint64 id_integracao_recurso = 0;
    QString dataInicial; // PONTEIRO_INTEGRACAO as "dd/MM/yyyy hh:mm:ss"
};

// The log's operation kinds (GravaLogIntegracao).
enum TipoOperacaoLog { toInclusao = 0, toAlteracao = 1, toConsulta = 2, toExclusao = 3, toPatch = 4 };

// The status logged when no call was made.
inline constexpr int kStatusSemChamada = kStatusFalha;

// The validity of a bearer token from its request.
inline constexpr int kMinutosValidadeToken = 120;

// A reply of a provider: the HTTP status, the text and the text read as a JSON object.
struct RespostaMonitoramento {
    QString endereco; // where the request went
    int status = 0;
    QString texto;
    Json json;
};

// How an operation ends when its resource row or the API's login is missing.
enum class ChecagemRecurso {
    Aborta,   // the login line, then the silent abort
    Sinaliza, // the login line and, without the row, the resource line; false with vErro set
};

// How an operation ends when its call or the handling of its reply fails.
enum class FimFalha {
    Retorna,        // false
    RetornaComErro, // false with vErro set
    Aborta,         // the silent abort
    Relanca,        // the failure goes on to the button's handler
};

// One REST operation of a provider, as its steps describe it.
struct OperacaoMonitoramento {
    QString inicio;      // the start text, logged in black (none when empty)
    QString recurso;     // the resource name under the current API
    QString nomeProprio; // the failure context's resource, when it is not `recurso`
    // The address: the resource's, followed by `chave`, with each placeholder of `marcadores`
    // replaced everywhere by its value (keys and values percent-encoded: plates, tax ids and
    // city names carry no URL syntax).
    QString chave;
    QList<QPair<QString, QString>> marcadores;
    QByteArray metodo = "GET";
    Json corpo = Json::object();
    QString corpoTexto; // a fixed body, sent as it stands instead of `corpo`
    QString consulta;   // a query the operation built from its own values, appended as it stands
    QList<QPair<QByteArray, QByteArray>> cabecalhos; // extra headers (a provider's application code)
    QString identificadorPendente;                   // the failure context's identifier
    // The failure line: `textoFalha`, the reply's text (the failure's own when no reply came) and
    // `fechoFalha`.
    QString textoFalha;
    QString fechoFalha;
    // What the failure line shows of the reply, when it is not the reply's text.
    std::function<QString(const RespostaMonitoramento&)> textoResposta;
    // The failure context records "Apenas url: " and the address as what was sent.
    bool envioEhEndereco = false;
    ChecagemRecurso checagem = ChecagemRecurso::Aborta;
    FimFalha fim = FimFalha::RetornaComErro;
    // The start text only once the resource and the login passed.
    bool inicioAposChecagem = false;

    QString Recurso() const { return nomeProprio.isEmpty() ? recurso : nomeProprio; }
    QString Envio() const;
};

class TF_IntegracaoMonitoramentoViagens : public QWidget, public Ui::TF_IntegracaoMonitoramentoViagens {
    Q_OBJECT
public:
    explicit TF_IntegracaoMonitoramentoViagens(QWidget* parent = nullptr);
    ~TF_IntegracaoMonitoramentoViagens() override;

    // ---- the state (set by the caller, by FormShow and by the operations)
    int vCodigoEmpresa = 0;
    core::Chave vSequencialRomaneio;
    int vIdApi = 0;
    QString actionButton;
    QString accessToken;
    bool vErro = false;
    bool vViagemFaturada = false;
    QString vMsgRetorno;
    // The failure context the button's handler logs.
    int vStatusCode = 0;
    QString vRecurso;
    QString vIdentificador;
    QString vJsonEnvio;
    QString vJsonRetorno;
    bool vExisteTransportadora = false;
    core::Chave vSequencialPedido;
    core::Chave vSequencialProduto;
    core::Chave vSequencialItemPedido;
    core::Chave vSequencialNota;
    core::Chave vSequencialItemNota;
    core::Chave vCodigoCliente;
    core::Chave vSequencialTipoCliente;

    // The console's log box, when the console drives the screen.
    DestinoLogMonitoramento logConsole;

    db::Query* Q_Parametros = nullptr;
    db::Query* Q_Romaneio = nullptr;
    db::DataSource* DS_Romaneio = nullptr;
    db::Query* Q_BuscaAjudanteRomaneio = nullptr;
    db::Query* Q_ValidaStatusRomaneio = nullptr;

    // Loads the settings, the API id and caption of the company's letter, and the manifest.
    void FormShow();
    void CarregaDadosRomaneio(int codigoEmpresa, core::Chave sequencialRomaneio);
    // The company's provider letter, read again from its settings.
    QString Layout() const;

    // The settings and manifest-state checks of the letter for actionButton; each refusal is
    // logged in red and sets vErro.
    bool ValidaParametrizacao(int idApi, const QString& letra);
    // The login check and the authentication of the letter ("SMP" for "A", "Authenticate"
    // otherwise). A missing resource or login ends with the silent abort; a failed token
    // request returns false with vErro set.
    bool Autenticacao(int idApi, const QString& recurso);

    // One line in the log box (or the console's while it is visible).
    void exibirLog(const QString& texto, const QColor& cor);

    // One integration-log row of the resource (nothing when the API has no such resource).
    // `carimba` false leaves the resource's pointer as it is (also so for "obterRotas").
    void GravaLogIntegracao(const QString& recurso, int tipoOperacao, const QString& identificador,
                            const QString& retorno, const QString& envio, const QString& chave, int status,
                            int idApi, bool carimba = true);
    // Raises the communication failure of a 4xx status; any other passes.
    static void ValidaStatusHttp(int status);
    // The first non-empty value of `chave` anywhere in the reply (integrations::getCamposJsonString).
    static QString getCamposJsonString(const QString& json, const QString& chave);
    // The next value of a database sequence; raises "Sequence <name> não existe!".
    static core::Chave Sequence(const QString& nome);
    // The active vehicle of the plate; when there is none, the inconsistency is recorded, logged
    // in red and the operation ends with the silent abort.
    qint64 localizarVeiculoPlaca(const QString& placa, int codigoEmpresa, core::Chave sequencialRomaneio);

    // The resource (`nome` ignoring case) of the API, or nothing.
    std::optional<RecursoMonitoramento> ParametrosIntegracao(int idApi, const QString& nome) const;

    // Runs one operation through its common steps: the start text, the resource and login, the
    // request, and `julga` on the reply (true: success). A failure of the call or of the judgement
    // (ValidaStatusHttp included) fills the failure context, logs the operation's failure text
    // and returns false with vErro set.
    bool ExecutaOperacao(const OperacaoMonitoramento& op,
                         const std::function<bool(const RespostaMonitoramento&)>& julga);

    // The address a request goes to (the resource's, with the key or the placeholder's value).
    static QString EnderecoOperacao(const QString& recurso, const OperacaoMonitoramento& op);

    // Limits of each request and the wait handler (the screen repaints from it).
    std::chrono::milliseconds TempoLimite{30000};

    // ---- Ravex ("X"): the invoiced trip, its deliveries, invoices and items, the vehicle load and
    // the order delivery to the routing service (ravex/). Each member copies the provider's id of
    // what it created into the company's row, so a later run skips what the provider knows.
    core::Chave vCodigoEquipamento; // the vehicle of "Envia Carga", chosen by the caller
    db::Query* Q_ViagemFaturada = nullptr;
    db::Query* Q_Entregas = nullptr;
    db::Query* Q_NotasFiscais = nullptr;
    db::Query* Q_ItensNotasFiscais = nullptr;
    db::Query* Q_TipoVeiculo = nullptr;
    db::Query* Q_Veiculo = nullptr;
    db::Query* Q_Pedido = nullptr;
    db::Query* Q_ValidaClienteRavex = nullptr;
    db::Query* Q_ItemPedido = nullptr;

    bool localizarViagemFaturadaIdentificador(const QString& recurso, int idApi);
    bool enviarViagemFaturada(const QString& recurso, int idApi);
    bool localizarEntrega(const QString& recurso, int idApi);
    bool enviarEntrega(const QString& recurso, int idApi);
    bool enviarNotasFiscais(const QString& recurso, int idApi);
    bool enviarItensNotasFiscais(const QString& recurso, int idApi);
    bool cancelarViagemFaturada(const QString& recurso, int idApi);
    bool enviarTipoVeiculo(const QString& recurso, int idApi);
    bool localizarTransportadora(const QString& recurso, int idApi);
    bool enviarVeiculoRavex(const QString& recurso, int idApi);
    bool alterarVeiculoRavex(const QString& recurso, int idApi);
    bool enviarGrupoReferencia(const QString& recurso, int idApi);
    bool ObterEstado(const QString& recurso, int idApi);
    bool ObterCidade(const QString& recurso, int idApi);
    bool enviarPontoReferencia(const QString& recurso, int idApi);
    bool alterarPontoReferencia(const QString& recurso, int idApi);
    bool enviarProdutos(const QString& recurso, int idApi);
    bool enviarPedido(const QString& recurso, int idApi);
    bool enviarItensPedido(const QString& recurso, int idApi);
    // The order delivery of one order (vSequencialPedido): what the provider does not know yet of
    // its client type, state and city, client, products, the order and its items, then the order
    // marked as sent. False when a step failed (the order stays unmarked).
    bool EnviaPedidoRavex(int idApi);
    // The orders listed under key 1 of XELPA.CLAUSULA_IN, in turn, until one fails.
    bool EnviaPedidosRavex(int idApi);
    // "MonitoramentoRavex": the trip, its deliveries and invoices of the manifest;
    // "EnviaPedidoRavex": the order vSequencialPedido and its client's ids. Only for "X".
    void openQuerys(const QString& processo);
    // The invoice items of one NF-e of the manifest.
    void AbreItensNotasFiscais(core::Chave idNotaFiscal);
    // The items of the invoice vSequencialNota not yet known to the provider, sent in turn until
    // one fails (false).
    bool EnviaItensNotaRavex(const QString& inicio, int idApi);
    // The vehicle type and the vehicle of the equipment.
    void AbreVeiculoRavex(core::Chave codigoEquipamento);
    // The items of the order vSequencialPedido.
    void AbreItensPedido();

    // ---- Trafegus ("T"): the vehicle, driver, assistant and carrier found or registered, the trip
    // inserted, effected and cancelled (trafegus/). Every request carries the application code the
    // provider issued, the Trafegus API's domain (INTEGRACAO_API.DOMINIO).
    db::Query* Q_InserirViagemTrafegus = nullptr;

    bool BuscarVeiculoTrafegus(const QString& recurso, int idApi);
    bool EnviarVeiculoTrafegus(const QString& recurso, int idApi);
    bool BuscarMotorista(const QString& recurso, int idApi);
    bool EnviarMotorista(const QString& recurso, int idApi);
    bool BuscarAjudante(const QString& recurso, int idApi);
    bool EnviarAjudante(const QString& recurso, int idApi);
    bool BuscarTransportador(const QString& recurso, int idApi);
    bool EnviarTransportador(const QString& recurso, int idApi);
    bool InserirViagem(const QString& recurso, int idApi);
    // The trip's effect and cancellation: false (with vErro) when the provider answered other than
    // with 201.
    bool AtualizarViagem(const QString& recurso, int idApi);
    bool CancelarViagem(const QString& recurso, int idApi);
    // The trip message of the manifest, indented (the trip dataset open).
    QString MensagemViagemTrafegus();
    // The header of the application code.
    QList<QPair<QByteArray, QByteArray>> cabecalhoTrafegus(const QString& recurso) const;
    // The manifest's monitoring status (and the provider's trip id), written at once.
    void gravaStatusRomaneio(const QString& status, const QString& idViagem = QString());

    // ---- Pathfind ("P"): the loading confirmed, the release asked for, queried and reverted
    // (pathfind/).
    bool ConfirmarCarregamento(const QString& recurso, int idApi);
    bool LiberarViagem(const QString& recurso, int idApi);
    bool ConsultarLiberacaoViagem(const QString& recurso, int idApi);
    bool ReverterLiberacaoViagem(const QString& recurso, int idApi);

    // ---- The buttons and their sequences per provider letter (the dispatch). Each handler sets
    // actionButton, clears the failure context, runs its sequence and handles its failure: the
    // shown text in the log box and a log row; no failure goes further.
    void btn_EnviaClick();
    void btnCorrigeClick();
    void btnCancelaClick();
    void btnEnviaCargaClick();
    void btnEnviaPedidosClick();
    void btnProcessaRetornoClick();
    void btnCancelaRotaClick();
    void OperacaoEnvia(int idApi, const QString& letra);
    void OperacaoResolve(int idApi, const QString& letra);
    void OperacaoCancela(int idApi, const QString& letra);
    void OperacaoEnviaCarga(int idApi, const QString& letra);
    void OperacaoEnviaPedido(int idApi, const QString& letra);
    void OperacaoRoteirizadorRetorno(int idApi, const QString& letra);
    void OperacaoRoteirizadorCancelaRotas(int idApi, const QString& letra);
    void OperacaoRoteirizadorCancelaPedidos(int idApi, const QString& letra);
    // The routing provider's trip and vehicle sequences.
    void SequenciaViagemRavex(int idApi);
    void SequenciaVeiculoRavex(int idApi);

    // ---- The route import of the routing provider (ravex/): each route becomes a load manifest
    // with its orders linked; a route can be cancelled at the provider.
    QString vIdRota;                   // the route being imported
    core::Chave vidRetornoRoteirizador; // the route import whose routes a cancellation cancels
    bool obterRotas(const QString& recurso, int idApi);
    bool obterItensRota(const QString& recurso, const QString& placa, core::Chave idRetorno, int idApi);
    bool cancelarRota(const QString& recurso, int idApi);
    bool cancelarPedido(const QString& recurso, int idApi);
    bool pedidoForaDaEmpresa(const QString& placa, int empresa, core::Chave pedido);
    bool pedidoJaVinculado(const QString& placa, int empresa, core::Chave pedido);
    bool pedidoCancelado(const QString& placa, int empresa, core::Chave pedido, core::Chave romaneio);

protected:
    void showEvent(QShowEvent* event) override;

private:
    viagemsoap::ContextoSmp contextoSmp();
    enum class Autenticador { Nenhum, Basico, Portador };
    // Sends one request with the installed authenticator into `resposta`; raises for a network
    // failure, for a reply of status 500 or above and for a reply text that is not a JSON object.
    void envia(const QString& endereco, const QByteArray& metodo, const QByteArray& corpo,
               const QByteArray& tipoCorpo, const QList<QPair<QByteArray, QByteArray>>& cabecalhos,
               RespostaMonitoramento& resposta) const;
    bool requisitaToken(const RecursoMonitoramento& r, const QString& letra, const QString& recurso);
    void contextoFalha(int status, const QString& recurso, const QString& envio,
                       const QString& identificador);
    QStringList segredos() const;

    // Trafegus: its datasets, made with the screen.
    void criaConsultasTrafegus();
    // The buttons' handlers connected.
    void LigaBotoes();
    // A button: its action, its sequence and the handling of its failure.
    enum class TratamentoFalha { Envia, EnviaCarga, Outros };
    void executaBotao(const QString& acao, TratamentoFalha tratamento,
                      const std::function<void()>& sequencia);
    // Ravex: the datasets of its members, made with the screen.
    void criaConsultasRavex();
    // One member's request in the family's shape: accepted (status 200 and "success" true), the
    // reply handed to `aceita`; any other reply to `recusa`.
    bool executaRavex(OperacaoMonitoramento op,
                      const std::function<bool(const RespostaMonitoramento&)>& aceita,
                      const std::function<bool(const RespostaMonitoramento&)>& recusa);
    // An accepted vehicle (sent or updated): its provider id, the green line and the log row.
    bool gravaVeiculoRavex(const QString& recurso, const OperacaoMonitoramento& op,
                           const RespostaMonitoramento& r, int idApi);
    // The order's state or city id (the delivery place's row, else the client's).
    void gravaLocalidadeRavex(const char* coluna, const QString& id);

    Autenticador m_autenticador = Autenticador::Nenhum;
    QString m_usuario;
    QString m_senha;
};

} // namespace integrations
