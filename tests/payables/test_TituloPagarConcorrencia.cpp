// Two clerks on one payable: a save never overwrites what another clerk committed after this one
// read the payable or its cost lines; it is refused and nothing of it is written.
#include "payables/Titulo_Pagar_Detalhe/DistribuicaoTituloPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Query.h"
#include "platform/db/Connection.h"
#include "platform/db/RowGuard.h"
#include "platform/db/UnitOfWork.h"
#include "support/DemoFixture.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Holds the two sides of a conflict: the fixture's session, which edits through the list's
// datasets, and a second connection that changes the same rows behind it. Each test reads first,
// lets the second connection write, and only then applies its own edit; with the write before the
// read there would be no conflict to refuse.
class TituloPagarConcorrenciaTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        // A fatal assertion or a skip in the base SetUp only returns from that function, so
        // without this check the set-up would carry on after it.
        if (HasFatalFailure() || IsSkipped())
            return;
        outro = std::make_unique<db::Connection>(nullptr, QStringLiteral("Outro_Usuario"));
        outro->Open(testsupport::TestConnInfo());
        Sessao(1, QStringLiteral("XELPA_DEMO"));
        // Takes the lowest key among the unpaid invoice payables of company 1, so the choice is
        // the same on the same data. At least two cost lines are required because the distribution
        // test edits one.
        titulo = Conta(QStringLiteral(
            "SELECT min(t.sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar t"
            "  JOIN xelpa_mat.nota_entrada n ON n.sequencial_nota_entrada = t.sequencial_nota_entrada"
            " WHERE t.origem = 'M' AND n.origem = 'M' AND t.data_baixa IS NULL AND t.codigo_empresa = 1"
            "   AND (SELECT count(*) FROM xelpa_fin.custo_titulo_pagar c"
            "         WHERE c.sequencial_titulo_pagar = t.sequencial_titulo_pagar) >= 2"));
        ASSERT_GT(titulo, 0) << "the demo has open payables with cost lines";
    }
    void TearDown() override {
        // Released by hand because members are destroyed only after TearDown, which would be after
        // the base class has torn down its part.
        lista.reset();
        outro.reset();
        DemoTest::TearDown();
    }

    QString coluna(const QString& tabela, const QString& expressao, const QString& onde) {
        // The three texts are filled in by a single arg call, so a percent sign inside an
        // expression or condition is not taken for another placeholder.
        return Scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(expressao, tabela, onde));
    }
    QString doTitulo(const QString& expressao) {
        return coluna(QStringLiteral("xelpa_fin.titulo_pagar"), expressao,
                      QStringLiteral("sequencial_titulo_pagar = %1").arg(titulo));
    }
    // The refusal of applying the dataset in one unit of work, "" when it was written.
    static QString Recusa(db::Query& q) {
        try {
            // The apply runs inside the unit of work and the catch stands outside it, so the
            // exception has already left Run when the message is returned. Other exceptions pass
            // through and fail the test.
            db::UnitOfWork::Run([&](db::UnitOfWork& unit) { unit.Apply(q); });
        } catch (const db::RecordChangedError& e) {
            return e.Message();
        }
        return {};
    }

    std::unique_ptr<db::Connection> outro;
    std::unique_ptr<payables::TF_Titulo_Pagar> lista;
    int titulo = 0;
};

const QString kAlterada = QStringLiteral(
    "Outro usuário alterou este registro depois que ele foi lido. Leia-o novamente e refaça as alterações.");

