// The invoice's cost distribution: the header's commitment and cost object, the distribution rows
// through their dialog with their checks under both charts of accounts, the guards of a change or a
// delete, the apportionment table and the payables gate.
#include "test_Nota_Entrada_Detalhe_Itens.h"

#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Custo_Novo.h"
#include "platform/core/Exception.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace xelpa;

namespace itens {
namespace {

// Expected once the rows already add up to the invoice's total.
const QString kSemSaldo = QStringLiteral("Não há mais Saldo a ser Distribuído!!!");
// Asked when a changed row is left without saving; the tests answer no, so that nothing is
// written.
const QString kDadosAlterados = QStringLiteral("Dados alterados. Deseja gravar o registro?");

// Works on a copy of invoice 4 with a total of 100, so a stored row of 40 leaves 60 to distribute.
// NoFinanceiro opens the editor, Dialogo scripts the row dialog and Linhas reads back what was
// stored. Scripts and expected messages have to be queued before the click that brings them up,
// because the click returns only when the dialog has closed.
class CustoTest : public ItensTest {
protected:
    void SetUp() override {
        ItensTest::SetUp();
        // A failure or skip in the base SetUp does not stop this one by itself, and the rows below
        // would then be inserted without their basis.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Commitment 501 (account 7501 of company 1, one allowed object 61); 502 in a revenue
        // group; objects 61 and 62 granted to the user, 62 not linked to 501 for the company.
        Roteiro(QStringLiteral(
            "UPDATE xelpa.config_xelpa SET data_sistema_custo_ne = '2000-01-01', plano_contas_unificado = 0;"
            "INSERT INTO xelpa_rh.funcionario (codigo_funcionario, username, permite_excluir_distrib_fin, "
            "alterar_distribuicao) VALUES (77, upper(session_user), 1, 1);"
            "INSERT INTO xelpa_ger.grupo_empenho VALUES (81, 'D'), (82, 'R');"
            "INSERT INTO xelpa_ger.empenho (codigo_empenho, descricao, ativo, tipo_empenho_financeiro, "
            "codigo_grupo_empenho) VALUES (501, 'MANUTENCAO DE MAQUINAS', 1, '1', 81), "
            "(502, 'RECEITA DIVERSA', 1, '1', 82), (503, 'EMPENHO INATIVO', 0, '1', 81);"
            "INSERT INTO xelpa_fis.conta_contabil (codigo_conta_contabil, conta, descricao, ativa, "
            "codigo_empresa, "
            "codigo_grupo_empenho, possui_centro_custo) VALUES (7501, '501', 'MANUTENCAO', 1, 1, 81, 1), "
            "(7502, '502', 'RECEITA', 1, 1, 82, 1), (7503, '503', 'INATIVA', 1, 1, 81, 1);"
            "INSERT INTO xelpa_ger.objeto_custo VALUES (61, 'OFICINA CENTRAL', 1), (62, 'ABATE', 1);"
            "INSERT INTO xelpa_ger.objeto_custo_funcionario VALUES (61, 77), (62, 77);"
            "INSERT INTO xelpa_ger.empenho_conta VALUES (501, 1, 61, 7501), (502, 1, 61, 7502);"
            "INSERT INTO xelpa_fis.conta_contabil_objeto_custo VALUES (7501, 61)"));
        nota = Copia(4);
        // The entry date lies after the cost start of 2000-01-01 set above, so cost rows are
        // accepted. The header's commitment and cost object are emptied so that what the tests
        // find there was put there by the editor.
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.nota_entrada SET valor_total = 100, data_entrada = '2024-03-01', "
                "codigo_empenho = NULL, codigo_objeto_custo = NULL WHERE sequencial_nota_entrada = %1")
                .arg(nota));
    }

    // Switches between the two charts of accounts. The tests call it before the editor is opened,
    // never while it is showing.
    void Unificado(bool unificado) {
        Sql(QStringLiteral("UPDATE xelpa.config_xelpa SET plano_contas_unificado = %1")
                .arg(unificado ? 1 : 0));
    }

    // Gives the stored rows as commitment:object:account:value:origin, in key order with a space
    // between rows, such as 502:-:7502:40.00:M for a row without an object. No rows give an empty
    // text. Commitment, value and origin must be set, because a NULL in one of them makes
    // string_agg leave the row out.
    QString Linhas() {
        return Scalar(
            QStringLiteral(
                "SELECT coalesce(string_agg(codigo_empenho || ':' || coalesce(codigo_objeto_custo::text, "
                "'-') || ':' || coalesce(codigo_conta_contabil::text, '-') || ':' || valor || ':' "
                "|| origem, ' ' ORDER BY id_nota_entrada_custo), '') FROM "
                "xelpa_mat.nota_entrada_custo WHERE sequencial_nota_entrada = %1")
                .arg(nota));
    }

