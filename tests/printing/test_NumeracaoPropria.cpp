// The self-numbering layouts (Yselmor, its newer twin and Vastrel) on an invoice of their own: the
// pages against their golden texts, the numbering from the company's own series in a unit of its
// own (already numbered, the skipped numbers, a failure, no counter, two stations at once), the
// continued pages and the caller that may ask for them.

#include "PaginaInteira.h"
#include "PaginasPdf.h"
#include "printing/ExportacoesImpressao.h"
#include "printing/ImprimeNotaEntradaVastrel.h"
#include "printing/ImprimeNotaEntradaYselmor.h"
#include "printing/NumeracaoNotaPropria.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/Connection.h"
#include "platform/db/UnitOfWork.h"
#include "platform/os/Settings.h"
#include "support/ScriptedDbTest.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using pageprinter::TRDprint;

namespace {

// The two seeded invoices share the company, client and carrier. kNota has two items, freight and
// observations, and is the one printed; kOutra has a single item and no observations. It stands
// beside kNota so that a numbering that reached the wrong invoice shows up in Estado().
constexpr int kNota = 920001;
constexpr int kOutra = 920002;

// A rewritten golden goes to this same path, so a run with XELPA_GRAVA_GOLDEN set changes the
// files under XELPA_SOURCE_DIR itself.
QString Golden(const QString& nome) {
    return QStringLiteral(XELPA_SOURCE_DIR "/tests/data/printing/") + nome;
}

// The invoice list as the layouts see it: its current invoice row (cached updates) and the
// property chosen in the pre-print dialog.
class ListaDeNotas : public QObject, public printing::ListaEmImpressao {
public:
    // The query is fixed to one invoice and opened here, so the row holds the table as it was at
    // construction. A test that changes the table through Sql() afterwards works with a row that
    // is behind; one that needs the new values creates another list. The update statement can
    // write back only the number and the observations, found by the key's old value.
    explicit ListaDeNotas(int nota) {
        nota_.Q_Nota_Entrada = xelpa::CriaConsulta(
            this, QStringLiteral("Q_Nota_Entrada"),
            QStringLiteral("SELECT sequencial_nota_entrada, nota_entrada, codigo_cliente, "
                           "sequencial_transportadora, observacoes FROM xelpa_mat.nota_entrada "
                           "WHERE sequencial_nota_entrada = %1")
                .arg(nota),
            {},
            QStringLiteral("UPDATE xelpa_mat.nota_entrada SET nota_entrada = :NOTA_ENTRADA, "
                           "observacoes = :OBSERVACOES WHERE sequencial_nota_entrada = "
                           ":OLD_SEQUENCIAL_NOTA_ENTRADA"));
        nota_.Q_Nota_Entrada->Open();
    }
    printing::NotaEmImpressao& NotaImpressa() override { return nota_; }
    db::Query& Q() { return *nota_.Q_Nota_Entrada; }
    printing::NotaEmImpressao nota_;
};

class NumeracaoTest : public testsupport::ScriptedDbTest {
protected:
    // Called in the constructor because the base SetUp(), which runs next, has to find the choice
    // already made. The two-station test opens a second session on the test database and counts
    // the sessions waiting there, so sessions of other work in the same database would spoil its
    // count.
    NumeracaoTest() { UseOwnDatabase(); }

