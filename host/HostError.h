#pragma once
// A failure that ends the host's start-up or one of its actions, with a message for the user.

#include <QString>
#include <stdexcept>

namespace host {

class HostError : public std::runtime_error {
public:
    explicit HostError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Shows a failure: always on stderr, and in a message box when the run is interactive.
void ReportError(const QString& message, bool interactive);

// Writes a notice (not a failure) on stderr.
void ReportNotice(const QString& message);

} // namespace host