    // valores is the rest of the VALUES list: commitment, object, account, value and quoted
    // origin, as in 501, 61, 7501, 40, 'M'. The row goes straight into the table, past the
    // dialog's checks, so a test can start from one the dialog would refuse.
    void Linha(const QString& valores) {
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.nota_entrada_custo (id_nota_entrada_custo, sequencial_nota_entrada, "
                "codigo_empenho, codigo_objeto_custo, codigo_conta_contabil, valor, origem) "
                "VALUES (nextval('xelpa_mat.sq_nota_entrada_custo'), %1, %2)")
                .arg(nota)
                .arg(valores));
    }

    // The editor on the invoice, on its financial tab.
    void NoFinanceiro(const std::function<void(QDialog&)>& passos) {
        Altera(nota, [&](QDialog& f) {
            f.showNormal();
            editor->PageControl1->SetActivePage(editor->TabSheetCusto);
            passos(f);
            // No answer to the save question is queued here, so the steps must leave the header
            // without pending changes; the tests that edit it call Cancel first.
            editor->B_Sair->click();
        });
    }

    // The row dialog of the next add or change.
    void Dialogo(const std::function<void(TF_Nota_Entrada_Detalhe_Custo_Novo&, db::DataSet&)>& passos) {
        // The script runs after this call returns: it keeps its own copy of the steps.
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Custo_Novo"), [passos](QDialog& d) {
            // The cast relies on the form name given to Drive belonging to this class.
            auto& dlg = static_cast<TF_Nota_Entrada_Detalhe_Custo_Novo&>(d);
            // The steps get the dialog's dataset as well, because they set fields through it and
            // then call the exit handlers by hand.
            passos(dlg, *dlg.MainTable);
        });
    }

    int nota = 0;
};

// Adds the same row under each chart and expects the same stored result. With separate charts the
// object leads to the account; under the unified chart the account leads to its object.
TEST_F(CustoTest, ANewRowTakesTheBalanceAndTheChartDecidesItsAccountAndObject) {
    struct Caso {
        bool unificado;
        const char* rotulo;
        // Whether the panel Panel1 is shown, which is the case only with separate charts.
        bool contaVisivel;
    };
    for (const Caso c : {Caso{false, "Empenho", true}, Caso{true, "Conta Contábil", false}}) {
        SCOPED_TRACE(c.rotulo);
        Unificado(c.unificado);
        // The first pass distributes the whole 100, so its row has to go before the second pass
        // can add one.
        Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada_custo"));
        NoFinanceiro([&](QDialog&) {
            Dialogo([&](TF_Nota_Entrada_Detalhe_Custo_Novo& dlg, db::DataSet& q) {
                // Nothing is distributed yet, so the new row proposes the full total of 100.
                EXPECT_EQ(q.FieldByName(QStringLiteral("VALOR")).AsString(), QStringLiteral("100"));
                EXPECT_EQ(dlg.Label2->text(), QString::fromUtf8(c.rotulo));
                EXPECT_EQ(dlg.Panel1->isVisibleTo(&dlg), c.contaVisivel);
                q.FieldByName(QStringLiteral("CODIGO_EMPENHO")).SetAsInteger(501);
                // Setting the field does not run the exit handler, which is what looks up the
                // commitment.
                dlg.DBEdit2Exit();
                if (c.unificado) {
                    // The account's only cost object fills the row and locks its field.
                    EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).AsInteger(), 61);
                    // SetUp links account 7501 to object 61 alone, so there is nothing to choose
                    // and the field and its search are locked.
                    EXPECT_TRUE(dlg.DBEdit1->isReadOnly());
                    EXPECT_FALSE(dlg.b_ObjetoCusto->isEnabled());
                } else {
                    // The object's company link gives the account.
                    q.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).SetAsInteger(61);
                    // Leaving the object field looks up the link of commitment 501, company 1 and
                    // object 61, which names account 7501.
                    dlg.DBEdit1Exit();
                    EXPECT_EQ(q.FieldByName(QStringLiteral("DESCRICAO_CONTA_CONTABIL")).AsString(),
                              QStringLiteral("MANUTENCAO"));
                }
                // CONTA is the account's number, 501, and not its key, 7501.
                EXPECT_EQ(q.FieldByName(QStringLiteral("CONTA")).AsString(), QStringLiteral("501"));
                EXPECT_EQ(q.FieldByName(QStringLiteral("DESCRICAO_EMPENHO")).AsString(),
                          QStringLiteral("MANUTENCAO DE MAQUINAS"));
                // One pass is enough for the picture; a second one would overwrite the same file.
                if (c.unificado) {
                    EXPECT_TRUE(
                        testsupport::SavePicture(dlg, QStringLiteral("inbound_invoice"),
                                                 QStringLiteral("F_Nota_Entrada_Detalhe_Custo_Novo.png")));
                }
                dlg.B_Grava->click();
            });
            editor->b_AdicionaCusto->click();
            // The click has returned, so the dialog is closed and the total is already refreshed:
            // 100 less 100 leaves 0.
            EXPECT_EQ(editor->Q_Total_Custo->FieldByName(QStringLiteral("A_DISTRIBUIR")).AsString(),
                      QStringLiteral("0"));
            // Everything is distributed: a further row is refused before the dialog opens.
            dialogs.Expect(kSemSaldo);
            editor->b_AdicionaCusto->click();
        });
        // The stored row is the same for both charts, with the account's key and the origin M of a
        // row entered by hand.
        EXPECT_EQ(Linhas(), QStringLiteral("501:61:7501:100.00:M"));
    }
}