    void SetUp() override {
        ScriptedDbTest::SetUp();
        // A skip raised in the base SetUp() only ends that function. Without this check the
        // seeding below would go on with a test that is already skipped.
        if (IsSkipped())
            return;
        ASSERT_TRUE(config.isValid());
        // Set before os::Settings() is used below, so the tax post code lands in the temporary
        // directory and not in the settings of whoever runs the tests. The pages then print it as
        // "CODIGO DO POSTO FISCAL: 0417-MS".
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        os::Settings().WriteString(printing::kChavePostoFiscal, QStringLiteral("0417-MS"));
        // Rows that must change sit beside rows that must not. Company 92 stands at 1500, so its
        // next number is 1501, while 93 stays at 7 and 94 has no counter. Stock rows 1 and 2 carry
        // the materials of kNota's items and take its number; row 3 belongs to kOutra's item and
        // row 4 has no material. The items add up to 10,000 + 2,500 = 12,500, and the freight of
        // 100 makes 12,600.
        const QString seed = QStringLiteral(R"(
INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social) VALUES (92, 'EMPRESA NUMERADA');
INSERT INTO xelpa_mat.nota_saida_sequencia (codigo_empresa, sequencia_nota) VALUES (92, 1500), (93, 7);
INSERT INTO xelpa_fin.cliente (codigo_cliente, razao_social, cgc, inscricao_estadual, endereco, numero, bairro,
  cidade, cep, uf, fone)
VALUES (92001, 'AGROPECUARIA CLIENTE LTDA', '11.222.333/0001-44', '280011223', 'RODOVIA BR 163', 'KM 12',
  'ZONA RURAL', 'SIDROLANDIA', '79170000', 'MS', '(67) 3272-1000');
INSERT INTO xelpa_coop.propriedade_rural (id_propriedade_rural, endereco, bairro, cidade, cep, uf,
  inscricao_estadual, inscricao_produtor, cnpj)
VALUES (92001, 'FAZENDA BOA VISTA', NULL, NULL, '79100000', NULL, NULL, 'PR-5566', NULL);
INSERT INTO xelpa_ven.transportadora (sequencial_transportadora, razao_social, cgc, inscricao_estadual,
  endereco, numero, bairro, cidade, uf)
VALUES (92001, 'TRANSPORTES BOIADEIRO LTDA', '55666777000188', '283334445', 'AV. DAS NACOES', '900',
  'CENTRO', 'CAMPO GRANDE', 'MS');
INSERT INTO xelpa_mat.natureza_operacao (codigo_natureza_operacao, nome)
VALUES (1201, 'DEVOLUCAO DE VENDA DE PRODUCAO DO ESTABELECIMENTO');
INSERT INTO xelpa_mat.material (codigo_material, nome) VALUES
  (92001, 'BOI GORDO'), (92002, 'NOVILHA'), (92003, 'ZZ ITEM DE TESTE');
INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_cliente, nota_entrada,
  serie, especie, data_emissao, data_entrada, total_produtos, valor_total, frete, descontos,
  despesas_acessorias, observacoes, sequencial_transportadora, especie_volumes, peso_bruto, peso_liquido)
VALUES (920001, 92, 92001, NULL, '1', 'NF', '2026-03-02', '2026-03-05 14:30', 12500.00, 12600.00, 100.00, 0, 0,
  'Devolucao parcial.' || chr(10) || 'Animais conferidos na balanca.', 92001, 'CABECAS', 9000, 8800),
       (920002, 92, 92001, NULL, '1', 'NF', '2026-03-03', '2026-03-06', 10, 10, 0, 0, 0, NULL, 92001,
  NULL, 0, 0);
INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,
  unidade_entrada, quantidade_und, valor_unitario_item, valor_total, icms, ipi, valor_ipi,
  codigo_natureza_operacao, codigo_situacao_tributaria, sequencial_material)
VALUES (92000001, 920001, 92001, 'CB', 10, 1000, 10000.00, 12, 5, 500.00, 1201, '000', 93001),
       (92000002, 920001, 92002, 'CB', 2.5, 1000, 2500.00, NULL, NULL, 0, 1201, '040', 93002),
       (92000003, 920002, 92002, 'CB', 1, 10, 10.00, 12, NULL, 0, 1201, '000', 93003);
INSERT INTO xelpa_mat.conta_corrente_estoque (sequencial_estoque, sequencial_material, documento,
  codigo_material)
VALUES (1, 93001, 'ANTES', 92001), (2, 93002, 'ANTES', 92002), (3, 93003, 'OUTRA', 92002),
       (4, NULL, 'SEM', 92001)
)");
        // The cut is made at a semicolon followed by a line feed, so no seeded value may contain
        // that pair. The last statement ends without a semicolon; with one, the split would leave
        // an empty last piece to run as a command.
        for (const QString& comando : seed.split(QStringLiteral(";\n")))
            Sql(comando);
        // Kept in memory, the last printed document can be read back through UltimoDocumento(),
        // which Linhas(), Paginas() and the golden and PDF comparisons rely on.
        impressora.Destino = TRDprint::Saida::Memoria;
        impressora.Tag = 1;
    }

    QStringList Linhas(int pagina = 0) const {
        const auto* doc = impressora.UltimoDocumento();
        if (!doc || pagina >= int(doc->paginas.size()))
            return {};
        // The document is copied and cut down to one page, so whatever else it carries still
        // applies when the text is made.
        pageprinter::Documento uma = *doc;
        uma.paginas = {doc->paginas[pagina]};
        const QString texto = QString::fromUtf8(pageprinter::PaginasTexto(uma));
        return QStringList{QString()} + texto.split(u'\n');
    }
    int Paginas() const {
        return impressora.UltimoDocumento() ? int(impressora.UltimoDocumento()->paginas.size()) : 0;
    }
    // Needs a document already printed. With XELPA_GRAVA_GOLDEN set, the page just printed becomes
    // the golden and is then read back, so that run passes the comparison whatever the layout did;
    // only a run without the variable tests it. A failed ASSERT leaves this helper alone, and the
    // calling test goes on.
    void ComparaGolden(const QString& nome) {
        notateste::EsperaTextosDentroDaPagina(*impressora.UltimoDocumento());
        const QByteArray paginas = pageprinter::PaginasTexto(*impressora.UltimoDocumento());
        QFile golden(Golden(nome));
        if (qEnvironmentVariableIsSet("XELPA_GRAVA_GOLDEN")) {
            ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
            golden.write(paginas);
            golden.close();
        }
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
        EXPECT_EQ(paginas, golden.readAll());
    }
    // Every table the numbering may touch, as one text.
    QString Estado() {
        // Three parts joined by "|": counters by company, invoices as
        // key:number:uso_interno:property, stock rows as key:document. After a first print the
        // invoice part reads "920001:1501:I:92001,920002:-:-:-". The coalesce calls matter: a Null
        // joined with || makes the whole entry Null, and string_agg would drop that invoice from
        // the text. The ORDER BY clauses keep two readings comparable.
        return Scalar(QStringLiteral(
            "SELECT (SELECT string_agg(codigo_empresa || ':' || sequencia_nota, ',' ORDER BY codigo_empresa) "
            "FROM xelpa_mat.nota_saida_sequencia) || '|' || (SELECT string_agg(sequencial_nota_entrada || "
            "':' || "
            "coalesce(nota_entrada::text, '-') || ':' || coalesce(uso_interno, '-') || ':' || "
            "coalesce(id_propriedade_rural::text, '-'), ',' ORDER BY sequencial_nota_entrada) FROM "
            "xelpa_mat.nota_entrada) || '|' || (SELECT string_agg(sequencial_estoque || ':' || documento, "
            "',' "
            "ORDER BY sequencial_estoque) FROM xelpa_mat.conta_corrente_estoque)"));
    }
    // Takes an SQL expression and not just a column name, so a test can pass a coalesce to tell
    // Null from an empty text.
    QString Coluna(const QString& expressao, int nota = kNota) {
        return Scalar(
            QStringLiteral("SELECT %1 FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %2")
                .arg(expressao)
                .arg(nota));
    }
    // Adds items worth 10.00 each without touching the invoice's totals, so carried sums grow
    // while the closing block still shows 12.500,00. Their keys start above those of the seeded
    // items, which therefore stay first. They have no sequencial_material and so point at no stock
    // row.
    void Itens(int quantos, int nota = kNota) {
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, "
                "codigo_material, unidade_entrada, quantidade_und, valor_unitario_item, valor_total, "
                "icms, codigo_natureza_operacao) "
                "SELECT %3 + g, %1, 92003, 'UN', 1, 10, 10, 12, 1201 FROM generate_series(1, %2) g")
                .arg(nota)
                .arg(quantos)
                .arg(92100000 + extras));
        // Keeps the keys of a later call clear of the earlier ones: Itens(19) uses 92100001 to
        // 92100019, and an Itens(16) after it starts at 92100020.
        extras += quantos;
    }
    // Sets the last number used, not the next one: Contador(1500) makes the next print take 1501.
    void Contador(qint64 ultimo) {
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.nota_saida_sequencia SET sequencia_nota = %1 WHERE codigo_empresa = 92")
                .arg(ultimo));
    }
    // The key must be that of the invoice the list stands on, because the layouts refuse a list on
    // another one.
    void Yselmor(ListaDeNotas& lista, double nota = kNota) {
        printing::ImprimeNotaEntradaYselmor(&lista, impressora, core::Chave(qint64(nota)));
    }
    // The answer to the set-up dialog has to be registered before the print call, which does not
    // return until the dialog is closed. With aceita false the dialog is rejected and the print
    // ends in EAbort, which the caller must expect.
    void Vastrel(ListaDeNotas& lista, bool aceita = true) {
        modals.Drive(QStringLiteral("RDprintSetup"),
                     [aceita](QDialog& d) { aceita ? d.accept() : d.reject(); });
        printing::ImprimeNotaEntradaVastrel(&lista, impressora, core::Chave(kNota));
    }

    QTemporaryDir config;
    TRDprint impressora;
    // Number of items added so far by Itens(), for whichever invoice; the next keys are worked out
    // from it.
    int extras = 0;
};

} // namespace

