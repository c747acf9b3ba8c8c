// Close and reopen of an invoice driven from the editor: the outcome of the divergences, the state
// at the tax authority, the recipient manifest, the linked return invoice, the finished stock
// counts, the approved payables, a failed save, and that a refused action writes nothing.
#include "test_Nota_Entrada_Detalhe_Conferencia.h"

#include "inbound_invoice/FechamentoNota.h"
#include "inbound_invoice/U_Consulta_Divergencia_Detalhe_Novo.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/PageControl.h"

#include <QDialog>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace xelpa;

namespace conferencia {
namespace {

// The shared start of the stock count refusal. The tests append "Fechar" or "Reabrir" and the rest
// of the sentence with the number of the count.
const QString kAtencaoInventario = QStringLiteral("Atenção! Não é possível ");
// Kept whole because the payables test expects the entire text, line break in the literal aside.
// The same sentence is spelled out again in the "titulos" case of
// ARefusedCloseOrReopenWritesNothing, so a change of wording touches both.
const QString kTitulosAprovados =
    QStringLiteral("Os títulos a pagar dessa nota já passaram por aprovação financeira! Por favor efetue o "
                   "cancelamento da aprovação para depois reabrir a nota!");

// Adds to the base fixture the one click that both closes and reopens. A test sets up rows, takes
// a picture with Foto where a refusal is expected, acts inside Altera, and then reads the row back
// from the database.
class FechamentoTest : public ConferenciaTest {
protected:
    // Clicks close (or reopen) and expects the pending-divergences dialog when `dialogo`.
    void Clica(bool dialogo = false) {
        // The driver has to be in place before the click, because it is the click that brings the
        // dialog up. The cast relies on the class name in the string matching the type in the
        // cast, so rename both together.
        if (dialogo)
            modals.Drive(QStringLiteral("F_Consulta_Divergencia_Detalhe_Novo"), [](QDialog& d) {
                static_cast<TF_Consulta_Divergencia_Detalhe_Novo&>(d).B_Sair->click();
            });
        // The same button closes an open invoice and reopens a closed one; the state of the
        // invoice decides which. Its caption, "&Fechar Nota" or "&Reabrir Nota", tells which
        // action comes next.
        editor->b_conferir_nota->click();
    }

    // Closes an open invoice and reopens it through the editor; the expected messages come from the
    // caller.
    void FechaEReabre(int nota) {
        // Close and reopen run in two separate Altera calls, so the reopen starts from what the
        // first one saved. The invoice must come in open; after both clicks it is open again.
        Altera(nota, [&] {
            Clica();
            Sai();
        });
        Altera(nota, [&] {
            Clica();
            Sai();
        });
    }

    // An NF-e with an access key checked at the tax authority when it is closed.
    void NotaEletronica(int nota, const QString& chave) {
        // Both settings are needed for the check at closing: the configuration switch, and an
        // invoice of species NFE that carries a key. Tests that call this also insert the
        // authority's answer for the key when the answer matters to them.
        Config(QStringLiteral("valida_situacao_ne_fechamento"), QStringLiteral("1"));
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET especie = 'NFE', chave_acesso_nfe = '%1' "
                           "WHERE sequencial_nota_entrada = %2")
                .arg(chave)
                .arg(nota));
    }
};

// The expected state comes from the pending rows ('P'): a pending 'O' gives 'D', a pending 'A'
// without a pending 'O' gives 'V', and with nothing pending the invoice reaches 'F'. Rows in 'R'
// do not hold the invoice back.
TEST_F(FechamentoTest, TheDivergencesStillPendingDecideTheState) {
    struct Caso {
        std::vector<std::pair<const char*, const char*>> divergencias; // tipo, situacao
        const char* situacao;
        const char* descricao;
        bool dialogo;
    };
    // The third case has a resolved 'O' beside a pending 'A' and stops at 'V', so a resolved 'O'
    // does not count. The fourth has both pending and stops at 'D', so 'O' outranks 'A'.
    const Caso casos[] = {
        {{}, "F", "FECHADA", false},
        {{{"O", "R"}, {"A", "R"}}, "F", "FECHADA", false},
        {{{"A", "P"}, {"O", "R"}}, "V", "ADVERTÊNCIAS", true},
        {{{"O", "P"}, {"A", "P"}}, "D", "DIVERGÊNCIAS", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacao);
        // A new invoice per case keeps the divergences of one case from deciding the state of the
        // next.
        const int nota = NovaNota(QStringLiteral("A"));
        for (const auto& [tipo, situacao] : c.divergencias)
            Divergencia(nota, tipo, situacao);
        Altera(nota, [&] {
            Clica(c.dialogo);
            // The write-off button follows the state: disabled once the invoice is 'F', enabled
            // while it stopped at 'V' or 'D'.
            EXPECT_EQ(editor->b_baixar->isEnabled(), QLatin1String(c.situacao) != QLatin1String("F"));
            EXPECT_EQ(lista->Q_Nota_Entrada->FieldByName(QStringLiteral("DESCRICAO_SITUACAO")).AsString(),
                      QString::fromUtf8(c.descricao));
            // Leaving asks for confirmation at 'D' but not at 'V'. The answer is queued before
            // Sai, because leaving is what raises the question.
            if (QLatin1String(c.situacao) == QLatin1String("D"))
                dialogs.Expect(
                    QStringLiteral("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?"),
                    ui::mrYes);
            Sai();
        });
        EXPECT_EQ(Coluna(nota, "situacao"), QLatin1String(c.situacao));
    }
}

