// The products-and-services layout Pollenar: the paging of its two areas for every mix of goods and
// services, the page against its golden text, carried totals, and the mark only after the document
// was delivered (a failure discards the pages and leaves the invoice unmarked).

#include "PaginaInteira.h"
#include "PaginasPdf.h"
#include "printing/ExportacoesImpressao.h"
#include "printing/ImprimeNotaEntradaPollenar.h"

#include "support/ScriptedDbTest.h"

#include <gtest/gtest.h>

using pageprinter::TRDprint;
using printing::PassoPollenar;

namespace {

// The fixture's SQL writes this key as the literal 930001 in the invoice and its rows, so changing
// it here means changing the seed too.
constexpr int kNota = 930001;

// Runs the paging on its own, with no database or printer: 41 goods counts by 41 service counts by
// two values, 3362 mixes. The steps it returns are replayed with counters, so a lost item, a
// repeated one or an overfull area shows up in the mix named by the trace.
TEST(PaginacaoPollenar, EndsForEveryMixAndPrintsEachItemOnceWithinTheAreas) {
    // The value decides whether a total is carried over a break: with 0 there is nothing to bring
    // forward, so the next page has its full goods area, while with 1 a line of it is used up.
    for (const int valor : {0, 1}) {
        for (int np = 0; np <= 40; ++np) {
            for (int ns = 0; ns <= 40; ++ns) {
                SCOPED_TRACE(QStringLiteral("%1 goods, %2 services, value %3")
                                 .arg(np)
                                 .arg(ns)
                                 .arg(valor)
                                 .toStdString());
                // The paging gets one value per item, so each vector's length is the item count
                // and its content feeds the carried total.
                const auto passos =
                    printing::PaginacaoPollenar(std::vector<core::Decimal>(np, core::Decimal(valor)),
                                                std::vector<core::Decimal>(ns, core::Decimal(valor)));
                // The first two counters run over the whole document and prove that each item is
                // printed once; the other two start again at each break and prove the area limits.
                int produtos = 0, servicos = 0, naPaginaP = 0, naPaginaS = 0;
                for (size_t i = 0; i < passos.size(); ++i) {
                    switch (passos[i]) {
                    case PassoPollenar::Produto:
                        ++produtos;
                        ++naPaginaP;
                        break;
                    case PassoPollenar::Servico:
                        ++servicos;
                        ++naPaginaS;
                        break;
                    case PassoPollenar::Quebra:
                        // A break must be followed by another step, so it can't be the last one.
                        // The assertion ends the whole sweep at the first bad mix.
                        ASSERT_LT(i + 1, passos.size()); // never an empty last page
                        // A brought-forward line takes a goods line.
                        naPaginaP = valor > 0 && produtos > 0 ? 1 : 0;
                        naPaginaS = 0;
                        break;
                    }
                    ASSERT_LE(naPaginaP, 10);
                    ASSERT_LE(naPaginaS, 13);
                }
                ASSERT_EQ(produtos, np);
                ASSERT_EQ(servicos, ns);
            }
        }
    }
}

// Seeds one invoice with two goods and one service, prints it through an in-memory printer and
// reads back both the pages and the mark on the invoice row. Tests grow the invoice with Itens
// before they print.
class PollenarTest : public testsupport::ScriptedDbTest {
protected:
    // Called in the constructor because GoogleTest runs it before SetUp, so the choice is already
    // made when the base class sets itself up.
    PollenarTest() { UseOwnDatabase(); }

