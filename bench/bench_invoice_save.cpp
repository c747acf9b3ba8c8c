// Saving an inbound invoice of 10, 99 and 990 items through the invoice editor, beside the same save
// written one statement per row over bare libpq:
// - Save_Editor_Header: the header's save after a change of its discount, which re-apportions the
//   discount over every item (items, cost distribution, rounding residue, unit costs), regenerates
//   the tax book and writes the header totals (the editor's Grava and its commit hook);
// - Save_Editor_Items: every item changed in the editor's item dataset, then the applied item post
//   (the dataset apply of the rows, the tax book regenerated, the header totals written);
// - Save_RowPerStatement_Header / _Items: the same rows written one statement per row (each its own
//   round trip, kept prepared, in one transaction) on a second invoice made alike: the header; each
//   item's share and ICMS by the editor's own rule; each item's cost row through the routine of one
//   item; the rounding residue; each item's unit cost; every item with the editor's own update and
//   its values; the tax book by the editor's routine, on every run; the header's totals.
// Each size is an invoice of its own, open in the editor while its four benchmarks run, interleaved.
// Every run ends with the ratios of the editor's saves to their row-per-statement peers, per size.
//
// Run through the test cluster (XELPA_TEST_PGHOST/XELPA_TEST_PGPORT as ./test sets them): the
// program builds the demo installation in a database of its own and drops it at the end.
// `--sizes=10,99` runs only those sizes, `--benchmark_filter` only the benchmarks it matches; five
// repetitions of each benchmark unless told otherwise. The tables are vacuumed before each run of a
// benchmark, or before every save with `--vacuum-every-save`.
#include "BenchStart.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Fiscal.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "platform/core/Decimal.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SqlParser.h"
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
#include <map>
#include <stdexcept>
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

// Counts of each save apart, so that each one, in any run of its benchmark, changes its value
// whatever the other benchmarks ran between.
int g_vezCabecalho = 0;
int g_vezItens = 0;

// The header in edit with the discount `desconto`, its exit run; whether it decided the
// re-apportionment the save then writes.
bool descontoNoEditor(const core::Decimal& desconto) {
    editaCabecalho();
    cabecalho().FieldByName(QStringLiteral("DESCONTOS")).SetAsBCD(desconto);
    g_editor->DBEdit8Exit();
    return g_editor->RateioPendente();
}

// Every item's freight changed in the editor's cache; the selection flag keeps each post from
// applying alone, so that the applied item post writes all of them.
void freteNoEditor(const core::Decimal& frete) {
    db::Query& it = *g_editor->Q_Item_Entrada;
    editaCabecalho();
    for (it.First(); !it.Eof(); it.Next()) {
        it.Edit();
        g_editor->vSelecao = true;
        it.FieldByName(QStringLiteral("VALOR_FRETE")).SetAsBCD(frete);
        it.Post();
    }
    g_editor->vSelecao = false;
}

void Save_Editor_Header(benchmark::State& state) {
    limpaNoInicio();
    for (auto _ : state) {
        state.PauseTiming();
        limpaAntesDaGravacao();
        // A new discount each time, so that every save re-apportions it over the items.
        if (!descontoNoEditor(core::Decimal(10 + (++g_vezCabecalho % 2) * 10))) {
            state.SkipWithError("the discount change decided no re-apportionment");
            break;
        }
        state.ResumeTiming();
        g_editor->Grava();
    }
}

void Save_Editor_Items(benchmark::State& state) {
    limpaNoInicio();
    for (auto _ : state) {
        state.PauseTiming();
        limpaAntesDaGravacao();
        freteNoEditor(core::Decimal(++g_vezItens % 2));
        state.ResumeTiming();
        g_editor->GravaItens();
    }
}

// ---------------------------------------------------------------- one statement per row
//
// The peers write an invoice of their own, made alike (the same items, costs and totals), so that
// neither side's rows change behind the other's back. Each row is its own statement and its own
// round trip, every statement kept prepared on the peer's session as the editor keeps its own, in
// one transaction; the server routines are the ones the editor calls.