// Follows one number through the tables: the counter goes from 1500 to 1501, the invoice takes
// 1501 with the 'I' mark and the chosen property, and the two stock rows of its items change their
// document from ANTES to 1501. Company 93, kOutra and stock rows 3 and 4 keep their values.
TEST_F(NumeracaoTest, TheFirstPrintNumbersTheInvoiceEverywhereAndPrintsItsPage) {
    ListaDeNotas lista(kNota);
    lista.nota_.id_propriedade = core::Chave(92001);
    Yselmor(lista);
    ComparaGolden(QStringLiteral("yselmor.txt"));
    EXPECT_EQ(Estado(),
              QStringLiteral("92:1501,93:7|920001:1501:I:92001,920002:-:-:-|1:1501,2:1501,3:OUTRA,4:SEM"));
    // The list row shows the number and has nothing left to write.
    EXPECT_EQ(lista.Q().FieldByName(QStringLiteral("NOTA_ENTRADA")).AsInteger(), 1501);
    EXPECT_FALSE(lista.Q().UpdatesPending());
    EXPECT_EQ(lista.Q().State(), db::DataSetState::Browse);

    // Later prints take no number and write nothing, in either twin.
    const QString depois = Estado();
    Yselmor(lista);
    printing::ImprimeNotaEntradaYselmorNovo(&lista, impressora, core::Chave(kNota));
    EXPECT_EQ(Estado(), depois);
    EXPECT_EQ(Linhas()[3].mid(129), QStringLiteral("1501"));
    // One delivery for each of the three calls: a print that takes no number still hands over its
    // page.
    EXPECT_EQ(impressora.Entregues(), 3);
}

// The fixture is seeded anew for each test, so this twin does the numbering itself here and also
// arrives at 1501. No property is chosen, so the client's own address prints.
TEST_F(NumeracaoTest, TheNewerTwinPrintsTheIpiColumns) {
    ListaDeNotas lista(kNota);
    printing::ImprimeNotaEntradaYselmorNovo(&lista, impressora, core::Chave(kNota));
    ComparaGolden(QStringLiteral("yselmor_novo.txt"));
}

// Yselmor's page worked out by hand from its page map: the rows that both twins print alike.
std::vector<notateste::Casa> ComunsYselmor() {
    // Each entry is a line, a column counted from 1, and the text with its leading blanks, which
    // belong to the right-aligned fields. Some values are worked out from the seed: the
    // operation's name is cut to 25 characters, the line feed in the observations prints as a
    // blank, and the volume quantity 12,5 is the sum of the items' 10 and 2.5.
    return {
        {3, 130, QStringLiteral("1501")},
        {3, 112, QStringLiteral("X")},
        {8, 24, QStringLiteral("DEVOLUCAO DE VENDA DE PRO")},
        {8, 50, QStringLiteral("1201")},
        {11, 24, QStringLiteral("92001- AGROPECUARIA CLIENTE LTDA")},
        {11, 101, QStringLiteral("11.222.333/0001-44")},
        {11, 126, QStringLiteral("02/03/2026")},
        {36, 33, QStringLiteral("Devolucao parcial. Animais conferidos na balanca.")},
        {41, 24, QStringLiteral("           0,00")},
        {41, 41, QStringLiteral("           0,00")},
        {41, 72, QStringLiteral("0,00")},
        {41, 94, QStringLiteral("0,00")},
        {41, 105, QStringLiteral("            12.500,00")},
        {43, 24, QStringLiteral("         100,00")},
        {43, 52, QStringLiteral("0,00")},
        {43, 94, QStringLiteral("0,00")},
        {43, 105, QStringLiteral("            12.600,00")},
        {46, 24, QStringLiteral("TRANSPORTES BOIADEIRO LTDA")},
        {46, 91, QStringLiteral("2")},
        {46, 109, QStringLiteral("MS")},
        {46, 114, QStringLiteral("55666777000188")},
        {48, 24, QStringLiteral("AV. DAS NACOES 900")},
        {48, 81, QStringLiteral("CAMPO GRANDE")},
        {50, 30, QStringLiteral("12,5")},
        {50, 46, QStringLiteral("CABECAS")},
        {50, 102, QStringLiteral("9.000,000")},
        {50, 119, QStringLiteral("8.800,000")},
        {53, 78, QStringLiteral("CODIGO DO POSTO FISCAL: 0417-MS")},
        {64, 124, QStringLiteral("1501")},
    };
}

TEST_F(NumeracaoTest, YselmorsPageIsItsPageMap) {
    // At the chosen property, which has no CNPJ, district, city or state of its own.
    ListaDeNotas lista(kNota);
    lista.nota_.id_propriedade = core::Chave(92001);
    Yselmor(lista);
    // The property supplies the address, the CEP and, having no state registration, its producer
    // registration PR-5566; the phone stays the client's. There are no entries for district, city
    // and state because those must stay blank, and the tax id among the shared rows is the
    // client's.
    std::vector<notateste::Casa> casas = {
        {13, 24, QStringLiteral("FAZENDA BOA VISTA")},
        {13, 109, QStringLiteral("79100000")},
        {13, 126, QStringLiteral("05/03/2026")},
        {15, 75, QStringLiteral("(67) 3272-1000")},
        {15, 102, QStringLiteral("PR-5566")},
        {15, 126, QStringLiteral(" 14:30:00")},
        {19, 24, QStringLiteral("  92001")},
        {19, 33, QStringLiteral("BOI GORDO")},
        {19, 89, QStringLiteral("000")},
        {19, 93, QStringLiteral("CB")},
        {19, 95, QStringLiteral("    10,000")},
        {19, 107, QStringLiteral("  1.000,00")},
        {19, 122, QStringLiteral("  10.000,00")},
        {19, 133, QStringLiteral("  12%")},
        {20, 24, QStringLiteral("  92002")},
        {20, 33, QStringLiteral("NOVILHA")},
        {20, 89, QStringLiteral("040")},
        {20, 93, QStringLiteral("CB")},
        {20, 95, QStringLiteral("     2,500")},
        {20, 107, QStringLiteral("  1.000,00")},
        {20, 122, QStringLiteral("   2.500,00")},
        {20, 133, QStringLiteral("    %")},
    };
    for (const notateste::Casa& c : ComunsYselmor())
        casas.push_back(c);
    notateste::EsperaPagina(*impressora.UltimoDocumento(), notateste::Folha(68, casas));
}

