#pragma once
// Every message of the system goes through one service, ui::Dialogs: the message dialog, the
// plain message box with its own caption, ShowMessage and Yes/No confirmations. The default
// service shows Qt message boxes; tests install a scripted one, batch runs a headless one.

#include <QList>
#include <QString>

namespace ui {

// Modal results, numbered as the system's screens compare them (the message box's IDOK ... IDNO
// have the same values).
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

enum MsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Button sets of the message dialog.
enum MsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
};
using MsgDlgButtons = unsigned;
inline constexpr MsgDlgButtons mbYesNo = mbYes | mbNo;
inline constexpr MsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr MsgDlgButtons mbOKCancel = mbOK | mbCancel;
inline constexpr MsgDlgButtons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

// Flags of the plain message box (the values the system's screens pass).
enum MessageBoxFlag : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10,
    MB_ICONHAND = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONASTERISK = 0x40,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
};
enum MessageBoxResult : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7
};

// Captions the system gives its plain message boxes.
inline const QString kCaptionAdvertencia = QStringLiteral(".:: Advertência ::.");
inline const QString kCaptionInformacao = QStringLiteral(".:: Informação ::.");
inline const QString kCaptionConfirmacao = QStringLiteral(".:: Confirmação ::.");
inline const QString kCaptionAviso = QStringLiteral(".:: Aviso ::.");
inline const QString kCaptionErro = QStringLiteral(".:: Erro ::.");

enum class MessageKind { MessageDlg, MessageBox, ShowMessage };

// One message as the service receives it.
struct Message {
    MessageKind kind = MessageKind::MessageDlg;
    MsgDlgType type = mtInformation;
    QString caption;
    QString text;
    MsgDlgButtons buttons = mbOK;
    int defaultButton = mrNone; // a modal result; mrNone: the first button

    // The modal results of the buttons, in the order they are shown.
    QList<int> Results() const;
    bool HasResult(int result) const { return Results().contains(result); }
    // One line for logs and test reports.
    QString Describe() const;
};

QString KindName(MessageKind kind);
QString TypeName(MsgDlgType type);
// The standard caption of the message dialog for a type ("Aviso", "Erro", ...).
QString DefaultCaption(MsgDlgType type);
// The modal result of a button, and the button of a result.
int ResultOf(MsgDlgBtn button);
// The caption of a button in the session's language ("&Sim", "Cancela", ...); the input boxes
// use the same captions.
QString ButtonCaption(MsgDlgBtn button);

class Dialogs {
public:
    virtual ~Dialogs();
    // Shows (or answers) one message and returns the modal result.
    virtual int Show(const Message& message) = 0;

    // The service in use: the last installed one, else the widget dialogs.
    static Dialogs& Current();
    // Installs a service (nullptr: back to the widget dialogs) and returns the previous one.
    static Dialogs* Install(Dialogs* dialogs);
};

// The default service: Qt message boxes with the system's button captions, in the session's
// language.
class WidgetDialogs : public Dialogs {
public:
    int Show(const Message& message) override;
};

// Installs a service for the length of a scope.
class ScopedDialogs {
public:
    explicit ScopedDialogs(Dialogs* dialogs)
        : m_previous(Dialogs::Install(dialogs)) {}
    ~ScopedDialogs() { Dialogs::Install(m_previous); }
    ScopedDialogs(const ScopedDialogs&) = delete;
    ScopedDialogs& operator=(const ScopedDialogs&) = delete;

private:
    Dialogs* m_previous;
};

// The message calls of the system, through the current service.
int MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons, int helpCtx = 0,
               int defaultButton = mrNone);
int MessageBox(const QString& text, const QString& caption, unsigned flags);
void ShowMessage(const QString& text);
// A Yes/No confirmation; true for Yes.
bool Confirm(const QString& text);

} // namespace ui