// Each money column the other clerk commits survives this clerk's save of the observation; the
// same save, read again, then passes and keeps both.
TEST_F(TituloPagarConcorrenciaTest, AnotherClerksMoneyColumnOfThePayableIsNotOverwritten) {
    for (const char* c : {"valor", "multa", "mora_diaria", "despesas"}) {
        SCOPED_TRACE(c);
        const QString col = QLatin1String(c);
        // A new list for each column, so no dataset state is carried over from the round before.
        // It must read the payable before the other connection's update below.
        lista = std::make_unique<payables::TF_Titulo_Pagar>();
        lista->AbreTitulo(titulo);
        db::Query& q = *lista->Q_TituloPagar;
        ASSERT_FALSE(q.IsEmpty());
        const QString antes = doTitulo(QStringLiteral("observacao"));
        // The coalesce makes sure the column really changes: 20.00 becomes 21.23 and NULL becomes
        // 1.23, where NULL + 1.23 would stay NULL and leave nothing to detect.
        outro->Exec(QStringLiteral("UPDATE xelpa_fin.titulo_pagar SET %1 = coalesce(%1, 0) + 1.23 WHERE "
                                   "sequencial_titulo_pagar = %2")
                        .arg(col)
                        .arg(titulo));
        // Read back from the database and not worked out here, so the later comparisons are
        // between texts in the same format.
        const QString doOutro = doTitulo(col);
        q.Edit();
        q.FieldByName(QStringLiteral("OBSERVACAO")).SetAsString(QStringLiteral("do segundo"));
        q.Post();
        EXPECT_EQ(Recusa(q), kAlterada);
        EXPECT_EQ(doTitulo(col), doOutro);
        EXPECT_EQ(doTitulo(QStringLiteral("observacao")), antes) << "nothing of the refused save";
        // Discards the refused edit, so that the next attempt starts from the row as the other
        // clerk left it.
        q.CancelUpdates();

        lista->AbreTitulo(titulo);
        q.Edit();
        q.FieldByName(QStringLiteral("OBSERVACAO")).SetAsString(QStringLiteral("do segundo"));
        q.Post();
        EXPECT_EQ(Recusa(q), QString()) << "read again, the save passes";
        EXPECT_EQ(doTitulo(col), doOutro);
        EXPECT_EQ(doTitulo(QStringLiteral("observacao")), QStringLiteral("do segundo"));
    }
}

// A cost line's value the other clerk committed survives this clerk's change of the same line's
// observation through the payable's distribution.
TEST_F(TituloPagarConcorrenciaTest, AnotherClerksCostLineIsNotOverwritten) {
    lista = std::make_unique<payables::TF_Titulo_Pagar>();
    lista->AbreTitulo(titulo);
    lista->Q_TituloPagar->Edit();
    payables::ContextoEditorTitulo contexto;
    // The context gets a plain pointer and the fixture keeps ownership, so the list has to outlive
    // the distribution built on this context.
    contexto.lista = lista.get();
    contexto.AtivaOuDesativa = true;
    contexto.plano_contas_unificado = Scalar("SELECT plano_contas_unificado FROM xelpa.config_xelpa").toInt();
    payables::DistribuicaoTituloPagar dist(contexto, false);
    dist.Abre();
    db::Query& q = *dist.Q_Custo_Titulo_Pagar;
    ASSERT_FALSE(q.IsEmpty());
    // The key comes from the row the dataset stands on, and the dataset is not moved before the
    // edit, so both clerks change the same cost line.
    const QString onde = QStringLiteral("id_custo_titulo_pagar = %1")
                             .arg(q.FieldByName(QStringLiteral("ID_CUSTO_TITULO_PAGAR")).AsInteger());
    const QString tabela = QStringLiteral("xelpa_fin.custo_titulo_pagar");
    // The other clerk changes the value and this one only the observation. The refusal expected
    // below therefore concerns the whole line, even when the two edits touch different columns.
    outro->Exec(QStringLiteral("UPDATE %1 SET valor = valor + 0.01 WHERE %2").arg(tabela, onde));
    const QString doOutro = coluna(tabela, QStringLiteral("valor"), onde);
    q.Edit();
    q.FieldByName(QStringLiteral("OBSERVACAO")).SetAsString(QStringLiteral("do segundo"));
    q.Post();
    EXPECT_EQ(Recusa(q), kAlterada);
    EXPECT_EQ(coluna(tabela, QStringLiteral("valor"), onde), doOutro);
    // A line without an observation reads as '-', so the comparison is made against a real text.
    EXPECT_NE(coluna(tabela, QStringLiteral("coalesce(observacao, '-')"), onde), QStringLiteral("do segundo"));
}

} // namespace
