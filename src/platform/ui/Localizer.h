#pragma once
// Texts of the grid and editor toolkit, replaceable from a translation file.
//
// File format (INI): a [Languages] group lists the languages by number ("0=English",
// "1=Português"); a group named after each language holds KEY=text lines.

#include <QHash>
#include <QString>

namespace ui {

class Localizer {
public:
    static Localizer& Instance();
    // Loads the file and selects language number `language` (counted from 0; clamped to the last).
    // A file that exists but cannot be read raises core::Exception.
    void LoadFromFile(const QString& path, int language);
    void SetActive(bool active) { m_active = active; }
    bool Active() const { return m_active; }
    // The translated text of a toolkit resource, or the built-in text.
    QString Text(const QString& key, const QString& builtIn) const;
    void Clear();

private:
    QHash<QString, QString> m_texts;
    bool m_active = false;
};

} // namespace ui
