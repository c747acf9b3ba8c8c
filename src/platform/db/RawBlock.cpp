#include "platform/db/RawBlock.h"

#include <algorithm>

namespace db {

RawBlock::RawBlock(int columns, int rows, qsizetype bytes)
    : m_columns(columns)
    , m_bytes(new char[size_t(std::max<qsizetype>(bytes, 1))])
    , m_capacity(bytes) {
    Q_ASSERT(bytes <= kMaxBytes);
    m_ends.reserve(size_t(rows) * size_t(columns));
}

} // namespace db
