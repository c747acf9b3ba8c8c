// The PIX key input rules (as pure rules and typed into the Banrisul key memo), the save's key
// check, and the supplier's bank data written from a modality row: the right of its own, the
// audit row, agency and account kept as typed, "Dados atualizados!" only for a changed row.
#include "ModalidadeFixture.h"
#include "banking/CamposBoleto/CamposBoleto.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/AtualizaContaFornecedor.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/ChavePix.h"
#include "framework/C_Global_Form.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBRadioGroup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace chave_pix_conta_fornecedor_test {

// What typing `teclas` into an empty key of `tipo` leaves, by the rules alone.
QString Digita(const QString& tipo, const QString& teclas) {
    QString texto;
    for (QChar c : teclas) {
        const banking::TeclaChave efeito = banking::TeclaNaChave(tipo, texto, c);
        if (!efeito.aceita)
            continue;
        if (!efeito.textoAntes.isNull())
            texto = efeito.textoAntes;
        texto += c;
    }
    return texto;
}

TEST(ChavePix, TheRulesOfEachKeyType) {
    EXPECT_EQ(banking::TamanhoMaximoChave(QStringLiteral("01")), 14);
    EXPECT_EQ(banking::TamanhoMaximoChave(QStringLiteral("02")), 77);
    EXPECT_EQ(banking::TamanhoMaximoChave(QStringLiteral("03")), 14);
    EXPECT_EQ(banking::TamanhoMaximoChave(QStringLiteral("04")), 40);
    EXPECT_EQ(banking::TamanhoMaximoChave(QStringLiteral("05")), 40);
    EXPECT_EQ(banking::TamanhoMaximoChave(QString()), 40);

    struct {
        const char* tipo;
        const char* teclas;
        const char* texto;
    } const digitados[] = {
        {"01", "119", "+55119"},  {"01", "1a+19", "+55119"}, {"03", "1a2.3", "123"},
        {"02", "a@b.c", "a@b.c"}, {"04", "x-1", "x-1"},
    };
    for (const auto& d : digitados)
        EXPECT_EQ(Digita(QLatin1String(d.tipo), QLatin1String(d.teclas)), QLatin1String(d.texto)) << d.teclas;
    // A key that already holds more than one character (pasted with its "+") is left alone.
    EXPECT_TRUE(banking::TeclaNaChave(QStringLiteral("01"), QStringLiteral("+5"), QLatin1Char('5'))
                    .textoAntes.isNull());
    EXPECT_TRUE(banking::TeclaNaChave(QStringLiteral("01"), QStringLiteral("+"), QLatin1Char('5'))
                    .textoAntes.isNull());

    const QString email = QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar.");
    const QString cpf =
        QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\r\nFavor verificar.");
    struct {
        const char* tipo;
        const char* chave;
        QString recusa;
    } const saidas[] = {
        {"02", "fulano.exemplo", email},
        {"02", "x@", QString()},
        {"02", "  ", QString()},
        {"03", "123456789012", cpf},
        {"03", " 12345678901 ", QString()},
        {"03", "12345678000195", QString()},
        {"01", "+55", QString()},
        {"04", "qualquer", QString()},
    };
    for (const auto& s : saidas)
        EXPECT_EQ(banking::RecusaChave(QLatin1String(s.tipo), QLatin1String(s.chave)), s.recusa) << s.chave;

    EXPECT_TRUE(banking::EscritaPixFornecedor(341, QStringLiteral("45")));
    EXPECT_TRUE(banking::EscritaPixFornecedor(237, QStringLiteral("47")));
    EXPECT_FALSE(banking::EscritaPixFornecedor(341, QStringLiteral("01")));
    EXPECT_FALSE(banking::EscritaPixFornecedor(756, QStringLiteral("45")));
    EXPECT_FALSE(banking::EscritaPixFornecedor(33, QStringLiteral("45")));
}

