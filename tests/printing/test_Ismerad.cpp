// The Ismerad layout on an invoice of its own: the page against its golden text, the item limit,
// the carrier defaults, the payables' running line, the set-up dialog once per printer object,
// the printed mark in its own unit of work, and a demo invoice's page as PDF.

#include "PaginaInteira.h"
#include "PaginasPdf.h"
#include "printing/ExportacoesImpressao.h"
#include "printing/U_ImprimeNotaEntradaIsmerad.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/UnitOfWork.h"
#include "support/DemoFixture.h"
#include "support/PdfText.h"
#include "support/ScriptedDbTest.h"
#include "support/TestOutput.h"

#include <gtest/gtest.h>

using pageprinter::TRDprint;

namespace {

// Key of the one invoice the seed inserts. The seed writes the number out again in its SQL, in the
// invoice, its items and its payables, so the two have to change together.
constexpr int kNota = 910001;

// The macro has to be a string literal, because the compiler joins it to the path that follows.
// The golden page is therefore read from, and rewritten in, the source tree and not the build
// directory.
QString Golden(const QString& nome) {
    return QStringLiteral(XELPA_SOURCE_DIR "/tests/data/printing/") + nome;
}

// Each test gets a new object of this class, and with it a printer with no deliveries. Tests
// change the seeded invoice with SQL, print it through Imprime, then check the page lines, the
// mark in uso_interno and the printer's delivery count.
class IsmeradTest : public testsupport::ScriptedDbTest {
protected:
    // Several tests update, delete or read rows with no WHERE on the invoice key, so the fixture's
    // invoice has to be the only one in the tables they touch.
    IsmeradTest() { UseOwnDatabase(); }

    void SetUp() override {
        ScriptedDbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function. Without this check the
        // seed would still run.
        if (IsSkipped())
            return;
        // The rows cover the layout's special cases: an item with zero quantity and price, one
        // with details longer than its column, one with NULL and one with empty details, a payable
        // of species ADT beside two of TIT, and an observation with a line break and extra blanks.
        const QString seed = QStringLiteral(R"(
INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social) VALUES (91, 'EMPRESA TESTE');
INSERT INTO xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, frete)
VALUES (91001, 'COMPRA PARA INDUSTRIALIZACAO', 0);
INSERT INTO xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, rg_inscricao, tipo_entidade,
  endereco, numero, bairro, cep, cidade, uf, fone)
VALUES (91001, 4321, 'FRIGORIFICO FORNECEDOR LTDA', '12.345.678/0001-95', '283456789', 'J',
  'RUA DAS PALMEIRAS', '150', 'CENTRO', '79000-000', 'CAMPO GRANDE', 'MS', '(67) 3333-4444');
INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, id_entidade)
VALUES (91001, 'FRIGORIFICO FORNECEDOR LTDA', '12345678000195', 91001);
INSERT INTO xelpa_ven.transportadora (sequencial_transportadora, razao_social, cgc, inscricao_estadual,
  endereco, numero, bairro, cidade, uf, placa_veiculo)
VALUES (91001, 'TRANSPORTES RAPIDO LTDA', '98765432000110', '281234567', 'AV. BRASIL', '2000', 'JARDIM',
  'DOURADOS', 'MS', 'ABC1D23');
INSERT INTO xelpa_mat.natureza_operacao (codigo_natureza_operacao, nome)
VALUES (1101, 'COMPRA PARA INDUSTRIALIZACAO OU PRODUCAO RURAL DO ESTABELECIMENTO');
INSERT INTO xelpa_mat.material (codigo_material, nome) VALUES
  (91001, 'SAL GROSSO'), (91002, 'EMBALAGEM VACUO'), (91003, 'CAIXA PAPELAO'), (91004, 'ZZ ITEM DE TESTE');
INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, nota_entrada,
  serie, especie, data_emissao, data_entrada, sequencial_categoria_entrada, total_produtos, valor_total, frete,
  descontos, despesas_acessorias, observacoes, base_icms, valor_icms, valor_ipi, sequencial_transportadora,
  especie_volumes, peso_bruto, peso_liquido)
