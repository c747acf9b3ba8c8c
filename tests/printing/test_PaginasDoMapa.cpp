// Pages worked out by hand from each layout's page map and the fixture's rows (not captured from a
// print): every cell's line, column and text as the form's map gives it, the values formatted by
// hand. A layout's page must be exactly this page.

#include "NotaDeTeste.h"

#include "printing/ImprimeNotaEntradaCordaine.h"
#include "printing/ImprimeNotaEntradaCordaineCalvenor.h"
#include "printing/ImprimeNotaEntradaCordaineContinuo.h"
#include "printing/ImprimeNotaEntradaCordaineMordale.h"
#include "printing/ImprimeNotaEntradaCordaineSephory.h"
#include "printing/ImprimeNotaEntradaCordaineTarnwold.h"
#include "printing/ImprimeNotaEntradaLutebrin.h"
#include "printing/ImprimeNotaEntradaOndraselKettimar.h"
#include "printing/ImprimeNotaEntradaPemrose.h"
#include "printing/ImprimeNotaEntradaQuenby.h"
#include "printing/ImprimeNotaEntradaTolvane.h"
#include "printing/ImprimeNotaEntradaVelquist.h"
#include "printing/ImprimeNotaEntradaWendrix.h"
#include "printing/ImprimeNotaEntradaZantorep.h"

using notateste::kNota;

using notateste::Folha;

namespace {

// The fixture's items by material name as the supplier layouts' item lines print them: code,
// description (the first 40 characters of the details, else the material's name), unit, quantity,
// unit value, total, rate; an empty cell is a zero value, not printed.
const QStringList kItens[] = {
    {QStringLiteral("91003"), QStringLiteral("CAIXA PAPELAO"), QStringLiteral("CX"), QString(), QString(),
     QStringLiteral("    221,75"), QString()},
    {QStringLiteral("91002"), QStringLiteral("EMBALAGEM A VACUO 30X40 COM IMPRESSAO EM"),
     QStringLiteral("UN"), QStringLiteral("1000,5"), QStringLiteral("      0,50"),
     QStringLiteral("    500,25"), QStringLiteral("12,0")},
    {QStringLiteral("91001"), QStringLiteral("SAL GROSSO"), QStringLiteral("SC"), QStringLiteral("025"),
     QStringLiteral("     20,50"), QStringLiteral("    512,50"), QStringLiteral("12,0")},
};

// The three item lines from `primeiro`, each cell at its column.
void PoeItens(std::vector<notateste::Casa>& casas, int primeiro, const std::array<int, 7>& colunas) {
    // Row n of kItens lands on line primeiro + n and cell c at colunas[c], so the column array
    // must follow the order of kItens: code, description, unit, quantity, unit value, total, rate.
    // With primeiro 29 and Lutebrin's columns, row 1, cell 3 becomes {30, 96, "1000,5"}. The
    // bounds 3 and 7 are the fixed size of kItens; a new item or value there needs both changed.
    // An empty value is still added, as a cell with no characters.
    for (int n = 0; n < 3; ++n)
        for (int c = 0; c < 7; ++c)
            casas.push_back({primeiro + n, colunas[c], kItens[n][c]});
}

// Each test prints the fixture's note with one or more layouts, builds the expected page from
// hand-worked cells with Folha and compares the two as whole texts. A cell is a line, a column and
// a text. The expected side is never taken from the printed side, so a changed layout fails here
// until its cells are worked out again by hand.
class PaginasDoMapaTest : public notateste::PaginaUnicaTest {
protected:
    // Reads back the document printed last, so it has to be called after the layout's routine; the
    // pointer is dereferenced without a check and needs a finished print behind it. In the tests
    // that print several layouts in a loop, it must be called before the next pass prints, or it
    // would read the wrong page.
    QString Impressa() const {
        // The page text arrives as UTF-8 and is decoded here, so that an accented name such as SÃO
        // JOÃO is held as characters and not as bytes. The tests turn both sides back with
        // toStdString, which encodes to UTF-8 again, so equal pages give equal bytes.
        return QString::fromUtf8(pageprinter::PaginasTexto(*impressora.UltimoDocumento()));
    }
    // The printed page with the time of the print (the Cordaine layouts') as HH:MM:SS.
    QString ImpressaSemHora() const {
        // The mask is as long as what it replaces, eight characters, so 09:15:42 becomes HH:MM:SS
        // and the cells after it keep their columns. Every time on the page is masked, not just
        // the print's own, so a layout that prints a stored time has to be compared through
        // Impressa instead. The replace works on the temporary returned by Impressa, and the
        // result is copied out on return.
        return Impressa().replace(QRegularExpression(QStringLiteral("\\b\\d\\d:\\d\\d:\\d\\d\\b")),
                                  QStringLiteral("HH:MM:SS"));
    }
};

} // namespace