TEST_F(NumeracaoTest, YselmorNovosPageIsItsPageMap) {
    // At the client's own address; the item columns moved for the IPI's (later texts cover earlier
    // ones where the map makes them meet).
    ListaDeNotas lista(kNota);
    printing::ImprimeNotaEntradaYselmorNovo(&lista, impressora, core::Chave(kNota));
    // The order of the entries counts where two texts meet. "CB" at 88 reaches column 89, where
    // the quantity starts, and " 5%" at 127 reaches column 129, where the IPI value starts, so the
    // quantity and the value have to come after them. An item without an IPI rate prints "%" alone
    // but still shows 0,00 as its value.
    std::vector<notateste::Casa> casas = {
        {13, 24, QStringLiteral("RODOVIA BR 163 KM 12")},
        {13, 81, QStringLiteral("ZONA RURAL")},
        {13, 109, QStringLiteral("79170000")},
        {13, 126, QStringLiteral("05/03/2026")},
        {15, 24, QStringLiteral("SIDROLANDIA")},
        {15, 75, QStringLiteral("(67) 3272-1000")},
        {15, 92, QStringLiteral("MS")},
        {15, 102, QStringLiteral("280011223")},
        {15, 126, QStringLiteral(" 14:30:00")},
        {19, 24, QStringLiteral("  92001")},
        {19, 33, QStringLiteral("BOI GORDO")},
        {19, 80, QStringLiteral("000")},
        {19, 88, QStringLiteral("CB")},
        {19, 89, QStringLiteral("    10,000")},
        {19, 96, QStringLiteral("  1.000,00")},
        {19, 111, QStringLiteral("  10.000,00")},
        {19, 123, QStringLiteral("12%")},
        {19, 127, QStringLiteral(" 5%")},
        {19, 129, QStringLiteral("   500,00")},
        {20, 24, QStringLiteral("  92002")},
        {20, 33, QStringLiteral("NOVILHA")},
        {20, 80, QStringLiteral("040")},
        {20, 88, QStringLiteral("CB")},
        {20, 89, QStringLiteral("     2,500")},
        {20, 96, QStringLiteral("  1.000,00")},
        {20, 111, QStringLiteral("   2.500,00")},
        {20, 123, QStringLiteral("  %")},
        {20, 127, QStringLiteral("  %")},
        {20, 129, QStringLiteral("     0,00")},
    };
    for (const notateste::Casa& c : ComunsYselmor())
        casas.push_back(c);
    notateste::EsperaPagina(*impressora.UltimoDocumento(), notateste::Folha(68, casas));
}

// The pages as they reach the paper, before and after a change of the layouts' code: each twin on
// the fixture's invoice and over continued pages, Vastrel with observations carried to the next page.
TEST_F(NumeracaoTest, ThePrintedPagesKeepEveryWordInPlace) {
    // One list serves the whole test, and the first print numbers the invoice. The prints that
    // follow find it numbered, so the documents differ by layout, items and observations but not
    // by a new number.
    ListaDeNotas lista(kNota);
    lista.nota_.id_propriedade = core::Chave(92001);
    Yselmor(lista);
    notateste::ComparaPdf(*impressora.UltimoDocumento(), QStringLiteral("yselmor"));
    printing::ImprimeNotaEntradaYselmorNovo(&lista, impressora, core::Chave(kNota));
    notateste::ComparaPdf(*impressora.UltimoDocumento(), QStringLiteral("yselmor_novo"));
    Vastrel(lista);
    notateste::ComparaPdf(*impressora.UltimoDocumento(), QStringLiteral("vastrel"));
    // Makes 21 items, more than fit on one page: Yselmor has room for 19 on its first page and
    // Vastrel for 14.
    Itens(19);
    Yselmor(lista);
    notateste::ComparaPdf(*impressora.UltimoDocumento(), QStringLiteral("yselmor_paginas"));
    printing::ImprimeNotaEntradaYselmorNovo(&lista, impressora, core::Chave(kNota));
    notateste::ComparaPdf(*impressora.UltimoDocumento(), QStringLiteral("yselmor_novo_paginas"));
    Vastrel(lista);
    notateste::ComparaPdf(*impressora.UltimoDocumento(), QStringLiteral("vastrel_paginas"));
    QStringList texto;
    for (int i = 1; i <= 40; ++i)
        texto << QStringLiteral("OBS %1").arg(i, 2, 10, QLatin1Char('0'));
    // There is no WHERE, so kOutra gets the same text, which does no harm because only kNota is
    // printed here.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET observacoes = '%1'").arg(texto.join(u'\n')));
    Vastrel(lista);
    notateste::ComparaPdf(*impressora.UltimoDocumento(), QStringLiteral("vastrel_observacoes"));
}

TEST_F(NumeracaoTest, AnInvoiceAlreadyNumberedChangesNoTableNorTheListRow) {
    // The mark in uso_interno is what makes the invoice count as numbered, so it is set together
    // with the number. With the number alone, the print would take a new one from the counter.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET uso_interno = 'I', nota_entrada = 1234567 "
                       "WHERE sequencial_nota_entrada = %1")
            .arg(kNota));
    ListaDeNotas lista(kNota);
    const QString antes = Estado();
    Yselmor(lista);
    EXPECT_EQ(Estado(), antes);
    EXPECT_FALSE(lista.Q().UpdatesPending());
    // A number of seven digits prints its last six, at the head and at the foot.
    EXPECT_EQ(Linhas()[3].mid(129), QStringLiteral("234567"));
    // The foot repeats the number at column 124 and must be cut the same way as at the head, or
    // one page would show two different numbers.
    EXPECT_EQ(Linhas()[64].mid(123), QStringLiteral("234567"));
}

// The pages show only the last six digits, so a multiple of a million would print as 000000. The
// next number is the last one plus 1, and one more when that gives such a multiple: 999999 leads
// to 1000000, which is skipped for 1000001. A counter already standing on 1000000 simply goes to
// 1000001.
TEST_F(NumeracaoTest, TheNextNumberSkipsTheOnesThatWouldPrintAsZeros) {
    struct Caso {
        qint64 ultimo, proximo;
    };
    for (const Caso c : {Caso{1500, 1501}, Caso{999998, 999999}, Caso{999999, 1000001},
                         Caso{1000000, 1000001}, Caso{1999999, 2000001}, Caso{2000000, 2000001}}) {
        SCOPED_TRACE(c.ultimo);
        EXPECT_EQ(printing::ProximoNumero(c.ultimo), c.proximo);
    }
    // Printed, 2000001 shows "000001".
    Contador(1999999);
    ListaDeNotas lista(kNota);
    Yselmor(lista);
    EXPECT_EQ(Coluna(QStringLiteral("nota_entrada")), QStringLiteral("2000001"));
    EXPECT_EQ(Linhas()[3].mid(129), QStringLiteral("000001"));
    // Vastrel numbers from the same series: 999999 is used as it is.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET uso_interno = NULL"));
    Contador(999998);
    // A new list, because the row of the first one was opened before these changes to the table.
    ListaDeNotas outra(kNota);
    Vastrel(outra);
    EXPECT_EQ(Coluna(QStringLiteral("nota_entrada")), QStringLiteral("999999"));
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT sequencia_nota FROM xelpa_mat.nota_saida_sequencia WHERE codigo_empresa = 92")),
              QStringLiteral("999999"));
}

