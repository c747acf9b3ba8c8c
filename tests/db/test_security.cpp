// What the database itself refuses to a client that logs in with a role of the application,
// whatever program it uses: documents of companies the user may not see, changes to the
// configuration, audit lines under another name, secrets, another session's pipe messages, rows
// without their invoice and duplicate keys. Each probe logs in directly (a second session where
// it takes two) on a database of its own, seeded once for the suite.
#include "db/PgSession.h"
#include "support/TestDatabase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using dbtest::PgSession;
using dbtest::ResultPtr;

const std::string kSenha = "Senha-Teste-9";

// Two login roles of the application, named after the process: A works for company 1, B for
// company 4. Company 4's documents are what A must never reach, and the other way round.
std::string roleA() {
    return "t_seg_a_" + std::to_string(getpid());
}
std::string roleB() {
    return "t_seg_b_" + std::to_string(getpid());
}

std::string upper(std::string s) {
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

const char* const kSeed = R"SQL(
INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Toledo'), (4, 'Chapecó');
INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, serie,
  chave_acesso_nfe, situacao, data_entrada)
VALUES (101, 1, 1, '1', '41000000000000000000550010000000011000000011', 'A', localtimestamp(0)),
       (102, 1, 2, '1', NULL, 'F', localtimestamp(0)),
       (401, 4, 1, '1', '42000000000000000000550010000000011000000012', 'A', localtimestamp(0)),
       (402, 4, 2, '1', NULL, 'A', localtimestamp(0)),
       (403, 4, 3, '1', NULL, 'F', localtimestamp(0));
INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada)
VALUES (1011, 101), (1012, 101), (4011, 401), (4031, 403);
INSERT INTO xelpa_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada)
VALUES (1011, 101), (4011, 401);
INSERT INTO xelpa_mat.nota_entrada_custo (id_nota_entrada_custo, sequencial_nota_entrada)
VALUES (1011, 101), (4011, 401);
INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, sequencial_nota_entrada)
VALUES (1011, 1, 101), (4011, 4, 401), (4012, 4, 402);
INSERT INTO xelpa_mat.vencimentos_nota (sequencial_nota_entrada, sequencial_titulo_pagar)
VALUES (101, 1011), (401, 4011);
INSERT INTO xelpa_mat.item_entrada_adicao (id_item_entrada_adicao, sequencial_item_entrada) VALUES (1011, 1011);
INSERT INTO xelpa_mat.nota_entrada_divergencia (id_nota_entrada_divergencia, sequencial_nota_entrada)
VALUES (1011, 101), (4011, 401);
INSERT INTO xelpa_fis.mde_consultaretorno (id_mdeconsultaretorno, codigo_empresa, chave)
VALUES (101, 1, '41000000000000000000550010000000021000000011'),
       (401, 4, '42000000000000000000550010000000021000000012');
INSERT INTO xelpa_fis.mde_xmlnfe (chave, arquivo_xml)
VALUES ('41000000000000000000550010000000021000000011', '<nfeProc/>'),
       ('42000000000000000000550010000000021000000012', '<nfeProc/>');
INSERT INTO xelpa_nfe.historico_manifesto (id_historico_manifesto, chave_acesso, evento)
VALUES (101, '41000000000000000000550010000000011000000011', '2'),
       (401, '42000000000000000000550010000000021000000012', '2');
INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, emitente, serie, numero_documento)
VALUES (101, 1, 0, '2', 500), (401, 4, 0, '2', 500), (402, 4, 0, '2', 501);
INSERT INTO xelpa_nfe.parametros (codigo_empresa, xml_host, xml_senha, edoc_senha, csrt_resp_tecnico)
VALUES (1, 'gerenciador-1', 'segredo-1', 'edoc-1', 'csrt-1'), (4, 'gerenciador-4', 'segredo-4', 'edoc-4', 'csrt-4');
INSERT INTO xelpa_mat.integracao_api (id_integracao_api, nome, senha, token) VALUES (1, 'API', 's', 't');
INSERT INTO xelpa_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, codigo_material,
  codigo_material_fornecedor) VALUES (1, 101, 1, 'A-1');
INSERT INTO xelpa_mat.depara_situacao_tributaria (id_depara_st, sequencial_categoria_entrada, codigo_st_de,
  codigo_st_para) VALUES (1, 4, '00', '90');
)SQL";

// Every table whose rows belong to a document through a column that names it (xelpa.documento_pai)
// gets two rows: one under company 4's documents, one under company 1's; the other columns that
// must have a value get one of their type. t_seg_filhas keeps, per table, the conditions that pick
// each row and the assignment (as SQL and as JSON) that moves a row under company 4. The received document's
// XML and manifest events, keyed by the access key, are added by hand.
const char* const kSeedFilhas = R"SQL(
CREATE TABLE t_seg_filhas (tabela regclass PRIMARY KEY, de4 text, de1 text, para4 text, json4 jsonb);
CREATE FUNCTION pg_temp.doc(p_pai regclass, p_empresa integer) RETURNS integer LANGUAGE sql AS $$
  SELECT CASE WHEN p_pai = 'xelpa_mat.nota_entrada'::regclass THEN p_empresa * 100 + 1
              ELSE p_empresa * 1000 + 11 END
$$;
DO $$
DECLARE
  v record;
  v_colunas text;
  v_valores4 text;
  v_valores1 text;
  v_n integer := 0;
