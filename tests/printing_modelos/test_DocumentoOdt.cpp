// Filling ODT templates: every marker of a field replaced wherever it stands, in the body and in
// the page header, also when the word processor split it across runs; the package stays an ODT.
#include "printing/modelos/DocumentoOdt.h"
#include "printing/modelos/ModeloDocumento.h"

#include "OdtDeTeste.h"
#include "platform/core/Exception.h"

#include <gtest/gtest.h>

using namespace printing::modelos;

namespace {

// NOME carries &, < and > on purpose: put raw into the document's XML they would break it, so they
// have to be escaped on filling and read back as typed.
const CamposDocumento kCampos = {
    {"NOME", "Frigorífico Sul & Cia <Ltda>"}, {"VALOR", "1.234,50"}, {"CIDADE", "Lages"}};

TEST(DocumentoOdt, ReplacesEveryMarkerOfAFieldEverywhere) {
    // The markers are written as entities because the body is given as XML; the second argument is
    // the text of the page header.
    const QByteArray modelo = testmodelos::Odt(
        "<text:p>Contratante: &lt;&lt;NOME&gt;&gt;, valor &lt;&lt;VALOR&gt;&gt;.</text:p>"
        "<text:p>Assina &lt;&lt;NOME&gt;&gt; em &lt;&lt;CIDADE&gt;&gt;; de novo &lt;&lt;NOME&gt;&gt;</text:p>"
        // split by the word processor across formatting runs
        "<text:p>Dividido: <text:span>&lt;&lt;VA</text:span><text:span>LO</text:span>R&gt;&gt; fim</text:p>"
        "<table:table><table:table-row><table:table-cell><text:p>&lt;&lt;CIDADE&gt;&gt;</text:p>"
        "</table:table-cell></table:table-row></table:table>"
        "<text:p>Sem campo: &lt;&lt;OUTRO&gt;&gt; e &lt;&lt; texto solto</text:p>",
        "Cabeçalho de &lt;&lt;NOME&gt;&gt;");
    const QStringList texto = TextoOdt(PreencheOdt(modelo, kCampos));
    // One entry for each paragraph, the table cell's included, with the header's after the body's.
    // <<OUTRO>> has no field and the lone << has no end, so both stay as they stand.
    const QStringList esperado = {
        "Contratante: Frigorífico Sul & Cia <Ltda>, valor 1.234,50.",
        "Assina Frigorífico Sul & Cia <Ltda> em Lages; de novo Frigorífico Sul & Cia <Ltda>",
        "Dividido: 1.234,50 fim",
        "Lages",
        "Sem campo: <<OUTRO>> e << texto solto",
        "Cabeçalho de Frigorífico Sul & Cia <Ltda>",
    };
    EXPECT_EQ(texto, esperado);
}

TEST(DocumentoOdt, AValueIsNotSearchedForMarkersAndItsLineBreaksStay) {
    // A's value is itself a marker. Were the result searched again, <<B>> would turn into B's two
    // lines; the first field must come out literally.
    const QByteArray modelo = testmodelos::Odt("<text:p>&lt;&lt;A&gt;&gt;|&lt;&lt;B&gt;&gt;</text:p>");
    const QStringList texto = TextoOdt(PreencheOdt(modelo, {{"A", "<<B>>"}, {"B", "linha 1\nlinha 2"}}));
    // The empty last entry is the header's paragraph, as no header text was given.
    EXPECT_EQ(texto, (QStringList{"<<B>>|linha 1\nlinha 2", ""}));
}

TEST(DocumentoOdt, KeepsTheMimetypeFirstAndStoredSoOfficeOpensIt) {
    const QByteArray filled = PreencheOdt(testmodelos::Odt("<text:p>&lt;&lt;NOME&gt;&gt;</text:p>"), kCampos);
    // A ZIP local header has 30 fixed bytes and then the name, here 8 letters: 30 + 8 = 38.
    // Asserted, because the reads below index into the array.
    ASSERT_GT(filled.size(), 38 + 8);
    // first local header: signature, method 0 (stored) at offset 8, name at offset 30
    EXPECT_EQ(filled.left(4), QByteArray("PK\x03\x04", 4));
    EXPECT_EQ(filled[8], '\0');
    EXPECT_EQ(filled.mid(30, 8), QByteArray("mimetype"));
    EXPECT_TRUE(EhOdt(filled));
}

TEST(DocumentoOdt, RefusesWhatIsNoOdt) {
    EXPECT_FALSE(EhOdt("texto qualquer"));
    EXPECT_THROW(PreencheOdt("texto qualquer", kCampos), core::Exception);
}

TEST(ModeloDocumento, FileNamesFromTheDatabaseAreBaseNames) {
    const std::pair<const char*, const char*> casos[] = {
        {"contrato.odt", "contrato.odt"},
        {"../../home/x/.bashrc", ".bashrc"},
        {"C:\\Modelos\\termo.odt", "termo.odt"},
        {"/etc/passwd", "passwd"},
        {"..", ""},
        {"pasta/", ""},
    };
    for (const auto& [nome, base] : casos)
        EXPECT_EQ(NomeBase(QString::fromUtf8(nome)), QString::fromUtf8(base)) << nome;
}

TEST(ModeloDocumento, StoredSqlMustBeOneSelect) {
    // A semicolon inside a string, a quoted name, a dollar quote or a comment does not end the
    // statement, and empty statements after the last one are let pass. What counts is one
    // statement and how it begins, after blanks and comments: SELECT, WITH or an opening
    // parenthesis.
    const std::pair<const char*, bool> casos[] = {
        {"SELECT 1", true},
        {"  select * from x where a = ';' -- fim; delete", true},
        {"WITH a AS (SELECT 1) SELECT * FROM a;", true},
        {"(SELECT 1) UNION (SELECT 2)", true},
        {"/* cabeçalho */ SELECT $$;$$, 'a;b', \"c;d\" FROM t; -- ok\n", true},
        {"SELECT 1; DELETE FROM xelpa.clausula_in_dados", false},
        {"SELECT 1;;", true},
        {"DELETE FROM t", false},
        {"UPDATE t SET a = 1 RETURNING *", false},
        {"INSERT INTO t SELECT 1", false},
        {"", false},
        {"SELECT 1 /* ; */ ; SELECT 2", false},
    };
    for (const auto& [sql, ok] : casos)
        EXPECT_EQ(UmSelect(QString::fromUtf8(sql)), ok) << sql;
}

} // namespace
