// The demo installation that ./run shows, loaded from db/demo into a database of its own: valid
// CNPJ/CPF and access keys, totals that add up to the cent, every state and model present, the
// demo user's view of his companies, the plant's own NF-e and numbering, and a generator that gives
// the same invoices for the same seed.
#include "db/PgSession.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unistd.h>

namespace {

using dbtest::PgSession;
using dbtest::ResultPtr;
using dbtest::Text;

// ---------------------------------------------------------------------------------------------
// Check digits, written here from the rules of the documents, not taken from the demo's SQL
// ---------------------------------------------------------------------------------------------

bool allDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Modulo 11 over the digits with the given weights: a remainder below 2 gives 0.
int mod11(const std::string& digits, const std::vector<int>& weights) {
    int sum = 0;
    for (size_t i = 0; i < weights.size(); ++i)
        sum += (digits[i] - '0') * weights[i];
    return sum % 11 < 2 ? 0 : 11 - sum % 11;
}

bool validCnpj(const std::string& d) {
    if (d.size() != 14 || !allDigits(d))
        return false;
    const std::vector<int> w1 = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    const std::vector<int> w2 = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return mod11(d, w1) == d[12] - '0' && mod11(d, w2) == d[13] - '0';
}

bool validCpf(const std::string& d) {
    if (d.size() != 11 || !allDigits(d) || d.find_first_not_of(d[0]) == std::string::npos)
        return false;
    const std::vector<int> w1 = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    const std::vector<int> w2 = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    return mod11(d, w1) == d[9] - '0' && mod11(d, w2) == d[10] - '0';
}

// Access key: modulo 11 over the first 43 digits, weights 2 to 9 repeating from the right.
bool validKeyDigit(const std::string& key) {
    std::vector<int> weights(43);
    for (int i = 0; i < 43; ++i)
        weights[42 - i] = 2 + i % 8;
    return key.size() == 44 && allDigits(key) && mod11(key, weights) == key[43] - '0';
}

TEST(DemoCheckDigits, TheRulesThemselves) {
    EXPECT_TRUE(validCnpj("11222333000181"));
    EXPECT_FALSE(validCnpj("11222333000182"));
    EXPECT_TRUE(validCpf("12345678909"));
    EXPECT_FALSE(validCpf("12345678900"));
    EXPECT_FALSE(validCpf("11111111111"));
    // The example key of the NF-e layout manual.
    EXPECT_TRUE(validKeyDigit("52060433009911002506550120000007800267301615"));
    EXPECT_FALSE(validKeyDigit("52060433009911002506550120000007800267301614"));
}

// ---------------------------------------------------------------------------------------------
// The demo database: the template plus every script of db/demo, as ./run builds it
// ---------------------------------------------------------------------------------------------

class DemoDatabase {
public:
    static const std::string& ConnInfo() { return s_connInfo; }

    static void Create() {
        const QString admin = testsupport::AdminConnInfo();
        if (admin.isEmpty())
            return;
        s_name = "t_demo_" + std::to_string(getpid());
        const std::string templ = qEnvironmentVariable("XELPA_TEST_TEMPLATE", "xelpa_template").toStdString();
        PgSession cluster(admin.toStdString());
        cluster.Exec("DROP DATABASE IF EXISTS " + s_name);
        cluster.Exec("CREATE DATABASE " + s_name + " TEMPLATE \"" + templ + "\"");
        // The demo user's login role, as ./run creates it (other test programs may race for it).
        cluster.Exec("DO $$BEGIN CREATE ROLE xelpa_demo NOLOGIN; "
                     "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END$$");
        s_connInfo = admin.toStdString() + " dbname=" + s_name;

        PgSession demo(s_connInfo);
        const QDir dir(QStringLiteral(XELPA_SOURCE_DIR "/db/demo"));
        for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            SCOPED_TRACE(name.toStdString());
            demo.Exec(f.readAll().toStdString());
        }
    }

    static void Drop() {
        if (s_name.empty())
            return;
        PgSession cluster(testsupport::AdminConnInfo().toStdString());
        cluster.Exec("DROP DATABASE IF EXISTS " + s_name + " WITH (FORCE)");
        s_name.clear();
    }

private:
    static inline std::string s_name;
    static inline std::string s_connInfo;
};

class DemoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { DemoDatabase::Create(); }
    static void TearDownTestSuite() { DemoDatabase::Drop(); }
    void SetUp() override {
        XELPA_REQUIRE_DB();
        db = std::make_unique<PgSession>(DemoDatabase::ConnInfo());
    }
    std::unique_ptr<PgSession> db;
};

TEST_F(DemoTest, PartiesAndCompaniesCarryValidCnpjOrCpf) {
    const auto rows =
        db->Rows("SELECT 'supplier ' || codigo_fornecedor, cgc, tipo_pessoa FROM xelpa_mat.fornecedor"
                 " UNION ALL SELECT 'client ' || codigo_cliente, cgc, tipo_pessoa FROM xelpa_fin.cliente"
                 " UNION ALL SELECT 'entity ' || id_entidade, xelpa.so_numero(cpf_cnpj), tipo_entidade"
                 "   FROM xelpa_ven.entidade"
                 " UNION ALL SELECT 'company ' || codigo_empresa, xelpa.so_numero(cgc), 'J'"
                 "   FROM xelpa_fis.empresa");
    EXPECT_GE(rows.size(), 60u);
    for (const auto& r : rows) {
        const std::string doc = r[1].value_or("");
        EXPECT_TRUE(*r[2] == "J" ? validCnpj(doc) : validCpf(doc)) << *r[0] << ": " << doc;
    }
    // The register's searches compare digits: suppliers and clients store them bare.
    EXPECT_EQ(db->Str("SELECT count(*) FROM xelpa_mat.fornecedor WHERE cgc !~ '^[0-9]+$'"), "0");
    EXPECT_EQ(db->Str("SELECT count(*) FROM xelpa_fin.cliente WHERE cgc !~ '^[0-9]+$'"), "0");
}

TEST_F(DemoTest, AccessKeysAreValidAndAgreeWithTheirInvoice) {
    // The key names the issuer (the party, or the company for its own NF-e); the header's key
    // check compares it with the party's state.
    const auto rows = db->Rows(
        "SELECT n.sequencial_nota_entrada, n.chave_acesso_nfe, m.codigo, m.eletronico, n.serie, "
        "n.nota_entrada,"
        "       to_char(n.data_emissao, 'YYMM'),"
        "       lpad(CASE WHEN n.origem = 'D' THEN xelpa.so_numero(e.cgc) ELSE coalesce(f.cgc, c.cgc) END, "
        "14, '0'),"
        "       CASE WHEN n.origem = 'D' THEN ue.codigo_orgao_sefaz ELSE up.codigo_orgao_sefaz END,"
        "       up.codigo_orgao_sefaz, n.codigo_empresa, n.situacao"
        "  FROM xelpa_mat.nota_entrada n"
        "  JOIN xelpa_fis.modelo_documento_efd m ON m.id_modelo_documento_efd = n.id_modelo_documento_efd"
        "  JOIN xelpa_fis.empresa e ON e.codigo_empresa = n.codigo_empresa"
        "  JOIN xelpa_mat.estado ue ON ue.uf = e.uf"
        "  LEFT JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = n.codigo_fornecedor"
        "  LEFT JOIN xelpa_fin.cliente c ON c.codigo_cliente = n.codigo_cliente"
        "  JOIN xelpa_mat.estado up ON up.uf = coalesce(f.uf, c.uf)");
    EXPECT_EQ(rows.size(), 400u);
    std::set<std::string> keys;
    int electronic = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE("invoice " + *r[0]);
        if (*r[3] != "1") {
            EXPECT_FALSE(r[1].has_value()) << "a paper model (" << *r[2] << ") has no key";
            EXPECT_NE(*r[11], "R") << "nor is it ever denied";
            continue;
        }
        ++electronic;
        ASSERT_TRUE(r[1].has_value());
        const std::string& key = *r[1];
        EXPECT_TRUE(validKeyDigit(key)) << key;
        EXPECT_EQ(std::stoi(key.substr(0, 2)), std::stoi(*r[8])) << "issuer's state";
        EXPECT_EQ(key.substr(2, 4), *r[6]) << "year and month of issue";
        EXPECT_EQ(key.substr(6, 14), *r[7]) << "issuer's CNPJ/CPF";
        EXPECT_EQ(key.substr(20, 2), *r[2]) << "model";
        EXPECT_EQ(std::stoi(key.substr(22, 3)), std::stoi(*r[4])) << "series";
        EXPECT_EQ(std::stol(key.substr(25, 9)), std::stol(*r[5])) << "number";
        if (*r[10] != "4") { // the demo user's companies: the party is in the issuer's state
            EXPECT_EQ(std::stoi(key.substr(0, 2)), std::stoi(*r[9])) << "party's state";
        }
        keys.insert(key);
    }
    EXPECT_GT(electronic, 250);
    EXPECT_EQ(keys.size(), size_t(electronic)) << "every key once";
}

