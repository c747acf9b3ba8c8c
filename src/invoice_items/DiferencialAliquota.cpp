/*
 * Finds the calculation method for an item's ICMS rate differential and computes its base, its
 * value and the split between states. MetodoDifalItem comes first on both item routes: it looks
 * the method up with BuscaFormaCalculoDifal and stores it on the row.
 * CalculaDiferencialAliquotaItem then takes base and value from database functions and writes them
 * back. CalculaDifalItem instead gathers the row into an EntradaDifal, lets CalculaDifal work out
 * the shares, and writes back what its effect allows. CalculaDifal reads no dataset and gets base
 * and value through a FonteDifal, of which FonteDifalBanco is the one backed by the database.
 */
#include "invoice_items/DiferencialAliquota.h"

#include "invoice_items/ConsultasItem.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"

namespace invoice_items {

using core::Decimal;
using core::RoundingMode;

const QString kMsgAliquotaDestinoNaoInformada =
    QStringLiteral("A Alíquota UF Término não foi informada.\nPor Favor Verifique!");
const QString kMsgAliquotaDestinoIntegral =
    QStringLiteral("A Alíquota UF Término deve ser menor que 100%.\nPor Favor Verifique!");

namespace {

// Null, unreadable text and a real 0 all give 0, so CalculaDifal treats a blank rate and a rate of
// 0 alike.
Decimal Dec(const QVariant& v) {
    return core::DecimalFromVariant(v).value_or(Decimal());
}

// Halves go to the even cent: 0.125 becomes 0.12 and 0.135 becomes 0.14. This differs from the
// rule used for the reduced base in CalculaDifal.
Decimal R2(const Decimal& v) {
    return v.Round(2, RoundingMode::HalfEven);
}

// 18 becomes 0.18. CalculaDifal also uses Percentual(1), which is 0.01, as a factor that divides
// by 100.
Decimal Percentual(const Decimal& p) {
    return Decimal::Div(p, 100, 10, RoundingMode::HalfEven);
}

// Rule rows whose keys are all informed rank first; the classification exception and the supplier
// come after every rule. The rules count only while automatic entry taxes are on.
const QString kFormaDifal = QStringLiteral(
    "WITH cfg AS (SELECT CASE WHEN trim(coalesce(to_char(inicio_imposto_entrada_auto, 'YYYY-MM-DD'), ''))"
    "                              <> '' AND coalesce(ativa_nota_entrada_unificada, 0) > 0"
    "                         THEN 'S' ELSE 'N' END AS automatico"
    "               FROM xelpa.config_xelpa LIMIT 1)"
    "SELECT tmp.forma FROM ("
    "  SELECT r.difal_forma_calculo AS forma,"
    "         CASE WHEN n <> 0 AND e <> 0 AND c <> 0 THEN 0"
    "              WHEN n <> 0 AND e <> 0 THEN 1"
    "              WHEN n <> 0 AND c <> 0 THEN 2"
    "              WHEN e <> 0 AND c <> 0 THEN 3"
    "              WHEN n <> 0 THEN 4"
    "              WHEN c <> 0 THEN 5"
    "              WHEN e <> 0 THEN 6"
    "              ELSE 7 END AS ordem"
    "    FROM cfg, xelpa_fis.parametro_imp_ent_icms r,"
    "         LATERAL (SELECT coalesce(r.natureza_estabelecimento, 0) AS n,"
    "                         coalesce(r.enquadramento_estabelecimento, 0) AS e,"
    "                         coalesce(r.id_classificacao_fiscal, 0) AS c) k"
    "   WHERE cfg.automatico = 'S'"
    "     AND r.uf_origem = :uf_origem AND r.uf_destino = :uf_destino"
    "     AND r.sequencial_categoria_entrada = :categoria"
    "     AND (r.data_inicial IS NULL OR CAST(r.data_inicial AS date) <= CAST(:data_entrada AS date))"
    "     AND (r.data_final IS NULL OR CAST(:data_entrada AS date) <= CAST(r.data_final AS date))"
    "     AND (k.n = 0 OR :natureza = 0 OR k.n = :natureza)"
    "     AND (k.e = 0 OR :enquadramento = 0 OR k.e = :enquadramento)"
    "     AND (k.c = 0 OR :classificacao = 0 OR k.c = :classificacao)"
    "     AND (coalesce(r.codigo_natureza_operacao, 0) = 0 OR :cfop = 0"
    "          OR r.codigo_natureza_operacao = :cfop)"
    "     AND (coalesce(r.codigo_situacao_tributaria, '0') = '0'"
    "          OR coalesce(CAST(:cst AS varchar), '0') = '0'"
    "          OR r.codigo_situacao_tributaria = CAST(:cst AS varchar))"
    "  UNION ALL"
    "  SELECT f.forma_calculo_difal, 9"
    "    FROM xelpa_mat.material m"
    "    JOIN xelpa_fis.classificacao_fiscal f ON f.id_classificacao_fiscal = m.id_classificacao_fiscal"
    "   WHERE m.codigo_material = :produto AND f.possui_excecao_regra_difal = 1"
    "  UNION ALL"
    "  SELECT fo.forma_calculo_difal, 10 FROM xelpa_mat.fornecedor fo WHERE fo.codigo_fornecedor = "
    ":fornecedor"
    ") tmp ORDER BY tmp.ordem LIMIT 1");

} // namespace

// The row with the lowest order number wins: a rule with nature and classification (2) beats one
// with nature alone (4), and both beat the product's classification exception (9) and the supplier
// (10). For nature, framework, classification and operation code, a 0 in the rule or in the
// argument matches anything. Validity dates are inclusive and ignore the time of day, and an open
// end does not limit.
QString BuscaFormaCalculoDifal(const QString& cstIcms, const QString& ufOrigem, const QString& ufDestino,
                               qint64 fornecedor, qint64 produto, qint64 categoria, qint64 natureza,
                               qint64 enquadramento, qint64 classificacaoFiscal, qint64 cfop,
                               const QDateTime& dataEntrada) {
    db::Query q(nullptr);
    // The tax situation code is compared as text, so padding left on it would keep it from
    // matching a rule.
    AbreConsulta(q, kFormaDifal,
                 {{QStringLiteral("cst"), cstIcms.trimmed()},
                  {QStringLiteral("uf_origem"), ufOrigem},
                  {QStringLiteral("uf_destino"), ufDestino},
                  {QStringLiteral("fornecedor"), fornecedor},
                  {QStringLiteral("produto"), produto},
                  {QStringLiteral("categoria"), categoria},
                  {QStringLiteral("natureza"), natureza},
                  {QStringLiteral("enquadramento"), enquadramento},
                  {QStringLiteral("classificacao"), classificacaoFiscal},
                  {QStringLiteral("cfop"), cfop},
                  {QStringLiteral("data_entrada"), dataEntrada.date()}});
    // With no rule, exception or supplier row, the single-base method applies.
    if (q.IsEmpty())
        return kDifalBaseUnica;
    return q.Fields(0).AsString();
}

// The sign is dropped, so 18 against 12 and 12 against 18 both give 6, and the order of the
// arguments does not matter.
Decimal CalculaDiferencialAliquota(const QVariant& aliquotaIcms, const QVariant& aliquotaOrigem) {
    return (Dec(aliquotaIcms) - Dec(aliquotaOrigem)).Abs();
}

namespace {

// Parameters take their type from the value, so wrapping the decimal itself keeps it exact when
// bound.
QVariant V(const Decimal& d) {
    return QVariant::fromValue(d);
}

} // namespace

// The formula is in the database function, so a change to a method has to be made there.
// `liberaBase` and `baseDigitada` are passed through as they are, and a Null result comes back as
// 0.
Decimal CalculaBaseDiferencialAliquota(const QString& metodo, const Decimal& valorMercadoria,
                                       const Decimal& diferencial, const Decimal& origem,
                                       const Decimal& interno, int liberaBase, const Decimal& baseDigitada) {
    return PrimeiroValor(
        QStringLiteral(
            "SELECT xelpa_mat_pkg_item_entrada.calcula_base_dif_aliquota(:p_forma_calculo_difal,"
            " :p_valor_mercadoria, :p_diferencial_aliquota, :p_aliquota_estado_origem,"
            " :p_aliquota_icms_interno, :p_libera_base_dif_aliquota, :p_base_diferencial_aliquota)"),
        {{QStringLiteral("p_forma_calculo_difal"), metodo},
         {QStringLiteral("p_valor_mercadoria"), V(valorMercadoria)},
         {QStringLiteral("p_diferencial_aliquota"), V(diferencial)},
         {QStringLiteral("p_aliquota_estado_origem"), V(origem)},
         {QStringLiteral("p_aliquota_icms_interno"), V(interno)},
         {QStringLiteral("p_libera_base_dif_aliquota"), liberaBase},
         {QStringLiteral("p_base_diferencial_aliquota"), V(baseDigitada)}});
}

// The function takes the internal rate before the origin rate, the reverse of the base function,
// and the base before the differential. Swapped placeholders would still run but give other
// figures, so keep the statement's order when editing it.
Decimal CalculaValorDiferencialAliquota(const QString& metodo, const Decimal& valorMercadoria,
                                        const Decimal& diferencial, const Decimal& origem,
                                        const Decimal& interno, const Decimal& base) {
    return PrimeiroValor(
        QStringLiteral("SELECT xelpa_mat_pkg_item_entrada.calcula_valor_dif_aliquota(:p_forma_calculo_difal,"
                       " :p_valor_mercadoria, :p_base_diferencial_aliquota, :p_diferencial_aliquota,"
                       " :p_aliquota_icms_interno, :p_aliquota_estado_origem)"),
        {{QStringLiteral("p_forma_calculo_difal"), metodo},
         {QStringLiteral("p_valor_mercadoria"), V(valorMercadoria)},
         {QStringLiteral("p_base_diferencial_aliquota"), V(base)},
         {QStringLiteral("p_diferencial_aliquota"), V(diferencial)},
         {QStringLiteral("p_aliquota_icms_interno"), V(interno)},
         {QStringLiteral("p_aliquota_estado_origem"), V(origem)}});
}

// The base is computed first because the value depends on it. Both outputs are cleared before the
// inputs are read, so a caller must not pass one variable as both an output and an input.
void CalculaDiferencialAliquotaBaseValor(const QString& metodo, Decimal& valor, Decimal& base,
                                         const Decimal& valorMercadoria, const Decimal& diferencial,
                                         const Decimal& origem, const Decimal& interno, int liberaBase,
                                         const Decimal& baseDigitada) {
    valor = Decimal();
    base = Decimal();
    base = CalculaBaseDiferencialAliquota(metodo, valorMercadoria, diferencial, origem, interno, liberaBase,
                                          baseDigitada);
    valor = CalculaValorDiferencialAliquota(metodo, valorMercadoria, diferencial, origem, interno, base);
}

// Documents of a model other than 57 are answered without a query. A blank invoice key is bound as
// 0.
bool CteCalculaDifal(const QString& modeloDocumento, const QVariant& sequencialNota) {
    if (modeloDocumento.trimmed() != QStringLiteral("57"))
        return false;
    return PrimeiroValor(QStringLiteral(
                             "SELECT xelpa_mat_pkg_item_entrada.calcula_difal_cte(:SEQUENCIAL_NOTA_ENTRADA)"),
                         {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), NumeroOuZero(sequencialNota)}}) > 0;
}

