/*
 * Builds a WHERE condition and a sort list in a dialog and turns them into one SQL text for a
 * browse query. Filtro loads the query's fields and parameters, then shows the dialog or goes
 * straight to passoOK. The operator buttons append fragments to MemoWhere, while the typed values
 * go into ValoresCriterio as named parameters. passoOK wraps SQL_MAINTABLE in an outer select,
 * tries it on Query1 and leaves the final text in ResultCommand. Filtro does not fill
 * SQL_MAINTABLE, CONDICAO_EXTRA, ValoresCriterio or the chosen sort list, so they must be set
 * before it runs.
 */
#include "framework/U_FiltroGlobal.h"

#include "framework/C_Global_Form.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include "ui_U_FiltroGlobal.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace xelpa {

namespace {

// The leading blank belongs to the suffix: entries read "DATA desc", and code that strips the
// suffix cuts exactly this many characters.
const QString kDesc = QStringLiteral(" desc");
// novoParametro reads what follows this prefix as a number to find the next free name.
const QString kPrefixo = QStringLiteral("FILTRO_");
const QString kDataInvalida = QStringLiteral("Data Inválida!\n\rEstilo válido : DD/MM/AAAA");
const QString kSelecioneCampo = QStringLiteral("Selecione um campo disponível!");

// The input box: one line of text under a prompt, OK and Cancel. Cancel gives the default back.
QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue) {
    QDialog box;
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&box);
    auto* label = new QLabel(prompt, &box);
    label->setObjectName(QStringLiteral("Prompt"));
    auto* edit = new QLineEdit(defaultValue, &box);
    edit->setObjectName(QStringLiteral("Edit"));
    auto* buttons = new QDialogButtonBox(&box);
    QPushButton* ok = buttons->addButton(ui::ButtonCaption(ui::mbOK), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
    QPushButton* cancel = buttons->addButton(ui::ButtonCaption(ui::mbCancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Cancel"));
    QObject::connect(ok, &QPushButton::clicked, &box, [&box] { box.done(ui::mrOk); });
    QObject::connect(cancel, &QPushButton::clicked, &box, [&box] { box.done(ui::mrCancel); });
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    box.resize(320, box.sizeHint().height());
    // The callers here pass an empty default, so for them Cancel and an OK on an empty line give
    // the same result.
    return ui::ShowModal(&box) == ui::mrOk ? edit->text() : defaultValue;
}

bool campoTexto(db::FieldType t) {
    return t == db::FieldType::String || t == db::FieldType::Memo;
}

bool campoData(db::FieldType t) {
    return t == db::FieldType::Date || t == db::FieldType::DateTime;
}

// Compares whole entries without regard to case, so "data" matches "DATA" but not "DATA desc";
// Filtro therefore asks for both spellings.
bool contemSemCaixa(const QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().compare(text, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// ------------------------------------------------------------------ comma text

QString ListaParaTextoVirgula(const QStringList& list) {
    // NOME, "DATA desc" and an empty entry become NOME,"DATA desc","" in the result.
    QStringList parts;
    for (const QString& s : list) {
        // An empty entry must be quoted, because a list holding one empty entry would otherwise
        // look like an empty list.
        bool quote = s.isEmpty();
        for (QChar c : s)
            if (c.unicode() <= ' ' || c == QLatin1Char(',') || c == QLatin1Char('"'))
                quote = true;
        if (quote) {
            QString q = s;
            // Inner quotes are doubled before the outer ones go on: a"b becomes "a""b".
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            parts.append(QLatin1Char('"') + q + QLatin1Char('"'));
        } else {
            parts.append(s);
        }
    }
    return parts.join(QLatin1Char(','));
}

QStringList TextoVirgulaParaLista(const QString& text) {
    QStringList out;
    int i = 0;
    const int n = int(text.size());
    auto skipBlanks = [&] {
        // Uses the same limit for blanks as the quoting test in ListaParaTextoVirgula, which lets
        // the text survive the round trip.
        while (i < n && text[i].unicode() <= ' ')
            ++i;
    };
    skipBlanks();
    // One pass takes one entry and at most one comma after it. A blank also ends an unquoted
    // entry, so A desc,B gives three entries: A, desc and B. A,,B gives an empty middle entry,
    // while a comma at the very end adds none.
    while (i < n) {
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    // A doubled quote stands for one quote inside the entry; a single one closes
                    // it. With no closing quote the entry runs to the end of the text.
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && text[i].unicode() > ' ' && text[i] != QLatin1Char(','))
                item += text[i++];
        }
        out.append(item);
        skipBlanks();
        if (i < n && text[i] == QLatin1Char(',')) {
            ++i;
            skipBlanks();
        }
    }
    return out;
}

QDate LeDataDigitada(const QString& text) {
    // Day and month may have one digit, but the year needs four, so 5/3/24 is refused.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    // The pattern checks the shape and QDate the calendar: 5/3/2024 gives 5 March 2024, while
    // 31/02/2024 matches the pattern yet comes back invalid.
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

// ------------------------------------------------------------------ the dialog

TF_FiltroGlobal::TF_FiltroGlobal(QWidget* parent)
    : OKCancelaForm(parent, QStringLiteral("F_FiltroGlobal")) {
    SetupClient(static_cast<Ui::TF_FiltroGlobal&>(*this));

    Query1 = new db::Query(this);
    Query1->setObjectName(QStringLiteral("Query1"));

    auto bind = [this](QToolButton* b, std::function<void()> h) {
        ui::Connect(b, &QToolButton::clicked, this, h);
    };
    bind(B_OK, [this] { B_OKClick(); });
    bind(B_Cancela, [this] { B_CancelaClick(); });
    bind(SpeedButton1, [this] { SpeedButton1Click(); });
    bind(SpeedButton2, [this] { SpeedButton2Click(); });
    // Expressao runs its input box first. When it returns empty, for lack of a field or a value,
    // acrescenta leaves the memo as it is.
    bind(SpeedButton3,
         [this] { acrescenta(Expressao(QStringLiteral("Valor igual a"), QStringLiteral("="))); });
    bind(SpeedButton6,
         [this] { acrescenta(Expressao(QStringLiteral("Diferente de"), QStringLiteral("<>"))); });
    bind(SpeedButton14, [this] { acrescenta(Expressao(QStringLiteral("Menor que"), QStringLiteral("<"))); });
    bind(SpeedButton16, [this] { acrescenta(Expressao(QStringLiteral("Maior que"), QStringLiteral(">"))); });
    bind(SpeedButton13,
         [this] { acrescenta(Expressao(QStringLiteral("Menor ou igual a"), QStringLiteral("<="))); });
    bind(SpeedButton15,
         [this] { acrescenta(Expressao(QStringLiteral("Maior ou igual a"), QStringLiteral(">="))); });
    // Connectors and brackets carry their own blanks, so they can be appended without looking at
    // how the memo ends.
    bind(SpeedButton9, [this] { acrescenta(QStringLiteral(" AND ")); });
    bind(SpeedButton8, [this] { acrescenta(QStringLiteral(" OR ")); });
    bind(SpeedButton4, [this] { acrescenta(QStringLiteral(" ( ")); });
    bind(SpeedButton5, [this] { acrescenta(QStringLiteral(" ) ")); });
    // The number chooses where the % goes: 1 after the value, 2 on both sides, 3 before it.
    bind(SpeedButton7, [this] { acrescenta(ExpressaoLike(1)); });
    bind(SpeedButton11, [this] { acrescenta(ExpressaoLike(2)); });
    bind(SpeedButton10, [this] { acrescenta(ExpressaoLike(3)); });
    bind(SpeedButton12, [this] { SpeedButton12Click(); });
    bind(B_adiciona, [this] { B_adicionaClick(); });
    bind(B_Remove, [this] { B_RemoveClick(); });
    ui::Connect(ListFieldOrder, &QListWidget::itemDoubleClicked, this, [this] { ListFieldOrderDblClick(); });
    ui::Connect(ListFieldOrderSelect, &QListWidget::itemDoubleClicked, this,
                [this] { ListFieldOrderSelectDblClick(); });
    ui::Connect(ListFieldWhere, &QListWidget::itemDoubleClicked, this, [this] { ListFieldWhereDblClick(); });
    resize(620, 380);
}

// The direction is part of the entry text, so SetOrdemTextoVirgula restores both the order of the
// fields and their descending marks.
QString TF_FiltroGlobal::OrdemTextoVirgula() const {
    QStringList items;
    for (int i = 0; i < ListFieldOrderSelect->count(); ++i)
        items.append(ListFieldOrderSelect->item(i)->text());
    return ListaParaTextoVirgula(items);
}

// Fills the chosen list alone. Call it before Filtro, which then leaves these fields out of the
// available list.
void TF_FiltroGlobal::SetOrdemTextoVirgula(const QString& text) {
    ListFieldOrderSelect->clear();
    ListFieldOrderSelect->addItems(TextoVirgulaParaLista(text));
}

QString TF_FiltroGlobal::Filtro(db::Query& MainTable, bool Oculto) {
    // The button handlers look up field types and parameter names through this pointer, so the
    // query must stay alive while the dialog is in use.
    m_table = &MainTable;
    // A snapshot of the query's own parameters, which passoOK binds again on Query1 because the
    // test text contains the base SQL.
    ParametersValues.clear();
    ParametersCount = MainTable.ParamCount();
    for (int i = 0; i < ParametersCount; ++i) {
        const db::Param& p = MainTable.GetParams()[i];
        ParametersValues.append({p.Value(), p.Name(), p.DataType()});
    }
    ListFieldWhere->clear();
    ListFieldOrder->clear();
    for (int i = 0; i < MainTable.FieldCount(); ++i) {
        const QString name = MainTable.Fields(i).FieldName();
        ListFieldWhere->addItem(name);
        // A field already chosen for sorting, ascending or descending, is not offered a second
        // time.
        if (!contemSemCaixa(ListFieldOrderSelect, name) &&
            !contemSemCaixa(ListFieldOrderSelect, name + kDesc))
            ListFieldOrder->addItem(name);
    }
    // Kept for SpeedButton2, which puts the criterion back as it was when Filtro started.
    m_strWhere = MemoWhere->toPlainText();
    if (Oculto) {
        // A failed test leaves through the abort, so the hidden run does not hand back SQL the
        // database refused.
        if (!passoOK())
            ui::Abort();
        return ResultCommand;
    }
    return ui::ShowModal(this) == ui::mrOk ? ResultCommand : MainTable.SQL().Text();
}

QString TF_FiltroGlobal::campoSelecionado() const {
    // A list can have a current item that is not selected, hence both checks.
    QListWidgetItem* item = ListFieldWhere->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void TF_FiltroGlobal::acrescenta(const QString& text) {
    // setPlainText resets the cursor and the undo history, which an empty fragment should not
    // cause.
    if (text.isEmpty())
        return;
    MemoWhere->setPlainText(MemoWhere->toPlainText() + text);
}

QString TF_FiltroGlobal::novoParametro(const QVariant& valor, db::ParamType tipo) {
    // Starts from the highest number in use instead of filling gaps: with FILTRO_1 and FILTRO_3
    // present the next name is FILTRO_4. A suffix that is not a number counts as 0.
    int n = 0;
    for (const ParametroFiltro& p : ValoresCriterio)
        if (p.Nome.startsWith(kPrefixo))
            n = std::max(n, p.Nome.mid(kPrefixo.size()).toInt());
    QString nome;
    // Also steps over names the browse query uses itself, since both sets are bound by name on the
    // same text.
    do {
        nome = kPrefixo + QString::number(++n);
    } while (m_table && m_table->GetParams().FindParam(nome));
    ValoresCriterio.append({valor, nome, tipo});
    return QLatin1Char(':') + nome;
}

QString TF_FiltroGlobal::valorFormatado(const QString& campo, const QString& valor,
                                        const QString& mensagemData) {
    db::Field* field = m_table ? m_table->FindField(campo) : nullptr;
    // A field the query does not know is treated as text.
    const db::FieldType tipo = field ? field->DataType() : db::FieldType::String;
    if (campoData(tipo)) {
        const QDate data = LeDataDigitada(valor);
        if (!data.isValid()) {
            ui::MessageDlg(mensagemData, ui::mtError, ui::mbOK);
            // Leaves before a parameter is registered or the caller appends its fragment, so the
            // memo keeps its text.
            ui::Abort();
        }
        return novoParametro(data, db::ParamType::Date);
    }
    // Texts and other kinds go as text; the server reads it as the column's type.
    return novoParametro(valor, db::ParamType::String);
}

QString TF_FiltroGlobal::Expressao(const QString& titulo, const QString& operador) {
    // The value is asked before the field is checked; ExpressaoLike and SpeedButton12Click check
    // the field first.
    const QString valor = InputBox(titulo, titulo, QString());
    const QString campo = campoSelecionado();
    if (campo.isEmpty()) {
        ui::MessageDlg(kSelecioneCampo, ui::mtError, ui::mbOK);
        return {};
    }
    if (valor.isEmpty())
        return {};
    // The leading blank separates the fragment from the text already in the memo. Operator < with
    // a first value gives the column, then < :FILTRO_1.
    return QLatin1Char(' ') + CampoSQL(campo) + QLatin1Char(' ') + operador.trimmed() + QLatin1Char(' ') +
           valorFormatado(campo, valor, kDataInvalida);
}

QString TF_FiltroGlobal::ExpressaoLike(int opcao) {
    const QString campo = campoSelecionado();
    if (campo.isEmpty())
        throw core::Exception(QStringLiteral("Nenhum campo foi selecionado !"));
    const QString titulo = opcao == 1   ? QStringLiteral("Iniciado por")
                           : opcao == 2 ? QStringLiteral("Contendo")
                                        : QStringLiteral("Finalizado por");
    const QString valor = InputBox(titulo, titulo, QString());
    if (valor.isEmpty())
        return {};
    // The % signs travel inside the parameter value, not in the SQL: " silva " with option 2 is
    // bound as %silva%.
    QString padrao = valor.trimmed();
    if (opcao == 1)
        padrao = padrao + QLatin1Char('%');
    else if (opcao == 2)
        padrao = QLatin1Char('%') + padrao + QLatin1Char('%');
    else
        padrao = QLatin1Char('%') + padrao;
    // A column that is not text is compared through its text.
    db::Field* field = m_table ? m_table->FindField(campo) : nullptr;
    const QString coluna = !field || campoTexto(field->DataType())
                               ? CampoSQL(campo)
                               : QStringLiteral("CAST(%1 AS VARCHAR)").arg(CampoSQL(campo));
    // Skips valorFormatado on purpose of type: a pattern is bound as text even for a date column,
    // whose side of the comparison is cast to text above.
    return QLatin1Char(' ') + coluna + QStringLiteral(" like ") +
           novoParametro(padrao, db::ParamType::String);
}

void TF_FiltroGlobal::SpeedButton12Click() {
    const QString campo = campoSelecionado();
    if (campo.isEmpty()) {
        ui::MessageDlg(kSelecioneCampo, ui::mtError, ui::mbOK);
        return;
    }
    const QString inicial =
        InputBox(QStringLiteral("Valor Inicial"), QStringLiteral("Valor Inicial"), QString());
    const QString final_ = InputBox(QStringLiteral("Valor Final"), QStringLiteral("Valor Final"), QString());
    // Both bounds are converted before the memo changes, so an unreadable date adds nothing to it.
    // If the second one aborts, the first bound's parameter stays in ValoresCriterio until passoOK
    // drops it as unreferenced.
    const QString de = valorFormatado(campo, inicial, kDataInvalida);
    const QString ate = valorFormatado(campo, final_, kDataInvalida);
    acrescenta(QLatin1Char(' ') + CampoSQL(campo) + QStringLiteral(" BETWEEN ") + de +
               QStringLiteral(" AND ") + ate);
}

void TF_FiltroGlobal::SpeedButton1Click() {
    // Clears the text but not ValoresCriterio, so a later restore still finds the values its
    // parameter names refer to.
    MemoWhere->clear();
}

void TF_FiltroGlobal::SpeedButton2Click() {
    MemoWhere->setPlainText(m_strWhere);
}

void TF_FiltroGlobal::B_adicionaClick() {
    QListWidgetItem* item = ListFieldOrder->currentItem();
    if (!item || !item->isSelected())
        return;
    // The name is copied before the item is deleted; takeItem passes ownership to the caller,
    // which is why the delete is needed.
    const QString name = item->text();
    delete ListFieldOrder->takeItem(ListFieldOrder->row(item));
    // New entries go to the end, and ordem reads from the top, so the order of adding is the sort
    // priority.
    ListFieldOrderSelect->addItem(ckDesc->isChecked() ? name + kDesc : name);
}

void TF_FiltroGlobal::B_RemoveClick() {
    QListWidgetItem* item = ListFieldOrderSelect->currentItem();
    if (!item || !item->isSelected())
        return;
    QString name = item->text();
    delete ListFieldOrderSelect->takeItem(ListFieldOrderSelect->row(item));
    // The available list holds plain field names, so the direction is cut off before the field
    // goes back.
    if (name.endsWith(kDesc))
        name.chop(kDesc.size());
    ListFieldOrder->addItem(name);
}

void TF_FiltroGlobal::ListFieldOrderDblClick() {
    B_adicionaClick();
}

void TF_FiltroGlobal::ListFieldOrderSelectDblClick() {
    B_RemoveClick();
}

QString TF_FiltroGlobal::condicao() const {
    const QString m = MemoWhere->toPlainText().trimmed();
    const QString extra = CONDICAO_EXTRA.trimmed();
    // The brackets keep an OR in the user's text from reaching past the extra condition: A OR B
    // with extra C gives (A OR B) AND (C).
    if (!extra.isEmpty() && !m.isEmpty())
        return QStringLiteral("(") + m + QStringLiteral(") AND (") + CONDICAO_EXTRA + QStringLiteral(")");
    if (!m.isEmpty())
        return QStringLiteral("(") + m + QStringLiteral(")");
    if (!extra.isEmpty())
        return QStringLiteral("(") + CONDICAO_EXTRA + QStringLiteral(")");
    return {};
}

QString TF_FiltroGlobal::ordem() const {
    QStringList parts;
    for (int i = 0; i < ListFieldOrderSelect->count(); ++i) {
        QString entry = ListFieldOrderSelect->item(i)->text().trimmed();
        if (entry.isEmpty())
            continue;
        const bool desc = entry.endsWith(kDesc, Qt::CaseInsensitive);
        // The direction is taken off first because CampoSQL gets the field name alone, then added
        // again behind its result.
        if (desc)
            entry = entry.left(entry.size() - kDesc.size()).trimmed();
        parts.append(CampoSQL(entry) + (desc ? kDesc : QString()));
    }
    return parts.join(QLatin1Char(','));
}

bool TF_FiltroGlobal::passoOK() {
    const QString c = condicao();
    const QString o = ordem();
    // With the base SQL as an inner select, the condition and the sort apply to its result
    // columns, whatever clauses it has inside.
    const QString base = QStringLiteral("SELECT * FROM ( ") + SQL_MAINTABLE + QStringLiteral(") X");
    // The SQL comment also acts as the blank between the preceding text and order by.
    const QString order = o.isEmpty() ? QString() : QStringLiteral("/* Clausula ORDER BY */ order by ") + o;
    // Set before the test, so its content counts only when passoOK returns true.
    ResultCommand = base + (c.isEmpty() ? QString() : QStringLiteral(" where ") + c) + order;

    // The false condition makes the server check the text without returning rows. condicao
    // brackets its parts, so (A OR B) and 1 = 0 stays false as a whole.
    const QString test = base +
                         (c.isEmpty() ? QStringLiteral(" where 1 = 0")
                                      : QStringLiteral(" where ") + c + QStringLiteral(" and 1 = 0")) +
                         order;
    Query1->Close();
    Query1->SQL().Clear();
    Query1->SQL().Add(test);
    auto bindAll = [this](const QVector<ParametroFiltro>& list) {
        for (const ParametroFiltro& p : list) {
            if (db::Param* q = Query1->GetParams().FindParam(p.Nome)) {
                q->SetValue(p.Valor);
                // An Unknown type is not passed on, leaving the parameter's type as it stands
                // after SetValue.
                if (p.Tipo != db::ParamType::Unknown)
                    q->SetDataType(p.Tipo);
            }
        }
    };
    bindAll(ParametersValues);
    // Bound second, so on an equal name the criterion's value wins over the query's.
    bindAll(ValoresCriterio);
    try {
        Query1->Open();
        Query1->Close();
    } catch (const db::DatabaseError& e) {
        // Database errors end here with a message and false; other exceptions go on to the caller.
        Query1->Close();
        ui::MessageDlg(
            QStringLiteral("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r") +
                e.Message(),
            ui::mtError, ui::mbOK);
        return false;
    }
    // Only the values the criterion still refers to go back.
    QVector<ParametroFiltro> usados;
    for (const ParametroFiltro& p : ValoresCriterio)
        if (Query1->GetParams().FindParam(p.Nome))
            usados.append(p);
    ValoresCriterio = usados;
    return true;
}

void TF_FiltroGlobal::B_OKClick() {
    if (!passoOK())
        ui::Abort();
    done(ui::mrOk);
}

void TF_FiltroGlobal::B_CancelaClick() {
    done(ui::mrCancel);
}

} // namespace xelpa
