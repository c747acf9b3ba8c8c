// The payment modality editor over demo payables, and the payable editor's modality tab that opens
// it: the bank page by bank and payment-file layout, the refusal of a bank without electronic
// payment, the Banrisul PIX save checks, the opening's PIX clean-up, supplier account and
// favoured-party lock, the proposed account bank, adding, changing and removing a modality from
// the tab, and a picture of the editor.
#include "ModalidadeFixture.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/FormasLancamento.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/PortaEditorModalidade.h"
#include "payables/Titulo_Pagar_Detalhe/AbaModalidade.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/PageControl.h"
#include "support/DemoFixture.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QApplication>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using banking::TF_Titulo_Pagar_Detalhe_Modalidade;

// The fixed launch-form tables keep their codes and captions as stored.
TEST(FormasLancamento, KeepTheBanksCodesAndCaptions) {
    // The captions are matched with the text the tables store, so the tab at the end of this one
    // belongs to it; tidying the literal would ask for another caption. Bank 237 is asked with the
    // flag both set and unset.
    EXPECT_EQ(banking::CodigoDaForma(237, true, QStringLiteral("Tributo - IPVA\t")), QStringLiteral("25"));
    EXPECT_EQ(banking::CodigoDaForma(237, true, QStringLiteral("Pix Transferência")), QStringLiteral("45"));
    EXPECT_EQ(banking::CodigoDaForma(237, false, QStringLiteral("TED STR")), QStringLiteral("08"));
    EXPECT_EQ(banking::CodigoDaForma(745, false, QStringLiteral("TED (novo)")), QStringLiteral("083"));
    // Bank 41 has no fixed table: the page test below finds its forms in Q_ModalidadePagFor
    // instead, with 14 rows.
    EXPECT_TRUE(banking::FormasLancamento(41).empty());
    EXPECT_EQ(banking::FormasLancamento(1).size(), 16u);
    EXPECT_EQ(banking::FormasLancamento(237, true).size(), 33u);
    EXPECT_TRUE(banking::SqlFilialCitiBank().contains(QStringLiteral("'010' \"Código\", 'CURITUBA'")));
    // Counting the joins pins the length of the list: 75 of them tie 76 selects together.
    EXPECT_EQ(banking::SqlTipoDocUnb().count(QStringLiteral(" UNION ALL ")), 75);
    // The statement is compared as text, so its leading blank and the comment after SELECT count
    // as well.
    EXPECT_TRUE(banking::SqlTipoDocUnb().startsWith(QStringLiteral(
        " SELECT /*PRG #6018 */ 1007 \"Código\", 'Contribuinte Individual - Recolhimento Mensal - "
        "NIT/PIS/PASEP'")));
}

// The modality tab over a demo payable with its editor (ModalidadeFixture.h).
using testsupport::ModalidadeTest;

// Builds three rows for one payable directly in the database, opens the tab and reads what its
// query derives: the account columns filled from the entity's active account, and the payable's
// sums by return code. All writes come before Abre, so the tab reads them when it opens.
TEST_F(ModalidadeTest, TheRowsShowTheSupplierAccountWhereTheyHaveNoneAndTheirReturnSums) {
    const int chave = TituloDoBanco(341);
    ASSERT_GT(chave, 0);
    const QString fornecedor =
        Scalar(QStringLiteral(
                   "SELECT codigo_fornecedor FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar = %1")
                   .arg(chave));
    // The supplier has no bank data of its own, its entity an inactive and an active account.
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.fornecedor SET codigo_banco = NULL, codigo_agencia = NULL, "
            "digito_agencia = NULL, conta_corrente_fornecedor = NULL, digito_conta_corrente = NULL "
            "WHERE codigo_fornecedor = %1")
            .arg(fornecedor));
    // The inactive account goes in first and so gets the lower id. A query that ignored "ativa"
    // could then pick bank 1 and agency 0719, which the expected strings below would show. Each
    // insert takes the highest id plus one, so the two must run one after the other to get
    // different ids.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.conta_corrente_entidade (id_conta_corrente_entidade, id_entidade, "
            "codigo_banco, agencia, digito_agencia, conta, digito_conta, ativa) SELECT m + 1, "
            "f.id_entidade, 1, '0719', '5', '11111', '1', 0 FROM xelpa_mat.fornecedor f, (SELECT "
            "coalesce(max(id_conta_corrente_entidade), 0) m FROM xelpa_fin.conta_corrente_entidade) x "
            "WHERE f.codigo_fornecedor = %1")
            .arg(fornecedor));
    // The zeros in front of agency and account are part of the values: the columns are text and
    // the row must show 0042 and 0007788 unchanged.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.conta_corrente_entidade (id_conta_corrente_entidade, id_entidade, "
            "codigo_banco, agencia, digito_agencia, conta, digito_conta, ativa) SELECT m + 1, "
            "f.id_entidade, 33, '0042', '9', '0007788', '3', 1 FROM xelpa_mat.fornecedor f, (SELECT "
            "coalesce(max(id_conta_corrente_entidade), 0) m FROM xelpa_fin.conta_corrente_entidade) x "
            "WHERE f.codigo_fornecedor = %1")
            .arg(fornecedor));
    // One row without an account, one with its own branch; the first settled, the second rejected,
    // a third without an electronic-payment item.
    Sql(QStringLiteral("UPDATE xelpa_fin.titulo_pagar_modalidade SET codigo_banco_fornecedor = NULL, "
                       "codigo_agencia_fornecedor = NULL, digito_agencia_fornecedor = NULL, "
                       "conta_corrente_fornecedor = NULL, digito_conta_fornecedor = NULL, valor = 100 "
                       "WHERE sequencial_titulo_pagar = %1")
            .arg(chave));
    // Two more rows come from the series: g = 1 gives value 10 with branch 5555, g = 2 gives value
    // 20 with no branch. With the demo row set to 100 above, the payable has 100, 10 and 20.
    // Adding g to the sequence value still leaves the ids distinct.
    Sql(QStringLiteral("INSERT INTO xelpa_fin.titulo_pagar_modalidade (id_titulo_pagar_modalidade, "
                       "sequencial_titulo_pagar, valor, codigo_banco_modalidade, codigo_agencia_fornecedor) "
                       "SELECT nextval('xelpa_fin.sq_titulo_pagar_modalidade') + g, %1, 10 * g, 341, "
                       "CASE g WHEN 1 THEN '5555' END FROM generate_series(1, 2) g")
            .arg(chave));
    // The value serves as the row's mark here: 100 gets return 'O', 10 gets 'R', and 20 is left
    // out by the IN list and so has no item. Changing the values above means changing them here
    // too.
    Sql(QStringLiteral("INSERT INTO xelpa_fin.item_pagamento_eletronico (id_titulo_pagar_modalidade, "
                       "sequencial_titulo_pagar, retorno) SELECT id_titulo_pagar_modalidade, %1, "
                       "CASE WHEN valor = 100 THEN 'O' ELSE 'R' END FROM xelpa_fin.titulo_pagar_modalidade "
                       "WHERE sequencial_titulo_pagar = %1 AND valor IN (100, 10)")
            .arg(chave));
    Abre(chave);
    db::Query& m = Modalidades();
    ASSERT_EQ(m.RecordCount(), 3);
    // Joins the five account columns of the current row into one string, so a single comparison
    // covers them all. It reads the row the dataset stands on at the call and therefore follows
    // First and Next.
    const auto conta = [&] {
        return QStringList{
            Campo("CODIGO_BANCO_FORNECEDOR").AsString(), Campo("CODIGO_AGENCIA_FORNECEDOR").AsString(),
            Campo("DIGITO_AGENCIA_FORNECEDOR").AsString(), Campo("CONTA_CORRENTE_FORNECEDOR").AsString(),
            Campo("DIGITO_CONTA_FORNECEDOR").AsString()}
            .join(QLatin1Char('|'));
    };
    // This is the demo row, whose own account columns were all set to null: every part comes from
    // the active account.
    m.First();
    EXPECT_EQ(conta(), QStringLiteral("33|0042|9|0007788|3"));
    // The bank's name is the stored account bank's: none here.
    EXPECT_TRUE(Campo("BANCO_CREDITO").IsNull());
    // The expected name is read from the bank table, so the check does not depend on how the demo
    // data spells it.
    EXPECT_EQ(Campo("BANCO_MODALIDADE").AsString(),
              Scalar(QStringLiteral("SELECT nome FROM xelpa_fin.banco WHERE codigo_banco = 341")));
    m.Next();
    // The account is completed column by column: the row's own branch 5555 stays while bank,
    // digits and account number come from the active account.
    EXPECT_EQ(conta(), QStringLiteral("33|5555|9|0007788|3"));
    // The three sums cover the payable and not the row they are read on, whose own value is 10:
    // 100 came back settled, 10 rejected, and 100 + 10 + 20 = 130 were launched.
    EXPECT_EQ(Campo("VALOR_TOTAL_LIQUIDADO").AsBCD(), core::Decimal::FromString("100"));
    EXPECT_EQ(Campo("VALOR_TOTAL_REJEITADO").AsBCD(), core::Decimal::FromString("10"));
    EXPECT_EQ(Campo("VALOR_TOTAL_LANCADO").AsBCD(), core::Decimal::FromString("130"));
    // The totals: every row but the rejected one, one identical row per modality row.
    db::Query& t = *aba->Q_Total_Modalidade();
    EXPECT_EQ(t.RecordCount(), 3);
    // 100 + 20 = 120: the row without an electronic-payment item counts, the rejected 10 does not.
    EXPECT_EQ(t.FieldByName(QStringLiteral("VALOR_TOTAL")).AsBCD(), core::Decimal::FromString("120"));
    // This total stays at zero although the row of 100 has the return of a settled one.
    EXPECT_EQ(t.FieldByName(QStringLiteral("VALOR_MODALIDADE_BAIXADA")).AsBCD(), core::Decimal());
}

