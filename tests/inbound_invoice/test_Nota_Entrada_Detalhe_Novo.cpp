// The invoice editor's frame driven as a user would: the screen state by the invoice's state, the
// identifying-field lock, the number-change audit line, the save hook's outbox message, the close
// questions, the requester refusal and the tax rows generated on the taxes tab.
//
// Each test works on its own copy of the demo installation, on invoices copied from the demo's under
// new keys.
#include "support/DemoFixture.h"

#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "platform/core/Decimal.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/DbFixture.h"
#include "support/FormDriver.h"
#include "support/TestDatabase.h"
#include "support/TestOutput.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace xelpa;

namespace {

// The start of the audit line, matched as a prefix because the new number and the user follow it.
// The tests below share one course: they prepare an invoice by SQL, open it with Altera, act on
// the editor's widgets inside the lambda and read the tables afterwards to see what was really
// stored. Questions are announced through dialogs before the click that raises them.
const QString kNovoNumero = QStringLiteral("(Alteração) Numero Antigo da Nota: ");
const QString kPerguntaInvoices = QStringLiteral(
    "A soma das despesas por Invoices deverá ser igual ao Valor total da Nota! Deseja continuar?");
// Asked when an invoice in state D is left; Yes closes the editor and No keeps it open for
// editing.
const QString kPerguntaDivergencias =
    QStringLiteral("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?");

class EditorNotaTest : public registro::EditorDemoTest {
protected:
    // Moves the invoice list to a row without opening the editor, for the tests that call the
    // editor's own methods instead of going through Altera.
    void AbreCabecalho(int nota) { Posiciona(*lista, nota); }
};

// ---------------------------------------------------------------------------------------------

TEST_F(EditorNotaTest, StateDecidesWhatCanBeEdited) {
    struct Caso {
        const char* situacao;
        bool editavel;
        const char* botaoFechar;
        bool analise; // awaiting analysis: header, save and most tabs locked
    };
    // State O is the odd one: not editable, yet its button still reads Fechar, and it is the one
    // state that locks saving and the cost tab. F, C and R are not editable either, but their save
    // button stays enabled.
    const Caso casos[] = {
        {"A", true, "&Fechar Nota", false},   {"D", true, "&Fechar Nota", false},
        {"V", true, "&Fechar Nota", false},   {"F", false, "&Reabrir Nota", false},
        {"C", false, "&Reabrir Nota", false}, {"R", false, "&Reabrir Nota", false},
        {"O", false, "&Fechar Nota", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacao);
        const int nota = NovaNota(1, QLatin1String(c.situacao));
        Altera(nota, [&](QDialog&) {
            EXPECT_EQ(editor->pnTopoEsquerdo->isEnabled(), c.editavel && !c.analise);
            // Items are added only to an editable invoice; a closed one's rows still open for viewing.
            EXPECT_EQ(editor->b_add_item->isEnabled(), c.editavel);
            EXPECT_TRUE(editor->b_modifica_item->isEnabled());
            // The field is made read-only and not disabled, so its text can still be selected on a
            // locked invoice.
            EXPECT_EQ(editor->Panel3->findChild<QLineEdit*>(QStringLiteral("DBEdit7"))->isReadOnly(),
                      !c.editavel);
            EXPECT_EQ(editor->b_conferir_nota->text(), QLatin1String(c.botaoFechar));
            // The menu action carries the button's caption without the accelerator mark: &Fechar
            // Nota becomes Fechar Nota. The two have to change together when the state does.
            EXPECT_EQ(editor->FecharNota1->text(),
                      QString(QLatin1String(c.botaoFechar)).remove(QLatin1Char('&')));
            EXPECT_EQ(editor->B_Grava->isEnabled(), !c.analise);
            EXPECT_EQ(editor->TabSheetCusto->isEnabled(), !c.analise);
            EXPECT_TRUE(editor->TabSheetItens->isEnabled());
            EXPECT_TRUE(editor->TabSheetConferencia->isEnabled());
            EXPECT_TRUE(editor->b_EnviarAnalise->isEnabled());
            // The close button is off for cancelled and denied invoices; the protocol only for closed ones.
            const QString s = QLatin1String(c.situacao);
            // C and R therefore show Reabrir on a button that cannot be clicked.
            EXPECT_EQ(editor->b_conferir_nota->isEnabled(),
                      s != QLatin1String("C") && s != QLatin1String("R"));
            EXPECT_EQ(editor->Protocolo1->isEnabled(), s == QLatin1String("F"));
            // State D alone raises a question on leaving, and Yes lets the editor close. An
            // unannounced question in another state would be unexpected here.
            if (s == QLatin1String("D"))
                dialogs.Expect(kPerguntaDivergencias, ui::mrYes);
            editor->B_Sair->click();
        });
        EXPECT_FALSE(editor->isVisible());
    }
}

TEST_F(EditorNotaTest, NewInvoiceOpensCategoryAndCurrency) {
    AbreCabecalho(1);
    // Registered before NovoRegistro is called at the end of the test, because that call opens the
    // editor and returns after it has closed.
    modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog&) {
        EXPECT_EQ(editor->auxT, 0);
        // The list's type is spelled out because the widgets are of different classes and need a
        // common base pointer. The object name is printed to tell which one failed.
        for (QWidget* w : std::initializer_list<QWidget*>{editor->DBEdit28, editor->b_categoria,
                                                          editor->DBEdit31, editor->b_moeda, editor->DBEdit4})
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        // The category comes first in a new invoice, so the cursor must already be there.
        EXPECT_EQ(editor->focusWidget(), static_cast<QWidget*>(editor->DBEdit28));
        EXPECT_EQ(editor->b_conferir_nota->text(), QStringLiteral("&Fechar Nota"));
        // The new row carries the register's defaults: leaving it asks, No discards it.
        dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
        editor->B_Sair->click();
        EXPECT_FALSE(editor->isVisible());
    });
    editor->NovoRegistro(*lista->Q_Nota_Entrada);
    // Back in Browse, the list no longer holds the row that NovoRegistro inserted: No cancelled
    // it.
    EXPECT_EQ(lista->Q_Nota_Entrada->State(), db::DataSetState::Browse);
}

