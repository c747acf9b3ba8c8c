// The stored routines, the session-private tables and the privileges of the application role,
// checked straight through libpq on a fresh copy of the template database.
#include "db/PgSession.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using dbtest::Params;
using dbtest::PgSession;
using dbtest::ResultPtr;
using dbtest::Text;

using DbTest = dbtest::SessionTest;

// ---------------------------------------------------------------------------------------------
// Message translation
// ---------------------------------------------------------------------------------------------

struct ServerErrorCase {
    // Shown through SCOPED_TRACE, so a failed expectation inside the loop tells which row of the
    // table it came from.
    const char* name;
    // An empty string means there is nothing to prepare. The loop tests the first character, so
    // this must not be a null pointer.
    const char* setup; // run first, inside the same transaction
    // Must fail on the server: the message it raises is the input of the translation.
    const char* failing;
    // Compared whole, so the constraint, table or column name and the final full stop count too.
    const char* expected;
};

// Each case is rolled back, so several of them can insert the same tst_pai row 1 without clashing.
// The values are chosen to break one rule at a time: quantity 0 breaks CHECK (qtd > 0), 12345 does
// not fit numeric(3), and the seven letters of 'abcdefg' do not fit varchar(5).
const ServerErrorCase kServerErrors[] = {
    {"unique", "INSERT INTO xelpa.teste_dataset (id) VALUES (900)",
     "INSERT INTO xelpa.teste_dataset (id) VALUES (900)",
     "Registro já cadastrado: já existe um registro com esta chave (teste_dataset_pkey)."},
    {"fk insert", "", "INSERT INTO tst_filho VALUES (1, 99, 1, 'a')",
     "Registro relacionado não encontrado: o valor informado não existe no cadastro de origem "
     "(tst_filho_pai_fkey)."},
    {"fk delete", "INSERT INTO tst_pai VALUES (1); INSERT INTO tst_filho VALUES (1, 1, 1, 'a')",
     "DELETE FROM tst_pai WHERE id = 1",
     "Registro não pode ser excluído ou alterado: existem registros dependentes em tst_filho "
     "(tst_filho_pai_fkey)."},
    {"not null", "INSERT INTO tst_pai VALUES (1)", "INSERT INTO tst_filho VALUES (1, 1, 1, NULL)",
     "Campo obrigatório não informado: nome."},
    {"check", "INSERT INTO tst_pai VALUES (1)", "INSERT INTO tst_filho VALUES (1, 1, 0, 'a')",
     "Valor inválido: a regra tst_filho_qtd_check não foi atendida."},
    {"too long", "INSERT INTO tst_pai VALUES (1)", "INSERT INTO tst_filho VALUES (1, 1, 1, 'abcdefg')",
     "Texto maior que o tamanho permitido para o campo (máximo de 5 caracteres)."},
    {"numeric overflow", "INSERT INTO tst_pai VALUES (1)", "INSERT INTO tst_filho VALUES (1, 1, 12345, 'a')",
     "Número maior que o permitido para o campo."},
    {"bad numeric", "", "SELECT 'abc'::numeric", "Número inválido: \"abc\"."},
    {"bad integer", "", "SELECT '1,5'::integer", "Número inválido: \"1,5\"."},
    {"bad date", "", "SELECT 'amanhã'::date", "Data inválida: \"amanhã\"."},
    {"date out of range", "SET LOCAL datestyle = 'ISO, DMY'", "SELECT '31/02/2024'::timestamp",
     "Data inválida: \"31/02/2024\"."},
    {"date mask", "", "SELECT to_timestamp('xx/01/2024', 'DD/MM/YYYY')", "Data inválida: \"xx\"."},
    {"integer range", "", "SELECT 99999999999::integer", "Número fora dos limites permitidos."},
    {"division", "", "SELECT 1 / 0", "Divisão por zero."},
    {"permission", "SET LOCAL ROLE xelpa_user", "DELETE FROM xelpa.log_xelpa",
     "Usuário sem permissão de acesso a log_xelpa."},
    {"user raised", "", "DO $$BEGIN RAISE EXCEPTION 'Nota já fechada!'; END$$", "Nota já fechada!"},
};

TEST_F(DbTest, TranslatesWhatTheServerReports) {
    // Created outside the per-case transactions, so the tables outlive each ROLLBACK. The
    // constraints are left unnamed on purpose of the check below: the server then names them
    // tst_filho_pai_fkey and tst_filho_qtd_check, and the expected texts quote those names.
    db->Exec("CREATE TABLE IF NOT EXISTS tst_pai (id integer PRIMARY KEY);"
             "CREATE TABLE IF NOT EXISTS tst_filho (id integer PRIMARY KEY, pai integer REFERENCES tst_pai,"
             " qtd numeric(3) CHECK (qtd > 0), nome varchar(5) NOT NULL)");
    for (const ServerErrorCase& c : kServerErrors) {
        SCOPED_TRACE(c.name);
        db->Exec("BEGIN");
        if (*c.setup)
            db->Exec(c.setup);
        // The message comes from a real failure, so the translation is tested against the wording
        // this server produces and not against a copy of it.
        const std::string raw = db->ErrorOf(c.failing);
        // The failed statement leaves the transaction aborted, and the server refuses further
        // queries until it ends. The rollback therefore has to come before the translation is
        // asked for; it also removes the rows of the setup.
        db->Exec("ROLLBACK");
        // The raw text travels as a parameter, so the quotes and accents in it need no escaping.
        EXPECT_EQ(db->Str("SELECT xelpa_pkg_erro.mensagem_erro($1)", {raw}), c.expected) << "raw: " << raw;
    }
}

// One session holds a row lock while the other runs into it in two ways, by NOWAIT and by timeout.
// The server words these two failures differently, and both must end in the same text for the
// user.
TEST_F(DbTest, TranslatesLockConflicts) {
    // A key of its own: the committed row meets no other test's.
    const Params id{db->Value("SELECT nextval('xelpa.sq_teste_dataset')")};
    // No transaction is open here, so the row is committed at once. Were it not, the second
    // session would not see it, would lock nothing, and neither statement below would fail.
    db->Exec("INSERT INTO xelpa.teste_dataset (id, nome) VALUES ($1, 'travado')", id);
    PgSession other;
    // A row lock lasts until its transaction ends. Without this BEGIN the lock would be gone as
    // soon as the SELECT finished.
    other.Exec("BEGIN");
    other.Exec("SELECT * FROM xelpa.teste_dataset WHERE id = $1 FOR UPDATE", id);

    const std::string nowait =
        db->ErrorOf("SELECT * FROM xelpa.teste_dataset WHERE id = $1 FOR UPDATE NOWAIT", id);
    // The UPDATE has no NOWAIT and would otherwise wait for good: the lock is released further
    // down by this same thread, which would be stuck in the call.
    db->Exec("SET lock_timeout = '50ms'");
    const std::string timeout = db->ErrorOf("UPDATE xelpa.teste_dataset SET nome = 'x' WHERE id = $1", id);
    // Release the lock only after both messages have been collected.
    other.Exec("ROLLBACK");

    for (const std::string& raw : {nowait, timeout})
        EXPECT_EQ(db->Str("SELECT xelpa_pkg_erro.mensagem_erro($1)", {raw}),
                  "Registro em uso por outro usuário. Tente novamente em instantes.")
            << "raw: " << raw;
}

// Input and result of one translation, used for both mensagem_erro and mensagem_pkg. Both texts
// can be std::nullopt, so a case can tell SQL NULL from an empty or blank string.
struct TextCase {
    const char* name;
    Text given;
    Text expected;
};

