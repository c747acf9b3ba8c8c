/*
 * Voids a range of CT-e numbers for one issuer and lists the ranges already voided for it. The
 * chosen company suggests an issuer through its tax id, and the code in the issuer edit is
 * resolved to id_entidade_emit, which both filters the grid and goes with the request.
 * B_GravaClick asks for confirmation, inutiliza checks the typed range, enviarInutilizacao posts
 * it, and validaRetornoInutilizacao records the reply, clears the edits and reloads the grid. The
 * range must stay in the edits until it is recorded, because it is read from them again at that
 * point.
 */
#include "edocs/eDoc/U_Inutilizacao_CTe.h"
#include "edocs/eDoc/U_Inutilizacao_Comum.h"

#include "edocs/manager/GerenciadorDocumentos.h"
#include "edocs/manager/ParametrosEDoc.h"
#include "framework/ColunasGrade.h"
#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"

#include <QToolButton>

#include <exception>

namespace edocs {

namespace {

// Ranges without a protocol are left out, and of two created at the same moment the one with the
// higher id comes first. The constructor's column list refers to these column names and aliases,
// so both change together.
const char* const kSqlInutilizacoesCTe =
    R"(SELECT I.SERIE, I.NUMERO_INICIAL, I.NUMERO_FINAL, SUBSTR(I.MOTIVO, 1, 250) MOTIVO_FORMATADO,
       I.DATA_CRIACAO, I.NUMERO_PROTOCOLO, I.USUARIO_CRIACAO
  FROM XELPA_FIS.CTE_INUTILIZACAO I
 WHERE I.ID_ENTIDADE_EMIT = :ID_ENTIDADE_EMIT AND I.NUMERO_PROTOCOLO IS NOT NULL
 ORDER BY I.DATA_CRIACAO DESC, I.ID_CTE_INUTILIZACAO DESC)";

// The issuers: entities with a transporter row that issues transport documents.
const char* const kSqlEmitente =
    R"(SELECT E.ID_ENTIDADE, E.CODIGO_ENTIDADE, E.NOME, xelpa.so_numero(E.CPF_CNPJ) CNPJ
  FROM XELPA_VEN.ENTIDADE E
 WHERE EXISTS (SELECT 1 FROM XELPA_VEN.TRANSPORTADORA T
                WHERE T.ID_ENTIDADE = E.ID_ENTIDADE AND T.GERAR_CONHECIMENTO_TRANSPORTE = 1))";

// A null that still carries a type: isValid and isNull are both true, unlike QVariant(), which is
// not even valid. A check for a missing issuer therefore has to test isNull as well as isValid.
QVariant semValor() {
    return QVariant(QMetaType(QMetaType::Double));
}

} // namespace

TF_Inutilizacao_CTe::TF_Inutilizacao_CTe(QWidget* parent)
    : TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_Inutilizacao_CTe"));
    Q_Inutilizacoes = new db::Query(this);
    Q_Inutilizacoes->setObjectName(QStringLiteral("Q_Inutilizacoes"));
    Q_Inutilizacoes->SQL().SetText(QString::fromUtf8(kSqlInutilizacoesCTe));
    DS_Inutilizacoes = new db::DataSource(this, Q_Inutilizacoes);
    DS_Inutilizacoes->setObjectName(QStringLiteral("DS_Inutilizacoes"));
    // The widget pointers belong to the Ui part handed over here, so whatever touches a widget
    // stays below this call.
    SetupClient(static_cast<Ui::TF_Inutilizacao_CTe&>(*this));
    MoveToToolBar(Botoes_ToolBar1);
    ui::BindDataControls(this);
    resize(760, 460);
    edtEmitente->setValidator(new QIntValidator(0, 999999999, edtEmitente));
    xelpa::ColunasGrade(*DBGridInutilizacoes, {{"SERIE", "Série", 50},
                                               {"NUMERO_INICIAL", "Faixa Inicial", 80},
                                               {"NUMERO_FINAL", "Faixa Final", 80},
                                               {"MOTIVO_FORMATADO", "Motivo", 240},
                                               {"DATA_CRIACAO", "Data", 120, "dd/mm/yyyy hh:nn:ss"},
                                               {"NUMERO_PROTOCOLO", "Protocolo", 110},
                                               {"USUARIO_CRIACAO", "Usuário", 80}});
    ui::Connect(btnInutilizar, &QToolButton::clicked, this, [this] { B_GravaClick(); });
    ui::Connect(edtEmitente, &QLineEdit::editingFinished, this, [this] { edtEmitenteExit(); });
    ui::Connect(sbEmitente, &QToolButton::clicked, this, [this] { sbEmitenteClick(); });
    ui::SetLookupButton(edtEmitente, sbEmitente);
    // activated fires for a choice made by the user and not for setCurrentIndex, which is why
    // FormShow sets the default issuer itself.
    ui::Connect(DBLookupComboBox1, &QComboBox::activated, this, [this] { DBLookupComboBox1CloseUp(); });
}

