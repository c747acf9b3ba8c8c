/*
 * Runs the search of the dialogs over a statement kept as a list of lines, in which two comment
 * markers fence off the condition and the sort. montaSQL writes those lines and has to come first,
 * because escreveCondicao finds the markers to replace the condition and DBGrid1TitleClick puts a
 * new sort at the end. The typed value is bound as a parameter, and column names are asked of the
 * server once per statement and kept in m_colunasServidor. Menu items and double clicks end in a
 * click on the OK or Cancel button, whose handlers close the dialog with a modal result.
 */
#include "framework/PesquisaBase.h"

#include "framework/C_Global_Form.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/SqlParser.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourGlass.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <libpq-fe.h>

namespace xelpa {

namespace {

// Looks from the end, so a marker text inside the caller's own SQL further up does not win over
// the one montaSQL appended. Gives -1 when no line has it.
int ultimaLinhaCom(const db::SqlLines& sql, const QString& marker) {
    for (int i = sql.Count() - 1; i >= 0; --i)
        if (sql[i].contains(marker))
            return i;
    return -1;
}

bool ehTexto(db::FieldType t) {
    return t == db::FieldType::String || t == db::FieldType::Memo;
}

} // namespace

// "Iniciado" with " ana " gives the text "LIKE :VALOR_PESQUISA " and the value "ana%". The
// wildcards go into the bound value, not into the statement, and an empty value with "Contendo"
// becomes "%%".
Comparacao PredicadoPesquisa(const QString& operador, const QString& valor) {
    const QString v = valor.trimmed();
    const QString p = QLatin1Char(':') + kParametroPesquisa + QLatin1Char(' ');
    const QString like = QStringLiteral("LIKE ") + p;
    if (operador == QStringLiteral("Contendo"))
        return {like, QLatin1Char('%') + v + QLatin1Char('%')};
    if (operador == QStringLiteral("Iniciado"))
        return {like, v + QLatin1Char('%')};
    if (operador == QStringLiteral("Finalizado"))
        return {like, QLatin1Char('%') + v};
    // The operator becomes part of the statement's text, so it has to match an entry of this fixed
    // list exactly; anything else throws.
    static const QStringList comparacoes = {QStringLiteral("="), QStringLiteral("<"),  QStringLiteral("<="),
                                            QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    if (comparacoes.contains(operador))
        return {operador + QLatin1Char(' ') + p, v};
    throw core::Exception(QStringLiteral("Operador de pesquisa inválido: %1").arg(operador));
}

// Doubling keeps a quote inside the name from ending the identifier early: a"b becomes "a""b".
QString IdentificadorSQL(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Wraps the statement as a subquery with LIMIT 0, so the server describes the columns without
// sending rows. A query without a database throws.
QStringList NomesColunasServidor(db::Query& query) {
    db::Connection* database = query.Database();
    if (!database)
        throw core::Exception(QStringLiteral("A consulta não tem banco de dados."));
    const db::ParsedSql parsed = db::ParseSql(query.SQL().Text());
    std::vector<db::BoundValue> values;
    values.reserve(parsed.names.size());
    // Values must follow the order of parsed.names. A name with no parameter gets a default
    // BoundValue, so later values keep their positions.
    for (const QString& name : parsed.names) {
        const db::Param* p = query.GetParams().FindParam(name);
        values.push_back(p ? db::BindParam(*p) : db::BoundValue{});
    }
    // The line breaks around the text matter: without the last one, a statement ending in a "--"
    // comment would swallow the closing parenthesis.
    const db::ResultPtr res = database->Exec(
        QStringLiteral("SELECT * FROM (\n") + parsed.text + QStringLiteral("\n) T LIMIT 0"), values);
    QStringList nomes;
    for (int i = 0; i < PQnfields(res.get()); ++i)
        nomes.append(QString::fromUtf8(PQfname(res.get(), i)));
    return nomes;
}

// Field and server name are matched by position: the field with index 2 takes nomes[2]. A list too
// short for the index is refused like an unknown field.
QString ColunaDoResultado(db::Query& query, const QStringList& nomes, const QString& fieldName) {
    const db::Field* field = query.FindField(fieldName);
    if (!field || field->Index() >= nomes.size())
        throw core::Exception(QStringLiteral("Nome de campo inválido: %1").arg(fieldName));
    return IdentificadorSQL(nomes[field->Index()]);
}

void TrocaClausulaWhere(db::SqlLines& sql, const QStringList& condicao) {
    const int w = ultimaLinhaCom(sql, kClausulaWhere);
    const int o = ultimaLinhaCom(sql, kClausulaOrderBy);
    // One test covers a missing ORDER BY marker (o is -1) and markers in the wrong order.
    if (w < 0 || o < w)
        throw core::Exception(QStringLiteral("A consulta da pesquisa não tem as marcas da cláusula WHERE."));
    for (int i = w; i < o; ++i)
        sql.Delete(w);
    sql.Insert(w, kClausulaWhere);
    for (int i = 0; i < condicao.size(); ++i)
        sql.Insert(w + 1 + i, condicao[i]);
}

// An exception leaving a destructor would end the program, so it is swallowed here. The query must
// be non-null and outlive this object.
FechaAoSair::~FechaAoSair() {
    // A close that fails leaves nothing to undo here; the next use reports the connection's state.
    try {
        query->Close();
    } catch (...) {
    }
}

// ------------------------------------------------------------------ PesquisaBase

PesquisaBase::PesquisaBase(QWidget* parent, const QString& name)
    : BaseForm(parent, name) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    Query = new db::Query(this);
    Query->setObjectName(QStringLiteral("Query"));
    DataSource1 = new db::DataSource(this, Query);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
}

// Calls grade(), so the heir's grid must exist already. It must also run before ligaComandos,
// which connects OK1 and Cancela1. Returns the search item for the heir to keep.
QAction* PesquisaBase::criaMenus(const QString& nomePesquisa, const QString& captionPesquisa,
                                 QLineEdit* caixa, const QString& nomeItemCaixa,
                                 const QString& captionItemCaixa) {
    PopupMenu1 = CriaPopupMenu(this, QStringLiteral("PopupMenu1"), true);
    QAction* pesquisa =
        CriaItemMenu(PopupMenu1, this, nomePesquisa, captionPesquisa, QKeySequence(Qt::Key_F3));
    N1 = CriaSeparadorMenu(PopupMenu1, this, QStringLiteral("N1"));
    // Enter chooses the row in the grid and searches in the search box: each item answers only
    // where its key belongs.
    OK1 = CriaItemMenu(PopupMenu1, grade(), QStringLiteral("OK1"), QStringLiteral("OK"));
    // Qt reports the main key as Key_Return and the keypad's as Key_Enter, so both are listed.
    OK1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    OK1->setShortcutContext(Qt::WidgetShortcut);
    Cancela1 = CriaItemMenu(PopupMenu1, this, QStringLiteral("Cancela1"), QStringLiteral("Cancela"),
                            QKeySequence(Qt::Key_Escape));
    ui::Connect(pesquisa, &QAction::triggered, this, [this] { clicaPesquisa(); });

    PopupMenu2 = CriaPopupMenu(caixa, QStringLiteral("PopupMenu2"), false);
    // Replaces the line edit's built-in editing menu with a signal, which opens PopupMenu2
    // instead.
    caixa->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(caixa, &QWidget::customContextMenuRequested, PopupMenu2,
            [caixa, this](const QPoint& pos) { PopupMenu2->popup(caixa->mapToGlobal(pos)); });
    QAction* item = CriaItemMenu(PopupMenu2, caixa, nomeItemCaixa, captionItemCaixa);
    item->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    item->setShortcutContext(Qt::WidgetShortcut);
    ui::Connect(item, &QAction::triggered, this, [this] {
        clicaPesquisa();
        // The search may have found a single row and closed the dialog through clicaOK, so the
        // focus moves only if the form is still visible.
        if (isVisible())
            grade()->setFocus(Qt::OtherFocusReason);
    });
    return pesquisa;
}

void PesquisaBase::ligaComandos() {
    grade()->SetReadOnly(true);
    grade()->SetRowSelect(true);
    ui::Connect(botaoOK(), &QToolButton::clicked, this, [this] { B_OKClick(); });
    ui::Connect(botaoCancela(), &QToolButton::clicked, this, [this] { B_CancelaClick(); });
    ui::Connect(grade(), &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    ui::Connect(OK1, &QAction::triggered, this, [this] { OK1Click(); });
    ui::Connect(Cancela1, &QAction::triggered, this, [this] { Cancela1Click(); });
    botaoTabela()->hide();
}

void PesquisaBase::B_OKClick() {
    done(ui::mrOk);
}

void PesquisaBase::B_CancelaClick() {
    done(ui::mrCancel);
}

// Goes through the button instead of calling B_OKClick, because QAbstractButton::click does
// nothing on a disabled button. The other double-click and menu handlers below do the same.
void PesquisaBase::DBGrid1DblClick() {
    botaoOK()->click();
}

void PesquisaBase::DBGrid3D1DblClick() {
    botaoOK()->click();
}

void PesquisaBase::OK1Click() {
    botaoOK()->click();
}

void PesquisaBase::Cancela1Click() {
    botaoCancela()->click();
}

// Column 3 reads Fields(2). The range is checked only when there is a row, so a wrong column
// number on a closed or empty query gives Null instead of an exception.
QVariant PesquisaBase::valorColuna(int coluna) const {
    if (!Query->Active() || Query->IsEmpty())
        return {};
    if (coluna < 1 || coluna > Query->FieldCount())
        throw core::Exception(QStringLiteral("A pesquisa não tem a coluna %1.").arg(coluna));
    return Query->Fields(coluna - 1).Value();
}

void PesquisaBase::Shown() {
    // Stays set through the column sizing and the base class's Shown, so that a clicaOK reached
    // from there queues its click instead of closing the form at once.
    m_mostrando = true;
    if (colunasPeloConteudo)
        ajustaColunas();
    BaseForm::Shown();
    m_mostrando = false;
}

void PesquisaBase::ajustaColunas() {
    // Each column as wide as the values the grid shows and its caption; none takes more than half
    // of the grid, so that the others stay in view.
    ui::DBGrid* grid = grade();
    grid->resizeColumnsToContents();
    // The floor of 240 applies to viewports narrower than 480: one of 400 gives a limit of 240,
    // one of 1000 gives 500.
    const int limite = std::max(grid->viewport()->width() / 2, 240);
    for (int c = 0; c < grid->ColumnCount(); ++c)
        if (grid->columnWidth(c) > limite)
            grid->setColumnWidth(c, limite);
}

void PesquisaBase::clicaOK() {
    if (m_mostrando)
        QMetaObject::invokeMethod(botaoOK(), &QToolButton::click, Qt::QueuedConnection);
    else
        botaoOK()->click();
}

// ------------------------------------------------------------------ PesquisaColunaBase

Comparacao PesquisaColunaBase::Predicado(const QString& operador, const QString& valor) {
    return PredicadoPesquisa(operador, valor);
}

void PesquisaColunaBase::montaSQL(const QString& cabecalho, const QString& sql, const QString& rodape,
                                  const QVariantMap& valores) {
    Query->Close();
    Query->SQL().Clear();
    Query->SQL().Add(cabecalho);
    Query->SQL().Add(sql);
    Query->SQL().Add(rodape);
    Query->SQL().Add(kClausulaWhere);
    Query->SQL().Add(kClausulaOrderBy);
    // Parameters are set after all lines are in place, since their names come from the caller's
    // SQL.
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        Query->ParamByName(it.key()).SetValue(it.value());
    // The kept names belong to the previous statement; left in place, they would pair the new
    // fields with old columns by position.
    m_colunasServidor.clear();
}

// The query must be open, as its fields fill the list. defaultField counts after `fora` is taken
// out: with fields A, B, C and A left out, 2 selects C.
void PesquisaColunaBase::preencheListas(int defaultField, int defaultOperator, const QStringList& fora) {
    QStringList nomes;
    for (int i = 0; i < Query->FieldCount(); ++i)
        if (!fora.contains(Query->Fields(i).FieldName(), Qt::CaseInsensitive))
            nomes.append(Query->Fields(i).FieldName());
    const Painel p = painel();
    p.colunas->clear();
    p.colunas->addItems(nomes);
    // A position outside the list, 0 included, becomes -1, which leaves the combo box without a
    // selection.
    const auto posicao = [](int n, const QComboBox* list) {
        return n >= 1 && n <= list->count() ? n - 1 : -1;
    };
    p.colunas->setCurrentIndex(posicao(defaultField, p.colunas));
    p.operadores->setCurrentIndex(posicao(defaultOperator, p.operadores));
}

QString PesquisaColunaBase::colunaSQL(const QString& fieldName) {
    // Costs one extra run on the server per statement. Rewriting the condition or the sort leaves
    // the result columns as they are, so the names stay valid until montaSQL clears them.
    if (m_colunasServidor.isEmpty())
        m_colunasServidor = NomesColunasServidor(*Query);
    return ColunaDoResultado(*Query, m_colunasServidor, fieldName);
}

void PesquisaColunaBase::escreveCondicao(const QStringList& extra) {
    const Painel p = painel();
    const QString campo = p.colunas->currentText();
    QString coluna = colunaSQL(campo);
    // Not null here: colunaSQL has already thrown for a name that is no field of the result.
    const db::Field* field = Query->FindField(campo);
    const Comparacao comparacao = PredicadoPesquisa(p.operadores->currentText(), p.texto->text());
    const bool like = comparacao.texto.startsWith(QStringLiteral("LIKE"));
    // An integer column "id" searched with "Contendo" and the upper-case option becomes
    // Upper(CAST("id" AS VARCHAR)) LIKE. With a plain operator and the identical option it keeps
    // its own type.
    const bool texto = ehTexto(field->DataType());
    QString valor = comparacao.valor;
    // The case functions and LIKE work on text: other columns are compared by their text.
    if (!texto && (like || !p.identico->isChecked()))
        coluna = QStringLiteral("CAST(%1 AS VARCHAR)").arg(coluna);
    // Column and value are folded the same way, the column by the server and the value here;
    // folding only one side would miss matches.
    if (p.maiuscula->isChecked()) {
        coluna = QStringLiteral("Upper(%1)").arg(coluna);
        valor = valor.toUpper();
    } else if (p.minuscula->isChecked()) {
        coluna = QStringLiteral("Lower(%1)").arg(coluna);
        valor = valor.toLower();
    }
    TrocaClausulaWhere(Query->SQL(),
                       QStringList{QStringLiteral("WHERE ") + coluna + QLatin1Char(' ') + comparacao.texto} +
                           extra);
    // Comes after the condition is written, because the lines montaSQL leaves do not name this
    // parameter themselves.
    Query->ParamByName(kParametroPesquisa).SetAsString(valor);
}

bool PesquisaColunaBase::umaLinha() const {
    if (!Query->Active())
        return false;
    // One loaded row proves nothing while more can be fetched, so another block is read before
    // deciding. One row with nothing left to fetch is true; no rows or two are false.
    if (Query->LoadedRowCount() < 2 && Query->CanFetchMore())
        Query->FetchMore();
    return Query->LoadedRowCount() == 1 && !Query->CanFetchMore();
}

void PesquisaColunaBase::DBGrid1TitleClick(int column) {
    if (column < 0 || column >= grade()->ColumnCount() || !Query->Active())
        return;
    ui::HourGlass wait;
    // Resolved before the statement is touched, so a refused column leaves the current sort in
    // place.
    const QString coluna = colunaSQL(grade()->Column(column).fieldName);
    CortaClausulaOrderBy(Query->SQL());
    // The marker is written back with the new sort because TrocaClausulaWhere throws without it.
    Query->SQL().Add(kClausulaOrderBy);
    Query->SQL().Add(QStringLiteral("ORDER BY ") + coluna);
    Query->Open();
}

// ------------------------------------------------------------------ PesquisaLocalizaBase

void PesquisaLocalizaBase::ligaLocaliza() {
    QLineEdit* texto = painel().texto;
    Pesquisar1 = criaMenus(QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"), texto,
                           QStringLiteral("Localizar1"), QStringLiteral("Localizar"));
    // criaMenus puts a single item into PopupMenu2, so the first action is the one it created for
    // the search box.
    Localizar1 = PopupMenu2->actions().value(0);
    ligaComandos();
    ui::Connect(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
    ui::Connect(texto, &QLineEdit::textChanged, this, [this] { Word_SearchChange(); });
}

void PesquisaLocalizaBase::Word_SearchChange() {
    B_Localiza->setEnabled(!painel().texto->text().isEmpty());
}

void PesquisaLocalizaBase::focaInicio() {
    if (Tag == 1) {
        QLineEdit* texto = painel().texto;
        texto->setFocus(Qt::OtherFocusReason);
        texto->selectAll();
    } else {
        grade()->setFocus(Qt::OtherFocusReason);
    }
}

void PesquisaLocalizaBase::abreComCondicao(const QStringList& extra) {
    escreveCondicao(extra);
    Query->Open();
    // An empty result does neither: the dialog stays open for another search.
    if (umaLinha())
        clicaOK();
    else if (!Query->IsEmpty())
        Query->First();
}

} // namespace xelpa