TEST_F(CustoTest, TheCommitmentSearchOffersOnlyWhatTheRowMayTake) {
    // Per company the user's granted objects decide; under the unified chart the leaf accounts (501
    // and the demo's 14 cost and investment accounts). Either way the revenue commitment 502 and the
    // inactive 503 are left out.
    for (const bool unificado : {false, true}) {
        SCOPED_TRACE(unificado);
        Unificado(unificado);
        NoFinanceiro([&](QDialog&) {
            Dialogo([&](TF_Nota_Entrada_Detalhe_Custo_Novo& dlg, db::DataSet& q) {
                // The search opens from inside the row dialog, so its script is queued within the
                // row dialog's steps, just before the button handler that opens it.
                modals.Drive(QStringLiteral("F_PesquisaGlobal2"), [&](QDialog& d) {
                    auto& pesquisa = static_cast<TF_PesquisaGlobal2&>(d);
                    // Under the unified chart 501 and the 14 demo accounts make 15. With separate
                    // charts only 501 is left, as 62 has no link and 502 belongs to a revenue
                    // group.
                    EXPECT_EQ(pesquisa.Query->RecordCount(), unificado ? 15 : 1);
                    // The code column's name is taken from the query itself, so the same search by
                    // code serves both charts.
                    const QString codigo = pesquisa.Query->Fields(1).FieldName();
                    for (const char* fora : {"502", "503"})
                        EXPECT_FALSE(pesquisa.Query->Locate(codigo, QLatin1String(fora))) << fora;
                    ASSERT_TRUE(pesquisa.Query->Locate(codigo, QStringLiteral("501")));
                    EXPECT_EQ(pesquisa.Query->Fields(1).AsString(), QStringLiteral("501"));
                    // The button takes the row the cursor is on, so finding 501 has to be the last
                    // move before it.
                    testsupport::Clica(pesquisa, QStringLiteral("B_OK"));
                });
                dlg.b_empenhoClick();
                EXPECT_EQ(q.FieldByName(QStringLiteral("DESCRICAO_EMPENHO")).AsString(),
                          QStringLiteral("MANUTENCAO DE MAQUINAS"));
                // The chosen commitment has changed the new row, so leaving asks whether to save
                // it; the answer no keeps the table empty.
                dialogs.Expect(kDadosAlterados, ui::mrNo);
                dlg.B_Sair->click();
            });
            editor->b_AdicionaCusto->click();
        });
    }
    EXPECT_EQ(Linhas(), QString());
}