    void SetUp() override {
        ScriptedDbTest::SetUp();
        // A skip in the base SetUp returns from that function alone; without this check the seed
        // would still run.
        if (IsSkipped())
            return;
        // The amounts agree with each other: goods 120 + 60 = 180, plus the service's 800, make
        // 980. Material types P and M print as goods and S as a service. The two ZZ materials have
        // no items yet, and their names sort them after the seeded ones, so added items land at
        // the end of their area.
        const QString seed = QStringLiteral(R"(
INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social) VALUES (93, 'EMPRESA SERVICOS');
INSERT INTO xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, frete)
VALUES (93001, 'COMPRA E SERVICOS', 0);
INSERT INTO xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, rg_inscricao, tipo_entidade,
  endereco, numero, bairro, cep, cidade, uf, fone)
VALUES (93001, 5678, 'MANUTENCAO INDUSTRIAL LTDA', '22.333.444/0001-55', '284445556', 'J',
  'RUA DO COMERCIO', '45', 'CENTRO', '79002-000', 'CAMPO GRANDE', 'MS', '(67) 3321-0000');
INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, id_entidade)
VALUES (93001, 'MANUTENCAO INDUSTRIAL LTDA', '22333444000155', 93001);
INSERT INTO xelpa_mat.natureza_operacao (codigo_natureza_operacao, nome)
VALUES (1933, 'AQUISICAO DE SERVICO TRIBUTADO PELO ISSQN');
INSERT INTO xelpa_mat.material (codigo_material, nome, tipo_material) VALUES
  (93001, 'ROLAMENTO 6205', 'P'), (93002, 'GRAXA INDUSTRIAL', 'M'), (93003, 'MAO DE OBRA MECANICA', 'S'),
  (93004, 'ZZ PECA', 'P'), (93005, 'ZZ SERVICO', 'S');
INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, nota_entrada,
  serie, especie, data_emissao, data_entrada, sequencial_categoria_entrada, total_produtos, valor_total, frete,
  descontos, despesas_acessorias, observacoes, especie_volumes, peso_bruto, peso_liquido)
VALUES (930001, 93, 93001, 8812, '1', 'NF', '2026-04-01', '2026-04-02', 93001, 180.00, 980.00, 0, 0, 0,
  'Ordem de servico 554.' || chr(10) || 'Garantia de 90 dias.', 'VOLUMES', 12, 11);
INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,
  unidade_entrada, quantidade_und, valor_unitario_item, valor_total, icms, codigo_natureza_operacao,
  codigo_situacao_tributaria, detalhes)
VALUES (93000001, 930001, 93001, 'UN', 4, 30, 120.00, 12, 1933, '000', NULL),
       (93000002, 930001, 93002, 'KG', 2, 30, 60.00, 0, 1933, '040', 'GRAXA DE LITIO EP2'),
       (93000003, 930001, 93003, 'HR', 10, 80, 800.00, 0, 1933, '090', 'NAO PRINTA O DETALHE');
INSERT INTO xelpa_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada,
  codigo_tipo_imposto, imposto_creditado)
VALUES (93001, 930001, 11, 40.00), (93002, 930001, 11, NULL), (93003, 930001, 1, 7.2)
)");
        // The split needs a semicolon at the end of a line after each statement but the last. One
        // after the last would leave an empty command, and one at a line end inside a text value
        // would cut its statement in two.
        for (const QString& comando : seed.split(QStringLiteral(";\n")))
            Sql(comando);
        // Keeps the composed document where the tests can read it, with no preview to answer. The
        // preview test below switches this to the printer.
        impressora.Destino = TRDprint::Saida::Memoria;
    }

    QStringList Linhas(int pagina = 0) const {
        const auto* doc = impressora.UltimoDocumento();
        pageprinter::Documento uma = *doc;
        uma.paginas = {doc->paginas.at(pagina)};
        return QStringList{QString()} + QString::fromUtf8(pageprinter::PaginasTexto(uma)).split(u'\n');
    }
    int Paginas() const { return int(impressora.UltimoDocumento()->paginas.size()); }
    // A null mark reads as "-", which tells an unmarked invoice from one marked "I". The query has
    // no WHERE because the fixture holds a single invoice.
    QString Marca() {
        return Scalar(QStringLiteral("SELECT coalesce(uso_interno, '-') FROM xelpa_mat.nota_entrada"));
    }
    // Adds items of quantity 1, so unit price and total are both the given value. They have no
    // details, so goods print under the material's name. The totals stored on the invoice row are
    // left as seeded.
    void Itens(int material, int quantos, double valor) {
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, "
                "codigo_material, unidade_entrada, quantidade_und, valor_unitario_item, valor_total, icms) "
                "SELECT %1 + g, %2, %3, 'UN', 1, %4, %4, 0 FROM generate_series(1, %5) g")
                .arg(93100000 + extras)
                .arg(kNota)
                .arg(material)
                .arg(valor)
                .arg(quantos));
        // Moves the next key range past the rows just added: after nine items, keys 93100001 to
        // 93100009 are taken and the next call starts at 93100010. Without it a second call in the
        // same test would repeat keys.
        extras += quantos;
    }
    void Imprime() { printing::ImprimeNotaEntradaPollenar(nullptr, impressora, core::Chave(kNota)); }

    TRDprint impressora;
    int extras = 0;
};

} // namespace