// A statement's values as texts, Null as an empty text.
using Valores = std::vector<std::string>;

// The peer's session: each text prepared once, the first time it runs.
class SessaoPar {
public:
    // `tipos`, when given, types the values (else the server infers them from the text).
    Resultado exec(const char* sql, const Valores& valores = {}, const std::vector<Oid>* tipos = nullptr) {
        auto [it, novo] = m_nomes.try_emplace(sql, "par_" + std::to_string(m_nomes.size()));
        if (novo)
            confere(Resultado(PQprepare(conexao(), it->second.c_str(), sql, tipos ? int(tipos->size()) : 0,
                                        tipos ? tipos->data() : nullptr),
                              &PQclear));
        std::vector<const char*> ps;
        ps.reserve(valores.size());
        for (const std::string& v : valores)
            ps.push_back(v.empty() ? nullptr : v.c_str());
        Resultado r(
            PQexecPrepared(conexao(), it->second.c_str(), int(ps.size()), ps.data(), nullptr, nullptr, 0),
            &PQclear);
        confere(r);
        return r;
    }
    // One row written, as the dataset layer checks of every row it writes.
    void umaLinha(const char* sql, const Valores& valores, const std::vector<Oid>* tipos = nullptr) {
        const Resultado r = exec(sql, valores, tipos);
        if (std::strcmp(PQcmdTuples(r.get()), "1") != 0)
            throw std::runtime_error(std::string("not one row written by: ") + sql);
    }
    void comando(const char* sql) { confere(Resultado(PQexec(conexao(), sql), &PQclear)); }

private:
    static PGconn* conexao() { return peer(); }
    static void confere(const Resultado& r) {
        const auto st = PQresultStatus(r.get());
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            throw std::runtime_error(PQresultErrorMessage(r.get()));
    }
    std::map<std::string, std::string> m_nomes;
};

SessaoPar& sessaoPar() {
    static SessaoPar s;
    return s;
}

// The peers' invoice of the size open in the editor.
int g_notaPar = 0;

std::string texto(const core::Decimal& d) {
    return d.ToString().toStdString();
}
core::Decimal decimal(const PGresult* r, int linha, int coluna) {
    if (PQgetisnull(r, linha, coluna))
        return {};
    return core::Decimal::Parse(PQgetvalue(r, linha, coluna)).value_or(core::Decimal());
}

// The editor's item read of the re-apportionment, with each item's material for its unit cost.
const char* const kItensDoRateio = R"(
SELECT I.SEQUENCIAL_ITEM_ENTRADA, I.ICMS, I.REDUCAO_ICMS, I.BASE_CALCULO_ICMS, I.VALOR_ICMS_NFE, I.VALOR_MERCADORIA,
       I.VALOR_FRETE, I.VALOR_IPI, I.DESTACA_IPI_BASE_CALCULO_ICMS, I.CODIGO_TIPO_TRIBUTACAO, I.NAO_CONSIDERA_DESCONTO,
       I.DESCONTO_NOTA, I.DESPESAS_ACESSORIAS, SUM(COALESCE(I.VALOR_DESCONTO_ITEM, 0)) OVER () DESCONTO_ITENS,
       I.CODIGO_MATERIAL
  FROM XELPA_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = $1 ORDER BY I.SEQUENCIAL_ITEM_ENTRADA)";
const char* const kItemRateado = R"(
UPDATE XELPA_MAT.ITEM_ENTRADA
   SET DESPESAS_ACESSORIAS = $2, ACRESCIMO_NOTA = $2, ICMS = $3, REDUCAO_ICMS = $4, BASE_CALCULO_ICMS = $5,
       VALOR_ICMS_NFE = $6, TRIBUTACAO_ALTERADA_MANUAL = 0, DESCONTO_NOTA = $7, LIBERADO_VALOR_ICMS_NFE = 0,
       LIBERADO_VALOR_IPI_NFE = 0, LIBERADO_VALOR_PIS_NFE = 0, LIBERADO_VALOR_COFINS_NFE = 0, LIBERADO_VALOR_ISS = 0
 WHERE SEQUENCIAL_ITEM_ENTRADA = $1)";
