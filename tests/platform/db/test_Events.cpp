// Events that compose: every handler runs in the order it was added, a handle removes its
// handler, single-answer events follow their rule, and refusals travel by direct calls.
#include "platform/core/Event.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "support/SignalWatch.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

// Nothing replaces a handler by accident: an event cannot be assigned at all.
static_assert(!std::is_assignable_v<DataSetEvent&, DataSetEvent::Handler>);
// Assigning nullptr is refused as well, so an event cannot be cleared this way and its handlers
// leave by their handles.
static_assert(!std::is_assignable_v<decltype(Field::OnValidate)&, std::nullptr_t>);
static_assert(
    !std::is_assignable_v<decltype(DataSource::OnDataChange)&, decltype(DataSource::OnDataChange)::Handler>);

// An open in-memory dataset with one row: CODIGO 1, NOME "um".
struct OneRow {
    MemDataSet ds;
    // Post ends the insert, so a test starts in browse state and has to call Edit before it sets a
    // value.
    OneRow() {
        ds.AddField(QStringLiteral("CODIGO"), FieldType::Integer);
        ds.AddField(QStringLiteral("NOME"), FieldType::String, 20);
        ds.Open();
        ds.Append();
        ds.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(1);
        ds.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("um"));
        ds.Post();
    }
    Field& nome() { return ds.FieldByName(QStringLiteral("NOME")); }
};

TEST(Event, HandlersRunInOrderAndLeaveByTheirHandle) {
    QStringList log;
    // Both handles are declared outside the block so that they outlive the event; last is used
    // again after the event is destroyed.
    core::EventHandle second, last;
    {
        core::Event<void(QStringList&)> e;
        e += [](QStringList& l) {
            l << "base";
        };
        // Assignment operators group from the right: += adds the handler first, and the handle it
        // returns is then stored in second.
        second = e += [](QStringList& l) {
            l << "screen";
        };
        last = e += [](QStringList& l) {
            l << "last";
        };
        e(log);
        EXPECT_EQ(log, QStringList({"base", "screen", "last"}));

        log.clear();
        second.Remove();
        second.Remove(); // twice: nothing happens
        e(log);
        EXPECT_EQ(log, QStringList({"base", "last"}));
    }
    last.Remove(); // the event is gone: nothing happens

    core::Event<void()> none;
    none += nullptr; // an empty handler is not added, so raising the event cannot fail
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_NO_THROW(none());
}

TEST(Event, HandlersChangingTheListWhileItRuns) {
    core::Event<void()> e;
    QStringList log;
    // The handlers capture these handles by reference and read them only when they run, so it does
    // not matter that each is assigned after its += has returned.
    core::EventHandle self, later;
    self = e += [&] {
        log << "once";
        self.Remove(); // removes itself while running
        // The handler still uses its captures after removing itself, so the event must keep the
        // running closure alive until the call returns.
        e += [&] {
            log << "added";
        };
    };
    e += [&] {
        // The first run reaches this before the third handler's turn, which keeps that handler
        // from logging. The second run calls it again on a handler already removed, which does
        // nothing.
        later.Remove();
    };
    later = e += [&] {
        log << "removed before its turn";
    };
    e();
    EXPECT_EQ(log, QStringList({"once"}));

    log.clear();
    e();
    EXPECT_EQ(log, QStringList({"added"})); // added during the first run, it runs from the next on
}

TEST(Event, ARefusalEndsTheRunAndReachesTheCaller) {
    core::Event<void(int&)> e;
    // The argument is a reference, so the caller keeps what the handlers did before the refusal.
    // From 0 the first handler makes it 1, the second throws, and the 100 of the third is never
    // added.
    e += [](int& n) {
        ++n;
    };
    e += [](int&) {
        throw core::Exception(QStringLiteral("recusado"));
    };
    e += [](int& n) {
        n += 100;
    };
    int n = 0;
    EXPECT_THROW(e(n), core::Exception);
    EXPECT_EQ(n, 1);
    // The list is still whole after the exception.
    EXPECT_THROW(e(n), core::Exception);
    EXPECT_EQ(n, 2);
}

