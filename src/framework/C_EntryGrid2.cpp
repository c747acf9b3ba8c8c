/*
 * Lists the rows of a main query and filters, sorts and refreshes them by rewriting or rereading
 * SQL text. FormShow records the query's text as the base, reads the rights and opens the list;
 * filter runs and AtualizaValueFields start from that base later on. Filter criterion, order and
 * values are remembered between runs, and a title click on the filtered query updates the
 * remembered order too. FormShow must therefore have run before a filter or a row refresh is asked
 * for.
 */
#include "framework/C_EntryGrid2.h"

#include "framework/C_Global_Form.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "platform/db/SqlName.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/EnterAsTab.h"
#include "platform/ui/HourGlass.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QToolButton>

namespace xelpa {

namespace {

// The trailing comments are part of the text that ordenaPorTitulo searches for, so the direction
// in use can be read back from the SQL itself.
const QString kAsc = QStringLiteral(" ASC /* ORDER ASC */");
const QString kDesc = QStringLiteral(" DESC /* ORDER DESC */");

// Starts with the object itself and climbs its parents, so a query is matched to a form only when
// the form is among its QObject ancestors.
TF_EntryGrid2* formaDona(QObject* o) {
    for (; o; o = o->parent())
        if (auto* form = qobject_cast<TF_EntryGrid2*>(o))
            return form;
    return nullptr;
}

// Where the order marker of the outer statement starts: the first one outside parentheses,
// literals, quoted names and other comments; -1 without one. A filtered query wraps its base
// SQL, and the base's own marker is then inside the wrapper's parentheses.
int marcaOrderExterna(const QString& text) {
    const int n = int(text.size());
    int depth = 0;
    for (int i = 0; i < n; ++i) {
        // Tested before the comment branch below, which would otherwise skip the marker as an
        // ordinary comment.
        if (depth == 0 && QStringView(text).mid(i).startsWith(kClausulaOrderBy))
            return i;
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        // Index of the last character of the piece being skipped; the loop goes on right behind
        // it. For the literal 'a(b' starting at 10, it becomes 14 and the parenthesis is not
        // counted. A doubled quote inside a literal reads as two literals side by side, which
        // gives the same end.
        int fim = i;
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            fim = int(text.indexOf(c, i + 1));
        else if (c == QLatin1Char('-') && next == QLatin1Char('-'))
            fim = int(text.indexOf(QLatin1Char('\n'), i));
        else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            // The search starts after the opening pair, so that its own asterisk cannot serve as
            // the closing one.
            const int fecha = int(text.indexOf(QStringLiteral("*/"), i + 2));
            fim = fecha < 0 ? -1 : fecha + 1;
        }
        // Unterminated: nothing after it counts.
        if (fim < 0)
            return -1;
        i = fim;
    }
    return -1;
}

// Rewrites the SQL of the grid's query with an ORDER BY on the clicked column and reopens it.
void ordenaPorTitulo(ui::DBGrid& grid, int column, bool comDirecao) {
    auto* q = qobject_cast<db::Query*>(grid.DataSet());
    if (!q || column < 0 || column >= grid.ColumnCount())
        return;
    ui::HourGlass wait;
    const QString q_ = CampoSQL(grid.Column(column).fieldName);
    QString text = q->SQL().Text();
    const int marca = marcaOrderExterna(text);
    QString direcao;
    // Only the outer order tells the direction shown now.
    if (comDirecao)
        direcao =
            marca >= 0 && text.mid(marca).contains(QStringLiteral("ORDER BY ") + q_ + kAsc) ? kDesc : kAsc;
    // A marked text loses only its old order. An unmarked one is wrapped whole, so an ORDER BY of
    // its own stays inside the parentheses; the marker added below keeps later sorts from wrapping
    // it again.
    if (marca >= 0) {
        text = text.left(marca);
    } else {
        text = QStringLiteral("SELECT * FROM (") + text + QStringLiteral(") X");
    }
    // The part left of the marker ends with the line break written by the previous sort; without
    // this loop each sort would add one more.
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // The new text keeps the query's parameters with their values; the same text (a title sorted
    // again without a direction) reads the list again all the same.
    q->Close();
    q->SQL().SetText(text + QLatin1Char('\n') + kClausulaOrderBy + QLatin1Char('\n') +
                     QStringLiteral("ORDER BY ") + q_ + direcao);
    q->Open();
    // A sort of another query, such as a secondary grid's, leaves the filter memory alone. The
    // column is remembered without its direction.
    if (TF_EntryGrid2* form = formaDona(q); form && form->MainTableFiltro == q)
        form->ULTIMO_ORDER_BY_Filtro = q_;
}

} // namespace

