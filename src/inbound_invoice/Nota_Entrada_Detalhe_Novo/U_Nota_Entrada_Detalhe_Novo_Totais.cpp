// Header totals: the invoice total recomputed from its parts, the sums copied up from the items,
// the weights, and the re-apportionment of a changed discount or accessory expense over the items.
//
// A field exit only decides the re-apportionment (its checks and question come first); the items
// are rewritten inside the header's save, in its transaction, so that a save that is refused or a
// "No" to the unsaved-changes question leaves every item as it was.
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/C_Global_Form.h"
#include "framework/U_XELPA.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "platform/core/Decimal.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/HeldNotices.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Dialogs.h"

#include <QEvent>
#include <QFrame>
#include <optional>

namespace xelpa {

namespace {

using core::Decimal;

// A variant that yields no decimal counts as zero, so an empty header field neither stops a sum
// nor spoils a comparison.
Decimal dec(const QVariant& v) {
    return core::DecimalFromVariant(v).value_or(Decimal());
}

// Counterpart of dec: puts a Decimal into a variant, for the old_ and new_ members and for query
// parameters.
QVariant var(const Decimal& d) {
    return QVariant::fromValue(d);
}

// A text of decimals for an array parameter: "{1.5,2,...}".
QString lista(const QVector<Decimal>& valores) {
    // Position carries the meaning here: unnest pairs the n-th entry of each list, so lists sent
    // together must be filled in the same order and to the same length. No values give "{}".
    QStringList t;
    t.reserve(valores.size());
    for (const Decimal& d : valores)
        t << d.ToString();
    return QLatin1Char('{') + t.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

// Wires the header edits. Leaving DBEdit7, DBEdit8 or DBEdit9 can lead to a re-apportionment
// through RecalculaImpostoItens; the other exits only refresh the total.
void TF_Nota_Entrada_Detalhe_Novo::criaTotais() {
    auto sai = [&](ui::DBEdit* e, void (TF_Nota_Entrada_Detalhe_Novo::*h)()) {
        SetOnExit(e, [this, h](QObject*) { (this->*h)(); });
    };
    sai(DBEdit7, &TF_Nota_Entrada_Detalhe_Novo::DBEdit7Exit);
    sai(DBEdit8, &TF_Nota_Entrada_Detalhe_Novo::DBEdit8Exit);
    sai(DBEdit9, &TF_Nota_Entrada_Detalhe_Novo::DBEdit9Exit);
    // A change in one of these four alters the total but not how discount or expenses are shared
    // out, so one common handler is enough and the items are not touched.
    for (ui::DBEdit* e : {DBEdit6, DBEdit27, DBEdit29, DBEdit26})
        sai(e, &TF_Nota_Entrada_Detalhe_Novo::ValorTotalExit);
    // Entering DBEdit7 or DBEdit9 records the value before typing, which the matching exit needs
    // for its comparison. Entering DBEdit10 only refreshes the total.
    SetOnEnter(DBEdit7, [this] { DBEdit7Enter(); });
    SetOnEnter(DBEdit9, [this] { DBEdit9Enter(); });
    SetOnEnter(DBEdit10, [this] { DBEdit10Enter(); });
}

// --- the invoice total

void TF_Nota_Entrada_Detalhe_Novo::Valor_Total() {
    // With this flag set the total is not derived from its parts: whatever VALOR_TOTAL holds
    // stays, for every caller of this method.
    if (v_nf_importacao_cat108)
        return;
    db::Query& cab = cabecalho();
    // A field can be set only in edit or insert, so a browsing header is opened here. Callers that
    // must not open it test editando first.
    if (cab.State() == db::DataSetState::Browse)
        cab.Edit();
    Decimal total;
    try {
        // Only the discount is subtracted. Products 1000, discount 50, freight 30, expenses 20,
        // IPI 100 and nothing else give 1100.
        total = dec(campo("TOTAL_PRODUTOS")) - dec(campo("DESCONTOS")) + dec(campo("FRETE")) +
                dec(campo("DESPESAS_ACESSORIAS")) + dec(campo("VALOR_IPI")) +
                dec(campo("SUBSTITUICAO_ICMS")) + dec(campo("VALOR_SERVICO"));
    } catch (const core::DecimalError&) {
        // A decimal error in the sum gives a total of zero instead of an exception that would
        // break off the field event or the save that called.
        total = Decimal();
    }
    cab.FieldByName(QStringLiteral("VALOR_TOTAL")).SetAsBCD(total);
}

// True while the header can take field values, whether it is an existing invoice being changed or
// a new one.
static bool editando(const db::DataSet& q) {
    return q.State() == db::DataSetState::Edit || q.State() == db::DataSetState::Insert;
}

// The state test comes first because Valor_Total would itself put a browsing header in edit, and
// merely tabbing through the fields must not do that.
void TF_Nota_Entrada_Detalhe_Novo::ValorTotalExit() {
    if (editando(cabecalho()))
        Valor_Total();
}

// There is no state test here, so entering this field on a browsing header puts it in edit through
// Valor_Total, unless the import flag returns first.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit10Enter() {
    Valor_Total();
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit7Enter() {
    // Must be read before the field is zeroed further down: RecalculaImpostoItens compares with
    // this value and puts it back when the user answers "No".
    old_total_produtos = var(dec(campo("TOTAL_PRODUTOS")));
    // The check for a linked report and the zeroing of the field apply only when this setting is
    // 1; otherwise entering just records the old value.
    if (solicita_boletim_ocorrencia != 1)
        return;
    if (Q_BO->Active() && !Q_BO->IsEmpty()) {
        ui::MessageDlg(
            QStringLiteral("Não é possível alterar o \"Valor Produtos\", pois existe Boletim de Ocorrencia "
                           "vinculado na Nota de Entrada "),
            ui::mtWarning, ui::mbOK);
        ui::Abort();
    }
    // The field starts from zero and has to be typed again. With 500 in it, the field shows 0
    // while old_total_produtos still holds 500 for the comparison on exit.
    if (editando(cabecalho()))
        cabecalho().FieldByName(QStringLiteral("TOTAL_PRODUTOS")).SetAsBCD(Decimal());
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit7Exit() {
    if (!editando(cabecalho()))
        return;
    // The total is recomputed only for a positive products value; with zero products VALOR_TOTAL
    // stays as it was.
    if (dec(campo("TOTAL_PRODUTOS")) > Decimal())
        Valor_Total();
    // The new value has to be stored before the call, since RecalculaImpostoItens takes the
    // products, expenses and discount from the old_ and new_ members and not from the fields.
    new_total_produtos = var(dec(campo("TOTAL_PRODUTOS")));
    RecalculaImpostoItens();
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit9Enter() {
    // Baseline for the exit: entering and leaving without a change makes old and new equal, and by
    // itself asks for no re-apportionment.
    old_despesas_acessorias = var(dec(campo("DESPESAS_ACESSORIAS")));
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit9Exit() {
    if (!editando(cabecalho()))
        return;
    // Recorded ahead of the total and the checks. RecalculaImpostoItens runs last because it may
    // abort, or put the old values back into the header.
    new_despesas_acessorias = var(dec(campo("DESPESAS_ACESSORIAS")));
    if (dec(campo("TOTAL_PRODUTOS")) > Decimal())
        Valor_Total();
    RecalculaImpostoItens();
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit8Exit() {
    if (!editando(cabecalho()))
        return;
    // DBEdit8 has no Enter handler in criaTotais to record the old discount; reprocessaRateioItens
    // moves old_descontos forward once a discount has been shared out over the items.
    new_descontos = var(dec(campo("DESCONTOS")));
    // The item editor's own discount edits follow (its frame enables them while the header has none).
    if (dec(campo("TOTAL_PRODUTOS")) > Decimal())
        Valor_Total();
    RecalculaImpostoItens();
}

// --- the re-apportionment

void TF_Nota_Entrada_Detalhe_Novo::RecalculaImpostoItens() {
    // Works in four gates: expenses without products or services are refused, unchanged or
    // all-zero values return, an invoice without items returns, and hand-made taxes need the
    // user's consent. Only past all four is m_rateioPendente set; no item is written here.
    const Decimal produtosNovo = dec(new_total_produtos), produtosVelho = dec(old_total_produtos);
    const Decimal despesasNova = dec(new_despesas_acessorias), despesasVelha = dec(old_despesas_acessorias);
    const Decimal descontoNovo = dec(new_descontos), descontoVelho = dec(old_descontos);
    // Expenses need products or services.
    if (despesasNova > Decimal() && produtosNovo.IsZero() && dec(campo("VALOR_SERVICO")).IsZero()) {
        ui::MessageDlg(
            QStringLiteral(
                "Para informar despesas acessórias o campo Valor Produtos deve ser maior que zero!"),
            ui::mtError, ui::mbOK);
        // Focus goes to the products field, the one the message asks to be filled, before the exit
        // is aborted.
        if (ui::DBEdit* e = DBEdit7)
            e->setFocus(Qt::OtherFocusReason);
        ui::Abort();
    }
    // Nothing to re-apportion when products, expenses and discount are unchanged or all zero.
    if ((produtosNovo == produtosVelho && despesasNova == despesasVelha && descontoNovo == descontoVelho) ||
        (despesasNova <= Decimal() && despesasVelha <= Decimal() && descontoNovo <= Decimal() &&
         descontoVelho <= Decimal()))
        return;
    // Only an invoice with items re-apportions.
    auto q = AbreConsultaPreparada(
        QStringLiteral("SELECT NVL(MAX(NVL(TRIBUTACAO_ALTERADA_MANUAL, 0)), 0) MAIOR, "
                       "COUNT(TRIBUTACAO_ALTERADA_MANUAL) QTDE FROM XELPA_MAT.ITEM_ENTRADA "
                       "WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA"),
        {{QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")}});
    // The query aggregates without GROUP BY, so it returns one row even for an invoice with no
    // items, and both columns can be read without testing for an empty result.
    if (q->FieldByName(QStringLiteral("QTDE")).AsInteger() == 0)
        return;
    // Taxes changed by hand are lost only when the user agrees.
    if (q->FieldByName(QStringLiteral("MAIOR")).AsInteger() == 1 &&
        ui::MessageDlg(
            QStringLiteral("Existem tributações que foram alteradas manualmente, devido a essa alteração as "
                           "tributações serão reprocessadas e as alterações manuais serão perdidas, deseja "
                           "continuar?"),
            ui::mtWarning, ui::mbYesNo) != ui::mrYes) {
        // "No" undoes the typed values in the header and in the new_ members alike. Were only the
        // fields restored, the next exit would still find old and new different and ask again.
        // m_rateioPendente is left as it was.
        db::Query& cab = cabecalho();
        cab.FieldByName(QStringLiteral("TOTAL_PRODUTOS")).SetAsBCD(produtosVelho);
        cab.FieldByName(QStringLiteral("DESCONTOS")).SetAsBCD(descontoVelho);
        cab.FieldByName(QStringLiteral("DESPESAS_ACESSORIAS")).SetAsBCD(despesasVelha);
        new_total_produtos = old_total_produtos;
        new_descontos = old_descontos;
        new_despesas_acessorias = old_despesas_acessorias;
        return;
    }
    // The items are rewritten by the header's save.
    m_rateioPendente = true;
}

// Shares the header's discount and expenses over the items and recalculates their ICMS. The steps
// depend on their order: items read and calculated, all written at once, rounding residue settled,
// taxation regenerated, list read again, and only then the old_ values moved forward. It belongs
// inside the transaction of the header's save, so that a failure undoes every step.
void TF_Nota_Entrada_Detalhe_Novo::reprocessaRateioItens() {
    const QVariant nota = campo("SEQUENCIAL_NOTA_ENTRADA");
    // Products and services together form the invoice value used for the shares, the same sum that
    // ajustaDiferencaRateio compares with the items' VALOR_TOTAL.
    const Decimal produtosNota = dec(campo("TOTAL_PRODUTOS")) + dec(campo("VALOR_SERVICO"));
    const Decimal despesasNota = dec(campo("DESPESAS_ACESSORIAS"));
    // SUM with OVER () repeats the invoice's whole item discount on every row, so the loop can
    // tell from any row whether items carry discounts of their own, without a second query.
    auto itens = AbreConsultaPreparada(QStringLiteral(R"(
SELECT I.SEQUENCIAL_ITEM_ENTRADA, I.ICMS, I.REDUCAO_ICMS, I.BASE_CALCULO_ICMS, I.VALOR_ICMS_NFE, I.VALOR_MERCADORIA,
       I.VALOR_FRETE, I.VALOR_IPI, I.DESTACA_IPI_BASE_CALCULO_ICMS, I.CODIGO_TIPO_TRIBUTACAO, I.NAO_CONSIDERA_DESCONTO,
       I.DESCONTO_NOTA, I.DESPESAS_ACESSORIAS, SUM(NVL(I.VALOR_DESCONTO_ITEM, 0)) OVER () DESCONTO_ITENS
  FROM XELPA_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA ORDER BY I.SEQUENCIAL_ITEM_ENTRADA)"),
                                       {{QStringLiteral("NOTA"), nota}});
    itens->FetchAll();
    // Each column's field found once, before the items are walked.
    auto campoItem = [&](const char* n) -> const db::Field& {
        return itens->FieldByName(QLatin1String(n));
    };
    // A null column counts as zero in the calculation.
    auto D = [](const db::Field& f) {
        return f.IsNull() ? Decimal() : f.AsBCD();
    };
    // These references belong to the query, so itens must outlive them. Next moves the row beneath
    // them, and the same reference then reads the next item.
    const db::Field &fChave = campoItem("SEQUENCIAL_ITEM_ENTRADA"), &fIcms = campoItem("ICMS"),
                    &fReducao = campoItem("REDUCAO_ICMS"), &fBase = campoItem("BASE_CALCULO_ICMS"),
                    &fValor = campoItem("VALOR_ICMS_NFE"), &fMercadoria = campoItem("VALOR_MERCADORIA"),
                    &fFrete = campoItem("VALOR_FRETE"), &fIpi = campoItem("VALOR_IPI"),
                    &fDestacaIpi = campoItem("DESTACA_IPI_BASE_CALCULO_ICMS"),
                    &fTipo = campoItem("CODIGO_TIPO_TRIBUTACAO"),
                    &fSemDesconto = campoItem("NAO_CONSIDERA_DESCONTO"),
                    &fDescontoNota = campoItem("DESCONTO_NOTA"),
                    &fDespesas = campoItem("DESPESAS_ACESSORIAS"),
                    &fDescontoItens = campoItem("DESCONTO_ITENS");
    const Decimal descontoCabecalho = dec(campo("DESCONTOS"));
    // Holds what is the same for all items; each pass of the loop starts from a copy and fills in
    // the item's own values.
    IcmsItemEntrada base;
    base.totalProdutosNota = produtosNota;
    base.despesasAcessoriasNota = despesasNota;
    base.atualizaBase = base.calculaValor = true;
    // Keeps the digits from being read more than once per run, however many items need them.
    bool casasLidas = false;
    // Nine parallel lists with one entry per item in each. A further column needs its push in the
    // loop, its entry in the map, and its cast and alias in the SQL, all in matching positions.
    QVector<Decimal> chaves, aliquotas, reducoes, bases, valores, descontos, despesas, descontosVelhos,
        despesasVelhas;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        IcmsItemEntrada e = base;
        // The header discount is shared only when no item has a discount of its own. With a header
        // discount of 100, item discounts summing to zero pass 100 on to each calculation; a sum
        // of 15 passes zero.
        e.descontoNota = D(fDescontoItens).IsZero() ? descontoCabecalho : Decimal();
        // The item's IPI enters the calculation only when the item is marked to have it in the
        // ICMS base.
        e.valorIpi = fDestacaIpi.AsInteger() == 1 ? D(fIpi) : Decimal();
        e.aliquota = D(fIcms);
        e.reducao = D(fReducao);
        e.base = D(fBase);
        e.valor = D(fValor);
        e.valorMercadoria = D(fMercadoria);
        e.valorFrete = D(fFrete);
        // The calculation distinguishes only type 1 from the rest, so types such as 2 or 3 are
        // passed as 0.
        e.tipoTributacao = fTipo.AsInteger() == 1 ? 1 : 0;
        e.naoConsideraDesconto = fSemDesconto.AsInteger() != 0;
        // Only the country that includes the tax in the price has digits to read (the editor knows
        // the company's country from its opening).
        if (PrecisaCasasImpostoIncluso(e) && !casasLidas && paisEmpresa() == 5860) {
            // The result goes into base and not into e, so that later items receive it with their
            // copy.
            BuscaCasasImpostoIncluso(base, core::Chave(nota.toLongLong()));
            casasLidas = true;
        }
        // The item that caused the reading was copied from base beforehand and still lacks the
        // digits, so they are handed over here; for later items this repeats what the copy already
        // brought.
        if (casasLidas) {
            e.impostoIncluso = base.impostoIncluso;
            e.casasImpostoIncluso = base.casasImpostoIncluso;
        }
        // Returns the new rate, reduction, base and value together with the item's share of the
        // discount and of the expenses.
        const IcmsItemResultado r = CalculaIcmsItem(e);
        chaves << D(fChave);
        aliquotas << r.aliquota;
        reducoes << r.reducao;
        bases << r.base;
        valores << r.valor;
        descontos << r.descontoRateado;
        despesas << r.despesasRateadas;
        // Discount and expenses as they stood before the rewrite. They must be taken from this
        // reading, because the UPDATE below overwrites them and the cost distribution needs both
        // old and new.
        descontosVelhos << D(fDescontoNota);
        despesasVelhas << D(fDespesas);
    }
    // Without items there is nothing to send and both statements are skipped; the steps after this
    // block run all the same.
    if (!chaves.isEmpty()) {
        // Every item in one statement, and the cost distributions follow in another.
        const QVariantMap arrays = {{QStringLiteral("CHAVES"), lista(chaves)},
                                    {QStringLiteral("ALIQUOTAS"), lista(aliquotas)},
                                    {QStringLiteral("REDUCOES"), lista(reducoes)},
                                    {QStringLiteral("BASES"), lista(bases)},
                                    {QStringLiteral("VALORES"), lista(valores)},
                                    {QStringLiteral("DESCONTOS"), lista(descontos)},
                                    {QStringLiteral("DESPESAS"), lista(despesas)},
                                    {QStringLiteral("DESCONTOS_VELHOS"), lista(descontosVelhos)},
                                    {QStringLiteral("DESPESAS_VELHAS"), lista(despesasVelhas)}};
        // The names in N are given by position, so their order must follow that of the unnest
        // arguments. Swapping two would put, say, bases into the value column without any error,
        // since all are numeric.
        const QString linhas = QStringLiteral(R"(
  FROM unnest(CAST(:CHAVES AS numeric[]), CAST(:ALIQUOTAS AS numeric[]), CAST(:REDUCOES AS numeric[]),
              CAST(:BASES AS numeric[]), CAST(:VALORES AS numeric[]), CAST(:DESCONTOS AS numeric[]),
              CAST(:DESPESAS AS numeric[]), CAST(:DESCONTOS_VELHOS AS numeric[]), CAST(:DESPESAS_VELHAS AS numeric[]))
       AS N(ITEM, ALIQUOTA, REDUCAO, BASE, VALOR, DESCONTO, DESPESAS, DESCONTO_VELHO, DESPESAS_VELHAS))");
        // The invoice's own items only: the server reaches them by the invoice, not the whole table.
        QVariantMap notaEArrays = arrays;
        notaEArrays.insert(QStringLiteral("NOTA"), nota);
        // DESPESAS_ACESSORIAS and ACRESCIMO_NOTA receive the same share. The manual-tax mark and
        // the five LIBERADO flags go back to 0, because the taxes they referred to have just been
        // recalculated.
        ExecutaSqlPreparada(QStringLiteral(R"(
UPDATE XELPA_MAT.ITEM_ENTRADA I
   SET DESPESAS_ACESSORIAS = N.DESPESAS, ACRESCIMO_NOTA = N.DESPESAS, ICMS = N.ALIQUOTA, REDUCAO_ICMS = N.REDUCAO,
       BASE_CALCULO_ICMS = N.BASE, VALOR_ICMS_NFE = N.VALOR, TRIBUTACAO_ALTERADA_MANUAL = 0, DESCONTO_NOTA = N.DESCONTO,
       LIBERADO_VALOR_ICMS_NFE = 0, LIBERADO_VALOR_IPI_NFE = 0, LIBERADO_VALOR_PIS_NFE = 0,
       LIBERADO_VALOR_COFINS_NFE = 0, LIBERADO_VALOR_ISS = 0)") +
                                linhas +
                                QStringLiteral(" WHERE I.SEQUENCIAL_ITEM_ENTRADA = N.ITEM"
                                               " AND I.SEQUENCIAL_NOTA_ENTRADA = CAST(:NOTA AS numeric)"),
                            notaEArrays);
        // The distribution works with amounts only, so the four tax lists are dropped and the map
        // holds just the parameters its statement names.
        QVariantMap distribuicao = arrays;
        for (const char* fora : {"ALIQUOTAS", "REDUCOES", "BASES", "VALORES"})
            distribuicao.remove(QLatin1String(fora));
        ExecutaSqlPreparada(
            QStringLiteral("SELECT xelpa_mat_pkg_item_entrada.atualizar_distribuicao_financ_itens("
                           "CAST(:CHAVES AS numeric[]), CAST(:DESCONTOS_VELHOS AS numeric[]), "
                           "CAST(:DESPESAS_VELHAS AS numeric[]), CAST(:DESCONTOS AS numeric[]), "
                           "CAST(:DESPESAS AS numeric[]))"),
            distribuicao);
    }
    // Has to follow the item update, as it sums the shares just written, and precede
    // regeneraTributacao, so that the residue is already on the item when the taxation is
    // regenerated.
    ajustaDiferencaRateio(dec(campo("DESCONTOS")), despesasNota, nota);
    regeneraTributacao(nota);
    // The list shows the items as written, what the server's rules made of them included.
    releItensGravados();
    // Done last: if an earlier step throws, old and new still differ. Afterwards an exit without a
    // new change finds them equal and returns early.
    old_total_produtos = new_total_produtos;
    old_descontos = new_descontos;
    old_despesas_acessorias = new_despesas_acessorias;
}

// Settles what rounding left over. A discount of 10.00 over three equal items gives 3.33 each,
// 9.99 in all, so 0.01 goes to one item, which ends at 3.34; among equal values the lowest key
// takes it. The query returns a row only when the items' total equals the header's products plus
// services, so an invoice not yet fully itemised is not adjusted.
void TF_Nota_Entrada_Detalhe_Novo::ajustaDiferencaRateio(const Decimal& desconto, const Decimal& despesas,
                                                         const QVariant& sequencial) {
    const QVariantMap valores = {{QStringLiteral("NOTA"), sequencial},
                                 {QStringLiteral("DESCONTO"), var(desconto)},
                                 {QStringLiteral("DESPESAS"), var(despesas)}};
    // The residue of the rounding goes onto the item of greatest value.
    auto ajuste = AbreConsultaPreparada(QStringLiteral(R"(
WITH S AS (SELECT SUM(NVL(I.VALOR_TOTAL, 0)) TOTAL, SUM(NVL(I.DESCONTO_NOTA, 0)) DESCONTO,
                  SUM(NVL(I.ACRESCIMO_NOTA, 0)) ACRESCIMO
             FROM XELPA_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA),
     M AS (SELECT I.SEQUENCIAL_ITEM_ENTRADA FROM XELPA_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA
            ORDER BY I.VALOR_TOTAL DESC NULLS LAST, I.SEQUENCIAL_ITEM_ENTRADA LIMIT 1)
SELECT M.SEQUENCIAL_ITEM_ENTRADA, CAST(:DESCONTO AS numeric) - S.DESCONTO DIF_DESCONTO,
       CAST(:DESPESAS AS numeric) - S.ACRESCIMO DIF_DESPESAS
  FROM S, M, XELPA_MAT.NOTA_ENTRADA N
 WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA
   AND NVL(N.TOTAL_PRODUTOS, 0) + NVL(N.VALOR_SERVICO, 0) = S.TOTAL
   AND (CAST(:DESCONTO AS numeric) > 0 OR CAST(:DESPESAS AS numeric) > 0)
   AND (CAST(:DESCONTO AS numeric) <> S.DESCONTO OR CAST(:DESPESAS AS numeric) <> S.ACRESCIMO))"),
                                        valores);
    // The item and its cost objects.
    if (!ajuste->IsEmpty()) {
        const QVariant item = ajuste->FieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).Value();
        // Either difference may be negative, when the shares were rounded up, or zero, when only
        // the other amount is off. ACRESCIMO_NOTA and DESPESAS_ACESSORIAS move together so that
        // they stay equal.
        ExecutaSqlPreparada(
            QStringLiteral(R"(
UPDATE XELPA_MAT.ITEM_ENTRADA
   SET DESCONTO_NOTA = NVL(DESCONTO_NOTA, 0) + CAST(:DIF_DESCONTO AS numeric),
       ACRESCIMO_NOTA = NVL(ACRESCIMO_NOTA, 0) + CAST(:DIF_DESPESAS AS numeric),
       DESPESAS_ACESSORIAS = NVL(DESPESAS_ACESSORIAS, 0) + CAST(:DIF_DESPESAS AS numeric)
 WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM)"),
            {{QStringLiteral("ITEM"), item},
             {QStringLiteral("DIF_DESCONTO"), ajuste->FieldByName(QStringLiteral("DIF_DESCONTO")).Value()},
             {QStringLiteral("DIF_DESPESAS"), ajuste->FieldByName(QStringLiteral("DIF_DESPESAS")).Value()}});
        // Runs after the item's update because it reads the adjusted amounts. With no retained ST,
        // an item of 100 plus 5 expenses less 3.34 discount is worth 101.66; cost objects summing
        // to 101.67 leave -0.01, added to the object with the highest id. An item without cost
        // objects has no such id and nothing is updated.
        ExecutaSqlPreparada(QStringLiteral(R"(
WITH I AS (SELECT I.* FROM XELPA_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_ITEM_ENTRADA = :ITEM),
     O AS (SELECT NVL(SUM(O.VALOR), 0) TOTAL, MAX(O.ID_OBJETO_CUSTO_ITEM_ENTRADA) ULTIMO
             FROM XELPA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O, I
            WHERE O.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA AND O.CODIGO_MATERIAL = I.CODIGO_MATERIAL
              AND O.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO),
     D AS (SELECT O.ULTIMO, NVL(I.VALOR_TOTAL, 0) + NVL(I.DESPESAS_ACESSORIAS, 0) - NVL(I.DESCONTO_NOTA, 0)
                            + NVL(I.VALOR_ICMS_ST_RETIDO, 0) - O.TOTAL DIFERENCA
             FROM I, O
            WHERE NVL(I.VALOR_TOTAL, 0) + NVL(I.DESPESAS_ACESSORIAS, 0) - NVL(I.DESCONTO_NOTA, 0) <> O.TOTAL)
UPDATE XELPA_MAT.OBJETO_CUSTO_ITEM_ENTRADA C SET VALOR = C.VALOR + D.DIFERENCA
  FROM D WHERE C.ID_OBJETO_CUSTO_ITEM_ENTRADA = D.ULTIMO AND D.DIFERENCA <> 0)"),
                            {{QStringLiteral("ITEM"), item}});
    }
    // The unit cost follows the header discount; each material's value is computed once. The
    // products' total comes from the joined header, not a subquery, so that the server folds the
    // function into the statement instead of planning its body at every save.
    if (desconto > Decimal())
        ExecutaSqlPreparada(
            QStringLiteral(R"(
UPDATE XELPA_MAT.ITEM_ENTRADA I
   SET VALOR_UNITARIO = NVL(X.VALOR, 0) / CASE WHEN NVL(I.QUANTIDADE_UND, 0) = 0 THEN 1 ELSE I.QUANTIDADE_UND END
  FROM (SELECT I2.SEQUENCIAL_ITEM_ENTRADA, V.VALOR
          FROM XELPA_MAT.NOTA_ENTRADA N
          JOIN XELPA_MAT.ITEM_ENTRADA I2 ON I2.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA
          LEFT JOIN LATERAL xelpa_mat.calcula_valores_unitarios(N.SEQUENCIAL_NOTA_ENTRADA, CAST(:DESCONTO AS numeric),
                                                                N.TOTAL_PRODUTOS) V
                 ON V.CODIGO_MATERIAL = I2.CODIGO_MATERIAL
         WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA) X
 WHERE I.SEQUENCIAL_ITEM_ENTRADA = X.SEQUENCIAL_ITEM_ENTRADA)"),
            {{QStringLiteral("NOTA"), sequencial}, {QStringLiteral("DESCONTO"), var(desconto)}});
}

// --- sums of the items and weights

void TF_Nota_Entrada_Detalhe_Novo::gravaCabecalhoNaTransacao() {
    db::Query& cab = cabecalho();
    // Inside the caller's unit of work: its rollback puts the header back in edit. The caller's own
    // unit applies it when there is one (a unit of its own would cost a savepoint and its release,
    // and a failure undoes the caller's unit all the same); a transaction no unit began gets one.
    if (db::UnitOfWork* unit = db::UnitOfWork::Current(*cab.Database()))
        unit->Apply(cab);
    else
        db::UnitOfWork::Run(*cab.Database(), [&](db::UnitOfWork& own) { own.Apply(cab); });
    // Callers go on setting header fields after this, so a header that the write left browsing is
    // opened again.
    if (cab.State() == db::DataSetState::Browse)
        cab.Edit();
}

// Copies the items' ST, freight and import tax sums up into the header, then the total, then
// writes it. Items with ST of 10 and 5 give 15; an invoice without items gives zeros.
void TF_Nota_Entrada_Detalhe_Novo::AtualizaValorNota() {
    auto q = AbreConsultaPreparada(
        QStringLiteral("SELECT NVL(SUM(VALOR_ICMS_ST), 0) ST, NVL(SUM(VALOR_FRETE), 0) FRETE, "
                       "NVL(SUM(VALOR_IMPOSTO_IMPORTACAO), 0) II FROM XELPA_MAT.ITEM_ENTRADA "
                       "WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA"),
        {{QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")}});
    db::Query& cab = cabecalho();
    // Inside an item's save the header's views hear its changes once, when they are written: its
    // post and its edit again are otherwise each a notice to every bound control.
    const bool naTransacao = Q_Item_Entrada->Database()->InTransaction();
    // Optional because notices are held only within a transaction. Being declared at function
    // level, the hold lasts until the method is left, by an exception too, and so covers the write
    // at the end.
    std::optional<db::HeldNotices> retidas;
    if (naTransacao)
        retidas.emplace(cab);
    if (cab.State() == db::DataSetState::Browse)
        cab.Edit();
    cab.FieldByName(QStringLiteral("SUBSTITUICAO_ICMS"))
        .SetValue(q->FieldByName(QStringLiteral("ST")).Value());
    // The items' sum replaces whatever freight the header had, a typed value included.
    cab.FieldByName(QStringLiteral("FRETE")).SetValue(q->FieldByName(QStringLiteral("FRETE")).Value());
    cab.FieldByName(QStringLiteral("VALOR_IMPOSTO_IMPORTACAO"))
        .SetValue(q->FieldByName(QStringLiteral("II")).Value());
    // The total follows its parts before the header is written: the header's rules refuse a total
    // that differs from them.
    Valor_Total();
    // Inside an item's save the header is written in the same transaction; alone it is saved.
    if (naTransacao) {
        gravaCabecalhoNaTransacao();
    } else {
        // Grava may leave the header browsing; opening it again lets both branches end with a
        // header that accepts further changes.
        Grava();
        if (cab.State() == db::DataSetState::Browse)
            cab.Edit();
    }
}

// Net weight is the quantity itself for items in KG, otherwise boxes (or the quantity when boxes
// are null) times the product's net weight, or the plain quantity when
// APURACAO_QUANTIDADE_EXPEDIDA is not zero. Ten boxes of 2.5 give 25 net; packaging of 1 x 0.2,
// plus 0.5 and 0.1, adds 0.8, so 25.8 gross. Items whose material has no product row add nothing.
void TF_Nota_Entrada_Detalhe_Novo::PesoNota() {
    auto q = AbreConsulta(QStringLiteral(R"(
SELECT NVL(SUM(L.LIQUIDO), 0) LIQUIDO, NVL(SUM(L.LIQUIDO + L.TARA), 0) BRUTO
  FROM (SELECT CASE WHEN I.UNIDADE_ENTRADA = 'KG' THEN I.QUANTIDADE
                    WHEN NVL(P.APURACAO_QUANTIDADE_EXPEDIDA, 0) = 0
                    THEN NVL(I.QUANTIDADE_CAIXA, I.QUANTIDADE) * NVL(P.PESO_LIQUIDO, 0)
                    ELSE I.QUANTIDADE END LIQUIDO,
               NVL(P.QUANTIDADE_EMBALAGEM, 1) * NVL(P.EMBALAGEM_INDIVIDUAL, 0) + NVL(E.PESO, 0)
                 + NVL(P.EMBALAGEM_COLETIVA, 0) TARA
          FROM XELPA_MAT.ITEM_ENTRADA I
          JOIN XELPA_VEN.PRODUTO P ON P.CODIGO_MATERIAL = I.CODIGO_MATERIAL
          LEFT JOIN XELPA_VEN.EMBALAGEM E ON E.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
         WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA) L)"),
                          {{QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA")}});
    db::Query& cab = cabecalho();
    // Unlike Valor_Total, this method does not open the header, so the caller must already have it
    // in edit or insert.
    cab.FieldByName(QStringLiteral("PESO_LIQUIDO"))
        .SetValue(q->FieldByName(QStringLiteral("LIQUIDO")).Value());
    cab.FieldByName(QStringLiteral("PESO_BRUTO")).SetValue(q->FieldByName(QStringLiteral("BRUTO")).Value());
}

Decimal TF_Nota_Entrada_Detalhe_Novo::ValorNotaTransferenciaICMS(const QVariant& SequencialNotaEntrada) {
    // A null, zero or negative key means there is no stored invoice to look up, so the answer is
    // zero without a query.
    if (dec(SequencialNotaEntrada) <= Decimal())
        return {};
    // Adds up only positive credits of tax type 1. Rows of taxation type 2 are left out, and so
    // are rows with no taxation type, because a comparison with null is not true in SQL.
    auto q = AbreConsulta(
        QStringLiteral("SELECT NVL(SUM(IMPOSTO_CREDITADO), 0) VALOR FROM XELPA_MAT.TRIBUTACAO_ENTRADA "
                       "WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND CODIGO_TIPO_IMPOSTO = 1 "
                       "AND CODIGO_TIPO_TRIBUTACAO <> 2 AND IMPOSTO_CREDITADO > 0"),
        {{QStringLiteral("NOTA"), SequencialNotaEntrada}});
    return q->FieldByName(QStringLiteral("VALOR")).AsBCD();
}

} // namespace xelpa
