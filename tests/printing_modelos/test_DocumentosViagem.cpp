// The trip-document dialog: the documents of each CT-e the console listed, each template filled
// from its own CT-e into a file of its own, and the console's own reports.
#include "printing/modelos/U_eDocImpressaoDocumentos.h"

#include "ModelosFixture.h"
#include "platform/ui/ScriptedDialogs.h"
#include "printing/modelos/DocumentoOdt.h"
#include "printing/modelos/ImpressaoModelo.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace printing::modelos;
using namespace testmodelos;

namespace {

// Stands in for the console and notes which of its own reports the dialog asked for. The flag is
// written as a number: "carta 1" is a print, "carta 0" a preview.
class ConsoleDeTeste : public ConsoleDocumentosViagem {
public:
    void imprimeCartaFrete(bool imprime) override { chamadas << QStringLiteral("carta %1").arg(imprime); }
    void previewAbastecimentoViagem(bool imprime) override {
        chamadas << QStringLiteral("abastecimento %1").arg(imprime);
    }
    QStringList chamadas;
};

// One trip with two CT-e, 990001 and 990002, both in the console's list and both under a company
// whose contract template is kModelo. Only the first has a freight letter.
class DocumentosViagemTest : public ModeloDocumentoTest {
protected:
    void SetUp() override {
        ModeloDocumentoTest::SetUp();
        // A skip in the base SetUp returns from that function alone; without this test the inserts
        // below would run with no database.
        if (IsSkipped())
            return;
        Modelo(kModelo, "D", "contrato.odt",
               testmodelos::Odt("<text:p>Contrato do CT-e &lt;&lt;NUMERO&gt;&gt;</text:p>"));
        // The query reads list 17, while the fixture fills only list 16. The CT-e in hand must
        // therefore be put in list 17 before each filling, and that is what gives each file its
        // own number.
        Consulta(1, "CTE",
                 "SELECT C.NUMERO_DOCUMENTO AS NUMERO FROM XELPA_FIS.CTE C"
                 " WHERE C.ID_CTE IN (SELECT NUMERO FROM XELPA.CLAUSULA_IN WHERE CHAVE = 17)");
        Sql("INSERT INTO xelpa_ven.parametros (codigo_empresa, id_modelo_documento_contrato) VALUES (880001, "
            "880001)");
        Sql("INSERT INTO xelpa_fis.cte (id_cte, numero_documento, codigo_empresa, situacao, forma_emissao, "
            "tipo_cte,"
            " subcontratado_id_entidade, tomador_papel) VALUES"
            " (990001, 501, 880001, 'A', 1, 0, 77001, 4), (990002, 502, 880001, 'A', 1, 0, 77001, 4)");
        Sql("INSERT INTO xelpa_fis.cte_viagem (id_cte_viagem, subcontratacao) VALUES (990001, 1)");
        Sql("INSERT INTO xelpa_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte, id_cte_viagem) VALUES"
            " (990001, 990001, 990001), (990002, 990002, 990001)");
        Sql("INSERT INTO xelpa_fis.cte_carta_frete (sequencial_carta_frete, id_cte) VALUES (990001, 990001)");
        // List 16 is the one the dialog takes its CT-e from.
        Sql("INSERT INTO xelpa.clausula_in_dados (chave, numero) VALUES (16, 990001), (16, 990002)");
    }
    // Gives the first paragraph, or an empty string when the file does not open, so that the
    // comparison fails instead of the test crashing.
    QString texto(const QString& arquivo) {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? TextoOdt(f.readAll()).first() : QString();
    }
    ProcessadorDeTeste processador;
    ConsoleDeTeste console;
    ui::ScriptedDialogs dialogos;
};

TEST_F(DocumentosViagemTest, TwoCteGiveTwoFilesEachFilledFromItsOwnCte) {
    TF_eDocImpressaoDocumentos d(console);
    testsupport::MostraAtiva(d);
    // A kind that has rows comes enabled and already ticked.
    EXPECT_TRUE(d.chkContrato->isEnabled() && d.chkContrato->isChecked());
    EXPECT_TRUE(d.chkCartaFrete->isEnabled() && d.chkCartaFrete->isChecked());
    // a kind without rows stays disabled
    EXPECT_FALSE(d.chkDeclaracao->isEnabled());
    EXPECT_FALSE(d.chkAbastecimento->isEnabled());
    EXPECT_TRUE(testsupport::SavePicture(d, "printing_modelos", "F_eDocImpressaoDocumentos.png"));

    // Unticked so that this run is the template step alone; the console must then have no call
    // noted.
    d.chkCartaFrete->setChecked(false);
    // Told beforehand, because the message opens and is answered inside the click.
    dialogos.Expect(kProcessoConcluido);
    testsupport::Clica(d, "B_Visualiza");
    ASSERT_EQ(processador.abertos.size(), 2);
    // The file name carries the CT-e's key, the text inside its document number: 990001 against
    // 501. Names made of the key keep the two files apart in one folder.
    EXPECT_EQ(QFileInfo(processador.abertos[0]).fileName(), "contrato-990001.odt");
    EXPECT_EQ(QFileInfo(processador.abertos[1]).fileName(), "contrato-990002.odt");
    EXPECT_EQ(texto(processador.abertos[0]), "Contrato do CT-e 501");
    EXPECT_EQ(texto(processador.abertos[1]), "Contrato do CT-e 502");
    EXPECT_TRUE(console.chamadas.isEmpty());

    // Print: the current printer, no question
    dialogos.Expect(kProcessoConcluido);
    testsupport::Clica(d, "B_Imprime");
    EXPECT_EQ(processador.impressos.size(), 2);
    // One queue name for each document, both empty.
    EXPECT_EQ(processador.filas, (QStringList{"", ""}));
}

TEST_F(DocumentosViagemTest, OnlyTheFreightLetterRunsNoTemplateStep) {
    TF_eDocImpressaoDocumentos d(console);
    testsupport::MostraAtiva(d);
    d.chkContrato->setChecked(false);
    dialogos.Expect(kProcessoConcluido);
    testsupport::Clica(d, "B_Imprime");
    EXPECT_TRUE(processador.abertos.isEmpty());
    EXPECT_TRUE(processador.impressos.isEmpty());
    // Print hands the flag through as true, and no document reaches the word processor.
    EXPECT_EQ(console.chamadas, QStringList{"carta 1"});
}

TEST_F(DocumentosViagemTest, NothingTickedOrAnUnauthorisedCtePrintsNothing) {
    {
        // The block ends this dialog's life before the status changes below.
        TF_eDocImpressaoDocumentos d(console);
        testsupport::MostraAtiva(d);
        d.chkContrato->setChecked(false);
        d.chkCartaFrete->setChecked(false);
        dialogos.Expect(QStringLiteral("É Necessário Informar um Tipo de Documento!"));
        testsupport::Clica(d, "B_Visualiza");
    }
    Sql("UPDATE xelpa_fis.cte SET situacao = 'D' WHERE id_cte = 990002");
    // A new dialog is opened after each change of the rows, so the outcome does not hang on
    // whether they are read at opening or at the click.
    TF_eDocImpressaoDocumentos d(console);
    testsupport::MostraAtiva(d);
    dialogos.Expect(QStringLiteral("O CT-e 502 Não esta com situação Autorizada! Por favor Verifique."));
    testsupport::Clica(d, "B_Visualiza");
    // CT-e 501 is still authorised and yet gets no document, nor does the freight letter go out:
    // one refused CT-e stops the whole batch.
    EXPECT_TRUE(processador.abertos.isEmpty());
    EXPECT_TRUE(console.chamadas.isEmpty());
    // another emission form may print unauthorised
    Sql("UPDATE xelpa_fis.cte SET forma_emissao = 2 WHERE id_cte = 990002");
    TF_eDocImpressaoDocumentos outra(console);
    testsupport::MostraAtiva(outra);
    dialogos.Expect(kProcessoConcluido);
    testsupport::Clica(outra, "B_Visualiza");
    EXPECT_EQ(processador.abertos.size(), 2);
    // B_Visualiza passes false, hence "carta 0".
    EXPECT_EQ(console.chamadas, QStringList{"carta 0"});
}

TEST_F(DocumentosViagemTest, ATemplateWithoutMasterQueryProducesNothingForItsCte) {
    // Giving the query a master turns it into a detail query and leaves the template with no
    // master. GeraDocumentosTexto would still give one unfilled document; for a trip the result
    // must be empty.
    Sql("UPDATE xelpa.modelo_documento_query SET id_query_master = 1");
    // IdCte 0 in the fresh record means that none was found yet, so the loop keeps the first "CO"
    // row.
    DocumentoViagem doc;
    for (const DocumentoViagem& d : LeDocumentosViagem())
        if (d.Tipo == "CO" && doc.IdCte == 0)
            doc = d;
    // Also stops the test when the loop found no contract at all.
    ASSERT_EQ(doc.IdCte, 990001);
    EXPECT_TRUE(GeraDocumentosViagem(doc, pasta.path()).isEmpty());
}

} // namespace
