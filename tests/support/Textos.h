#pragma once
// Texts in failure messages: a QString shown as its characters in quotes.

#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
