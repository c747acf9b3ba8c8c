// The handler families of the bank pages, on the Banrisul page of the modality editor over a demo
// payable: the slip's bank and bar-code type, the utility and tax typed-line blocks, the INSS
// payment code and the clearing house; the typed-line block check as a table.
#include "ModalidadeFixture.h"
#include "banking/CamposBoleto/CamposBoleto.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/FamiliasPaginas.h"
#include "framework/C_Global_Form.h"
#include "framework/Rotinas.h"
#include "framework/U_PesquisaGlobal.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "support/TestOutput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace familias_paginas_test {

using banking::TF_Titulo_Pagar_Detalhe_Modalidade;

// A utility collection code (value indicator 6: modulus 10, 123.45, no due date) and its blocks.
struct CodigoArrecadacao {
    QString codigo;
    QStringList blocos;
};

CodigoArrecadacao Arrecadacao() {
    const QString semDigito = QStringLiteral("816") + QStringLiteral("00000012345") +
                              QStringLiteral("12345678901234567890123456789");
    CodigoArrecadacao c;
    c.codigo =
        semDigito.left(3) + QString::number(xelpa::DigitoArrecadacao(semDigito, 10)) + semDigito.mid(3);
    for (int i = 0; i < 4; ++i) {
        const QString parte = c.codigo.mid(11 * i, 11);
        c.blocos << parte + QString::number(xelpa::DigitoArrecadacao(parte, 10));
    }
    return c;
}

TEST(FamiliasPaginas, TheTypedLineBlockCheck) {
    const CodigoArrecadacao a = Arrecadacao();
    QString errado = a.blocos[2];
    errado[11] = QChar(u'0' + (errado.at(11).digitValue() + 1) % 10);
    const QString doze =
        QStringLiteral("Atenção! O Bloco da Linha digitável deverá conter 12 dígitos. Por favor verifique.");
    const QString primeiro = QStringLiteral(
        "Atenção! O Bloco 1 deve ser preenchido antes de preencher os demais blocos. Por favor verifique.");
    const QString digito = QStringLiteral("Atenção! Dígito Verificardo não confere!");
    struct {
        QString bloco, bloco1, mensagem;
        bool erro;
    } const casos[] = {
        {a.blocos[2], a.blocos[0], QString(), false},
        {errado, a.blocos[0], digito, true},
        {a.blocos[1], a.blocos[0].left(11), primeiro, false},
        {a.blocos[1].left(11), a.blocos[0], doze, false},
        {a.blocos[0], a.blocos[0], QString(), false},
    };
    for (const auto& c : casos) {
        const banking::RecusaBloco r = banking::ConfereBloco(c.bloco, c.bloco1);
        EXPECT_EQ(r.mensagem, c.mensagem) << c.bloco.toStdString();
        EXPECT_EQ(r.erro, c.erro) << c.bloco.toStdString();
    }
}

class FamiliasPaginasTest : public testsupport::ModalidadeTest {
protected:
    // The Banrisul demo row in edit, on the editor shown, laid out for `codigo`.
    void NaBanrisul(const char* codigo,
                    const std::function<void(TF_Titulo_Pagar_Detalhe_Modalidade&)>& driver) {
        Abre(TituloDoBanco(41));
        Modalidades().Edit();
        Mostra([&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
            Campo("MODALIDADE_PAGAMENTO").SetAsString(QLatin1String(codigo));
            f.MostraCamposModalidade();
            driver(f);
        });
        Modalidades().Cancel();
    }
    static QWidget* Foco() { return QApplication::focusWidget(); }
};

