/*
 * Drives a window that shows one trip manifest and prepares its exchange with a monitoring
 * provider, which a letter in the company's parameters selects. FormShow reads the parameters,
 * takes the provider's API id into vIdApi and loads the manifest, so the company and manifest
 * numbers must be set before it runs. ValidaParametrizacao then combines those parameters, the
 * manifest's stored status and actionButton to decide whether an action may go on.
 * ParametrosIntegracao finds a resource's address and credentials, and GravaLogIntegracao calls it
 * again to mask those credentials in the log record. Lines for the user go through exibirLog.
 */
#include "integrations/monitoramento/U_IntegracaoMonitoramentoViagens.h"

#include "framework/U_XELPA_Banco.h"
#include "integrations/Consultas.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QTextCursor>

namespace integrations {

namespace {

const QString kTitulo = QStringLiteral("Integração Monioramento de Viagem");
const QString kMsgApiNaoParametrizada =
    QStringLiteral("Atenção, API para comunicação com sistema de monitoramento não parametrizada. Verifique "
                   "nos Parâmetros Comerciais, aba Sistema Monitoramento");
constexpr int kTamanhoTextoLog = 2000;

const char* const kSqlParametros = R"(
SELECT layout_integracao, id_api_carga_pathfind, id_api_carga_trafegus, codigo_pgr_padrao, id_api_ravex,
       id_empresa_ravex, id_embarcador_ravex, id_api_apisul
  FROM xelpa_ven.parametros
 WHERE codigo_empresa = :CODIGO_EMPRESA)";

// One row per order of the manifest; a manifest without its vehicle row has none.
const char* const kSqlRomaneio = R"(
SELECT coalesce(nullif(r.id_viagem_trafegus, ''), '0') id_viagem_trafegus,
       coalesce(nullif(p.rota_monitoramento_id, ''), '0') rota_monitoramento_id,
       lpad(CAST(p.sequencial_pedido AS text), 15, '0') sequencial_pedido,
       coalesce(nullif(btrim(r.status_monitoramento), ''), '0') status_monitoramento,
       r.sequencial_romaneio,
       CASE WHEN nullif(p.rota_monitoramento_id, '') IS NULL THEN 1 ELSE 0 END rota_monitoramento_pendente,
       r.codigo_veiculo, r.codigo_motorista, replace(r.placa_veiculo, ' ', '') placa_veiculo, e.tipo_rodado,
       en.cpf_cnpj cpf_cnpj_motorista, f.nome, f.id_entidade id_entidade_motorista, f.id_motorista_trafegus,
       r.polyline_roteirizador
  FROM xelpa_ven.romaneio r
  JOIN xelpa_ven.pedido p ON p.sequencial_romaneio = r.sequencial_romaneio
  JOIN xelpa_fro.equipamento e ON e.codigo_equipamento = r.codigo_veiculo
  LEFT JOIN xelpa_rh.funcionario f ON f.codigo_funcionario = r.codigo_motorista
  LEFT JOIN xelpa_ven.entidade en ON en.id_entidade = f.id_entidade
 WHERE r.codigo_empresa = :CODIGO_EMPRESA AND r.sequencial_romaneio = :SEQUENCIAL_ROMANEIO
 ORDER BY p.sequencial_pedido)";