// Each case sets up its data, fills a row and tries to save it. A refusal has to show its one
// message, keep the dialog open, leave no transaction running and store nothing.
TEST_F(CustoTest, ARefusedRowShowsItsMessageAndWritesNothing) {
    struct Caso {
        const char* nome;
        bool unificado;
        // SQL run before the editor opens, empty if the case needs none. Whatever it changes that
        // could affect another case is undone at the end of the loop.
        const char* preparo;
        int empenho;
        int objeto;        // 0: none
        const char* conta; // typed account number; empty: none
        const char* mensagem;
    };
    const Caso casos[] = {
        {"object not linked to the commitment", false, "", 501, 62, "",
         "Objeto Custo e Empenho não cadastrados ou não permitido para o usuário!"},
        {"commitment of a revenue group", false, "", 502, 61, "",
         "O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !"},
        {"unknown account", false, "", 501, 61, "999", "Conta Contábil inválida !"},
        {"account with children", false,
         "INSERT INTO xelpa_fis.conta_contabil (codigo_conta_contabil, conta, ativa, codigo_empresa, "
         "codigo_conta_contabil_pai) VALUES (7599, '501.1', 1, 1, 7501)",
         501, 61, "501", "Conta Contábil não é do último nível !"},
        {"object outside the account's allowed ones", true,
         "INSERT INTO xelpa_ger.objeto_custo VALUES (63, 'CAMARA FRIA', 1);"
         "INSERT INTO xelpa_fis.conta_contabil_objeto_custo VALUES (7501, 63)",
         501, 0, "", "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "},
        {"account not visible to the financial module", true,
         "UPDATE xelpa_ger.empenho SET tipo_empenho_financeiro = '0' WHERE codigo_empenho = 501", 501, 0, "",
         "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É "
         "necessário "
         "configurá-la no cadastro de Plano de Contas! "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Unificado(c.unificado);
        if (*c.preparo)
            Roteiro(QString::fromUtf8(c.preparo));
        NoFinanceiro([&](QDialog&) {
            Dialogo([&](TF_Nota_Entrada_Detalhe_Custo_Novo& dlg, db::DataSet& q) {
                // The exit handlers are not called here, so the checks met are those of the save
                // itself.
                q.FieldByName(QStringLiteral("CODIGO_EMPENHO")).SetAsInteger(c.empenho);
                // Under the unified chart a case without an object gets 62. Account 7501 allows 61
                // and 63 in the first of those cases, so 62 is refused. In the last case 62 is not
                // allowed either, yet the message expected is the one about the account.
                if (c.objeto)
                    q.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).SetAsInteger(c.objeto);
                else if (c.unificado)
                    q.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).SetAsInteger(62);
                // An empty text means that no account number is typed, and the field is then not
                // touched.
                if (*c.conta)
                    q.FieldByName(QStringLiteral("CONTA")).SetAsString(QString::fromUtf8(c.conta));
                dialogs.Expect(QString::fromUtf8(c.mensagem));
                dlg.B_Grava->click();
                // The dialog stays open so that the user can correct the row.
                EXPECT_TRUE(dlg.isVisible());
                EXPECT_FALSE(Db().InTransaction());
                // The refused row is still changed, so leaving brings the save question.
                dialogs.Expect(kDadosAlterados, ui::mrNo);
                dlg.B_Sair->click();
            });
            editor->b_AdicionaCusto->click();
        });
        EXPECT_EQ(Linhas(), QString());
        // Account 7599 would keep 7501 from being a last-level account, and the link to 63 and the
        // type '0' would alter the outcome of later cases.
        Roteiro(
            QStringLiteral("DELETE FROM xelpa_fis.conta_contabil WHERE codigo_conta_contabil = 7599;"
                           "DELETE FROM xelpa_fis.conta_contabil_objeto_custo WHERE codigo_objeto_custo = 63;"
                           "UPDATE xelpa_ger.empenho SET tipo_empenho_financeiro = '1'"));
    }
}

