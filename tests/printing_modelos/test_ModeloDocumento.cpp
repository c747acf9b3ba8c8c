// The template engine over the template tables: who may use a template, the data queries with
// their typed and bound parameters, the list parameters in XELPA.CLAUSULA_IN, the stored SQL run
// read-only, one document per master row, and the report and word-processor roads.
#include "printing/modelos/DocumentoOdt.h"
#include "printing/modelos/ImpressaoModelo.h"
#include "printing/modelos/ModeloDocumento.h"
#include "printing/modelos/ProcessadorTexto.h"

#include "ModelosFixture.h"
#include "OdtDeTeste.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/DbFixture.h"
#include "support/PdfPrinter.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libpq-fe.h>

using namespace printing::modelos;
using namespace testmodelos;

namespace {

// Three templates in three groups, of which the login belongs to one. A pattern match on the name
// would open the other two as well.
TEST_F(ModeloDocumentoTest, TemplateAccessComparesUserNamesWithEquality) {
    // A login whose name holds "_": as a pattern it would take the templates of "MODELOX<pid>" too.
    const QString login = QStringLiteral("modelo_%1").arg(QCoreApplication::applicationPid());
    // For process 123 the login is modelo_123 and this is MODELOX123, which LIKE 'MODELO_123'
    // would match, as "_" stands for any one character.
    const QString outro = login.toUpper().replace('_', 'X');
    Sql("CREATE ROLE " + login + " IN ROLE xelpa_user");
    Sql("INSERT INTO xelpa.grupo_documento (id_grupo_documento) VALUES (880003)");
    Sql("INSERT INTO xelpa.grupo_documento_pasta (id_grupo_documento_pasta, id_grupo_documento) VALUES "
        "(880003, 880003)");
    // Names are stored in upper case, while PostgreSQL folds the unquoted role name to lower case,
    // so the comparison has to ignore that difference.
    Sql("INSERT INTO xelpa.grupo_documento_usuario (id_grupo_documento, usuario) VALUES (880001, '" +
        login.toUpper() + "'), (880003, '" + outro + "')");
    Modelo(kModelo, "D", "a.odt", OdtContrato());
    Modelo(kModelo + 1, "D", "b.odt", OdtContrato(), 880002); // the group of "%"
    Modelo(kModelo + 2, "D", "c.odt", OdtContrato(), 880003);
    // This changes session_user as well. SET ROLE afterwards changes only current_user, which is
    // then xelpa_user and no longer tells who logged in.
    Sql("SET SESSION AUTHORIZATION " + login);
    Sql("SET ROLE xelpa_user");
    EXPECT_TRUE(LeModelo(kModelo).has_value());
    EXPECT_EQ(DescricaoModelo(kModelo).value_or(QString()), QStringLiteral("Modelo %1").arg(kModelo));
    // Neither the template nor its description may be had through the "%" group or the look-alike
    // name.
    for (qint64 outroModelo : {kModelo + 1, kModelo + 2}) {
        EXPECT_FALSE(LeModelo(outroModelo).has_value()) << outroModelo;
        EXPECT_FALSE(DescricaoModelo(outroModelo).has_value()) << outroModelo;
    }
}

TEST_F(ModeloDocumentoTest, FileNameOfTheTemplateIsItsBaseName) {
    Modelo(kModelo, "D", "../../../tmp/fora.odt", OdtContrato());
    // The stored path would lead out of the folder the documents are written to; only its last
    // part is kept.
    EXPECT_EQ(LeModelo(kModelo)->NomeArquivo, QStringLiteral("fora.odt"));
}

TEST_F(ModeloDocumentoTest, ThreeMasterRowsGiveThreeFilledDocumentsFromLowerCaseColumns) {
    Modelo(kModelo, "D", "contrato.odt", OdtContrato());
    // Sorted by name so that the documents' order is fixed. The unquoted names reach the client in
    // lower case, as the test's name says.
    Consulta(1, "PRINCIPAL",
             "select v.nome, v.valor, to_date(v.dia, 'dd/mm/yyyy') as data from (values ('Alfa', 10.5, "
             "'01/02/2026'),"
             " ('Beta', 1234.25, '02/02/2026'), ('Gama', 0, '03/02/2026')) v(nome, valor, dia) order by 1");
    // a detail query and a lookup query make no documents
    Consulta(2, "ITENS", "SELECT 1 AS X", "1");
    Consulta(3, "BUSCA", "SELECT 1 AS CODIGO, 'x' AS DESCRICAO", "NULL", 1);
    DadosModelo dados(kModelo, {});
    // Two, not three: the lookup query, marked by the last argument 1, is not among the data
    // queries.
    ASSERT_EQ(dados.Consultas().size(), 2u);
    // Each master row makes one file, so three rows give three, and the detail query's row adds
    // none.
    const QStringList docs = GeraDocumentosTexto(*LeModelo(kModelo), dados, pasta.path());
    ASSERT_EQ(docs.size(), 3);
    QStringList textos;
    for (const QString& d : docs) {
        QFile f(d);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        textos << TextoOdt(f.readAll()).join(" | ");
    }
    // The row's number, counted from 0, goes between the base name and the extension; without it
    // the rows would write over one file.
    EXPECT_EQ(QFileInfo(docs[0]).fileName(), QStringLiteral("contrato0.odt"));
    EXPECT_EQ(QFileInfo(docs[2]).fileName(), QStringLiteral("contrato2.odt"));
    EXPECT_EQ(textos[0], QStringLiteral("Contrato de Alfa | Valor: 10,5 em 01/02/2026 | Contrato Alfa"));
    // A number is shown with a decimal comma, no thousands separator and no padded decimals:
    // 1234.25 gives 1234,25 and 10.5 gives 10,5.
    EXPECT_EQ(textos[1], QStringLiteral("Contrato de Beta | Valor: 1234,25 em 02/02/2026 | Contrato Beta"));
    EXPECT_EQ(textos[2], QStringLiteral("Contrato de Gama | Valor: 0 em 03/02/2026 | Contrato Gama"));
}

// A template without queries is a plain document: it comes out once, under its own name without a
// number, and byte for byte as it was stored.
TEST_F(ModeloDocumentoTest, WithoutMasterQueryOneUnfilledDocument) {
    const QByteArray odt = OdtContrato();
    Modelo(kModelo, "D", "termo.odt", odt);
    DadosModelo dados(kModelo, {});
    const QStringList docs = GeraDocumentosTexto(*LeModelo(kModelo), dados, pasta.path());
    ASSERT_EQ(docs, QStringList{QDir(pasta.path()).filePath("termo.odt")});
    QFile f(docs[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), odt);
}

TEST_F(ModeloDocumentoTest, MasterWithoutRowsOpensNothingYetSaysDone) {
    Modelo(kModelo, "D", "vazio.odt", OdtContrato());
    // A master query exists here but has no row, which is not the same as having none: it gives
    // zero documents, not one unfilled copy.
    Consulta(1, "PRINCIPAL", "SELECT 'x' AS NOME WHERE false");
    ProcessadorDeTeste processador;
    ui::ScriptedDialogs dialogos;
    dialogos.Expect(kProcessoConcluido);
    ExecutaModelo(kModelo, {}, Estrada::Visualiza);
    EXPECT_TRUE(processador.abertos.isEmpty());

    testsupport::PdfPrinter impressora({pasta.filePath("nada.pdf")});
    dialogos.Expect(kProcessoConcluido);
    ExecutaModelo(kModelo, {}, Estrada::Imprime);
    EXPECT_EQ(impressora.Count(), 1); // the printer is still asked for
    EXPECT_TRUE(processador.impressos.isEmpty());
}

TEST_F(ModeloDocumentoTest, NoWordProcessorSaysSoAndDoesNothing) {
    Modelo(kModelo, "D", "a.odt", OdtContrato());
    ProcessadorDeTeste processador;
    // With no word processor available, the road must end at the message: no document opened and
    // no "done" after it.
    processador.disponivel = false;
    ui::ScriptedDialogs dialogos;
    dialogos.Expect(kSemProcessador);
    ExecutaModelo(kModelo, {}, Estrada::Visualiza);
    EXPECT_TRUE(processador.abertos.isEmpty());
}

TEST_F(ModeloDocumentoTest, ParametersAreTypedDefaultedAndBound) {
    Modelo(kModelo, "D", "a.odt", OdtContrato());
    // Defaults are stored as text in the local style, so "1,5" has to become the number 1.5 before
    // it is bound.
    Parametro("VALOR", "Numérico", "1,5", 1);
    Parametro("DIA", "Data", "", 2);
    Parametro("NOME", "Caracter", "padrão", 3);
    Parametro("OCULTO", "Caracter", "não usado", 4, 1);
    // pg_typeof shows the type that was really bound, which the value alone would not tell. The
    // names are found in either case (:dia for DIA), and in :OCULTO::text the cast's double colon
    // must not be taken for another parameter.
    Consulta(1, "PRINCIPAL",
             "SELECT pg_typeof(:VALOR)::text AS TIPO_VALOR, :VALOR + 1 AS VALOR, :dia AS DIA, :NOME AS NOME,"
             " :OCULTO::text AS OCULTO");
    {
        DadosModelo dados(kModelo, {});
        // A query is found by its name without regard to case.
        db::DataSet& d = *dados.Consulta("principal");
        EXPECT_EQ(d.FieldByName("TIPO_VALOR").AsString(), "numeric");
        // 1.5 + 1. AsString keeps the point; the comma belongs to the filled documents.
        EXPECT_EQ(d.FieldByName("VALOR").AsString(), "2.5");
        // An empty default for a date is bound as null.
        EXPECT_TRUE(d.FieldByName("DIA").IsNull());
        EXPECT_EQ(d.FieldByName("NOME").AsString(), QStringLiteral("padrão"));
        EXPECT_TRUE(d.FieldByName("OCULTO").IsNull()); // internal: typed, never defaulted
    }
    // Values given by the caller win over the defaults, and their names match in any case: 10,25 +
    // 1 gives 11.25.
    DadosModelo dados(kModelo, {{"valor", "10,25"}, {"DIA", QDate(2026, 12, 20)}, {"Nome", "Frigorífico"}});
    db::DataSet& d = *dados.Consulta("PRINCIPAL");
    EXPECT_EQ(d.FieldByName("VALOR").AsString(), "11.25");
    EXPECT_EQ(d.FieldByName("DIA").AsDateTime().date(), QDate(2026, 12, 20));
    EXPECT_EQ(d.FieldByName("NOME").AsString(), QStringLiteral("Frigorífico"));
    // The values are converted while the object is being built, so text that is no number fails
    // there, before anything is made from the template.
    EXPECT_THROW(DadosModelo(kModelo, {{"VALOR", "dez"}}), core::Exception);
}

TEST_F(ModeloDocumentoTest, AListParameterGivesOneInListRowPerLineUnderItsOrder) {
    Modelo(kModelo, "D", "a.odt", OdtContrato());
    // The order 7 becomes the key under which the rows are written and under which the query below
    // looks for them.
    Parametro("ROMANEIOS", "Lista de valores", "", 7);
    Consulta(1, "PRINCIPAL",
             "SELECT caracter AS NOME FROM xelpa.clausula_in WHERE chave = 7 ORDER BY caracter");
    // A leftover from an earlier use of the same key; it must be gone before the new rows are
    // read, or the count would be 4.
    Sql("INSERT INTO xelpa.clausula_in_dados (chave, caracter) VALUES (7, 'antigo')");
    // Four entries, one of them empty: the empty one makes no row, so three remain.
    DadosModelo dados(kModelo, {{"ROMANEIOS", QStringList{"101", "102", "", "103"}}});
    EXPECT_EQ(Conta("SELECT count(*) FROM xelpa.clausula_in WHERE chave = 7"), 3);
    EXPECT_EQ(dados.Consulta("PRINCIPAL")->RecordCount(), 3);
    // a screenless caller hands the list as lines of one text; a name of no parameter is ignored
    DadosModelo deTexto(kModelo, ValoresDoPainel(kModelo, {{"romaneios", "201\n202"}, {"NINGUEM", "x"}}));
    // The second filling replaced the first: 101, 102 and 103 are gone.
    EXPECT_EQ(
        Scalar("SELECT string_agg(caracter, ',' ORDER BY caracter) FROM xelpa.clausula_in WHERE chave = 7"),
        "201,202");
}

TEST_F(ModeloDocumentoTest, StoredSqlRunsReadOnlyAndMustBeOneSelect) {
    // a table of the database: a read-only transaction may still write temporary tables
    Sql("CREATE TABLE public.modelo_alvo (x int)");
    Sql("INSERT INTO public.modelo_alvo VALUES (1), (2)");
    Modelo(kModelo, "D", "a.odt", OdtContrato());
    // A DELETE inside WITH returns rows and begins like a query, so its first word does not give
    // it away. PostgreSQL refuses it in a read-only transaction.
    Consulta(1, "APAGA", "WITH d AS (DELETE FROM public.modelo_alvo RETURNING x) SELECT x FROM d");
    EXPECT_THROW(DadosModelo(kModelo, {}), std::exception);
    // Still the two rows inserted above.
    EXPECT_EQ(Conta("SELECT count(*) FROM public.modelo_alvo"), 2);

    Sql("UPDATE xelpa.modelo_documento_query SET comando_sql = 'SELECT 1 AS X; DELETE FROM "
        "public.modelo_alvo'");
    // Caught by hand because the message is examined too: it must name the query, so that whoever
    // keeps the template can find it.
    try {
        DadosModelo dados(kModelo, {});
        ADD_FAILURE() << "two statements ran";
    } catch (const core::Exception& e) {
        EXPECT_TRUE(e.Message().contains("APAGA")) << e.Message().toStdString();
    }
    EXPECT_EQ(Conta("SELECT count(*) FROM public.modelo_alvo"), 2);

    // what a statement changes in the session is put back with its read
    Sql("UPDATE xelpa.modelo_documento_query SET comando_sql ="
        " 'SELECT set_config(''xelpa.modelo_teste'', ''mudou'', false) AS X'");
    // The third argument false makes set_config last for the session, unless its transaction is
    // rolled back. The value is still there to read from the data set, so the rows outlive that
    // transaction.
    DadosModelo dados(kModelo, {});
    EXPECT_EQ(dados.Consulta("APAGA")->FieldByName("X").AsString(), "mudou");
    // With true as second argument a setting that does not exist gives null instead of an error,
    // and coalesce makes both cases an empty string.
    EXPECT_EQ(Scalar("SELECT coalesce(current_setting('xelpa.modelo_teste', true), '')"), "");
    // and the session is writable again afterwards
    Sql("INSERT INTO public.modelo_alvo VALUES (3)");
}

TEST_F(ModeloDocumentoTest, ScreenlessPrintHandsTheDocumentsToTheChosenQueue) {
    Modelo(kModelo, "D", "termo.odt", OdtContrato());
    Parametro("NOME", "Caracter", "", 1);
    Consulta(1, "PRINCIPAL", "SELECT :NOME AS NOME, 1 AS VALOR, '' AS DATA");
    ProcessadorDeTeste processador;
    // Takes the place of the printer choice, with the file a print would go to.
    testsupport::PdfPrinter impressora({pasta.filePath("fila.pdf")});
    ui::ScriptedDialogs dialogos;
    dialogos.Expect(kProcessoConcluido);
    // The name that is no parameter is ignored here as well.
    ImprimeDocumentoSemTela(kModelo, {{"NOME", "Termo do Romaneio"}, {"SEM_PARAMETRO", "x"}});
    ASSERT_EQ(processador.impressos.size(), 1);
    QFile f(processador.impressos[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(TextoOdt(f.readAll()).first(), QStringLiteral("Contrato de Termo do Romaneio"));

    dialogos.Expect(kDocumentoNaoLocalizado);
    // No such template: the message is shown, and the one document already handed over stays the
    // only one.
    ImprimeDocumentoSemTela(kModelo + 5, {});
    EXPECT_EQ(processador.impressos.size(), 1);
}

// The report road: a report template of ours, its detail band on the master query and a
// sub-detail band on a query read again for each master row.
TEST_F(ModeloDocumentoTest, ReportTemplateRendersItsBandsBoundToNamedQueries) {
    // The top "consulta" names the query that drives the detail band, while the sub-detail band
    // names its own. Fields are asked for in upper case and by column name.
    const QByteArray relatorio = R"({
      "consulta": "ROMANEIOS",
      "bandas": [
        {"tipo": "cabecalho_pagina", "altura": 12, "itens": [
          {"tipo": "texto", "texto": "Romaneios do período", "x": 0, "y": 0, "largura": 120, "altura": 6, "negrito": true, "tamanho": 12},
          {"tipo": "sistema", "dado": "pagina", "texto": "Página ", "x": 150, "y": 0, "largura": 40, "altura": 5, "alinhamento": "direita"}]},
        {"tipo": "detalhe", "altura": 7, "itens": [
          {"tipo": "campo", "campo": "NUMERO", "x": 0, "y": 1, "largura": 30, "altura": 5},
          {"tipo": "campo", "campo": "CLIENTE", "x": 30, "y": 1, "largura": 100, "altura": 5}]},
        {"tipo": "subdetalhe", "consulta": "ITENS", "altura": 5, "itens": [
          {"tipo": "campo", "campo": "PRODUTO", "x": 10, "y": 0, "largura": 80, "altura": 5},
          {"tipo": "campo", "campo": "PESO", "formato": "###,##0.00", "x": 90, "y": 0, "largura": 30, "altura": 5, "alinhamento": "direita"}]},
        {"tipo": "rodape_pagina", "altura": 6, "itens": [{"tipo": "linha", "x": 0, "y": 0, "largura": 190, "altura": 1}]}
      ]})";
    // Kind "R" takes the report road and "D" the word-processor road. The stored content is the
    // JSON above, whatever the extension says.
    Modelo(kModelo, "R", "romaneios.rtm", relatorio);
    Consulta(1, "ROMANEIOS",
             "SELECT * FROM (VALUES (1001, 'Açougue Central'), (1002, 'Mercado Norte')) v(numero, cliente)");
    // The last argument makes query 1 its master, and :NUMERO is filled from the master's current
    // row: two products for 1001, one for 1002.
    Consulta(2, "ITENS",
             "SELECT produto, peso FROM (VALUES (1001, 'Picanha', 1234.5), (1001, 'Alcatra', 20), (1002, "
             "'Costela', 7.25))"
             " i(numero, produto, peso) WHERE numero = :NUMERO",
             "1");
    const QStringList pdfs = PdfsDoModelo(kModelo, {}, pasta.path());
    // A report is one file for all its master rows, unlike a document, which is one file for each.
    ASSERT_EQ(pdfs.size(), 1);
    const auto paginas = testsupport::ReadPdf(pdfs[0]);
    ASSERT_EQ(paginas.size(), 1u);
    const QString texto = paginas[0].text();
    // Each master row is followed at once by its own items, so the order of the words proves the
    // second query was read again. The format turns 1234.5 into 1.234,50 and 20 into 20,00.
    EXPECT_TRUE(texto.contains(QStringLiteral(
        "1001 Açougue Central Picanha 1.234,50 Alcatra 20,00 1002 Mercado Norte Costela 7,25")))
        << texto.toStdString();
    QFile::copy(pdfs[0], testsupport::TestOutputPath("printing_modelos", "relatorio_modelo.pdf"));
}

// The word-processor road to PDF through LibreOffice headless, when it is installed.
TEST_F(ModeloDocumentoTest, FilledDocumentsBecomePdfThroughTheWordProcessor) {
    if (!ProcessadorTexto::Atual().Disponivel())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    Modelo(kModelo, "D", "contrato.odt", OdtContrato());
    Consulta(
        1, "PRINCIPAL",
        "SELECT * FROM (VALUES ('Alfa Carnes', '10,50', '01/02/2026'), ('Beta Frios', '7,00', '02/02/2026'))"
        " v(nome, valor, data)");
    const QStringList pdfs = PdfsDoModelo(kModelo, {}, pasta.path());
    ASSERT_EQ(pdfs.size(), 2);
    const auto primeira = testsupport::ReadPdf(pdfs[0]);
    ASSERT_EQ(primeira.size(), 1u);
    // On the page the header is read first, whereas TextoOdt gives it last.
    EXPECT_EQ(primeira[0].text(),
              QStringLiteral("Contrato Alfa Carnes Contrato de Alfa Carnes Valor: 10,50 em 01/02/2026"));
    EXPECT_TRUE(testsupport::ReadPdf(pdfs[1])[0].text().contains(QStringLiteral("Beta Frios")));
    QFile::copy(pdfs[0], testsupport::TestOutputPath("printing_modelos", "documento_odt.pdf"));
}

} // namespace