// The outer joins keep the manifest's row even when carrier, driver, helpers or vehicle are
// missing. possui_entregador is 1 as soon as one helper code is set: codes (null, 7) give 1 and
// (null, null) gives 0.
const char* const kSqlAjudantes = R"(
SELECT t.razao_social, f.nome nome_motorista,
       a1.id_entidade id_entidade_entregador, e1.cpf_cnpj cpf_cnpj_entregador, a1.nome entregador_nome,
       a2.id_entidade id_entidade_entregador2, e2.cpf_cnpj cpf_cnpj_entregador2, a2.nome entregador_nome2,
       m.descricao descricao_veiculo,
       CASE WHEN r.codigo_entregador IS NULL AND r.codigo_entregador2 IS NULL THEN 0 ELSE 1 END possui_entregador
  FROM xelpa_ven.romaneio r
  LEFT JOIN xelpa_ven.transportadora t ON t.sequencial_transportadora = r.sequencial_transportadora
  LEFT JOIN xelpa_rh.funcionario f ON f.codigo_funcionario = r.codigo_motorista
  LEFT JOIN xelpa_rh.funcionario a1 ON a1.codigo_funcionario = r.codigo_entregador
  LEFT JOIN xelpa_ven.entidade e1 ON e1.id_entidade = a1.id_entidade
  LEFT JOIN xelpa_rh.funcionario a2 ON a2.codigo_funcionario = r.codigo_entregador2
  LEFT JOIN xelpa_ven.entidade e2 ON e2.id_entidade = a2.id_entidade
  LEFT JOIN xelpa_fro.equipamento eq ON eq.codigo_equipamento = r.codigo_veiculo
  LEFT JOIN xelpa_fro.modelo m ON m.codigo_modelo = eq.codigo_modelo
 WHERE r.codigo_empresa = :CODIGO_EMPRESA AND r.sequencial_romaneio = :SEQUENCIAL_ROMANEIO)";

// The stored id holds two parts joined by a slash: '123/45' gives NumeroSMP '123' and AnoSMP '45',
// and an id without a slash leaves AnoSMP empty. A null or blank status reads as '0', so the
// comparisons in ValidaParametrizacao need no case for it.
const char* const kSqlStatusRomaneio = R"(
SELECT coalesce(nullif(btrim(status_monitoramento), ''), '0') status_monitoramento,
       split_part(id_integracao_apisul, '/', 1) NumeroSMP, split_part(id_integracao_apisul, '/', 2) AnoSMP
  FROM xelpa_ven.romaneio
 WHERE codigo_empresa = :CODIGO_EMPRESA AND sequencial_romaneio = :SEQUENCIAL_ROMANEIO)";

// The query is created with dono as its owner, which is why the form keeps plain pointers and its
// destructor deletes nothing.
db::Query* novaQuery(QObject* dono, const char* nome, const char* sql) {
    auto* q = new db::Query(dono);
    q->setObjectName(QLatin1String(nome));
    q->SQL().SetText(QString::fromUtf8(sql));
    return q;
}

// Serves the queries that take exactly these two parameters. Closing first makes a query that is
// already open run again with the new values.
void abreRomaneio(db::Query& q, int empresa, core::Chave romaneio) {
    q.Close();
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsInteger(empresa);
    q.ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).SetAsChave(romaneio);
    q.Open();
}

// Trimming lets callers compare letters and status codes directly even when the column is padded
// with blanks. A query without rows reads like a blank field, so callers can't tell the two apart
// by the result.
QString texto(const db::Query& q, const char* campo) {
    return q.IsEmpty() ? QString() : q.FieldByName(QLatin1String(campo)).AsString().trimmed();
}

// The steps mirror the SQL expression on numero_placa in localizarVeiculoPlaca, so both sides
// reduce to one form: "ABC-1234" and " ABC 1234" both become "ABC1234". Changing only one side
// would stop plates from matching. Letter case is left alone on both sides.
QString chaveDaPlaca(const QString& placa) {
    return QString(placa).replace(QLatin1Char('-'), QLatin1Char(' ')).trimmed().remove(QLatin1Char(' '));
}

} // namespace

QColor CorMonitoramentoDestaque() {
    return QApplication::palette().color(QPalette::Highlight);
}

