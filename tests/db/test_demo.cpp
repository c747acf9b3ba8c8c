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
    // The empty text needs its own test: find_first_not_of finds nothing in it and would let it
    // pass as digits.
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Modulo 11 over the digits with the given weights: a remainder below 2 gives 0.
int mod11(const std::string& digits, const std::vector<int>& weights) {
    // The number of weights decides how many digits are read, so a text that still carries its
    // check digits can be passed whole. It must hold at least that many characters, all digits:
    // nothing is checked here, and the callers test length and digits first.
    int sum = 0;
    for (size_t i = 0; i < weights.size(); ++i)
        sum += (digits[i] - '0') * weights[i];
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, hence the 0.
    // Otherwise a sum of 102 leaves 3 and gives 8.
    return sum % 11 < 2 ? 0 : 11 - sum % 11;
}

// The second digit is worked out over the first 13, the first check digit included, so its weights
// are one longer. For 11222333000181 the sums are 102, which leaves 3 and gives 8, and 120, which
// leaves 10 and gives 1.
bool validCnpj(const std::string& d) {
    if (d.size() != 14 || !allDigits(d))
        return false;
    const std::vector<int> w1 = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    const std::vector<int> w2 = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return mod11(d, w1) == d[12] - '0' && mod11(d, w2) == d[13] - '0';
}

bool validCpf(const std::string& d) {
    // A number made of one repeated digit is refused by itself, because the arithmetic accepts it:
    // for eleven ones the sums are 54 and 65, both leave 10 and both give 1. The length is tested
    // first, so d[0] exists when it is read.
    if (d.size() != 11 || !allDigits(d) || d.find_first_not_of(d[0]) == std::string::npos)
        return false;
    // For 12345678909 the nine digits sum to 210, which leaves 1 and gives 0; with that 0 included
    // the ten sum to 255, which leaves 2 and gives 9.
    const std::vector<int> w1 = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    const std::vector<int> w2 = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    return mod11(d, w1) == d[9] - '0' && mod11(d, w2) == d[10] - '0';
}

// Access key: modulo 11 over the first 43 digits, weights 2 to 9 repeating from the right.
bool validKeyDigit(const std::string& key) {
    // Filled from the right: index 42 gets 2, index 35 gets 9, index 34 starts again at 2, and
    // index 0 ends with 4. The length and digit tests stand before mod11 in the return, since
    // mod11 reads 43 characters without looking at the size.
    std::vector<int> weights(43);
    for (int i = 0; i < 43; ++i)
        weights[42 - i] = 2 + i % 8;
    return key.size() == 44 && allDigits(key) && mod11(key, weights) == key[43] - '0';
}

// Checks the checkers before the demo's rows are judged by them. The accepted numbers are repeated
// with only the last digit changed, so that a function accepting everything would fail. The key
// sums to 644, which leaves 6 and gives its final 5.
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
    // Empty until Create has got as far as making the database; Drop leaves the text in place, so
    // it is meant for use between the two calls.
    static const std::string& ConnInfo() { return s_connInfo; }

    // Runs once per test suite, before its first test. Without a cluster it returns with the name
    // still empty, which is also what tells Drop that there is nothing to remove.
    static void Create() {
        const QString admin = testsupport::AdminConnInfo();
        if (admin.isEmpty())
            return;
        // The process id keeps test programs that run at the same time on one cluster apart. An id
        // can come round again after a run that ended early, so a database left under the same
        // name is dropped first.
        s_name = "t_demo_" + std::to_string(getpid());
        const std::string templ = qEnvironmentVariable("XELPA_TEST_TEMPLATE", "xelpa_template").toStdString();
        PgSession cluster(admin.toStdString());
        // Dropping and creating go as separate calls: PostgreSQL runs several statements sent in
        // one string as one transaction, and refuses both commands inside a transaction.
        cluster.Exec("DROP DATABASE IF EXISTS " + s_name);
        cluster.Exec("CREATE DATABASE " + s_name + " TEMPLATE \"" + templ + "\"");
        // The demo user's login role, as ./run creates it (other test programs may race for it).
        cluster.Exec("DO $$BEGIN CREATE ROLE xelpa_demo NOLOGIN; "
                     "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END$$");
        // Appends the name as a further keyword, so the administrator's connection text has to be
        // in the keyword=value form.
        s_connInfo = admin.toStdString() + " dbname=" + s_name;

        PgSession demo(s_connInfo);
        const QDir dir(QStringLiteral(XELPA_SOURCE_DIR "/db/demo"));
        // Sorted by name, and that order is the order of execution: a new script must be named so
        // that it sorts after those whose objects it uses. They share one session, so a session
        // setting made by one script holds for the next.
        for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            // A script that cannot be read ends the load here, but the name is already set, so
            // Drop still removes the half-built database.
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            SCOPED_TRACE(name.toStdString());
            // The file goes as one string without parameters, the form in which several statements
            // are allowed. A failing script is reported under its name, and the loop goes on with
            // the next one.
            demo.Exec(f.readAll().toStdString());
        }
    }

    // FORCE ends sessions still connected, which would otherwise make the drop fail. Clearing the
    // name makes a second call do nothing.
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

// A rule the demo's rows keep, as the count of the rows that break it.
struct Rule {
    // Both are bare pointers: the texts have to outlive the ExpectRules call that reads them. The
    // query must give a single count, where 0 means that the rule holds.
    const char* rule;
    const char* violations;
};