// Shared by three cases: the client's own wording, libpq's "no connection" and the server's
// termination notice must all lead the user to the same advice.
const char kLost[] = "A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente.";

// Texts that are awkward to provoke on a live server are given literally. They show that a
// severity prefix, an SQLSTATE and the DETAIL or CONTEXT lines are dropped, while a second line
// that belongs to a raised message is kept. A text that matches no rule comes back exactly as
// given, outer spaces included: "  Algo inesperado aconteceu " keeps all three of them.
const TextCase kTexts[] = {
    {"libpq decorations",
     "ERROR:  duplicate key value violates unique constraint \"pk_nota\"\n"
     "DETAIL:  Key (id)=(1) already exists.\n",
     "Registro já cadastrado: já existe um registro com esta chave (pk_nota)."},
    {"with sqlstate",
     "ERROR:  23502: null value in column \"data\" of relation \"nota\" violates not-null "
     "constraint\nDETAIL:  Failing row contains (1, null).",
     "Campo obrigatório não informado: data."},
    {"client's lost connection",
     "Conexão com o banco de dados perdida: server closed the connection "
     "unexpectedly\n\tThis probably means the server terminated abnormally",
     kLost},
    {"no connection", "no connection to the server", kLost},
    {"terminated", "FATAL:  terminating connection due to administrator command", kLost},
    {"login refused", "FATAL:  password authentication failed for user \"joao\"",
     "Usuário ou senha inválidos."},
    {"cannot connect",
     "Não foi possível conectar ao banco de dados: connection to server on socket "
     "\"/tmp/.s.PGSQL.5432\" failed: No such file or directory",
     "Não foi possível conectar ao banco de dados. Verifique o servidor e tente novamente."},
    {"deadlock", "deadlock detected",
     "Conflito de bloqueio com outro usuário (deadlock): a operação foi desfeita. Tente novamente."},
    {"permission on schema", "permission denied for schema xelpa_fin",
     "Usuário sem permissão de acesso a xelpa_fin."},
    {"raised with context", "ERROR:  Nota já fechada!\nCONTEXT:  PL/pgSQL function f() line 3 at RAISE",
     "Nota já fechada!"},
    {"raised on two lines", "Nota já fechada!\nReabra a nota antes.",
     "Nota já fechada!\nReabra a nota antes."},
    {"unknown", "  Algo inesperado aconteceu ", "  Algo inesperado aconteceu "},
    {"client's own text", "A transação foi cancelada pelo servidor; nada foi gravado.",
     "A transação foi cancelada pelo servidor; nada foi gravado."},
    {"blank", "   ", "   "},
    {"null", std::nullopt, std::nullopt},
};

TEST_F(DbTest, TranslatesMessageTexts) {
    for (const TextCase& c : kTexts) {
        SCOPED_TRACE(c.name);
        // Value is used instead of Str because the last case expects SQL NULL back, as
        // std::nullopt.
        EXPECT_EQ(db->Value("SELECT xelpa_pkg_erro.mensagem_erro($1)", {c.given}), c.expected);
    }
}