void OrdenaColunaGrid(ui::DBGrid& grid, int column) {
    ordenaPorTitulo(grid, column, false);
}

TF_EntryGrid2::TF_EntryGrid2(QWidget* parent)
    : EntryGridBase(parent, QStringLiteral("F_EntryGrid2")) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);

    criaMenu();
    N3 = CriaSeparadorMenu(PopupMenu1, this, QStringLiteral("N3"));
    Permisses1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("Permisses1"), QStringLiteral("Permissões"));

    SetupToolBar(static_cast<Ui::TF_EntryGrid2_ToolBar&>(*this));

    ligaComandos();
    ui::EnterAsTab::Install(this, ui::EnterRules::EntryGrid2);

    // FormCreate
    AuditoriaHabilitada = true;
    FormCriado = true;
}

TF_EntryGrid2::~TF_EntryGrid2() {
    // A heir's close handler that refuses must not escape the destructor.
    try {
        // The QPointer is null when the query was destroyed together with the heir's members, so
        // only a query still alive is closed.
        if (MainTable)
            MainTable->Close();
    } catch (...) {
    }
    FormAtual.clear();
}

void TF_EntryGrid2::FormShow() {
    if (!MainTableFiltro)
        MainTableFiltro = MainTable;
    // Read before the list is opened, from the SQL as it stands at this show.
    if (MainTableFiltro)
        SQL_INICIAL_Filtro = MainTableFiltro->SQL().Text();
    FormAtual = objectName();
    QCoreApplication::processEvents();
    const Direitos d = LeDireitos();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
    B_Novo->setEnabled(!NO_Insert);
    // Without the update right the record is still opened, read-only.
    B_Altera->setText(NO_Update ? QStringLiteral("&Visualiza") : QStringLiteral("&Altera"));
    B_Exclui->setEnabled(!NO_Delete);
    // The menu items copy the buttons' state, so both ways to a command agree.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    if (MainTable)
        MainTable->Open();
}

void TF_EntryGrid2::B_FiltroClick() {
    executaFiltro(false, QString());
}

void TF_EntryGrid2::AplicaFiltro(const QString& Condicao) {
    executaFiltro(true, Condicao);
}

// Fills a filter form from the memory, lets it build the SQL and copies its results out before the
// block destroys it. Query and memory change only when the resulting SQL differs from the present
// one.
void TF_EntryGrid2::executaFiltro(bool oculto, const QString& condicao) {
    if (!MainTableFiltro)
        return;
    db::Query& query = *MainTableFiltro;
    const QString antes = query.SQL().Text();

    QString sql;
    QVector<ParametroFiltro> parametros;
    QVector<ParametroFiltro> valores;
    QString criterio;
    QString ordem;
    QString extra;
    {
        TF_FiltroGlobal F_FiltroGlobal;
        // The base text, not the last filtered one, so that a new filter replaces the old one
        // instead of being stacked on it.
        F_FiltroGlobal.SQL_MAINTABLE = SQL_INICIAL_Filtro;
        F_FiltroGlobal.MemoWhere->setPlainText(ULTIMO_CRITERIO_Filtro);
        // A dialog run carries on the extra condition of the last AplicaFiltro that changed the
        // SQL; only hidden runs store a new one.
        F_FiltroGlobal.CONDICAO_EXTRA = oculto ? condicao : ULTIMA_CONDICAO_EXTRA;
        F_FiltroGlobal.SetOrdemTextoVirgula(ULTIMO_ORDER_BY_Filtro);
        F_FiltroGlobal.ValoresCriterio = ULTIMOS_VALORES_Filtro;
        sql = F_FiltroGlobal.Filtro(query, oculto);
        parametros = F_FiltroGlobal.ParametersValues;
        valores = F_FiltroGlobal.ValoresCriterio;
        criterio = F_FiltroGlobal.MemoWhere->toPlainText();
        ordem = F_FiltroGlobal.OrdemTextoVirgula();
        extra = F_FiltroGlobal.CONDICAO_EXTRA;
    }
    // Cancelled, or nothing changed: the memory stays as it was.
    if (sql.trimmed().compare(antes.trimmed(), Qt::CaseInsensitive) == 0)
        return;
    ULTIMO_CRITERIO_Filtro = criterio;
    ULTIMO_ORDER_BY_Filtro = ordem;
    ULTIMOS_VALORES_Filtro = valores;
    if (oculto)
        ULTIMA_CONDICAO_EXTRA = extra;
    ui::HourGlass wait;
    query.SQL().SetText(sql);
    // Runs after SetText, so the names are looked up among the parameters of the new SQL; a name
    // not found there is skipped. The criterion's values come second and win when a name is in
    // both lists.
    for (const QVector<ParametroFiltro>* list : {&parametros, &valores}) {
        for (const ParametroFiltro& p : *list) {
            if (db::Param* param = query.GetParams().FindParam(p.Nome)) {
                param->SetValue(p.Valor);
                if (p.Tipo != db::ParamType::Unknown)
                    param->SetDataType(p.Tipo);
            }
        }
    }
    query.Open();
}

