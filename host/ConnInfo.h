#pragma once
// libpq connection strings: parsing, and the form without a password that the session rows carry.

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace host {

// The options set in a connection string (key=value or URI form), in libpq's order.
using ConnOptions = std::vector<std::pair<QString, QString>>;

// Empty optional when libpq cannot parse the text.
std::optional<ConnOptions> ParseConnInfo(const QString& conninfo);

// True when the options carry a password.
bool HasPassword(const ConnOptions& options);

// key=value form, values quoted where libpq needs it.
QString BuildConnInfo(const ConnOptions& options);

// The same connection string without its password, in key=value form.
QString WithoutPassword(const ConnOptions& options);

} // namespace host