TEST_F(PollenarTest, ThePageMatchesItsGoldenTextAndIsMarkedAfterDelivery) {
    // Goes through the export's registered name, while the other tests call the print function
    // directly, so this also covers the lookup and the arguments handed over.
    printing::ExecutaExportacao(QStringLiteral("ex_imprime_nota_entrada_pollenar"), nullptr, &impressora,
                                core::Chave(kNota));
    notateste::EsperaTextosDentroDaPagina(*impressora.UltimoDocumento());
    const QByteArray pagina = pageprinter::PaginasTexto(*impressora.UltimoDocumento());
    QFile golden(QStringLiteral(XELPA_SOURCE_DIR "/tests/data/printing/pollenar.txt"));
    // With this variable set, the run rewrites the golden file and then compares the page with
    // what it has just written. Such a run proves nothing about the layout; the changed file has
    // to be read by a person.
    if (qEnvironmentVariableIsSet("XELPA_GRAVA_GOLDEN")) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(pagina);
        // Closing flushes the text and lets the same QFile be opened again for reading.
        golden.close();
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(pagina, golden.readAll());
    EXPECT_TRUE(impressora.OpcoesPreview.Preview);
    EXPECT_EQ(impressora.Tag, 0); // no set-up dialog
    EXPECT_EQ(Marca(), QStringLiteral("I"));
}