// A company without a parameter row reads as 0 and so counts as not marked.
bool MarcarAutoNotaEntradaDifal(const QVariant& empresa) {
    return PrimeiroValor(
               QStringLiteral("SELECT coalesce(marcar_auto_nota_entrada_difal, 0)"
                              "  FROM xelpa_mat.parametro_materiais WHERE codigo_empresa = :codigo_empresa"),
               {{QStringLiteral("codigo_empresa"), NumeroOuZero(empresa)}}) > 0;
}

// Passes 0 for both the release flag and the typed base, so on this route a base entered by the
// user has no influence.
Decimal FonteDifalBanco::Base(const QString& metodo, const Decimal& valorMercadoria,
                              const Decimal& diferencial, const Decimal& origem, const Decimal& interno) {
    return CalculaBaseDiferencialAliquota(metodo, valorMercadoria, diferencial, origem, interno, 0, 0);
}

Decimal FonteDifalBanco::Valor(const QString& metodo, const Decimal& valorMercadoria,
                               const Decimal& diferencial, const Decimal& origem, const Decimal& interno,
                               const Decimal& base) {
    return CalculaValorDiferencialAliquota(metodo, valorMercadoria, diferencial, origem, interno, base);
}

// Works in percent rates and returns the figures with an effect that tells the caller which of
// them to store. The share and the poverty rate are settled first, so they are filled in even on
// the early returns.
ResultadoDifal CalculaDifal(const EntradaDifal& e, FonteDifal& fonte) {
    ResultadoDifal r;
    r.partilha = Dec(e.partilha);
    // A blank or zero share means that the whole differential goes to the destination state. A
    // negative one stays as it is and is caught by the check on the rates below.
    if (r.partilha.IsZero())
        r.partilha = 100;
    // A negative rate counts as none.
    r.pobreza = Dec(e.pobreza) > 0 ? Dec(e.pobreza) : Decimal();
    const Decimal D = Dec(e.aliquotaDestino), I = Dec(e.aliquotaInterestadual), R = Dec(e.reducaoDestino);
    const Decimal& P = r.partilha;
    const Decimal& F = r.pobreza;
    const Decimal B = e.baseIcms;

    // Without both rates and a positive share there is nothing to calculate. A missing destination
    // rate is the one case that also sends a message and asks for the focus; a missing interstate
    // rate ends here silently.
    if (!(D > 0 && I > 0 && P > 0)) {
        r.efeito = ResultadoDifal::Efeito::Zerado;
        if (!(D > 0)) {
            r.mensagem = kMsgAliquotaDestinoNaoInformada;
            r.focaDestino = true;
        }
        return r;
    }
    // With no goods value the effect stays as ResultadoDifal initialises it, and the source is not
    // asked for figures.
    if (!(e.valorMercadoria > 0))
        return r;

    const Decimal dif = CalculaDiferencialAliquota(QVariant::fromValue(D), QVariant::fromValue(I));
    // The ICMS base is passed where the source's parameter is called goods value. The base has to
    // come before the value, which takes it as an argument.
    const Decimal base = fonte.Base(e.metodo, B, dif, I, D);
    const Decimal valor = fonte.Valor(e.metodo, B, dif, I, D, base);
    // An ICMS base of 1000.00 at an interstate rate of 12 gives 120.00, the tax already due at the
    // origin.
    const Decimal icmsOrigem = R2(I * B * Percentual(1));

    Decimal difal;
    // Single base: suppose the source returns a base of 1000.00 for rates of 18 and 12 and an
    // origin tax of 120.00. A reduction of 20 lowers the base to 800.00 and the differential to
    // 144.00 - 120.00 = 24.00. The reduced base serves the tax and the poverty amount, while
    // baseDestino keeps the unreduced one.
    if (e.metodo == kDifalBaseUnica) {
        r.baseDestino = base;
        difal = valor;
        Decimal baseReduzida = base;
        if (R > 0) {
            baseReduzida = (base - base * Percentual(R)).Round(2, RoundingMode::HalfAwayFromZero);
            difal = R2(Percentual(D) * baseReduzida) - icmsOrigem;
        }
        // A differential of 24.00 with a share of 60 splits into 14.40 for the destination and
        // 9.60 for the origin. In this branch the poverty amount comes on top and is not taken out
        // of the differential.
        r.valorDestino = R2(Percentual(P) * difal);
        r.valorInicio = R2(difal * Percentual(Decimal(100) - P));
        r.valorPobreza = F > 0 ? R2(Percentual(F) * baseReduzida) : Decimal();
    } else {
        // The source's figures stand when there is neither a reduction nor a poverty rate;
        // otherwise both are recomputed here, because the source receives neither rate.
        if (!(R > 0) && !(F > 0)) {
            r.baseDestino = base;
            difal = valor;
        } else {
            // Takes the origin tax out before the destination tax is built in: 1000.00 - 120.00 =
            // 880.00. A reduction of 10 would then leave 792.00.
            Decimal g = R2(B - icmsOrigem);
            if (R > 0)
                g = R2(g - R * g * Percentual(1));
            Decimal J = Percentual(D + F);
            // When the poverty rate is what pushes the sum to 100 % or more, it is left out of the
            // divisor: 99 + 2 falls back to 0.99.
            if (J >= 1 && D < 100)
                J = Percentual(D);
            // A destination rate of 100 % or more leaves nothing to divide by: refused.
            if (J >= 1) {
                // The values are left uncalculated, and CalculaDifalItem keeps the four amounts
                // already on the row.
                r.efeito = ResultadoDifal::Efeito::Recusado;
                r.mensagem = kMsgAliquotaDestinoIntegral;
                r.focaDestino = true;
                return r;
            }
            // The tax is part of its own base, hence the division: with rates of 18 and 2, 880.00
            // / 0.80 = 1100.00, and the differential is 220.00 - 120.00 = 100.00.
            const Decimal L = Decimal::Div(g, Decimal(1) - J, 2, RoundingMode::HalfEven);
            r.baseDestino = L;
            difal = R2(L * J) - icmsOrigem;
        }
        // The poverty amount is taken on the original ICMS base, not on the grossed-up one: 2 % of
        // 1000.00 is 20.00. It comes out of the differential before the split, so 80.00 is left to
        // share.
        r.valorPobreza = F > 0 ? R2(Percentual(F) * B) : Decimal();
        r.valorDestino = R2((difal - r.valorPobreza) * Percentual(P));
        // The origin state gets the remainder instead of its own percentage, so the three parts
        // add up to the differential: with a share of 60, 20.00 + 48.00 + 32.00 = 100.00.
        r.valorInicio = R2(difal - r.valorPobreza - r.valorDestino);
    }
    r.efeito = ResultadoDifal::Efeito::Calculado;
    return r;
}