TF_IntegracaoMonitoramentoViagens::TF_IntegracaoMonitoramentoViagens(QWidget* parent)
    : QWidget(parent) {
    setupUi(this);
    // Qt::Window makes this a separate top-level window even when a parent is given; the parent
    // still owns it.
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("F_IntegracaoMonitoramentoViagens"));
    Q_Parametros = novaQuery(this, "Q_Parametros", kSqlParametros);
    Q_Romaneio = novaQuery(this, "Q_Romaneio", kSqlRomaneio);
    DS_Romaneio = new db::DataSource(this, Q_Romaneio);
    DS_Romaneio->setObjectName(QStringLiteral("DS_Romaneio"));
    Q_BuscaAjudanteRomaneio = novaQuery(this, "Q_BuscaAjudanteRomaneio", kSqlAjudantes);
    Q_ValidaStatusRomaneio = novaQuery(this, "Q_ValidaStatusRomaneio", kSqlStatusRomaneio);
    criaConsultasRavex();
    criaConsultasTrafegus();
    LigaBotoes();
    // The labels are bound to the data source and not filled by hand, so they show whatever row
    // CarregaDadosRomaneio opens in Q_Romaneio.
    for (ui::DBText* t : {DBTextRomaneio, DBTextMotorista, DBTextNome, DBTextPlaca})
        t->SetDataSource(DS_Romaneio);
    mmRequest->hide();
    // The routing and SOAP buttons belong to screens that drive this one.
    for (QWidget* b : std::initializer_list<QWidget*>{btn_EnviaCarga, btn_ProcessaRetorno, btn_CancelarRotas,
                                                      btn_EnviaPedidos, btn_EnviaApisul, btn_CancelaApisul,
                                                      btn_BuscaApisul})
        b->hide();
}

TF_IntegracaoMonitoramentoViagens::~TF_IntegracaoMonitoramentoViagens() = default;

void TF_IntegracaoMonitoramentoViagens::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a form whose parameters are not yet open loads itself, so hiding and showing it again
    // keeps the data already read. To refresh it for another manifest, FormShow or
    // CarregaDadosRomaneio has to be called directly.
    if (!Q_Parametros->Active())
        ui::Run([this] { FormShow(); });
}

void TF_IntegracaoMonitoramentoViagens::FormShow() {
    Q_Parametros->Close();
    Q_Parametros->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsInteger(vCodigoEmpresa);
    Q_Parametros->Open();
    const QString letra = texto(*Q_Parametros, "layout_integracao");
    const struct {
        const char* letra;
        const char* coluna;
        const char* provedor;
    } provedores[] = {{"P", "id_api_carga_pathfind", "PathFind"},
                      {"T", "id_api_carga_trafegus", "Trafegus"},
                      {"X", "id_api_ravex", "Ravex"},
                      {"A", "id_api_apisul", "ApisulLog"}};
    // The id and the title are reset before the search, so a blank letter or one outside the table
    // ends with id 0 and the plain title. A match with an empty id column also gives 0, because
    // toInt returns 0 for text that is not a number. Letter X, for example, takes id_api_ravex and
    // adds " - Ravex" to the title.
    vIdApi = 0;
    setWindowTitle(kTitulo);
    for (const auto& p : provedores)
        if (letra == QLatin1String(p.letra)) {
            vIdApi = texto(*Q_Parametros, p.coluna).toInt();
            setWindowTitle(kTitulo + QStringLiteral(" - ") + QLatin1String(p.provedor));
        }
    CarregaDadosRomaneio(vCodigoEmpresa, vSequencialRomaneio);
}

void TF_IntegracaoMonitoramentoViagens::CarregaDadosRomaneio(int codigoEmpresa,
                                                             core::Chave sequencialRomaneio) {
    abreRomaneio(*Q_Romaneio, codigoEmpresa, sequencialRomaneio);
    const QString letra = Layout();
    // P only needs the driver labels pointed at their columns, while T also needs the helper and
    // trip queries opened for the same manifest. With the other letters just Q_Romaneio is loaded.
    if (letra == u"P") {
        DBTextMotorista->SetDataField(QStringLiteral("codigo_motorista"));
        DBTextNome->SetDataField(QStringLiteral("nome"));
    } else if (letra == u"T") {
        abreRomaneio(*Q_BuscaAjudanteRomaneio, codigoEmpresa, sequencialRomaneio);
        abreRomaneio(*Q_InserirViagemTrafegus, codigoEmpresa, sequencialRomaneio);
    }
}

