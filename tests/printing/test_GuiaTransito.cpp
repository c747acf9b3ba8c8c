// The transit guides and sanitary certificates: the page each configured layout sets, the closing
// blocks of the official forms as whole text pages for every combination of the billing method,
// the company's data and varying parties, and the dialog on the demo installation (its parameters,
// its refusals, a Quenby guide printed through the print table, the edible flag of mixed products).

#include "printing/GuiaTransitoQuenby.h"
#include "printing/TotaisGuiaCertificado.h"
#include "printing/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"

#include "PaginaInteira.h"
#include "platform/db/Query.h"
#include "platform/pageprinter/RDprint.h"
#include "support/DemoFixture.h"
#include "support/FormDriver.h"

#include <QRadioButton>
#include <gtest/gtest.h>

using namespace printing;
using pageprinter::Espacamento;
using pageprinter::Tamanho;

namespace {

// Checks guide and certificate printing at three depths: the page settings a layout name puts on a
// bare printer, the closing block drawn from hand-filled data, and the whole dialog run on seeded
// database rows. The settings are gathered into one comparable value, so a single equality covers
// them. The closing blocks are printed to memory and compared as text, either as a whole page or
// item by item. The dialog tests build on rows and settings written before the session is opened,
// and then click through the real form.
struct Pagina {
    int linhas;
    int colunas;
    Espacamento lpp;
    Tamanho fonte;
    bool operator==(const Pagina&) const = default;
};

// Reads the settings only; no document has to be open. The overload further down prints a closing
// block and returns its text.
Pagina pagina(const pageprinter::ImpressoraPaginas& p) {
    return {p.TamanhoQteLinhas, p.TamanhoQteColunas, p.TamanhoQteLPP, p.FonteTamanhoPadrao};
}

// A fresh dialog's printer, with a spacing and a pitch a layout that keeps them would leave.
void comoNova(pageprinter::TRDprint& p) {
    // 142 columns and 66 lines differ from the 136 and 44 of an unknown guide, so its rows show
    // that both were set, while an unknown certificate must still show 142.
    p.TamanhoQteColunas = 142;
    p.TamanhoQteLinhas = 66;
    p.TamanhoQteLPP = Espacamento::Oito;
    p.FonteTamanhoPadrao = Tamanho::S12cpp;
}

} // namespace

