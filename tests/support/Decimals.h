#pragma once
// Decimals in tests: written as text (D("1.50")) and shown as text in failure output.

#include "platform/core/Decimal.h"

#include <ostream>

namespace core {

inline void PrintTo(const Decimal& d, std::ostream* os) {
    *os << d.ToString().toStdString();
}

} // namespace core

namespace testsupport {

inline core::Decimal D(const char* text) {
    return core::Decimal::FromString(text);
}

} // namespace testsupport