TEST_F(EditorNotaTest, IdentifyingFieldsLockOnceItemsOrPayablesExist) {
    struct Caso {
        bool itens;
        bool titulos;
    };
    // All four combinations, since either items or payables alone must be enough to lock the
    // fields, and both together must not undo the lock.
    for (const Caso c : {Caso{false, false}, Caso{true, false}, Caso{false, true}, Caso{true, true}}) {
        SCOPED_TRACE(testing::Message() << "itens " << c.itens << " titulos " << c.titulos);
        const int nota = NovaNota(1, QStringLiteral("A"), c.itens);
        if (c.titulos) {
            // The key is one above the highest. Because max is an aggregate, the SELECT gives one
            // row even from an empty table, and coalesce then makes the key 1.
            Sql(QStringLiteral(
                    "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, "
                    "codigo_fornecedor, sequencial_nota_entrada, numero_titulo, origem, valor, "
                    "data_vencimento) SELECT coalesce(max(sequencial_titulo_pagar), 0) + 1, 1, 101, %1, "
                    "'T-%1', 'M', 10, current_date FROM xelpa_fin.titulo_pagar")
                    .arg(nota));
        }
        const bool livre = !c.itens && !c.titulos;
        Altera(nota, [&](QDialog&) {
            for (QWidget* w : std::initializer_list<QWidget*>{
                     editor->DBEdit25, editor->DBEdit1, editor->DBEdtCNPJPessoa, editor->DBEdit31,
                     editor->DBEdit2, editor->DBEdit3, editor->DBDateEdit1, editor->dbDataEmissao})
                EXPECT_EQ(w->isEnabled(), livre) << w->objectName().toStdString();
            // An existing invoice's category is fixed, and so is its number.
            EXPECT_FALSE(editor->DBEdit28->isEnabled());
            // Disabled in the first combination too, where nothing else is locked. On a new
            // invoice these same two fields are enabled.
            EXPECT_FALSE(editor->DBEdit4->isEnabled());
            EXPECT_EQ(editor->grd_Titulo_Pagar->DataSet()->RecordCount(), c.titulos ? 1 : 0);
            editor->B_Sair->click();
        });
    }
}

