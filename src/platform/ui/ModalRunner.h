#pragma once
// Every modal form opens through ShowModal, so that a test can drive it: the test queues one
// driver per modal form it expects; the form is shown without a nested event loop, the driver
// fills its fields and presses its buttons, and ShowModal returns the form's modal result.

#include <QDialog>
#include <QStringList>
#include <deque>
#include <functional>

namespace ui {

// Shows the form modally and returns its modal result. A form closed without a result set
// (Esc, the title bar, reject()) returns mrCancel.
int ShowModal(QDialog* dialog);

// The test hook: drivers for the next modal forms, installed for the object's lifetime.
class ScriptedModals {
public:
    using Driver = std::function<void(QDialog&)>;

    ScriptedModals();
    ~ScriptedModals();
    ScriptedModals(const ScriptedModals&) = delete;
    ScriptedModals& operator=(const ScriptedModals&) = delete;

    // Drives the next modal form, whatever it is.
    ScriptedModals& Drive(Driver driver);
    // Drives the next modal form, which must have this objectName.
    ScriptedModals& Drive(const QString& formName, Driver driver);

    void SetProblemHandler(std::function<void(const QString&)> handler) { m_onProblem = std::move(handler); }
    // The handler every new instance starts with (a test program's main makes problems fail the
    // running test at once).
    static void SetDefaultProblemHandler(std::function<void(const QString&)> handler);
    // True while a driver works on this form: it is shown modally without an event loop of its own.
    static bool IsDriving(const QWidget* form);
    // Problems so far (a modal form without a driver, a form other than the expected one),
    // plus one per driver never used.
    QStringList Verify() const;
    // objectNames of the modal forms opened so far, in order.
    const QStringList& Opened() const { return m_opened; }

    // Used by ShowModal.
    int run(QDialog* dialog);

private:
    struct Step {
        QString formName;
        Driver driver;
    };
    void problem(const QString& what);

    std::deque<Step> m_steps;
    QStringList m_opened;
    QStringList m_problems;
    std::function<void(const QString&)> m_onProblem;
    ScriptedModals* m_previous = nullptr;
};

} // namespace ui
