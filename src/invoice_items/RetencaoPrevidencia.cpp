/*
 * Works out the social-security withholding of a service item and moves it between the item row
 * and a plain struct. The row is read whole into RetencaoPrevidencia, a database procedure
 * computes the two withholdings from the bases and rates, the totals are derived here, and the
 * withholdings and totals alone go back to the row. Choosing a tax type enters the same path one
 * step earlier, by filling the rates before the computation. The withholdings must be settled
 * before the totals, which are derived from them. The remaining functions look up tax types,
 * suppliers and service classifications.
 */
#include "invoice_items/RetencaoPrevidencia.h"

#include "invoice_items/EstadoEdicao.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"

namespace invoice_items {

using core::Decimal;

// With a principal withholding of 110, 20 from subcontractors and 10 under process, the principal
// total is 80; an additional withholding of 30 with 5 under process gives 25, and the general
// total is 105. The results are not floored at zero, so deductions larger than the withholding
// give a negative total.
void TotalizaRetencaoPrevidencia(RetencaoPrevidencia& r) {
    r.totalPrincipal = r.retencaoPrincipal - r.retencaoSubcontratado - r.valorProcessoPrincipal;
    r.totalAdicional = r.retencaoAdicional - r.valorProcessoAdicional;
    // Comes last because it adds the two totals just assigned, not the ones r arrived with.
    r.totalGeral = r.totalPrincipal + r.totalAdicional;
}

// A released withholding keeps the value already in r: with liberaPrincipal set, 100 typed and 110
// computed, 100 stays and the totals start from it. The totals are rebuilt even when both are
// released, since the deductions may have changed.
void AplicaRetencaoCalculada(RetencaoPrevidencia& r, const RetencaoCalculada& calculada) {
    if (!r.liberaPrincipal)
        r.retencaoPrincipal = calculada.principal;
    if (!r.liberaAdicional)
        r.retencaoAdicional = calculada.adicional;
    TotalizaRetencaoPrevidencia(r);
}

// Only bases and rates are sent; the deductions and the release flags play no part in the
// procedure and are applied afterwards by AplicaRetencaoCalculada. r itself is not changed.
RetencaoCalculada CalculaRetencaoNoBanco(const RetencaoPrevidencia& r) {
    db::StoredProc proc;
    proc.SetStoredProcName(QStringLiteral("XELPA_MAT.PKG_ITEM_ENTRADA.CALCULAR_IMPOSTOS_PREVIDENCIA"));
    auto entrada = [&](const char* nome, const Decimal& valor,
                       db::ParamDirection dir = db::ParamDirection::Input) {
        proc.GetParams().CreateParam(db::ParamType::BCD, QString::fromLatin1(nome), dir).SetAsBCD(valor);
    };
    entrada("p_prev_base_calculo", r.base);
    entrada("p_prev_aliquota", r.aliquota);
    // The two results travel as input-output parameters that start at zero and are read back by
    // the same names after ExecProc, so these names must match the ones used in the return below.
    entrada("p_valor_principal", 0, db::ParamDirection::InputOutput);
    entrada("p_prev_base_15_anos", r.base15);
    entrada("p_prev_aliquota_15_anos", r.aliquota15);
    entrada("p_prev_base_20_anos", r.base20);
    entrada("p_prev_aliquota_20_anos", r.aliquota20);
    entrada("p_prev_base_25_anos", r.base25);
    entrada("p_prev_aliquota_25_anos", r.aliquota25);
    entrada("p_valor_adicional", 0, db::ParamDirection::InputOutput);
    proc.ExecProc();
    return {proc.ParamByName(QStringLiteral("p_valor_principal")).AsBCD(),
            proc.ParamByName(QStringLiteral("p_valor_adicional")).AsBCD()};
}

// For example, a zero base with goods of 1000, expenses of 50 and a discount share of 30 gives
// 1020, or 1050 when naoConsideraDesconto is set. A base of 700 comes back as 700 whatever the
// other amounts are.
Decimal BasePropostaPrevidencia(const Decimal& baseAtual, const Decimal& mercadoria, const Decimal& despesas,
                                const Decimal& descontoNota, bool naoConsideraDesconto) {
    if (!baseAtual.IsZero())
        return baseAtual;
    Decimal base = mercadoria + despesas;
    if (!naoConsideraDesconto)
        base -= descontoNota;
    return base;
}

namespace {

// The tax types of the withholding returns usable on inbound invoices of the category
// :SEQUENCIAL_CATEGORIA_ENTRADA.
const QString kTiposPermitidos = QStringLiteral(R"(
  FROM XELPA_FIS.TIPO_IMPOSTO T
 WHERE T.ENTRADA = 1
   AND T.REINF_RETENCAO_PREVIDENCIARIA = 1
   AND (COALESCE(T.PERMITIR_TODAS_CATEGORIAS, 1) = 1
        OR (T.PERMITIR_TODAS_CATEGORIAS = 0
            AND EXISTS (SELECT 1 FROM XELPA_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA C
                         WHERE C.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO
                           AND C.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA))))");

Decimal le(const db::DataSet& item, const char* campo) {
    return item.FieldByName(QString::fromLatin1(campo)).AsBCD();
}

// Written only when the value changes (Null reads as 0), so that a recomputation that arrives at
// the stored values leaves the row unchanged.
void grava(db::DataSet& item, const char* campo, const Decimal& v) {
    // The field is read and compared first because assigning it is what would mark the row as
    // changed.
    db::Field& f = item.FieldByName(QString::fromLatin1(campo));
    if (f.AsBCD() != v)
        f.SetAsBCD(v);
}

} // namespace

// kTiposPermitidos starts at FROM and ends inside the WHERE clause, so a select list goes before
// it and an ORDER BY or a further AND after it. LeTipoImpostoPrevidencia shares it, which keeps
// the search and the check of a typed code on the same filter.
QString SqlPesquisaTipoImposto() {
    return QStringLiteral("SELECT T.CODIGO_TIPO_IMPOSTO \"Código\", T.DESCRICAO \"Nome\"") +
           kTiposPermitidos + QStringLiteral("\n ORDER BY T.CODIGO_TIPO_IMPOSTO");
}

std::optional<TipoImpostoPrevidencia> LeTipoImpostoPrevidencia(const QVariant& codigo,
                                                               const QVariant& categoria) {
    db::Query q;
    // The cast makes the code compare as a number even when the variant holds text.
    q.SQL().SetText(QStringLiteral("SELECT T.DESCRICAO, T.REINF_ALIQUOTA_PRINCIPAL, T.REINF_ALIQUOTA_CPRB,\n"
                                   "       T.REINF_ALIQUOTA_15_ANOS, T.REINF_ALIQUOTA_20_ANOS, "
                                   "T.REINF_ALIQUOTA_25_ANOS, T.PERMITIR_ALIQUOTAS_DIVERSAS") +
                    kTiposPermitidos +
                    QStringLiteral("\n   AND T.CODIGO_TIPO_IMPOSTO = CAST(:CODIGO AS numeric)"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).SetValue(categoria);
    q.ParamByName(QStringLiteral("CODIGO")).SetValue(codigo);
    q.Open();
    // An unknown code and a type not allowed for the category give the same empty result, so the
    // caller cannot tell the two apart.
    if (q.IsEmpty())
        return std::nullopt;
    TipoImpostoPrevidencia t;
    t.descricao = q.FieldByName(QStringLiteral("DESCRICAO")).AsString();
    t.aliquotaPrincipal = le(q, "REINF_ALIQUOTA_PRINCIPAL");
    t.aliquotaCprb = le(q, "REINF_ALIQUOTA_CPRB");
    t.aliquota15 = le(q, "REINF_ALIQUOTA_15_ANOS");
    t.aliquota20 = le(q, "REINF_ALIQUOTA_20_ANOS");
    t.aliquota25 = le(q, "REINF_ALIQUOTA_25_ANOS");
    t.permitirAliquotasDiversas =
        q.FieldByName(QStringLiteral("PERMITIR_ALIQUOTAS_DIVERSAS")).AsInteger() != 0;
    return t;
}

bool FornecedorSobreReceitaBruta(const QVariant& codigoFornecedor) {
    const QVariant v = xelpa::BuscaCampo(QStringLiteral("XELPA_MAT.FORNECEDOR"),
                                         QStringLiteral("PREVIDENCIA_SOBRE_RECEITA_BRU"),
                                         QStringLiteral("CODIGO_FORNECEDOR"), QString(), codigoFornecedor);
    // A Null answer counts as "no", which leads AliquotaPrincipal to the type's ordinary principal
    // rate.
    return !db::IsNull(v) && v.toInt() == 1;
}

Decimal AliquotaPrincipal(const TipoImpostoPrevidencia& tipo, bool sobreReceitaBruta) {
    return sobreReceitaBruta ? tipo.aliquotaCprb : tipo.aliquotaPrincipal;
}

QString SqlPesquisaTipoServico() {
    return QStringLiteral(
        "SELECT CODIGO \"Código\", DESCRICAO \"Descrição\" FROM XELPA_FIS.V_REINF_CLASSIFICACAO_SERVICOS "
        "ORDER BY CODIGO");
}

QVariant DescricaoTipoServico(const QVariant& codigo) {
    return xelpa::BuscaCampo(QStringLiteral("XELPA_FIS.V_REINF_CLASSIFICACAO_SERVICOS"),
                             QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO"), QString(), codigo);
}

QString SiglaTipoRetencao(TipoRetencao tipo) {
    return tipo == TipoRetencao::Principal ? QStringLiteral("P") : QStringLiteral("A");
}

// The totals are loaded as stored, not recomputed, so whoever changes an amount in the struct has
// to run TotalizaRetencaoPrevidencia before writing it back.
RetencaoPrevidencia LeRetencao(const db::DataSet& item) {
    RetencaoPrevidencia r;
    r.base = le(item, "PREV_BASE_CALCULO");
    r.aliquota = le(item, "PREV_ALIQUOTA");
    r.retencaoPrincipal = le(item, "PREV_RETENCAO_PRINCIPAL");
    r.retencaoSubcontratado = le(item, "PREV_RETENCAO_SUBCONTRATADO");
    r.valorProcessoPrincipal = le(item, "PREV_VALOR_PROCESSO_PRINCIPAL");
    r.totalPrincipal = le(item, "PREV_TOTAL_PRINCIPAL");
    r.base15 = le(item, "PREV_BASE_15_ANOS");
    r.aliquota15 = le(item, "PREV_ALIQUOTA_15_ANOS");
    r.base20 = le(item, "PREV_BASE_20_ANOS");
    r.aliquota20 = le(item, "PREV_ALIQUOTA_20_ANOS");
    r.base25 = le(item, "PREV_BASE_25_ANOS");
    r.aliquota25 = le(item, "PREV_ALIQUOTA_25_ANOS");
    r.retencaoAdicional = le(item, "PREV_RETENCAO_ADICIONAL");
    r.valorProcessoAdicional = le(item, "PREV_VALOR_PROCESSO_ADICIONAL");
    r.totalAdicional = le(item, "PREV_TOTAL_ADICIONAL");
    r.totalGeral = le(item, "PREV_TOTAL_GERAL");
    // Only the value 1 releases a withholding; a Null flag leaves it to the computation.
    r.liberaPrincipal = item.FieldByName(QStringLiteral("LIBERA_RETENCAO_PRINCIPAL")).AsInteger() == 1;
    r.liberaAdicional = item.FieldByName(QStringLiteral("LIBERA_RETENCAO_ADICIONAL")).AsInteger() == 1;
    return r;
}

// Bases, rates and deductions are inputs and are not written. A released withholding goes back
// with the value it was read with, which grava then leaves alone.
void GravaRetencao(db::DataSet& item, const RetencaoPrevidencia& r) {
    grava(item, "PREV_RETENCAO_PRINCIPAL", r.retencaoPrincipal);
    grava(item, "PREV_RETENCAO_ADICIONAL", r.retencaoAdicional);
    grava(item, "PREV_TOTAL_PRINCIPAL", r.totalPrincipal);
    grava(item, "PREV_TOTAL_ADICIONAL", r.totalAdicional);
    grava(item, "PREV_TOTAL_GERAL", r.totalGeral);
}

// Makes no database call, so it suits a change in a deduction or in a typed withholding, where
// bases and rates stay the same.
void TotalizaRetencaoPrevidencia(db::DataSet& item) {
    RetencaoPrevidencia r = LeRetencao(item);
    TotalizaRetencaoPrevidencia(r);
    GravaRetencao(item, r);
}

void CalculaRetencaoPrevidencia(db::DataSet& item) {
    RetencaoPrevidencia r = LeRetencao(item);
    const RetencaoCalculada calculada = CalculaRetencaoNoBanco(r);
    // Checked before the first write: outside edit or insert state the computed values are dropped
    // and the row stays as it was.
    if (!EmEdicao(item))
        return;
    AplicaRetencaoCalculada(r, calculada);
    GravaRetencao(item, r);
}

// The fields are assigned without a state check, so the row must already be in edit or insert
// state.
void AplicaTipoImposto(db::DataSet& item, const TipoImpostoPrevidencia& tipo, bool sobreReceitaBruta) {
    item.FieldByName(QStringLiteral("DESCRICAO_TIPO_IMPOSTO")).SetAsString(tipo.descricao);
    item.FieldByName(QStringLiteral("PREV_ALIQUOTA")).SetAsBCD(AliquotaPrincipal(tipo, sobreReceitaBruta));
    item.FieldByName(QStringLiteral("PREV_ALIQUOTA_15_ANOS")).SetAsBCD(tipo.aliquota15);
    item.FieldByName(QStringLiteral("PREV_ALIQUOTA_20_ANOS")).SetAsBCD(tipo.aliquota20);
    item.FieldByName(QStringLiteral("PREV_ALIQUOTA_25_ANOS")).SetAsBCD(tipo.aliquota25);
    // Amounts already present are kept. The explicit zero matters for PREV_RETENCAO_ADICIONAL:
    // grava takes Null and 0 as equal, so a computed 0 would otherwise leave the field Null.
    for (const char* campo : {"PREV_BASE_CALCULO", "PREV_RETENCAO_SUBCONTRATADO", "PREV_BASE_15_ANOS",
                              "PREV_BASE_20_ANOS", "PREV_BASE_25_ANOS", "PREV_RETENCAO_ADICIONAL"}) {
        db::Field& f = item.FieldByName(QString::fromLatin1(campo));
        if (f.IsNull())
            f.SetAsBCD(0);
    }
    // Has to follow the assignments above, because it reads the bases and rates again from the
    // row.
    CalculaRetencaoPrevidencia(item);
}

} // namespace invoice_items