const char* const kCustoDoItem =
    "SELECT xelpa_mat_pkg_item_entrada.atualizar_distribuicao_financ($1, $2, $3, $4, $5)";
// The rounding residue onto the item of greatest value and its cost row, as the editor writes it.
const char* const kResiduo = R"(
WITH S AS (SELECT SUM(COALESCE(I.VALOR_TOTAL, 0)) TOTAL, SUM(COALESCE(I.DESCONTO_NOTA, 0)) DESCONTO,
                  SUM(COALESCE(I.ACRESCIMO_NOTA, 0)) ACRESCIMO
             FROM XELPA_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = $1),
     M AS (SELECT I.SEQUENCIAL_ITEM_ENTRADA FROM XELPA_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = $1
            ORDER BY I.VALOR_TOTAL DESC NULLS LAST, I.SEQUENCIAL_ITEM_ENTRADA LIMIT 1)
SELECT M.SEQUENCIAL_ITEM_ENTRADA, CAST($2 AS numeric) - S.DESCONTO DIF_DESCONTO,
       CAST($3 AS numeric) - S.ACRESCIMO DIF_DESPESAS
  FROM S, M, XELPA_MAT.NOTA_ENTRADA N
 WHERE N.SEQUENCIAL_NOTA_ENTRADA = $1
   AND COALESCE(N.TOTAL_PRODUTOS, 0) + COALESCE(N.VALOR_SERVICO, 0) = S.TOTAL
   AND (CAST($2 AS numeric) > 0 OR CAST($3 AS numeric) > 0)
   AND (CAST($2 AS numeric) <> S.DESCONTO OR CAST($3 AS numeric) <> S.ACRESCIMO))";
const char* const kResiduoNoItem = R"(
UPDATE XELPA_MAT.ITEM_ENTRADA
   SET DESCONTO_NOTA = COALESCE(DESCONTO_NOTA, 0) + CAST($2 AS numeric),
       ACRESCIMO_NOTA = COALESCE(ACRESCIMO_NOTA, 0) + CAST($3 AS numeric),
       DESPESAS_ACESSORIAS = COALESCE(DESPESAS_ACESSORIAS, 0) + CAST($3 AS numeric)
 WHERE SEQUENCIAL_ITEM_ENTRADA = $1)";
const char* const kResiduoNoCusto = R"(
WITH I AS (SELECT I.* FROM XELPA_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_ITEM_ENTRADA = $1),
     O AS (SELECT COALESCE(SUM(O.VALOR), 0) TOTAL, MAX(O.ID_OBJETO_CUSTO_ITEM_ENTRADA) ULTIMO
             FROM XELPA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O, I
            WHERE O.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA AND O.CODIGO_MATERIAL = I.CODIGO_MATERIAL
              AND O.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO),
     D AS (SELECT O.ULTIMO, COALESCE(I.VALOR_TOTAL, 0) + COALESCE(I.DESPESAS_ACESSORIAS, 0) - COALESCE(I.DESCONTO_NOTA, 0)
                            + COALESCE(I.VALOR_ICMS_ST_RETIDO, 0) - O.TOTAL DIFERENCA
             FROM I, O
            WHERE COALESCE(I.VALOR_TOTAL, 0) + COALESCE(I.DESPESAS_ACESSORIAS, 0) - COALESCE(I.DESCONTO_NOTA, 0) <> O.TOTAL)
UPDATE XELPA_MAT.OBJETO_CUSTO_ITEM_ENTRADA C SET VALOR = C.VALOR + D.DIFERENCA
  FROM D WHERE C.ID_OBJETO_CUSTO_ITEM_ENTRADA = D.ULTIMO AND D.DIFERENCA <> 0)";
