#pragma once
// Texts in the Windows-1252 code page (the ANSI code page of Brazilian workstations), which files
// and peers of the system expect byte for byte.

#include <QByteArray>
#include <QString>

namespace text {

// Each character as its Windows-1252 byte; a character the code page has not becomes "?".
QByteArray ToWindows1252(const QString& text);
// Each byte as its character; the five bytes the code page leaves undefined keep their codes.
QString FromWindows1252(const QByteArray& bytes);

} // namespace text
