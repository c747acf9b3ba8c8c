#include "platform/ui/Application.h"

#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QString>
#include <QTimer>

namespace ui {

namespace {

ExceptionHandler& handlerSlot() {
    static ExceptionHandler handler;
    return handler;
}

QString messageOf(const std::exception& e) {
    if (const auto* ce = dynamic_cast<const core::Exception*>(&e))
        return ce->Message();
    return QString::fromUtf8(e.what());
}

void defaultHandler(const std::exception& e) {
    MessageDlg(messageOf(e), mtError, mbOK);
}

} // namespace

ExceptionHandler SetExceptionHandler(ExceptionHandler handler) {
    ExceptionHandler previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

void HandleException(const std::exception& e) noexcept {
    if (dynamic_cast<const core::EAbort*>(&e))
        return;
    try {
        if (handlerSlot())
            handlerSlot()(e);
        else
            defaultHandler(e);
    } catch (const std::exception& inner) {
        // The error display failed itself (for example the message lookup lost the connection):
        // fall back to the plain dialog with the exception's own text, never throw out of here.
        try {
            if (!dynamic_cast<const core::EAbort*>(&inner))
                defaultHandler(e);
        } catch (...) {
        }
    } catch (...) {
    }
}

bool Run(const std::function<void()>& action) noexcept {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        HandleException(e);
    } catch (...) {
        HandleException(core::Exception(QStringLiteral("Erro desconhecido.")));
    }
    return false;
}

void PaintErrors::Report(std::exception_ptr error) noexcept {
    try {
        QString message;
        try {
            std::rethrow_exception(error);
        } catch (const core::EAbort&) {
            return;
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
        } catch (...) {
            message = QStringLiteral("Erro desconhecido.");
        }
        if (message == m_last)
            return;
        m_last = message;
        // A dialog shown from inside a paint would paint again under it: report afterwards.
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [error] { Run([error] { std::rethrow_exception(error); }); });
    } catch (...) {
    }
}

} // namespace ui
