/*
 * Lets the user edit a grid of criteria, one condition per row, and rebuilds the WHERE part of a
 * query from it. The rows live in Q_Criterio, a query without a table behind it. After the dialog
 * closes with OK, Filtro cuts the old condition out at the marker lines, turns the rows into SQL
 * with operadorSQL and literal, and opens the result on QryTeste. If that succeeds, it changes and
 * reopens the caller's query and sets OK. Values typed by the user wait in m_criterio and the
 * query's own in ParametersValues; both are emptied when Filtro ends.
 */
#include "framework/U_FiltroGlobal2.h"

#include "framework/C_Global_Form.h"
#include "framework/U_FiltroGlobal.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include "ui_U_FiltroGlobal2.h"

#include <QEvent>
#include <QHash>
#include <QSet>
#include <QToolButton>
#include <algorithm>

namespace xelpa {

namespace {

// Filtro writes this line ahead of its conditions and looks for it on the next run, so changing
// the text would stop it from recognising conditions written earlier.
const QString kMarcaWhere = QStringLiteral("/* Clausula WHERE */");
const QString kMarcaOrder = QStringLiteral("/* Clausula ORDER BY */");
const QString kPrefixo = QStringLiteral("FILTRO_");

int ultimaLinhaCom(const QStringList& lines, const QString& marker) {
    // Searches from the end, so with several marked lines the last one counts.
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines[i].contains(marker))
            return i;
    return -1;
}

QString operadorSQL(const QString& op) {
    // The three text searches share LIKE; Filtro tells them apart by where it puts the %. An
    // operator not listed gives an empty string.
    static const QHash<QString, QString> map = {
        {QStringLiteral("ENTRE"), QStringLiteral("BETWEEN")},
        {QStringLiteral("INICIADO"), QStringLiteral("LIKE")},
        {QStringLiteral("FINALIZADO"), QStringLiteral("LIKE")},
        {QStringLiteral("CONTENDO"), QStringLiteral("LIKE")},
        {QStringLiteral("IGUAL"), QStringLiteral("=")},
        {QStringLiteral("MAIOR"), QStringLiteral(">")},
        {QStringLiteral("MAIOR IGUAL"), QStringLiteral(">=")},
        {QStringLiteral("MENOR"), QStringLiteral("<")},
        {QStringLiteral("MENOR IGUAL"), QStringLiteral("<=")},
        {QStringLiteral("DIFERENTE"), QStringLiteral("<>")},
        {QStringLiteral("NULO"), QStringLiteral("IS NULL")},
        {QStringLiteral("DENTRO"), QStringLiteral("IN")},
    };
    return map.value(op);
}

// Trimmed, so a value of blanks counts as empty and padding does not disturb the comparisons with
// operator names.
QString texto(db::Query& q, const char* field) {
    return q.FieldByName(QLatin1String(field)).AsString().trimmed();
}

} // namespace

void PreparaConsultaCriterios(db::Query& query, db::UpdateSql& update) {
    // The select supplies column names and widths but no rows, because its condition is false.
    // VALOR1 and VALOR2 hold up to 40 characters, which also limits a DENTRO list.
    query.SQL().Clear();
    query.SQL().Add(
        QStringLiteral("SELECT CAST(' ' AS VARCHAR(2)) CONECTOR, CAST(' ' AS VARCHAR(30)) CAMPO,"));
    query.SQL().Add(
        QStringLiteral("       CAST(' ' AS VARCHAR(15)) OPERADOR, CAST(' ' AS VARCHAR(40)) VALOR1,"));
    query.SQL().Add(QStringLiteral("       CAST(' ' AS VARCHAR(40)) VALOR2"));
    query.SQL().Add(QStringLiteral("  FROM DUAL"));
    query.SQL().Add(QStringLiteral(" WHERE 1 = 0"));
    // There is no table to write to, so the three statements consist of an SQL comment and just
    // let the rows be edited.
    update.ModifySQL.SetText(QStringLiteral("/* inserido para permitir alterar */"));
    update.InsertSQL.SetText(QStringLiteral("/* inserido para permitir inserir */"));
    update.DeleteSQL.SetText(QStringLiteral("/* inserido para permitir excluir */"));
    // Cached updates keep the posted rows inside the query, where Filtro and CopiaCriterios read
    // them.
    query.SetCachedUpdates(true);
    query.SetUpdateObject(&update);
}

