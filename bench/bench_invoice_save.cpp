// Saving an inbound invoice of 10, 99 and 990 items through the invoice editor, beside the same save
// written one statement per row over bare libpq:
// - Save_Editor_Header: the header's save after a change of its discount, which re-apportions the
//   discount over every item (items, cost distribution, rounding residue, unit costs), regenerates
//   the tax book and writes the header totals (the editor's Grava and its commit hook);
// - Save_Editor_Items: every item changed in the editor's item dataset, then the applied item post
//   (the dataset apply of the 990 rows, the tax book regenerated, the header totals written);
// - Save_RowPerStatement: one UPDATE per item, one UPDATE per cost-distribution row, one INSERT per
//   tax-book row and one UPDATE of the header, each its own round trip, in one transaction: every
//   row the header's save writes.
// Each size is an invoice of its own, open in the editor while its three benchmarks run, interleaved.
// Every run ends with the ratios of the editor's saves to the row-per-statement one, per size.
//
// Run through the test cluster (XELPA_TEST_PGHOST/XELPA_TEST_PGPORT as ./test sets them): the
// program builds the demo installation in a database of its own and drops it at the end.
// `--sizes=10,99` runs only those sizes; five repetitions of each benchmark unless told otherwise. The
// tables are vacuumed before each run of a benchmark, or before every save with `--vacuum-every-save`.
#include "BenchStart.h"
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound_invoice/U_Nota_Entrada_Novo.h"
#include "platform/core/Decimal.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/DbFixture.h"
#include "support/TestDatabase.h"

#include <QDialog>
#include <QToolButton>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <libpq-fe.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// The invoices' sizes.
const std::vector<int> kTamanhos = {10, 99, 990};
// The demo invoice copied: three packaging items from another state.
constexpr int kModelo = 4;

xelpa::TF_Nota_Entrada_Novo* g_lista = nullptr;
xelpa::EditorNotaEntrada* g_editor = nullptr;
// The invoice open in the editor and its number of items.
int g_nota = 0;
int g_itens = 0;

QVariant scalar(const QString& sql) {
    db::Query q;
    q.SQL().SetText(sql);
    q.Open();
    return q.Fields(0).Value();
}

void exec(const QString& sql) {
    testsupport::SharedConnection().Exec(sql);
}

using Resultado = std::unique_ptr<PGresult, decltype(&PQclear)>;

PGconn* peer() {
    static std::unique_ptr<PGconn, decltype(&PQfinish)> conn(
        PQconnectdb(testsupport::TestConnInfo().toUtf8().constData()), &PQfinish);
    return conn.get();
}

