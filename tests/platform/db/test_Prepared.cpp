// Statements kept prepared on a session: prepared once per text and types, then run by name; they
// outlive commits and rollbacks (to a savepoint too), a failed preparation leaves nothing behind, and
// they are prepared again when the server lost them or refuses their plan, or on a new session.
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "support/DbFixture.h"
#include "support/TestDatabase.h"

#include <libpq-fe.h>
#include <optional>
#include <stdexcept>

using namespace db;

namespace {

class PreparedTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        Sql("DROP TABLE IF EXISTS tst_prep");
        Sql("CREATE TABLE tst_prep (id integer primary key, nome varchar(20))");
        Sql("INSERT INTO tst_prep VALUES (1, 'um'), (2, 'dois')");
    }

    // The row's columns, "1|um", read by a query kept prepared.
    QString linha(int id, const QString& sql = QStringLiteral("SELECT * FROM tst_prep WHERE id = :ID")) {
        Query q;
        q.SetFetchBlockSize(0);
        q.Prepare();
        q.SQL().Add(sql);
        q.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
        q.Open();
        QStringList colunas;
        for (int i = 0; i < q.FieldCount(); ++i)
            colunas << q.Fields(i).AsString();
        return colunas.join(u'|');
    }
    // How many statements of this session are prepared from a text holding `trecho`.
    int preparadas(const QString& trecho) {
        return Scalar(QStringLiteral("SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE '%") +
                      trecho + QStringLiteral("%'"))
            .toInt();
    }
};

TEST_F(PreparedTest, PreparedOnceOutlivesRollbacksAndCommits) {
    const QString sql = QStringLiteral("SELECT nome FROM tst_prep WHERE id = :ID AND id > -1");
    UnitOfWork::Run([&](UnitOfWork&) {
        // Prepared inside a nested unit that rolls back to its savepoint.
        EXPECT_THROW(UnitOfWork::Run([&](UnitOfWork&) {
                         EXPECT_EQ(linha(1, sql), QStringLiteral("um"));
                         Sql("UPDATE tst_prep SET nome = 'desfeito' WHERE id = 1");
                         throw std::runtime_error("desfaz");
                     }),
                     std::runtime_error);
        EXPECT_EQ(linha(1, sql), QStringLiteral("um")) << "the write went back, the statement stayed";
        EXPECT_EQ(linha(2, sql), QStringLiteral("dois"));
    });
    Db().StartTransaction();
    EXPECT_EQ(linha(2, sql), QStringLiteral("dois"));
    Db().Rollback();
    EXPECT_EQ(linha(1, sql), QStringLiteral("um"));
    EXPECT_EQ(preparadas(QStringLiteral("id > -1")), 1) << "parsed once for the session";

    // A statement that could not be prepared is not kept, and the transaction stays usable.
    Db().StartTransaction();
    for (int vez = 0; vez < 2; ++vez) {
        try {
            linha(1, QStringLiteral("SELECT nome FROM tst_prep_ausente WHERE id = :ID"));
            ADD_FAILURE() << "no error";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.SqlState(), QStringLiteral("42P01")) << vez << ": " << e.what();
        }
    }
    EXPECT_EQ(linha(2, sql), QStringLiteral("dois"));
    Db().Rollback();
}

TEST_F(PreparedTest, PreparedAgainWhenTheServerLostItOrRefusesItsPlan) {
    const QString sql = QStringLiteral("SELECT * FROM tst_prep WHERE id = :ID");
    const struct {
        const char* caso;
        const char* antes; // what happens on the session between two runs
        bool emTransacao;
        const char* esperado;
    } casos[] = {
        {"DEALLOCATE ALL", "DEALLOCATE ALL", false, "1|um"},
        {"DISCARD ALL", "DISCARD ALL", false, "1|um"},
        {"a column added, outside a transaction", "ALTER TABLE tst_prep ADD COLUMN extra integer DEFAULT 7",
         false, "1|um|7"},
        {"a column added, inside a transaction", "ALTER TABLE tst_prep ADD COLUMN outra integer DEFAULT 8",
         true, "1|um|7|8"},
    };
    for (const auto& c : casos) {
        EXPECT_FALSE(linha(1, sql).isEmpty()) << c.caso;
        if (c.emTransacao)
            Db().StartTransaction();
        Sql(QString::fromLatin1(c.antes));
        EXPECT_EQ(linha(1, sql), QString::fromLatin1(c.esperado)) << c.caso;
        if (c.emTransacao) {
            EXPECT_TRUE(Db().InTransaction()) << c.caso;
            Db().Commit();
        }
        EXPECT_EQ(preparadas(QStringLiteral("FROM tst_prep WHERE id = $1")), 1) << c.caso;
    }
}