void CopiaCriterios(db::Query& from, db::Query& to) {
    // Reopening empties the target, whose select returns no rows when PreparaConsultaCriterios has
    // set it up. An inactive source therefore leaves it open and empty.
    to.Close();
    to.Open();
    if (!from.Active())
        return;
    // Settles a row still being edited before the cursor moves.
    from.CheckBrowseMode();
    from.First();
    while (!from.Eof()) {
        to.Append();
        // Copies by position, not by name, up to the shorter field list, so both queries need the
        // same column order.
        for (int i = 0; i < from.FieldCount() && i < to.FieldCount(); ++i)
            to.Fields(i).SetValue(from.Fields(i).Value());
        to.Post();
        from.Next();
    }
}

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget* parent)
    : OKCancelaForm(parent, QStringLiteral("F_FiltroGlobal2")) {
    SetupClient(static_cast<Ui::TF_FiltroGlobal2&>(*this));

    Q_Criterio = new db::Query(this);
    Q_Criterio->setObjectName(QStringLiteral("Q_Criterio"));
    Upd_Criterio = new db::UpdateSql(this);
    Upd_Criterio->setObjectName(QStringLiteral("Upd_Criterio"));
    PreparaConsultaCriterios(*Q_Criterio, *Upd_Criterio);
    DS_Criterio = new db::DataSource(this, Q_Criterio);
    DS_Criterio->setObjectName(QStringLiteral("DS_Criterio"));
    QryTeste = new db::Query(this);
    QryTeste->setObjectName(QStringLiteral("QryTeste"));
    ui::BindDataControls(this);

    // The grid just displays and selects rows; values are entered through the combo boxes and
    // edits bound to the current row.
    DBCtrlGrid1->SetReadOnly(true);
    DBCtrlGrid1->SetRowSelect(true);
    DBCtrlGrid1->AddColumn({.fieldName = QStringLiteral("CONECTOR"), .caption = QString(), .width = 40});
    DBCtrlGrid1->AddColumn(
        {.fieldName = QStringLiteral("CAMPO"), .caption = QStringLiteral("Campo"), .width = 160});
    DBCtrlGrid1->AddColumn(
        {.fieldName = QStringLiteral("OPERADOR"), .caption = QStringLiteral("Operador"), .width = 110});
    DBCtrlGrid1->AddColumn(
        {.fieldName = QStringLiteral("VALOR1"), .caption = QStringLiteral("Valor"), .width = 150});
    DBCtrlGrid1->AddColumn({.fieldName = QStringLiteral("VALOR2"), .caption = QString(), .width = 150});
    // A new row starts with IGUAL, which takes one value, so the second edit begins locked.
    habilitaValor(DBEdit2, false);

    Q_Criterio->AfterInsert += [this](db::DataSet&) {
        Q_CriterioAfterInsert();
    };
    ui::Connect(B_OK, &QToolButton::clicked, this, [this] { B_OK1Click(); });
    ui::Connect(B_Cancela, &QToolButton::clicked, this, [this] { B_Cancela1Click(); });
    ui::Connect(DBNavigator1_Insert, &QToolButton::clicked, this, [this] {
        // Inserting needs an open query, and the user may press the button before anything has
        // opened it.
        if (!Q_Criterio->Active())
            Q_Criterio->Open();
        Q_Criterio->Insert();
    });
    ui::Connect(DBNavigator1_Delete, &QToolButton::clicked, this, [this] {
        if (Q_Criterio->Active() && !Q_Criterio->IsEmpty())
            Q_Criterio->Delete();
    });
    // activated comes from a choice by the user, not from changes made by code, so moving to
    // another row does not clear its values.
    ui::Connect(DBComboBox2, qOverload<int>(&QComboBox::activated), this, [this] { DBComboBox2Change(); });
    DBEdit1->installEventFilter(this);
    DBEdit2->installEventFilter(this);
    resize(640, 380);
}