Resultado executa(PGconn* c, const char* sql, const std::vector<std::string>& valores = {}) {
    std::vector<const char*> ps;
    for (const std::string& v : valores)
        ps.push_back(v.empty() ? nullptr : v.c_str());
    Resultado r(PQexecParams(c, sql, int(ps.size()), nullptr, ps.data(), nullptr, nullptr, 0), &PQclear);
    const auto st = PQresultStatus(r.get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(PQresultErrorMessage(r.get()));
    return r;
}

// Each run of a benchmark starts from tables without the dead rows of the runs before it, as the
// server's autovacuum keeps them between a clerk's sessions; hundreds of saves of the same 990 rows
// within seconds would otherwise measure the dead rows they leave. Both sides start alike. The VACUUM
// also makes the server drop the plans it keeps for statements over these tables (it rewrites their
// statistics): the first save of a run plans the routines' statements again, the next ones find them
// kept, as a clerk's saves within a session do. The editor's item list, kept prepared, is read once
// after it, outside the timing. `--vacuum-every-save` vacuums before every save instead (every save
// then plans again, which a clerk's saves rarely meet).
bool g_vacuoACadaGravacao = false;

void limpaTabelas() {
    executa(peer(), "VACUUM xelpa_mat.item_entrada, xelpa_mat.tributacao_entrada, xelpa_mat.nota_entrada, "
                    "xelpa_mat.objeto_custo_item_entrada");
    if (g_editor)
        g_editor->Q_Item_Entrada->Refresh();
}

// Before a run, and before each save when asked.
void limpaNoInicio() {
    if (!g_vacuoACadaGravacao)
        limpaTabelas();
}
void limpaAntesDaGravacao() {
    if (g_vacuoACadaGravacao)
        limpaTabelas();
}

// A copy of the demo invoice with its three items repeated up to `itens`, open, on paper, its items'
// materials stocked and given a cost distribution row each, its header totals those of its items.
int notaGrande(int itens) {
    const int nota = scalar(QStringLiteral("SELECT nextval('xelpa_mat.sq_nota_entrada')")).toInt();
    exec(QStringLiteral(R"(
INSERT INTO xelpa_mat.nota_entrada
SELECT c.* FROM xelpa_mat.nota_entrada n, LATERAL jsonb_populate_record(n, jsonb_build_object('sequencial_nota_entrada', %1,
        'situacao', 'A', 'nota_entrada', 800000 + %1, 'chave_acesso_nfe', NULL, 'id_nota_fiscal', NULL,
        'data_baixa_divergencia', NULL, 'id_modelo_documento_efd', 1)) c
 WHERE n.sequencial_nota_entrada = %2)")
             .arg(nota)
             .arg(kModelo));
    exec(QStringLiteral(R"(
INSERT INTO xelpa_mat.item_entrada
SELECT c.* FROM (SELECT i AS linha, g FROM xelpa_mat.item_entrada i CROSS JOIN generate_series(1, %3) g
                  WHERE i.sequencial_nota_entrada = %2 ORDER BY g, i.sequencial_item_entrada LIMIT %4) s,
       LATERAL jsonb_populate_record(s.linha, jsonb_build_object('sequencial_item_entrada', nextval('xelpa_mat.sq_item_entrada'),
               'sequencial_nota_entrada', %1, 'valor_total', 10 + s.g % 7, 'valor_mercadoria', 10 + s.g % 7,
               'desconto_nota', 0, 'acrescimo_nota', 0, 'despesas_acessorias', 0, 'tributacao_alterada_manual', 0)) c
 ORDER BY s.g)")
             .arg(nota)
             .arg(kModelo)
             .arg((itens + 2) / 3)
             .arg(itens));
    exec(QStringLiteral("INSERT INTO xelpa_mat.estoque (codigo_almoxarifado, codigo_material, ativo) "
                        "SELECT DISTINCT codigo_almoxarifado, codigo_material, 1 FROM xelpa_mat.item_entrada "
                        "WHERE sequencial_nota_entrada = %1 ON CONFLICT DO NOTHING")
             .arg(nota));
    exec(QStringLiteral(R"(
INSERT INTO xelpa_mat.objeto_custo_item_entrada (id_objeto_custo_item_entrada, sequencial_nota_entrada, codigo_material,
       codigo_almoxarifado, valor)
SELECT nextval('xelpa_mat.sq_objeto_custo_item_entrada'), %1, codigo_material, codigo_almoxarifado, sum(valor_total)
  FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1 GROUP BY codigo_material, codigo_almoxarifado)")
             .arg(nota));
    exec(QStringLiteral(R"(
UPDATE xelpa_mat.nota_entrada n
   SET total_produtos = s.total, valor_servico = 0, descontos = 0, despesas_acessorias = 0, frete = 0,
       valor_ipi = 0, substituicao_icms = 0, valor_total = s.total
  FROM (SELECT sum(valor_total) total FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1) s
 WHERE n.sequencial_nota_entrada = %1)")
             .arg(nota));
    return nota;
}

// The register's header record on the invoice.
void posiciona(xelpa::TF_Nota_Entrada_Novo& lista, int nota) {
    db::Query& q = *lista.Q_Nota_Entrada;
    q.Close();
    q.ParamByName(QStringLiteral("CHAVE")).SetAsFloat(nota);
    for (const char* flag : {"ABERTA", "DIVERGENTE", "ADVERTENCIA", "AG_ANALISE", "ANALISADO", "FECHADA",
                             "CANCELADA", "DENEGADA"})
        q.ParamByName(QLatin1String(flag)).SetAsString(QStringLiteral("S"));
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(0);
    q.Open();
}

db::Query& cabecalho() {
    return *g_lista->Q_Nota_Entrada;
}

void editaCabecalho() {
    if (cabecalho().State() == db::DataSetState::Browse)
        cabecalho().Edit();
}

// ---------------------------------------------------------------- the editor's saves

// Counts the saves, so that each one, in any run of a benchmark, changes a value.
int g_vez = 0;

// Each benchmark runs at each size, on the invoice of that size that the editor shows.
void tamanhos(benchmark::internal::Benchmark* b) {
    b->ArgName("items");
    for (int n : kTamanhos)
        b->Arg(n);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

bool naNota(benchmark::State& state) {
    if (state.range(0) == g_itens)
        return true;
    state.SkipWithError("run with the invoice of its size open");
    return false;
}

void Save_Editor_Header(benchmark::State& state) {
    if (!naNota(state))
        return;
    limpaNoInicio();
    for (auto _ : state) {
        state.PauseTiming();
        limpaAntesDaGravacao();
        editaCabecalho();
        // A new discount each time, so that every save re-apportions it over the items.
        cabecalho().FieldByName(QStringLiteral("DESCONTOS")).SetAsBCD(core::Decimal(10 + (++g_vez % 2) * 10));
        g_editor->DBEdit8Exit();
        if (!g_editor->RateioPendente()) {
            state.SkipWithError("the discount change decided no re-apportionment");
            break;
        }
        state.ResumeTiming();
        g_editor->Grava();
    }
}
BENCHMARK(Save_Editor_Header)->Apply(tamanhos);

void Save_Editor_Items(benchmark::State& state) {
    if (!naNota(state))
        return;
    db::Query& it = *g_editor->Q_Item_Entrada;
    limpaNoInicio();
    for (auto _ : state) {
        state.PauseTiming();
        limpaAntesDaGravacao();
        editaCabecalho();
        // Every item's freight changed in the cache; the selection flag keeps each post from
        // applying alone, so the save below applies all of them.
        const core::Decimal frete(++g_vez % 2);
        for (it.First(); !it.Eof(); it.Next()) {
            it.Edit();
            g_editor->vSelecao = true;
            it.FieldByName(QStringLiteral("VALOR_FRETE")).SetAsBCD(frete);
            it.Post();
        }
        g_editor->vSelecao = false;
        state.ResumeTiming();
        g_editor->GravaItens();
    }
}
BENCHMARK(Save_Editor_Items)->Apply(tamanhos);

// ---------------------------------------------------------------- one statement per row

// The rows as a query returns them, as text (Null as an empty text).
std::vector<std::vector<std::string>> linhas(PGconn* c, const char* sql, const std::string& nota) {
    Resultado r = executa(c, sql, {nota});
    std::vector<std::vector<std::string>> out(PQntuples(r.get()));
    for (int i = 0; i < PQntuples(r.get()); ++i)
        for (int j = 0; j < PQnfields(r.get()); ++j)
            out[i].emplace_back(PQgetisnull(r.get(), i, j) ? std::string() : PQgetvalue(r.get(), i, j));
    return out;
}

// The columns the header's save writes in each item.
const char* const kItemLido = R"(
SELECT sequencial_item_entrada, despesas_acessorias, acrescimo_nota, icms, reducao_icms, base_calculo_icms,
       valor_icms_nfe, tributacao_alterada_manual, desconto_nota, valor_unitario, valor_frete
  FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = $1 ORDER BY sequencial_item_entrada)";
const char* const kItemGravado = R"(
UPDATE xelpa_mat.item_entrada
   SET despesas_acessorias = $2, acrescimo_nota = $3, icms = $4, reducao_icms = $5, base_calculo_icms = $6,
       valor_icms_nfe = $7, tributacao_alterada_manual = $8, desconto_nota = $9, valor_unitario = $10,
       valor_frete = $11, liberado_valor_icms_nfe = 0, liberado_valor_ipi_nfe = 0, liberado_valor_pis_nfe = 0,
       liberado_valor_cofins_nfe = 0, liberado_valor_iss = 0
 WHERE sequencial_item_entrada = $1)";
