// The console form: its NF-e and imported-invoice openings (what each page and button shows),
// the coloured log box and the selection buttons.
#include "edocs/eDoc/U_eDoc.h"

#include "edocs/EDocDbTest.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/DbFixture.h"
#include "support/TestOutput.h"

#include <QAbstractButton>
#include <QTextBlock>
#include <gtest/gtest.h>

using namespace edocs;

namespace {

// Fixture for opening the console on stored documents. Its three fiscal notes and one entry note
// are chosen so that the same id can open two different pages and one id is present but hidden.
class eDocTest : public edocstest::EDocDbTest {
protected:
    eDocTest()
        : EDocDbTest(0) {}
    void SetUp() override {
        EDocDbTest::SetUp();
        if (IsSkipped())
            return;
        // 8801 is a cancelled outgoing note with both protocols. 8802 is an authorised incoming
        // one without them. 8803 has visualizar 0, so it exists but must not open.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, origem, "
            "numero_documento, chave_acesso, data_emissao, situacao, forma_emissao, id_entidade_dest, "
            "nome_dest, "
            "valor_total, visualizar, usuario_criacao, numero_protocolo, data_autorizacao, "
            "numero_protocolo_cancelamento, data_cancelamento) VALUES "
            "(8801, 9901, 1, 'A', 1234, '41201212345678000199550010000012341000012340', '2026-12-18', 'C', "
            "1, "
            "77, 'Frigorífico Alfa', 12345.6, 1, 'ANA', '141260000012345', '2026-12-18 10:00:00', "
            "'141260000099999', '2026-12-19 09:30:00'), "
            "(8802, 9901, 0, 'A', 55, '41201212345678000199550010000000551000000550', '2026-12-18', 'A', 1, "
            "78, 'Curtume Beta', 10, 1, 'ANA', NULL, NULL, NULL, NULL), "
            "(8803, 9901, 1, 'A', 56, NULL, '2026-12-18', 'A', 1, 78, 'Oculta', 10, 0, 'ANA', NULL, NULL, "
            "NULL, "
            "NULL)"));
        // This entry note points to 8802 but has its own kind (cte), key (model 57) and state (F).
        // Those values tell the imported-document page from the NF-e page of the same id.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, "
            "serie, "
            "especie, data_emissao, valor_total, chave_acesso_nfe, situacao, importada, id_nota_fiscal) "
            "VALUES "
            "(5501, 9901, 55, '1', 'cte', '2026-12-18', 10, '41201212345678000199570010000000551000000550', "
            "'F', 1, 8802)"));
    }

    // The action panel's buttons that the form would show.
    static QStringList BotoesVisiveis(TF_eDoc& form) {
        // isVisibleTo asks whether a button would show if the form did, so the form need not be on
        // screen; isVisible would be false for all of them before show().
        QStringList nomes;
        for (QAbstractButton* b : form.Panel1->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(&form))
                nomes << b->objectName();
        // findChildren follows the order of the object tree; sorting lets the tests compare with
        // an alphabetical list.
        nomes.sort();
        return nomes;
    }
};