// Empties the list first, so showing the form again does not double the entries. The label joins
// the padded code and the name, so company 5 starts with "(05) ", and ORDER BY 2 sorts by that
// label. The code is kept as the item's data, which empresaEscolhida returns.
void TF_Inutilizacao_CTe::carregaEmpresas() {
    DBLookupComboBox1->clear();
    db::Query q;
    q.SQL().SetText(QStringLiteral(
        "SELECT E.CODIGO_EMPRESA, '(' || LPAD(CAST(E.CODIGO_EMPRESA AS varchar), 2, '0') || ') ' || "
        "COALESCE(E.RAZAO_SOCIAL, '') RAZAO FROM XELPA_FIS.EMPRESA E "
        "WHERE E.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM XELPA.EMPRESAS_PERMITIDAS P) ORDER BY 2"));
    q.Open();
    for (; !q.Eof(); q.Next())
        DBLookupComboBox1->addItem(q.Fields(1).AsString(), q.Fields(0).AsInteger());
}

void TF_Inutilizacao_CTe::FormShow() {
    TF_Single_Form5::FormShow();
    carregaEmpresas();
    // findData gives -1 when the current company is not in the list; nothing is selected then and
    // empresaEscolhida returns a null.
    DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findData(xelpa::EmpresaAtual().toInt()));
    setarEmitenteDefault();
}

QVariant TF_Inutilizacao_CTe::empresaEscolhida() const {
    return DBLookupComboBox1->currentIndex() < 0 ? semValor() : DBLookupComboBox1->currentData();
}

// Finds the issuer whose tax id equals that of the chosen company. Without a match emitenteDefault
// stays empty and the issuer edit, its name and id_entidade_emit are left as they were.
void TF_Inutilizacao_CTe::setarEmitenteDefault() {
    emitenteDefault = core::Chave();
    db::Query q;
    // kSqlEmitente ends inside its WHERE clause, so each use appends a condition that starts with
    // AND. Both tax ids go through so_numero, so they are compared in the same form.
    q.SQL().SetText(QString::fromUtf8(kSqlEmitente) +
                    QStringLiteral(" AND xelpa.so_numero(E.CPF_CNPJ) = (SELECT xelpa.so_numero(F.CGC) FROM "
                                   "XELPA_FIS.EMPRESA F WHERE F.CODIGO_EMPRESA = :CODIGO_EMPRESA) LIMIT 1"));
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(empresaEscolhida());
    q.Open();
    if (q.IsEmpty())
        return;
    emitenteDefault = q.FieldByName(QStringLiteral("ID_ENTIDADE")).AsChave();
    id_entidade_emit = emitenteDefault.valor();
    // Only an empty or zero edit receives the default code. With 45 already typed, 45 stays, and
    // the exit below resolves id_entidade_emit from it.
    if (edtEmitente->text().toLongLong() == 0)
        edtEmitente->setText(q.FieldByName(QStringLiteral("CODIGO_ENTIDADE")).AsString());
    edtEmitenteExit();
}

// The issuers by name, searched on the name; the chosen one's code goes into the edit, and the
// edit's exit finds its id and name.
void TF_Inutilizacao_CTe::sbEmitenteClick() {
    edtEmitente->setFocus();
    const QVariant codigo = xelpa::PesquisaGlobal5(
        QStringLiteral("SELECT E.CODIGO_ENTIDADE \"Emitente\", E.NOME \"Razão Social\", E.ID_ENTIDADE \"Id\" "
                       "FROM XELPA_VEN.ENTIDADE E WHERE EXISTS (SELECT 1 FROM XELPA_VEN.TRANSPORTADORA T "
                       "WHERE T.ID_ENTIDADE = E.ID_ENTIDADE AND T.GERAR_CONHECIMENTO_TRANSPORTE = 1) "
                       "ORDER BY E.NOME"),
        {}, 1, QString(), 2);
    if (!codigo.isNull())
        edtEmitente->setText(codigo.toString());
    // setText does not emit editingFinished, so the exit is called by hand to bring the name, the
    // id and the grid in line with the new code.
    edtEmitenteExit();
}

