// Two clerks on one invoice: the second save never overwrites what the first committed after the
// second read it, and the save asks its questions with nothing of the invoice locked.
#include "support/DemoFixture.h"

#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Questions.h"
#include "platform/db/RowGuard.h"
#include "platform/db/UnitOfWork.h"
#include "platform/text/Format.h"
#include "support/TestDatabase.h"

#include <QToolButton>
#include <libpq-fe.h>

using namespace xelpa;

namespace {

const QString kAlterada = QStringLiteral(
    "Outro usuário alterou este registro depois que ele foi lido. Leia-o novamente e refaça as alterações.");
const QString kParecida = QStringLiteral(
    "Já existe uma Nota Fiscal lançada com os dados informados, divergindo apenas caracteres em "
    "maiúsculo ou minúsculo no campo \"Espécie\".\rDeseja realmente gravar essa Nota Fiscal?");

class ConcorrenciaTest : public registro::EditorDemoTest {
protected:
    void SetUp() override {
        EditorDemoTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        outro = std::make_unique<db::Connection>(nullptr, QStringLiteral("Outro_Usuario"));
        outro->Open(testsupport::TestConnInfo());
    }
    void TearDown() override {
        outro.reset();
        EditorDemoTest::TearDown();
    }

    db::Field& F(const char* nome) { return lista->Q_Nota_Entrada->FieldByName(QLatin1String(nome)); }
    QString coluna(const char* nome, int nota) {
        return Scalar(
            QStringLiteral("SELECT %1 FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %2")
                .arg(QLatin1String(nome))
                .arg(nota));
    }

    // A copy of the demo's paper service invoice, without observation or plate.
    int notaLimpa() {
        const int n = NovaNota(8, QStringLiteral("A"));
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET observacoes = NULL, placa_veiculo = NULL "
                           "WHERE sequencial_nota_entrada = %1")
                .arg(n));
        return n;
    }

    // The other clerk commits `doOutro` (a SET clause) on the invoice after this editor read it; this
    // clerk's plate then saves over it: refused, with the plate kept on screen until left.
    void segundaGravacaoRecusada(int nota, const QString& doOutro) {
        Altera(nota, [&](QDialog& f) {
            outro->Exec(
                QStringLiteral("UPDATE xelpa_mat.nota_entrada SET %1 WHERE sequencial_nota_entrada = %2")
                    .arg(doOutro)
                    .arg(nota));
            F("PLACA_VEICULO").SetAsString(QStringLiteral("ABC1D23"));
            dialogs.Expect(kAlterada);
            editor->B_Grava->click();
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(F("PLACA_VEICULO").AsString(), QStringLiteral("ABC1D23"));
            EXPECT_NE(lista->Q_Nota_Entrada->State(), db::DataSetState::Browse);
            lista->Q_Nota_Entrada->Cancel();
            lista->Q_Nota_Entrada->CancelUpdates();
            editor->B_Sair->click();
        });
    }

    std::unique_ptr<db::Connection> outro;
};