// The database is shared by the tests of a suite, while each test gets its own session. A test
// that changes rows therefore has to roll back or restore them, or later tests would see the
// change. A derived fixture forms a suite of its own, for which the database is built and dropped
// again.
class DemoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { DemoDatabase::Create(); }
    static void TearDownTestSuite() { DemoDatabase::Drop(); }
    // The check for a cluster comes first because it leaves SetUp when there is none; no
    // connection is then tried and db stays null.
    void SetUp() override {
        XELPA_REQUIRE_DB();
        db = std::make_unique<PgSession>(DemoDatabase::ConnInfo());
    }
    // Compares text, so a query that fails or gives Null reads "<null>" and cannot pass for "0". A
    // broken rule does not stop the ones after it.
    void ExpectRules(std::initializer_list<Rule> rules) {
        for (const Rule& r : rules)
            EXPECT_EQ(db->Str(r.violations), "0") << r.rule;
    }
    // Only for queries that give a number: the "<null>" of a failed one makes stoi throw, which
    // ends the test.
    int Count(const std::string& sql) { return std::stoi(db->Str(sql)); }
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
    // A floor on the rows, so that empty tables cannot pass the loop below.
    EXPECT_GE(rows.size(), 60u);
    for (const auto& r : rows) {
        const std::string doc = r[1].value_or("");
        // Type J is checked as a CNPJ and every other type as a CPF. A missing document becomes
        // the empty text and fails. The query strips punctuation for entities and companies only,
        // so a supplier or client stored with dots fails here too.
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
    // The exact count also checks the joins: an invoice without its model, company or state would
    // be missing from the rows, and one matched twice would be counted twice.
    EXPECT_EQ(rows.size(), 400u);
    std::set<std::string> keys;
    int electronic = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE("invoice " + *r[0]);
        // The model's electronic flag divides the rows: a paper invoice must have no key and
        // cannot be in state R, and the key checks below are skipped for it.
        if (*r[3] != "1") {
            EXPECT_FALSE(r[1].has_value()) << "a paper model (" << *r[2] << ") has no key";
            EXPECT_NE(*r[11], "R") << "nor is it ever denied";
            continue;
        }
        ++electronic;
        // Ends the test when the key is missing, because the next line reads it.
        ASSERT_TRUE(r[1].has_value());
        const std::string& key = *r[1];
        EXPECT_TRUE(validKeyDigit(key)) << key;
        // The key is cut at fixed places. The example above splits into 52, 0604, 33009911002506,
        // 55, 012, 000000780 and ten digits more: state, year and month, issuer, model, series,
        // number. State, series and number are compared as numbers, so series 012 in the key
        // agrees with a stored 12.
        EXPECT_EQ(std::stoi(key.substr(0, 2)), std::stoi(*r[8])) << "issuer's state";
        EXPECT_EQ(key.substr(2, 4), *r[6]) << "year and month of issue";
        // The query fills the issuer's document with zeros on the left to 14 places, so an
        // 11-digit CPF is compared with three zeros in front, as the key holds it.
        EXPECT_EQ(key.substr(6, 14), *r[7]) << "issuer's CNPJ/CPF";
        EXPECT_EQ(key.substr(20, 2), *r[2]) << "model";
        EXPECT_EQ(std::stoi(key.substr(22, 3)), std::stoi(*r[4])) << "series";
        EXPECT_EQ(std::stol(key.substr(25, 9)), std::stol(*r[5])) << "number";
        // For an invoice the party issued, both state columns come from the party and this repeats
        // the check above. It adds something for the plant's own invoices, where the first column
        // is the company's state. Company 4 is left out, so its parties may be in another state.
        if (*r[10] != "4") { // the demo user's companies: the party is in the issuer's state
            EXPECT_EQ(std::stoi(key.substr(0, 2)), std::stoi(*r[9])) << "party's state";
        }
        keys.insert(key);
    }
    // Keeps the loop from passing on paper invoices alone. The set then holds as many keys as
    // electronic invoices were counted; a repeated key would make it smaller.
    EXPECT_GT(electronic, 250);
    EXPECT_EQ(keys.size(), size_t(electronic)) << "every key once";
}

TEST_F(DemoTest, TotalsAddUpToTheCent) {
    // The item sums are compared with IS DISTINCT FROM after a LEFT JOIN, so an invoice without
    // items has a Null sum and counts as a violation; a plain <> would give Null and let it
    // through. For the total, products of 100.00 less a discount of 10.00 plus freight of 5.00
    // must read 95.00 when the other parts are zero.
    ExpectRules({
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
        // The quantity bought, in the unit bought, times its price; in stock units through the
        // material's conversion. A category without stock stores the value alone, as its item
        // editor leaves it.
        {"item value is quantity times unit price",
         "SELECT count(*) FROM xelpa_mat.item_entrada i JOIN xelpa_mat.nota_entrada n USING "
         "(sequencial_nota_entrada) JOIN xelpa_mat.categoria_nota_entrada k USING "
         "(sequencial_categoria_entrada) "
         "WHERE CASE WHEN k.estoque = 1 THEN i.valor_total <> round(i.quantidade_conversao * "
         "i.valor_unitario_item, 2) ELSE i.quantidade_conversao <> 0 OR i.valor_unitario_item <> 0 END "
         "OR i.valor_mercadoria <> i.valor_total OR i.valor_total <= 0"},
        {"stock quantity is the quantity bought converted",
         "SELECT count(*) FROM xelpa_mat.item_entrada i JOIN xelpa_mat.material m USING (codigo_material) "
         "WHERE i.unidade_entrada <> m.codigo_unidade_medida OR i.quantidade <> i.quantidade_und "
         "OR i.quantidade_und <> i.quantidade_conversao * "
         "xelpa_mat.f_fator_conversao_compra(i.codigo_material, "
         "i.codigo_unidade_medida) OR i.codigo_unidade_medida <> "
         "xelpa_mat.f_unidade_compra(i.sequencial_nota_entrada, i.codigo_material)"},
        // The stock unit cost as the header's save computes it.
        {"stock unit cost",
         "SELECT count(*) FROM xelpa_mat.item_entrada i JOIN xelpa_mat.nota_entrada n "
         "USING (sequencial_nota_entrada) WHERE i.valor_unitario <> round(xelpa_mat.calcula_valor_unitario("
         "n.sequencial_nota_entrada, i.codigo_material, n.descontos, n.total_produtos) / CASE WHEN "
         "i.quantidade_und = 0 THEN 1 ELSE i.quantidade_und END, 10)"},
        {"money in cents",
         "SELECT count(*) FROM xelpa_mat.nota_entrada WHERE valor_total <> round(valor_total, 2)"},
    });
    // At least one invoice has both a discount and freight, so the rule on spreading them is tried
    // on real amounts and not just on zeros.
    EXPECT_NE(db->Str("SELECT count(*) FROM xelpa_mat.nota_entrada WHERE descontos > 0 AND frete > 0"), "0");
    // Some materials are bought in a unit of their own (boxes by the thousand, seasoning by the bag).
    EXPECT_EQ(db->Str("SELECT string_agg(DISTINCT i.codigo_unidade_medida || '>' || i.unidade_entrada, ',') "
                      "FROM xelpa_mat.item_entrada i WHERE i.codigo_unidade_medida <> i.unidade_entrada"),
              "MIL>UN,SC>KG");
}

