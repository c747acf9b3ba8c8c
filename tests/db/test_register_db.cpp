// The stored routines of the inbound-invoice register, its header record and its editor: what
// their callers pass and what they rely on getting back, on a fresh copy of the template database.
#include "db/PgSession.h"
#include "platform/db/Query.h"
#include "support/DbFixture.h"

#include <QColor>
#include <QSet>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using dbtest::Params;
using dbtest::PgSession;
using dbtest::Text;

using RegisterDbTest = dbtest::SessionTest;

// ---------------------------------------------------------------------------------------------
// Texts of the list: invoice and NF-e states, emission modes, digits of a document
// ---------------------------------------------------------------------------------------------

struct TextCase {
    // A call without its SELECT, which the test puts in front. It has one parameter, $1, so args
    // holds one value.
    const char* sql;
    Params args;
    // Text is optional, so an expected NULL (std::nullopt) is distinct from an empty string, and a
    // routine that returned '' for a NULL input would fail its row.
    Text expected;
};

// The second argument picks the vocabulary, so one letter can mean different things: D is
// DIVERGÊNCIAS for 'NE' but EM DIGITAÇÃO for 'NF', and R is DENEGADA for 'NE' but unknown for
// 'NF'. Unknown codes also differ by routine: 'NE' falls back to FECHADA, 'NF' to DESCONHECIDA,
// and an emission mode is echoed as its own number. NULL stays NULL in all of them, and so_numero
// also gives NULL when no digit is left.
const TextCase kTexts[] = {
    // Invoice states ('NE') with the captions of the register; anything else reads as closed.
    {"xelpa_nfe.descricao_situacao($1, 'NE')", {"A"}, "ABERTA"},
    {"xelpa_nfe.descricao_situacao($1, 'NE')", {"D"}, "DIVERGÊNCIAS"},
    {"xelpa_nfe.descricao_situacao($1, 'NE')", {"V"}, "ADVERTÊNCIAS"},
    {"xelpa_nfe.descricao_situacao($1, 'NE')", {"O"}, "AG. ANÁLISE"},
    {"xelpa_nfe.descricao_situacao($1, 'NE')", {"L"}, "ANALISADO"},
    {"xelpa_nfe.descricao_situacao($1, 'NE')", {"F"}, "FECHADA"},
    {"xelpa_nfe.descricao_situacao($1, 'NE')", {"C"}, "CANCELADA"},
    {"xelpa_nfe.descricao_situacao($1, 'NE')", {"R"}, "DENEGADA"},
    {"xelpa_nfe.descricao_situacao($1, 'NE')", {"X"}, "FECHADA"},
    {"xelpa_nfe.descricao_situacao($1, 'NE')", {std::nullopt}, std::nullopt},
    // Own NF-e states ('NF', and the one-argument form of the console).
    {"xelpa_nfe.descricao_situacao($1, 'NF')", {"D"}, "EM DIGITAÇÃO"},
    {"xelpa_nfe.descricao_situacao($1, 'NF')", {"P"}, "EM PROCESSAMENTO"},
    {"xelpa_nfe.descricao_situacao($1, 'NF')", {"A"}, "AUTORIZADA"},
    {"xelpa_nfe.descricao_situacao($1, 'NF')", {"G"}, "DENEGADA"},
    {"xelpa_nfe.descricao_situacao($1, 'NF')", {"C"}, "CANCELADA"},
    {"xelpa_nfe.descricao_situacao($1, 'NF')", {"E"}, "ENCERRADA"},
    {"xelpa_nfe.descricao_situacao($1, 'NF')", {"R"}, "DESCONHECIDA"},
    {"xelpa_nfe.descricao_situacao($1)", {"A"}, "AUTORIZADA"},
    {"xelpa_nfe.descricao_situacao($1)", {"C"}, "CANCELADA"},
    {"xelpa_nfe.descricao_situacao($1)", {std::nullopt}, std::nullopt},
    // Emission modes, as the columns hold them (numbers).
    {"xelpa_nfe.descricao_forma_emissao($1::numeric)", {"1"}, "Normal"},
    {"xelpa_nfe.descricao_forma_emissao($1::numeric)", {"3"}, "SCAN"},
    {"xelpa_nfe.descricao_forma_emissao($1::numeric)", {"4"}, "EPEC"},
    {"xelpa_nfe.descricao_forma_emissao($1::numeric)", {"5"}, "FS-DA"},
    {"xelpa_nfe.descricao_forma_emissao($1::numeric)", {"6"}, "SVC-AN"},
    {"xelpa_nfe.descricao_forma_emissao($1::numeric)", {"7"}, "SVC-RS"},
    {"xelpa_nfe.descricao_forma_emissao($1::numeric)", {"8"}, "SVC-SP"},
    {"xelpa_nfe.descricao_forma_emissao($1::numeric)", {"9"}, "9"},
    {"xelpa_nfe.descricao_forma_emissao($1::numeric)", {std::nullopt}, std::nullopt},
    // Digits of a document: formatted CNPJ and CPF, a key typed with separators, nothing.
    {"xelpa.so_numero($1)", {"11.222.333/0001-81"}, "11222333000181"},
    {"xelpa.so_numero($1)", {"123.456.789-09"}, "12345678909"},
    {"xelpa.so_numero($1)", {" 4126 1244 5556-6600 0181 "}, "41261244555666000181"},
    {"xelpa.so_numero($1)", {"sem número"}, std::nullopt},
    {"xelpa.so_numero($1)", {""}, std::nullopt},
    {"xelpa.so_numero($1)", {std::nullopt}, std::nullopt},
};

