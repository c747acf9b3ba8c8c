// What the add action of the invoice's payables sets against the invoice before it raises new
// payables: the supplier's paid advances (bound per purchase order, or chosen in the dialog
// "Titulo Adiantamento") and the client's open receivables recorded for compensation (the dialog
// "Adicionar Títulos a Receber"). Each binding and each recording commits at once.
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Titulos_Compensacao.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/text/Format.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include <memory>

namespace xelpa {

using core::Decimal;

// Goes through the delivered purchase orders and, for each, looks up that order's advance in the
// dialog's list and binds it if it has been paid. The caller opens the list beforehand: if either
// query is closed, the method returns without binding. The bound amount is read again for each
// order, so with a total of 1000.00, once 1000.00 is bound the remaining orders are passed over.
void TF_Nota_Entrada_Detalhe_Novo::vinculaAdiantamentosOrdemCompra(
    TF_Nota_Entrada_Detalhe_Titulo_Adiantamento& adiantamentos, db::Query& ordens, const Decimal& total,
    const QVariant& sequencialNotaEntrada) {
    db::Query& lista = *adiantamentos.Q_Titulo_Adiantamento;
    if (!ordens.Active() || !lista.Active())
        return;
    // Column positions are resolved once, because the search below reads the list by row and
    // column number.
    const int ano = lista.FieldByName(QStringLiteral("ANO_ORDEM_COMPRA")).Index();
    const int numero = lista.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).Index();
    const int baixa = lista.FieldByName(QStringLiteral("DATA_BAIXA")).Index();
    const int chave = lista.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).Index();
    const int titulo = lista.FieldByName(QStringLiteral("NUMERO_TITULO")).Index();
    for (ordens.First(); !ordens.Eof(); ordens.Next()) {
        // An invoice already covered binds nothing more.
        if (!(decimal(ValorVinculado(sequencialNotaEntrada)) < total))
            continue;
        const QString anoOrdem = F(ordens, "ANO_ORDEM_COMPRA").AsString();
        const QString numeroOrdem = F(ordens, "NUMERO_ORDEM_COMPRA").AsString();
        // The order's first advance in the list, when it has been paid.
        for (int linha = 0; linha < lista.LoadedRowCount(); ++linha) {
            // Year and number must both match, compared as text: an advance of order 2024/15 is
            // not taken for order 2023/15.
            if (lista.RowValue(linha, ano).toString() != anoOrdem ||
                lista.RowValue(linha, numero).toString() != numeroOrdem)
                continue;
            // An empty DATA_BAIXA means the advance is still unpaid, so nothing is bound for it.
            if (!db::IsNull(lista.RowValue(linha, baixa))) {
                const QVariant adiantamento = lista.RowValue(linha, chave);
                VinculaAdiantamento(adiantamento, sequencialNotaEntrada);
                // Read back after the binding, so the message shows the amount set against this
                // invoice and not the advance's own value.
                const Decimal compensado = decimal(ValorVinculado(sequencialNotaEntrada, adiantamento));
                ui::MessageDlg(QStringLiteral("Atenção! Adiantamento gerado a partir da Ordem de Compra ") +
                                   anoOrdem + QLatin1Char('/') + numeroOrdem +
                                   QStringLiteral(" incluído automaticamente.") + QLatin1Char('\r') +
                                   QStringLiteral("Título: ") + lista.RowValue(linha, titulo).toString() +
                                   QStringLiteral(" Valor Compensado: ") +
                                   text::FormatFloat(QStringLiteral("0.00"), compensado),
                               ui::mtInformation, ui::mbOK);
            }
            // Stops at the order's first row whether or not it was paid; a second advance of the
            // same order is left for the dialog.
            break;
        }
        // The list is loaded anew before the next order is searched, so that search works on rows
        // read after this binding. The column positions found above are kept, which relies on the
        // reload returning the same columns.
        adiantamentos.Abre(campo("CGC_FORNECEDOR"), campo("CODIGO_EMPRESA"));
    }
}