// The tax situations of the items are real codes of the code tables and agree with the values the
// items hold, so that the tax book generated from them shows those taxes.
TEST_F(DemoTest, TaxSituationsAgreeWithTheItemsValues) {
    // A pair such as (value > 0) <> (type = 1) compares two truths and so checks both directions:
    // a taxed item without ICMS breaks it, and so does an untaxed item with some. The amounts are
    // recomputed to the cent: a base of 1000.00 must carry 16.50 of PIS and 76.00 of COFINS when
    // credited. The LEFT JOINs keep items whose code is missing from the tables, so that the Null
    // tests can count them.
    ExpectRules({
        {"situations registered, IPI and PIS/COFINS of entries",
         "SELECT count(*) FROM xelpa_mat.item_entrada i "
         "LEFT JOIN xelpa_fis.situacao_tributaria s ON s.codigo_situacao_tributaria = "
         "i.codigo_situacao_tributaria "
         "LEFT JOIN xelpa_fis.situacao_tributaria_ipi p ON p.codigo_situacao_ipi = i.situacao_tributaria_ipi "
         "  AND p.operacao = 'E' "
         "LEFT JOIN xelpa_fis.situacao_tributaria_pis_cofins c ON c.codigo_situacao_pis_cofins = "
         "  i.situacao_tributaria_pis AND c.operacao = 'E' "
         "WHERE s.codigo_situacao_tributaria IS NULL OR p.codigo_situacao_ipi IS NULL "
         "   OR c.codigo_situacao_pis_cofins IS NULL OR i.situacao_tributaria_icms IS DISTINCT FROM "
         "i.codigo_situacao_tributaria OR i.situacao_tributaria_cofins IS DISTINCT FROM "
         "i.situacao_tributaria_pis"},
        {"ICMS exactly on taxed situations, rate times base",
         "SELECT count(*) FROM xelpa_mat.item_entrada i JOIN xelpa_fis.situacao_tributaria s "
         "ON s.codigo_situacao_tributaria = i.codigo_situacao_tributaria "
         "WHERE (i.valor_icms_nfe > 0) <> (s.codigo_tipo_tributacao = 1) "
         "   OR i.valor_icms_nfe <> round(i.base_calculo_icms * i.icms / 100, 2) "
         "   OR (s.codigo_tipo_tributacao <> 1 AND (i.icms <> 0 OR i.base_calculo_icms <> 0 OR "
         "i.credita_icms = 1))"},
        {"IPI credited exactly on situation 00",
         "SELECT count(*) FROM xelpa_mat.item_entrada WHERE (situacao_tributaria_ipi = '00') <> (credita_ipi "
         "= 1) "
         "OR (situacao_tributaria_ipi = '00' AND (valor_ipi <= 0 OR valor_ipi_nfe <> valor_ipi))"},
        {"PIS 1.65% and COFINS 7.6% credited exactly on situation 50",
         "SELECT count(*) FROM xelpa_mat.item_entrada WHERE CASE WHEN situacao_tributaria_pis = '50' "
         "THEN valor_pis_nfe <> round(base_calculo_pis * 0.0165, 2) OR valor_cofins_nfe <> "
         "round(base_calculo_cofins "
         "* 0.076, 2) OR base_calculo_pis <= 0 OR credita_pis <> 1 OR credita_cofins <> 1 OR "
         "codigo_tipo_credito "
         "IS NULL ELSE valor_pis_nfe <> 0 OR valor_cofins_nfe <> 0 OR credita_pis <> 0 END"},
        {"a natural person's situation allowed for natural persons",
         "SELECT count(*) FROM xelpa_mat.item_entrada i JOIN xelpa_mat.nota_entrada n USING "
         "(sequencial_nota_entrada) "
         "JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = n.codigo_fornecedor "
         "JOIN xelpa_fis.situacao_tributaria_pis_cofins c ON c.codigo_situacao_pis_cofins = "
         "i.situacao_tributaria_pis "
         "WHERE f.tipo_pessoa = 'F' AND c.permite_pessoa_fisica IS DISTINCT FROM 1"},
        {"an entry CFOP, and a credit base it allows",
         "SELECT count(*) FROM xelpa_mat.item_entrada i LEFT JOIN xelpa_mat.natureza_operacao o "
         "ON o.codigo_natureza_operacao = i.codigo_natureza_operacao AND o.operacao = 'E' "
         "WHERE o.codigo_natureza_operacao IS NULL OR (i.codigo_base_credito IS NOT NULL AND NOT EXISTS "
         "(SELECT 1 "
         "FROM xelpa_fis.base_credito_cfop b WHERE b.codigo_natureza_operacao = i.codigo_natureza_operacao "
         "AND b.codigo_base_credito = i.codigo_base_credito))"},
        {"ISS rate times base", "SELECT count(*) FROM xelpa_mat.item_entrada WHERE coalesce(valor_iss, 0) <> "
                                "round(coalesce(base_calculo_iss, 0) * coalesce(aliquota_iss, 0) / 100, 2)"},
    });
    // Taxed, deferred, not taxed and charged before by substitution; credit, no credit, suspended,
    // zero rate.
    EXPECT_EQ(
        db->Str("SELECT string_agg(DISTINCT codigo_situacao_tributaria, ',') FROM xelpa_mat.item_entrada"),
        "000,041,051,060");
    // Compared as one whole list, so a situation that disappears from the generated items fails
    // just as a new one does. A change of the generator's mix has to be carried over to these
    // lists.
    EXPECT_EQ(db->Str("SELECT string_agg(DISTINCT situacao_tributaria_pis, ',') FROM xelpa_mat.item_entrada"),
              "50,70,72,73");
    EXPECT_EQ(db->Str("SELECT string_agg(DISTINCT situacao_tributaria_ipi, ',') FROM xelpa_mat.item_entrada"),
              "00,49");
}

// The tax book of every invoice holds, per tax, the taxes of its items: the taxes tab shows what the
// items hold, and generating it again gives the same rows.
TEST_F(DemoTest, TheTaxBookHoldsTheItemsTaxes) {
    // One query serves all the taxes, with a mark for the item's amount and one for the book's
    // filter. The FULL JOIN keeps an invoice found on one side only, and coalesce counts the
    // absent side as 0: tax on the items without a book row is then a difference, while no tax on
    // either side is not.
    const std::string porNota =
        "SELECT count(*) FROM (SELECT i.sequencial_nota_entrada, sum(%ITEM%) v FROM xelpa_mat.item_entrada i "
        "GROUP BY 1) i FULL JOIN (SELECT t.sequencial_nota_entrada, sum(t.imposto_calculado) v "
        "FROM xelpa_mat.tributacao_entrada t WHERE %BOOK% GROUP BY 1) t USING (sequencial_nota_entrada) "
        "WHERE coalesce(i.v, 0) <> coalesce(t.v, 0)";
    // For ICMS only the book's taxed rows, type 1, are summed, and for IPI only the items in
    // situation 00; the other rows and amounts stay outside the comparison.
    const struct {
        const char* tax;
        const char* item;
        const char* book;
    } taxes[] = {
        {"ICMS", "i.valor_icms_nfe", "t.codigo_tipo_imposto = 1 AND t.codigo_tipo_tributacao = 1"},
        {"IPI", "CASE WHEN i.situacao_tributaria_ipi = '00' THEN i.valor_ipi_nfe ELSE 0 END",
         "t.codigo_tipo_imposto = 2"},
        {"PIS", "i.valor_pis_nfe", "t.codigo_tipo_imposto = 3"},
        {"COFINS", "i.valor_cofins_nfe", "t.codigo_tipo_imposto = 4"},
        {"ISS", "i.valor_iss", "t.codigo_tipo_imposto = 11"},
    };
    for (const auto& t : taxes) {
        // A fresh copy for each tax, since the marks are overwritten. Each mark occurs once and is
        // 6 characters long, the length given to replace; a query without its mark would make
        // replace throw, because find then gives npos.
        std::string sql = porNota;
        sql.replace(sql.find("%ITEM%"), 6, t.item);
        sql.replace(sql.find("%BOOK%"), 6, t.book);
        EXPECT_EQ(db->Str(sql), "0") << t.tax;
        // Requires at least one row with a positive tax, because two sides that are both empty
        // would agree as well.
        EXPECT_GT(Count("SELECT count(*) FROM xelpa_mat.tributacao_entrada t WHERE " + std::string(t.book) +
                        " AND t.imposto_calculado > 0"),
                  0)
            << t.tax;
    }
    // Every kind of row shows: taxed, exempt or not taxed, other.
    EXPECT_EQ(db->Str("SELECT string_agg(DISTINCT codigo_tipo_tributacao::text, ',') FROM "
                      "xelpa_mat.tributacao_entrada WHERE codigo_tipo_imposto = 1"),
              "1,2,3");

    // Reduces the whole book to one digest. The ORDER BY inside the aggregate makes it depend on
    // the contents and not on the order in which rows are read. The row's own key,
    // sequencial_tributacao_entrada, is left out, so rows written again under new keys still
    // compare equal.
    const std::string livro =
        "SELECT md5(string_agg(concat_ws('/', sequencial_nota_entrada, codigo_tipo_imposto, "
        "codigo_tipo_tributacao, "
        "codigo_natureza_operacao, base_calculo, aliquota, imposto_creditado, imposto_calculado), '|' ORDER "
        "BY "
        "sequencial_nota_entrada, codigo_tipo_imposto, codigo_tipo_tributacao, codigo_natureza_operacao, "
        "aliquota)) FROM xelpa_mat.tributacao_entrada";
    // Taken before the book is generated again, as the state that the second generation must
    // reproduce.
    const std::string gerado = db->Str(livro);
    // The transaction opened here stays open on the session, so the next query reads the rows just
    // generated, and the ROLLBACK puts the loaded book back for the other tests. Should the
    // generation fail, the next query fails as well and cannot match the digest.
    db->Exec("BEGIN; SELECT xelpa_mat_pkg_tributacao_entrada.gera_tributacao_notas(ARRAY(SELECT "
             "sequencial_nota_entrada FROM xelpa_mat.nota_entrada))");
    EXPECT_EQ(db->Str(livro), gerado);
    db->Exec("ROLLBACK");
}