BEGIN
  SET LOCAL session_replication_role = replica; -- the rows' other references are not the point
  FOR v IN
    SELECT DISTINCT c.oid
      FROM xelpa.documento_pai() p
      JOIN pg_attribute a ON a.attname = p.coluna AND a.attnum > 0 AND NOT a.attisdropped
      JOIN pg_class c ON c.oid = a.attrelid AND c.relkind = 'r' AND c.oid <> p.pai
      JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname LIKE 'xelpa%'
     WHERE NOT EXISTS (SELECT 1 FROM pg_attribute e WHERE e.attrelid = c.oid AND e.attname = 'codigo_empresa')
  LOOP
    v_n := v_n + 1;
    WITH col AS (
      SELECT a.attname, a.attnum, t.typcategory, p.pai
        FROM pg_attribute a
        JOIN pg_type t ON t.oid = a.atttypid
        LEFT JOIN xelpa.documento_pai() p ON p.coluna = a.attname AND p.pai <> v.oid
       WHERE a.attrelid = v.oid AND a.attnum > 0 AND NOT a.attisdropped
         AND (p.coluna IS NOT NULL OR (a.attnotnull AND NOT a.atthasdef)))
    SELECT string_agg(quote_ident(attname), ', ' ORDER BY attnum),
           string_agg(CASE WHEN pai IS NOT NULL THEN pg_temp.doc(pai, 4)::text
                           WHEN typcategory = 'N' THEN (9000 + v_n)::text
                           WHEN typcategory = 'D' THEN 'localtimestamp' ELSE '''x''' END, ', ' ORDER BY attnum),
           string_agg(CASE WHEN pai IS NOT NULL THEN pg_temp.doc(pai, 1)::text
                           WHEN typcategory = 'N' THEN (9500 + v_n)::text
                           WHEN typcategory = 'D' THEN 'localtimestamp' ELSE '''x''' END, ', ' ORDER BY attnum)
      INTO v_colunas, v_valores4, v_valores1 FROM col;
    EXECUTE format('INSERT INTO %s (%s) VALUES (%s), (%s) ON CONFLICT DO NOTHING', v.oid::regclass, v_colunas,
                   v_valores4, v_valores1);
    INSERT INTO t_seg_filhas
    SELECT v.oid,
           string_agg(format('%I = %s', p.coluna, pg_temp.doc(p.pai, 4)), ' AND '),
           string_agg(format('%I = %s', p.coluna, pg_temp.doc(p.pai, 1)), ' AND '),
           string_agg(format('%I = %s', p.coluna, pg_temp.doc(p.pai, 4)), ', '),
           jsonb_object_agg(p.coluna, pg_temp.doc(p.pai, 4))
      FROM xelpa.documento_pai() p
      JOIN pg_attribute a ON a.attrelid = v.oid AND a.attname = p.coluna AND NOT a.attisdropped
     WHERE p.pai <> v.oid;
  END LOOP;
END;
$$;
INSERT INTO t_seg_filhas VALUES
  ('xelpa_fis.mde_xmlnfe', 'chave = ''42000000000000000000550010000000021000000012''',
   'chave = ''41000000000000000000550010000000021000000011''',
   'chave = ''42000000000000000000550010000000021000000012''',
   '{"chave": "42000000000000000000550010000000021000000012"}'),
  ('xelpa_nfe.historico_manifesto', 'chave_acesso = ''42000000000000000000550010000000021000000012''',
   'chave_acesso = ''41000000000000000000550010000000011000000011''',
   'chave_acesso = ''42000000000000000000550010000000021000000012''',
   '{"chave_acesso": "42000000000000000000550010000000021000000012"}');
)SQL";

// The suite's database and roles. Everything a probe changes it undoes (a transaction rolled back),
// so the seed holds for every test, in any order.
class SecurityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (testsupport::AdminConnInfo().isEmpty())
            return;
        s_db.emplace();
        PgSession admin(testsupport::AdminConnInfo().toStdString());
        for (const std::string& r : {roleA(), roleB()})
            admin.Exec("DROP ROLE IF EXISTS " + r + "; CREATE ROLE " + r + " LOGIN PASSWORD '" + kSenha +
                       "' IN ROLE xelpa_user");
        PgSession owner;
        owner.Exec(kSeed);
        owner.Exec(kSeedFilhas);
        owner.Exec("INSERT INTO xelpa.usuario_empresa VALUES ($1, 1)", {upper(roleA())});
        owner.Exec("INSERT INTO xelpa.usuario_empresa VALUES ($1, 4)", {upper(roleB())});
    }

    static void TearDownTestSuite() {
        if (!s_db)
            return;
        s_db.reset();
        PgSession admin(testsupport::AdminConnInfo().toStdString());
        for (const std::string& r : {roleA(), roleB()})
            admin.Exec("DROP ROLE IF EXISTS " + r);
    }

    void SetUp() override {
        XELPA_REQUIRE_DB();
        owner = std::make_unique<PgSession>();
    }

    // A direct login of the role: its password over the cluster's socket, no SET ROLE. The seeded
    // tables are never analysed, so the planner's guesses through the parents' policies would have
    // every probe compiled by JIT (close to a second each): it is off for the probes.
    static std::unique_ptr<PgSession> Login(const std::string& role) {
        return std::make_unique<PgSession>(testsupport::TestConnInfo().toStdString() + " user=" + role +
                                           " password=" + kSenha + " options='-c jit=off'");
    }

    // Rows a statement touched ("" and a test failure when it failed).
    static std::string Touched(PgSession& s, const std::string& sql) {
        ResultPtr r = s.Run(sql);
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK && PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
            ADD_FAILURE() << sql << "\n  -> " << PQresultErrorMessage(r.get());
            return {};
        }
        return PQcmdTuples(r.get());
    }

    // SQLSTATE of a statement that must fail ("" and a test failure when it succeeds).
    static std::string StateOf(PgSession& s, const std::string& sql, const dbtest::Params& params = {}) {
        ResultPtr r = s.Run(sql, params);
        const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
        if (!state)
            ADD_FAILURE() << "expected an error from: " << sql;
        return state ? state : "";
    }

    std::unique_ptr<PgSession> owner; // the tables' owner, bound by nothing

private:
    static inline std::optional<testsupport::OwnDatabase> s_db;
};

// ---------------------------------------------------------------------------------------------
// Companies
// ---------------------------------------------------------------------------------------------

struct CompanyTableCase {
    const char* table;
    const char* key;
    const char* insert4; // a new row of company 4
};

const CompanyTableCase kCompanyTables[] = {
    {"xelpa_mat.nota_entrada", "sequencial_nota_entrada",
     "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa) VALUES (409, 4)"},
    {"xelpa_nfe.nota_fiscal", "id_nota_fiscal",
     "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa) VALUES (409, 4)"},
    {"xelpa_fin.titulo_pagar", "sequencial_titulo_pagar",
     "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa) VALUES (409, 4)"},
};