TEST_F(FechamentoTest, ReopenPutsTheInvoiceBackToOpenAndClearsTheWriteOff) {
    const int nota = NovaNota(QStringLiteral("F"));
    // All four write-off columns are filled first, so that finding them empty after the reopen
    // proves they were cleared and were not just blank from the start.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET usuario_baixa_divergencia = 'FULANO', "
                       "data_baixa_divergencia = localtimestamp(0), justificativa_baixa_divergen = 'ok', "
                       "valor_ressarcimento = 12.34 WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    Altera(nota, [&] {
        EXPECT_EQ(editor->b_conferir_nota->text(), QStringLiteral("&Reabrir Nota"));
        Clica();
        EXPECT_EQ(editor->b_conferir_nota->text(), QStringLiteral("&Fechar Nota"));
        EXPECT_EQ(editor->Tipo_Operacao, QStringLiteral("D"));
        // Read from the list's dataset while the editor is still open: the description must
        // already follow the reopen, before the screen is left.
        EXPECT_EQ(lista->Q_Nota_Entrada->FieldByName(QStringLiteral("DESCRICAO_SITUACAO")).AsString(),
                  QStringLiteral("Aberta"));
        Sai();
    });
    // In SQL, joining text with a null gives null, so the nullable columns are turned into '-'
    // first. The amount has no coalesce on purpose to the result: it must come back as 0.00, and a
    // null there would make the whole string null and fail the comparison.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT situacao || '/' || "
                              "coalesce(usuario_baixa_divergencia, '-') || '/' || "
                              "coalesce(data_baixa_divergencia::text, '-') || '/' || "
                              "coalesce(justificativa_baixa_divergen, '-') || '/' || valor_ressarcimento "
                              "FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
                   .arg(nota)),
        QStringLiteral("A/-/-/-/0.00"));
}

// Each answer is stored for the invoice's key, and the text after its last bar is compared:
// "100|AUTORIZADA" lets the close go on, while "101|x|CANCELADA" refuses it and shows CANCELADA in
// the message.
TEST_F(FechamentoTest, TheStateAtTheTaxAuthorityMustBeAuthorised) {
    struct Caso {
        const char* resposta;
        const char* situacao; // empty: the close goes on
    };
    const Caso casos[] = {
        {"100|AUTORIZADA", nullptr},
        {"110|DENEGADA", "DENEGADA"},
        {"CANCELADA", ""},
        {"101|x|CANCELADA", "CANCELADA"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resposta);
        const int nota = NovaNota(QStringLiteral("A"));
        // Gives every case its own key: the prefix followed by the counter padded with zeros to 40
        // digits, 44 in all, the length of an NF-e access key. Case 1 ends in ...0001 and case 2
        // in ...0002, so each finds its own answer.
        const QString chave = QStringLiteral("4126%1").arg(++n, 40, 10, QLatin1Char('0'));
        NotaEletronica(nota, chave);
        Sql(QStringLiteral("INSERT INTO xelpa_fis_pkg_mde.retorno_situacao_chave VALUES ('%1', '%2')")
                .arg(chave, QLatin1String(c.resposta)));
        // Taken after the setup and before the editor opens, so any difference found later comes
        // from the close itself.
        const testsupport::RowPicture antes = Foto();
        Altera(nota, [&] {
            // The pointer is tested, not the text. Only nullptr stands for a close that goes on;
            // the "" of the answer "CANCELADA" still expects a refusal, whose message then ends in
            // "sefaz de: !".
            if (c.situacao)
                dialogs.Expect(
                    QStringLiteral("Nota de Entrada ") + Coluna(nota, "nota_entrada") +
                    QStringLiteral(", Chave de Acesso ") + chave +
                    QStringLiteral(" não pode ser fechada, pois encontra-se com a situação na sefaz de: ") +
                    QLatin1String(c.situacao) + QStringLiteral("!"));
            Clica();
            Sai();
        });
        // A refused close must leave the picture equal, which asks for more than the state still
        // being 'A'. An accepted one must have reached 'F'.
        if (c.situacao)
            EXPECT_TRUE(antes.Unchanged());
        else
            EXPECT_EQ(Coluna(nota, "situacao"), QStringLiteral("F"));
    }
}

// Runs the close without the editor, where there is no dialog to show a refusal, so the refusal
// has to reach the caller as an exception.
TEST_F(FechamentoTest, HeadlessRefusalAtTheTaxAuthorityRaisesItsText) {
    const int nota = NovaNota(QStringLiteral("A"));
    const QString chave = QStringLiteral("41260000000000000000000000000000000000000099");
    NotaEletronica(nota, chave);
    Sql(QStringLiteral("INSERT INTO xelpa_fis_pkg_mde.retorno_situacao_chave VALUES ('%1', '135|CANCELADA')")
            .arg(chave));
    // The service works on the list's header record, so the list must stand on this invoice before
    // the service is built.
    Posiciona(*lista, nota);
    // The importer's call: the service over the header record, without a screen.
    FonteFechamentoBanco fonte;
    PerguntaFechamentoSemTela pergunta;
    FechamentoNota servico(*lista->Q_Nota_Entrada, fonte, pergunta);
    // A try block is used rather than an exception assertion because the text is checked too.
    // ADD_FAILURE does not throw, so it marks the test as failed without landing in the handler
    // below.
    try {
        servico.Executa(ContextoFechamentoSemTela(*lista->Q_Nota_Entrada, nota, fonte));
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        // Just the end is compared, since the message begins with the invoice number and the key.
        // The stored answer "135|CANCELADA" must come out as CANCELADA.
        EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(QStringLiteral("situação na sefaz de: CANCELADA!")))
            << e.what();
    }
    EXPECT_EQ(Coluna(nota, "situacao"), QStringLiteral("A"));
}