// Asks the database on each call instead of reading the open Q_Parametros, so it also works before
// FormShow and sees a letter changed since then. Callers pay one query per call.
QString TF_IntegracaoMonitoramentoViagens::Layout() const {
    auto q = Consulta(*db::Connection::Default(),
                      QStringLiteral("SELECT layout_integracao FROM xelpa_ven.parametros "
                                     "WHERE codigo_empresa = :CODIGO_EMPRESA"),
                      {{QStringLiteral("CODIGO_EMPRESA"), vCodigoEmpresa}});
    q->Open();
    return texto(*q, "layout_integracao");
}

// Applies the rules for the provider in letra to the button named in actionButton and returns
// false if one of them refused. A refusal does not end the method, so several lines can be logged
// in one call. Q_Parametros must be open already, because the checks for missing settings read it.
bool TF_IntegracaoMonitoramentoViagens::ValidaParametrizacao(int idApi, const QString& letra) {
    Q_UNUSED(idApi);
    abreRomaneio(*Q_ValidaStatusRomaneio, vCodigoEmpresa, vSequencialRomaneio);
    // A manifest that isn't found counts as status "0", the same as one without a status, so
    // resolving it is refused for letters other than X.
    const QString status = Q_ValidaStatusRomaneio->IsEmpty()
                               ? QStringLiteral("0")
                               : texto(*Q_ValidaStatusRomaneio, "status_monitoramento");
    const bool p = letra == u"P";
    const bool t = letra == u"T";
    const bool x = letra == u"X";
    const bool envia = actionButton == u"Envia";
    const bool resolve = actionButton == u"Resolve";
    const bool cancela = actionButton == u"Cancela";
    const auto vazio = [this](const char* coluna) {
        return texto(*Q_Parametros, coluna).isEmpty();
    };
    bool ok = true;
    // Returns true when it refused, which lets a caller write "!recusa(a)" to run a second test
    // only after the first has passed. vErro is raised here but not cleared anywhere in this
    // method, so a value left from an earlier run stays.
    const auto recusa = [&](bool condicao, const QString& mensagem) {
        if (!condicao)
            return false;
        exibirLog(mensagem, kCorMonitoramentoFalha);
        vErro = true;
        ok = false;
        return true;
    };
    // With P a cancel requires status 3. When the API id is blank, only the missing setting is
    // reported and the status is not looked at.
    if (p && !recusa(vazio("id_api_carga_pathfind"), kMsgApiNaoParametrizada))
        recusa(status != u"3" && cancela, QStringLiteral("Atenção viagem não liberada!"));
    if (x)
        recusa(vazio("id_api_ravex"), kMsgApiNaoParametrizada);
    // The PGR code is tested only once the API id is filled in, so a company lacking both settings
    // sees one message at a time.
    if (t && !recusa(vazio("id_api_carga_trafegus"), kMsgApiNaoParametrizada))
        recusa(
            vazio("codigo_pgr_padrao"),
            QStringLiteral("Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não "
                           "parametrizada. Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento"));
    // The same number means different things per provider: status 3 is worded as released for P
    // and as cancelled for T. With P it blocks send and resolve but is what a cancel needs; with T
    // it blocks all three. Status 2 blocks a send for both and lets resolve through. X takes part
    // in none of these status tests.
    recusa(t && status == u"1" && envia, QStringLiteral("Atenção Viagem Agendada, utilize a opção resolve!"));
    recusa(t && status == u"3" && cancela, QStringLiteral("Atenção, Viagem Cancelada"));
    recusa(!x && status == u"0" && resolve,
           QStringLiteral("Atenção, viagem não enviada, utilize o botão Envia"));
    recusa(p && status == u"3" && (envia || resolve), QStringLiteral("Viagem Liberada"));
    recusa(t && status == u"3" && (envia || resolve), QStringLiteral("Atenção Viagem Cancelada"));
    recusa(p && status == u"2" && envia, QStringLiteral("Viagem em Liberação, utilize a opção Resolve"));
    recusa(t && status == u"2" && envia, QStringLiteral("Atenção Viagem Enviada!"));
    if (p) {
        const QVariantMap chaves{{QStringLiteral("CODIGO_EMPRESA"), vCodigoEmpresa},
                                 {QStringLiteral("SEQUENCIAL_ROMANEIO"), vSequencialRomaneio.valor()}};
        // One order without a route id is enough to refuse the manifest, so LIMIT 1 fetches just
        // the lowest such order number, which the message then names.
        auto semRota = Consulta(*db::Connection::Default(), QStringLiteral(R"(
SELECT p.sequencial_pedido FROM xelpa_ven.pedido p
  JOIN xelpa_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio
 WHERE r.codigo_empresa = :CODIGO_EMPRESA AND r.sequencial_romaneio = :SEQUENCIAL_ROMANEIO
   AND nullif(p.rota_monitoramento_id, '') IS NULL
 ORDER BY p.sequencial_pedido LIMIT 1)"),
                                chaves);
        semRota->Open();
        recusa(!semRota->IsEmpty(), QStringLiteral("Atenção, pedido ") +
                                        texto(*semRota, "sequencial_pedido") +
                                        QStringLiteral(" não possui id de monitoramento informado "));
        // The second query is skipped once something has been refused, which spares a trip to the
        // database and a further message.
        if (ok) {
            auto comPoi = Consulta(*db::Connection::Default(), QStringLiteral(R"(
SELECT DISTINCT p.rota_monitoramento_id, p.rota_monitoramento_poi FROM xelpa_ven.pedido p
  JOIN xelpa_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio
 WHERE r.codigo_empresa = :CODIGO_EMPRESA AND r.sequencial_romaneio = :SEQUENCIAL_ROMANEIO
   AND nullif(p.rota_monitoramento_poi, '') IS NOT NULL)"),
                                   chaves);
            comPoi->Open();
            recusa(comPoi->IsEmpty(), QStringLiteral("Atenção, pedido ") +
                                          QStringLiteral(" não possui poi de monitoramento informado "));
        }
    }
    return ok;
}