TEST_F(PreparedTest, ANewSessionPreparesAgain) {
    const QString sql = QStringLiteral("SELECT nome FROM tst_prep WHERE id = :ID AND id > -2");
    EXPECT_EQ(linha(2, sql), QStringLiteral("dois"));
    // The server ends the session: the statement fails as the lost connection, and runs again on the
    // session opened after it.
    Connection outra(nullptr, QStringLiteral("Outra"));
    outra.Open(testsupport::TestConnInfo());
    outra.Exec(QStringLiteral("SELECT pg_terminate_backend(CAST($1 AS integer))"),
               {BindValue(ParamType::Integer, PQbackendPID(Db().Handle()))});
    EXPECT_THROW(linha(2, sql), DatabaseError);
    Db().Open(testsupport::TestConnInfo());
    EXPECT_EQ(linha(2, sql), QStringLiteral("dois"));
}

// A statement kept with the generic plan is planned once, from its first run, whatever the session
// chose for the others; the session's choice is left as it was, also when the execution fails.
TEST_F(PreparedTest, TheGenericPlanFromTheFirstRunLeavesTheSessionsChoice) {
    struct Case {
        const char* name;
        PlanChoice plan;
        const char* sessionMode; // plan_cache_mode of the session
        bool inTransaction;
        const char* plans; // generic/custom plans of the four runs
    };
    const Case cases[] = {
        {"generic, outside a transaction", PlanChoice::Generic, "auto", false, "4/0"},
        {"generic, in a transaction", PlanChoice::Generic, "force_custom_plan", true, "4/0"},
        {"the server's choice", PlanChoice::Server, "auto", false, "0/4"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sql(QStringLiteral("SET plan_cache_mode = %1").arg(QLatin1String(c.sessionMode)));
        // A text of its own per case, whose plans are counted alone.
        const QString marca = QStringLiteral("'plano%1' = 'plano%1'").arg(++n);
        if (c.inTransaction)
            Db().StartTransaction();
        Query q;
        q.SetFetchBlockSize(0);
        q.Prepare(c.plan);
        q.SQL().Add(QStringLiteral("SELECT 10 / (id + :D) AS r FROM tst_prep WHERE id = 1 AND ") + marca);
        // The last run divides by zero as it runs.
        for (const int d : {0, 1, 4, -1}) {
            q.Close();
            q.ParamByName(QStringLiteral("D")).SetAsInteger(d);
            if (d < 0) {
                EXPECT_THROW(q.Open(), DatabaseError);
            } else {
                q.Open();
                EXPECT_EQ(q.FieldByName(QStringLiteral("R")).AsInteger(), 10 / (1 + d));
            }
            EXPECT_EQ(Scalar(QStringLiteral("SHOW plan_cache_mode")), QLatin1String(c.sessionMode)) << d;
        }
        EXPECT_EQ(Db().InTransaction(), c.inTransaction) << "the failure undid only its statement";
        if (c.inTransaction)
            Db().Commit();
        EXPECT_EQ(
            Scalar(QStringLiteral("SELECT generic_plans || '/' || custom_plans FROM pg_prepared_statements "
                                  "WHERE statement LIKE '%") +
                   QStringLiteral("plano%1%'").arg(n)),
            QLatin1String(c.plans));
    }
    Sql(QStringLiteral("RESET plan_cache_mode"));
}

// The statements that force the generic plan around a run and put the session's choice back are
// kept like the others: prepared once per session, and prepared again when the server lost them, the
// statement then running once, in a transaction too.
TEST_F(PreparedTest, TheGenericPlansOwnStatementsAreKeptAndPreparedAgainWhenLost) {
    const auto generica = [&](int id) {
        Query q;
        q.SetFetchBlockSize(0);
        q.Prepare(PlanChoice::Generic);
        q.SQL().Add(QStringLiteral("SELECT nome FROM tst_prep WHERE id = :ID AND 'modo' = 'modo'"));
        q.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
        q.Open();
        return q.FieldByName(QStringLiteral("NOME")).AsString();
    };
    struct Case {
        const char* name;
        bool lost; // every kept statement deallocated behind the connection's back first
        bool inTransaction;
    };
    for (const Case& c : {Case{"kept", false, false}, Case{"lost, outside a transaction", true, false},
                          Case{"lost, in a transaction", true, true}}) {
        SCOPED_TRACE(c.name);
        if (c.lost)
            Sql("DEALLOCATE ALL");
        if (c.inTransaction)
            Db().StartTransaction();
        EXPECT_EQ(generica(1), QStringLiteral("um"));
        EXPECT_EQ(generica(2), QStringLiteral("dois"));
        if (c.inTransaction) {
            EXPECT_TRUE(Db().InTransaction()) << "the lost statements' failure was undone alone";
            Db().Commit();
        }
        EXPECT_EQ(preparadas(QStringLiteral("''plan_cache_mode''")), 2)
            << "the choice kept aside and put back";
        EXPECT_EQ(preparadas(QStringLiteral("''modo''")), 1);
        EXPECT_EQ(Scalar(QStringLiteral("SHOW plan_cache_mode")), QStringLiteral("auto"));
    }
}

// The statements of a batch stay prepared on the session like the others: a second batch parses
// nothing, a batch undone (its own failure, the transaction's rollback) keeps them, a statement the
// server lost is prepared again and the batch runs once, and a new session prepares them again.
TEST_F(PreparedTest, ABatchsStatementsAreKeptAcrossUnitsRollbacksAndSessions) {
    const QStringList textos{
        QStringLiteral("UPDATE tst_prep SET nome = $1 WHERE id = $2 AND 'lote' = 'lote'")};
    // Writes `nome` on rows 1 and 2; a row count refused when `falha`.
    const auto lote = [&](const char* nome, bool falha = false) {
        std::vector<Connection::Execution> execucoes;
        for (const int id : {1, 2})
            execucoes.push_back({0,
                                 {BindValue(ParamType::String, QString::fromLatin1(nome)),
                                  BindValue(ParamType::Integer, id)}});
        Db().ExecBatch(textos, execucoes, [&](qsizetype i, qint64 linhas) {
            if (linhas != 1 || (falha && i == 1))
                throw std::runtime_error("recusada");
        });
    };
    const auto nomes = [&] {
        return Scalar("SELECT string_agg(nome, ',' ORDER BY id) FROM tst_prep");
    };
    const auto planos = [&] {
        return Scalar("SELECT string_agg(generic_plans || '/' || custom_plans, ';') FROM "
                      "pg_prepared_statements WHERE statement LIKE '%''lote''%'");
    };

    // First prepared inside a transaction that rolls back, and inside a batch that fails.
    Db().StartTransaction();
    lote("a");
    EXPECT_THROW(lote("b", true), std::runtime_error);
    EXPECT_TRUE(Db().InTransaction());
    EXPECT_EQ(nomes(), QStringLiteral("a,a"));
    Db().Rollback();
    EXPECT_EQ(nomes(), QStringLiteral("um,dois"));
    EXPECT_EQ(planos(), QStringLiteral("4/0")) << "one statement, run by its kept generic plan";
    lote("c");
    EXPECT_EQ(nomes(), QStringLiteral("c,c"));
    EXPECT_EQ(planos(), QStringLiteral("6/0")) << "the same statement after the rollback";

    // Lost on the server: inside a transaction the batch runs once, the transaction stays usable.
    for (const bool emTransacao : {false, true}) {
        SCOPED_TRACE(emTransacao);
        Sql("DEALLOCATE ALL");
        if (emTransacao)
            Db().StartTransaction();
        lote(emTransacao ? "e" : "d");
        if (emTransacao) {
            EXPECT_TRUE(Db().InTransaction());
            Db().Commit();
        }
        EXPECT_EQ(nomes(), emTransacao ? QStringLiteral("e,e") : QStringLiteral("d,d"));
        EXPECT_EQ(planos(), QStringLiteral("2/0"));
    }

    // A new session behind the connection prepares again.
    Db().Open(testsupport::TestConnInfo());
    EXPECT_EQ(planos(), QString());
    lote("f");
    EXPECT_EQ(nomes(), QStringLiteral("f,f"));
    EXPECT_EQ(planos(), QStringLiteral("2/0"));
}

// A session keeps a bounded number of statements: past the bound the one run least recently is
// given up (deallocated outside a transaction), and runs again prepared anew when asked for.
TEST_F(PreparedTest, TheKeptStatementsAreBoundedAndTheOldestGivenUp) {
    const auto texto = [](int n) {
        return QStringLiteral("SELECT nome FROM tst_prep WHERE id = :ID AND 'cota' <> 'n%1.'").arg(n);
    };
    const int total = Connection::kKeptStatements + 5;
    Db().StartTransaction();
    for (int n = 0; n < total; ++n)
        EXPECT_EQ(linha(1, texto(n)), QStringLiteral("um")) << n;
    EXPECT_EQ(preparadas(QStringLiteral("''cota''")), total) << "none deallocated inside the transaction";
    Db().Commit();
    EXPECT_EQ(linha(2, texto(total - 1)), QStringLiteral("dois"));
    EXPECT_EQ(preparadas(QStringLiteral("''cota''")), Connection::kKeptStatements);
    EXPECT_EQ(preparadas(QStringLiteral("''n0.''")), 0) << "the oldest was given up";
    EXPECT_EQ(linha(2, texto(0)), QStringLiteral("dois"));
    EXPECT_EQ(preparadas(QStringLiteral("''n0.''")), 1);
    EXPECT_EQ(preparadas(QStringLiteral("''cota''")), Connection::kKeptStatements + 1)
        << "the one it gave up in turn goes at the next statement outside a transaction";
}

// Queries opened together go in one round trip and are each told as soon as they are open; the first
// read the server refuses is raised with its own statement, the reads after it are not run, every query
// of the call ends closed, and the session is left as it was: the system's transaction usable with its
// work, no transaction of its own left open.
TEST_F(PreparedTest, QueriesOpenedTogetherAreAllOpenOrTheFirstRefusalIsRaisedWithItsStatement) {
    for (const bool emTransacao : {false, true}) {
        SCOPED_TRACE(emTransacao);
        if (emTransacao) {
            Db().StartTransaction();
            Sql("UPDATE tst_prep SET nome = 'antes' WHERE id = 1");
        }
        std::vector<std::unique_ptr<Query>> qs;
        const auto consultas = [&](std::initializer_list<const char*> textos) {
            qs.clear();
            std::vector<Query*> ponteiros;
            for (const char* t : textos) {
                qs.push_back(std::make_unique<Query>());
                qs.back()->SQL().Add(QString::fromLatin1(t));
                if (qs.back()->GetParams().Count() > 0)
                    qs.back()->ParamByName(QStringLiteral("D")).SetAsInteger(0);
                ponteiros.push_back(qs.back().get());
            }
            return ponteiros;
        };
        std::vector<size_t> abertas;
        const auto conta = [&](size_t i) {
            abertas.push_back(i);
            EXPECT_TRUE(qs[i]->Active());
        };

        Query::OpenTogether(consultas({"SELECT nome FROM tst_prep WHERE id = 1",
                                       "SELECT id FROM tst_prep ORDER BY id DESC", "SELECT 1 + :D AS um"}),
                            conta);
        EXPECT_EQ(abertas, (std::vector<size_t>{0, 1, 2}));
        EXPECT_EQ(qs[0]->Fields(0).AsString(), emTransacao ? QStringLiteral("antes") : QStringLiteral("um"));
        EXPECT_EQ(qs[1]->RecordCount(), 2);
        EXPECT_EQ(qs[1]->Fields(0).AsInteger(), 2);
        EXPECT_EQ(qs[2]->FieldByName(QStringLiteral("UM")).AsInteger(), 1);

        abertas.clear();
        try {
            Query::OpenTogether(consultas({"SELECT nome FROM tst_prep WHERE id = 2",
                                           "SELECT 10 / :D AS falha FROM tst_prep", "SELECT 'terceira'"}),
                                conta);
            ADD_FAILURE() << "no error";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.SqlState(), QStringLiteral("22012"));
            EXPECT_TRUE(e.Detail().contains(QStringLiteral("10 / $1 AS falha"))) << e.Detail().toStdString();
            EXPECT_FALSE(e.Detail().contains(QStringLiteral("terceira")));
            EXPECT_FALSE(e.Detail().contains(QStringLiteral("id = 2")));
        }
        EXPECT_EQ(abertas, (std::vector<size_t>{0})) << "the first only, the third not run";
        for (const auto& q : qs)
            EXPECT_FALSE(q->Active());
        EXPECT_EQ(Db().InTransaction(), emTransacao);

        // A failure of the caller's own, once the first query is open, closes them all too.
        abertas.clear();
        EXPECT_THROW(Query::OpenTogether(consultas({"SELECT 1", "SELECT 2"}),
                                         [&](size_t) { throw std::runtime_error("recusa"); }),
                     std::runtime_error);
        for (const auto& q : qs)
            EXPECT_FALSE(q->Active());
        EXPECT_EQ(Db().InTransaction(), emTransacao);
        EXPECT_EQ(Scalar("SELECT nome FROM tst_prep WHERE id = 1"),
                  emTransacao ? QStringLiteral("antes") : QStringLiteral("um"));

        // The caller's failure and then the server's refusal of a later read: the reads are undone
        // all the same, and the session (or its transaction) goes on.
        abertas.clear();
        EXPECT_THROW(Query::OpenTogether(consultas({"SELECT 1", "SELECT 10 / :D AS falha"}),
                                         [&](size_t) { throw std::runtime_error("recusa"); }),
                     std::runtime_error);
        EXPECT_EQ(Db().InTransaction(), emTransacao);
        EXPECT_EQ(Scalar("SELECT nome FROM tst_prep WHERE id = 1"),
                  emTransacao ? QStringLiteral("antes") : QStringLiteral("um"));
        if (emTransacao)
            Db().Rollback();
    }
}