TEST_F(RegisterDbTest, TextsOfTheListQuery) {
    for (const TextCase& c : kTexts) {
        // Names the failing row in the output. The loop goes on after a mismatch, so one run
        // reports all wrong texts.
        SCOPED_TRACE(std::string(c.sql) + " with " + c.args[0].value_or("Null"));
        EXPECT_EQ(db->Value(std::string("SELECT ") + c.sql, c.args), c.expected);
    }
    // The state texts fit the list's column (255 characters, the console takes 100).
    EXPECT_EQ(db->Str("SELECT max(length(xelpa_nfe.descricao_situacao(s, t))) <= 100 FROM unnest("
                      "ARRAY['A','D','V','O','L','F','C','R','P','G','E']) s, unnest(ARRAY['NE','NF']) t"),
              "t");
}

// The register asks for each state check box's caption and colour through a stored procedure
// with SITUACAO in and out and COR_LABEL out.
struct CaptionCase {
    const char* code;
    const char* caption;
};

// These check box codes are not the 'NE' state codes above: D is "Abertas" here, where the list
// shows D as DIVERGÊNCIAS, and the divergent box has its own code I. Copying a code from one table
// to the other would pick the wrong caption.
const CaptionCase kCaptions[] = {
    {"D", "Abertas"},   {"V", "Advertências"}, {"I", "Divergentes"}, {"C", "Canceladas"},
    {"R", "Denegadas"}, {"F", "Fechadas"},     {"O", "Ag. Análise"}, {"L", "Analisadas"},
};