// Calls MostraTabBanco for one bank and layout after another on a single row in edit, and compares
// the whole list of visible pages each time. Running the cases on the same editor also shows that
// the page of the case before is hidden again.
TEST_F(ModalidadeTest, ShowsThePageOfTheModalityBankAndLayout) {
    Abre(TituloDoBanco(237));
    // The editor is used here without being shown through Mostra, so the test hands it the dataset
    // itself.
    editor->MainTable = &Modalidades();
    Modalidades().Edit();
    // The rows for bank 237 differ only in the layout: just the exact text "CNAB 240" leads to the
    // page of that layout. With a blank at the end, in lower case, empty or with another layout,
    // the bank falls back to TabBradesco. The last row shows that the layout alone opens no page
    // for a bank that has none.
    struct Caso {
        int banco;
        const char* leiaute;
        const char* pagina; // "" for none
    } const casos[] = {
        {237, "CNAB 240", "TabBradescoCNAB240"},
        {237, "CNAB 400", "TabBradesco"},
        {237, "", "TabBradesco"},
        {237, "CNAB 240 ", "TabBradesco"},
        {237, "cnab 240", "TabBradesco"},
        {1, "", "TabBrasil"},
        {33, "", "TabSantander"},
        {41, "", "tabBanrisul"},
        {341, "", "TabItau"},
        {356, "", "TabReal"},
        {399, "", "TabHSBC"},
        {409, "", "TabUnibanco"},
        {422, "", "tabSafra"},
        {637, "", "tabSofisa"},
        {745, "", "TabCitibank"},
        {756, "", "TbSSicoob"},
        {9901, "CNAB 240", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.banco) + " '" + c.leiaute + "'");
        Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(c.banco);
        // The layout is set by hand because MostraTabBanco is called directly; in DBEdit2Exit it
        // is taken from the bank's row, as the next test shows.
        editor->leiaute_pagfor = QLatin1String(c.leiaute);
        editor->MostraTabBanco();
        // An empty page name stands for an empty list. Comparing lists and not just looking for
        // the page makes a second visible page fail the case.
        EXPECT_EQ(PaginasVisiveis(), *c.pagina ? QStringList{QLatin1String(c.pagina)} : QStringList{});
        EXPECT_TRUE(editor->V_ModalidadePagamento.isEmpty());
    }
    // The banks with lists read them for the modality bank.
    Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(41);
    // Bank 41 is shown once more after the loop, because the last case there was a bank without a
    // page. Its list must then be open and filled.
    editor->MostraTabBanco();
    EXPECT_TRUE(editor->Q_ModalidadePagFor->Active());
    EXPECT_EQ(editor->Q_ModalidadePagFor->RecordCount(), 14);
    Modalidades().Cancel();
}

