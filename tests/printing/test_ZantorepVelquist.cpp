// The Zantorep layout (its own next number, stored with the mark under the numbering lock, 13 items) and the
// Velquist layout (two payables beside the amount in words, 20 item and observation lines): goldens and
// limits.

#include "NotaDeTeste.h"

#include "printing/ExportacoesImpressao.h"
#include "printing/ImprimeNotaEntradaVelquist.h"
#include "printing/ImprimeNotaEntradaZantorep.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "support/TestDatabase.h"

using notateste::kNota;

namespace {
// Prints a test invoice with two layouts and checks the text lines of the page together with the
// mark in uso_interno and the number in nota_entrada. Zantorep gives an unmarked invoice a new
// number and stores it with the mark, while a marked one keeps its number; where a fresh number is
// wanted, the mark is cleared and 4567 put back first. Refused or abandoned prints must leave the
// row and the delivered count as they were.
class ZantorepVelquistTest : public notateste::PaginaUnicaTest {};
} // namespace

TEST_F(ZantorepVelquistTest, PagesAndCallListsMatchTheirGoldens) {
    printing::ExecutaExportacao(QStringLiteral("ex_imprime_nota_entrada_zantorep"), nullptr, &impressora,
                                core::Chave(kNota));
    Goldens(QStringLiteral("zantorep"));
    EXPECT_EQ(Marca(), QStringLiteral("I"));
    // Zantorep stored the number it printed; Velquist prints the invoice's own.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET uso_interno = NULL, nota_entrada = 4567"));
    // Had 4567 not been put back, this golden would carry the number Zantorep stored a moment ago.
    printing::ImprimeNotaEntradaVelquist(nullptr, impressora, core::Chave(kNota));
    Goldens(QStringLiteral("velquist"));
    EXPECT_EQ(Marca(), QStringLiteral("I"));
}

TEST_F(ZantorepVelquistTest, ZantorepNumbersByTheSalesParametersUntilPrinted) {
    // The rows tempt the filters of the uncontrolled count, whose answer is 120 + 1 = 121.
    // Counting the 'D' row of species NF would give 901, and counting company 92 would give 5001.
    // The numbers 77 and 990 belong to species NFE and must not count there either.
    Sql(QStringLiteral(
        R"(INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada,
  especie, serie, origem) VALUES (910101, 91, 120, 'NF', '1', NULL), (910102, 91, 900, 'NF', '1', 'D'),
  (910103, 91, 77, 'NFE', '1', 'C'), (910104, 91, 990, 'NFE', '1', 'D'), (910105, 92, 5000, 'NF', '1', NULL))"));
    auto numero = [&] {
        printing::ImprimeNotaEntradaZantorep(nullptr, impressora, core::Chave(kNota));
        const QStringList linhas = Linhas();
        EXPECT_EQ(linhas[4].mid(143), linhas[62].mid(143)); // the same number at the foot
        return linhas[4].mid(143);
    };
    auto guardado = [&] {
        return Scalar(QStringLiteral("SELECT nota_entrada FROM xelpa_mat.nota_entrada WHERE "
                                     "sequencial_nota_entrada = %1")
                          .arg(kNota));
    };
    // Both columns matter: with the mark left, the next print would reuse the stored number, and
    // 4567 is the number the controlled case counts from. The WHERE keeps the numbers of the other
    // rows.
    auto desnumera = [&] {
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET uso_interno = NULL, nota_entrada = 4567 "
                           "WHERE sequencial_nota_entrada = %1")
                .arg(kNota));
    };
    // Not controlling: one above the company's species "NF" (returns aside), stored with the mark.
    EXPECT_EQ(numero(), QStringLiteral("000121"));
    EXPECT_EQ(guardado(), QStringLiteral("121"));
    EXPECT_EQ(Marca(), QStringLiteral("I"));
    // Printed once: the stored number.
    EXPECT_EQ(numero(), QStringLiteral("000121"));
    desnumera();
    // Controlling: one above the parameters' species and series (this invoice's 4567 among them).
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET controla_numeracao_nota = 1"));
    EXPECT_EQ(numero(), QStringLiteral("004568"));
    desnumera();
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET serie = '9'"));
    // No invoice here has series '9', so the count starts at 1 when there is no highest number to
    // add to.
    EXPECT_EQ(numero(), QStringLiteral("000001"));
    EXPECT_EQ(guardado(), QStringLiteral("1"));
    desnumera();
    // Without sales parameters there is no number to give: refused, nothing stored or printed.
    Sql(QStringLiteral("DELETE FROM xelpa_ven.parametros"));
    const int antes = impressora.Entregues();
    dialogs.Expect(QStringLiteral("A empresa 91 não possui parâmetros de vendas (XELPA_VEN.PARAMETROS) para "
                                  "numerar a nota. A nota não foi numerada nem impressa."));
    EXPECT_THROW(printing::ImprimeNotaEntradaZantorep(nullptr, impressora, core::Chave(kNota)), core::EAbort);
    EXPECT_EQ(impressora.Entregues(), antes);
    // The refusal leaves the row just as desnumera set it, with 4567 and no mark.
    EXPECT_EQ(guardado(), QStringLiteral("4567"));
    EXPECT_TRUE(Marca().isEmpty());
}