// Each case stores one row of 40, then tries to change and to delete it. Whether the editor
// refuses, asks or opens the dialog, the row must be the same afterwards.
TEST_F(CustoTest, RowsFromTheItemsAndUsersWithoutTheRightCannotBeChanged) {
    struct Caso {
        const char* nome;
        const char* preparo; // %1 the invoice
        // The origin of the stored row: A for one that comes from the items, M for one entered by
        // hand.
        const char* origem;
        const char* mensagemAltera; // empty: the dialog opens
        const char* mensagemExclui; // empty: the question; "-": nothing happens
    };
    // With payment approval on and the right to change taken away, a payable in state A or V
    // blocks the row, whether it carries the invoice's key or is tied to it through
    // vencimentos_nota. The last case repeats the fourth with origin P instead of N, and that
    // alone lets the change through.
    const Caso casos[] = {
        {"row of the items' distribution", "", "A",
         "Não é permitido alterar esta Distribuição Financeira pois ela é proveniente da distribuição do "
         "item.\rCaso deseje alterá-lo, verifique as configurações de Conta Contábil e Objeto de Custo do "
         "Material!",
         "-"},
        {"commitment the items distribute",
         "INSERT INTO xelpa_mat.objeto_custo_item_entrada "
         "(id_objeto_custo_item_entrada, sequencial_nota_entrada, codigo_empenho, valor) VALUES (1, %1, 501, "
         "1)",
         "M",
         "Não é permitido alterar esta Distribuição Financeira pois ela é proveniente da distribuição do "
         "item. "
         "Por favor, altere a distribuição pelo item !",
         ""},
        {"user without an employee row", "DELETE FROM xelpa_rh.funcionario WHERE codigo_funcionario = 77",
         "M", "Usuário não possui permissão para alterar a Distribuição Financeira !",
         "Usuário não possui permissão para excluir a Distribuição Financeira !"},
        {"approved payable and no right to change",
         "UPDATE xelpa.config_xelpa SET aprovacao_pagamento = 1;"
         "UPDATE xelpa_rh.funcionario SET alterar_distribuicao = 0 WHERE codigo_funcionario = 77;"
         "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, sequencial_nota_entrada, valor, "
         "situacao_aprovacao, origem) VALUES (nextval('xelpa_fin.sq_titulo_pagar'), %1, 100, 'A', 'N')",
         "M",
         "Usuário não possui permissão para alterar a Distribuição Financeira de Títulos Aprovados ou "
         "Vistados !",
         "Usuário não possui permissão para excluir a Distribuição Financeira de Títulos Aprovados ou "
         "Vistados !"},
        // Every payable of the invoice counts, whichever row the payables list is on.
        {"approved payable after an open one",
         "UPDATE xelpa.config_xelpa SET aprovacao_pagamento = 1;"
         "UPDATE xelpa_rh.funcionario SET alterar_distribuicao = 0 WHERE codigo_funcionario = 77;"
         "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, sequencial_nota_entrada, valor, "
         "situacao_aprovacao, origem, data_vencimento) VALUES (nextval('xelpa_fin.sq_titulo_pagar'), %1, "
         "100, "
         "'P', 'M', DATE '2026-01-01'), (nextval('xelpa_fin.sq_titulo_pagar'), %1, 100, 'V', 'M', DATE "
         "'2026-02-01')",
         "M",
         "Usuário não possui permissão para alterar a Distribuição Financeira de Títulos Aprovados ou "
         "Vistados !",
         "Usuário não possui permissão para excluir a Distribuição Financeira de Títulos Aprovados ou "
         "Vistados !"},
        {"approved payable bound to the invoice",
         "UPDATE xelpa.config_xelpa SET aprovacao_pagamento = 1;"
         "UPDATE xelpa_rh.funcionario SET alterar_distribuicao = 0 WHERE codigo_funcionario = 77;"
         "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, numero_titulo, valor, "
         "situacao_aprovacao, origem) VALUES (nextval('xelpa_fin.sq_titulo_pagar'), 'VN%1', 100, 'A', 'A');"
         "INSERT INTO xelpa_mat.vencimentos_nota (sequencial_nota_entrada, sequencial_titulo_pagar, "
         "valor_pago) "
         "SELECT %1, sequencial_titulo_pagar, 100 FROM xelpa_fin.titulo_pagar WHERE numero_titulo = 'VN%1'",
         "M",
         "Usuário não possui permissão para alterar a Distribuição Financeira de Títulos Aprovados ou "
         "Vistados !",
         "Usuário não possui permissão para excluir a Distribuição Financeira de Títulos Aprovados ou "
         "Vistados !"},
        {"a forecast payable never blocks",
         "UPDATE xelpa.config_xelpa SET aprovacao_pagamento = 1;"
         "UPDATE xelpa_rh.funcionario SET alterar_distribuicao = 0 WHERE codigo_funcionario = 77;"
         "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, sequencial_nota_entrada, valor, "
         "situacao_aprovacao, origem) VALUES (nextval('xelpa_fin.sq_titulo_pagar'), %1, 100, 'A', 'P')",
         "M", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada_custo"));
        // For the first case this gives 501, 61, 7501, 40, 'A'.
        Linha(QStringLiteral("501, 61, 7501, 40, '%1'").arg(QLatin1String(c.origem)));
        // A plain replace is used because some of the scripts have no %1, for which arg would
        // print a warning.
        Roteiro(QString::fromUtf8(c.preparo).replace(QStringLiteral("%1"), QString::number(nota)));
        NoFinanceiro([&](QDialog&) {
            // Either a message or the dialog is prepared, never both, as the editor answers the
            // click with just one of them.
            if (*c.mensagemAltera) {
                dialogs.Expect(QString::fromUtf8(c.mensagemAltera));
            } else {
                Dialogo([&](TF_Nota_Entrada_Detalhe_Custo_Novo& dlg, db::DataSet& q) {
                    // A change shows the row's own value, not the 60 still to be distributed.
                    EXPECT_EQ(q.FieldByName(QStringLiteral("VALOR")).AsString(), QStringLiteral("40"));
                    // Nothing was changed, so no save question is expected.
                    dlg.B_Sair->click();
                });
            }
            editor->b_ModificaCusto->click();
            // The comparison goes through QByteArray because two const char pointers would be
            // compared by address.
            if (QByteArray(c.mensagemExclui) == "-") {
                // Not even the question: the row belongs to the items.
            } else if (*c.mensagemExclui) {
                dialogs.Expect(QString::fromUtf8(c.mensagemExclui));
            } else {
                // The question shows that the delete is allowed; answering no keeps the row for
                // the check below.
                dialogs.Expect(QStringLiteral("Deseja excluir registro?"), ui::mrNo);
            }
            editor->b_ExcluiCusto->click();
        });
        EXPECT_EQ(Linhas(), QStringLiteral("501:61:7501:40.00:%1").arg(QLatin1String(c.origem)));
        // Takes back what the cases changed. The payable bound through vencimentos_nota does not
        // carry the invoice's key and is found by its number, VN1234 for invoice 1234. The
        // employee may have been deleted or only lost the right to change, so the insert turns
        // into an update when the row is still there.
        Roteiro(
            QStringLiteral(
                "UPDATE xelpa.config_xelpa SET aprovacao_pagamento = 0;"
                "DELETE FROM xelpa_mat.vencimentos_nota WHERE sequencial_nota_entrada = %1;"
                "DELETE FROM xelpa_fin.titulo_pagar WHERE sequencial_nota_entrada = %1 OR numero_titulo = "
                "'VN%1';"
                "DELETE FROM xelpa_mat.objeto_custo_item_entrada WHERE id_objeto_custo_item_entrada = 1;"
                "INSERT INTO xelpa_rh.funcionario (codigo_funcionario, username, "
                "permite_excluir_distrib_fin, "
                "alterar_distribuicao) VALUES (77, upper(session_user), 1, 1) ON CONFLICT "
                "(codigo_funcionario) DO UPDATE "
                "SET alterar_distribuicao = 1")
                .arg(nota));
    }
}

// Follows one row from 40 to 100 and then to its deletion. The button that adds a payable is
// closed with 60 left, open with 0 left and closed again with 100 left.
TEST_F(CustoTest, AChangedRowAndADeletedRowAreWrittenAndThePayablesWaitForTheWholeValue) {
    Linha(QStringLiteral("501, 61, 7501, 40, 'M'"));
    NoFinanceiro([&](QDialog& f) {
        // 60 are still to be distributed: the payables stay closed.
        EXPECT_FALSE(editor->b_add_vencimento->isEnabled());
        Dialogo([&](TF_Nota_Entrada_Detalhe_Custo_Novo& dlg, db::DataSet& q) {
            // The value is set as an exact decimal, so the sum meets the total of 100 without a
            // rounding difference.
            q.FieldByName(QStringLiteral("VALOR")).SetAsBCD(core::Decimal::FromString("100"));
            dlg.B_Grava->click();
        });
        editor->b_ModificaCusto->click();
        EXPECT_TRUE(editor->b_add_vencimento->isEnabled());
        f.resize(1400, 900);
        EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("editor_distribuicao_financeira.png")));
        // Read while the editor is still open, which shows that the row dialog's save writes the
        // row and not the closing of the editor.
        EXPECT_EQ(Linhas(), QStringLiteral("501:61:7501:100.00:M"));
        // Here the answer is yes, so the row goes and the whole 100 is open again.
        dialogs.Expect(QStringLiteral("Deseja excluir registro?"), ui::mrYes);
        editor->b_ExcluiCusto->click();
        EXPECT_FALSE(editor->b_add_vencimento->isEnabled());
    });
    EXPECT_EQ(Linhas(), QString());
}