// Counts the requests along three closes of one invoice: 0 after a refused close, 1 after the
// first that succeeds, and still 1 after a reopen and a second successful close.
TEST_F(FechamentoTest, TheConfirmationManifestIsRequestedOnceAfterASuccessfulClose) {
    const int nota = NovaNota(QStringLiteral("A"));
    const QString chave = QStringLiteral("41260000000000000000000000000000000000000042");
    NotaEletronica(nota, chave);
    // Kept as one query so that the same count is read after each step. It looks at event '1' of
    // this key, so other events would not disturb the number.
    const QString manifestos =
        QStringLiteral(
            "SELECT count(*) FROM xelpa_nfe.historico_manifesto WHERE chave_acesso = '%1' AND evento = '1'")
            .arg(chave);
    // A refused close requests nothing.
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.nota_entrada SET data_emissao = NULL WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    Altera(nota, [&] {
        dialogs.Expect(QStringLiteral("Data de Emissão deve ser preenchida! "));
        Clica();
        Sai();
    });
    EXPECT_EQ(Scalar(manifestos), QStringLiteral("0"));
    // Puts back an issue date, without which the next close would be refused for the same reason
    // as the one above.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET data_emissao = data_entrada WHERE "
                       "sequencial_nota_entrada = %1")
            .arg(nota));
    FechaEReabre(nota);
    EXPECT_EQ(Scalar(manifestos), QStringLiteral("1"));
    // The invoice was reopened by FechaEReabre, so this click closes it a second time. That is the
    // step that could ask for a second manifest.
    Altera(nota, [&] {
        Clica();
        Sai();
    });
    EXPECT_EQ(Coluna(nota, "situacao"), QStringLiteral("F"));
    EXPECT_EQ(Scalar(manifestos), QStringLiteral("1"));
}

