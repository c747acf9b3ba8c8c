#pragma once
// The office's date field over a QDateEdit whose empty state is its minimum date shown as a blank
// special text: while empty, digits typed start a date (dd/mm/yyyy, each section taken as it is
// filled, the separators skipped; what is not typed is today's), Tab and Shift+Tab leave the field
// instead of walking its sections, and the calendar opens on today's month. The calendar speaks
// Portuguese. Installed once per edit; the edit owns what is installed.

class QDateEdit;

namespace ui {

void TypeDates(QDateEdit* edit);

} // namespace ui
