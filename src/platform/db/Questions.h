#pragma once
// No question waits for the user while a unit of work holds writes (its transaction wrote or
// locked rows: another session's save of those rows would wait for the answer). An action asks its
// questions before its unit opens; a rule that can only ask inside the unit (the header's rules in
// BeforePost) asks through Ask, and the action runs inside RunAsking:
// - an answer given earlier in the same RunAsking is returned again, not asked twice;
// - with no unit holding writes, `ask` runs at once;
// - else the unit is rolled back (QuestionDeferred ends it like any exception), RunAsking asks the
//   question with nothing locked, keeps the answer and runs the action again from the start.

#include "platform/core/Exception.h"

#include <QString>
#include <functional>

namespace db {

bool Ask(const QString& question, const std::function<bool()>& ask);
void RunAsking(const std::function<void()>& action);

// A refusal's message (and whatever the screen does with it: the page, the focus) is shown only once
// the action's units have ended: at once when no unit of work is open on this thread, else right
// after the outermost one ends (rolled back, its datasets put back, or committed), in the order
// told. So no window waits for the user while a unit holds its rows.
void Tell(std::function<void()> show);

// Whether a unit of work open on any connection of this thread holds writes.
bool HoldsWrites();

// Strict (tests, debug builds): a question shown while a unit holds writes raises
// QuestionWhileLocked (CheckQuestion, which the message dialogs call for every question).
void SetStrictQuestions(bool strict);
void CheckQuestion(const QString& question);

// A question asked through Ask while a unit holds writes.
class QuestionDeferred : public core::Exception {
public:
    QuestionDeferred(const QString& question, std::function<bool()> ask)
        : core::Exception(question)
        , Ask(std::move(ask)) {}
    std::function<bool()> Ask;
};

// A question shown while a unit of work holds writes, in strict mode.
class QuestionWhileLocked : public core::Exception {
public:
    using core::Exception::Exception;
};

} // namespace db
