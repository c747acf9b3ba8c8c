#pragma once
// The text of an array parameter of texts, bound as one value: {"A-1","B \"2\""}. Every element is
// quoted and its backslashes and quotes escaped, so any character passes; the container's order kept.

#include <QString>
#include <QStringList>

namespace xml_import {

template <typename Textos> QString ListaTextos(const Textos& textos) {
    QStringList t;
    for (QString e : textos)
        t << QLatin1Char('"') +
                 e.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                     .replace(QLatin1Char('"'), QStringLiteral("\\\"")) +
                 QLatin1Char('"');
    return QLatin1Char('{') + t.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace xml_import