TEST_F(ConcorrenciaTest, TheSecondSaveIsRefusedAndKeepsWhatItsClerkTyped) {
    const int nota = notaLimpa();
    segundaGravacaoRecusada(nota, QStringLiteral("observacoes = 'do outro'"));
    EXPECT_EQ(coluna("observacoes", nota), QStringLiteral("do outro"));
    EXPECT_EQ(coluna("coalesce(placa_veiculo, '-')", nota), QStringLiteral("-"));

    // Read again, the clerk's change saves and the other's stays.
    Altera(nota, [&](QDialog& f) {
        F("PLACA_VEICULO").SetAsString(QStringLiteral("ABC1D23"));
        editor->B_Grava->click();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(coluna("observacoes", nota), QStringLiteral("do outro"));
    EXPECT_EQ(coluna("placa_veiculo", nota), QStringLiteral("ABC1D23"));
    // Saved twice in a row by the same clerk: the second save compares with what the first wrote.
    Altera(nota, [&](QDialog& f) {
        F("PLACA_VEICULO").SetAsString(QStringLiteral("XYZ9K87"));
        editor->B_Grava->click();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(coluna("placa_veiculo", nota), QStringLiteral("XYZ9K87"));
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join("\n").toStdString();
}

// The money columns are written through an expression (COALESCE(:FRETE, 0)): another clerk's
// committed value is not overwritten by a save that read the invoice before it.
TEST_F(ConcorrenciaTest, AnotherClerksMoneyColumnIsNotOverwritten) {
    for (const char* coluna_ : {"frete", "descontos", "valor_ipi", "valor_servico", "despesas_acessorias"}) {
        SCOPED_TRACE(coluna_);
        const int nota = notaLimpa();
        const QString c = QLatin1String(coluna_);
        const QString doOutro = QStringLiteral("coalesce(%1, 0) + 12.34").arg(c);
        const QString esperado = coluna(doOutro.toLatin1().constData(), nota);
        segundaGravacaoRecusada(nota, c + QStringLiteral(" = ") + doOutro);
        EXPECT_EQ(coluna(coluna_, nota), esperado);
        EXPECT_EQ(coluna("coalesce(placa_veiculo, '-')", nota), QStringLiteral("-"));
    }
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join("\n").toStdString();
}

// The items' money is written through expressions too (VALOR_TOTAL = COALESCE(:VALOR_TOTAL, 0)): an
// item saved by the editor after another clerk committed its total is refused, and the other's
// total stays.
TEST_F(ConcorrenciaTest, AnotherClerksItemTotalIsNotOverwritten) {
    const int nota = NovaNota(8, QStringLiteral("A"));
    Altera(nota, [&](QDialog&) {
        db::Query& itens = *editor->Q_Item_Entrada;
        ASSERT_FALSE(itens.IsEmpty());
        itens.First();
        const QString item = itens.FieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).AsString();
        const QString total = QStringLiteral("SELECT valor_total FROM xelpa_mat.item_entrada WHERE "
                                             "sequencial_item_entrada = ") +
                              item;
        outro->Exec(QStringLiteral("UPDATE xelpa_mat.item_entrada SET valor_total = valor_total + 12.34 "
                                   "WHERE sequencial_item_entrada = ") +
                    item);
        const QString doOutro = Scalar(total);
        itens.Edit();
        itens.FieldByName(QStringLiteral("QUANTIDADE_CONFERIDA")).SetAsBCD(core::Decimal(1));
        // The item's post warns of its cost distribution (the demo's service item has none).
        dialogs.Expect(
            QStringLiteral("O total do rateio custo ( 0,00 ) não confere com o \nvalor da nota ( %1 ) !")
                .arg(text::FormatFloat(QStringLiteral("##,###,###,##0.00"),
                                       itens.FieldByName(QStringLiteral("VALOR_TOTAL")).AsBCD())));
        itens.Post();
        EXPECT_THROW(db::UnitOfWork::Run([&](db::UnitOfWork& unit) { unit.Apply(itens); }),
                     db::RecordChangedError);
        EXPECT_EQ(Scalar(total), doOutro);
        itens.CancelUpdates();
        editor->B_Sair->click();
    });
}

// The invoice's other taxes (withheld ISS, IRRF and the like): a row saved by the editor after
// another clerk committed its base and credited tax is refused, and the other's value stays.
TEST_F(ConcorrenciaTest, AnotherClerksOtherTaxValueIsNotOverwritten) {
    const int nota = NovaNota(8, QStringLiteral("A"));
    const int imposto = 906;
    Sql("INSERT INTO xelpa_fis.tipo_imposto (codigo_tipo_imposto, descricao, entrada, retencao_fonte) "
        "VALUES (906, 'ISS RETIDO', 1, 1)");
    Sql("INSERT INTO xelpa_fis.pais_tipo_imposto (id_pais, codigo_tipo_imposto) SELECT id_pais, 906 "
        "FROM xelpa_fis.pais");
    const int linha = Conta("SELECT nextval('xelpa_mat.sq_tributacao_entrada')");
    Sql(QStringLiteral("INSERT INTO xelpa_mat.tributacao_entrada (sequencial_tributacao_entrada, "
                       "sequencial_nota_entrada, codigo_tipo_imposto, codigo_tipo_tributacao, base_calculo, "
                       "aliquota, imposto_calculado, origem) VALUES (%1, %2, %3, 1, 100, 5, 5, 'M')")
            .arg(linha)
            .arg(nota)
            .arg(imposto));
    const QString valor = QStringLiteral("SELECT base_calculo || '/' || imposto_creditado FROM xelpa_mat.tributacao_entrada WHERE "
                                         "sequencial_tributacao_entrada = %1")
                              .arg(linha);
    Altera(nota, [&](QDialog&) {
        db::Query& impostos = *editor->Q_Outra_Tributacao;
        ASSERT_TRUE(impostos.Active());
        ASSERT_TRUE(impostos.Locate(QStringLiteral("SEQUENCIAL_TRIBUTACAO_ENTRADA"), linha));
        outro->Exec(QStringLiteral("UPDATE xelpa_mat.tributacao_entrada SET base_calculo = 222.22, "
                                   "imposto_creditado = 7.77 "
                                   "WHERE sequencial_tributacao_entrada = %1")
                        .arg(linha));
        impostos.Edit();
        impostos.FieldByName(QStringLiteral("DESTACADO")).SetAsInteger(1);
        impostos.Post();
        EXPECT_THROW(db::UnitOfWork::Run([&](db::UnitOfWork& unit) { unit.Apply(impostos); }),
                     db::RecordChangedError);
        EXPECT_EQ(Scalar(valor), QStringLiteral("222.22/7.77"));
        impostos.CancelUpdates();
        editor->B_Sair->click();
    });
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join("\n").toStdString();
}

TEST_F(ConcorrenciaTest, TheNearDuplicateQuestionIsAskedOnceWithNothingLocked) {
    const int nota = notaLimpa();
    const int parecida = notaLimpa();
    // The other invoice differs only in the case of the species.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada p SET nota_entrada = n.nota_entrada, serie = n.serie, "
                       "especie = CASE WHEN n.especie = upper(n.especie) THEN lower(n.especie) ELSE "
                       "upper(n.especie) END "
                       "FROM xelpa_mat.nota_entrada n "
                       "WHERE n.sequencial_nota_entrada = %1 AND p.sequencial_nota_entrada = %2")
            .arg(nota)
            .arg(parecida));
    ASSERT_NE(coluna("especie", nota), coluna("especie", parecida));
    for (const int resposta : {ui::mrNo, ui::mrYes}) {
        SCOPED_TRACE(resposta);
        Altera(nota, [&](QDialog& f) {
            F("OBSERVACOES").SetAsString(QStringLiteral("gravada"));
            int vezes = 0;
            dialogs.Expect(kParecida, [&](const ui::Message&) {
                ++vezes;
                // Another session's save of this invoice would not wait for the answer.
                EXPECT_FALSE(db::HoldsWrites());
                return resposta;
            });
            editor->B_Grava->click();
            EXPECT_EQ(vezes, 1);
            EXPECT_EQ(f.isVisible(), resposta == ui::mrNo);
            if (f.isVisible()) {
                EXPECT_EQ(F("OBSERVACOES").AsString(), QStringLiteral("gravada"));
                lista->Q_Nota_Entrada->Cancel();
                lista->Q_Nota_Entrada->CancelUpdates();
                editor->B_Sair->click();
            }
        });
        EXPECT_EQ(coluna("coalesce(observacoes, '-')", nota),
                  resposta == ui::mrYes ? QStringLiteral("gravada") : QStringLiteral("-"));
    }
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join("\n").toStdString();
}

} // namespace