TEST(GeometriaGuia, EachConfiguredLayoutSetsItsPage) {
    // comestivel is the answer the test gives when a guide asks about edible products; the
    // certificate rows never use it.
    struct Caso {
        bool guia;
        const char* layout;
        int comestivel;
        Pagina esperada;
    };
    // The quillan guide appears twice because its page depends on that answer: 63 × 140 at eight
    // lines per inch for 1, 44 × 136 at six for 0.
    const Caso casos[] = {
        {true, "ex_impressao_guia_transito_zantor_para", 0, {51, 136, Espacamento::Oito, Tamanho::S12cpp}},
        {true, "ex_ImpressaoGuiaTransitoCordaineAmblen", 0, {57, 155, Espacamento::Oito, Tamanho::S20cpp}},
        {true, "ex_impressao_guia_transito_amblen", 0, {44, 136, Espacamento::Seis, Tamanho::S20cpp}},
        {true, "ex_impressao_guia_transito_grathon", 0, {64, 160, Espacamento::Oito, Tamanho::S17cpp}},
        {true, "ex_impressao_guia_transito_quenby_druvane", 0, {48, 136, Espacamento::Oito, Tamanho::S12cpp}},
        {true, "ex_impressao_guia_transito_quillan", 1, {63, 140, Espacamento::Oito, Tamanho::S17cpp}},
        {true, "ex_impressao_guia_transito_quillan", 0, {44, 136, Espacamento::Seis, Tamanho::S17cpp}},
        {true, "ex_impressao_guia_transito_harvenly", 1, {44, 136, Espacamento::Seis, Tamanho::S17cpp}},
        // An unknown guide: 44 × 136, the spacing and the pitch kept; names compare exactly.
        {true, "ex_impressao_guia_transito_quenby", 0, {44, 136, Espacamento::Oito, Tamanho::S12cpp}},
        {true, "EX_IMPRESSAO_GUIA_TRANSITO_GRATHON", 0, {44, 136, Espacamento::Oito, Tamanho::S12cpp}},
        {false,
         "ex_impressao_certificado_sanitario_pellister",
         0,
         {51, 142, Espacamento::Oito, Tamanho::S12cpp}},
        {false,
         "ex_impressao_certificado_sanitario_cordaine_calvenor",
         0,
         {57, 155, Espacamento::Oito, Tamanho::S20cpp}},
        {false,
         "ex_impressao_certificado_sanitario_harvenly",
         0,
         {48, 136, Espacamento::Seis, Tamanho::S17cpp}},
        // An unknown certificate sets only the 44 lines.
        {false,
         "ex_impressao_certificado_sanitario_quenby",
         0,
         {44, 142, Espacamento::Oito, Tamanho::S12cpp}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.layout);
        // A new printer for each case, since some layouts leave settings untouched and would
        // otherwise show those of the previous case.
        pageprinter::TRDprint p;
        comoNova(p);
        // Counts the calls of the callback below, whose comma expression first increments the
        // counter and then returns the case's answer.
        int perguntas = 0;
        if (c.guia)
            AplicaGeometriaGuia(
                QString::fromLatin1(c.layout), [&] { return ++perguntas, c.comestivel; }, p);
        else
            AplicaGeometriaCertificado(QString::fromLatin1(c.layout), p);
        EXPECT_EQ(pagina(p), c.esperada);
        // Only the layouts that depend on edible products ask for them.
        const QString nome = QString::fromLatin1(c.layout);
        // The harvenly certificate ends in the same word as the harvenly guide but expects 0,
        // because the certificate routine is given no callback to ask.
        EXPECT_EQ(perguntas, nome.endsWith(u"quillan") || nome.endsWith(u"harvenly") ? (c.guia ? 1 : 0) : 0);
    }
}

