#pragma once
// Text of several lines made one.

#include <QString>

namespace text {

// Each line trimmed and followed by one blank, the whole trimmed at the end ("a \r\n b" is "a b").
QString JuntaLinhas(const QString& text);

} // namespace text
