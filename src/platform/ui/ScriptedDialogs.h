#pragma once
// A dialog service for tests: every message is recorded and answered from a script. A message
// the script does not expect, an answer that is not one of the message's buttons and an expected
// message that never came are problems, reported through a callback and by Verify().

#include "platform/ui/Dialogs.h"

#include <QStringList>
#include <deque>
#include <functional>

namespace ui {

class ScriptedDialogs : public Dialogs {
public:
    using Responder = std::function<int(const Message&)>;

    // Installs itself for its lifetime.
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // The next message has exactly this text; it is answered with `answer`.
    ScriptedDialogs& Expect(const QString& text, int answer = mrOk);
    // The next message contains this text.
    ScriptedDialogs& ExpectContaining(const QString& part, int answer = mrOk);
    // The next message has this text; the responder answers (and may inspect or act).
    ScriptedDialogs& Expect(const QString& text, Responder responder);
    // The next message, whatever its text.
    ScriptedDialogs& ExpectAny(int answer = mrOk);

    // Called with the description of each problem as it happens (a test fails there).
    void SetProblemHandler(std::function<void(const QString&)> handler) { m_onProblem = std::move(handler); }
    // The handler every new instance starts with (a test program's main makes problems fail the
    // running test at once).
    static void SetDefaultProblemHandler(std::function<void(const QString&)> handler);

    int Show(const Message& message) override;

    // Every message shown so far, in order.
    const QList<Message>& Messages() const { return m_messages; }
    QStringList Texts() const;
    // The problems so far, plus one per expected message that has not come.
    QStringList Verify() const;
    // Expected messages still waiting.
    int Pending() const { return int(m_script.size()); }
    // Forgets the recorded messages, problems and the rest of the script.
    void Reset();

private:
    struct Step {
        QString text;
        bool partial = false;
        bool any = false;
        int answer = mrOk;
        Responder responder;
        bool Matches(const Message& m) const;
        QString Describe() const;
    };
    void problem(const QString& what);

    std::deque<Step> m_script;
    QList<Message> m_messages;
    QStringList m_problems;
    std::function<void(const QString&)> m_onProblem;
    ScopedDialogs m_scope;
};

} // namespace ui