// Leaves the bank field first with a bank that is accepted and then with two that are refused. The
// order matters: the accepted bank puts a name, a layout and a page in place, so the empty name
// and page list afterwards prove that the refusal cleared them.
TEST_F(ModalidadeTest, ABankWithoutElectronicPaymentIsRefusedAndHidesEveryPage) {
    Abre(TituloDoBanco(237));
    editor->MainTable = &Modalidades();
    Modalidades().Edit();
    // A bank of the registry with electronic payment: its name, its layout, its page.
    Sql(QStringLiteral("UPDATE xelpa_fin.banco SET leiaute_pagfor = 'CNAB 240' WHERE codigo_banco = 237"));
    // The conflict clause lets the statement work when bank 9901 is already there, and then clears
    // its electronic-payment column.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fin.banco (codigo_banco, nome) VALUES (9901, 'BANCO SEM PAGAMENTO') "
        "ON CONFLICT (codigo_banco) DO UPDATE SET remessa_pagamento_eletronico = NULL"));
    Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(237);
    // The handler is called directly in place of moving the focus out of the bank box.
    editor->DBEdit2Exit();
    EXPECT_EQ(Campo("BANCO_MODALIDADE").AsString(),
              Scalar(QStringLiteral("SELECT nome FROM xelpa_fin.banco WHERE codigo_banco = 237")));
    EXPECT_EQ(editor->leiaute_pagfor, QStringLiteral("CNAB 240"));
    EXPECT_EQ(PaginasVisiveis(), QStringList{QStringLiteral("TabBradescoCNAB240")});
    // One without: refused, every page hidden; an unknown one alike.
    for (int banco : {9901, 9902}) {
        SCOPED_TRACE(banco);
        // 9901 was registered above without electronic payment, while 9902 is not inserted by this
        // test. Both must end in the same message and the same state.
        Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(banco);
        // The expected message has to be announced before the call that raises it. The handler
        // then stops with EAbort, and the checks after it look at what it had already undone.
        dialogs.Expect(QStringLiteral("Banco não Localizado! Por favor, verifique!"));
        EXPECT_THROW(editor->DBEdit2Exit(), core::EAbort);
        EXPECT_TRUE(PaginasVisiveis().isEmpty());
        EXPECT_TRUE(Campo("BANCO_MODALIDADE").IsNull());
    }
    Modalidades().Cancel();
}

// Runs Grava on a new row per case. For bank 41 on the PIX route the launch form is checked first,
// then the key type, then the key; each refusal has its own text, so a case also shows which check
// stopped it.
TEST_F(ModalidadeTest, BanrisulPixRowsAreSavedOnlyWithTheTransferLaunchFormAndItsKey) {
    const QString soPix = QStringLiteral(
        "Atenção: Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\"");
    const QString semTipo = QStringLiteral("Atenção: para Forma de Lançamento = \"Transferências via PIX\" é "
                                           "obrigatório o campo \"Tipo PIX\" prenchido! Por favor verifique");
    const QString semChave =
        QStringLiteral("Atenção: para Forma de Lançamento = \"Transferências via PIX\" é "
                       "obrigatório o campo \"CHAVE PIX\" prenchido! Por favor verifique");
    // The cases fix the order and the limits of the checks. Launch form "5" carries a key type and
    // a key and is still refused for its form. With form "45" a missing type is reported before
    // the missing key, a key of blanks counts as missing, and type "05" needs none. The TED route
    // and bank 237 are not held to these rules.
    struct Caso {
        const char* nome;
        int banco;
        const char* compensacao; // "700" DOC, "018" TED, "009" PIX
        const char* forma;
        const char* tipoChave; // "" none
        const char* chave;
        QString recusa; // empty: saved
    } const casos[] = {
        {"pix route, credit launch form", 41, "009", "01", "", "", soPix},
        // "4" and "5" are not the PIX transfer, though "45" holds them.
        {"pix route, launch form 4", 41, "009", "4", "", "", soPix},
        {"pix route, launch form 5", 41, "009", "5", "03", "12345678000199", soPix},
        {"ted route, launch form 4", 41, "018", "4", "", "", {}},
        {"transfer without key type", 41, "009", "45", "", "", semTipo},
        {"transfer, e-mail without key", 41, "009", "45", "02", "   ", semChave},
        {"transfer, e-mail key", 41, "009", "45", "02", "pagar@fornecedor.com.br", {}},
        {"transfer by bank data without key", 41, "009", "45", "05", "", {}},
        {"another bank, pix route", 237, "009", "01", "", "", {}},
    };
    Abre(TituloDoBanco(41));
    editor->MainTable = &Modalidades();
    // All cases share one open editor and dataset, so each one must leave the dataset ready for
    // the next Insert: by a save or by Cancel.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Modalidades().Insert();
        Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(c.banco);
        Campo("CODIGO_COMPENSACAO").SetAsString(QLatin1String(c.compensacao));
        Campo("MODALIDADE_PAGAMENTO").SetAsString(QLatin1String(c.forma));
        // Where a case has no key type the field is left as Insert made it, and is not set to an
        // empty string.
        if (*c.tipoChave)
            Campo("TIPO_CHAVE").SetAsString(QLatin1String(c.tipoChave));
        Campo("CHAVE_PIX").SetAsString(QLatin1String(c.chave));
        // Lets events queued by the field changes run before the save looks at the row.
        QApplication::processEvents();
        // Taken before the save, when the dataset surely still stands on this row. The new row
        // must have its key by now, since the count after Grava looks for exactly this id.
        const QVariant id = Campo("ID_TITULO_PAGAR_MODALIDADE").Value();
        if (c.recusa.isEmpty()) {
            editor->Grava();
            EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fin.titulo_pagar_modalidade WHERE "
                                           "id_titulo_pagar_modalidade = %1")
                                .arg(id.toLongLong())),
                      1);
        } else {
            // The text is announced before Grava. Had the save gone through, the missing exception
            // would fail the case, and the state check below would show that the insert had ended.
            dialogs.Expect(c.recusa);
            EXPECT_THROW(editor->Grava(), core::EAbort);
            // Nothing written, the row still being inserted with what was typed.
            EXPECT_EQ(Modalidades().State(), db::DataSetState::Insert);
            EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QLatin1String(c.forma));
            // Drops the refused row, so the next case starts from a fresh Insert.
            Modalidades().Cancel();
        }
    }
}