// Zantorep takes the supplier as the party and prints the carrier's name without accents (RAPIDO
// SAO JOAO), where the other layouts keep them. The UPDATE has no WHERE, so it marks every row of
// nota_entrada, and it must run before the print for the stored number 004567 to be expected.
TEST_F(PaginasDoMapaTest, Zantorep) {
    // Printed before: the stored number (a first print's number is its own test).
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET uso_interno = 'I'"));
    // The layouts are called alike in all the tests: a null first argument, the fixture's printer
    // and the note's key. The routine's return is not looked at; what it did is judged only by the
    // document left in impressora.
    printing::ImprimeNotaEntradaZantorep(nullptr, impressora, core::Chave(kNota));
    // The first argument is the page's length in lines, 66 here. The amounts hang together, which
    // helps when the fixture changes: the items give 221,75 + 500,25 + 512,50 = 1.234,50; the two
    // with a rate give the base 500,25 + 512,50 = 1.012,75, and 12% of it is 121,53; with the
    // 65,50 added the note comes to 1.300,00. A zero is blank in an item line but 0,00 among the
    // totals.
    const QString esperada =
        Folha(66, {
                      {4, 124, QStringLiteral("XX")},
                      {4, 144, QStringLiteral("004567")},
                      {9, 2, QStringLiteral("COMPRA PARA INDUSTRIALIZACAO OU PRODUCAO")},
                      {9, 49, QStringLiteral("1101")},
                      {12, 2, QStringLiteral(" 00004321 - FRIGORIFICO FORNECEDOR LTDA")},
                      {12, 104, QStringLiteral("12.345.678/0001-95")},
                      {12, 148, QStringLiteral("02/03/2026")},
                      {14, 4, QStringLiteral("RUA DAS PALMEIRAS 150")},
                      {14, 124, QStringLiteral("79000-000")},
                      {14, 148, QStringLiteral("05/03/2026")},
                      {16, 4, QStringLiteral("CAMPO GRANDE")},
                      {16, 66, QStringLiteral("(67) 3333-4444")},
                      {16, 95, QStringLiteral("MS")},
                      {16, 106, QStringLiteral("283456789")},
                      // Items by material name; zero values are not printed.
                      {19, 2, QStringLiteral("91003")},
                      {19, 12, QStringLiteral("CAIXA PAPELAO")},
                      {19, 81, QStringLiteral("CX")},
                      {19, 120, QStringLiteral("    221,75")},
                      {20, 2, QStringLiteral("91002")},
                      {20, 12, QStringLiteral("EMBALAGEM A VACUO 30X40 COM IMPRESSAO EM")},
                      {20, 81, QStringLiteral("UN")},
                      {20, 87, QStringLiteral("1000,5")},
                      {20, 100, QStringLiteral("      0,50")},
                      {20, 120, QStringLiteral("    500,25")},
                      {20, 136, QStringLiteral("12,0")},
                      {21, 2, QStringLiteral("91001")},
                      {21, 12, QStringLiteral("SAL GROSSO")},
                      {21, 81, QStringLiteral("SC")},
                      {21, 87, QStringLiteral("025")},
                      {21, 100, QStringLiteral("     20,50")},
                      {21, 120, QStringLiteral("    512,50")},
                      {21, 136, QStringLiteral("12,0")},
                      {33, 7, QStringLiteral("Entrega parcial do pedido 77. Conferir lacres.")},
                      {39, 12, QStringLiteral("1.012,75")},
                      {39, 44, QStringLiteral("121,53")},
                      {39, 80, QStringLiteral("0,00")},
                      {39, 110, QStringLiteral("0,00")},
                      {39, 138, QStringLiteral("  1.234,50")},
                      {41, 12, QStringLiteral("65,50")},
                      {41, 44, QStringLiteral("0,00")},
                      {41, 80, QStringLiteral("0,00")},
                      {41, 110, QStringLiteral("0,00")},
                      {41, 138, QStringLiteral("  1.300,00")},
                      {44, 2, QStringLiteral("TRANSPORTES RAPIDO SAO JOAO")},
                      {44, 99, QStringLiteral("2")},
                      {44, 102, QStringLiteral("ABC1D23")},
                      {44, 128, QStringLiteral("98.765.432/0001-10")},
                      {46, 2, QStringLiteral("AV. BRASIL 2000")},
                      {46, 82, QStringLiteral("DOURADOS")},
                      {46, 120, QStringLiteral("MS")},
                      {46, 128, QStringLiteral("281234567")},
                      {48, 12, QStringLiteral("1025,5")},
                      {48, 20, QStringLiteral("CAIXAS")},
                      {48, 116, QStringLiteral("  1.250,50")},
                      {48, 142, QStringLiteral("  1.200,00")},
                      {62, 144, QStringLiteral("004567")},
                  });
    // The whole page is compared, so a cell too many fails just like a missing or shifted one.
    // Comparing std::string and not QString lets GoogleTest print the pages as readable text with
    // the differing lines when they are not equal.
    EXPECT_EQ(Impressa().toStdString(), esperada.toStdString());
}

// Here the party is the invoice's client and not the supplier. The page is narrow, so descriptions
// are cut to 28 characters: starting at column 8 they end at column 35, right before the
// classification at column 36. That is why the long one stops at "COM " with its trailing blank.
TEST_F(PaginasDoMapaTest, Wendrix) {
    // The host's call: the invoice's own client and carrier.
    printing::ImprimeNotaEntradaWendrix(nullptr, impressora, core::Chave(kNota));
    const QString esperada = Folha(
        72, {
                {6, 61, QStringLiteral("XX")},
                {6, 70, QStringLiteral("004567")},
                {11, 2, QStringLiteral("COMPRA PARA INDUSTRIALIZACAO OU PRODUCAO")},
                {11, 28, QStringLiteral("1101")}, // condensed on paper: on the grid over the nature's cells
                {14, 2, QStringLiteral("ACOUGUE BOI BOM LTDA")},
                {14, 53, QStringLiteral("11.222.333/0001-81")},
                {14, 73, QStringLiteral("02/03/2026")},
                {16, 2, QStringLiteral("AV. DOS BANDEIRANTES 77")},
                {16, 62, QStringLiteral("78000-100")},
                {16, 73, QStringLiteral("05/03/2026 14:30:00")},
                {18, 2, QStringLiteral("CUIABA")},
                {18, 38, QStringLiteral("(65) 3222-1111")},
                {18, 49, QStringLiteral("MT")},
                {18, 53, QStringLiteral("131234567")},
                // Items from line 25 by material name; the classification is the material's first
                // product's (none for 91002).
                {25, 2, QStringLiteral("91003")},
                {25, 8, QStringLiteral("CAIXA PAPELAO")},
                {25, 36, QStringLiteral("2501")},
                {25, 40, QStringLiteral("090")},
                {25, 44, QStringLiteral("CX")},
                {25, 65, QStringLiteral("    221,75")},
                {26, 2, QStringLiteral("91002")},
                {26, 8, QStringLiteral("EMBALAGEM A VACUO 30X40 COM ")},
                {26, 40, QStringLiteral("020")},
                {26, 44, QStringLiteral("UN")},
                {26, 46, QStringLiteral("  1.000,50")},
                {26, 57, QStringLiteral("   0,50")},
                {26, 65, QStringLiteral("    500,25")},
                {26, 76, QStringLiteral("12")},
                {27, 2, QStringLiteral("91001")},
                {27, 8, QStringLiteral("SAL GROSSO")},
                {27, 36, QStringLiteral("4819")},
                {27, 40, QStringLiteral("000")},
                {27, 44, QStringLiteral("SC")},
                {27, 46, QStringLiteral("     25,00")},
                {27, 57, QStringLiteral("  20,50")},
                {27, 65, QStringLiteral("    512,50")},
                {27, 76, QStringLiteral("12")},
                // The observation's lines as stored, from the line below the last item.
                {28, 8, QStringLiteral("Entrega parcial do pedido 77.")},
                {29, 8, QStringLiteral("  Conferir lacres.")},
                {47, 3, QStringLiteral("1.012,75")},
                {47, 20, QStringLiteral("121,53")},
                {47, 70, QStringLiteral("  1.234,50")},
                {49, 3, QStringLiteral("65,50")},
                {49, 36, QStringLiteral("0,00")},
                {49, 50, QStringLiteral("0,00")},
                {49, 70, QStringLiteral("  1.300,00")},
                {52, 2, QStringLiteral("TRANSPORTES RÁPIDO SÃO JOÃO")},
                {52, 50, QStringLiteral("2")},
                {52, 65, QStringLiteral("98.765.432/0001-10")},
                {54, 2, QStringLiteral("AV. BRASIL 2000")},
                {54, 44, QStringLiteral("DOURADOS")},
                {54, 62, QStringLiteral("MS")},
                {54, 66, QStringLiteral("281234567")},
                {56, 6, QStringLiteral("1025,5")},
                {56, 19, QStringLiteral("CAIXAS")},
                {56, 56, QStringLiteral("  1.250,50")},
                {56, 70, QStringLiteral("  1.200,00")},
                {69, 71, QStringLiteral("004567")},
            });
    EXPECT_EQ(Impressa().toStdString(), esperada.toStdString());
}

