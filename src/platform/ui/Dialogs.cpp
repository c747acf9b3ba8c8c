/*
 * Fills a Message for each of the program's message calls and hands it to one replaceable service,
 * which answers with a modal result. MessageDlg, MessageBox and ShowMessage build the Message, and
 * Dialogs::Current() picks the installed service or, failing that, the Qt one. A single button
 * table supplies order, results, captions and roles, so the results a Message reports match the
 * buttons the Qt box shows. A message offering more than one answer goes through db::CheckQuestion
 * before the service sees it.
 */
#include "platform/ui/Dialogs.h"

#include "platform/db/Questions.h"
#include "platform/ui/LangDispatcher.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

// Ties a button flag to its modal result, captions and Qt role. A button without a row in kButtons
// is left out of Results and of the box, and ResultOf gives mrNone for it.
struct ButtonInfo {
    MsgDlgBtn button;
    int result;
    // Captions in the session's languages: Portuguese, Spanish, English.
    const char* portuguese;
    const char* spanish;
    const char* english;
    QMessageBox::ButtonRole role;

    // Translated at each call instead of being stored, so the static table holds no language of
    // its own. The literals contain accents, hence fromUtf8.
    QString Caption() const {
        return Translated(QString::fromUtf8(portuguese), QString::fromUtf8(spanish),
                          QString::fromUtf8(english));
    }
};

// Order in which the message dialog lays its buttons out.
const ButtonInfo kButtons[] = {
    {mbYes, mrYes, "&Sim", "&Si", "&Yes", QMessageBox::YesRole},
    {mbNo, mrNo, "&Não", "&No", "&No", QMessageBox::NoRole},
    {mbOK, mrOk, "OK", "OK", "OK", QMessageBox::AcceptRole},
    {mbCancel, mrCancel, "Cancela", "Cancela", "Cancel", QMessageBox::RejectRole},
    {mbAbort, mrAbort, "&Abortar", "&Abortar", "&Abort", QMessageBox::RejectRole},
    {mbRetry, mrRetry, "&Repetir", "&Reintentar", "&Retry", QMessageBox::AcceptRole},
    {mbIgnore, mrIgnore, "&Ignorar", "&Ignorar", "&Ignore", QMessageBox::AcceptRole},
    {mbAll, mrAll, "&Todos", "&Todos", "&All", QMessageBox::YesRole},
    {mbNoToAll, mrNoToAll, "N&ão para Todos", "N&o a todos", "N&o to All", QMessageBox::NoRole},
    {mbYesToAll, mrYesToAll, "Sim para &Todos", "Sí a &todos", "Yes to &All", QMessageBox::YesRole},
};

// Returned by reference so that Install can assign through it; null stands for the widget dialogs.
Dialogs*& installed() {
    static Dialogs* current = nullptr;
    return current;
}

WidgetDialogs& widgetDialogs() {
    static WidgetDialogs dialogs;
    return dialogs;
}

// Only the low four bits choose the buttons: 0x124 (Yes/No, question icon, second button as
// default) gives 4, so mbYesNo. MB_OK and values without a case give a lone OK.
MsgDlgButtons buttonsOfFlags(unsigned flags) {
    switch (flags & 0xF) {
    case MB_OKCANCEL:
        return mbOKCancel;
    case MB_ABORTRETRYIGNORE:
        return mbAbortRetryIgnore;
    case MB_YESNOCANCEL:
        return mbYesNoCancel;
    case MB_YESNO:
        return mbYesNo;
    case MB_RETRYCANCEL:
        return mbRetry | mbCancel;
    default:
        return mbOK;
    }
}

// Bits 4 to 7 hold the icon; 0x124 gives 0x20, a confirmation. Flags without an icon become
// mtCustom, which is shown with no icon.
MsgDlgType typeOfFlags(unsigned flags) {
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        return mtError;
    case MB_ICONQUESTION:
        return mtConfirmation;
    case MB_ICONWARNING:
        return mtWarning;
    case MB_ICONINFORMATION:
        return mtInformation;
    default:
        return mtCustom;
    }
}

} // namespace

// The order is that of kButtons, not of the bits or of the caller: mbRetry | mbCancel yields
// mrCancel, then mrRetry.
QList<int> Message::Results() const {
    QList<int> results;
    for (const ButtonInfo& b : kButtons)
        if (buttons & b.button)
            results.append(b.result);
    // An empty button set still yields OK, so the list is never empty and Show, which works from
    // it, has a button to offer.
    if (results.isEmpty())
        results.append(mrOk);
    return results;
}

QString Message::Describe() const {
    QStringList names;
    for (const ButtonInfo& b : kButtons)
        if (buttons & b.button)
            names.append(b.Caption().remove(QLatin1Char('&')));
    // The multi-argument arg() fills all places in one pass, so a "%1" inside the caption or text
    // stays as it is. A deletion question might read: MessageDlg [confirmation] "Confirmação":
    // "Excluir?" (Sim/Não).
    return QStringLiteral("%1 [%2] \"%3\": \"%4\" (%5)")
        .arg(KindName(kind), TypeName(type), caption, text, names.join(QLatin1Char('/')));
}

QString KindName(MessageKind kind) {
    switch (kind) {
    case MessageKind::MessageDlg:
        return QStringLiteral("MessageDlg");
    case MessageKind::MessageBox:
        return QStringLiteral("MessageBox");
    case MessageKind::ShowMessage:
        return QStringLiteral("ShowMessage");
    }
    return {};
}