// Shows the editor on rows filled beforehand and checks inside the callback what the opening has
// done to them. The rows differ in launch form and in being new or changed, because the clean-up
// depends on both. Each row is cancelled afterwards, so no case builds on another.
TEST_F(ModalidadeTest, OpeningClearsThePixAccountAndFillsANewRowFromTheSupplier) {
    Abre(TituloDoBanco(237));
    // Account columns as one string: four bars with nothing between them mean that all five are
    // empty.
    const auto conta = [this] {
        return QStringList{
            Campo("CODIGO_BANCO_FORNECEDOR").AsString(), Campo("CODIGO_AGENCIA_FORNECEDOR").AsString(),
            Campo("DIGITO_AGENCIA_FORNECEDOR").AsString(), Campo("CONTA_CORRENTE_FORNECEDOR").AsString(),
            Campo("DIGITO_CONTA_FORNECEDOR").AsString()}
            .join(QLatin1Char('|'));
    };
    // Fills every column the clean-up may touch, with account, key and QR code together. An empty
    // column after the opening was therefore cleared by it, and one that still holds its value was
    // left alone on purpose.
    const auto prepara = [this](const char* forma) {
        Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(237);
        Campo("MODALIDADE_PAGAMENTO").SetAsString(QLatin1String(forma));
        Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(341);
        Campo("CODIGO_AGENCIA_FORNECEDOR").SetAsString(QStringLiteral("1234"));
        Campo("DIGITO_AGENCIA_FORNECEDOR").SetAsString(QStringLiteral("5"));
        Campo("CONTA_CORRENTE_FORNECEDOR").SetAsString(QStringLiteral("998877"));
        Campo("DIGITO_CONTA_FORNECEDOR").SetAsString(QStringLiteral("1"));
        Campo("TIPO_CHAVE").SetAsString(QStringLiteral("02"));
        Campo("CHAVE_PIX").SetAsString(QStringLiteral("a@b.com"));
        Campo("PIX_QRCODE").SetAsString(QStringLiteral("000201QR"));
    };
    // A PIX transfer, new or changed: no account, no QR code; the key stays.
    for (bool novo : {true, false}) {
        SCOPED_TRACE(novo ? "new" : "edited");
        // The same filling goes onto a new row and onto the stored one: for the transfer the
        // outcome must not depend on the dataset's state.
        novo ? Modalidades().Insert() : Modalidades().Edit();
        prepara("45");
        Mostra([&](TF_Titulo_Pagar_Detalhe_Modalidade&) {
            EXPECT_EQ(conta(), QStringLiteral("||||"));
            EXPECT_TRUE(Campo("PIX_QRCODE").IsNull());
            EXPECT_EQ(Campo("CHAVE_PIX").AsString(), QStringLiteral("a@b.com"));
        });
        Modalidades().Cancel();
    }
    // A QR-code payment being changed: no account and no key; a new one keeps both.
    Modalidades().Edit();
    // Form "47" is the counterpart of "45": here the QR code is what the payment needs and stays,
    // while key type and key go.
    prepara("47");
    Mostra([&](TF_Titulo_Pagar_Detalhe_Modalidade&) {
        EXPECT_EQ(conta(), QStringLiteral("||||"));
        EXPECT_TRUE(Campo("TIPO_CHAVE").IsNull());
        EXPECT_TRUE(Campo("CHAVE_PIX").IsNull());
        EXPECT_EQ(Campo("PIX_QRCODE").AsString(), QStringLiteral("000201QR"));
    });
    Modalidades().Cancel();
    Modalidades().Insert();
    // The same values as just before, but on a row being inserted: the account must come through
    // whole as 341|1234|5|998877|1.
    prepara("47");
    Mostra([&](TF_Titulo_Pagar_Detalhe_Modalidade&) {
        EXPECT_EQ(conta(), QStringLiteral("341|1234|5|998877|1"));
        EXPECT_EQ(Campo("CHAVE_PIX").AsString(), QStringLiteral("a@b.com"));
    });
    Modalidades().Cancel();

    // A new credit row takes the supplier's account where it has none; a typed agency stays.
    const QString fornecedor = CampoTitulo("CODIGO_FORNECEDOR").AsString();
    // Known values are written to the supplier, so the expected string does not depend on the demo
    // data.
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.fornecedor SET codigo_banco = 341, codigo_agencia = '1234', "
            "digito_agencia = '0', conta_corrente_fornecedor = '55443', digito_conta_corrente = '2' "
            "WHERE codigo_fornecedor = %1")
            .arg(fornecedor));
    Modalidades().Insert();
    Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(237);
    // Only the agency is typed in, so the row has one account column of its own and four open
    // ones.
    Campo("CODIGO_AGENCIA_FORNECEDOR").SetAsString(QStringLiteral("0777"));
    Mostra([&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        // Filled column by column: agency 0777 is the typed one and not the supplier's 1234, while
        // bank 341, digit 0, account 55443 and digit 2 come from the supplier.
        EXPECT_EQ(conta(), QStringLiteral("341|0777|0|55443|2"));
        // The editor also keeps the supplier's bank in its own member, beside the row's column.
        EXPECT_EQ(f.NovoCodBanco, 341);
    });
    Modalidades().Cancel();
}