// Tolvane prints the client like Wendrix and shares its number formats: quantity with thousands
// and two decimals (  1.000,50), rate as a whole number (12) and the description cut at 28
// characters, even though the next column is as far off as 87. It adds the client's district, VILA
// NOVA, on the address line.
TEST_F(PaginasDoMapaTest, Tolvane) {
    printing::ImprimeNotaEntradaTolvane(nullptr, impressora, core::Chave(kNota));
    // The unit and the quantity both start at column 100, so their order in this list counts: the
    // quantity comes second and lies over the unit. Its text is padded to ten characters, and for
    // 1.000,50 the two leading blanks fall just on the two letters of UN. Only 91003, which has no
    // quantity, keeps its CX. The observation keeps its two stored lines and follows the last item
    // directly, at 32 + 3 = 35.
    const QString esperada =
        Folha(96, {
                      {4, 125, QStringLiteral("XX")},
                      {4, 155, QStringLiteral("004567")},
                      {11, 2, QStringLiteral("COMPRA PARA INDUSTRIALIZACAO OU PRODUCAO")},
                      {11, 62, QStringLiteral("1101")},
                      {15, 2, QStringLiteral("ACOUGUE BOI BOM LTDA")},
                      {15, 110, QStringLiteral("11.222.333/0001-81")},
                      {15, 151, QStringLiteral("02/03/2026")},
                      {17, 2, QStringLiteral("AV. DOS BANDEIRANTES 77")},
                      {17, 90, QStringLiteral("VILA NOVA")},
                      {17, 130, QStringLiteral("78000-100")},
                      {17, 151, QStringLiteral("05/03/2026 14:30:00")},
                      {20, 2, QStringLiteral("CUIABA")},
                      {20, 75, QStringLiteral("(65) 3222-1111")},
                      {20, 103, QStringLiteral("MT")},
                      {20, 115, QStringLiteral("131234567")},
                      // Items from line 32; the quantity starts where the unit does and covers it.
                      {32, 1, QStringLiteral("91003")},
                      {32, 11, QStringLiteral("CAIXA PAPELAO")},
                      {32, 87, QStringLiteral("2501")},
                      {32, 93, QStringLiteral("090")},
                      {32, 100, QStringLiteral("CX")},
                      {32, 145, QStringLiteral("    221,75")},
                      {33, 1, QStringLiteral("91002")},
                      {33, 11, QStringLiteral("EMBALAGEM A VACUO 30X40 COM ")},
                      {33, 93, QStringLiteral("020")},
                      {33, 100, QStringLiteral("UN")},
                      {33, 100, QStringLiteral("  1.000,50")},
                      {33, 122, QStringLiteral("   0,50")},
                      {33, 145, QStringLiteral("    500,25")},
                      {33, 160, QStringLiteral("12")},
                      {34, 1, QStringLiteral("91001")},
                      {34, 11, QStringLiteral("SAL GROSSO")},
                      {34, 87, QStringLiteral("4819")},
                      {34, 93, QStringLiteral("000")},
                      {34, 100, QStringLiteral("SC")},
                      {34, 100, QStringLiteral("     25,00")},
                      {34, 122, QStringLiteral("  20,50")},
                      {34, 145, QStringLiteral("    512,50")},
                      {34, 160, QStringLiteral("12")},
                      {35, 2, QStringLiteral("Entrega parcial do pedido 77.")},
                      {36, 2, QStringLiteral("  Conferir lacres.")},
                      {60, 3, QStringLiteral("1.012,75")},
                      {60, 40, QStringLiteral("121,53")},
                      {60, 145, QStringLiteral("  1.234,50")},
                      {63, 3, QStringLiteral("65,50")},
                      {63, 110, QStringLiteral("0,00")},
                      {63, 145, QStringLiteral("  1.300,00")},
                      {67, 2, QStringLiteral("TRANSPORTES RÁPIDO SÃO JOÃO")},
                      {67, 89, QStringLiteral("2")},
                      {67, 135, QStringLiteral("98.765.432/0001-10")},
                      {69, 2, QStringLiteral("AV. BRASIL 2000")},
                      {69, 75, QStringLiteral("DOURADOS")},
                      {69, 124, QStringLiteral("MS")},
                      {69, 135, QStringLiteral("281234567")},
                      {72, 6, QStringLiteral("1025,5")},
                      {72, 30, QStringLiteral("CAIXAS")},
                      {72, 128, QStringLiteral("  1.250,50")},
                      {72, 150, QStringLiteral("  1.200,00")},
                      {90, 151, QStringLiteral("004567")},
                  });
    EXPECT_EQ(Impressa().toStdString(), esperada.toStdString());
}