const char* const kCustosUnitarios =
    "SELECT codigo_material, valor FROM xelpa_mat.calcula_valores_unitarios($1, $2, $3)";
const char* const kCustoUnitario = R"(
UPDATE XELPA_MAT.ITEM_ENTRADA
   SET VALOR_UNITARIO = CAST($2 AS numeric) / CASE WHEN COALESCE(QUANTIDADE_UND, 0) = 0 THEN 1 ELSE QUANTIDADE_UND END
 WHERE SEQUENCIAL_ITEM_ENTRADA = $1)";
const char* const kLivroFiscal = "SELECT xelpa_mat_pkg_tributacao_entrada.gera_tributacao_item($1)";
const char* const kCabecalhoLido = R"(
SELECT COALESCE(total_produtos, 0) + COALESCE(valor_servico, 0), COALESCE(despesas_acessorias, 0),
       COALESCE(valor_total, 0) + COALESCE(descontos, 0) - COALESCE(frete, 0), total_produtos
  FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = $1)";
const char* const kCabecalhoDoDesconto =
    "UPDATE xelpa_mat.nota_entrada SET descontos = $2, valor_total = $3 WHERE sequencial_nota_entrada = $1";
const char* const kSomasDosItens = R"(
SELECT COALESCE(SUM(VALOR_ICMS_ST), 0) ST, COALESCE(SUM(VALOR_FRETE), 0) FRETE,
       COALESCE(SUM(VALOR_IMPOSTO_IMPORTACAO), 0) II FROM XELPA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = $1)";
const char* const kCabecalhoDosItens = R"(
UPDATE xelpa_mat.nota_entrada SET substituicao_icms = $2, frete = $3, valor_imposto_importacao = $4, valor_total = $5
 WHERE sequencial_nota_entrada = $1)";

// The header's figures the saves start from: the products' total, the expenses, the total before
// discount and freight, the products' total as stored.
struct CabecalhoPar {
    core::Decimal produtos, despesas, totalBase;
    std::string totalProdutos;
};
// Read once when the invoice is made, so that one peer's totals never start from the other's.
CabecalhoPar g_cabecalhoPar;
CabecalhoPar cabecalhoPar(const std::string& nota) {
    const Resultado r = sessaoPar().exec(kCabecalhoLido, {nota});
    return {decimal(r.get(), 0, 0), decimal(r.get(), 0, 1), decimal(r.get(), 0, 2),
            PQgetisnull(r.get(), 0, 3) ? std::string() : PQgetvalue(r.get(), 0, 3)};
}