TEST_F(PollenarTest, ThePageIsItsPageMap) {
    // Worked out by hand from the page map and the fixture's rows: goods by material name from line
    // 26, the service from line 42, the observation's lines below the goods.
    Imprime();
    const QString esperada =
        notateste::Folha(88, {
                                 {4, 74, QStringLiteral("XX")},
                                 {3, 86, QStringLiteral("008812")},
                                 {11, 1, QStringLiteral("AQUISICAO DE SERVICO TRIBUTADO PELO ISSQ")},
                                 {11, 33, QStringLiteral("1933")},
                                 {14, 2, QStringLiteral(" 00005678 - MANUTENCAO INDUSTRIAL LTDA")},
                                 {14, 63, QStringLiteral("22.333.444/0001-55")},
                                 {14, 86, QStringLiteral("01/04/2026")},
                                 {16, 2, QStringLiteral("RUA DO COMERCIO 45")},
                                 {16, 49, QStringLiteral("CENTRO")},
                                 {16, 73, QStringLiteral("79002-000")},
                                 {16, 86, QStringLiteral("02/04/2026")},
                                 {18, 2, QStringLiteral("CAMPO GRANDE")},
                                 {18, 45, QStringLiteral("(67) 3321-0000")},
                                 {18, 59, QStringLiteral("MS")},
                                 {18, 63, QStringLiteral("284445556")},
                                 {26, 1, QStringLiteral("93002")},
                                 {26, 11, QStringLiteral("GRAXA DE LITIO EP2")},
                                 {26, 57, QStringLiteral("040")},
                                 {26, 62, QStringLiteral("KG")},
                                 {26, 65, QStringLiteral("   2,00")},
                                 {26, 74, QStringLiteral("  30,00")},
                                 {26, 84, QStringLiteral("     60,00")},
                                 {27, 1, QStringLiteral("93001")},
                                 {27, 11, QStringLiteral("ROLAMENTO 6205")},
                                 {27, 57, QStringLiteral("000")},
                                 {27, 62, QStringLiteral("UN")},
                                 {27, 65, QStringLiteral("   4,00")},
                                 {27, 74, QStringLiteral("  30,00")},
                                 {27, 84, QStringLiteral("    120,00")},
                                 {27, 95, QStringLiteral("12")},
                                 {28, 2, QStringLiteral("Ordem de servico 554.")},
                                 {29, 2, QStringLiteral("Garantia de 90 dias.")},
                                 // The service by the material's name, not the item's details.
                                 {42, 5, QStringLiteral("MAO DE OBRA MECANICA")},
                                 {42, 50, QStringLiteral("  10,00")},
                                 {42, 65, QStringLiteral("  80,00")},
                                 {42, 74, QStringLiteral("    800,00")},
                                 {53, 84, QStringLiteral("    800,00")},
                                 {48, 84, QStringLiteral("     40,00")}, // ISS: 40,00 and a Null credit
                                 {58, 8, QStringLiteral("0,00")},
                                 {58, 24, QStringLiteral("0,00")},
                                 {58, 50, QStringLiteral("0,00")},
                                 {58, 70, QStringLiteral("0,00")},
                                 {58, 82, QStringLiteral("    180,00")},
                                 {60, 8, QStringLiteral("0,00")},
                                 {60, 24, QStringLiteral("0,00")},
                                 {60, 70, QStringLiteral("0,00")},
                                 {60, 82, QStringLiteral("    980,00")},
                                 // No carrier: "O Mesmo", and an empty tax id keeps its separators.
                                 {63, 4, QStringLiteral("O Mesmo")},
                                 {63, 56, QStringLiteral("2")},
                                 {63, 75, QStringLiteral("..-")},
                                 {67, 10, QStringLiteral("16")},
                                 {67, 20, QStringLiteral("VOLUMES")},
                                 {67, 72, QStringLiteral("     12,00")},
                                 {67, 85, QStringLiteral("     11,00")},
                                 {84, 87, QStringLiteral("008812")},
                             });
    notateste::EsperaPagina(*impressora.UltimoDocumento(), esperada);
}

// The pages as they reach the paper, before and after a change of the layout's code: the fixture's
// invoice, then goods over two pages with carried totals, then services over two pages too.
TEST_F(PollenarTest, ThePrintedPagesKeepEveryWordInPlace) {
    Imprime();
    notateste::ComparaPdf(*impressora.UltimoDocumento(), QStringLiteral("pollenar"));
    // Two seeded goods and nine more make 11, one past the ten that fit. The items stay in the
    // database, so each print here builds on the one before.
    Itens(93004, 9, 10);
    Imprime();
    notateste::ComparaPdf(*impressora.UltimoDocumento(), QStringLiteral("pollenar_transporte"));
    // One seeded service and thirteen more make 14, one past the area's thirteen.
    Itens(93005, 13, 5);
    Imprime();
    notateste::ComparaPdf(*impressora.UltimoDocumento(), QStringLiteral("pollenar_servicos"));
}

TEST_F(PollenarTest, TenGoodsLinesAPageWithCarriedTotals) {
    Itens(93004, 9, 10); // 11 goods: 10 on the first page
    Imprime();
    ASSERT_EQ(Paginas(), 2);
    const QStringList p1 = Linhas(0), p2 = Linhas(1);
    EXPECT_TRUE(p1[35].contains(QStringLiteral("ZZ PECA")));
    // The first page's ten goods: 60 + 120 + 8 x 10 = 260. The line sits just below the goods
    // area, so it takes no item's place.
    EXPECT_EQ(p1[36].mid(27), QStringLiteral("A TRANSPORTAR....    260,00"));
    EXPECT_TRUE(p1[42].isEmpty()); // the one service waits for the last goods item
    // Totals are masked on a page that is not the last; the real amounts go on the final one.
    EXPECT_EQ(p1[58].mid(7, 6), QStringLiteral("******"));
    // The number at the foot has no leading zeros on this page, but is padded to six digits on the
    // last.
    EXPECT_EQ(p1[84].mid(86), QStringLiteral("8812"));
    EXPECT_EQ(p2[26].mid(1), QStringLiteral("DE TRANSPORTE ..... 260,00"));
    EXPECT_TRUE(p2[27].contains(QStringLiteral("ZZ PECA")));
    EXPECT_TRUE(p2[42].contains(QStringLiteral("MAO DE OBRA MECANICA")));
    EXPECT_TRUE(p2[28].contains(QStringLiteral("Ordem de servico 554.")));
    EXPECT_EQ(p2[84].mid(86), QStringLiteral("008812"));

    // Goods of no value carry no total: no carry-forward line for them.
    Sql(QStringLiteral("UPDATE xelpa_mat.item_entrada SET valor_total = 0 WHERE codigo_material <> 93003"));
    Imprime();
    EXPECT_FALSE(Linhas(0)[36].contains(QStringLiteral("A TRANSPORTAR")));
    EXPECT_TRUE(Linhas(1)[26].contains(QStringLiteral("ZZ PECA")));
}