// Opens the same stored row twice, first on an open and then on a closed invoice, and leaves it
// unchanged both times.
TEST_F(CustoTest, AChangeKeepsTheStoredAccountAndAClosedInvoiceOnlyShowsItsRow) {
    Unificado(true);
    // A commitment its search would no longer offer (a revenue group).
    Linha(QStringLiteral("502, NULL, 7502, 40, 'M'"));
    NoFinanceiro([&](QDialog&) {
        Dialogo([&](TF_Nota_Entrada_Detalhe_Custo_Novo& dlg, db::DataSet& q) {
            // The commitment is unchanged: the chart of accounts derives nothing new.
            EXPECT_TRUE(q.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).IsNull());
            // The number belongs to the stored account 7502; it is shown although commitment 502
            // lies in a revenue group.
            EXPECT_EQ(q.FieldByName(QStringLiteral("CONTA")).AsString(), QStringLiteral("502"));
            EXPECT_TRUE(dlg.B_Grava->isEnabled());
            dlg.B_Sair->click();
        });
        editor->b_ModificaCusto->click();
    });
    // The state is changed between two openings of the editor, so the second one reads the invoice
    // as closed.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET situacao = 'F' WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    NoFinanceiro([&](QDialog&) {
        Dialogo([&](TF_Nota_Entrada_Detalhe_Custo_Novo& dlg, db::DataSet&) {
            // The dialog still opens for a closed invoice, but only for reading: saving is off and
            // its three fields are locked.
            EXPECT_FALSE(dlg.B_Grava->isEnabled());
            for (ui::DBEdit* campo : {dlg.DBEdit2, dlg.DBEdit1, dlg.DBEdit4})
                EXPECT_TRUE(campo->isReadOnly()) << campo->objectName().toStdString();
            dlg.DBEdit2Exit(); // no message: nothing is checked
            dlg.B_Sair->click();
        });
        editor->b_ModificaCusto->click();
    });
    EXPECT_EQ(Linhas(), QStringLiteral("502:-:7502:40.00:M"));
}

