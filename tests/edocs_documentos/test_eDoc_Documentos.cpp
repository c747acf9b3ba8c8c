// "Documentos" on the load page: the slip-registration road alone for "PM" accounts; the duplicates
// of the portfolio invoices by the configured layout, the other invoices' slips, and what the
// documents show.
#include "edocs/eDoc/U_eDoc.h"

#include "ConsoleRomaneioTest.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/ModalRunner.h"

#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace edocs;

namespace {

// Comes up when the selected slip invoice has no open receivable, as 7203, whose receivable 9303
// carries a data_baixa.
const QString kTitulosBaixados =
    QStringLiteral("Os Títulos a Receber estão baixados! Para reimprimir os boletos "
                   "precisa ser feito direto no programa de Títulos a Receber.");

// A hook on the form catches the reports the button shows, so the tests can assert which ones
// came, in which order, and which rows the duplicates had. Invoices 7201 and 7202 lead to
// duplicates and 7203 to the slips; ticking a mix exercises both in one click.
class DocumentosTest : public documentostest::ConsoleRomaneioTest {
protected:
    void SetUp() override {
        ConsoleRomaneioTest::SetUp();
        if (IsSkipped())
            return;
        // Load 701: invoices 7201 and 7202 of orders charged in portfolio ('CA'); 7203 of an order charged
        // by slip, whose only receivable is settled. Receivable 9301 is related to invoice 8201, 9302 to
        // order 9202 only.
        Script(QStringLiteral(R"(
INSERT INTO xelpa_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (9701, 'Carteira', 'CA'),
       (9702, 'Boleto', 'BO');
INSERT INTO xelpa_fin.cliente (codigo_cliente, razao_social, cidade) VALUES (9801, 'Açougue Central', 'Toledo');
INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, numero_documento, situacao, forma_emissao,
                                   nome_dest, valor_total, visualizar)
SELECT 7200 + g, 9901, 200 + g, 'A', 1, 'Açougue Central', 100 * g, 1 FROM generate_series(1, 3) g;
INSERT INTO xelpa_ven.pedido (sequencial_pedido, codigo_empresa, sequencial_romaneio, situacao, id_especie_cobranca)
SELECT 9200 + g, 9901, 701, 'F', CASE WHEN g = 3 THEN 9702 ELSE 9701 END FROM generate_series(1, 3) g;
INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, codigo_empresa, codigo_cliente, id_nota_fiscal,
                                  sequencial_romaneio, sequencial_pedido, valor_total, data_emissao)
SELECT 8200 + g, 200 + g, 9901, 9801, 7200 + g, 701, 9200 + g, 100 * g, DATE '2026-12-18' FROM generate_series(1, 3) g;
INSERT INTO xelpa_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente, numero_titulo,
                                      data_emissao, data_vencimento, valor, id_especie_cobranca, data_baixa)
VALUES (9301, 9901, 9801, '201-1', DATE '2026-12-18', DATE '2027-01-17', 60, 9701, NULL),
       (9302, 9901, 9801, '202-P', DATE '2026-12-18', DATE '2027-01-17', 35, 9701, NULL),
       (9303, 9901, 9801, '203-1', DATE '2026-12-18', DATE '2027-01-17', 300, 9702, DATE '2026-12-19');
INSERT INTO xelpa_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida, sequencial_pedido)
VALUES (9301, 8201, NULL), (9302, NULL, 9202), (9303, 8203, NULL);
)"));
        AbreRomaneio(701);
        // Takes the place of the form's own showing of a report and only records it. The data set
        // is read during the call, while the report is at hand; each duplicate becomes one string
        // of number and value, such as "201-1 60".
        form.mostraRelatorioEdoc = [this](report::Report& r, bool imprimir) {
            EXPECT_FALSE(imprimir);
            mostrados << r.Name;
            if (r.Name == u"ppRpDuplicata")
                for (r.DataSet->First(); !r.DataSet->Eof(); r.DataSet->Next())
                    duplicatas << r.DataSet->FieldByName(QStringLiteral("NUMERO_DUPLICATA")).AsString() +
                                      QLatin1Char(' ') +
                                      r.DataSet->FieldByName(QStringLiteral("VALOR_DUPLICATA")).AsString();
        };
    }

    // An empty name is stored as NULL through NULLIF, which is how a test configures no duplicate
    // layout. The UPDATE has no WHERE, so it sets every row of the configuration.
    void Layout(const QString& nome) {
        Sql(QStringLiteral("UPDATE xelpa.config_xelpa SET imprime_duplicata = NULLIF('%1', '')").arg(nome));
    }

    // Report names in the order shown. The hook only appends, so a test that clicks more than once
    // has to clear the list itself.
    QStringList mostrados;
    QStringList duplicatas;
};

} // namespace