TEST_F(NumeracaoTest, ItemsRunOverContinuedPagesWithCarriedTotals) {
    ListaDeNotas lista(kNota);
    Itens(19); // 21 items: the two of the invoice sort first
    Yselmor(lista);
    ASSERT_EQ(Paginas(), 2);
    QStringList p1 = Linhas(0), p2 = Linhas(1);
    EXPECT_TRUE(p1[19].contains(QStringLiteral("BOI GORDO")));
    EXPECT_TRUE(p1[37].contains(QStringLiteral("ZZ ITEM DE TESTE")));
    // The carried sum covers the 19 items above it: 10,000 + 2,500 and 17 added items of 10 make
    // 12,670.
    EXPECT_EQ(p1[38], QString(31, u' ') + QStringLiteral("A TRANSPORTAR....    12.670,00"));
    // A page that continues prints asterisks in place of the totals, so nobody can take a partial
    // page for the whole invoice.
    EXPECT_EQ(p1[41].mid(23, 6), QStringLiteral("******"));
    EXPECT_EQ(p1[50].mid(63, 8), QStringLiteral("DIVERSAS"));
    EXPECT_EQ(p1[53].mid(77), QStringLiteral("CODIGO DO POSTO FISCAL: 0417-MS"));
    EXPECT_EQ(p1[64].mid(123), QStringLiteral("1501"));
    EXPECT_EQ(p2[19], QString(31, u' ') + QStringLiteral("DE TRANSPORTE .....  12.670,00"));
    EXPECT_TRUE(p2[20].contains(QStringLiteral("ZZ ITEM DE TESTE")));
    EXPECT_TRUE(p2[21].contains(QStringLiteral("ZZ ITEM DE TESTE")));
    EXPECT_TRUE(p2[22].isEmpty());
    EXPECT_TRUE(p2[41].contains(QStringLiteral("12.500,00"))); // the real totals on the last page
    // Continued pages print the CEP with its dash.
    EXPECT_EQ(p1[13].mid(108, 8), QStringLiteral("79170000"));
    EXPECT_EQ(p2[13].mid(108, 9), QStringLiteral("79170-000"));

    // 37 items: 19 and 18, then a page with the header and the closing block only.
    Itens(16);
    Yselmor(lista);
    ASSERT_EQ(Paginas(), 3);
    p2 = Linhas(1);
    EXPECT_TRUE(p2[19].startsWith(QString(31, u' ') + QStringLiteral("DE TRANSPORTE")));
    EXPECT_TRUE(p2[37].contains(QStringLiteral("ZZ ITEM DE TESTE")));
    EXPECT_TRUE(p2[38].contains(QStringLiteral("A TRANSPORTAR")));
    const QStringList p3 = Linhas(2);
    for (int l = 19; l <= 35; ++l)
        EXPECT_TRUE(p3[l].isEmpty()) << l;
    EXPECT_TRUE(p3[41].contains(QStringLiteral("12.500,00")));

    // Past ten pages the pages still break: no item runs into the closing block.
    Itens(200);
    Yselmor(lista);
    for (int pg = 0; pg < Paginas(); ++pg)
        EXPECT_FALSE(Linhas(pg)[39].contains(QStringLiteral("ZZ ITEM"))) << pg;
}

TEST_F(NumeracaoTest, ObservationsNeverPrintOverItemLines) {
    // The observations take lines 36 to 38 of the last page: its items end at line 35, whatever
    // the number of items (18 to 20 used to run under them on one page, 36 over two).
    ListaDeNotas lista(kNota);
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET observacoes = repeat('o', 240)"));
    int itens = 2; // the invoice's own
    for (const int total : {17, 18, 19, 20, 21, 35, 36, 37, 38, 55}) {
        SCOPED_TRACE(total);
        Itens(total - itens);
        itens = total;
        Yselmor(lista);
        const pageprinter::Documento& d = *impressora.UltimoDocumento();
        notateste::EsperaNadaSobreposto(d);
        const QStringList ultima = Linhas(Paginas() - 1);
        EXPECT_EQ(ultima[36], QString(32, u' ') + QString(80, u'o'));
        EXPECT_EQ(ultima[38], QString(32, u' ') + QString(80, u'o'));
        // Every item printed once.
        int impressos = 0;
        for (int pg = 0; pg < Paginas(); ++pg)
            for (const QString& linha : Linhas(pg))
                impressos += linha.contains(QStringLiteral("ZZ ITEM DE TESTE"));
        // The invoice's own two items have other names and are not counted, hence total - 2. A
        // smaller count means an item lost at a page break, a larger one an item printed twice.
        EXPECT_EQ(impressos, total - 2);
    }
}

TEST_F(NumeracaoTest, RatesClientsAndPropertiesWithoutValues) {
    ListaDeNotas lista(kNota);
    Yselmor(lista);
    const QStringList linhas = Linhas();
    // The first item's rate is 12; the second's is Null and prints "%" alone.
    EXPECT_EQ(linhas[19].mid(132, 5), QStringLiteral("  12%"));
    EXPECT_EQ(linhas[20].mid(132), QStringLiteral("    %"));
    EXPECT_EQ(linhas[13].mid(80, 10), QStringLiteral("ZONA RURAL"));

    // A client abroad shows no state registration, CEP or state.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET uso_interno = 'I'"));
    Sql(QStringLiteral("UPDATE xelpa_fin.cliente SET uf = 'EX'"));
    Yselmor(lista);
    EXPECT_TRUE(Linhas()[13].mid(100, 20).trimmed().isEmpty());
    EXPECT_TRUE(Linhas()[15].mid(91, 30).trimmed().isEmpty());

    // A chosen property without district, city and state leaves them blank; without its own tax
    // id the client's prints.
    lista.nota_.id_propriedade = core::Chave(92001);
    Yselmor(lista);
    QStringList p = Linhas();
    EXPECT_EQ(p[13].mid(23, 17), QStringLiteral("FAZENDA BOA VISTA"));
    EXPECT_TRUE(p[13].mid(80, 20).trimmed().isEmpty());
    EXPECT_TRUE(p[15].mid(23, 40).trimmed().isEmpty());
    EXPECT_EQ(p[15].mid(101, 7), QStringLiteral("PR-5566"));
    EXPECT_EQ(p[11].mid(100, 18), QStringLiteral("11.222.333/0001-44"));
    // A district stored as the word 'null' must print as blank, just like a real Null. The
    // property now has a tax id of its own, which goes before the client's.
    Sql(QStringLiteral(
        "UPDATE xelpa_coop.propriedade_rural SET bairro = 'null', cnpj = '99.888.777/0001-66'"));
    Yselmor(lista);
    p = Linhas();
    EXPECT_TRUE(p[13].mid(80, 20).trimmed().isEmpty());
    EXPECT_EQ(p[11].mid(100, 18), QStringLiteral("99.888.777/0001-66"));
}

// A trigger makes the update of the stock rows fail in the middle of the numbering. Counter,
// invoice and stock belong to one unit, so the error has to undo all three: a counter left at 1501
// would lose a number, and an invoice marked 'I' would never be numbered again.
TEST_F(NumeracaoTest, AFailureWhileNumberingLeavesEverythingAsItWas) {
    Sql(QStringLiteral("CREATE FUNCTION xelpa_mat.tst_falha_estoque() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$BEGIN RAISE EXCEPTION 'estoque bloqueado'; END$$"));
    Sql(QStringLiteral("CREATE TRIGGER falha BEFORE UPDATE ON xelpa_mat.conta_corrente_estoque "
                       "FOR EACH ROW EXECUTE FUNCTION xelpa_mat.tst_falha_estoque()"));
    ListaDeNotas lista(kNota);
    const QString antes = Estado();
    EXPECT_THROW(Yselmor(lista), core::Exception);
    EXPECT_EQ(Estado(), antes);
    EXPECT_TRUE(lista.Q().FieldByName(QStringLiteral("NOTA_ENTRADA")).IsNull());
    // The row in memory must go back as well. A number left there as a pending change could be
    // written by the list's next save, although the tables never kept it.
    EXPECT_FALSE(lista.Q().UpdatesPending());
    EXPECT_EQ(impressora.Entregues(), 0);
    EXPECT_FALSE(impressora.Aberto());
    // A transaction left open would take the caller's later statements into a unit that nobody
    // ends.
    EXPECT_FALSE(Db().InTransaction());
}