// F2 and F3: the same slip bank keeps a type chosen by hand, another bank brings its default;
// without a slip bank the type's exit and its search ask for the bank and focus its edit.
TEST_F(FamiliasPaginasTest, TheSlipBankAndItsBarCodeType) {
    const double outroTipo = Conta(
        QStringLiteral("SELECT min(id_tipo_codbar) FROM xelpa_fin.tipo_codbar WHERE codigo_banco = 237 AND "
                       "coalesce(codigo_barra_padrao, 0) <> 1"));
    ASSERT_GT(outroTipo, 0);
    const QString descricao =
        Scalar(QStringLiteral("SELECT descricao FROM xelpa_fin.tipo_codbar WHERE id_tipo_codbar = %1")
                   .arg(outroTipo));
    NaBanrisul("30", [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        EXPECT_EQ(f.pgcBanrisulTipoDocumentos->currentWidget(), f.tabBanrisulTT);
        Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(237);
        f.NovoCodBanco = 237;
        Campo("ID_TIPO_CODBAR").SetAsFloat(outroTipo);
        xelpa::ExecutaOnExitDe(f.edtBanrisulBancoFornecedorTT);
        EXPECT_EQ(Campo("ID_TIPO_CODBAR").AsFloat(), outroTipo);
        EXPECT_FALSE(f.LblBancoFornBanrisul->text().isEmpty());
        EXPECT_EQ(f.LblTipoCodigoBarraBanrisul->text(), descricao);

        // The type search lists the slip bank's types only, the bank bound as a value.
        QStringList oferecidos;
        modals.Drive(QStringLiteral("F_PesquisaGlobal"), [&](QDialog& p) {
            auto& pesquisa = static_cast<xelpa::TF_PesquisaGlobal&>(p);
            pesquisa.B_Pesquisa->click();
            db::Query& r = *pesquisa.Query;
            for (r.First(); !r.Eof(); r.Next())
                oferecidos << r.Fields(1).AsString();
            testsupport::Clica(p, QStringLiteral("B_Cancela"));
        });
        f.btnBanrisulTipoCodigoBarra->click();
        EXPECT_EQ(
            oferecidos.join(QLatin1Char(',')),
            Scalar(QStringLiteral("SELECT string_agg(id_tipo_codbar::text, ',' ORDER BY descricao) FROM "
                                  "xelpa_fin.tipo_codbar WHERE codigo_banco = 237")));
        EXPECT_EQ(Campo("ID_TIPO_CODBAR").AsFloat(), outroTipo);
        testsupport::MostraAtiva(f);

        Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(341);
        xelpa::ExecutaOnExitDe(f.edtBanrisulBancoFornecedorTT);
        EXPECT_EQ(Campo("ID_TIPO_CODBAR").AsFloat(), static_cast<double>(banking::TipoCodBarPadrao(341)));
        EXPECT_EQ(f.NovoCodBanco, 341);
        EXPECT_TRUE(f.Q_Grid->Aberta());

        const QString informe = QStringLiteral("Informe o banco do fornecedor/pagamento para continuar!");
        f.edtBanrisulTipoCodBarraTT->setFocus();
        Campo("CODIGO_BANCO_FORNECEDOR").Clear();
        dialogs.Expect(informe);
        EXPECT_THROW(xelpa::ExecutaOnExitDe(f.edtBanrisulTipoCodBarraTT), core::EAbort);
        EXPECT_EQ(Foco(), f.edtBanrisulBancoFornecedorTT);
        // The search lists the slip bank's types: without a bank it asks for one and opens nothing.
        xelpa::SemOnExit(f.edtBanrisulBancoFornecedorTT, [&] { f.edtBanrisulValor->setFocus(); });
        dialogs.Expect(informe);
        f.btnBanrisulTipoCodigoBarra->click();
        EXPECT_EQ(Foco(), f.edtBanrisulBancoFornecedorTT);
    });
}

// K1.2: four correct blocks fill the 44-digit code and the row is rewritten from it; a wrong check
// digit, or a block typed before block 1 is complete, is refused.
TEST_F(FamiliasPaginasTest, TheTypedLineBlocksOfTheUtilityAndTaxSubPage) {
    const CodigoArrecadacao a = Arrecadacao();
    NaBanrisul("11", [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        EXPECT_EQ(f.pgcBanrisulTipoDocumentos->currentWidget(), f.tabBanrisulContasTributosComCodigoBarras);
        ui::DBEdit* blocos[] = {
            f.EdtLinDig1BanrisulCtaTriComCodigoBarra, f.edtLinDig2BanrisulCtaTriComCodigoBarra,
            f.edtLinDig3BanrisulCtaTriComCodigoBarra, f.edtLinDig4BanrisulCtaTriComCodigoBarra};
        f.RdGTipoLayoutTributosBanrisul->Button(1)->click();
        EXPECT_FALSE(blocos[0]->isReadOnly());
        EXPECT_TRUE(f.EdtCodBarraBanrisulCtaTriComCodigoBarra->isReadOnly());

        blocos[0]->setText(a.blocos[0].left(11));
        blocos[1]->setText(a.blocos[1]);
        dialogs.Expect(QStringLiteral("Atenção! O Bloco 1 deve ser preenchido antes de preencher os demais "
                                      "blocos. Por favor verifique."));
        EXPECT_THROW(xelpa::ExecutaOnExitDe(blocos[1]), core::EAbort);
        EXPECT_EQ(Foco(), f.EdtCodBarraBanrisulCtaTriComCodigoBarra);

        blocos[0]->setText(a.blocos[0]);
        QString errado = a.blocos[2];
        errado[11] = QChar(u'0' + (errado.at(11).digitValue() + 1) % 10);
        blocos[2]->setText(errado);
        dialogs.Expect(QStringLiteral("Atenção! Dígito Verificardo não confere!"));
        EXPECT_THROW(xelpa::ExecutaOnExitDe(blocos[2]), core::EAbort);
        EXPECT_EQ(Foco(), blocos[0]);

        for (int i = 0; i < 4; ++i) {
            blocos[i]->setText(a.blocos[i]);
            xelpa::ExecutaOnExitDe(blocos[i]);
        }
        EXPECT_EQ(Campo("CODIGO_BARRA_BOLETO").AsString(), a.codigo);
        EXPECT_EQ(Campo("LINHA_DIGITAVEL_BOLETO").AsString(), a.blocos.join(QString()));
        EXPECT_EQ(Campo("VALOR").AsBCD(), core::Decimal::FromString("123.45"));
        EXPECT_EQ(Campo("LINHA_DIGITAVEL_BLOCO3").AsString(), a.blocos[2]);
        // No due date in the code: its edit stays typeable.
        EXPECT_FALSE(f.edtDataVencimentoBanrisulCtaTriComCodigoBarra->isReadOnly());
    });
}

