/*
 * Edits one row of the cost distribution inside the invoice editor, whose datasets this form reads
 * and writes. The commitment, cost object and account fields each have a search button and an exit
 * handler, and a value picked in the search goes through the same handler as a typed one, so both
 * meet the same checks and get their description. FormShow has to run before them, because it
 * reads the unified-chart switch that selects the statements. The account rules read last stay in
 * ContaContabil, where later searches find them. A refused value ends the running handler by an
 * abort.
 */
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Custo_Novo.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoice_items/ConsultasItem.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBText.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

namespace xelpa {

using invoice_items::FormaEmpenho;
using invoice_items::Vazio;

namespace {

// The accounts a per-company commitment EMPENHO gives for the company EMPRESA and the cost object
// OBJETO: the one stored on the commitment, else the one of its company link for that object, and
// the account whose number is the commitment code.
const QString kContasDoEmpenho = QStringLiteral(
    "SELECT c.conta, c.codigo_conta_contabil, c.descricao FROM xelpa_ger.empenho p "
    "JOIN xelpa_fis.conta_contabil c ON c.codigo_conta_contabil = p.codigo_conta_contabil "
    "WHERE p.codigo_empenho = CAST(:EMPENHO AS numeric) "
    "UNION SELECT c.conta, c.codigo_conta_contabil, c.descricao FROM xelpa_ger.empenho p "
    "JOIN xelpa_ger.empenho_conta ec ON ec.codigo_empenho = p.codigo_empenho "
    "AND ec.codigo_empresa = CAST(:EMPRESA AS numeric) AND ec.codigo_objeto_custo = CAST(:OBJETO AS numeric) "
    "JOIN xelpa_fis.conta_contabil c ON c.codigo_conta_contabil = ec.codigo_conta_contabil "
    "WHERE p.codigo_empenho = CAST(:EMPENHO AS numeric) AND p.codigo_conta_contabil IS NULL "
    "UNION SELECT c.conta, c.codigo_conta_contabil, c.descricao FROM xelpa_fis.conta_contabil c "
    "WHERE c.conta = CAST(CAST(:EMPENHO AS numeric(20,0)) AS varchar) AND %1");

// Active last-level accounts of the company's group, with the referenced-note restriction.
QString SqlContas(bool porNumero) {
    // The three places take the company condition, the referenced-note filter and, for a lookup by
    // number, the test on :CONTA. DBEdit3Exit reads the description by position as column 2, so
    // the order of the selected columns has to stay as it is.
    return QStringLiteral("SELECT c.conta \"Conta\", c.classificacao \"Classificação\", c.descricao "
                          "\"Descrição\", c.codigo_conta_contabil FROM xelpa_fis.conta_contabil c "
                          "WHERE c.ativa = 1 AND %1 AND xelpa_fis_pkg_conta_contabil.possui_filhos("
                          "c.codigo_conta_contabil) = 0 AND %2%3 ORDER BY c.classificacao")
        .arg(invoice_items::EmpresaDaConta(),
             invoice_items::FiltroContaReferenciada(QStringLiteral("c.codigo_conta_contabil")),
             porNumero ? QStringLiteral(" AND c.conta = CAST(:CONTA AS varchar)") : QString());
}

// Only the value 1 means the unified chart. The search button and the exit check both go through
// this function, so a typed commitment is tested against the same kind of list that the search
// shows.
FormaEmpenho formaDoPlano(int plano_contas_unificado) {
    return plano_contas_unificado == 1 ? FormaEmpenho::PlanoUnificado : FormaEmpenho::Usuario;
}

} // namespace

TF_Nota_Entrada_Detalhe_Custo_Novo::TF_Nota_Entrada_Detalhe_Custo_Novo(EditorNotaEntrada& editor)
    : TF_DetailGrid2(&editor)
    , m_editor(editor) {
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Custo_Novo"));
    DS_DistribuicaoCusto = new db::DataSource(this, editor.Q_DistribuicaoCusto);
    DS_DistribuicaoCusto->setObjectName(QStringLiteral("DS_DistribuicaoCusto"));
    DS_Total_Custo = new db::DataSource(this, editor.Q_Total_Custo);
    DS_Total_Custo->setObjectName(QStringLiteral("DS_Total_Custo"));
    SetupClient(static_cast<Ui::TF_Nota_Entrada_Detalhe_Custo_Novo&>(*this));
    setWindowTitle(QStringLiteral("Detalhes Distribuição Financeira"));
    ui::BindDataControls(this);
    FirstTabField = DBEdit4;

    ui::Connect(b_empenho, &QToolButton::clicked, this, [this] { b_empenhoClick(); });
    ui::Connect(b_ObjetoCusto, &QToolButton::clicked, this, [this] { b_ObjetoCustoClick(); });
    ui::Connect(b_ContaContabil, &QToolButton::clicked, this, [this] { b_ContaContabilClick(); });
    invoice_items::LigaF3(DBEdit2, b_empenho);
    invoice_items::LigaF3(DBEdit1, b_ObjetoCusto);
    invoice_items::LigaF3(DBEdit3, b_ContaContabil);
    SetOnEnter(DBEdit2, [this] { DBEdit2Enter(); });
    SetOnExit(DBEdit2, [this](QObject*) { DBEdit2Exit(); });
    SetOnExit(DBEdit1, [this](QObject*) { DBEdit1Exit(); });
    SetOnExit(DBEdit3, [this](QObject*) { DBEdit3Exit(); });
}

// All reads and writes of the row pass through here. The constructor body does not assign
// MainTable, so it has to be set before the form is shown or a handler runs.
db::DataSet& TF_Nota_Entrada_Detalhe_Custo_Novo::linha() const {
    return TabelaDefinida(MainTable);
}

QVariant TF_Nota_Entrada_Detalhe_Custo_Novo::valor(const char* campo) const {
    return linha().FieldByName(QLatin1String(campo)).Value();
}

QString TF_Nota_Entrada_Detalhe_Custo_Novo::situacaoNota() const {
    return m_editor.MainTable->FieldByName(QStringLiteral("SITUACAO")).AsString();
}

// Only the first letter counts here, and an empty situation leaves the row editable.
bool TF_Nota_Entrada_Detalhe_Custo_Novo::somenteLeitura() const {
    const QString s = situacaoNota();
    return s.startsWith(u'C') || s.startsWith(u'F') || s.startsWith(u'R');
}

// Collects the values that the statements of this form may bind, read afresh on each call so that
// they follow the row being edited. MATERIAL stays null. CONTA starts as the internal key of the
// last account read, and DBEdit3Exit replaces it with the account number because its statement
// compares numbers.
QVariantMap TF_Nota_Entrada_Detalhe_Custo_Novo::parametros() const {
    return {{QStringLiteral("EMPRESA"),
             m_editor.MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value()},
            {QStringLiteral("NOTA"),
             m_editor.MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).Value()},
            {QStringLiteral("MATERIAL"), QVariant()},
            {QStringLiteral("REFERENCIADA"), m_editor.referenciadaCusto()},
            {QStringLiteral("EMPENHO"), valor("CODIGO_EMPENHO")},
            {QStringLiteral("OBJETO"), valor("CODIGO_OBJETO_CUSTO")},
            {QStringLiteral("CONTA"), ContaContabil.codigoContaContabil}};
}

