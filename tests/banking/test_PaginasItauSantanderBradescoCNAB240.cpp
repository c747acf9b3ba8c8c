// The launch-form selectors of the Itaú, Santander and Bradesco CNAB 240 pages over a demo payable:
// the PIX launch forms and the supplier's key, Santander's own bank and the observation warning,
// the stored CNAB 240 captions, and the supplier bank's exit on the CNAB 240 page.
#include "ModalidadeFixture.h"
#include "framework/C_Global_Form.h"
#include "platform/db/Field.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "support/TestOutput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace paginas_itau_santander_test {

using banking::TF_Titulo_Pagar_Detalhe_Modalidade;

class PaginasItauSantanderCnab240Test : public testsupport::ModalidadeTest {
protected:
    // The demo row of `banco` in edit (moved to `outroBanco` when given), on the editor shown.
    void NaPagina(int banco, int outroBanco,
                  const std::function<void(TF_Titulo_Pagar_Detalhe_Modalidade&)>& driver) {
        Abre(TituloDoBanco(banco));
        Modalidades().Edit();
        Mostra([&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
            if (outroBanco) {
                Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(outroBanco);
                f.DBEdit2Exit();
            }
            driver(f);
        });
        Modalidades().Cancel();
    }
    // The user picks the item of `combo` with `caption`.
    static void Escolhe(QComboBox* combo, const QString& caption) {
        const int i = combo->findText(caption);
        ASSERT_GE(i, 0) << caption.toStdString();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    static QWidget* Foco() { return QApplication::focusWidget(); }
};

// A PIX transfer takes the supplier's key and leaves the account; a QR-code payment afterwards
// leaves the key too.
TEST_F(PaginasItauSantanderCnab240Test, ItauPixTransferThenQrCode) {
    Sql(QStringLiteral("RESET SESSION AUTHORIZATION"));
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.fornecedor SET tipo_chave = '02', chave_pix = 'PIX@FORNECEDOR.COM' "
            "WHERE codigo_fornecedor = (SELECT codigo_fornecedor FROM xelpa_fin.titulo_pagar WHERE "
            "sequencial_titulo_pagar = %1)")
            .arg(TituloDoBanco(341)));
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    NaPagina(341, 0, [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        ASSERT_TRUE(f.TabItau->isVisible());
        Campo("TIPO_CHAVE").Clear();
        Campo("CHAVE_PIX").Clear();
        Campo("CODIGO_PARAMETRO_PAG_INSS").SetAsString(QStringLiteral("2100"));
        Escolhe(f.dbFormaLancamentoItau, QStringLiteral("PIX TRANSFERÊNCIA"));
        EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("45"));
        EXPECT_EQ(Campo("DESCRICAO_MODALIDADE").AsString(), QStringLiteral("PIX TRANSFERÊNCIA"));
        EXPECT_EQ(Campo("TIPO_CHAVE").AsString(), QStringLiteral("02"));
        EXPECT_EQ(Campo("CHAVE_PIX").AsString(), QStringLiteral("PIX@FORNECEDOR.COM"));
        for (const char* c : {"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CODIGO_AGENCIA_FORNECEDOR",
                              "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR",
                              "DIGITO_CONTA_FORNECEDOR", "PIX_QRCODE", "CODIGO_PARAMETRO_PAG_INSS"})
            EXPECT_TRUE(Campo(c).IsNull()) << c;
        EXPECT_EQ(Campo("FINALIDADE_DOC").AsString(), QStringLiteral("20"));
        EXPECT_EQ(f.pgFormaLancItau->currentWidget(), f.tbPIX);

        Escolhe(f.dbFormaLancamentoItau, QStringLiteral("PIX QR-CODE"));
        EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("47"));
        EXPECT_TRUE(Campo("TIPO_CHAVE").IsNull());
        EXPECT_TRUE(Campo("CHAVE_PIX").IsNull());
        EXPECT_EQ(f.pgFormaLancItau->currentWidget(), f.tbPIX);
    });
}

// A credit to a Santander account needs the supplier at bank 33: told, and the bank becomes 33; a
// transfer to another bank brings the supplier's own bank back.
TEST_F(PaginasItauSantanderCnab240Test, SantanderCreditToAccountForcesItsBank) {
    NaPagina(341, 33, [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        ASSERT_TRUE(f.TabSantander->isVisible());
        Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(237);
        dialogs.Expect(
            QStringLiteral("Atenção !\r\n\r\nÉ necessário que o fornecedor, possua uma conta no Banco "
                           "Santander para efetuar o pagamento!!"));
        Escolhe(f.dbFormaLancamentoSantander, QStringLiteral("Crédito em Conta Corrente"));
        EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("01"));
        EXPECT_EQ(Campo("CODIGO_BANCO_FORNECEDOR").AsInteger(), 33);
        EXPECT_EQ(Campo("CODIGO_COMPENSACAO").AsString(), QStringLiteral("000"));

        // Already at 33: nothing to tell (an unexpected box fails the test).
        Escolhe(f.dbFormaLancamentoSantander, QStringLiteral("Crédito em Conta Corrente"));

        Escolhe(f.dbFormaLancamentoSantander,
                QStringLiteral("Transferências para outros bancos (DOC, TED CIP e TED STR)"));
        EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("03"));
        EXPECT_EQ(Campo("CODIGO_BANCO_FORNECEDOR").AsInteger(), 237);
        EXPECT_EQ(Campo("BANCO_CREDITO").AsString(), QStringLiteral("BANCO BRADESCO S.A."));
        EXPECT_EQ(Campo("CODIGO_COMPENSACAO").AsString(), QStringLiteral("700"));
    });
}

