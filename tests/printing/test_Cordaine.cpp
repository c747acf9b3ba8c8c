// The Cordaine layouts: the plant twins Tarnwold and Mordale and the plant-dispatching page. Their
// pages and call lists against goldens, the 20-line limit, the payables' fixed slots with the
// payables beyond them listed after the observations, the amount in words beside the payables,
// and the dispatch of companies 4 and 5.

#include "NotaDeTeste.h"

#include "printing/ExportacoesImpressao.h"
#include "printing/ImprimeNotaEntradaCordaine.h"
#include "printing/ImprimeNotaEntradaCordaineMordale.h"
#include "printing/ImprimeNotaEntradaCordaineTarnwold.h"

using notateste::kNota;

namespace {

class CordaineTest : public notateste::PaginaUnicaTest {};

struct Layout {
    const char* nome;
    printing::RotinaImpressao rotina;
};
const Layout kLayouts[] = {
    {"cordaine_tarnwold", &printing::ImprimeNotaEntradaCordaineTarnwold},
    {"cordaine_mordale", &printing::ImprimeNotaEntradaCordaineMordale},
    {"cordaine", &printing::ImprimeNotaEntradaCordaine},
};

} // namespace

TEST_F(CordaineTest, PagesAndCallListsMatchTheirGoldens) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.nome);
        Desmarca();
        printing::ExecutaExportacao(QStringLiteral("ex_imprime_nota_entrada_") + QLatin1String(l.nome),
                                    nullptr, &impressora, core::Chave(kNota));
        Goldens(QLatin1String(l.nome), true);
        EXPECT_EQ(Marca(), QStringLiteral("I"));
    }
}

TEST_F(CordaineTest, TwentyLinesPrintAndTwentyOneAreRefusedWithoutMark) {
    // 18 items and an observation of 123 characters (two pieces of 122 or of 80) are 20 lines; 19
    // items are 21.
    Observacoes(QStringLiteral("repeat('x', 123)"));
    for (const Layout& l : kLayouts) {
        for (const int itens : {18, 19}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(l.nome)).arg(itens).toStdString());
            SoItens(itens);
            Desmarca();
            const int antes = impressora.Entregues();
            if (itens == 18) {
                l.rotina(nullptr, impressora, core::Chave(kNota));
                EXPECT_EQ(Marca(), QStringLiteral("I"));
                continue;
            }
            dialogs.Expect(QStringLiteral("A nota possui mais itens que o permitido!"));
            EXPECT_THROW(l.rotina(nullptr, impressora, core::Chave(kNota)), core::EAbort);
            EXPECT_TRUE(Marca().isEmpty());
            EXPECT_EQ(impressora.Entregues(), antes);
            EXPECT_FALSE(impressora.Aberto());
        }
    }
}

TEST_F(CordaineTest, PayablesBeyondTheSlotsAreListedAfterTheObservations) {
    Titulos(6);
    printing::ImprimeNotaEntradaCordaineTarnwold(nullptr, impressora, core::Chave(kNota));
    QStringList linhas = Linhas();
    // Five slots: two on lines 17 and 18, the fifth on the right of line 19.
    EXPECT_EQ(linhas[17].mid(11, 6), QStringLiteral("4567/1"));
    EXPECT_EQ(linhas[17].mid(78, 6), QStringLiteral("4567/2"));
    EXPECT_EQ(linhas[18].mid(78, 6), QStringLiteral("4567/4"));
    EXPECT_EQ(linhas[19].left(78).trimmed(), QString());
    EXPECT_EQ(linhas[19].mid(78), QStringLiteral("4567/5").leftJustified(25, u' ') +
                                      QStringLiteral("03/08/2026").leftJustified(19, u' ') +
                                      QStringLiteral("    500,00"));
    // The sixth is not lost: it follows the observation (items on 22 to 24, the observation on 25).
    EXPECT_EQ(linhas[26], QString(15, u' ') + QStringLiteral("DEMAIS TITULOS: 4567/6  03/09/2026  600,00"));

    Titulos(5);
    printing::ImprimeNotaEntradaCordaineMordale(nullptr, impressora, core::Chave(kNota));
    linhas = Linhas();
    EXPECT_EQ(linhas[18].mid(78, 6), QStringLiteral("4567/4"));
    EXPECT_EQ(linhas[19], QString());
    EXPECT_EQ(linhas[25], QString(15, u' ') + QStringLiteral("DEMAIS TITULOS: 4567/5  03/08/2026  500,00"));

    // Those lines count towards the limit: 19 items, the observation and the payables' line are 21.
    Titulos(6);
    SoItens(19);
    Desmarca();
    dialogs.Expect(QStringLiteral("A nota possui mais itens que o permitido!"));
    EXPECT_THROW(printing::ImprimeNotaEntradaCordaineMordale(nullptr, impressora, core::Chave(kNota)),
                 core::EAbort);
    EXPECT_TRUE(Marca().isEmpty());
}

