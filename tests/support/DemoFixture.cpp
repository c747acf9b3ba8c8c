/*
 * Loads the demo scripts into a clone of the template once per test program, then gives each test
 * its own copy of the result. Set-up points the template variable at the demo database just while
 * that copy is made, moves the shared connection to the copy and sets the session's company and
 * program. The helpers find, copy and position invoices through SQL and the list form's query. The
 * editor fixture also opens a list form for each test and takes the editor from a global pointer.
 */
#include "support/DemoFixture.h"

#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "platform/core/Decimal.h"
#include "platform/db/Field.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <libpq-fe.h>
#include <unistd.h>

namespace registro {
namespace {

QString connInfoOf(const QString& database) {
    QString admin = testsupport::AdminConnInfo();
    return admin.replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname=") + database);
}

// Sends all of `sql` in one PQexec, so a whole script can be passed. The server stops at the first
// error and that error is the result checked here; statements outside an explicit transaction
// block are then rolled back together.
void exec(const QString& connInfo, const QByteArray& sql) {
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(connInfo.toUtf8().constData()), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("demo database: ") + PQerrorMessage(conn.get()));
    PQsetNoticeProcessor(
        conn.get(), [](void*, const char*) {}, nullptr);
    std::unique_ptr<PGresult, decltype(&PQclear)> res(PQexec(conn.get(), sql.constData()), &PQclear);
    const auto st = PQresultStatus(res.get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string("demo database: ") + PQresultErrorMessage(res.get()));
}

// Dropped when the program ends.
struct DemoDatabase {
    QString name;
    // An empty name means no database was created, as when there is no test cluster.
    ~DemoDatabase() {
        if (name.isEmpty())
            return;
        try {
            exec(testsupport::AdminConnInfo(),
                 QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name).toUtf8());
        } catch (const std::exception&) {
            // A leftover database in the throw-away test cluster harms nothing.
        }
    }
};

} // namespace

const QStringList& TabelasDaGravacao() {
    static const QStringList tabelas = {
        QStringLiteral("xelpa_mat.nota_entrada"), QStringLiteral("xelpa_mat.item_entrada"),
        QStringLiteral("xelpa.log_xelpa"), QStringLiteral("xelpa_mat.integracao_saida")};
    return tabelas;
}

// The first call builds the database and later calls return its name. Without a test cluster the
// name stays empty and nothing is created.
QString DemoTemplate() {
    static DemoDatabase demo;
    if (!demo.name.isEmpty() || testsupport::AdminConnInfo().isEmpty())
        return demo.name;
    // The process id keeps test programs running side by side apart: process 4711 gets
    // t_registro_demo_4711.
    const QString name = QStringLiteral("t_registro_demo_%1").arg(getpid());
    const QString templ = qEnvironmentVariable("XELPA_TEST_TEMPLATE", QStringLiteral("xelpa_template"));
    const QString admin = testsupport::AdminConnInfo();
    // Process ids come round again, so a database left by an earlier run may already have this
    // name.
    exec(admin, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name).toUtf8());
    exec(admin, QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\"").arg(name, templ).toUtf8());
    // Set before the scripts run, so the database is dropped at program end even if one of them
    // fails.
    demo.name = name;
    // The demo user's login role, as ./run creates it (other test programs may race for it).
    exec(admin, "DO $$BEGIN CREATE ROLE xelpa_demo NOLOGIN; "
                "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END$$");
    const QDir dir(QStringLiteral(XELPA_SOURCE_DIR "/db/demo"));
    // Sorting by name fixes the load order: a script that needs rows of another must sort after
    // it, as 02_x.sql does after 01_y.sql.
    for (const QString& file : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + file.toStdString());
        // Each script gets a new connection, so its SET values and temporary tables do not reach
        // the next one.
        exec(connInfoOf(name), f.readAll());
    }
    return demo.name;
}

void DemoTest::SetUp() {
    DbTest::SetUp();
    // A skip in the base set-up returns only from that call, so it is checked again here.
    if (IsSkipped())
        return;
    // A copy of the demo database for this test: the copy is made from the template that the
    // environment names at that moment.
    const QByteArray previous = qgetenv("XELPA_TEST_TEMPLATE");
    // DemoTemplate() is evaluated before the variable changes, so its first call still clones the
    // template that was set before.
    qputenv("XELPA_TEST_TEMPLATE", DemoTemplate().toUtf8());
    // The variable is put back on both paths; otherwise databases created later would be copied
    // from the demo data.
    try {
        m_demo.emplace();
    } catch (...) {
        qputenv("XELPA_TEST_TEMPLATE", previous);
        throw;
    }
    qputenv("XELPA_TEST_TEMPLATE", previous);
    // The base set-up connected before the copy existed; asking for the connection again moves it
    // to the copy. Sessao() must follow, as its settings belong to the session.
    Db();
    Sessao();
}