// Binds the purchase orders' advances automatically first, then lets the user choose among the
// rest if a balance is left. The parameter decides whether advances are offered at all and whether
// the dialog appears; the automatic binding is measured against the header's VALOR_TOTAL.
void TF_Nota_Entrada_Detalhe_Novo::ofereceAdiantamentos(const Decimal& total) {
    const QVariant nota = campo("SEQUENCIAL_NOTA_ENTRADA");
    // The comparison is strict, so 500.00 bound on a total of 500.00 ends here, and so does a
    // total of zero with nothing bound.
    if (!(decimal(ValorVinculado(nota)) < total))
        return;
    auto dialogo = std::make_unique<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento>(this);
    dialogo->vSequencialNotaEntrada = nota;
    // The callback captures the form, which outlives the dialog held in this method, and reloads
    // the invoice's payables.
    dialogo->AposVincular = [this] {
        reabreDaNota(*Q_Titulo_Pagar);
    };
    // Has to come before the automatic binding, which does nothing on a list that is not open.
    dialogo->Abre(campo("CGC_FORNECEDOR"), campo("CODIGO_EMPRESA"));
    vinculaAdiantamentosOrdemCompra(*dialogo, *Q_Ordem_Compra_Entregue, decimal(campo("VALOR_TOTAL")), nota);
    // With 600.00 of 1000.00 bound automatically the dialog is shown if the list still has rows;
    // with 1000.00 bound it is not.
    if (decimal(ValorVinculado(nota)) < total && !dialogo->Q_Titulo_Adiantamento->IsEmpty())
        ui::ShowModal(dialogo.get());
}

// InseriuCompensacao is written only once the user has been asked: a refusal sets it to false, and
// otherwise it takes the dialog's value. The earlier exits leave it as it was. An empty DEVOLUCAO
// converts to 0 and so counts as not a return.
void TF_Nota_Entrada_Detalhe_Novo::ofereceCompensacao(int usaCompensacao) {
    if (campo("DEVOLUCAO").toInt() != 0)
        return;
    // Runs in a unit of work of its own and before the parameter is tested, so the cleanup also
    // happens when compensation is not used.
    db::UnitOfWork::Run([](db::UnitOfWork&) { LimpaClausulaIn(3); });
    if (usaCompensacao != 1)
        return;
    const QVariant cliente = campo("CODIGO_CLIENTE_FORNECEDOR");
    // The lateral join gives the function's result a name, so the same amount is both filtered and
    // summed. Titles with 100, 0 and 50 open give 150. COALESCE turns the sum over no titles into
    // 0, and the aggregate yields a row in either case, so the first field can be read without an
    // empty check.
    auto aberto = AbreConsulta(QStringLiteral(R"(SELECT COALESCE(SUM(A.VALOR_ABERTO), 0)
  FROM XELPA_FIN.TITULO_RECEBER R
 CROSS JOIN LATERAL (SELECT XELPA_FIN_PKG_TITULO_RECEBER.VALOR_ABERTO(R.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO) A
 WHERE R.CODIGO_CLIENTE = :CLIENTE AND R.DATA_BAIXA IS NULL AND A.VALOR_ABERTO > 0)"),
                               {{QStringLiteral("CLIENTE"), cliente}});
    if (!(decimal(aberto->Fields(0).Value()) > Decimal()))
        return;
    if (ui::MessageDlg(QStringLiteral("Existem Títulos a Receber abertos a compensar. Deseja utiliza-los?"),
                       ui::mtConfirmation, ui::mbYesNo) != ui::mrYes) {
        InseriuCompensacao = false;
        return;
    }
    auto dialogo = std::make_unique<TF_Nota_Entrada_Detalhe_Titulos_Compensacao>(this);
    dialogo->vSequencialNotaEntrada = campo("SEQUENCIAL_NOTA_ENTRADA");
    if (dialogo->Abre(cliente, campo("CODIGO_INDICE"), campo("CODIGO_EMPRESA")))
        ui::ShowModal(dialogo.get());
    // Taken from the dialog even when Abre returned false and nothing was shown, and before the
    // pointer destroys it.
    InseriuCompensacao = dialogo->InseriuCompensacao;
}

} // namespace xelpa