VALUES (910001, 91, 91001, 4567, '1', 'NFE', '2026-03-02', '2026-03-05 14:30', 91001, 1234.50, 1300.00, 65.50,
  0, 0, 'Entrega parcial do pedido 77.' || chr(10) || '  Conferir lacres.', 1012.75, 121.53, 0, 91001,
  'CAIXAS', 1250.5, 1200);
INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,
  unidade_entrada, quantidade_und, valor_unitario_item, valor_total, icms, codigo_natureza_operacao, detalhes)
VALUES (91000001, 910001, 91001, 'SC', 25, 20.5, 512.50, 12, 1101, NULL),
       (91000002, 910001, 91002, 'UN', 1000.5, 0.5, 500.25, 12, 1101, 'EMBALAGEM A VACUO 30X40 COM IMPRESSAO EM DUAS CORES'),
       (91000003, 910001, 91003, 'CX', 0, 0, 221.75, 0, 1101, '');
INSERT INTO xelpa_fin.especie_titulo (sequencial_especie_titulo, codigo_especie, descricao)
VALUES (91001, 'TIT', 'TITULO'), (91002, 'ADT', 'ADIANTAMENTO');
INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, sequencial_especie_titulo, numero_titulo,
  sequencial_nota_entrada, data_vencimento, valor)
VALUES (91001, 91001, '4567/1', 910001, '2026-04-01', 650.00),
       (91002, 91001, '4567/2', 910001, '2026-05-01', 650.00),
       (91003, 91002, 'ADT9', 910001, '2026-03-01', 10)
)");
        // Statements are cut at a semicolon followed by a line break, so no text value may hold
        // that pair. The last statement ends without a semicolon, which keeps an empty command
        // from reaching Sql.
        for (const QString& comando : seed.split(QStringLiteral(";\n")))
            Sql(comando);
        // In memory the printed document stays readable through UltimoDocumento, which the checks
        // on lines, fonts and page count use.
        impressora.Destino = TRDprint::Saida::Memoria;
        impressora.Tag = 1; // the set-up dialog has its own test
    }

    // Prints through the layout; the page's lines (1-based: linhas[0] is empty).
    QStringList Imprime(double nota = kNota) {
        // The layout runs without a register form, hence the nullptr. When it refuses the invoice,
        // EAbort leaves from here and Linhas is not reached, so tests of a refusal can wrap this
        // call in EXPECT_THROW.
        printing::ImprimeNotaEntradaIsmerad(nullptr, impressora, core::Chave(qint64(nota)));
        return Linhas();
    }
    // Needs at least one delivered print, since UltimoDocumento is dereferenced and is null before
    // the first.
    QStringList Linhas() const {
        const QString texto = QString::fromUtf8(pageprinter::PaginasTexto(*impressora.UltimoDocumento()));
        return QStringList{QString()} + texto.split(u'\n');
    }
    // An invoice not yet printed has NULL here, which the tests read as an empty string; a printed
    // one has "I".
    QString Marca() {
        return Scalar(QStringLiteral(
                          "SELECT uso_interno FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
                          .arg(kNota));
    }
    // Adds items of material 91004, whose name begins with ZZ. Items print by material name, so
    // the added ones come after the three seeded ones and leave their lines where they were.
    void Itens(int quantos) {
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, "
                "codigo_material, unidade_entrada, quantidade_und, valor_unitario_item, valor_total, icms) "
                "SELECT %3 + g, %1, 91004, 'UN', 1, 1, 1, 0 FROM generate_series(1, %2) g")
                .arg(kNota)
                .arg(quantos)
                .arg(92000000 + extras));
        // The next call goes on from the last key used: Itens(8) and then Itens(1) insert 92000001
        // to 92000008 and then 92000009. Without this the second call would repeat 92000001.
        extras += quantos;
    }
    // The argument goes into the statement as an SQL expression, which lets a test pass NULL or
    // repeat('x', 241). A plain text would have to bring its own quotes.
    void Observacoes(const QString& sql) {
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.nota_entrada SET observacoes = %1 WHERE sequencial_nota_entrada = %2")
                .arg(sql)
                .arg(kNota));
    }

    TRDprint impressora;
    // Counts the items added since the test began. Deleting them does not set it back, so keys are
    // not used twice within a test.
    int extras = 0;
};

} // namespace

