#include "platform/ui/ModalRunner.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Sizing.h"

#include <QApplication>

namespace ui {

namespace {

ScriptedModals*& current() {
    static ScriptedModals* scripted = nullptr;
    return scripted;
}

std::function<void(const QString&)>& defaultProblemHandler() {
    static std::function<void(const QString&)> handler;
    return handler;
}

// The forms whose drivers are running (a driver may open a nested one).
QList<const QWidget*>& driven() {
    static QList<const QWidget*> forms;
    return forms;
}

// Marks a form as driven for the length of its driver.
struct Driving {
    explicit Driving(const QWidget* form) { driven().append(form); }
    ~Driving() { driven().removeLast(); }
    Driving(const Driving&) = delete;
    Driving& operator=(const Driving&) = delete;
};

// A form named for a problem report: its objectName and caption.
QString describeForm(const QDialog* dialog) {
    return dialog->windowTitle().isEmpty()
               ? dialog->objectName()
               : QStringLiteral("%1 (\"%2\")").arg(dialog->objectName(), dialog->windowTitle());
}

int modalResultOf(int result) {
    return result == QDialog::Rejected ? int(mrCancel) : result;
}

// Hides the form when the driver leaves by an exception.
struct HideOnExit {
    QDialog* dialog;
    ~HideOnExit() {
        if (dialog->isVisible())
            dialog->hide();
    }
};

} // namespace

int ShowModal(QDialog* dialog) {
    // A form opens at a size that shows its content, as far as its screen holds it.
    if (!dialog->isVisible() && !(dialog->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        dialog->resize(FitToScreen(dialog, dialog->size().expandedTo(dialog->sizeHint())));
    if (ScriptedModals* scripted = current())
        return scripted->run(dialog);
    return modalResultOf(dialog->exec());
}

ScriptedModals::ScriptedModals()
    : m_onProblem(defaultProblemHandler())
    , m_previous(current()) {
    current() = this;
}

void ScriptedModals::SetDefaultProblemHandler(std::function<void(const QString&)> handler) {
    defaultProblemHandler() = std::move(handler);
}

bool ScriptedModals::IsDriving(const QWidget* form) {
    return driven().contains(form);
}

ScriptedModals::~ScriptedModals() {
    current() = m_previous;
}

ScriptedModals& ScriptedModals::Drive(Driver driver) {
    m_steps.push_back(Step{{}, std::move(driver)});
    return *this;
}

ScriptedModals& ScriptedModals::Drive(const QString& formName, Driver driver) {
    m_steps.push_back(Step{formName, std::move(driver)});
    return *this;
}

QStringList ScriptedModals::Verify() const {
    QStringList all = m_problems;
    for (const Step& step : m_steps)
        all.append(QStringLiteral("modal form %1 never opened")
                       .arg(step.formName.isEmpty() ? QStringLiteral("(any)") : step.formName));
    return all;
}

int ScriptedModals::run(QDialog* dialog) {
    const QString name = dialog->objectName();
    m_opened.append(name);
    if (m_steps.empty()) {
        problem(QStringLiteral("modal form %1 opened without a driver").arg(describeForm(dialog)));
        return mrCancel;
    }
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    if (!step.formName.isEmpty() && step.formName != name) {
        problem(QStringLiteral("modal form %1 opened; expected %2").arg(describeForm(dialog), step.formName));
        return mrCancel;
    }

    dialog->setResult(QDialog::Rejected);
    dialog->setWindowModality(Qt::ApplicationModal);
    HideOnExit hide{dialog};
    dialog->show();
    dialog->activateWindow();
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    QApplication::setActiveWindow(dialog);
#endif
    if (step.driver) {
        Driving driving(dialog);
        step.driver(*dialog);
    }
    // A driver that leaves the form open closes it as the title bar would.
    if (dialog->isVisible())
        dialog->close();
    return modalResultOf(dialog->result());
}

void ScriptedModals::problem(const QString& what) {
    m_problems.append(what);
    if (m_onProblem)
        m_onProblem(what);
}

} // namespace ui