TEST_F(NumeracaoTest, RefusalsBeforeAnythingIsWritten) {
    const QString antes = Estado();
    // A company without a counter row: no number 0, nothing printed.
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.nota_entrada SET codigo_empresa = 94 WHERE sequencial_nota_entrada = %1")
            .arg(kNota));
    const QString semContador = Estado();
    {
        ListaDeNotas lista(kNota);
        // The clerk gets the reason through this dialog, and the print then ends in EAbort. The
        // expectation has to be set before the call that shows the message.
        dialogs.Expect(
            QStringLiteral("A empresa 94 não possui sequência de notas fiscais próprias "
                           "(XELPA_MAT.NOTA_SAIDA_SEQUENCIA). A nota não foi numerada nem impressa."));
        EXPECT_THROW(Yselmor(lista), core::EAbort);
        EXPECT_EQ(Estado(), semContador);
        EXPECT_EQ(impressora.Entregues(), 0);
    }
    // Both invoices were seeded with company 92, so an update without WHERE restores them; the
    // check below confirms that the next cases start from the first state.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET codigo_empresa = 92"));
    EXPECT_EQ(Estado(), antes);

    // A list row with changes not saved yet.
    {
        ListaDeNotas lista(kNota);
        // Puts the row into editing with a text that was never saved. The refusal must neither
        // save it nor throw it away: the typed text is still in the row afterwards, and the tables
        // are unchanged.
        lista.Q().Edit();
        lista.Q().FieldByName(QStringLiteral("OBSERVACOES")).SetAsString(QStringLiteral("digitado"));
        dialogs.Expect(QStringLiteral("Grave ou cancele as alterações da nota antes de imprimi-la."));
        EXPECT_THROW(Yselmor(lista), core::EAbort);
        EXPECT_EQ(lista.Q().FieldByName(QStringLiteral("OBSERVACOES")).AsString(),
                  QStringLiteral("digitado"));
        EXPECT_EQ(Estado(), antes);
    }

    // The host's own form, or a list on another invoice, is no caller of these layouts.
    QObject host;
    ListaDeNotas outra(kOutra);
    // The three layouts are called by their exported names. No answer to the set-up dialog is
    // registered here, so Vastrel too has to refuse the caller before it opens that dialog.
    for (const char* exportacao : {"ex_imprime_nota_entrada_yselmor", "ex_ImprimeNotaEntradaYselmorNovo",
                                   "ex_imprime_nota_entrada_vastrel"}) {
        SCOPED_TRACE(exportacao);
        // The casts give the three list entries one type, which a braced list in a range-for
        // needs. They are an object that is not an invoice list, a list standing on kOutra while
        // kNota is asked for, and no owner at all.
        for (QObject* dono : {&host, static_cast<QObject*>(&outra), static_cast<QObject*>(nullptr)})
            EXPECT_THROW(
                printing::ExecutaExportacao(QLatin1String(exportacao), dono, &impressora, core::Chave(kNota)),
                core::Exception);
    }
    EXPECT_EQ(Estado(), antes);
    EXPECT_EQ(impressora.Entregues(), 0);
}

TEST_F(NumeracaoTest, TheNumberingNeverCommitsTheCallersPendingWork) {
    ListaDeNotas lista(kNota);
    {
        db::UnitOfWork chamador;
        xelpa::ExecutaSql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET observacoes = 'pendente' "
                                         "WHERE sequencial_nota_entrada = 920002"));
        // The numbering opens its unit inside the caller's. If that inner unit made its work
        // permanent, 'pendente' would survive the Rollback() below and the counter would stay at
        // 1501 instead of returning to 1500.
        Yselmor(lista);
        chamador.Rollback();
    }
    EXPECT_TRUE(Coluna(QStringLiteral("observacoes"), kOutra).isEmpty());
    // Rolled back with the caller's work: the number is not taken and the list row shows none.
    EXPECT_EQ(Coluna(QStringLiteral("coalesce(uso_interno, '-')")), QStringLiteral("-"));
    EXPECT_TRUE(lista.Q().FieldByName(QStringLiteral("NOTA_ENTRADA")).IsNull());
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT sequencia_nota FROM xelpa_mat.nota_saida_sequencia WHERE codigo_empresa = 92")),
              QStringLiteral("1500"));
}