namespace {

// Only the three flags vary between calls. The other values differ enough from each other that a
// text found on the page shows which field it came from.
DadosTotaisGuia dadosDeTeste(bool metodoC, bool dadosEmpresa, bool diversos) {
    DadosTotaisGuia d;
    // An offset other than zero, so that a layout that left it out would print two columns too far
    // to the left.
    d.coluna = 2;
    d.totalPeso = core::Decimal::FromString(QStringLiteral("1234.5"));
    d.totalQuantidade = core::Decimal::FromString(QStringLiteral("12"));
    d.consignatarioIni = QStringLiteral("MERCADO SUL");
    d.serie = QStringLiteral("7");
    d.grau1 = QStringLiteral("-18");
    d.grau2 = QStringLiteral("GRAUS");
    d.numeroLacre = QStringLiteral("L-77");
    d.meioTransporte = QStringLiteral("CAMINHAO");
    d.sif = QStringLiteral("4321");
    d.horaLacre = QTime(14, 30);
    d.vias = 3;
    d.notas = QStringLiteral("2401 a 2403");
    d.pontoEmbarque = QStringLiteral("TOLEDO - PR");
    d.remetente = QStringLiteral("FRIGO DEMO");
    // 50 characters, longer than the 35 the Druvane guide prints, so that the cut shows.
    d.embarcador = QStringLiteral("FRIGO DEMO EMBARCADOR COM UM NOME MUITO LONGO LTDA");
    d.estabelecimentoOrigem = QStringLiteral("PLANTA 1");
    d.destino = QStringLiteral("LONDRINA - PR");
    d.cidade = QStringLiteral("Toledo");
    // Day and month differ from those of hoje below, which tells the forms dated by the issue (25
    // Novembro) from those dated by the current day (20 Dezembro).
    d.dataEmissao = QDate(2026, 11, 25);
    d.cidadeEmpresa = QStringLiteral("Toledo - PR");
    d.nomeEmpresa = QStringLiteral("FRIGORIFICO DEMONSTRACAO");
    d.rotuloInspecao = QStringLiteral("S.I.F. 4321");
    d.hoje = QDate(2026, 12, 20);
    d.metodoC = metodoC;
    d.dadosEmpresa = dadosEmpresa;
    d.diversos = diversos;
    return d;
}

// The destination and the page size are set before Abrir, and the text is read after Fechar, once
// the document is complete. 160 columns hold the rightmost item tested: the Grathon year at 151
// plus the offset of 2 ends at column 156.
QString pagina(TotaisGuia layout, const DadosTotaisGuia& d) {
    pageprinter::TRDprint p;
    p.Destino = pageprinter::TRDprint::Saida::Memoria;
    p.TamanhoQteColunas = 160;
    p.TamanhoQteLinhas = 52;
    p.Abrir();
    ImprimeTotaisGuia(layout, d, p);
    p.Fechar();
    return QString::fromUtf8(pageprinter::PaginasTexto(*p.UltimoDocumento()));
}

// The Quenby guide's closing block as its form is told, item by item.
QString quenbyEsperada(const DadosTotaisGuia& d) {
    const bool m = d.metodoC, dd = d.dadosEmpresa, v = d.diversos;
    const int c = d.coluna;
    std::vector<notateste::Casa> casas;
    // Takes columns as the form counts them and adds the offset, so the numbers below can be
    // compared directly with the form; lines are not shifted.
    auto em = [&](int l, int col, const QString& t) {
        casas.push_back({l, c + col, t});
    };
    // metodoC moves nearly every item to another column, and from the consignor downwards mostly
    // two lines up as well, hence the pairs of positions.
    em(23, m ? 25 : 32, QStringLiteral("2401 a 2403"));
    em(23, m ? 55 : 60, QStringLiteral("7"));
    em(23, m ? 71 : 76, QStringLiteral("      1.234,500"));
    em(23, m ? 92 : 97, QStringLiteral("     12,00"));
    em(23, m ? 107 : 113, QStringLiteral("-18 GRAUS"));
    if (m) {
        em(24, 31, QStringLiteral("TOLEDO - PR"));
        em(24, 95, QStringLiteral("FRIGO DEMO"));
        // This guide prints the shipper in full, 50 characters from column 97 to 146.
        em(26, 97, d.embarcador);
        em(26, 41, QStringLiteral("PLANTA 1- S.I.F 4321"));
    }
    if (dd) {
        em(26, 37, QStringLiteral("Toledo - PR"));
        em(26, 103, QStringLiteral("FRIGORIFICO DEMONSTRACAO"));
    }
    em(m ? 25 : 27, m ? 28 : 33, QStringLiteral("QUENBY"));
    // Varying parties replace the consignee's name here and the destination further down.
    em(m ? 25 : 27, m ? 98 : 103, v ? QStringLiteral("DIVERSOS") : QStringLiteral("MERCADO SUL"));
    if (dd) {
        em(28, 47, QStringLiteral("S.I.F. 4321"));
        em(28, 103, QStringLiteral("FRIGORIFICO DEMONSTRACAO"));
    }
    const QString transporte = dd ? QStringLiteral("Rodoviário - CAMINHAO") : QStringLiteral("CAMINHAO");
    if (dd)
        em(29, 39, transporte);
    else
        em(m ? 27 : 28, m ? 30 : 35, transporte);
    if (v)
        em(27, 92, QStringLiteral("DIVERSOS"));
    else
        em(m ? 27 : 29, m ? 92 : 96, QStringLiteral("LONDRINA - PR"));
    em(m ? 28 : 30, m ? 40 : 47, QStringLiteral("14:30:00"));
    em(m ? 28 : 30, m ? 96 : 100, QStringLiteral("L-77"));
    em(m ? 29 : 31, m ? 80 : 87, QStringLiteral("03"));
    if (m)
        em(32, 25, QStringLiteral("                  Toledo,"));
    // The date is hoje, 20 December, not the invoice's issue date.
    em(m ? 32 : 34, m ? 77 : 94, QStringLiteral("20"));
    em(m ? 32 : 34, m ? 95 : 106, QStringLiteral("Dezembro"));
    em(m ? 32 : 34, m ? 126 : 135, QStringLiteral("2026"));
    // 52 must equal the line count that pagina gives the printer, because whole pages are
    // compared.
    return notateste::Folha(52, casas);
}

} // namespace

