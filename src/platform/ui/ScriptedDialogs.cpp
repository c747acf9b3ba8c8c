/*
 * Answers messages from a queue of expected steps. The Expect methods append steps, so their call
 * order is the order in which the messages must arrive. Show records each message, compares it
 * with the front step only and removes that step on a match. Problems go both into a list and to
 * the handler at once, and Verify adds the steps still queued.
 */
#include "platform/ui/ScriptedDialogs.h"

namespace ui {

namespace {

// The answer that does the least when nobody expected the message.
int safestAnswer(const Message& m) {
    // Tried in this order: a message with mrNo and mrOk but no mrCancel gets mrNo. With none of
    // the three the last result is used, so the message needs at least one.
    for (int r : {int(mrCancel), int(mrNo), int(mrOk)})
        if (m.HasResult(r))
            return r;
    return m.Results().last();
}

std::function<void(const QString&)>& defaultProblemHandler() {
    static std::function<void(const QString&)> handler;
    return handler;
}

} // namespace

// The default handler is copied, so a later change of it reaches new instances only. m_scope is
// the last member, hence built after the script and lists that Show uses and destroyed before
// them.
ScriptedDialogs::ScriptedDialogs()
    : m_onProblem(defaultProblemHandler())
    , m_scope(this) {}

void ScriptedDialogs::SetDefaultProblemHandler(std::function<void(const QString&)> handler) {
    defaultProblemHandler() = std::move(handler);
}

ScriptedDialogs::~ScriptedDialogs() = default;

bool ScriptedDialogs::Step::Matches(const Message& m) const {
    if (any)
        return true;
    return partial ? m.text.contains(text) : m.text == text;
}

QString ScriptedDialogs::Step::Describe() const {
    if (any)
        return QStringLiteral("any message");
    return partial ? QStringLiteral("a message containing \"%1\"").arg(text)
                   : QStringLiteral("\"%1\"").arg(text);
}

ScriptedDialogs& ScriptedDialogs::Expect(const QString& text, int answer) {
    m_script.push_back(Step{text, false, false, answer, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectContaining(const QString& part, int answer) {
    m_script.push_back(Step{part, true, false, answer, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::Expect(const QString& text, Responder responder) {
    m_script.push_back(Step{text, false, false, mrNone, std::move(responder)});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::ExpectAny(int answer) {
    m_script.push_back(Step{{}, false, true, answer, {}});
    return *this;
}

int ScriptedDialogs::Show(const Message& message) {
    m_messages.append(message);
    // A step that does not match stays at the front, so an unexpected message does not use up the
    // expectation.
    if (m_script.empty() || !m_script.front().Matches(message)) {
        problem(QStringLiteral("unexpected message %1; expected %2")
                    .arg(message.Describe(),
                         m_script.empty() ? QStringLiteral("no message") : m_script.front().Describe()));
        return safestAnswer(message);
    }
    // The step leaves the queue before its responder runs: a message opened by the responder is
    // then compared with the next step.
    Step step = std::move(m_script.front());
    m_script.pop_front();
    const int answer = step.responder ? step.responder(message) : step.answer;
    if (!message.HasResult(answer)) {
        problem(QStringLiteral("answer %1 is not a button of %2").arg(answer).arg(message.Describe()));
        return safestAnswer(message);
    }
    return answer;
}

QStringList ScriptedDialogs::Texts() const {
    QStringList texts;
    for (const Message& m : m_messages)
        texts.append(m.text);
    return texts;
}

QStringList ScriptedDialogs::Verify() const {
    QStringList all = m_problems;
    for (const Step& step : m_script)
        all.append(QStringLiteral("expected %1 never came").arg(step.Describe()));
    return all;
}

void ScriptedDialogs::Reset() {
    m_script.clear();
    m_messages.clear();
    m_problems.clear();
}

void ScriptedDialogs::problem(const QString& what) {
    m_problems.append(what);
    if (m_onProblem)
        m_onProblem(what);
}

} // namespace ui