// For known and raised messages mensagem_pkg gives what mensagem_erro gives. They part on nothing:
// NULL and blank input come back as an empty string here, while mensagem_erro returns them as they
// were.
TEST_F(DbTest, PackageMessagesUseTheSameTextAndGiveEmptyForNothing) {
    const TextCase cases[] = {
        {"known", "deadlock detected",
         "Conflito de bloqueio com outro usuário (deadlock): a operação foi desfeita. Tente novamente."},
        {"raised", "Título já liquidado.", "Título já liquidado."},
        {"null", std::nullopt, ""},
        {"blank", "  \n", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db->Value("SELECT xelpa_pkg_erro.mensagem_pkg($1)", {c.given}), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Session state: company, rights, user id, national formats
// ---------------------------------------------------------------------------------------------

TEST_F(DbTest, CurrentCompanyBelongsToTheSession) {
    // Before anything is set the current company is NULL, not 0. That matters because 0 has a
    // meaning of its own in the filter below.
    const std::string get = "SELECT xelpa_pkg_xelpa.get_empresa()";
    EXPECT_EQ(db->Value(get), std::nullopt);

    db->Exec("SELECT xelpa_pkg_xelpa.set_empresa($1)", {"7"});
    EXPECT_EQ(db->Value(get), "7");
    // The company filter's "0 means the current company" (orafce's decode needs equal argument types).
    const std::string filter =
        "SELECT CASE WHEN $1::numeric = 0 THEN xelpa_pkg_xelpa.get_empresa() ELSE $1::numeric END";
    // With 7 set, a filter value of 0 takes the first branch and gives 7; a value of 3 skips the
    // session state and gives 3.
    EXPECT_EQ(db->Value(filter, {"0"}), "7");
    EXPECT_EQ(db->Value(filter, {"3"}), "3");

    // A second connection starts without a company although the first has one, and setting 2 there
    // leaves the first at 7.
    PgSession other;
    EXPECT_EQ(other.Value(get), std::nullopt);
    other.Exec("SELECT xelpa_pkg_xelpa.set_empresa(2)");
    EXPECT_EQ(db->Value(get), "7");

    // Like every setting, a change inside a transaction that is rolled back is undone.
    db->Exec("BEGIN; SELECT xelpa_pkg_xelpa.set_empresa(9); ROLLBACK");
    // The 9 was set and rolled back, so the value from before the transaction is in force again.
    // Callers that set the company inside a transaction lose it when that transaction fails.
    EXPECT_EQ(db->Value(get), "7");

    // NULL is accepted and clears the company, bringing the session back to its starting state.
    db->Exec("SELECT xelpa_pkg_xelpa.set_empresa(NULL)");
    EXPECT_EQ(db->Value(get), std::nullopt);
}

// One set of rights rows, the program in force, and the three flags the session should then
// report.
struct RightsCase {
    const char* name;
    // Columns are user, program, then the three flags in the order of `expected`. The text is
    // pasted into the INSERT, and an empty one means no row is inserted.
    const char* rows; // VALUES list for xelpa.permissao_programa, or ""
    // std::nullopt is passed as NULL, so that no program is in force and only a '*' row can apply.
    Text programa;
    const char* expected; // no_insert, no_update, no_delete
};

// The lookup goes from the row of the program to the '*' row and then to zeros. A program row
// replaces the '*' row as a whole: 1,0,1 for all programs and 0,1,0 for NOTA_ENTRADA give 0,1,0
// there, not the union 1,1,1. The program matches in any case, since 'nota_entrada' finds
// NOTA_ENTRADA. The rows name POSTGRES, so the cases depend on the test session being logged in as
// that role.
const RightsCase kRights[] = {
    {"no rows", "", std::nullopt, "0,0,0"},
    {"all programs", "('POSTGRES', '*', 1, 0, 1)", std::nullopt, "1,0,1"},
    {"own program row wins", "('POSTGRES', '*', 1, 0, 1), ('POSTGRES', 'NOTA_ENTRADA', 0, 1, 0)",
     "nota_entrada", "0,1,0"},
    {"other program falls back", "('POSTGRES', '*', 1, 0, 1), ('POSTGRES', 'NOTA_ENTRADA', 0, 1, 0)",
     "TITULO", "1,0,1"},
    {"program row only", "('POSTGRES', 'NOTA_ENTRADA', 1, 1, 1)", "TITULO", "0,0,0"},
    {"another user's rows", "('XELPA_USER', '*', 1, 1, 1)", std::nullopt, "0,0,0"},
};

// The three flags in one string, such as "1,0,1". nvl turns a missing flag into 0; without it
// concat_ws would skip the NULL and the remaining values would move to the wrong place.
const char kFlags[] =
    "SELECT concat_ws(',', nvl(xelpa_pkg_xelpa.get_no_insert(), 0), "
    "nvl(xelpa_pkg_xelpa.get_no_update(), 0), nvl(xelpa_pkg_xelpa.get_no_delete(), 0)) FROM dual";

TEST_F(DbTest, RightsFlagsFollowUserAndProgram) {
    for (const RightsCase& c : kRights) {
        SCOPED_TRACE(c.name);
        // The rights rows live only until the ROLLBACK at the end of the pass, so the next case
        // starts without them.
        db->Exec("BEGIN");
        if (*c.rows)
            db->Exec(std::string("INSERT INTO xelpa.permissao_programa VALUES ") + c.rows);
        // Set after the rows are in place and in every pass, also when the program is NULL, so
        // that a case does not depend on the one before it.
        db->Exec("SELECT xelpa_pkg_xelpa.set_programa($1)", {c.programa});
        EXPECT_EQ(db->Str(kFlags), c.expected);
        db->Exec("ROLLBACK");
    }
}

// The setters are seen to write to permissao_programa, and each changes its own flag and leaves
// the others alone. The whole sequence runs in one transaction so that no rights row is left for
// other tests.
TEST_F(DbTest, RightsFlagsAreTheLoginUsersAndOnlyAnAdministratorSetsThem) {
    db->Exec("BEGIN");
    db->Exec("SELECT xelpa_pkg_xelpa.set_programa('NOTA_ENTRADA')");
    db->Exec("SELECT xelpa_pkg_xelpa.set_no_insert(1)");
    EXPECT_EQ(db->Str(kFlags), "1,0,0");
    db->Exec("SELECT xelpa_pkg_xelpa.set_no_delete(1)");
    EXPECT_EQ(db->Str(kFlags), "1,0,1");
    // Taking back the first flag must not touch the second: 1,0,1 becomes 0,0,1.
    db->Exec("SELECT xelpa_pkg_xelpa.set_no_insert(0)");
    EXPECT_EQ(db->Str(kFlags), "0,0,1");

    // SET ROLE does not change whose rights they are, and the role may not change them.
    db->Exec("SET LOCAL ROLE xelpa_user");
    // SET ROLE changes current_user but not session_user, so the flags are still those of the
    // login.
    EXPECT_EQ(db->Str(kFlags), "0,0,1");
    // The refusal names the table, so the setter works with the rights of its caller. This is the
    // last statement before the ROLLBACK because the error aborts the transaction.
    EXPECT_EQ(db->ErrorOf("SELECT xelpa_pkg_xelpa.set_no_delete(0)"),
              "permission denied for table permissao_programa");
    db->Exec("ROLLBACK");

    db->Exec("BEGIN");
    // Inserted before the switch below, since the application role may not write to this table.
    db->Exec("INSERT INTO xelpa.permissao_programa VALUES ('XELPA_USER', '*', 0, 1, 0)");
    // Unlike SET ROLE this changes session_user, so the flags now come from the XELPA_USER row.
    db->Exec("SET LOCAL SESSION AUTHORIZATION xelpa_user");
    EXPECT_EQ(db->Str(kFlags), "0,1,0");
    db->Exec("ROLLBACK");
}

// The number is the oid of the session_user role. It stays the same over repeated calls and under
// SET ROLE, and changes with the session authorization.
TEST_F(DbTest, UidIsTheLoginRolesStableNumber) {
    const std::string uid = db->Str("SELECT xelpa.uid()");
    EXPECT_EQ(uid, db->Str("SELECT oid::integer FROM pg_roles WHERE rolname = session_user"));
    EXPECT_EQ(db->Str("SELECT xelpa.uid()"), uid);

    db->Exec("BEGIN");
    db->Exec("SET LOCAL ROLE xelpa_user");
    EXPECT_EQ(db->Str("SELECT xelpa.uid()"), uid);
    // Allowed even though the current role is already xelpa_user: PostgreSQL decides this by the
    // role that logged in, not by the current one.
    db->Exec("SET LOCAL SESSION AUTHORIZATION xelpa_user");
    const std::string other = db->Str("SELECT xelpa.uid()");
    EXPECT_NE(other, uid);
    EXPECT_EQ(other, db->Str("SELECT oid::integer FROM pg_roles WHERE rolname = 'xelpa_user'"));
    db->Exec("ROLLBACK");
}

TEST_F(DbTest, NlsParametersReadDatesDayFirst) {
    // Start from a style that differs from the wanted one, so the check cannot pass just because
    // of a default.
    db->Exec("SET datestyle = 'German'");
    db->Exec("SELECT xelpa.set_nls_parameters()");
    EXPECT_EQ(db->Str("SHOW datestyle"), "ISO, DMY");
    // Input is read day first and output is written year first: '05/04/2024' is 5 April. Read
    // month first, it would come back as 2024-05-04.
    EXPECT_EQ(db->Str("SELECT '05/04/2024 10:20:30'::timestamp(0)"), "2024-04-05 10:20:30");
    const std::string locale = db->Str("SHOW lc_numeric");
    // A prefix test, so that spellings with an encoding such as pt_BR.UTF-8 match too. The locale
    // depends on the machine of the server, so its absence gives a note and not a failure.
    if (locale.rfind("pt_BR", 0) == 0)
        EXPECT_EQ(db->Str("SELECT to_char(1234567.5, 'FM999G999G990D00')"), "1.234.567,50");
    else
        std::cout << "[ note ] the server has no pt_BR locale; lc_numeric stays " << locale << "\n";
}

// ---------------------------------------------------------------------------------------------
// Payables: release of an early due date
// ---------------------------------------------------------------------------------------------

struct ReleaseCase {
    const char* name;
    // Passed in this order as $1 to $5, all as text; std::nullopt becomes NULL.
    Params args; // company, supplier, title number, user, due date
    const char* expected;
};

// Measured against the two rows the test inserts: NF123-1 released for FULANO and due on
// 2024-05-10, and NF123-2 released with no user and due on 2024-05-20. The "another" cases change
// a single argument of the first one, so each shows that this argument is really compared. A
// missing title or due date gives "0", not NULL.
const ReleaseCase kReleases[] = {
    {"released for the user", {"1", "10", "NF123-1", "FULANO", "2024-05-10 00:00:00"}, "1"},
    {"user trimmed, any case", {"1", "10", "NF123-1", " fulano ", "2024-05-10 00:00:00"}, "1"},
    {"time of day ignored", {"1", "10", "NF123-1", "FULANO", "2024-05-10 15:30:00"}, "1"},
    {"another user", {"1", "10", "NF123-1", "BELTRANO", "2024-05-10 00:00:00"}, "0"},
    {"another due date", {"1", "10", "NF123-1", "FULANO", "2024-05-11 00:00:00"}, "0"},
    {"another company", {"2", "10", "NF123-1", "FULANO", "2024-05-10 00:00:00"}, "0"},
    {"another supplier", {"1", "11", "NF123-1", "FULANO", "2024-05-10 00:00:00"}, "0"},
    {"another title", {"1", "10", "NF123-9", "FULANO", "2024-05-10 00:00:00"}, "0"},
    {"released for everybody", {"1", "10", "NF123-2", "BELTRANO", "2024-05-20 00:00:00"}, "1"},
    {"no title number", {"1", "10", std::nullopt, "FULANO", "2024-05-10 00:00:00"}, "0"},
    {"no due date", {"1", "10", "NF123-1", "FULANO", std::nullopt}, "0"},
};

// A tax id written with its marks from its normal form: a CNPJ whose base holds letters is a CNPJ,
// never a CPF; the normal form is the one the import compares tax ids by.
TEST_F(DbTest, TaxIdsFormattedAndNormalised) {
    // Inputs come both with and without marks and in both letter cases, so formatting an already
    // formatted id must not change it. Fourteen characters are grouped 2.3.3/4-2 and eleven digits
    // 3.3.3-2. The id with eleven digits and three letters would look like a CPF if the letters
    // were stripped before measuring. What fits neither form, such as "123" or eleven characters
    // with letters, comes back without marks added.
    const struct {
        const char* texto;
        const char* formatado;
        const char* normal;
    } casos[] = {
        {"75277525000178", "75.277.525/0001-78", "75277525000178"},
        {"75.277.525/0001-78", "75.277.525/0001-78", "75277525000178"},
        {"12ABC34501DE35", "12.ABC.345/01DE-35", "12ABC34501DE35"},
        {"12.abc.345/01de-35", "12.ABC.345/01DE-35", "12ABC34501DE35"},
        {"1ABC2345678901", "1A.BC2.345/6789-01", "1ABC2345678901"}, // eleven digits, still a CNPJ
        {"12345678909", "123.456.789-09", "12345678909"},
        {"123.456.789-09", "123.456.789-09", "12345678909"},
        {"ABC45678909", "ABC45678909", "ABC45678909"},
        {"123", "123", "123"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(db->Str("SELECT xelpa.formata_cnpj($1)", {c.texto}), c.formatado);
        EXPECT_EQ(db->Str("SELECT xelpa.normaliza_documento($1)", {c.texto}), c.normal);
    }
}

TEST_F(DbTest, DueDateReleaseOfAPayable) {
    db->Exec("BEGIN");
    // The second row has a NULL user, which releases the title for everybody: that is why BELTRANO
    // gets "1" for NF123-2 and "0" for NF123-1.
    db->Exec(
        "INSERT INTO xelpa_fin.liberacao_vencimento_pagar (codigo_empresa, codigo_fornecedor, numero_titulo,"
        " usuario_liberado, data_vencimento) VALUES (1, 10, 'NF123-1', 'FULANO', '2024-05-10'),"
        " (1, 10, 'NF123-2', NULL, '2024-05-20')");
    for (const ReleaseCase& c : kReleases) {
        SCOPED_TRACE(c.name);
        // The parameters carry no casts, so the server has to find the function from untyped
        // arguments. The call after the loop repeats one case with explicit types, where a date
        // takes the place of the timestamp text.
        EXPECT_EQ(db->Str("SELECT xelpa_fin_pkg_titulo_pagar.liberacaovencimentopagar($1, $2, $3, $4, $5) "
                          "AS liberacao FROM xelpa.dual",
                          c.args),
                  c.expected);
    }
    // Bound the way the dataset layer binds numbers, texts and dates.
    EXPECT_EQ(
        db->Str(
            "SELECT xelpa_fin_pkg_titulo_pagar.liberacaovencimentopagar($1::numeric, $2::numeric, $3, $4, "
            "$5::date) AS liberacao FROM xelpa.dual",
            {"1", "10", "NF123-1", "FULANO", "2024-05-10"}),
        "1");
    db->Exec("ROLLBACK");
}

// ---------------------------------------------------------------------------------------------
// Session-private rows
// ---------------------------------------------------------------------------------------------

TEST_F(DbTest, KeyListsAndHandOverRowsArePrivateToTheSession) {
    // Opened before the first rows are written, so both sessions are alive for the whole test and
    // the privacy seen is not the effect of a clean-up.
    PgSession other;
    db->Exec("DELETE FROM xelpa.clausula_in WHERE chave = 1");
    db->Exec("INSERT INTO xelpa.clausula_in (chave, numero) VALUES (1, $1)", {"10"});
    // Each row fills one value column, here the date. The text can only be read day first, as
    // there is no month 17.
    db->Exec("INSERT INTO xelpa.clausula_in (chave, data) VALUES (1, $1)", {"17/12/2024"});
    db->Exec(
        "INSERT INTO xelpa.xelpa_session (name, c_value, n_value) VALUES ('*BDE*PASSWORD', 'segredo', 1)");

    // The rows above are already committed, so an empty count comes from the view and not from
    // transaction isolation.
    EXPECT_EQ(other.Str("SELECT count(*) FROM xelpa.clausula_in"), "0");
    EXPECT_EQ(other.Str("SELECT count(*) FROM xelpa.xelpa_session"), "0");
    // The second session uses the same key on purpose. Its DELETE for key 1 must take its own row
    // 20 and leave the first session's two rows alone.
    other.Exec("INSERT INTO xelpa.clausula_in (chave, numero) VALUES (1, 20)");
    other.Exec("DELETE FROM xelpa.clausula_in WHERE chave = 1");
    other.Exec("DELETE FROM xelpa.xelpa_session WHERE name LIKE '*BDE*%'");

    // coalesce shows whichever of the two columns is filled. Ascending order puts NULL last, so
    // the row with the date follows the one with the number.
    EXPECT_EQ(
        db->Str("SELECT string_agg(coalesce(numero::text, to_char(data, 'DD/MM/YYYY')), ';' ORDER BY numero) "
                "FROM xelpa.clausula_in WHERE chave = 1"),
        "10;17/12/2024");
    EXPECT_EQ(db->Str("SELECT c_value FROM xelpa.xelpa_session WHERE name LIKE '*BDE*%'"), "segredo");
    db->Exec("DELETE FROM xelpa.xelpa_session WHERE name LIKE '*BDE*%'");
    EXPECT_EQ(db->Str("SELECT count(*) FROM xelpa.xelpa_session"), "0");
}

// Private rows are kept in ordinary tables marked with a session key, so they do not vanish when
// the connection ends. They are swept when another session logs in, and the test watches the
// tables before and after that moment.
TEST_F(DbTest, RowsOfEndedSessionsGoAtTheNextLogin) {
    std::string key;
    std::string pid;
    {
        // The block closes this connection at its end; the key and the process id are copied out
        // first because they cannot be asked for afterwards.
        PgSession gone;
        gone.Exec("INSERT INTO xelpa.clausula_in (chave, numero) VALUES (5, 1)");
        gone.Exec("INSERT INTO xelpa.xelpa_session (name, c_value, n_value) VALUES ('*BDE*X', 'y', 1)");
        key = gone.Str("SELECT xelpa.sessao_atual()");
        pid = gone.Str("SELECT pg_backend_pid()");
    }
    // The server process ends a little after the client disconnects, and until then the session
    // still counts as alive. The wait is bounded at 100 times 50 ms, about five seconds; if that
    // is not enough, the checks below fail instead of the test hanging.
    for (int i = 0; i < 100 && db->Str("SELECT count(*) FROM pg_stat_activity WHERE pid = $1", {pid}) != "0";
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Read from the table beneath the view, since the view would hide a row of another session.
    // The 1 shows that ending the session alone removes nothing.
    EXPECT_EQ(db->Str("SELECT count(*) FROM xelpa.clausula_in_dados WHERE sessao = $1", {key}), "1");

    // Writing the user name entry is what counts as a login here, and it sets off the sweep of
    // ended sessions.
    db->Exec("INSERT INTO xelpa.xelpa_session (name, c_value, n_value) VALUES ('*BDE*USER NAME', 'u', 1)");
    EXPECT_EQ(db->Str("SELECT count(*) FROM xelpa.clausula_in_dados WHERE sessao = $1", {key}), "0");
    EXPECT_EQ(db->Str("SELECT count(*) FROM xelpa.xelpa_session_dados WHERE sessao = $1", {key}), "0");
    // The sweep must spare the living session: the entry that set it off is still there.
    EXPECT_EQ(db->Str("SELECT count(*) FROM xelpa.xelpa_session"), "1");
    db->Exec("DELETE FROM xelpa.xelpa_session");
}

// A test that commits rows into the application's tables, on a database of its own.
class OwnDbTest : public DbTest {
protected:
    // The private database is put in place before the base set-up, so that it is there by the time
    // the fixture's session is made.
    void SetUp() override {
        XELPA_REQUIRE_DB();
        own.emplace();
        DbTest::SetUp();
    }
    // The reverse order of the set-up. PostgreSQL does not drop a database that still has
    // connections, so the session goes first.
    void TearDown() override {
        db.reset();
        own.reset();
    }
    // Optional so that its lifetime follows SetUp and TearDown: it is empty before the one and
    // after the other.
    std::optional<testsupport::OwnDatabase> own;
};

// Views over other sessions' rows (and the companies a user may not use), and the session's own
// row each shows. No condition of the reading session may see the hidden rows: a cheap function
// in its WHERE clause is still given only what the view shows.
struct SessionViewCase {
    const char* view;
    // An SQL expression pasted into the query. It has to give text, the argument type of the
    // spying function, hence the cast on codigo_empresa.
    const char* column;
    const char* seed; // committed by the session that owns the row
    // Must occur in what the seed writes; the test looks for it in the notices the reader
    // receives.
    const char* secret;
};

// The first three hide rows that belong to another session. The last hides a company the reading
// user has no permission for, so there the user decides and not the session.
const SessionViewCase kSessionViews[] = {
    {"xelpa.xelpa_session", "c_value",
     "INSERT INTO xelpa.xelpa_session (name, c_value, n_value) VALUES ('*BDE*SERVER NAME', "
     "'segredo-da-sessao', 1)",
     "segredo-da-sessao"},
    {"xelpa.clausula_in", "caracter",
     "INSERT INTO xelpa.clausula_in (chave, caracter) VALUES (3, 'chave-da-sessao')", "chave-da-sessao"},
    {"xelpa_fis.inconsistencia_contabilizacao", "descricao_erro",
     "INSERT INTO xelpa_fis.inconsistencia_contabilizacao (codigo_empresa, descricao_erro) "
     "VALUES (1, 'erro-da-sessao')",
     "erro-da-sessao"},
    {"xelpa.empresas_permitidas", "codigo_empresa::text",
     "INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social) VALUES (4242, 'Empresa Vedada')", "4242"},
};

// The planner may run cheap conditions first, so a reader's function could be handed rows before
// the view has filtered them. The count alone would not show this, as the hidden rows are dropped
// afterwards; the function therefore reports each value it is given through a notice.
TEST_F(OwnDbTest, SessionViewsFilterBeforeAnyConditionOfTheReader) {
    PgSession reader;
    std::vector<std::string> seen;
    // libpq takes a plain function pointer, so the lambda captures nothing and receives the list
    // through the void pointer.
    PQsetNoticeProcessor(
        reader.Handle(),
        [](void* list, const char* message) {
            static_cast<std::vector<std::string>*>(list)->emplace_back(message);
        },
        &seen);
    // The reader must be an ordinary user for the whole session: for a superuser
    // empresas_permitidas lists every company, and the last case would prove nothing.
    reader.Exec("SET SESSION AUTHORIZATION xelpa_user");
    // The reader's choices: no index to narrow the rows first, and a function cheaper than any filter.
    reader.Exec("SET enable_indexscan = off");
    reader.Exec("SET enable_bitmapscan = off");
    // It returns true for every row, so it filters nothing itself and the count stays that of the
    // view. The tiny COST invites the planner to run it before any other condition.
    reader.Exec("CREATE FUNCTION pg_temp.espia(v text) RETURNS boolean LANGUAGE plpgsql COST 0.0000001 "
                "AS $$BEGIN RAISE NOTICE 'espia: %', v; RETURN true; END$$");
    for (const SessionViewCase& c : kSessionViews) {
        SCOPED_TRACE(c.view);
        // Run outside a transaction and thus committed at once, so the reader could see the row if
        // the view let it through.
        db->Exec(c.seed);
        // Forget the notices of the previous view, so that a finding is reported under the right
        // one.
        seen.clear();
        EXPECT_EQ(reader.Str(std::string("SELECT count(*) FROM ") + c.view + " WHERE pg_temp.espia(" +
                             c.column + ")"),
                  "0");
        // A leaked row would show up as a notice holding, for instance, "espia:
        // segredo-da-sessao". Notices without the secret are no failure.
        for (const std::string& notice : seen)
            EXPECT_EQ(notice.find(c.secret), std::string::npos) << notice;
    }
}

// Problems recorded during a run stay pending outside the transaction, survive its rollback, and
// reach the table when grava_inconsistencia is called afterwards.
TEST_F(DbTest, AccountingInconsistenciesOutliveTheFailedRun) {
    // The accounting records its problems and fails; the failure rolls its transaction back.
    db->Exec("BEGIN");
    const std::string error = db->ErrorOf(
        "DO $$BEGIN"
        "  PERFORM xelpa_fis_pkg_inconsistencia_contabil.registra_inconsistencia(1, '2024-03-01 10:00',"
        "    'NE-55', 'NFE', '1234', 'Conta contábil não informada');"
        "  PERFORM xelpa_fis_pkg_inconsistencia_contabil.registra_inconsistencia(2, NULL, NULL, 'DUP', NULL,"
        "    'Histórico inexistente');"
        "  RAISE EXCEPTION 'CTB_ONLINE: contabilização com inconsistências';"
        "END$$");
    db->Exec("ROLLBACK");
    // Confirms that the block reached its own RAISE. Had one of the recording calls failed, the
    // error would be another one and the rest of the test would be misleading.
    EXPECT_NE(error.find("CTB_ONLINE"), std::string::npos);

    db->Exec("SELECT xelpa_fis_pkg_inconsistencia_contabil.grava_inconsistencia()");
    // concat_ws skips NULL, so the second problem, without date, key and document, appears as
    // "2|DUP|Histórico inexistente" and not with empty places.
    const std::string list =
        "SELECT string_agg(concat_ws('|', codigo_empresa, data, chave, especie, documento,"
        " descricao_erro), ';' ORDER BY codigo_empresa) FROM xelpa_fis.inconsistencia_contabilizacao";
    EXPECT_EQ(db->Str(list), "1|2024-03-01 10:00:00|NE-55|NFE|1234|Conta contábil não informada;"
                             "2|DUP|Histórico inexistente");

    PgSession other;
    EXPECT_EQ(other.Str("SELECT count(*) FROM xelpa_fis.inconsistencia_contabilizacao"), "0");
    // Deleting without a condition from another session must not reach these rows either; the
    // count that follows still gives 2.
    other.Exec("DELETE FROM xelpa_fis.inconsistencia_contabilizacao");
    EXPECT_EQ(db->Str("SELECT count(*) FROM xelpa_fis.inconsistencia_contabilizacao"), "2");

    // A second store adds nothing; clearing forgets both the stored and the pending problems.
    db->Exec("SELECT xelpa_fis_pkg_inconsistencia_contabil.grava_inconsistencia()");
    // The first store used up the pending problems, so the same two are not written again.
    EXPECT_EQ(db->Str("SELECT count(*) FROM xelpa_fis.inconsistencia_contabilizacao"), "2");
    // Leaves one problem pending beside the two stored ones. If clearing forgot only the stored
    // rows, the store after it would bring this one back and the final count would be 1.
    db->Exec("SELECT xelpa_fis_pkg_inconsistencia_contabil.registra_inconsistencia(3, NULL, NULL, NULL, "
             "NULL, 'x')");
    db->Exec("SELECT xelpa_fis_pkg_inconsistencia_contabil.zera_inconsistencia()");
    db->Exec("SELECT xelpa_fis_pkg_inconsistencia_contabil.grava_inconsistencia()");
    EXPECT_EQ(db->Str("SELECT count(*) FROM xelpa_fis.inconsistencia_contabilizacao"), "0");
}

// The server holds a few dozen pipes for all sessions together: every session that records
// problems must leave none behind, or after a while no session can record any.
TEST_F(DbTest, AccountingInconsistenciesLeaveNoPipeBehind) {
    const std::string stored = "SELECT count(*) FROM xelpa_fis.inconsistencia_contabilizacao";
    // A pipe is named after the session key, so each session can be asked for its own.
    const std::string pipeOf = "SELECT count(*) FROM dbms_pipe.db_pipes WHERE name = 'xelpa_ctb_' || $1";
    const int serverPipes = 30; // orafce's pool, for every session of the cluster together
    // Two passes more than the pool holds: if each session left its pipe behind, the pool would be
    // full after thirty and the next one could not record.
    for (int i = 0; i < serverPipes + 2; ++i) {
        SCOPED_TRACE(i);
        PgSession s;
        s.Exec(
            "SELECT xelpa_fis_pkg_inconsistencia_contabil.registra_inconsistencia(1, NULL, NULL, NULL, NULL, "
            "'Conta contábil não informada')");
        s.Exec("SELECT xelpa_fis_pkg_inconsistencia_contabil.grava_inconsistencia()");
        // An ASSERT, since once a session cannot store its problem the remaining passes would fail
        // for the same reason.
        ASSERT_EQ(s.Str(stored), "1");
        // Even passes stop after storing and odd ones clear as well, so both ways of finishing are
        // shown to release the pipe.
        if (i % 2)
            s.Exec("SELECT xelpa_fis_pkg_inconsistencia_contabil.zera_inconsistencia()");
        // Checked while the session is still connected: the pipe must go through the calls above
        // and not through the end of the session.
        EXPECT_EQ(s.Str(pipeOf, {s.Str("SELECT xelpa.sessao_atual()")}), "0");
    }

    // A session that ends before storing what it recorded: its pipe goes at the next login (in
    // any database of the cluster).
    std::string key;
    std::string pid;
    {
        PgSession gone;
        gone.Exec("SELECT xelpa_fis_pkg_inconsistencia_contabil.registra_inconsistencia(1, NULL, NULL, NULL, "
                  "NULL, 'x')");
        key = gone.Str("SELECT xelpa.sessao_atual()");
        pid = gone.Str("SELECT pg_backend_pid()");
    }
    for (int i = 0; i < 100 && db->Str("SELECT count(*) FROM pg_stat_activity WHERE pid = $1", {pid}) != "0";
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The same login entry that sweeps private rows of ended sessions also removes their pipes.
    db->Exec("INSERT INTO xelpa.xelpa_session (name, c_value, n_value) VALUES ('*BDE*USER NAME', 'u', 1)");
    EXPECT_EQ(db->Str(pipeOf, {key}), "0");
    db->Exec("DELETE FROM xelpa.xelpa_session");
}

// ---------------------------------------------------------------------------------------------
// Objects and privileges
// ---------------------------------------------------------------------------------------------

TEST_F(DbTest, EverySchemaExistsAndTheRoleMayUseIt) {
    const char* schemas[] = {"xelpa",     "xelpa_mat",  "xelpa_fin",  "xelpa_fis", "xelpa_ven", "xelpa_nfe",
                             "xelpa_ger", "xelpa_rh",   "xelpa_pcp",  "xelpa_pec", "xelpa_pdv", "xelpa_fro",
                             "xelpa_man", "xelpa_acad", "xelpa_coop", "xelpa_agr"};
    // Going through pg_namespace means a missing schema gives no row, and so a failed comparison
    // that names it, instead of a server error.
    for (const char* s : schemas)
        EXPECT_EQ(db->Value("SELECT has_schema_privilege('xelpa_user', nspname, 'USAGE') FROM pg_namespace "
                            "WHERE nspname = $1",
                            {s}),
                  "t")
            << s;
    // The opposite direction: a schema with the prefix that is not in the list above is caught as
    // well. string_agg over no rows is NULL, which Str shows as "<null>", so that is the passing
    // result.
    EXPECT_EQ(db->Str("SELECT string_agg(nspname, ',') FROM pg_namespace WHERE nspname LIKE 'xelpa%' "
                      "AND NOT has_schema_privilege('xelpa_user', oid, 'USAGE')"),
              "<null>");
}

struct PrivilegeCase {
    const char* sql;
    // Judged by whether the statement succeeds at all, so one marked true must also satisfy the
    // constraints of its table.
    bool allowed;
};

// The role works on ordinary tables, reads but does not change the configuration, the log and the
// rights, and has no access to the *_dados tables behind the session views. The first statement
// also needs the sequence, as it draws its key from it.
const PrivilegeCase kPrivileges[] = {
    {"INSERT INTO xelpa.teste_dataset (id, nome, valor, data, ativo, obs, foto)"
     " VALUES (nextval('xelpa.sq_teste_dataset'), 'a', 1.5, '01/02/2024', 1, 'o', '\\x00ff')",
     true},
    {"UPDATE xelpa.teste_dataset SET nome = 'b'", true},
    {"DELETE FROM xelpa.teste_dataset", true},
    {"SELECT * FROM xelpa.config_xelpa", true},
    {"UPDATE xelpa.config_xelpa SET gerar_item_entrada = 1", false},
    {"INSERT INTO xelpa.log_xelpa (usuario, data, form, action) VALUES (user, sysdate(), 'F', 'A')", false},
    {"SELECT count(*) FROM xelpa.log_xelpa", true},
    {"UPDATE xelpa.log_xelpa SET form = 'x'", false},
    {"DELETE FROM xelpa.log_xelpa", false},
    {"SELECT * FROM xelpa.clausula_in_dados", false},
    {"SELECT * FROM xelpa.xelpa_session_dados", false},
    {"SELECT * FROM xelpa_fis.inconsistencia_contabilizacao_dados", false},
    {"SELECT * FROM xelpa.permissao_programa", true},
    {"INSERT INTO xelpa.permissao_programa VALUES ('XELPA_USER', '*', 0, 0, 0)", false},
    {"INSERT INTO xelpa.usuario_empresa VALUES ('XELPA_USER', 1)", false},
    {"INSERT INTO xelpa_fin.liberacao_vencimento_pagar (codigo_empresa, codigo_fornecedor, numero_titulo,"
     " data_vencimento) VALUES (1, 1, '1', sysdate())",
     false},
    {"INSERT INTO xelpa_fis.empresa (codigo_empresa) VALUES (77)", true},
    {"INSERT INTO xelpa_ven.entidade (id_entidade) VALUES (77)", true},
    {"INSERT INTO xelpa_rh.funcionario (codigo_funcionario) VALUES (77)", true},
    {"INSERT INTO xelpa_mat.integracao_api (id_integracao_api) VALUES (77)", true},
    {"INSERT INTO xelpa_mat.integracao_recurso (id_integracao_recurso) VALUES (77)", true},
    {"SELECT * FROM xelpa.empresas_permitidas, xelpa.parameters, xelpa.dual", true},
};

TEST_F(DbTest, ApplicationRolePrivileges) {
    for (const PrivilegeCase& c : kPrivileges) {
        SCOPED_TRACE(c.sql);
        // SET LOCAL ends with the transaction, so the ROLLBACK both restores the login role and
        // removes what an allowed statement has written.
        db->Exec("BEGIN; SET LOCAL ROLE xelpa_user");
        // Run hands back the result whatever its status, which is needed here because a refusal is
        // an expected outcome.
        ResultPtr r = db->Run(c.sql);
        // Two statuses mean success: COMMAND_OK for statements that return no rows, TUPLES_OK for
        // a SELECT, even one that finds nothing.
        const bool ok =
            PQresultStatus(r.get()) == PGRES_COMMAND_OK || PQresultStatus(r.get()) == PGRES_TUPLES_OK;
        EXPECT_EQ(ok, c.allowed) << PQresultErrorMessage(r.get());
        db->Exec("ROLLBACK");
    }
}

TEST_F(DbTest, LaterObjectsGetTheSamePrivileges) {
    db->Exec("BEGIN");
    // No GRANT follows, so whatever the role may do with these objects was given to it as they
    // were created. Creating objects is transactional in PostgreSQL, and the ROLLBACK removes all
    // three.
    db->Exec("CREATE TABLE xelpa_nfe.tst_nova (id integer); CREATE SEQUENCE xelpa_nfe.sq_tst_nova;"
             "CREATE SCHEMA tst_novo_esquema");
    EXPECT_EQ(
        db->Str(
            "SELECT has_table_privilege('xelpa_user', 'xelpa_nfe.tst_nova', 'SELECT, INSERT, UPDATE, DELETE')"
            " AND has_sequence_privilege('xelpa_user', 'xelpa_nfe.sq_tst_nova', 'USAGE')"
            " AND has_schema_privilege('xelpa_user', 'tst_novo_esquema', 'USAGE')"),
        "t");
    db->Exec("ROLLBACK");
}

TEST_F(DbTest, OneRowTables) {
    // Count and both settings in one string: "1:1:1" is one row with each setting at 1.
    EXPECT_EQ(
        db->Str(
            "SELECT count(*) || ':' || min(ativa_nota_entrada_unificada) || ':' || min(ativa_log_auditoria)"
            " FROM xelpa.config_xelpa"),
        "1:1:1");
    EXPECT_EQ(db->Str("SELECT string_agg(dummy, ',') FROM xelpa.dual"), "X");
    db->Exec("UPDATE xelpa.dual SET dummy = dummy");
    db->Exec("BEGIN");
    // A second row is refused by a unique constraint, so readers can select from the table without
    // a condition. The transaction keeps a row from staying should the INSERT ever succeed.
    EXPECT_EQ(db->ErrorOf("INSERT INTO xelpa.config_xelpa (ativa_log_auditoria) VALUES (0)"),
              "duplicate key value violates unique constraint \"config_xelpa_uma_linha\"");
    db->Exec("ROLLBACK");
}

TEST_F(DbTest, OracleCatalogueNamesWithoutSchema) {
    db->Exec("BEGIN; SET LOCAL ROLE xelpa_user");
    EXPECT_EQ(db->Str("SELECT string_agg(dummy, ',') FROM dual"), "X");
    // Unquoted names are folded to lower case by the server, so this reaches the same table as the
    // line above.
    db->Exec("UPDATE DUAL SET DUMMY = DUMMY");
    // The names are compared as data here and are not folded: the view has to report them in
    // capitals, as Oracle does, although PostgreSQL keeps them in lower case.
    EXPECT_EQ(
        db->Str("SELECT count(*) FROM all_tab_columns WHERE owner = 'XELPA' AND table_name = 'TESTE_DATASET' "
                "AND column_name = 'FOTO'"),
        "1");
    EXPECT_EQ(db->Str("SELECT count(*) FROM all_users WHERE username = 'POSTGRES'"), "1");
    db->Exec("ROLLBACK");
}

TEST_F(DbTest, AllowedCompaniesFollowTheUser) {
    db->Exec("BEGIN");
    db->Exec("INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Um'), (2, 'Dois'), "
             "(3, 'Três')");
    // Company 2 is given to the application role, 3 to somebody else and 1 to nobody, so the list
    // "2" below shows that both kinds of others are left out.
    db->Exec("INSERT INTO xelpa.usuario_empresa VALUES ('XELPA_USER', 2), ('OUTRO', 3)");
    const std::string list = "SELECT string_agg(codigo_empresa::text, ',' ORDER BY codigo_empresa) "
                             "FROM xelpa.empresas_permitidas";
    EXPECT_EQ(db->Str(list), "1,2,3"); // a superuser sees every company

    db->Exec("SET LOCAL SESSION AUTHORIZATION xelpa_user");
    EXPECT_EQ(db->Str(list), "2");
    EXPECT_EQ(db->Str("SELECT xelpa.permissao_empresa(2) || ',' || xelpa.permissao_empresa(1)"), "1,0");
    db->Exec("ROLLBACK");
}

} // namespace

// The physical reception check: an invoice without a reception gets no divergence and loses its own
// pending ones; with a reception, each material whose weight differs beyond the tolerance gets one,
// and the divergences of other kinds stay.
TEST_F(DbTest, PhysicalReceptionDivergences) {
    // The invoices are tied to receptions by company, number and series. Invoice 9101 has
    // reception 9201; 9102 has none.
    db->Exec("BEGIN");
    db->Exec(R"(
INSERT INTO xelpa_ven.parametros (codigo_empresa, limite_quebra_peso) VALUES (1, 2);
INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, serie)
VALUES (9101, 1, 501, '1'), (9102, 1, 502, '1');
INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material, unidade_entrada,
       quantidade, quantidade_caixa)
VALUES (91011, 9101, 7001, 'KG', 100, 5), (91012, 9101, 7002, 'KG', 50, 2), (91013, 9101, 7002, 'KG', 50, 2),
       (91021, 9102, 7001, 'KG', 100, 5);
INSERT INTO xelpa_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada, serie)
VALUES (9201, 1, 501, '1');
INSERT INTO xelpa_ven.item_recepcao_material (id_recepcao_produto, codigo_material, quantidade, peso)
VALUES (9201, 7001, 5, 101), (9201, 7002, 4, 90);
INSERT INTO xelpa_mat.nota_entrada_divergencia (id_nota_entrada_divergencia, sequencial_nota_entrada, tipo, situacao,
       tipo_divergencia)
VALUES (-1, 9101, 'A', 'P', 'RF'), (-2, 9102, 'A', 'P', 'RF'), (-3, 9102, 'A', 'P', 'OC'), (-4, 9102, 'A', 'R', 'RF');
)");
    const std::string divergencias =
        "SELECT string_agg(concat_ws('/', tipo_divergencia, situacao, valor_a, valor_b), ' ' ORDER BY "
        "tipo_divergencia, situacao, valor_a) FROM xelpa_mat.nota_entrada_divergencia WHERE "
        "sequencial_nota_entrada = $1";
    // Material 7001 weighs 101 against 100, a difference within the limit of 2, and gives nothing.
    // Material 7002 is spread over two items, 50 + 50 = 100, against a received 90, and gives the
    // one divergence expected.
    db->Exec("SELECT xelpa_mat_pkg_nota_entrada.validar_nota(9101)");
    db->Exec("SELECT xelpa_mat_pkg_nota_entrada.validar_nota(9102)");
    // The values show that this is a new row: the seeded one for 9101 had none and would have
    // printed as "RF/P".
    EXPECT_EQ(db->Str(divergencias, {"9101"}), "RF/P/100.00/90.00");
    // Of the three rows of 9102 only the pending RF one is gone. The RF row in situation R and the
    // pending OC one stay.
    EXPECT_EQ(db->Str(divergencias, {"9102"}), "OC/P RF/R");
    db->Exec("ROLLBACK");
}

// The tax book the items give: one row per tax, kind, CFOP and rate with the items' sums; a taxed
// row carries base and tax (credited when the item credits it), an exempt or other row the items'
// total; substitution, rate differential and ISS only where the items hold them; rows of nothing
// are left out; manual rows stay and the earlier generated ones (Null origin too) go. The list form
// gives each invoice what it gives alone.
TEST_F(DbTest, TaxBookOfTheItems) {
    db->Exec("BEGIN");
    db->Exec(R"(
INSERT INTO xelpa_fis.situacao_tributaria (codigo_situacao_tributaria, codigo_tipo_tributacao) VALUES ('000', 1), ('040', 2);
INSERT INTO xelpa_fis.situacao_tributaria_ipi (codigo_situacao_ipi, codigo_tipo_tributacao) VALUES ('00', 1), ('49', 3);
INSERT INTO xelpa_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, codigo_tipo_tributacao)
VALUES ('50', 1), ('70', 3);
INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa) VALUES (9001, 1), (9002, 1);
INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_natureza_operacao,
       valor_total, codigo_situacao_tributaria, base_calculo_icms, icms, valor_icms_nfe, credita_icms,
       situacao_tributaria_ipi, base_calculo_ipi, ipi, valor_ipi_nfe, credita_ipi, situacao_tributaria_pis,
       situacao_tributaria_cofins, base_calculo_pis, base_calculo_cofins, aliquota_percentual_pis,
       aliquota_percentual_cofins, valor_pis_nfe, valor_cofins_nfe, credita_pis, credita_cofins, valor_icms_st,
       base_calculo_icms_st, aliquota_icms_st, credita_icms_st, valor_diferencial_aliquota, base_diferencial_aliquota,
       diferencial_aliquota, credita_diferencial_aliquota, base_calculo_iss, aliquota_iss, valor_iss)
VALUES
  (90011, 9001, 1101, 1000, '000', 1000, 18, 180, 1, '00', 1000, 10, 100, 1, '50', '50', 1000, 1000, 1.65, 7.6,
   16.5, 76, 1, 1, 50, 1200, 18, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (90012, 9001, 1101, 500, '000', 500, 18, 90, 0, '49', 0, 0, 0, 0, '70', '70', 0, 0, 0, 0, 0, 0, 0, 0,
   NULL, NULL, NULL, NULL, 30, 500, 6, 1, NULL, NULL, NULL),
  (90013, 9001, 2101, 200, '040', 0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, '70', '70', 0, 0, 0, 0, 0, 0, 0, 0,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 200, 5, 10),
  (90014, 9001, 1101, 0, NULL, 0, 0, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (90021, 9002, 2101, 300, '000', 300, 12, 36, 1, '49', 0, 0, 0, 0, '70', '70', 0, 0, 0, 0, 0, 0, 0, 0,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO xelpa_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada, codigo_tipo_imposto,
       codigo_tipo_tributacao, codigo_natureza_operacao, base_calculo, origem)
VALUES (-1, 9001, 1, 2, 1101, 10, 'M'), (-2, 9001, 1, 3, 1101, 99, 'A'), (-3, 9001, 2, 3, 1101, 98, NULL);
)");
    // concat_ws skips NULL columns, so the rows differ in length: the manual one prints as
    // "1/2/1101/10.00/M", and the rate differential appears only where a row has it.
    const std::string livro =
        "SELECT string_agg(concat_ws('/', codigo_tipo_imposto, codigo_tipo_tributacao, "
        "codigo_natureza_operacao, "
        "base_calculo, aliquota, imposto_creditado, imposto_calculado, diferencial_aliquota, origem), ' ' "
        "ORDER BY "
        "codigo_tipo_imposto, codigo_tipo_tributacao, codigo_natureza_operacao, origem) FROM "
        "xelpa_mat.tributacao_entrada WHERE sequencial_nota_entrada = $1";
    db->Exec("SELECT xelpa_mat_pkg_tributacao_entrada.gera_tributacao_item(9001)");
    // In the first row items 90011 and 90012 share CFOP and rate: base 1000 + 500 = 1500,
    // calculated 180 + 90 = 270, credited 180 because the second item gives no credit. Item 90013
    // has no IPI situation and still yields "2/3/2101" with its total of 200. The all-zero item
    // 90014 yields nothing, and the seeded bases 99 and 98 have been replaced.
    EXPECT_EQ(db->Str(livro, {"9001"}), "1/1/1101/1500.00/18.0000/180.00/270.00/A "
                                        "1/2/1101/10.00/M "
                                        "1/2/2101/200.00/0.0000/0.00/0.00/A "
                                        "1/4/1101/500.00/6.0000/30.00/30.00/6.0000/A "
                                        "1/5/1101/1200.00/18.0000/0.00/50.00/A "
                                        "2/1/1101/1000.00/10.0000/100.00/100.00/A "
                                        "2/3/1101/500.00/0.0000/0.00/0.00/A "
                                        "2/3/2101/200.00/0.0000/0.00/0.00/A "
                                        "3/1/1101/1000.00/1.6500/16.50/16.50/A "
                                        "3/3/1101/500.00/0.0000/0.00/0.00/A "
                                        "3/3/2101/200.00/0.0000/0.00/0.00/A "
                                        "4/1/1101/1000.00/7.6000/76.00/76.00/A "
                                        "4/3/1101/500.00/0.0000/0.00/0.00/A "
                                        "4/3/2101/200.00/0.0000/0.00/0.00/A "
                                        "11/1/2101/200.00/5.0000/10.00/10.00/A");
    // Kept for comparison with the list form, which runs over books that already exist and must
    // replace their rows, not add to them.
    const std::string um = db->Str(livro, {"9001"});
    db->Exec("SELECT xelpa_mat_pkg_tributacao_entrada.gera_tributacao_item(9002)");
    const std::string dois = db->Str(livro, {"9002"});
    EXPECT_EQ(dois, "1/1/2101/300.00/12.0000/36.00/36.00/A 2/3/2101/300.00/0.0000/0.00/0.00/A "
                    "3/3/2101/300.00/0.0000/0.00/0.00/A 4/3/2101/300.00/0.0000/0.00/0.00/A");
    db->Exec("SELECT xelpa_mat_pkg_tributacao_entrada.gera_tributacao_notas(ARRAY[9001, 9002])");
    EXPECT_EQ(db->Str(livro, {"9001"}), um);
    EXPECT_EQ(db->Str(livro, {"9002"}), dois);
    db->Exec("ROLLBACK");
}
