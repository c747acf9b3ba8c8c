#pragma once
// The dialog service of runs without a screen (the batch importer): nothing is shown. Warnings,
// errors and unanswered questions become exceptions carrying the message text; information
// messages are only kept.

#include "platform/core/Exception.h"
#include "platform/ui/Dialogs.h"

#include <functional>

namespace ui {

// A refusal that would have been shown as a dialog.
class EDialogMessage : public core::Exception {
public:
    explicit EDialogMessage(const ui::Message& m)
        : core::Exception(m.text)
        , m_dialogMessage(m) {}
    const ui::Message& DialogMessage() const { return m_dialogMessage; }

private:
    ui::Message m_dialogMessage;
};

class HeadlessDialogs : public Dialogs {
public:
    // Installs itself for its lifetime.
    HeadlessDialogs();
    ~HeadlessDialogs() override;
    HeadlessDialogs(const HeadlessDialogs&) = delete;
    HeadlessDialogs& operator=(const HeadlessDialogs&) = delete;

    int Show(const Message& message) override;

    // Answers questions (confirmations, several buttons); without it a question throws.
    std::function<int(const Message&)> OnQuestion;
    // The messages that were kept (information) or answered.
    const QList<Message>& Messages() const { return m_messages; }

private:
    QList<Message> m_messages;
    ScopedDialogs m_scope;
};

} // namespace ui