// The manifest is requested after the close committed: when the request fails the clerk is told,
// and the screen shows the closed invoice (its reopen button, its header in edit).
TEST_F(FechamentoTest, AFailedManifestRequestLeavesTheScreenOfTheClosedInvoice) {
    const int nota = NovaNota(QStringLiteral("A"));
    NotaEletronica(nota, QStringLiteral("41260000000000000000000000000000000000000043"));
    // A trigger that raises on each insert makes the request itself fail while leaving the
    // invoice's own table alone, so the close can still be saved.
    Comandos(QStringLiteral(R"(
CREATE FUNCTION public.recusa_manifesto() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION 'Serviço de manifesto fora do ar';
END $$;
CREATE TRIGGER recusa_manifesto BEFORE INSERT ON xelpa_nfe.historico_manifesto FOR EACH ROW
  EXECUTE FUNCTION public.recusa_manifesto())"));
    Altera(nota, [&] {
        dialogs.ExpectContaining(QStringLiteral("Serviço de manifesto fora do ar"));
        Clica();
        EXPECT_EQ(editor->b_conferir_nota->text(), QStringLiteral("&Reabrir Nota"));
        EXPECT_FALSE(editor->b_baixar->isEnabled());
        // The header must be back in edit on a record that reads 'F'. Were the failure treated as
        // a failed close, the screen would offer to close an invoice that the database already
        // holds as closed.
        EXPECT_EQ(editor->MainTable->State(), db::DataSetState::Edit);
        EXPECT_EQ(editor->MainTable->FieldByName(QStringLiteral("SITUACAO")).AsString(), QStringLiteral("F"));
        Sai();
    });
    EXPECT_EQ(Coluna(nota, "situacao"), QStringLiteral("F"));
}

// Closing an imported invoice recomputes its items' unit costs, each item posted through its checks
// with the editor's report flag off (the category's own flag asks for reports); an item that its
// checks refuse leaves the invoice with warnings.
TEST_F(FechamentoTest, ClosingAnImportedInvoiceRecomputesItsItemsAndARefusedItemLeavesWarnings) {
    // The category asks for reports on purpose: the close has to post the items without that flag
    // taking effect. If it did, a report request would turn up in the "items pass" case, which
    // expects no dialog.
    const int categoria = NovaCategoria(
        8, QStringLiteral("solicitar_boletim_ocorrencia = 1, objeto_custo_item_nota_entrada = 0"));
    struct Caso {
        const char* nome;
        bool estoqueAtivo;
        const char* situacao;
    };
    // The two cases differ in the active flag of the stock rows alone, so the change from 'F' to
    // 'V' comes from the item check and not from other data.
    for (const Caso& c : {Caso{"items pass", true, "F"}, Caso{"warehouse switched off", false, "V"}}) {
        SCOPED_TRACE(c.nome);
        const int nota = NovaNota(QStringLiteral("A"));
        // DISTINCT matters here: two items with the same warehouse and material would otherwise
        // propose the same row twice, which PostgreSQL refuses in one ON CONFLICT DO UPDATE. The
        // update part sets the flag on stock rows that already exist.
        Comandos(
            QStringLiteral(
                "UPDATE xelpa_mat.nota_entrada SET importada = 1, sequencial_categoria_entrada = %2 "
                "WHERE sequencial_nota_entrada = %1;"
                "UPDATE xelpa_mat.item_entrada SET aplicacao_direta = 0 WHERE sequencial_nota_entrada = %1;"
                "INSERT INTO xelpa_mat.estoque (codigo_almoxarifado, codigo_material, ativo) "
                "SELECT DISTINCT codigo_almoxarifado, codigo_material, %3 FROM xelpa_mat.item_entrada "
                "WHERE sequencial_nota_entrada = %1 ON CONFLICT (codigo_almoxarifado, codigo_material) "
                "DO UPDATE SET ativo = %3")
                .arg(nota)
                .arg(categoria)
                .arg(c.estoqueAtivo ? 1 : 0));
        Altera(nota, [&] {
            const bool avisos = QByteArray(c.situacao) == "V";
            // The refused item brings two dialogs: a message about the warehouse, and the pending
            // divergences that Clica drives when given true. The fragment leaves out the first
            // letters, so it matches whatever their case.
            if (avisos)
                dialogs.ExpectContaining(QStringLiteral("moxarifado"));
            Clica(avisos);
            Sai();
        });
        EXPECT_EQ(Coluna(nota, "situacao"), QLatin1String(c.situacao));
    }
}

// A linked return invoice: cancelled, it lets the reopen go on and the invoice counts as typed.
TEST_F(FechamentoTest, ALinkedReturnInvoiceBlocksTheReopenUnlessCancelled) {
    for (const char* retorno : {"C", "A"}) {
        SCOPED_TRACE(retorno);
        const int nota = NovaNota(QStringLiteral("F"));
        // Marks the invoice as imported, so that the 0 expected after the reopen is a real change.
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.nota_entrada SET importada = 1 WHERE sequencial_nota_entrada = %1")
                .arg(nota));
        // The link runs from the entry invoice through the return and the outgoing invoice to the
        // fiscal note, whose state is what varies. The invoice's own number serves as the id in
        // all four tables, which keeps the two cases apart.
        Comandos(QStringLiteral(R"(
INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, situacao) VALUES (%1, '%2');
INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, id_nota_fiscal) VALUES (%1, %1);
INSERT INTO xelpa_mat.nota_devolucao (sequencial_nota_devolucao, sequencial_nota_saida) VALUES (%1, %1);
INSERT INTO xelpa_mat.entrada_nota_devolucao VALUES (%1, %1))")
                     .arg(nota)
                     .arg(QLatin1String(retorno)));
        const testsupport::RowPicture antes = Foto();
        Altera(nota, [&] {
            if (QLatin1String(retorno) != QLatin1String("C"))
                dialogs.Expect(
                    QStringLiteral("Atenção! Não é possivel reabrir a Nota, pois a mesma esta vinculada a "
                                   "uma Nota de Devolução. \nPor favor, verifique!"));
            Clica();
            Sai();
        });
        // With 'C' the reopen passes and also resets the imported flag to 0. With 'A' it is
        // refused, and the flag must stay at 1 along with everything else in the picture.
        if (QLatin1String(retorno) == QLatin1String("C")) {
            EXPECT_EQ(Coluna(nota, "situacao"), QStringLiteral("A"));
            EXPECT_EQ(Coluna(nota, "importada"), QStringLiteral("0"));
        } else {
            EXPECT_TRUE(antes.Unchanged());
        }
    }
}

