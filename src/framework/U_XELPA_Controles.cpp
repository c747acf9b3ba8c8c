/*
 * Switches whole trees of controls on or off, puts tool bar buttons in order, brings a control
 * into focus, runs the export of a grid to Excel and works out the workstation name. The switching
 * routines walk the tree through controlesFilhos and let classifica decide which rule fits each
 * control, so a change to its table reaches them all. Tool bar order comes from the number kept in
 * the Tag property. The export path runs from ExportaGridExcel through EscolheArquivo to
 * PerguntaArquivo, which uses the chooser held in escolhaInstalada, or a Qt dialog while none is
 * installed; a chooser must therefore be installed before the export starts.
 */
#include "framework/U_XELPA_Controles.h"

#include "platform/core/Exception.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditLook.h"
#include "platform/ui/GridExport.h"
#include "platform/ui/TNumEdit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QSysInfo>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace xelpa {

namespace {

// Dynamic property holding a control's number; it is read from widgets and from tool bar actions
// alike, so both must be set through SetTag or under this same name.
const char* const kTagProperty = "Tag";

// The control classes the screens were designed with, as far as these routines tell them apart.
enum class Classe {
    Nenhuma, // no rule of these routines applies
    Edit,
    DBEdit,
    MaskEdit,
    OutraEdicao, // any other single-line or rich edit box
    Memo,
    DBMemo,
    DateEdit,
    DBDateEdit,
    DBLookupComboBox,
    DBComboBox,
    Button,
    SpeedButton,
    CheckBox,
    DBCheckBox,
    DBRadioGroup,
    Grid,
};

// The static_cast holds only because classifica calls a condition after the class has matched, and
// this one is attached to the QLineEdit entry alone.
bool temMascara(const QWidget* w) {
    return !static_cast<const QLineEdit*>(w)->inputMask().isEmpty();
}

// The kinds of control the enabling rules tell apart, each with its class. First match wins; an
// entry matches its subclasses too unless `soExata`. `exata` in the result tells whether the control is of
// the class itself, which HabilitaEdicaoControle requires (classes are told apart by their meta-object, so a
// control class of our own declares Q_OBJECT). A plain QGroupBox is a container, not a control of its own;
// every grid is a ui::DBGrid, which is switched through its enabled state.
struct Correspondencia {
    const char* nome;
    Classe classe;
    const QMetaObject* nossa;
    bool soExata;
    // Extra test run after the class matches; null means none. When it fails, the search goes on
    // with the next entry instead of stopping.
    bool (*condicao)(const QWidget*);
};

// Order matters. A plain QLineEdit with an input mask stops at "masked edit"; without one it falls
// through to "edit"; a subclass with its own meta-object passes both, as they are exact, and ends
// at "other edit" unless an earlier entry takes it. Data-bound entries stand before the general
// ones so that a data control derived from a general class is not taken for it.
const Correspondencia kCorrespondencias[] = {
    {"data edit", Classe::DBEdit, &ui::DBEdit::staticMetaObject, false, nullptr},
    {"masked edit", Classe::MaskEdit, &QLineEdit::staticMetaObject, true, temMascara},
    {"edit", Classe::Edit, &QLineEdit::staticMetaObject, true, nullptr},
    {"number edit", Classe::OutraEdicao, &ui::TNumEdit::staticMetaObject, false, nullptr},
    {"other edit", Classe::OutraEdicao, &QLineEdit::staticMetaObject, false, nullptr},
    {"data memo", Classe::DBMemo, &ui::DBMemo::staticMetaObject, false, nullptr},
    {"memo", Classe::Memo, &QPlainTextEdit::staticMetaObject, false, nullptr},
    {"rich text", Classe::OutraEdicao, &QTextEdit::staticMetaObject, false, nullptr},
    {"data date edit", Classe::DBDateEdit, &ui::DBDateEdit::staticMetaObject, false, nullptr},
    {"date edit", Classe::DateEdit, &QDateEdit::staticMetaObject, false, nullptr},
    {"data lookup combo", Classe::DBLookupComboBox, &ui::DBLookupComboBox::staticMetaObject, false, nullptr},
    {"data combo", Classe::DBComboBox, &ui::DBComboBox::staticMetaObject, false, nullptr},
    {"data check box", Classe::DBCheckBox, &ui::DBCheckBox::staticMetaObject, false, nullptr},
    {"check box", Classe::CheckBox, &QCheckBox::staticMetaObject, false, nullptr},
    {"data radio group", Classe::DBRadioGroup, &ui::DBRadioGroup::staticMetaObject, false, nullptr},
    {"push button", Classe::Button, &QPushButton::staticMetaObject, false, nullptr},
    {"tool button", Classe::SpeedButton, &QToolButton::staticMetaObject, false, nullptr},
    {"grid", Classe::Grid, &ui::DBGrid::staticMetaObject, false, nullptr},
};

struct Classificacao {
    Classe classe = Classe::Nenhuma;
    bool exata = false;
};

// Compares meta-objects in table order. For a subclass of ui::DBEdit that declares Q_OBJECT the
// result is DBEdit with exata false: habilita still switches it, while HabilitaEdicaoControle
// leaves it alone.
Classificacao classifica(const QWidget* w) {
    const QMetaObject* mo = w->metaObject();
    for (const Correspondencia& c : kCorrespondencias) {
        const bool mesma = mo == c.nossa;
        if (!(mesma || (!c.soExata && mo->inherits(c.nossa))))
            continue;
        if (c.condicao && !c.condicao(w))
            continue;
        return {c.classe, mesma};
    }
    // Plain containers, labels and unlisted widgets end here as Nenhuma, which is what lets the
    // walkers pass containers to the switching helpers without effect.
    return {};
}

// Date edits and combos are left out on purpose of this group: habilitaEdicao handles them in its
// own switch.
bool ehEdicao(Classe c) {
    switch (c) {
    case Classe::Edit:
    case Classe::DBEdit:
    case Classe::MaskEdit:
    case Classe::OutraEdicao:
    case Classe::Memo:
    case Classe::DBMemo:
        return true;
    default:
        return false;
    }
}

// Widgets whose inner widgets (viewport, scroll bars, line edit, buttons) are part of them and
// not child controls.
bool ehAtomico(const QWidget* w) {
    if (classifica(w).classe != Classe::Nenhuma)
        return true;
    // Must come before the next test, because QScrollArea is itself a QAbstractScrollArea and
    // would otherwise hide the controls placed inside it.
    if (qobject_cast<const QScrollArea*>(w))
        return false;
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QLabel*>(w) ||
           qobject_cast<const QCalendarWidget*>(w);
}

// Direct child widgets in the order of children(), leaving out non-widget objects such as layouts
// and actions.
QList<QWidget*> filhosDiretos(const QWidget* w) {
    QList<QWidget*> result;
    for (QObject* o : w->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        // A dialog or popup parented to this widget is among its children but is a window of its
        // own, so switching the container must not reach it.
        if (child && !child->isWindow())
            result.append(child);
    }
    return result;
}

// The child controls of a widget as the screens see them: a page control's pages, a scroll
// box's contents, a tool bar's buttons, a plain container's widgets.
QList<QWidget*> controlesFilhos(const QWidget* w) {
    // An empty list also tells the callers that there is nothing to descend into, so the inner
    // line edit of a combo or the viewport of a grid is never switched separately.
    if (ehAtomico(w))
        return {};
    QList<QWidget*> result;
    // These containers are asked for their pages or panes because children() would also return
    // their internal widgets, such as a tab bar or splitter handles.
    if (auto* tabs = qobject_cast<const QTabWidget*>(w)) {
        for (int i = 0; i < tabs->count(); ++i)
            result.append(tabs->widget(i));
    } else if (auto* stack = qobject_cast<const QStackedWidget*>(w)) {
        for (int i = 0; i < stack->count(); ++i)
            result.append(stack->widget(i));
    } else if (auto* split = qobject_cast<const QSplitter*>(w)) {
        for (int i = 0; i < split->count(); ++i)
            result.append(split->widget(i));
    } else if (auto* scroll = qobject_cast<const QScrollArea*>(w)) {
        // The contents widget itself is skipped and its children are returned; a scroll area with
        // no widget set gives an empty list.
        if (scroll->widget())
            result = filhosDiretos(scroll->widget());
    } else if (auto* bar = qobject_cast<const QToolBar*>(w)) {
        for (QAction* a : bar->actions())
            if (QWidget* button = bar->widgetForAction(a))
                result.append(button);
    } else {
        result = filhosDiretos(w);
    }
    return result;
}

// Plain and data edits become read-only instead of disabled; the other listed kinds are disabled
// outright. DBComboBox and unclassified widgets keep their state.
void habilita(QWidget* w, bool enable) {
    switch (classifica(w).classe) {
    case Classe::Edit:
    case Classe::DBEdit:
        ui::SetFieldReadOnly(w, !enable);
        break;
    case Classe::MaskEdit:
    case Classe::OutraEdicao:
    case Classe::Memo:
    case Classe::DBMemo:
    case Classe::Button:
    case Classe::SpeedButton:
    case Classe::CheckBox:
    case Classe::DBCheckBox:
    case Classe::DBRadioGroup:
    case Classe::DateEdit:
    case Classe::DBDateEdit:
    case Classe::Grid:
    case Classe::DBLookupComboBox:
        w->setEnabled(enable);
        break;
    case Classe::DBComboBox:
    case Classe::Nenhuma:
        break;
    }
}

// Mode 0 locks, 1 unlocks everything handled here, and any other value unlocks the fields but not
// the buttons and check boxes. With mode 2, for instance, a DBEdit becomes editable, a
// DBRadioGroup accepts changes and a push button is disabled. Grids are not touched in any mode.
void habilitaEdicao(QWidget* w, int mode) {
    const Classe classe = classifica(w).classe;
    if (ehEdicao(classe)) {
        HabilitaEdicaoControle(w, mode != 0);
        return;
    }
    switch (classe) {
    case Classe::Button:
    case Classe::SpeedButton:
    case Classe::CheckBox:
    case Classe::DBCheckBox:
        w->setEnabled(mode == 1);
        break;
    case Classe::DBRadioGroup:
        static_cast<ui::DBRadioGroup*>(w)->SetReadOnly(mode == 0);
        break;
    case Classe::DateEdit:
    case Classe::DBDateEdit:
    case Classe::DBLookupComboBox:
    case Classe::DBComboBox:
        HabilitaEdicaoControle(w, mode != 0);
        break;
    default:
        break;
    }
}

// --- tool bar

struct ControleBarra {
    QWidget* widget;
    // Null when the bar is a plain widget; OrganizaBarraFerramentas uses it only in its QToolBar
    // branch.
    QAction* action; // on a QToolBar
    int tag;
    bool visivel;
};

// Lists entries in their present order, hidden ones included. On a QToolBar visibility is read
// from the action; elsewhere isVisibleTo gives the control's own state even while the bar is not
// on screen.
QList<ControleBarra> controlesBarra(QWidget* toolbar) {
    QList<ControleBarra> result;
    if (auto* bar = qobject_cast<QToolBar*>(toolbar)) {
        for (QAction* a : bar->actions()) {
            QWidget* w = bar->widgetForAction(a);
            if (!w)
                continue;
            // A button the bar made for an action carries the action's Tag.
            const int tag = w->property(kTagProperty).isValid() ? Tag(w) : Tag(a);
            result.append({w, a, tag, a->isVisible()});
        }
    } else {
        for (QWidget* w : filhosDiretos(toolbar))
            result.append({w, nullptr, Tag(w), w->isVisibleTo(toolbar)});
    }
    return result;
}

// --- export

const QString kTituloExportacao = QStringLiteral("Exportar dados do grid");
// Pairs of description and pattern separated by bars, the form filtrosQt expects; the extensions
// offered must stay in step with those ExportaGridExcel accepts.
const QString kFiltroExportacao = QStringLiteral("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS");
const QString kExtensaoPadrao = QStringLiteral("Null");

// "description (*.x)|*.X|..." as Qt name filters, matching the pattern in either case.
QStringList filtrosQt(const QString& filtro) {
    const QStringList parts = filtro.split(QLatin1Char('|'));
    QStringList result;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const qsizetype paren = description.lastIndexOf(QLatin1Char('('));
        if (paren > 0)
            description = description.left(paren).trimmed();
        const QString pattern = parts[i + 1];
        result.append(QStringLiteral("%1 (%2 %3)").arg(description, pattern.toLower(), pattern.toUpper()));
    }
    return result;
}

