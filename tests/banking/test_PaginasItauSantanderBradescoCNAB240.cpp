// The launch-form selectors of the Itaú, Santander and Bradesco CNAB 240 pages over a demo payable:
// the PIX launch forms and the supplier's key, Santander's own bank and the observation warning,
// the stored CNAB 240 captions, and the supplier bank's exit on the CNAB 240 page.
#include "ModalidadeFixture.h"
#include "framework/C_Global_Form.h"
#include "platform/db/Field.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/PageControl.h"
#include "support/TestOutput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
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
    // The row moved to `banco` (its supplier bank set to `bancoFornecedor` when given) and the
    // launch form `forma` chosen on that bank's page.
    void NaForma(TF_Titulo_Pagar_Detalhe_Modalidade& f, int banco, QComboBox* combo, const char* forma,
                 int bancoFornecedor = 0) {
        Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(banco);
        f.DBEdit2Exit();
        if (bancoFornecedor)
            Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(bancoFornecedor);
        Escolhe(combo, QString::fromUtf8(forma));
    }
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
        // The PIX service type shows "Fornecedores"; the QR code is not this launch form's.
        EXPECT_EQ(f.cxDBRG_itau_pix->ItemIndex(), 2);
        EXPECT_EQ(f.cxDBRG_itau_pix->Button(2)->text(), QStringLiteral("Fornecedores"));
        EXPECT_FALSE(f.memoQRCode->isEnabled());
        EXPECT_TRUE(f.memoChave->isEnabled());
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
        // The observation is the payable's, shown read-only in the header.
        EXPECT_EQ(f.edtObservacaoPagFor->text(), QStringLiteral("PAGAR POR TED"));
        EXPECT_TRUE(f.edtObservacaoPagFor->isReadOnly());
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

// Pictures of every sub-page of the three pages, each launch form chosen as a clerk chooses it, at
// the editor's size on a 1366x768 screen.
TEST_F(PaginasItauSantanderCnab240Test, PicturesOfEverySubPage) {
    NaPagina(341, 0, [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        const struct {
            int banco;
            QComboBox* combo;
            const char* forma;
            const char* arquivo;
        } vistas[] = {
            {341, f.dbFormaLancamentoItau, "CRÉDITO EM CONTA CORRENTE NO ITAÚ", "01"},
            {341, f.dbFormaLancamentoItau, "DARF NORMAL", "16"},
            {341, f.dbFormaLancamentoItau, "GPS - GUIA DA PREVIDÊNCIA SOCIAL", "17"},
            {341, f.dbFormaLancamentoItau, "IPVA", "25"},
            {341, f.dbFormaLancamentoItau, "PIX TRANSFERÊNCIA", "45"},
            {33, f.dbFormaLancamentoSantander, "Transferências para outros bancos (DOC, TED CIP e TED STR)",
             "03"},
            {33, f.dbFormaLancamentoSantander, "Tributo - DARF Normal", "16"},
            {33, f.dbFormaLancamentoSantander, "Tributo - IPVA SP, RS e MG", "25"},
            {237, f.DBCBFormaLancamentoBradesco, "Crédito em Conta Corrente\t", "01"},
            {237, f.DBCBFormaLancamentoBradesco, "Tributo - DARF Normal\t", "16"},
            {237, f.DBCBFormaLancamentoBradesco, "Tributo - IPVA\t", "25"},
            {237, f.DBCBFormaLancamentoBradesco, "Pagamento de Contas e Tributos com Código de Barras\t",
             "11"},
        };
        for (const auto& v : vistas) {
            NaForma(f, v.banco, v.combo, v.forma);
            QApplication::processEvents();
            EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("banking"),
                                                 QStringLiteral("modalidade_pagina_%1_%2_1366x768.png")
                                                     .arg(v.banco)
                                                     .arg(QLatin1String(v.arquivo))));
        }
    });
}