TEST_F(DemoTest, TotalsAddUpToTheCent) {
    const struct {
        const char* rule;
        const char* violations;
    } rules[] = {
        {"invoice total",
         "SELECT count(*) FROM xelpa_mat.nota_entrada WHERE valor_total <> total_produtos - "
         "descontos + frete + despesas_acessorias + valor_ipi + substituicao_icms + valor_servico"},
        {"items sum to products and services",
         "SELECT count(*) FROM xelpa_mat.nota_entrada n LEFT JOIN (SELECT sequencial_nota_entrada, "
         "sum(valor_total) "
         "v, sum(desconto_nota) d, sum(valor_frete) f, sum(valor_ipi) i FROM xelpa_mat.item_entrada GROUP BY "
         "1) s "
         "USING (sequencial_nota_entrada) WHERE s.v IS DISTINCT FROM n.total_produtos + n.valor_servico"},
        {"discount, freight and IPI spread over the items",
         "SELECT count(*) FROM xelpa_mat.nota_entrada n JOIN (SELECT sequencial_nota_entrada, "
         "sum(desconto_nota) d, "
         "sum(valor_frete) f, sum(valor_ipi) i FROM xelpa_mat.item_entrada GROUP BY 1) s "
         "USING (sequencial_nota_entrada) WHERE (s.d, s.f, s.i) <> (n.descontos, n.frete, n.valor_ipi)"},
        {"item value is quantity times unit price", "SELECT count(*) FROM xelpa_mat.item_entrada WHERE "
                                                    "valor_total <> round(quantidade * valor_unitario, 2) "
                                                    "OR valor_total <= 0"},
        {"money in cents",
         "SELECT count(*) FROM xelpa_mat.nota_entrada WHERE valor_total <> round(valor_total, 2)"},
    };
    for (const auto& r : rules)
        EXPECT_EQ(db->Str(r.violations), "0") << r.rule;
    EXPECT_NE(db->Str("SELECT count(*) FROM xelpa_mat.nota_entrada WHERE descontos > 0 AND frete > 0"), "0");
}

TEST_F(DemoTest, EveryStateModelAndCategoryIsThereAndMostInvoicesAreRecent) {
    EXPECT_EQ(db->Str("SELECT string_agg(DISTINCT situacao, ',') FROM xelpa_mat.nota_entrada"),
              "A,C,D,F,L,O,R,V");
    EXPECT_EQ(db->Str("SELECT string_agg(DISTINCT m.codigo, ',') FROM xelpa_mat.nota_entrada n"
                      " JOIN xelpa_fis.modelo_documento_efd m USING (id_modelo_documento_efd)"),
              "01,04,1A,55,57,67");
    EXPECT_EQ(db->Str("SELECT count(DISTINCT sequencial_categoria_entrada) FROM xelpa_mat.nota_entrada"),
              "16");
    EXPECT_EQ(db->Str("SELECT string_agg(DISTINCT origem, ',') FROM xelpa_mat.nota_entrada"), "D,M");
    EXPECT_GE(std::stoi(db->Str("SELECT count(*) FROM xelpa_mat.nota_entrada "
                                "WHERE data_entrada BETWEEN current_date - 60 AND current_date")),
              300);
}