TEST_F(SecurityTest, AUserReadsAndWritesOnlyTheDocumentsOfHisCompanies) {
    for (const bool setRole : {false, true}) {
        auto a = Login(roleA());
        if (setRole)
            a->Exec("SET ROLE xelpa_user"); // as the module's sessions do
        for (const CompanyTableCase& c : kCompanyTables) {
            SCOPED_TRACE(std::string(c.table) + (setRole ? " with SET ROLE" : " direct"));
            const std::string t = c.table;
            a->Exec("BEGIN");
            EXPECT_EQ(a->Str("SELECT string_agg(DISTINCT codigo_empresa::text, ',') FROM " + t), "1");
            EXPECT_EQ(a->Str("SELECT count(*) FROM " + t + " WHERE codigo_empresa = 4"), "0");
            EXPECT_EQ(
                Touched(*a, "UPDATE " + t + " SET codigo_empresa = codigo_empresa WHERE codigo_empresa = 4"),
                "0");
            EXPECT_EQ(Touched(*a, "DELETE FROM " + t + " WHERE codigo_empresa = 4"), "0");
            EXPECT_EQ(StateOf(*a, c.insert4), "42501");
            a->Exec("ROLLBACK; BEGIN");
            EXPECT_EQ(StateOf(*a, "UPDATE " + t + " SET codigo_empresa = 4 WHERE codigo_empresa = 1"),
                      "42501");
            a->Exec("ROLLBACK");
        }
    }
    // A row without a company belongs to no company: any user may queue and read it.
    auto a = Login(roleA());
    a->Exec("BEGIN; SET LOCAL ROLE xelpa_user");
    a->Exec(
        "INSERT INTO xelpa.notificacao (id_notificacao, codigo_empresa, assunto) VALUES (9, NULL, 'Aviso')");
    EXPECT_EQ(a->Str("SELECT assunto FROM xelpa.notificacao WHERE id_notificacao = 9"), "Aviso");
    a->Exec("ROLLBACK");

    // Nothing of company 4 was touched, and its own user sees it.
    auto b = Login(roleB());
    EXPECT_EQ(
        b->Str(
            "SELECT string_agg(sequencial_nota_entrada::text, ',' ORDER BY 1) FROM xelpa_mat.nota_entrada"),
        "401,402,403");
    EXPECT_EQ(owner->Str("SELECT count(*) FROM xelpa_fin.titulo_pagar WHERE codigo_empresa = 4"), "2");
}

// Every row that belongs to a document of company 4 (an invoice's items, tax rows, costs,
// divergences, attachments, freight, referenced documents; an item's rows; a payable's rows; a
// received document's XML and events) is as hidden and as untouchable to A as the document
// itself, and none of A's rows can be moved or written under it. The tables are every table of
// the schemas that names such a parent, found in the catalogue (kSeedFilhas).
TEST_F(SecurityTest, RowsOfADocumentAreBoundThroughTheirParent) {
    const auto tabelas =
        owner->Rows("SELECT tabela::text, de4, de1, para4, json4 FROM t_seg_filhas ORDER BY 1");
    ASSERT_GT(tabelas.size(), 30u);
    auto a = Login(roleA());
    a->Exec("SET ROLE xelpa_user");
    auto b = Login(roleB());
    for (const auto& linha : tabelas) {
        const std::string t = *linha[0], de4 = *linha[1], de1 = *linha[2], para4 = *linha[3],
                          json4 = *linha[4];
        SCOPED_TRACE(t);
        a->Exec("BEGIN");
        EXPECT_EQ(a->Str("SELECT count(*) FROM " + t + " WHERE " + de4), "0");
        EXPECT_EQ(a->Str("SELECT count(*) > 0 FROM " + t + " WHERE " + de1), "t");
        EXPECT_EQ(Touched(*a, "UPDATE " + t + " SET " + para4 + " WHERE " + de4), "0");
        EXPECT_EQ(Touched(*a, "DELETE FROM " + t + " WHERE " + de4), "0");
        EXPECT_EQ(StateOf(*a, "UPDATE " + t + " SET " + para4 + " WHERE " + de1), "42501");
        a->Exec("ROLLBACK; BEGIN");
        EXPECT_EQ(StateOf(*a,
                          "INSERT INTO " + t + " SELECT (jsonb_populate_record(x, $1::jsonb)).* FROM " + t +
                              " x WHERE " + de1,
                          {json4}),
                  "42501");
        a->Exec("ROLLBACK");
        EXPECT_EQ(b->Str("SELECT count(*) > 0 FROM " + t + " WHERE " + de4), "t");
    }
}

// An invoice always has a company: emptying it would show the invoice to every user.
TEST_F(SecurityTest, AnInvoicesCompanyCannotBeEmptied) {
    auto a = Login(roleA());
    a->Exec("SET ROLE xelpa_user; BEGIN");
    EXPECT_EQ(
        StateOf(
            *a,
            "UPDATE xelpa_mat.nota_entrada SET codigo_empresa = NULL WHERE sequencial_nota_entrada = 101"),
        "23502");
    a->Exec("ROLLBACK");
    owner->Exec("BEGIN");
    EXPECT_EQ(StateOf(*owner, "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada) VALUES (909)"),
              "23502");
    owner->Exec("ROLLBACK");
}