// The filter sees the event before the edit does, so read-only state and cursor already fit the
// row's operator when the event is passed on. DBEdit2 also reacts to focus, which covers reaching
// it with the keyboard.
bool TF_FiltroGlobal2::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (watched == DBEdit1 && t == QEvent::MouseButtonPress)
        ui::Run([this] { DBEdit1Click(); });
    else if (watched == DBEdit2 &&
             (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick || t == QEvent::FocusIn))
        ui::Run([this] { DBEdit2Click(); });
    return QDialog::eventFilter(watched, event);
}

QString TF_FiltroGlobal2::operadorAtual() const {
    // Without a row the result is empty, which leaves DBEdit1 editable and DBEdit2 locked in the
    // click handlers.
    return Q_Criterio->Active() && !Q_Criterio->IsEmpty() ? texto(*Q_Criterio, "OPERADOR") : QString();
}

void TF_FiltroGlobal2::habilitaValor(ui::DBEdit* edit, bool editable) {
    // Read-only instead of disabled: a disabled widget would get no mouse events, and the click
    // that rechecks the operator would be lost.
    edit->SetReadOnly(!editable);
    edit->setCursor(editable ? Qt::IBeamCursor : Qt::ForbiddenCursor);
}

void TF_FiltroGlobal2::Q_CriterioAfterInsert() {
    Q_Criterio->FieldByName(QStringLiteral("CONECTOR")).SetAsString(QStringLiteral("E"));
    Q_Criterio->FieldByName(QStringLiteral("OPERADOR")).SetAsString(QStringLiteral("IGUAL"));
    // The field is filled in just when blank; CampoDefault is the first field of the query given
    // to Filtro.
    if (Q_Criterio->FieldByName(QStringLiteral("CAMPO")).AsString().trimmed().isEmpty())
        Q_Criterio->FieldByName(QStringLiteral("CAMPO")).SetAsString(CampoDefault);
}

void TF_FiltroGlobal2::DBComboBox2Change() {
    const QString op = operadorAtual();
    // ENTRE is the one operator that uses both values, so nothing is cleared for it. Other
    // operators lose VALOR2, and NULO loses VALOR1 as well.
    if (op == QStringLiteral("ENTRE") || !Q_Criterio->Active() || Q_Criterio->IsEmpty())
        return;
    // A row in browse state must be put in edit state before its fields are written; one being
    // inserted or edited already is.
    if (Q_Criterio->State() == db::DataSetState::Browse)
        Q_Criterio->Edit();
    if (op == QStringLiteral("NULO"))
        Q_Criterio->FieldByName(QStringLiteral("VALOR1")).Clear();
    Q_Criterio->FieldByName(QStringLiteral("VALOR2")).Clear();
}

void TF_FiltroGlobal2::DBEdit1Click() {
    habilitaValor(DBEdit1, operadorAtual() != QStringLiteral("NULO"));
}

void TF_FiltroGlobal2::DBEdit2Click() {
    habilitaValor(DBEdit2, operadorAtual() == QStringLiteral("ENTRE"));
}

void TF_FiltroGlobal2::B_OK1Click() {
    // Just closes the dialog. The SQL is built and tested in Filtro after ShowModal returns, so a
    // criterion error appears once the window is gone.
    done(ui::mrOk);
}

void TF_FiltroGlobal2::B_Cancela1Click() {
    done(ui::mrCancel);
}

QString TF_FiltroGlobal2::literal(db::Query& table, const QString& campo, const QString& valor) {
    db::Field* field = table.FindField(campo);
    // A field the query does not know is treated as text, and numbers are also bound as text;
    // dates alone are converted.
    const db::FieldType tipo = field ? field->DataType() : db::FieldType::String;
    QVariant v = valor;
    db::ParamType pt = db::ParamType::String;
    if (tipo == db::FieldType::Date || tipo == db::FieldType::DateTime) {
        const QDate data = LeDataDigitada(valor);
        if (!data.isValid()) {
            ui::MessageDlg(QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA"), ui::mtError,
                           ui::mbOK);
            // The abort leaves Filtro as well, before the caller's query has been touched.
            ui::Abort();
        }
        v = data;
        pt = db::ParamType::Date;
    }
    // Collects the names taken by the query and by earlier rows, in upper case to match the
    // prefix. With FILTRO_1 in the query and FILTRO_2 from a row, the next is FILTRO_3.
    QSet<QString> usados;
    for (const Valor& p : ParametersValues)
        usados.insert(p.nome.toUpper());
    for (const Valor& p : m_criterio)
        usados.insert(p.nome.toUpper());
    int n = 0;
    QString nome;
    do {
        nome = kPrefixo + QString::number(++n);
    } while (usados.contains(nome));
    m_criterio.append({nome, v, int(pt)});
    return QLatin1Char(':') + nome;
}

