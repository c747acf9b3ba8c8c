// The entry tax rules and the per-item tax engine over invoices of 10, 100 and 990 items: the three rule
// lookups and verifica_situacao for every item, one tax source per pass over an invoice (as a run of the
// rules makes it), beside a peer that looks the rules up one level at a time with bare libpq (a statement
// per level until one answers). The figures to read are the ratio to the peer and the cost of an item at
// each invoice size (flat: the invoice-level facts are read once per pass); each figure carries the
// server's CPU time an item (servidor_us_por_item) when the server runs on the same machine.
// Run through the test cluster: XELPA_TEST_PGHOST/XELPA_TEST_PGPORT as ./test sets them. Five repetitions
// of each, interleaved at random, unless --benchmark_repetitions is given; medians compared.
#include "BenchStart.h"
#include "invoice_items/CalculoImpostoItem.h"
#include "invoice_items/U_RegraImpostoEntrada.h"
#include "platform/core/Environment.h"
#include "support/DbFixture.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

using namespace invoice_items;

namespace {

constexpr int kCategoria = 7;
const QDateTime kEntrada(QDate(2024, 3, 10), QTime(9, 0));

// The invoices: their key, number of items and first item key.
struct NotaBench {
    int nota, itens, primeiroItem;
};
constexpr NotaBench kNotas[] = {{1, 990, 1}, {2, 100, 1001}, {3, 10, 2001}};
const NotaBench& NotaDe(int itens) {
    for (const NotaBench& n : kNotas)
        if (n.itens == itens)
            return n;
    return kNotas[0];
}

// Rules of 20 categories: per category a general rule, one per natureza and one per classification
// of 1..50 (ICMS); a general rule, one per classification and one per classification and entity
// (IPI, PIS/COFINS). The invoice's 990 items have classifications 1..100, so half of them fall to
// the general levels. Codes, operations and the stored items of the invoices complete the facts.
void Semeia() {
    testsupport::ExecSql(QStringLiteral(R"(
INSERT INTO xelpa_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms, sequencial_categoria_entrada,
  uf_origem, uf_destino, natureza_estabelecimento, enquadramento_estabelecimento, id_classificacao_fiscal,
  data_inicial, codigo_situacao_tributaria, aliquota)
SELECT row_number() OVER (), c, 'SC', 'PR', n, e, k, '2020-01-01', '000', 12
  FROM generate_series(1, 20) c,
       LATERAL (SELECT NULL::int n, NULL::int e, NULL::int k
                UNION ALL SELECT g, NULL, NULL FROM generate_series(1, 4) g
                UNION ALL SELECT 2, 5, g FROM generate_series(1, 50) g) r;
INSERT INTO xelpa_fis.parametro_imp_ent_ipi (id_parametro_imp_ent_ipi, sequencial_categoria_entrada,
  id_classificacao_fiscal, id_entidade, codigo_situacao_tributaria, aliquota)
SELECT row_number() OVER (), c, k, ent, '00', 5
  FROM generate_series(1, 20) c,
       LATERAL (SELECT NULL::int k, NULL::int ent
                UNION ALL SELECT g, NULL FROM generate_series(1, 50) g
                UNION ALL SELECT g, 1000 + g FROM generate_series(1, 50) g) r;
INSERT INTO xelpa_fis.parametro_imp_ent_piscofins (id_parametro_imp_ent_piscofins,
  sequencial_categoria_entrada, id_classificacao_fiscal, enquadramento_estabelecimento, id_entidade,
  codigo_situacao_tributaria, aliquota_pis, aliquota_cofins)
SELECT row_number() OVER (), c, k, e, ent, '50', 1.65, 7.6
  FROM generate_series(1, 20) c,
       LATERAL (SELECT NULL::int k, NULL::int e, NULL::int ent
                UNION ALL SELECT g, 5, NULL FROM generate_series(1, 50) g
                UNION ALL SELECT g, NULL, 1000 + g FROM generate_series(1, 50) g) r;
INSERT INTO xelpa_fis.situacao_tributaria (codigo_situacao_tributaria, codigo_tipo_tributacao,
  substituicao_tributaria, codigo_tipo_reducao, diferimento) VALUES ('000', 1, 0, 0, 0);
INSERT INTO xelpa_fis.situacao_tributaria_ipi (codigo_situacao_ipi, codigo_tipo_tributacao) VALUES ('00', 1);
INSERT INTO xelpa_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, codigo_tipo_tributacao,
  incide_custo_medio) VALUES ('50', 1, 1);
INSERT INTO xelpa_mat.natureza_operacao (codigo_natureza_operacao, tipo_natureza) VALUES (1102, 'DE');
INSERT INTO xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada) VALUES (7);
INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, sequencial_categoria_entrada)
VALUES (1, 1, 7), (2, 1, 7), (3, 1, 7);
INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, valor_total,
  desconto_nota, despesas_acessorias)