// The financial tab: the cost distribution of every invoice and of its items of direct application,
// on active commitments of postable accounts with the cost objects they take, and the payables with
// their own share of the distribution.
TEST_F(DemoTest, CostDistributionAndPayablesAddUp) {
    // What an item costs once its shares of the invoice's amounts are counted: a total of 100.00
    // with a discount of 10.00, freight of 5.00 and IPI of 4.00 comes to 99.00. The alias i is
    // part of the text, so the query that takes it must name item_entrada that way.
    const std::string valorItem = "i.valor_total - i.desconto_nota + i.valor_frete + i.despesas_acessorias + "
                                  "i.valor_ipi + i.valor_icms_st";
    // Many of these rules use a CASE that demands the exact sum on one side and no rows at all on
    // the other: a cancelled invoice with a distribution of zero still breaks its rule, because
    // the sum is then not Null. The query joined with valorItem is a temporary string; its c_str()
    // is valid until this call returns, so the rules must be read within it.
    ExpectRules({
        {"the invoice's distribution is its total; none when cancelled or denied",
         "SELECT count(*) FROM xelpa_mat.nota_entrada n LEFT JOIN (SELECT sequencial_nota_entrada, "
         "sum(valor) v "
         "FROM xelpa_mat.nota_entrada_custo GROUP BY 1) c USING (sequencial_nota_entrada) "
         "WHERE CASE WHEN n.situacao IN ('C', 'R') THEN c.v IS NOT NULL ELSE c.v IS DISTINCT FROM "
         "n.valor_total END"},
        {"an item of direct application is distributed to its value",
         ("SELECT count(*) FROM xelpa_mat.item_entrada i LEFT JOIN (SELECT sequencial_nota_entrada, "
          "codigo_material, "
          "codigo_almoxarifado, sum(valor) v FROM xelpa_mat.objeto_custo_item_entrada GROUP BY 1, 2, 3) o "
          "USING (sequencial_nota_entrada, codigo_material, codigo_almoxarifado) WHERE CASE WHEN "
          "i.aplicacao_direta "
          "= 1 THEN o.v IS DISTINCT FROM " +
          valorItem + " ELSE o.v IS NOT NULL END")
             .c_str()},
        {"active commitment of a cost or investment group, the postable account of its number",
         "SELECT count(*) FROM (SELECT codigo_empenho, codigo_conta_contabil FROM "
         "xelpa_mat.nota_entrada_custo "
         "UNION ALL SELECT o.codigo_empenho, e.codigo_conta_contabil FROM "
         "xelpa_mat.objeto_custo_item_entrada o "
         "LEFT JOIN xelpa_ger.empenho e USING (codigo_empenho)) c LEFT JOIN xelpa_ger.empenho e USING "
         "(codigo_empenho) LEFT JOIN xelpa_ger.grupo_empenho g USING (codigo_grupo_empenho) LEFT JOIN "
         "xelpa_fis.conta_contabil a ON a.codigo_conta_contabil = c.codigo_conta_contabil WHERE e.ativo IS "
         "DISTINCT FROM 1 OR g.tipo NOT IN ('D', 'I') OR a.conta IS DISTINCT FROM e.codigo_empenho::text OR "
         "a.codigo_grupo_empenho IS DISTINCT FROM e.codigo_grupo_empenho OR "
         "xelpa_fis_pkg_conta_contabil.possui_filhos(a.codigo_conta_contabil) <> 0"},
        {"a cost object the account takes",
         "SELECT count(*) FROM xelpa_mat.nota_entrada_custo c WHERE c.codigo_objeto_custo IS NOT NULL AND "
         "NOT "
         "EXISTS (SELECT 1 FROM xelpa_fis.conta_contabil_objeto_custo o WHERE o.codigo_conta_contabil = "
         "c.codigo_conta_contabil AND o.codigo_objeto_custo = c.codigo_objeto_custo)"},
        {"payables of the invoice's total for every purchase neither cancelled nor denied, none else",
         "SELECT count(*) FROM xelpa_mat.nota_entrada n LEFT JOIN (SELECT sequencial_nota_entrada, "
         "sum(valor) v "
         "FROM xelpa_fin.titulo_pagar GROUP BY 1) t USING (sequencial_nota_entrada) WHERE CASE WHEN "
         "n.situacao "
         "IN ('C', 'R') OR n.codigo_fornecedor IS NULL THEN t.v IS NOT NULL ELSE t.v IS DISTINCT FROM "
         "n.valor_total END"},
        {"a payable of the invoice's company and supplier, due after its emission",
         "SELECT count(*) FROM xelpa_fin.titulo_pagar t JOIN xelpa_mat.nota_entrada n USING "
         "(sequencial_nota_entrada) WHERE (t.codigo_empresa, t.codigo_fornecedor, t.origem, t.codigo_indice) "
         "IS "
         "DISTINCT FROM (n.codigo_empresa, n.codigo_fornecedor, 'M', 1::numeric) OR t.data_vencimento < "
         "n.data_emissao OR t.data_vencimento_original <> t.data_vencimento OR t.valor <= 0"},
        {"paid when due before the load on a closed invoice, else open or cancelled; what was paid is its "
         "payments; approved once paid",
         "SELECT count(*) FROM xelpa_fin.titulo_pagar t JOIN xelpa_mat.nota_entrada n USING "
         "(sequencial_nota_entrada) WHERE (t.data_baixa IS NOT NULL AND t.codigo_tipo_baixa = 1) <> "
         "(n.situacao = 'F' AND t.data_vencimento < (SELECT data_base FROM xelpa_demo.carga)) OR "
         "(t.data_baixa IS NOT NULL) <> (t.codigo_tipo_baixa IS NOT NULL) OR (t.codigo_tipo_baixa = 2 AND "
         "t.valor_pago <> 0) OR t.valor_pago <> coalesce((SELECT sum(p.valor_bruto) FROM "
         "xelpa_fin.pagamento_titulo p WHERE p.sequencial_titulo_pagar = t.sequencial_titulo_pagar), 0) OR "
         "(t.codigo_tipo_baixa = 1 AND t.situacao_aprovacao <> 'A')"},
        {"an approval state of its own history",
         "SELECT count(*) FROM xelpa_fin.titulo_pagar t WHERE coalesce(t.situacao_aprovacao, 'N') <> "
         "coalesce((SELECT max(a.tipo) FROM xelpa_fin.titulo_pagar_aprovacao a WHERE a.sequencial_titulo_pagar = "
         "t.sequencial_titulo_pagar AND a.tipo <> 'V'), (SELECT max(a.tipo) FROM xelpa_fin.titulo_pagar_aprovacao "
         "a WHERE a.sequencial_titulo_pagar = t.sequencial_titulo_pagar), 'N')"},
        {"a payable's cost rows are its value",
         "SELECT count(*) FROM xelpa_fin.titulo_pagar t LEFT JOIN (SELECT sequencial_titulo_pagar, "
         "sum(valor) v "
         "FROM xelpa_fin.custo_titulo_pagar GROUP BY 1) c USING (sequencial_titulo_pagar) "
         "WHERE c.v IS DISTINCT FROM t.valor"},
        {"a payable's number once per company and supplier",
         "SELECT count(*) FROM (SELECT 1 FROM xelpa_fin.titulo_pagar GROUP BY codigo_empresa, "
         "codigo_fornecedor, "
         "numero_titulo HAVING count(*) > 1) d"},
    });
    // Settled and open payables must both exist, otherwise the rule on what is paid would be tried
    // in one direction only.
    EXPECT_GT(Count("SELECT count(*) FROM xelpa_fin.titulo_pagar WHERE data_baixa IS NOT NULL"), 0);
    EXPECT_GT(Count("SELECT count(*) FROM xelpa_fin.titulo_pagar WHERE data_baixa IS NULL"), 0);
    // What a clerk meets besides: partly paid, approved, vistado, rejected, cancelled, in dollars.
    for (const char* estado :
         {"valor_pago > 0 AND data_baixa IS NULL", "situacao_aprovacao = 'A' AND data_baixa IS NULL",
          "situacao_aprovacao = 'V'", "situacao_aprovacao = 'R'", "codigo_tipo_baixa = 2",
          "codigo_indice <> 1 AND valor_pago > 0"})
        EXPECT_GT(Count(std::string("SELECT count(*) FROM xelpa_fin.titulo_pagar WHERE ") + estado), 0) << estado;
    // More than one payable for the same invoice somewhere, so that the rule on the invoice's
    // total really adds up several amounts.
    EXPECT_GT(
        Count("SELECT count(*) FROM (SELECT 1 FROM xelpa_fin.titulo_pagar GROUP BY sequencial_nota_entrada "
              "HAVING count(*) > 1) d"),
        0)
        << "some purchases are paid in instalments";
    // A freight CT-e is charged to an account that the invoices it carried use.
    EXPECT_EQ(
        Count("SELECT count(*) FROM xelpa_mat.nota_entrada n WHERE n.situacao NOT IN ('C', 'R') AND "
              "n.sequencial_categoria_entrada = 9 AND xelpa_mat_pkg_nota_entrada.verificanotareferenciada("
              "n.sequencial_nota_entrada) = 1 AND EXISTS (SELECT 1 FROM xelpa_mat.nota_entrada_custo c WHERE "
              "c.sequencial_nota_entrada = n.sequencial_nota_entrada AND c.codigo_conta_contabil NOT IN "
              "(SELECT r.codigo_conta_contabil FROM xelpa_mat.nota_entrada_documentos d JOIN "
              "xelpa_mat.nota_entrada_custo r ON r.sequencial_nota_entrada = d.nota_entrada_relacionada "
              "WHERE d.sequencial_nota_entrada = n.sequencial_nota_entrada))"),
        0);
}