TEST_F(ZantorepVelquistTest, ZantorepNeverPrintsOneNumberOnTwoInvoicesNorTwoOnOne) {
    // Two unprinted invoices of species "NF" of one company.
    const int kOutra = 910002;
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET especie = 'NF'"));
    // Copies the whole row by way of JSON and replaces only the key and the number, so the columns
    // need not be listed.
    Sql(QStringLiteral("INSERT INTO xelpa_mat.nota_entrada SELECT * FROM jsonb_populate_record("
                       "NULL::xelpa_mat.nota_entrada, (SELECT to_jsonb(n) || jsonb_build_object("
                       "'sequencial_nota_entrada', %2, 'nota_entrada', 10) FROM xelpa_mat.nota_entrada n "
                       "WHERE sequencial_nota_entrada = %1))")
            .arg(kNota)
            .arg(kOutra));
    auto numero = [&](int nota) {
        printing::ImprimeNotaEntradaZantorep(nullptr, impressora, core::Chave(nota));
        return Linhas()[4].mid(143);
    };
    // The '-' stands in for a NULL mark: NULL would make the whole concatenation NULL, and
    // string_agg would then skip that invoice.
    auto estado = [&] {
        return Scalar(
            QStringLiteral("SELECT string_agg(sequencial_nota_entrada || ':' || nota_entrada || ':' || "
                           "COALESCE(uso_interno, '-'), ',' ORDER BY sequencial_nota_entrada) "
                           "FROM xelpa_mat.nota_entrada"));
    };

    // A cancelled set-up dialog or a preview closed without printing stores nothing.
    impressora.Tag = 0;
    // With Tag 0 the set-up dialog comes up, and rejecting it aborts with an exception; closing
    // the preview further down returns normally. Neither may touch the rows, so they are checked
    // once after both.
    modals.Drive(QStringLiteral("RDprintSetup"), [](QDialog& d) { d.reject(); });
    EXPECT_THROW(numero(kNota), core::EAbort);
    impressora.Tag = 1;
    impressora.Destino = pageprinter::TRDprint::Saida::Impressora;
    impressora.OpcoesPreview.Preview = true;
    modals.Drive(QStringLiteral("RDprintPreview"), [](QDialog& preview) { preview.reject(); });
    printing::ImprimeNotaEntradaZantorep(nullptr, impressora, core::Chave(kNota));
    EXPECT_EQ(impressora.Entregues(), 0);
    EXPECT_EQ(estado(), QStringLiteral("910001:4567:-,910002:10:-"));
    impressora.Destino = pageprinter::TRDprint::Saida::Memoria;
    impressora.OpcoesPreview.Preview = false;

    // The highest number is 4567, so this invoice gets 4568. The other then gets 4569, counted
    // from that and not from its own 10, and the third print finds the mark and repeats 4568.
    EXPECT_EQ(numero(kNota), QStringLiteral("004568"));
    EXPECT_EQ(numero(kOutra), QStringLiteral("004569"));
    EXPECT_EQ(numero(kNota), QStringLiteral("004568"));
    EXPECT_EQ(estado(), QStringLiteral("910001:4568:I,910002:4569:I"));
}