// Opens the editor once without and once with a favoured party and compares the state of the
// account controls. They are found by the data field they are bound to and not by name, so an
// account edit added to a page is counted too and makes the total differ.
TEST_F(ModalidadeTest, AFavouredPartyLocksTheAccountOnEveryPage) {
    const int chave = TituloDoBanco(237);
    // The names are in capitals because the loop below converts each DataField to upper case
    // before it looks it up.
    const QStringList daConta{
        QStringLiteral("CODIGO_BANCO_FORNECEDOR"),   QStringLiteral("CODIGO_AGENCIA_FORNECEDOR"),
        QStringLiteral("DIGITO_AGENCIA_FORNECEDOR"), QStringLiteral("DIGITO_CONTA_FORNECEDOR"),
        QStringLiteral("RAZAO_SOCIAL_FAVORECIDO"),   QStringLiteral("CONTA_CORRENTE_FORNECEDOR"),
        QStringLiteral("CNPJ_CPF_FAVORECIDO")};
    for (bool favorecido : {false, true}) {
        SCOPED_TRACE(favorecido ? "favoured party" : "none");
        Abre(chave);
        if (favorecido) {
            // The payable needs to be in edit for the field to be set. The supplier's own code
            // serves as the favoured party; the change is cancelled and not stored.
            lista->Q_TituloPagar->Edit();
            CampoTitulo("CODIGO_FAVORECIDO").SetAsInteger(CampoTitulo("CODIGO_FORNECEDOR").AsInteger());
        }
        Modalidades().Edit();
        Mostra([&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
            int travados = 0;
            int daContaNoTotal = 0;
            // The search goes through the whole widget tree, so edits on hidden pages are counted
            // like those on the visible one.
            for (ui::DBEdit* e : f.findChildren<ui::DBEdit*>()) {
                if (!daConta.contains(e->DataField().toUpper()))
                    continue;
                ++daContaNoTotal;
                travados += e->isReadOnly() ? 1 : 0;
            }
            // Seven account edits on each of the thirteen pages, the slip-bank edits of the
            // four pages whose launch forms come from their lists, the Bradesco page's DOC,
            // cheque, slip and DDA sheets (thirteen), the slip banks of the HSBC, Banco do
            // Brasil, Real, Unibanco and Citibank pages, and of the Itaú, Santander and CNAB 240
            // Bradesco pages.
            EXPECT_EQ(daContaNoTotal, 13 * 7 + 4 + 13 + 5 + 3);
            // The total above comes to 91 + 4 + 13 + 5 + 3 = 116: with a favoured party all 116
            // must be locked, without one none. A page that misses the lock shows up as a smaller
            // number.
            EXPECT_EQ(travados, favorecido ? daContaNoTotal : 0);
            for (QToolButton* b :
                 {f.SpeedButton29, f.SpeedButton2, f.SpeedButton8, f.psqBancoBB1, f.psqBancoReal1,
                  f.psqBancoUnb1, f.psqBancoCtb1, f.psqBancoItau1, f.psqBancoSantander1, f.psqBancoBradesco})
                EXPECT_EQ(b->isEnabled(), !favorecido) << b->objectName().toStdString();
            for (ui::DBRadioGroup* g : f.findChildren<ui::DBRadioGroup*>()) {
                if (g->DataField() == QLatin1String("TIPO_PESSOA_FAVORECIDO")) {
                    EXPECT_EQ(g->ReadOnly(), favorecido);
                }
            }
            // Writing the account back to the supplier's record is closed off together with the
            // account itself.
            EXPECT_EQ(f.B_AtualizaCadForn->isEnabled(), !favorecido);
        });
        // Abre is called again in the next round. The pending row and the payable's change are
        // cancelled first, then the tab pointer is cleared before the host is released.
        Modalidades().Cancel();
        lista->Q_TituloPagar->Cancel();
        aba = nullptr;
        host.reset();
    }
}

// The closed state is set in the shared context before Abre. Buttons and the bank box are then
// disabled, while the account edit is only made read-only, which is why it is checked in another
// way.
TEST_F(ModalidadeTest, AClosedInvoiceOpensTheEditorReadOnly) {
    contexto.v_nota_entrada_fechado = true;
    Abre(TituloDoBanco(237));
    Modalidades().Edit();
    Mostra([&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        // The element type is spelled out because the widgets are of different classes and the
        // list needs their common base.
        for (QWidget* w : std::initializer_list<QWidget*>{f.DBEdit2, f.SpeedButton6, f.SpeedButton7, f.B_Novo,
                                                          f.B_Grava, f.B_AtualizaCadForn, f.B_Leitor})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(f.dbCcFornBradesco->isReadOnly());
        EXPECT_FALSE(f.psqBancoBradesco->isEnabled());
    });
    Modalidades().Cancel();
}

// Follows the supplier-account bank through DBEdit2Exit in three situations: a changed row, a new
// row without a bank, and a new row with one typed. The modality bank is 341 throughout, so the
// difference comes from the row alone.
TEST_F(ModalidadeTest, TheModalityBankProposesTheAccountBank) {
    Abre(TituloDoBanco(341));
    editor->MainTable = &Modalidades();
    // Read before the row goes into edit, since the next steps overwrite the field.
    const int armazenado = Campo("CODIGO_BANCO_FORNECEDOR").AsInteger();
    // Without a stored bank there would be nothing to take back, and the comparison would prove
    // nothing.
    ASSERT_GT(armazenado, 0);
    // A changed row takes the stored row's account bank back, whatever it holds now.
    Modalidades().Edit();
    // Puts another bank in, so that the handler has something to replace.
    Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(1);
    Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(341);
    editor->DBEdit2Exit();
    EXPECT_EQ(Campo("CODIGO_BANCO_FORNECEDOR").AsInteger(), armazenado);
    EXPECT_FALSE(Campo("BANCO_CREDITO").AsString().isEmpty());
    Modalidades().Cancel();
    // A new row without one takes the supplier's; one typed stays.
    const int doFornecedor = Conta(
        QStringLiteral("SELECT f.codigo_banco FROM xelpa_mat.fornecedor f JOIN xelpa_fin.titulo_pagar t ON "
                       "t.codigo_fornecedor = f.codigo_fornecedor WHERE t.sequencial_titulo_pagar = %1")
            .arg(CampoTitulo("SEQUENCIAL_TITULO_PAGAR").AsInteger()));
    // The supplier's bank is the expected value this time, read from the database above and not
    // taken from the editor.
    Modalidades().Insert();
    Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(341);
    editor->DBEdit2Exit();
    EXPECT_EQ(Campo("CODIGO_BANCO_FORNECEDOR").AsInteger(), doFornecedor);
    // The handler runs a second time on the same new row. Now the field is filled, so bank 1 must
    // survive instead of being replaced by the supplier's.
    Campo("CODIGO_BANCO_FORNECEDOR").SetAsInteger(1);
    editor->DBEdit2Exit();
    EXPECT_EQ(Campo("CODIGO_BANCO_FORNECEDOR").AsInteger(), 1);
    Modalidades().Cancel();
}

