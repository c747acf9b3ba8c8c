/*
 * Allocates a block's two malloc buffers, text and value ends, at their full size up front, and
 * trims both to what was appended.
 */
#include "platform/db/RawBlock.h"

#include <algorithm>
#include <new>

namespace db {

namespace {

template <class T> T* allocate(size_t count) {
    // malloc(0) may return null, which would pass for a failure.
    void* p = std::malloc(std::max<size_t>(count, 1) * sizeof(T));
    if (!p)
        throw std::bad_alloc();
    return static_cast<T*>(p);
}

} // namespace

RawBlock::RawBlock(int columns, int rows, qsizetype bytes)
    : m_columns(columns)
    , m_bytes(allocate<char>(size_t(bytes)))
    , m_capacity(bytes)
    , m_ends(allocate<quint32>(size_t(std::max(rows, 0)) * size_t(std::max(columns, 0))))
    , m_countCapacity(size_t(std::max(rows, 0)) * size_t(std::max(columns, 0))) {
    // Keeps end offsets clear of the top bit, which flags Null.
    Q_ASSERT(bytes <= kMaxBytes);
}

void RawBlock::shrinkToFit() {
    // realloc brings a block down where it stands.
    if (m_used < m_capacity) {
        if (void* p = std::realloc(m_bytes.get(), size_t(std::max<qsizetype>(m_used, 1)))) {
            // realloc has already disposed of the old block; reset alone would free it again.
            m_bytes.release();
            m_bytes.reset(static_cast<char*>(p));
            m_capacity = m_used;
        }
    }
    // Room for 100 rows of 3 columns, 40 filled: 300 ends become 120.
    if (m_count < m_countCapacity) {
        if (void* p = std::realloc(m_ends.get(), std::max<size_t>(m_count, 1) * sizeof(quint32))) {
            m_ends.release();
            m_ends.reset(static_cast<quint32*>(p));
            m_countCapacity = m_count;
        }
    }
}

} // namespace db
