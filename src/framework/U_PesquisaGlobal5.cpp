/*
 * Runs a caller's SELECT inside an outer query, shows the rows in a modal dialog and returns one
 * column of the row chosen with OK. The AfterOpen handler rebuilds the grid's columns whenever the
 * query opens, so the first listing and the later searches are laid out alike. ROWID is dropped in
 * two places, from the grid there and from the column list in Open. PesquisaGlobal5 uses the
 * shared dialog when there is one, else a dialog that lives for a single call.
 */
#include "framework/U_PesquisaGlobal5.h"

#include <memory>

#include "framework/C_Global_Form.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourGlass.h"
#include "platform/ui/ModalRunner.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace xelpa {

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

namespace {

bool ehRowid(const QString& name) {
    return name.compare(QStringLiteral("ROWID"), Qt::CaseInsensitive) == 0;
}

// Shows the fields of the open query in the grid, but ROWID (any case).
void escondeRowid(ui::DBGrid& grid, db::Query& query) {
    // A field whose own Visible is off gets no grid column at all, while ROWID gets one that is
    // hidden. With ID, rowid and NOME, all visible fields, the grid receives three columns and
    // shows two.
    std::vector<ui::GridColumn> colunas;
    for (int i = 0; i < query.FieldCount(); ++i) {
        const db::Field& f = query.Fields(i);
        if (f.Visible)
            colunas.push_back({.fieldName = f.FieldName(), .visible = !ehRowid(f.FieldName())});
    }
    grid.Model().SetColumns(std::move(colunas));
    grid.ApplyColumns();
}

} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : PesquisaLocalizaBase(parent, QStringLiteral("F_PesquisaGlobal5"))
    , Ui::TF_PesquisaGlobal5() {
    SetupClient(static_cast<Ui::TF_PesquisaGlobal5&>(*this));
    ui::BindDataControls(this);
    ligaLocaliza();
    Query->AfterOpen += [this](db::DataSet&) {
        QueryAfterOpen();
    };
    ui::Connect(DBGrid1, &ui::DBGrid::titleClicked, this, [this](int c) { DBGrid1TitleClick(c); });
    resize(640, 420);
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField) {
    return Open(SQL, {}, ResultField, DefaultField, DefaultOperator, Style, OrderField);
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, const QVariantMap& Valores, int ResultField,
                                  int DefaultField, int DefaultOperator, pgStyle Style,
                                  const QString& OrderField) {
    const FechaAoSair fecha{Query};
    montaSQL(QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(") X"), Valores);
    // The sort goes outside the wrapped statement, because the order of a derived table is not
    // guaranteed to reach the outer result. An OrderField of blanks counts as none.
    if (!OrderField.trimmed().isEmpty())
        Query->SQL().Add(QStringLiteral("ORDER BY ") + IdentificadorSQL(OrderField.trimmed()));
    // Binding comes after the ORDER BY line, when the text is complete, and must come before Open.
    for (auto it = Valores.cbegin(); it != Valores.cend(); ++it)
        Query->ParamByName(it.key()).SetValue(it.value());
    Query->Open();
    const bool painel = Style == pgWordSearch;
    Panel1->setVisible(painel);
    B_Localiza->setVisible(painel);
    Pesquisar1->setEnabled(painel);
    Tag = painel ? 1 : 0;
    if (painel) {
        preencheListas(DefaultField, DefaultOperator);
        // Goes from the last item down because removeItem shifts the later ones. With ID, ROWID,
        // NOME, removing index 1 moves NOME to 1, which has already been looked at; going upwards
        // would skip it.
        for (int i = ComboBox1->count() - 1; i >= 0; --i)
            if (ehRowid(ComboBox1->itemText(i)))
                ComboBox1->removeItem(i);
    }
    if (ui::ShowModal(this) != ui::mrOk)
        return {};
    return valorColuna(ResultField);
}

QVariant PesquisaGlobal5(const QString& sql, const QVariantMap& valores, int resultField,
                         const QString& orderField, int defaultField, int defaultOperator) {
    // Stays empty when the shared dialog is used, so that one is never freed here. A dialog made
    // here is destroyed on return, after Open has produced its value.
    std::unique_ptr<TF_PesquisaGlobal5> proprio;
    TF_PesquisaGlobal5* dialogo = F_PesquisaGlobal5;
    if (!dialogo) {
        proprio = std::make_unique<TF_PesquisaGlobal5>();
        dialogo = proprio.get();
    }
    return dialogo->Open(sql, valores, resultField, defaultField, defaultOperator, pgWordSearch, orderField);
}

void TF_PesquisaGlobal5::QueryAfterOpen() {
    // The columns are replaced before ajustaColunas runs; in the other order its work would be
    // done on columns about to be discarded.
    escondeRowid(*DBGrid1, *Query);
    ajustaColunas();
}

void TF_PesquisaGlobal5::B_LocalizaClick() {
    ui::HourGlass wait;
    abreComCondicao();
}

void TF_PesquisaGlobal5::clicaPesquisa() {
    B_Localiza->click();
}

void TF_PesquisaGlobal5::FormShow() {
    focaInicio();
}

} // namespace xelpa