// The layout is in lower case here and PADRAO elsewhere, and both yield ppRpDuplicata. 201-1 is
// related to its outbound invoice and prints its own 60, not the invoice's 100; 202-P is related
// only to the order and prints 200, the invoice's 100 * 2, not its own 35.
TEST_F(DocumentosTest, PortfolioInvoicesGetTheirDuplicatesAndNoSlipQuestion) {
    Layout(QStringLiteral("padrao"));
    Marca({7201, 7202});
    form.btnDocumentos->click();
    EXPECT_EQ(mostrados, QStringList{QStringLiteral("ppRpDuplicata")});
    // The receivable of the order alone prints the invoice's total.
    EXPECT_EQ(duplicatas.join(QLatin1Char('|')), u"201-1 60|202-P 200");
    EXPECT_TRUE(form.sql_impressao_duplicata.contains(QStringLiteral("EC.TIPO = 'CA'")))
        << "a company that is no meat plant: the portfolio receivables";
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.clausula_in WHERE chave IN (7, 8, 9)")), 0);
    EXPECT_TRUE(form.btnDocumentos->isEnabled());
}

// Having no layout skips the duplicate silently, a layout that cannot be printed gives a message
// and goes on to the slips, and one that is not approved stops the whole run, so the
// settled-receivables message must not come either.
TEST_F(DocumentosTest, TheLayoutDecidesTheDuplicatesAndTheRestRunsUnlessItIsNotApproved) {
    const struct {
        const char* layout;
        const char* mensagem; // before the slips
        bool duplicata;
        bool resto;
    } casos[] = {
        {"PADRAO", "", true, true},
        {"", "", false, true},
        {"EX_EDOC_IMPRESSAO_DUPLICATA_YSELMOR", "Não foi possível executar a impressão da(s) duplicata(s)!",
         false, true},
        {"DUPLICATA_NOVA",
         "Layout de Duplicata (DUPLICATA_NOVA) não homologado para o eDoc! Verifique os "
         "parametros de configuração do sistema.",
         false, false},
    };
    for (const auto& c : casos) {
        Layout(QString::fromUtf8(c.layout));
        // One portfolio invoice for the duplicate and one slip invoice with a settled receivable,
        // so that each half of the run leaves a visible sign.
        Marca({7201, 7203});
        mostrados.clear();
        if (*c.mensagem)
            dialogs.Expect(QString::fromUtf8(c.mensagem), ui::mrOk);
        if (c.resto)
            dialogs.Expect(kTitulosBaixados, ui::mrOk);
        form.btnDocumentos->click();
        EXPECT_TRUE(dialogs.Verify().isEmpty()) << c.layout;
        EXPECT_EQ(mostrados.contains(QStringLiteral("ppRpDuplicata")), c.duplicata) << c.layout;
    }
}

TEST_F(DocumentosTest, ARegisteredRemittanceRunsOnlyTheRegistrationRoad) {
    Layout(QStringLiteral("PADRAO"));
    Sql(QStringLiteral("INSERT INTO xelpa_fin.conta_corrente (sequencial_conta_corrente, tipo_remessa) "
                       "VALUES (9601, 'PM')"));
    // Has no WHERE, so the receivables of both ticked invoices point to the 'PM' account.
    Sql(QStringLiteral("UPDATE xelpa_fin.titulo_receber SET seq_conta_corrente_default = 9601"));
    // In the layout test this same pair gives a duplicate and the settled-receivables message;
    // here no dialog is scripted and no report may come.
    Marca({7201, 7203});
    form.btnDocumentos->click();
    EXPECT_TRUE(mostrados.isEmpty()) << "no duplicate, no voucher, no pallet voucher";
    EXPECT_TRUE(form.sql_impressao_duplicata.isEmpty());
    EXPECT_FALSE(form.RichProgresso->toPlainText().trimmed().isEmpty()) << "the registration road logs";
}

TEST_F(DocumentosTest, TheVoucherThePendingReceiptsAndThePalletVoucherFollow) {
    Layout(QString());
    // The rows give each document its reason. Outbound invoice 8202 left 10 days ago and gets no
    // numero_canhoto, beyond the 5 days configured, while the others left now and have one. Order
    // 9201 has 3 pallets, and of the two return records tied to invoice 7201 one has its voucher
    // unused.
    Script(QStringLiteral(R"(
UPDATE xelpa_ven.parametros SET imprime_canhoto_pendente_fat = 1, canhoto_pendente_dias = 5 WHERE codigo_empresa = 9901;
UPDATE xelpa_mat.nota_saida SET data_saida = LOCALTIMESTAMP - INTERVAL '10 days' WHERE sequencial_nota_saida = 8202;
UPDATE xelpa_mat.nota_saida SET data_saida = LOCALTIMESTAMP, numero_canhoto = '55' WHERE sequencial_nota_saida <> 8202;
INSERT INTO xelpa_ven.controle_pallet (sequencial_pedido, quantidade_pallet) VALUES (9201, 3);
INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, id_nota_fiscal)
VALUES (9401, 9901, 77, 7201);
INSERT INTO xelpa_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, codigo_cliente, sequencial_nota_entrada,
                                              opcao_devolucao, voucher_utilizado)
VALUES (9501, 9801, 9401, 'C', 0), (9502, 9801, 9401, 'C', 1);
)"));
    Marca({7201});
    form.btnDocumentos->click();
    // Joined into one string so that the order counts as well as the names.
    EXPECT_EQ(mostrados.join(QLatin1Char(',')), u"ppVoucher,ppRelatorio,ValePallet");
}

