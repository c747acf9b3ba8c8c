#include "platform/ui/Application.h"

#include "platform/ui/Dialogs.h"

#include <QString>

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

} // namespace ui