// The launch-form layout reaches the widgets: Banco do Brasil's slip of taxes without FGTS.
TEST_F(ModalidadeTest, TheLaunchFormLaysTheBankPageOut) {
    // The payable belongs to bank 237, but the page follows the modality bank set on the row: 1 in
    // the first half and 341 in the second.
    Abre(TituloDoBanco(237));
    Modalidades().Insert();
    Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(1);
    // Only the caption is given. The editor has to find the code for it, which is checked below as
    // "11".
    Campo("DESCRICAO_MODALIDADE")
        .SetAsString(QStringLiteral("Pagamento de Contas e Tributos com Código de Barras"));
    // With the box unticked the opening sets the service type itself: "98" below, which nothing in
    // this test enters.
    Campo("PAGAMENTO_FGTS").SetAsInteger(0);
    Mostra([&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("11"));
        // The slip page must be the active one and the tax page hidden, although the caption
        // speaks of bills and taxes alike.
        EXPECT_EQ(f.pgFormaLancBB->ActivePage(), f.TabDupBancariaBB);
        EXPECT_FALSE(f.pgFormaLancBB->TabVisible(f.TabTributoBB));
        EXPECT_EQ(Campo("FINALIDADE_DOC").AsString(), QStringLiteral("98"));
        // With the FGTS box ticked the service type chosen stays.
        Campo("PAGAMENTO_FGTS").SetAsInteger(1);
        // Box and service type are changed while the editor is open; the page change is then run
        // by hand, which would put "98" back if the box were not respected.
        Campo("FINALIDADE_DOC").SetAsString(QStringLiteral("20"));
        f.PageControl1Change();
        EXPECT_EQ(Campo("FINALIDADE_DOC").AsString(), QStringLiteral("20"));
    });
    Modalidades().Cancel();
    // Itaú PIX: the PIX sub-page shows next to the credit one, which stays active.
    Modalidades().Insert();
    Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(341);
    // This time the code is given and not the caption, so the layout is reached from the other
    // side.
    Campo("MODALIDADE_PAGAMENTO").SetAsString(QStringLiteral("45"));
    Mostra([&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        EXPECT_TRUE(f.pgFormaLancItau->TabVisible(f.tbPIX));
        EXPECT_FALSE(f.pgFormaLancItau->TabVisible(f.TabTributoItau));
        // A visible PIX sub-page is not enough: it must not become the active one.
        EXPECT_NE(f.pgFormaLancItau->ActivePage(), f.tbPIX);
        EXPECT_EQ(Campo("FINALIDADE_DOC").AsString(), QStringLiteral("20"));
    });
    Modalidades().Cancel();
}

// A new row of a payable with a favoured party takes that party's name, tax id and account; the
// page chosen again keeps what the user typed since.
TEST_F(ModalidadeTest, ANewRowTakesTheFavouredPartyOnceForItsLaunchForm) {
    // The favoured party and its account are written before Abre, so that the payable is read with
    // them. The row must then match the payable's own fields of that party.
    const int chave = TituloDoBanco(237);
    // A supplier other than the payable's is chosen; with the same one, name and tax id could not
    // show whose data was taken.
    const int favorecido = Conta(
        QStringLiteral(
            "SELECT min(f.codigo_fornecedor) FROM xelpa_mat.fornecedor f JOIN xelpa_fin.titulo_pagar t ON "
            "t.sequencial_titulo_pagar = %1 WHERE f.codigo_fornecedor <> t.codigo_fornecedor")
            .arg(chave));
    ASSERT_GT(favorecido, 0);
    // The favoured party's account is the payable's account of an entity.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.conta_corrente_entidade (id_conta_corrente_entidade, id_entidade, "
            "id_entidade_favorecido, codigo_banco, agencia, digito_agencia, conta, digito_conta, "
            "tipo_pessoa_favorecido, ativa) SELECT 990001, id_entidade, id_entidade, 341, '0457', '1', "
            "'99881', '7', 'J', 1 FROM xelpa_mat.fornecedor WHERE codigo_fornecedor = %1")
            .arg(favorecido));
    // The payable points both to the party and to account 990001 inserted above: name and tax id
    // come by the first link, the bank account by the second.
    Sql(QStringLiteral(
            "UPDATE xelpa_fin.titulo_pagar SET codigo_favorecido = %1, id_conta_corrente_entidade = 990001 "
            "WHERE sequencial_titulo_pagar = %2")
            .arg(favorecido)
            .arg(chave));
    Abre(chave);
    Modalidades().Insert();
    Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(1);
    Campo("DESCRICAO_MODALIDADE").SetAsString(QStringLiteral("DOC/TED - Documento de Crédito"));
    Mostra([&](TF_Titulo_Pagar_Detalhe_Modalidade& f) {
        EXPECT_EQ(Campo("RAZAO_SOCIAL_FAVORECIDO").AsString(), CampoTitulo("RAZAO_FAVORECIDO").AsString());
        // Guards the comparison above: two empty names would be equal as well.
        EXPECT_FALSE(Campo("RAZAO_SOCIAL_FAVORECIDO").AsString().isEmpty());
        // Has the same purpose for the account number. An ASSERT inside a lambda leaves only the
        // lambda, so the Cancel after Mostra still runs.
        ASSERT_FALSE(CampoTitulo("CONTA_FAVORECIDO_CCE").AsString().isEmpty());
        EXPECT_EQ(Campo("CONTA_CORRENTE_FORNECEDOR").AsString(),
                  CampoTitulo("CONTA_FAVORECIDO_CCE").AsString());
        EXPECT_EQ(Campo("CODIGO_AGENCIA_FORNECEDOR").AsString(),
                  CampoTitulo("AGENCIA_FAVORECIDO_CCE").AsString());
        EXPECT_EQ(Campo("CODIGO_BANCO_FORNECEDOR").AsString(),
                  CampoTitulo("CODIGO_BANCO_FAVORECIDO_CCE").AsString());
        EXPECT_EQ(Campo("CNPJ_CPF_FAVORECIDO").AsString(), CampoTitulo("CGC_FAVORECIDO").AsString());
        // The account fields are locked for a favoured party; the row is changed underneath.
        Campo("CONTA_CORRENTE_FORNECEDOR").ReadOnly = false;
        Campo("CONTA_CORRENTE_FORNECEDOR").SetAsString(QStringLiteral("12345"));
        // Runs the launch-form step again for the same form. If it filled the account a second
        // time, 99881 from the inserted account would replace the typed 12345.
        f.PageControl1Change();
        EXPECT_EQ(Campo("CONTA_CORRENTE_FORNECEDOR").AsString(), QStringLiteral("12345"));
    });
    Modalidades().Cancel();
}

// ------------------------------------------------------------------ the payable editor's buttons