// Varies which date of the count is compared and by how many days it lies from the entry date. In
// the last three cases the end of counting falls on 10:00 of its day, so a count with 0 days ends
// after the entry day began.
TEST_F(FechamentoTest, FinishedStockCountsBlockByTheirDates) {
    struct Caso {
        int dataBase; // UTILIZA_DATA_BASE_INVENTARIO
        const char* situacao;
        int diasBase; // the count's dates, in days after the entry date
        int diasFim;
        int diasCriacao;
        bool bloqueia;
    };
    // Equality separates the two directions: with a base date equal to the entry date, the close
    // goes on and the reopen is blocked. In the last case the count was created on the entry day
    // but ended the day before, so it does not block.
    const Caso casos[] = {
        // closing, base date: blocks when the entry comes before the day of the base date
        {1, "A", 1, 0, 0, true},
        {1, "A", 0, 0, 0, false},
        // reopening, base date: blocks up to and including the base date
        {1, "F", 0, 0, 0, true},
        {1, "F", -1, 0, 0, false},
        // closing, end of counting
        {0, "A", 0, 1, 0, true},
        {0, "A", 0, 0, 0, false},
        // reopening, end of counting, or a count created on the entry day that ended after it
        {0, "F", 0, 1, 5, true},
        {0, "F", 0, 0, 0, true},
        {0, "F", 0, -1, 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message()
                     << c.dataBase << c.situacao << c.diasBase << c.diasFim << c.diasCriacao);
        const int nota = NovaNota(QLatin1String(c.situacao));
        // Earlier counts are deleted first, or one from a previous case could block this one.
        // Products get ids from invoice * 10 + 1 upwards, for example 521 and 522 for invoice 52,
        // and are picked up again by the range 520 to 529. An invoice with more than nine items
        // would run into the range of the next one.
        Comandos(QStringLiteral(R"(
UPDATE xelpa_mat.categoria_nota_entrada SET atualiza_estoque_entrada = 'N'
 WHERE sequencial_categoria_entrada = (SELECT sequencial_categoria_entrada FROM xelpa_mat.nota_entrada
                                        WHERE sequencial_nota_entrada = %1);
DELETE FROM xelpa_pcp.parametros;
DELETE FROM xelpa_pcp.inventario;
DELETE FROM xelpa_pcp.inventario_produto;
INSERT INTO xelpa_pcp.parametros SELECT codigo_empresa, %2 FROM xelpa_fis.empresa;
INSERT INTO xelpa_mat.almoxarifado SELECT %1, 'Almoxarifado %1', codigo_empresa FROM xelpa_mat.nota_entrada
 WHERE sequencial_nota_entrada = %1;
INSERT INTO xelpa_pcp.inventario (id_inventario, situacao, data_base_estoque, data_fim_contagem, data_criacao,
                                  codigo_almoxarifado)
SELECT %1, 2, data_entrada + %3, data_entrada + %4 + interval '10 hours', data_entrada + %5, %1
  FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1;
INSERT INTO xelpa_ven.produto (sequencial_produto, codigo_material)
SELECT %1 * 10 + row_number() OVER (), codigo_material FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1;
INSERT INTO xelpa_pcp.inventario_produto SELECT %1, sequencial_produto FROM xelpa_ven.produto
 WHERE sequencial_produto BETWEEN %1 * 10 AND %1 * 10 + 9)")
                     .arg(nota)
                     .arg(c.dataBase)
                     .arg(c.diasBase)
                     .arg(c.diasFim)
                     .arg(c.diasCriacao));
        const bool fechar = QLatin1String(c.situacao) == QLatin1String("A");
        const testsupport::RowPicture antes = Foto();
        Altera(nota, [&] {
            // The number is filled in on the last literal before the pieces are joined, because
            // the call binds tighter than the plus. It is the invoice's number, which the setup
            // also used as the id of the count.
            if (c.bloqueia)
                dialogs.Expect(
                    kAtencaoInventario + (fechar ? QStringLiteral("Fechar") : QStringLiteral("Reabrir")) +
                    QStringLiteral(" a Nota pois existe o Inventário %1 finalizado com data posterior a "
                                   "data de Entrada da Nota.")
                        .arg(nota));
            Clica();
            Sai();
        });
        if (c.bloqueia)
            EXPECT_TRUE(antes.Unchanged());
        else
            EXPECT_EQ(Coluna(nota, "situacao"), fechar ? QStringLiteral("F") : QStringLiteral("A"));
    }
}

// A payable in 'P' does not block in these cases. For 'A', with the creator switch off the refusal
// comes when the kind needs no approval; with it on, when the kind needs approval and the user
// holds no level. The switch for approval at closing lifts the block.
TEST_F(FechamentoTest, ApprovedPayablesBlockTheReopenByTheApprovalRules) {
    struct Caso {
        int aprovaFechamento;
        int criador;
        int necessita;
        const char* aprovacao; // the payable's SITUACAO_APROVACAO
        bool alcada;           // the session user holds an approval level of the payable's kind
        bool recusa;
    };
    // Rows 6 and 7 differ just in the approval level of the user, which turns the refusal into a
    // reopen. Rows 1 and 4 do the same for the kind that needs approval.
    const Caso casos[] = {
        {0, 0, 0, "A", false, true},  {0, 0, 0, "V", false, true},  {0, 0, 0, "P", false, false},
        {0, 0, 1, "A", false, false}, {1, 0, 0, "A", false, false}, {0, 1, 1, "A", false, true},
        {0, 1, 1, "A", true, false},  {0, 1, 0, "A", false, false}, {0, 1, 1, "P", false, false},
    };
    Config(QStringLiteral("aprovacao_pagamento"), QStringLiteral("1"));
    // These rows are shared by all the cases. The employee is tied to the database login through
    // session_user, so the user under test is whoever the tests connect as.
    Comandos(QStringLiteral(
        "INSERT INTO xelpa_ger.tipo_alcada (id_tipo_alcada) VALUES (77);"
        "INSERT INTO xelpa_ger.alcada (id_alcada, id_tipo_alcada) VALUES (77, 77);"
        "INSERT INTO xelpa_rh.funcionario (codigo_funcionario, username) VALUES (77, upper(session_user))"));
    int n = 0;
    for (const Caso& c : casos) {
        // The trace shows the position of the case, counted from 1, since the rows have no name.
        SCOPED_TRACE(++n);
        const int nota = NovaNota(QStringLiteral("F"));
        // The parameters, the kind 77 and the hierarchy are set again in each round, so a level
        // granted in one case does not carry over to the next.
        Comandos(QStringLiteral(R"(
UPDATE xelpa_fin.parametros SET aprova_titulo_fechamento_nota = %1, permite_aprovacao_criador = %2;
DELETE FROM xelpa_fin.especie_titulo WHERE sequencial_especie_titulo = 77;
INSERT INTO xelpa_fin.especie_titulo (sequencial_especie_titulo, codigo_especie, necessita_aprovacao, id_tipo_alcada)
VALUES (77, 'DM', %3, 77);
DELETE FROM xelpa_ger.alcada_hierarquia;
)")
                     .arg(c.aprovaFechamento)
                     .arg(c.criador)
                     .arg(c.necessita));
        if (c.alcada)
            Sql(QStringLiteral("INSERT INTO xelpa_ger.alcada_hierarquia VALUES (77, 'A', 77)"));
        const int titulo = Titulo(nota, QStringLiteral("M"));
        // Ties the payable to kind 77, whose rules were just written. Without this the need for
        // approval and the level set above would not apply to it.
        Sql(QStringLiteral(
                "UPDATE xelpa_fin.titulo_pagar SET sequencial_especie_titulo = 77, situacao_aprovacao = '%1' "
                "WHERE sequencial_titulo_pagar = %2")
                .arg(QLatin1String(c.aprovacao))
                .arg(titulo));
        const testsupport::RowPicture antes = Foto();
        Altera(nota, [&] {
            if (c.recusa)
                dialogs.Expect(kTitulosAprovados);
            Clica();
            Sai();
        });
        if (c.recusa)
            EXPECT_TRUE(antes.Unchanged());
        else
            EXPECT_EQ(Coluna(nota, "situacao"), QStringLiteral("A"));
    }
}

