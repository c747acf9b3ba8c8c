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

namespace integrations {

// The colours of the log box: progress, success, failure.
inline const QColor kCorMonitoramentoProgresso = Qt::black;
inline const QColor kCorMonitoramentoSucesso = QColor(0x00, 0x80, 0x00);
inline const QColor kCorMonitoramentoFalha = Qt::red;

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

// One REST operation of a provider, as its steps describe it.
struct OperacaoMonitoramento {
    QString inicio;  // the start text, logged in black
    QString recurso; // the resource name under the current API
    // The address: the resource's, followed by `chave` or with `marcador` replaced everywhere by
    // `valor` (both percent-encoded: plates and tax ids carry no URL syntax).
    QString chave;
    QString marcador;
    QString valor;
    QByteArray metodo = "GET";
    Json corpo = Json::object();
    QList<QPair<QByteArray, QByteArray>> cabecalhos; // extra headers (a provider's application code)
    QString identificadorPendente;                   // the failure context's identifier
    QString textoFalha;                              // "Atenção! Falha ...", followed by the reply or error
    // Without the resource or the login: false, with vErro set; otherwise the silent abort.
    bool retornaSemRecurso = false;
};

// A reply of a provider: the HTTP status, the text and the text read as a JSON object.
struct RespostaMonitoramento {
    int status = 0;
    QString texto;
    Json json;
};

class TF_IntegracaoMonitoramentoViagens : public QWidget, public Ui::TF_IntegracaoMonitoramentoViagens {
    Q_OBJECT
public:
    explicit TF_IntegracaoMonitoramentoViagens(QWidget* parent = nullptr);
    ~TF_IntegracaoMonitoramentoViagens() override;

    // ---- the state (set by the caller, by FormShow and by the operations)
    int vCodigoEmpresa = 0;
    double vSequencialRomaneio = 0;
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
    double vSequencialPedido = 0;
    double vSequencialProduto = 0;
    double vSequencialItemPedido = 0;
    double vSequencialNota = 0;
    double vSequencialItemNota = 0;
    double vCodigoCliente = 0;
    double vSequencialTipoCliente = 0;

    // The console's log box, when the console drives the screen.
    DestinoLogMonitoramento logConsole;

    db::Query* Q_Parametros = nullptr;
    db::Query* Q_Romaneio = nullptr;
    db::DataSource* DS_Romaneio = nullptr;
    db::Query* Q_BuscaAjudanteRomaneio = nullptr;
    db::Query* Q_ValidaStatusRomaneio = nullptr;

    // Loads the settings, the API id and caption of the company's letter, and the manifest.
    void FormShow();
    void CarregaDadosRomaneio(int codigoEmpresa, double sequencialRomaneio);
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
    static double Sequence(const QString& nome);
    // The active vehicle of the plate; when there is none, the inconsistency is recorded, logged
    // in red and the operation ends with the silent abort.
    qint64 localizarVeiculoPlaca(const QString& placa, int codigoEmpresa, double sequencialRomaneio);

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

protected:
    void showEvent(QShowEvent* event) override;

private:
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

    Autenticador m_autenticador = Autenticador::Nenhum;
    QString m_usuario;
    QString m_senha;
};

} // namespace integrations