// What the register lists for the demo user on opening: his companies, the categories he may use,
// the entry period today - 60 .. today.
TEST_F(DemoTest, TheDemoUserSeesEveryStateInHisCompanies) {
    const std::string visible =
        " FROM xelpa_mat.nota_entrada n"
        " WHERE n.codigo_empresa IN (SELECT codigo_empresa FROM xelpa.empresas_permitidas)"
        "   AND n.sequencial_categoria_entrada IN"
        "       (SELECT sequencial_categoria_entrada FROM xelpa_mat.categorias_entrada_permitidas)";
    const std::string window = " AND n.data_entrada BETWEEN current_date - 60 AND current_date";
    const std::string expected =
        db->Str("SELECT count(*) FROM xelpa_mat.nota_entrada WHERE codigo_empresa IN (1, 2, 3) "
                "AND sequencial_categoria_entrada <> 14");

    db->Exec("BEGIN; SET LOCAL SESSION AUTHORIZATION xelpa_demo");
    EXPECT_EQ(db->Str("SELECT string_agg(DISTINCT n.codigo_empresa::text, ',')" + visible), "1,2,3");
    EXPECT_EQ(db->Str("SELECT count(*)" + visible), expected);
    EXPECT_EQ(db->Str("SELECT string_agg(DISTINCT n.situacao, ',')" + visible + window), "A,C,D,F,L,O,R,V");
    EXPECT_NE(db->Str("SELECT count(*)" + visible + " AND n.sequencial_categoria_entrada = 15"), "0");
    db->Exec("ROLLBACK");
    // The administrator's category and the company of another user exist all the same.
    EXPECT_NE(db->Str("SELECT count(*) FROM xelpa_mat.nota_entrada WHERE sequencial_categoria_entrada = 14"),
              "0");
    EXPECT_NE(db->Str("SELECT count(*) FROM xelpa_mat.nota_entrada WHERE codigo_empresa = 4"), "0");
}

// Without the module's own filters, as any client of the database: Chapecó's invoices, their own
// NF-e and payables are neither readable nor writable by the demo user.
TEST_F(DemoTest, TheDemoUserReachesNothingOfAnotherCompanyWhateverHisQuery) {
    const std::string others =
        db->Str("SELECT count(*) FROM xelpa_mat.nota_entrada WHERE codigo_empresa = 4");
    ASSERT_NE(others, "0");
    db->Exec("BEGIN; SET LOCAL SESSION AUTHORIZATION xelpa_demo; SET LOCAL ROLE xelpa_user");
    for (const char* t : {"xelpa_mat.nota_entrada", "xelpa_nfe.nota_fiscal", "xelpa_fin.titulo_pagar"}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(db->Str(std::string("SELECT count(*) FROM ") + t + " WHERE codigo_empresa = 4"), "0");
        ResultPtr r = db->Run(std::string("UPDATE ") + t +
                              " SET codigo_empresa = codigo_empresa WHERE codigo_empresa = 4");
        EXPECT_STREQ(PQcmdTuples(r.get()), "0") << PQresultErrorMessage(r.get());
    }
    EXPECT_EQ(db->Str("SELECT string_agg(DISTINCT codigo_empresa::text, ',') FROM xelpa_mat.nota_entrada"),
              "1,2,3");
    db->Exec("ROLLBACK");
    EXPECT_EQ(db->Str("SELECT count(*) FROM xelpa_mat.nota_entrada WHERE codigo_empresa = 4"), others);
}