// The header's save after a change of its discount, row by row: the header; each item's share of the
// discount and expenses and its ICMS by the editor's own rule; each item's cost row through the
// routine of one item; the rounding residue; each item's unit cost from the server's unit values;
// the tax book by the editor's routine.
void gravaDescontoLinhaALinha(const std::string& nota, const CabecalhoPar& cab,
                              const core::Decimal& desconto) {
    SessaoPar& s = sessaoPar();
    s.comando("BEGIN");
    s.umaLinha(kCabecalhoDoDesconto, {nota, texto(desconto), texto(cab.totalBase - desconto)});
    const Resultado itens = s.exec(kItensDoRateio, {nota});
    const PGresult* r = itens.get();
    const int n = PQntuples(r);
    xelpa::IcmsItemEntrada base;
    base.totalProdutosNota = cab.produtos;
    base.despesasAcessoriasNota = cab.despesas;
    base.atualizaBase = base.calculaValor = true;
    std::vector<xelpa::IcmsItemResultado> rateio(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        xelpa::IcmsItemEntrada e = base;
        e.descontoNota = decimal(r, i, 13).IsZero() ? desconto : core::Decimal();
        e.valorIpi = std::atoi(PQgetvalue(r, i, 8)) == 1 ? decimal(r, i, 7) : core::Decimal();
        e.aliquota = decimal(r, i, 1);
        e.reducao = decimal(r, i, 2);
        e.base = decimal(r, i, 3);
        e.valor = decimal(r, i, 4);
        e.valorMercadoria = decimal(r, i, 5);
        e.valorFrete = decimal(r, i, 6);
        e.tipoTributacao = std::atoi(PQgetvalue(r, i, 9)) == 1 ? 1 : 0;
        e.naoConsideraDesconto = std::atoi(PQgetvalue(r, i, 10)) != 0;
        rateio[size_t(i)] = xelpa::CalculaIcmsItem(e);
        const xelpa::IcmsItemResultado& x = rateio[size_t(i)];
        s.umaLinha(kItemRateado, {PQgetvalue(r, i, 0), texto(x.despesasRateadas), texto(x.aliquota),
                                  texto(x.reducao), texto(x.base), texto(x.valor), texto(x.descontoRateado)});
    }
    for (int i = 0; i < n; ++i)
        s.exec(kCustoDoItem,
               {PQgetvalue(r, i, 0), texto(decimal(r, i, 11)), texto(decimal(r, i, 12)),
                texto(rateio[size_t(i)].descontoRateado), texto(rateio[size_t(i)].despesasRateadas)});
    const Resultado residuo = s.exec(kResiduo, {nota, texto(desconto), texto(cab.despesas)});
    if (PQntuples(residuo.get()) == 1) {
        const std::string item = PQgetvalue(residuo.get(), 0, 0);
        s.umaLinha(kResiduoNoItem, {item, PQgetvalue(residuo.get(), 0, 1), PQgetvalue(residuo.get(), 0, 2)});
        s.exec(kResiduoNoCusto, {item});
    }
    const Resultado unitarios = s.exec(kCustosUnitarios, {nota, texto(desconto), cab.totalProdutos});
    std::map<std::string, std::string> valorDoMaterial;
    for (int i = 0; i < PQntuples(unitarios.get()); ++i)
        valorDoMaterial[PQgetvalue(unitarios.get(), i, 0)] = PQgetvalue(unitarios.get(), i, 1);
    for (int i = 0; i < n; ++i) {
        const auto v = valorDoMaterial.find(PQgetvalue(r, i, 14));
        s.umaLinha(kCustoUnitario, {PQgetvalue(r, i, 0), v == valorDoMaterial.end() ? "0" : v->second});
    }
    s.exec(kLivroFiscal, {nota});
    s.comando("COMMIT");
}

// The editor's own item update and, per item of the peers' invoice, its values as the editor's
// dataset holds them (the two invoices' items are alike): the freight's place among them.
struct ItensPar {
    QByteArray sql;
    std::vector<Oid> tipos;
    std::vector<Valores> linhas;
    size_t frete = 0;
};
ItensPar itensPar(const std::string& nota) {
    db::Query& it = *g_editor->Q_Item_Entrada;
    const db::ParsedSql parsed = db::ParseSql(it.UpdateObject()->ModifySQL.Text());
    ItensPar out;
    out.sql = parsed.text.toUtf8();
    const Resultado chaves = sessaoPar().exec("SELECT sequencial_item_entrada FROM xelpa_mat.item_entrada "
                                              "WHERE sequencial_nota_entrada = $1 ORDER BY 1",
                                              {nota});
    for (const QString& nome : parsed.names) {
        const db::Field* f = it.FindField(nome);
        const db::FieldType t = f ? f->DataType() : db::FieldType::Unknown;
        out.tipos.push_back(t == db::FieldType::Date       ? 1082
                            : t == db::FieldType::DateTime ? 1114
                            : t == db::FieldType::BCD || t == db::FieldType::Float ||
                                    t == db::FieldType::Integer || t == db::FieldType::LargeInt ||
                                    nome.startsWith(QLatin1String("OLD_"))
                                ? 1700
                                : 0);
    }
    int linha = 0;
    for (it.First(); !it.Eof() && linha < PQntuples(chaves.get()); it.Next(), ++linha) {
        Valores v;
        for (const QString& nome : parsed.names) {
            if (nome == QLatin1String("OLD_SEQUENCIAL_ITEM_ENTRADA")) {
                v.emplace_back(PQgetvalue(chaves.get(), linha, 0));
                continue;
            }
            const db::Field* f = it.FindField(nome);
            if (!f || f->IsNull())
                v.emplace_back();
            else if (f->DataType() == db::FieldType::Date)
                v.push_back(f->AsDateTime().date().toString(Qt::ISODate).toStdString());
            else if (f->DataType() == db::FieldType::DateTime)
                v.push_back(f->AsDateTime().toString(Qt::ISODate).toStdString());
            else if (f->DataType() == db::FieldType::BCD || f->DataType() == db::FieldType::Float)
                v.push_back(texto(f->AsBCD()));
            else
                v.push_back(f->AsString().toStdString());
        }
        out.linhas.push_back(std::move(v));
    }
    out.frete = size_t(parsed.names.indexOf(QStringLiteral("VALOR_FRETE")));
    return out;
}

