// Control helpers: enabling and the editing look of each control kind, tool bar order, focus,
// grid export and the workstation name.
#include "framework/U_XELPA_Controles.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/EditLook.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/TNumEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace xelpa;

namespace {

// A screen's own edit class derived from the data-aware edit.
class SubDBEdit : public ui::DBEdit {
    Q_OBJECT
public:
    using ui::DBEdit::DBEdit;
};

// The mask is the only thing that sets this apart from a plain QLineEdit, as the class is the
// same. The tables below still expect a different outcome for it, so the helpers have to look at
// the mask as well as the class.
QLineEdit* maskEdit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setInputMask(QStringLiteral("99/99/9999"));
    return e;
}

// Has the same signature as Factory, so the tables can name it directly beside make<T>(). It fills
// in three items so that the group has radio buttons to work on.
ui::DBRadioGroup* radioGroup(QWidget* parent) {
    auto* g = new ui::DBRadioGroup(parent);
    g->SetItems({QStringLiteral("Sim"), QStringLiteral("Não"), QStringLiteral("Talvez")});
    return g;
}

// Read-only state of any field kind used here; nullopt for widgets without one.
std::optional<bool> readOnly(const QWidget* w) {
    // qobject_cast also accepts derived classes, so one branch serves a kind together with its
    // subclasses.
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->isReadOnly();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(w))
        return m->isReadOnly();
    // QDateEdit holds its read-only state in its base class QAbstractSpinBox, so it is caught
    // here.
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return s->isReadOnly();
    if (auto* c = qobject_cast<const ui::DBComboBox*>(w))
        return c->ReadOnly();
    if (auto* l = qobject_cast<const ui::DBLookupComboBox*>(w))
        return l->ReadOnly();
    if (auto* r = qobject_cast<const ui::DBRadioGroup*>(w))
        return r->ReadOnly();
    if (auto* c = qobject_cast<const ui::DBCheckBox*>(w))
        return c->ReadOnly();
    // The HabilitaEdicaoControle table dereferences the result without checking it. A kind added
    // there needs a branch above, or the test reads an empty optional.
    return std::nullopt;
}

// Tests the TabFocus bit alone: StrongFocus contains it and gives true, while ClickFocus and
// NoFocus give false.
bool inTabOrder(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) != 0;
}

using Factory = std::function<QWidget*(QWidget*)>;
// Builds a factory for any widget class that can be constructed from a parent pointer. The parent
// owns the new widget, so callers must not delete it.
template <typename T> Factory make() {
    return [](QWidget* p) {
        return new T(p);
    };
}

// ---------------------------------------------------------------- HabilitaControles

