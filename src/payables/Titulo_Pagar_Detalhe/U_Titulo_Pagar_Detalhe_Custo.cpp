/*
 * Edits one line of a payable's financial distribution: an amount charged to a commitment, or to
 * an account when the unified chart is in use, and to a cost object. Searches write a code into
 * the line and then run the exit handler that a typed code runs, and both use the same SQL
 * builders, so they accept the same codes. The account rule is kept in the shared
 * DistribuicaoTituloPagar and must be refreshed before it is read. FormShow reads the chart
 * setting on which the handlers depend, and FormClose settles the pending edit before the totals
 * are reopened.
 */
#include "payables/Titulo_Pagar_Detalhe/U_Titulo_Pagar_Detalhe_Custo.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"
#include "payables/Titulo_Pagar_Detalhe/DistribuicaoTituloPagar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/DataLink.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"

#include <QAction>
#include <QToolButton>

namespace payables {

namespace {

// Null and blank text both count as empty; a zero does not, since its text is "0".
bool vazio(const QVariant& v) {
    return db::IsNull(v) || v.toString().trimmed().isEmpty();
}

// Joined to filter, not to return columns: a commitment whose group is neither "D" nor "I" is left
// out under both charts.
const QString kGrupoDI = QStringLiteral("  JOIN xelpa_ger.grupo_empenho g ON g.codigo_grupo_empenho = "
                                        "p.codigo_grupo_empenho AND g.tipo IN ('D', 'I')\n");

// The commitments the line may take: classic chart, those the company allows for one of the
// user's cost objects; unified chart, those whose code is a leaf account of the company's.
QString SqlEmpenhos(bool unificado, bool porCodigo) {
    // The search lists without this condition and DBEdit3Exit adds it to check a single code, so a
    // change to the rules below reaches both.
    const QString codigo = porCodigo ? QStringLiteral(" AND p.codigo_empenho = :CODIGO") : QString();
    // This form of the statement has no :USUARIO, which is why DBEdit3Exit takes that parameter
    // out for it. The account may belong to the payable's company or to a company that has it as a
    // branch.
    if (unificado)
        return QStringLiteral(
                   "SELECT DISTINCT p.descricao \"Descrição\", p.codigo_empenho \"Conta Contábil\"\n"
                   "  FROM xelpa_ger.empenho p\n") +
               kGrupoDI +
               QStringLiteral(
                   "  JOIN xelpa_fis.conta_contabil cc ON cc.conta = CAST(p.codigo_empenho AS varchar)\n"
                   "   AND (cc.codigo_empresa = :EMPRESA OR cc.codigo_empresa IN (SELECT f.codigo_empresa"
                   " FROM xelpa_fis.filial f WHERE f.codigo_empresa_filial = :EMPRESA))\n"
                   "   AND xelpa_fis_pkg_conta_contabil.possui_filhos(cc.codigo_conta_contabil) = 0\n"
                   " WHERE p.ativo = 1 AND p.tipo_empenho_financeiro = '1'") +
               codigo;
    // DISTINCT is needed because the joins go through the cost objects: a commitment linked to
    // three of the user's objects would otherwise be listed three times.
    return QStringLiteral("SELECT DISTINCT p.descricao \"Descrição\", p.codigo_empenho \"Código Empenho\"\n"
                          "  FROM xelpa_ger.empenho p\n") +
           kGrupoDI +
           QStringLiteral("  JOIN xelpa_ger.empenho_conta ec ON ec.codigo_empenho = p.codigo_empenho"
                          " AND ec.codigo_empresa = :EMPRESA\n"
                          "  JOIN xelpa_ger.objeto_custo_funcionario ocf ON ocf.codigo_objeto_custo = "
                          "ec.codigo_objeto_custo\n"
                          "  JOIN xelpa_rh.funcionario f ON f.codigo_funcionario = ocf.codigo_funcionario"
                          " AND f.username = :USUARIO\n"
                          " WHERE p.ativo = 1 AND p.tipo_empenho_financeiro = '1'") +
           codigo;
}

// The user's active cost objects the line may take: unified chart, those of the account when it
// has more than one; classic chart, those the company allows for the commitment.
QString SqlObjetos(bool unificado, bool daConta, bool porCodigo) {
    QString sql =
        QStringLiteral("SELECT DISTINCT o.descricao \"Descrição\", c.codigo_objeto_custo \"Código\"\n"
                       "  FROM xelpa_ger.objeto_custo_funcionario c\n"
                       "  JOIN xelpa_ger.objeto_custo o ON o.codigo_objeto_custo = c.codigo_objeto_custo\n"
                       "  JOIN xelpa_rh.funcionario f ON f.codigo_funcionario = c.codigo_funcionario AND "
                       "f.username = :USUARIO\n"
                       " WHERE o.ativo = 1");
    // The classic chart needs a commitment on the line, as a null :EMPENHO matches no link. Under
    // the unified chart with daConta false neither condition is added, and the user's active
    // objects are offered without regard to the account.
    if (!unificado)
        sql += QStringLiteral(
            " AND EXISTS (SELECT 1 FROM xelpa_ger.empenho_conta e"
            " WHERE e.codigo_objeto_custo = o.codigo_objeto_custo AND e.codigo_empenho = :EMPENHO"
            " AND e.codigo_empresa = :EMPRESA)");
    else if (daConta)
        sql += QStringLiteral(
            " AND EXISTS (SELECT 1 FROM xelpa_fis.conta_contabil_objeto_custo x"
            " WHERE x.codigo_conta_contabil = :CONTA AND x.codigo_objeto_custo = o.codigo_objeto_custo)");
    if (porCodigo)
        sql += QStringLiteral(" AND c.codigo_objeto_custo = :CODIGO");
    return sql;
}

// Turns a code held as text or decimal into the integer that the statements compare with, so "12"
// becomes 12. An empty value gives a null parameter instead of 0, which would be a code of its
// own.
QVariant numero(const QVariant& v) {
    if (vazio(v))
        return {};
    return QVariant(
        core::DecimalFromVariant(v).value_or(core::Decimal()).ToInt64(core::RoundingMode::HalfEven));
}

} // namespace

// Takes its data from the shared distribution and its payable from the context. Both have to
// outlive the form, because the handlers use them and the destructor still writes to the
// distribution.
TF_Titulo_Pagar_Detalhe_Custo::TF_Titulo_Pagar_Detalhe_Custo(ContextoEditorTitulo& contexto,
                                                             DistribuicaoTituloPagar& distribuicao,
                                                             QWidget* parent)
    : TF_DetailGrid2(parent)
    , m_contexto(contexto)
    , m_distribuicao(distribuicao) {
    setObjectName(QStringLiteral("F_Titulo_Pagar_Detalhe_Custo"));
    // The data sources are created and named before the controls are set up and bound, since the
    // binding needs them.
    DS_Custo_Titulo_Pagar = new db::DataSource(this, distribuicao.Q_Custo_Titulo_Pagar);
    DS_Custo_Titulo_Pagar->setObjectName(QStringLiteral("DS_Custo_Titulo_Pagar"));
    DS_Total_Custo = new db::DataSource(this, distribuicao.Q_Total_Custo);
    DS_Total_Custo->setObjectName(QStringLiteral("DS_Total_Custo"));
    SetupClient(static_cast<Ui::TF_Titulo_Pagar_Detalhe_Custo&>(*this));
    setWindowTitle(QStringLiteral("Distribuição Financeira"));
    ui::BindDataControls(this);
    FirstTabField = DBEdit1;

    ui::Connect(b_empenho, &QToolButton::clicked, this, [this] { b_empenhoClick(); });
    ui::Connect(b_objeto, &QToolButton::clicked, this, [this] { b_objetoClick(); });
    ui::Connect(btn_historico, &QToolButton::clicked, this, [this] { btn_historicoClick(); });
    ui::SetLookupButton(DBEdit3, b_empenho);
    ui::SetLookupButton(DBEdit2, b_objeto);
    ui::SetLookupButton(DBEdit4, btn_historico);
    xelpa::SetOnExit(DBEdit3, [this](QObject*) { DBEdit3Exit(); });
    xelpa::SetOnExit(DBEdit2, [this](QObject*) { DBEdit2Exit(); });
    xelpa::SetOnExit(DBEdit4, [this](QObject*) { DBEdit4Exit(); });

    // The account's rule decides whether the cost object may be typed.
    m_distribuicao.objetoCustoLivre = [this](bool livre) {
        // The field is made read-only, not disabled: DBEdit2Exit skips its check for a disabled
        // field but still checks a read-only one.
        DBEdit2->setReadOnly(!livre);
        b_objeto->setEnabled(livre);
    };
}

TF_Titulo_Pagar_Detalhe_Custo::~TF_Titulo_Pagar_Detalhe_Custo() {
    // The callback holds a pointer to this form. The distribution could otherwise call it after
    // the form is destroyed.
    m_distribuicao.objetoCustoLivre = nullptr;
}

db::DataSet& TF_Titulo_Pagar_Detalhe_Custo::linha() const {
    return xelpa::TabelaDefinida(MainTable);
}

QVariant TF_Titulo_Pagar_Detalhe_Custo::valor(const char* campo) const {
    return linha().FieldByName(QLatin1String(campo)).Value();
}

// Collects the parameters that the statements of this form may need. A given statement uses some
// of them, so the callers filter the map before binding.
QVariantMap TF_Titulo_Pagar_Detalhe_Custo::parametros() const {
    // The company is the payable's, not a value of the line. CONTA is whatever the last account
    // check left in the distribution, so verifica_conta_contabil has to come before this call when
    // the account matters.
    return {{QStringLiteral("EMPRESA"),
             numero(m_contexto.Titulo().FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value())},
            {QStringLiteral("USUARIO"), xelpa::UsuarioAtual().trimmed()},
            {QStringLiteral("EMPENHO"), numero(valor("CODIGO_EMPENHO"))},
            {QStringLiteral("OBJETO"), numero(valor("CODIGO_OBJETO_CUSTO"))},
            {QStringLiteral("CONTA"), m_distribuicao.contaContabil.codigo_conta_contabil}};
}

// Callers rely on Abort not returning: after a refusal they go on to read the query's first row,
// which does not exist in that case.
void TF_Titulo_Pagar_Detalhe_Custo::recusa(QWidget* campo, const QString& mensagem) {
    ui::MessageDlg(mensagem, ui::mtWarning, ui::mbOK);
    xelpa::FocaControle(campo);
    ui::Abort();
}

void TF_Titulo_Pagar_Detalhe_Custo::mostraADistribuir() {
    const QString mascara =
        m_distribuicao.Q_Total_Custo->FieldByName(QStringLiteral("A_DISTRIBUIR")).DisplayFormat.Text();
    // The amount is computed by the distribution and put into the label as text. It borrows the
    // display mask of A_DISTRIBUIR and falls back to two decimals with a thousands separator when
    // that field has none.
    DBText12->setText(text::FormatFloat(mascara.isEmpty() ? QStringLiteral(",0.00") : mascara,
                                        m_distribuicao.ADistribuir()));
}

// Prepares the controls for the current line in a fixed order: enable everything, apply the line's
// origin, apply the account rule, and last lock it all for a closed invoice.
void TF_Titulo_Pagar_Detalhe_Custo::FormShow() {
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow();
    db::DataSet& l = linha();
    // Undoes what the closed invoice branch below switches off, in case the form was shown for
    // such a payable before.
    for (QToolButton* b : {B_Grava, B_Novo})
        b->setEnabled(true);
    Grava1->setEnabled(true);
    // Has to be read before the calls below, as DBEdit2Exit and the account check depend on it.
    plano_contas_unificado = xelpa::BuscaConfig(QStringLiteral("PLANO_CONTAS_UNIFICADO")).toInt();
    xelpa::HabilitaControles(GroupBox1, true);
    DBEdit1->setEnabled(true);
    // A line of origin "A" keeps its destination.
    const bool destinoLivre = valor("ORIGEM").toString() != QLatin1String("A");
    for (QWidget* w : {static_cast<QWidget*>(DBEdit3), static_cast<QWidget*>(DBEdit2),
                       static_cast<QWidget*>(b_empenho), static_cast<QWidget*>(b_objeto)})
        w->setEnabled(destinoLivre);
    // Reset before the account check runs, because that check can make the field read-only again
    // through objetoCustoLivre.
    DBEdit2->setReadOnly(false);
    // A new line has no account to show yet. For an existing one the exit handler is reused to
    // fill the account label, and it checks the cost object at the same time.
    if (l.State() == db::DataSetState::Insert)
        L_Conta_Contabil->clear();
    else
        DBEdit2Exit();
    // DBEdit2Exit returns before the account check when the cost object is blank or its field is
    // disabled, so the rule of the line's account is applied here in any case.
    if (l.State() == db::DataSetState::Edit && plano_contas_unificado == 1)
        verifica_conta_contabil(valor("CODIGO_EMPENHO"));
    const bool unificado = plano_contas_unificado == 1;
    Label_Empenho->setText(unificado ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
    // Under the unified chart the code typed into the line is already the account, so a separate
    // account label would repeat it.
    L_Conta_Contabil->setVisible(!unificado);
    Panelhistorico->setVisible(xelpa::BuscaCampo(QStringLiteral("XELPA_FIS.PARAMETRO_CONTABIL"),
                                                 QStringLiteral("VALOR_N"), QStringLiteral("NOME"), {},
                                                 QStringLiteral("p$_visualiza_historico_titulo_pagar"))
                                   .toInt() == 1);
    // A closed invoice's payable: the line is only shown.
    if (m_contexto.v_nota_entrada_fechado) {
        // Must stay after the enabling above, which would otherwise undo the lock.
        xelpa::HabilitaControles(GroupBox1, false);
        DBEdit1->setEnabled(false);
        B_Novo->setEnabled(false);
        B_Grava->setEnabled(false);
        Grava1->setEnabled(false);
    }
    mostraADistribuir();
}

void TF_Titulo_Pagar_Detalhe_Custo::verifica_conta_contabil(const QVariant& codigo_empenho) {
    m_distribuicao.verifica_conta_contabil(codigo_empenho);
}

// Runs a search, writes the choice into the given field and then calls the exit handler to check
// it and fetch the description. A null choice leaves the line and its state alone.
void TF_Titulo_Pagar_Detalhe_Custo::escolhe(QWidget* edit, const QString& sql, int resultado, int campoPadrao,
                                            int operador, const char* campo,
                                            void (TF_Titulo_Pagar_Detalhe_Custo::*saida)()) {
    xelpa::FocaControle(edit);
    // The search binds exactly the statement's parameters.
    const QVariantMap todos = parametros();
    QVariantMap valores;
    // A parameter is recognised by looking for its name after a colon, as plain text. A new name
    // in parametros must therefore not be the beginning of another one, or it would be bound to
    // statements that do not contain it.
    for (auto it = todos.cbegin(); it != todos.cend(); ++it)
        if (sql.contains(QLatin1Char(':') + it.key()))
            valores.insert(it.key(), it.value());
    const QVariant escolha = xelpa::PesquisaGlobal2(this, sql, valores, resultado, campoPadrao, operador);
    if (db::IsNull(escolha))
        return;
    db::DataSet& l = linha();
    // The line may just be displayed when the button is pressed, and a field can be written in
    // Edit or Insert only.
    if (l.State() != db::DataSetState::Edit && l.State() != db::DataSetState::Insert)
        l.Edit();
    l.FieldByName(QLatin1String(campo)).SetValue(escolha);
    (this->*saida)();
}

void TF_Titulo_Pagar_Detalhe_Custo::b_empenhoClick() {
    escolhe(DBEdit3, SqlEmpenhos(plano_contas_unificado != 0, false), 2, 1, 1, "CODIGO_EMPENHO",
            &TF_Titulo_Pagar_Detalhe_Custo::DBEdit3Exit);
}

// Checks a commitment that was typed or picked, and writes its description. With the unified chart
// the account rule is refreshed first, which also decides whether the cost object may be typed.
void TF_Titulo_Pagar_Detalhe_Custo::DBEdit3Exit() {
    const QVariant codigo = valor("CODIGO_EMPENHO");
    // A disabled field, as on a line of origin "A", is not checked. A blank code passes here and
    // is refused by B_GravaClick.
    if (!DBEdit3->isEnabled() || vazio(codigo))
        return;
    if (plano_contas_unificado == 1)
        verifica_conta_contabil(codigo);
    QVariantMap valores = parametros();
    valores.insert(QStringLiteral("CODIGO"), numero(codigo));
    // The statement knows :EMPRESA, :CODIGO and, under the classic chart, :USUARIO. The other
    // parameters are removed so that the map matches it.
    valores.remove(QStringLiteral("EMPENHO"));
    valores.remove(QStringLiteral("OBJETO"));
    valores.remove(QStringLiteral("CONTA"));
    const QString sql = SqlEmpenhos(plano_contas_unificado != 0, true);
    if (plano_contas_unificado != 0)
        valores.remove(QStringLiteral("USUARIO"));
    auto empenho = xelpa::AbreConsulta(sql, valores);
    if (empenho->IsEmpty())
        recusa(DBEdit3,
               plano_contas_unificado != 0
                   ? QStringLiteral(
                         "Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar "
                         "marcada como visível para o módulo financeiro! Verifique o cadastro de Conta "
                         "Contábil!")
                   : QStringLiteral(
                         "Este empenho pode não estar cadastrado ou então não permitido para o usuário, "
                         "pode não estar ativo ou não ser um empenho financeiro! Verifique no cadastro "
                         "de empenho!"));
    // The description is stored with its code in front: code 310 named "Energia" gives "(310)
    // Energia". It is read separately because the checking statement returns the bare description.
    auto descricao = xelpa::AbreConsulta(
        QStringLiteral("SELECT '(' || TRIM(CAST(codigo_empenho AS varchar)) || ') ' || TRIM(descricao)"
                       "  FROM xelpa_ger.empenho WHERE codigo_empenho = :CODIGO"),
        {{QStringLiteral("CODIGO"), numero(codigo)}});
    db::Field& f = linha().FieldByName(QStringLiteral("DESCRICAO_EMPENHO"));
    const QVariant texto = descricao->IsEmpty() ? QVariant() : descricao->Fields(0).Value();
    // Written only when different, so passing through the field does not mark an unchanged line as
    // modified.
    if (f.Value() != texto)
        f.SetValue(texto);
}

void TF_Titulo_Pagar_Detalhe_Custo::b_objetoClick() {
    const bool unificado = plano_contas_unificado == 1;
    // possui_objeto_custo, used for the statement below, describes the account checked last, so
    // the line's present account has to be checked first.
    if (unificado)
        verifica_conta_contabil(valor("CODIGO_EMPENHO"));
    // The list is limited to the account's objects when it has more than one: with 3 the :CONTA
    // condition is added, with 1 or 0 it is not.
    escolhe(DBEdit2, SqlObjetos(unificado, m_distribuicao.contaContabil.possui_objeto_custo > 1, false), 2, 1,
            1, "CODIGO_OBJETO_CUSTO", &TF_Titulo_Pagar_Detalhe_Custo::DBEdit2Exit);
}

void TF_Titulo_Pagar_Detalhe_Custo::mostraConta(bool pelaLigacao) {
    // With pelaLigacao the account is shown only if commitment, company and cost object are linked
    // in empenho_conta. DBEdit2Exit asks for this when the field is disabled, since it then skips
    // its own check of the object.
    const QString ligacao = pelaLigacao
                                ? QStringLiteral(" AND EXISTS (SELECT 1 FROM xelpa_ger.empenho_conta e"
                                                 " WHERE e.codigo_empenho = :EMPENHO AND e.codigo_empresa ="
                                                 " :EMPRESA AND e.codigo_objeto_custo = :OBJETO)")
                                : QString();
    const QVariantMap todos = parametros();
    // The database function finds the account for the three codes. If several accounts carry the
    // same number, the one with the lowest internal code is shown; if none is found, the label is
    // emptied.
    auto q = xelpa::AbreConsulta(
        QStringLiteral("SELECT c.conta || ' - ' || c.descricao FROM xelpa_fis.conta_contabil c"
                       " WHERE c.conta = xelpa_fin.procura_conta_empenho(:EMPENHO, :EMPRESA, :OBJETO)") +
            ligacao + QStringLiteral(" ORDER BY c.codigo_conta_contabil LIMIT 1"),
        {{QStringLiteral("EMPENHO"), todos.value(QStringLiteral("EMPENHO"))},
         {QStringLiteral("EMPRESA"), todos.value(QStringLiteral("EMPRESA"))},
         {QStringLiteral("OBJETO"), todos.value(QStringLiteral("OBJETO"))}});
    L_Conta_Contabil->setText(q->IsEmpty() ? QString() : q->Fields(0).AsString());
}

void TF_Titulo_Pagar_Detalhe_Custo::DBEdit2Exit() {
    // A disabled field cannot have been changed by the user, so its account is shown and nothing
    // is checked or written.
    if (!DBEdit2->isEnabled()) {
        mostraConta(true);
        return;
    }
    const QVariant codigo = valor("CODIGO_OBJETO_CUSTO");
    // The cost object may be left blank: there is no message, and the description and the account
    // label stay as they are.
    if (vazio(codigo))
        return;
    const bool unificado = plano_contas_unificado == 1;
    if (unificado)
        verifica_conta_contabil(valor("CODIGO_EMPENHO"));
    // Built after the account check above, because the number of objects of the account decides
    // which conditions the statement has.
    const QString sql = SqlObjetos(unificado, m_distribuicao.contaContabil.possui_objeto_custo > 1, true);
    QVariantMap valores;
    const QVariantMap todos = parametros();
    for (auto it = todos.cbegin(); it != todos.cend(); ++it)
        if (sql.contains(QLatin1Char(':') + it.key()))
            valores.insert(it.key(), it.value());
    // CODIGO is not among the common parameters, so it is added after the filter. It carries the
    // code being checked.
    valores.insert(QStringLiteral("CODIGO"), numero(codigo));
    auto objeto = xelpa::AbreConsulta(sql, valores);
    if (objeto->IsEmpty())
        recusa(DBEdit2,
               plano_contas_unificado != 0
                   ? QStringLiteral("Este objeto de custo pode não estar cadastrado ou então não permitido "
                                    "para o usuário, pode não estar ativo ou não pertencer a esta conta "
                                    "contábil! Verifique no cadastro de Conta Contábil!")
                   : QStringLiteral("Este objeto de custo pode não estar cadastrado ou então não permitido "
                                    "para o usuário, pode não estar ativo ou não pertencer a este empenho! "
                                    "Verifique no cadastro de empenho!"));
    db::Field& descricao = linha().FieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO"));
    // Compared as text and written only when different, so showing a line through FormShow does
    // not turn it into a changed one.
    if (descricao.AsString() != objeto->Fields(0).AsString())
        descricao.SetValue(objeto->Fields(0).Value());
    mostraConta(false);
}

void TF_Titulo_Pagar_Detalhe_Custo::btn_historicoClick() {
    xelpa::FocaControle(DBEdit4);
    // The first column, the history code, is what comes back, while the list is sorted by the
    // description.
    const QVariant escolha = xelpa::PesquisaGlobal2(
        this,
        QStringLiteral("SELECT codigo_historico \"Código\", descricao \"Descrição\" FROM xelpa_fis.historico"
                       " ORDER BY descricao"),
        {}, 1, 2, 3);
    if (db::IsNull(escolha))
        return;
    db::DataSet& l = linha();
    if (l.State() != db::DataSetState::Edit && l.State() != db::DataSetState::Insert)
        l.Edit();
    l.FieldByName(QStringLiteral("CODIGO_HISTORICO")).SetValue(escolha);
    l.FieldByName(QStringLiteral("ID_HISTORICO"))
        .SetValue(xelpa::BuscaCampo(QStringLiteral("XELPA_FIS.HISTORICO"), QStringLiteral("ID_HISTORICO"),
                                    QStringLiteral("CODIGO_HISTORICO"), {}, numero(escolha)));
    DBEdit4Exit();
}

void TF_Titulo_Pagar_Detalhe_Custo::DBEdit4Exit() {
    const QVariant codigo = valor("CODIGO_HISTORICO");
    // Blank and unknown codes both end with an empty description. Unlike the commitment and the
    // cost object, the history code is not refused here.
    const QVariant descricao =
        vazio(codigo) ? QVariant()
                      : xelpa::BuscaCampo(QStringLiteral("XELPA_FIS.HISTORICO"), QStringLiteral("DESCRICAO"),
                                          QStringLiteral("CODIGO_HISTORICO"), {}, numero(codigo));
    db::Field& f = linha().FieldByName(QStringLiteral("DESCRICAO_HISTORICO"));
    if (f.Value() != descricao)
        f.SetValue(descricao);
}

void TF_Titulo_Pagar_Detalhe_Custo::B_GravaClick() {
    // A save can start while the focus is still in a field, so the exit handlers are run first. A
    // refusal in one of them aborts the save, and a value just typed is taken into account by the
    // test below.
    ExecutaOnExit();
    if (vazio(valor("CODIGO_EMPENHO"))) {
        ui::MessageDlg(QStringLiteral("Cadastre um empenho válido!"), ui::mtInformation, ui::mbOK);
        xelpa::FocaControle(DBEdit3);
        ui::Abort();
    }
    TF_DetailGrid2::B_GravaClick();
}

// The save used by FormClose when the user answers Yes. It runs the exit handlers first as well,
// so a refused code aborts before the line is posted.
void TF_Titulo_Pagar_Detalhe_Custo::Grava() {
    ExecutaOnExit();
    db::DataSet& l = linha();
    // The state is tested because Post is valid only for a line in Edit or Insert.
    if (l.State() == db::DataSetState::Edit || l.State() == db::DataSetState::Insert)
        l.Post();
}

// Decides what becomes of the pending edit and returns whether the form may close. The question is
// asked only if there is something to lose: a new line, a changed value, or text still waiting in
// the focused control.
bool TF_Titulo_Pagar_Detalhe_Custo::FormClose() {
    db::DataSet& l = linha();
    const bool editando = l.State() == db::DataSetState::Edit || l.State() == db::DataSetState::Insert;
    // A value typed into the focused control and not yet written into the line is a change too.
    QWidget* foco = focusWidget();
    ui::DataLink* pendente =
        foco ? foco->findChild<ui::DataLink*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    // Text waiting in a control counts only if it was modified and belongs to this line's data
    // set.
    if (pendente && (!pendente->Modified() || pendente->DataSet() != &l))
        pendente = nullptr;
    // What the line writes changed (the descriptions shown beside the codes are not the line's).
    bool alterada = l.State() == db::DataSetState::Insert;
    // The current values are compared with those the edit started from, so an amount changed from
    // 100 to 150 and back to 100 is no change. The comparison is made on text, which ignores
    // differences of type.
    for (const char* nome :
         {"VALOR", "CODIGO_EMPENHO", "CODIGO_OBJETO_CUSTO", "OBSERVACAO", "CODIGO_HISTORICO"})
        alterada = alterada || (l.State() == db::DataSetState::Edit &&
                                db::VariantToText(l.FieldByName(QLatin1String(nome)).NewValue()) !=
                                    db::VariantToText(l.FieldByName(QLatin1String(nome)).OldValue()));
    // With NO_Update, or with nothing altered, the form closes without a question and the line is
    // neither posted nor cancelled here.
    if (!NO_Update && editando && (alterada || pendente)) {
        const int resposta = ui::MessageDlg(QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                                            ui::mtConfirmation, ui::mbYesNoCancel);
        if (resposta == ui::mrYes) {
            Grava();
        } else if (resposta == ui::mrNo) {
            // The waiting text is dropped before the line is cancelled, so that the control does
            // not write it into the line afterwards.
            if (pendente)
                pendente->Reset();
            // Only this line's edit: the other pending lines stay for the editor's save.
            l.Cancel();
        } else {
            // Cancel or closing the question keeps the form open, with the edit and the totals
            // untouched.
            return false;
        }
    }
    // Comes after the line was posted or cancelled, so that the totals are read from its final
    // state.
    m_distribuicao.AbreTotais();
    return true;
}

} // namespace payables
