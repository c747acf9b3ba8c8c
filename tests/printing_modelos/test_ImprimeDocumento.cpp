// The template print dialog: the panel built at run time from the template's visible parameters,
// the template check, the lookups, and the view road with the panel's values.
#include "printing/modelos/U_ImprimeDocumento.h"

#include "ModelosFixture.h"
#include "platform/ui/ScriptedDialogs.h"
#include "printing/modelos/DocumentoOdt.h"
#include "printing/modelos/ImpressaoModelo.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace printing::modelos;
using namespace testmodelos;

namespace {

// Adds one template that has a parameter of each kind the panel treats differently, shared by the
// tests below.
class ImprimeDocumentoTest : public ModeloDocumentoTest {
protected:
    // Call it before the dialog is given the code. The parameters' order numbers, 1 to 5, matter
    // beyond the layout: a list parameter's order is also its key in CLAUSULA_IN.
    void Template() {
        Modelo(kModelo, "D", "termo.odt",
               testmodelos::Odt("<text:p>Termo de &lt;&lt;CLIENTE&gt;&gt; em &lt;&lt;DIA&gt;&gt;</text:p>"
                                "<text:p>Romaneios: &lt;&lt;ROMANEIOS&gt;&gt;</text:p>"));
        // CLIENTE and DATA are bound as parameters, but ROMANEIOS is read from list 3, since that
        // parameter's order is 3.
        Consulta(1, "PRINCIPAL",
                 "SELECT c.nome AS CLIENTE, to_char(:DATA, 'dd/mm/yyyy') AS DIA,"
                 " (SELECT string_agg(caracter, ', ' ORDER BY caracter) FROM xelpa.clausula_in WHERE chave = "
                 "3) AS ROMANEIOS"
                 " FROM (VALUES (10, 'Açougue Central'), (20, 'Mercado Norte')) c(codigo, nome) WHERE "
                 "c.codigo = :CLIENTE");
        // The lookup behind CLIENTE: the last argument marks it as a search query, and the
        // parameter's row below points at it by its number, 2.
        Consulta(2, "BUSCA_CLIENTE",
                 "SELECT 10 AS CODIGO, 'Açougue Central' AS NOME UNION ALL SELECT 20, 'Mercado Norte'",
                 "NULL", 1);
        // 'Outro' is a type the panel does not know, and INTERNO has the internal flag set, so it
        // must not show at all.
        Sql("INSERT INTO xelpa.modelo_documento_parametro (id_modelo_documento, id_modelo_documento_query, "
            "nome, label,"
            " tipo, valor_default, tamanho, ordem, pesquisa_descricao, parametro_interno) VALUES"
            " (880001, 2, 'CLIENTE', 'Cliente:', 'Numérico', '10', 60, 1, 1, 0),"
            " (880001, NULL, 'DATA', 'Data:', 'Data', NULL, 90, 2, 0, 0),"
            " (880001, NULL, 'ROMANEIOS', 'Romaneios:', 'Lista de valores', NULL, 120, 3, 0, 0),"
            " (880001, NULL, 'NOTA', 'Nota:', 'Outro', NULL, 80, 4, 0, 0),"
            " (880001, NULL, 'INTERNO', 'Interno:', 'Caracter', 'x', 80, 5, 0, 1)");
    }
};

TEST_F(ImprimeDocumentoTest, BuildsThePanelAndViewsTheTemplateWithItsValues) {
    Template();
    ProcessadorDeTeste processador;
    ui::ScriptedDialogs dialogos;
    TF_ImprimeDocumento d;
    testsupport::MostraAtiva(d);
    // The height without parameters, to which the panel's rows are added later.
    EXPECT_EQ(d.height(), 145);
    EXPECT_EQ(d.lblDocumento->text(), QStringLiteral("<Nenhum>"));

    dialogos.Expect(kDocumentoNaoLocalizado);
    testsupport::Digita(d, "edtDocumento", QString::number(kModelo + 9));
    QTest::keyClick(d.edtDocumento, Qt::Key_Return);
    // An unknown code gives the message and leaves the panel empty.
    EXPECT_EQ(d.gbParametros->findChildren<QWidget*>().size(), 0);

    testsupport::Digita(d, "edtDocumento", QString::number(kModelo));
    QTest::keyClick(d.edtDocumento, Qt::Key_Return);
    EXPECT_EQ(d.lblDocumento->text(), QStringLiteral("Modelo %1").arg(kModelo));
    // four visible rows, the list one taller; the unknown type gets its caption only
    EXPECT_EQ(d.gbParametros->height(), 25 + 4 * 25 + 28);
    EXPECT_EQ(d.height(), 145 + 4 * 25 + 28);
    // Controls are found by object name: the parameter's own name for the editor, with the prefix
    // lbl for the caption, psq for the search button and lblPsq for the description.
    auto* cliente = d.gbParametros->findChild<QLineEdit*>("CLIENTE");
    ASSERT_TRUE(cliente);
    EXPECT_EQ(cliente->text(), "10");
    EXPECT_TRUE(d.gbParametros->findChild<QToolButton*>("psqCLIENTE"));
    EXPECT_TRUE(d.gbParametros->findChild<QDateEdit*>("DATA"));
    auto* romaneios = d.gbParametros->findChild<QPlainTextEdit*>("ROMANEIOS");
    ASSERT_TRUE(romaneios);
    EXPECT_TRUE(d.gbParametros->findChild<QLabel*>("lblNOTA"));
    EXPECT_FALSE(d.gbParametros->findChild<QWidget*>("NOTA"));
    EXPECT_FALSE(d.gbParametros->findChild<QWidget*>("lblINTERNO"));

    // the lookup's description of the typed code
    testsupport::Digita(d, "CLIENTE", "20");
    // Leaving the field is what runs the lookup, so the description is read only after the Tab.
    QTest::keyClick(cliente, Qt::Key_Tab);
    EXPECT_EQ(d.gbParametros->findChild<QLabel*>("lblPsqCLIENTE")->text(), QStringLiteral("Mercado Norte"));
    d.gbParametros->findChild<QDateEdit*>("DATA")->setDate(QDate(2026, 12, 18));
    // Typed in reverse order; the query sorts the list, so the document must show 5001 before
    // 5002.
    romaneios->setPlainText("5002\n5001");

    // the same code again builds nothing: the values typed stay
    testsupport::Digita(d, "edtDocumento", QString::number(kModelo));
    QTest::keyClick(d.edtDocumento, Qt::Key_Return);
    // The pointer was taken before the code was typed again. A rebuilt panel would have put the
    // default 10 back.
    EXPECT_EQ(cliente->text(), "20");
    EXPECT_TRUE(testsupport::SavePicture(d, "printing_modelos", "F_ImprimeDocumento.png"));

    dialogos.Expect(kProcessoConcluido);
    testsupport::Clica(d, "B_Visualiza");
    ASSERT_EQ(processador.abertos.size(), 1);
    QFile f(processador.abertos[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the two body paragraphs are compared; what follows them is the header.
    EXPECT_EQ(TextoOdt(f.readAll()).mid(0, 2),
              (QStringList{"Termo de Mercado Norte em 18/12/2026", "Romaneios: 5001, 5002"}));
}

TEST_F(ImprimeDocumentoTest, ScreenlessEntryFillsThePanelFromTheCallersValues) {
    Template();
    ProcessadorDeTeste processador;
    ui::ScriptedDialogs dialogos;
    dialogos.Expect(kProcessoConcluido);
    TF_ImprimeDocumento d;
    // CLIENTE is not given, so its default 10 stands and brings "Açougue Central". NADA matches no
    // parameter and is passed over without an error.
    d.VisualizaDocumentoSemTela(kModelo,
                                {{"ROMANEIOS", "7001\n7002"}, {"DATA", QDate(2026, 1, 5)}, {"NADA", "x"}});
    EXPECT_FALSE(d.isVisible());
    ASSERT_EQ(processador.abertos.size(), 1);
    QFile f(processador.abertos[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(TextoOdt(f.readAll()).mid(0, 2),
              (QStringList{"Termo de Açougue Central em 05/01/2026", "Romaneios: 7001, 7002"}));
    // The two lines of the text became two rows, and they are still in the list after the document
    // was made.
    EXPECT_EQ(Conta("SELECT count(*) FROM xelpa.clausula_in WHERE chave = 3"), 2);
}

TEST_F(ImprimeDocumentoTest, AnEmptyCodeAsksForATemplate) {
    ui::ScriptedDialogs dialogos;
    TF_ImprimeDocumento d;
    testsupport::MostraAtiva(d);
    // With the code left empty this message is the only answer; no template has been chosen to
    // print.
    dialogos.Expect(QStringLiteral("Informe um modelo antes !!!"));
    testsupport::Clica(d, "B_Imprime");
}

} // namespace