TEST_F(EditorNotaTest, NumberChangeWritesOneAuditLine) {
    // The number change must be logged even with this setting at 0.
    Config(QStringLiteral("ativa_log_auditoria"), QStringLiteral("0"));
    for (const bool muda : {true, false}) {
        SCOPED_TRACE(muda);
        const int nota = NovaNota(8, QStringLiteral("A"));
        const QString antigo = Scalar(QStringLiteral("SELECT nota_entrada FROM xelpa_mat.nota_entrada "
                                                     "WHERE sequencial_nota_entrada = %1")
                                          .arg(nota));
        // Built from the invoice's key, so the two passes never look for the same number: key 5000
        // gives 905000.
        const QString novo = QString::number(900000 + nota);
        // The space before the last wildcard closes the number, so a search for 905000 does not
        // also match a line about 9050001.
        const QString marca = QStringLiteral("%Numero Novo da Nota: %1 %").arg(novo);
        Altera(nota, [&](QDialog& f) {
            // The second pass saves without touching the number. It must leave the old number in
            // the table and write no audit line.
            if (muda)
                lista->Q_Nota_Entrada->FieldByName(QStringLiteral("NOTA_ENTRADA")).SetAsString(novo);
            editor->B_Grava->click();
            EXPECT_FALSE(f.isVisible());
        });
        const QString numero = QStringLiteral("SELECT nota_entrada FROM xelpa_mat.nota_entrada "
                                              "WHERE sequencial_nota_entrada = %1")
                                   .arg(nota);
        EXPECT_EQ(Scalar(numero), muda ? novo : antigo);
        const QString linhas =
            QStringLiteral("SELECT count(*) FROM xelpa.log_xelpa WHERE observacao LIKE '%1'");
        EXPECT_EQ(Conta(linhas.arg(marca)), muda ? 1 : 0);
        if (muda) {
            const QString linha = Scalar(QStringLiteral("SELECT observacao FROM xelpa.log_xelpa "
                                                        "WHERE observacao LIKE '%1'")
                                             .arg(marca));
            EXPECT_TRUE(linha.startsWith(kNovoNumero + antigo + QStringLiteral(" - Numero Novo da Nota: ") +
                                         novo + QStringLiteral(" - Usuário: ")))
                << linha.toStdString();
            // The log holds the name F_Nota_Entrada_Detalhe, without the _Novo that the dialog's
            // name has elsewhere in these tests. Whoever searches the log by form depends on that
            // text.
            EXPECT_EQ(Scalar(QStringLiteral("SELECT form || '/' || action FROM xelpa.log_xelpa "
                                            "WHERE observacao LIKE '%1'")
                                 .arg(marca)),
                      QStringLiteral("F_Nota_Entrada_Detalhe/update"));
        }
    }
}

// --- the save hook

class GanchoTest : public EditorNotaTest {
protected:
    void SetUp() override {
        EditorNotaTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns to this one without stopping it, so
        // it has to be checked before the inserts use a database that may not be there.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The hook needs both rows: the API with an address and, below, the resource that points
        // to it through id 9001. Their two names come back in the queued message.
        Sql(QStringLiteral("INSERT INTO xelpa_mat.integracao_api (id_integracao_api, nome, url) "
                           "VALUES (9001, 'TramonelWebhooks', 'https://webhooks.exemplo.invalid')"));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, "
            "nome_recurso) VALUES (9001, 9001, 'Reclassificacao')"));
    }

    // Makes the invoice's first item a composite whose component can be reclassified.
    void ItemComposto(int nota) {
        // The aggregates reduce the invoice's items to one row, so one composite line is made
        // however many items there are. The component's code is 8800000 plus the invoice's key,
        // for example 8805000 for key 5000, so that several invoices in one test do not collide.
        Sql(QStringLiteral(R"(
INSERT INTO xelpa_mat.item_entrada_composto (sequencial_item_entrada, codigo_material, codigo_material_componente)
SELECT min(sequencial_item_entrada), min(codigo_material), 8800000 + %1 FROM xelpa_mat.item_entrada
 WHERE sequencial_nota_entrada = %1)")
                .arg(nota));
        // Two products: one for the composite's own material and one for the component. The second
        // key starts at 8900000 so that it differs from the first, while both come from the same
        // invoice key.
        Sql(QStringLiteral(R"(
INSERT INTO xelpa_ven.produto (sequencial_produto, codigo_material)
SELECT 8800000 + %1, codigo_material FROM xelpa_mat.item_entrada_composto
 WHERE codigo_material_componente = 8800000 + %1
UNION ALL SELECT 8900000 + %1, 8800000 + %1)")
                .arg(nota));
        // The component also gets a stock account row here and an item type below, both under its
        // own code. These belong to what makes it open to reclassification.
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.conta_corrente_estoque (sequencial_estoque, codigo_material) "
                "VALUES (8800000 + %1, 8800000 + %1)")
                .arg(nota));
        Sql(QStringLiteral("INSERT INTO xelpa_fis.tipo_item_efd (tipo_item, codigo_material) VALUES ('00', "
                           "8800000 + %1)")
                .arg(nota));
    }

    // The queue keeps the invoice's key as text in chave, hence the quotes.
    int NaFila(int nota) {
        return Conta(
            QStringLiteral("SELECT count(*) FROM xelpa_mat.integracao_saida WHERE chave = '%1'").arg(nota));
    }
};