// K2: a known INSS code brings its id and description, an unknown one is told and empties both,
// 0 or nothing looks nothing up.
TEST_F(FamiliasPaginasTest, TheInssPaymentCode) {
    Sql(QStringLiteral("RESET SESSION AUTHORIZATION"));
    Sql(QStringLiteral("INSERT INTO xelpa_rh.parametro_pagamento_inss (id_parametro_pagamento_inss, codigo, "
                       "descricao) VALUES (9001, '2100', 'Empresas em geral')"));
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    NaBanrisul("16", [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        EXPECT_EQ(f.pgcBanrisulTipoDocumentos->currentWidget(), f.tabBanrisulTributo);
        QWidget* edit = f.edtBanrisulTributoCodPagamento;
        Campo("CODIGO_PARAMETRO_PAG_INSS").SetAsString(QStringLiteral("2100"));
        xelpa::ExecutaOnExitDe(edit);
        EXPECT_EQ(Campo("ID_PARAMETRO_PAGAMENTO_INSS").AsInteger(), 9001);
        EXPECT_EQ(Campo("DESCRICAO_PARAMETRO_PAG_INSS").AsString(), QStringLiteral("Empresas em geral"));

        Campo("CODIGO_PARAMETRO_PAG_INSS").SetAsString(QStringLiteral("8888"));
        dialogs.Expect(QStringLiteral("Atenção! \rCódigo de Pagamento não localizado!"));
        xelpa::ExecutaOnExitDe(edit);
        EXPECT_TRUE(Campo("ID_PARAMETRO_PAGAMENTO_INSS").IsNull());
        EXPECT_TRUE(Campo("DESCRICAO_PARAMETRO_PAG_INSS").IsNull());

        for (const char* nada : {"0", ""}) {
            Campo("CODIGO_PARAMETRO_PAG_INSS").SetAsString(QLatin1String(nada));
            Campo("DESCRICAO_PARAMETRO_PAG_INSS").SetAsString(QStringLiteral("antes"));
            xelpa::ExecutaOnExitDe(edit);
            EXPECT_EQ(Campo("DESCRICAO_PARAMETRO_PAG_INSS").AsString(), QStringLiteral("antes")) << nada;
        }
    });
}

// K7: "PIX" is a PIX transfer's clearing house only: another launch form loses its key and is told.
TEST_F(FamiliasPaginasTest, PixAsTheClearingHouseOutsideAPixTransfer) {
    NaBanrisul("01", [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        ASSERT_TRUE(f.rgpBanrisulCamaraCompensacao->isEnabled());
        Campo("TIPO_CHAVE").SetAsString(QStringLiteral("04"));
        Campo("CHAVE_PIX").SetAsString(QStringLiteral("CHAVE"));
        dialogs.Expect(QStringLiteral(
            "Atenção: Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\""));
        f.rgpBanrisulCamaraCompensacao->Button(2)->click();
        EXPECT_TRUE(Campo("CHAVE_PIX").IsNull());
        EXPECT_TRUE(Campo("TIPO_CHAVE").IsNull());
        EXPECT_TRUE(f.pnlBanrisulPix->isEnabled());
        // Back to DOC: the PIX controls are locked again.
        f.rgpBanrisulCamaraCompensacao->Button(0)->click();
        EXPECT_FALSE(f.pnlBanrisulPix->isEnabled());
        EXPECT_EQ(Campo("CODIGO_COMPENSACAO").AsString(), QStringLiteral("700"));
    });
}