// Goes through the client's own StoredProc class instead of a plain SELECT, so parameter
// directions and the reading back of output values are tested along with the routine.
class StateCaptionTest : public testsupport::DbTest {
protected:
    // Returns the caption first and the colour second. The caption comes back in SITUACAO, the
    // same parameter that took the code in, so the code is overwritten by the call.
    std::pair<QString, QString> Ask(const QString& code) {
        db::StoredProc sp(nullptr, &Db());
        sp.SetStoredProcName(QStringLiteral("XELPA_NFE.DESCRICAO_SITUACAO_TELAS"));
        sp.GetParams()
            .CreateParam(db::ParamType::String, QStringLiteral("SITUACAO"), db::ParamDirection::InputOutput)
            .SetAsString(code);
        sp.GetParams().CreateParam(db::ParamType::String, QStringLiteral("COR_LABEL"),
                                   db::ParamDirection::Output);
        // Both results are read after this call; before it SITUACAO still holds the code that was
        // sent.
        sp.ExecProc();
        return {sp.ParamByName(QStringLiteral("SITUACAO")).AsString(),
                sp.ParamByName(QStringLiteral("COR_LABEL")).AsString()};
    }
};

TEST_F(StateCaptionTest, EachCheckBoxGetsItsCaptionAndADistinctColour) {
    QSet<QString> colours;
    for (const CaptionCase& c : kCaptions) {
        SCOPED_TRACE(c.code);
        const auto [caption, colour] = Ask(QString::fromLatin1(c.code));
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        EXPECT_TRUE(QColor::isValidColorName(colour)) << colour.toStdString();
        // Black is also what an unknown code gets (see the end of this test), so a known code that
        // fell through to the fallback fails here even if its caption looked right.
        EXPECT_NE(QColor::fromString(colour), QColor(Qt::black)) << "the rows' default colour";
        EXPECT_NE(QColor::fromString(colour), QColor(Qt::white)) << "invisible on the grid";
        colours.insert(colour);
    }
    // A set drops repeats, so two states sharing a colour would leave fewer than the eight entries
    // of kCaptions.
    EXPECT_EQ(colours.size(), int(std::size(kCaptions)));

    // An unknown code is no error: it comes back unchanged as its own caption, in black.
    const auto [caption, colour] = Ask(QStringLiteral("Z"));
    EXPECT_EQ(caption, QStringLiteral("Z"));
    EXPECT_EQ(colour, QStringLiteral("black"));
}

// ---------------------------------------------------------------------------------------------
// Session flag of the supply-invoice register
// ---------------------------------------------------------------------------------------------

TEST_F(RegisterDbTest, SupplyRegisterFlagBelongsToTheSession) {
    const std::string get = "SELECT xelpa_mat_pkg_nota_entrada.get_nota_suprimento()";
    // A session that never set the flag reads 0, not NULL, so callers need no null check.
    EXPECT_EQ(db->Str(get), "0");
    db->Exec("SELECT xelpa_mat_pkg_nota_entrada.set_nota_suprimento(1)");
    EXPECT_EQ(db->Str(get), "1");

    // A second connection opened while the first holds 1. It must still read 0, or one user's
    // supply register would change another user's.
    PgSession other;
    EXPECT_EQ(other.Str(get), "0");

    // The register's block commits right after setting it; the setting stays once committed.
    db->Exec("BEGIN; SELECT xelpa_mat_pkg_nota_entrada.set_nota_suprimento(0); COMMIT");
    // The flag was 1 before the block, so reading 0 shows that the value set inside the
    // transaction outlived its COMMIT.
    EXPECT_EQ(db->Str(get), "0");
    // Raised to 1 first so that the 0 read below can come from nothing but the NULL call, which
    // counts as switching the flag off.
    db->Exec("SELECT xelpa_mat_pkg_nota_entrada.set_nota_suprimento(1)");
    db->Exec("SELECT xelpa_mat_pkg_nota_entrada.set_nota_suprimento(NULL)");
    EXPECT_EQ(db->Str(get), "0");
}

// ---------------------------------------------------------------------------------------------
// Own NF-e numbers
// ---------------------------------------------------------------------------------------------