// Another station: its own session, numbering on its own thread while this one holds the counter.
TEST_F(NumeracaoTest, TwoStationsPrintingAtOnceNeverShareANumber) {
    struct Caso {
        int notaDaOutra;
        qint64 esperado;
        QString contador;
    };
    // If the other station prints another invoice, it waits and then takes the next number, 1502.
    // If it prints the same one, it must find after the wait that the invoice is numbered by now,
    // and return 1501 without moving the counter. A decision based only on what it read before
    // waiting would give the invoice a second number.
    for (const Caso& c :
         {Caso{kOutra, 1502, QStringLiteral("1502")}, Caso{kNota, 1501, QStringLiteral("1501")}}) {
        SCOPED_TRACE(c.notaDaOutra);
        // Each case starts from two unnumbered invoices and a counter at 1500. This runs before
        // the unit below is opened, so the other session can already see it.
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET uso_interno = NULL, nota_entrada = NULL"));
        Contador(1500);
        auto estacao = std::make_unique<db::Connection>(nullptr, QStringLiteral("Outra_Estacao"));
        estacao->Open(testsupport::TestConnInfo());
        qint64 daOutra = -1;
        QString erro;
        QThread* principal = QThread::currentThread();
        // The worker leaves its result in daOutra and erro, which this thread reads only after
        // wait() has returned. The exception is caught inside because one that escaped a thread's
        // function would end the whole program.
        std::unique_ptr<QThread> outra(QThread::create([&] {
            try {
                printing::PedidoNumeracao pedido;
                pedido.sequencial = core::Chave(c.notaDaOutra);
                pedido.empresa = 92;
                daOutra = printing::NumeraNota(*estacao, pedido);
            } catch (const core::Exception& e) {
                erro = e.Message();
            }
            // An object can only be moved away by the thread it belongs to, so the worker itself
            // has to hand the connection back. This comes after the try block, so it also happens
            // when the numbering fails, and the connection is then destroyed on the main thread.
            estacao->moveToThread(principal);
        }));

        // This unit stays open across the start of the other thread. Numbering inside it keeps the
        // counter's row locked until Commit(), and that forces the two stations to meet.
        db::UnitOfWork minha(Db());
        printing::PedidoNumeracao pedido;
        pedido.sequencial = core::Chave(kNota);
        pedido.empresa = 92;
        EXPECT_EQ(printing::NumeraNota(Db(), pedido), 1501);
        // The move comes before start(): the connection still belongs to this thread here, and the
        // worker must own it when it begins to use it.
        estacao->moveToThread(outra.get());
        outra->start();
        // The other station waits for the counter this one holds.
        bool esperando = false;
        // Looks up to 200 times, 25 ms apart, so for about five seconds. Committing without having
        // seen the wait could let the stations run one after the other, and the test would pass
        // without proving anything about the lock.
        for (int i = 0; i < 200 && !esperando; ++i) {
            QThread::msleep(25);
            esperando = Scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                              "current_database() AND wait_event_type = 'Lock'")) ==
                        QStringLiteral("1");
        }
        EXPECT_TRUE(esperando);
        // Releases the counter, and only now can the other station go on. Waiting for its thread
        // before this line would leave each side waiting for the other.
        minha.Commit();
        ASSERT_TRUE(outra->wait(10000));
        EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
        EXPECT_EQ(daOutra, c.esperado);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT sequencia_nota FROM xelpa_mat.nota_saida_sequencia WHERE "
                                        "codigo_empresa = 92")),
                  c.contador);
        EXPECT_EQ(Coluna(QStringLiteral("nota_entrada")), QStringLiteral("1501"));
    }
    // A list row that still shows no number takes the one another station gave, writing nothing.
    ListaDeNotas lista(kNota);
    // The list was opened before this update, so its row is behind the table. The 'I' mark left by
    // the last case makes the invoice count as numbered.
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.nota_entrada SET nota_entrada = 1777 WHERE sequencial_nota_entrada = %1")
            .arg(kNota));
    const QString antes = Estado();
    printing::PedidoNumeracao pedido;
    pedido.sequencial = core::Chave(kNota);
    pedido.empresa = 92;
    // The requests in the loop above carried no list. With one, the number found is also shown in
    // its row, and without a pending change.
    pedido.lista = &lista.Q();
    EXPECT_EQ(printing::NumeraNota(Db(), pedido), 1777);
    EXPECT_EQ(Estado(), antes);
    EXPECT_EQ(lista.Q().FieldByName(QStringLiteral("NOTA_ENTRADA")).AsInteger(), 1777);
    EXPECT_FALSE(lista.Q().UpdatesPending());
}

TEST_F(NumeracaoTest, VastrelPrintsItsPageAndNumbersAfterTheSetupDialog) {
    ListaDeNotas lista(kNota);
    // Cancelled set-up: nothing is numbered or printed.
    const QString antes = Estado();
    // The dialog comes before the numbering, so a clerk who cancels uses up no number from the
    // series.
    EXPECT_THROW(Vastrel(lista, false), core::EAbort);
    EXPECT_EQ(Estado(), antes);
    EXPECT_FALSE(impressora.Aberto());

    Vastrel(lista);
    ComparaGolden(QStringLiteral("vastrel.txt"));
    // Same changes as in Yselmor's first print, except that no property was chosen and the
    // invoice's last field therefore stays "-".
    EXPECT_EQ(Estado(),
              QStringLiteral("92:1501,93:7|920001:1501:I:-,920002:-:-:-|1:1501,2:1501,3:OUTRA,4:SEM"));
    EXPECT_EQ(lista.Q().FieldByName(QStringLiteral("NOTA_ENTRADA")).AsInteger(), 1501);
    // An empty ICMS rate prints "0%".
    EXPECT_EQ(Linhas()[23].mid(90, 6), QStringLiteral("    0%"));
}

TEST_F(NumeracaoTest, VastrelsPageIsItsPageMap) {
    ListaDeNotas lista(kNota);
    Vastrel(lista);
    // Some fields differ from Yselmor's for the same data: quantities are filled with zeros ("010"
    // and "002,5"), unit prices have four decimals, an item without an ICMS rate shows 0%, and the
    // observations keep their own lines. The map has no entry for the number 1501; that the
    // invoice received it is checked through Estado() in the test before.
    const QString esperada =
        notateste::Folha(66, {
                                 {2, 75, QStringLiteral("XX")},
                                 {7, 1, QStringLiteral("DEVOLUCAO DE VENDA DE PRO")},
                                 {7, 33, QStringLiteral("1201")},
                                 {10, 2, QStringLiteral("AGROPECUARIA CLIENTE LTDA")},
                                 {10, 63, QStringLiteral("11.222.333/0001-44")},
                                 {10, 86, QStringLiteral("02/03/2026")},
                                 {12, 2, QStringLiteral("RODOVIA BR 163 KM 12")},
                                 {12, 48, QStringLiteral("ZONA RURAL")},
                                 {12, 73, QStringLiteral("79170000")},
                                 {12, 86, QStringLiteral("05/03/2026")},
                                 {14, 2, QStringLiteral("SIDROLANDIA")},
                                 {14, 45, QStringLiteral("(67) 3272-1000")},
                                 {14, 59, QStringLiteral("MS")},
                                 {14, 63, QStringLiteral("280011223")},
                                 {22, 1, QStringLiteral("92001")},
                                 {22, 7, QStringLiteral("BOI GORDO")},
                                 {22, 48, QStringLiteral("000")},
                                 {22, 52, QStringLiteral("CB")},
                                 {22, 55, QStringLiteral("   010")},
                                 {22, 65, QStringLiteral("1.000,0000")},
                                 {22, 79, QStringLiteral("  10.000,00")},
                                 {22, 91, QStringLiteral("   12%")},
                                 {23, 1, QStringLiteral("92002")},
                                 {23, 7, QStringLiteral("NOVILHA")},
                                 {23, 48, QStringLiteral("040")},
                                 {23, 52, QStringLiteral("CB")},
                                 {23, 55, QStringLiteral(" 002,5")},
                                 {23, 65, QStringLiteral("1.000,0000")},
                                 {23, 79, QStringLiteral("   2.500,00")},
                                 {23, 91, QStringLiteral("    0%")},
                                 // The observation's lines below the last item (where they start is this
                                 // system's choice: right below the items).
                                 {24, 20, QStringLiteral("Devolucao parcial.")},
                                 {25, 20, QStringLiteral("Animais conferidos na balanca.")},
                                 {42, 8, QStringLiteral("        0,00")},
                                 {42, 24, QStringLiteral("       0,00")},
                                 {42, 50, QStringLiteral("0,00")},
                                 {42, 70, QStringLiteral("0,00")},
                                 {42, 80, QStringLiteral("       12.500,00")},
                                 {44, 8, QStringLiteral("      100,00")},
                                 {44, 24, QStringLiteral("0,00")},
                                 {44, 50, QStringLiteral("0,00")},
                                 {44, 70, QStringLiteral("0,00")},
                                 {44, 80, QStringLiteral("       12.600,00")},
                                 {47, 4, QStringLiteral("TRANSPORTES BOIADEIRO LTDA")},
                                 {47, 58, QStringLiteral("2")},
                                 {47, 75, QStringLiteral("55666777000188")},
                                 {49, 4, QStringLiteral("AV. DAS NACOES 900")},
                                 {49, 48, QStringLiteral("CAMPO GRANDE")},
                                 {49, 71, QStringLiteral("MS")},
                                 {49, 75, QStringLiteral("283334445")},
                                 {51, 10, QStringLiteral("12,5")},
                                 {51, 20, QStringLiteral("CABECAS")},
                                 {51, 72, QStringLiteral("  9.000,000")},
                                 {51, 85, QStringLiteral("  8.800,000")},
                             });
    notateste::EsperaPagina(*impressora.UltimoDocumento(), esperada);
}