TEST_F(GanchoTest, QueuesTheReclassificationOfAClosedOrReopenedInvoiceWithACompositeItem) {
    struct Caso {
        const char* operacao;
        const char* envia;
        bool composto;
        int mensagens;
    };
    const Caso casos[] = {
        {"I", "S", true, 1}, {"D", "S", true, 1},  {"N", "S", true, 0},
        {"I", "N", true, 0}, {"I", "S", false, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.operacao << c.envia << c.composto);
        const int nota = NovaNota(8, QStringLiteral("A"));
        if (c.composto)
            ItemComposto(nota);
        // The base save alone: the save button's divergence check would decide the flags itself.
        Altera(nota, [&](QDialog& f) {
            // Set inside the open editor and right before the save, so that nothing the editor
            // does while loading can replace them.
            editor->Tipo_Operacao = QLatin1String(c.operacao);
            editor->EnviaWebHooks = QLatin1String(c.envia);
            editor->Grava();
            editor->close();
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_EQ(NaFila(nota), c.mensagens);
        // A queued message is sent once: the flag is cleared by the save that queued it.
        EXPECT_EQ(editor->EnviaWebHooks, c.mensagens ? QStringLiteral("N") : QLatin1String(c.envia));
        if (c.mensagens) {
            // Joins six values into one text. For operation D on key 5000 it reads D5000, then the
            // API's name, the resource's name, the table and the final P of situacao. In SQL a
            // NULL in any part makes the whole NULL, so a missing value fails as well.
            EXPECT_EQ(Scalar(QStringLiteral(
                                 "SELECT (conteudo->>'operacao') || (conteudo->>'id_reclassificacao') || "
                                 "nome_api || nome_recurso || tabela || situacao "
                                 "FROM xelpa_mat.integracao_saida WHERE chave = '%1'")
                                 .arg(nota)),
                      QLatin1String(c.operacao) + QString::number(nota) +
                          QStringLiteral("TramonelWebhooksReclassificacaoXELPA_MAT.NOTA_ENTRADAP"));
        }
    }
}

TEST_F(GanchoTest, NothingIsQueuedAfterADeleteOrWithoutTheResource) {
    const int nota = NovaNota(8, QStringLiteral("A"));
    ItemComposto(nota);
    editor->Tipo_Operacao = QStringLiteral("I");
    editor->EnviaWebHooks = QStringLiteral("S");
    AbreCabecalho(nota);
    Db().StartTransaction();
    editor->EnviarWebhookReclassificacao(true);
    Db().Rollback();
    EXPECT_EQ(NaFila(nota), 0);

    // An API without an address counts as not configured.
    Sql(QStringLiteral("UPDATE xelpa_mat.integracao_api SET url = NULL WHERE id_integracao_api = 9001"));
    // The same request as above, now through the save button. The save itself goes through, but
    // with no address there is nothing to queue.
    Altera(nota, [&](QDialog&) {
        editor->Tipo_Operacao = QStringLiteral("I");
        editor->EnviaWebHooks = QStringLiteral("S");
        editor->B_Grava->click();
    });
    EXPECT_EQ(NaFila(nota), 0);
    // Unlike a queued message, a request that could not be queued is not cleared.
    EXPECT_EQ(editor->EnviaWebHooks, QStringLiteral("S"));
}

TEST_F(GanchoTest, AFailingQueueRollsTheSaveBackAndKeepsTheRequest) {
    const int nota = NovaNota(8, QStringLiteral("A"));
    ItemComposto(nota);
    const QString restricao = QStringLiteral("recusa_%1").arg(nota);
    // Makes the insert into the queue fail in the database for this invoice's key and no other.
    // The failure thus comes in the middle of the save, after the editor has accepted the data.
    Sql(QStringLiteral("ALTER TABLE xelpa_mat.integracao_saida ADD CONSTRAINT %1 CHECK (chave <> '%2')")
            .arg(restricao)
            .arg(nota));
    const QString numero =
        QStringLiteral("SELECT observacoes FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
            .arg(nota);
    Altera(nota, [&](QDialog& f) {
        editor->Tipo_Operacao = QStringLiteral("D");
        editor->EnviaWebHooks = QStringLiteral("S");
        lista->Q_Nota_Entrada->FieldByName(QStringLiteral("OBSERVACOES"))
            .SetAsString(QStringLiteral("reaberta"));
        // Matched by a part of the text, as the rest of the message is not fixed here.
        dialogs.ExpectContaining(QStringLiteral("Erro ao comunicar com o WebHooks "));
        editor->B_Grava->click();
        // Nothing of the save stays; the user is still editing with the request kept.
        EXPECT_TRUE(f.isVisible());
        // No transaction may be left open by the failed save; otherwise the next one would start
        // inside it.
        EXPECT_FALSE(Db().InTransaction());
        EXPECT_EQ(NaFila(nota), 0);
        // The query reads observacoes, the field edited above. The new text lives in the list's
        // dataset and must not have reached the table.
        EXPECT_NE(Scalar(numero), QStringLiteral("reaberta"));
        EXPECT_EQ(editor->EnviaWebHooks, QStringLiteral("S"));
        EXPECT_EQ(lista->Q_Nota_Entrada->State(), db::DataSetState::Edit);
        // The failed save left the record in Edit with its change, so leaving asks as for any
        // unsaved edit.
        dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
        editor->B_Sair->click();
    });
    EXPECT_EQ(NaFila(nota), 0);
}

// --- close questions and the requester

TEST_F(EditorNotaTest, CloseQuestionsKeepTheEditorOpenOnNo) {
    const int categoria = NovaCategoria(1, QStringLiteral("utiliza_invoice = 1"));
    const int nota = NovaNota(1, QStringLiteral("D"));
    // The total of 100 is set against the single invoice expense of 60 inserted next. As 60 is not
    // 100, leaving asks about the difference. State D brings the second question, about
    // divergences.
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.nota_entrada SET sequencial_categoria_entrada = %1, valor_total = 100 "
            "WHERE sequencial_nota_entrada = %2")
            .arg(categoria)
            .arg(nota));
    Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_entrada_invoice (id_nota_entrada_invoice, sequencial_nota_entrada, "
            "id_invoice, valor) VALUES (nextval('xelpa_mat.sq_nota_entrada_invoice'), %1, NULL, 60)")
            .arg(nota));
    Altera(nota, [&](QDialog& f) {
        EXPECT_TRUE(editor->PageControl1->TabVisible(editor->TabInvoice));
        // The invoices' expenses differ from the total: No stays.
        dialogs.Expect(kPerguntaInvoices, ui::mrNo);
        editor->B_Sair->click();
        EXPECT_TRUE(f.isVisible());
        // Open divergences: No stays, editing.
        dialogs.Expect(kPerguntaInvoices, ui::mrYes).Expect(kPerguntaDivergencias, ui::mrNo);
        editor->B_Sair->click();
        EXPECT_TRUE(f.isVisible());
        // The editor has to return the record to Edit after a refused exit, or the user would see
        // an open form that takes no changes.
        EXPECT_EQ(lista->Q_Nota_Entrada->State(), db::DataSetState::Edit);
        // Yes to both leaves.
        dialogs.Expect(kPerguntaInvoices, ui::mrYes).Expect(kPerguntaDivergencias, ui::mrYes);
        editor->B_Sair->click();
        EXPECT_FALSE(f.isVisible());
    });
    // The register is read again, on the same invoice.
    EXPECT_EQ(lista->Q_Nota_Entrada->State(), db::DataSetState::Browse);
    EXPECT_EQ(lista->Q_Nota_Entrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).AsInteger(),
              nota);
}

