/*
 * Runs a modal search over a statement supplied by the caller and sorts grids by rewriting the SQL
 * of their query. PesquisaGlobal loads the statement, its parameters and the options into the
 * dialog, then calls Open; showing the form triggers FormShow, which opens the query, and OK
 * copies the chosen row before the query is closed. The shared dialog is reused between calls, so
 * the statement, ResultField and WordSearch have to be set before each Open.
 */
#include "framework/U_PesquisaGlobal.h"

#include <memory>

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourGlass.h"
#include "platform/ui/ModalRunner.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

namespace xelpa {

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

namespace {

// The parameters of a query: name, value and type, to be given back after its text changed.
struct ParametrosGuardados {
    struct Item {
        QString nome;
        QVariant valor;
        db::ParamType tipo;
    };
    QVector<Item> itens;

    explicit ParametrosGuardados(db::Query& q) {
        for (int i = 0; i < q.ParamCount(); ++i) {
            const db::Param& p = q.GetParams()[i];
            itens.append({p.Name(), p.Value(), p.DataType()});
        }
    }
    // Matches by name, so a parameter that the new text no longer has is skipped.
    void Restaura(db::Query& q) const {
        for (const Item& item : itens) {
            if (db::Param* p = q.GetParams().FindParam(item.nome)) {
                p->SetDataType(item.tipo);
                p->SetValue(item.valor);
            }
        }
    }
};

// The trailing SQL comments mark an order written by OrdenaColunaPesquisa, which looks for the
// exact kAsc text to decide the next direction; changing the text on one side only would break the
// toggle.
const QString kAsc = QStringLiteral(" ASC /* ORDER ASC */");
const QString kDesc = QStringLiteral(" DESC /* ORDER DESC */");

// The text after `from` (skipping `skip` characters) up to `to` (-1: the end less its final
// line break).
QString trecho(const QString& s, int from, int skip, int to) {
    QString part = to >= 0 ? s.mid(from + skip, to - from - skip) : s.mid(from + skip);
    if (to < 0 && part.endsWith(QLatin1Char('\n')))
        part.chop(1);
    return part;
}

} // namespace

void OrdenaColunaPesquisa(ui::DBGrid& grid, int column) {
    ui::HourGlass wait;
    auto* q = qobject_cast<db::Query*>(grid.DataSet());
    if (!q || column < 0 || column >= grid.ColumnCount())
        return;
    const QString s = q->SQL().Text();
    // Saved before the text changes, because the values have to be put back by name after each
    // SetText.
    const ParametrosGuardados parametros(*q);
    const QString coluna = ColunaDoResultado(*q, NomesColunasServidor(*q), grid.Column(column).fieldName);

    const QString lower = s.toLower();
    const int w = lower.indexOf(QStringLiteral("where"));
    const int o = lower.indexOf(QStringLiteral("order by"));
    const int fimCabeca = w >= 0 ? w : (o >= 0 ? o : int(s.size()));
    QString novo = s.left(fimCabeca);
    // 6 is the length of "where " and, below, 9 that of "order by "; the condition ends where the
    // order begins, or at the end of the text.
    if (w >= 0)
        novo += QStringLiteral(" where ") + trecho(s, w, 6, o > w ? o : -1).trimmed();
    const QString ordemAntiga = o >= 0 ? trecho(s, o, 9, -1) : QString();
    const QString direcao = s.contains(QStringLiteral(" order by ") + coluna + kAsc) ? kDesc : kAsc;
    if (ordemAntiga != coluna)
        novo += QStringLiteral(" order by ") + coluna + direcao;

    q->Close();
    q->SQL().SetText(novo);
    parametros.Restaura(*q);
    // On failure the earlier text and parameters are reopened before Abort, so the grid shows its
    // previous rows again.
    try {
        q->Open();
    } catch (const std::exception&) {
        ui::MessageDlg(QStringLiteral("Erro no filtro!"), ui::mtError, ui::mbOK);
        q->Close();
        q->SQL().SetText(s);
        parametros.Restaura(*q);
        q->Open();
        ui::Abort();
    }
}

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent)
    : ComBarraPesquisa(parent, QStringLiteral("F_PesquisaGlobal"))
    , Ui::TF_PesquisaGlobal() {
    SetupClient(static_cast<Ui::TF_PesquisaGlobal&>(*this));
    ui::BindDataControls(this);

    Pesquisar1 = criaMenus(QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"), Word_Search,
                           QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar"));
    Pesquisar2 = PopupMenu2->actions().value(0);
    ligaComandos();
    // Without focus on click, the button leaves the cursor in the search box.
    B_Pesquisa->setFocusPolicy(Qt::NoFocus);
    ui::Connect(B_Pesquisa, &QToolButton::clicked, this, [this] { B_PesquisaClick(); });
    ui::Connect(DBGrid1, &ui::DBGrid::titleClicked, this, [this](int c) { DBGrid1TitleClick(c); });
    resize(640, 420);
}

// Typing " abc " binds "%ABC%", "ABC%" or "%ABC" according to the selected option. Empty text
// leaves only wildcards, which match every non-null value. Close and Open make the query run again
// with the new value.
void TF_PesquisaGlobal::pesquisa() {
    const QString t = Word_Search->text().trimmed().toUpper();
    QString valor = QLatin1Char('%') + t + QLatin1Char('%');
    if (RadioButton2->isChecked())
        valor = t + QLatin1Char('%');
    else if (RadioButton3->isChecked())
        valor = QLatin1Char('%') + t;
    Query->ParamByName(QStringLiteral("WordSearch")).SetAsString(valor);
    Query->Close();
    Query->Open();
}

void TF_PesquisaGlobal::B_PesquisaClick() {
    ui::HourGlass wait;
    pesquisa();
}

// Goes through the button, so a disabled button ignores the command.
void TF_PesquisaGlobal::clicaPesquisa() {
    B_Pesquisa->click();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int column) {
    OrdenaColunaPesquisa(*DBGrid1, column);
}

void TF_PesquisaGlobal::FormShow() {
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    Panel1->setVisible(WordSearch);
    // With a search box the first result comes from pesquisa on the text just cleared; otherwise
    // the statement runs with the caller's parameters alone.
    if (WordSearch) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        pesquisa();
    } else {
        Query->Close();
        Query->Open();
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
}

QVariant TF_PesquisaGlobal::Open() {
    // Closes the query on every way out, but only after the return value and Results have been
    // read from the open row. A cancel returns before Results is touched, so the row of the last
    // OK remains.
    const FechaAoSair fecha{Query};
    if (ui::ShowModal(this) != ui::mrOk)
        return {};
    const QVariant valor = valorColuna(ResultField);
    Results.clear();
    for (int i = 0; i < Query->FieldCount(); ++i)
        Results.append(Query->Fields(i).Value());
    return valor;
}

QVariant PesquisaGlobal(const QString& sql, const QVariantMap& valores, int resultField, bool wordSearch,
                        int largura) {
    // Owns the temporary dialog until return; its row is lost with it, so GetResults can serve
    // only the shared dialog afterwards.
    std::unique_ptr<TF_PesquisaGlobal> proprio;
    TF_PesquisaGlobal* dialogo = F_PesquisaGlobal;
    if (!dialogo) {
        proprio = std::make_unique<TF_PesquisaGlobal>();
        dialogo = proprio.get();
    }
    dialogo->Query->Close();
    dialogo->Query->SQL().SetText(sql);
    // Parameters are bound after SetText because they belong to the new statement; WordSearch need
    // not be in `valores`, as pesquisa binds it.
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        dialogo->Query->ParamByName(it.key()).SetValue(it.value());
    dialogo->ResultField = resultField;
    dialogo->WordSearch = wordSearch;
    if (largura > 0)
        dialogo->resize(largura, dialogo->height());
    return dialogo->Open();
}

QVariant TF_PesquisaGlobal::GetResults(int index) const {
    // Index 1 reads element 0; value() answers a Null QVariant for 0, negative or too large
    // indexes.
    return Results.value(index - 1);
}

} // namespace xelpa