// Clears the name and the id before the lookup, so a code that is 0 or belongs to no issuer leaves
// no earlier issuer selected.
void TF_Inutilizacao_CTe::edtEmitenteExit() {
    lblEmitente->clear();
    id_entidade_emit = semValor();
    const qint64 codigo = edtEmitente->text().toLongLong();
    if (codigo != 0) {
        db::Query q;
        q.SQL().SetText(QString::fromUtf8(kSqlEmitente) +
                        QStringLiteral(" AND E.CODIGO_ENTIDADE = :CODIGO LIMIT 1"));
        q.ParamByName(QStringLiteral("CODIGO")).SetAsInteger(codigo);
        q.Open();
        if (!q.IsEmpty()) {
            lblEmitente->setText(q.FieldByName(QStringLiteral("NOME")).AsString());
            id_entidade_emit = q.FieldByName(QStringLiteral("ID_ENTIDADE")).AsChave().valor();
        }
    }
    atualizaGrid();
}

void TF_Inutilizacao_CTe::DBLookupComboBox1CloseUp() {
    // When the new company has no issuer of its own, setarEmitenteDefault returns before any
    // refresh, so this is the only one.
    atualizaGrid();
    setarEmitenteDefault();
}

// An unresolved issuer is bound as a typed null; the equality in the query then matches no row and
// the grid is empty.
void TF_Inutilizacao_CTe::atualizaGrid() {
    Q_Inutilizacoes->Close();
    Q_Inutilizacoes->ParamByName(QStringLiteral("ID_ENTIDADE_EMIT"))
        .SetValue(id_entidade_emit.isNull() || !id_entidade_emit.isValid() ? semValor() : id_entidade_emit);
    Q_Inutilizacoes->Open();
}

FaixaInutilizacao TF_Inutilizacao_CTe::faixa() const {
    return inutilizacao::faixaDe(SERIE, NUMERO_INICIAL, NUMERO_FINAL, MOTIVO);
}

void TF_Inutilizacao_CTe::B_GravaClick() {
    if (inutilizacao::confirma())
        inutiliza();
}

void TF_Inutilizacao_CTe::inutiliza() {
    const FaixaInutilizacao f = faixa();
    if (inutilizacao::faixaAceita(f, true, id_entidade_emit.isValid() && !id_entidade_emit.isNull()))
        enviarInutilizacao(f);
}

void TF_Inutilizacao_CTe::enviarInutilizacao(const FaixaInutilizacao& f) {
    // The parameters are opened outside envia, so a company without them gets its own message and
    // nothing is sent.
    db::Query parametros;
    AbreParametrosEDoc(parametros, empresaEscolhida());
    if (parametros.IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Parâmetros não cadastrados para empresa ") +
                           empresaEscolhida().toString() + QStringLiteral("! Por Favor verifique!"),
                       ui::mtError, ui::mbOK);
        return;
    }
    // envia runs the lambda before it returns, so capturing by reference is sound. A standard
    // exception from any step ends in its error box, while EAbort passes through.
    inutilizacao::envia([&] {
        db::Query emitente;
        // Only the issuer's id is kept in the form, so its tax id is read again for the request.
        emitente.SQL().SetText(QString::fromUtf8(kSqlEmitente) + QStringLiteral(" AND E.ID_ENTIDADE = :ID"));
        emitente.ParamByName(QStringLiteral("ID")).SetValue(id_entidade_emit);
        emitente.Open();
        const QString cnpj =
            emitente.IsEmpty() ? QString() : emitente.FieldByName(QStringLiteral("CNPJ")).AsString();
        GerenciadorDocumentos manager;
        // The issuer identifies itself to the manager with its own tax id.
        manager.configurarParametrosEDoc(parametros, cnpj.isEmpty() ? QVariant() : QVariant(cnpj));
        const QString retorno = manager.Post(
            Caminho(Documento::CTe, Operacao::Inutiliza),
            camposInutilizacaoCTe(manager.Parametros().cnpj, anoDoBanco(*db::Connection::Default()), f));
        // An exception here keeps the next line from recording the range.
        validaExceptionInutilizacao(retorno);
        validaRetornoInutilizacao(retorno);
    });
}

// Records the range before the message and the clearing, since faixa() reads the edits anew;
// cleared earlier, they would store an empty range.
void TF_Inutilizacao_CTe::validaRetornoInutilizacao(const QString& retorno) {
    const RetornoInutilizacao r = lerRetornoInutilizacao(retorno, true);
    protocolo = r.protocolo;
    retornoEdoc = r.mensagem;
    // Stored with the company chosen, whether or not it has an issuer of its own.
    gravarInutilizacaoCTe(*db::Connection::Default(), faixa(), empresaEscolhida(), id_entidade_emit,
                          protocolo);
    ui::MessageDlg(retornoEdoc, ui::mtInformation, ui::mbOK);
    inutilizacao::limpa({SERIE, NUMERO_INICIAL, NUMERO_FINAL, MOTIVO});
    atualizaGrid();
}

} // namespace edocs