TEST_F(EditorNotaTest, SaveRefusesAPurchaseOrderInvoiceWithoutRequester) {
    Sql(QStringLiteral("INSERT INTO xelpa_ger.grupo_workflow (id_grupo_workflow, id_tabela_base, ativo) "
                       "VALUES (9001, 1, 1)"));
    const int categoria = NovaCategoria(
        5, QStringLiteral(
               "obrigatorio_ordem_compra = 0, contrato_despesa = 0, solicitar_boletim_ocorrencia = 0, "
               "exige_ordem_abastecimento = 0, exige_ordem_compra_animais = 0"));
    const int nota = NovaNota(5, QStringLiteral("A"));
    // The requester is missing because codigo_funcionario is NULL, while the new category sets the
    // other order and contract demands to 0. The requester's message is then the one refusal the
    // save should give.
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.nota_entrada SET sequencial_categoria_entrada = %1, codigo_funcionario = NULL "
            "WHERE sequencial_nota_entrada = %2")
            .arg(categoria)
            .arg(nota));
    const QString observacoes =
        QStringLiteral(
            "SELECT coalesce(observacoes, '') FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
            .arg(nota);
    // Read before the editor opens and compared twice: after the refused save and after leaving
    // without saving. The coalesce makes an empty and a NULL text compare as equal.
    const QString antes = Scalar(observacoes);
    Altera(nota, [&](QDialog& f) {
        EXPECT_TRUE(editor->panel_Solicitante->isVisible());
        // Gives the save something to write, so a save that went through in spite of the message
        // would show in the table.
        lista->Q_Nota_Entrada->FieldByName(QStringLiteral("OBSERVACOES"))
            .SetAsString(QStringLiteral("sem solicitante"));
        dialogs.Expect(QStringLiteral("Informe o solicitante da ordem de compra!"));
        editor->B_Grava->click();
        EXPECT_TRUE(f.isVisible());
        // The refusal must also bring the items page to the front.
        EXPECT_EQ(editor->PageControl1->ActivePage(), editor->TabSheetItens);
        EXPECT_EQ(Scalar(observacoes), antes);
        dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
        editor->B_Sair->click();
    });
    EXPECT_EQ(Scalar(observacoes), antes);
}