// Returns an empty text when the user cancels, which the callers take as no choice made.
QString dialogoPadrao(const DialogoExportacao& d) {
    QFileDialog dialog(QApplication::activeWindow(), d.titulo);
    dialog.setAcceptMode(d.abrir ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(d.abrir ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(filtrosQt(d.filtro));
    dialog.setDefaultSuffix(d.extensaoPadrao);
    // The export asks about replacing a file itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

// The one slot for the chooser, created empty on first use and shared by all callers;
// PerguntaArquivo reads an empty slot as a request for the standard dialog.
EscolhaArquivo& escolhaInstalada() {
    static EscolhaArquivo chooser;
    return chooser;
}

// Takes only what follows the last dot: "vendas.2024.xlsx" gives ".XLSX". A name without a suffix
// gives an empty text, which matches no supported format.
QString extensaoMaiuscula(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toUpper();
}

// --- workstation

// Blanks and control characters off both ends.
QString apara(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

// Decides whether the client name can stand for the workstation. After trimming it needs at least
// four characters and must differ, case included, from the two fixed texts; a question mark or the
// character U+00FF anywhere also rules it out. "PC1" is refused, "PC01" accepted.
bool nomeClienteUtil(const QString& client) {
    const QString trimmed = apara(client);
    if (trimmed.isEmpty() || trimmed.size() < 4)
        return false;
    if (trimmed == QLatin1String("Console") || trimmed == QLatin1String("MS Sans Serif"))
        return false;
    return !client.contains(QLatin1Char('?')) && !client.contains(QChar(0x00FF));
}

} // namespace

// A null control, or one that never had a Tag, reads as 0, so 0 cannot be told apart from no tag.
int Tag(const QObject* control) {
    return control ? control->property(kTagProperty).toInt() : 0;
}

// Unlike Tag, this needs a non-null control.
void SetTag(QObject* control, int tag) {
    control->setProperty(kTagProperty, tag);
}

// Goes down to any depth. A container with children is entered and then passed to habilita as
// well, which does nothing for unclassified widgets.
void HabilitaControles(QWidget* container, bool enable) {
    if (!container)
        return;
    for (QWidget* child : controlesFilhos(container)) {
        if (!controlesFilhos(child).isEmpty())
            HabilitaControles(child, enable);
        habilita(child, enable);
    }
}

void HabilitaEdicaoControles(QWidget* container, int mode) {
    if (!container)
        return;
    for (QWidget* child : controlesFilhos(container)) {
        // A child is entered only when it holds more than one control; otherwise it is handled as
        // a control itself. This differs from HabilitaControles, which enters a child holding even
        // one.
        if (controlesFilhos(child).size() > 1)
            HabilitaEdicaoControles(child, mode);
        else
            habilitaEdicao(child, mode);
    }
}

void HabilitaEdicaoControle(QWidget* control, bool editable) {
    if (!control)
        return;
    const Classificacao c = classifica(control);
    // Subclasses are left as they are, so a specialised control keeps its own editing rules when a
    // whole screen is switched.
    if (!c.exata)
        return;
    switch (c.classe) {
    case Classe::Edit:
    case Classe::DBEdit:
    case Classe::Memo:
    case Classe::DBMemo:
    case Classe::DateEdit:
    case Classe::DBDateEdit:
    case Classe::DBLookupComboBox:
    case Classe::DBComboBox:
        ui::SetEditableLook(control, editable);
        break;
    default:
        break;
    }
}

// Changes only the background colour, not whether the field can be edited; the palette is copied,
// altered and set back so its other colours stay. The control must not be null.
void CorCampo(QWidget* control, bool editable) {
    QPalette p = control->palette();
    p.setColor(QPalette::Base, editable ? ui::EditableColor() : ui::ReadOnlyColor());
    control->setPalette(p);
}

void HabilitaEdicaoCampo(QWidget* control, bool editable) {
    HabilitaEdicaoControle(control, editable);
}

// Builds the wanted order first and moves things afterwards, so the list being read does not
// change underneath. Entries left out of that order are not moved deliberately.
void OrganizaBarraFerramentas(QWidget* toolbar) {
    if (!toolbar)
        return;
    const QList<ControleBarra> controles = controlesBarra(toolbar);
    QList<ControleBarra> ordem;
    // Tags are looked up from 0 to the number of entries minus one; a tag beyond that range gets
    // no place. For each tag only the first entry counts, and if that one is hidden the tag is
    // passed over without trying a second.
    for (int tag = 0; tag < controles.size(); ++tag) {
        for (const ControleBarra& c : controles) {
            if (c.tag != tag)
                continue;
            if (c.visivel)
                ordem.append(c);
            break;
        }
    }

    if (auto* bar = qobject_cast<QToolBar*>(toolbar)) {
        for (int i = 0; i < ordem.size(); ++i) {
            QAction* at = bar->actions().value(i);
            // Positions before i are already final, so each action is put in front of whatever now
            // stands at i. With tags 2, 0, 1 on A, B, C the bar goes from A B C to B A C, then B C
            // A. An action already in place is skipped, since inserting it before itself would
            // take away its own reference point.
            if (at != ordem[i].action)
                bar->insertAction(at, ordem[i].action);
        }
    } else if (auto* box = qobject_cast<QBoxLayout*>(toolbar->layout())) {
        for (int i = 0; i < ordem.size(); ++i) {
            // Removed first so that the layout does not hold the widget twice; the index then
            // counts from the start of the layout.
            box->removeWidget(ordem[i].widget);
            box->insertWidget(i, ordem[i].widget);
        }
    } else {
        // With no box layout the controls are placed by hand, edge to edge from the left, each
        // keeping its vertical position.
        int left = 0;
        for (const ControleBarra& c : ordem) {
            c.widget->move(left, c.widget->y());
            left += c.widget->width();
        }
    }
}

// Walks from the outermost ancestor inside the window down to the control. Each tab page on the
// way is brought forward first, because a control on a hidden page would fail the visibility test.
// Focus is set on each widget able to take it, so the last one wins: the control itself, or its
// nearest suitable ancestor.
void FocaControle(QWidget* control) {
    if (!control)
        return;
    QList<QWidget*> chain;
    const QWidget* form = control->window();
    for (QWidget* w = control; w && w != form; w = w->parentWidget())
        chain.prepend(w);
    for (QWidget* w : chain) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (stack) {
            // A QTabWidget keeps its pages in an inner QStackedWidget, hence the look two levels
            // up; a stack that stands alone is not switched.
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()); tabs && tabs->indexOf(w) >= 0)
                tabs->setCurrentWidget(w);
        }
        if (w->isEnabled() && w->isVisibleTo(w->window()) && w->focusPolicy() != Qt::NoFocus)
            w->setFocus(Qt::OtherFocusReason);
    }
}

