// The message service: scripted answers for tests, headless refusals, the message box flags, and
// the message box itself in the session's language.
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDialogs.h"
#include "platform/ui/LangDispatcher.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ui;

// Expectations form a queue: Expect and ExpectContaining each add one and can be chained, and each
// message takes the next in line. An answer may be fixed, left out, or worked out from the message
// by a function. Here the third offers Yes, No and Cancel, so HasResult(mrCancel) holds and
// mrCancel comes back.
TEST(ScriptedDialogs, AnswersExpectedMessagesInOrderAndRecordsThem) {
    ScriptedDialogs dialogs;
    dialogs.Expect(QStringLiteral("Deseja excluir registro?"), mrYes)
        .ExpectContaining(QStringLiteral("concluída"))
        .Expect(QStringLiteral("Gravar?"),
                [](const Message& m) { return m.HasResult(mrCancel) ? mrCancel : mrNo; });

    EXPECT_TRUE(Confirm(QStringLiteral("Deseja excluir registro?")));
    EXPECT_EQ(MessageBox(QStringLiteral("Exportação do grid concluída."), kCaptionInformacao,
                         MB_OK | MB_ICONINFORMATION),
              IDOK);
    EXPECT_EQ(MessageDlg(QStringLiteral("Gravar?"), mtConfirmation, mbYesNoCancel), mrCancel);

    // An empty Verify means two things at once: no message came that was not expected, and no
    // expectation is still waiting.
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(dialogs.Messages().size(), 3);
    // The second message came through MessageBox, so this checks that its MB_ flags were recorded
    // in the same form MessageDlg uses: MB_ICONINFORMATION as mtInformation, MB_OK as mbOK.
    const Message& box = dialogs.Messages()[1];
    EXPECT_EQ(box.kind, MessageKind::MessageBox);
    EXPECT_EQ(box.caption, QStringLiteral(".:: Informação ::."));
    EXPECT_EQ(box.type, mtInformation);
    EXPECT_EQ(box.buttons, MsgDlgButtons(mbOK));
    EXPECT_EQ(dialogs.Messages()[0].type, mtConfirmation);
    EXPECT_EQ(dialogs.Messages()[0].buttons, mbYesNo);
}

TEST(ScriptedDialogs, ReportsUnexpectedMessagesWrongAnswersAndMissingOnes) {
    // Declared outside the block because the handler appends to it by reference, so it has to
    // outlive the dialogs.
    QStringList reported;
    {
        ScriptedDialogs dialogs;
        dialogs.SetProblemHandler([&](const QString& p) { reported.append(p); });
        dialogs.Expect(QStringLiteral("Primeira"), mrYes);

        // Not the expected text: reported and answered with the answer that does the least.
        EXPECT_EQ(MessageDlg(QStringLiteral("Outra"), mtConfirmation, mbYesNo), mrNo);
        // The expected one, but Yes is not one of its buttons.
        EXPECT_EQ(MessageDlg(QStringLiteral("Primeira"), mtWarning, mbOK), mrOk);
        // No message follows this expectation, so it is still pending when Verify runs and becomes
        // the third problem.
        dialogs.Expect(QStringLiteral("Nunca vem"));

        const QStringList problems = dialogs.Verify();
        // "Outra" did not use up the expectation of "Primeira". That one stayed first in line and
        // was matched by the next message, which is why the second problem is about the button and
        // not about the text.
        ASSERT_EQ(problems.size(), 3);
        EXPECT_TRUE(problems[0].contains(QStringLiteral("Outra")));
        EXPECT_TRUE(problems[1].contains(QStringLiteral("not a button")));
        EXPECT_TRUE(problems[2].contains(QStringLiteral("Nunca vem")));
    }
    // The handler hears a problem when a message causes it, so it got two. The expectation never
    // met appears only in Verify's list, and destroying the dialogs has added nothing to the
    // count.
    EXPECT_EQ(reported.size(), 2);
}

// Constructing a ScriptedDialogs makes it the current service and destroying it puts back the one
// before, so nested ones must end in reverse order, as scopes do.
TEST(ScriptedDialogs, RestoresThePreviousServiceWhenDestroyed) {
    ScriptedDialogs outer;
    {
        ScriptedDialogs inner;
        EXPECT_EQ(&Dialogs::Current(), &inner);
    }
    EXPECT_EQ(&Dialogs::Current(), &outer);
}

