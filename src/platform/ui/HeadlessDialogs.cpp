/*
 * Settles each dialog request by an answer, a stored message or an exception.
 */
#include "platform/ui/HeadlessDialogs.h"

namespace ui {

HeadlessDialogs::HeadlessDialogs()
    : m_scope(this) {}

HeadlessDialogs::~HeadlessDialogs() = default;

int HeadlessDialogs::Show(const Message& message) {
    const QList<int> results = message.Results();
    const bool question = message.type == mtConfirmation || results.size() > 1;
    if (question) {
        // Thrown before the message is stored, so Messages() does not list it.
        if (!OnQuestion)
            throw EDialogMessage(message);
        const int answer = OnQuestion(message);
        m_messages.append(message);
        return answer;
    }
    if (message.type == mtWarning || message.type == mtError)
        throw EDialogMessage(message);
    m_messages.append(message);
    // An information message counts as answered with its first result.
    return results.first();
}

} // namespace ui