TEST_F(NumeracaoTest, VastrelContinuesAPageOnlyWhenMoreItemsFollow) {
    ListaDeNotas lista(kNota);
    Itens(12); // 14 items: one page
    Vastrel(lista);
    EXPECT_EQ(Paginas(), 1);
    EXPECT_TRUE(Linhas()[35].contains(QStringLiteral("ZZ ITEM")));
    EXPECT_TRUE(Linhas()[36].contains(QStringLiteral("Devolucao parcial.")));

    Itens(1); // 15 items: 14, the carry line at 36; then the brought-forward line and one item
    Vastrel(lista);
    ASSERT_EQ(Paginas(), 2);
    const QStringList p1 = Linhas(0), p2 = Linhas(1);
    // The 14 items of the page add up to 10,000 + 2,500 + 12 x 10 = 12,620. The closing block of
    // the last page still shows the invoice's stored total of 12.600,00, which the added items do
    // not change.
    EXPECT_EQ(p1[36], QString(27, u' ') + QStringLiteral("A TRANSPORTAR....    12.620,00"));
    EXPECT_EQ(p1[42].mid(7, 6), QStringLiteral("******"));
    EXPECT_EQ(p2[23], QStringLiteral("DE TRANSPORTE .....  12.620,00"));
    EXPECT_TRUE(p2[24].contains(QStringLiteral("ZZ ITEM")));
    EXPECT_TRUE(p2[25].contains(QStringLiteral("Devolucao parcial.")));
    EXPECT_TRUE(p2[44].contains(QStringLiteral("12.600,00")));

    // Without a carrier and without the carrier row 0: nothing is numbered or printed, and the
    // clerk is told why.
    Sql(QStringLiteral(
        "UPDATE xelpa_mat.nota_entrada SET sequencial_transportadora = NULL, uso_interno = NULL"));
    // A new list, because the carrier is one of the columns in its row and the first list still
    // holds the old one. The mark was cleared as well, so a numbering that ran before the carrier
    // check would show in Estado().
    ListaDeNotas semTransportadora(kNota);
    const QString antes = Estado();
    const int entregues = impressora.Entregues();
    dialogs.ExpectContaining(QStringLiteral("não possui transportadora e não há transportadora de código 0"));
    EXPECT_THROW(Vastrel(semTransportadora), core::EAbort);
    EXPECT_EQ(Estado(), antes);
    EXPECT_EQ(impressora.Entregues(), entregues);

    // Without a carrier the carrier row 0 prints, "O Mesmo" when it has no name.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_ven.transportadora (sequencial_transportadora, razao_social) VALUES (0, '')"));
    // The same list prints now that a carrier 0 exists, so the refusal left its row in a usable
    // state. Its name is an empty text, which gives "O Mesmo" in the closing block of the last
    // page.
    Vastrel(semTransportadora);
    EXPECT_EQ(Linhas(1)[47].mid(3, 7), QStringLiteral("O Mesmo"));
}

TEST_F(NumeracaoTest, VastrelCarriesObservationLinesThatDoNotFitToTheNextPage) {
    ListaDeNotas lista(kNota);
    Itens(12); // 14 items, lines 22 to 35: lines 36 to 41 are left for the observations
    // Replaces the observations with numbered lines, joined by real line feeds. The number is
    // filled to two digits, so each line can be told by its text when the pages are checked. The
    // texts contain no quotes and can go straight into the SQL literal.
    const auto observacoes = [this](int linhas) {
        QStringList texto;
        for (int i = 1; i <= linhas; ++i)
            texto << QStringLiteral("OBS %1").arg(i, 2, 10, QLatin1Char('0'));
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET observacoes = '%1', uso_interno = 'I'")
                .arg(texto.join(u'\n')));
    };
    // Six lines (up to 512 characters) fit below the last item: one page.
    observacoes(6);
    Vastrel(lista);
    ASSERT_EQ(Paginas(), 1);
    EXPECT_EQ(Linhas()[41].mid(19), QStringLiteral("OBS 06"));
    EXPECT_TRUE(Linhas()[44].contains(QStringLiteral("12.600,00")));

    // Forty do not: each page is filled to line 40 and carried forward at 41; the next page brings
    // the total forward at 23 and goes on at 24. Every line prints once, in order, and the totals
    // only on the last page.
    observacoes(40);
    Vastrel(lista);
    ASSERT_EQ(Paginas(), 3);
    const QStringList p1 = Linhas(0), p2 = Linhas(1), p3 = Linhas(2);
    EXPECT_EQ(p1[36].mid(19), QStringLiteral("OBS 01"));
    EXPECT_EQ(p1[40].mid(19), QStringLiteral("OBS 05"));
    // The sum carried is that of the items alone, so it stays at 12.620,00 on the next page, where
    // only observations are added.
    EXPECT_EQ(p1[41], QString(27, u' ') + QStringLiteral("A TRANSPORTAR....    12.620,00"));
    EXPECT_EQ(p1[42].mid(7, 6), QStringLiteral("******"));
    EXPECT_EQ(p2[23], QStringLiteral("DE TRANSPORTE .....  12.620,00"));
    EXPECT_EQ(p2[24].mid(19), QStringLiteral("OBS 06"));
    EXPECT_EQ(p2[40].mid(19), QStringLiteral("OBS 22"));
    EXPECT_TRUE(p2[41].contains(QStringLiteral("A TRANSPORTAR")));
    EXPECT_EQ(p2[42].mid(7, 6), QStringLiteral("******"));
    EXPECT_EQ(p3[24].mid(19), QStringLiteral("OBS 23"));
    EXPECT_EQ(p3[41].mid(19), QStringLiteral("OBS 40"));
    EXPECT_TRUE(p3[44].contains(QStringLiteral("12.600,00")));
    int impressas = 0;
    for (const QStringList& pagina : {p1, p2, p3})
        impressas += int(pagina.filter(QStringLiteral("OBS ")).size());
    // Together with the first and last lines checked on each page, the count shows that no line
    // was lost or repeated at a page break.
    EXPECT_EQ(impressas, 40);
}