TEST(DataSetEvents, ABaseAndAScreenHandlerBothRunBaseFirstAndARefusalStopsThePost) {
    OneRow r;
    QStringList log;
    r.ds.BeforePost += [&](DataSet&) {
        log << "base BeforePost";
    };
    r.ds.AfterPost += [&](DataSet&) {
        log << "base AfterPost";
    };
    core::EventHandle refusal = r.ds.BeforePost += [&](DataSet& d) {
        log << "screen BeforePost";
        // The "x" typed below has one character, so this handler refuses it. It was added second,
        // so the base handler has already logged by then.
        if (d.FieldByName(QStringLiteral("NOME")).AsString().size() < 2)
            throw core::Exception(QStringLiteral("Nome muito curto."));
    };
    r.ds.AfterPost += [&](DataSet&) {
        log << "screen AfterPost";
    };

    r.ds.Edit();
    r.nome().SetAsString(QStringLiteral("x"));
    EXPECT_THROW(r.ds.Post(), core::Exception);
    EXPECT_EQ(log, QStringList({"base BeforePost", "screen BeforePost"}));
    // A refused post leaves the dataset in edit with the typed value in place, so the user can
    // correct it and post again.
    EXPECT_EQ(r.ds.State(), DataSetState::Edit);
    EXPECT_EQ(r.nome().AsString(), QStringLiteral("x"));

    log.clear();
    // The same "x" is posted again; with this handler gone nothing objects to it, and its log line
    // disappears too.
    refusal.Remove();
    r.ds.Post();
    EXPECT_EQ(log, QStringList({"base BeforePost", "base AfterPost", "screen AfterPost"}));
    EXPECT_EQ(r.ds.State(), DataSetState::Browse);
}

TEST(DataSetEvents, AFilterShowsARecordOnlyWhenEveryHandlerAcceptsIt) {
    MemDataSet ds;
    ds.AddField(QStringLiteral("N"), FieldType::Integer);
    ds.Open();
    for (int n = 1; n <= 12; ++n) {
        ds.Append();
        ds.FieldByName(QStringLiteral("N")).SetAsInteger(n);
        ds.Post();
    }
    auto n = [](DataSet& d) {
        return d.FieldByName(QStringLiteral("N")).AsInteger();
    };
    // Counts the calls of the second handler. Of 1 to 12 the first handler passes 2, 4, 6, 8, 10
    // and 12, and of these the second accepts 6 and 12. The total of 6 also shows that the whole
    // walk tests no record twice.
    int asked = 0;
    ds.OnFilterRecord += [&](DataSet& d) {
        return n(d) % 2 == 0;
    };
    ds.OnFilterRecord += [&](DataSet& d) {
        ++asked;
        return n(d) % 3 == 0;
    };
    ds.SetFiltered(true);
    QList<int> shown;
    for (ds.First(); !ds.Eof(); ds.Next())
        shown << n(ds);
    EXPECT_EQ(shown, QList<int>({6, 12}));
    EXPECT_EQ(asked, 6); // a record the first handler refuses is not offered to the next
}