// The filter must not cost the lists their indexes: a lookup by key, a company's period and a key
// search by fragment are still index conditions once the policy runs first (their comparisons are
// marked leakproof).
TEST_F(SecurityTest, ThePolicyLeavesTheIndexesToTheReadersConditions) {
    auto a = Login(roleA());
    a->Exec("SET ROLE xelpa_user; SET enable_seqscan = off");
    const struct {
        const char* sql;
        const char* indexCondition;
    } cases[] = {
        {"SELECT * FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = $1::numeric",
         "(sequencial_nota_entrada = $1)"},
        {"SELECT * FROM xelpa_mat.nota_entrada WHERE codigo_empresa = $1::numeric"
         " AND data_entrada BETWEEN $2::date AND $2::date + 1",
         "(codigo_empresa = $1)"},
        {"SELECT * FROM xelpa_mat.nota_entrada WHERE chave_acesso_nfe LIKE $3", "~~ $3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        a->Exec(std::string("PREPARE consulta (numeric, date, text) AS ") + c.sql);
        a->Exec("SET plan_cache_mode = force_generic_plan");
        std::string plan;
        for (const auto& row : a->Rows("EXPLAIN EXECUTE consulta (1, current_date, '%0000%')"))
            plan += row[0].value_or("") + "\n";
        EXPECT_NE(plan.find("Index Cond"), std::string::npos) << plan;
        EXPECT_NE(plan.find(c.indexCondition), std::string::npos) << plan;
        EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << plan;
        a->Exec("DEALLOCATE consulta");
    }
}

// Every table of the application that carries the company of a document is bound by the policy;
// only master and configuration tables keyed by company are not.
TEST_F(SecurityTest, EveryDocumentTableWithACompanyIsBound) {
    const std::string unbound = owner->Str(R"(
SELECT string_agg(n.nspname || '.' || c.relname, ', ' ORDER BY 1)
  FROM pg_class c
  JOIN pg_namespace n ON n.oid = c.relnamespace
  JOIN pg_attribute a ON a.attrelid = c.oid AND a.attname = 'codigo_empresa' AND NOT a.attisdropped
 WHERE c.relkind = 'r' AND n.nspname LIKE 'xelpa%'
   AND NOT (c.relrowsecurity AND EXISTS (SELECT 1 FROM pg_policy p WHERE p.polrelid = c.oid))
   AND n.nspname || '.' || c.relname NOT IN (
     'xelpa.unidade', 'xelpa.usuario_empresa', 'xelpa_acad.curso', 'xelpa_fin.liberacao_vencimento_pagar',
     'xelpa_fin.parametro_local_cobranca', 'xelpa_fin.parametros', 'xelpa_fis.conta_contabil',
     'xelpa_fis.controle_data_faturamento', 'xelpa_fis.empresa', 'xelpa_fis.empresa_beneficio_icms',
     'xelpa_fis.filial', 'xelpa_fis.inconsistencia_contabilizacao_dados', 'xelpa_fis.parametro_livros',
     'xelpa_fis.parametro_retencao_iva', 'xelpa_fis.tipo_imposto_titulo', 'xelpa_fro.equipamento',
     'xelpa_fro.parametro_empresa', 'xelpa_ger.empenho_conta', 'xelpa_man.objeto_industria',
     'xelpa_mat.almoxarifado', 'xelpa_mat.grupo_conta_contabil', 'xelpa_mat.nota_entrada_parametros',
     'xelpa_mat.nota_saida_sequencia', 'xelpa_mat.numeracao_nfe', 'xelpa_mat.observacao_imposto',
     'xelpa_mat.parametro_materiais', 'xelpa_mat.parametro_materiais_usuario_cp', 'xelpa_nfe.parametros',
     'xelpa_pcp.parametro_balanca', 'xelpa_pcp.parametros', 'xelpa_pdv.empresa', 'xelpa_pdv.parametro_empresa',
     'xelpa_pdv.parametros', 'xelpa_pdv.parametros_venda', 'xelpa_pdv.pdv', 'xelpa_pec.parametro_ordem_compra_gado',
     'xelpa_ven.documentos_transportadora', 'xelpa_ven.ordem_venda', 'xelpa_ven.parametros',
     'xelpa_ven.produto_ean'))");
    EXPECT_EQ(unbound, "<null>");
}

// ... and every table that names the document its rows belong to (an invoice, an item, a
// divergence, a payable) and has no company of its own is bound through that document.
TEST_F(SecurityTest, EveryTableUnderADocumentIsBound) {
    const std::string unbound = owner->Str(R"(
SELECT string_agg(DISTINCT c.oid::regclass::text, ', ')
  FROM xelpa.documento_pai() p
  JOIN pg_attribute a ON a.attname = p.coluna AND a.attnum > 0 AND NOT a.attisdropped
  JOIN pg_class c ON c.oid = a.attrelid AND c.relkind = 'r' AND c.oid <> p.pai
  JOIN pg_namespace n ON n.oid = c.relnamespace AND n.nspname LIKE 'xelpa%'
 WHERE NOT EXISTS (SELECT 1 FROM pg_attribute e WHERE e.attrelid = c.oid AND e.attname = 'codigo_empresa')
   AND NOT (c.relrowsecurity AND EXISTS (SELECT 1 FROM pg_policy q WHERE q.polrelid = c.oid
                                           AND pg_get_expr(q.polqual, q.polrelid) LIKE '%' || p.pai::text || '%')))");
    EXPECT_EQ(unbound, "<null>");
    // The parents are the documents: each is bound by a company, or through its own parent.
    EXPECT_EQ(owner->Str("SELECT bool_and(c.relrowsecurity)::text FROM xelpa.documento_pai() p JOIN pg_class "
                         "c ON c.oid = p.pai"),
              "true");
}

// A view runs with its owner's rights, and the owner is not bound: a view over a bound table must
// read with the reader's rights, or it would show every company.
TEST_F(SecurityTest, ViewsOverBoundTablesReadWithTheReadersRights) {
    const std::string leaking = owner->Str(R"(
SELECT string_agg(DISTINCT v.oid::regclass::text, ', ')
  FROM pg_class v
  JOIN pg_namespace n ON n.oid = v.relnamespace
  JOIN pg_rewrite r ON r.ev_class = v.oid
  JOIN pg_depend d ON d.objid = r.oid AND d.classid = 'pg_rewrite'::regclass
  JOIN pg_class t ON t.oid = d.refobjid AND t.relrowsecurity
 WHERE v.relkind = 'v' AND n.nspname LIKE 'xelpa%'
   AND NOT coalesce('security_invoker=true' = ANY (v.reloptions), false))");
    EXPECT_EQ(leaking, "<null>");
    const std::string closedOf4 =
        "SELECT count(*) FROM xelpa_fis.v_nota_entrada_icms WHERE codigo_empresa = 4";
    EXPECT_EQ(owner->Str(closedOf4), "1");
    EXPECT_EQ(Login(roleA())->Str(closedOf4), "0");
}

// ---------------------------------------------------------------------------------------------
// Configuration, audit and secrets
// ---------------------------------------------------------------------------------------------

struct RefusalCase {
    const char* sql;
    bool allowed;
};

const RefusalCase kRoleRights[] = {
    {"SELECT ativa_log_auditoria FROM xelpa.config_xelpa", true},
    {"UPDATE xelpa.config_xelpa SET ativa_log_auditoria = 1", false},
    {"INSERT INTO xelpa.config_xelpa (ativa_log_auditoria) VALUES (1)", false},
    {"DELETE FROM xelpa.config_xelpa", false},
    {"UPDATE xelpa.parameters SET name = 'x'", false},
    {"SELECT count(*) FROM xelpa.log_xelpa", true},
    {"INSERT INTO xelpa.log_xelpa (usuario, data, form, action) VALUES ('OUTRO', localtimestamp, 'F', 'A')",
     false},
    {"SELECT codigo_empresa, xml_host, xml_usuario, edoc_host FROM xelpa_nfe.parametros", true},
    {"SELECT xml_senha FROM xelpa_nfe.parametros", false},
    {"SELECT edoc_senha FROM xelpa_nfe.parametros", false},
    {"SELECT csrt_resp_tecnico FROM xelpa_nfe.parametros", false},
    {"SELECT * FROM xelpa_nfe.parametros", false},
    {"UPDATE xelpa_nfe.parametros SET xml_senha = 'nova' WHERE codigo_empresa = 1", true},
    {"SELECT nome, url, usuario FROM xelpa_mat.integracao_api", true},
    {"SELECT senha FROM xelpa_mat.integracao_api", false},
    {"SELECT token FROM xelpa_mat.integracao_api", false},
};

TEST_F(SecurityTest, ConfigurationIsReadOnlyAndSecretsAreNotReadable) {
    auto a = Login(roleA());
    a->Exec("SET ROLE xelpa_user");
    for (const RefusalCase& c : kRoleRights) {
        SCOPED_TRACE(c.sql);
        a->Exec("BEGIN");
        ResultPtr r = a->Run(c.sql);
        const bool ok =
            PQresultStatus(r.get()) == PGRES_COMMAND_OK || PQresultStatus(r.get()) == PGRES_TUPLES_OK;
        EXPECT_EQ(ok, c.allowed) << PQresultErrorMessage(r.get());
        if (!ok) {
            EXPECT_STREQ(PQresultErrorField(r.get(), PG_DIAG_SQLSTATE), "42501");
        }
        a->Exec("ROLLBACK");
    }
}

// No column that holds a password, a token or a certificate code is readable by the role: a
// secret column added later to any table is caught here.
TEST_F(SecurityTest, NoSecretColumnIsReadableByTheApplicationRole) {
    const std::string readable = owner->Str(R"(
SELECT string_agg(n.nspname || '.' || c.relname || '.' || a.attname, ', ' ORDER BY 1)
  FROM pg_attribute a
  JOIN pg_class c ON c.oid = a.attrelid AND c.relkind IN ('r', 'v')
  JOIN pg_namespace n ON n.oid = c.relnamespace
 WHERE n.nspname LIKE 'xelpa%' AND a.attnum > 0 AND NOT a.attisdropped
   AND (a.attname ~ '(senha|token|password|passwd|csrt|secret|segredo)')
   AND n.nspname || '.' || c.relname || '.' || a.attname NOT IN (
     'xelpa_mat.nota_entrada.senha',               -- the invoice's ticket number
     'xelpa_mat.integracao_api.validade_token',    -- a date
     'xelpa_nfe.parametros.id_csrt_resp_tecnico')  -- the CSRT's public id
   AND has_column_privilege('xelpa_user', c.oid, a.attname, 'SELECT'))");
    EXPECT_EQ(readable, "<null>");
}

// An audit line names the session's login user, whatever role it enabled; the switch that turns
// the audit off stays as the administrator left it.
TEST_F(SecurityTest, AuditLinesRecordTheLoginUserThroughTheirRoutine) {
    auto a = Login(roleA());
    a->Exec("SET ROLE xelpa_user");
    a->Exec("SELECT xelpa.grava_log_xelpa('F_TESTE', 'ALTERA', 'nota 101')");
    EXPECT_EQ(
        owner->Str("SELECT string_agg(usuario || '|' || form || '|' || action, ';') FROM xelpa.log_xelpa "
                   "WHERE observacao = 'nota 101'"),
        upper(roleA()) + "|F_TESTE|ALTERA");
    owner->Exec("DELETE FROM xelpa.log_xelpa WHERE observacao = 'nota 101'");
    EXPECT_EQ(owner->Str("SELECT ativa_log_auditoria FROM xelpa.config_xelpa"), "1");
}

// The line of a changed invoice number is written by the change itself: its numbers are the row's
// and its user the session's login user, whatever the client says; the module's own numbering of
// a layout and the first number of an invoice write none, nor does anything while the switch is off.
TEST_F(SecurityTest, AChangedInvoiceNumberIsAuditedByTheChangeItself) {
    auto a = Login(roleA());
    a->Exec("SET ROLE xelpa_user");
    const std::string linhas =
        "SELECT coalesce(string_agg(usuario || '|' || form || '|' || action || '|' || "
        "observacao, ';'), '-') FROM xelpa.log_xelpa WHERE observacao LIKE '(Alteração)%'";
    struct Caso {
        const char* nome;
        const char* ativa; // ativa_log_auditoria: 0 switches the audit on
        const char* sql;
        bool linha;
    };
    const Caso casos[] = {
        {"number changed", "0",
         "UPDATE xelpa_mat.nota_entrada SET nota_entrada = 77 WHERE sequencial_nota_entrada = 101", true},
        {"audit off", "1",
         "UPDATE xelpa_mat.nota_entrada SET nota_entrada = 77 WHERE sequencial_nota_entrada = 101", false},
        {"same number", "0",
         "UPDATE xelpa_mat.nota_entrada SET nota_entrada = 1 WHERE sequencial_nota_entrada = 101", false},
        {"numbered by a layout", "0",
         "UPDATE xelpa_mat.nota_entrada SET nota_entrada = 77, uso_interno = 'I' WHERE "
         "sequencial_nota_entrada = 101",
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        owner->Exec(std::string("UPDATE xelpa.config_xelpa SET ativa_log_auditoria = ") + c.ativa);
        a->Exec("BEGIN");
        a->Exec(c.sql);
        const std::string linha = a->Str(linhas);
        if (c.linha)
            EXPECT_EQ(linha, upper(roleA()) +
                                 "|F_Nota_Entrada_Detalhe|update|(Alteração) Numero Antigo da Nota: 1 - "
                                 "Numero Novo da Nota: 77 - Usuário: " +
                                 upper(roleA()) +
                                 " - Data: " + a->Str("SELECT to_char(current_date, 'DD/MM/YYYY')"));
        else
            EXPECT_EQ(linha, "-");
        a->Exec("ROLLBACK");
    }
    owner->Exec("UPDATE xelpa.config_xelpa SET ativa_log_auditoria = 1");
    EXPECT_EQ(owner->Str(linhas), "-");
}

// The key check's reader gets the password of a company the user may use, and of no other.
TEST_F(SecurityTest, ThePasswordRoutineAnswersOnlyForThePermittedCompanies) {
    auto a = Login(roleA());
    a->Exec("SET ROLE xelpa_user");
    EXPECT_EQ(a->Str("SELECT xelpa_nfe.senha_xml(1)"), "segredo-1");
    EXPECT_EQ(a->Str("SELECT xelpa_nfe.senha_xml(4)"), "<null>");
    EXPECT_EQ(a->Str("SELECT xelpa_nfe.senha_xml(NULL)"), "<null>");
    EXPECT_EQ(Login(roleB())->Str("SELECT xelpa_nfe.senha_xml(4)"), "segredo-4");
}

// The console's reader likewise, for the console's own password.
TEST_F(SecurityTest, TheConsolePasswordRoutineAnswersOnlyForThePermittedCompanies) {
    auto a = Login(roleA());
    a->Exec("SET ROLE xelpa_user");
    EXPECT_EQ(a->Str("SELECT xelpa_nfe.senha_edoc(1)"), "edoc-1");
    EXPECT_EQ(a->Str("SELECT xelpa_nfe.senha_edoc(4)"), "<null>");
    EXPECT_EQ(a->Str("SELECT xelpa_nfe.senha_edoc(NULL)"), "<null>");
    EXPECT_EQ(Login(roleB())->Str("SELECT xelpa_nfe.senha_edoc(4)"), "edoc-4");
}

// ---------------------------------------------------------------------------------------------
// Session-private accounting messages
// ---------------------------------------------------------------------------------------------

TEST_F(SecurityTest, AnotherSessionCannotListReadOrFeedTheAccountingPipe) {
    auto a = Login(roleA());
    a->Exec("SET ROLE xelpa_user");
    a->Exec("SELECT xelpa_fis_pkg_inconsistencia_contabil.registra_inconsistencia(1, NULL, 'NE-101', 'NFE', "
            "'101', 'Conta contábil não informada')");
    const std::string pipe = "xelpa_ctb_" + a->Str("SELECT xelpa.sessao_atual()");

    auto b = Login(roleB());
    for (const bool setRole : {false, true}) {
        SCOPED_TRACE(setRole ? "with SET ROLE" : "direct");
        if (setRole)
            b->Exec("SET ROLE xelpa_user");
        EXPECT_EQ(StateOf(*b, "SELECT name FROM dbms_pipe.db_pipes"), "42501");
        EXPECT_EQ(StateOf(*b, "SELECT dbms_pipe.receive_message('" + pipe + "', 0)"), "42501");
        EXPECT_EQ(StateOf(*b, "SELECT dbms_pipe.remove_pipe('" + pipe + "')"), "42501");
        EXPECT_EQ(StateOf(*b, "SELECT dbms_pipe.pack_message('falso')"), "42501");
        EXPECT_EQ(StateOf(*b, "SELECT dbms_pipe.send_message('" + pipe + "', 0)"), "42501");
        // Its own routines reach its own pipe only.
        b->Exec("SELECT xelpa_fis_pkg_inconsistencia_contabil.grava_inconsistencia()");
        EXPECT_EQ(b->Str("SELECT count(*) FROM xelpa_fis.inconsistencia_contabilizacao"), "0");
    }

    // The owner's message is still there, once.
    a->Exec("SELECT xelpa_fis_pkg_inconsistencia_contabil.grava_inconsistencia()");
    EXPECT_EQ(a->Str("SELECT string_agg(codigo_empresa || '|' || chave || '|' || descricao_erro, ';') "
                     "FROM xelpa_fis.inconsistencia_contabilizacao"),
              "1|NE-101|Conta contábil não informada");
    EXPECT_EQ(owner->Str("SELECT count(*) FROM dbms_pipe.db_pipes WHERE name = $1", {pipe}), "0");
    a->Exec("SELECT xelpa_fis_pkg_inconsistencia_contabil.zera_inconsistencia()");
}

// The session-private rows are keyed by the session, which the module's sessions must find while
// the application role is enabled (a login user's backend is not the role's to see).
TEST_F(SecurityTest, SessionRowsStayTheSessionsUnderTheApplicationRole) {
    auto a = Login(roleA());
    a->Exec("SET ROLE xelpa_user");
    EXPECT_NE(a->Str("SELECT xelpa.sessao_atual()"), "<null>");
    a->Exec("INSERT INTO xelpa.clausula_in (chave, numero) VALUES (7, 101), (7, 102)");
    a->Exec("INSERT INTO xelpa.xelpa_session (name, c_value) VALUES ('EMPRESA', '1')");
    EXPECT_EQ(
        a->Str("SELECT string_agg(numero::text, ',' ORDER BY numero) FROM xelpa.clausula_in WHERE chave = 7"),
        "101,102");
    EXPECT_EQ(a->Str("SELECT c_value FROM xelpa.xelpa_session WHERE name = 'EMPRESA'"), "1");
    EXPECT_EQ(Login(roleB())->Str("SELECT count(*) FROM xelpa.clausula_in"), "0");
    a->Exec("DELETE FROM xelpa.clausula_in; DELETE FROM xelpa.xelpa_session");
}

// ---------------------------------------------------------------------------------------------
// References and unique keys
// ---------------------------------------------------------------------------------------------

struct IntegrityCase {
    const char* name;
    const char* sql;
    const char* sqlState; // 23503 no parent / parent in use, 23505 duplicate, "" allowed
};

const IntegrityCase kIntegrity[] = {
    {"item without invoice",
     "INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada) VALUES (9, 999)",
     "23503"},
    {"tax row without invoice",
     "INSERT INTO xelpa_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada) "
     "VALUES (9, 999)",
     "23503"},
    {"cost row without invoice",
     "INSERT INTO xelpa_mat.nota_entrada_custo (id_nota_entrada_custo, sequencial_nota_entrada) VALUES (9, "
     "999)",
     "23503"},
    {"payable of a missing invoice",
     "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, sequencial_nota_entrada) "
     "VALUES (9, 1, 999)",
     "23503"},
    {"payable without invoice",
     "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa) VALUES (9, 1)", ""},
    {"due link to a missing payable",
     "INSERT INTO xelpa_mat.vencimentos_nota (sequencial_nota_entrada, sequencial_titulo_pagar) VALUES (101, "
     "999)",
     "23503"},
    {"addition without item",
     "INSERT INTO xelpa_mat.item_entrada_adicao (id_item_entrada_adicao, sequencial_item_entrada) VALUES (9, "
     "999)",
     "23503"},
    {"item moved to a missing invoice",
     "UPDATE xelpa_mat.item_entrada SET sequencial_nota_entrada = 999 WHERE sequencial_item_entrada = 1011",
     "23503"},
    {"second live invoice of a key",
     "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, chave_acesso_nfe, "
     "situacao) "
     "VALUES (109, 1, '41000000000000000000550010000000011000000011', 'V')",
     "23505"},
    {"a live invoice may replace a cancelled one",
     "UPDATE xelpa_mat.nota_entrada SET situacao = 'C' WHERE sequencial_nota_entrada = 101;"
     "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, chave_acesso_nfe, "
     "situacao) "
     "VALUES (109, 1, '41000000000000000000550010000000011000000011', 'A')",
     ""},
    {"reopening the cancelled one beside its replacement",
     "UPDATE xelpa_mat.nota_entrada SET situacao = 'C' WHERE sequencial_nota_entrada = 101;"
     "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, chave_acesso_nfe, "
     "situacao) "
     "VALUES (109, 1, '41000000000000000000550010000000011000000011', 'A');"
     "UPDATE xelpa_mat.nota_entrada SET situacao = 'A' WHERE sequencial_nota_entrada = 101",
     "23505"},
    {"own number issued twice in a series",
     "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, emitente, serie, numero_documento) "
     "VALUES (109, 1, 0, '2', 500)",
     "23505"},
    {"the same number in another series",
     "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, emitente, serie, numero_documento) "
     "VALUES (109, 1, 0, '3', 500)",
     ""},
    {"a supplier's document with the plant's number",
     "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, emitente, serie, numero_documento) "
     "VALUES (109, 1, 1, '2', 500)",
     ""},
    {"a supplier's code mapped twice",
     "INSERT INTO xelpa_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, "
     "codigo_material, codigo_material_fornecedor) VALUES (2, 101, 2, 'A-1')",
     "23505"},
    {"another supplier's same code",
     "INSERT INTO xelpa_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, "
     "codigo_material, codigo_material_fornecedor) VALUES (2, 102, 2, 'A-1')",
     ""},
    {"a category's tax situation mapped twice",
     "INSERT INTO xelpa_mat.depara_situacao_tributaria (id_depara_st, sequencial_categoria_entrada, "
     "codigo_st_de, "
     "codigo_st_para) VALUES (2, 4, '00', '00')",
     "23505"},
    {"divergence without invoice",
     "INSERT INTO xelpa_mat.nota_entrada_divergencia (id_nota_entrada_divergencia, sequencial_nota_entrada) "
     "VALUES (9, 999)",
     "23503"},
    {"attachment without invoice",
     "INSERT INTO xelpa_mat.nota_entrada_anexos (id_nota_entrada_anexos, sequencial_nota_entrada) VALUES (9, "
     "999)",
     "23503"},
    {"lot without item",
     "INSERT INTO xelpa_mat.lote_validade (id_lote_validade, sequencial_item_entrada) VALUES (9, 999)",
     "23503"},
    {"an invoice that another apportions freight to",
     "INSERT INTO xelpa_mat.frete_nota_entrada (sequencial_frete_nota_entrada, sequencial_nota_frete, "
     "sequencial_nota_entrada) VALUES (9, 102, 101); DELETE FROM xelpa_mat.nota_entrada WHERE "
     "sequencial_nota_entrada = 101",
     "23503"},
    {"an invoice that another references",
     "INSERT INTO xelpa_mat.nota_entrada_documentos (id_nota_entrada_documentos, sequencial_nota_entrada, "
     "nota_entrada_relacionada) VALUES (9, 102, 101); DELETE FROM xelpa_mat.nota_entrada WHERE "
     "sequencial_nota_entrada = 101",
     "23503"},
    {"the freight invoice goes with its apportionment",
     "INSERT INTO xelpa_mat.frete_nota_entrada (sequencial_frete_nota_entrada, sequencial_nota_frete, "
     "sequencial_nota_entrada) VALUES (9, 102, 101); DELETE FROM xelpa_mat.nota_entrada WHERE "
     "sequencial_nota_entrada = 102",
     ""},
    {"a printed number issued twice in a series",
     "UPDATE xelpa_mat.nota_entrada SET uso_interno = 'I', nota_entrada = 7, serie = '1' "
     "WHERE sequencial_nota_entrada IN (101, 102)",
     "23505"},
    {"the same printed number in another series",
     "UPDATE xelpa_mat.nota_entrada SET uso_interno = 'I', nota_entrada = 7, "
     "serie = sequencial_nota_entrada::text WHERE sequencial_nota_entrada IN (101, 102)",
     ""},
    {"a supplier's numbers are not the module's",
     "UPDATE xelpa_mat.nota_entrada SET nota_entrada = 7, serie = '1' WHERE sequencial_nota_entrada IN (101, "
     "102)",
     ""},
    {"an invoice with a purchase-order link",
     "INSERT INTO xelpa_mat.ordem_compra_entregue (sequencial_nota_entrada, ano_ordem_compra, "
     "numero_ordem_compra) "
     "VALUES (102, 2026, 1); DELETE FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = 102",
     "23503"},
};

// The owner meets the constraint itself; the application role may be stopped first by the policy
// (a row under a missing parent is under no permitted document).
TEST_F(SecurityTest, ReferencesAndUniqueKeysHoldForAnyWriter) {
    auto a = Login(roleA());
    a->Exec("SET ROLE xelpa_user");
    for (PgSession* s : {owner.get(), a.get()}) {
        for (const IntegrityCase& c : kIntegrity) {
            SCOPED_TRACE(std::string(c.name) + (s == owner.get() ? " (owner)" : " (application role)"));
            s->Exec("BEGIN");
            if (!*c.sqlState)
                s->Exec(c.sql);
            else if (s == owner.get())
                EXPECT_EQ(StateOf(*s, c.sql), c.sqlState);
            else
                EXPECT_THAT(StateOf(*s, c.sql), ::testing::AnyOf(std::string(c.sqlState), "42501"));
            s->Exec("ROLLBACK");
        }
    }
}

// Whoever deletes an invoice, nothing is left that names it or one of its items, payables or
// divergences, in any table of the schemas: the invoice's rows go with it, another module's
// document that it booked is released (kSeedFilhas wrote a row of invoice 101 into each).
// Releases the payable of invoice 101 from the money documents of other modules that name it (a
// reversal, an advance and the like): until then neither the payable nor its invoice is deleted.
const char* const kSoltaTitulo101 = R"SQL(
DO $$
DECLARE
  r record;
BEGIN
  FOR r IN SELECT c.conrelid::regclass AS tabela, a.attname AS coluna
             FROM pg_constraint c
             JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = c.conkey[1]
            WHERE c.contype = 'f' AND c.confrelid = 'xelpa_fin.titulo_pagar'::regclass AND c.confdeltype = 'a'
              AND c.conrelid NOT IN ('xelpa_mat.nota_entrada'::regclass, 'xelpa_mat.nota_entrada_compensacao'::regclass)
  LOOP
    EXECUTE format('DELETE FROM %s WHERE %I = 1011', r.tabela, r.coluna);
  END LOOP;
END;
$$)SQL";

TEST_F(SecurityTest, DeletingAnInvoiceLeavesNothingThatNamesIt) {
    owner->Exec("BEGIN; DELETE FROM xelpa_mat.ordem_compra_entregue"); // a purchase-order link refuses
    // Its payable is named by other modules' money documents: the database refuses the delete.
    owner->Exec("SAVEPOINT antes");
    ResultPtr recusa = owner->Run("DELETE FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = 101");
    EXPECT_EQ(PQresultStatus(recusa.get()), PGRES_FATAL_ERROR);
    EXPECT_NE(std::string(PQresultErrorMessage(recusa.get())).find("titulo_pagar"), std::string::npos);
    owner->Exec("ROLLBACK TO SAVEPOINT antes");
    owner->Exec(kSoltaTitulo101);
    EXPECT_EQ(Touched(*owner, "DELETE FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = 101"), "1");
    const std::string left = owner->Str(R"(
SELECT string_agg(f.tabela::text, ', ' ORDER BY 1)
  FROM t_seg_filhas f
 WHERE f.de1 ~ '= 101'
   -- other modules' rows that name a payable (payments, advances) are the money road's to settle
   AND (f.de1 !~ '^sequencial_titulo_pagar' OR EXISTS (SELECT 1 FROM pg_constraint k
                                                        WHERE k.conrelid = f.tabela AND k.contype = 'f'))
   AND (xpath('/row/n/text()', query_to_xml(format('SELECT count(*) AS n FROM %s WHERE %s', f.tabela, f.de1),
                                            false, true, '')))[1]::text <> '0')");
    EXPECT_EQ(left, "<null>");
    EXPECT_EQ(
        owner->Str(
            "SELECT count(*) FROM xelpa_fis.cte_viagem_abastecimento WHERE sequencial_nota_entrada IS NULL"),
        "1")
        << "the supply order stays, released";
    owner->Exec("ROLLBACK");
}

// The register deletes an invoice by its header row and the items tab an item by its row: what
// belongs to them goes with them, and nothing of another invoice.
TEST_F(SecurityTest, DeletingAnInvoiceOrAnItemTakesWhatBelongsToIt) {
    auto a = Login(roleA());
    a->Exec("SET ROLE xelpa_user; BEGIN");
    const std::string left = "SELECT (SELECT count(*) FROM xelpa_mat.item_entrada) || ',' ||"
                             " (SELECT count(*) FROM xelpa_mat.item_entrada_adicao) || ',' ||"
                             " (SELECT count(*) FROM xelpa_mat.tributacao_entrada) || ',' ||"
                             " (SELECT count(*) FROM xelpa_mat.nota_entrada_custo) || ',' ||"
                             " (SELECT count(*) FROM xelpa_fin.titulo_pagar) || ',' ||"
                             " (SELECT count(*) FROM xelpa_mat.vencimentos_nota)";
    // A sees the rows of invoice 101 only (kSeed's and kSeedFilhas'): company 4's are not his.
    EXPECT_EQ(a->Str(left), "3,2,2,2,1,1");
    EXPECT_EQ(Touched(*a, "DELETE FROM xelpa_mat.item_entrada WHERE sequencial_item_entrada = 1011"), "1");
    EXPECT_EQ(a->Str(left), "2,0,2,2,1,1");
    a->Exec("DELETE FROM xelpa_mat.ordem_compra_entregue"); // the purchase-order link refuses (below)
    a->Exec(kSoltaTitulo101);                               // so do the payable's money documents
    EXPECT_EQ(Touched(*a, "DELETE FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = 101"), "1");
    EXPECT_EQ(a->Str(left), "0,0,0,0,0,0");
    a->Exec("ROLLBACK");
    // Nothing of another invoice went with them.
    EXPECT_EQ(
        owner->Str(
            "SELECT string_agg(DISTINCT sequencial_nota_entrada::text, ',') FROM xelpa_mat.item_entrada"),
        "101,401,403");
}

} // namespace
