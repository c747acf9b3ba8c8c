// The cancellation dialog in the invoicing context: the layouts, the transfer of the invoice's
// boxes through the transfer screen, and its undo when the dialog is left.

#include "edocs_expedidos/ExpedidosFixture.h"

#include "edocs/eDoc/U_ExportacaoProdutosExpedidos.h"
#include "edocs/eDoc/U_eDocCancelamento.h"
#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal5.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace expedidostest {

namespace {

// The console's selection: one document per entry, {number, order, reader-shipped, invoice}.
struct Documento {
    const char* numero;
    int pedido;
    int leitor;
    // Entries written with three values leave this at 0, and preencheSelecao still writes that 0
    // into SEQUENCIAL_NOTA. Only the test that searches receptions gives a real invoice number
    // here.
    int nota = 0;
};

// Fills the in-memory dataset that stands for the console's selection. ID_RECEPCAO_PRODUTO and
// SEQUENCIAL_PEDIDO_DESTINO are declared but given no value, so each document starts without a
// reception and without a destination order, and whatever a test later reads there was put in by
// the dialog.
void preencheSelecao(db::MemDataSet& s, std::initializer_list<Documento> docs) {
    s.setObjectName(QStringLiteral("Q_NFeSelecionada"));
    s.AddField(QStringLiteral("NUMERO_DOCUMENTO"), db::FieldType::String, 20);
    for (const char* campo :
         {"CODIGO_EMPRESA", "SEQUENCIAL_NOTA", "SEQUENCIAL_PEDIDO", "QTD_ITENS_LEITOR", "ID_RECEPCAO_PRODUTO",
          "SEQUENCIAL_PEDIDO_DESTINO", "FINALIZADA_TRANFERENCIA_PEDIDO"})
        s.AddField(QString::fromLatin1(campo), db::FieldType::Integer);
    s.Open();
    for (const Documento& d : docs) {
        s.Append();
        s.FieldByName(QStringLiteral("NUMERO_DOCUMENTO")).SetAsString(QString::fromLatin1(d.numero));
        s.FieldByName(QStringLiteral("CODIGO_EMPRESA")).SetAsInteger(1);
        s.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsInteger(d.pedido);
        s.FieldByName(QStringLiteral("QTD_ITENS_LEITOR")).SetAsInteger(d.leitor);
        s.FieldByName(QStringLiteral("SEQUENCIAL_NOTA")).SetAsInteger(d.nota);
        s.FieldByName(QStringLiteral("FINALIZADA_TRANFERENCIA_PEDIDO")).SetAsInteger(0);
        s.Post();
    }
    // Appending leaves the cursor on the last document, so it is put back on the first before the
    // dialog receives the dataset.
    s.First();
}

// The first column of the search's list, in its order.
QStringList primeiraColuna(db::Query& q) {
    // Walks the whole query, so it ends at Eof. A caller that needs a current row afterwards has
    // to position the query again.
    QStringList valores;
    for (q.First(); !q.Eof(); q.Next())
        valores << q.Fields(0).AsString();
    return valores;
}

// The search dialog lists, then chooses the row whose first column holds `escolha`.
ui::ScriptedModals::Driver escolheNaPesquisa(QStringList& lista, int escolha) {
    // The returned driver runs later, when the search opens. It keeps `lista` by reference, so the
    // caller's list must still exist then, while `escolha` is copied.
    return [&lista, escolha](QDialog& d) {
        db::Query& q = *static_cast<xelpa::TF_PesquisaGlobal5&>(d).Query;
        lista = primeiraColuna(q);
        // The walk in primeiraColuna left the query at its end, so the wanted row is located again
        // before OK. If it is not in the list, the assertion leaves the driver without clicking
        // OK.
        ASSERT_TRUE(q.Locate(q.Fields(0).FieldName(), escolha));
        testsupport::Clica(d, QStringLiteral("B_OK"));
    };
}

// The editor open on a grid cell (the number field inside it).
QLineEdit* editorDaCelula(QTableWidget& g, int linha, int coluna) {
    // The cell is made current and put into edit mode, then the line edits under the viewport are
    // searched. The visibility check passes over editors that exist but are not showing. The
    // result is null when no editor opened, which is why callers assert on it before typing.
    g.setCurrentCell(linha, coluna);
    g.editItem(g.item(linha, coluna));
    for (QLineEdit* e : g.viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// Column positions in the dialog's document grid: the document number, the destination order, and
// the cell that holds the row's transfer button as a widget. They must follow the grid's own
// column order.
constexpr int kColunaDocumento = 0;
constexpr int kColunaDestino = 2;
constexpr int kColunaBotao = 4;

} // namespace

class CancelamentoFaturamentoTest : public ExpedidosTest {
protected:
    void SetUp() override {
        ExpedidosTest::SetUp();
        // A skip raised in the base SetUp ends only that function, so this one has to check for it
        // before it runs any SQL.
        if (IsSkipped())
            return;
        // Order 20 is approved on a load manifest not yet shipped.
        Sql(QStringLiteral("INSERT INTO xelpa_ven.romaneio (sequencial_romaneio, expedido) VALUES (1, 0)"));
        // There is no WHERE, so each order already in the table goes to company 1 and manifest 1,
        // not just order 20. Order 30 shows up in the destination search for the same reason.
        Sql(QStringLiteral("UPDATE xelpa_ven.pedido SET codigo_empresa = 1, sequencial_romaneio = 1"));
        // Receptions are not required by default. The tests that need the rule set
        // exige_recepcao_cancelamento to 1 before they open the dialog.
        Sql(QStringLiteral("INSERT INTO xelpa_ven.parametros (codigo_empresa, exige_recepcao_cancelamento, "
                           "realiza_recepcao_auto) VALUES (1, 0, 0)"));
    }

    // The dialog over the selection, in the invoicing context, with its answers counted.
    void Prepara(edocs::TF_eDocCancelamento& f, db::MemDataSet& selecao) {
        // The dialog gets a pointer to the dataset, so the dataset must outlive it. The tests
        // declare `selecao` before the dialog, which makes it the later of the two to be
        // destroyed.
        f.selecao = &selecao;
        f.notaFaturamento = true;
        f.dadosCancelamento = [this](const edocs::DadosCancelamento& d) {
            // The callback writes into the fixture, so the answer can still be read after the
            // dialog has closed. Each call overwrites `resposta`; the counter is what shows that
            // there was exactly one.
            ++respostas;
            resposta = d;
        };
    }
    // Novo Faturamento to order 20 and the transfer button; the screen moves the boxes itself.
    void TransfereParaVinte(edocs::TF_eDocCancelamento& f, bool fechaTela = true) {
        // Setting the text from code does not move the focus, so the field's exit check is run
        // explicitly. The transfer screen and the final message are both scripted before the
        // button is clicked, because the click runs the screen modally. With `fechaTela` false,
        // the caller must have scripted that screen beforehand.
        f.rdbNovoFaturamento->click();
        f.edtPedidoDestino->setText(QStringLiteral("20"));
        xelpa::ExecutaOnExitDe(f.edtPedidoDestino);
        if (fechaTela)
            modals.Drive(QStringLiteral("F_ExportacaoProdutosExpedidos"),
                         [](QDialog& tela) { tela.close(); });
        dialogs.Expect(QStringLiteral("Transferência Concluída"));
        f.btnTranferenciaExpedicao->click();
    }

    // Counts the calls to dadosCancelamento. Leaving with SpeedButton3 counts as well as
    // confirming, so tests read cancelamento_nota to tell the two apart.
    int respostas = 0;
    edocs::DadosCancelamento resposta;
};

// Two documents are selected but just one has reader-shipped items, and that count is what picks
// the layout. With 1001 alone counting, the single destination panel shows and the grid stays
// hidden.
TEST_F(CancelamentoFaturamentoTest, OneReaderShippedInvoiceGivesTheSingleLayoutAndSairMovesTheBoxesBack) {
    db::MemDataSet selecao;
    preencheSelecao(selecao, {{"1001", 11, 1}, {"1002", 10, 0}});
    edocs::TF_eDocCancelamento f;
    Prepara(f, selecao);
    // The steps are registered before ShowModal, which returns only once the dialog has closed.
    // Anything that concerns the dialog while it is open therefore has to be checked inside this
    // lambda.
    modals.Drive(QStringLiteral("F_eDocCancelamento"), [&](QDialog&) {
        EXPECT_TRUE(f.pnlMotivoCancelamento->isVisible());
        EXPECT_TRUE(f.pnlPedidoDestino->isVisible());
        EXPECT_FALSE(f.pnlDocumentosItensLeitor->isVisible());
        EXPECT_FALSE(f.vVariosDocumentosComLeitor);
        TransfereParaVinte(f);
        EXPECT_TRUE(f.ckbRealizaTransferencia->isChecked());
        EXPECT_EQ(Onde(5011), QStringLiteral("L201"));
        // Both boxes, 5011 and 5012, are recorded after the transfer. The count returns to 0 once
        // leaving the dialog has undone it.
        EXPECT_EQ(ControleEtiqueta(), 2);
        f.SpeedButton3->click();
    });
    ui::ShowModal(&f);
    // Leaving without confirming still answers once, with cancelamento_nota false. By then box
    // 5011 has gone from L201 back to L111.
    EXPECT_EQ(respostas, 1);
    EXPECT_FALSE(resposta.cancelamento_nota);
    EXPECT_EQ(Onde(5011), QStringLiteral("L111"));
    EXPECT_EQ(Onde(5012), QStringLiteral("L111"));
    EXPECT_EQ(ControleEtiqueta(), 0);
}

TEST_F(CancelamentoFaturamentoTest, AConfirmedTransferStaysAndHandsTheOrderBack) {
    db::MemDataSet selecao;
    preencheSelecao(selecao, {{"1001", 11, 1}});
    edocs::TF_eDocCancelamento f;
    Prepara(f, selecao);
    modals.Drive(QStringLiteral("F_eDocCancelamento"), [&](QDialog&) {
        f.rdbNovoFaturamento->click();
        // The justification is filled in before the first attempt, so the refusal expected below
        // is the one about boxes not yet transferred.
        f.MemoJustificativaCancelamento->setPlainText(QStringLiteral("Pedido faturado de novo"));
        // No transfer yet: refused.
        f.edtPedidoDestino->setText(QStringLiteral("20"));
        xelpa::ExecutaOnExitDe(f.edtPedidoDestino);
        dialogs.Expect(
            QStringLiteral("ATENÇÃO!\rNão é possível prosseguir com o Cancelamento porque restaram itens da "
                           "expedição pra serem transferidos para o Pedido de Destino! Por favor, clique "
                           "novamente em \"Transferência Expedição."));
        // The refused confirmation gives no answer and leaves the dialog open, so the same run can
        // make the transfer and confirm again.
        f.B_Sair->click();
        EXPECT_EQ(respostas, 0);
        TransfereParaVinte(f);
        f.B_Sair->click();
    });
    ui::ShowModal(&f);
    EXPECT_EQ(respostas, 1);
    EXPECT_TRUE(resposta.cancelamento_nota);
    // "N" is the reason that goes with rdbNovoFaturamento. The destination order travels in the
    // same answer, and the box stays at L201 because a confirmed exit does not undo the transfer.
    EXPECT_EQ(resposta.motivo, QStringLiteral("N"));
    EXPECT_EQ(resposta.sequencial_pedido_destino, 20);
    EXPECT_EQ(Onde(5011), QStringLiteral("L201"));
}

TEST_F(CancelamentoFaturamentoTest, TheSameOrderAsOriginAndDestinationIsRefused) {
    db::MemDataSet selecao;
    preencheSelecao(selecao, {{"1001", 11, 1}});
    edocs::TF_eDocCancelamento f;
    Prepara(f, selecao);
    modals.Drive(QStringLiteral("F_eDocCancelamento"), [&](QDialog&) {
        f.rdbNovoFaturamento->click();
        // Order 11 is also the order of the selected document 1001, so origin and destination
        // coincide.
        f.edtPedidoDestino->setText(QStringLiteral("11"));
        dialogs.Expect(
            QStringLiteral("O Pedido de Destino informado não pode ser o mesmo que o Pedido Origem! "));
        xelpa::ExecutaOnExitDe(f.edtPedidoDestino);
        // The refused number is not remembered as the accepted destination. After a valid choice
        // this field holds the order, as with 20 in the search test.
        EXPECT_EQ(f.oldPedido.valor(), 0);
        // No transfer was started: leaving moves nothing and asks nothing.
        f.SpeedButton3->click();
    });
    ui::ShowModal(&f);
}

TEST_F(CancelamentoFaturamentoTest, ARefusedUndoKeepsTheDialogOpenWithNothingChanged) {
    // A similar product: the screen works by hand.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_ven.grupo_produto (sequencial_produto, produto_substituido) VALUES (2, 1)"));
    db::MemDataSet selecao;
    preencheSelecao(selecao, {{"1001", 11, 1}});
    edocs::TF_eDocCancelamento f;
    Prepara(f, selecao);
    modals.Drive(QStringLiteral("F_eDocCancelamento"), [&](QDialog&) {
        dialogs.Expect(
            QStringLiteral("O Pedido de Destino informado possui itens de Composição ou Similares e será "
                           "obrigado a fazer a transferência de produtos Expedidos manualmente! "));
        f.rdbNovoFaturamento->click();
        f.edtPedidoDestino->setText(QStringLiteral("20"));
        // With similar products the exit check shows its message and then throws. The number stays
        // in the field, and the transfer button can still be used for the manual transfer that
        // follows.
        EXPECT_ANY_THROW(xelpa::ExecutaOnExitDe(f.edtPedidoDestino));
        // The boxes moved by hand on the screen.
        modals.Drive(QStringLiteral("F_ExportacaoProdutosExpedidos"), [](QDialog& d) {
            auto& tela = static_cast<edocs::TF_ExportacaoProdutosExpedidos&>(d);
            EXPECT_TRUE(tela.vSimilarComposicao);
            // Source and destination item are each typed and then put through their own exit check
            // before the move-all button is clicked. Closing the screen afterwards leads to the
            // completion message expected below.
            tela.Edt_ItemOrigem->setText(QStringLiteral("1"));
            xelpa::ExecutaOnExitDe(tela.Edt_ItemOrigem);
            tela.Edt_ItemDestino->setText(QStringLiteral("1"));
            xelpa::ExecutaOnExitDe(tela.Edt_ItemDestino);
            tela.btnOrigemDestinoTodos->click();
            tela.close();
        });
        dialogs.Expect(QStringLiteral("Transferência Concluída"));
        f.btnTranferenciaExpedicao->click();
        EXPECT_EQ(Onde(5011), QStringLiteral("L201"));
        // The undo cannot bring these boxes back, so leaving is refused with this message. The
        // checks that follow cover all sides of the refusal: the dialog is still visible, no
        // answer was sent and the box is still at L201.
        dialogs.Expect(edocs::expedidos::kRestaramItens);
        f.SpeedButton3->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(respostas, 0);
        EXPECT_EQ(Onde(5011), QStringLiteral("L201"));
        // Once the boxes are back by other means, the dialog can be left.
        Sql(QStringLiteral(
            "UPDATE xelpa_ven.item_pedido_lote SET sequencial_item_pedido = 111 WHERE numero_caixa IN "
            "(5011, 5012)"));
        // Both boxes are on item 111 again, so the same button that was refused a moment ago now
        // closes the dialog and gives the single answer.
        f.SpeedButton3->click();
    });
    ui::ShowModal(&f);
    EXPECT_EQ(respostas, 1);
    EXPECT_FALSE(resposta.cancelamento_nota);
}

TEST_F(CancelamentoFaturamentoTest, SeveralReaderShippedInvoicesUseTheGrid) {
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET exige_recepcao_cancelamento = 1"));
    db::MemDataSet selecao;
    // Documents 1001 and 1002 have reader-shipped items and 1003 has none. Two such documents
    // switch the dialog to the grid, which then holds 2 rows for 3 selected documents.
    preencheSelecao(selecao, {{"1001", 11, 1}, {"1002", 10, 1}, {"1003", 10, 0}});
    edocs::TF_eDocCancelamento f;
    Prepara(f, selecao);
    modals.Drive(QStringLiteral("F_eDocCancelamento"), [&](QDialog&) {
        EXPECT_TRUE(f.vVariosDocumentosComLeitor);
        EXPECT_TRUE(f.pnlDocumentosItensLeitor->isVisible());
        EXPECT_FALSE(f.pnlPedidoDestino->isVisible());
        EXPECT_EQ(f.grdDocumentosItensLeitor->rowCount(), 2);
        f.MemoJustificativaCancelamento->setPlainText(QStringLiteral("Cliente desistiu da compra"));
        // No reason was clicked, so the one in force is the dialog's initial "Desistência da
        // Venda". The message names 1001, the first row without a reception.
        dialogs.Expect(
            QStringLiteral("ATENÇÃO!\rPara o motivo \"Desistência da Venda\" é obrigatório informar uma "
                           "Recepção Física encerrada para Documento Nº 1001,\r e a mesma se encontra sem "
                           "preenchimento! Por favor, verifique!"));
        f.B_Sair->click();
        EXPECT_EQ(respostas, 0);
        f.SpeedButton3->click();
    });
    ui::ShowModal(&f);
    EXPECT_EQ(respostas, 1);
}

// The fields' searches: F3 in the reception field lists the closed receptions of the document's
// invoice, the destination's button the approved orders on a load manifest without boxes, highest
// first; each choice goes into its field and passes the field's check.
TEST_F(CancelamentoFaturamentoTest, AsPesquisasDoDocumentoPreenchemOsCampos) {
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET exige_recepcao_cancelamento = 1"));
    Sql(QStringLiteral(
        "UPDATE xelpa_ven.item_pedido SET modo_embarque = 'L' WHERE sequencial_item_pedido = 111"));
    Sql(QStringLiteral("INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, sequencial_pedido) VALUES "
                       "(900, 11), (901, 11)"));
    // 7 is closed on the invoice; 8 is still open; 6 belongs to another invoice.
    Sql(QStringLiteral("INSERT INTO xelpa_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, "
                       "tipo_recepcao, data_recepcao, data_encerramento, sequencial_nota_saida) VALUES "
                       "(7, 1, 'N', now(), now(), 900), (8, 1, 'N', now(), NULL, 900), "
                       "(6, 1, 'N', now(), now(), 901)"));
    Sql(QStringLiteral("INSERT INTO xelpa_ven.item_recepcao_produto (id_item_recepcao_produto, "
                       "id_recepcao_produto) VALUES (1, 7), (2, 8), (3, 6)"));
    db::MemDataSet selecao;
    // The fourth value ties the document to invoice 900. That leaves reception 7 as the single
    // match, although 6 is closed too and its invoice 901 is for the same order.
    preencheSelecao(selecao, {{"1001", 11, 1, 900}});
    edocs::TF_eDocCancelamento f;
    Prepara(f, selecao);
    modals.Drive(QStringLiteral("F_eDocCancelamento"), [&](QDialog&) {
        QStringList recepcoes;
        modals.Drive(QStringLiteral("F_PesquisaGlobal5"), escolheNaPesquisa(recepcoes, 7));
        f.edtRecepcaoFisica->setFocus();
        QTest::keyClick(f.edtRecepcaoFisica, Qt::Key_F3);
        EXPECT_EQ(recepcoes, QStringList{QStringLiteral("7")});
        EXPECT_EQ(f.edtRecepcaoFisica->text(), u"7");

        f.rdbNovoFaturamento->click();
        QStringList pedidos;
        // 20 is the second row of the list, so the choice shows that the row located is used and
        // not simply the first one.
        modals.Drive(QStringLiteral("F_PesquisaGlobal5"), escolheNaPesquisa(pedidos, 20));
        f.spBtnPesquisaPedidoDestino->click();
        EXPECT_EQ(pedidos, (QStringList{QStringLiteral("30"), QStringLiteral("20")}));
        EXPECT_EQ(f.edtPedidoDestino->text(), u"20");
        // The chosen order went through the field's exit check as if it had been typed, and was
        // accepted.
        EXPECT_EQ(f.oldPedido.valor(), 20);
        f.SpeedButton3->click();
    });
    ui::ShowModal(&f);
}

// Enter in the grid's destination column checks the row's destination (undoing the transfer to
// the one it replaces) and moves to the next row; a refused destination keeps the row. Enter in
// another column is not the dialog's. The cell's button searches the destination orders.
TEST_F(CancelamentoFaturamentoTest, EnterNaGradeConfereODestinoEPassaAProximaLinha) {
    db::MemDataSet selecao;
    preencheSelecao(selecao, {{"1001", 11, 1}, {"1002", 10, 1}});
    edocs::TF_eDocCancelamento f;
    Prepara(f, selecao);
    modals.Drive(QStringLiteral("F_eDocCancelamento"), [&](QDialog&) {
        f.rdbNovoFaturamento->click();
        QTableWidget& g = *f.grdDocumentosItensLeitor;
        ASSERT_TRUE(f.pnlDocumentosItensLeitor->isVisible());
        ASSERT_EQ(g.rowCount(), 2);
        // Reads the destination from the dataset and not from the cell, so it shows what was
        // really stored. Grid row and record number agree because both documents have
        // reader-shipped items. It moves the cursor of the dataset shared with the dialog.
        const auto destinoDaLinha = [&](int linha) {
            selecao.First();
            for (int i = 0; i < linha; ++i)
                selecao.Next();
            return selecao.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO_DESTINO")).AsInteger();
        };

        // The cell's button: the search's choice goes into the row.
        ASSERT_NE(editorDaCelula(g, 0, kColunaDestino), nullptr);
        EXPECT_TRUE(f.grab().save(testsupport::TestOutputPath(
            QStringLiteral("edocs_expedidos"), QStringLiteral("cancelamento_grade_destino.png"))));
        QStringList pedidos;
        modals.Drive(QStringLiteral("F_PesquisaGlobal5"), escolheNaPesquisa(pedidos, 20));
        QToolButton* pesquisa = nullptr;
        // The button is looked for while the cell's editor is open, and is recognised by being
        // visible with the text "...".
        for (QToolButton* b : g.viewport()->findChildren<QToolButton*>())
            if (b->isVisible() && b->text() == u"...")
                pesquisa = b;
        ASSERT_NE(pesquisa, nullptr);
        pesquisa->click();
        EXPECT_EQ(pedidos, (QStringList{QStringLiteral("30"), QStringLiteral("20")}));
        EXPECT_EQ(destinoDaLinha(0), 20);

        // The document column comes first as the contrasting case: Enter leaves row 0 current
        // there, while in the destination column it accepts the stored 20 and goes to row 1, same
        // column.
        g.setCurrentCell(0, kColunaDocumento);
        QTest::keyClick(&g, Qt::Key_Return);
        EXPECT_EQ(g.currentRow(), 0);
        g.setCurrentCell(0, kColunaDestino);
        QTest::keyClick(&g, Qt::Key_Return);
        EXPECT_EQ(g.currentRow(), 1);
        EXPECT_EQ(g.currentColumn(), kColunaDestino);

        // An invoiced order is refused and the focus stays on its row.
        QLineEdit* editor = editorDaCelula(g, 1, kColunaDestino);
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("40"));
        dialogs.Expect(
            QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado não é valido, "
                           "não possui Romaneio ou não está na situação de Aprovado! Por favor, "
                           "verifique!"));
        // The key goes to the open editor, not to the grid, since that is where the typed 40 is.
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(g.currentRow(), 1);

        // The first row's boxes go to 20; another destination typed there moves them back first.
        modals.Drive(QStringLiteral("F_ExportacaoProdutosExpedidos"), [](QDialog& tela) { tela.close(); });
        dialogs.Expect(QStringLiteral("Transferência Concluída"));
        // The transfer button is a widget inside the row's cell, so it is fetched by row. Clicking
        // the one in row 0 moves the boxes of document 1001.
        static_cast<QPushButton*>(g.cellWidget(0, kColunaBotao))->click();
        EXPECT_EQ(Onde(5011), QStringLiteral("L201"));
        // The earlier editor belonged to row 1, so a new one is opened on row 0.
        editor = editorDaCelula(g, 0, kColunaDestino);
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("30"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Replacing 20 with 30 undoes the transfer to 20 but starts none to 30: the box is at its
        // origin, while the row already holds the new destination.
        EXPECT_EQ(Onde(5011), QStringLiteral("L111"));
        EXPECT_EQ(destinoDaLinha(0), 30);
        EXPECT_EQ(g.currentRow(), 1);
        f.SpeedButton3->click();
    });
    ui::ShowModal(&f);
    EXPECT_EQ(respostas, 1);
}

} // namespace expedidostest
