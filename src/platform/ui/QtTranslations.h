#pragma once
// Qt's own texts (the calendar, the print preview and print dialogs, the standard buttons) in
// Brazilian Portuguese, from the translations Qt installs (Debian: qt6-translations-l10n).

namespace ui {

// Installs them on the running application once; false when they are not installed (Qt's
// English texts stay).
bool InstallQtTranslations();

} // namespace ui