namespace {

// The demo's templates print: its report template is our format, its ODT fills.
TEST_F(ModeloDocumentoTest, DemoTemplatesPrint) {
    QFile demo(QStringLiteral(XELPA_SOURCE_DIR "/db/demo/59_modelos_documento.sql"));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    // the file's statements as the demo loads them: all of them in one simple query
    PGresult* r = PQexec(Db().Handle(), demo.readAll().constData());
    // PQexec runs all the statements as one transaction, stops at the first error and returns the
    // last result it got, so this single status speaks for the whole file.
    ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
    PQclear(r);
    // The demo's templates are used through group 1. Without this row the test's own login could
    // not read them.
    Sql("INSERT INTO xelpa.grupo_documento_usuario (id_grupo_documento, usuario) VALUES (1, "
        "upper(session_user))");
    Sql("INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc) VALUES (880001, 'Fazenda "
        "Boa Vista Ltda',"
        " '12345678000190')");
    const QStringList relatorio = PdfsDoModelo(1, {}, pasta.path());
    EXPECT_TRUE(relatorio.isEmpty()); // no invoices here, and the report does not print empty
    // Tested only here, because the report above needs no word processor.
    if (!ProcessadorTexto::Atual().Disponivel())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    // The supplier's code is given as text, as a panel would give it.
    const QStringList termo = PdfsDoModelo(2, {{"FORNECEDOR", "880001"}}, pasta.path());
    ASSERT_EQ(termo.size(), 1);
    const auto paginas = testsupport::ReadPdf(termo[0]);
    ASSERT_EQ(paginas.size(), 1u);
    EXPECT_TRUE(paginas[0].text().contains(
        "Pelo presente termo, Fazenda Boa Vista Ltda, inscrita no CNPJ 12345678000190"))
        << paginas[0].text().toStdString();
    // A marker left over would mean a field that no column of the query fills.
    EXPECT_FALSE(paginas[0].text().contains("<<"));
    QFile::copy(termo[0], testsupport::TestOutputPath("printing_modelos", "termo_compromisso_demo.pdf"));
}

} // namespace
