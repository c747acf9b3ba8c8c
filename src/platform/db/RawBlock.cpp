#include "platform/db/RawBlock.h"

#include <cstring>

namespace db {

RawBlock::RawBlock(int columns, int rows, qsizetype bytes)
    : m_columns(columns)
    , m_bytes(new char[size_t(std::max<qsizetype>(bytes, 1))])
    , m_capacity(bytes) {
    Q_ASSERT(bytes <= kMaxBytes);
    m_ends.reserve(size_t(rows) * size_t(columns));
}

void RawBlock::appendValue(const char* data, int length) {
    Q_ASSERT(m_used + length <= m_capacity);
    std::memcpy(m_bytes.get() + m_used, data, size_t(length));
    m_used += length;
    m_ends.push_back(quint32(m_used));
}

void RawBlock::appendNull() {
    m_ends.push_back(quint32(m_used) | kNull);
}

const char* RawBlock::value(int row, int column, int* length) const {
    const size_t i = cell(row, column);
    const quint32 end = m_ends[i];
    if (end & kNull) {
        *length = 0;
        return nullptr;
    }
    const quint32 start = i == 0 ? 0 : (m_ends[i - 1] & ~kNull);
    *length = int(end - start);
    return m_bytes.get() + start;
}

} // namespace db