TEST_F(PaginasDoMapaTest, Velquist) {
    printing::ImprimeNotaEntradaVelquist(nullptr, impressora, core::Chave(kNota));
    const QString esperada =
        Folha(86, {
                      {5, 116, QStringLiteral("004567")},
                      {7, 116, QStringLiteral("XX")},
                      {12, 1, QStringLiteral("1101")},
                      {12, 6, QStringLiteral("COMPRA PARA INDUSTRIALIZACAO OU PRODUCAO")},
                      {15, 1, QStringLiteral(" 00004321 - FRIGORIFICO FORNECEDOR LTDA")},
                      {15, 96, QStringLiteral("12.345.678/0001-95")},
                      {15, 136, QStringLiteral("02/03/2026")},
                      {17, 1, QStringLiteral("RUA DAS PALMEIRAS 150")},
                      {17, 112, QStringLiteral("79000-000")},
                      {17, 136, QStringLiteral("05/03/2026")},
                      {19, 1, QStringLiteral("CAMPO GRANDE")},
                      {19, 63, QStringLiteral("(67) 3333-4444")},
                      {19, 89, QStringLiteral("MS")},
                      {19, 96, QStringLiteral("283456789")},
                      {22, 58, QStringLiteral("MIL E TREZENTOS REAIS")},
                      // The two payables of species TIT (the advance is of another species).
                      {22, 1, QStringLiteral("4567/1")},
                      {22, 22, QStringLiteral("    650,00")},
                      {22, 40, QStringLiteral("01/04/2026")},
                      {23, 1, QStringLiteral("4567/2")},
                      {23, 22, QStringLiteral("    650,00")},
                      {23, 40, QStringLiteral("01/05/2026")},
                      // Items from line 30; the classification is the material's own (none for 91003).
                      {30, 1, QStringLiteral("91003")},
                      {30, 11, QStringLiteral("CAIXA PAPELAO")},
                      {30, 70, QStringLiteral("090")},
                      {30, 77, QStringLiteral("CX")},
                      {30, 119, QStringLiteral("    221,75")},
                      {31, 1, QStringLiteral("91002")},
                      {31, 11, QStringLiteral("EMBALAGEM A VACUO 30X40 COM IMPRESSAO EM")},
                      {31, 65, QStringLiteral("3923")},
                      {31, 70, QStringLiteral("020")},
                      {31, 77, QStringLiteral("UN")},
                      {31, 87, QStringLiteral("1000,5")},
                      {31, 97, QStringLiteral("      0,50")},
                      {31, 119, QStringLiteral("    500,25")},
                      {31, 131, QStringLiteral("12,0")},
                      {32, 1, QStringLiteral("91001")},
                      {32, 11, QStringLiteral("SAL GROSSO")},
                      {32, 65, QStringLiteral("2501")},
                      {32, 70, QStringLiteral("000")},
                      {32, 77, QStringLiteral("SC")},
                      {32, 87, QStringLiteral("025")},
                      {32, 97, QStringLiteral("     20,50")},
                      {32, 119, QStringLiteral("    512,50")},
                      {32, 131, QStringLiteral("12,0")},
                      {33, 11, QStringLiteral("Entrega parcial do pedido 77. Conferir lacres.")},
                      {66, 19, QStringLiteral("1.012,75")},
                      {66, 48, QStringLiteral("121,53")},
                      {66, 77, QStringLiteral("0,00")},
                      {66, 104, QStringLiteral("0,00")},
                      {66, 133, QStringLiteral("  1.234,50")},
                      {68, 19, QStringLiteral("65,50")},
                      {68, 48, QStringLiteral("0,00")},
                      {68, 77, QStringLiteral("0,00")},
                      {68, 104, QStringLiteral("0,00")},
                      {68, 133, QStringLiteral("  1.300,00")},
                      {71, 2, QStringLiteral("TRANSPORTES RÁPIDO SÃO JOÃO")},
                      {71, 85, QStringLiteral("2")},
                      {71, 90, QStringLiteral("ABC1D23")},
                      {71, 126, QStringLiteral("98.765.432/0001-10")},
                      {73, 2, QStringLiteral("AV. BRASIL 2000")},
                      {73, 90, QStringLiteral("DOURADOS")},
                      {73, 105, QStringLiteral("MS")},
                      {73, 126, QStringLiteral("281234567")},
                      {75, 11, QStringLiteral("1025,5")},
                      {75, 20, QStringLiteral("CAIXAS")},
                      {75, 106, QStringLiteral("  1.250,50")},
                      {75, 133, QStringLiteral("  1.200,00")},
                  });
    // Velquist prints the second date without its time, so the page has no clock value at all and
    // can be compared as it is.
    EXPECT_EQ(Impressa().toStdString(), esperada.toStdString());
}

// Both layouts print the same texts at different places, so one table holds each text once with
// its two positions, and the loop below turns it into one expected page per layout. The item lines
// and the observation are left out of the table, because they are worked out from the first item's
// line.
TEST_F(PaginasDoMapaTest, LutebrinAndPemrose) {
    // The two pages' table: the text, then its line and column on Lutebrin and on Pemrose (line 0:
    // not printed there).
    struct Linha {
        QString texto;
        // The l pair is Lutebrin's line and column, the p pair Pemrose's. The four plain integers
        // are filled by position in the rows below, so swapping two of them still compiles and
        // only shows up as a failed page.
        int lLinha, lColuna, pLinha, pColuna;
    };
    const std::vector<Linha> mapa = {
        {QStringLiteral("004567"), 6, 113, 1, 127},
        {QStringLiteral("COMPRA PARA INDUSTRIALIZACAO OU PRODUCAO"), 14, 12, 11, 12},
        {QStringLiteral("1101"), 14, 56, 11, 59},
        {QStringLiteral(" 00004321 - FRIGORIFICO FORNECEDOR LTDA"), 18, 12, 15, 12},
        {QStringLiteral("12.345.678/0001-95"), 18, 101, 15, 114},
        {QStringLiteral("02/03/2026"), 18, 140, 15, 149},
        {QStringLiteral("RUA DAS PALMEIRAS 150"), 20, 12, 17, 12},
        {QStringLiteral("CENTRO"), 0, 0, 17, 89},
        {QStringLiteral("79000-000"), 20, 112, 17, 121},
        {QStringLiteral("05/03/2026"), 20, 140, 17, 149},
        {QStringLiteral("CAMPO GRANDE"), 23, 12, 20, 12},
        {QStringLiteral("(67) 3333-4444"), 23, 65, 20, 66},
        {QStringLiteral("MS"), 23, 91, 20, 98},
        {QStringLiteral("283456789"), 23, 98, 20, 106},
        {QStringLiteral("1.012,75"), 57, 23, 58, 23},
        {QStringLiteral("121,53"), 57, 52, 58, 52},
        {QStringLiteral("0,00"), 57, 83, 58, 83},
        {QStringLiteral("0,00"), 57, 111, 58, 111},
        {QStringLiteral("  1.234,50"), 57, 141, 58, 141},
        {QStringLiteral("65,50"), 59, 23, 61, 23},
        {QStringLiteral("0,00"), 59, 52, 61, 52},
        {QStringLiteral("0,00"), 59, 83, 61, 83},
        {QStringLiteral("0,00"), 59, 111, 61, 111},
        {QStringLiteral("  1.300,00"), 59, 141, 61, 141},
        {QStringLiteral("TRANSPORTES RÁPIDO SÃO JOÃO"), 63, 12, 65, 12},
        {QStringLiteral("2"), 63, 93, 65, 102},
        {QStringLiteral("ABC1D23"), 63, 100, 65, 107},
        {QStringLiteral("98.765.432/0001-10"), 63, 126, 65, 133},
        {QStringLiteral("AV. BRASIL 2000"), 65, 12, 67, 12},
        {QStringLiteral("DOURADOS"), 65, 85, 67, 87},
        {QStringLiteral("MS"), 65, 118, 67, 128},
        {QStringLiteral("281234567"), 65, 124, 67, 133},
        {QStringLiteral("1025,5"), 68, 15, 70, 15},
        {QStringLiteral("CAIXAS"), 68, 38, 70, 28},
        {QStringLiteral("  1.250,50"), 68, 120, 70, 120},
        {QStringLiteral("  1.200,00"), 68, 141, 70, 145},
    };
    // What differs between the two pages apart from the table: the routine to call, the page's
    // length and where the items go. The rows are filled by position, in the order of the members.
    const struct {
        // Both routines fit this one type, which is what lets the loop call them in the same way.
        printing::RotinaImpressao rotina;
        // Chooses which pair of positions is read from mapa, and the name shown in a failure. It
        // has to agree with rotina, since nothing ties the two together.
        bool lutebrin;
        // The page's length goes to Folha and differs here, 86 lines against 100. The item lines
        // and the observation are counted from primeiroItem, so moving the item block on a form
        // changes this one number.
        int linhas, primeiroItem;
        // In the order of kItens and not by place on the paper; see PoeItens.
        std::array<int, 7> colunas;
    } paginas[] = {
        {&printing::ImprimeNotaEntradaLutebrin, true, 86, 29, {12, 22, 91, 96, 109, 133, 147}},
        {&printing::ImprimeNotaEntradaPemrose, false, 100, 26, {11, 21, 99, 109, 124, 145, 157}},
    };
    // The second layout is printed on the same fixture, with the same note and printer, after the
    // first. Each pass must therefore build its own cells and read its own page before the next
    // one begins.
    for (const auto& pg : paginas) {
        // Without the name, a failure inside the loop would not tell which of the two layouts
        // printed the wrong page, as both share one EXPECT_EQ.
        SCOPED_TRACE(pg.lutebrin ? "lutebrin" : "pemrose");
        // Started anew for each layout; cells kept from the pass before would put Lutebrin's texts
        // on Pemrose's page.
        std::vector<notateste::Casa> casas;
        for (const Linha& l : mapa)
            if ((pg.lutebrin ? l.lLinha : l.pLinha) > 0)
                casas.push_back(
                    {pg.lutebrin ? l.lLinha : l.pLinha, pg.lutebrin ? l.lColuna : l.pColuna, l.texto});
        PoeItens(casas, pg.primeiroItem, pg.colunas);
        // One line left empty below the last item, then the observation.
        casas.push_back(
            {pg.primeiroItem + 4, 22, QStringLiteral("Entrega parcial do pedido 77. Conferir lacres.")});
        // Prints only now, but the cells above do not depend on it; what matters is that it runs
        // before Impressa.
        pg.rotina(nullptr, impressora, core::Chave(kNota));
        // Neither layout prints the time, so the text is compared unmasked.
        EXPECT_EQ(Impressa().toStdString(), Folha(pg.linhas, casas).toStdString());
    }
}