TEST_F(ZantorepVelquistTest, ZantorepHoldsTheCompanysNumberingLockUntilTheNumberIsStored) {
    // FOR UPDATE locks only rows that exist: without this one the probe below would find nothing
    // locked and report the lock as free.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_mat.nota_saida_sequencia (codigo_empresa, sequencia_nota) VALUES (91, 10)"));
    // A transaction is not blocked by its own row locks, so the probe needs a second connection.
    db::Connection outra(nullptr, QStringLiteral("Outra_Estacao"));
    outra.Open(testsupport::TestConnInfo());
    auto tenta = [&](const QString& sql) {
        db::Query q(nullptr, &outra);
        // NOWAIT fails at once on a locked row. A plain FOR UPDATE would wait for a unit that this
        // same thread has yet to commit, and the test would hang.
        q.SQL().SetText(sql + QStringLiteral(" FOR UPDATE NOWAIT"));
        try {
            db::UnitOfWork unidade(outra);
            q.Open();
            return true;
        } catch (const db::DatabaseError&) {
            return false;
        }
    };
    const QString sequencias =
        QStringLiteral("SELECT * FROM xelpa_mat.nota_saida_sequencia WHERE codigo_empresa = 91");
    const QString parametros = QStringLiteral("SELECT * FROM xelpa_ven.parametros WHERE codigo_empresa = 91");
    {
        // Inside a caller's unit the locks last until the caller ends.
        db::UnitOfWork minha(Db());
        printing::ImprimeNotaEntradaZantorep(nullptr, impressora, core::Chave(kNota));
        EXPECT_FALSE(tenta(sequencias)); // the self-numbering layouts' lock
        EXPECT_FALSE(tenta(parametros));
        minha.Commit();
    }
    // The same statements now succeed, which also shows that the refusals above came from the
    // locks and not from a faulty query.
    EXPECT_TRUE(tenta(sequencias));
    EXPECT_TRUE(tenta(parametros));
    EXPECT_EQ(Marca(), QStringLiteral("I"));
}

TEST_F(ZantorepVelquistTest, LimitsRefuseWithoutMark) {
    const struct {
        printing::RotinaImpressao rotina;
        // An SQL expression for the database to evaluate, not the text itself. In pieces of 80
        // characters, 161 gives 80 + 80 + 1, which is three pieces.
        const char* observacoes;
        int itens;
        bool imprime;
    } casos[] = {
        // Zantorep counts items only: the observation is on its own lines.
        {&printing::ImprimeNotaEntradaZantorep, "repeat('x', 240)", 13, true},
        {&printing::ImprimeNotaEntradaZantorep, "NULL", 14, false},
        // Velquist counts items and observation pieces: 17 + 3 print, 18 + 3 do not.
        {&printing::ImprimeNotaEntradaVelquist, "repeat('x', 161)", 17, true},
        {&printing::ImprimeNotaEntradaVelquist, "repeat('x', 161)", 18, false},
        {&printing::ImprimeNotaEntradaVelquist, "NULL", 20, true},
        {&printing::ImprimeNotaEntradaVelquist, "NULL", 21, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.itens).arg(QLatin1String(c.observacoes)).toStdString());
        Observacoes(QLatin1String(c.observacoes));
        SoItens(c.itens);
        // Clears the mark of the case before, which would otherwise satisfy the check for 'I'
        // without this print having set it.
        Desmarca();
        if (c.imprime) {
            c.rotina(nullptr, impressora, core::Chave(kNota));
            EXPECT_EQ(Marca(), QStringLiteral("I"));
            continue;
        }
        const int antes = impressora.Entregues();
        dialogs.Expect(QStringLiteral("A nota possui mais itens que o permitido!"));
        EXPECT_THROW(c.rotina(nullptr, impressora, core::Chave(kNota)), core::EAbort);
        EXPECT_TRUE(Marca().isEmpty());
        EXPECT_EQ(impressora.Entregues(), antes);
    }
}