class ChavePixContaFornecedorTest : public testsupport::ModalidadeTest {
protected:
    // The editor over the first demo payable paid by `banco`, its rows the editor's MainTable.
    void AbreBanco(int banco) {
        const int chave = TituloDoBanco(banco);
        ASSERT_GT(chave, 0);
        Abre(chave);
        editor->MainTable = aba->Q_Titulo_Modalidade();
        fornecedor = CampoTitulo("CODIGO_FORNECEDOR").AsString();
    }
    void Direito(int permite) {
        Sql(QStringLiteral("UPDATE xelpa_rh.funcionario SET permite_alterar_conta_fornecedor = %1 "
                           "WHERE username = 'XELPA_DEMO'")
                .arg(permite));
    }
    QString ContaDoFornecedor() {
        return Scalar(
            QStringLiteral("SELECT concat_ws('|', codigo_banco, codigo_agencia, digito_agencia, "
                           "conta_corrente_fornecedor, digito_conta_corrente, tipo_chave, chave_pix) "
                           "FROM xelpa_mat.fornecedor WHERE codigo_fornecedor = %1")
                .arg(fornecedor));
    }
    int LinhasDeAuditoria() {
        return Conta(QStringLiteral("SELECT count(*) FROM xelpa.log_xelpa "
                                    "WHERE form = 'F_Titulo_Pagar_Detalhe_Modalidade'"));
    }

    const QString confirma =
        QStringLiteral("Confirma a atualização dos dados referente \r a banco, agência e "
                       "conta-corrente no cadastro do fornecedor?");
    QString fornecedor;
};