void DemoTest::TearDown() {
    // A message or form a test expected and never met fails the test like an unexpected one.
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(modals.Verify().isEmpty()) << modals.Verify().join(QLatin1Char('\n')).toStdString();
    // Resets the session while the connection is still open; the copy is dropped only after that,
    // once the connection is closed.
    DbTest::TearDown();
    if (m_demo) {
        Db().Close();
        m_demo.reset();
    }
}

// The user is switched first, so the two settings after it are made under that user. An empty
// `usuario` keeps the current one.
void DemoTest::Sessao(double empresa, const QString& usuario) {
    if (!usuario.isEmpty())
        Sql(QStringLiteral("SET SESSION AUTHORIZATION %1").arg(usuario.toLower()));
    Sql(QStringLiteral("SELECT xelpa_pkg_xelpa.set_empresa(%1)").arg(empresa));
    Sql(QStringLiteral("SELECT xelpa_pkg_xelpa.set_programa('F_NOTA_ENTRADA_NOVO')"));
}

// Has no WHERE, so every row of the table changes. `valorSql` goes in as SQL, so a text value
// brings its own quotes, as in 'S'.
void DemoTest::Config(const QString& coluna, const QString& valorSql) {
    Sql(QStringLiteral("UPDATE xelpa.config_xelpa SET %1 = %2").arg(coluna, valorSql));
}

std::unique_ptr<xelpa::TF_Nota_Entrada_Novo> DemoTest::Abre(bool mostra) {
    auto form = std::make_unique<xelpa::TF_Nota_Entrada_Novo>();
    if (mostra)
        form->show();
    return form;
}

void DemoTest::Posiciona(xelpa::TF_Nota_Entrada_Novo& form, int sequencial) {
    db::Query& q = *form.Q_Nota_Entrada;
    // Closed first so that Open() runs the query again with the new parameters.
    q.Close();
    q.ParamByName(QStringLiteral("CHAVE")).SetAsFloat(sequencial);
    // All the situation flags are switched on, so the caller need not know which situation the
    // invoice is in.
    for (const char* flag : {"ABERTA", "DIVERGENTE", "ADVERTENCIA", "AG_ANALISE", "ANALISADO", "FECHADA",
                             "CANCELADA", "DENEGADA"})
        q.ParamByName(QLatin1String(flag)).SetAsString(QStringLiteral("S"));
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(0);
    q.Open();
    ASSERT_FALSE(q.IsEmpty()) << "invoice " << sequencial;
    ASSERT_EQ(q.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).AsInteger(), sequencial);
}

QList<int> DemoTest::Chaves(db::Query& q) {
    QList<int> out;
    // LoadedRowCount() counts only rows already fetched, so without this the list could end early.
    q.FetchAll();
    for (int row = 0; row < q.LoadedRowCount(); ++row)
        out.append(q.RowValue(row, q.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).Index()).toInt());
    return out;
}

// Takes the lowest key among the matches. With no match min() gives Null, Scalar() an empty string
// and the result is 0.
int DemoTest::NotaAbertaComItens() {
    return Scalar(QStringLiteral("SELECT min(n.sequencial_nota_entrada) FROM xelpa_mat.nota_entrada n "
                                 "WHERE n.situacao = 'A' AND EXISTS (SELECT 1 FROM xelpa_mat.item_entrada i "
                                 "WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada)"))
        .toInt();
}