TEST_F(IsmeradTest, ThePageMatchesItsGoldenTextAndTheInvoiceIsMarked) {
    const QStringList linhas = Imprime();
    notateste::EsperaTextosDentroDaPagina(*impressora.UltimoDocumento());
    const QByteArray pagina = pageprinter::PaginasTexto(*impressora.UltimoDocumento());
    QFile golden(Golden(QStringLiteral("ismerad.txt")));
    // With this variable set, the current page replaces the golden file and is then compared with
    // itself, so the text comparison passes in such a run. The change shows only as a difference
    // in the source tree.
    if (qEnvironmentVariableIsSet("XELPA_GRAVA_GOLDEN")) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(pagina);
        // The same QFile is opened again just below, and open fails on a file that is still open;
        // closing also flushes the written page.
        golden.close();
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(pagina, golden.readAll());
    EXPECT_EQ(impressora.UltimoDocumento()->paginas.size(), 1u);
    EXPECT_EQ(Marca(), QStringLiteral("I"));
    // The expanded invoice number and the condensed plate keep their attributes for the printer.
    bool numero = false, placa = false;
    // The golden text holds characters only, so a lost font attribute would not show there. Both
    // texts are compared for exactly one attribute, and 4567 has to appear padded to six digits.
    for (const auto& t : impressora.UltimoDocumento()->paginas[0].textos) {
        numero |= t.texto == QStringLiteral("004567") && t.fontes == pageprinter::expandido;
        placa |= t.texto == QStringLiteral("ABC1D23") && t.fontes == pageprinter::comp12;
    }
    EXPECT_TRUE(numero && placa);
}

// Items and observation pieces share 13 lines. Ten items and three pieces make 13 and print;
// eleven and three make 14 and are refused, as are 14 items with no observation.
TEST_F(IsmeradTest, ItemLimitCountsItemsAndObservationPieces) {
    struct Caso {
        int itensExtras;     // besides the invoice's three
        QString observacoes; // SQL
        bool imprime;
    };
    const Caso casos[] = {
        {10, QStringLiteral("NULL"), true},             // 13 items
        {11, QStringLiteral("NULL"), false},            // 14 items
        {7, QStringLiteral("repeat('x', 241)"), true},  // 10 items + 3 pieces
        {8, QStringLiteral("repeat('x', 241)"), false}, // 11 items + 3 pieces
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.itensExtras);
        // Takes away the items of the case before and keeps the three seeded ones, whose keys
        // start at 91000001. Added keys begin at 92000001, so the comparison reaches all of them.
        Sql(QStringLiteral("DELETE FROM xelpa_mat.item_entrada WHERE sequencial_item_entrada > 92000000"));
        // Clears the mark of an earlier case that printed; otherwise the refusal after it would
        // find "I" and fail.
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET uso_interno = NULL"));
        Itens(c.itensExtras);
        Observacoes(c.observacoes);
        // The printer object is shared by the cases, so a refusal is checked against the count
        // before it and not against zero.
        const int antes = impressora.Entregues();
        if (c.imprime) {
            const QStringList linhas = Imprime();
            EXPECT_EQ(Marca(), QStringLiteral("I"));
            if (c.itensExtras == 7) {
                // Items on lines 22 to 31, the observation in three lines of 80 after them.
                EXPECT_TRUE(linhas[31].startsWith(QStringLiteral("92000007")) ||
                            linhas[31].contains(QStringLiteral("ZZ ITEM")));
                EXPECT_EQ(linhas[32], QString(8, u' ') + QString(80, u'x'));
                EXPECT_EQ(linhas[34], QString(8, u' ') + QString(80, u'x'));
                EXPECT_EQ(linhas[35], QString());
            }
        } else {
            // The message has to be expected before the call, because the layout shows it while it
            // runs and only then leaves with EAbort.
            dialogs.Expect(QStringLiteral("A nota possui mais itens que o permitido!"));
            EXPECT_THROW(printing::ImprimeNotaEntradaIsmerad(nullptr, impressora, core::Chave(kNota)),
                         core::EAbort);
            EXPECT_TRUE(Marca().isEmpty());
            EXPECT_EQ(impressora.Entregues(), antes); // nothing reached the printer
            EXPECT_FALSE(impressora.Aberto());        // and nothing stays open for the next print
        }
    }
}

