#include "invoice_items/RegrasImpostoEntradaLote.h"

#include "invoice_items/ValidaTributacaoItem.h"
#include "platform/db/Query.h"

#include <QStringList>
#include <exception>

namespace invoice_items {
namespace {

// A ladder run once for each classification of the list: the classification replaces the ladder's
// parameter, the other keys stay bound.
QString PorClassificacao(QString ladder) {
    ladder.replace(QStringLiteral(":id_classificacao_fiscal"), QStringLiteral("lote_k.classificacao"));
    return QStringLiteral("SELECT lote_k.classificacao AS classificacao_lote, r.*"
                          "  FROM unnest(CAST(:classificacoes AS numeric[])) AS lote_k(classificacao)"
                          "  LEFT JOIN LATERAL (") +
           ladder + QStringLiteral(") r ON true");
}

QString Lista(const std::set<qint64>& valores) {
    QStringList t;
    for (qint64 v : valores)
        t << QString::number(v);
    return QLatin1Char('{') + t.join(QLatin1Char(',')) + QLatin1Char('}');
}

template <typename Vincula>
RegrasPorClassificacao Busca(const char* regra, const QString& sql, const ChavesRegraEntrada& chaves,
                             const std::set<qint64>& classificacoes, Vincula vincula) {
    RegrasPorClassificacao r;
    for (qint64 c : classificacoes)
        r[c] = TRetornaRegra{QVariant(0)};
    if (classificacoes.empty())
        return r;
    try {
        const auto q = ConsultaPreparada(sql);
        vincula(*q);
        q->ParamByName(QStringLiteral("classificacoes")).SetAsString(Lista(classificacoes));
        q->ParamByName(QStringLiteral("Data_entrada")).SetAsDate(chaves.dataEntrada.date());
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) {
            if (q->Fields(1).IsNull())
                continue;
            TRetornaRegra linha;
            linha.reserve(q->FieldCount() - 1);
            for (int i = 1; i < q->FieldCount(); ++i)
                linha.append(q->Fields(i).Value());
            r[q->Fields(0).AsLargeInt()] = std::move(linha);
        }
    } catch (const std::exception& e) {
        qCWarning(lcRegraImpostoEntrada, "%s: a busca das regras falhou e foi tratada como sem regra: %s",
                  regra, e.what());
        for (auto& [c, linha] : r)
            linha = TRetornaRegra{QVariant(0)};
    }
    return r;
}

} // namespace

RegrasPorClassificacao BuscaRegrasICMS(const ChavesRegraEntrada& chaves,
                                       const std::set<qint64>& classificacoes) {
    static const QString sql = PorClassificacao(SqlRegraICMS());
    return Busca("BuscaRegrasICMS", sql, chaves, classificacoes, [&](db::Query& q) {
        q.ParamByName(QStringLiteral("sequencial_categoria_entrada")).SetAsBCD(chaves.categoria);
        q.ParamByName(QStringLiteral("uf_origem")).SetAsString(chaves.ufOrigem);
        q.ParamByName(QStringLiteral("uf_destino")).SetAsString(chaves.ufDestino);
        q.ParamByName(QStringLiteral("natureza_estabelecimento")).SetAsBCD(chaves.natureza);
        q.ParamByName(QStringLiteral("enquadramento_estabelecimento")).SetAsBCD(chaves.enquadramento);
    });
}

RegrasPorClassificacao BuscaRegrasIPI(const ChavesRegraEntrada& chaves,
                                      const std::set<qint64>& classificacoes) {
    static const QString sql = PorClassificacao(SqlRegraIPI());
    return Busca("BuscaRegrasIPI", sql, chaves, classificacoes, [&](db::Query& q) {
        q.ParamByName(QStringLiteral("sequencial_categoria_entrada")).SetAsBCD(chaves.categoria);
        q.ParamByName(QStringLiteral("id_entidade")).SetAsBCD(chaves.entidade);
    });
}

RegrasPorClassificacao BuscaRegrasPISCOFINS(const ChavesRegraEntrada& chaves,
                                            const std::set<qint64>& classificacoes) {
    static const QString sql = PorClassificacao(SqlRegraPISCOFINS());
    return Busca("BuscaRegrasPISCOFINS", sql, chaves, classificacoes, [&](db::Query& q) {
        q.ParamByName(QStringLiteral("sequencial_categoria_entrada")).SetAsBCD(chaves.categoria);
        q.ParamByName(QStringLiteral("enquadramento_estabelecimento")).SetAsBCD(chaves.enquadramento);
        q.ParamByName(QStringLiteral("id_entidade")).SetAsBCD(chaves.entidade);
    });
}

} // namespace invoice_items