// The reopen refused by its last check keeps the observations, return lots and receptions it
// would have reopened; the close refused by a check keeps the return lots unfinished.
TEST_F(FechamentoTest, ARefusedCloseOrReopenWritesNothing) {
    struct Caso {
        const char* nome;
        const char* situacao;
        const char* preparo; // %1: the invoice
        const char* mensagem;
    };
    const Caso casos[] = {
        {"api", "A",
         "UPDATE xelpa_mat.nota_entrada SET importacao_tramonel_api = 1 WHERE sequencial_nota_entrada = %1",
         "Esse Documento foi importado pela API Contábil e não pode ser Reaberto! Para manutenção utilizar o "
         "cadastro de Manutenção Nota Entrada! "},
        {"automatica", "F",
         "UPDATE xelpa_mat.nota_entrada SET origem = 'A' WHERE sequencial_nota_entrada = %1",
         "Essa Nota de Entrada foi gerada automaticamente pelo sistema e não poderá ser reaberta. Por favor "
         "Verifique."},
        {"apuracao", "F",
         "INSERT INTO xelpa_fis.apuracao_icms SELECT codigo_empresa, data_entrada - 1, data_entrada + 1, "
         "localtimestamp(0) FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1",
         "Não é possível reabrir a nota porque a Apuração ICMS/IPI deste período já está fechada. Por favor, "
         "reabra "
         "a apuração para prosseguir com a reabertura da Nota!"},
        {"titulos", "F",
         "UPDATE xelpa.config_xelpa SET aprovacao_pagamento = 1; UPDATE xelpa_fin.parametros SET "
         "aprova_titulo_fechamento_nota = 0, permite_aprovacao_criador = 0; UPDATE xelpa_fin.titulo_pagar "
         "SET "
         "situacao_aprovacao = 'A' WHERE sequencial_nota_entrada = %1",
         "Os títulos a pagar dessa nota já passaram por aprovação financeira! Por favor efetue o "
         "cancelamento da "
         "aprovação para depois reabrir a nota!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int nota = NovaNota(QLatin1String(c.situacao));
        // What the actions write: an observation on a payable, a finished return lot, a closed reception.
        Titulo(nota, QStringLiteral("M"));
        Comandos(QStringLiteral(R"(
UPDATE xelpa_fin.titulo_pagar SET observacao = 'observação' WHERE sequencial_nota_entrada = %1;
INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, sequencial_pedido) VALUES (%1, %1);
INSERT INTO xelpa_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, sequencial_pedido, sequencial_nota_entrada)
VALUES (%1, %1, %1);
INSERT INTO xelpa_ven.lote_devolucao VALUES (%1, %1, timestamp '2026-01-02 10:00', 'FULANO');
INSERT INTO xelpa_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada, serie,
                                        data_fim_processo, usuario_fim_processo)
SELECT %1, codigo_empresa, nota_entrada, serie, timestamp '2026-01-02 10:00', 'FULANO'
  FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1)")
                     .arg(nota));
        // Runs after the shared rows because "titulos" approves the payable that Titulo has just
        // created; earlier, the update would find no such row.
        Comandos(QString::fromUtf8(c.preparo).arg(nota));
        const testsupport::RowPicture antes = Foto();
        Altera(nota, [&] {
            dialogs.Expect(QString::fromUtf8(c.mensagem));
            Clica();
            Sai();
        });
        EXPECT_TRUE(antes.Unchanged());
        // Undoes settings that reach beyond one invoice. A closed tax period left behind could
        // refuse the next case with the wrong message. It comes after the picture is compared,
        // since these updates are changes too.
        Comandos(QStringLiteral(
            "UPDATE xelpa.config_xelpa SET aprovacao_pagamento = NULL; DELETE FROM xelpa_fis.apuracao_icms"));
    }
}

