// The unit of work: it commits only what it began, nested units take savepoints, work queued for
// after the commit runs only then, and a rollback puts every touched dataset back as the user left
// it (pending changes, edit state, typed values) with the database unchanged.
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/db/Questions.h"
#include "platform/db/UnitOfWork.h"
#include "support/DbFixture.h"
#include "support/TestDatabase.h"

#include <libpq-fe.h>

using namespace db;

namespace {

class UnitOfWorkTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        Sql("DROP TABLE IF EXISTS tst_uow");
        // The check is deferred, so that a COMMIT itself can fail.
        Sql("CREATE TABLE tst_uow (id integer primary key, nome varchar(40), "
            "CONSTRAINT tst_uow_nome_ok CHECK (nome <> 'recusado'))");
        Sql("DROP TABLE IF EXISTS tst_uow_fim");
        Sql("CREATE TABLE tst_uow_fim (id integer, CONSTRAINT tst_uow_fim_par "
            "EXCLUDE USING btree (id WITH =) DEFERRABLE INITIALLY DEFERRED)");
        Sql("INSERT INTO tst_uow VALUES (1, 'um'), (2, 'dois'), (3, 'tres')");
        m_other = std::make_unique<Connection>(nullptr, "Outra");
        m_other->Open(testsupport::TestConnInfo());
    }

    // The table's rows as another session sees them: "1=um,2=dois".
    QString committed() {
        ResultPtr r = m_other->Exec("select string_agg(id || '=' || nome, ',' order by id) from tst_uow");
        return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
    }
    QString own() {
        ResultPtr r = Db().Exec("select string_agg(id || '=' || nome, ',' order by id) from tst_uow");
        return QString::fromUtf8(PQgetvalue(r.get(), 0, 0));
    }

    // A cached list of tst_uow whose update object checks the value it read.
    std::unique_ptr<Query> list() {
        auto q = std::make_unique<Query>();
        q->SQL().Add("select id, nome from tst_uow order by id");
        upd = std::make_unique<UpdateSql>();
        upd->InsertSQL.Add("insert into tst_uow (id, nome) values (:ID, :NOME)");
        upd->ModifySQL.Add("update tst_uow set nome = :NOME where id = :OLD_ID and nome = :OLD_NOME");
        upd->DeleteSQL.Add("delete from tst_uow where id = :OLD_ID");
        q->SetUpdateObject(upd.get());
        q->SetCachedUpdates(true);
        q->Open();
        return q;
    }

    void insert(int id, const QString& nome) {
        Db().Exec(QStringLiteral("insert into tst_uow values (%1, '%2')").arg(id).arg(nome));
    }

    std::unique_ptr<Connection> m_other;
    std::unique_ptr<UpdateSql> upd;
};

TEST_F(UnitOfWorkTest, CommitsOnlyAtTheOutermostUnitAndRunsQueuedWorkAfterIt) {
    QStringList seen;
    {
        UnitOfWork outer;
        EXPECT_TRUE(outer.Outermost());
        insert(4, "quatro");
        {
            UnitOfWork inner;
            EXPECT_FALSE(inner.Outermost());
            insert(5, "cinco");
            inner.AfterCommit([&] { seen << committed(); });
            inner.Commit();
        }
        // The inner commit released a savepoint: nothing is visible to others yet, nothing ran.
        EXPECT_EQ(committed(), "1=um,2=dois,3=tres");
        EXPECT_TRUE(seen.isEmpty());
        outer.AfterCommit([&] { seen << QStringLiteral("depois"); });
        outer.Commit();
    }
    // Queued work ran after the commit, in the order queued, and saw the committed rows.
    EXPECT_EQ(seen, (QStringList{"1=um,2=dois,3=tres,4=quatro,5=cinco", "depois"}));
    EXPECT_FALSE(Db().InTransaction());
}

TEST_F(UnitOfWorkTest, AFailingInnerUnitUndoesOnlyItsOwnWrites) {
    bool ran = false;
    {
        UnitOfWork outer;
        insert(4, "quatro");
        try {
            UnitOfWork inner;
            insert(5, "cinco");
            inner.AfterCommit([&] { ran = true; });
            insert(6, "recusado"); // refused by the table's check
            inner.Commit();
            FAIL() << "the check should refuse the row";
        } catch (const DatabaseError&) {
        }
        EXPECT_EQ(own(), "1=um,2=dois,3=tres,4=quatro");
        outer.Commit();
    }
    EXPECT_EQ(committed(), "1=um,2=dois,3=tres,4=quatro");
    EXPECT_FALSE(ran); // the inner unit's queued work went with its rollback
}