// The tax and IPVA sub-pages show the panels of their launch form and caption the exercise by it.
TEST_F(PaginasItauSantanderCnab240Test, TheTaxSubPagesShowThePanelsOfTheirLaunchForm) {
    NaPagina(341, 0, [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        const struct {
            int banco;
            QComboBox* combo;
            const char* forma;
            QWidget* subPagina;
            std::vector<const char*> mostrados, ocultos;
            const char* exercicio;
            const char* rotuloExercicio;
        } casos[] = {
            {341,
             f.dbFormaLancamentoItau,
             "DARF NORMAL",
             f.TabTributoItau,
             {"pnlFavorecidoItau", "pnlCodigoPagamento", "pnlNumReferenciaItau", "pnlDataExercicioItau",
              "pnlValorOutrasEntidadesItau", "pnlTipoServicoTributoItau"},
             {"pnlDadosFavorecidoItau", "pnlHonorarioItau", "pnlIeTributoItau", "pnlReceitaTributoItau",
              "pnlParcelaTributoItau", "pnlDividaAtivaTributoItau"},
             "lblExercicioItau",
             "Exercício (DDMMAAAA)"},
            {341,
             f.dbFormaLancamentoItau,
             "GARE - SP ICMS",
             f.TabTributoItau,
             {"pnlHonorarioItau", "pnlIeTributoItau", "pnlDividaAtivaTributoItau", "pnlParcelaTributoItau"},
             {"pnlCodigoPagamento", "pnlNumReferenciaItau", "pnlValorOutrasEntidadesItau"},
             "lblExercicioItau",
             "Exercício (MMAAAA)"},
            {341,
             f.dbFormaLancamentoItau,
             "IPVA",
             f.TabIpvaItau,
             {"pnlFavorecidoItau"},
             {"pnlDadosFavorecidoItau"},
             nullptr,
             nullptr},
            {237,
             f.DBCBFormaLancamentoBradesco,
             "Tributo - DARF Simples\t",
             f.TabTributoBradesco,
             {"pnlReceitaTributoBradesco", "pnlDataExercicioBradesco"},
             {"pnlCodigoPagamentoBradesco", "pnlNumReferenciaBradesco", "pnlDadosFavorecidoBradesco"},
             "lblExercicioBradesco",
             "Exercício (DDMMAAAA)"},
            {237,
             f.DBCBFormaLancamentoBradesco,
             "Tributo - IPVA\t",
             f.TabIpvaBradeco,
             {"pnlFavorecidoBradesco"},
             {"pnlDadosFavorecidoBradesco"},
             nullptr,
             nullptr},
            {33,
             f.dbFormaLancamentoSantander,
             "Tributo - DARF Normal",
             f.TabTributoSantander,
             {"pnlDataExercicioSantander", "pnlValorOutrasEntidadesSantander",
              "pnlTipoServicoTributoSantander"},
             {"pnlFavorecidoSantander", "pnlObservacao", "pnlReceitaTributoSantander", "pnlFGTSSantander"},
             "lblExercicioSantander",
             "Exercício (\"DDMMAAAA\")"},
            {33,
             f.dbFormaLancamentoSantander,
             "Crédito em Conta Corrente",
             f.TabCreditoCCSantander,
             {"pnlFavorecidoSantander", "pnlObservacao", "pnlTipoServicoSantander"},
             {"pnlTipoContaSantander", "pnlCamaraCompensacaoSantander"},
             nullptr,
             nullptr},
        };
        for (const auto& c : casos) {
            // A supplier at bank 33: the Santander credit launch form has nothing to tell.
            NaForma(f, c.banco, c.combo, c.forma, 33);
            const std::string caso = c.forma;
            EXPECT_TRUE(c.subPagina->isVisible()) << caso;
            for (const char* n : c.mostrados)
                EXPECT_FALSE(f.findChild<QWidget*>(QLatin1String(n))->isHidden()) << caso << " " << n;
            for (const char* n : c.ocultos)
                EXPECT_TRUE(f.findChild<QWidget*>(QLatin1String(n))->isHidden()) << caso << " " << n;
            if (c.exercicio) {
                EXPECT_EQ(f.findChild<QLabel*>(QLatin1String(c.exercicio))->text(),
                          QString::fromUtf8(c.rotuloExercicio))
                    << caso;
            }
        }
    });
}

// The Itaú header's payer (the payable's company) and drawer (the favoured party) fill when empty;
// the payer panel shows for the slips of "30" and "31" and hides for the utility bills. A row of
// another bank takes neither.
TEST_F(PaginasItauSantanderCnab240Test, ItauPayerAndDrawer) {
    NaPagina(341, 0, [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        for (const char* c :
             {"RAZAO_SOCIAL_PAGADOR", "CNPJ_CPF_PAGADOR", "RAZAO_SOCIAL_SACADOR", "CNPJ_CPF_SACADOR"})
            Campo(c).Clear();
        Escolhe(f.dbFormaLancamentoItau, QStringLiteral("PAGAMENTO DE TÍTULOS EM COBRANÇA NO ITAÚ"));
        EXPECT_TRUE(f.pnlPagadorItau->isVisible());
        const QString empresa = QString::number(CampoTitulo("CODIGO_EMPRESA_LOCAL").AsInteger());
        EXPECT_EQ(
            Campo("RAZAO_SOCIAL_PAGADOR").AsString(),
            Scalar(QStringLiteral("SELECT razao_social FROM xelpa_fis.empresa WHERE codigo_empresa = %1")
                       .arg(empresa)));
        EXPECT_EQ(Campo("RAZAO_SOCIAL_SACADOR").AsString(), Campo("RAZAO_SOCIAL_FAVORECIDO").AsString());
        EXPECT_EQ(Campo("CNPJ_CPF_SACADOR").AsString(), Campo("CNPJ_CPF_FAVORECIDO").AsString());
        EXPECT_EQ(f.DBEdit154->text(), Campo("RAZAO_SOCIAL_PAGADOR").AsString().toUpper());
        EXPECT_EQ(f.rgTipoPessoaItau->DataField(), QStringLiteral("TIPO_PESSOA_SACADOR"));
        Escolhe(f.dbFormaLancamentoItau, QStringLiteral("PAGAMENTO DE CONCESSIONÁRIAS"));
        EXPECT_FALSE(f.pnlPagadorItau->isVisible());
    });
    NaPagina(237, 0, [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        ASSERT_TRUE(f.TabBradescoCNAB240->isVisible());
        f.MostraCamposModalidade();
        EXPECT_TRUE(Campo("RAZAO_SOCIAL_PAGADOR").IsNull());
        EXPECT_TRUE(Campo("RAZAO_SOCIAL_SACADOR").IsNull());
    });
}