TEST(FieldEvents, EveryValidatorRunsAndARefusalKeepsTheOldValue) {
    OneRow r;
    QStringList log;
    // While the validators run the field already reads as the new value, which is why this logs
    // "base ruim" and not "base um". When a later validator throws, the old value has to be put
    // back.
    r.nome().OnValidate += [&](Field& f) {
        log << "base " + f.AsString();
    };
    core::EventHandle refusal = r.nome().OnValidate += [&](Field& f) {
        if (f.AsString() == QStringLiteral("ruim"))
            throw core::Exception(QStringLiteral("Nome inválido"));
    };
    r.nome().OnChange += [&](Field& f) {
        log << "changed " + f.AsString();
    };

    r.ds.Edit();
    EXPECT_THROW(r.nome().SetAsString(QStringLiteral("ruim")), core::Exception);
    EXPECT_EQ(r.nome().AsString(), QStringLiteral("um"));
    EXPECT_FALSE(r.nome().Modified());
    EXPECT_EQ(log, QStringList({"base ruim"})); // no OnChange for a refused value

    log.clear();
    refusal.Remove();
    // The value refused before is now accepted, and OnChange follows once the validators have
    // passed.
    r.nome().SetAsString(QStringLiteral("ruim"));
    EXPECT_EQ(r.nome().AsString(), QStringLiteral("ruim"));
    EXPECT_EQ(log, QStringList({"base ruim", "changed ruim"}));
}

TEST(FieldEvents, TextHandlersEachWorkOnTheTextThePreviousOneLeft) {
    OneRow r;
    r.nome().OnGetText += [](Field&, QString& text, bool) {
        text = text.toUpper();
    };
    r.nome().OnGetText += [](Field&, QString& text, bool display) {
        if (display)
            text += QStringLiteral(" *");
    };
    // DisplayText raises the event with display true and Text with display false. The stored "um"
    // becomes "UM" in the first handler, and only the display form gets the star.
    EXPECT_EQ(r.nome().DisplayText(), QStringLiteral("UM *"));
    EXPECT_EQ(r.nome().Text(), QStringLiteral("UM"));

    r.nome().OnSetText += [](Field&, QString& text) {
        text = text.trimmed();
    };
    // This handler relies on the trim before it: three blanks arrive here as an empty text and are
    // refused. In the opposite order isEmpty would be false for them.
    r.nome().OnSetText += [](Field&, QString& text) {
        if (text.isEmpty())
            throw core::Exception(QStringLiteral("Informe o nome."));
        text = text.toLower();
    };
    r.ds.Edit();
    // The text goes from "  DOIS " to "DOIS" in the first handler and to "dois" in the second,
    // which is what the field stores.
    r.nome().SetText(QStringLiteral("  DOIS "));
    EXPECT_EQ(r.nome().AsString(), QStringLiteral("dois"));
    EXPECT_THROW(r.nome().SetText(QStringLiteral("   ")), core::Exception);
    EXPECT_EQ(r.nome().AsString(), QStringLiteral("dois"));
}

// Data-source handlers run by direct calls: what they throw reaches the caller of the dataset
// operation, and nothing passes through a Qt signal.
TEST(DataSourceEvents, HandlersComposeAndTheirRefusalsReachTheCallerDirectly) {
    OneRow r;
    // Declared after the row, the source is destroyed before the dataset it points to.
    DataSource source(nullptr, &r.ds);
    QStringList log;
    source.OnStateChange += [&](DataSource& s) {
        if (s.GetDataSet()->State() == DataSetState::Edit)
            log << "base state";
    };
    source.OnStateChange += [&](DataSource& s) {
        if (s.GetDataSet()->State() == DataSetState::Edit)
            log << "screen state";
    };
    source.OnDataChange += [&](DataSource&, Field* f) {
        // The field pointer can be null, so it is tested before it is read.
        if (f && f->AsString() == QStringLiteral("ruim"))
            throw core::Exception(QStringLiteral("Nome inválido"));
    };

    // Created after the handlers are attached, so it watches only the edit and the refused value.
    testsupport::SignalWatch watch;
    r.ds.Edit();
    EXPECT_EQ(log, QStringList({"base state", "screen state"}));
    // No validator is attached here: the exception comes from the data source's OnDataChange
    // handler and leaves through SetAsString.
    EXPECT_THROW(r.nome().SetAsString(QStringLiteral("ruim")), core::Exception);
    EXPECT_EQ(watch.Crossed(), 0);
}

} // namespace
