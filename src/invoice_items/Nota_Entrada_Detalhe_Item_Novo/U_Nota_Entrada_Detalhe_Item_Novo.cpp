/*
 * Builds the editor window of an invoice item and connects it to the invoice's own datasets. The
 * window keeps no copy of the item: item() and cabecalho() hand out the queries of the
 * ServicosNotaEntrada it was given, and campo and cabecalhoCampo read their current rows. The
 * constructor fixes the order of setup: widgets, queries, tab areas, layout, data binding and
 * finally events. Later steps rely on earlier ones, so a new area belongs among the criaAba calls.
 */
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_p.h"

#include "framework/C_Global_Form.h"
#include "invoice_items/BensItemEntrada.h"
#include "invoice_items/ServicosNotaEntrada.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBText.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/EditLook.h"
#include "platform/ui/LookupKey.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Sizing.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <utility>

namespace invoice_items {

// Starts null, and neither CriaEditorItem nor the constructor sets it; the destructor only clears
// it.
EditorItemNotaEntrada* F_Nota_Entrada_Detalhe_Item_Novo = nullptr;

// Returns the window as its base type, so callers need not know the concrete class. The window
// works directly on the datasets of `nota`, which must therefore outlive it.
std::unique_ptr<EditorItemNotaEntrada> CriaEditorItem(ServicosNotaEntrada& nota, QWidget* parent) {
    return std::make_unique<TF_Nota_Entrada_Detalhe_Item_Novo>(nota, parent);
}

TF_Nota_Entrada_Detalhe_Item_Novo::TF_Nota_Entrada_Detalhe_Item_Novo(ServicosNotaEntrada& nota,
                                                                     QWidget* parent)
    : EditorItemNotaEntrada(parent)
    , m_nota(nota) {
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"));
    // The item rules call its value routines on the invoice's item row before it is ever shown.
    MainTable = &nota.Q_Item_Entrada();
    DS_Item_Entrada = new db::DataSource(this, &nota.Q_Item_Entrada());
    DS_Item_Entrada->setObjectName(QStringLiteral("DS_Item_Entrada"));
    // The widgets must exist before the area functions set up their pages and before ligaEventos
    // connects them.
    criaTela();
    criaConsultas();
    // Each tab area sets up its own page.
    criaAbasImpostos();
    criaAbaDifal();
    criaAbaIva();
    criaAbaDistribuicao();
    criaAbaLotes();
    criaAbaBem();
    criaAbaCiap();
    criaAbaImportacao();
    criaAbaRetencao();
    // Runs after the areas because it walks through the pages present in both page controls; a
    // page added later would get neither aligned columns nor scrolling.
    ajustaTela();
    // Binds once for the whole window, when the areas have finished setting up their pages.
    ui::BindDataControls(this);
    ligaEventos();
    FirstTabField = DBEdit1;
    // Inside the item's save transaction, after its row is written.
    OnCommit = [this](bool excluido) {
        // When the item itself was deleted, the pending distribution deletes are skipped.
        if (!excluido)
            excluiDistribuicaoPendente();
    };
}

TF_Nota_Entrada_Detalhe_Item_Novo::~TF_Nota_Entrada_Detalhe_Item_Novo() {
    // The test matters when two editors exist: destroying one must not clear a pointer that refers
    // to the other.
    if (F_Nota_Entrada_Detalhe_Item_Novo == this)
        F_Nota_Entrada_Detalhe_Item_Novo = nullptr;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::criaTela() {
    // The class also derives from the generated Ui class, so the widgets become members of the
    // window and are used here by name.
    SetupClient(static_cast<Ui::TF_Nota_Entrada_Detalhe_Item_Novo&>(*this));

    // Computed values are shown, never typed.
    for (ui::DBEdit* e : {DBEdit16, DBEdit10})
        e->SetReadOnly(true);
}

// Only creates the queries and sets their text. They stay closed here, as their parameters depend
// on the item and on the invoice's category.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaConsultas() {
    Q_Unidade = new db::Query(this);
    Q_Unidade->setObjectName(QStringLiteral("Q_Unidade"));
    // The inner join limits the list to units that have a conversion registered for the material;
    // a material without conversions gets an empty list.
    Q_Unidade->SQL().SetText(QStringLiteral(
        "SELECT U.CODIGO_UNIDADE_MEDIDA, U.DESCRICAO\n"
        "  FROM XELPA_MAT.UNIDADE_MEDIDA U\n"
        "  JOIN XELPA_MAT.CONVERSAO_UNIDADE C ON C.UNIDADE_MEDIDA_CONVERSAO = U.CODIGO_UNIDADE_MEDIDA\n"
        " WHERE C.CODIGO_MATERIAL = :MATERIAL\n"
        " ORDER BY U.CODIGO_UNIDADE_MEDIDA"));
    DS_Unidade = new db::DataSource(this, Q_Unidade);
    DS_Unidade->setObjectName(QStringLiteral("DS_Unidade"));

    Q_Categoria = new db::Query(this);
    Q_Categoria->setObjectName(QStringLiteral("Q_Categoria"));
    // NVL makes a category with no value for the special regime read as 0, so that flag has no
    // third, null state.
    Q_Categoria->SQL().SetText(QStringLiteral(
        "SELECT CONTROLE_PATRIMONIAL, OPERACAO_CONTROLE_PATRIMONIAL, SOLICITAR_BOLETIM_OCORRENCIA,\n"
        "       NOTA_COMPLEMENTO, IMPORTACAO, NOTA_TRANSFERENCIA_ICMS,\n"
        "       NVL(POSSUI_REGIME_ESPECIAL, 0) POSSUI_REGIME_ESPECIAL\n"
        "  FROM XELPA_MAT.CATEGORIA_NOTA_ENTRADA\n"
        " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA"));

    Q_SeriePlaca = CriaSeriePlaca(this);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::ligaEventos() {
    ui::SetLookupButton(DBEdit1, b_fornecedor);
    ui::SetLookupButton(DBEdit11, b_almoxarifado);
    ui::SetLookupButton(edtNotaRemessa, btnNotaRemessa);
    // The lower tab change is the user's: a tab chosen by the form's own rules stores nothing.
    ui::Connect(PageControl1, &QTabWidget::tabBarClicked, this, [this] { m_abaClicada = true; });
    // The click signal arrives before the tab changes, so the flag is already set here. Reading it
    // also clears it, so the next change made by code is not taken for the user's.
    ui::Connect(PageControl1, &ui::PageControl::Change, this, [this] {
        if (std::exchange(m_abaClicada, false))
            PageControl1Change();
    });
    // Keeps the material code as it was on entering the field, before typing can replace it. A
    // null code is kept as empty text.
    xelpa::SetOnEnter(DBEdit1, [this] { m_materialAoEntrar = campo("CODIGO_MATERIAL").toString(); });
    xelpa::SetOnExit(DBEdit1, [this](QObject*) { DBEdit1Exit(); });
    xelpa::SetOnExit(Edit1, [this](QObject*) { Edit1Exit(); });
    xelpa::SetOnExit(DBEdit11, [this](QObject*) { DBEdit11Exit(); });
    xelpa::SetOnExit(edtNotaRemessa, [this](QObject*) { edtNotaRemessaExit(); });
    ui::Connect(b_fornecedor, &QToolButton::clicked, this, [this] { b_fornecedorClick(); });
    ui::Connect(b_almoxarifado, &QToolButton::clicked, this, [this] { b_almoxarifadoClick(); });
    ui::Connect(btnNotaRemessa, &QToolButton::clicked, this, [this] { btnNotaRemessaClick(); });
    // Uses clicked, not toggled: setting the box from code does not emit it, so only the user's
    // action runs the handler.
    ui::Connect(cbTipoAplicacao, &QCheckBox::clicked, this, [this] { cbTipoAplicacaoClick(); });
    ligaValores();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::ajustaTela() {
    // The item's fields keep their height; the tax and lower tabs share what the window has left,
    // their pages scrolling inside when it is less than a page holds.
    Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // If the parent's layout is not a box layout the cast gives null and the stretch is skipped;
    // the minimum heights below still apply.
    if (auto* coluna = qobject_cast<QBoxLayout*>(Panel1->parentWidget()->layout())) {
        // Equal factors divide the spare height evenly between the taxes and the lower tabs.
        coluna->setStretchFactor(GroupBox1, 1);
        coluna->setStretchFactor(PageControl1, 1);
        coluna->addStretch(0);
    }
    for (ui::PageControl* abas : {PageControl4, PageControl1})
        for (int i = 0; i < abas->count(); ++i) {
            ui::AlignFieldColumns(abas->widget(i));
            ui::ScrollContents(abas->widget(i));
        }
    // The taxes keep four rows of fields (the form's 515 pixels hold them), the lower tabs three
    // rows of their grids.
    const int linha = DBEdit1->sizeHint().height();
    // Each of the four rows counts as two edit heights plus one pixel. With edits of 22 pixels and
    // a tab bar of 24, the minimum is 24 + 4 x 45 = 204.
    PageControl4->setMinimumHeight(PageControl4->tabBar()->sizeHint().height() + 4 * (2 * linha + 1));
    // With the same sizes this gives 24 + 5 x 22 = 134. Both minimums follow the edit's size hint,
    // so they grow with the font.
    PageControl1->setMinimumHeight(PageControl1->tabBar()->sizeHint().height() + 5 * linha);
    // A window smaller than the whole form still reaches every field.
    ui::ScrollContents(ClientArea());
}

// Hands out the invoice's live query, so a change made through it is a change to the invoice's
// item row, even though the method is const.
db::Query& TF_Nota_Entrada_Detalhe_Item_Novo::item() const {
    return m_nota.Q_Item_Entrada();
}

db::DataSet& TF_Nota_Entrada_Detalhe_Item_Novo::cabecalho() const {
    return m_nota.Q_Nota_Entrada();
}

// Reads the current row at the moment of the call, including values typed but not yet written; the
// item query must be open.
QVariant TF_Nota_Entrada_Detalhe_Item_Novo::campo(const char* name) const {
    return item().FieldByName(QLatin1String(name)).Value();
}

QVariant TF_Nota_Entrada_Detalhe_Item_Novo::cabecalhoCampo(const char* name) const {
    return cabecalho().FieldByName(QLatin1String(name)).Value();
}

// True for a new row as well as for a changed one; inserindo tells the new row apart.
bool TF_Nota_Entrada_Detalhe_Item_Novo::emEdicao() const {
    const auto s = item().State();
    return s == db::DataSetState::Edit || s == db::DataSetState::Insert;
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::inserindo() const {
    return item().State() == db::DataSetState::Insert;
}

// Changes only the background colour; enabling the control or making it read-only is up to the
// caller.
void PintaCampo(QWidget* campo, bool janela) {
    QPalette p = campo->palette();
    // Setting the role without a colour group covers the disabled state too, so a disabled field
    // also shows the chosen colour.
    p.setColor(QPalette::Base, janela ? ui::EditableColor() : ui::ReadOnlyColor());
    campo->setPalette(p);
}

} // namespace invoice_items