// K5.1: the slip entry checks the code's length for the launch forms the page checks, and asks for
// the slip bank first; K3: the FGTS box of a row being changed lays the page out and leaves the
// taxpayer type.
TEST_F(FamiliasPaginasTest, TheSlipEntryAndTheFgtsBox) {
    NaBanrisul("30", [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        QLineEdit* codigo = f.edtBanrisulCodBarraTT;
        Campo("CODIGO_BANCO_FORNECEDOR").Clear();
        codigo->setText(QString(45, QLatin1Char('1')));
        dialogs.Expect(QStringLiteral("Informe o banco do fornecedor/pagamento para continuar!"));
        EXPECT_THROW(xelpa::ExecutaOnExitDe(codigo), core::EAbort);
        EXPECT_EQ(Foco(), f.edtBanrisulBancoFornecedorTT);

        Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(237);
        dialogs.Expect(QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!"));
        EXPECT_THROW(xelpa::ExecutaOnExitDe(codigo), core::EAbort);
        // A launch form the page does not check passes the same code.
        Campo("MODALIDADE_PAGAMENTO").SetAsString(QStringLiteral("20"));
        xelpa::ExecutaOnExitDe(codigo);
        f.btnBanrisulCodBarraLimpa->click();
        EXPECT_TRUE(codigo->text().isEmpty());

        Campo("MODALIDADE_PAGAMENTO").SetAsString(QStringLiteral("11"));
        Campo("TIPO_CONTRIBUINTE").SetAsInteger(1);
        f.cxDBCheckBox2->click();
        EXPECT_EQ(Campo("PAGAMENTO_FGTS").AsString(), QStringLiteral("1"));
        EXPECT_EQ(Campo("TIPO_CONTRIBUINTE").AsInteger(), 1);
        EXPECT_EQ(f.pgcBanrisulTipoDocumentos->currentWidget(), f.tabBanrisulContasTributosComCodigoBarras);
    });
}

// A new Banrisul row prepared for its launch form by the editor: from a slip to a credit the
// bar-code type and its labels go, from another credit they stay; "10" fixes the clearing house.
TEST_F(FamiliasPaginasTest, ANewBanrisulRowIsPreparedForItsLaunchForm) {
    Abre(TituloDoBanco(41));
    Modalidades().Insert();
    Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(41);
    Mostra([&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        f.DBEdit2Exit();
        const auto escolhe = [&](const char* codigo) {
            Campo("MODALIDADE_PAGAMENTO").SetAsString(QLatin1String(codigo));
            f.MostraCamposModalidade();
        };
        const auto comTipo = [&] {
            Campo("ID_TIPO_CODBAR").SetAsInteger(7);
            f.LblBancoFornBanrisul->setText(QStringLiteral("BANCO"));
            f.LblTipoCodigoBarraBanrisul->setText(QStringLiteral("TIPO"));
        };
        escolhe("30");
        EXPECT_EQ(Campo("FINALIDADE_DOC").AsString(), QStringLiteral("3"));
        comTipo();
        escolhe("01");
        EXPECT_TRUE(Campo("ID_TIPO_CODBAR").IsNull());
        EXPECT_TRUE(f.LblBancoFornBanrisul->text().isEmpty());
        EXPECT_TRUE(f.LblTipoCodigoBarraBanrisul->text().isEmpty());
        EXPECT_TRUE(f.rgpBanrisulCamaraCompensacao->isEnabled());

        escolhe("03");
        EXPECT_EQ(Campo("CODIGO_COMPENSACAO").AsString(), QStringLiteral("700"));
        comTipo();
        escolhe("01");
        EXPECT_EQ(Campo("ID_TIPO_CODBAR").AsInteger(), 7);
        EXPECT_EQ(f.LblTipoCodigoBarraBanrisul->text(), QStringLiteral("TIPO"));

        escolhe("10");
        EXPECT_EQ(Campo("CODIGO_COMPENSACAO").AsString(), QStringLiteral("018"));
        EXPECT_FALSE(f.rgpBanrisulCamaraCompensacao->isEnabled());
        EXPECT_EQ(f.rgpBanrisulCamaraCompensacao->ItemIndex(), 1);
    });
    Modalidades().Cancel();
}

// Pictures of the sub-pages these families work on, at the editor's size on a 1366x768 screen.
TEST_F(FamiliasPaginasTest, PicturesOfTheListDrivenPages) {
    Abre(TituloDoBanco(41));
    Modalidades().Edit();
    Mostra([&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        const std::pair<int, const char*> vistas[] = {{41, "45"},  {41, "30"},   {41, "11"},  {41, "16"},
                                                      {637, "45"}, {422, "DOC"}, {756, "11"}, {341, "45"}};
        for (const auto& [banco, codigo] : vistas) {
            Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(banco);
            Campo("MODALIDADE_PAGAMENTO").SetAsString(QLatin1String(codigo));
            f.DBEdit2Exit();
            if (banco == 341)
                f.pgFormaLancItau->setCurrentWidget(f.tbPIX);
            QApplication::processEvents();
            EXPECT_TRUE(testsupport::SavePicture(
                f, QStringLiteral("banking"),
                QStringLiteral("modalidade_%1_%2_1366x768.png").arg(banco).arg(codigo)));
        }
    });
    Modalidades().Cancel();
}

} // namespace familias_paginas_test
