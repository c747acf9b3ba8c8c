/*
 * Works out the average unit cost of an invoice item and writes it into the edited row.
 * Valor_Unitario costs each line with CalculaCustoItem and divides the chain's total itself, while
 * Valor_Unitario_Novo renews the DIFAL and takes the unit cost from the shared item rules. Both
 * need the row in edit or insert, start from notaAtual and end in gravaUnitario, which stores the
 * cost and may go on to the depreciation base. Q carries the quantity of the line last costed from
 * CalculaCustoItem to its callers.
 */
#include "xml_import/older/CustoItemLegado.h"

#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Fiscal.h"
#include "invoice_items/BensItemEntrada.h"
#include "invoice_items/ConsultasItem.h"
#include "invoice_items/CustoItemEntrada.h"
#include "invoice_items/DiferencialAliquota.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

namespace xml_import {

using core::Decimal;
using core::RoundingMode;
using invoice_items::DecimalDe;
using invoice_items::T2;

namespace {

const Decimal kCem(100);

// The integer part, towards zero.
Decimal inteiro(const Decimal& x) {
    // Rounding may step past the value, and the correction takes that step back: 2.7 becomes 3 and
    // then 2, -2.7 becomes -3 and then -2, while 2.3 is 2 at once.
    Decimal r = x.Round(0, RoundingMode::HalfAwayFromZero);
    if (x >= Decimal() && r > x)
        r = r - Decimal(1);
    else if (x < Decimal() && r < x)
        r = r + Decimal(1);
    return r;
}

int inteiroDe(const db::DataSet& ds, const char* campo) {
    const db::Field* f = ds.FindField(QLatin1String(campo));
    // A missing column counts like a null one, so a credit flag that the row does not carry means
    // no credit.
    return f && !f->IsNull() ? int(f->AsInteger()) : 0;
}

QVariant valor(const db::DataSet& ds, const char* campo) {
    return ds.FieldByName(QLatin1String(campo)).Value();
}

qint64 numero(const db::DataSet& ds, const char* campo) {
    return DecimalDe(ds, campo).ToInt64(RoundingMode::HalfEven);
}

} // namespace

Decimal TruncaDuasCasas(const Decimal& x) {
    // The small addition lifts values a hair below a full hundredth: 33.339999 gives 33.9999
    // hundredths, with the addition 34, so 33.34. An ordinary 12.345 gives 34.5001 and is still
    // cut to 12.34.
    static const Decimal vies = Decimal::FromString("0.0001");
    const Decimal parte = inteiro(x);
    return parte + Decimal::Div(inteiro((x - parte) * kCem + vies), kCem, 2, RoundingMode::HalfEven);
}

CustoItemLegado::CustoItemLegado(const db::DataSet& H, const db::DataSet& HDifal, db::DataSet& T)
    : m_h(H)
    , m_hDifal(HDifal)
    , m_t(T) {}

bool CustoItemLegado::emEdicao() const {
    return m_t.Active() && (m_t.State() == db::DataSetState::Edit || m_t.State() == db::DataSetState::Insert);
}

invoice_items::NotaCadeia CustoItemLegado::notaAtual() const {
    invoice_items::NotaCadeia atual{valor(m_h, "sequencial_nota_entrada"), valor(m_h, "codigo_empresa"),
                                    QVariant(), 0};
    // An invoice whose number is still zero is not looked up; devolucao stays 0 and the party
    // below is the supplier.
    if (DecimalDe(m_h, "sequencial_nota_entrada") != Decimal())
        atual.devolucao = xelpa::BuscaCampo(QStringLiteral("Xelpa_Mat.Categoria_Nota_Entrada"),
                                            QStringLiteral("nvl(Devolucao,0)"),
                                            QStringLiteral("Sequencial_Categoria_Entrada"), QString(),
                                            valor(m_h, "SEQUENCIAL_CATEGORIA_ENTRADA"))
                              .toInt();
    // A return category deals with a customer, all others with a supplier.
    atual.parte =
        atual.devolucao.toInt() != 0 ? valor(m_h, "codigo_cliente") : valor(m_h, "codigo_fornecedor");
    // The edited invoice's item is costed over the invoice's own totals.
    invoice_items::CopiaTotaisDaNota(m_t, [this](const char* coluna) { return valor(m_h, coluna); });
    return atual;
}

void CustoItemLegado::gravaUnitario(const Decimal& unitario) {
    db::Field& campo = m_t.FieldByName(QStringLiteral("VALOR_UNITARIO"));
    // The old cost must be read before the field is overwritten, as Base_Depreciacao_Bem compares
    // the pair; a null counts as zero.
    Custo_medio_unit_old = campo.IsNull() ? Decimal() : campo.AsBCD();
    campo.SetAsBCD(unitario);
    Custo_medio_unit_new = unitario;
    // A zero or negative cost is stored but leaves the depreciation base alone.
    if (unitario > Decimal())
        Base_Depreciacao_Bem();
}

void CustoItemLegado::Valor_Unitario() {
    if (!emEdicao())
        return;
    const invoice_items::NotaCadeia atual = notaAtual();
    Q = Decimal();
    // The first callback costs the edited row, the second a line the chain hands over. Total and
    // divisor are then divided here: 100 over 3 is stored as 33.3333333333.
    const invoice_items::CustoCadeia cadeia = invoice_items::CustoMedioUnitario(
        atual, valor(m_t, "CODIGO_MATERIAL"),
        [this] {
            // Called before Q is read, because the call is what sets Q for this line.
            const Decimal custo = CalculaCustoItem(m_t);
            return invoice_items::CustoLinha{custo, Q};
        },
        [this](const db::DataSet& linha) {
            const Decimal custo = CalculaCustoItem(linha);
            return invoice_items::CustoLinha{custo, Q};
        });
    // The column's ten decimals, rounded as the database rounds a value it stores.
    gravaUnitario(Decimal::Div(cadeia.total, cadeia.divisor, 10, RoundingMode::HalfAwayFromZero));
}

void CustoItemLegado::Valor_Unitario_Novo() {
    if (!emEdicao())
        return;
    const invoice_items::NotaCadeia atual = notaAtual();
    // Must precede LinhaCustoDe, so that the line's cost is taken from the row after the DIFAL was
    // worked out.
    CalculaDifal();
    gravaUnitario(invoice_items::CustoMedioUnitario(atual, valor(m_t, "CODIGO_MATERIAL"),
                                                    invoice_items::LinhaCustoDe(m_t))
                      .unitario);
}

Decimal CustoItemLegado::CalculaCustoItem(const db::DataSet& R) {
    auto d = [&R](const char* campo) {
        return DecimalDe(R, campo);
    };
    Q = d("QUANTIDADE_UND");
    // The item discount is added back, so the line's share is measured on the value before
    // discount.
    const Decimal bruto = d("VALOR_MERCADORIA") + d("VALOR_DESCONTO_ITEM");
    const Decimal totalProdutos = d("TOTAL_PRODUTOS_NOTA");
    const Decimal participacao =
        totalProdutos.IsZero()
            ? Decimal()
            : TruncaDuasCasas(Decimal::Div(bruto * kCem, totalProdutos, 20, RoundingMode::HalfEven));
    const Decimal desconto = T2(xelpa::PorCento(d("DESCONTOS_NOTA"), participacao));
    const Decimal despesas = T2(xelpa::PorCento(d("DESPESAS_ACESSORIAS_NOTA"), participacao));
    const Decimal frete = T2(d("VALOR_FRETE"));

    const Decimal creditoIpi =
        inteiroDe(R, "CREDITA_IPI") == 1 ? T2(xelpa::PorCento(d("VALOR_MERCADORIA"), d("IPI"))) : Decimal();
    Decimal creditoIcms;
    if (inteiroDe(R, "CREDITA_ICMS") == 1) {
        // With a net value of 100, a reduction of 30 and a rate of 18, the base is 70 and the
        // credit 12.60. With a reduction of 100 the base is zero and the credit is 18.00.
        const Decimal liquido = T2(bruto) - desconto;
        const Decimal base = T2(liquido - xelpa::PorCento(liquido, T2(d("REDUCAO_ICMS"))));
        // A base reduced to nothing takes the credit on the unreduced net value.
        creditoIcms = T2(xelpa::PorCento(base.IsZero() ? liquido : base, T2(d("ICMS"))));
    }
    const Decimal pis = inteiroDe(R, "CREDITA_PIS") == 1 ? T2(d("VALOR_PIS_NFE")) : Decimal();
    const Decimal cofins = inteiroDe(R, "CREDITA_COFINS") == 1 ? T2(d("VALOR_COFINS_NFE")) : Decimal();
    Decimal st, stRetido;
    if (inteiroDe(R, "CREDITA_ICMS_ST") == 1) {
        st = T2(d("VALOR_ICMS_ST"));
        // The retained amount counts only when the ordinary one is zero, so the two never add up.
        if (d("VALOR_ICMS_ST_RETIDO") > Decimal() && d("VALOR_ICMS_ST").IsZero())
            stRetido = T2(d("VALOR_ICMS_ST_RETIDO"));
    }
    // The DIFAL is always the edited item's, read from the row being costed.
    CalculaDifal();
    const Decimal difal = T2(d("VALOR_DIFERENCIAL_ALIQUOTA"));
    return T2(T2(bruto) + T2(d("VALOR_IPI")) - creditoIpi - creditoIcms - pis - cofins - desconto + despesas +
              frete + st + stRetido + difal);
}

void CustoItemLegado::CalculaDifal() {
    // Party, states and entry date come from m_hDifal, while the item is m_t whichever row is
    // being costed.
    invoice_items::NotaDifal nota;
    nota.ufOrigem = valor(m_hDifal, "UF_CLIENTE_FORNECEDOR").toString();
    nota.ufDestino = valor(m_hDifal, "UF_EMPRESA").toString();
    nota.fornecedor = numero(m_hDifal, "CODIGO_FORNECEDOR");
    nota.categoria = numero(m_hDifal, "SEQUENCIAL_CATEGORIA_ENTRADA");
    nota.natureza = numero(m_hDifal, "NATUREZA_ESTABELECIMENTO");
    nota.enquadramento = numero(m_hDifal, "ENQUADRAMENTO");
    nota.dataEntrada = valor(m_hDifal, "DATA_ENTRADA").toDateTime();
    nota.solicitaBoletimOcorrencia = solicita_boletim_ocorrencia == 1;
    invoice_items::CalculaDiferencialAliquotaItem(m_t, nota, CKLIBERABASEDIF);
}

void CustoItemLegado::Base_Depreciacao_Bem() {
    // Of the four pairs, gravaUnitario fills only the average cost; these methods set none of the
    // others, so they must hold their values before a cost is stored.
    const bool inalterados = valor_unitario_Old == valor_unitario_new && quantidade_Old == quantidade_new &&
                             valorBaseCiapOld == valorBaseCiapNew &&
                             Custo_medio_unit_old == Custo_medio_unit_new;
    invoice_items::Base_Depreciacao_Bem(m_t, {controle_patrimonial, QString()}, inalterados);
}

} // namespace xml_import