TEST(HabilitaControles, SwitchesEachKindByItsRule) {
    // ReadOnly means the widget stays enabled and only its read-only flag follows the switch.
    // Enabled means isEnabled() follows and the flag stays off. Unchanged means neither moves.
    enum Effect { ReadOnly, Enabled, Unchanged };
    struct Case {
        const char* kind;
        Factory create;
        Effect effect;
    };
    // Near relatives can differ: DBLookupComboBox is switched while DBComboBox is not, and a
    // masked line edit is disabled while an unmasked one turns read-only. The DBEdit subclass
    // follows its base here, unlike in the HabilitaEdicaoControle table.
    const Case cases[] = {
        {"QLineEdit", make<QLineEdit>(), ReadOnly},
        {"DBEdit", make<ui::DBEdit>(), ReadOnly},
        {"DBEdit subclass", make<SubDBEdit>(), ReadOnly},
        {"mask edit", maskEdit, Enabled},
        {"TNumEdit", make<ui::TNumEdit>(), Enabled},
        {"QPlainTextEdit", make<QPlainTextEdit>(), Enabled},
        {"DBMemo", make<ui::DBMemo>(), Enabled},
        {"QPushButton", make<QPushButton>(), Enabled},
        {"QToolButton", make<QToolButton>(), Enabled},
        {"QCheckBox", make<QCheckBox>(), Enabled},
        {"DBCheckBox", make<ui::DBCheckBox>(), Enabled},
        {"DBRadioGroup", radioGroup, Enabled},
        {"QDateEdit", make<QDateEdit>(), Enabled},
        {"DBDateEdit", make<ui::DBDateEdit>(), Enabled},
        {"DBGrid", make<ui::DBGrid>(), Enabled},
        {"DBLookupComboBox", make<ui::DBLookupComboBox>(), Enabled},
        {"DBComboBox", make<ui::DBComboBox>(), Unchanged},
        {"QComboBox", make<QComboBox>(), Unchanged},
        {"QRadioButton", make<QRadioButton>(), Unchanged},
        {"QLabel", make<QLabel>(), Unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QWidget form;
        auto* panel = new QFrame(&form); // nested: reached through the recursion
        new QLabel(QStringLiteral("x"), panel);
        QWidget* w = c.create(panel);
        // Taken before the first call, so that the return to the enabled state can be compared
        // with how the widget started. Kinds without a read-only state give nullopt and skip those
        // checks.
        const std::optional<bool> roBefore = readOnly(w);

        HabilitaControles(&form, false);
        // isEnabled() is also false when an ancestor is disabled, so this check tells the kinds
        // apart only because the form and the panel stay enabled.
        EXPECT_EQ(w->isEnabled(), c.effect != Enabled);
        if (roBefore) {
            EXPECT_EQ(*readOnly(w), c.effect == ReadOnly);
        }
        EXPECT_TRUE(panel->isEnabled()); // a plain container is not switched itself

        // Switching on has to undo both possible effects: the widget is enabled again and its
        // read-only flag is back at its first value.
        HabilitaControles(&form, true);
        EXPECT_TRUE(w->isEnabled());
        if (roBefore) {
            EXPECT_EQ(*readOnly(w), *roBefore);
        }
    }
}

// QDateEdit creates a QLineEdit child of its own, which a recursive walk over child widgets would
// meet like any other line edit.
TEST(HabilitaControles, LeavesTheInnerWidgetsOfAControlAlone) {
    QWidget form;
    auto* date = new QDateEdit(&form);
    auto* grid = new ui::DBGrid(&form);
    HabilitaControles(&form, false);
    HabilitaControles(&form, true);
    // The date edit's own line edit is part of it, not a field to make read-only.
    for (QLineEdit* inner : date->findChildren<QLineEdit*>())
        EXPECT_FALSE(inner->isReadOnly());
    EXPECT_TRUE(grid->isEnabled());
}

// ---------------------------------------------------------------- HabilitaEdicaoControle

TEST(HabilitaEdicaoControle, ActsOnTheFieldClassesOnly) {
    struct Case {
        const char* kind;
        Factory create;
        bool acts;
        bool memo; // stays in the tab order when read-only
    };
    // The match is narrower than in HabilitaControles: the DBEdit subclass and the masked edit are
    // both left alone, although they are line edits too.
    const Case cases[] = {
        {"QLineEdit", make<QLineEdit>(), true, false},
        {"DBEdit", make<ui::DBEdit>(), true, false},
        {"QPlainTextEdit", make<QPlainTextEdit>(), true, true},
        {"DBMemo", make<ui::DBMemo>(), true, true},
        {"QDateEdit", make<QDateEdit>(), true, false},
        {"DBDateEdit", make<ui::DBDateEdit>(), true, false},
        {"DBLookupComboBox", make<ui::DBLookupComboBox>(), true, false},
        {"DBComboBox", make<ui::DBComboBox>(), true, false},
        {"mask edit", maskEdit, false, false},
        {"TNumEdit", make<ui::TNumEdit>(), false, false},
        {"DBEdit subclass", make<SubDBEdit>(), false, false},
        {"DBCheckBox", make<ui::DBCheckBox>(), false, false},
        {"DBRadioGroup", radioGroup, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QWidget form;
        QWidget* w = c.create(&form);
        // Default focus policies differ between widget kinds, so each one is put in the tab order
        // first. A later absence then comes from the call under test.
        w->setFocusPolicy(Qt::StrongFocus);
        // Starting disabled serves both halves: switching off must leave this as it is, and
        // switching on must enable just the kinds that are acted on.
        w->setEnabled(false);

        // The off step goes through HabilitaEdicaoCampo and the on step through
        // HabilitaEdicaoControle, so the table covers both entry points.
        HabilitaEdicaoCampo(w, false);
        EXPECT_EQ(*readOnly(w), c.acts);
        // A DBEdit (acts, no memo) must leave the tab order, a DBMemo (acts, memo) must stay, and
        // a TNumEdit (does not act) keeps the StrongFocus set above.
        EXPECT_EQ(inTabOrder(w), !c.acts || c.memo);
        EXPECT_FALSE(w->isEnabled()); // switching off does not touch enabled
        if (c.acts) {
            EXPECT_FALSE(ui::HasEditableLook(w));
            // Base is the palette role behind the text of entry widgets, so this checks the colour
            // the user sees and not just the flag.
            EXPECT_EQ(w->palette().color(QPalette::Base), ui::ReadOnlyColor());
        }

        HabilitaEdicaoControle(w, true);
        EXPECT_FALSE(*readOnly(w));
        EXPECT_TRUE(inTabOrder(w));
        // Kinds that are not acted on are still disabled from the setup above, which shows that
        // the call passed them by.
        EXPECT_EQ(w->isEnabled(), c.acts);
        if (c.acts) {
            EXPECT_TRUE(ui::HasEditableLook(w));
            EXPECT_EQ(w->palette().color(QPalette::Base), ui::EditableColor());
        }
    }
}

// ---------------------------------------------------------------- HabilitaEdicaoControles

TEST(HabilitaEdicaoControles, APanelWithOneChildIsAFieldNotAContainer) {
    QWidget form;
    auto* one = new QFrame(&form);
    auto* alone = new ui::DBEdit(one);
    auto* two = new QFrame(&form);
    auto* first = new ui::DBEdit(two);
    auto* second = new ui::DBEdit(two);

    // Mode 0 turns editing off, yet the lone edit in its frame stays editable because the walk
    // does not descend into a panel with a single child. The frame with two children is descended
    // into and both edits turn read-only.
    HabilitaEdicaoControles(&form, 0);
    EXPECT_FALSE(alone->isReadOnly());
    EXPECT_TRUE(first->isReadOnly());
    EXPECT_TRUE(second->isReadOnly());
    EXPECT_FALSE(inTabOrder(first));
}

TEST(HabilitaEdicaoControles, ModeDecidesButtonsAndFieldsApart) {
    struct Case {
        int mode;
        bool buttonsEnabled;
        bool fieldsEditable;
    };
    // Mode 0 locks buttons and fields, mode 1 opens both, and mode 2 opens the fields while the
    // buttons stay disabled.
    const Case cases[] = {{0, false, false}, {1, true, true}, {2, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        QWidget form;
        // The controls are spread over two pages, so the walk must also reach fields on a page
        // that is not the active one.
        auto* pages = new ui::PageControl(&form);
        QWidget* p1 = pages->AddPage(QStringLiteral("TabCabecalho"), QStringLiteral("Cabeçalho"));
        QWidget* p2 = pages->AddPage(QStringLiteral("TabOutros"), QStringLiteral("Outros"));
        auto* edit = new ui::DBEdit(p1);
        auto* memo = new ui::DBMemo(p1);
        auto* date = new ui::DBDateEdit(p1);
        auto* combo = new ui::DBComboBox(p2);
        auto* lookup = new ui::DBLookupComboBox(p2);
        auto* radios = radioGroup(p2);
        auto* button = new QPushButton(p2);
        auto* speed = new QToolButton(p2);
        auto* check = new ui::DBCheckBox(p2);
        auto* grid = new ui::DBGrid(p2);
        const QList<QWidget*> fields{edit, memo, date, combo, lookup};
        // The data-aware check box counts as a button here: it is enabled or disabled and gets no
        // read-only look.
        const QList<QWidget*> buttons{button, speed, check};

        // Modes 0, 1 and 2 start from 1, 0 and 0. The fields therefore have to change in each
        // case, and for mode 2 the buttons must stay disabled while the fields open.
        HabilitaEdicaoControles(&form, 1 - std::min(c.mode, 1)); // start from the other state
        HabilitaEdicaoControles(&form, c.mode);
        for (QWidget* f : fields) {
            SCOPED_TRACE(f->metaObject()->className());
            EXPECT_EQ(*readOnly(f), !c.fieldsEditable);
            EXPECT_EQ(ui::HasEditableLook(f), c.fieldsEditable);
        }
        for (QWidget* b : buttons)
            EXPECT_EQ(b->isEnabled(), c.buttonsEnabled) << b->metaObject()->className();
        EXPECT_EQ(radios->ReadOnly(), c.mode == 0); // read-only only for mode 0
        // The radio group is locked through its read-only flag alone and stays enabled in all
        // three modes, unlike the buttons.
        EXPECT_TRUE(radios->isEnabled());
        EXPECT_TRUE(grid->isEnabled()); // grids are not fields
    }
}

// ---------------------------------------------------------------- OrganizaBarraFerramentas

QToolButton* toolButton(QWidget* bar, const char* name, int tag, int width) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    // The start at x 500 works as a marker: a control that the arrangement leaves alone is still
    // there afterwards.
    b->setGeometry(500, 2, width, 26);
    SetTag(b, tag);
    return b;
}

// The tag gives the order and the widths add up: A at 0 is 70 wide, B at 70 is 50 wide, C at 120
// is 70 wide, so D lands at 190. Of the two controls with tag 1, the one created first is placed
// and the other is left where it was.
TEST(OrganizaBarraFerramentas, PlacesVisibleControlsFromTheLeftByTag) {
    QWidget bar;
    QToolButton* c = toolButton(&bar, "B_C", 2, 70);
    QToolButton* a = toolButton(&bar, "B_A", 0, 70);
    QToolButton* b = toolButton(&bar, "B_B", 1, 50);
    QToolButton* hidden = toolButton(&bar, "B_Oculto", 3, 70);
    QToolButton* d = toolButton(&bar, "B_D", 4, 60);
    QToolButton* outOfRange = toolButton(&bar, "B_Fora", 9, 70);
    QToolButton* repeated = toolButton(&bar, "B_Repetido", 1, 70);
    // The bar is never shown, so isVisible() is false for all its buttons. Only the explicit
    // hide() sets this one apart.
    hidden->hide();

    OrganizaBarraFerramentas(&bar);
    EXPECT_EQ(a->x(), 0);
    EXPECT_EQ(b->x(), 70);
    EXPECT_EQ(c->x(), 120);
    EXPECT_EQ(d->x(), 190); // the hidden button leaves no gap
    EXPECT_EQ(hidden->x(), 500);
    EXPECT_EQ(outOfRange->x(), 500);
    EXPECT_EQ(repeated->x(), 500);
    // Only the horizontal position is assigned; the y of 2 from toolButton() remains.
    EXPECT_EQ(a->y(), 2);
}

TEST(OrganizaBarraFerramentas, OrdersABoxLayoutAndAToolBar) {
    {
        QWidget bar;
        auto* layout = new QHBoxLayout(&bar);
        QToolButton* c = toolButton(&bar, "B_C", 2, 70);
        QToolButton* a = toolButton(&bar, "B_A", 0, 70);
        QToolButton* b = toolButton(&bar, "B_B", 1, 70);
        // The buttons go in as C, A, B with tags 2, 0, 1, so the insertion order is wrong on
        // purpose. In a box layout the result is read from the item index, as the layout decides
        // the coordinates.
        for (QWidget* w : {c, a, b})
            layout->addWidget(w);
        // A stretch is a layout item without a widget. Indices 0 to 2 for the buttons mean that it
        // ends up behind them.
        layout->addStretch();
        OrganizaBarraFerramentas(&bar);
        EXPECT_EQ(layout->indexOf(a), 0);
        EXPECT_EQ(layout->indexOf(b), 1);
        EXPECT_EQ(layout->indexOf(c), 2);
    }
    {
        QToolBar bar;
        QAction* c = bar.addAction(QStringLiteral("C"));
        SetTag(c, 2);
        auto* widget = new QPushButton(QStringLiteral("A"));
        // The tag sits on the embedded widget and not on the action that addWidget() returns, so
        // the ordering has to look through the action to its widget.
        SetTag(widget, 0);
        QAction* a = bar.addWidget(widget);
        QAction* b = bar.addAction(QStringLiteral("B"));
        SetTag(b, 1);
        QAction* hidden = bar.addAction(QStringLiteral("Oculto"));
        SetTag(hidden, 3);
        hidden->setVisible(false);

        OrganizaBarraFerramentas(&bar);
        // From C, A, B, hidden to A, B, C, hidden: the invisible action is not dropped from the
        // bar.
        EXPECT_EQ(bar.actions(), (QList<QAction*>{a, b, c, hidden}));
        // The embedded widget has to come through the reordering: still tied to its action, still
        // a child of the bar, and visible once the bar is shown.
        EXPECT_EQ(bar.widgetForAction(a), widget);
        EXPECT_EQ(widget->parentWidget(), &bar);
        // Showing the bar makes its layout run; before that the x positions compared below would
        // mean nothing.
        bar.show();
        EXPECT_TRUE(widget->isVisible());
        EXPECT_LT(widget->x(), bar.widgetForAction(b)->x());
        EXPECT_LT(bar.widgetForAction(b)->x(), bar.widgetForAction(c)->x());
    }
}

// ---------------------------------------------------------------- FocaControle

TEST(FocaControle, ActivatesNestedPagesOuterFirstAndFocusesTheControl) {
    QDialog form;
    auto* layout = new QHBoxLayout(&form);
    auto* outer = new ui::PageControl(&form);
    layout->addWidget(outer);
    outer->AddPage(QStringLiteral("TabLista"), QStringLiteral("Lista"));
    // The target sits on the second page at both levels, so both page controls have to switch
    // before the edit can be seen.
    QWidget* outerPage = outer->AddPage(QStringLiteral("TabDetalhe"), QStringLiteral("Detalhe"));
    auto* inner = new ui::PageControl(outerPage);
    (new QHBoxLayout(outerPage))->addWidget(inner);
    inner->AddPage(QStringLiteral("TabGeral"), QStringLiteral("Geral"));
    QWidget* innerPage = inner->AddPage(QStringLiteral("TabTransporte"), QStringLiteral("Transporte"));
    auto* edit = new ui::DBEdit(innerPage);
    edit->setObjectName(QStringLiteral("DBE_Placa"));
    auto* other = new QLineEdit(&form);
    layout->addWidget(other);
    form.show();
    // Focus starts on a control outside the pages, so finding it on the edit at the end proves
    // that it moved.
    other->setFocus();

    QStringList changes;
    // Both handlers append to one list, which records the order of the page changes and also shows
    // that each fired once.
    QObject::connect(outer, &ui::PageControl::Change, [&] { changes.append(QStringLiteral("outer")); });
    QObject::connect(inner, &ui::PageControl::Change, [&] { changes.append(QStringLiteral("inner")); });

    FocaControle(edit);
    EXPECT_EQ(outer->ActivePage(), outerPage);
    EXPECT_EQ(inner->ActivePage(), innerPage);
    EXPECT_EQ(changes, (QStringList{QStringLiteral("outer"), QStringLiteral("inner")}));
    // focusWidget() gives the form's own focus child even when the window is not active, so the
    // check does not depend on the desktop activating the test window.
    EXPECT_EQ(form.focusWidget(), edit);
}

// ---------------------------------------------------------------- ExportaGridExcel

class ExportaGridExcelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests write into this directory, so a failed creation ends the setup here.
        ASSERT_TRUE(dir.isValid());
        ds.AddField(QStringLiteral("NOTA_ENTRADA"), db::FieldType::Integer);
        ds.AddField(QStringLiteral("FORNECEDOR"), db::FieldType::String, 40);
        ds.AddField(QStringLiteral("CHAVE_INTERNA"), db::FieldType::String, 10);
        ds.Open();
        // Gives notes 1001 to 1003 with suppliers "Fornecedor 1" to "Fornecedor 3". The OCULTA
        // values belong to the invisible column and can be searched for in the output.
        for (int i = 1; i <= 3; ++i) {
            ds.Append();
            ds.FieldByName(QStringLiteral("NOTA_ENTRADA")).SetAsInteger(1000 + i);
            ds.FieldByName(QStringLiteral("FORNECEDOR")).SetAsString(QStringLiteral("Fornecedor %1").arg(i));
            ds.FieldByName(QStringLiteral("CHAVE_INTERNA")).SetAsString(QStringLiteral("OCULTA%1").arg(i));
            ds.Post();
        }
        grid.SetDataSet(&ds);
        grid.AddColumn({.fieldName = QStringLiteral("NOTA_ENTRADA"), .caption = QStringLiteral("Nota")});
        grid.AddColumn({.fieldName = QStringLiteral("FORNECEDOR"), .caption = QStringLiteral("Fornecedor")});
        grid.AddColumn({.fieldName = QStringLiteral("CHAVE_INTERNA"),
                        .caption = QStringLiteral("Chave interna"),
                        .visible = false});
        // Replaces the file dialog with a callback that records the request and returns the answer
        // member, so no window opens. The earlier callback is kept for TearDown to put back.
        previous = InstalaEscolhaArquivoExportacao([this](const DialogoExportacao& d) {
            asked.append(d);
            return answer;
        });
        dialogs.SetProblemHandler([](const QString& p) { ADD_FAILURE() << p.toStdString(); });
    }
    void TearDown() override {
        // The installed callback captures this, so it has to be removed before the fixture is
        // destroyed.
        InstalaEscolhaArquivoExportacao(previous);
        EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(QLatin1Char('\n')).toStdString();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Returns the first two bytes, which tell the file formats apart. A file that is missing or
    // cannot be opened gives an empty array, so the comparison fails without a crash.
    static QByteArray head(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.read(2) : QByteArray();
    }

    QTemporaryDir dir;
    db::MemDataSet ds;
    // Declared after ds, so it is destroyed before the dataset it displays.
    ui::DBGrid grid;
    ui::ScriptedDialogs dialogs;
    QList<DialogoExportacao> asked;
    // The path that the replaced file dialog returns; empty stands for a cancelled dialog.
    QString answer;
    EscolhaArquivo previous;
};

const QString kConcluida = QStringLiteral("Exportação do grid concluída.");
const QString kSubstitui = QStringLiteral("Arquivo já existe. Deseja substituí-lo?");

TEST_F(ExportaGridExcelTest, WritesTheVisibleColumnsOfEveryRowAsXlsx) {
    answer = path(QStringLiteral("notas.xlsx"));
    // The expectation has to be queued before the call, because the message appears while the
    // export is running.
    dialogs.Expect(kConcluida);
    ExportaGridExcel(grid);

    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].titulo, QStringLiteral("Exportar dados do grid"));
    EXPECT_EQ(asked[0].filtro, QStringLiteral("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS"));
    // The default extension is the literal text "Null", and a file name that ends in it is refused
    // in RefusesOtherExtensionsWithoutWriting.
    EXPECT_EQ(asked[0].extensaoPadrao, QStringLiteral("Null"));
    ASSERT_EQ(dialogs.Messages().size(), 1);
    EXPECT_EQ(dialogs.Messages()[0].type, ui::mtInformation);
    // An xlsx file is a zip archive, and those begin with the letters PK.
    EXPECT_EQ(head(answer), QByteArray("PK"));

    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    // The content checks need the external unzip program. Without it the test settles for a file
    // of more than 1000 bytes.
    if (unzip.isEmpty()) {
        EXPECT_GT(QFileInfo(answer).size(), 1000);
        return;
    }
    QProcess p;
    // With -p the entry goes to standard output. The exit code is not checked, so an archive
    // without a shared string table just gives empty text here.
    p.start(unzip, {QStringLiteral("-p"), answer, QStringLiteral("xl/sharedStrings.xml")});
    ASSERT_TRUE(p.waitForFinished());
    QProcess s;
    s.start(unzip, {QStringLiteral("-p"), answer, QStringLiteral("xl/worksheets/sheet1.xml")});
    ASSERT_TRUE(s.waitForFinished());
    const QString strings = QString::fromUtf8(p.readAllStandardOutput());
    const QString sheet = QString::fromUtf8(s.readAllStandardOutput());
    // Strings may be inline or shared, depending on the writer's settings.
    const QString text = strings + sheet;
    for (const char* expected : {"Nota", "Fornecedor", "Fornecedor 1", "Fornecedor 3"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected;
    // An invisible column must leave out both its caption and its values.
    EXPECT_FALSE(text.contains(QStringLiteral("Chave interna")));
    EXPECT_FALSE(text.contains(QStringLiteral("OCULTA")));
    // The number stands directly in the cell's value element, so it was exported as a number. A
    // shared string would have an index there.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>1003</v>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("r=\"A4\""))); // caption row plus three rows
}

TEST_F(ExportaGridExcelTest, TheOldExtensionGetsTheOldFormatUnderTheChosenName) {
    for (const char* chosen : {"a.xls", "b.XLS"}) {
        SCOPED_TRACE(chosen);
        answer = path(QString::fromLatin1(chosen));
        dialogs.Expect(kConcluida);
        ExportaGridExcel(grid);
        EXPECT_EQ(head(answer), QByteArray("\xD0\xCF")); // a compound document, not a zip
        // For a.xls this looks for a.xlsx beside it: the old format must not leave a second file
        // under the longer name.
        EXPECT_FALSE(QFile::exists(answer + QLatin1Char('x')));
        EXPECT_FALSE(QFile::exists(answer + QLatin1Char('X')));
    }
}

TEST_F(ExportaGridExcelTest, RefusesOtherExtensionsWithoutWriting) {
    // The last name shows that only the final extension counts: .xlsx in the middle does not help.
    for (const char* name : {"dados.txt", "dados.Null", "dados.xlsx.bak"}) {
        SCOPED_TRACE(name);
        answer = path(QString::fromLatin1(name));
        try {
            ExportaGridExcel(grid);
            ADD_FAILURE() << "no exception";
        } catch (const core::Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Extensão de arquivo não suportada!"));
        }
        EXPECT_FALSE(QFile::exists(answer));
    }
    // The refusal comes as an exception alone; neither a question nor a completion message was
    // shown.
    EXPECT_TRUE(dialogs.Messages().isEmpty());
}

TEST_F(ExportaGridExcelTest, CancelAndReplaceQuestion) {
    answer.clear(); // cancelled: nothing at all
    ExportaGridExcel(grid);
    EXPECT_TRUE(dialogs.Messages().isEmpty());

    const QString existing = path(QStringLiteral("velho.xls"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The old content begins with "an", which later tells an untouched file from a replaced
        // one.
        f.write("antigo");
    }
    answer = existing;
    // Answering No ends the export without a completion message, so only the question is queued.
    dialogs.Expect(kSubstitui, ui::mrNo);
    ExportaGridExcel(grid);
    EXPECT_EQ(head(existing), QByteArray("an"));

    // Answering Yes leads to two dialogs, queued in the order they appear: the question, then the
    // completion message.
    dialogs.Expect(kSubstitui, ui::mrYes).Expect(kConcluida);
    ExportaGridExcel(grid);
    EXPECT_EQ(head(existing), QByteArray("\xD0\xCF"));
    // Messages accumulate over the test and the cancelled export added none, so the first entry is
    // the question that was answered No.
    EXPECT_EQ(dialogs.Messages()[0].type, ui::mtConfirmation);
    EXPECT_EQ(dialogs.Messages()[0].buttons, ui::mbYesNo);

    // Filled beforehand to show that a cancelled choice clears the caller's string and does not
    // leave the old value in it.
    QString chosen = QStringLiteral("não vazio");
    answer.clear();
    EscolheArquivoExportacao(chosen);
    EXPECT_TRUE(chosen.isEmpty());
}

// ---------------------------------------------------------------- NomeEstacao

TEST(NomeEstacao, ClientNameWhenUsableElseTheHostName) {
    const QByteArray saved = qgetenv("ClientName");
    // qgetenv() gives an empty array both for an unset and for an empty variable, so whether it
    // was set has to be remembered separately.
    const bool wasSet = qEnvironmentVariableIsSet("ClientName");
    // Keeps the part before the first dot, cuts it to 15 characters and upper-cases it:
    // "servidor-de-arquivos.rede" would become "SERVIDOR-DE-ARQ".
    const QString host = QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0).left(15).toUpper();

    struct Case {
        std::optional<QString> client; // nullopt: not set
        QString expected;              // empty: the host name
    };
    // Surrounding blanks are ignored when judging a name but kept in the result: "  abc  " counts
    // as three characters and is refused, while " abcd" passes as " ABCD". The comparison with
    // "Console" respects case, so "console" is accepted. A question mark or U+00FF anywhere makes
    // the name unusable.
    const Case cases[] = {
        {std::nullopt, {}},
        {QStringLiteral(""), {}},
        {QStringLiteral("    "), {}},
        {QStringLiteral("Console"), {}},
        {QStringLiteral(" Console "), {}},
        {QStringLiteral("MS Sans Serif"), {}},
        {QStringLiteral("ab"), {}},
        {QStringLiteral("  abc  "), {}},
        {QStringLiteral("esta?cao"), {}},
        {QStringLiteral("est\u00FFcao"), {}},
        {QStringLiteral("console"), QStringLiteral("CONSOLE")},
        {QStringLiteral("abcd"), QStringLiteral("ABCD")},
        {QStringLiteral(" abcd"), QStringLiteral(" ABCD")},
        {QStringLiteral("Estação-07"), QStringLiteral("ESTAÇÃO-07")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client.value_or(QStringLiteral("<unset>")).toStdString());
        if (c.client)
            qputenv("ClientName", c.client->toUtf8());
        else
            qunsetenv("ClientName");
        const QString expected = c.expected.isEmpty() ? host : c.expected;
        // Starts with other text so that the by-reference form is seen to overwrite it, also when
        // the host name is used.
        QString name = QStringLiteral("antes");
        NomeEstacao(name);
        EXPECT_EQ(name, expected);
        EXPECT_EQ(NomeEstacao(), expected);
    }
    EXPECT_LE(host.size(), 15);

    // The environment belongs to the whole process, so later tests would see the last case's value
    // if it were not put back, or unset where it had not been set.
    if (wasSet)
        qputenv("ClientName", saved);
    else
        qunsetenv("ClientName");
}

} // namespace

#include "test_U_XELPA_Controles.moc"
