// The Bradesco (payment-file layouts other than CNAB 240), HSBC, Banco do Brasil, Real, Unibanco
// and Citibank pages of the modality editor over a demo payable: the launch-form combos and what
// each item sets, the DOC/TED kind, the HSBC account states and INSS code, the Banco do Brasil
// clearing house and FGTS box, the Real and Unibanco defaults, the Citibank branch; and a picture
// of each page.
#include "ModalidadeFixture.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/EscritasFormas.h"
#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QAbstractButton>
#include <QApplication>
#include <gtest/gtest.h>
#include <map>

namespace paginas_bancos_fixos_test {

using banking::TF_Titulo_Pagar_Detalhe_Modalidade;

// An item of a launch-form combo chosen as the mouse chooses it.
void Escolhe(ui::DBComboBox* combo, const QString& item) {
    const int i = combo->findText(item);
    ASSERT_GE(i, 0) << item.toStdString();
    combo->setCurrentIndex(i);
    emit combo->activated(i);
    QApplication::processEvents();
}

bool Editavel(ui::DBEdit* e) {
    return !e->isReadOnly();
}

class PaginasTest : public testsupport::ModalidadeTest {
protected:
    // A new row of the bank over a demo payable, the editor shown on it.
    void NovaLinha(int banco, const std::function<void(TF_Titulo_Pagar_Detalhe_Modalidade&)>& driver) {
        Abre(TituloDoBanco(237));
        Modalidades().Insert();
        Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(banco);
        Mostra(driver);
        Modalidades().Cancel();
    }
    // The demo's Bradesco sends CNAB 240 files; this page is the other layouts'.
    void BradescoSemCnab240() {
        Sql(QStringLiteral(
            "UPDATE xelpa_fin.banco SET leiaute_pagfor = 'CNAB 400' WHERE codigo_banco = 237"));
    }
    // A picture of the page of each (bank, launch form), at the editor's size on a 1366x768 screen.
    void Fotografa(const std::vector<std::pair<int, const char*>>& vistas) {
        Abre(TituloDoBanco(237));
        Modalidades().Edit();
        Mostra([&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
            const std::map<int, ui::DBComboBox*> combos = {
                {237, f.DBComboBox1},           {399, f.DBComboBox2},          {1, f.dbFormaLancamento},
                {356, f.dbFormaLancamentoReal}, {409, f.dbFormaLancamentoUnb}, {745, f.dbFormaLancamentoCtb}};
            int n = 0;
            for (const auto& [banco, item] : vistas) {
                Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(banco);
                f.DBEdit2Exit();
                Escolhe(combos.at(banco), QString::fromUtf8(item));
                EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("banking"),
                                                     QStringLiteral("modalidade_%1_%2_%3_1366x768.png")
                                                         .arg(banco)
                                                         .arg(++n)
                                                         .arg(Campo("MODALIDADE_PAGAMENTO").AsString())));
            }
        });
        Modalidades().Cancel();
    }
    QString NomeDoBanco(int banco) {
        return Scalar(QStringLiteral("SELECT nome FROM xelpa_fin.banco WHERE codigo_banco = %1").arg(banco));
    }
};