// --- tab changes

TEST_F(EditorNotaTest, TaxesTabGeneratesTheTaxRowsOnce) {
    // The category keeps the tax book, and the invoice is moved to it before the editor opens.
    const int categoria = NovaCategoria(4, QStringLiteral("livro_fiscal = 1"));
    const int nota = NovaNota(4, QStringLiteral("A"));
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET sequencial_categoria_entrada = %1 "
                       "WHERE sequencial_nota_entrada = %2")
            .arg(categoria)
            .arg(nota));
    const QString linhas =
        QStringLiteral("SELECT count(*) FROM xelpa_mat.tributacao_entrada WHERE sequencial_nota_entrada = %1")
            .arg(nota);

    // The installed routine books the items' taxes when the tab is first shown.
    Altera(nota, [&](QDialog&) {
        editor->PageControl1->SetActivePage(editor->TabSheetImpostos);
        EXPECT_GT(editor->grd_Tributacao->DataSet()->RecordCount(), 0);
        editor->B_Sair->click();
    });
    EXPECT_GT(Conta(linhas), 0);
    // Clears what the first opening booked, so that the second half again starts from an invoice
    // without tax rows.
    Sql(QStringLiteral("DELETE FROM xelpa_mat.tributacao_entrada WHERE sequencial_nota_entrada = %1")
            .arg(nota));

    // A stand-in routine that books one ICMS row and counts its calls.
    Sql(QStringLiteral("CREATE TABLE public.chamadas_geracao (n int)"));
    // Replaces the routine under the same name and argument, so the editor's call reaches this
    // one. Every call adds a row to both tables, so a second generation would show as 2 in either
    // count.
    Sql(QStringLiteral(R"(
CREATE OR REPLACE FUNCTION xelpa_mat_pkg_tributacao_entrada.gera_tributacao_item(p_sequencial_nota numeric) RETURNS void
LANGUAGE sql AS $$
  INSERT INTO public.chamadas_geracao VALUES (1);
  INSERT INTO xelpa_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada,
         codigo_tipo_imposto, codigo_tipo_tributacao, codigo_natureza_operacao, base_calculo, aliquota,
         imposto_creditado, origem)
  VALUES (nextval('xelpa_mat.sq_tributacao_entrada'), p_sequencial_nota, 1, 1, 2101, 1000, 18, 180, 'A');
$$)"));
    Altera(nota, [&](QDialog&) {
        editor->PageControl1->SetActivePage(editor->TabSheetImpostos);
        EXPECT_EQ(editor->grd_Tributacao->DataSet()->RecordCount(), 1);
        // The CFOP box must follow the row just generated, whose codigo_natureza_operacao is 2101.
        EXPECT_EQ(editor->Edit1->currentText(), QStringLiteral("2101"));
        editor->PageControl1->SetActivePage(editor->TabSheetItens);
        // Coming back to the tab must find the row already there and not generate again.
        editor->PageControl1->SetActivePage(editor->TabSheetImpostos);
        EXPECT_EQ(editor->grd_Tributacao->DataSet()->RecordCount(), 1);
        editor->B_Sair->click();
    });
    // Generated once, and kept: the generation commits.
    EXPECT_EQ(Conta(linhas), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM public.chamadas_geracao")), 1);
}