// Copies the row through a temporary table, so columns not named here keep the values of `modelo`.
// `modelo` must exist: with an unknown key nothing is inserted, yet a new key is returned.
int DemoTest::NovaNota(int modelo, const QString& situacao, bool comItens) {
    const int chave = Scalar(QStringLiteral("SELECT nextval('xelpa_mat.sq_nota_entrada')")).toInt();
    Sql(QStringLiteral("CREATE TEMP TABLE copia_nota AS SELECT * FROM xelpa_mat.nota_entrada "
                       "WHERE sequencial_nota_entrada = %1")
            .arg(modelo));
    // The number follows the key, so copies differ from each other: key 37 gives invoice 500037.
    // The access key and the other columns set to NULL are not shared with the model.
    Sql(QStringLiteral("UPDATE copia_nota SET sequencial_nota_entrada = %1, situacao = '%2', "
                       "nota_entrada = 500000 + %1, chave_acesso_nfe = NULL, id_nota_fiscal = NULL, "
                       "data_baixa_divergencia = NULL")
            .arg(chave)
            .arg(situacao));
    Sql(QStringLiteral("INSERT INTO xelpa_mat.nota_entrada SELECT * FROM copia_nota"));
    // Temporary tables last as long as the session, so a second call in the same test would fail
    // on CREATE if this one stayed.
    Sql(QStringLiteral("DROP TABLE copia_nota"));
    if (comItens) {
        Sql(QStringLiteral("CREATE TEMP TABLE copia_item AS SELECT * FROM xelpa_mat.item_entrada "
                           "WHERE sequencial_nota_entrada = %1")
                .arg(modelo));
        // nextval() runs once per row, so each copied item gets a key of its own while all share
        // the new invoice.
        Sql(QStringLiteral(
                "UPDATE copia_item SET sequencial_item_entrada = nextval('xelpa_mat.sq_item_entrada'), "
                "sequencial_nota_entrada = %1")
                .arg(chave));
        Sql(QStringLiteral("INSERT INTO xelpa_mat.item_entrada SELECT * FROM copia_item"));
        Sql(QStringLiteral("DROP TABLE copia_item"));
    }
    return chave;
}

// The new key is the highest plus one: after 12 comes 13. `flags` completes the SET list, as in
// "col_a = 'S', col_b = 'N'", and must not be empty because a comma stands before it.
int DemoTest::NovaCategoria(int modelo, const QString& flags) {
    const int chave =
        Scalar(QStringLiteral(
                   "SELECT max(sequencial_categoria_entrada) + 1 FROM xelpa_mat.categoria_nota_entrada"))
            .toInt();
    Sql(QStringLiteral("CREATE TEMP TABLE copia_cat AS SELECT * FROM xelpa_mat.categoria_nota_entrada "
                       "WHERE sequencial_categoria_entrada = %1")
            .arg(modelo));
    Sql(QStringLiteral("UPDATE copia_cat SET sequencial_categoria_entrada = %1, %2").arg(chave).arg(flags));
    Sql(QStringLiteral("INSERT INTO xelpa_mat.categoria_nota_entrada SELECT * FROM copia_cat"));
    Sql(QStringLiteral("DROP TABLE copia_cat"));
    return chave;
}

// Only fills fields; posting the record is left to the caller. Service value and total are both
// 980.10, so the two agree.
void PreencheNotaDeServicos(db::DataSet& cabecalho, int numero) {
    const auto campo = [&cabecalho](const char* nome) -> db::Field& {
        return cabecalho.FieldByName(QLatin1String(nome));
    };
    campo("NOTA_ENTRADA").SetAsInteger(numero);
    campo("SERIE").SetAsString(QStringLiteral("1"));
    campo("ESPECIE").SetAsString(QStringLiteral("NFS"));
    campo("DATA_EMISSAO").SetAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    campo("ID_MODELO_DOCUMENTO_EFD").SetAsInteger(1);
    campo("CODIGO_MODELO_DOCUMENTO").SetAsString(QStringLiteral("01"));
    campo("VALOR_SERVICO").SetAsBCD(core::Decimal::FromString("980.10"));
    campo("VALOR_TOTAL").SetAsBCD(core::Decimal::FromString("980.10"));
}

void EditorDemoTest::SetUp() {
    DemoTest::SetUp();
    // A fatal failure or skip in the base set-up does not stop this method by itself, and no form
    // should open without a database.
    if (HasFatalFailure() || IsSkipped())
        return;
    Reabre();
}

void EditorDemoTest::Reabre() {
    // Assigning alone would build the new form while the old one still exists; the reset destroys
    // the old one first.
    lista.reset();
    lista = Abre(false);
    // Read again after each opening, since a pointer kept from an earlier list form may be stale.
    // The fixture does not delete the editor.
    editor = static_cast<xelpa::TF_Nota_Entrada_Detalhe_Novo*>(xelpa::F_Nota_Entrada_Detalhe_Novo);
    ASSERT_TRUE(editor);
}

void EditorDemoTest::TearDown() {
    // The form goes before the base tear-down closes the connection its queries use and drops the
    // database.
    lista.reset();
    DemoTest::TearDown();
}

void EditorDemoTest::Altera(int nota, const ui::ScriptedModals::Driver& driver) {
    Posiciona(*lista, nota);
    // The driver must be registered before the call that brings up the editor. If the editor never
    // appears, the Verify() check in DemoTest::TearDown() fails the test.
    modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), driver);
    editor->AlteraRegistro(*lista->Q_Nota_Entrada);
}

} // namespace registro