QString TypeName(MsgDlgType type) {
    switch (type) {
    case mtWarning:
        return QStringLiteral("warning");
    case mtError:
        return QStringLiteral("error");
    case mtInformation:
        return QStringLiteral("information");
    case mtConfirmation:
        return QStringLiteral("confirmation");
    case mtCustom:
        return QStringLiteral("custom");
    }
    return {};
}

QString DefaultCaption(MsgDlgType type) {
    switch (type) {
    case mtWarning:
        return QStringLiteral("Aviso");
    case mtError:
        return QStringLiteral("Erro");
    case mtInformation:
        return QStringLiteral("Informação");
    case mtConfirmation:
        return QStringLiteral("Confirmação");
    case mtCustom:
        break;
    }
    // Reached for mtCustom, which has no standard caption and takes the application's name.
    return QApplication::applicationDisplayName();
}

// Compares for equality, so it expects one button; a set such as mbYesNo matches no row and gives
// mrNone.
int ResultOf(MsgDlgBtn button) {
    for (const ButtonInfo& b : kButtons)
        if (b.button == button)
            return b.result;
    return mrNone;
}

// Keeps the "&" that marks the shortcut key; Describe strips it for plain text.
QString ButtonCaption(MsgDlgBtn button) {
    for (const ButtonInfo& b : kButtons)
        if (b.button == button)
            return b.Caption();
    return {};
}

Dialogs::~Dialogs() = default;

Dialogs& Dialogs::Current() {
    Dialogs* d = installed();
    return d ? *d : widgetDialogs();
}

// Takes no ownership: the service must outlive its installation. Passing the returned pointer back
// restores the earlier state, null included, which is how ScopedDialogs nests.
Dialogs* Dialogs::Install(Dialogs* dialogs) {
    Dialogs* previous = installed();
    installed() = dialogs;
    return previous;
}

int WidgetDialogs::Show(const Message& message) {
    QMessageBox box(QApplication::activeWindow());
    // A box without a caption of its own takes its type's.
    box.setWindowTitle(message.caption.isEmpty() ? DefaultCaption(message.type) : message.caption);
    box.setText(message.text);
    switch (message.type) {
    case mtWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case mtError:
        box.setIcon(QMessageBox::Critical);
        break;
    case mtInformation:
        box.setIcon(QMessageBox::Information);
        break;
    case mtConfirmation:
        box.setIcon(QMessageBox::Question);
        break;
    case mtCustom:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    // Maps each button added to its modal result, since custom buttons are told apart after exec()
    // by pointer.
    QMap<QAbstractButton*, int> results;
    const QList<int> wanted = message.Results();
    for (const ButtonInfo& b : kButtons) {
        if (!wanted.contains(b.result))
            continue;
        QPushButton* button = box.addButton(b.Caption(), b.role);
        results.insert(button, b.result);
        // With mrNone the first button added becomes the default, as the map then holds one entry.
        // A requested result that is not among the buttons sets no default here.
        if (b.result == message.defaultButton || (message.defaultButton == mrNone && results.size() == 1))
            box.setDefaultButton(button);
        // Escape means Cancel when offered, otherwise No, otherwise the only button. Other sets,
        // such as Abort/Retry/Ignore, leave the choice to Qt.
        if (b.result == mrCancel || (b.result == mrNo && !wanted.contains(mrCancel)) || (wanted.size() == 1))
            box.setEscapeButton(button);
    }
    box.exec();
    // Without a clicked button in the map, the answer is Cancel if offered, else the last result
    // in table order, which is No for a Yes/No box.
    return results.value(box.clickedButton(), wanted.contains(mrCancel) ? mrCancel : wanted.last());
}

int MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons, int helpCtx, int defaultButton) {
    Q_UNUSED(helpCtx);
    Message m;
    m.kind = MessageKind::MessageDlg;
    m.type = type;
    m.caption = DefaultCaption(type);
    m.text = text;
    m.buttons = buttons;
    m.defaultButton = defaultButton;
    // A lone button asks nothing, so plain notices skip the check.
    if (m.Results().size() > 1)
        db::CheckQuestion(text); // no question while a save holds its rows
    return Dialogs::Current().Show(m);
}

int MessageBox(const QString& text, const QString& caption, unsigned flags) {
    Message m;
    m.kind = MessageKind::MessageBox;
    m.type = typeOfFlags(flags);
    m.caption = caption;
    m.text = text;
    m.buttons = buttonsOfFlags(flags);
    // The message box lays Retry before Cancel, unlike the message dialog.
    const QList<int> results = (flags & 0xF) == MB_RETRYCANCEL ? QList<int>{mrRetry, mrCancel} : m.Results();
    // Bits 8 to 11 give a zero-based position: MB_DEFBUTTON2 (0x100) becomes 1. For Retry/Cancel
    // that selects Cancel, whereas the order of Results() would have selected Retry.
    const int defIndex = int((flags & 0xF00) >> 8);
    // A position past the last button falls back to the first one.
    m.defaultButton = results.value(defIndex, results.first());
    if (results.size() > 1)
        db::CheckQuestion(text); // no question while a save holds its rows
    return Dialogs::Current().Show(m);
}

void ShowMessage(const QString& text) {
    Message m;
    m.kind = MessageKind::ShowMessage;
    m.type = mtCustom;
    m.caption = QApplication::applicationDisplayName();
    m.text = text;
    m.buttons = mbOK;
    Dialogs::Current().Show(m);
}

// Any result other than mrYes counts as a refusal.
bool Confirm(const QString& text) {
    return MessageDlg(text, mtConfirmation, mbYesNo) == mrYes;
}

} // namespace ui