TEST_F(FechamentoTest, AFailedSaveRestoresTheStateAndUndoesTheCheck) {
    const int nota = NovaNota(QStringLiteral("A"));
    // A physical reception that weighs more than the invoice: the check records a warning.
    Comandos(QStringLiteral(R"(
INSERT INTO xelpa_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada, serie)
SELECT %1, codigo_empresa, nota_entrada, serie FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1;
INSERT INTO xelpa_ven.item_recepcao_material (id_recepcao_produto, codigo_material, quantidade, peso)
SELECT %1, min(codigo_material), 1, 5 FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1)")
                 .arg(nota));
    // The condition refuses any state other than 'A', so it also catches the 'V' this close would
    // save. The error therefore arises at the save, after the check has found the weight
    // difference.
    RecusaNoServidor("recusa_fechada", nota, "NEW.situacao <> 'A'", "fechamento recusado pelo servidor");
    const testsupport::RowPicture antes = Foto();
    Altera(nota, [&] {
        dialogs.ExpectContaining(QStringLiteral("fechamento recusado pelo servidor"));
        // No divergence dialog is expected, although the check finds a warning: the save fails
        // before the screen gets that far. The same close further down, without the trigger, does
        // open it.
        Clica();
        EXPECT_EQ(lista->Q_Nota_Entrada->FieldByName(QStringLiteral("SITUACAO")).AsString(),
                  QStringLiteral("A"));
        EXPECT_EQ(editor->EnviaWebHooks, QStringLiteral("N"));
        Sai();
    });
    EXPECT_TRUE(antes.Unchanged());
    Sql(QStringLiteral("DROP TRIGGER recusa_fechada ON xelpa_mat.nota_entrada"));
    // Without the refusal the same close records the warning and stops at 'V'.
    Altera(nota, [&] {
        Clica(true);
        Sai();
    });
    EXPECT_EQ(Coluna(nota, "situacao"), QStringLiteral("V"));
    // Reads as type 'A', state 'P', kind 'RF', and then the value 5.00, which is the weight given
    // to the received item above.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT tipo || situacao || tipo_divergencia || '/' || valor_b FROM "
                                    "xelpa_mat.nota_entrada_divergencia WHERE sequencial_nota_entrada = %1")
                         .arg(nota)),
              QStringLiteral("APRF/5.00"));
}

TEST_F(FechamentoTest, ASaveRefusedByItsCloseKeepsWhatTheUserTypedAndAsksOnLeaving) {
    // An invoice with a warning; the clerk types an observation and saves; the close that the save
    // runs is refused by a finished stock count.
    const int nota = NovaNota(QStringLiteral("V"));
    Divergencia(nota, "A", "P");
    // The parameter 0 selects the end of counting, placed here one day after the entry date, which
    // is the combination that blocks a close in FinishedStockCountsBlockByTheirDates.
    Comandos(QStringLiteral(R"(
UPDATE xelpa_mat.categoria_nota_entrada SET atualiza_estoque_entrada = 'N'
 WHERE sequencial_categoria_entrada = (SELECT sequencial_categoria_entrada FROM xelpa_mat.nota_entrada
                                        WHERE sequencial_nota_entrada = %1);
DELETE FROM xelpa_pcp.parametros;
INSERT INTO xelpa_pcp.parametros SELECT codigo_empresa, 0 FROM xelpa_fis.empresa;
INSERT INTO xelpa_mat.almoxarifado SELECT %1, 'Almoxarifado %1', codigo_empresa FROM xelpa_mat.nota_entrada
 WHERE sequencial_nota_entrada = %1;
INSERT INTO xelpa_pcp.inventario (id_inventario, situacao, data_base_estoque, data_fim_contagem, data_criacao,
                                  codigo_almoxarifado)
SELECT %1, 2, data_entrada, data_entrada + 1, data_entrada, %1 FROM xelpa_mat.nota_entrada
 WHERE sequencial_nota_entrada = %1;
INSERT INTO xelpa_ven.produto (sequencial_produto, codigo_material)
SELECT %1 * 10 + row_number() OVER (), codigo_material FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1;
INSERT INTO xelpa_pcp.inventario_produto SELECT %1, sequencial_produto FROM xelpa_ven.produto
 WHERE sequencial_produto BETWEEN %1 * 10 AND %1 * 10 + 9)")
                 .arg(nota));
    const QString observacaoAntes = Coluna(nota, "coalesce(observacoes, '-')");
    const testsupport::RowPicture antes = Foto();
    // The editor works on the list's dataset, so typing into this field stands for the clerk
    // typing on the screen, and the checks below read the same record.
    db::DataSet& cabecalho = *lista->Q_Nota_Entrada;
    Altera(nota, [&] {
        cabecalho.FieldByName(QStringLiteral("OBSERVACOES")).SetAsString(QStringLiteral("conferir o peso"));
        dialogs.Expect(kAtencaoInventario +
                       QStringLiteral("Fechar a Nota pois existe o Inventário %1 finalizado com data "
                                      "posterior a data de Entrada da Nota.")
                           .arg(nota));
        // Uses the save button and not the close button: saving an invoice in 'V' runs the close
        // again, and its refusal must stop the save as a whole.
        editor->B_Grava->click();
        // Still on the invoice, in edit, with the observation typed and the state it had.
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(cabecalho.State(), db::DataSetState::Edit);
        EXPECT_EQ(cabecalho.FieldByName(QStringLiteral("OBSERVACOES")).AsString(),
                  QStringLiteral("conferir o peso"));
        EXPECT_EQ(cabecalho.FieldByName(QStringLiteral("SITUACAO")).AsString(), QStringLiteral("V"));
        // Leaving asks, and No leaves the invoice as it was.
        dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
        editor->B_Sair->click();
    });
    // The typed observation must not have reached the database, neither by the refused save nor on
    // leaving with No.
    EXPECT_TRUE(antes.Unchanged());
    EXPECT_EQ(Coluna(nota, "coalesce(observacoes, '-')"), observacaoAntes);
}

