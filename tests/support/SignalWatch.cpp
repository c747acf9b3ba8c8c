/*
 * Counts signal emissions through Qt's global hooks: each begin adds one to g_open and each end
 * takes one away, so what remains was left by an exception. The constructor resets the count
 * before it registers the hooks, and the destructor unregisters them.
 */
#include "support/SignalWatch.h"

#include <QObject>

// Qt's signal-spy hooks, exported by QtCore for its test library; the layout is Qt 6's.
struct QSignalSpyCallbackSet {
    using BeginCallback = void (*)(QObject* caller, int signalOrMethodIndex, void** argv);
    using EndCallback = void (*)(QObject* caller, int signalOrMethodIndex);
    BeginCallback signal_begin_callback;
    BeginCallback slot_begin_callback;
    EndCallback signal_end_callback;
    EndCallback slot_end_callback;
};
Q_CORE_EXPORT void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet* callbackSet);

namespace testsupport {
namespace {

int g_open = 0;

void begun(QObject*, int, void**) {
    ++g_open;
}

void ended(QObject*, int) {
    --g_open;
}

// Qt keeps the pointer to this set, so it must outlive the registration. Slot calls are not
// counted.
QSignalSpyCallbackSet g_hooks{begun, nullptr, ended, nullptr};

} // namespace

SignalWatch::SignalWatch() {
    g_open = 0;
    qt_register_signal_spy_callbacks(&g_hooks);
}

SignalWatch::~SignalWatch() {
    qt_register_signal_spy_callbacks(nullptr);
}

int SignalWatch::Crossed() const {
    return g_open;
}

} // namespace testsupport
