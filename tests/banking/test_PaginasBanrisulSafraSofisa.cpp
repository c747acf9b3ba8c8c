// The Banrisul and Safra pages over a demo payable: the Banrisul clearing house and its PIX key
// panel, the save refused while "PIX" stays on another launch form, and the Safra titles sheet
// checking a slip's bar code only for its collection launch forms.
#include "ModalidadeFixture.h"
#include "framework/C_Global_Form.h"
#include "platform/db/Field.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/PageControl.h"
#include "support/TestOutput.h"

#include <QApplication>

#include <QAbstractButton>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace paginas_banrisul_safra_test {

using banking::TF_Titulo_Pagar_Detalhe_Modalidade;

class PaginasListasTest : public testsupport::ModalidadeTest {
protected:
    // The Banrisul demo row in edit (moved to `banco`), on the editor shown, laid out for `codigo`.
    void Na(int banco, const char* codigo,
            const std::function<void(TF_Titulo_Pagar_Detalhe_Modalidade&)>& driver) {
        Abre(TituloDoBanco(41));
        Modalidades().Edit();
        Mostra([&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
            Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(banco);
            f.DBEdit2Exit();
            Campo("MODALIDADE_PAGAMENTO").SetAsString(QLatin1String(codigo));
            f.MostraCamposModalidade();
            driver(f);
        });
        Modalidades().Cancel();
    }
};

// A PIX transfer lays the key panel open; on another launch form "TED" closes it and empties the key.
TEST_F(PaginasListasTest, BanrisulPixPanelFollowsTheClearingHouse) {
    Na(41, "45", [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        EXPECT_TRUE(f.pnlBanrisulPix->isEnabled());
        EXPECT_TRUE(f.ckb_Banrisul_tipo_chave_pix->isEnabled());

        Campo("MODALIDADE_PAGAMENTO").SetAsString(QStringLiteral("01"));
        f.MostraCamposModalidade();
        ASSERT_TRUE(f.rgpBanrisulCamaraCompensacao->isEnabled());
        Campo("TIPO_CHAVE").SetAsString(QStringLiteral("02"));
        Campo("CHAVE_PIX").SetAsString(QStringLiteral("A@B.COM"));
        f.rgpBanrisulCamaraCompensacao->Button(0)->click();
        f.rgpBanrisulCamaraCompensacao->Button(1)->click();
        EXPECT_EQ(Campo("CODIGO_COMPENSACAO").AsString(), QStringLiteral("018"));
        EXPECT_FALSE(f.pnlBanrisulPix->isEnabled());
        EXPECT_TRUE(Campo("TIPO_CHAVE").IsNull());
        EXPECT_TRUE(Campo("CHAVE_PIX").IsNull());
    });
}

// While "PIX" stays chosen on another launch form the save refuses the row.
TEST_F(PaginasListasTest, BanrisulSaveRefusesPixOutsideAPixTransfer) {
    Na(41, "01", [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        f.rgpBanrisulCamaraCompensacao->SetItemIndex(2);
        dialogs.Expect(QStringLiteral(
            "Atenção: Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\""));
        EXPECT_THROW(f.Grava(), core::EAbort);
        EXPECT_EQ(Modalidades().State(), db::DataSetState::Edit);
    });
}

// The titles sheet checks a slip's bar code for "CAB" and "COB" only.
TEST_F(PaginasListasTest, SafraChecksTheBarCodeOnlyForCollections) {
    Na(422, "COB", [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        QLineEdit* codigo = f.edtSafraCodBarraTT;
        Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(237);
        codigo->setText(QString(45, QLatin1Char('1')));
        const QString incorreta =
            QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!");
        for (const char* conferida : {"COB", "CAB"}) {
            Campo("MODALIDADE_PAGAMENTO").SetAsString(QLatin1String(conferida));
            dialogs.Expect(incorreta);
            EXPECT_THROW(xelpa::ExecutaOnExitDe(codigo), core::EAbort) << conferida;
        }
        for (const char* livre : {"DOC", "TED", "CC", "30"}) {
            Campo("MODALIDADE_PAGAMENTO").SetAsString(QLatin1String(livre));
            EXPECT_NO_THROW(xelpa::ExecutaOnExitDe(codigo)) << livre;
        }
    });
}

// Safra's occurrence and document kind: both sheets show and write the same two columns, and a
// credit launch form starts them as "Inclusão" and "Outros".
TEST_F(PaginasListasTest, SafraOccurrenceAndDocumentKind) {
    Na(422, "DOC", [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        ASSERT_TRUE(f.rgSafraCodigoOcorrencia->isVisible());
        EXPECT_EQ(f.rgSafraTipoDocumento->Values(),
                  (QStringList{QStringLiteral("DUP"), QStringLiteral("NF"), QStringLiteral("REC"),
                               QStringLiteral("NFF"), QStringLiteral("BLQ"), QStringLiteral("OUT"),
                               QStringLiteral("NP")}));
        f.rgSafraTipoDocumento->Button(1)->click();
        f.rgSafraCodigoOcorrencia->Button(2)->click();
        EXPECT_EQ(Campo("TIPO_DOCUMENTO").AsString(), QStringLiteral("NF"));
        EXPECT_EQ(Campo("INDICATIVO_FORMA_PAGAMENTO").AsString(), QStringLiteral("03"));
        // The titles sheet shows the same row.
        EXPECT_EQ(f.rgSafraTipoDocumentoTT->ItemIndex(), 1);
        EXPECT_EQ(f.rgSafraCodigoOcorrenciaTT->ItemIndex(), 2);
        f.rgSafraCodigoOcorrenciaTT->Button(5)->click();
        EXPECT_EQ(Campo("INDICATIVO_FORMA_PAGAMENTO").AsString(), QStringLiteral("06"));
    });
}