TEST_F(EditorNotaTest, TheAttachmentsActionActsInsteadOfSayingItIsMissing) {
    const int nota = NovaNota(8, QStringLiteral("A"));
    Altera(nota, [&](QDialog&) {
        // The attachment dialog opens (and is left without a file).
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Anexos_Novo"), [this](QDialog& d) {
            // Announced inside the handler, right before the close that raises the question. No
            // drops the new attachment, which is why the list is still empty after the click.
            dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
            d.close();
        });
        editor->findChild<QToolButton*>(QStringLiteral("B_AdicionaAnexos"))->click();
        EXPECT_TRUE(editor->Q_NotaEntradaAnexos->IsEmpty());
        editor->B_Sair->click();
    });
}

// --- pictures for review

TEST_F(EditorNotaTest, EachLoadTakesTheNumberMaskAndTheHeaderDiscountFromTheInvoiceShown) {
    // The company numbers its documents with a mask; the party of one invoice is the company's own
    // establishment, whose numbers carry none. That invoice's item has a discount of its own, so the
    // header's discount is not typed.
    const QString mascara = QStringLiteral("000-###-#######;0;_");
    Config(QStringLiteral("codigo_pais_empresa"), QStringLiteral("5860"));
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada_parametros SET mascara_numero_documento = '%1'")
            .arg(mascara));
    // Both are copies of demo invoice 8, so they start with the same supplier; the statements
    // below set them apart.
    const int propria = NovaNota(8, QStringLiteral("A"));
    const int outra = NovaNota(8, QStringLiteral("A"));
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.item_entrada SET valor_desconto_item = 5 WHERE sequencial_nota_entrada = %1")
            .arg(propria));
    // Follows the invoice to its supplier and on to the supplier's entity, and makes that entity
    // of type E. This has to run before the next statement: the other invoice then gets a party of
    // type J, which can no longer be the shared supplier.
    Sql(QStringLiteral(
            "UPDATE xelpa_ven.entidade e SET tipo_entidade = 'E' FROM xelpa_mat.fornecedor f, "
            "xelpa_mat.nota_entrada n WHERE n.sequencial_nota_entrada = %1 AND f.codigo_fornecedor = "
            "n.codigo_fornecedor AND e.id_entidade = f.id_entidade")
            .arg(propria));
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.nota_entrada SET codigo_fornecedor = (SELECT min(f.codigo_fornecedor) "
            "FROM xelpa_mat.fornecedor f JOIN xelpa_ven.entidade e ON e.id_entidade = f.id_entidade "
            "WHERE e.tipo_entidade = 'J' AND f.situacao = 'A') WHERE sequencial_nota_entrada = %1")
            .arg(outra));
    Reabre();
    // One list holds both; the clerk opens one after the other, as the editor is reused.
    db::Query& q = *lista->Q_Nota_Entrada;
    // The query is closed while its parameters change and opened again with them. All eight states
    // are switched on and the date filter is off, so that the one list holds both invoices and
    // Locate can find each.
    q.Close();
    q.ParamByName(QStringLiteral("CHAVE")).SetAsFloat(0);
    for (const char* flag : {"ABERTA", "DIVERGENTE", "ADVERTENCIA", "AG_ANALISE", "ANALISADO", "FECHADA",
                             "CANCELADA", "DENEGADA"})
        q.ParamByName(QLatin1String(flag)).SetAsString(QStringLiteral("S"));
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(0);
    q.ParamByName(QStringLiteral("ELIMINAR_FILTRO_DATA")).SetAsInteger(1);
    q.Open();
    struct Caso {
        int nota;
        bool semMascara;
        bool descontoDigitavel;
    };
    // The first invoice comes back as the third case. This checks the change in both directions:
    // the mask and the open discount field must appear for the second invoice and go away again
    // for the first.
    for (const Caso c : {Caso{propria, true, false}, Caso{outra, false, true}, Caso{propria, true, false}}) {
        SCOPED_TRACE(c.nota);
        ASSERT_TRUE(q.Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), c.nota));
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog&) {
            // The mask is set on the list's own field, which outlives a single opening of the
            // editor. A value left over from the invoice before would therefore show here.
            const db::Field& numero = q.FieldByName(QStringLiteral("NOTA_ENTRADA"));
            EXPECT_EQ(numero.EditMask, c.semMascara ? QString() : mascara);
            EXPECT_EQ(numero.DisplayFormat, c.semMascara ? QString() : mascara);
            EXPECT_EQ(editor->DBEdit8->isEnabled(), c.descontoDigitavel);
            // The totals the exits compare with are the invoice's, and loading changed nothing.
            EXPECT_EQ(core::DecimalFromVariant(editor->old_descontos),
                      core::DecimalFromVariant(q.FieldByName(QStringLiteral("DESCONTOS")).Value()));
            EXPECT_EQ(core::DecimalFromVariant(editor->new_total_produtos),
                      core::DecimalFromVariant(q.FieldByName(QStringLiteral("TOTAL_PRODUTOS")).Value()));
            editor->B_Sair->click();
        });
        // Opens the editor on the list's current row and returns after the handler has closed it,
        // so the handler has to be registered first.
        editor->AlteraRegistro(q);
        EXPECT_FALSE(editor->isVisible());
    }
}