TEST_F(UnitOfWorkTest, OnlyTheUnitEndsTheTransactionItBegan) {
    UnitOfWork unit;
    EXPECT_THROW(Db().Commit(), DataSetError);
    EXPECT_THROW(Db().Rollback(), DataSetError);
    EXPECT_THROW(Db().StartTransaction(), DataSetError);
    {
        UnitOfWork inner;
        // An outer unit cannot commit while an inner one is open.
        EXPECT_THROW(unit.Commit(), DataSetError);
        inner.Commit();
    }
    unit.Commit();
    EXPECT_FALSE(Db().InTransaction());
}

TEST_F(UnitOfWorkTest, InsideAForeignTransactionItTakesASavepointAndNeverCommits) {
    Db().StartTransaction();
    bool ran = false;
    {
        UnitOfWork unit;
        EXPECT_FALSE(unit.Outermost());
        insert(4, "quatro");
        unit.AfterCommit([&] { ran = true; });
        unit.Commit();
    }
    EXPECT_TRUE(ran);
    EXPECT_TRUE(Db().InTransaction());
    EXPECT_EQ(committed(), "1=um,2=dois,3=tres");
    Db().Rollback();
    EXPECT_EQ(own(), "1=um,2=dois,3=tres");
}

// Each way an action can end without its commit: an error of a statement, a refusal by question
// (the silent abort), a failure of a hook run after the writes, a COMMIT the server refuses. In
// each the database is unchanged and the list is as the user left it: the typed value still in
// edit, the deleted row still pending, the appended row still pending.
TEST_F(UnitOfWorkTest, ARolledBackActionLeavesEveryDatasetAsTheUserLeftIt) {
    const std::vector<std::pair<const char*, std::function<void(UnitOfWork&)>>> endings = {
        {"server error",
         [&](UnitOfWork&) {
             insert(1, "duplicado");
         }},
        {"question answered No",
         [](UnitOfWork&) {
             core::Abort();
         }},
        {"hook after the writes",
         [](UnitOfWork&) {
             throw core::Exception("recusado pelo gancho");
         }},
        {"commit refused",
         [&](UnitOfWork&) {
             Db().Exec("insert into tst_uow_fim values (1), (1)");
         }},
    };
    for (const auto& [name, ending] : endings) {
        SCOPED_TRACE(name);
        auto q = list();
        q->Locate("ID", 3);
        q->Delete();
        q->Append();
        q->FieldByName("ID").SetAsInteger(9);
        q->FieldByName("NOME").SetAsString("nove");
        q->Post();
        q->Locate("ID", 2);
        q->Edit();
        q->FieldByName("NOME").SetAsString("digitado");

        EXPECT_ANY_THROW({
            UnitOfWork unit(*q);
            unit.Apply(*q);
            // Changed again after the apply, inside the same unit.
            q->Edit();
            q->FieldByName("NOME").SetAsString("segunda");
            unit.Apply(*q);
            ending(unit);
            unit.Commit();
        });

        EXPECT_EQ(committed(), "1=um,2=dois,3=tres");
        EXPECT_FALSE(Db().InTransaction());
        // Still in edit on the row the user was on, with the value typed before the save.
        EXPECT_EQ(q->State(), DataSetState::Edit);
        EXPECT_EQ(q->FieldByName("ID").AsInteger(), 2);
        EXPECT_EQ(q->FieldByName("NOME").AsString(), "digitado");
        q->Post();
        EXPECT_TRUE(q->UpdatesPending());
        EXPECT_FALSE(q->Locate("ID", 3)); // still deleted, pending
        EXPECT_TRUE(q->Locate("ID", 9));
        EXPECT_EQ(q->GetUpdateStatus(), UpdateStatus::Inserted);

        // Saving again writes exactly the user's changes.
        UnitOfWork::Run([&](UnitOfWork& unit) { unit.Apply(*q); });
        EXPECT_EQ(committed(), "1=um,2=digitado,9=nove");
        EXPECT_FALSE(q->UpdatesPending());
        Sql("delete from tst_uow");
        Sql("insert into tst_uow values (1, 'um'), (2, 'dois'), (3, 'tres')");
    }
}

