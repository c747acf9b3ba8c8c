#pragma once
// A failure that ends the host's start-up or one of its actions, with a message for the user.

#include <QString>
#include <stdexcept>

namespace host {

class HostError : public std::runtime_error {
public:
    // `message` is one sentence for the user; `details` what the server or the system said, as it
    // said it (shown apart, never mixed into the sentence).
    explicit HostError(const QString& message, const QString& details = {})
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_details(details) {}
    const QString& message() const { return m_message; }
    const QString& details() const { return m_details; }

private:
    QString m_message;
    QString m_details;
};

// Shows a failure: always on stderr (the details on the lines below), and in a message box when
// the run is interactive (the details behind its details button).
void ReportError(const QString& message, bool interactive, const QString& details = {});
inline void ReportError(const HostError& error, bool interactive) {
    ReportError(error.message(), interactive, error.details());
}

// Writes a notice (not a failure) on stderr.
void ReportNotice(const QString& message);

} // namespace host