SELECT p + g, n, 100 + g, 1, 0
  FROM (VALUES (1, 0, 990), (2, 1000, 100), (3, 2000, 10)) v(n, p, k), generate_series(1, k) g;
ANALYZE xelpa_fis.parametro_imp_ent_icms, xelpa_fis.parametro_imp_ent_ipi,
  xelpa_fis.parametro_imp_ent_piscofins, xelpa_mat.item_entrada;
)"));
}

// The CPU time the server's process of the session has used so far, in microseconds (user and
// system time from /proc, in clock ticks); 0 when it cannot be read (a server on another machine).
double CpuDoServidorUs(PGconn* conn) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(PQbackendPID(conn)));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray linha = f.readAll();
    // The fields after the program's name (in parentheses, it may hold spaces): the state is the
    // first, the user and system times the 12th and 13th.
    const QList<QByteArray> campos = linha.mid(linha.lastIndexOf(')') + 2).split(' ');
    if (campos.size() < 13)
        return 0;
    return (campos[11].toDouble() + campos[12].toDouble()) * 1e6 / double(sysconf(_SC_CLK_TCK));
}

// The server's CPU time of the session for an item, as a counter: `us` spent over the run's
// iterations of `itens` items each.
benchmark::Counter CpuDoServidorPorItem(double us, int itens) {
    return benchmark::Counter(us / itens, benchmark::Counter::kAvgIterations);
}

struct Chaves3 {
    qint64 classificacao, natureza, enquadramento, entidade;
};
Chaves3 ChavesDoItem(int i) {
    return {1 + i % 100, 1 + i % 4, 5, 1000 + i % 60};
}