TEST(MessageBoxFlags, MapToButtonsTypeAndDefault) {
    struct Case {
        unsigned flags;
        MsgDlgButtons buttons;
        MsgDlgType type;
        int defaultButton;
    };
    // MB_DEFBUTTON2 and MB_DEFBUTTON3 count along the buttons of the box: the third of Yes, No,
    // Cancel is mrCancel, the second of Retry, Cancel is also mrCancel. Without such a flag the
    // first button is the default, and without an icon flag the type is mtCustom.
    const Case cases[] = {
        {MB_OK | MB_ICONWARNING, mbOK, mtWarning, mrOk},
        {MB_YESNO | MB_ICONQUESTION, mbYesNo, mtConfirmation, mrYes},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, mbYesNo, mtConfirmation, mrNo},
        {MB_OKCANCEL | MB_ICONERROR, mbOKCancel, mtError, mrOk},
        {MB_YESNOCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON3, mbYesNoCancel, mtInformation, mrCancel},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, mbRetry | mbCancel, mtCustom, mrCancel},
    };
    for (const Case& c : cases) {
        // New for each case, so that Messages() holds one entry and index 0 is the message of this
        // case.
        ScriptedDialogs dialogs;
        dialogs.ExpectAny(c.defaultButton);
        MessageBox(QStringLiteral("x"), kCaptionAdvertencia, c.flags);
        ASSERT_EQ(dialogs.Messages().size(), 1);
        const Message& m = dialogs.Messages()[0];
        EXPECT_EQ(m.buttons, c.buttons) << c.flags;
        EXPECT_EQ(m.type, c.type) << c.flags;
        EXPECT_EQ(m.defaultButton, c.defaultButton) << c.flags;
        EXPECT_EQ(m.caption, QStringLiteral(".:: Advertência ::."));
    }
}

TEST(HeadlessDialogs, RefusalsBecomeExceptionsWithTheMessageText) {
    HeadlessDialogs headless;
    // A try block instead of EXPECT_THROW, because the text and the type carried by the exception
    // are checked too.
    try {
        MessageDlg(QStringLiteral("Fornecedor não cadastrado."), mtWarning, mbOK);
        FAIL() << "no exception";
    } catch (const EDialogMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Fornecedor não cadastrado."));
        EXPECT_EQ(e.DialogMessage().type, mtWarning);
    }
    EXPECT_THROW(Confirm(QStringLiteral("Continuar?")), core::Exception);

    // Information is kept, not thrown; a question is answered when a responder is given.
    ShowMessage(QStringLiteral("Importação concluída."));
    headless.OnQuestion = [](const Message&) {
        return int(mrYes);
    };
    EXPECT_TRUE(Confirm(QStringLiteral("Continuar?")));
    // Two messages are kept: the information and the question answered by the responder. The
    // warning and the first question, which ended in exceptions, are not in the list.
    ASSERT_EQ(headless.Messages().size(), 2);
    EXPECT_EQ(headless.Messages()[0].text, QStringLiteral("Importação concluída."));
}

namespace {

// Runs `act` on the message box the widget dialogs open next, once it is on the screen.
void OnNextBox(std::function<void(QMessageBox&)> act) {
    // Must be called before the dialog, since the dialog call blocks until the box is answered.
    // The timer fires inside the box's own event loop, every 10 ms, until a message box is the
    // active modal widget. The lambda keeps a copy of act because this function has returned by
    // then; whatever act captures by reference must live until the box closes.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            act(*box);
        }
    });
    poll->start(10);
}

// Sorted so that the comparison does not depend on the order in which the platform's style lays
// out the buttons. The & of the shortcut is part of the text and sorts before letters.
QStringList Captions(const QMessageBox& box) {
    QStringList out;
    for (QAbstractButton* b : box.buttons())
        out.append(b->text());
    out.sort();
    return out;
}

// Compares the whole caption, & included, and gives null when no button has it; the caller then
// rejects the box so that the blocked call still returns.
QAbstractButton* ButtonCaptioned(const QMessageBox& box, const QString& caption) {
    for (QAbstractButton* b : box.buttons())
        if (b->text() == caption)
            return b;
    return nullptr;
}

} // namespace

TEST(WidgetDialogs, ButtonsCarryTheCaptionsOfTheSessionLanguage) {
    struct Caso {
        int language;
        QStringList captions; // sorted
        QString answer;
        int result;
    };
    const Caso casos[] = {
        {1, {"&Não", "&Sim", "Cancela"}, "Cancela", mrCancel},
        {2, {"&No", "&Si", "Cancela"}, "&Si", mrYes},
        {3, {"&No", "&Yes", "Cancel"}, "&No", mrNo},
    };
    WidgetDialogs real;
    ScopedDialogs use(&real);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.language);
        SetActiveLanguage(c.language);
        QStringList shown;
        OnNextBox([&](QMessageBox& box) {
            shown = Captions(box);
            if (QAbstractButton* b = ButtonCaptioned(box, c.answer))
                b->click();
            else
                box.reject();
        });
        EXPECT_EQ(MessageDlg(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mtConfirmation,
                             mbYesNoCancel),
                  c.result);
        // Filled in by the callback while MessageDlg was blocked, so it can be compared only after
        // that call.
        EXPECT_EQ(shown, c.captions);
    }
    // The active language outlives this test, so it is set to 1 again after the loop leaves it at
    // 3.
    SetActiveLanguage(1);

    // A plain box keeps its own caption; Esc answers Cancel.
    QString title;
    OnNextBox([&](QMessageBox& box) {
        title = box.windowTitle();
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    EXPECT_EQ(
        MessageBox(QStringLiteral("Sem tributação."), kCaptionAdvertencia, MB_OKCANCEL | MB_ICONWARNING),
        IDCANCEL);
    EXPECT_EQ(title, QStringLiteral(".:: Advertência ::."));
}
