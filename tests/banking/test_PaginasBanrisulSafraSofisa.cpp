// The Banrisul and Safra pages over a demo payable: the Banrisul clearing house and its PIX key
// panel, the save refused while "PIX" stays on another launch form, and the Safra titles sheet
// checking a slip's bar code only for its collection launch forms.
#include "ModalidadeFixture.h"
#include "framework/C_Global_Form.h"
#include "platform/db/Field.h"
#include "platform/ui/DBRadioGroup.h"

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

} // namespace paginas_banrisul_safra_test
