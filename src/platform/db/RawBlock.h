#pragma once
// Rows as the server sent them (internal): every value's text in one buffer per block, so a fetched
// row costs little more than its text, and a value is converted only when it is read.

#include <QtGlobal>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace db {

class RawBlock {
public:
    // Room for `rows` rows of `bytes` of text in all.
    RawBlock(int columns, int rows, qsizetype bytes);

    // Values are appended row by row, `columns` to a row, within the room made.
    void appendValue(const char* data, int length) {
        Q_ASSERT(m_used + length <= m_capacity && m_count < m_countCapacity);
        std::memcpy(m_bytes.get() + m_used, data, size_t(length));
        m_used += length;
        m_ends[m_count++] = quint32(m_used);
    }
    void appendNull() {
        Q_ASSERT(m_count < m_countCapacity);
        m_ends[m_count++] = quint32(m_used) | kNull;
    }
    // Whether one more row of `bytes` of text fits in the room made.
    bool hasRoom(qsizetype bytes) const {
        return m_used + bytes <= m_capacity && m_count + size_t(m_columns) <= m_countCapacity;
    }
    // Gives back the room that no row took.
    void shrinkToFit();

    int columns() const { return m_columns; }
    int rows() const { return m_columns ? int(m_count / size_t(m_columns)) : 0; }
    bool isNull(int row, int column) const { return m_ends[cell(row, column)] & kNull; }
    // The value's text (not terminated), or null for Null.
    const char* value(int row, int column, int* length) const {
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

    // The most text one block holds; a larger result is spread over several blocks.
    static constexpr qsizetype kMaxBytes = qsizetype(1) << 30;

private:
    static constexpr quint32 kNull = 0x80000000u;
    size_t cell(int row, int column) const { return size_t(row) * size_t(m_columns) + size_t(column); }
    struct Free {
        void operator()(void* p) const { std::free(p); }
    };

    int m_columns;
    std::unique_ptr<char[], Free> m_bytes;
    qsizetype m_capacity;
    qsizetype m_used = 0;
    std::unique_ptr<quint32[], Free> m_ends; // per value: where its text ends, Null flagged in the top bit
    size_t m_count = 0;
    size_t m_countCapacity;
};

// A fetched row: its block and its place in it.
struct RawRow {
    const RawBlock* block = nullptr;
    int row = 0;
};

} // namespace db