TEST_F(FechamentoTest, AReopenRefusedByAQuestionLeavesTheClosedInvoiceAsItWas) {
    const int nota = NovaNota(QStringLiteral("F"));
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET usuario_baixa_divergencia = 'FULANO', "
                       "data_baixa_divergencia = localtimestamp(0), justificativa_baixa_divergen = 'ok' "
                       "WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    // Another invoice that differs only in the case of the species: the header's save asks.
    const int parecida = NovaNota(QStringLiteral("A"));
    // Copies the number of the first invoice (n) to the second (p) and lowers the case of the
    // species, so the two look alike without being exactly equal.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada p SET nota_entrada = n.nota_entrada, especie = "
                       "lower(n.especie) FROM xelpa_mat.nota_entrada n WHERE n.sequencial_nota_entrada = %1 "
                       "AND p.sequencial_nota_entrada = %2")
            .arg(nota)
            .arg(parecida));
    const testsupport::RowPicture antes = Foto();
    db::DataSet& cabecalho = *lista->Q_Nota_Entrada;
    Altera(nota, [&] {
        // The question comes from the header's save, when the reopen is already under way.
        // Answering No must therefore take back field changes, and not merely stop before them.
        dialogs.ExpectContaining(QStringLiteral("Deseja realmente gravar essa Nota Fiscal?"), ui::mrNo);
        Clica();
        // The screen's record is the closed invoice, unchanged, and no webhook is due.
        EXPECT_EQ(cabecalho.FieldByName(QStringLiteral("SITUACAO")).AsString(), QStringLiteral("F"));
        EXPECT_EQ(cabecalho.FieldByName(QStringLiteral("USUARIO_BAIXA_DIVERGENCIA")).AsString(),
                  QStringLiteral("FULANO"));
        EXPECT_EQ(cabecalho.FieldByName(QStringLiteral("JUSTIFICATIVA_BAIXA_DIVERGEN")).AsString(),
                  QStringLiteral("ok"));
        // A record left modified, or with updates pending, would still carry part of the reopen
        // and could be saved by a later action. Both must be clear, on top of the values being
        // right.
        EXPECT_FALSE(cabecalho.Modified());
        EXPECT_FALSE(cabecalho.UpdatesPending());
        EXPECT_EQ(editor->EnviaWebHooks, QStringLiteral("N"));
        EXPECT_EQ(editor->b_conferir_nota->text(), QStringLiteral("&Reabrir Nota"));
        Sai();
    });
    EXPECT_TRUE(antes.Unchanged());
}

// Runs close, reopen and close again in a single editor session, so each click depends on the
// screen having been refreshed by the one before. The other path, one action for each opening, is
// that of FechaEReabre.
TEST_F(FechamentoTest, AnInvoiceGoesFromOpenThroughTaxesToClosedAndBack) {
    const int nota = NovaNota(QStringLiteral("A"));
    Altera(nota, [&] {
        // The items and taxes pages are visited before the close, so it runs with those pages
        // already shown, as it would for a clerk who looked through the invoice.
        editor->PageControl1->SetActivePage(editor->TabSheetItens);
        EXPECT_GT(editor->Q_Item_Entrada->RecordCount(), 0);
        editor->PageControl1->SetActivePage(editor->TabSheetImpostos);
        Clica();
        EXPECT_EQ(editor->b_conferir_nota->text(), QStringLiteral("&Reabrir Nota"));
        EXPECT_TRUE(editor->btnProtocolo->isEnabled());
        Clica();
        EXPECT_EQ(editor->b_conferir_nota->text(), QStringLiteral("&Fechar Nota"));
        // The third click: after open, closed and open again, this one leaves the invoice at 'F',
        // which is the state checked in the database.
        Clica();
        Sai();
    });
    EXPECT_EQ(Coluna(nota, "situacao"), QStringLiteral("F"));
}

// Without a bar the variable keeps what it held, and with a bar at the very end it becomes empty.
// This is how the answer "CANCELADA" without a bar leads to a refusal with an empty state in the
// tax authority test.
TEST(ExtraiSituacaoChave, KeepsWhatFollowsTheLastBar) {
    const std::pair<const char*, const char*> casos[] = {{"100|AUTORIZADA", "AUTORIZADA"},
                                                         {"1|2|DENEGADA", "DENEGADA"},
                                                         {"sem barra", "anterior"},
                                                         {"301|", ""}};
    for (const auto& [resposta, esperado] : casos) {
        // Starts from a recognisable value, so that "left untouched" and "set to empty" give
        // different results.
        QString situacao = QStringLiteral("anterior");
        TF_Nota_Entrada_Detalhe_Novo::extraiSituacaoChave(QLatin1String(resposta), situacao);
        EXPECT_EQ(situacao, QLatin1String(esperado)) << resposta;
    }
}

} // namespace
} // namespace conferencia