// Lots of every lot-managed item, as many as it holds in stock; assets of every asset bought, with
// their CIAP credit; the purchase order agrees with the invoices that delivered it.
TEST_F(DemoTest, LotsAssetsAndTheOrderAgreeWithTheItems) {
    // In the rule on divergences the two states are read together: an invoice in state O needs an
    // occurrence in A with its item in N, and one in state L needs R with A. concat skips Nulls,
    // so a divergence without an occurrence gives a shorter text and counts as a violation. In the
    // rule on assets, an item of 3 units needs 3 assets linked from both sides, in the invoice's
    // company.
    ExpectRules({
        {"a lot-managed item's lots are its stock quantity; no lots on other items",
         "SELECT count(*) FROM xelpa_mat.item_entrada i JOIN xelpa_mat.material m USING (codigo_material) "
         "LEFT JOIN (SELECT sequencial_item_entrada, sum(quantidade) q FROM xelpa_mat.lote_validade GROUP BY "
         "1) l "
         "USING (sequencial_item_entrada) WHERE CASE WHEN m.utiliza_lote_validade = 'S' THEN l.q IS DISTINCT "
         "FROM "
         "i.quantidade_und ELSE l.q IS NOT NULL END"},
        {"a lot of a product of the item's material, with its factory number and expiry",
         "SELECT count(*) FROM xelpa_mat.lote_validade l JOIN xelpa_mat.item_entrada i USING "
         "(sequencial_item_entrada) LEFT JOIN xelpa_ven.produto p ON p.sequencial_produto = "
         "l.sequencial_produto "
         "JOIN xelpa_mat.nota_entrada n USING (sequencial_nota_entrada) WHERE p.codigo_material IS DISTINCT "
         "FROM "
         "i.codigo_material OR l.quantidade <= 0 OR l.numero_lote_fabrica IS NULL OR l.data_validade <= "
         "n.data_emissao - interval '90 days'"},
        {"an asset per unit of an asset item, its CIAP instalments its ICMS",
         "SELECT count(*) FROM xelpa_mat.item_entrada i JOIN xelpa_mat.nota_entrada n USING "
         "(sequencial_nota_entrada) JOIN xelpa_mat.categoria_nota_entrada k USING "
         "(sequencial_categoria_entrada) "
         "WHERE k.controle_patrimonial = 1 AND n.situacao NOT IN ('C', 'R') AND (i.quantidade_und <> (SELECT "
         "count(*) FROM xelpa_mat.item_entrada_bem b JOIN xelpa_fis.bem f USING (id_bem) WHERE "
         "b.sequencial_item_entrada = i.sequencial_item_entrada AND f.sequencial_item_entrada = "
         "i.sequencial_item_entrada AND f.codigo_empresa = n.codigo_empresa) OR i.valor_original_ciap_bem <> "
         "i.valor_icms_nfe OR i.valor_icms_nfe <> (SELECT sum(valor) FROM xelpa_mat.item_entrada_bem_ciap c "
         "WHERE "
         "c.sequencial_item_entrada = i.sequencial_item_entrada))"},
        {"an invoice sent for analysis has its divergences in an occurrence awaiting approval, an analysed "
         "one "
         "in an occurrence resolved",
         "SELECT count(*) FROM xelpa_mat.nota_entrada n WHERE n.situacao IN ('O', 'L') AND (NOT EXISTS "
         "(SELECT 1 "
         "FROM xelpa_mat.nota_entrada_divergencia d WHERE d.sequencial_nota_entrada = "
         "n.sequencial_nota_entrada) "
         "OR EXISTS (SELECT 1 FROM xelpa_mat.nota_entrada_divergencia d LEFT JOIN "
         "xelpa_mat.nota_entrada_ocorr_item "
         "i USING (id_nota_entrada_divergencia) LEFT JOIN xelpa_mat.nota_entrada_ocorrencia o USING "
         "(id_nota_entrada_ocorrencia) WHERE d.sequencial_nota_entrada = n.sequencial_nota_entrada AND "
         "concat(o.situacao, i.situacao) <> CASE n.situacao WHEN 'O' THEN 'AN' ELSE 'RA' END))"},
        {"an asset note names an asset that the invoice's item distribution charges",
         "SELECT count(*) FROM xelpa_mat.historico_nota_equipamento h WHERE NOT EXISTS (SELECT 1 FROM "
         "xelpa_mat.objeto_custo_item_entrada o WHERE o.sequencial_nota_entrada = h.sequencial_nota_entrada "
         "AND "
         "o.id_bem = h.id_bem)"},
    });
    // Both tables must have rows, since the rules above also hold for empty ones.
    EXPECT_GT(Count("SELECT count(*) FROM xelpa_mat.lote_validade"), 0);
    EXPECT_GT(Count("SELECT count(*) FROM xelpa_mat.historico_nota_equipamento"), 0);

    // Order 1001: bought = received + what is still due; received = what the invoices delivered,
    // in the unit they were bought in.
    const auto ordem = db->Rows(
        "SELECT ic.quantidade, ic.quantidade_recebida, (SELECT sum(i.quantidade_conversao) FROM "
        "xelpa_mat.ordem_compra_entregue e JOIN xelpa_mat.item_entrada i USING (sequencial_nota_entrada) "
        "WHERE "
        "e.numero_ordem_compra = ic.numero_ordem_compra AND i.codigo_material = ic.codigo_material AND "
        "i.codigo_unidade_medida = ic.codigo_unidade_medida), (SELECT count(*) FROM "
        "xelpa_mat.ordem_compra_entregue "
        "e JOIN xelpa_mat.nota_entrada n USING (sequencial_nota_entrada) WHERE e.numero_ordem_compra = "
        "ic.numero_ordem_compra AND (n.situacao IN ('C', 'R') OR n.data_emissao < o.data_emissao)) "
        "FROM xelpa_mat.item_compra ic JOIN xelpa_mat.ordem_compra o USING (ano_ordem_compra, "
        "numero_ordem_compra) "
        "WHERE ic.numero_ordem_compra = 1001");
    // The order must have exactly one item, and row 0 is read below, so any other count ends the
    // test.
    ASSERT_EQ(ordem.size(), 1u);
    // Received on the order against the sum over the delivering invoices. Both are compared as the
    // text the server gives, so the two have to agree in their number of decimals as well as in
    // value.
    EXPECT_EQ(*ordem[0][1], *ordem[0][2]);
    // Strictly more was bought than received, so the order still has something due.
    EXPECT_GT(std::stod(*ordem[0][0]), std::stod(*ordem[0][1]));
    EXPECT_EQ(*ordem[0][3], "0") << "no delivery cancelled, denied or before the order";
}