// The cost start of 2030-01-01 is later than the invoice's entry date of 2024-03-01, so both ways
// of adding rows must be refused.
TEST_F(CustoTest, AnInvoiceBeforeTheCostStartTakesNoNewRowAndNoTable) {
    Sql(QStringLiteral("UPDATE xelpa.config_xelpa SET data_sistema_custo_ne = '2030-01-01'"));
    NoFinanceiro([&](QDialog&) {
        // Qt ignores a click on a disabled button, so it is enabled here to make sure that the
        // check behind it is reached.
        editor->b_AdicionaCusto->setEnabled(true);
        // A number is entered so that the table button has something to work with; the refusal
        // expected is still the one about the date.
        editor->Edit2->setText(QStringLiteral("5"));
        for (QToolButton* b : {editor->b_AdicionaCusto, editor->SpeedButton3}) {
            dialogs.Expect(QStringLiteral("Data de Entrada menor que a Data do Sistema de Custo!!!"));
            b->click();
        }
    });
    EXPECT_EQ(Linhas(), QString());
}

TEST_F(CustoTest, TheApportionmentTableSplitsWhatIsLeft) {
    // The two shares add up to exactly 100 percent, but the first one cannot be met in whole
    // cents.
    Roteiro(QStringLiteral("INSERT INTO xelpa_ger.tabela_rateio VALUES (5, 'RATEIO OFICINA');"
                           "INSERT INTO xelpa_ger.tabela_rateio_item VALUES (1, 5, 501, 61, 33.333333), (2, "
                           "5, 501, 62, 66.666667)"));
    // This row takes 10 of the 100, so the table has 90 to split.
    Linha(QStringLiteral("501, 61, 7501, 10, 'M'"));
    NoFinanceiro([&](QDialog&) {
        // A text that is no number names no table and applies nothing.
        editor->Edit2->setText(QStringLiteral("x"));
        // Leaving the field looks up the table's name for the label, which stays empty for a text
        // that is no number.
        editor->Edit2Exit();
        EXPECT_EQ(editor->Label39->text(), QString());
        dialogs.Expect(QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela ?"),
                       ui::mrYes);
        // The handler is called directly instead of through a click, so its exception reaches the
        // check without passing through Qt's signal code. The question comes first, with no name
        // before the question mark, and the error follows the answer yes.
        EXPECT_THROW(editor->SpeedButton3Click(), core::Exception);

        editor->Edit2->setText(QStringLiteral("5"));
        editor->Edit2Exit();
        EXPECT_EQ(editor->Label39->text(), QStringLiteral("RATEIO OFICINA"));
        dialogs.Expect(
            QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela RATEIO OFICINA?"),
            ui::mrYes);
        // 33.333333 percent of 90 is 29.9999997, rounded to 30.00. The last line takes 90 less 30,
        // which is 60.00, so all the rows together meet the total of 100.
        editor->SpeedButton3->click();
        // The row that was there before is kept beside the two from the table.
        EXPECT_EQ(editor->Q_DistribuicaoCusto->RecordCount(), 3);
    });
    // 90 left: a third rounded to cents, the last line the rest.
    EXPECT_EQ(Linhas(), QStringLiteral("501:61:7501:10.00:M 501:61:7501:30.00:M 501:62:7501:60.00:M"));
}

