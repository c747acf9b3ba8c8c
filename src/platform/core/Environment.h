#pragma once
// Process set-up shared by the host program, the tests and the benchmarks.

#include <QTimeZone>
#include <QtGlobal>

namespace core {

// Names the local time zone in TZ when it is unset: the C library then stops re-reading the zone
// file on every local-time conversion (a large cost when reading date columns row by row).
inline void PinLocalTimeZone() {
    if (qEnvironmentVariableIsEmpty("TZ")) {
        const QByteArray id = QTimeZone::systemTimeZoneId();
        if (!id.isEmpty())
            qputenv("TZ", id);
    }
}

} // namespace core