TEST_F(DemoTest, OwnInvoicesHaveTheirNfeAndTheNumberingGoesOn) {
    // Each invoice the plant issued has its NF-e, with the same number, series and key, and a
    // state that agrees: a cancelled NF-e cancels the invoice, a denied one denies it.
    EXPECT_EQ(
        db->Str("SELECT count(*) FROM xelpa_mat.nota_entrada n"
                " LEFT JOIN xelpa_nfe.nota_fiscal f ON f.id_nota_fiscal = n.id_nota_fiscal AND f.emitente = 0"
                "  AND f.sequencial_nota = n.sequencial_nota_entrada AND f.numero_documento = n.nota_entrada"
                "  AND f.serie = n.serie AND f.chave_acesso = n.chave_acesso_nfe"
                "  AND f.codigo_empresa = n.codigo_empresa"
                " WHERE n.origem = 'D' AND (f.id_nota_fiscal IS NULL"
                "  OR (f.situacao = 'C') <> (n.situacao = 'C') OR (f.situacao = 'G') <> (n.situacao = 'R')"
                "  OR (n.situacao = 'F' AND f.situacao <> 'A'))"),
        "0");
    EXPECT_NE(db->Str("SELECT count(*) FROM xelpa_mat.nota_entrada WHERE origem = 'D'"), "0");

    // Own entries and returns continue series 2, producers' entries series 920.
    const std::string last = "SELECT coalesce(max(nota_entrada), 0) FROM xelpa_mat.nota_entrada "
                             "WHERE origem = 'D' AND codigo_empresa = 1 AND serie = $1";
    const long ne = std::stol(db->Str(last, {"2"}));
    const long nep = std::stol(db->Str(last, {"920"}));
    db->Exec("BEGIN"); // the numbers drawn here stay drawn; the demo's own checks do not care
    EXPECT_EQ(std::stol(db->Str("SELECT xelpa_mat.gerar_numero_nfe(1, 'NE')")), ne + 1);
    EXPECT_EQ(std::stol(db->Str("SELECT xelpa_mat.gerar_numero_nfe(1, 'DS')")), ne + 2);
    EXPECT_EQ(std::stol(db->Str("SELECT xelpa_mat.gerar_numero_nfe(1, 'NEP')")), nep + 1);
    db->Exec("ROLLBACK");
}

class DemoGeneratorTest : public DemoTest {
protected:
    // Everything the generator writes, in one digest; surrogate keys included, since they too
    // must come out the same.
    std::string Fingerprint() {
        return db->Str("SELECT md5(string_agg(t, '|' ORDER BY t)) FROM ("
                       " SELECT n::text t FROM xelpa_mat.nota_entrada n UNION ALL SELECT i::text FROM "
                       "xelpa_mat.item_entrada i"
                       " UNION ALL SELECT f::text FROM xelpa_nfe.nota_fiscal f"
                       " UNION ALL SELECT h::text FROM xelpa_nfe.historico_manifesto h) x");
    }
    // The demo as loaded: 400 invoices, seed 1, up to today.
    void TearDown() override {
        if (db)
            db->Exec("SELECT xelpa_demo.gera_notas(400)");
    }
};

TEST_F(DemoGeneratorTest, TheSameArgumentsGiveTheSameInvoices) {
    const std::string loaded = Fingerprint();
    db->Exec("SELECT xelpa_demo.gera_notas(400)");
    EXPECT_EQ(Fingerprint(), loaded);

    db->Exec("SELECT xelpa_demo.gera_notas(150, 7, '2025-03-31')");
    const std::string seven = Fingerprint();
    EXPECT_EQ(db->Str("SELECT count(*) || ' ' || max(data_entrada)::date FROM xelpa_mat.nota_entrada"),
              "150 2025-03-31");
    db->Exec("SELECT xelpa_demo.gera_notas(150, 7, '2025-03-31')");
    EXPECT_EQ(Fingerprint(), seven);
    db->Exec("SELECT xelpa_demo.gera_notas(150, 8, '2025-03-31')");
    EXPECT_NE(Fingerprint(), seven);
}

TEST_F(DemoGeneratorTest, RunsOnlyInTheDemoInstallation) {
    db->Exec("BEGIN; DELETE FROM xelpa.parameters");
    EXPECT_EQ(db->ErrorOf("SELECT xelpa_demo.gera_notas(10)"),
              "O gerador de notas de demonstração só roda na instalação de demonstração.");
    db->Exec("ROLLBACK");
    db->Exec("BEGIN; SET LOCAL ROLE xelpa_user");
    EXPECT_EQ(db->ErrorOf("SELECT xelpa_demo.gera_notas(10)"), "permission denied for schema xelpa_demo");
    db->Exec("ROLLBACK");
}

} // namespace