TEST_F(ZantorepVelquistTest, ZantorepPagePositions) {
    SoItens(13);
    // The third piece is 3 + 74 + 2 = 79 characters, so it fits in one line of 80. Trimmed on both
    // sides, it leaves the 74 letters right after the margin of 6.
    Observacoes(QStringLiteral("repeat('a', 80) || repeat('b', 80) || '   ' || repeat('c', 74) || '  '"));
    printing::ImprimeNotaEntradaZantorep(nullptr, impressora, core::Chave(kNota));
    const QStringList linhas = Linhas();
    EXPECT_TRUE(linhas[19].startsWith(QStringLiteral(" 91003")));
    EXPECT_TRUE(linhas[31].startsWith(QStringLiteral(" 91004")));
    EXPECT_EQ(linhas[32], QString());
    EXPECT_EQ(linhas[33], QString(6, u' ') + QString(80, u'a'));
    EXPECT_EQ(linhas[35], QString(6, u' ') + QString(74, u'c')); // the third piece trimmed
    // The products total alone at line 39, column 138 (one text there, nothing struck over it).
    EXPECT_EQ(linhas[39].mid(137), QStringLiteral("  1.234,50"));
    // A composed line cannot show that two texts share a position, so the texts themselves are
    // counted there.
    int naCasa = 0;
    for (const pageprinter::Texto& t : impressora.UltimoDocumento()->paginas[0].textos)
        naCasa += t.linha == 39 && t.coluna == 138;
    EXPECT_EQ(naCasa, 1);
    // The carrier's name without accents.
    EXPECT_EQ(linhas[44].mid(1, 27), QStringLiteral("TRANSPORTES RAPIDO SAO JOAO"));
}

TEST_F(ZantorepVelquistTest, VelquistPayablesAmountInWordsAndObservations) {
    Titulos(3);
    // The 100 characters make two pieces, 80 + 20, so with the 17 items they take 19 of the 20
    // lines.
    SoItens(17);
    Observacoes(QStringLiteral("repeat('y', 100)"));
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET valor_total = 3000000"));
    printing::ImprimeNotaEntradaVelquist(nullptr, impressora, core::Chave(kNota));
    QStringList linhas = Linhas();
    // The widths add up: 21 + 10 = 31, padded to 39 where the date starts, and 18 more give 57,
    // where the amount in words begins.
    EXPECT_EQ(linhas[22], (QStringLiteral("4567/1").leftJustified(21, u' ') + QStringLiteral("    100,00"))
                                  .leftJustified(39, u' ') +
                              QStringLiteral("01/04/2026").leftJustified(18, u' ') +
                              QStringLiteral("TRES MILHOES DE REAIS"));
    EXPECT_TRUE(linhas[23].startsWith(QStringLiteral("4567/2")));
    // Items on 30 to 46, the observation in two pieces below them, then the third payable.
    EXPECT_EQ(linhas[47], QString(10, u' ') + QString(80, u'y'));
    EXPECT_EQ(linhas[48], QString(10, u' ') + QString(20, u'y'));
    // Only two payables fit beside the amount in words; the third moves down here with its date
    // and value.
    EXPECT_EQ(linhas[49], QString(10, u' ') + QStringLiteral("DEMAIS TITULOS: 4567/3  02/06/2026  300,00"));

    // Without payables the amount in words still prints on line 22.
    Titulos(0);
    printing::ImprimeNotaEntradaVelquist(nullptr, impressora, core::Chave(kNota));
    // The amount keeps its place at 57 even though the payable fields before it are blank.
    EXPECT_EQ(Linhas()[22], QString(57, u' ') + QStringLiteral("TRES MILHOES DE REAIS"));
}