// Prepared queries opened together go by statements kept on the session, with their plan choice: a
// second call parses nothing; a kept statement the server lost, or whose plan it refuses, is prepared
// again and the reads from it run once more, each query told once, the session's transaction kept.
TEST_F(PreparedTest, QueriesOpenedTogetherKeepTheirStatementsAndPrepareALostOneAgain) {
    const struct {
        const char* caso;
        const char* antes; // what happens on the session before the third call
        bool emTransacao;
        const char* linha; // the first query's row after it
    } casos[] = {
        {"DEALLOCATE ALL, outside a transaction", "DEALLOCATE ALL", false, "1|um"},
        {"DEALLOCATE ALL, inside a transaction", "DEALLOCATE ALL", true, "1|um"},
        {"a column added, inside a transaction", "ALTER TABLE tst_prep ADD COLUMN extra integer DEFAULT 7",
         true, "1|um|7"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Sql("DEALLOCATE ALL");
        std::vector<std::unique_ptr<Query>> qs;
        std::vector<size_t> abertas;
        const auto abre = [&] {
            qs.clear();
            abertas.clear();
            std::vector<Query*> ponteiros;
            const std::pair<const char*, std::optional<PlanChoice>> textos[] = {
                {"SELECT 'avulsa' AS a, :ID AS id", std::nullopt},
                {"SELECT * FROM tst_prep WHERE id = :ID AND 'juntas' = 'juntas'", PlanChoice::Server},
                {"SELECT count(*) AS n FROM tst_prep WHERE id >= :ID AND 'juntas' = 'juntas'",
                 PlanChoice::Generic},
            };
            for (const auto& [texto, plano] : textos) {
                qs.push_back(std::make_unique<Query>());
                qs.back()->SQL().Add(QString::fromLatin1(texto));
                qs.back()->ParamByName(QStringLiteral("ID")).SetAsInteger(1);
                if (plano)
                    qs.back()->Prepare(*plano);
                ponteiros.push_back(qs.back().get());
            }
            Query::OpenTogether(ponteiros, [&](size_t i) { abertas.push_back(i); });
            QStringList colunas;
            for (int i = 0; i < qs[1]->FieldCount(); ++i)
                colunas << qs[1]->Fields(i).AsString();
            return colunas.join(u'|') + QStringLiteral(" n=") +
                   qs[2]->FieldByName(QStringLiteral("N")).AsString();
        };
        const auto planos = [&] {
            return Scalar(
                "SELECT string_agg(generic_plans || '/' || custom_plans, ';' ORDER BY statement) FROM "
                "pg_prepared_statements WHERE statement LIKE '%''juntas''%'");
        };
        EXPECT_EQ(abre(), QStringLiteral("1|um n=2"));
        EXPECT_EQ(abre(), QStringLiteral("1|um n=2"));
        EXPECT_EQ(planos(), QStringLiteral("0/2;2/0"))
            << "each prepared once, the second by its generic plan";
        if (c.emTransacao)
            Db().StartTransaction();
        Sql(QString::fromLatin1(c.antes));
        EXPECT_EQ(abre(), QString::fromLatin1(c.linha) + QStringLiteral(" n=2"));
        EXPECT_EQ(abertas, (std::vector<size_t>{0, 1, 2})) << "each told once";
        EXPECT_EQ(Db().InTransaction(), c.emTransacao);
        if (c.emTransacao)
            Db().Commit();
        EXPECT_EQ(abre(), QString::fromLatin1(c.linha) + QStringLiteral(" n=2"));
        EXPECT_EQ(preparadas(QStringLiteral("''juntas''")), 2) << "the names given up deallocated";
    }
}

} // namespace

