#include "invoice_items/RegrasImpostoEntradaLote.h"

#include "invoice_items/ValidaTributacaoItem.h"
#include "platform/db/Query.h"

#include <QHash>
#include <QStringList>
#include <exception>
#include <optional>

namespace invoice_items {
namespace {

QString Lista(const std::set<qint64>& valores) {
    QStringList t;
    for (qint64 v : valores)
        t << QString::number(v);
    return QLatin1Char('{') + t.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Every classification asked for starts as "no rule" (one list shared by all).
RegrasPorClassificacao SemRegra(const std::set<qint64>& classificacoes) {
    const TRetornaRegra nenhuma{QVariant(0)};
    RegrasPorClassificacao r;
    for (qint64 c : classificacoes)
        r.emplace_hint(r.end(), c, nenhuma);
    return r;
}

void VinculaICMS(db::Query& q, const ChavesRegraEntrada& chaves) {
    q.ParamByName(QStringLiteral("sequencial_categoria_entrada")).SetAsBCD(chaves.categoria);
    q.ParamByName(QStringLiteral("uf_origem")).SetAsString(chaves.ufOrigem);
    q.ParamByName(QStringLiteral("uf_destino")).SetAsString(chaves.ufDestino);
    q.ParamByName(QStringLiteral("natureza_estabelecimento")).SetAsBCD(chaves.natureza);
    q.ParamByName(QStringLiteral("enquadramento_estabelecimento")).SetAsBCD(chaves.enquadramento);
}
void VinculaIPI(db::Query& q, const ChavesRegraEntrada& chaves) {
    q.ParamByName(QStringLiteral("sequencial_categoria_entrada")).SetAsBCD(chaves.categoria);
    q.ParamByName(QStringLiteral("id_entidade")).SetAsBCD(chaves.entidade);
}
void VinculaPISCOFINS(db::Query& q, const ChavesRegraEntrada& chaves) {
    q.ParamByName(QStringLiteral("sequencial_categoria_entrada")).SetAsBCD(chaves.categoria);
    q.ParamByName(QStringLiteral("enquadramento_estabelecimento")).SetAsBCD(chaves.enquadramento);
    q.ParamByName(QStringLiteral("id_entidade")).SetAsBCD(chaves.entidade);
}

const QString& SqlLoteICMS() {
    static const QString sql = SqlRegrasICMS();
    return sql;
}
const QString& SqlLoteIPI() {
    static const QString sql = SqlRegrasIPI();
    return sql;
}
const QString& SqlLotePISCOFINS() {
    static const QString sql = SqlRegrasPISCOFINS();
    return sql;
}

// One tax's lookup: its name in the log, its ladder for many classifications and the keys it binds.
struct Imposto {
    const char* nome;
    const QString& (*sql)();
    void (*vincula)(db::Query&, const ChavesRegraEntrada&);
};
const Imposto kICMS{"BuscaRegrasICMS", &SqlLoteICMS, &VinculaICMS};
const Imposto kIPI{"BuscaRegrasIPI", &SqlLoteIPI, &VinculaIPI};
const Imposto kPISCOFINS{"BuscaRegrasPISCOFINS", &SqlLotePISCOFINS, &VinculaPISCOFINS};

// The tax's statement for the classifications (their array's text), its keys bound, not run yet.
std::unique_ptr<db::Query> Consulta(const Imposto& imposto, const ChavesRegraEntrada& chaves,
                                    const QString& classificacoes) {
    auto q = ConsultaPreparada(imposto.sql());
    // Its plan does not depend on the values (the rule table by its category's index) and costs
    // more to make than to run.
    q->Prepare(db::PlanChoice::Generic);
    imposto.vincula(*q, chaves);
    q->ParamByName(QStringLiteral("classificacoes")).SetAsString(classificacoes);
    q->ParamByName(QStringLiteral("Data_entrada")).SetAsDate(chaves.dataEntrada.date());
    return q;
}

// The rule found for each classification of the open statement: its own row, or else the row of
// every other classification (a Null number). The ladder's columns are the rule's own, so the
// classifications that reach one rule share its row, read once (by its identifier).
void Preenche(db::Query& q, RegrasPorClassificacao& r) {
    QHash<QString, TRetornaRegra> lidas;
    std::set<qint64> proprias;
    std::optional<TRetornaRegra> geral;
    for (q.First(); !q.Eof(); q.Next()) {
        TRetornaRegra& linha = lidas[q.Fields(1).AsString()];
        if (linha.isEmpty()) {
            linha.reserve(q.FieldCount() - 1);
            for (int i = 1; i < q.FieldCount(); ++i)
                linha.append(q.Fields(i).Value());
        }
        if (q.Fields(0).IsNull()) {
            geral = linha;
        } else {
            r[q.Fields(0).AsLargeInt()] = linha;
            proprias.insert(q.Fields(0).AsLargeInt());
        }
    }
    if (geral)
        for (auto& [classificacao, regra] : r)
            if (!proprias.count(classificacao))
                regra = *geral;
}

RegrasPorClassificacao Busca(const Imposto& imposto, const ChavesRegraEntrada& chaves,
                             const std::set<qint64>& classificacoes) {
    RegrasPorClassificacao r = SemRegra(classificacoes);
    if (classificacoes.empty())
        return r;
    try {
        const auto q = Consulta(imposto, chaves, Lista(classificacoes));
        q->Open();
        Preenche(*q, r);
    } catch (const std::exception& e) {
        qCWarning(lcRegraImpostoEntrada, "%s: a busca das regras falhou e foi tratada como sem regra: %s",
                  imposto.nome, e.what());
        r = SemRegra(classificacoes);
    }
    return r;
}

} // namespace

RegrasPorClassificacao BuscaRegrasICMS(const ChavesRegraEntrada& chaves,
                                       const std::set<qint64>& classificacoes) {
    return Busca(kICMS, chaves, classificacoes);
}

RegrasPorClassificacao BuscaRegrasIPI(const ChavesRegraEntrada& chaves,
                                      const std::set<qint64>& classificacoes) {
    return Busca(kIPI, chaves, classificacoes);
}

RegrasPorClassificacao BuscaRegrasPISCOFINS(const ChavesRegraEntrada& chaves,
                                            const std::set<qint64>& classificacoes) {
    return Busca(kPISCOFINS, chaves, classificacoes);
}

LeituraRegrasEntrada::LeituraRegrasEntrada(const ChavesRegraEntrada& chaves,
                                           const std::set<qint64>& classificacoes) {
    m_regras = {SemRegra(classificacoes), SemRegra(classificacoes), SemRegra(classificacoes)};
    if (classificacoes.empty())
        return;
    const QString lista = Lista(classificacoes);
    for (const Imposto* imposto : {&kICMS, &kIPI, &kPISCOFINS}) {
        m_donas.push_back(Consulta(*imposto, chaves, lista));
        m_consultas.push_back(m_donas.back().get());
    }
}

LeituraRegrasEntrada::~LeituraRegrasEntrada() = default;

void LeituraRegrasEntrada::Aberta(size_t i) {
    RegrasPorClassificacao* destinos[] = {&m_regras.icms, &m_regras.ipi, &m_regras.pisCofins};
    Preenche(*m_consultas[i], *destinos[i]);
}

RegrasEntradaLote BuscaRegrasEntrada(const ChavesRegraEntrada& chaves,
                                     const std::set<qint64>& classificacoes) {
    try {
        LeituraRegrasEntrada leitura(chaves, classificacoes);
        // Each tax's rows are kept while the server runs the next tax's statement.
        db::Query::OpenTogether(leitura.Consultas(), [&](size_t i) { leitura.Aberta(i); });
        return leitura.Toma();
    } catch (const std::exception&) {
        // One of them failed: each is read alone, its own failure logged and taken as no rule.
    }
    return {Busca(kICMS, chaves, classificacoes), Busca(kIPI, chaves, classificacoes),
            Busca(kPISCOFINS, chaves, classificacoes)};
}

} // namespace invoice_items