// Both sources of a plate are emptied, the carrier and the invoice's own field. The plate column
// then shows DVS, and the tax id column keeps only the punctuation of an 11-digit number.
TEST_F(IsmeradTest, WithoutCarrierPrintsTheDefaults) {
    Sql(QStringLiteral(
        "UPDATE xelpa_mat.nota_entrada SET sequencial_transportadora = NULL, placa_veiculo = NULL"));
    const QStringList linhas = Imprime();
    EXPECT_EQ(linhas[46].mid(1, 7), QStringLiteral("O Mesmo"));
    EXPECT_EQ(linhas[46].mid(72, 1), QStringLiteral("2"));
    EXPECT_EQ(linhas[46].mid(78, 3), QStringLiteral("DVS"));
    EXPECT_EQ(linhas[46].mid(104), QStringLiteral("..-"));

    // With a plate on the invoice and still no carrier, the invoice's plate takes the place of
    // DVS. The invoice is already marked by the print above, and printing it again is allowed.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET placa_veiculo = 'XYZ9A87'"));
    EXPECT_EQ(Imprime()[46].mid(78, 7), QStringLiteral("XYZ9A87"));
    // A person's tax id of 11 digits.
    Sql(QStringLiteral(
        "UPDATE xelpa_ven.entidade SET cpf_cnpj = '123.456.789-09' WHERE id_entidade = 91001"));
    // The 14 characters are the whole formatted number of a person, in the column where the seeded
    // company number takes 18.
    EXPECT_EQ(Imprime()[12].mid(95, 14), QStringLiteral("123.456.789-09"));
}

// The pages as they reach the paper, before and after a change of the layout's code: the fixture's
// invoice, then payables that take item lines with items up to the limit.
TEST_F(IsmeradTest, ThePrintedPagesKeepEveryWordInPlace) {
    Imprime();
    // UltimoDocumento gives the latest print only, so this comparison has to come before the next
    // Imprime.
    notateste::ComparaPdf(*impressora.UltimoDocumento(), QStringLiteral("ismerad"));
    // With the two seeded payables of species TIT this makes 16. Numbers padded to the form T00001
    // and values of 100,00 keep each entry at 26 characters, as wide as the seeded ones.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, sequencial_especie_titulo, "
            "numero_titulo, sequencial_nota_entrada, data_vencimento, valor) "
            "SELECT 91100 + g, 91001, 'T' || lpad(g::text, 5, '0'), %1, date '2026-05-01' + g, 100 "
            "FROM generate_series(1, 14) g")
            .arg(kNota));
    Itens(7);
    Imprime();
    notateste::ComparaPdf(*impressora.UltimoDocumento(), QStringLiteral("ismerad_titulos"));
}

TEST_F(IsmeradTest, PayablesRunInOneLineAndWrapAtColumn146) {
    // The numbers go on from the seeded ones: g = 1 gives 4567/3, due 30 days after 01/05/2026,
    // which is 31/05/2026. A value of 1.234,50 makes these entries 28 characters wide, so the line
    // mixes two widths.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, sequencial_especie_titulo, "
            "numero_titulo, sequencial_nota_entrada, data_vencimento, valor) "
            "SELECT 91100 + g, 91001, '4567/' || (g + 2), %1, date '2026-05-01' + g * 30, 1234.5 "
            "FROM generate_series(1, 4) g")
            .arg(kNota));
    const QStringList linhas = Imprime();
    // "4567/1  01/04/2026  650,00": 26 characters and nine blanks: 35 columns a payable; the fifth
    // would end at column 140 + 28 > 146 and starts line 19.
    EXPECT_EQ(linhas[18], QStringLiteral("4567/1  01/04/2026  650,00") + QString(9, u' ') +
                              QStringLiteral("4567/2  01/05/2026  650,00") + QString(9, u' ') +
                              QStringLiteral("4567/3  31/05/2026  1.234,50") + QString(9, u' ') +
                              QStringLiteral("4567/4  30/06/2026  1.234,50"));
    EXPECT_EQ(linhas[19], QStringLiteral("4567/5  30/07/2026  1.234,50") + QString(9, u' ') +
                              QStringLiteral("4567/6  29/08/2026  1.234,50"));
    EXPECT_TRUE(linhas[22].startsWith(QStringLiteral("91003"))); // the items by material name
}

