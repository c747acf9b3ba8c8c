#pragma once
// Text in the Windows-1252 code page (the "ANSI" code page of the files the system writes for
// programs of its own platform): one byte per character.

#include <QByteArray>
#include <QString>

namespace text {

// The text in Windows-1252: ASCII and the Latin-1 letters as their own byte, the code page's
// typographic characters (€ ‘ ’ “ ” – — …) as their bytes from 0x80 to 0x9F; a character the code
// page lacks becomes "?".
QByteArray ParaWindows1252(const QString& texto);

} // namespace text
