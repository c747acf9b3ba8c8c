#pragma once
// Exception routing of the user interface: the application's exception handler, the silent
// abort, and the one way handlers are connected to signals so that no exception ever crosses
// Qt's event loop.

#include "platform/core/Exception.h"

#include <QObject>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace ui {

using ExceptionHandler = std::function<void(const std::exception&)>;

// Installs the application's exception handler (the error display) and returns the previous one.
// An empty handler restores the default, which shows the message as an error dialog.
ExceptionHandler SetExceptionHandler(ExceptionHandler handler);

// Routes an exception that reached the top of a user action: the silent abort is ignored, any
// other exception goes to the application's exception handler. Never throws.
void HandleException(const std::exception& e) noexcept;

// Ends the current user action without a message.
[[noreturn]] inline void Abort() {
    core::Abort();
}

// Runs one user action, routing whatever it throws through HandleException.
// Returns false when the action ended with an exception (the silent abort included).
bool Run(const std::function<void()>& action) noexcept;

// Exceptions caught where Qt asks for a value or a picture (a model's data, a paint event), where
// no user action is there to end: each is reported through HandleException once the paint is
// over, and a message already reported is not reported again until Reset (a reopened dataset may
// paint fine again), so a cell that fails on every paint shows one message, not a stream.
class PaintErrors {
public:
    void Report(std::exception_ptr error) noexcept;
    void Reset() noexcept { m_last.clear(); }

private:
    QString m_last;
};

// Connects a signal to a handler that runs through Run(): the handler may call Abort() or throw,
// and the event loop never sees the exception. The handler takes either all of the signal's
// arguments or none. `context` ends the connection when it is destroyed.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection Connect(const Sender* sender, Signal signal, const QObject* context,
                                Handler handler) {
    return QObject::connect(sender, signal, context, [h = std::move(handler)](auto&&... args) mutable {
        Run([&] {
            if constexpr (std::is_invocable_v<Handler&, decltype(args)...>)
                h(std::forward<decltype(args)>(args)...);
            else
                h();
        });
    });
}

} // namespace ui
