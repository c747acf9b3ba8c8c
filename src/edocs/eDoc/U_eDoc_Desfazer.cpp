// The load page's "Desfazer Faturamento": the ticked invoices' orders undone one by one in the
// database (edocs/faturamento), after the selection's check and the questions; and what the load
// list sets when it opens.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "edocs/faturamento/DesfazerFaturamento.h"
#include "framework/U_XELPA_Banco.h"
#include "integrations/Reclassificacao.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"

#include <vector>

namespace edocs {

using namespace interno;

namespace {

// Returning false lets a check show its refusal and return it in a single expression, as
// verificaSelecaoFaturamento does.
bool avisoDesfazer(const QString& texto) {
    ui::MessageDlg(texto, ui::mtWarning, ui::mbOK);
    return false;
}

// A condition whose field or lookup fails does not hold.
template <typename Condicao> bool condicaoVale(Condicao&& condicao) {
    // The runtime_error that podeDesfazer throws for an absent column ends here as a plain false,
    // so the next condition is still tried.
    try {
        return condicao();
    } catch (const std::exception&) {
        return false;
    }
}

// A selected document whose invoicing may be undone: one in typing, one whose outbound invoice
// belongs to an invoiced sales order, a CT-e imported from a third party, or a re-delivery.
bool podeDesfazer(const db::DataSet& d) {
    // FindField gives null for a column the query lacks. The null becomes an exception because the
    // same check serves the NF-e, CT-e and MDF-e selections, and a column one of them lacks must
    // only fail its own condition.
    const auto campo = [&d](const char* nome) -> const db::Field& {
        const db::Field* f = d.FindField(QString::fromLatin1(nome));
        if (!f)
            throw std::runtime_error(nome);
        return *f;
    };
    // The conditions stop at the first that holds, so the lookup in NOTA_SAIDA is spared for a
    // document in typing. A document in state "A" with SEQUENCIAL_PEDIDO_FATURADO 120 passes by
    // the second condition; with null or 0 there it must pass by the third or the fourth.
    return condicaoVale([&] { return campo("SITUACAO").AsString() == u"D"; }) || condicaoVale([&] {
               const QVariant faturado = xelpa::BuscaCampo(
                   QStringLiteral("XELPA_MAT.NOTA_SAIDA"), QStringLiteral("SEQUENCIAL_PEDIDO_FATURADO"),
                   QStringLiteral("ID_NOTA_FISCAL"), QString(), campo("ID_NOTA_FISCAL").Value());
               return !faturado.isNull() && faturado.toLongLong() > 0;
           }) ||
           condicaoVale([&] { return campo("CTE_IMPORTADO_TERCEIRO").AsInteger() == 1; }) ||
           condicaoVale([&] { return campo("REENTREGA").AsString() == u"Sim"; });
}

} // namespace

void TF_eDoc::Q_RomaneioAfterOpen(db::DataSet& lista) {
    if (db::Field* valor = lista.FindField(QStringLiteral("VALOR_TOTAL")))
        valor->DisplayFormat = QStringLiteral("#,0.00");
    if (db::Field* peso = lista.FindField(QStringLiteral("PESO_BRUTO")))
        peso->DisplayFormat = QStringLiteral("#,0.000");
    // An empty list has no row to read, so the selected load falls back to 0 instead of keeping
    // the number of the list opened before.
    v_sequencial_romaneio_selecionado = lista.IsEmpty() ? 0 : inteiro(lista, "SEQUENCIAL_ROMANEIO");
}

// All or nothing: one row that podeDesfazer refuses blocks the whole selection. The check moves
// the query's cursor, which ends on the refused row or past the last one.
bool TF_eDoc::verificaSelecaoFaturamento(db::DataSet& query) {
    const bool mdfe = abaMDFeAtiva();
    const bool cte = !mdfe && paginaCTeAtiva();
    if (!query.Active() || query.IsEmpty())
        return avisoDesfazer(mdfe  ? QStringLiteral("Selecione um MDFe para processeguir!")
                             : cte ? QStringLiteral("Selecione um CTe para prosseguir!")
                                   : QStringLiteral("Selecione uma nota para prosseguir!"));
    for (query.First(); !query.Eof(); query.Next())
        if (!podeDesfazer(query))
            return avisoDesfazer(
                mdfe ? QStringLiteral("Somente é permitido Desfazer o faturamento de MDFe´s em digitaçao!")
                : cte ? QStringLiteral("Somente é permitido Desfazer o faturamento de CTe´s em digitaçao!")
                      : QStringLiteral(
                            "Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!"));
    return true;
}

void TF_eDoc::btnDesfazerClick() {
    db::Query& selecao = *selecionarNFe();
    if (!verificaSelecaoFaturamento(selecao))
        return;
    if (!confirma(QStringLiteral("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?")))
        return;
    const int reentregas =
        Q_Romaneio->Active() && !Q_Romaneio->IsEmpty() ? inteiro(*Q_Romaneio, "QTDE_REENTREGA") : 0;
    // Asked only when the load has re-deliveries and their number differs from the selected ones.
    // With 3 in the load, 3 selected pass without a question and 1 selected asks; a load with 0
    // never asks.
    if (reentregas > 0 && reentregas != V_QtdeReentradaSelecionado &&
        !confirma(QStringLiteral("Atenção! Este Romaneio possui pedidos de Reentrega que não foram "
                                 "selecionados. Deseja continuar?")))
        return;
    habilitaBotoes(false, false);
    // The ticked rows are copied before the first order is undone, so the database work below does
    // not depend on the list's cursor.
    std::vector<faturamento::PedidoFaturado> pedidos;
    linhasMarcadas(*Q_Romaneio, [&pedidos](db::DataSet& l, bool marcada) {
        if (marcada)
            pedidos.push_back({l.FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).AsLargeInt(),
                               l.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsLargeInt(),
                               l.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).AsLargeInt(),
                               texto(l, "REENTREGA") == u"Sim"});
    });
    try {
        integrations::TReclassificacao webhook;
        for (const faturamento::PedidoFaturado& pedido : pedidos)
            faturamento::DesfazerFaturamentoPedido(webhook, pedido);
    } catch (...) {
        // The first order that fails stops the loop, and the orders after it are not touched.
        // Buttons and ticks are restored before the error goes on to the caller, otherwise the
        // console would stay disabled.
        habilitaBotoes(true, true);
        remarcarSelecionados(selecao);
        throw;
    }
    ui::MessageDlg(QStringLiteral("Processamento Concluído!"), ui::mtInformation, ui::mbOK);
    remarcarSelecionados(selecao);
    habilitaBotoes(true, false);
}

} // namespace edocs