TEST_F(PaginasTest, TedCipOnANewBradescoRowIsOfAnotherHolder) {
    BradescoSemCnab240();
    NovaLinha(237, [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        ASSERT_EQ(f.PageControl1->currentWidget(), f.TabBradesco);
        Escolhe(f.DBComboBox1, QStringLiteral("TED CIP"));
        EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("07"));
        EXPECT_EQ(Campo("CAMPO_LIVRE").AsString(), QStringLiteral("C"));
        EXPECT_EQ(f.PageControl2->ActivePage(), f.TabSheet_doc);
        EXPECT_TRUE(f.TessumDBDateTimeEdit4->isVisibleTo(&f));
        EXPECT_FALSE(Editavel(f.DBEdit1));

        // "D (Mesma Titularidade)" swaps the purposes for the two of one's own accounts.
        f.TessumRadioGroup2->Button(1)->click();
        EXPECT_EQ(Campo("CAMPO_LIVRE").AsString(), QStringLiteral("D"));
        EXPECT_FALSE(f.TessumRadioGroup3->isVisibleTo(&f));
        ASSERT_TRUE(f.TessumRadioGroup4->isVisibleTo(&f));
        EXPECT_EQ(f.TessumRadioGroup4->Items(), QStringList({QStringLiteral("Crédito em Conta Corrente"),
                                                             QStringLiteral("DOC para Depósito Judicial")}));
        // Leaving the kind without a purpose gives the first one, and the focus to the list shown.
        Campo("FINALIDADE_DOC").Clear();
        f.TessumRadioGroup2->setFocus();
        xelpa::ExecutaOnExitDe(f.TessumRadioGroup2);
        EXPECT_EQ(Campo("FINALIDADE_DOC").AsInteger(), 1);
        // Leaving the balance-enquiry hour puts the kind back to another holder.
        xelpa::ExecutaOnExitDe(f.TessumDBDateTimeEdit4);
        EXPECT_EQ(Campo("CAMPO_LIVRE").AsString(), QStringLiteral("C"));

        // A current-account credit of a new row is a document of kind "Outros"; real time asks the hour.
        Escolhe(f.DBComboBox1, QStringLiteral("Crédito Conta Corrente"));
        EXPECT_EQ(Campo("TIPO_DOCUMENTO").AsString(), QStringLiteral("05"));
        EXPECT_EQ(f.PageControl2->ActivePage(), f.TabSheet_cc);
        EXPECT_TRUE(f.TessumRadioGroup5->isVisibleTo(&f));
        EXPECT_FALSE(f.TessumDBDateTimeEdit1->isVisibleTo(&f));
        EXPECT_TRUE(Editavel(f.DBEdit1));
        Escolhe(f.DBComboBox1, QStringLiteral("Crédito Conta Corrente Real Time"));
        EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("05"));
        EXPECT_FALSE(f.TessumRadioGroup5->isVisibleTo(&f));
        EXPECT_TRUE(f.TessumDBDateTimeEdit1->isVisibleTo(&f));
        EXPECT_EQ(f.PageControl2->tabText(f.PageControl2->indexOf(f.TabSheet_cc)),
                  QStringLiteral("Crédito em Conta Corrente Real Time"));

        // The tracked slip's bar-code detail is asked only for another bank's slip.
        Escolhe(f.DBComboBox1, QStringLiteral("Rastreamento de Titulo (DDA)"));
        EXPECT_EQ(f.PageControl2->ActivePage(), f.TabDDA);
        for (const auto& [banco, detalhe] : {std::pair{237, false}, std::pair{341, true}}) {
            Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(banco);
            xelpa::ExecutaOnExitDe(f.DBEdit115);
            EXPECT_EQ(f.Panel14->isVisibleTo(&f), detalhe) << banco;
            EXPECT_EQ(Campo("BANCO_CREDITO").AsString(), NomeDoBanco(banco));
        }
    });
}

TEST_F(PaginasTest, TedCipOnAStoredBradescoRowKeepsItsKind) {
    BradescoSemCnab240();
    Abre(TituloDoBanco(237));
    Modalidades().Edit();
    Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(237);
    Campo("LEIAUTE_PAGFOR").SetAsString(QStringLiteral("CNAB 400"));
    Campo("MODALIDADE_PAGAMENTO").SetAsString(QStringLiteral("03"));
    Campo("CAMPO_LIVRE").SetAsString(QStringLiteral("D"));
    Mostra([&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        ASSERT_EQ(f.PageControl1->currentWidget(), f.TabBradesco);
        EXPECT_EQ(f.PageControl2->ActivePage(), f.TabSheet_doc);
        Escolhe(f.DBComboBox1, QStringLiteral("TED CIP"));
        EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("07"));
        EXPECT_EQ(Campo("CAMPO_LIVRE").AsString(), QStringLiteral("D"));
    });
    Modalidades().Cancel();
}