class OwnNumberTest : public dbtest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // A skip in the base SetUp returns here without stopping this function, so it has to be
        // checked before going on.
        if (IsSkipped())
            return;
        // Each test numbers its own company: sequences outlive the transactions of other tests.
        empresa = std::to_string(9000 + ++s_next);
    }
    // Draws the next number for this test's company on the given session. The session is a
    // parameter because the concurrency test draws from several. Each call uses a number up, so it
    // can't be repeated just to look at the value.
    std::string Next(PgSession& s, const std::string& tipo) {
        return s.Str("SELECT xelpa_mat.gerar_numero_nfe($1, $2)", {empresa, tipo});
    }
    std::string empresa;
    // Shared by all tests of the fixture and raised before use, so the first test gets company
    // 9001, the next 9002, and so on.
    static inline int s_next = 0;
};

TEST_F(OwnNumberTest, NumbersFollowTheSeriesOfEachKind) {
    // Has to come before the set-up calls below: a kind that was never configured raises an error
    // naming the kind and the company instead of starting at 1.
    EXPECT_EQ(db->ErrorOf("SELECT xelpa_mat.gerar_numero_nfe($1, 'NE')", {empresa}),
              "A numeração da NF-e própria (tipo NE) não está configurada para a empresa " + empresa + ".");

    // Own entries and returns share series 2 (it already reached 41); producers use series 920.
    db->Exec("SELECT xelpa_mat.define_numeracao_nfe($1, 'NE', '2', 41)", {empresa});
    // '002' names the same series as '2', and with no last number given the counter stays at 41.
    // The draws below show both: NE takes 42 and DS then takes 43 from the same counter.
    db->Exec("SELECT xelpa_mat.define_numeracao_nfe($1, 'DS', '002')", {empresa});
    db->Exec("SELECT xelpa_mat.define_numeracao_nfe($1, 'NEP', '920')", {empresa});
    EXPECT_EQ(Next(*db, "NE"), "42");
    EXPECT_EQ(Next(*db, "DS"), "43");
    // The kind is matched without regard to case: 'ne' continues the shared series at 44 instead
    // of being refused.
    EXPECT_EQ(Next(*db, "ne"), "44");
    // Series 920 has its own counter, untouched by the three draws from series 2, and starts at 1
    // because no last number was given.
    EXPECT_EQ(Next(*db, "NEP"), "1");

    // Setting the series up again never moves it back.
    db->Exec("SELECT xelpa_mat.define_numeracao_nfe($1, 'NE', '2', 10)", {empresa});
    // The last number drawn was 44, so the 10 passed above is ignored. A higher value does move
    // the counter: after 100 the next draw is 101, and DS sees it too because it shares the
    // series.
    EXPECT_EQ(Next(*db, "NE"), "45");
    db->Exec("SELECT xelpa_mat.define_numeracao_nfe($1, 'NE', '2', 100)", {empresa});
    EXPECT_EQ(Next(*db, "DS"), "101");

    // A number drawn by a save that fails stays used.
    db->Exec("BEGIN");
    EXPECT_EQ(Next(*db, "NE"), "102");
    db->Exec("ROLLBACK");
    // Had the rollback returned the number, this would be 102 again. Gaps in the series are
    // therefore normal, and callers must not count on unbroken numbering.
    EXPECT_EQ(Next(*db, "NE"), "103");
}

