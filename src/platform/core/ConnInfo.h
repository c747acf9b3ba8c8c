#pragma once
// A value of a libpq "key=value" connection string, quoted where libpq needs it.

#include <QString>

namespace core {

inline QString ConnInfoValue(const QString& value) {
    const bool plain = !value.isEmpty() && !value.contains(QLatin1Char(' ')) &&
                       !value.contains(QLatin1Char('\'')) && !value.contains(QLatin1Char('\\')) &&
                       !value.contains(QLatin1Char('\t')) && !value.contains(QLatin1Char('\n'));
    if (plain)
        return value;
    QString q = value;
    q.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

} // namespace core