// No row hangs off an invoice, item, payable or asset that does not exist.
TEST_F(DemoTest, EveryRowBelongsToItsInvoice) {
    // Pairs of a source and the column in it that refers to an invoice. The source is placed
    // directly after FROM, which is why a query in brackets can stand in for a table name. A table
    // with two references appears once for each.
    const char* const filhos[][2] = {
        {"xelpa_mat.item_entrada", "sequencial_nota_entrada"},
        {"xelpa_mat.tributacao_entrada", "sequencial_nota_entrada"},
        {"xelpa_mat.nota_entrada_custo", "sequencial_nota_entrada"},
        {"xelpa_mat.objeto_custo_item_entrada", "sequencial_nota_entrada"},
        {"xelpa_mat.nota_entrada_anexos", "sequencial_nota_entrada"},
        {"xelpa_mat.nota_entrada_documentos", "sequencial_nota_entrada"},
        {"xelpa_mat.nota_entrada_documentos", "nota_entrada_relacionada"},
        {"xelpa_mat.frete_nota_entrada", "sequencial_nota_frete"},
        {"xelpa_mat.frete_nota_entrada", "sequencial_nota_entrada"},
        {"xelpa_mat.nota_entrada_divergencia", "sequencial_nota_entrada"},
        {"xelpa_mat.ordem_compra_entregue", "sequencial_nota_entrada"},
        {"xelpa_mat.historico_nota_equipamento", "sequencial_nota_entrada"},
        // A loose payable (another origin than an invoice) belongs to no invoice.
        {"(SELECT * FROM xelpa_fin.titulo_pagar WHERE origem = 'M')", "sequencial_nota_entrada"},
    };
    // Looks the reference up with NOT EXISTS, so a Null reference counts as a row without an
    // invoice too. That is why payables of another origin have to be filtered out of the list
    // above.
    for (const auto& f : filhos)
        EXPECT_EQ(db->Str(std::string("SELECT count(*) FROM ") + f[0] +
                          " c WHERE NOT EXISTS (SELECT 1 FROM "
                          "xelpa_mat.nota_entrada n WHERE n.sequencial_nota_entrada = c." +
                          f[1] + ")"),
                  "0")
            << f[0] << "." << f[1];
    // References that may be empty are filtered first, as with the asset of a cost row, because
    // NOT EXISTS would count a Null as missing. The last rule counts repeats: an invoice number
    // may return in another series, company or party, but not within the same three.
    ExpectRules({
        {"lots, assets and CIAP of existing items",
         "SELECT count(*) FROM (SELECT sequencial_item_entrada FROM xelpa_mat.lote_validade UNION ALL SELECT "
         "sequencial_item_entrada FROM xelpa_mat.item_entrada_bem UNION ALL SELECT sequencial_item_entrada "
         "FROM "
         "xelpa_mat.item_entrada_bem_ciap UNION ALL SELECT sequencial_item_entrada FROM xelpa_fis.bem) c "
         "WHERE NOT "
         "EXISTS (SELECT 1 FROM xelpa_mat.item_entrada i WHERE i.sequencial_item_entrada = "
         "c.sequencial_item_entrada)"},
        {"cost rows and attachments of existing payables",
         "SELECT count(*) FROM (SELECT sequencial_titulo_pagar FROM xelpa_fin.custo_titulo_pagar UNION ALL "
         "SELECT "
         "sequencial_titulo_pagar FROM xelpa_fin.titulo_pagar_anexos) c WHERE NOT EXISTS (SELECT 1 FROM "
         "xelpa_fin.titulo_pagar t WHERE t.sequencial_titulo_pagar = c.sequencial_titulo_pagar)"},
        {"assets of item rows and notes exist",
         "SELECT count(*) FROM (SELECT id_bem FROM xelpa_mat.item_entrada_bem UNION ALL SELECT id_bem FROM "
         "xelpa_mat.historico_nota_equipamento UNION ALL SELECT id_bem FROM "
         "xelpa_mat.objeto_custo_item_entrada "
         "WHERE id_bem IS NOT NULL) c WHERE NOT EXISTS (SELECT 1 FROM xelpa_fis.bem b WHERE b.id_bem = "
         "c.id_bem)"},
        {"occurrence items of existing divergences and occurrences",
         "SELECT count(*) FROM xelpa_mat.nota_entrada_ocorr_item i WHERE NOT EXISTS (SELECT 1 FROM "
         "xelpa_mat.nota_entrada_divergencia d WHERE d.id_nota_entrada_divergencia = "
         "i.id_nota_entrada_divergencia) "
         "OR NOT EXISTS (SELECT 1 FROM xelpa_mat.nota_entrada_ocorrencia o WHERE "
         "o.id_nota_entrada_ocorrencia = "
         "i.id_nota_entrada_ocorrencia)"},
        {"lots of existing products", "SELECT count(*) FROM xelpa_mat.lote_validade l WHERE NOT EXISTS "
                                      "(SELECT 1 FROM xelpa_ven.produto p WHERE "
                                      "p.sequencial_produto = l.sequencial_produto)"},
        {"invoice numbers once per company, series and party",
         "SELECT count(*) FROM (SELECT 1 FROM xelpa_mat.nota_entrada GROUP BY codigo_empresa, serie, "
         "nota_entrada, "
         "coalesce(codigo_fornecedor, codigo_cliente) HAVING count(*) > 1) d"},
    });
    // Keys go on after the generated rows.
    for (const char* s :
         {"xelpa_mat.sq_tributacao_entrada:xelpa_mat.tributacao_entrada:sequencial_tributacao_entrada",
          "xelpa_fin.sq_titulo_pagar:xelpa_fin.titulo_pagar:sequencial_titulo_pagar",
          "xelpa_mat.sq_nota_entrada_custo:xelpa_mat.nota_entrada_custo:id_nota_entrada_custo",
          "xelpa_mat.sq_lote_validade:xelpa_mat.lote_validade:id_lote_validade"}) {
        // Splits into the sequence, its table and its key column, in that order.
        const QStringList p = QString::fromLatin1(s).split(QLatin1Char(':'));
        // With a highest key of 500 the sequence has to give 501 or more, or the next insert would
        // collide with a generated row. The ROLLBACK does not return the number drawn by nextval,
        // so each run of the loop uses one up.
        db->Exec("BEGIN");
        EXPECT_EQ(db->Str("SELECT nextval('" + p[0].toStdString() + "') > (SELECT max(" + p[2].toStdString() +
                          ") FROM " + p[1].toStdString() + ")"),
                  "t")
            << s;
        db->Exec("ROLLBACK");
    }
}