TEST(TotaisGuia, TheQuenbyGuidesClosingBlockForEveryCombination) {
    // The three bits of i are the three flags, so 0 to 7 covers each combination once; 5, for
    // example, is metodoC and diversos without the company's data.
    for (int i = 0; i < 8; ++i) {
        const DadosTotaisGuia d = dadosDeTeste(i & 1, i & 2, i & 4);
        SCOPED_TRACE(QStringLiteral("METODO_C %1, dados %2, diversos %3")
                         .arg(d.metodoC)
                         .arg(d.dadosEmpresa)
                         .arg(d.diversos)
                         .toStdString());
        // Compared as std::string, which gtest prints as readable text when the pages differ.
        EXPECT_EQ(pagina(TotaisGuia::GuiaQuenby, d).toStdString(), quenbyEsperada(d).toStdString());
    }
}

TEST(TotaisGuia, TheOtherFormsPrintTheirItemsAtTheirPlaces) {
    // Line, column (before the offset) and text of chosen items of each form.
    struct Caso {
        // itens must stand exactly at their places; ausentes must not occur anywhere on the page,
        // which is how an item left out by a flag is tested.
        TotaisGuia layout;
        bool metodoC, dadosEmpresa, diversos;
        std::vector<notateste::Casa> itens;
        std::vector<QString> ausentes;
    };
    // The Druvane guide writes the year in two digits only under metodoC: "26" at column 117,
    // against "2026" at column 120 without it.
    const std::vector<Caso> casos{
        {TotaisGuia::CertificadoQuenby,
         false,
         false,
         false,
         {{26, 95, QStringLiteral("MERCADO SUL")},
          {29, 35, QStringLiteral("CAMINHAO")},
          {34, 135, QStringLiteral("2026")}},
         {QStringLiteral("TOLEDO - PR"), QStringLiteral("S.I.F. 4321")}},
        {TotaisGuia::CertificadoQuenby,
         true,
         true,
         true,
         {{27, 89, QStringLiteral("DIVERSOS")},
          {29, 96, QStringLiteral("DIVERSOS")},
          {29, 39, QStringLiteral("Rodoviário - CAMINHAO")},
          {28, 47, QStringLiteral("S.I.F. 4321")}},
         {}},
        // The Druvane guide: the shipper and the company name cut to 35 characters, a two-digit year.
        {TotaisGuia::GuiaQuenbyDruvane,
         true,
         false,
         false,
         {{28, 87, QStringLiteral("FRIGO DEMO EMBARCADOR COM UM NOME M")},
          {34, 117, QStringLiteral("26")},
          {29, 26, QStringLiteral("CAMINHAO")}},
         {QStringLiteral("S.I.F. 4321")}},
        {TotaisGuia::GuiaQuenbyDruvane,
         true,
         true,
         false,
         {{28, 103, QStringLiteral("FRIGORIFICO DEMONSTRACAO")},
          {29, 26, QStringLiteral("Rodoviário - CAMINHAO")}},
         {QStringLiteral("S.I.F. 4321")}},
        {TotaisGuia::GuiaQuenbyDruvane,
         false,
         false,
         false,
         {{24, 28, QStringLiteral("7")},
          {24, 71, QStringLiteral("      1.234,500")},
          {34, 120, QStringLiteral("2026")}},
         {QStringLiteral("TOLEDO - PR")}},
        // Grathon: no weight nor quantity; the origin only without the company's data.
        {TotaisGuia::Grathon,
         false,
         false,
         false,
         {{38, 25, QStringLiteral("2401 a 2403")},
          {43, 41, QStringLiteral("PLANTA 1- S.I.F 4321")},
          {51, 151, QStringLiteral("2026")}},
         {QStringLiteral("1.234,500"), QStringLiteral("12,00")}},
        // Ulmereth: the typed origin replaces the company's, and the date is the invoice's issue.
        {TotaisGuia::GuiaUlmereth,
         false,
         true,
         false,
         {{28, 26, QStringLiteral("ULMERETH - S.I.F. 4321")},
          {29, 47, QStringLiteral("S.I.F. 4321")},
          {35, 73, QStringLiteral("25")},
          {35, 96, QStringLiteral("Novembro")},
          {30, 39, QStringLiteral("Rodoviário - CAMINHAO")}},
         {QStringLiteral("Dezembro")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(int(c.layout));
        DadosTotaisGuia d = dadosDeTeste(c.metodoC, c.dadosEmpresa, c.diversos);
        const QStringList linhas = pagina(c.layout, d).split(u'\n');
        for (const notateste::Casa& item : c.itens) {
            // Items count lines and columns from 1 and the list and mid() from 0. With the offset
            // of 2, column 95 is read from index 96. The assertion stops the test before a short
            // page is indexed past its end.
            ASSERT_LT(item.linha - 1, linhas.size());
            EXPECT_EQ(linhas[item.linha - 1].mid(d.coluna + item.coluna - 1, item.texto.size()), item.texto)
                << "line " << item.linha << ": " << linhas[item.linha - 1].toStdString();
        }
        for (const QString& a : c.ausentes)
            EXPECT_FALSE(linhas.join(u'\n').contains(a)) << a.toStdString();
    }
    // The Druvane guide's shipper ends its line at 35 characters, and its year has two digits.
    const DadosTotaisGuia dv = dadosDeTeste(true, false, false);
    const QStringList druvane = pagina(TotaisGuia::GuiaQuenbyDruvane, dv).split(u'\n');
    // The item check above compares only as many characters as it expects, so an uncut name would
    // pass it. The line length shows the cut: 2 + 87 - 1 + 35 = 123 characters, with nothing after
    // the name.
    EXPECT_EQ(druvane[27].size(), dv.coluna + 87 - 1 + 35);
    EXPECT_EQ(druvane[33].size(), dv.coluna + 117 - 1 + 2);
    DadosTotaisGuia u = dadosDeTeste(false, false, false);
    u.estabelecimentoOrigemDigitado = QStringLiteral("ENTREPOSTO NORTE");
    EXPECT_EQ(pagina(TotaisGuia::GuiaUlmereth, u).split(u'\n')[28].mid(u.coluna + 35, 16),
              QStringLiteral("ENTREPOSTO NORTE"));
}

TEST(RemoveChar, LineBreaksBecomeBlanksWithinTheTrimmedLength) {
    using D = TF_Rel_Nota_Avulsa_Certificado_Inspecao;
    // Each of the two characters becomes a blank of its own, so the length of the text does not
    // change.
    EXPECT_EQ(D::RemoveChar(QStringLiteral("a\r\nb")), QStringLiteral("a  b"));
    // A break at the end lies outside the trimmed length.
    EXPECT_EQ(D::RemoveChar(QStringLiteral("ab\n")), QStringLiteral("ab\n"));
    // Two leading blanks: the last two characters of the trimmed part are not examined.
    EXPECT_EQ(D::RemoveChar(QStringLiteral("  a\nb\nc")), QStringLiteral("  a b\nc"));
}

namespace {

// Seeds an invoice that can be printed (990601) and one that cannot (990602), with the parameters
// the dialog reads.
class GuiaTransitoTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        // A skip or fatal failure in the base set-up returns only from that function, so it has to
        // be tested here before any SQL is run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The first dialog test finds these values again in its fields: series 5, degrees -12,
        // three copies.
        Sql(QStringLiteral(
            "UPDATE xelpa_ven.parametros SET serie_certificado = '5', graus_certificado = '-12', "
            "vias_certificado = 3, informar_numero_sif = 1, imprime_dados_certificado = 0 "
            "WHERE codigo_empresa = 1"));
        Sql(QStringLiteral(
            "UPDATE xelpa_fis.empresa SET sif = '4321', estabelecimento_origem = 'PLANTA TOLEDO' "
            "WHERE codigo_empresa = 1"));
        // The CASE has no ELSE, so product 003003 gets a NULL certificate description; it is also
        // the one that is not edible.
        Sql(QStringLiteral(
            "UPDATE xelpa_ven.produto SET descricao_certificado = CASE WHEN codigo_produto = "
            "'007001' THEN 'CARNE BOVINA CONGELADA' END, especie_volume = 'CAIXAS', comestivel = "
            "CASE WHEN codigo_produto = '007001' THEN 1 ELSE 0 END WHERE codigo_produto IN "
            "('007001', '003003')"));
        // 990602 has situacao 'G' instead of 'I', and the last test expects no products from it.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, especie, serie, "
            "data_emissao, "
            "data_saida, codigo_empresa, codigo_cliente, valor_total, situacao, id_nota_fiscal, origem) "
            "VALUES "
            "(990601, 2601, 'NFe', '1', '2026-12-18', '2026-12-18', 1, 301, 900, 'I', 880601, 'A'), "
            "(990602, 2602, 'NFe', '1', '2026-12-18', '2026-12-18', 1, 301, 100, 'G', 880602, 'A')"));
        // Two rows of 007001 must add up to one printed line: 10 + 2 = 12 units and 600.5 + 120 =
        // 720.5 in weight. 990602 has an item too, so its refusal does not come from an empty
        // invoice.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.item_nota_servico (sequencial_item_nota_servico, sequencial_nota_saida, "
            "codigo_produto, descricao, codigo_unidade_medida, quantidade, peso, valor_unitario) VALUES "
            "(9906011, 990601, '007001', 'Picanha', 'CX', 10, 600.5, 20), "
            "(9906012, 990601, '007001', 'Picanha', 'CX', 2, 120, 20), "
            "(9906013, 990601, '003003', 'Sebo', 'KG', 1, 634, 1), "
            "(9906021, 990602, '007001', 'Picanha', 'CX', 1, 10, 20)"));
        // The values are written as SQL, with their own quotes, which is why NULL below has none.
        Config(QStringLiteral("imprime_guia_transito"),
               QStringLiteral("'ex_impressao_guia_transito_quenby'"));
        Config(QStringLiteral("calculo_faturamento"), QStringLiteral("NULL"));
        Config(QStringLiteral("imprime_certificado_inspecao"), QStringLiteral("'ex_impressao_nada'"));
        // Opened last: the settings are written before the session changes, and a test that alters
        // one later resets the authorization first.
        Sessao(1, QStringLiteral("XELPA_DEMO"));
    }

    // Returns the text of the page printed by this click, or an empty string when the dialog
    // refused.
    QString imprime(TF_Rel_Nota_Avulsa_Certificado_Inspecao& d, QRadioButton* tipo) {
        tipo->setChecked(true);
        d.RDprint1->Destino = pageprinter::TRDprint::Saida::Memoria;
        // The count of delivered documents tells a refusal from a print, so a page left by an
        // earlier click is not taken for a new one.
        const int antes = d.RDprint1->Entregues();
        testsupport::Clica(d, QStringLiteral("B_Imprime"));
        if (d.RDprint1->Entregues() == antes)
            return {};
        return QString::fromUtf8(pageprinter::PaginasTexto(*d.RDprint1->UltimoDocumento()));
    }
};

} // namespace

