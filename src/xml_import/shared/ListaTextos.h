#pragma once
// A text array parameter's value, {"A-1","B \"2\""}: every element quoted and escaped, so that any
// character passes as data, in the container's order.

#include <QLatin1Char>
#include <QString>
#include <QStringList>

namespace xml_import {

template <typename Textos> QString ListaTextos(const Textos& textos) {
    QStringList t;
    for (const QString& s : textos) {
        QString e = s;
        e.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('"'), QStringLiteral("\\\""));
        t << QLatin1Char('"') + e + QLatin1Char('"');
    }
    return QLatin1Char('{') + t.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace xml_import