TEST_F(PaginasTest, TheHsbcLaunchFormsSetTheBankAccountAndInssCode) {
    ASSERT_FALSE(NomeDoBanco(399).isEmpty());
    NovaLinha(399, [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        ASSERT_EQ(f.PageControl1->currentWidget(), f.TabHSBC);
        Campo("CODIGO_BANCO_FORNECEDOR").Clear();
        Campo("BANCO_CREDITO").Clear();
        Escolhe(f.DBComboBox2, QStringLiteral("Crédito Administrativo"));
        EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("02"));
        EXPECT_EQ(Campo("CODIGO_BANCO_FORNECEDOR").AsInteger(), 399);
        EXPECT_EQ(Campo("BANCO_CREDITO").AsString(), NomeDoBanco(399));
        EXPECT_EQ(f.PageControl3->ActivePage(), f.TabSheet1);
        EXPECT_FALSE(f.PageControl3->TabVisible(f.TabSheet2));
        EXPECT_TRUE(Editavel(f.DBEdit7) && Editavel(f.DBEdit9));
        EXPECT_FALSE(Editavel(f.DBEdit8) || Editavel(f.DBEdit10));
        EXPECT_FALSE(f.DBEdit11->isVisibleTo(&f));

        // Federal taxes pay the social-security guide and ask its payment code.
        Campo("CODIGO_PARAMETRO_PAG_INSS").SetAsString(QStringLiteral("2100"));
        Escolhe(f.DBComboBox2, QStringLiteral("Arrecadação de Tributos Federais"));
        EXPECT_EQ(Campo("FINALIDADE_DOC").AsInteger(), 95);
        EXPECT_TRUE(f.DBEdit11->isVisibleTo(&f) && f.SpeedButton9->isVisibleTo(&f));
        EXPECT_EQ(Campo("CODIGO_PARAMETRO_PAG_INSS").AsString(), QStringLiteral("2100"));
        EXPECT_FALSE(Editavel(f.DBEdit7) || Editavel(f.DBEdit8));
        // Any other credit hides it and forgets the code; a savings credit opens only the account.
        Escolhe(f.DBComboBox2, QStringLiteral("Crédito em Conta Poupança"));
        EXPECT_FALSE(f.DBEdit11->isVisibleTo(&f));
        EXPECT_TRUE(Campo("CODIGO_PARAMETRO_PAG_INSS").IsNull());
        EXPECT_EQ(Campo("TIPO_CONTA").AsInteger(), 2);
        EXPECT_TRUE(Editavel(f.DBEdit8) && Editavel(f.DBEdit10));
        EXPECT_FALSE(Editavel(f.DBEdit7) || Editavel(f.DBEdit9));

        // A slip of the bank itself is of bank 399; another bank's slip must name its bank.
        Escolhe(f.DBComboBox2, QStringLiteral("Liquidação de Títulos em Carteira de Cobrança no HSBC"));
        EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("30"));
        EXPECT_EQ(f.PageControl3->ActivePage(), f.TabSheet2);
        EXPECT_EQ(Campo("CODIGO_BANCO_FORNECEDOR").AsInteger(), 399);
        EXPECT_EQ(Campo("FINALIDADE_DOC").AsInteger(), 1);
        Escolhe(f.DBComboBox2, QStringLiteral("Liquidação de Títulos em Carteira em outros Bancos"));
        EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("31"));
        EXPECT_TRUE(Campo("CODIGO_BANCO_FORNECEDOR").IsNull());
        EXPECT_EQ(f.PageControl3->tabText(f.PageControl3->indexOf(f.TabSheet2)),
                  QStringLiteral("Liquidação de Títulos em Carteira de Cobrança em outros Bancos"));

        // Leaving the tax id without a purpose pays a supplier.
        Campo("FINALIDADE_DOC").Clear();
        xelpa::ExecutaOnExitDe(f.DBEdit5);
        EXPECT_EQ(Campo("FINALIDADE_DOC").AsInteger(), 20);
    });
}

TEST_F(PaginasTest, TheBancoDoBrasilClearingHouseAndFgtsBox) {
    NovaLinha(1, [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        ASSERT_EQ(f.PageControl1->currentWidget(), f.TabBrasil);
        Escolhe(f.dbFormaLancamento, QStringLiteral("DOC/TED - Documento de Crédito"));
        EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("03"));
        EXPECT_EQ(f.pgFormaLancBB->ActivePage(), f.TabCreditoCCBB);
        // A credit to an account of the bank itself goes through no clearing house.
        Campo("CODIGO_COMPENSACAO").SetAsString(QStringLiteral("700"));
        Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(341);
        xelpa::ExecutaOnExitDe(f.dbeCodBancoForn);
        EXPECT_EQ(Campo("CODIGO_COMPENSACAO").AsString(), QStringLiteral("700"));
        Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(1);
        xelpa::ExecutaOnExitDe(f.dbeCodBancoForn);
        EXPECT_TRUE(Campo("CODIGO_COMPENSACAO").AsString().isEmpty());
        EXPECT_EQ(Campo("BANCO_CREDITO").AsString(), NomeDoBanco(1));

        // Ticking the FGTS box on a new row makes the contributor a person and shows its fields.
        Escolhe(f.dbFormaLancamento, QStringLiteral("Pagamento de Contas e Tributos com Código de Barras"));
        EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("11"));
        EXPECT_EQ(f.pgFormaLancBB->ActivePage(), f.TabDupBancariaBB);
        EXPECT_FALSE(f.ckPagFGTSBB->isChecked());
        f.ckPagFGTSBB->click();
        EXPECT_EQ(Campo("PAGAMENTO_FGTS").AsString(), QStringLiteral("1"));
        EXPECT_EQ(Campo("TIPO_CONTRIBUINTE").AsInteger(), 2);
    });
}