TEST_F(ModalidadeTest, AddChangeAndRemoveAModalityFromThePayable) {
    // Goes through the tab's three buttons with one row: added, changed, then removed. After
    // adding and removing, both the table and the tab's dataset are counted, since the database
    // could be right while the list on screen is stale.
    const int chave = TituloDoBanco(237);
    // The demo row pays the whole payable: it leaves room for the new one.
    Sql(QStringLiteral(
            "UPDATE xelpa_fin.titulo_pagar_modalidade SET valor = 0 WHERE sequencial_titulo_pagar = %1")
            .arg(chave));
    Abre(chave);
    // Counts in the database at each call, so the figure does not come from the dataset under
    // test.
    const auto linhas = [&] {
        return Conta(QStringLiteral("SELECT count(*) FROM xelpa_fin.titulo_pagar_modalidade WHERE "
                                    "sequencial_titulo_pagar = %1")
                         .arg(chave));
    };
    // The demo rows are the base, and the checks below use this number plus one, not a fixed
    // count.
    const int antes = linhas();
    ASSERT_EQ(Modalidades().RecordCount(), antes);
    // The payable is being changed: its new observation is stored with the new modality.
    lista->Q_TituloPagar->Edit();
    CampoTitulo("OBSERVACAO").SetAsString(QStringLiteral("Pago em duas modalidades."));
    // What happens in the dialog is laid down before the click that opens it, because the checks
    // after the click expect the editor to have been used and closed.
    modals.Drive(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"), [&](QDialog& d) {
        auto& f = static_cast<TF_Titulo_Pagar_Detalhe_Modalidade&>(d);
        testsupport::MostraAtiva(f);
        EXPECT_EQ(Modalidades().State(), db::DataSetState::Insert);
        // A new row starts with launch form "01" before anything is entered.
        EXPECT_EQ(Campo("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("01"));
        // Bank and value are all this test enters; the rest of the row comes from what the editor
        // prepares.
        Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(237);
        Campo("VALOR").SetAsBCD(core::Decimal::FromString("10.00"));
        f.B_Grava->click();
    });
    aba->SpeedButton1->click();
    EXPECT_EQ(linhas(), antes + 1);
    EXPECT_EQ(Modalidades().RecordCount(), antes + 1);
    EXPECT_EQ(Scalar(QStringLiteral(
                         "SELECT observacao FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar = %1")
                         .arg(chave)),
              QStringLiteral("Pago em duas modalidades."));
    // The payable's change has been stored with the modality, yet it stays in edit, so the user
    // can go on working on it.
    EXPECT_EQ(lista->Q_TituloPagar->State(), db::DataSetState::Edit);
    // The highest id of the payable is taken as the new row; the steps below find it again by this
    // id.
    const QString nova =
        Scalar(QStringLiteral("SELECT max(id_titulo_pagar_modalidade) FROM "
                              "xelpa_fin.titulo_pagar_modalidade WHERE sequencial_titulo_pagar = %1")
                   .arg(chave));

    // Changed: the value typed is stored.
    ASSERT_TRUE(Modalidades().Locate(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), nova.toLongLong()));
    modals.Drive(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"), [&](QDialog& d) {
        auto& f = static_cast<TF_Titulo_Pagar_Detalhe_Modalidade&>(d);
        // The second button opens the same editor on the located row, in edit and not in insert.
        EXPECT_EQ(Modalidades().State(), db::DataSetState::Edit);
        Campo("VALOR").SetAsBCD(core::Decimal::FromString("12.34"));
        f.B_Grava->click();
    });
    aba->SpeedButton2->click();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT valor FROM xelpa_fin.titulo_pagar_modalidade WHERE "
                                    "id_titulo_pagar_modalidade = %1")
                         .arg(nova)),
              QStringLiteral("12.34"));

    // Removed after the question; No keeps it.
    ASSERT_TRUE(Modalidades().Locate(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), nova.toLongLong()));
    // The question is answered with No first, so that the unchanged count proves the answer is
    // respected before the row really goes.
    dialogs.Expect(QStringLiteral("Deseja excluir registro?"), ui::mrNo);
    aba->SpeedButton3->click();
    EXPECT_EQ(linhas(), antes + 1);
    // The button removes the row the dataset stands on, so the row is located again before the
    // second try; otherwise a demo row might go.
    ASSERT_TRUE(Modalidades().Locate(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), nova.toLongLong()));
    dialogs.Expect(QStringLiteral("Deseja excluir registro?"), ui::mrYes);
    aba->SpeedButton3->click();
    EXPECT_EQ(linhas(), antes);
    EXPECT_EQ(Modalidades().RecordCount(), antes);
    lista->Q_TituloPagar->Cancel();
}