// Quenby differs from the other supplier layouts in its item lines: zeros are printed (000, 0,00)
// and the rate has two decimals (12,00). For 91001 the unit value is 20,40, while the other
// layouts show 20,50, which is what the total gives: 512,50 / 25. The fixture's stored value
// differs from that quotient, so the test notices if one source is taken for the other.
TEST_F(PaginasDoMapaTest, Quenby) {
    // The handler accepts the dialog named RDprintSetup. It has to be set before the routine is
    // called, because a modal dialog holds its caller until it is closed, and the test has no
    // later point at which to answer it.
    modals.Drive(QStringLiteral("RDprintSetup"), [](QDialog& d) { d.accept(); });
    printing::ImprimeNotaEntradaQuenby(nullptr, impressora, core::Chave(kNota));
    const QString esperada =
        Folha(72, {
                      {7, 150, QStringLiteral("004567")},
                      {8, 119, QStringLiteral("XX")}, // the parameters' IMPRIME_TIPO_NOTA is 2
                      {14, 8, QStringLiteral("COMPRA PARA INDUSTRIALIZACAO OU PRODUCAO")},
                      {14, 52, QStringLiteral("1101")},
                      {17, 9, QStringLiteral(" 00004321 - FRIGORIFICO FORNECEDOR LTDA")},
                      {17, 115, QStringLiteral("12.345.678/0001-95")},
                      {17, 150, QStringLiteral("02/03/2026")},
                      {19, 9, QStringLiteral("RUA DAS PALMEIRAS 150")},
                      {19, 128, QStringLiteral("79000-000")},
                      {19, 150, QStringLiteral("05/03/2026")},
                      {21, 9, QStringLiteral("CAMPO GRANDE")},
                      {21, 70, QStringLiteral("(67) 3333-4444")},
                      {21, 98, QStringLiteral("MS")},
                      {21, 120, QStringLiteral("283456789")},
                      {24, 9, QStringLiteral("4567/1 - 01/04/2026 - 650,004567/2 - 01/05/2026 - 650,00")},
                      // Items from line 28, every value printed; the unit value is the item's stored one.
                      {28, 6, QStringLiteral("91003")},
                      {28, 18, QStringLiteral("CAIXA PAPELAO")},
                      {28, 91, QStringLiteral("090")},
                      {28, 99, QStringLiteral("CX")},
                      {28, 110, QStringLiteral("000")},
                      {28, 122, QStringLiteral("      0,00")},
                      {28, 148, QStringLiteral("    221,75")},
                      {28, 159, QStringLiteral("0,00")},
                      {29, 6, QStringLiteral("91002")},
                      {29, 18, QStringLiteral("EMBALAGEM A VACUO 30X40 COM IMPRESSAO EM")},
                      {29, 91, QStringLiteral("020")},
                      {29, 99, QStringLiteral("UN")},
                      {29, 110, QStringLiteral("1000,5")},
                      {29, 122, QStringLiteral("      0,50")},
                      {29, 148, QStringLiteral("    500,25")},
                      {29, 159, QStringLiteral("12,00")},
                      {30, 6, QStringLiteral("91001")},
                      {30, 18, QStringLiteral("SAL GROSSO")},
                      {30, 91, QStringLiteral("000")},
                      {30, 99, QStringLiteral("SC")},
                      {30, 110, QStringLiteral("025")},
                      {30, 122, QStringLiteral("     20,40")},
                      {30, 148, QStringLiteral("    512,50")},
                      {30, 159, QStringLiteral("12,00")},
                      // The stored text's first 80 characters, its line break printed as a blank.
                      {41, 7, QStringLiteral("Entrega parcial do pedido 77.   Conferir lacres.")},
                      {45, 26, QStringLiteral("1.012,75")},
                      {45, 60, QStringLiteral("121,53")},
                      {45, 90, QStringLiteral("0,00")},
                      {45, 120, QStringLiteral("0,00")},
                      {45, 148, QStringLiteral("  1.234,50")},
                      {47, 26, QStringLiteral("65,50")},
                      {47, 60, QStringLiteral("0,00")},
                      {47, 90, QStringLiteral("0,00")},
                      {47, 120, QStringLiteral("0,00")},
                      {47, 148, QStringLiteral("  1.300,00")},
                      {50, 9, QStringLiteral("TRANSPORTES RÁPIDO SÃO JOÃO")},
                      {50, 92, QStringLiteral("2")},
                      {50, 103, QStringLiteral("ABC1D23")},
                      {50, 138, QStringLiteral("98.765.432/0001-10")},
                      {52, 9, QStringLiteral("AV. BRASIL 2000")},
                      {52, 79, QStringLiteral("DOURADOS")},
                      {52, 122, QStringLiteral("MS")},
                      {52, 138, QStringLiteral("281234567")},
                      {54, 20, QStringLiteral("1025,5")},
                      {54, 34, QStringLiteral("CAIXAS")},
                      {54, 130, QStringLiteral("  1.250,50")},
                      {54, 152, QStringLiteral("  1.200,00")},
                      {68, 107, QStringLiteral("004567")},
                  });
    // The dialog only had to be accepted; the test checks nothing about it beyond the page that
    // came out.
    EXPECT_EQ(Impressa().toStdString(), esperada.toStdString());
}