// Arg 0: 0 the three lookups per item, sent together as the item editor sends them (compare with
// the peer); 1 and verifica_situacao, the whole per-item cost; 2 the three lookups one at a time.
// Arg 1: the invoice's items.
void Regras(benchmark::State& state) {
    const bool comVerificacao = state.range(0) == 1;
    const bool umaAUma = state.range(0) == 2;
    const NotaBench& n = NotaDe(int(state.range(1)));
    NotaItem nota;
    nota.totalProdutos = 1000000;
    nota.descontos = 990;
    nota.codigoFornecedor = 1;
    CategoriaItem categoria;
    Chaves chaves;
    chaves.atualizaBase = chaves.atualizaValorImposto = chaves.atualizaBasePisCofins = true;
    chaves.atualizaValorPis = chaves.atualizaValorCofins = true;
    PGconn* conn = testsupport::SharedConnection().Handle();
    const double servidor = CpuDoServidorUs(conn);
    for (auto _ : state) {
        FonteFiscalBanco fonte; // one run of the rules over the invoice
        for (int i = 0; i < n.itens; ++i) {
            const Chaves3 k = ChavesDoItem(i);
            TRetornaRegra icms, ipi, pis;
            if (umaAUma) {
                BuscaRegraICMS(kCategoria, QStringLiteral("SC"), QStringLiteral("PR"), k.natureza,
                               k.enquadramento, k.classificacao, kEntrada, icms);
                BuscaRegraIPI(kCategoria, k.classificacao, k.entidade, kEntrada, ipi);
                BuscaRegraPISCOFINS(kCategoria, k.classificacao, k.enquadramento, k.entidade, kEntrada, pis);
            } else {
                RegrasItemEntrada r =
                    BuscaRegrasItem({{kCategoria, QStringLiteral("SC"), QStringLiteral("PR"), k.natureza,
                                      k.enquadramento, k.entidade, kEntrada},
                                     k.classificacao});
                icms = std::move(r.icms);
                ipi = std::move(r.ipi);
                pis = std::move(r.pisCofins);
            }
            if (!RegraEncontrada(icms) || !RegraEncontrada(ipi) || !RegraEncontrada(pis))
                state.SkipWithError("a rule is missing");
            if (!comVerificacao)
                continue;

            ItemMemoria item;
            item.Grava(CampoItem::CODIGO_SITUACAO_TRIBUTARIA, icms.at(9));
            item.Grava(CampoItem::SITUACAO_TRIBUTARIA_IPI, ipi.at(5));
            item.Grava(CampoItem::SITUACAO_TRIBUTARIA_PIS, pis.at(8));
            item.Grava(CampoItem::ICMS, icms.at(10));
            item.Grava(CampoItem::ALIQUOTA_PERCENTUAL_PIS, pis.at(9));
            item.Grava(CampoItem::ALIQUOTA_PERCENTUAL_COFINS, pis.at(10));
            item.Grava(CampoItem::CODIGO_NATUREZA_OPERACAO, 1102);
            item.Grava(CampoItem::SEQUENCIAL_NOTA_ENTRADA, n.nota);
            item.Grava(CampoItem::SEQUENCIAL_ITEM_ENTRADA, n.primeiroItem + i);
            item.Grava(CampoItem::CODIGO_TIPO_TRIBUTACAO, 1);
            item.GravaDec(CampoItem::VALOR_MERCADORIA, 1000 + i);
            EstadoEditor estado;
            const ResultadoVerificacao r =
                verifica_situacao(item, CodigosDoItem(item), chaves, nota, categoria, estado, fonte);
            benchmark::DoNotOptimize(r);
        }
    }
    state.counters["us_por_item"] = benchmark::Counter(
        n.itens, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
    state.counters["servidor_us_por_item"] = CpuDoServidorPorItem(CpuDoServidorUs(conn) - servidor, n.itens);
}
BENCHMARK(Regras)->ArgsProduct({{0, 1, 2}, {10, 100, 990}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: bare libpq, one statement per level, until a level answers. A level that does not
// use a key still names its parameter ("$n IS NOT NULL"), so every level takes the same values.
int PorNivel(PGconn* conn, const std::vector<std::string>& niveis, const std::vector<std::string>& valores) {
    std::vector<const char*> p;
    for (const std::string& v : valores)
        p.push_back(v.c_str());
    for (const std::string& sql : niveis) {
        PGresult* r = PQexecParams(conn, sql.c_str(), int(p.size()), nullptr, p.data(), nullptr, nullptr, 0);
        const bool achou = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0;
        PQclear(r);
        if (achou)
            return 1;
    }
    return 0;
}

std::vector<std::string> Niveis(const char* tabela, const char* comum,
                                std::initializer_list<const char*> condicoes) {
    std::vector<std::string> sql;
    for (const char* c : condicoes)
        sql.push_back(std::string("SELECT * FROM xelpa_fis.") + tabela + " r WHERE " + comum + " AND " + c +
                      " AND (r.data_inicial IS NULL OR r.data_inicial::date <= $1::date)"
                      " AND (r.data_final IS NULL OR $1::date <= r.data_final::date) LIMIT 1");
    return sql;
}

void RegrasPorNivelLibpq(benchmark::State& state) {
    PGconn* conn = testsupport::SharedConnection().Handle();
    const auto icms = Niveis(
        "parametro_imp_ent_icms",
        "r.sequencial_categoria_entrada = $2 AND r.uf_origem = 'SC' AND r.uf_destino = 'PR'",
        {"r.natureza_estabelecimento = $3 AND r.enquadramento_estabelecimento = $4 AND "
         "r.id_classificacao_fiscal = $5",
         "r.natureza_estabelecimento = $3 AND r.enquadramento_estabelecimento = $4 AND "
         "coalesce(r.id_classificacao_fiscal, 0) = 0 AND $5::bigint IS NOT NULL",
         "r.natureza_estabelecimento = $3 AND coalesce(r.enquadramento_estabelecimento, 0) = 0 AND "
         "$4::bigint IS NOT NULL AND r.id_classificacao_fiscal = $5",
         "coalesce(r.natureza_estabelecimento, 0) = 0 AND $3::bigint IS NOT NULL AND "
         "r.enquadramento_estabelecimento = $4 AND r.id_classificacao_fiscal = $5",
         "r.natureza_estabelecimento = $3 AND $4::bigint IS NOT NULL AND $5::bigint IS NOT NULL AND "
         "coalesce(r.enquadramento_estabelecimento, 0) = 0 AND coalesce(r.id_classificacao_fiscal, 0) = 0",
         "$3::bigint IS NOT NULL AND $4::bigint IS NOT NULL AND coalesce(r.natureza_estabelecimento, 0) = 0 "
         "AND coalesce(r.enquadramento_estabelecimento, 0) = 0 AND r.id_classificacao_fiscal = $5",
         "$3::bigint IS NOT NULL AND $5::bigint IS NOT NULL AND coalesce(r.natureza_estabelecimento, 0) = 0 "
         "AND r.enquadramento_estabelecimento = $4 AND coalesce(r.id_classificacao_fiscal, 0) = 0",
         "$3::bigint IS NOT NULL AND $4::bigint IS NOT NULL AND $5::bigint IS NOT NULL AND "
         "coalesce(r.natureza_estabelecimento, 0) = 0 AND coalesce(r.enquadramento_estabelecimento, 0) = 0 "
         "AND coalesce(r.id_classificacao_fiscal, 0) = 0"});
    const auto ipi = Niveis(
        "parametro_imp_ent_ipi", "r.sequencial_categoria_entrada = $2",
        {"r.id_classificacao_fiscal = $3 AND r.id_entidade = $4",
         "r.id_classificacao_fiscal = $3 AND $4::bigint IS NOT NULL",
         "coalesce(r.id_classificacao_fiscal, 0) = 0 AND $3::bigint IS NOT NULL AND $4::bigint IS NOT NULL"});
    const auto pis =
        Niveis("parametro_imp_ent_piscofins", "r.sequencial_categoria_entrada = $2",
               {"r.id_classificacao_fiscal = $3 AND coalesce(r.enquadramento_estabelecimento, 0) = $4 AND "
                "coalesce(r.id_entidade, 0) = $5",
                "r.id_classificacao_fiscal = $3 AND coalesce(r.enquadramento_estabelecimento, 0) = $4 AND "
                "coalesce(r.id_entidade, 0) = 0 AND $5::bigint IS NOT NULL",
                "r.id_classificacao_fiscal = $3 AND coalesce(r.enquadramento_estabelecimento, 0) = 0 AND "
                "$4::bigint IS NOT NULL AND r.id_entidade = $5",
                "r.id_classificacao_fiscal = $3 AND $4::bigint IS NOT NULL AND $5::bigint IS NOT NULL",
                "coalesce(r.id_classificacao_fiscal, 0) = 0 AND $3::bigint IS NOT NULL AND $4::bigint IS NOT "
                "NULL AND $5::bigint IS NOT NULL"});
    const std::string data = "2024-03-10", categoria = std::to_string(kCategoria);
    const int itens = NotaDe(990).itens;
    const double servidor = CpuDoServidorUs(conn);
    for (auto _ : state) {
        int achadas = 0;
        for (int i = 0; i < itens; ++i) {
            const Chaves3 k = ChavesDoItem(i);
            achadas += PorNivel(conn, icms,
                                {data, categoria, std::to_string(k.natureza), std::to_string(k.enquadramento),
                                 std::to_string(k.classificacao)});
            achadas += PorNivel(
                conn, ipi, {data, categoria, std::to_string(k.classificacao), std::to_string(k.entidade)});
            achadas += PorNivel(conn, pis,
                                {data, categoria, std::to_string(k.classificacao),
                                 std::to_string(k.enquadramento), std::to_string(k.entidade)});
        }
        if (achadas != 3 * itens)
            state.SkipWithError("a rule is missing");
    }
    state.counters["us_por_item"] =
        benchmark::Counter(itens, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
    state.counters["servidor_us_por_item"] = CpuDoServidorPorItem(CpuDoServidorUs(conn) - servidor, itens);
}
BENCHMARK(RegrasPorNivelLibpq)->Unit(benchmark::kMillisecond)->UseRealTime();

// The console output, then the ratio to the peer and the cost of an item at each invoice size.
class RatioReporter : public bench::RatioReporterBase {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatio (ours / peer; below 1 is faster)\n");
        ratio("three lookups together per item, 990 items / libpq per level", "Regras/0/990/real_time",
              "RegrasPorNivelLibpq/real_time");
        ratio("three lookups one at a time, 990 items / libpq per level", "Regras/2/990/real_time",
              "RegrasPorNivelLibpq/real_time");
        const std::pair<const char*, const char*> custos[] = {
            {"0", "the three lookups together"},
            {"1", "the three lookups together and verifica_situacao"},
            {"2", "the three lookups one at a time"}};
        for (const auto& [arg, nome] : custos) {
            std::printf("\nCost of an item (%s), ms\n", nome);
            for (const NotaBench& n : kNotas) {
                const auto t =
                    m_time.find(std::string("Regras/") + arg + "/" + std::to_string(n.itens) + "/real_time");
                if (t != m_time.end())
                    std::printf("  %-56s %6.3f\n",
                                ("invoice of " + std::to_string(n.itens) + " items").c_str(),
                                t->second / n.itens);
            }
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    core::PinLocalTimeZone();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench_tax"));
    if (!bench::ClusterGiven(testsupport::TestConnInfo()))
        return 1;
    Semeia();
    testsupport::SharedConnection(); // the connection "Data_Base" that the system's queries run on
    RatioReporter reporter;
    bench::RunWithMedians(argc, argv, reporter);
    testsupport::DropTestDatabase();
    return 0;
}