// Covers three things in turn: a commitment typed into the header, one chosen by search, and an
// account that takes no cost object.
TEST_F(CustoTest, TheHeaderCommitmentChecksItselfAndDecidesTheHeaderCostObject) {
    struct Caso {
        bool unificado;
        int empenho;
        const char* mensagem; // empty: accepted
    };
    // Each chart gets the inactive 503 and the active 501; only the wording of the refusal differs
    // between the charts.
    const Caso casos[] = {
        {false, 503, "Empenho Desativado!!"},
        {false, 501, ""},
        {true, 503, "Conta Contábil Desativada!!"},
        {true, 501, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.unificado << ' ' << c.empenho);
        Unificado(c.unificado);
        NoFinanceiro([&](QDialog&) {
            db::Query& cab = *lista->Q_Nota_Entrada;
            // The dataset may already be in an edit state, and only one that is browsing needs
            // Edit.
            if (cab.State() == db::DataSetState::Browse)
                cab.Edit();
            cab.FieldByName(QStringLiteral("CODIGO_EMPENHO")).SetAsInteger(c.empenho);
            // The field and the text of its edit get the same number, as typing it would leave
            // them, before the exit is run by hand.
            editor->DBEdit23->setText(QString::number(c.empenho));
            if (*c.mensagem) {
                dialogs.Expect(QString::fromUtf8(c.mensagem));
                // The message is followed by EAbort, which stops the handler before it fills
                // anything in.
                EXPECT_THROW(editor->DBEdit23Exit(), core::EAbort);
            } else {
                // With separate charts the cost object stays NULL, as SetUp left it, and reads as
                // 0. Under the unified chart the one object of account 7501 is filled in.
                editor->DBEdit23Exit();
                EXPECT_EQ(cab.FieldByName(QStringLiteral("DESCRICAO_EMPENHO")).AsString(),
                          QStringLiteral("MANUTENCAO DE MAQUINAS"));
                // Under the unified chart the account's only object fills the header and locks it.
                EXPECT_EQ(cab.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).AsInteger(),
                          c.unificado ? 61 : 0);
                if (c.unificado) {
                    EXPECT_TRUE(editor->DBEdit24->isReadOnly());
                }
            }
            // Drops the edit, so leaving the editor asks nothing and the next case starts again
            // from a header without a commitment.
            cab.Cancel();
        });
    }
    // The header's search lists the active financial commitments (under the unified chart those of a
    // leaf account of the company): 501, 502 and the demo's 14; the choice runs the field's exit.
    const auto linhaDe = [](db::DataSet& q, const QString& codigo) {
        // Looks through all the columns, so the position of the code does not matter. A hit
        // returns at once and leaves the cursor on that row, while a miss runs on to the end.
        for (q.First(); !q.Eof(); q.Next())
            for (int i = 0; i < q.FieldCount(); ++i)
                if (q.Fields(i).AsString() == codigo)
                    return true;
        return false;
    };
    for (const bool unificado : {false, true}) {
        SCOPED_TRACE(unificado);
        Unificado(unificado);
        NoFinanceiro([&](QDialog&) {
            db::Query& cab = *lista->Q_Nota_Entrada;
            if (cab.State() == db::DataSetState::Browse)
                cab.Edit();
            // Queued before the handler below is called, since the search opens and closes within
            // that call.
            modals.Drive(QStringLiteral("F_PesquisaGlobal"), [&](QDialog& d) {
                auto& pesquisa = static_cast<TF_PesquisaGlobal&>(d);
                EXPECT_EQ(pesquisa.Query->RecordCount(), 16);
                EXPECT_FALSE(linhaDe(*pesquisa.Query, QStringLiteral("503")));
                EXPECT_TRUE(linhaDe(*pesquisa.Query, QStringLiteral("502")));
                // 501 is looked for last because the OK button takes the row where this search
                // leaves the cursor.
                ASSERT_TRUE(linhaDe(*pesquisa.Query, QStringLiteral("501")));
                testsupport::Clica(pesquisa, QStringLiteral("B_OK"));
            });
            editor->b_empenhoClick();
            // The description is filled in by the field's exit, so finding it shows that the
            // choice has run that handler.
            EXPECT_EQ(cab.FieldByName(QStringLiteral("DESCRICAO_EMPENHO")).AsString(),
                      QStringLiteral("MANUTENCAO DE MAQUINAS"));
            cab.Cancel();
        });
    }
    // An account that takes no cost object clears the header's.
    Unificado(true);
    // Account 7501 still has its link to object 61; the flag alone decides that it takes no cost
    // object.
    Sql(QStringLiteral(
        "UPDATE xelpa_fis.conta_contabil SET possui_centro_custo = 0 WHERE codigo_conta_contabil = 7501"));
    NoFinanceiro([&](QDialog&) {
        db::Query& cab = *lista->Q_Nota_Entrada;
        if (cab.State() == db::DataSetState::Browse)
            cab.Edit();
        // The object is filled in first, so that the clearing can be told from a field that was
        // empty all along.
        cab.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).SetAsInteger(61);
        // Called with the account's number, 501, not its key, 7501.
        editor->verifica_conta_contabil(501);
        EXPECT_TRUE(cab.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).IsNull());
        // The search for a cost object is closed too, so none can be chosen for such an account.
        EXPECT_FALSE(editor->b_objeto_custo->isEnabled());
        cab.Cancel();
    });
}

} // namespace
} // namespace itens
