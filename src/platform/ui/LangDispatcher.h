#pragma once
// Run-time translation of the base forms' captions and messages: the session language chooses
// one of three texts (1 Portuguese, 2 Spanish, 3 English).

#include <QString>

namespace ui {

int ActiveLanguage();
// Values outside 1 to 3 keep Portuguese texts.
void SetActiveLanguage(int language);

// The text of the active language.
QString Translated(const QString& portuguese, const QString& spanish, const QString& english);

} // namespace ui