// The bank-slip edits of the three pages check a code only for their slip launch forms; Santander
// also stores a checked typed line as the 44-digit bar code.
TEST_F(PaginasItauSantanderCnab240Test, TheSlipEntryChecksTheSlipLaunchForms) {
    const QString linha = QStringLiteral("00191234546789012345767890123457710000000012345");
    const QString codigo = QStringLiteral("00197100000000123451234567890123456789012345");
    QString errado = codigo;
    errado[4] = QLatin1Char('8');
    NaPagina(341, 0, [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        const struct {
            int banco;
            QLineEdit* edit;
            std::vector<const char*> conferidas, livres;
        } paginas[] = {
            {341, f.edtCodBarItau, {"13", "19", "28", "30", "31"}, {"01", "16"}},
            {237, f.edtCodBarBradesco, {"19", "30", "31"}, {"01", "11"}},
            {33, f.edtCodBarSantander, {"11", "30", "31"}, {"01", "16"}},
        };
        for (const auto& p : paginas) {
            Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(p.banco);
            f.DBEdit2Exit();
            Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(1);
            Campo("ID_TIPO_CODBAR").Clear();
            p.edit->setText(errado);
            for (const char* forma : p.conferidas) {
                Campo("MODALIDADE_PAGAMENTO").SetAsString(QLatin1String(forma));
                dialogs.ExpectContaining(QStringLiteral("Código de Barra Incorreto!"));
                EXPECT_THROW(xelpa::ExecutaOnExitDe(p.edit), core::EAbort) << p.banco << " " << forma;
                EXPECT_EQ(QApplication::focusWidget(), p.edit);
            }
            for (const char* forma : p.livres) {
                Campo("MODALIDADE_PAGAMENTO").SetAsString(QLatin1String(forma));
                EXPECT_NO_THROW(xelpa::ExecutaOnExitDe(p.edit)) << p.banco << " " << forma;
            }
        }
        // Santander: the typed line checked, then stored as the bar code.
        Campo("MODALIDADE_PAGAMENTO").SetAsString(QStringLiteral("30"));
        Campo("CODIGO_BARRA_BOLETO").Clear();
        f.rgTipoLayoutSantander->SetItemIndex(1);
        f.edtCodBarSantander->setText(linha);
        xelpa::ExecutaOnExitDe(f.edtCodBarSantander);
        EXPECT_EQ(Campo("CODIGO_BARRA_BOLETO").AsString(), codigo);
    });
}

// The CNAB 240 slip bank that no bank row has is told on every exit and keeps the focus.
TEST_F(PaginasItauSantanderCnab240Test, BradescoCnab240UnknownSlipBank) {
    NaPagina(237, 0, [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        Escolhe(f.DBCBFormaLancamentoBradesco, QStringLiteral("Liquidação de Títulos do Próprio Banco"));
        ASSERT_TRUE(f.dbtCodBancoFornBradesco->isVisible());
        f.dbtCodBancoFornBradesco->setFocus();
        Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(999);
        for (int vez = 0; vez < 2; ++vez) {
            dialogs.Expect(QStringLiteral("Banco não encontrado. Verifique!"));
            xelpa::ExecutaOnExitDe(f.dbtCodBancoFornBradesco);
            EXPECT_EQ(Foco(), f.dbtCodBancoFornBradesco) << vez;
            EXPECT_TRUE(f.lblBancoFornBradesco->text().isEmpty());
        }
        Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(237);
        xelpa::ExecutaOnExitDe(f.dbtCodBancoFornBradesco);
        EXPECT_EQ(f.lblBancoFornBradesco->text(), QStringLiteral("BANCO BRADESCO S.A."));
    });
}

// The CNAB 240 PIX launch forms show their purpose group on " Crédito em Conta", the only sub-page
// left visible.
TEST_F(PaginasItauSantanderCnab240Test, BradescoCnab240PixPurpose) {
    NaPagina(237, 0, [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        Escolhe(f.DBCBFormaLancamentoBradesco, QStringLiteral("Pix Transferência"));
        EXPECT_EQ(Campo("FINALIDADE_DOC").AsString(), QStringLiteral("01"));
        EXPECT_EQ(f.cxDBRG_tipo_do_pagamento->ItemIndex(), 0);
        EXPECT_EQ(f.cxDBRG_tipo_do_pagamento->Button(0)->text(), QStringLiteral(" Crédito em Conta"));
        EXPECT_FALSE(f.DBM_pix_qrcode->isEnabled());
        for (int i = 0; i < f.pgFormaLancBradesco->count(); ++i)
            EXPECT_EQ(f.pgFormaLancBradesco->isTabVisible(i), f.pgFormaLancBradesco->widget(i) == f.TabPix)
                << i;
    });
}

} // namespace paginas_itau_santander_test