TEST_F(UnitOfWorkTest, AFieldSetBeforeARefusedPostIsPutBack) {
    // The record was in edit with the user's value when the action began; the action changes
    // more fields and its post is refused by a question.
    auto q = list();
    q->Locate("ID", 1);
    q->Edit();
    q->FieldByName("NOME").SetAsString("do usuario");
    q->BeforePost += [](DataSet&) {
        core::Abort();
    };
    EXPECT_THROW(UnitOfWork::Run([&](UnitOfWork& unit) {
                     q->FieldByName("NOME").SetAsString("da acao");
                     unit.Apply(*q);
                 }),
                 core::EAbort);
    EXPECT_EQ(q->State(), DataSetState::Edit);
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "do usuario");
}

TEST_F(UnitOfWorkTest, ANestedRollbackKeepsWhatTheOuterUnitHadApplied) {
    auto q = list();
    std::vector<QString> undone;
    {
        UnitOfWork outer(*q);
        q->Locate("ID", 1);
        q->Edit();
        q->FieldByName("NOME").SetAsString("externo");
        outer.Apply(*q);
        outer.OnRollback([&] { undone.push_back("externo"); });
        q->Locate("ID", 2);
        q->Edit();
        q->FieldByName("NOME").SetAsString("interno");
        try {
            UnitOfWork inner(*q);
            inner.Apply(*q);
            inner.OnRollback([&] { undone.push_back("interno"); });
            core::Abort();
        } catch (const core::EAbort&) {
        }
        EXPECT_EQ(undone, std::vector<QString>{"interno"});
        // The inner unit's record is back in edit with its value; the outer change stays applied.
        EXPECT_EQ(q->State(), DataSetState::Edit);
        EXPECT_EQ(q->FieldByName("ID").AsInteger(), 2);
        EXPECT_EQ(q->FieldByName("NOME").AsString(), "interno");
        q->Cancel();
        EXPECT_FALSE(q->UpdatesPending());
        outer.Commit();
    }
    EXPECT_EQ(committed(), "1=externo,2=dois,3=tres");
}

TEST_F(UnitOfWorkTest, AnOuterRollbackUndoesACommittedInnerUnit) {
    auto q = list();
    q->Locate("ID", 3);
    q->Delete();
    std::vector<QString> undone;
    EXPECT_THROW(UnitOfWork::Run([&](UnitOfWork&) {
                     UnitOfWork::Run([&](UnitOfWork& inner) {
                         inner.Apply(*q);
                         inner.OnRollback([&] { undone.push_back("interno"); });
                     });
                     EXPECT_FALSE(q->UpdatesPending());
                     throw core::Exception("falhou depois");
                 }),
                 core::Exception);
    EXPECT_EQ(committed(), "1=um,2=dois,3=tres");
    EXPECT_EQ(undone, std::vector<QString>{"interno"});
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_FALSE(q->Locate("ID", 3));
}

TEST_F(UnitOfWorkTest, AListReopenedInsideTheUnitIsReadAgainAfterTheRollback) {
    // It read the unit's own writes; after the rollback it shows the committed rows.
    auto q = list();
    q->Locate("ID", 1);
    q->Edit();
    q->FieldByName("NOME").SetAsString("x");
    EXPECT_ANY_THROW(UnitOfWork::Run([&](UnitOfWork& unit) {
        unit.Apply(*q);
        q->Close();
        q->Open();
        throw core::Exception("falhou");
    }));
    EXPECT_EQ(q->State(), DataSetState::Browse);
    EXPECT_EQ(q->LoadedRowCount(), 3);
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "um");
    EXPECT_EQ(committed(), "1=um,2=dois,3=tres");
}

TEST_F(UnitOfWorkTest, AListRefreshedInsideTheUnitIsReadAgainAfterTheRollback) {
    // The list was not touched before the unit: reading it again, in place, its values only, or by
    // closing and opening it, enlists it.
    auto q = list();
    Query valores;
    valores.SQL().Add("select id, nome from tst_uow order by id");
    enum Way { Refresh, Values, Reopen };
    for (const Way way : {Refresh, Values, Reopen}) {
        SCOPED_TRACE(way);
        EXPECT_ANY_THROW(UnitOfWork::Run([&](UnitOfWork&) {
            Db().Exec("update tst_uow set nome = 'escrito' where id = 2");
            if (way == Refresh) {
                q->Refresh();
            } else if (way == Values) {
                EXPECT_TRUE(q->RefreshValues(valores, "ID"));
            } else {
                q->Close();
                q->Open();
            }
            EXPECT_TRUE(q->Locate("ID", 2));
            EXPECT_EQ(q->FieldByName("NOME").AsString(), "escrito");
            throw core::Exception("falhou");
        }));
        EXPECT_TRUE(q->Active());
        EXPECT_EQ(q->LoadedRowCount(), 3);
        EXPECT_TRUE(q->Locate("ID", 2));
        EXPECT_EQ(q->FieldByName("NOME").AsString(), "dois");
    }
    // Committed, the list keeps what it read.
    UnitOfWork::Run([&](UnitOfWork&) {
        Db().Exec("update tst_uow set nome = 'escrito' where id = 2");
        q->Refresh();
    });
    EXPECT_TRUE(q->Locate("ID", 2));
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "escrito");
    EXPECT_EQ(committed(), "1=um,2=escrito,3=tres");
}