TEST_F(EditorNotaTest, Pictures) {
    const int nota = NovaNota(8, QStringLiteral("A"));
    // One payable for the invoice's full total, due in 30 days, so that the cost tab has a row to
    // show in the second picture.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor, "
            "sequencial_nota_entrada, numero_titulo, origem, valor, data_vencimento, codigo_indice) "
            "SELECT coalesce(max(sequencial_titulo_pagar), 0) + 1, 1, 101, %1, '%1/1', 'M', "
            "(SELECT valor_total FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1), "
            "current_date + 30, 1 FROM xelpa_fin.titulo_pagar")
            .arg(nota));
    Altera(nota, [&](QDialog& f) {
        f.showNormal();
        // A fixed size, so that pictures from different runs can be laid side by side.
        f.resize(1500, 950);
        EXPECT_GT(editor->grd_ItensEntrada->DataSet()->RecordCount(), 0);
        EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("editor_itens.png")));
        // The row count is checked before the picture is taken, so an empty grid fails the test
        // and does not just give an empty picture.
        editor->PageControl1->SetActivePage(editor->TabSheetCusto);
        EXPECT_EQ(editor->grd_Titulo_Pagar->DataSet()->RecordCount(), 1);
        EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("editor_financeiro.png")));
        editor->B_Sair->click();
    });
}

} // namespace