// A list kept prepared reads its first page by the kept statement and falls back to a cursor when it is
// longer: every row once, in the list's order, whatever side of a page it falls on, and the same text
// reads a short list by the kept statement again.
TEST_F(PreparedTest, AKeptListReadsEveryRowOnceAroundThePageSize) {
    Sql("CREATE TABLE tst_prep_lista AS SELECT g id FROM generate_series(1, 25) g");
    Query q;
    q.Prepare();
    q.SetFetchBlockSize(10);
    q.SQL().Add(QStringLiteral(
        "SELECT id, id * 2 dobro FROM tst_prep_lista WHERE id <= :ATE ORDER BY id DESC -- fim"));
    for (const int ate : {9, 10, 11, 20, 21, 25, 3, 10, 0}) {
        SCOPED_TRACE(ate);
        q.Close();
        q.ParamByName(QStringLiteral("ATE")).SetAsInteger(ate);
        q.Open();
        QList<int> lidos;
        for (; !q.Eof(); q.Next()) {
            lidos << q.FieldByName(QStringLiteral("ID")).AsInteger();
            EXPECT_EQ(q.FieldByName(QStringLiteral("DOBRO")).AsInteger(), lidos.last() * 2);
        }
        QList<int> esperados;
        for (int id = ate; id >= 1; --id)
            esperados << id;
        EXPECT_EQ(lidos, esperados);
    }
    EXPECT_EQ(preparadas(QStringLiteral("tst_prep_lista")), 1) << "one kept statement for the text";
}