TEST_F(UnitOfWorkTest, AQuestionNeverWaitsWhileTheUnitHoldsWrites) {
    // The rule asks inside the save: before any write it asks at once; after a write the save is
    // undone, the question asked with nothing locked, and the save runs again with the answer.
    auto q = list();
    struct Case {
        bool writeFirst;
        bool answer;
        const char* rows; // committed afterwards
    };
    for (const Case c :
         {Case{false, true, "1=salvo,2=dois,3=tres"}, Case{true, true, "1=salvo,2=dois,3=tres"},
          Case{true, false, "1=um,2=dois,3=tres"}}) {
        SCOPED_TRACE(c.writeFirst);
        Db().Exec("update tst_uow set nome = 'um' where id = 1");
        q->Close();
        q->Open();
        q->Edit();
        q->FieldByName("NOME").SetAsString("salvo");
        int runs = 0;
        QStringList asked;
        bool lockedWhileAsked = false;
        try {
            RunAsking([&] {
                ++runs;
                UnitOfWork::Run([&](UnitOfWork& unit) {
                    if (c.writeFirst)
                        insert(9, "nove");
                    // Asked twice in one save, answered once.
                    for (int i = 0; i < 2; ++i)
                        if (!Ask("Gravar mesmo assim?", [&] {
                                asked << "Gravar mesmo assim?";
                                lockedWhileAsked = HoldsWrites();
                                return c.answer;
                            }))
                            core::Abort();
                    unit.Apply(*q);
                });
            });
        } catch (const core::EAbort&) {
        }
        EXPECT_EQ(asked, QStringList{"Gravar mesmo assim?"});
        EXPECT_FALSE(lockedWhileAsked);
        EXPECT_EQ(runs, c.writeFirst ? 2 : 1);
        EXPECT_EQ(committed().remove(",9=nove"), c.rows);
        EXPECT_EQ(q->State(), c.answer ? DataSetState::Browse : DataSetState::Edit);
        q->Cancel();
        Db().Exec("delete from tst_uow where id = 9");
    }
    // Shown straight while the unit holds writes, a question is refused in strict mode.
    EXPECT_THROW(UnitOfWork::Run([&](UnitOfWork&) {
                     insert(9, "nove");
                     CheckQuestion("Continuar?");
                 }),
                 QuestionWhileLocked);
    EXPECT_NO_THROW(UnitOfWork::Run([&](UnitOfWork&) { CheckQuestion("Continuar?"); }));
    EXPECT_EQ(committed(), "1=um,2=dois,3=tres");
}

TEST_F(UnitOfWorkTest, ARefusalToldInsideAUnitIsShownOnceTheOutermostUnitEnded) {
    auto q = list();
    q->Edit();
    q->FieldByName("NOME").SetAsString("digitado");
    QStringList shown;
    auto tell = [&](const QString& what) {
        Tell([&, what] {
            // Nothing open, nothing held, the record back as the user left it.
            EXPECT_FALSE(Db().InTransaction());
            EXPECT_EQ(q->State(), DataSetState::Edit);
            EXPECT_EQ(q->FieldByName("NOME").AsString(), "digitado");
            shown << what;
        });
    };
    // Rolled back: told in a nested unit after a write, shown after the outer rollback, in order.
    EXPECT_THROW(UnitOfWork::Run([&](UnitOfWork& unit) {
                     unit.Apply(*q);
                     UnitOfWork::Run([&](UnitOfWork&) {
                         insert(9, "nove");
                         tell("primeira");
                         tell("segunda");
                         EXPECT_TRUE(shown.isEmpty());
                         core::Abort();
                     });
                 }),
                 core::EAbort);
    EXPECT_EQ(shown, (QStringList{"primeira", "segunda"}));
    EXPECT_EQ(committed(), "1=um,2=dois,3=tres");
    // With no unit open it is shown at once.
    tell("agora");
    EXPECT_EQ(shown.size(), 3);
    q->Cancel();
}

} // namespace