// The Cordaine layouts' party is the invoice's client (its entity), printed at the time of the print.
const QString kClienteCordaine = QStringLiteral(" 00008765 - ACOUGUE BOI BOM LTDA");

// The plain Cordaine form is the only Cordaine layout here with the amount in words. Unlike
// Wendrix and Tolvane, which print the client's name alone, it puts the client's code before it,
// and below the two dates it prints the time of the print.
TEST_F(PaginasDoMapaTest, Cordaine) {
    printing::ImprimeNotaEntradaCordaine(nullptr, impressora, core::Chave(kNota));
    const QString esperada =
        Folha(86, {
                      {6, 116, QStringLiteral("XX")},
                      {4, 117, QStringLiteral("004567")},
                      {12, 1, QStringLiteral("COMPRA PARA INDUSTRIALIZACAO OU PRODUCAO")},
                      {12, 51, QStringLiteral("1101")},
                      {16, 1, kClienteCordaine},
                      {16, 96, QStringLiteral("11.222.333/0001-81")},
                      {16, 140, QStringLiteral("02/03/2026")},
                      {19, 1, QStringLiteral("AV. DOS BANDEIRANTES 77")},
                      {19, 112, QStringLiteral("78000-100")},
                      {19, 140, QStringLiteral("05/03/2026")},
                      {21, 1, QStringLiteral("CUIABA")},
                      {21, 61, QStringLiteral("(65) 3222-1111")},
                      {21, 89, QStringLiteral("MT")},
                      {21, 96, QStringLiteral("131234567")},
                      {21, 140, QStringLiteral("HH:MM:SS")},
                      {27, 14, QStringLiteral("MIL E TREZENTOS REAIS")},
                      // The payables from the amount in words' last line.
                      {27, 101, QStringLiteral("4567/1")},
                      {27, 123, QStringLiteral("01/04/2026")},
                      {27, 145, QStringLiteral("    650,00")},
                      {28, 101, QStringLiteral("4567/2")},
                      {28, 123, QStringLiteral("01/05/2026")},
                      {28, 145, QStringLiteral("    650,00")},
                      {33, 1, QStringLiteral("91003")},
                      {33, 11, QStringLiteral("CAIXA PAPELAO")},
                      {33, 84, QStringLiteral("CX")},
                      {33, 135, QStringLiteral("    221,75")},
                      {34, 1, QStringLiteral("91002")},
                      {34, 11, QStringLiteral("EMBALAGEM A VACUO 30X40 COM IMPRESSAO EM")},
                      {34, 84, QStringLiteral("UN")},
                      {34, 97, QStringLiteral("1000,5")},
                      {34, 113, QStringLiteral("      0,50")},
                      {34, 135, QStringLiteral("    500,25")},
                      {34, 149, QStringLiteral("12,0")},
                      {35, 1, QStringLiteral("91001")},
                      {35, 11, QStringLiteral("SAL GROSSO")},
                      {35, 84, QStringLiteral("SC")},
                      {35, 97, QStringLiteral("025")},
                      {35, 113, QStringLiteral("     20,50")},
                      {35, 135, QStringLiteral("    512,50")},
                      {35, 149, QStringLiteral("12,0")},
                      {36, 11, QStringLiteral("Entrega parcial do pedido 77. Conferir lacres.")},
                      {56, 19, QStringLiteral("1.012,75")},
                      {56, 50, QStringLiteral("121,53")},
                      {56, 85, QStringLiteral("0,00")},
                      {56, 115, QStringLiteral("0,00")},
                      {56, 145, QStringLiteral("  1.234,50")},
                      {59, 19, QStringLiteral("65,50")},
                      {59, 50, QStringLiteral("0,00")},
                      {59, 85, QStringLiteral("0,00")},
                      {59, 115, QStringLiteral("0,00")},
                      {59, 145, QStringLiteral("  1.300,00")},
                      {63, 2, QStringLiteral("TRANSPORTES RÁPIDO SÃO JOÃO")},
                      {63, 95, QStringLiteral("2")},
                      {63, 100, QStringLiteral("ABC1D23")},
                      {63, 126, QStringLiteral("98.765.432/0001-10")},
                      {65, 2, QStringLiteral("AV. BRASIL 2000")},
                      {65, 90, QStringLiteral("DOURADOS")},
                      {65, 120, QStringLiteral("MS")},
                      {65, 126, QStringLiteral("281234567")},
                      {68, 11, QStringLiteral("1025,5")},
                      {68, 20, QStringLiteral("CAIXAS")},
                      {68, 120, QStringLiteral("  1.250,50")},
                      {68, 146, QStringLiteral("  1.200,00")},
                  });
    // The time changes from run to run, so the masked text is needed; with Impressa this could not
    // match the HH:MM:SS cell above.
    EXPECT_EQ(ImpressaSemHora().toStdString(), esperada.toStdString());
}