TEST_F(IsmeradTest, PayablesBeyondTheHeaderTakeItemLinesInsteadOfOverprintingThem) {
    // 20 payables: five lines from line 18 (four a line), the last on line 22.
    Sql(QStringLiteral("DELETE FROM xelpa_fin.titulo_pagar"));
    Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, sequencial_especie_titulo, "
            "numero_titulo, sequencial_nota_entrada, data_vencimento, valor) "
            "SELECT 91100 + g, 91001, 'T' || lpad(g::text, 5, '0'), %1, date '2026-05-01' + g, 100 "
            "FROM generate_series(1, 20) g")
            .arg(kNota));
    const QStringList linhas = Imprime();
    EXPECT_TRUE(linhas[22].startsWith(QStringLiteral("T00017")));
    EXPECT_TRUE(linhas[23].startsWith(QStringLiteral("91003"))); // items after the payables
    // One item line was taken: with the observation's line, eight more items reach the limit.
    Itens(8);
    // One of the 13 lines went to the payables, so 12 are left. Three seeded items, eight added
    // ones and one observation line make exactly 12; a refusal here would throw and fail the test.
    Imprime();
    // The print above marked the invoice. Clearing the mark lets the last check show that the
    // refused print did not set it.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET uso_interno = NULL"));
    Itens(1);
    dialogs.Expect(QStringLiteral("A nota possui mais itens que o permitido!"));
    EXPECT_THROW(Imprime(), core::EAbort);
    EXPECT_TRUE(Marca().isEmpty());
}

TEST_F(IsmeradTest, ThePageIsItsPageMap) {
    // Worked out by hand from the page map and the fixture's rows.
    Imprime();
    const QString esperada =
        notateste::Folha(66, {
                                 {4, 111, QStringLiteral("XX")},
                                 {4, 128, QStringLiteral("004567")},
                                 {9, 1, QStringLiteral("COMPRA PARA INDUSTRIALIZACAO OU PRODUCAO")},
                                 {9, 52, QStringLiteral("1101")},
                                 {12, 1, QStringLiteral(" 00004321 - FRIGORIFICO FORNECEDOR LTDA")},
                                 {12, 96, QStringLiteral("12.345.678/0001-95")},
                                 {12, 138, QStringLiteral("02/03/2026")},
                                 {14, 1, QStringLiteral("RUA DAS PALMEIRAS 150")},
                                 {14, 83, QStringLiteral("CENTRO")},
                                 {14, 111, QStringLiteral("79000-000")},
                                 {14, 138, QStringLiteral("05/03/2026")},
                                 {16, 1, QStringLiteral("CAMPO GRANDE")},
                                 {16, 68, QStringLiteral("(67) 3333-4444")},
                                 {16, 89, QStringLiteral("MS")},
                                 {21, 96, QStringLiteral("283456789")},
                                 // The payables of species TIT in one running line, nine blanks between two.
                                 {18, 1, QStringLiteral("4567/1  01/04/2026  650,00")},
                                 {18, 36, QStringLiteral("4567/2  01/05/2026  650,00")},
                                 {22, 1, QStringLiteral("91003")},
                                 {22, 9, QStringLiteral("CAIXA PAPELAO")},
                                 {22, 93, QStringLiteral("CX")},
                                 {22, 127, QStringLiteral("    221,75")},
                                 {23, 1, QStringLiteral("91002")},
                                 {23, 9, QStringLiteral("EMBALAGEM A VACUO 30X40 COM IMPRESSAO EM")},
                                 {23, 93, QStringLiteral("UN")},
                                 {23, 97, QStringLiteral("1000,5")},
                                 {23, 108, QStringLiteral("      0,50")},
                                 {23, 127, QStringLiteral("    500,25")},
                                 {23, 145, QStringLiteral("12,0")},
                                 {24, 1, QStringLiteral("91001")},
                                 {24, 9, QStringLiteral("SAL GROSSO")},
                                 {24, 93, QStringLiteral("SC")},
                                 {24, 97, QStringLiteral("025")},
                                 {24, 108, QStringLiteral("     20,50")},
                                 {24, 127, QStringLiteral("    512,50")},
                                 {24, 145, QStringLiteral("12,0")},
                                 {25, 9, QStringLiteral("Entrega parcial do pedido 77. Conferir lacres.")},
                                 {41, 19, QStringLiteral("1.012,75")},
                                 {41, 50, QStringLiteral("121,53")},
                                 {41, 85, QStringLiteral("0,00")},
                                 {41, 115, QStringLiteral("0,00")},
                                 {41, 140, QStringLiteral("  1.234,50")},
                                 {43, 19, QStringLiteral("65,50")},
                                 {43, 50, QStringLiteral("0,00")},
                                 {43, 85, QStringLiteral("0,00")},
                                 {43, 115, QStringLiteral("0,00")},
                                 {43, 140, QStringLiteral("  1.300,00")},
                                 {46, 2, QStringLiteral("TRANSPORTES RAPIDO LTDA")},
                                 {46, 73, QStringLiteral("2")},
                                 {46, 79, QStringLiteral("ABC1D23")},
                                 {46, 105, QStringLiteral("98.765.432/0001-10")},
                                 {48, 2, QStringLiteral("AV. BRASIL 2000")},
                                 {48, 70, QStringLiteral("DOURADOS")},
                                 {48, 97, QStringLiteral("MS")},
                                 {48, 105, QStringLiteral("281234567")},
                                 {50, 11, QStringLiteral("1025,5")},
                                 {50, 20, QStringLiteral("CAIXAS")},
                                 {50, 105, QStringLiteral("  1.250,50")},
                                 {50, 138, QStringLiteral("  1.200,00")},
                             });
    notateste::EsperaPagina(*impressora.UltimoDocumento(), esperada);
}