TEST_F(GuiaTransitoTest, TheDialogLoadsTheParametersAndPrintsTheConfiguredGuide) {
    const auto nota = NotaDaNFe(880601);
    // Stops here when the invoice was not found, because the result is dereferenced next.
    ASSERT_TRUE(nota);
    EXPECT_EQ(nota->sequencial.valor(), 990601);
    TF_Rel_Nota_Avulsa_Certificado_Inspecao dialogo(*nota);
    // Shown before the checks, since a Qt child widget is not visible while its window is hidden.
    dialogo.show();
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Parâmetros de Impressão do Certificado / Guia"));
    EXPECT_EQ(dialogo.edSerie->text(), QStringLiteral("5"));
    EXPECT_EQ(dialogo.edGrau1->text(), QStringLiteral("-12"));
    EXPECT_EQ(dialogo.edVias->Value(), 3);
    EXPECT_EQ(dialogo.EdtSif->text(), QStringLiteral("4321"));
    EXPECT_TRUE(dialogo.EdtSif->isVisible());

    // No document type: nothing printed.
    dialogs.Expect(QStringLiteral("Informe o tipo de Documento para imprimir!"), ui::mrOk);
    // The click raises the message, so the expected answer has to be registered before it.
    testsupport::Clica(dialogo, QStringLiteral("B_Imprime"));
    EXPECT_EQ(dialogo.RDprint1->Entregues(), 0);

    dialogo.edMeioTransporte->setText(QStringLiteral("CAMINHAO"));
    dialogo.edNumeroLacre->setText(QStringLiteral("L-9"));
    const QString guia = imprime(dialogo, dialogo.rbGuiaTransito);
    // The fixed line indexes below need a printed page.
    ASSERT_FALSE(guia.isEmpty());
    const QStringList linhas = guia.split(u'\n');
    // An unknown guide name: 44 lines; the products by certificate description, then the block.
    EXPECT_EQ(dialogo.RDprint1->UltimoDocumento()->linhas, 44);
    EXPECT_EQ(dialogo.RDprint1->UltimoDocumento()->colunas, 136);
    EXPECT_TRUE(linhas[11].contains(QStringLiteral("CARNE BOVINA CONGELADA"))) << guia.toStdString();
    EXPECT_TRUE(linhas[11].contains(QStringLiteral("     12,00"))) << linhas[11].toStdString();
    EXPECT_TRUE(linhas[11].contains(QStringLiteral("        720,500")));
    EXPECT_EQ(linhas[22].mid(31, 4), QStringLiteral("2601"));
    // The total covers both products, 720.5 + 634 = 1354.5.
    EXPECT_EQ(linhas[22].mid(75, 15), QStringLiteral("      1.354,500"));
    EXPECT_EQ(linhas[26].mid(102, 13), QStringLiteral("Supermercado "));
    EXPECT_EQ(linhas[29].mid(99, 3), QStringLiteral("L-9"));
    EXPECT_EQ(linhas[30].mid(86, 2), QStringLiteral("03"));

    // A certificate whose layout is not in the print table: its message, and nothing reaches paper.
    dialogs.Expect(QStringLiteral("Não foi possível executar a impressão do(s) certificado(s) sanitário!"),
                   ui::mrOk);
    EXPECT_TRUE(imprime(dialogo, dialogo.rbCertificadoSanitario).isEmpty());
    EXPECT_FALSE(dialogo.RDprint1->Aberto());
    // A guide layout of another kind (an inbound invoice's) is refused the same way.
    Sql(QStringLiteral("RESET SESSION AUTHORIZATION"));
    // The same dialog must now refuse, so the layout name is read when printing and not kept from
    // its opening.
    Config(QStringLiteral("imprime_guia_transito"), QStringLiteral("'ex_imprime_nota_entrada_quenby'"));
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    dialogs.Expect(QStringLiteral("Não foi possível executar a impressão da(s) guia(s) de transito!"),
                   ui::mrOk);
    EXPECT_TRUE(imprime(dialogo, dialogo.rbGuiaTransito).isEmpty());
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(u'\n').toStdString();
}

TEST_F(GuiaTransitoTest, AnInvoiceNotInvoicedHasNoProductsAndMixedProductsCountAsEdible) {
    TF_Rel_Nota_Avulsa_Certificado_Inspecao pendente({core::Chave(990602), 2602, 1});
    pendente.show();
    dialogs.Expect(QStringLiteral("Não há produtos para imprimir!"), ui::mrOk);
    EXPECT_TRUE(imprime(pendente, pendente.rbGuiaTransito).isEmpty());

    // Picanha is edible, the tallow is not: the edible flag whatever the server's order.
    TF_Rel_Nota_Avulsa_Certificado_Inspecao mista({core::Chave(990601), 2601, 1});
    // Asked directly, without printing: one edible product is enough for the answer 1.
    EXPECT_EQ(mista.VerificaProdutoComestivelNaoComestivel(), 1);
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(u'\n').toStdString();
}