TEST_F(eDocTest, UmaNotaImportadaDoRegistroMostraSoPreviewImprimeEExporta) {
    TF_eDoc form;
    // Has to be set before preparaNFe, which picks the page by it. The second form below leaves it
    // out and gets the NF-e page for the same id.
    form.vIdentificador = kOrigemNotaEntrada;
    ASSERT_TRUE(form.preparaNFe(8802));
    EXPECT_TRUE(form.ehDFe());
    EXPECT_EQ(BotoesVisiveis(form), (QStringList{"btnExporta", "btnImprime", "btnPreview"}));
    EXPECT_FALSE(form.GroupBoxEdoc->isVisibleTo(&form));
    EXPECT_FALSE(form.lblOperacoes->isVisibleTo(&form));
    EXPECT_FALSE(form.comboModo->isEnabled());
    // Tab visibility goes by index, so the index is looked up from the page widget and not written
    // as a number.
    const int aba = form.PageControl1->indexOf(form.TabSheetDFe);
    EXPECT_TRUE(form.PageControl1->isTabVisible(aba));
    EXPECT_FALSE(form.PageControl1->isTabVisible(form.PageControl1->indexOf(form.TabSheetNFe)));
    // The caption, the DACTE label and the key below follow the entry note, which is a CT-e, and
    // not the NF-e 8802 it is linked to.
    EXPECT_EQ(form.PageControl1->tabText(aba), u" CTe ");
    EXPECT_EQ(form.LblDanfeDacte->text(), u"DACTE");
    EXPECT_EQ(form.DBText18->text(), u"41201212345678000199570010000000551000000550");
    // F is the state of the entry note; the fiscal note 8802 itself has A.
    EXPECT_EQ(form.DBTextSituacaoDFe->text(), u"Fechada");

    // The same NF-e opened from elsewhere is the console's own NF-e page.
    TF_eDoc outro;
    ASSERT_TRUE(outro.preparaNFe(8802));
    EXPECT_FALSE(outro.ehDFe());
    EXPECT_TRUE(outro.PageControl1->isTabVisible(outro.PageControl1->indexOf(outro.TabSheetNFe)));
    EXPECT_FALSE(outro.PageControl1->isTabVisible(outro.PageControl1->indexOf(outro.TabSheetDFe)));
}

// Checks how the stored values of a cancelled note are shown, and which of the two button panels
// appears.
TEST_F(eDocTest, UmaNFeCanceladaMostraOCancelamentoEEmpresaSemNFeOPainelDeImpressao) {
    TF_eDoc form;
    ASSERT_TRUE(form.preparaNFe(8801));
    EXPECT_TRUE(form.GroupCancelamento->isVisibleTo(&form));
    // Protocol and date share one label, joined by " - ", with the date turned from 2026-12-19
    // into day, month, year.
    EXPECT_EQ(form.DBTextProtocoloCancelamento->text(), u"141260000099999 - 19/12/2026 09:30:00");
    EXPECT_EQ(form.DBTextProtocolo->text(), u"141260000012345 - 18/12/2026 10:00:00");
    EXPECT_EQ(form.DBTextTipo->text(), u"Saída");
    // The stored 12345.6 is shown with a point for thousands, a comma for decimals and two places.
    EXPECT_EQ(form.DBTextValor->text(), u"12.345,60");
    EXPECT_EQ(form.DBTextDataEmissao->text(), u"18/12/2026");
    EXPECT_EQ(form.DBText4->text(), u"41201212345678000199550010000012341000012340");
    // The two panels stand in for each other: the action panel is hidden and the print panel
    // shown.
    EXPECT_FALSE(form.Panel1->isVisibleTo(&form));
    EXPECT_TRUE(form.Pnl_Impressao->isVisibleTo(&form));
    EXPECT_FALSE(form.BtnCancelaFormulario->isEnabled());
    EXPECT_FALSE(form.Panel4->isVisibleTo(&form));

    // The visibility checks above need no shown form; showing it serves the picture. save()
    // returns false when the file cannot be written, and that fails the test.
    form.resize(1366, 768);
    form.show();
    EXPECT_TRUE(form.grab().save(
        testsupport::TestOutputPath(QStringLiteral("edocs"), QStringLiteral("edoc_nfe.png"))));
    form.close();

    // An authorised one hides the cancellation group; a hidden row or an unknown id is no document.
    TF_eDoc autorizada;
    ASSERT_TRUE(autorizada.preparaNFe(8802));
    EXPECT_FALSE(autorizada.GroupCancelamento->isVisibleTo(&autorizada));
    // 8803 is there with visualizar 0 and 4242 has no row; both must end in the same message and a
    // false result.
    for (int id : {8803, 4242}) {
        TF_eDoc nenhuma;
        // The expected message is registered before the call, because the dialog opens inside
        // preparaNFe.
        dialogs.Expect(QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"));
        EXPECT_FALSE(nenhuma.preparaNFe(id)) << id;
    }
}

// Each call of exibirLog must add exactly one paragraph, in the colour and weight of its kind.
TEST_F(eDocTest, OLogMostraCadaTipoNaSuaCor) {
    TF_eDoc form;
    form.exibirLog(QStringLiteral("Enviando a NF-e 1234"), kCorProgresso);
    form.exibirLog(QStringLiteral("NF-e 1234 autorizada"), kCorSucesso);
    // An empty text still makes a paragraph of its own, a blank line between two messages.
    form.exibirLog(QString(), kCorProgresso);
    form.exibirLog(QStringLiteral("Rejeição 225"), kCorFalha);
    struct Linha {
        const char* texto;
        QColor cor;
        bool negrito;
    };
    const Linha esperadas[] = {{"Enviando a NF-e 1234", Qt::black, false},
                               {"NF-e 1234 autorizada", QColor(0, 0x80, 0), true},
                               {"", Qt::black, false},
                               {"Rejeição 225", Qt::red, true}};
    QTextBlock bloco = form.RichProgresso->document()->begin();
    for (const Linha& l : esperadas) {
        ASSERT_TRUE(bloco.isValid());
        EXPECT_EQ(bloco.text(), QString::fromUtf8(l.texto));
        // A paragraph without text has no fragment to take a format from, so only its presence is
        // checked.
        if (!bloco.text().isEmpty()) {
            const QTextCharFormat f = bloco.begin().fragment().charFormat();
            EXPECT_EQ(f.foreground().color(), l.cor) << l.texto;
            EXPECT_EQ(f.fontWeight() == QFont::Bold, l.negrito) << l.texto;
        }
        bloco = bloco.next();
    }
    // No paragraph may follow the fourth, so a stray line break before or after a message would be
    // noticed.
    EXPECT_FALSE(bloco.isValid());
}

} // namespace

