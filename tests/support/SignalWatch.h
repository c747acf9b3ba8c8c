#pragma once
// Tells whether an exception travelled through a Qt signal. An exception thrown by a slot unwinds
// through the emission and skips its end, so emissions begun and ended no longer pair up. The
// watch counts both through Qt's signal-spy hooks (the ones QTest's signal dump uses).

namespace testsupport {

class SignalWatch {
public:
    // Starts counting; one watch at a time.
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // Emissions begun since the watch started and never ended: an exception crossed each of them.
    int Crossed() const;
};

} // namespace testsupport