// Opening the rows keeps the wallet value of a payable being changed at what no live modality
// covers, never negative, and enables adding only while something is left; the payable is changed
// in its edit buffer only, and one nobody changed is left as it is.
TEST_F(ModalidadeTest, OpeningTheRowsSetsTheWalletValueAndTheAddButton) {
    // Drives the tab with a payable value the test controls. The first opening finds the payable
    // in browse, the next ones in edit, and the last one with the invoice closed and the payable
    // for reading only.
    const int chave = TituloDoBanco(341);
    Sql(QStringLiteral(
            "UPDATE xelpa_fin.titulo_pagar SET data_baixa = NULL WHERE sequencial_titulo_pagar = %1")
            .arg(chave));
    // The sum already launched is the fixed point: each value used below is this sum plus or minus
    // a small amount, so what is left is known without knowing the demo figures.
    const core::Decimal lancado = core::Decimal::FromString(
        Scalar(QStringLiteral("SELECT sum(valor) FROM xelpa_fin.titulo_pagar_modalidade "
                              "WHERE sequencial_titulo_pagar = %1")
                   .arg(chave)));
    const auto carteiraGravada = [&] {
        return Scalar(QStringLiteral("SELECT coalesce(valor_carteira::text, '') FROM xelpa_fin.titulo_pagar "
                                     "WHERE sequencial_titulo_pagar = %1")
                          .arg(chave));
    };
    // Kept to show at the end of each part that the wallet value in the table has not moved.
    const QString gravada = carteiraGravada();
    core::Decimal atual = lancado + core::Decimal::FromString("10.25");
    int recalculos = 0;
    contexto.AtivaOuDesativa = true;
    // The function captures the variable by reference: changing "atual" before a call to aba->Abre
    // is enough to change what the tab sees.
    contexto.ValorAtualSemModalidade = [&] {
        return atual;
    };
    contexto.RecalculaValorLiquido = [&] {
        ++recalculos;
    };
    Abre(chave);
    // 10.25 is left, so adding is enabled even though the payable is not in edit; the next check
    // shows that opening did not put it there.
    EXPECT_TRUE(aba->SpeedButton1->isEnabled());
    EXPECT_EQ(lista->Q_TituloPagar->State(), db::DataSetState::Browse);
    lista->Q_TituloPagar->Edit();
    CampoTitulo("OBSERVACAO").SetAsString(QStringLiteral("Carteira revista."));
    aba->Abre();
    // (launched + 10.25) - launched = 10.25, written to the field but not to the table.
    EXPECT_EQ(CampoTitulo("VALOR_CARTEIRA").AsBCD(), core::Decimal::FromString("10.25"));
    EXPECT_EQ(lista->Q_TituloPagar->State(), db::DataSetState::Edit);
    // Two openings have run so far and only the one with the payable in edit recalculated the net
    // value.
    EXPECT_EQ(recalculos, 1);
    EXPECT_EQ(carteiraGravada(), gravada);

    // Everything covered: adding is disabled and the wallet is empty.
    atual = lancado;
    aba->Abre();
    EXPECT_FALSE(aba->SpeedButton1->isEnabled());
    EXPECT_EQ(CampoTitulo("VALOR_CARTEIRA").AsBCD(), core::Decimal());
    // More than the payable's value already launched: never a negative wallet.
    atual = lancado - core::Decimal::FromString("5");
    // Five less than what is launched would leave -5: the wallet is held at zero and adding stays
    // disabled.
    aba->Abre();
    EXPECT_FALSE(aba->SpeedButton1->isEnabled());
    EXPECT_EQ(CampoTitulo("VALOR_CARTEIRA").AsBCD(), core::Decimal());
    lista->Q_TituloPagar->Cancel();

    // A closed invoice never enables adding; a payable shown for reading keeps its wallet.
    atual = lancado + core::Decimal::FromString("1");
    // One unit is left again, so the amount alone would allow adding; it is the closed invoice
    // that must prevent it.
    contexto.v_nota_entrada_fechado = true;
    // Sets the starting point by hand: if the button is enabled after the opening, the opening did
    // it.
    aba->SpeedButton1->setEnabled(false);
    contexto.AtivaOuDesativa = false;
    // Read after the Cancel above, so this is the payable's value without the changes of the
    // earlier parts.
    const core::Decimal antes = CampoTitulo("VALOR_CARTEIRA").AsBCD();
    aba->Abre();
    EXPECT_FALSE(aba->SpeedButton1->isEnabled());
    EXPECT_EQ(CampoTitulo("VALOR_CARTEIRA").AsBCD(), antes);
    EXPECT_EQ(lista->Q_TituloPagar->State(), db::DataSetState::Browse);
    EXPECT_EQ(carteiraGravada(), gravada);
}

// Tries to add a modality that the Banrisul check refuses while the payable has an unsaved change.
// Adding stores the payable too, so the refusal must take that back in the table and still leave
// the typed text in the edit buffer.
TEST_F(ModalidadeTest, ARefusedModalityLeavesThePayablePendingAndWritesNothing) {
    const int chave = TituloDoBanco(41);
    Abre(chave);
    // A missing observation is read as an empty string, so that the comparison at the end works
    // for both.
    const QString observacao =
        Scalar(QStringLiteral("SELECT coalesce(observacao, '') FROM xelpa_fin.titulo_pagar WHERE "
                              "sequencial_titulo_pagar = %1")
                   .arg(chave));
    lista->Q_TituloPagar->Edit();
    CampoTitulo("OBSERVACAO").SetAsString(QStringLiteral("Ainda não gravada."));
    const int antes = Modalidades().RecordCount();
    // The Banrisul check refuses the save; the editor is left by No to its question.
    modals.Drive(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"), [&](QDialog& d) {
        auto& f = static_cast<TF_Titulo_Pagar_Detalhe_Modalidade&>(d);
        Campo("CODIGO_BANCO_MODALIDADE").SetAsInteger(41);
        // The bank left first (its page prepares the new row), then the clearing house chosen.
        f.DBEdit2Exit();
        // Takes the focus off the bank box before the clearing house is chosen.
        f.edtBanrisulValor->setFocus();
        // The choice is made in the radio group and the code written to the row as well. The
        // launch form is not set to the PIX transfer, which is what the save is refused for.
        f.rgpBanrisulCamaraCompensacao->SetItemIndex(2);
        Campo("CODIGO_COMPENSACAO").SetAsString(QStringLiteral("009"));
        dialogs.ExpectContaining(QStringLiteral("Somente é permitido PIX"));
        f.B_Grava->click();
        // A refused save must leave the editor open with the row.
        EXPECT_TRUE(f.isVisible());
        // Leaving without the save: the row is dropped.
        Modalidades().Cancel();
        // The call goes through the base class; done is virtual, so an override in the form would
        // still be the one that runs.
        static_cast<QDialog&>(f).done(0);
    });
    aba->SpeedButton1->click();
    EXPECT_EQ(Modalidades().RecordCount(), antes);
    // The payable's store was undone with the action: still pending in the editor, as typed.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT coalesce(observacao, '') FROM xelpa_fin.titulo_pagar WHERE "
                                    "sequencial_titulo_pagar = %1")
                         .arg(chave)),
              observacao);
    // The rollback concerns the database only: the payable is still in edit with its new text,
    // ready to be saved again.
    EXPECT_EQ(lista->Q_TituloPagar->State(), db::DataSetState::Edit);
    EXPECT_EQ(CampoTitulo("OBSERVACAO").AsString(), QStringLiteral("Ainda não gravada."));
    lista->Q_TituloPagar->Cancel();
}

// ------------------------------------------------------------------ the picture

TEST_F(ModalidadeTest, PictureOfTheEditorOnADemoPayable) {
    // Opens the editor through the change button, on the payable's existing row, and leaves it by
    // its exit button without saving.
    Abre(TituloDoBanco(237));
    modals.Drive(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"), [&](QDialog& d) {
        testsupport::MostraAtiva(d);
        // Lets pending layout and paint events run, so that the picture shows the finished window.
        QApplication::processEvents();
        EXPECT_TRUE(testsupport::SavePicture(d, QStringLiteral("banking"),
                                             QStringLiteral("modalidade_pagamento_1366x768.png")));
        static_cast<TF_Titulo_Pagar_Detalhe_Modalidade&>(d).B_Sair->click();
    });
    aba->SpeedButton2->click();
}

} // namespace