bool TF_Nota_Entrada_Detalhe_Custo_Novo::validaSaidas() const {
    // A closed invoice's row is only shown: its fields check nothing.
    return vchecaFormShow && situacaoNota() != QLatin1String("F");
}

// Shows the message, puts the focus back on the refused field and then aborts. Callers rely on it
// not returning: right after it they read the first row of a result that would otherwise be empty.
void TF_Nota_Entrada_Detalhe_Custo_Novo::recusa(QWidget* campo, const QString& mensagem) {
    ui::MessageDlg(mensagem, ui::mtWarning, ui::mbOK);
    FocaControle(campo);
    ui::Abort();
}

void TF_Nota_Entrada_Detalhe_Custo_Novo::FocaObjetoCusto() {
    FocaControle(DBEdit1);
}

void TF_Nota_Entrada_Detalhe_Custo_Novo::FocaConta() {
    FocaControle(DBEdit3);
}

void TF_Nota_Entrada_Detalhe_Custo_Novo::FormShow() {
    db::DataSet& l = linha();
    // The commitment as opened, to notice a change.
    FirstTabField = DBEdit4;
    // Both start equal, with an empty commitment counting as 0, so verifica_conta_contabil does
    // not take a row just opened for editing as changed and leaves its stored account and cost
    // object alone.
    new_conta = old_conta = core::DecimalFromVariant(valor("CODIGO_EMPENHO")).value_or(core::Decimal());
    if (!somenteLeitura())
        for (QWidget* w : {static_cast<QWidget*>(Panel2), static_cast<QWidget*>(GroupBox1)})
            HabilitaControles(w, true);
    // The commitment takes the focus on the first show.
    if (!vchecaFormShow) {
        FocaControle(DBEdit4);
        // From here on the exit handlers validate. Until this point a change of focus while the
        // form was being prepared could not raise a message.
        vchecaFormShow = true;
    }
    TF_DetailGrid2::FormShow();
    // A row being changed under the unified chart applies its account's cost rules again.
    plano_contas_unificado = BuscaConfig(QStringLiteral("PLANO_CONTAS_UNIFICADO")).toInt();
    const bool unificado = plano_contas_unificado == 1;
    // An inserted row is left out and gets its rules when the commitment field is left. For an
    // edited row this call only reads the account and locks or frees the cost object, since the
    // commitment has not changed yet.
    if (l.State() == db::DataSetState::Edit && unificado)
        verifica_conta_contabil(valor("CODIGO_EMPENHO"));
    // Under the unified chart the commitment code is the account.
    Label2->setText(unificado ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
    // Under the unified chart the account is already given by the commitment field, so the
    // separate account panel would ask for it twice.
    Panel1->setVisible(!unificado);
    // A closed invoice's row is only viewed.
    const bool fechada = situacaoNota() == QLatin1String("F");
    if (fechada)
        for (QWidget* w : {static_cast<QWidget*>(Panel2), static_cast<QWidget*>(GroupBox1)})
            HabilitaControles(w, false);
    for (QToolButton* b : {B_Novo, B_Grava})
        b->setEnabled(!fechada);
    // The menu actions are switched together with the buttons, otherwise a closed invoice could
    // still be changed through the menu.
    for (QAction* a : {Novo1, Grava1})
        a->setEnabled(!fechada);
}

// Reads the account rules first, even for a read-only invoice, because parametros and the cost
// object search use them; only after that does it stop for an invoice that may not change. With
// possuiCentroCusto 1 and possuiObjetoCusto 1 the single cost object is written and locked. With 1
// and 3 the user chooses. With possuiCentroCusto 0 the cost object is cleared and locked.
void TF_Nota_Entrada_Detalhe_Custo_Novo::verifica_conta_contabil(const QVariant& codigo_empenho) {
    ContaContabil = invoice_items::LeContaContabil(
        codigo_empenho, m_editor.MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value());
    if (somenteLeitura())
        return;
    db::DataSet& l = linha();
    // The row's own values are overwritten only for a new row or a changed commitment.
    // DBEdit2Enter keeps the commitment from before the edit and DBEdit2Exit the one after it, so
    // leaving the field untouched changes nothing.
    const bool novoOuMudado = l.State() == db::DataSetState::Insert ||
                              (l.State() == db::DataSetState::Edit && new_conta != old_conta);
    db::Field& objeto = l.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    db::Field& descricao = l.FieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO"));
    // A new or changed commitment gives the row its account.
    if (novoOuMudado)
        l.FieldByName(QStringLiteral("CONTA"))
            .SetValue(Vazio(codigo_empenho) ? QVariant() : codigo_empenho.toString());
    // Cost centre and cost object as the account allows them.
    const bool unico = ContaContabil.possuiCentroCusto == 1 && ContaContabil.possuiObjetoCusto == 1;
    const bool aceitaObjeto = unico || ContaContabil.possuiCentroCusto != 0;
    if (novoOuMudado && unico) {
        objeto.SetValue(ContaContabil.objetoCustoUnico);
        descricao.SetAsString(ContaContabil.descricaoObjetoCusto);
    } else if (novoOuMudado && !aceitaObjeto) {
        objeto.Clear();
        descricao.Clear();
    }
    // The lock is applied on each call, also when the row's values were left alone, so an opened
    // row gets the right state. Read-only does not disable DBEdit1, so the isEnabled tests in the
    // exit handlers are not affected by it.
    const bool livre = aceitaObjeto && !unico;
    b_ObjetoCusto->setEnabled(livre);
    DBEdit1->setReadOnly(!livre);
}

// Runs a search and treats the answer as if it had been typed: it writes the chosen value into the
// field campo and then calls that field's exit handler, which checks it and fills in the
// description. The columns resultado and campoPadrao are handed to the search unchanged.
void TF_Nota_Entrada_Detalhe_Custo_Novo::escolhe(const QString& sql, int resultado, int campoPadrao,
                                                 const char* campo,
                                                 void (TF_Nota_Entrada_Detalhe_Custo_Novo::*saida)()) {
    QVariantMap todos = parametros();
    // The search's own word filter narrows the list; the statement's leaves every row.
    todos.insert(QStringLiteral("wordsearch"), QStringLiteral("%"));
    // The search binds exactly the statement's parameters.
    QVariantMap valores;
    // The match ignores case, so the key wordsearch also serves a statement that spells it
    // :WordSearch. It looks for the name as plain text, so a key is also passed when it is only
    // the beginning of a longer parameter name.
    for (auto it = todos.cbegin(); it != todos.cend(); ++it)
        if (sql.contains(QLatin1Char(':') + it.key(), Qt::CaseInsensitive))
            valores.insert(it.key(), it.value());
    const QVariant escolha = PesquisaGlobal2(this, sql, valores, resultado, campoPadrao);
    // Without a choice the row keeps its value and its state; it is put into edit only once there
    // is something to write.
    if (db::IsNull(escolha))
        return;
    db::DataSet& l = linha();
    if (l.State() != db::DataSetState::Edit && l.State() != db::DataSetState::Insert)
        l.Edit();
    l.FieldByName(QLatin1String(campo)).SetValue(escolha);
    (this->*saida)();
}

void TF_Nota_Entrada_Detalhe_Custo_Novo::b_empenhoClick() {
    // Moving the focus first runs DBEdit2Enter if the field did not have it yet, so the commitment
    // from before the search is kept for the comparison in verifica_conta_contabil.
    FocaControle(DBEdit2);
    escolhe(invoice_items::SqlEmpenhos(formaDoPlano(plano_contas_unificado), false), 2, 1, "CODIGO_EMPENHO",
            &TF_Nota_Entrada_Detalhe_Custo_Novo::DBEdit2Exit);
}

void TF_Nota_Entrada_Detalhe_Custo_Novo::DBEdit2Enter() {
    old_conta = core::DecimalFromVariant(valor("CODIGO_EMPENHO")).value_or(core::Decimal());
}

// Proposes the account for a per-company commitment. While the row has no cost object, the
// comparison with a null :OBJETO finds no company link, and this is why DBEdit1Exit calls here
// again once the object is known.
void TF_Nota_Entrada_Detalhe_Custo_Novo::sugereConta() {
    QString sql = kContasDoEmpenho.arg(invoice_items::EmpresaDaConta());
    // While the invoice lists referenced documents, only accounts its referenced-note state allows.
    if (m_editor.abaDocumentosComLinhas())
        sql =
            QStringLiteral("SELECT * FROM (%1) c WHERE %2")
                .arg(sql, invoice_items::FiltroContaReferenciada(QStringLiteral("c.codigo_conta_contabil")));
    auto contas = xelpa::AbreConsultaDoContexto(sql, parametros());
    // No match leaves the account already in the row untouched.
    if (contas->IsEmpty())
        return;
    linha()
        .FieldByName(QStringLiteral("CONTA"))
        .SetValue(contas->FieldByName(QStringLiteral("CONTA")).Value());
    // Only the account number was written, so the account's own exit handler adds its key and
    // description. It can also refuse the account, and its abort then ends the handler that called
    // here.
    DBEdit3Exit();
}

void TF_Nota_Entrada_Detalhe_Custo_Novo::DBEdit2Exit() {
    if (!validaSaidas())
        return;
    const QVariant codigo = valor("CODIGO_EMPENHO");
    // Set before the test for an empty code, so a cleared commitment is recorded as 0 and counts
    // as a change from any other value.
    new_conta = core::DecimalFromVariant(codigo).value_or(core::Decimal());
    if (Vazio(codigo) || !DBEdit1->isEnabled())
        return;
    // Under the unified chart the commitment is the account and brings its cost object rules.
    // Otherwise an account is looked up from the commitment, the company and the cost object.
    if (plano_contas_unificado == 1)
        verifica_conta_contabil(codigo);
    else
        sugereConta();
    // The commitment must be one the search offers.
    QVariantMap valores = parametros();
    valores.insert(QStringLiteral("CODIGO"), codigo);
    auto empenho = xelpa::AbreConsultaDoContexto(
        invoice_items::SqlEmpenhos(formaDoPlano(plano_contas_unificado), true), valores);
    if (empenho->IsEmpty())
        recusa(DBEdit2,
               plano_contas_unificado == 1
                   ? QStringLiteral(
                         "Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar "
                         "marcada como visível para o módulo financeiro! Verifique o cadastro de Conta "
                         "Contábil!")
                   : QStringLiteral(
                         "Este empenho pode não estar cadastrado ou então não permitido para o usuário, "
                         "pode não estar ativo ou não ser um empenho financeiro! Verifique no cadastro "
                         "de empenho!"));
    // The first column of the lookup by code is the description.
    linha().FieldByName(QStringLiteral("DESCRICAO_EMPENHO")).SetValue(empenho->Fields(0).Value());
}

void TF_Nota_Entrada_Detalhe_Custo_Novo::b_ObjetoCustoClick() {
    FocaControle(DBEdit1);
    const bool unificado = plano_contas_unificado == 1;
    // The account is read again before the search is built, because the number of cost objects
    // linked to it is an argument of the statement.
    if (unificado)
        verifica_conta_contabil(valor("CODIGO_EMPENHO"));
    escolhe(invoice_items::SqlObjetosCusto(false, unificado, ContaContabil.possuiObjetoCusto), 2, 1,
            "CODIGO_OBJETO_CUSTO", &TF_Nota_Entrada_Detalhe_Custo_Novo::DBEdit1Exit);
}

void TF_Nota_Entrada_Detalhe_Custo_Novo::DBEdit1Exit() {
    const QVariant codigo = valor("CODIGO_OBJETO_CUSTO");
    if (!validaSaidas() || Vazio(codigo) || !DBEdit1->isEnabled())
        return;
    const bool unificado = plano_contas_unificado == 1;
    if (unificado)
        verifica_conta_contabil(valor("CODIGO_EMPENHO"));
    QVariantMap valores = parametros();
    // The field is read again instead of using codigo, because verifica_conta_contabil may just
    // have replaced the cost object with the only one the account allows.
    valores.insert(QStringLiteral("CODIGO"), valor("CODIGO_OBJETO_CUSTO"));
    auto objeto = xelpa::AbreConsultaDoContexto(
        invoice_items::SqlObjetosCusto(true, unificado, ContaContabil.possuiObjetoCusto, false), valores);
    if (objeto->IsEmpty())
        recusa(DBEdit1, QStringLiteral("Objeto Custo não cadastrado ou não permitido para o usuário!"));
    // An object can pass the lookup above and still be inactive, so its flag is read separately.
    // An empty flag converts to 0 and is refused as well.
    if (BuscaCampo(QStringLiteral("XELPA_GER.OBJETO_CUSTO"), QStringLiteral("ATIVO"),
                   QStringLiteral("CODIGO_OBJETO_CUSTO"), QString(), valores.value(QStringLiteral("CODIGO")))
            .toInt() != 1)
        recusa(DBEdit1, QStringLiteral("Objeto de Custo não esta Ativo!!"));
    linha().FieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).SetValue(objeto->Fields(0).Value());
    // The account linked to a commitment can depend on the cost object, so it is proposed again
    // with the new one.
    if (!unificado)
        sugereConta();
}