namespace {

// The column must exist: unlike DecimalDe, this has no absent case that reads as 0.
Decimal Campo(const db::DataSet& item, const char* nome) {
    return item.FieldByName(QLatin1String(nome)).AsBCD();
}
// Hands over the raw value, leaving it to Dec in CalculaDifal to turn Null into 0.
QVariant Valor(const db::DataSet& item, const char* nome) {
    return item.FieldByName(QLatin1String(nome)).Value();
}
void Grava(db::DataSet& item, const char* nome, const Decimal& v) {
    item.FieldByName(QLatin1String(nome)).SetAsBCD(v);
}

} // namespace

// Besides returning the method it stores it in FORMA_CALCULO_DIFAL, so calling it changes the row.
QString MetodoDifalItem(db::DataSet& item, const NotaDifal& nota) {
    db::Field& forma = item.FieldByName(QStringLiteral("FORMA_CALCULO_DIFAL"));
    // In this case the method already on the row is kept, with no lookup and no write.
    if (nota.solicitaBoletimOcorrencia)
        return forma.AsString();
    // A Null code reaches the search as 0, which the rules accept as matching anything.
    const QString metodo = BuscaFormaCalculoDifal(
        item.FieldByName(QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA")).AsString(), nota.ufOrigem,
        nota.ufDestino, nota.fornecedor, Campo(item, "CODIGO_MATERIAL").ToInt64(core::RoundingMode::HalfEven),
        nota.categoria, nota.natureza, nota.enquadramento,
        Campo(item, "ID_CLASSIFICACAO_FISCAL").ToInt64(core::RoundingMode::HalfEven),
        Campo(item, "CODIGO_NATUREZA_OPERACAO").ToInt64(core::RoundingMode::HalfEven), nota.dataEntrada);
    forma.SetAsString(metodo);
    return metodo;
}

void CalculaDiferencialAliquotaItem(db::DataSet& item, const NotaDifal& nota, bool liberaBase) {
    const QString metodo = MetodoDifalItem(item, nota);
    // The method has been stored by now, but without a goods value the amounts already on the row
    // stay as they are.
    if (!(Campo(item, "VALOR_MERCADORIA") > 0))
        return;
    Decimal valor, base;
    // The base now on the row goes in as the typed one and is overwritten below with the
    // function's answer, so it must be read before the writes.
    CalculaDiferencialAliquotaBaseValor(
        metodo, valor, base, Campo(item, "BASE_CALCULO_ICMS"), Campo(item, "DIFERENCIAL_ALIQUOTA"),
        Campo(item, "ALIQUOTA_ESTADO_ORIGEM"), Campo(item, "ALIQUOTA_ICMS_INTERNO"), liberaBase ? 1 : 0,
        Campo(item, "BASE_DIFERENCIAL_ALIQUOTA"));
    Grava(item, "VALOR_DIFERENCIAL_ALIQUOTA", valor);
    Grava(item, "BASE_DIFERENCIAL_ALIQUOTA", base);
}

// The dataset has to accept writes before the call, since the method, the share and the poverty
// rate are stored whatever the outcome.
ResultadoDifal CalculaDifalItem(db::DataSet& item, const NotaDifal& nota, FonteDifal& fonte) {
    EntradaDifal e;
    e.metodo = MetodoDifalItem(item, nota); // written on every path
    e.baseIcms = Campo(item, "BASE_CALCULO_ICMS");
    e.valorMercadoria = Campo(item, "VALOR_MERCADORIA");
    e.aliquotaDestino = Valor(item, "DIFAL_ALIQUOTA_ICMS_DESTINO");
    e.aliquotaInterestadual = Valor(item, "DIFAL_ALIQUOTA_INTERESTADUAL");
    e.reducaoDestino = Valor(item, "DIFAL_ALIQUOTA_REDUCAO_DESTINO");
    e.partilha = Valor(item, "DIFAL_PERCENTUAL_PARTILHA");
    e.pobreza = Valor(item, "DIFAL_PERCENTUAL_POBREZA");
    const ResultadoDifal r = CalculaDifal(e, fonte);
    // These are the settled rates, so a blank share shows as 100 on the row and a negative poverty
    // rate as 0.
    Grava(item, "DIFAL_PERCENTUAL_PARTILHA", r.partilha);
    Grava(item, "DIFAL_PERCENTUAL_POBREZA", r.pobreza);
    // A zeroed result is written as well, replacing amounts from an earlier calculation. With
    // other effects the earlier amounts remain, and the caller finds any message and focus request
    // in the returned result.
    if (r.efeito == ResultadoDifal::Efeito::Calculado || r.efeito == ResultadoDifal::Efeito::Zerado) {
        Grava(item, "DIFAL_BASE_ICMS_DESTINO", r.baseDestino);
        Grava(item, "DIFAL_VALOR_ICMS_INICIO", r.valorInicio);
        Grava(item, "DIFAL_VALOR_ICMS_DESTINO", r.valorDestino);
        Grava(item, "DIFAL_VALOR_COMBATE_POBREZA", r.valorPobreza);
    }
    return r;
}

} // namespace invoice_items