const char* const kLivroLido = R"(
SELECT codigo_tipo_imposto, codigo_tipo_tributacao, codigo_natureza_operacao, base_calculo, aliquota,
       imposto_creditado, reducao_base_icms, imposto_calculado, diferencial_aliquota
  FROM xelpa_mat.tributacao_entrada WHERE sequencial_nota_entrada = $1 AND coalesce(origem, 'A') = 'A')";
const char* const kLivroGravado = R"(
INSERT INTO xelpa_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada,
       codigo_tipo_imposto, codigo_tipo_tributacao, codigo_natureza_operacao, base_calculo, aliquota,
       imposto_creditado, reducao_base_icms, imposto_calculado, diferencial_aliquota, origem)
VALUES (nextval('xelpa_mat.sq_tributacao_entrada'), $1, $2, $3, $4, $5, $6, $7, $8, $9, $10, 'A'))";
const char* const kCustoLido = R"(
SELECT id_objeto_custo_item_entrada, valor
  FROM xelpa_mat.objeto_custo_item_entrada WHERE sequencial_nota_entrada = $1 ORDER BY id_objeto_custo_item_entrada)";
const char* const kCustoGravado =
    "UPDATE xelpa_mat.objeto_custo_item_entrada SET valor = $2 WHERE id_objeto_custo_item_entrada = $1";