// The favoured party's panel of the list-driven pages: a new row keeps the supplier as its
// favoured party where the panel shows, and a tax launch form, which hides it, leaves none.
TEST_F(PaginasListasTest, ANewRowKeepsItsFavouredPartyWhereThePanelShows) {
    const struct {
        int banco;
        const char* credito;
        const char* painel;
    } paginas[] = {{41, "01", "PnlBanrisulFavorecido"},
                   {637, "01", "pnlSofisaFavorecido"},
                   {756, "01", "PnlFavorecidoCPF_CNPJSicoob"},
                   {422, "DOC", "PnlSafraFavorecido"}};
    Abre(TituloDoBanco(41));
    for (const auto& p : paginas) {
        Modalidades().Append();
        Mostra([&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
            Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(p.banco);
            f.DBEdit2Exit();
            Campo("MODALIDADE_PAGAMENTO").SetAsString(QLatin1String(p.credito));
            f.MostraCamposModalidade();
            auto* painel = f.findChild<QWidget*>(QLatin1String(p.painel));
            ASSERT_NE(painel, nullptr) << p.painel;
            EXPECT_TRUE(painel->isVisible()) << p.banco;
            EXPECT_EQ(Campo("RAZAO_SOCIAL_FAVORECIDO").AsString(),
                      CampoTitulo("RAZAO_SOCIAL_FORNECEDOR").AsString())
                << p.banco;
            if (p.banco != 422) {
                Campo("MODALIDADE_PAGAMENTO").SetAsString(QStringLiteral("17"));
                f.MostraCamposModalidade();
                EXPECT_FALSE(painel->isVisible()) << p.banco;
                EXPECT_TRUE(Campo("RAZAO_SOCIAL_FAVORECIDO").IsNull()) << p.banco;
            }
        });
        Modalidades().Cancel();
    }
}

// The SICOOB page: the bank's lists in its lookups, the FGTS box of a new row, and a tax bar code
// read into its utility and tax sub-page.
TEST_F(PaginasListasTest, SicoobListsFgtsAndTaxBarCode) {
    Abre(TituloDoBanco(41));
    Modalidades().Append();
    Mostra([&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(756);
        f.DBEdit2Exit();
        ASSERT_TRUE(f.TbSSicoob->isVisible());
        EXPECT_GT(f.Q_FinalidadeDocPagto->RecordCount(), 0);
        for (ui::DBLookupComboBox* c : {f.DBLookupComboBox1, f.DBLookupComboBox4, f.DBLookupComboBox5})
            EXPECT_EQ(c->count(), f.Q_FinalidadeDocPagto->RecordCount()) << c->objectName().toStdString();

        Campo("MODALIDADE_PAGAMENTO").SetAsString(QStringLiteral("11"));
        f.MostraCamposModalidade();
        ASSERT_TRUE(f.TbSContasTributosComCodigoBarrasSicoob->isVisible());
        Campo("TIPO_CONTRIBUINTE").SetAsInteger(1);
        f.CkBPgtoFGTSSicoob->click();
        EXPECT_EQ(Campo("PAGAMENTO_FGTS").AsString(), QStringLiteral("1"));
        EXPECT_EQ(Campo("TIPO_CONTRIBUINTE").AsInteger(), 2);

        // A utility code whose value indicator is 6: blocks, value and due date from it.
        f.EdtCodBarraSicoobCtaTriComCodigoBarra->setFocus();
        Campo("CODIGO_BARRA_BOLETO")
            .SetAsString(QStringLiteral("82660000001234500012025013112345678901234567"));
        xelpa::ExecutaOnExitDe(f.EdtCodBarraSicoobCtaTriComCodigoBarra);
        EXPECT_EQ(Campo("LINHA_DIGITAVEL_BLOCO1").AsString(), QStringLiteral("826600000010"));
        EXPECT_EQ(Campo("LINHA_DIGITAVEL_BLOCO4").AsString(), QStringLiteral("789012345672"));
        EXPECT_EQ(Campo("VALOR").AsString(), QStringLiteral("123.45"));
    });
    Modalidades().Cancel();
}

// Pictures of the sub-pages of the four list-driven pages, at the editor's size on a 1366x768
// screen.
TEST_F(PaginasListasTest, PicturesOfTheListDrivenSubPages) {
    Abre(TituloDoBanco(41));
    Modalidades().Edit();
    Mostra([&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        const std::pair<int, const char*> vistas[] = {{41, "01"},   {41, "30"},   {41, "11"},  {41, "16"},
                                                      {422, "DOC"}, {422, "CAB"}, {637, "01"}, {637, "30"},
                                                      {637, "11"},  {637, "16"},  {637, "45"}, {756, "01"},
                                                      {756, "30"},  {756, "11"},  {756, "16"}};
        for (const auto& [banco, codigo] : vistas) {
            Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(banco);
            f.DBEdit2Exit();
            Campo("MODALIDADE_PAGAMENTO").SetAsString(QLatin1String(codigo));
            f.MostraCamposModalidade();
            QApplication::processEvents();
            EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("banking"),
                                                 QStringLiteral("modalidade_pagina_%1_%2_1366x768.png")
                                                     .arg(banco)
                                                     .arg(QLatin1String(codigo))));
        }
    });
    Modalidades().Cancel();
}

} // namespace paginas_banrisul_safra_test