TEST_F(IsmeradTest, SetupDialogOncePerPrinterObject) {
    // Undoes the value given in SetUp: 0 makes the layout ask for the printer set-up, and 1 means
    // it was already accepted on this object.
    impressora.Tag = 0;
    // Cancelled: nothing is delivered or marked, and the next print asks again.
    modals.Drive(QStringLiteral("RDprintSetup"), [](QDialog& d) { d.reject(); });
    // Cancelling ends the print with EAbort before delivery. Tag has to stay 0, or the next print
    // would go ahead without a set-up anyone accepted.
    EXPECT_THROW(Imprime(), core::EAbort);
    EXPECT_EQ(impressora.Entregues(), 0);
    EXPECT_FALSE(impressora.Aberto());
    EXPECT_TRUE(Marca().isEmpty());
    EXPECT_EQ(impressora.Tag, 0);

    modals.Drive(QStringLiteral("RDprintSetup"), [](QDialog& d) { d.accept(); });
    Imprime();
    EXPECT_EQ(impressora.Tag, 1);
    EXPECT_EQ(Marca(), QStringLiteral("I"));
    Imprime(); // a second print through the same object: no dialog (the strict modals would fail)
    // The cancelled attempt does not count: only the accepted print and the repeated one were
    // delivered.
    EXPECT_EQ(impressora.Entregues(), 2);
}

TEST_F(IsmeradTest, AKeyWithoutHeaderRowPrintsAndMarksNothing) {
    // Called directly and not through Imprime, because nothing is delivered and Linhas would
    // dereference a null document. A key that finds no row ends quietly, without message or
    // exception.
    printing::ImprimeNotaEntradaIsmerad(nullptr, impressora, core::Chave(999999));
    EXPECT_EQ(impressora.UltimoDocumento(), nullptr);
    EXPECT_FALSE(impressora.Aberto());
    // An invoice without category is no header row either.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET sequencial_categoria_entrada = NULL"));
    printing::ImprimeNotaEntradaIsmerad(nullptr, impressora, core::Chave(kNota));
    // No print was delivered by this object before, so zero covers both calls: the unknown key and
    // the invoice without category.
    EXPECT_EQ(impressora.Entregues(), 0);
    EXPECT_TRUE(Marca().isEmpty());
}