TEST_F(CordaineTest, TarnwoldListsTheItemsTwice) {
    printing::ImprimeNotaEntradaCordaineTarnwold(nullptr, impressora, core::Chave(kNota));
    const QStringList linhas = Linhas();
    EXPECT_TRUE(linhas[22].startsWith(QStringLiteral("        91003  CAIXA PAPELAO")));
    EXPECT_EQ(linhas[72], QStringLiteral("        91003   CAIXA PAPELAO").leftJustified(121, u' ') +
                              QStringLiteral("    221,75"));
    EXPECT_TRUE(linhas[74].startsWith(QStringLiteral("        91001   SAL GROSSO")));
    EXPECT_EQ(linhas[75], QString());
}

TEST_F(CordaineTest, AmountInWordsMovesThePayablesDown) {
    // One piece (up to 80 characters): the payables from line 27; three pieces: from line 29.
    const struct {
        const char* total;
        int pecas;
    } casos[] = {{"1300", 1}, {"1234567.89", 2}, {"777777777777.77", 3}};
    Titulos(4);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.total);
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET valor_total = %1").arg(QLatin1String(c.total)));
        printing::ImprimeNotaEntradaCordaine(nullptr, impressora, core::Chave(kNota));
        const QStringList linhas = Linhas();
        const int primeira = 27 + c.pecas - 1;
        EXPECT_FALSE(linhas[primeira].mid(13, 10).trimmed().isEmpty());
        if (c.pecas < 3) {
            EXPECT_TRUE(linhas[primeira + 1].mid(13, 80).trimmed().isEmpty());
        }
        EXPECT_EQ(linhas[primeira].mid(100, 6), QStringLiteral("4567/1"));
        EXPECT_EQ(linhas[primeira + 2].mid(100, 6), QStringLiteral("4567/3"));
        EXPECT_EQ(linhas[primeira + 3].mid(100), QString()); // the fourth is not beside the words...
        EXPECT_TRUE(Linhas().join(u'\n').contains(QStringLiteral("DEMAIS TITULOS: 4567/4"))); // ...but below
    }
    // Words of an amount with accents print as plain capitals.
    const QStringList linhas = Linhas();
    EXPECT_TRUE(
        linhas[27].mid(13, 80).startsWith(QStringLiteral("SETECENTOS E SETENTA E SETE BILHOES SETECENTOS")));
    EXPECT_TRUE(linhas[27].contains(QStringLiteral(" MILHOES ")));
}

TEST_F(CordaineTest, CompaniesFourAndFivePrintTheirPlantsPageAndEndInTheSilentAbort) {
    printing::ImprimeNotaEntradaCordaineTarnwold(nullptr, impressora, core::Chave(kNota));
    const QByteArray tarnwold = pageprinter::PaginasTexto(*impressora.UltimoDocumento());
    printing::ImprimeNotaEntradaCordaineMordale(nullptr, impressora, core::Chave(kNota));
    const QByteArray mordale = pageprinter::PaginasTexto(*impressora.UltimoDocumento());

    const struct {
        int empresa;
        const QByteArray& pagina;
    } casos[] = {{4, tarnwold}, {5, mordale}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.empresa);
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET codigo_empresa = %1, uso_interno = NULL")
                .arg(c.empresa));
        const int antes = impressora.Entregues();
        EXPECT_THROW(printing::ExecutaExportacao(QStringLiteral("ex_imprime_nota_entrada_cordaine"), nullptr,
                                                 &impressora, core::Chave(kNota)),
                     core::EAbort);
        EXPECT_EQ(impressora.Entregues(), antes + 1); // printed once
        // The same page but for the time of the print.
        auto semHora = [](QByteArray b) {
            return QString::fromUtf8(b).replace(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d")),
                                                {});
        };
        EXPECT_EQ(semHora(pageprinter::PaginasTexto(*impressora.UltimoDocumento())), semHora(c.pagina));
        EXPECT_EQ(Marca(), QStringLiteral("I"));
    }
}
