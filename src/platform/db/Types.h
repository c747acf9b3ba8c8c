#pragma once
// Value types, states and options shared by the dataset layer.

#include "platform/core/Chave.h"
#include "platform/core/Decimal.h"

#include <QFlags>
#include <QVariant>

namespace db {

// BCD: an exact decimal (core::Decimal), what a `numeric` column reads as.
enum class FieldType { Unknown, String, Integer, LargeInt, Float, Boolean, Date, DateTime, Memo, Blob, BCD };
enum class FieldKind { Data, Calculated };
enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields, Filter };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };
enum class UpdateKind { Modify, Insert, Delete };
enum class ParamType { Unknown, String, Integer, Float, Boolean, Date, DateTime, Blob, BCD };
enum class ParamDirection { Input, Output, InputOutput, Result };

enum class LocateOption { CaseInsensitive = 1, PartialKey = 2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// A position in a dataset that survives scrolling, filtering and sorting; 0 is no bookmark.
using Bookmark = quint64;

// Null is an invalid QVariant; an empty text is not Null.
inline bool IsNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// The value is an exact decimal (what BCD fields and parameters hold).
inline bool IsDecimal(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<core::Decimal>();
}

} // namespace db