// Needs no database: an in-memory list is tied to one page, and the selection buttons must act on
// the list of the page in view.
TEST(eDocSelecao, MarcaDesmarcaEInverteALinhaDaPaginaEmVista) {
    TF_eDoc form;
    db::MemDataSet lista;
    lista.AddField(QStringLiteral("SEL"), db::FieldType::Integer);
    lista.AddField(QStringLiteral("NUMERO_DOCUMENTO"), db::FieldType::Integer);
    lista.Open();
    // The three starting values are ticked, unticked and null.
    for (const QVariant& sel : {QVariant(1), QVariant(0), QVariant()}) {
        lista.Append();
        // The null row skips the assignment and keeps an empty SEL, which is how it differs from a
        // row with 0.
        if (!sel.isNull())
            lista.FieldByName(QStringLiteral("SEL")).SetAsInteger(sel.toInt());
        lista.FieldByName(QStringLiteral("NUMERO_DOCUMENTO")).SetAsInteger(lista.RecordCount() + 1);
        lista.Post();
    }
    lista.First();
    lista.Next();
    // Joins the SEL values in row order; a null adds nothing, so the starting list reads "10" for
    // three rows. It leaves the cursor at the end of the list.
    auto marcas = [&] {
        QString s;
        for (lista.First(); !lista.Eof(); lista.Next())
            s += lista.FieldByName(QStringLiteral("SEL")).AsString();
        return s;
    };
    form.RegistraListaSelecao(form.TabSheetRomaneio, &lista);
    form.PageControl1->setTabVisible(form.PageControl1->indexOf(form.TabSheetRomaneio), true);

    // On the NF-e page the buttons touch nothing.
    form.PageControl1->setCurrentWidget(form.TabSheetNFe);
    form.b_SelecionarTodosClick();
    EXPECT_EQ(marcas(), u"10");

    form.PageControl1->setCurrentWidget(form.TabSheetRomaneio);
    // marcas left the cursor past the last row, so it is put back on the second one before the
    // button is used.
    lista.First();
    lista.Next();
    form.b_InverterSelecaoClick();
    // From 1, 0 and null to 0, 1 and 1: inverting treats a null as unticked. The null is gone from
    // here on, so the marks read as three digits.
    EXPECT_EQ(marcas(), u"011");
    form.b_SelecionarTodosClick();
    EXPECT_EQ(marcas(), u"111");
    form.b_DesmarcarTodosClick();
    EXPECT_EQ(marcas(), u"000");
    form.b_InverterSelecaoClick();
    EXPECT_EQ(marcas(), u"111");
}