TEST_F(DemoTest, EveryStateModelAndCategoryIsThereAndMostInvoicesAreRecent) {
    // The full list of states is demanded, and the models and the number of categories likewise,
    // so a generator that stops producing one of them fails here instead of leaving the other
    // tests with less to check.
    EXPECT_EQ(db->Str("SELECT string_agg(DISTINCT situacao, ',') FROM xelpa_mat.nota_entrada"),
              "A,C,D,F,L,O,R,V");
    EXPECT_EQ(db->Str("SELECT string_agg(DISTINCT m.codigo, ',') FROM xelpa_mat.nota_entrada n"
                      " JOIN xelpa_fis.modelo_documento_efd m USING (id_modelo_documento_efd)"),
              "01,04,1A,55,57,67");
    EXPECT_EQ(db->Str("SELECT count(DISTINCT sequencial_categoria_entrada) FROM xelpa_mat.nota_entrada"),
              "16");
    EXPECT_EQ(db->Str("SELECT string_agg(DISTINCT origem, ',') FROM xelpa_mat.nota_entrada"), "D,M");
    // Three quarters of the 400 invoices, counting both end days of the period.
    EXPECT_GE(std::stoi(db->Str("SELECT count(*) FROM xelpa_mat.nota_entrada "
                                "WHERE data_entrada BETWEEN current_date - 60 AND current_date")),
              300);
    // Dated up to the day of the load, which the demo records (./run builds it again a week later).
    EXPECT_EQ(db->Str("SELECT data_base = current_date FROM xelpa_demo.carga"), "t");
    // Takes the later of entry and issue, so no invoice is dated in the future and at least one is
    // dated today. The load and this check have to fall on the same day.
    EXPECT_EQ(db->Str("SELECT max(greatest(data_entrada, data_emissao))::date = current_date FROM "
                      "xelpa_mat.nota_entrada"),
              "t");
}

// What the register lists for the demo user on opening: his companies, the categories he may use,
// the entry period today - 60 .. today.
TEST_F(DemoTest, TheDemoUserSeesEveryStateInHisCompanies) {
    // The tail of a query: the callers put the selected columns before it and may add further
    // conditions after it, which is why it ends inside its WHERE.
    const std::string visible =
        " FROM xelpa_mat.nota_entrada n"
        " WHERE n.codigo_empresa IN (SELECT codigo_empresa FROM xelpa.empresas_permitidas)"
        "   AND n.sequencial_categoria_entrada IN"
        "       (SELECT sequencial_categoria_entrada FROM xelpa_mat.categorias_entrada_permitidas)";
    const std::string window = " AND n.data_entrada BETWEEN current_date - 60 AND current_date";
    // Counted before the user changes, while the session still sees every company. It names the
    // demo user's three companies and excludes category 14 outright, so it does not depend on the
    // two views being tested.
    const std::string expected =
        db->Str("SELECT count(*) FROM xelpa_mat.nota_entrada WHERE codigo_empresa IN (1, 2, 3) "
                "AND sequencial_categoria_entrada <> 14");

    // SET LOCAL lasts until the transaction ends, so the ROLLBACK below also gives the session its
    // own user back. Without the BEGIN the setting would not reach the next query.
    db->Exec("BEGIN; SET LOCAL SESSION AUTHORIZATION xelpa_demo");
    EXPECT_EQ(db->Str("SELECT string_agg(DISTINCT n.codigo_empresa::text, ',')" + visible), "1,2,3");
    EXPECT_EQ(db->Str("SELECT count(*)" + visible), expected);
    // Only this query adds the period of 60 days: all eight states have to be among the recent
    // invoices, as the register shows them on opening.
    EXPECT_EQ(db->Str("SELECT string_agg(DISTINCT n.situacao, ',')" + visible + window), "A,C,D,F,L,O,R,V");
    EXPECT_NE(db->Str("SELECT count(*)" + visible + " AND n.sequencial_categoria_entrada = 15"), "0");
    db->Exec("ROLLBACK");
    // The administrator's category and the company of another user exist all the same.
    EXPECT_NE(db->Str("SELECT count(*) FROM xelpa_mat.nota_entrada WHERE sequencial_categoria_entrada = 14"),
              "0");
    // Rows outside the user's reach have to exist; without them the equal counts above would not
    // show that anything was filtered.
    EXPECT_NE(db->Str("SELECT count(*) FROM xelpa_mat.nota_entrada WHERE codigo_empresa = 4"), "0");
}