TEST_F(IsmeradTest, TheMarkNeverCommitsTheCallersPendingWork) {
    {
        // Stands for a caller with a change of its own still open while the layout prints and
        // marks the invoice.
        db::UnitOfWork chamador;
        xelpa::ExecutaSql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET observacoes = 'pendente'"));
        Imprime();
        chamador.Rollback();
    }
    // If the mark had committed the surrounding work, the rollback would come too late and the
    // text would read 'pendente'. The seeded text, line break included, shows that the caller's
    // change was undone.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT observacoes FROM xelpa_mat.nota_entrada")),
              QStringLiteral("Entrega parcial do pedido 77.\n  Conferir lacres."));
    // On its own the mark is committed.
    Imprime();
    EXPECT_EQ(Marca(), QStringLiteral("I"));
}

TEST_F(IsmeradTest, TheExportPrintsThroughTheTable) {
    // The layout is found by its export name and gets the printer as a pointer. The result has to
    // match a direct call: one delivery and the mark.
    printing::ExecutaExportacao(QStringLiteral("ex_ImpressaoNotaEntradaIsmerad"), nullptr, &impressora,
                                core::Chave(kNota));
    EXPECT_EQ(impressora.Entregues(), 1);
    EXPECT_EQ(Marca(), QStringLiteral("I"));
}

namespace {
// Works on the demo data, without the seed and without the printer of the class above, so the test
// creates its own.
class IsmeradDemoTest : public registro::DemoTest {};
} // namespace

TEST_F(IsmeradDemoTest, ADemoInvoicesPageAsPdf) {
    // The joins leave out invoices without supplier or category; one without category has no
    // header row and would print nothing. At most ten items leave three of the 13 lines for the
    // observation.
    const int nota =
        Scalar(QStringLiteral("SELECT min(n.sequencial_nota_entrada) FROM xelpa_mat.nota_entrada n "
                              "JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = n.codigo_fornecedor "
                              "JOIN xelpa_mat.categoria_nota_entrada c ON c.sequencial_categoria_entrada = "
                              "n.sequencial_categoria_entrada "
                              "WHERE (SELECT count(*) FROM xelpa_mat.item_entrada i WHERE "
                              "i.sequencial_nota_entrada = n.sequencial_nota_entrada) BETWEEN 1 AND 10"))
            .toInt();
    // When no invoice fits, min gives NULL and toInt turns it into 0, so the test stops here and
    // does not print with an invalid key.
    ASSERT_GT(nota, 0);
    // The format gives six digits with no leading blank, the form in which the layout prints the
    // number: 4567 becomes 004567.
    const QString numero =
        Scalar(QStringLiteral("SELECT to_char(nota_entrada, 'FM000000') FROM xelpa_mat.nota_entrada "
                              "WHERE sequencial_nota_entrada = %1")
                   .arg(nota));
    TRDprint impressora;
    impressora.Destino = TRDprint::Saida::Pdf;
    impressora.Arquivo =
        testsupport::TestOutputPath(QStringLiteral("printing"), QStringLiteral("ismerad_demo.pdf"));
    impressora.Tag = 1;
    // Removes the PDF of an earlier run, so that a print that writes nothing cannot pass on the
    // old file.
    QFile::remove(impressora.Arquivo);
    printing::ImprimeNotaEntradaIsmerad(nullptr, impressora, core::Chave(nota));
    const auto paginas = testsupport::ReadPdf(impressora.Arquivo);
    ASSERT_EQ(paginas.size(), 1u);
    // The sizes are in points, 72 to the inch: 576 by 792 is 8 by 11 inches, which gives the
    // page's 66 lines six to the inch.
    EXPECT_NEAR(paginas[0].size.width(), 576, 1);
    EXPECT_NEAR(paginas[0].size.height(), 792, 1);
    EXPECT_TRUE(paginas[0].find(numero)) << paginas[0].text().toStdString();
    EXPECT_TRUE(paginas[0].find(QStringLiteral("XX")));
}