void TF_IntegracaoMonitoramentoViagens::exibirLog(const QString& linha, const QColor& cor) {
    // A visible console supplied from outside takes the line in place of this form's memo. If its
    // window is gone or hidden, or no callback is set, the line falls back to the memo and isn't
    // lost.
    if (logConsole.janela && logConsole.janela->isVisible() && logConsole.exibe) {
        logConsole.exibe(linha, cor);
        return;
    }
    // The cursor works on the document itself, so the line lands at the end wherever the user's
    // own cursor stands, and it carries its own format.
    QTextCursor fim(memoRetorno->document());
    fim.movePosition(QTextCursor::End);
    QTextCharFormat formato;
    formato.setForeground(cor);
    formato.setFontWeight(cor == QColor(Qt::black) ? QFont::Normal : QFont::Bold);
    fim.insertText(linha + QLatin1Char('\n'), formato);
    memoRetorno->repaint();
    // Lets pending paint events through while a long run keeps the main loop from turning. User
    // input is held back so that a button can't be pressed in the middle of that run, but timers
    // and other events are still delivered and their slots can run from here.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_IntegracaoMonitoramentoViagens::GravaLogIntegracao(const QString& recurso, int tipoOperacao,
                                                           const QString& identificador,
                                                           const QString& retorno, const QString& envio,
                                                           const QString& chave, int status, int idApi,
                                                           bool carimba) {
    static const char* const palavras[] = {"INCLUSÃO", "ALTERAÇÃO", "CONSULTA", "EXCLUSÃO", "PATCH"};
    // The range test protects the array access: palavras must keep the enum's order and have
    // toPatch as its last index. A type outside it gives an empty word instead of a read past the
    // end.
    const QString palavra =
        tipoOperacao >= 0 && tipoOperacao <= toPatch ? QString::fromUtf8(palavras[tipoOperacao]) : QString();
    // With type 0, an identifier "Rota" gives "Rota INCLUSÃO", and an empty one gives just
    // "INCLUSÃO" without a leading blank.
    const QString nome = identificador.isEmpty() ? palavra : identificador + QLatin1Char(' ') + palavra;
    const std::optional<RecursoMonitoramento> r = ParametrosIntegracao(idApi, recurso);
    // The record hangs on the resource's id, so for a resource that isn't registered nothing is
    // logged and no error is raised.
    if (!r)
        return;
    const QStringList chaves = {r->senha, r->token, accessToken};
    // Masking comes before the cut. Cutting first could split a credential at the 2000th
    // character, and the piece left over would no longer match the whole value to be masked.
    const QString retornoMascarado = MascaraSegredos(retorno, chaves).left(kTamanhoTextoLog);
    RegistroIntegracao registro =
        RegistroMascarado(r->id_integracao_recurso, nome, chave, status, envio, {}, {}, chaves);
    registro.jsonRetorno = retornoMascarado;
    // With layout T the message is taken from vMsgRetorno, so the caller must have set it before
    // logging; it is masked but not shortened here. The other layouts repeat the shortened reply.
    registro.mensagem = Layout() == u"T" ? MascaraSegredos(vMsgRetorno, chaves) : retornoMascarado;
    registro.resolveSerie = false;
    // The route list is read over and over: its reading is no integration of the resource.
    registro.carimbaRecurso = carimba && recurso != u"obterRotas";
    GravaLog(*db::Connection::Default(), registro);
}