// Pictures of each launch form's sheet, at the editor's size on a 1366x768 screen.
TEST_F(PaginasTest, PicturesOfTheBradescoHsbcAndBancoDoBrasilPages) {
    BradescoSemCnab240();
    Fotografa({{237, "Crédito Conta Corrente"},
               {237, "TED STR"},
               {237, "Título de Terceiro (Boleto Bancário)"},
               {237, "Cheque OP - Ordem Pagamento"},
               {237, "Rastreamento de Titulo (DDA)"},
               {399, "Crédito Conta Corrente"},
               {399, "Arrecadação de Tributos Federais"},
               {399, "Liquidação de Títulos em Carteira em outros Bancos"},
               {1, "Crédito em Conta Corrente"},
               {1, "Pagamento de Títulos de outros Bancos"},
               {1, "Tributo - DARF Simples"}});
}

TEST_F(PaginasTest, TheRealDefaultsOfItsLaunchForms) {
    NovaLinha(356, [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        ASSERT_EQ(f.PageControl1->currentWidget(), f.TabReal);
        Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(341);
        Escolhe(f.dbFormaLancamentoReal, QStringLiteral("Crédito em Conta Corrente"));
        EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("01"));
        EXPECT_EQ(Campo("CODIGO_BANCO_FORNECEDOR").AsInteger(), 356);
        EXPECT_EQ(f.pgFormaLancReal->ActivePage(), f.TabCreditoCCReal);

        Campo("RAZAO_SOCIAL_FAVORECIDO").SetAsString(QStringLiteral("FAVORECIDO"));
        Escolhe(f.dbFormaLancamentoReal, QStringLiteral("Tributo - DARF Simples"));
        EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("18"));
        EXPECT_EQ(Campo("CODIGO_RECEITA_TRIBUTO").AsString(), QStringLiteral("6106"));
        EXPECT_EQ(Campo("FINALIDADE_DOC").AsString(), QStringLiteral("22"));
        EXPECT_EQ(Campo("VALOR_RECEITA_BRUTA_ACUMULADA").AsString(), QStringLiteral("0"));
        EXPECT_TRUE(Campo("RAZAO_SOCIAL_FAVORECIDO").AsString().isEmpty());
        EXPECT_TRUE(Campo("TIPO_PESSOA_FAVORECIDO").AsString().isEmpty());
        EXPECT_EQ(f.pgFormaLancReal->ActivePage(), f.TabTributoReal);

        // Bills with a bar code: purpose 98 without FGTS, 22 with it.
        for (const auto& [fgts, finalidade] : {std::pair{0, "98"}, std::pair{1, "22"}}) {
            Campo("PAGAMENTO_FGTS").SetAsInteger(fgts);
            Escolhe(f.dbFormaLancamentoReal,
                    QStringLiteral("Pagamento de Contas e Tributos com Código de Barras"));
            EXPECT_EQ(Campo("FINALIDADE_DOC").AsString(), QLatin1String(finalidade)) << fgts;
        }
    });
}

// A stored row keeps what only a new row takes: the tax items change its code and clear the
// favoured party; licensing and DPVAT also set the purpose (DPVAT: the instalment 5).
TEST(EscritasForma, AStoredRowTakesOnlyTheWritesOfEveryRow) {
    const auto colunas = [](const std::vector<std::pair<QString, QVariant>>& w) {
        QStringList c;
        for (const auto& [coluna, valor] : w)
            c << coluna + QLatin1Char('=') + valor.toString();
        return c.join(QLatin1Char(' '));
    };
    const QString comum = QStringLiteral("CODIGO_PARAMETRO_PAG_INSS= ID_PARAMETRO_PAGAMENTO_INSS=");
    const struct {
        int banco;
        const char* codigo;
        const char* escritas;
    } casos[] = {
        {356, "18", "RAZAO_SOCIAL_FAVORECIDO= TIPO_PESSOA_FAVORECIDO="},
        {356, "27",
         "FINALIDADE_DOC=22 NUMERO_PARCELA_NOTIFICACAO=5 RAZAO_SOCIAL_FAVORECIDO= TIPO_PESSOA_FAVORECIDO="},
        {409, "05", "TIPO_CONTRIBUINTE=1 FINALIDADE_DOC=6"},
        {409, "02", "TIPO_CONTRIBUINTE= ID_CONTRIBUINTE= CODIGO_BANCO_FORNECEDOR=409"},
        {745, "073", "FINALIDADE_DOC= CODIGO_COMPENSACAO="},
        {745, "081", "FINALIDADE_DOC= CODIGO_COMPENSACAO= CODIGO_FILIAL="},
    };
    for (const auto& c : casos)
        EXPECT_EQ(colunas(banking::EscritasForma(c.banco, false, QLatin1String(c.codigo))),
                  QStringLiteral("MODALIDADE_PAGAMENTO=%1 ").arg(QLatin1String(c.codigo)) + comum +
                      QLatin1Char(' ') + QLatin1String(c.escritas))
            << c.banco << " " << c.codigo;
    EXPECT_TRUE(banking::EscritasForma(341, true, QStringLiteral("01")).empty());
}

