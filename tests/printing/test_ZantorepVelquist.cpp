// The Zantorep layout (its own next number until printed, 13 items) and the Velquist layout (two
// payables beside the amount in words, 20 item and observation lines): goldens and limits.

#include "NotaDeTeste.h"

#include "printing/ExportacoesImpressao.h"
#include "printing/ImprimeNotaEntradaVelquist.h"
#include "printing/ImprimeNotaEntradaZantorep.h"

using notateste::kNota;

namespace {
class ZantorepVelquistTest : public notateste::PaginaUnicaTest {};
} // namespace

TEST_F(ZantorepVelquistTest, PagesAndCallListsMatchTheirGoldens) {
    printing::ExecutaExportacao(QStringLiteral("ex_imprime_nota_entrada_zantorep"), nullptr, &impressora,
                                kNota);
    Goldens(QStringLiteral("zantorep"));
    EXPECT_EQ(Marca(), QStringLiteral("I"));
    Desmarca();
    printing::ImprimeNotaEntradaVelquist(nullptr, impressora, kNota);
    Goldens(QStringLiteral("velquist"));
    EXPECT_EQ(Marca(), QStringLiteral("I"));
}

TEST_F(ZantorepVelquistTest, ZantorepNumbersByTheSalesParametersUntilPrinted) {
    Sql(QStringLiteral(
        R"(INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada,
  especie, serie, origem) VALUES (910101, 91, 120, 'NF', '1', NULL), (910102, 91, 900, 'NF', '1', 'D'),
  (910103, 91, 77, 'NFE', '1', 'C'), (910104, 91, 990, 'NFE', '1', 'D'), (910105, 92, 5000, 'NF', '1', NULL))"));
    auto numero = [&] {
        printing::ImprimeNotaEntradaZantorep(nullptr, impressora, kNota);
        const QStringList linhas = Linhas();
        EXPECT_EQ(linhas[4].mid(143), linhas[62].mid(143)); // the same number at the foot
        return linhas[4].mid(143);
    };
    // Not controlling: one above the company's species "NF" (returns aside).
    EXPECT_EQ(numero(), QStringLiteral("000121"));
    // Printed once: the stored number.
    EXPECT_EQ(numero(), QStringLiteral("004567"));
    Desmarca();
    // Controlling: one above the parameters' species and series (this invoice's 4567 among them).
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET controla_numeracao_nota = 1"));
    EXPECT_EQ(numero(), QStringLiteral("004568"));
    Desmarca();
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET serie = '9'"));
    EXPECT_EQ(numero(), QStringLiteral("000001"));
    Desmarca();
    Sql(QStringLiteral("DELETE FROM xelpa_ven.parametros"));
    EXPECT_EQ(numero(), QStringLiteral("000000"));
    // The number printed is never stored.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT nota_entrada FROM xelpa_mat.nota_entrada WHERE "
                                    "sequencial_nota_entrada = %1")
                         .arg(kNota)),
              QStringLiteral("4567"));
}

TEST_F(ZantorepVelquistTest, LimitsRefuseWithoutMark) {
    const struct {
        printing::RotinaImpressao rotina;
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
        Desmarca();
        if (c.imprime) {
            c.rotina(nullptr, impressora, kNota);
            EXPECT_EQ(Marca(), QStringLiteral("I"));
            continue;
        }
        const int antes = impressora.Entregues();
        dialogs.Expect(QStringLiteral("A nota possui mais itens que o permitido!"));
        EXPECT_THROW(c.rotina(nullptr, impressora, kNota), core::EAbort);
        EXPECT_TRUE(Marca().isEmpty());
        EXPECT_EQ(impressora.Entregues(), antes);
    }
}

TEST_F(ZantorepVelquistTest, ZantorepPagePositions) {
    SoItens(13);
    Observacoes(QStringLiteral("repeat('a', 80) || repeat('b', 80) || '   ' || repeat('c', 74) || '  '"));
    printing::ImprimeNotaEntradaZantorep(nullptr, impressora, kNota);
    const QStringList linhas = Linhas();
    EXPECT_TRUE(linhas[19].startsWith(QStringLiteral(" 91003")));
    EXPECT_TRUE(linhas[31].startsWith(QStringLiteral(" 91004")));
    EXPECT_EQ(linhas[32], QString());
    EXPECT_EQ(linhas[33], QString(6, u' ') + QString(80, u'a'));
    EXPECT_EQ(linhas[35], QString(6, u' ') + QString(74, u'c')); // the third piece trimmed
    // The products' total covers the net value placed before it on the same cells.
    EXPECT_EQ(linhas[39].mid(137), QStringLiteral("  1.234,50"));
    // The carrier's name without accents.
    EXPECT_EQ(linhas[44].mid(1, 27), QStringLiteral("TRANSPORTES RAPIDO SAO JOAO"));
}

TEST_F(ZantorepVelquistTest, VelquistPayablesAmountInWordsAndObservations) {
    Titulos(3);
    SoItens(17);
    Observacoes(QStringLiteral("repeat('y', 100)"));
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET valor_total = 3000000"));
    printing::ImprimeNotaEntradaVelquist(nullptr, impressora, kNota);
    QStringList linhas = Linhas();
    EXPECT_EQ(linhas[22], (QStringLiteral("4567/1").leftJustified(21, u' ') + QStringLiteral("    100,00"))
                                  .leftJustified(39, u' ') +
                              QStringLiteral("01/04/2026").leftJustified(18, u' ') +
                              QStringLiteral("TRES MILHOES DE REAIS"));
    EXPECT_TRUE(linhas[23].startsWith(QStringLiteral("4567/2")));
    // Items on 30 to 46, the observation in two pieces below them, then the third payable.
    EXPECT_EQ(linhas[47], QString(10, u' ') + QString(80, u'y'));
    EXPECT_EQ(linhas[48], QString(10, u' ') + QString(20, u'y'));
    EXPECT_EQ(linhas[49], QString(10, u' ') + QStringLiteral("DEMAIS TITULOS: 4567/3  02/06/2026  300,00"));

    // Without payables the amount in words still prints on line 22.
    Titulos(0);
    printing::ImprimeNotaEntradaVelquist(nullptr, impressora, kNota);
    EXPECT_EQ(Linhas()[22], QString(57, u' ') + QStringLiteral("TRES MILHOES DE REAIS"));
}
