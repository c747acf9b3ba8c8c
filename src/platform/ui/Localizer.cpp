/*
 * Reads one language's texts from an INI file and looks them up by key, falling back to the
 * caller's built-in text.
 */
#include "platform/ui/Localizer.h"

#include "platform/core/Exception.h"

#include <QFile>
#include <QSettings>

namespace ui {

Localizer& Localizer::Instance() {
    static Localizer instance;
    return instance;
}

void Localizer::LoadFromFile(const QString& path, int language) {
    // QSettings treats a missing file as an empty one without an error, so readability is tested
    // first.
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        throw core::Exception(QStringLiteral("Não foi possível ler o arquivo de tradução %1").arg(path));
    probe.close();
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        throw core::Exception(QStringLiteral("Arquivo de tradução inválido: %1").arg(path));
    ini.beginGroup(QStringLiteral("Languages"));
    QStringList keys = ini.childKeys();
    // Sorts by number, so key "10" follows "2".
    std::sort(keys.begin(), keys.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    QStringList names;
    for (const QString& k : keys)
        names << ini.value(k).toString();
    ini.endGroup();
    // Failures above leave the earlier texts in place.
    m_texts.clear();
    if (names.isEmpty())
        return;
    // Out-of-range numbers go to the nearest end: with three names, 5 picks the last.
    const QString chosen = names.at(std::clamp(language, 0, int(names.size()) - 1));
    ini.beginGroup(chosen);
    for (const QString& k : ini.childKeys())
        m_texts.insert(k, ini.value(k).toString());
    ini.endGroup();
}

QString Localizer::Text(const QString& key, const QString& builtIn) const {
    if (!m_active)
        return builtIn;
    return m_texts.value(key, builtIn);
}

void Localizer::Clear() {
    m_texts.clear();
    m_active = false;
}

} // namespace ui