// Every item written after a change of its freight, row by row, then the tax book by the editor's
// routine and the header's totals from the items' sums.
void gravaItensLinhaALinha(const std::string& nota, ItensPar& itens, const CabecalhoPar& cab, int frete) {
    SessaoPar& s = sessaoPar();
    s.comando("BEGIN");
    for (Valores& v : itens.linhas) {
        v[itens.frete] = std::to_string(frete);
        s.umaLinha(itens.sql.constData(), v, &itens.tipos);
    }
    s.exec(kLivroFiscal, {nota});
    const Resultado somas = s.exec(kSomasDosItens, {nota});
    const core::Decimal freteTotal = decimal(somas.get(), 0, 1);
    s.umaLinha(kCabecalhoDosItens, {nota, PQgetvalue(somas.get(), 0, 0), texto(freteTotal),
                                    PQgetvalue(somas.get(), 0, 2), texto(cab.totalBase + freteTotal)});
    s.comando("COMMIT");
}

// Counts of the peers' saves, so that each one changes a value.
int g_vezParCabecalho = 0;
int g_vezParItens = 0;

void Save_RowPerStatement_Header(benchmark::State& state) {
    const std::string nota = std::to_string(g_notaPar);
    limpaNoInicio();
    for (auto _ : state) {
        state.PauseTiming();
        limpaAntesDaGravacao();
        const core::Decimal desconto(10 + (++g_vezParCabecalho % 2) * 10);
        state.ResumeTiming();
        gravaDescontoLinhaALinha(nota, g_cabecalhoPar, desconto);
    }
}

void Save_RowPerStatement_Items(benchmark::State& state) {
    const std::string nota = std::to_string(g_notaPar);
    ItensPar itens = itensPar(nota);
    if (itens.linhas.size() != size_t(g_itens) || itens.frete >= itens.linhas.front().size()) {
        state.SkipWithError("the peers' invoice does not match the editor's");
        return;
    }
    limpaNoInicio();
    for (auto _ : state) {
        state.PauseTiming();
        limpaAntesDaGravacao();
        const int frete = ++g_vezParItens % 2;
        state.ResumeTiming();
        gravaItensLinhaALinha(nota, itens, g_cabecalhoPar, frete);
    }
}

// ---------------------------------------------------------------- both sides write the same rows