// Without the module's own filters, as any client of the database: Chapecó's invoices, their own
// NF-e and payables are neither readable nor writable by the demo user.
TEST_F(DemoTest, TheDemoUserReachesNothingOfAnotherCompanyWhateverHisQuery) {
    // Read with the administrator's session before the switch. It must not be zero, or the zeros
    // found below would prove nothing, and it is compared again at the end.
    const std::string others =
        db->Str("SELECT count(*) FROM xelpa_mat.nota_entrada WHERE codigo_empresa = 4");
    ASSERT_NE(others, "0");
    // The user is set first and the role after it, so the role is taken with the demo user's own
    // membership. Rights then come from xelpa_user, while the session user is still xelpa_demo.
    db->Exec("BEGIN; SET LOCAL SESSION AUTHORIZATION xelpa_demo; SET LOCAL ROLE xelpa_user");
    for (const char* t : {"xelpa_mat.nota_entrada", "xelpa_nfe.nota_fiscal", "xelpa_fin.titulo_pagar"}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(db->Str(std::string("SELECT count(*) FROM ") + t + " WHERE codigo_empresa = 4"), "0");
        // Assigns the column to itself, so even a row that was reached would keep its value; what
        // counts is the number of rows touched. Run is used because it hands back the result, from
        // which that number is read.
        ResultPtr r = db->Run(std::string("UPDATE ") + t +
                              " SET codigo_empresa = codigo_empresa WHERE codigo_empresa = 4");
        // A statement that is refused gives an empty text here and not "0", so the test asks for
        // an update that is allowed but finds no rows. The server's message is shown when it
        // differs.
        EXPECT_STREQ(PQcmdTuples(r.get()), "0") << PQresultErrorMessage(r.get());
    }
    // No condition at all in this query, and still only the three companies come back: the limit
    // does not come from the query's own WHERE.
    EXPECT_EQ(db->Str("SELECT string_agg(DISTINCT codigo_empresa::text, ',') FROM xelpa_mat.nota_entrada"),
              "1,2,3");
    db->Exec("ROLLBACK");
    // After the ROLLBACK the session is the administrator's again, and company 4 has as many
    // invoices as before.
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
    // The check above also passes when the plant issued nothing, so at least one own invoice is
    // required.
    EXPECT_NE(db->Str("SELECT count(*) FROM xelpa_mat.nota_entrada WHERE origem = 'D'"), "0");

    // Own entries and returns continue series 2, producers' entries series 920.
    const std::string last = "SELECT coalesce(max(nota_entrada), 0) FROM xelpa_mat.nota_entrada "
                             "WHERE origem = 'D' AND codigo_empresa = 1 AND serie = $1";
    // The highest number used so far in company 1, or 0 for an unused series. Both are read before
    // a number is drawn; the series goes in as the parameter $1.
    const long ne = std::stol(db->Str(last, {"2"}));
    const long nep = std::stol(db->Str(last, {"920"}));
    db->Exec("BEGIN"); // the numbers drawn here stay drawn; the demo's own checks do not care
    // NE and DS draw from the same series, so their order here matters: after a last number of 57
    // the first gets 58 and the second 59. NEP counts by itself and goes on from its own last
    // number.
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
        // The first SELECT only names the column t, so that each table can be added with the same
        // UNION ALL. A row is turned into text whole, so a change in any column changes the
        // digest, and sorting by that text makes the digest independent of the order of reading.
        std::string sql = "SELECT md5(string_agg(t, '|' ORDER BY t)) FROM (SELECT ''::text t";
        for (const char* tabela : {"xelpa_mat.nota_entrada",
                                   "xelpa_mat.item_entrada",
                                   "xelpa_nfe.nota_fiscal",
                                   "xelpa_nfe.historico_manifesto",
                                   "xelpa_mat.tributacao_entrada",
                                   "xelpa_mat.nota_entrada_custo",
                                   "xelpa_mat.objeto_custo_item_entrada",
                                   "xelpa_fin.titulo_pagar",
                                   "xelpa_fin.custo_titulo_pagar",
                                   "xelpa_fin.titulo_pagar_anexos",
                                   "xelpa_mat.nota_entrada_anexos",
                                   "xelpa_mat.lote_validade",
                                   "xelpa_fis.bem",
                                   "xelpa_mat.item_entrada_bem_ciap",
                                   "xelpa_mat.nota_entrada_documentos",
                                   "xelpa_mat.frete_nota_entrada",
                                   "xelpa_mat.nota_entrada_divergencia",
                                   "xelpa_mat.item_compra",
                                   "xelpa_mat.ordem_compra_entregue",
                                   "xelpa_mat.historico_nota_equipamento"})
            sql += std::string(" UNION ALL SELECT r::text FROM ") + tabela + " r";
        // Closes the subquery opened at the start; PostgreSQL wants a name for it, hence x.
        return db->Str(sql + ") x");
    }
    // The demo as loaded: 400 invoices, seed 1, up to today.
    void TearDown() override {
        // Runs after a skipped test as well, when db is null. Generating again restores the set
        // that the next test of this suite starts from, so the tests do not depend on their order.
        if (db)
            db->Exec("SELECT xelpa_demo.gera_notas(400)");
    }
};

TEST_F(DemoGeneratorTest, TheSameArgumentsGiveTheSameInvoices) {
    // The digest of the rows as the scripts loaded them, so the first comparison covers the load
    // itself and not just two runs made here.
    const std::string loaded = Fingerprint();
    db->Exec("SELECT xelpa_demo.gera_notas(400)");
    EXPECT_EQ(Fingerprint(), loaded);

    // Number of invoices, seed and last day. The count of 150 below, after a load of 400, shows
    // that a run replaces the earlier invoices and does not add to them.
    db->Exec("SELECT xelpa_demo.gera_notas(150, 7, '2025-03-31')");
    const std::string seven = Fingerprint();
    EXPECT_EQ(db->Str("SELECT count(*) || ' ' || max(data_entrada)::date FROM xelpa_mat.nota_entrada"),
              "150 2025-03-31");
    // The generator records its own arguments, and other rules depend on them: the one on paid
    // titles compares due dates with data_base.
    EXPECT_EQ(db->Str("SELECT data_base || ' ' || quantidade || ' ' || semente FROM xelpa_demo.carga"),
              "2025-03-31 150 7");
    // The same seed again must repeat the digest, and seed 8 with the same count and day must
    // change it; without the second half, a generator that ignored its seed would pass.
    db->Exec("SELECT xelpa_demo.gera_notas(150, 7, '2025-03-31')");
    EXPECT_EQ(Fingerprint(), seven);
    db->Exec("SELECT xelpa_demo.gera_notas(150, 8, '2025-03-31')");
    EXPECT_NE(Fingerprint(), seven);
}

TEST_F(DemoGeneratorTest, RunsOnlyInTheDemoInstallation) {
    // Empties the parameters inside a transaction, so that the installation no longer passes for
    // the demo one. The generator has to refuse by itself here, since the session still has the
    // administrator's rights.
    db->Exec("BEGIN; DELETE FROM xelpa.parameters");
    EXPECT_EQ(db->ErrorOf("SELECT xelpa_demo.gera_notas(10)"),
              "O gerador de notas de demonstração só roda na instalação de demonstração.");
    // After the expected error PostgreSQL accepts nothing more in this transaction. The ROLLBACK
    // ends it and brings the parameters back before the second half begins.
    db->Exec("ROLLBACK");
    // Now the parameters are in place and the rights are missing: the module's role cannot enter
    // the schema, so the server refuses before the generator's own check is reached.
    db->Exec("BEGIN; SET LOCAL ROLE xelpa_user");
    EXPECT_EQ(db->ErrorOf("SELECT xelpa_demo.gera_notas(10)"), "permission denied for schema xelpa_demo");
    db->Exec("ROLLBACK");
}

} // namespace