// The electronic-payment observation of the payable is told only for the launch forms after the
// first four (codes 01, 03, 05 and 10), and the choice is kept.
TEST_F(PaginasItauSantanderCnab240Test, SantanderObservationWarning) {
    NaPagina(341, 33, [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        db::Field& observacao = CampoTitulo("OBSERVACAO_PAGFOR");
        lista->Q_TituloPagar->Edit();
        observacao.SetAsString(QStringLiteral("PAGAR POR TED"));
        const QString aviso =
            QStringLiteral("Atenção! O Título possui observação Pagamento Eletrônico e a "
                           "Modalidade selecionada não permite o envio.\r\nPor Favor verificar.");
        Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(33);
        QComboBox* combo = f.dbFormaLancamentoSantander;
        for (int i = 0; i < combo->count(); ++i) {
            if (i >= 4)
                dialogs.Expect(aviso);
            Escolhe(combo, combo->itemText(i));
            EXPECT_EQ(Campo("DESCRICAO_MODALIDADE").AsString(), combo->itemText(i));
            if (i == 0)
                Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(33);
        }
        lista->Q_TituloPagar->Cancel();
    });
}

// CNAB 240 captions are stored as the list holds them, trailing blank and TAB included; a supplier
// bank no bank row has is told on every exit and keeps the focus, and an empty one clears the name.
TEST_F(PaginasItauSantanderCnab240Test, BradescoCnab240CaptionsAndUnknownBank) {
    NaPagina(237, 0, [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        ASSERT_TRUE(f.TabBradescoCNAB240->isVisible());
        Escolhe(f.DBCBFormaLancamentoBradesco, QStringLiteral("Cadastro de favorecidos \t"));
        EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("99"));
        EXPECT_EQ(Campo("DESCRICAO_MODALIDADE").AsString(), QStringLiteral("Cadastro de favorecidos \t"));
        Escolhe(f.DBCBFormaLancamentoBradesco, QStringLiteral("Tributo - IPVA\t"));
        EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("25"));
        Escolhe(f.DBCBFormaLancamentoBradesco, QStringLiteral("Crédito em Conta Corrente\t"));
        EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("01"));
        ASSERT_TRUE(f.dbeCodBancoFornBradesco->isVisible());

        f.dbeCodBancoFornBradesco->setFocus();
        f.dbeCodBancoFornBradesco->setText(QStringLiteral("999"));
        Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(999);
        for (int vez = 0; vez < 2; ++vez) {
            dialogs.Expect(QStringLiteral("Banco não encontrado. Verifique!"));
            xelpa::ExecutaOnExitDe(f.dbeCodBancoFornBradesco);
            EXPECT_EQ(Foco(), f.dbeCodBancoFornBradesco) << vez;
            EXPECT_TRUE(Campo("BANCO_CREDITO").IsNull());
        }
        Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(237);
        xelpa::ExecutaOnExitDe(f.dbeCodBancoFornBradesco);
        EXPECT_EQ(Campo("BANCO_CREDITO").AsString(), QStringLiteral("BANCO BRADESCO S.A."));
        Campo("CODIGO_BANCO_FORNECEDOR").Clear();
        xelpa::ExecutaOnExitDe(f.dbeCodBancoFornBradesco);
        EXPECT_TRUE(Campo("BANCO_CREDITO").IsNull());
    });
}

// The slip sheet of the three pages: its clear button, and pictures of the pages at the editor's
// size on a 1366x768 screen.
TEST_F(PaginasItauSantanderCnab240Test, TheSlipSheetsAndPicturesOfThePages) {
    Abre(TituloDoBanco(341));
    Modalidades().Edit();
    Mostra([&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        struct {
            int banco;
            const char* codigo;
            QLineEdit* edit;
            QAbstractButton* limpa;
            QWidget* folha;
            QWidget* bancoBoleto;
        } const vistas[] = {
            {341, "31", f.edtCodBarItau, f.SpeedButton22, f.TabDupBancariaItau, f.dbtCodBancoFornItau},
            {341, "45", nullptr, nullptr, f.tbPIX, nullptr},
            {33, "31", f.edtCodBarSantander, f.SpeedButton23, f.TabDupBancariaSantander,
             f.dbtCodBancoFornSantander},
            {33, "11", nullptr, nullptr, f.TabContasTributosComCodigoBarrasSantander, nullptr},
            {237, "31", f.edtCodBarBradesco, f.SpeedButton26, f.TabDupBancariaBradesco,
             f.dbtCodBancoFornBradesco},
            {237, "45", nullptr, nullptr, f.TabPix, nullptr},
        };
        for (const auto& v : vistas) {
            Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(v.banco);
            Campo("MODALIDADE_PAGAMENTO").SetAsString(QLatin1String(v.codigo));
            f.DBEdit2Exit();
            QApplication::processEvents();
            EXPECT_TRUE(v.folha->isVisible()) << v.banco << " " << v.codigo;
            if (v.edit) {
                // The slip bank's exit names the bank and brings its default bar-code type.
                xelpa::ExecutaOnExitDe(v.bancoBoleto);
                v.edit->setText(QStringLiteral("123"));
                v.limpa->click();
                EXPECT_TRUE(v.edit->text().isEmpty());
                EXPECT_EQ(QApplication::focusWidget(), v.edit);
            }
            EXPECT_TRUE(testsupport::SavePicture(
                f, QStringLiteral("banking"),
                QStringLiteral("modalidade_%1_%2_1366x768.png").arg(v.banco).arg(QLatin1String(v.codigo))));
        }
    });
    Modalidades().Cancel();
}

} // namespace paginas_itau_santander_test