// The page a kept list reads first is that of its text and block size as they are at each opening: a
// text changed line by line, or whole, and a block size changed between openings.
TEST_F(PreparedTest, AKeptListsFirstPageFollowsItsTextAndBlockSize) {
    Sql("CREATE TABLE tst_prep_pagina AS SELECT g id FROM generate_series(1, 25) g");
    Query q;
    q.Prepare();
    q.SQL().Add(QStringLiteral("SELECT id FROM tst_prep_pagina"));
    q.SQL().Add(QStringLiteral("WHERE id <= 25 ORDER BY id"));
    struct Passo {
        int bloco;
        int ate;      // the text's last row; 0: the text as it stands
        bool inteiro; // its text set whole
    };
    for (const Passo p : {Passo{10, 0, false},
                          {30, 0, false},
                          {24, 0, false},
                          {25, 0, false},
                          {26, 0, false},
                          {10, 0, false},
                          {30, 20, false},
                          {10, 20, false},
                          {30, 12, true},
                          {12, 12, true},
                          {11, 12, true}}) {
        SCOPED_TRACE(testing::Message() << p.bloco << " " << p.ate);
        q.Close();
        if (p.ate && p.inteiro)
            q.SQL().SetText(
                QStringLiteral("SELECT id FROM tst_prep_pagina WHERE id <= %1 ORDER BY id").arg(p.ate));
        else if (p.ate)
            q.SQL().SetStrings(1, QStringLiteral("WHERE id <= %1 ORDER BY id").arg(p.ate));
        q.SetFetchBlockSize(p.bloco);
        q.Open();
        const int linhas = p.ate ? p.ate : 25;
        EXPECT_EQ(q.LoadedRowCount(), std::min(linhas, p.bloco));
        QList<int> lidos, esperados;
        for (; !q.Eof(); q.Next())
            lidos << q.FieldByName(QStringLiteral("ID")).AsInteger();
        for (int id = 1; id <= linhas; ++id)
            esperados << id;
        EXPECT_EQ(lidos, esperados);
    }
}