TEST_F(ChavePixContaFornecedorTest, APhoneKeyTypedIntoTheMemoGetsTheCountryPrefix) {
    AbreBanco(41);
    aba->Q_Titulo_Modalidade()->Edit();
    Campo("TIPO_CHAVE").SetAsString(QStringLiteral("01"));
    Campo("CHAVE_PIX").Clear();
    ui::DBMemo* memo = editor->edt_Banrisul_chave_pix;
    QTest::keyClicks(memo, QStringLiteral("1a+19"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("+55119"));
    // Fourteen characters at most.
    QTest::keyClicks(memo, QStringLiteral("9999999999"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("+5511999999999"));
    aba->Q_Titulo_Modalidade()->Cancel();
}

TEST_F(ChavePixContaFornecedorTest, TheAccountReachesTheSupplierAsTypedWithItsRightAndAnAuditRow) {
    AbreBanco(341);
    aba->Q_Titulo_Modalidade()->Edit();
    Campo("MODALIDADE_PAGAMENTO").SetAsString(QStringLiteral("01"));
    Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(341);
    Campo("CODIGO_AGENCIA_FORNECEDOR").SetAsString(QStringLiteral("01234"));
    Campo("DIGITO_AGENCIA_FORNECEDOR").SetAsString(QStringLiteral("5"));
    Campo("CONTA_CORRENTE_FORNECEDOR").SetAsString(QStringLiteral("01234"));
    Campo("DIGITO_CONTA_FORNECEDOR").SetAsString(QStringLiteral("6"));
    const QString antes = ContaDoFornecedor();

    // Without the right: told, nothing written, no audit row.
    Direito(0);
    dialogs.Expect(confirma, ui::mrYes);
    dialogs.Expect(QStringLiteral("Usuário sem permissão para alterar a conta corrente ou a chave PIX do "
                                  "fornecedor!"));
    EXPECT_THROW(editor->B_AtualizaCadFornClick(), core::EAbort);
    EXPECT_EQ(ContaDoFornecedor(), antes);
    EXPECT_EQ(LinhasDeAuditoria(), 0);
    // The routine refuses any client without the right.
    EXPECT_ANY_THROW(
        Sql(QStringLiteral("SELECT xelpa_mat.atualiza_conta_fornecedor(%1, false, 1, '1', '1', '1', "
                           "'1', NULL, NULL)")
                .arg(fornecedor)));
    EXPECT_EQ(ContaDoFornecedor(), antes);

    // Answered No: nothing.
    Direito(1);
    dialogs.Expect(confirma, ui::mrNo);
    editor->B_AtualizaCadFornClick();
    EXPECT_EQ(ContaDoFornecedor(), antes);

    dialogs.Expect(confirma, ui::mrYes);
    dialogs.Expect(QStringLiteral("Dados atualizados!"));
    editor->B_AtualizaCadFornClick();
    EXPECT_TRUE(ContaDoFornecedor().startsWith(QStringLiteral("341|01234|5|01234|6")))
        << ContaDoFornecedor().toStdString();
    EXPECT_EQ(LinhasDeAuditoria(), 1);
    const QString linha = Scalar(QStringLiteral(
        "SELECT observacao FROM xelpa.log_xelpa WHERE form = 'F_Titulo_Pagar_Detalhe_Modalidade'"));
    EXPECT_TRUE(linha.contains(QStringLiteral("nova: banco 341 ag. 01234-5 c/c 01234-6")))
        << linha.toStdString();
    // Committed: another session sees it.
    EXPECT_EQ(Db().InTransaction(), false);

    // The same data again: no row changed, no message, no audit row.
    dialogs.Expect(confirma, ui::mrYes);
    editor->B_AtualizaCadFornClick();
    EXPECT_EQ(LinhasDeAuditoria(), 1);
    // The modality row is neither posted nor changed.
    EXPECT_EQ(aba->Q_Titulo_Modalidade()->State(), db::DataSetState::Edit);
    aba->Q_Titulo_Modalidade()->Cancel();
}

TEST_F(ChavePixContaFornecedorTest, APixPaymentWritesTheKeyAfterItsCheck) {
    AbreBanco(341);
    Direito(1);
    aba->Q_Titulo_Modalidade()->Edit();
    Campo("MODALIDADE_PAGAMENTO").SetAsString(QStringLiteral("45"));
    Campo("TIPO_CHAVE").SetAsString(QStringLiteral("02"));
    Campo("CHAVE_PIX").SetAsString(QStringLiteral("fulano.exemplo.com"));
    const QString antes = ContaDoFornecedor();
    dialogs.Expect(confirma, ui::mrYes);
    dialogs.Expect(QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar."));
    dialogs.Expect(QStringLiteral("Não foi possível atualizar os dados no cad. do forncedor!"));
    EXPECT_THROW(editor->B_AtualizaCadFornClick(), core::EAbort);
    EXPECT_EQ(ContaDoFornecedor(), antes);
    // The save stops the same way.
    dialogs.Expect(QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar."));
    EXPECT_THROW(editor->B_GravaClick(), core::EAbort);

    Campo("CHAVE_PIX").SetAsString(QStringLiteral("fulano@exemplo.com"));
    dialogs.Expect(confirma, ui::mrYes);
    editor->B_AtualizaCadFornClick();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT tipo_chave || '|' || chave_pix FROM xelpa_mat.fornecedor "
                                    "WHERE codigo_fornecedor = %1")
                         .arg(fornecedor)),
              QStringLiteral("02|FULANO@EXEMPLO.COM"));
    EXPECT_EQ(Campo("CHAVE_PIX").AsString(), QStringLiteral("FULANO@EXEMPLO.COM"));
    EXPECT_EQ(LinhasDeAuditoria(), 1);
    aba->Q_Titulo_Modalidade()->Cancel();
}

// The row's checks run when the modality dataset posts, whoever posts it.
TEST_F(ChavePixContaFornecedorTest, ThePostOfAModalityRowRunsItsChecks) {
    // The installation's setting is written by its owner.
    Sql(QStringLiteral("RESET SESSION AUTHORIZATION"));
    Config(QStringLiteral("validar_cnpj_cpf"), QStringLiteral("0"));
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    AbreBanco(341);
    db::Query& m = *aba->Q_Titulo_Modalidade();
    const core::Decimal liquido = lista->Q_TituloPagar->FieldByName(QStringLiteral("VALOR_LIQUIDO")).AsBCD();
    const core::Decimal outras = Campo("VALOR_TOTAL_LANCADO").AsBCD() - Campo("VALOR").AsBCD();
    m.Edit();
    Campo("VALOR_DOCUMENTO").Clear();
    Campo("VALOR").SetAsBCD(liquido - outras + core::Decimal::FromString("0.01"));
    dialogs.Expect(QStringLiteral("O valor a pagar não pode ser maior que o valor do título!"));
    EXPECT_THROW(m.Post(), core::EAbort);
    EXPECT_EQ(m.State(), db::DataSetState::Edit);

    // Bank 399: a transfer to another bank only between different banks.
    Campo("VALOR").SetAsBCD(liquido - outras);
    Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(399);
    Campo("MODALIDADE_PAGAMENTO").SetAsString(QStringLiteral("03"));
    Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(399);
    dialogs.Expect(QStringLiteral(
        "Atenção! Esta modalidade de pagamento só é permitida entre contas de bancos diferentes"));
    EXPECT_THROW(m.Post(), core::EAbort);

    // The equal value passes; the account type of a PIX transfer is stored with two digits.
    Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(237);
    Campo("MODALIDADE_PAGAMENTO").SetAsString(QStringLiteral("45"));
    Campo("TIPO_CHAVE").SetAsString(QStringLiteral("04"));
    Campo("CHAVE_PIX").SetAsString(QStringLiteral("ABC"));
    Campo("TIPO_CONTA").SetAsString(QStringLiteral("2"));
    Campo("FINALIDADE_DOC").SetAsString(QStringLiteral("01"));
    m.Post();
    EXPECT_EQ(Campo("TIPO_CONTA").AsString(), QStringLiteral("02"));
    m.CancelUpdates();
}

// The key memos of the Itaú, Bradesco CNAB 240 and Sofisa PIX sub-pages take the same rules as
// the Banrisul one; only the Itaú memo starts afresh when the key type changes.
TEST_F(ChavePixContaFornecedorTest, TheKeyMemosOfEveryPixSubPageFollowTheSameRules) {
    AbreBanco(341);
    db::Query& m = *aba->Q_Titulo_Modalidade();
    m.Edit();
    struct {
        ui::DBRadioGroup* tipo;
        ui::DBMemo* chave;
        bool limpaAoMudar;
    } const memos[] = {{editor->cxTipoChave, editor->memoChave, true},
                       {editor->cxDBRG_tipo_chave_pix, editor->DBM_chave_pix, false},
                       {editor->ckb_Sofisa_tipo_chave_pix, editor->edt_Sofisa_chave_pix, false},
                       {editor->ckb_Banrisul_tipo_chave_pix, editor->edt_Banrisul_chave_pix, false}};
    for (const auto& p : memos) {
        SCOPED_TRACE(p.chave->objectName().toStdString());
        ASSERT_EQ(p.tipo->Values().size() >= 4, true);
        Campo("TIPO_CHAVE").SetAsString(QStringLiteral("01"));
        Campo("CHAVE_PIX").Clear();
        QTest::keyClicks(p.chave, QStringLiteral("1a+19"));
        EXPECT_EQ(p.chave->toPlainText(), QStringLiteral("+55119"));
        QTest::keyClicks(p.chave, QStringLiteral("99999999999"));
        EXPECT_EQ(p.chave->toPlainText(), QStringLiteral("+5511999999999"));
        // The memo's text reaches the row when the memo is left.
        Campo("CHAVE_PIX").SetAsString(p.chave->toPlainText());
        xelpa::ExecutaOnExitDe(p.chave);

        // E-mail chosen on the group: the Itaú key is emptied, the others keep theirs.
        p.tipo->Button(1)->click();
        EXPECT_EQ(Campo("TIPO_CHAVE").AsString(), QStringLiteral("02"));
        EXPECT_EQ(Campo("CHAVE_PIX").IsNull(), p.limpaAoMudar);
        Campo("CHAVE_PIX").SetAsString(QStringLiteral("fulano.exemplo"));
        dialogs.Expect(QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar."));
        EXPECT_THROW(xelpa::ExecutaOnExitDe(p.chave), core::EAbort);
        EXPECT_EQ(Campo("CHAVE_PIX").AsString(), QStringLiteral("fulano.exemplo"));
        Campo("CHAVE_PIX").SetAsString(QStringLiteral("fulano@exemplo"));
        xelpa::ExecutaOnExitDe(p.chave);
        EXPECT_EQ(Campo("CHAVE_PIX").AsString(), QStringLiteral("FULANO@EXEMPLO"));

        p.tipo->Button(2)->click();
        Campo("CHAVE_PIX").SetAsString(QStringLiteral("123456789012"));
        dialogs.Expect(
            QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\r\nFavor verificar."));
        EXPECT_THROW(xelpa::ExecutaOnExitDe(p.chave), core::EAbort);
    }
    // The Bradesco CNAB 240 QR code is stored in upper case.
    Campo("PIX_QRCODE").SetAsString(QStringLiteral("00020126br.gov.bcb.pix"));
    xelpa::ExecutaOnExitDe(editor->DBM_pix_qrcode);
    EXPECT_EQ(Campo("PIX_QRCODE").AsString(), QStringLiteral("00020126BR.GOV.BCB.PIX"));
    m.Cancel();
}

// The field grid's values reach the row before its checks, and a refusal gives the focus to the
// field it names on the page on view.
TEST_F(ChavePixContaFornecedorTest, TheChecksSeeTheFieldGridAndARefusalFocusesItsField) {
    Sql(QStringLiteral("RESET SESSION AUTHORIZATION"));
    Config(QStringLiteral("validar_cnpj_cpf"), QStringLiteral("0"));
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    AbreBanco(237);
    db::Query& m = *aba->Q_Titulo_Modalidade();
    m.Edit();
    Mostra([&](banking::TF_Titulo_Pagar_Detalhe_Modalidade& d) {
        Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(237);
        Campo("VALOR_DOCUMENTO").Clear();
        Campo("ID_TIPO_CODBAR").SetAsFloat(static_cast<double>(banking::TipoCodBarPadrao(237)));
        d.Q_Grid->MontaGridCamposBoleto(m, codbar::TipoLayout::CodigoBarra);
        int linha = -1;
        for (std::size_t i = 0; i < d.Q_Grid->Linhas().size(); ++i)
            if (d.Q_Grid->Linhas()[i].nomeCampo == QLatin1String("VALOR_DOCUMENTO"))
                linha = static_cast<int>(i);
        ASSERT_GE(linha, 0);
        d.Q_Grid->setData(d.Q_Grid->index(linha, banking::CamposBoletoModel::VALOR_CAMPO),
                          QStringLiteral("0.07"));
        dialogs.Expect(QStringLiteral("Atenção! O valor aberto do título é diferente do valor contido na "
                                      "linha digitável do Boleto. Verifique!"));
        EXPECT_THROW(m.Post(), core::EAbort);
        EXPECT_EQ(Campo("VALOR_DOCUMENTO").AsString(), QStringLiteral("0.07"));

        // Too much for the payable: the focus goes to the value edit of the page shown.
        d.Q_Grid->Fecha();
        Campo("VALOR_DOCUMENTO").Clear();
        Campo("VALOR").SetAsBCD(CampoTitulo("VALOR_LIQUIDO").AsBCD() + core::Decimal::FromString("1"));
        d.B_Novo->setFocus();
        dialogs.Expect(QStringLiteral("O valor a pagar não pode ser maior que o valor do título!"));
        EXPECT_THROW(m.Post(), core::EAbort);
        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        EXPECT_EQ(foco->property("dataField").toString().toUpper(), QStringLiteral("VALOR"));
        EXPECT_TRUE(foco->isVisibleTo(&d));
    });
    m.Cancel();
}

} // namespace chave_pix_conta_fornecedor_test