TEST_F(PaginasTest, TheUnibancoAndCitibankLaunchForms) {
    NovaLinha(409, [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        ASSERT_EQ(f.PageControl1->currentWidget(), f.TabUnibanco);
        Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(341);
        Escolhe(f.dbFormaLancamentoUnb, QStringLiteral("Crédito em Conta Corrente do Unibanco"));
        EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("02"));
        EXPECT_EQ(Campo("CODIGO_BANCO_FORNECEDOR").AsInteger(), 409);
        EXPECT_EQ(Campo("CODIGO_COMPENSACAO").AsString(), QStringLiteral("5"));
        Escolhe(f.dbFormaLancamentoUnb, QStringLiteral("Tributo - DARF Simples"));
        EXPECT_EQ(Campo("CODIGO_RECEITA_TRIBUTO").AsString(), QStringLiteral("6106"));
        EXPECT_EQ(Campo("TIPO_CONTRIBUINTE").AsString(), QStringLiteral("1"));
        EXPECT_EQ(Campo("FINALIDADE_DOC").AsString(), QStringLiteral("6"));
        EXPECT_EQ(f.pgFormaLancUnb->ActivePage(), f.TabTributoUnb);
        // The GPS list gives the document type its one digit.
        // The list opens at once, without a word to search.
        modals.Drive(QStringLiteral("F_PesquisaGlobal"), [&](QDialog& p) {
            auto& pesquisa = static_cast<xelpa::TF_PesquisaGlobal&>(p);
            EXPECT_FALSE(pesquisa.Query->IsEmpty());
            testsupport::Clica(p, QStringLiteral("B_OK"));
        });
        f.psqTipoDocUnb->click();
        EXPECT_EQ(Campo("TIPO_DOCUMENTO").AsString().size(), 1);
    });
    NovaLinha(745, [&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        ASSERT_EQ(f.PageControl1->currentWidget(), f.TabCitibank);
        Escolhe(f.dbFormaLancamentoCtb, QStringLiteral("Cheque administrativo"));
        EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("073"));
        for (const auto& [filial, nome] : {std::pair{"003", "RIO DE JANEIRO"}, std::pair{"005", ""}}) {
            Campo("CODIGO_FILIAL").SetAsString(QLatin1String(filial));
            xelpa::ExecutaOnExitDe(f.dbeFilialCitiBank);
            EXPECT_EQ(f.lblFilialCitiBank->text(), QString::fromUtf8(nome)) << filial;
        }
        Campo("CODIGO_FILIAL").SetAsString(QStringLiteral("003"));
        Escolhe(f.dbFormaLancamentoCtb, QStringLiteral("Cheque administrativo"));
        EXPECT_EQ(Campo("CODIGO_FILIAL").AsString(), QStringLiteral("003"));
        Escolhe(f.dbFormaLancamentoCtb, QStringLiteral("DOC COMPE"));
        EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("071"));
        EXPECT_TRUE(Campo("CODIGO_FILIAL").IsNull());
    });
}

TEST_F(PaginasTest, PicturesOfTheRealUnibancoAndCitibankPages) {
    Fotografa({{356, "DOC / TED"},
               {356, "Tributo - DARF Simples"},
               {356, "Tributo - IPVA SP"},
               {356, "Pagamento de Títulos de Outros Bancos"},
               {409, "Crédito em Conta Corrente do Unibanco"},
               {409, "Tributo - GPS (Guia da Previdência Social)"},
               {409, "Pagamento de Títulos de Outros Bancos"},
               {745, "Cheque administrativo"},
               {745, "Pagamento de título bancário (Ficha de Compensação)"}});
}

} // namespace paginas_bancos_fixos_test