TEST_F(DocumentosTest, TheCountryVariantDisablesThePrintControlsInsteadOfTheActionButtons) {
    Layout(QStringLiteral("PADRAO"));
    for (const int pais : {0, 5860}) {
        Sql(QStringLiteral("UPDATE xelpa.config_xelpa SET codigo_pais_empresa = %1").arg(pais));
        // Both start true, so if the hook never ran, one of the checks below would fail in each
        // pass: acoes for 0, impressao for 5860.
        bool impressao = true;
        bool acoes = true;
        // The state has to be sampled while a report is shown, since the controls are enabled
        // again once the click returns. The hook holds references to this pass's locals, so it
        // must not be called after the pass ends.
        form.mostraRelatorioEdoc = [&](report::Report&, bool) {
            impressao = form.btnDocumentosImpressao->isEnabled() || form.BtnCancelaIntegral->isEnabled();
            acoes = form.btnEnvia->isEnabled();
        };
        Marca({7201});
        (pais == 5860 ? form.btnDocumentosImpressao : form.btnDocumentos)->click();
        EXPECT_EQ(impressao, pais != 5860) << pais;
        EXPECT_EQ(acoes, pais == 5860) << pais;
        EXPECT_TRUE(form.btnEnvia->isEnabled() && form.btnDocumentosImpressao->isEnabled())
            << "enabled again";
    }
}

// Works on the form that SetUp already opened on load 701, now prepared for two CT-e. Only 9612 is
// ticked, and the dialog must get that one alone through key 16.
TEST_F(DocumentosTest, OnTheCTePageTheTripDocumentDialogListsTheSelectedCTe) {
    Script(QStringLiteral(R"(
INSERT INTO xelpa_fis.categoria_cte (id_categoria_cte, documento_emitido_fora_sistema) VALUES (9791, 0);
INSERT INTO xelpa_ven.entidade (id_entidade, nome) VALUES (9792, 'Transportes Sul');
INSERT INTO xelpa_fis.cte (id_cte, numero_documento, serie, codigo_empresa, situacao, forma_emissao, fechado,
                           id_categoria_cte, emitente_id_entidade)
VALUES (9611, 456, '1', 9901, 'A', 1, 1, 9791, 9792), (9612, 457, '1', 9901, 'A', 1, 1, 9791, 9792);
)"));
    xelpa::LimpaClausulaIn(15);
    xelpa::InsereClausulaIn(15, 9611);
    xelpa::InsereClausulaIn(15, 9612);
    // No manager is configured for the company: the console says so and opens.
    dialogs.Expect(QStringLiteral("Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro "
                                  "retornado.\rAtenção! Host não configurado!"),
                   ui::mrOk);
    ASSERT_TRUE(form.preparaCTe());
    db::Query& lista = *form.Q_Cte;
    // Marca does not serve here, as it ticks the load's list by ID_NOTA_FISCAL; this list is
    // Q_Cte, keyed by ID_CTE.
    for (lista.First(); !lista.Eof(); lista.Next()) {
        lista.Edit();
        lista.FieldByName(QStringLiteral("SEL"))
            .SetAsInteger(lista.FieldByName(QStringLiteral("ID_CTE")).AsInteger() == 9612);
        lista.Post();
    }
    ui::ScriptedModals modals;
    QString titulo;
    QString listadas;
    // Has to be set before the click. The callback gets the dialog while it is open, so the title
    // and the rows of key 16 are read then; reject closes it and lets click() return.
    modals.Drive([&](QDialog& d) {
        titulo = d.windowTitle();
        listadas =
            Scalar(QStringLiteral("SELECT string_agg(CAST(numero AS text), ',') FROM xelpa.clausula_in "
                                  "WHERE chave = 16"));
        d.reject();
    });
    form.btnDocumentos->click();
    EXPECT_TRUE(modals.Verify().isEmpty()) << modals.Verify().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(titulo, u"Impressão de Documentos");
    EXPECT_EQ(listadas, u"9612");
    EXPECT_TRUE(mostrados.isEmpty());
}
