/*
 * Checks an electronic invoice key against the invoice's header and computes the ICMS of an
 * inbound item, with small lookups for the state declaration and the deferral field. The
 * computation itself touches no database: the Precisa functions say which stored facts an item
 * needs, the Busca functions read them, and CalculaIcmsItem works on the filled input.
 * CalculaIcmsItemEntrada runs these steps in that order and shows the warning. RateioItensNota
 * reads an invoice's items once and answers for each from memory, so what it holds can age when
 * shares are saved afterwards.
 */
#include "framework/U_XELPA_Fiscal.h"

#include "framework/Rotinas.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditLook.h"

#include <QPalette>
#include <QStringList>

namespace xelpa {

// The extern declaration in the header gives this constant external linkage; without that include
// a namespace-level const would be visible in this file only.
const QString kMsgRateioSemTotalProdutos = QStringLiteral(
    "Não é possível ratear o desconto ou as despesas acessórias da nota: o total de "
    "produtos e serviços da nota está zerado. Informe o total da nota antes de calcular o ICMS "
    "dos itens.");

namespace {

const QString kQuebraLinha = QStringLiteral("\n");

// A key position read as an integer; a non-digit is the conversion error.
int Inteiro(const QString& digitos) {
    bool ok = false;
    const int valor = digitos.toInt(&ok);
    // toInt alone would accept a sign or surrounding blanks, as in "+5"; the comparison lets
    // through only text that SoNumeros returns unchanged.
    if (!ok || SoNumeros(digitos) != digitos)
        throw EConvertError(core::TextoNaoInteiro(digitos));
    return valor;
}

// Gives the two-character form the access key uses for month and year: 3 becomes "03" and 2024
// becomes "24".
QString DoisDigitos(int valor) {
    return QStringLiteral("%1").arg(valor % 100, 2, 10, QLatin1Char('0'));
}

using core::Decimal;

// Money and rates to cents, halves to the even neighbour.
Decimal R2(const Decimal& x) {
    return Arredonda(2, x);
}

// The share of `valor` that `parte` takes of `total` (V x 100 / total x valor / 100): the exact
// quotient rounded once to cents, halves to the even neighbour.
Decimal Rateio(const Decimal& parte, const Decimal& valor, const Decimal& total) {
    // Multiplying before the single division keeps a rounded percentage out of the result: a part
    // of 100 in a total of 300 takes 1000 / 300 = 3.33 of a discount of 10. The total must not be
    // zero; CalculaIcmsItem tests that first.
    return Decimal::Div(parte * valor, total, 2, core::RoundingMode::HalfEven);
}

// A code (a country, a currency index) compared as the whole number it is.
bool IgualA(const QVariant& valor, qint64 codigo) {
    // Null is tested apart because toLongLong would turn it into 0, and a missing code would then
    // equal code 0.
    return !db::IsNull(valor) && valor.toLongLong() == codigo;
}

// The kinds of "'DE','FE'" as separate values, so that each one is bound instead of spliced.
QStringList TiposNatureza(const QString& lista) {
    // Reads one quoted value per round and returns only at the end of the text after a complete
    // value, so the result has at least one entry. An empty list, a missing quote or a trailing
    // comma raises the exception.
    QStringList tipos;
    qsizetype i = 0;
    const auto invalida = [&] {
        return core::Exception(QStringLiteral("Lista de tipos de natureza inválida: %1").arg(lista));
    };
    for (;;) {
        while (i < lista.size() && lista.at(i) == u' ')
            ++i;
        if (i >= lista.size() || lista.at(i) != u'\'')
            throw invalida();
        QString valor;
        for (++i;; ++i) {
            if (i >= lista.size())
                throw invalida();
            if (lista.at(i) == u'\'') {
                // A doubled quote stands for one quote inside the value, so 'A''B' yields A'B; a
                // single one closes the value.
                if (i + 1 < lista.size() && lista.at(i + 1) == u'\'') {
                    valor.append(u'\'');
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            valor.append(lista.at(i));
        }
        tipos.append(valor);
        while (i < lista.size() && lista.at(i) == u' ')
            ++i;
        if (i >= lista.size())
            return tipos;
        if (lista.at(i) != u',')
            throw invalida();
        ++i;
    }
}

void PintaFundo(QWidget* edit, const QColor& cor) {
    // The palette is copied and changed in one role, so the edit's other colours stay as they
    // were.
    QPalette paleta = edit->palette();
    paleta.setColor(QPalette::Base, cor);
    edit->setPalette(paleta);
}

} // namespace

// The tests run from the key's form to its contents. A wrong length or check digit ends the check
// with its own message, since comparing fields of a malformed key would only add misleading lines;
// the header divergences are then gathered and shown together.
void ValidaChaveAcesso(const QString& chave, int uf, const QString& cnpj, const QDateTime& emissao,
                       int modelo, int serie, int numero, const QString& segundoDocumento,
                       QString& mensagem) {
    mensagem.clear();
    // The length comes first because every fixed position read below relies on 44 characters.
    if (chave.size() != 44) {
        mensagem += QStringLiteral("Chave de Acesso deve possuir 44 dígitos") + kQuebraLinha;
        return;
    }
    // Letters may stand only in the issuer's CNPJ (characters 7 to 20); anywhere else a character
    // that is no digit is the conversion error of reading the key's numbers.
    for (qsizetype i = 0; i < chave.size(); ++i)
        if ((i < 6 || i > 19) && (chave.at(i) < u'0' || chave.at(i) > u'9'))
            throw EConvertError(core::TextoNaoInteiro(chave.at(i)));
    // The last character is the check digit, computed over the 43 before it.
    if (DigitoChaveAcesso(chave.left(43)) != chave.mid(43, 1)) {
        mensagem += QStringLiteral("Chave de Acesso Inválida!") + kQuebraLinha;
        return;
    }
    if (cnpj.isEmpty())
        return;

    QString linhas;
    const auto acrescenta = [&](const QString& linha) {
        linhas += linha + kQuebraLinha;
    };
    if (Inteiro(chave.mid(0, 2)) != uf)
        acrescenta(QStringLiteral("   Estado inválido"));
    // The key holds the year before the month: an invoice of March 2024 has "2403" from the third
    // character on. An invalid date has month and year 0 and so compares as "00".
    if (chave.mid(4, 2) != DoisDigitos(emissao.date().month()))
        acrescenta(QStringLiteral("   Mês Inválido"));
    if (chave.mid(2, 2) != DoisDigitos(emissao.date().year()))
        acrescenta(QStringLiteral("   Ano Inválido"));

    // Series 890 to 899 are issued by the tax authority on the issuer's behalf.
    bool serieOk = false;
    const int serieChave = chave.mid(22, 3).toInt(&serieOk);
    const bool serieAvulsa = serieOk && serieChave >= 890 && serieChave <= 899;
    // The header's document is normalized and brought to the key's 14 characters before comparing,
    // but segundoDocumento is compared as given, so the caller must pass it already in that form
    // and in upper case. A match with either document is enough.
    const QString emitente = chave.mid(6, 14).toUpper();
    if (emitente != ZerosEsquerda(NormalizaDocumento(cnpj), 14) && !segundoDocumento.isEmpty() &&
        emitente != segundoDocumento && !serieAvulsa)
        acrescenta(QStringLiteral("   CNPJ/CPF inválido"));

    if (Inteiro(chave.mid(20, 2)) != modelo)
        acrescenta(QStringLiteral("   Modelo inválido"));
    if (Inteiro(chave.mid(22, 3)) != serie)
        acrescenta(QStringLiteral("   Série inválida"));
    // Nine digits reach at most 999999999, which fits an int.
    if (Inteiro(chave.mid(25, 9)) != numero)
        acrescenta(QStringLiteral("   Número inválido"));

    if (!linhas.isEmpty())
        mensagem = QStringLiteral("Divergencia entre Chave de Acesso e Informação Digitada na Nota: ") +
                   kQuebraLinha + linhas +
                   QStringLiteral("Por Favor Corrija a Informação e Tente Novamente!");
}

// Multiplying by an exact 0.01 needs no division and so no choice of scale: 18% of 200 is 200 x 18
// x 0.01 = 36. Callers round where they need to.
Decimal PorCento(const Decimal& valor, const Decimal& percentual) {
    static const Decimal umCentesimo = Decimal::FromString("0.01");
    return valor * percentual * umCentesimo;
}

// With a zero products total CalculaIcmsItem refuses the apportionment and never looks at the
// other items, so the query is spared. This condition must stay in step with the one there.
bool PrecisaRateioOutrosItens(const IcmsItemEntrada& e) {
    return e.ajustaRateio && !e.totalProdutosNota.IsZero() &&
           (e.descontoNota > 0 || e.despesasAcessoriasNota > 0);
}

// The tax-included settings are read only in the branch for type 1, after the test of
// calculaValor.
bool PrecisaCasasImpostoIncluso(const IcmsItemEntrada& e) {
    return e.calculaValor && e.tipoTributacao == 1;
}

// The result starts as a copy of the input's rate, reduction, base and value, so whatever a branch
// leaves alone comes back unchanged. The shares are computed first because the base depends on
// them.
IcmsItemResultado CalculaIcmsItem(const IcmsItemEntrada& e) {
    IcmsItemResultado r{e.aliquota, e.reducao, e.base, e.valor, Decimal(), Decimal(), QString()};
    // The item's own discount is added back, so both the shares and the base start from the amount
    // before that discount.
    const Decimal v = e.valorMercadoria + e.valorDescontoItem;

    // The shares are proportions of the invoice total: without one there is nothing to divide by.
    if ((e.descontoNota > 0 || e.despesasAcessoriasNota > 0) && e.totalProdutosNota.IsZero()) {
        r.mensagem = kMsgRateioSemTotalProdutos;
    } else {
        if (e.descontoNota > 0)
            r.descontoRateado = Rateio(v, e.descontoNota, e.totalProdutosNota);
        if (e.despesasAcessoriasNota > 0)
            r.despesasRateadas = Rateio(v, e.despesasAcessoriasNota, e.totalProdutosNota);
        // The adjustment comes after both shares are rounded, since it measures what that rounding
        // left over.
        if (e.ajustaRateio)
            AplicaAjusteRateio(r.descontoRateado, r.despesasRateadas, e.outros, e.descontoNota,
                               e.despesasAcessoriasNota);
    }

    // The lambda reads r.reducao and the shares when it is called, not here; a branch that changes
    // the reduction must do so before calling it.
    const auto recalculaBase = [&] {
        // A positive valorPauta replaces the goods amount under modality 1, but the shares above
        // still follow the goods amount.
        const Decimal& p = (e.modalidadeIcms == 1 && e.valorPauta > 0) ? e.valorPauta : v;
        Decimal s = p + e.valorIpi + r.despesasRateadas + e.valorFrete;
        if (!e.naoConsideraDesconto)
            s -= r.descontoRateado;
        // For goods 1000, IPI 50, expenses 20, freight 30 and a discount of 100 the sum is 1000; a
        // reduction of 10% takes 100 off and the base is 900.
        r.base = R2(s - R2(PorCento(s, r.reducao)));
    };
    // The deferred part is taken off the value without rounding it again.
    const auto semDiferido = [&](const Decimal& valor) {
        // The result can carry more than two decimals: 180 with 33.33% deferred gives 180 - 59.994
        // = 120.006.
        return valor - PorCento(valor, e.icmsDiferido);
    };

    if (e.tipoTributacao == 1) {
        // Kept in a variable because recalculaBase changes r.base, and the tax-included part below
        // must still know whether the base is a fresh amount or one that was kept.
        const bool baseRecalculada = (r.base.IsZero() || e.atualizaBase) && v > 0;
        if (baseRecalculada)
            recalculaBase();
        // Without the value computation the input's value comes back as it was, with no deferral
        // taken off.
        if (!e.calculaValor)
            return r;
        if (!e.impostoIncluso) {
            r.valor = R2(PorCento(r.base, r.aliquota));
        } else {
            const int casas = e.casasImpostoIncluso;
            r.base = Arredonda(quint8(casas), r.base);
            // A fresh amount of 110 at 10% without decimals splits into 110 x 10 / 110 = 10 of tax
            // and a base of 100, so base and tax add up to the amount. A kept base of 100 gives
            // the same tax of 10 and is not reduced a second time.
            if (baseRecalculada) {
                // Tax included in the amount: amount / ((rate + 100) / rate) as one exact quotient,
                // and the base is what is left of the amount.
                r.valor = r.aliquota.IsZero() ? Decimal()
                                              : Decimal::Div(r.base * r.aliquota, r.aliquota + 100, casas,
                                                             core::RoundingMode::HalfEven);
                // The subtraction must follow the tax computation, which needs the full amount.
                r.base = r.base - r.valor;
            } else {
                // A kept base already excludes the tax: the tax is taken on it and the base stays.
                r.valor = Arredonda(quint8(casas), PorCento(r.base, r.aliquota));
            }
        }
        // Deferral lowers only the value; the base has already been settled.
        r.valor = semDiferido(r.valor);
    } else if (e.cst090Especial) {
        // This branch uses the base as given, without the shares, and computes the value whatever
        // calculaValor says.
        r.valor = semDiferido(R2(PorCento(r.base, r.aliquota)));
    } else {
        // Rate and reduction are cleared before the base is rebuilt, so the untaxed base is the
        // full amount with nothing reduced.
        r.aliquota = 0;
        r.reducao = 0;
        if (r.base.IsZero() || e.atualizaBase)
            recalculaBase();
        if (e.calculaValor)
            r.valor = 0;
    }
    return r;
}

std::unique_ptr<db::Query> RateioItensNota::Consulta(core::Chave sequencialNota) {
    auto q = std::make_unique<db::Query>(nullptr);
    q->SetFetchBlockSize(0); // the invoice's items: read at once
    q->Prepare();
    // The largest first; equal totals: the lowest item key, so the same item always takes the residue.
    q->SQL().SetText(QStringLiteral("SELECT i.sequencial_item_entrada AS item,"
                                    "       COALESCE(i.desconto_nota, 0) AS desconto,"
                                    "       COALESCE(i.despesas_acessorias, 0) AS despesas"
                                    "  FROM xelpa_mat.item_entrada i"
                                    " WHERE i.sequencial_nota_entrada = :p_sequencial_nota"
                                    " ORDER BY i.valor_total DESC NULLS LAST, i.sequencial_item_entrada"));
    q->ParamByName(QStringLiteral("p_sequencial_nota")).SetAsChave(sequencialNota);
    return q;
}

RateioItensNota RateioItensNota::Busca(core::Chave sequencialNota) {
    const auto q = Consulta(sequencialNota);
    q->Open();
    return De(*q);
}

// Expects the open statement of Consulta, with its column names and order. The field references
// are looked up once and give the current row's values as the cursor moves.
RateioItensNota RateioItensNota::De(db::Query& q) {
    RateioItensNota r;
    const db::Field& item = q.FieldByName(QStringLiteral("item"));
    const db::Field& desconto = q.FieldByName(QStringLiteral("desconto"));
    const db::Field& despesas = q.FieldByName(QStringLiteral("despesas"));
    r.m_itens.reserve(q.RecordCount());
    for (q.First(); !q.Eof(); q.Next()) {
        const Partes p{desconto.AsBCD(), despesas.AsBCD()};
        r.m_desconto += p.desconto;
        r.m_despesas += p.despesas;
        // Only the first row sets the largest item; an invoice without items leaves it empty.
        if (!r.m_maior)
            r.m_maior = item.AsChave();
        r.m_itens.insert(item.AsChave(), p);
    }
    return r;
}

// Takes the item's own stored shares off the sums instead of adding up the others. With three
// items holding 3.33 each, the sum is 9.99 and each item sees two others holding 6.66.
RateioOutrosItens RateioItensNota::Outros(core::Chave sequencialItem) const {
    RateioOutrosItens r;
    r.itens = m_itens.size();
    r.descontoOutros = m_desconto;
    r.despesasOutros = m_despesas;
    const auto proprio = m_itens.constFind(sequencialItem);
    if (proprio != m_itens.constEnd()) {
        --r.itens;
        r.descontoOutros -= proprio->desconto;
        r.despesasOutros -= proprio->despesas;
    }
    // An empty m_maior gives false, as does an item that is not stored yet.
    r.maiorItem = m_maior && *m_maior == sequencialItem;
    return r;
}

// Reads the invoice's items on every call; a loop over many items is better served by one
// RateioItensNota and its Outros.
RateioOutrosItens BuscaRateioOutrosItens(core::Chave sequencialNota, core::Chave sequencialItem) {
    return RateioItensNota::Busca(sequencialNota).Outros(sequencialItem);
}

CasasImpostoIncluso CasasImpostoIncluso::De(const QVariant& paisEmpresa, const QVariant& moedaNacional,
                                            const QVariant& indiceNota) {
    CasasImpostoIncluso c;
    c.incluso = IgualA(paisEmpresa, 5860);
    // Whole units in the national currency, else cents.
    if (c.incluso)
        c.casas = (!db::IsNull(indiceNota) && IgualA(moedaNacional, indiceNota.toLongLong())) ? 0 : 2;
    return c;
}

CasasImpostoIncluso BuscaCasasImpostoIncluso(core::Chave sequencialNota) {
    const QVariant pais = BuscaConfig(QStringLiteral("codigo_pais_empresa"));
    // The country decides first, so the invoice and the currency setting are read only where the
    // tax is included in the price.
    if (!IgualA(pais, 5860))
        return CasasImpostoIncluso::De(pais, {}, {});
    db::Query nota(nullptr);
    nota.SQL().Add(QStringLiteral("SELECT codigo_indice FROM xelpa_mat.nota_entrada"));
    nota.SQL().Add(QStringLiteral(" WHERE sequencial_nota_entrada = :p_sequencial_nota"));
    nota.ParamByName(QStringLiteral("p_sequencial_nota")).SetAsChave(sequencialNota);
    nota.Open();
    // An invoice that is not found counts as one without a currency index and so ends with 2
    // decimals.
    const QVariant indice =
        nota.IsEmpty() ? QVariant() : nota.FieldByName(QStringLiteral("codigo_indice")).Value();
    return CasasImpostoIncluso::De(pais, BuscaConfig(QStringLiteral("moeda_nacional")), indice);
}

void CasasImpostoIncluso::Aplica(IcmsItemEntrada& e) const {
    e.impostoIncluso = incluso;
    // Otherwise the input keeps its decimals, which the computation does not read while
    // impostoIncluso is false.
    if (incluso)
        e.casasImpostoIncluso = casas;
}

void BuscaCasasImpostoIncluso(IcmsItemEntrada& e, core::Chave sequencialNota) {
    BuscaCasasImpostoIncluso(sequencialNota).Aplica(e);
}

// Rate, reduction, base and value are both read and written, while the two shares are only
// written. The outputs are assigned at the end, so an exception from one of the reads leaves the
// caller's variables as they were.
void CalculaIcmsItemEntrada(Decimal& aliquotaIcms, Decimal& reducaoIcms, Decimal& baseIcms,
                            const Decimal& descontoNota, const Decimal& valorMercadoria,
                            const Decimal& totalProdutosNota, const Decimal& despesasAcessoriasNota,
                            const Decimal& valorFrete, const Decimal& valorIpi, double tipoTributacao,
                            double ajustaRateio, Decimal& descontoRateado, Decimal& despesasRateadas,
                            Decimal& valorIcms, double atualizaBase, double calculaValor,
                            core::Chave sequencialNota, core::Chave sequencialItem,
                            double naoConsideraDesconto, double cst090Especial, const Decimal& icmsDiferido,
                            const Decimal& valorDescontoItem, double modalidadeIcms,
                            const Decimal& valorPauta) {
    IcmsItemEntrada e;
    e.aliquota = aliquotaIcms;
    e.reducao = reducaoIcms;
    e.base = baseIcms;
    e.valor = valorIcms;
    e.descontoNota = descontoNota;
    e.valorMercadoria = valorMercadoria;
    e.totalProdutosNota = totalProdutosNota;
    e.despesasAcessoriasNota = despesasAcessoriasNota;
    e.valorFrete = valorFrete;
    e.valorIpi = valorIpi;
    // Any type other than 1 becomes 0, the untaxed path unless cst090Especial is set.
    e.tipoTributacao = tipoTributacao == 1 ? 1 : 0;
    e.ajustaRateio = ajustaRateio == 1;
    e.atualizaBase = atualizaBase == 1;
    e.calculaValor = calculaValor == 1;
    // This flag and cst090Especial are true for any nonzero number, while the ones compared with 1
    // are false for values such as -1 or 2.
    e.naoConsideraDesconto = naoConsideraDesconto != 0;
    e.cst090Especial = cst090Especial != 0;
    e.icmsDiferido = icmsDiferido;
    e.valorDescontoItem = valorDescontoItem;
    e.modalidadeIcms = modalidadeIcms == 1 ? 1 : 0;
    e.valorPauta = valorPauta;
    // Both tests look at fields of e, so they must come after the assignments above.
    if (PrecisaRateioOutrosItens(e))
        e.outros = BuscaRateioOutrosItens(sequencialNota, sequencialItem);
    if (PrecisaCasasImpostoIncluso(e))
        BuscaCasasImpostoIncluso(e, sequencialNota);

    const IcmsItemResultado r = CalculaIcmsItem(e);
    if (!r.mensagem.isEmpty())
        ui::MessageDlg(r.mensagem, ui::mtWarning, ui::mbOK);
    aliquotaIcms = r.aliquota;
    reducaoIcms = r.reducao;
    baseIcms = r.base;
    valorIcms = r.valor;
    descontoRateado = r.descontoRateado;
    despesasRateadas = r.despesasRateadas;
}

// After an adjustment the item holds the invoice's amount less what the others hold. For a
// discount of 10 where the others hold 6.66 and this item 3.33, the difference is 0.01 and the
// share becomes 3.34; a negative difference lowers it the same way.
void AplicaAjusteRateio(Decimal& descontoRateado, Decimal& despesasRateadas, const RateioOutrosItens& outros,
                        const Decimal& descontoNota, const Decimal& despesasAcessoriasNota) {
    if (!(descontoNota > 0 || despesasAcessoriasNota > 0) || outros.itens == 0)
        return;
    const Decimal diferencaDesconto = descontoNota - (outros.descontoOutros + descontoRateado);
    const Decimal diferencaDespesas = despesasAcessoriasNota - (outros.despesasOutros + despesasRateadas);
    if ((diferencaDesconto.IsZero() && diferencaDespesas.IsZero()) || !outros.maiorItem)
        return;
    descontoRateado += diferencaDesconto;
    despesasRateadas += diferencaDespesas;
}

// Expenses come before the discount here and after it in AplicaAjusteRateio. Both have the same
// type, so swapped arguments would still compile.
void AjustaRateioMaiorItem(Decimal& descontoRateado, Decimal& despesasRateadas, core::Chave sequencialNota,
                           core::Chave sequencialItem, const Decimal& despesasAcessoriasNota,
                           const Decimal& descontoNota, const Decimal& /*valorProduto*/) {
    // The same test stands in AplicaAjusteRateio; made here, it saves the query when there is
    // nothing to apportion.
    if (!(descontoNota > 0 || despesasAcessoriasNota > 0))
        return;
    AplicaAjusteRateio(descontoRateado, despesasRateadas,
                       BuscaRateioOutrosItens(sequencialNota, sequencialItem), descontoNota,
                       despesasAcessoriasNota);
}

void BuscaOperacaoStDief(const QString& tiposNatureza, QVariant& resultado, core::Chave codigoNatureza,
                         const Decimal& valorImposto) {
    // Parsing comes before the query is built, so a malformed list raises without reaching the
    // database, and the IN list below is never empty.
    const QStringList tipos = TiposNatureza(tiposNatureza);
    QStringList marcadores;
    // Two kinds give ":p_tipo_natureza_0, :p_tipo_natureza_1"; the binding loop below must build
    // the same names.
    for (int i = 0; i < tipos.size(); ++i)
        marcadores << QStringLiteral(":p_tipo_natureza_%1").arg(i);

    db::Query q(nullptr);
    q.SQL().Add(QStringLiteral(" SELECT CASE WHEN :p_valorImposto = 0 THEN o.operacao_st_dief_sem"
                               " ELSE o.operacao_st_dief END operacao_st_dief"));
    q.SQL().Add(QStringLiteral(" FROM xelpa_mat.natureza_operacao o WHERE o.tipo_natureza in (%1)")
                    .arg(marcadores.join(QStringLiteral(", "))));
    q.SQL().Add(QStringLiteral(" AND o.codigo_natureza_operacao = :p_codigo_natureza"));
    q.ParamByName(QStringLiteral("p_valorImposto")).SetAsBCD(valorImposto);
    q.ParamByName(QStringLiteral("p_codigo_natureza")).SetAsChave(codigoNatureza);
    for (int i = 0; i < tipos.size(); ++i)
        q.ParamByName(QStringLiteral("p_tipo_natureza_%1").arg(i)).SetAsString(tipos.at(i));
    q.Open();
    resultado = q.IsEmpty() ? QVariant() : q.FieldByName(QStringLiteral("operacao_st_dief")).Value();
}

// A diferimento of -1 with an empty cst reads nothing and falls to the disabling branch, as does
// any value other than 1.
void HabilitaCampoDiferimento(const QString& cst, ui::DBEdit* edit, int diferimento) {
    if (diferimento == -1 && !cst.isEmpty()) {
        const QVariant flag =
            BuscaCampo(QStringLiteral("Xelpa_fis.Situacao_Tributaria"), QStringLiteral("diferimento"),
                       QStringLiteral("codigo_situacao_tributaria"), QString(), cst);
        // toInt would turn a null flag into 0 and silently disable the field, so null is raised as
        // an error first.
        if (db::IsNull(flag))
            throw EConvertError(
                QStringLiteral("Could not convert variant of type (Null) into type (Integer)"));
        diferimento = flag.toInt();
    }
    if (diferimento == 1) {
        edit->setEnabled(true);
        PintaFundo(edit, ui::EditableColor());
    } else {
        edit->setEnabled(false);
        // An edit without a field behind it is still disabled and coloured; only the reset to 0 is
        // skipped.
        if (db::Field* campo = edit->Field())
            campo->SetAsInteger(0);
        PintaFundo(edit, ui::ReadOnlyColor());
    }
}

} // namespace xelpa