const char* const kCabecalhoLido = R"(
SELECT descontos, despesas_acessorias, frete, substituicao_icms, valor_imposto_importacao, valor_total
  FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = $1)";
const char* const kCabecalhoGravado = R"(
UPDATE xelpa_mat.nota_entrada
   SET descontos = $2, despesas_acessorias = $3, frete = $4, substituicao_icms = $5, valor_imposto_importacao = $6,
       valor_total = $7
 WHERE sequencial_nota_entrada = $1)";

// The values the editor's save wrote, written back one statement per row.
void Save_RowPerStatement(benchmark::State& state) {
    if (!naNota(state))
        return;
    PGconn* c = peer();
    const std::string nota = std::to_string(g_nota);
    const auto itens = linhas(c, kItemLido, nota);
    const auto custos = linhas(c, kCustoLido, nota);
    const auto livro = linhas(c, kLivroLido, nota);
    const auto cabecalho = linhas(c, kCabecalhoLido, nota);
    limpaNoInicio();
    for (auto _ : state) {
        state.PauseTiming();
        limpaAntesDaGravacao();
        state.ResumeTiming();
        executa(c, "BEGIN");
        for (const auto& item : itens)
            executa(c, kItemGravado, item);
        for (const auto& custo : custos)
            executa(c, kCustoGravado, custo);
        executa(c,
                "DELETE FROM xelpa_mat.tributacao_entrada WHERE sequencial_nota_entrada = $1 "
                "AND coalesce(origem, 'A') = 'A'",
                {nota});
        for (const auto& linha : livro) {
            std::vector<std::string> valores{nota};
            valores.insert(valores.end(), linha.begin(), linha.end());
            executa(c, kLivroGravado, valores);
        }
        std::vector<std::string> valores{nota};
        valores.insert(valores.end(), cabecalho.front().begin(), cabecalho.front().end());
        executa(c, kCabecalhoGravado, valores);
        executa(c, "COMMIT");
    }
    state.counters["book_rows"] = double(livro.size());
    state.counters["cost_rows"] = double(custos.size());
}
BENCHMARK(Save_RowPerStatement)->Apply(tamanhos);

// ---------------------------------------------------------------- the ratio table

