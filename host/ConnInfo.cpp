/*
 * Turns libpq connection text into an ordered list of key and value pairs and back, so the
 * password is found or dropped by key, never by editing the text.
 */
#include "ConnInfo.h"

#include "platform/core/ConnInfo.h"

#include <QStringList>
#include <libpq-fe.h>
#include <memory>

namespace host {
namespace {

const QString kPassword = QStringLiteral("password");

} // namespace

std::optional<ConnOptions> ParseConnInfo(const QString& conninfo) {
    char* err = nullptr;
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> opts(
        PQconninfoParse(conninfo.toUtf8().constData(), &err), &PQconninfoFree);
    // libpq's parse message may quote pieces of the text (a password among them): never shown.
    PQfreemem(err);
    if (!opts)
        return std::nullopt;
    ConnOptions result;
    // The array ends at a null keyword; options left unset have a null val and are skipped.
    for (const PQconninfoOption* o = opts.get(); o->keyword; ++o) {
        if (o->val)
            result.emplace_back(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    }
    return result;
}

bool HasPassword(const ConnOptions& options) {
    for (const auto& [key, value] : options) {
        // An empty value counts as none: password='' gives false.
        if (key == kPassword && !value.isEmpty())
            return true;
    }
    return false;
}

QString BuildConnInfo(const ConnOptions& options) {
    QStringList parts;
    for (const auto& [key, value] : options)
        parts << key + QLatin1Char('=') + core::ConnInfoValue(value);
    return parts.join(QLatin1Char(' '));
}

// Filters the pairs, then rebuilds the text: user=ana password=x dbname=erp becomes user=ana
// dbname=erp, and a lone password gives an empty string.
QString WithoutPassword(const ConnOptions& options) {
    ConnOptions kept;
    for (const auto& option : options) {
        if (option.first != kPassword)
            kept.push_back(option);
    }
    return BuildConnInfo(kept);
}

} // namespace host