// Works like the Lutebrin and Pemrose test, with one table for two layouts and the items added
// from their first line. It differs in that both pages have 96 lines, both carry the time of the
// print, and Tarnwold has a second list of the items near the foot.
TEST_F(PaginasDoMapaTest, CordaineTarnwoldAndMordale) {
    // The twins' table: the text, then its line and column on Tarnwold and on Mordale (line 0: not
    // printed there).
    struct Linha {
        // May hold the HH:MM:SS mask as well as a literal text, since the pages are compared after
        // the time is masked.
        QString texto;
        // The t pair is Tarnwold's line and column, the m pair Mordale's, filled by position in
        // the rows below.
        int tLinha, tColuna, mLinha, mColuna;
    };
    const std::vector<Linha> mapa = {
        {QStringLiteral("XX"), 3, 100, 2, 85},
        {QStringLiteral("004567"), 3, 120, 2, 120},
        {QStringLiteral("COMPRA PARA INDUSTRIALIZACAO OU PRODUCAO"), 8, 5, 7, 5},
        {QStringLiteral("1101"), 8, 48, 7, 47},
        {kClienteCordaine, 11, 5, 10, 5},
        {QStringLiteral("11.222.333/0001-81"), 11, 92, 11, 88},
        {QStringLiteral("02/03/2026"), 11, 123, 11, 123},
        {QStringLiteral("AV. DOS BANDEIRANTES 77"), 13, 5, 12, 5},
        {QStringLiteral("VILA NOVA"), 0, 0, 13, 81},
        {QStringLiteral("78000-100"), 13, 104, 13, 104},
        {QStringLiteral("05/03/2026"), 13, 123, 13, 123},
        {QStringLiteral("CUIABA"), 15, 5, 14, 5},
        {QStringLiteral("(65) 3222-1111"), 15, 61, 15, 61},
        {QStringLiteral("MT"), 15, 83, 15, 81},
        {QStringLiteral("131234567"), 15, 92, 15, 92},
        {QStringLiteral("HH:MM:SS"), 15, 123, 15, 123},
        // Payable slots 1 and 2: line 17, left and right.
        {QStringLiteral("4567/1"), 17, 12, 17, 12},
        {QStringLiteral("01/04/2026"), 17, 38, 17, 38},
        {QStringLiteral("    650,00"), 17, 57, 17, 57},
        {QStringLiteral("4567/2"), 17, 79, 17, 79},
        {QStringLiteral("01/05/2026"), 17, 104, 17, 104},
        {QStringLiteral("    650,00"), 17, 123, 17, 123},
        {QStringLiteral("1.012,75"), 43, 21, 39, 21},
        {QStringLiteral("121,53"), 43, 46, 39, 46},
        {QStringLiteral("0,00"), 43, 75, 39, 75},
        {QStringLiteral("0,00"), 43, 101, 39, 101},
        {QStringLiteral("  1.234,50"), 43, 126, 39, 126},
        {QStringLiteral("65,50"), 45, 21, 41, 21},
        {QStringLiteral("0,00"), 45, 46, 41, 46},
        {QStringLiteral("0,00"), 45, 75, 41, 75},
        {QStringLiteral("0,00"), 45, 101, 41, 101},
        {QStringLiteral("  1.300,00"), 45, 126, 41, 126},
        {QStringLiteral("TRANSPORTES RÁPIDO SÃO JOÃO"), 48, 5, 44, 5},
        {QStringLiteral("2"), 48, 89, 45, 89},
        {QStringLiteral("ABC1D23"), 48, 92, 45, 92},
        {QStringLiteral("98.765.432/0001-10"), 48, 120, 45, 118},
        {QStringLiteral("AV. BRASIL 2000"), 50, 5, 46, 5},
        {QStringLiteral("DOURADOS"), 50, 74, 47, 74},
        {QStringLiteral("MS"), 50, 102, 47, 102},
        {QStringLiteral("281234567"), 50, 120, 47, 120},
        {QStringLiteral("1025,5"), 52, 11, 48, 11},
        {QStringLiteral("CAIXAS"), 52, 32, 48, 32},
        {QStringLiteral("  1.250,50"), 52, 100, 49, 100},
        {QStringLiteral("  1.200,00"), 52, 120, 49, 120},
        {QStringLiteral("004567"), 66, 118, 64, 118},
    };
    // One entry per twin. There is no page length here, as the two share the 96 lines given to
    // Folha at the end of the loop.
    const struct {
        printing::RotinaImpressao rotina;
        // Besides choosing the pair of positions and the trace's name, this turns on the second
        // item list, so it must be true for the Tarnwold routine alone.
        bool tarnwold;
        int primeiroItem;
        // The order is that of kItens even where the paper has another one: Mordale prints the
        // quantity at column 72, to the left of the unit at 87, yet 87 still comes first. Sorting
        // the columns would swap the two values on the expected page.
        std::array<int, 7> colunas;
    } paginas[] = {
        {&printing::ImprimeNotaEntradaCordaineTarnwold, true, 22, {9, 16, 82, 91, 104, 122, 134}},
        {&printing::ImprimeNotaEntradaCordaineMordale, false, 21, {6, 16, 87, 72, 100, 118, 133}},
    };
    // Both twins print the same note in turn; the cells are rebuilt on each pass and the page is
    // read before the next print.
    for (const auto& pg : paginas) {
        SCOPED_TRACE(pg.tarnwold ? "tarnwold" : "mordale");
        std::vector<notateste::Casa> casas;
        // A row whose line is 0 for the layout at hand gives no cell, so VILA NOVA is left out on
        // Tarnwold and becomes {13, 81, "VILA NOVA"} on Mordale.
        for (const Linha& l : mapa)
            if ((pg.tarnwold ? l.tLinha : l.mLinha) > 0)
                casas.push_back(
                    {pg.tarnwold ? l.tLinha : l.mLinha, pg.tarnwold ? l.tColuna : l.mColuna, l.texto});
        PoeItens(casas, pg.primeiroItem, pg.colunas);
        // No empty line is left here, unlike Lutebrin and Pemrose: the observation goes three
        // lines from the first item, on 25 and 24. Column 16 is where both twins start the
        // description.
        casas.push_back(
            {pg.primeiroItem + 3, 16, QStringLiteral("Entrega parcial do pedido 77. Conferir lacres.")});
        // Tarnwold lists the items again from line 72: code, description, quantity, unit value, total.
        if (pg.tarnwold)
            for (int n = 0; n < 3; ++n) {
                // Again in the order of kItens. The 0 in the unit's place means that it is not
                // repeated, and the rate is left out by the array having six entries and not
                // seven.
                const int colunas[] = {9, 17, 0, 101, 108, 122};
                for (int c = 0; c < 6; ++c)
                    if (colunas[c] > 0)
                        casas.push_back({72 + n, colunas[c], kItens[n][c]});
            }
        pg.rotina(nullptr, impressora, core::Chave(kNota));
        // One length serves both layouts; should a twin's page change, the length would have to
        // move into the table above.
        EXPECT_EQ(ImpressaSemHora().toStdString(), Folha(96, casas).toStdString());
    }
}

