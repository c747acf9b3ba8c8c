#pragma once
// The texts of the values bound for one piece of work (an apply's statements), kept one after another
// in blocks that live as long as it, so that a value bound into it allocates nothing of its own.

#include "platform/db/Connection.h"

#include <QByteArray>
#include <memory>
#include <vector>

namespace db {

// Each text kept is followed by a '\0', up to which libpq reads a text value.
class BoundTexts {
public:
    BoundTexts() = default;
    BoundTexts(const BoundTexts&) = delete;
    BoundTexts& operator=(const BoundTexts&) = delete;
    // A copy of the text kept here, as a byte array over it: valid while this lives.
    QByteArray Keep(const char* text, qsizetype size);

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_free = nullptr;
    qsizetype m_left = 0;
};

// BindValue, with the text of a number, a text or a flag kept in `texts` (valid while it lives).
BoundValue BindValue(ParamType type, const QVariant& v, BoundTexts& texts);

} // namespace db