// The rows of the invoice `nota` that the saves write, in the items' order, as one text.
std::string linhasGravadas(int nota) {
    const std::string n = std::to_string(nota);
    std::string out;
    for (const char* sql :
         {"SELECT desconto_nota, despesas_acessorias, acrescimo_nota, icms, reducao_icms, base_calculo_icms, "
          "valor_icms_nfe, valor_unitario, valor_frete FROM xelpa_mat.item_entrada WHERE "
          "sequencial_nota_entrada "
          "= $1 ORDER BY sequencial_item_entrada",
          "SELECT valor FROM xelpa_mat.objeto_custo_item_entrada WHERE sequencial_nota_entrada = $1 "
          "ORDER BY id_objeto_custo_item_entrada",
          "SELECT codigo_tipo_imposto, codigo_tipo_tributacao, codigo_natureza_operacao, base_calculo, "
          "aliquota, "
          "imposto_creditado, reducao_base_icms, imposto_calculado, diferencial_aliquota FROM "
          "xelpa_mat.tributacao_entrada WHERE sequencial_nota_entrada = $1 ORDER BY 1, 2, 3, 4, 5",
          "SELECT descontos, frete, substituicao_icms FROM xelpa_mat.nota_entrada WHERE "
          "sequencial_nota_entrada = $1"}) {
        const Resultado r = executa(peer(), sql, {n});
        for (int i = 0; i < PQntuples(r.get()); ++i) {
            for (int j = 0; j < PQnfields(r.get()); ++j)
                out += std::string(PQgetvalue(r.get(), i, j)) + '|';
            out += '\n';
        }
        out += "--\n";
    }
    return out;
}

// Both invoices saved alike by the editor and by the peers, once with a discount and once with a
// freight, which the benchmarks' first runs on these invoices change again (their counts start
// anew): the program ends when their rows differ.
void confereGravacoes() {
    g_vezCabecalho = g_vezItens = g_vezParCabecalho = g_vezParItens = 0;
    const core::Decimal desconto(10), frete(0);
    if (!descontoNoEditor(desconto))
        throw std::runtime_error("the discount change decided no re-apportionment");
    g_editor->Grava();
    gravaDescontoLinhaALinha(std::to_string(g_notaPar), g_cabecalhoPar, desconto);
    freteNoEditor(frete);
    g_editor->GravaItens();
    ItensPar itens = itensPar(std::to_string(g_notaPar));
    gravaItensLinhaALinha(std::to_string(g_notaPar), itens, g_cabecalhoPar, 0);
    const std::string editor = linhasGravadas(g_nota), par = linhasGravadas(g_notaPar);
    if (editor != par) {
        std::fprintf(stderr, "the editor's rows and the peers' differ at %d items:\n%s\nagainst\n%s\n",
                     g_itens, editor.c_str(), par.c_str());
        std::exit(1);
    }
}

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
                  "Save_Editor_Header" + sufixo, "Save_RowPerStatement_Header" + sufixo);
            ratio(std::to_string(n) + " items applied / row per statement", "Save_Editor_Items" + sufixo,
                  "Save_RowPerStatement_Items" + sufixo);
        }
    }
};

// The benchmarks of the size open in the editor, alone registered while it is: the command line's
// filter then picks among them.
void registraTamanho(int itens) {
    benchmark::ClearRegisteredBenchmarks();
    for (auto [nome, f] : {std::pair{"Save_Editor_Header", &Save_Editor_Header},
                           std::pair{"Save_Editor_Items", &Save_Editor_Items},
                           std::pair{"Save_RowPerStatement_Header", &Save_RowPerStatement_Header},
                           std::pair{"Save_RowPerStatement_Items", &Save_RowPerStatement_Items}})
        benchmark::RegisterBenchmark(nome, f)
            ->ArgName("items")
            ->Arg(itens)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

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
        std::vector<int> notas, notasPar;
        for (int n : tamanhos) {
            notas.push_back(notaGrande(n));
            notasPar.push_back(notaGrande(n));
        }
        exec(QStringLiteral("ANALYZE"));
        xelpa::TF_Nota_Entrada_Novo lista;
        g_lista = &lista;
        g_editor = xelpa::F_Nota_Entrada_Detalhe_Novo;
        RatioReporter reporter;
        for (size_t k = 0; k < tamanhos.size() && status == 0; ++k) {
            g_nota = notas[k];
            g_notaPar = notasPar[k];
            g_itens = tamanhos[k];
            g_cabecalhoPar = cabecalhoPar(std::to_string(g_notaPar));
            registraTamanho(g_itens);
            posiciona(lista, g_nota);
            modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog&) {
                try {
                    confereGravacoes();
                    benchmark::RunSpecifiedBenchmarks(&reporter);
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