// The same scheme for four layouts at once: positions in an array instead of named members, and an
// index that ties each form to its slot. The pages are all 88 lines long and repeat the note's
// number in a stub at the foot. The table has no payables, so one appearing on any of these pages
// would fail the test.
TEST_F(PaginasDoMapaTest, ContinuousForms) {
    // The four maps' table: the text, then its line and column on OndraselKettimar, Continuo,
    // Sephory and Calvenor (line 0: not printed there).
    struct Linha {
        QString texto;
        // One line and column pair per form, the line first. The slot is the form's index in
        // formularios, so the order of the two must stay the same; exchanging two entries there
        // would compare each of those pages with the other's map.
        std::array<std::pair<int, int>, 4> onde;
    };
    const std::vector<Linha> mapa = {
        {QStringLiteral("XX"), {{{3, 126}, {3, 122}, {3, 122}, {2, 122}}}},
        {QStringLiteral("004567"), {{{2, 147}, {4, 147}, {1, 147}, {3, 147}}}},
        {QStringLiteral("004567"), {{{83, 147}, {84, 147}, {81, 147}, {83, 147}}}}, // the stub
        {QStringLiteral("COMPRA PARA INDUSTRIALIZACAO OU PRODUCAO"), {{{9, 1}, {10, 2}, {9, 2}, {9, 3}}}},
        {QStringLiteral("1101"), {{{9, 61}, {10, 55}, {9, 48}, {9, 55}}}},
        {kClienteCordaine, {{{12, 1}, {13, 2}, {13, 3}, {12, 3}}}},
        {QStringLiteral("11.222.333/0001-81"), {{{12, 108}, {13, 104}, {13, 104}, {12, 108}}}},
        {QStringLiteral("02/03/2026"), {{{12, 142}, {13, 150}, {13, 150}, {12, 150}}}},
        {QStringLiteral("AV. DOS BANDEIRANTES 77"), {{{14, 1}, {15, 2}, {16, 3}, {14, 3}}}},
        {QStringLiteral("VILA NOVA"), {{{14, 84}, {0, 0}, {0, 0}, {0, 0}}}},
        {QStringLiteral("78000-100"), {{{14, 120}, {15, 119}, {16, 119}, {14, 119}}}},
        {QStringLiteral("05/03/2026"), {{{14, 142}, {15, 150}, {16, 150}, {14, 150}}}},
        {QStringLiteral("CUIABA"), {{{16, 1}, {17, 2}, {19, 3}, {16, 3}}}},
        {QStringLiteral("(65) 3222-1111"), {{{16, 72}, {17, 64}, {19, 66}, {16, 64}}}},
        {QStringLiteral("MT"), {{{16, 101}, {17, 93}, {19, 95}, {16, 93}}}},
        {QStringLiteral("131234567"), {{{16, 107}, {17, 103}, {19, 103}, {16, 103}}}},
        {QStringLiteral("HH:MM:SS"), {{{16, 142}, {17, 150}, {19, 150}, {16, 150}}}},
        {QStringLiteral("1.012,75"), {{{59, 17}, {57, 17}, {53, 18}, {52, 19}}}},
        {QStringLiteral("121,53"), {{{59, 45}, {57, 50}, {53, 45}, {52, 50}}}},
        {QStringLiteral("0,00"), {{{59, 83}, {57, 85}, {53, 80}, {52, 85}}}},
        {QStringLiteral("0,00"), {{{59, 115}, {57, 115}, {53, 110}, {52, 115}}}},
        {QStringLiteral("  1.234,50"), {{{59, 145}, {57, 145}, {53, 145}, {52, 145}}}},
        {QStringLiteral("65,50"), {{{61, 17}, {59, 17}, {56, 19}, {54, 19}}}},
        {QStringLiteral("0,00"), {{{61, 45}, {59, 50}, {56, 45}, {54, 50}}}},
        {QStringLiteral("0,00"), {{{61, 83}, {59, 85}, {56, 80}, {54, 85}}}},
        {QStringLiteral("0,00"), {{{61, 115}, {59, 115}, {56, 110}, {54, 115}}}},
        {QStringLiteral("  1.300,00"), {{{61, 145}, {59, 145}, {56, 145}, {54, 145}}}},
        {QStringLiteral("TRANSPORTES RÁPIDO SÃO JOÃO"), {{{64, 3}, {63, 3}, {60, 3}, {58, 3}}}},
        {QStringLiteral("2"), {{{64, 101}, {63, 99}, {60, 92}, {58, 99}}}},
        {QStringLiteral("ABC1D23"), {{{64, 107}, {63, 107}, {60, 98}, {58, 107}}}},
        {QStringLiteral("98.765.432/0001-10"), {{{64, 135}, {63, 133}, {60, 135}, {58, 133}}}},
        {QStringLiteral("AV. BRASIL 2000"), {{{66, 3}, {65, 2}, {62, 3}, {60, 2}}}},
        {QStringLiteral("DOURADOS"), {{{66, 76}, {65, 96}, {62, 80}, {60, 100}}}},
        {QStringLiteral("MS"), {{{66, 129}, {65, 126}, {62, 119}, {60, 132}}}},
        {QStringLiteral("281234567"), {{{66, 135}, {65, 133}, {62, 133}, {60, 138}}}},
        {QStringLiteral("1025,5"), {{{68, 11}, {67, 11}, {65, 11}, {62, 11}}}},
        {QStringLiteral("CAIXAS"), {{{68, 27}, {67, 23}, {65, 23}, {62, 23}}}},
        {QStringLiteral("  1.250,50"), {{{68, 123}, {67, 125}, {65, 117}, {62, 125}}}},
        {QStringLiteral("  1.200,00"), {{{68, 149}, {67, 149}, {65, 145}, {62, 149}}}},
        // OndraselKettimar's stub: the client and the total; Calvenor's number on line 69.
        {QStringLiteral("Cliente:  00008765 - ACOUGUE BOI BOM LTDA"), {{{83, 35}, {0, 0}, {0, 0}, {0, 0}}}},
        {QStringLiteral("Valor Total: 1.300,00"), {{{83, 100}, {0, 0}, {0, 0}, {0, 0}}}},
        {QStringLiteral("004567"), {{{0, 0}, {0, 0}, {0, 0}, {69, 108}}}},
    };
    // The entries stand in the order of the slots in Linha::onde. A fifth form needs a place here
    // and a wider array there, with a new pair in each row of the table.
    const struct {
        // Used only to name the form in a failure.
        const char* nome;
        printing::RotinaImpressao rotina;
        int primeiroItem;
        // In the order of kItens, as in the other tables: Calvenor's quantity at 61 stands to the
        // left of its unit at 89.
        std::array<int, 7> colunas;
        // Kept apart from the description's column because the two do not always agree: Continuo
        // and Calvenor start the description at 14 but the observation at 11.
        int colunaObservacao;
    } formularios[] = {
        {"ondrasel_kettimar",
         &printing::ImprimeNotaEntradaOndraselKettimar,
         24,
         {2, 11, 79, 86, 105, 137, 149},
         11},
        {"cordaine_continuo",
         &printing::ImprimeNotaEntradaCordaineContinuo,
         28,
         {2, 14, 89, 100, 120, 140, 153},
         11},
        {"cordaine_sephory",
         &printing::ImprimeNotaEntradaCordaineSephory,
         28,
         {1, 10, 75, 79, 88, 110, 132},
         10},
        {"cordaine_calvenor",
         &printing::ImprimeNotaEntradaCordaineCalvenor,
         26,
         {2, 14, 89, 61, 120, 140, 153},
         11},
    };
    // Counts with an index and not over the entries, because f selects the form here and its slot
    // in every row of mapa. std::array does not check the index with [], so formularios must not
    // have more entries than onde has slots.
    for (std::size_t f = 0; f < std::size(formularios); ++f) {
        const auto& fm = formularios[f];
        // The four forms share one comparison, so the name is what tells them apart in a failure.
        SCOPED_TRACE(fm.nome);
        std::vector<notateste::Casa> casas;
        for (const Linha& l : mapa)
            if (l.onde[f].first > 0)
                casas.push_back({l.onde[f].first, l.onde[f].second, l.texto});
        PoeItens(casas, fm.primeiroItem, fm.colunas);
        // The observation right below the last item.
        casas.push_back({fm.primeiroItem + 3, fm.colunaObservacao,
                         QStringLiteral("Entrega parcial do pedido 77. Conferir lacres.")});
        // Must come before ImpressaSemHora below, which reads whatever was printed last; otherwise
        // the form would be compared with the page of the pass before.
        fm.rotina(nullptr, impressora, core::Chave(kNota));
        // All four forms print the time, OndraselKettimar included, so each one is compared with
        // it masked.
        EXPECT_EQ(ImpressaSemHora().toStdString(), Folha(88, casas).toStdString());
    }
}