TEST_F(PollenarTest, FewGoodsWithManyServicesPrintTheirPages) {
    // Ten goods and fourteen services: the last goods item waits for the page of the last services.
    Itens(93004, 8, 10);
    Itens(93005, 13, 5);
    Imprime();
    ASSERT_EQ(Paginas(), 2);
    const QStringList p1 = Linhas(0), p2 = Linhas(1);
    // Ten goods would fit on this page, but the tenth is held back so that the last page still has
    // a goods item next to the remaining service.
    EXPECT_TRUE(p1[34].contains(QStringLiteral("ZZ PECA")));    // nine goods
    EXPECT_TRUE(p1[54].contains(QStringLiteral("ZZ SERVICO"))); // thirteen services
    EXPECT_TRUE(p2[27].contains(QStringLiteral("ZZ PECA")));
    EXPECT_TRUE(p2[43].contains(QStringLiteral("ZZ SERVICO")));
    EXPECT_EQ(p2[48].mid(83), QStringLiteral("     40,00")); // ISS
    // The total covers the services of both pages, 800 + 13 x 5 = 865, not just the 5,00 of the
    // one printed here.
    EXPECT_EQ(p2[53].mid(83), QStringLiteral("    865,00")); // services total
    EXPECT_EQ(Marca(), QStringLiteral("I"));
}

TEST_F(PollenarTest, AFailureDiscardsThePagesAndLeavesTheInvoiceUnmarked) {
    // Observations that pass the form's last line fail the print after the pages were composed.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET observacoes = "
                       "repeat('x' || chr(10), 70)"));
    EXPECT_THROW(Imprime(), core::Exception);
    EXPECT_EQ(impressora.Entregues(), 0);
    // The printer must also be closed again after the exception, not left with a half-built
    // document.
    EXPECT_FALSE(impressora.Aberto());
    EXPECT_EQ(Marca(), QStringLiteral("-"));
}

TEST_F(PollenarTest, APreviewClosedWithoutPrintingDeliversNothingAndMarksNothing) {
    impressora.Destino = TRDprint::Saida::Impressora;
    // The order matters: the rejected pass must come first, because the accepted one marks the
    // invoice and that mark stays in the database for the rest of the test.
    for (const bool imprime : {false, true}) {
        SCOPED_TRACE(imprime);
        // Set up before printing, because the preview is modal and Imprime does not return until
        // the dialog has been closed.
        modals.Drive(QStringLiteral("RDprintPreview"), [imprime](QDialog& preview) {
            if (imprime)
                preview.accept(); // what the preview's print button does once the pages went out
            else
                preview.reject();
        });
        Imprime();
        // Delivery and mark go together: a rejected preview leaves both untouched, and an accepted
        // one gives one delivery and the mark. The printer ends up closed either way, which lets
        // the second pass reuse it.
        EXPECT_EQ(impressora.Entregues(), imprime ? 1 : 0);
        EXPECT_FALSE(impressora.Aberto());
        EXPECT_EQ(Marca(), imprime ? QStringLiteral("I") : QStringLiteral("-"));
    }
}