// Hands back the previous chooser so the caller can reinstall it when done; installing an empty
// one brings back the standard dialog.
EscolhaArquivo InstalaEscolhaArquivoExportacao(EscolhaArquivo chooser) {
    EscolhaArquivo previous = std::move(escolhaInstalada());
    escolhaInstalada() = std::move(chooser);
    return previous;
}

QString PerguntaArquivo(const DialogoExportacao& dialogo) {
    const EscolhaArquivo& chooser = escolhaInstalada();
    return chooser ? chooser(dialogo) : dialogoPadrao(dialogo);
}

// The replacement question is asked here, so it applies equally to an installed chooser and to the
// dialog. Declining gives an empty text, the same as cancelling.
QString EscolheArquivo(const DialogoExportacao& dialogo) {
    const QString chosen = PerguntaArquivo(dialogo);
    if (chosen.isEmpty())
        return {};
    if (QFileInfo::exists(chosen) && ui::MessageDlg(QStringLiteral("Arquivo já existe. Deseja substituí-lo?"),
                                                    ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return {};
    return chosen;
}

// Overwrites whatever fileName held; it is empty afterwards if the user cancelled or declined to
// replace the file.
void EscolheArquivoExportacao(QString& fileName) {
    fileName = EscolheArquivo({kTituloExportacao, kFiltroExportacao, kExtensaoPadrao});
}

// The format follows the extension of the chosen name, in either case, not the filter selected.
// Cancelling ends without a message; another extension raises, and the closing message appears
// only if the export returned without an exception.
void ExportaGridExcel(ui::DBGrid& grid) {
    QString fileName;
    EscolheArquivoExportacao(fileName);
    if (fileName.isEmpty())
        return;
    const QString extension = extensaoMaiuscula(fileName);
    if (extension == QLatin1String(".XLS"))
        ui::ExportGridToXls(grid, fileName);
    else if (extension == QLatin1String(".XLSX"))
        ui::ExportGridToXlsx(grid, fileName);
    else
        throw core::Exception(QStringLiteral("Extensão de arquivo não suportada!"));
    ui::MessageDlg(QStringLiteral("Exportação do grid concluída."), ui::mtInformation, ui::mbOK);
}

// Prefers the ClientName environment variable and falls back on the machine's own name. There,
// "estacao-financeiro.local" is cut at the first dot, then to 15 characters, giving
// "ESTACAO-FINANCE".
void NomeEstacao(QString& name) {
    const QString client = qEnvironmentVariable("ClientName");
    if (nomeClienteUtil(client)) {
        name = client.toUpper();
        return;
    }
    // The machine's short name, as the workstation's name has at most 15 characters.
    const QString host = QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0);
    name = host.left(15).toUpper();
}

QString NomeEstacao() {
    QString name;
    NomeEstacao(name);
    return name;
}

} // namespace xelpa