// Raises for 4xx codes only. The specific codes are tested before the general range, which would
// otherwise swallow them: 401 gets the text about credentials, 409 the general one. Codes outside
// 400 to 499, 500 included, return normally, and the caller has to deal with them.
void TF_IntegracaoMonitoramentoViagens::ValidaStatusHttp(int status) {
    if (status == 400 || status == 404)
        throw core::Exception(QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API"));
    if (status == 401)
        throw core::Exception(
            QStringLiteral("Acesso não Autorizado, verifique as Credenciais no Cadastro de API"));
    if (status == 403)
        throw core::Exception(
            QStringLiteral("Falha de Comunicação, verifique as regras de Acesso a Internet"));
    if (status >= 400 && status <= 499)
        throw core::Exception(QStringLiteral("Falha de Comunicação"));
}

QString TF_IntegracaoMonitoramentoViagens::getCamposJsonString(const QString& json, const QString& chave) {
    // The namespace prefix selects the free function; without it the name would resolve to this
    // method, which would call itself without end.
    return integrations::getCamposJsonString(json, chave);
}

core::Chave TF_IntegracaoMonitoramentoViagens::Sequence(const QString& nome) {
    return xelpa::ProximaSequencia(nome);
}

// Returns the code of an active vehicle with this plate, the lowest if several share it. For an
// unknown plate it doesn't return: it records an inconsistency, shows a line and aborts, so
// callers need no test for a missing vehicle, but code after the call may be skipped.
qint64 TF_IntegracaoMonitoramentoViagens::localizarVeiculoPlaca(const QString& placa, int codigoEmpresa,
                                                                core::Chave sequencialRomaneio) {
    db::Connection& base = *db::Connection::Default();
    auto q = Consulta(base, QStringLiteral(R"(
SELECT e.codigo_equipamento
  FROM xelpa_fro.equipamento e
  LEFT JOIN xelpa_fro.modelo m ON m.codigo_modelo = e.codigo_modelo
 WHERE e.ativo_inativo = 'A'
   AND replace(btrim(replace(e.numero_placa, '-', ' ')), ' ', '') = :PLACA
 ORDER BY e.codigo_equipamento LIMIT 1)"),
                      {{QStringLiteral("PLACA"), chaveDaPlaca(placa)}});
    q->Open();
    if (!q->IsEmpty())
        return q->Fields(0).AsVariant().toLongLong();
    // Inside a caller's transaction the inconsistency joins it: the caller commits or not.
    db::UnitOfWork unit(base);
    // The plate is stored as it was received, not in the reduced form used for the search, and the
    // order number is 0 because the entry concerns the manifest as a whole.
    Consulta(
        base, QStringLiteral(R"(
INSERT INTO xelpa_ven.retorno_roteirizador_inconsis (id_inconsistencia, sequencial_romaneio,
       descricao_inconsistencia, codigo_empresa, data_importacao, sequencial_pedido, placa)
VALUES (:ID, :SEQUENCIAL_ROMANEIO, :DESCRICAO, :CODIGO_EMPRESA, :DATA, 0, :PLACA))"),
        {{QStringLiteral("ID"), Sequence(QStringLiteral("XELPA_VEN.SQ_RETORNO_ROTEIRIZADOR_INCON")).valor()},
         {QStringLiteral("SEQUENCIAL_ROMANEIO"), sequencialRomaneio.valor()},
         {QStringLiteral("DESCRICAO"), QStringLiteral("Veículo não cadastrado.")},
         {QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa},
         {QStringLiteral("DATA"), xelpa::DataHoraServidor()},
         {QStringLiteral("PLACA"), placa}})
        ->ExecSQL();
    // The commit has to come before the abort below; the other way round, the exception would
    // leave the unit before the record was committed.
    unit.Commit();
    exibirLog(QStringLiteral("Atenção! Veículo não cadastrado, verifique no console de integração"),
              kCorMonitoramentoFalha);
    core::Abort();
}

// Matches the resource name without regard to case and takes the lowest resource id if the name
// occurs twice. An empty result means that the pair of API and name isn't registered, and callers
// must test for it before use.
std::optional<RecursoMonitoramento>
TF_IntegracaoMonitoramentoViagens::ParametrosIntegracao(int idApi, const QString& nome) const {
    db::Connection& base = *db::Connection::Default();
    // The address is the API's url followed directly by stored_procedure: "base/" and "rotas" give
    // "base/rotas". No slash is added between them, so one of the two has to bring it, and a null
    // half counts as empty.
    auto q = Consulta(base, QStringLiteral(R"(
SELECT ia.id_integracao_api, ia.nome, btrim(ia.dominio) operador, upper(ir.nome_recurso) nome_recurso,
       coalesce(ia.url, '') || coalesce(ir.stored_procedure, '') recurso, ir.id_integracao_recurso,
       ir.ponteiro_integracao
  FROM xelpa_mat.integracao_recurso ir
  JOIN xelpa_mat.integracao_api ia ON ia.id_integracao_api = ir.id_integracao_api
 WHERE ia.id_integracao_api = :API AND upper(ir.nome_recurso) = upper(:NOME_RECURSO)
 ORDER BY ir.id_integracao_recurso LIMIT 1)"),
                      {{QStringLiteral("API"), idApi}, {QStringLiteral("NOME_RECURSO"), nome}});
    q->Open();
    if (q->IsEmpty())
        return std::nullopt;
    RecursoMonitoramento r;
    // The columns are read by position, so the SELECT list and these indexes have to change
    // together.
    r.id_integracao_api = q->Fields(0).AsVariant().toLongLong();
    r.integracao = q->Fields(1).AsString();
    r.operador = q->Fields(2).AsString();
    r.nome_recurso = q->Fields(3).AsString();
    r.recurso = q->Fields(4).AsString();
    r.id_integracao_recurso = q->Fields(5).AsVariant().toLongLong();
    // The stored text must fit this pattern exactly, fractions of a second excluded. A match is
    // rewritten from year-month-day to day/month/year; a blank or different text leaves
    // dataInicial empty instead of failing.
    const QDateTime ponteiro =
        QDateTime::fromString(q->Fields(6).AsString().trimmed(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    r.dataInicial = ponteiro.isValid() ? ponteiro.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
    // The login and the token only through the database's own routine: the role cannot read them.
    const DadosAPI api = DadosAPIPorId(base, r.id_integracao_api);
    r.usuario = api.usuario;
    r.senha = api.senha;
    r.token = api.token;
    r.validadeToken = api.validadeToken;
    return r;
}

} // namespace integrations