class RatioReporter : public bench::RatioReporterBase {
public:
    // Each size's benchmarks run apart (its invoice open in the editor): the table comes at the end.
    void Finalize() override { ConsoleReporter::Finalize(); }
    void Ratios(const std::vector<int>& tamanhos) {
        std::printf("\nRatios (editor's save / one statement per row; below 1 is faster), %u cores, load "
                    "average %s\n",
                    std::thread::hardware_concurrency(), bench::LoadAverage().c_str());
        std::printf("Tables vacuumed %s\n", g_vacuoACadaGravacao ? "before every save" : "before each run");
        for (int n : tamanhos) {
            const std::string sufixo = "/items:" + std::to_string(n) + "/real_time";
            ratio("header save re-apportioning " + std::to_string(n) + " items / row per statement",
                  "Save_Editor_Header" + sufixo, "Save_RowPerStatement" + sufixo);
            ratio(std::to_string(n) + " items applied / row per statement", "Save_Editor_Items" + sufixo,
                  "Save_RowPerStatement" + sufixo);
        }
    }
};

// The sizes of `--sizes=10,99` (taken out of the arguments), else all of them; `--vacuum-every-save`
// taken out too.
std::vector<int> tamanhosPedidos(int& argc, char** argv) {
    std::vector<int> out;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--vacuum-every-save") == 0) {
            g_vacuoACadaGravacao = true;
            continue;
        }
        if (std::strncmp(argv[i], "--sizes=", 8) != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        for (const QString& n : QString::fromLocal8Bit(argv[i] + 8).split(QLatin1Char(',')))
            if (std::find(kTamanhos.begin(), kTamanhos.end(), n.toInt()) != kTamanhos.end())
                out.push_back(n.toInt());
    }
    argc = kept;
    return out.empty() ? kTamanhos : out;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<int> tamanhos = tamanhosPedidos(argc, argv);
    const auto app = bench::WidgetApplication(argc, argv, "bench_invoice_save");
    if (!bench::ClusterGiven(testsupport::AdminConnInfo()))
        return 1;
    const QString demo = bench::CreateDemoDatabase("b_invoice_save", 0);
    qputenv("XELPA_TEST_TEMPLATE", demo.toUtf8());
    std::vector<char*> args = bench::RepeatedInterleaved(argc, argv);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    int status = 0;
    {
        // Any message the editor shows ends the program: the figures would not be a save's.
        ui::ScriptedDialogs dialogs;
        dialogs.SetProblemHandler([&](const QString& problem) {
            std::fprintf(stderr, "unexpected: %s\n", qPrintable(problem));
            std::exit(1);
        });
        ui::ScriptedModals modals;
        exec(QStringLiteral("SELECT xelpa_pkg_xelpa.set_empresa(1)"));
        exec(QStringLiteral("SELECT xelpa_pkg_xelpa.set_programa('F_NOTA_ENTRADA_NOVO')"));
        std::vector<int> notas;
        for (int n : tamanhos)
            notas.push_back(notaGrande(n));
        exec(QStringLiteral("ANALYZE"));
        xelpa::TF_Nota_Entrada_Novo lista;
        g_lista = &lista;
        g_editor = xelpa::F_Nota_Entrada_Detalhe_Novo;
        RatioReporter reporter;
        for (size_t k = 0; k < tamanhos.size() && status == 0; ++k) {
            g_nota = notas[k];
            g_itens = tamanhos[k];
            posiciona(lista, g_nota);
            modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog&) {
                try {
                    benchmark::RunSpecifiedBenchmarks(&reporter, "/items:" + std::to_string(g_itens) + "/");
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "%s\n", e.what());
                    status = 1;
                }
                if (cabecalho().State() != db::DataSetState::Browse)
                    cabecalho().Cancel();
                dialogs.ExpectAny(ui::mrNo);
                g_editor->B_Sair->click();
            });
            g_editor->AlteraRegistro(*lista.Q_Nota_Entrada);
        }
        reporter.Ratios(tamanhos);
        g_lista = nullptr;
        g_editor = nullptr;
    }
    testsupport::DropTestDatabase();
    bench::DropDatabase(demo);
    return status;
}