void TF_EntryGrid2::OnCliqueTitulo(ui::DBGrid& grid, int column) {
    ordenaPorTitulo(grid, column, true);
}

// Rereads the current row through the base SQL, limited to its key, and copies the values over
// field by field. The copy goes by position, so the base SQL and MainTable must have their columns
// in the same order.
void TF_EntryGrid2::AtualizaValueFields(const QString& pChaveUnica) {
    if (!MainTable || !MainTable->Active() || MainTable->IsEmpty())
        return;
    db::Query& table = *MainTable;
    db::Query fresh;
    fresh.SQL().Add(QStringLiteral("SELECT * FROM ( ") + SQL_INICIAL_Filtro + QStringLiteral(" ) X"));
    // A column name cannot be bound as a parameter, so it is checked before it joins the text; the
    // key's value is bound.
    fresh.SQL().Add(QStringLiteral(" WHERE ") + db::CheckSqlName(pChaveUnica, db::SqlNameKind::Plain) +
                    QStringLiteral(" = :pChaveUnica"));
    for (int i = 0; i < fresh.ParamCount(); ++i) {
        db::Param& p = fresh.GetParams()[i];
        // The key's parameter comes after those of the base SQL. With two parameters in the base,
        // 0 and 1 take the values at the same positions in MainTable and 2 takes the key.
        if (p.Name().compare(QStringLiteral("pChaveUnica"), Qt::CaseInsensitive) == 0) {
            const db::Field& key = table.FieldByName(pChaveUnica);
            p.SetValue(key.Value());
            p.SetDataType(TipoParametroDoCampo(key.DataType(), db::ParamType::Unknown));
        } else if (i < table.ParamCount()) {
            const db::Param& same = table.GetParams()[i];
            p.SetValue(same.Value());
            p.SetDataType(same.DataType());
        }
    }
    fresh.Open();
    // The row no longer exists or has left the base selection: the list keeps showing the old
    // values.
    if (fresh.IsEmpty())
        return;
    // The row takes the fresh values as its unchanged values: nothing is written to the database.
    const bool cached = table.CachedUpdates();
    table.SetCachedUpdates(true);
    // Its destructor also runs when an assignment below throws: Cancel then drops the half-filled
    // edit. Caching is switched off only if it was off on entry and no updates are pending.
    struct Restaura {
        db::Query& table;
        bool cached;
        ~Restaura() {
            table.Cancel();
            if (!cached && !table.UpdatesPending())
                table.SetCachedUpdates(false);
        }
    } restaura{table, cached};
    table.Edit();
    for (int i = 0; i < fresh.FieldCount() && i < table.FieldCount(); ++i) {
        db::Field& target = table.Fields(i);
        if (target.Calculated())
            continue;
        // Lifted for this one assignment and put back on both paths, so a failure does not leave
        // the field writable.
        const bool readOnly = target.ReadOnly;
        target.ReadOnly = false;
        try {
            target.SetValue(fresh.Fields(i).Value());
        } catch (...) {
            target.ReadOnly = readOnly;
            throw;
        }
        target.ReadOnly = readOnly;
    }
    table.Post();
    table.CommitUpdates();
}

} // namespace xelpa