void TF_Nota_Entrada_Detalhe_Custo_Novo::b_ContaContabilClick() {
    FocaControle(DBEdit3);
    escolhe(SqlContas(false), 1, 3, "CONTA", &TF_Nota_Entrada_Detalhe_Custo_Novo::DBEdit3Exit);
}

void TF_Nota_Entrada_Detalhe_Custo_Novo::DBEdit3Exit() {
    const QVariant conta = valor("CONTA");
    if (!validaSaidas() || Vazio(conta))
        return;
    QVariantMap valores = parametros();
    // The trimmed account number takes the place of the internal key that parametros puts under
    // this name.
    valores.insert(QStringLiteral("CONTA"), conta.toString().trimmed());
    // The lookup by number keeps the restrictions of the search list, so a typed account is
    // accepted only if the search would also offer it.
    auto q = xelpa::AbreConsultaDoContexto(SqlContas(true), valores);
    if (q->IsEmpty())
        recusa(DBEdit3, QStringLiteral("Conta contábil não cadastrada ou inativa!"));
    db::DataSet& l = linha();
    // The key is stored beside the number the user sees, and both come from the same row, so they
    // cannot point to different accounts.
    l.FieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL"))
        .SetValue(q->FieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL")).Value());
    l.FieldByName(QStringLiteral("DESCRICAO_CONTA_CONTABIL")).SetValue(q->Fields(2).Value());
}

} // namespace xelpa