void TF_FiltroGlobal2::aplicaValores(db::Query& q, const QVector<Valor>& base) {
    // The two lists do not compete for a name, since literal avoids those in ParametersValues.
    // Names absent from this query's text are skipped.
    for (const QVector<Valor>* list : std::initializer_list<const QVector<Valor>*>{&base, &m_criterio}) {
        for (const Valor& p : *list) {
            if (db::Param* param = q.GetParams().FindParam(p.nome)) {
                param->SetValue(p.valor);
                param->SetDataType(db::ParamType(p.tipo));
            }
        }
    }
}

void TF_FiltroGlobal2::Filtro(db::Query& MTable) {
    QStringList campos;
    for (int i = 0; i < MTable.FieldCount(); ++i)
        campos.append(MTable.Fields(i).FieldName());
    DBComboBox1->SetItems(campos);
    // value(0) gives an empty string when the query has no fields.
    CampoDefault = campos.value(0);
    // The destructor empties both lists on each way out, including Cancel, a failed test and an
    // abort thrown by literal.
    struct Limpa {
        TF_FiltroGlobal2* self;
        ~Limpa() {
            self->ParametersValues.clear();
            self->m_criterio.clear();
        }
    } limpa{this};
    ParametersValues.clear();
    m_criterio.clear();
    // Taken before the SQL text changes, so the values can be bound again by name on the new text.
    for (int i = 0; i < MTable.ParamCount(); ++i) {
        const db::Param& p = MTable.GetParams()[i];
        ParametersValues.append({p.Name(), p.Value(), int(p.DataType())});
    }

    // A working copy of the lines; the query keeps its own text until the test has passed.
    QStringList s = MTable.SQL().Lines();
    // The query is not closed at the end of Filtro, so rows from an earlier run are still there to
    // edit.
    if (!Q_Criterio->Active())
        Q_Criterio->Open();
    Q_Criterio->First();
    OK = false;
    if (ui::ShowModal(this) != ui::mrOk)
        return;

    const int w = ultimaLinhaCom(s, kMarcaWhere);
    const int o = ultimaLinhaCom(s, kMarcaOrder);
    QStringList tail;
    if (o > 0) {
        tail = s.mid(o);
        s = s.mid(0, o);
    }
    // A WHERE marker behind the ORDER BY marker is already in tail and is left alone.
    if (w > 0 && w < s.size())
        s = s.mid(0, w);
    // The names the rest of the text uses stay reserved for its own parameters.
    QryTeste->Close();
    QryTeste->SQL().SetText((s + tail).join(QLatin1Char('\n')));
    // Parameters used just by the removed condition go, which frees names such as FILTRO_1 for the
    // new rows.
    ParametersValues.erase(
        std::remove_if(ParametersValues.begin(), ParametersValues.end(),
                       [this](const Valor& p) { return !QryTeste->GetParams().FindParam(p.nome); }),
        ParametersValues.end());
    // Parameters found in the text but not in the snapshot are added without a value, so that
    // literal does not hand out their names.
    for (int i = 0; i < QryTeste->ParamCount(); ++i) {
        const QString name = QryTeste->GetParams()[i].Name();
        if (std::none_of(ParametersValues.begin(), ParametersValues.end(),
                         [&](const Valor& p) { return p.nome.compare(name, Qt::CaseInsensitive) == 0; }))
            ParametersValues.append({name, QVariant(), int(db::ParamType::Unknown)});
    }

    Q_Criterio->CheckBrowseMode();
    Q_Criterio->First();
    int linhas = 0;
    while (!Q_Criterio->Eof()) {
        const QString conector = texto(*Q_Criterio, "CONECTOR");
        const QString campo = texto(*Q_Criterio, "CAMPO");
        const QString op = texto(*Q_Criterio, "OPERADOR");
        const QString sqlOp = operadorSQL(op);
        const QString valor1 = texto(*Q_Criterio, "VALOR1");
        QString valor;
        // IS NULL takes no operand, so no parameter is created and the values in the row are
        // ignored.
        if (op == QStringLiteral("NULO")) {
            valor.clear();
        } else if (op == QStringLiteral("DENTRO")) {
            QStringList itens;
            // Each list item gets its own parameter: 1, 2,3 becomes (:FILTRO_1, :FILTRO_2,
            // :FILTRO_3).
            for (const QString& item : valor1.split(QLatin1Char(',')))
                itens.append(literal(MTable, campo, item.trimmed()));
            valor = QStringLiteral("(") + itens.join(QStringLiteral(", ")) + QStringLiteral(")");
        } else {
            // The % signs become part of the bound value: CONTENDO with ana binds %ana%.
            QString v = valor1;
            if (op == QStringLiteral("INICIADO"))
                v = v + QLatin1Char('%');
            else if (op == QStringLiteral("FINALIZADO"))
                v = QLatin1Char('%') + v;
            else if (op == QStringLiteral("CONTENDO"))
                v = QLatin1Char('%') + v + QLatin1Char('%');
            valor = literal(MTable, campo, v);
            // The second bound is registered after the first, giving BETWEEN :FILTRO_1 AND
            // :FILTRO_2 on a first row.
            if (op == QStringLiteral("ENTRE"))
                valor += QStringLiteral(" AND ") + literal(MTable, campo, texto(*Q_Criterio, "VALOR2"));
        }
        QString coluna = CampoSQL(campo);
        db::Field* field = MTable.FindField(campo);
        // LIKE compares text, so a known column of another kind is cast first.
        if (sqlOp == QStringLiteral("LIKE") && field && field->DataType() != db::FieldType::String &&
            field->DataType() != db::FieldType::Memo)
            coluna = QStringLiteral("CAST(%1 AS VARCHAR)").arg(coluna);
        // The first row follows WHERE directly, so its connector is ignored. Rows are joined
        // without brackets and SQL binds AND tighter than OR: A, OU B, E C reads as A OR (B AND
        // C).
        const QString sqlConector = linhas == 0                        ? QString()
                                    : conector == QStringLiteral("OU") ? QStringLiteral("OR")
                                    : conector == QStringLiteral("E")  ? QStringLiteral("AND")
                                                                       : QString();
        // Marker and WHERE are written with the first row, so an empty grid removes the filter
        // altogether.
        if (linhas == 0) {
            s.append(kMarcaWhere);
            s.append(QStringLiteral("WHERE "));
        }
        s.append(sqlConector + QStringLiteral("  ") + coluna + QLatin1Char(' ') + sqlOp + QLatin1Char(' ') +
                 valor);
        ++linhas;
        Q_Criterio->Next();
    }

    bool passou = true;
    QryTeste->Close();
    // The test text stops before tail, because a condition cannot follow ORDER BY. The last line
    // continues the rows with AND, or opens a WHERE when there are none.
    QryTeste->SQL().SetText(
        (s + QStringList{linhas > 0 ? QStringLiteral("AND 1 = 0") : QStringLiteral("WHERE 1 = 0")})
            .join(QLatin1Char('\n')));
    aplicaValores(*QryTeste, ParametersValues);
    try {
        QryTeste->Open();
    } catch (const core::EAbort&) {
        // Passed on ahead of the general handler, so a silent abort is not reported as a criterion
        // error.
        throw;
    } catch (const std::exception&) {
        passou = false;
    }
    QryTeste->Close();
    if (!passou) {
        ui::MessageDlg(QStringLiteral("Erro no Critério de Seleção!"), ui::mtError, ui::mbOK);
        // The caller's query still has its old text and parameters here, and OK remains false.
        return;
    }
    MTable.Close();
    // The text goes in before the values, because aplicaValores looks the parameters up in the new
    // text; both must precede Open.
    MTable.SQL().SetText((s + tail).join(QLatin1Char('\n')));
    aplicaValores(MTable, ParametersValues);
    MTable.Open();
    // Set last, so an exception from Open leaves it false.
    OK = true;
}

} // namespace xelpa