TEST_F(OwnNumberTest, SetUpRefusesWhatIsNoNumbering) {
    // The arguments are company, kind, series and last number, in the routine's order. A missing
    // kind is shown as "-" in the message, and the refused value is quoted back as it was sent.
    const struct {
        Params args;
        std::string message;
    } cases[] = {
        {{empresa, "NX", "2", std::nullopt}, "Tipo de NF-e própria inválido: NX."},
        {{empresa, std::nullopt, "2", std::nullopt}, "Tipo de NF-e própria inválido: -."},
        {{empresa, "NE", "A", std::nullopt}, "Série de NF-e inválida: A."},
        {{empresa, "NE", "1000", std::nullopt}, "Série de NF-e inválida: 1000."},
        {{empresa, "NE", "1; drop table x", std::nullopt}, "Série de NF-e inválida: 1; drop table x."},
        {{"0", "NE", "1", std::nullopt}, "Empresa inválida para a numeração da NF-e: 0."},
        {{empresa, "NE", "1", "1000000000"}, "Último número de NF-e inválido: 1000000000."},
        {{empresa, "NE", "1", "-1"}, "Último número de NF-e inválido: -1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(db->ErrorOf("SELECT xelpa_mat.define_numeracao_nfe($1, $2, $3, $4)", c.args), c.message);
    }
    // No refused call left a row behind for this company, so validation leaves no half-made
    // configuration.
    EXPECT_EQ(db->Str("SELECT count(*) FROM xelpa_mat.numeracao_nfe WHERE codigo_empresa = $1", {empresa}),
              "0");
}

TEST_F(OwnNumberTest, TheApplicationDrawsNumbersButNeverSetsThemUp) {
    db->Exec("SELECT xelpa_mat.define_numeracao_nfe($1, 'NE', '1')", {empresa});
    // SET LOCAL lasts until the transaction ends, so the ROLLBACK below also gives the session its
    // own role back.
    db->Exec("BEGIN; SET LOCAL ROLE xelpa_user");
    EXPECT_EQ(Next(*db, "NE"), "1");
    EXPECT_EQ(db->ErrorOf("SELECT xelpa_mat.define_numeracao_nfe($1, 'NE', '1', 500)", {empresa}),
              "permission denied for function define_numeracao_nfe");
    db->Exec("ROLLBACK");
    // The refused call above aborted its transaction, and PostgreSQL rejects further statements in
    // it. The table probe therefore needs a new transaction and has to enable the role again.
    db->Exec("BEGIN; SET LOCAL ROLE xelpa_user");
    EXPECT_EQ(db->ErrorOf("UPDATE xelpa_mat.numeracao_nfe SET serie = '9'"),
              "permission denied for table numeracao_nfe");
    db->Exec("ROLLBACK");
}

TEST_F(OwnNumberTest, TwoSessionsSavingAtOnceNeverShareANumber) {
    // Runs outside a transaction and so is committed at once. The other sessions below could not
    // see the numbering otherwise.
    db->Exec("SELECT xelpa_mat.define_numeracao_nfe($1, 'NE', '1')", {empresa});

    // Both saves are open at the same time; the second neither waits for the first nor repeats
    // its number, whichever of them commits.
    PgSession a, b;
    // If the second draw had to wait for the first session's open transaction, this turns the wait
    // into an error after two seconds instead of hanging the test.
    b.Exec("SET lock_timeout = '2s'");
    a.Exec("BEGIN");
    b.Exec("BEGIN");
    const std::string na = Next(a, "NE");
    const std::string nb = Next(b, "NE");
    EXPECT_NE(na, nb);
    // The first draw's number is given up while the second's is committed. Neither returns, so 1
    // and 2 are gone before the parallel part starts.
    a.Exec("ROLLBACK");
    b.Exec("COMMIT");

    // Many saves from two sessions in parallel: every number once.
    const int perSession = 150;
    std::vector<std::string> drawn[2];
    // Each thread opens its own session, since one libpq connection must not be used by two
    // threads at once, and appends to its own list, so no mutex is needed. The lists are read
    // after both joins.
    auto save = [&](int who) {
        PgSession s;
        for (int i = 0; i < perSession; ++i) {
            s.Exec("BEGIN");
            drawn[who].push_back(Next(s, "NE"));
            // Rolls back on i = 0, 3, 6 and so on, which is 50 of the 150 saves in each session,
            // so that abandoned draws are mixed with committed ones.
            s.Exec(i % 3 == 0 ? "ROLLBACK" : "COMMIT");
        }
    };
    std::thread t0(save, 0), t1(save, 1);
    t0.join();
    t1.join();
    std::set<long> all;
    for (const auto& list : drawn)
        for (const std::string& n : list)
            all.insert(std::stol(n));
    // The set drops repeats: 300 entries from 300 draws means no number was handed out twice,
    // rolled-back ones included.
    EXPECT_EQ(all.size(), size_t(2 * perSession));
    EXPECT_EQ(*all.begin(), 3);
    // The highest is 302. With 3 as the lowest and 300 distinct values, the draws fill 3 to 302
    // without a hole, so rollbacks neither reuse a number nor skip an extra one.
    EXPECT_EQ(*all.rbegin(), 2 + 2 * perSession);
}

// The header's numbering statement, bound the way the dataset layer binds its parameters.
class OwnNumberQueryTest : public testsupport::DbTest {};

TEST_F(OwnNumberQueryTest, TheHeadersStatementGetsTheNumber) {
    // Company 8801 lies outside the 9001 and up that OwnNumberTest hands out, so the two fixtures
    // can't disturb each other's series. The last number 7 makes 8 the expected draw.
    Sql(QStringLiteral("SELECT xelpa_mat.define_numeracao_nfe(8801, 'DS', '3', 7)"));
    db::Query q(nullptr, &Db());
    q.SQL().Add(QStringLiteral(
        "SELECT xelpa_mat.gerar_numero_nfe(:CODIGO_EMPRESA, :TIPO_NOTA) NUMERO_NOTA FROM DUAL"));
    // The company is bound as a floating-point value and the kind as a string. The routine has to
    // be found with these parameter types, which the text parameters of the tests above would not
    // show.
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(8801);
    q.ParamByName(QStringLiteral("TIPO_NOTA")).SetAsString(QStringLiteral("DS"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("NUMERO_NOTA")).AsString(), QStringLiteral("8"));
}

// ---------------------------------------------------------------------------------------------
// Categories a user may use
// ---------------------------------------------------------------------------------------------

TEST_F(RegisterDbTest, CategoriesFollowTheirUsers) {
    // The categories and the change of user live in this transaction, and the ROLLBACK at the end
    // removes both.
    db->Exec("BEGIN");
    db->Exec("INSERT INTO xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, ativa, "
             "utiliza_permissao_usuario) VALUES (801, 1, 0), (802, 1, 1), (803, 1, 1), (804, 1, NULL), "
             "(805, 0, 1), (806, 1, 1)");
    // Users are stored in upper case. 803 is given to a user the test never becomes, so it must be
    // missing from both lists below.
    db->Exec("INSERT INTO xelpa_mat.categoria_entrada_usuario VALUES (802, 'XELPA_USER'), (803, 'OUTRO'), "
             "(805, 'XELPA_USER'), (806, 'POSTGRES')");
    const std::string list =
        "SELECT string_agg(sequencial_categoria_entrada::text, ',' ORDER BY 1) "
        "FROM xelpa_mat.categorias_entrada_permitidas WHERE sequencial_categoria_entrada > 800";
    // 801 (flag 0) and 804 (flag NULL) are unrestricted and open to everybody. 806 is restricted
    // but lists POSTGRES, the fixture's login user. 802, 803 and 805 are restricted to others.
    EXPECT_EQ(db->Str(list), "801,804,806");
    // Changes the session user, which SET ROLE would leave as it was. The expected list then swaps
    // 806 for 802 and 805, the categories that name XELPA_USER.
    db->Exec("SET LOCAL SESSION AUTHORIZATION xelpa_user");
    // Whether a category is active is the header's own check, not the permission's.
    EXPECT_EQ(db->Str(list), "801,802,804,805");
    db->Exec("ROLLBACK");
}

// ---------------------------------------------------------------------------------------------
// Accounts open to the cost distribution of an invoice that references documents
// ---------------------------------------------------------------------------------------------

TEST_F(RegisterDbTest, ReferencedDocumentsNarrowTheAccounts) {
    db->Exec("BEGIN");
    // Company 71 is a branch of 70. Material 1 is in group 1/1 (stock expense account for 71),
    // material 2 in group 2/2 (account for 70 only), material 3 in group 3/3 (no account).
    db->Exec("INSERT INTO xelpa_fis.filial (codigo_empresa, codigo_empresa_filial) VALUES (70, 71)");
    db->Exec("INSERT INTO xelpa_mat.material (codigo_material, codigo_familia, codigo_grupo) VALUES "
             "(1, 1, 1), (2, 2, 2), (3, 3, 3)");
    // The NULL account for group 3/3 is deliberate: a row for the group exists, but it must count
    // as no account, which is what case 905 relies on.
    db->Exec("INSERT INTO xelpa_mat.grupo_conta_contabil (codigo_empresa, codigo_familia, codigo_grupo, "
             "conta_despesa_estoque) VALUES (71, 1, 1, 4100), (70, 2, 2, 4200), (71, 3, 3, NULL)");
    // 950 has an accounted cost distribution, 951 a distribution without accounts.
    db->Exec("INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa) VALUES "
             "(901, 71), (902, 71), (903, 71), (904, 71), (905, 71), (906, 72), (950, 71), (951, 71)");
    db->Exec("INSERT INTO xelpa_mat.nota_entrada_custo (id_nota_entrada_custo, sequencial_nota_entrada, "
             "codigo_conta_contabil, valor) VALUES (1, 950, 3100, 10), (2, 951, NULL, 10)");
    // Type E rows point to an inbound invoice, type S rows to an outbound one. 902 has both kinds,
    // which shows that the inbound invoice's accounts decide its result.
    db->Exec("INSERT INTO xelpa_mat.nota_entrada_documentos (id_nota_entrada_documentos, "
             "sequencial_nota_entrada, tipo, nota_entrada_relacionada, nota_saida_relacionada) VALUES "
             "(1, 902, 'E', 950, NULL), (2, 902, 'S', NULL, 77), (3, 903, 'S', NULL, 78), "
             "(4, 904, 'E', 951, NULL), (5, 905, 'E', 951, NULL), (6, 906, 'S', NULL, 79)");
    // 901 gets material 1, which does have an account for company 71, so its 0 can come from
    // nothing but the missing reference. 902 has the same material and still expects 1: the
    // referenced distribution is looked at before the items' groups.
    db->Exec("INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, "
             "codigo_material) VALUES (1, 901, 1), (2, 902, 1), (3, 903, 1), (4, 904, 2), (5, 905, 3), "
             "(6, 906, 2)");
    // The result is a code, not a yes or no: 0 leaves the accounts unrestricted by references, 1
    // takes them from the referenced invoice's distribution, 2 from the items' groups. 904 shows
    // the fallback: 951 has no accounts, so its material 2 is looked up, and the account of
    // company 70 serves its branch 71.
    const struct {
        const char* nota;
        const char* expected;
        const char* why;
    } cases[] = {
        {"901", "0", "references nothing"},
        {"902", "1", "references an invoice whose distribution names accounts"},
        {"903", "2", "references an outbound invoice; its item's group has an account for the company"},
        {"904", "2", "its item's group has an account for the company it is a branch of"},
        {"905", "0", "neither the referenced invoice nor the items' groups give an account"},
        {"906", "0", "company 72 is no branch of 70"},
        {"999", "0", "no such invoice"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            db->Str("SELECT xelpa_mat_pkg_nota_entrada.verificanotareferenciada($1) referenciada", {c.nota}),
            c.expected)
            << c.nota << ": " << c.why;
    db->Exec("ROLLBACK");
}

// The routine returns a count of direct children, not a flag. Account 1 has 2 and 3 below it and
// gives 2; account 4, a grandchild through 2, is not counted. An unknown account gives 0, the same
// as a leaf.
TEST_F(RegisterDbTest, LeafAccountsHaveNoChildren) {
    db->Exec("BEGIN");
    db->Exec("INSERT INTO xelpa_fis.conta_contabil (codigo_conta_contabil, codigo_conta_contabil_pai) VALUES "
             "(1, NULL), (2, 1), (3, 1), (4, 2)");
    for (const auto& [conta, filhos] :
         std::vector<std::pair<const char*, const char*>>{{"1", "2"}, {"2", "1"}, {"4", "0"}, {"99", "0"}})
        EXPECT_EQ(db->Str("SELECT xelpa_fis_pkg_conta_contabil.possui_filhos($1)", {conta}), filhos) << conta;
    db->Exec("ROLLBACK");
}

// ---------------------------------------------------------------------------------------------
// Outbox of the messages to outside services
// ---------------------------------------------------------------------------------------------

TEST_F(RegisterDbTest, AMessageExistsExactlyWhenItsSaveCommits) {
    // $1 is both the message key and a value inside the JSON. The casts fix its type, which
    // PostgreSQL can't infer from jsonb_build_object because that takes arguments of any type.
    const std::string enqueue =
        "SELECT xelpa_mat.enfileira_integracao_saida('TramonelWebhooks', 'Reclassificacao', "
        "'xelpa_mat.nota_entrada', $1::varchar, jsonb_build_object('id_reclassificacao', $1::varchar, "
        "'operacao', 'I', "
        "'tipo_reclassificacao', 'NF', 'json_retorno', 'N'))";
    const std::string count = "SELECT count(*) FROM xelpa_mat.integracao_saida WHERE chave = $1";

    // Queueing happens under the application role, so the test also shows that this role may call
    // the routine. After the ROLLBACK the count runs as the fixture's own user again.
    db->Exec("BEGIN; SET LOCAL ROLE xelpa_user");
    db->Exec(enqueue, {"4711"});
    db->Exec("ROLLBACK");
    EXPECT_EQ(db->Str(count, {"4711"}), "0");

    db->Exec("BEGIN; SET LOCAL ROLE xelpa_user");
    db->Exec(enqueue, {"4712"});
    db->Exec("COMMIT");
    // Joins the row into one string so that one comparison covers it. The table name is stored in
    // upper case although it was passed in lower case, the message starts in state P with 0
    // attempts and is due at once, and the creator is the login user POSTGRES, not the enabled
    // role xelpa_user.
    EXPECT_EQ(db->Str("SELECT concat_ws('|', nome_api, nome_recurso, tabela, situacao, tentativas, "
                      "usuario_criacao, proxima_tentativa <= localtimestamp(0), data_envio IS NULL, "
                      "conteudo->>'id_reclassificacao', conteudo->>'operacao') "
                      "FROM xelpa_mat.integracao_saida WHERE chave = $1",
                      {"4712"}),
              "TramonelWebhooks|Reclassificacao|XELPA_MAT.NOTA_ENTRADA|P|0|POSTGRES|t|t|4712|I");

    // The arguments are service, resource and content. The blank resource shows that a string of
    // spaces counts as missing, just like NULL.
    const struct {
        Params args;
        const char* message;
    } refused[] = {
        {{std::nullopt, "Reclassificacao", "{}"},
         "Mensagem de integração sem serviço ou recurso de destino."},
        {{"TramonelWebhooks", " ", "{}"}, "Mensagem de integração sem serviço ou recurso de destino."},
        {{"TramonelWebhooks", "Reclassificacao", std::nullopt}, "Mensagem de integração sem conteúdo."},
    };
    // Each call runs outside a transaction, so an error undoes its own statement alone and the
    // next case can follow without a ROLLBACK.
    for (const auto& c : refused)
        EXPECT_EQ(
            db->ErrorOf("SELECT xelpa_mat.enfileira_integracao_saida($1, $2, NULL, NULL, $3::jsonb)", c.args),
            c.message);
}

} // namespace
