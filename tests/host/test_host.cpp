// Runs the real xelpa-host on a stand-in module that records its calls, against the test database.
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

using ConnMap = std::map<QString, QString>;

// Lets libpq split a connection string into its options, so two strings can be compared whatever
// their order and quoting. Text that libpq rejects comes back under the single key "unparsable",
// which makes a comparison fail and show the text.
ConnMap parseConnInfo(const QString& conninfo) {
    char* err = nullptr;
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> opts(
        PQconninfoParse(conninfo.toUtf8().constData(), &err), &PQconninfoFree);
    // libpq allocates the message when parsing fails, and the caller has to free it. After a
    // success the pointer is still null, which may be freed too.
    PQfreemem(err);
    ConnMap result;
    if (!opts)
        return {{QStringLiteral("unparsable"), conninfo}};
    // The array ends at an entry with a null keyword. It lists every option libpq knows, so those
    // without a value are left out of the map.
    for (const PQconninfoOption* o = opts.get(); o->keyword; ++o) {
        if (o->val)
            result[QString::fromUtf8(o->keyword)] = QString::fromUtf8(o->val);
    }
    return result;
}

// Quotes a value for a connection string: a'b becomes 'a\'b'. The suite also uses it for the
// role's password in SQL, where a backslash does not escape in the same way; that works because
// the generated password has neither quotes nor backslashes.
QString quoted(const QString& v) {
    QString q = v;
    // Backslashes go first. The other way round, the backslash put before a quote would itself be
    // doubled and the quote would end the value.
    q.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// A login role that needs a password (only the superuser connects without one), made for the
// suite and dropped after it.
struct LoginRole {
    QString name;
    QString password;
};

// One object for the whole suite: SetUpTestSuite fills it, the tests log in with it and
// TearDownTestSuite drops the role by its name.
LoginRole& loginRole() {
    static LoginRole role;
    return role;
}

// What one run of the host left behind. The exit code means something only when normalExit is
// true.
struct HostRun {
    int exitCode = -1;
    bool normalExit = false;
    QString out;
    QString err;
    QStringList log; // the stand-in module's calls
};

// The role and companies are shared by the suite, while each test gets a folder of its own for
// settings, pictures and the call log. A test writes its settings, calls run() and compares the
// returned HostRun.
class HostTest : public ::testing::Test {
public:
    // The role may work with companies 1 and 7; company 2 exists too. The companies are the same
    // whichever test seeds them first.
    static void SetUpTestSuite() {
        // Without an administrator's connection nothing is created and the role stays empty; the
        // teardown leaves on the same condition.
        if (testsupport::AdminConnInfo().isEmpty())
            return;
        // A reference, so that the assignment below fills the shared role and not a copy.
        LoginRole& r = loginRole();
        // The process id keeps the roles of test runs going on at the same time apart. The
        // password holds blanks and a '#', so it also shows that such characters survive the way
        // through the settings file.
        r = {QStringLiteral("host_login_%1").arg(QCoreApplication::applicationPid()),
             QStringLiteral("Pw %1 #x").arg(QUuid::createUuid().toString(QUuid::Id128))};
        // A run that ended early may have left a role of this name, so it is dropped before it is
        // created.
        testsupport::ExecSql(
            QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 LOGIN PASSWORD %2 IN ROLE xelpa_user")
                .arg(r.name, quoted(r.password)));
        // Only missing companies are added, so rows that are already there stay as they are. The
        // role gets 1 and 7 but not 2, and 99 is not created; the refused runs for companies 2 and
        // 99 depend on this.
        testsupport::ExecSql(
            QStringLiteral(
                "INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social) SELECT c, 'Empresa ' || c "
                "FROM (VALUES (1), (2), (7)) v(c) WHERE NOT EXISTS "
                "(SELECT 1 FROM xelpa_fis.empresa e WHERE e.codigo_empresa = v.c);"
                "INSERT INTO xelpa.usuario_empresa (usuario, codigo_empresa) VALUES (upper('%1'), 1), "
                "(upper('%1'), 7) ON CONFLICT DO NOTHING")
                .arg(r.name));
    }

    static void TearDownTestSuite() {
        const QString admin = testsupport::AdminConnInfo();
        if (admin.isEmpty())
            return;
        // The rows in usuario_empresa hold the role's name as plain text in upper case, so
        // dropping the role would not take them along.
        testsupport::ExecSql(QStringLiteral("DELETE FROM xelpa.usuario_empresa WHERE usuario = upper('%1')")
                                 .arg(loginRole().name));
        // The role is dropped over a plain connection and the result is discarded, so a drop that
        // fails does not change the outcome of the suite.
        std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(admin.toUtf8().constData()), &PQfinish);
        const QByteArray sql = QStringLiteral("DROP ROLE IF EXISTS %1").arg(loginRole().name).toUtf8();
        PQclear(PQexec(conn.get(), sql.constData()));
    }

    // A fatal failure here keeps the test body from running, so no test writes to an invalid
    // folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The test database's connection string without its user, for logins as another role.
    static QString connInfoWithoutUser() {
        // The test connection string has to name host, port and dbname: at() throws when one is
        // absent.
        const ConnMap c = parseConnInfo(testsupport::TestConnInfo());
        return QStringLiteral("host=%1 port=%2 dbname=%3")
            .arg(quoted(c.at(QStringLiteral("host"))), c.at(QStringLiteral("port")),
                 quoted(c.at(QStringLiteral("dbname"))));
    }

    // Writes a settings file; `values` maps keys such as database/user to values.
    QString writeSettings(const QString& name, const std::map<QString, QString>& values,
                          QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
        // The name may contain folders, as in config/xelpa/host.ini. In a key the part before the
        // slash becomes the INI section, so database/user is user under [database].
        const QString file = path(name);
        {
            // QSettings writes the file at the latest when it is destroyed. The inner block ends
            // its life before the permissions are set, as they need a file that exists and would
            // otherwise precede the last write.
            QSettings s(file, QSettings::IniFormat);
            for (const auto& [key, value] : values)
                s.setValue(key, value);
        }
        QFile::setPermissions(file, permissions);
        return file;
    }

    HostRun run(const QStringList& args, const std::map<QString, QString>& extraEnv = {}) {
        const QString logFile = path(QStringLiteral("calls.log"));
        QFile::remove(logFile);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // libpq fills options missing from a connection string from these variables. Without them,
        // only the settings or --db decide where the host connects and as whom.
        for (const char* name :
             {"PGPASSWORD", "PGUSER", "PGHOST", "PGPORT", "PGDATABASE", "PGSERVICE", "PGSERVICEFILE"})
            env.remove(QLatin1String(name));
        // Names a file that does not exist, so no password can come from the password file of
        // whoever runs the tests.
        env.insert(QStringLiteral("PGPASSFILE"), path(QStringLiteral("no-pgpass")));
        // Moves the default settings into the test's folder: a test that wants them writes
        // config/xelpa/host.ini, and the developer's own are not read.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        // Windows are drawn in memory, so the tests need no display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XELPA_FAKE_MODULE_LOG"), logFile);
        // Applied last, so a test can also replace one of the values set above.
        for (const auto& [name, value] : extraEnv)
            env.insert(name, value);

        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(XELPA_HOST_BIN), args);
        HostRun r;
        // Ten seconds to start and sixty to finish. After a kill the second wait lets the process
        // end before its results are read, and the failure is not fatal, so the caller still gets
        // what was written up to then.
        if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "xelpa-host did not finish: " << args.join(' ').toStdString();
        }
        r.exitCode = p.exitCode();
        r.normalExit = p.exitStatus() == QProcess::NormalExit;
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        QFile log(logFile);
        // No log file means that the module recorded nothing, and the list stays empty. Skipping
        // empty parts drops the one after the final line break.
        if (log.open(QIODevice::ReadOnly | QIODevice::Text))
            r.log = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return r;
    }

    // No output of a run and no session row may show a password.
    static void expectNoSecret(const HostRun& r, const QString& secret) {
        EXPECT_FALSE(r.out.contains(secret)) << r.out.toStdString();
        EXPECT_FALSE(r.err.contains(secret)) << r.err.toStdString();
        EXPECT_FALSE(r.log.join(QLatin1Char('\n')).contains(secret)) << r.log.join('\n').toStdString();
    }

    // Deleted with the fixture, together with the settings files that contain the role's password.
    QTemporaryDir m_dir;
};

std::string text(const QStringList& lines) {
    return lines.join(QLatin1Char('\n')).toStdString();
}

// The server-name row carries the connection string the host used, minus any password.
void expectServerName(const QString& line, const QString& conninfo) {
    const QString prefix = QStringLiteral("session *BDE*SERVER NAME=");
    // A fatal failure here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(line.startsWith(prefix)) << line.toStdString();
    const ConnMap written = parseConnInfo(line.mid(prefix.size()));
    ConnMap expected = parseConnInfo(conninfo);
    // The password is removed from the expected side only, so a row that still contains one does
    // not match.
    expected.erase(QStringLiteral("password"));
    EXPECT_EQ(written, expected) << line.toStdString();
}

TEST_F(HostTest, ScreenshotRunHandsTheSessionToTheModuleAndUnloadsIt) {
    XELPA_REQUIRE_DB();
    const LoginRole& role = loginRole();
    const QString conninfo = connInfoWithoutUser();
    // Company 7 and language 3 differ from what runs without these keys or with another company
    // show, so the values found in the log must come from this file.
    const QString settings = writeSettings(QStringLiteral("host.ini"),
                                           {{QStringLiteral("database/conninfo"), conninfo},
                                            {QStringLiteral("database/user"), role.name},
                                            {QStringLiteral("database/password"), role.password},
                                            {QStringLiteral("session/company"), QStringLiteral("7")},
                                            {QStringLiteral("session/language"), QStringLiteral("3")}});
    const QString shot = path(QStringLiteral("shot.png"));

    const HostRun r = run({QStringLiteral("--settings"), settings, QStringLiteral("--module"),
                           QStringLiteral(FAKE_MODULE), QStringLiteral("--screenshot"), shot});

    ASSERT_TRUE(r.normalExit);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // DBSync, the connection, four session rows, the opened window, its end and LibExit make nine.
    // The check is fatal because the lines below index into the list.
    ASSERT_EQ(r.log.size(), 9) << text(r.log);
    EXPECT_EQ(r.log[0], QStringLiteral("DBSync ignored1=null handle=set ignored3=null"));
    // The module's connection is the host's: its login, UTF8, national formats and company, and
    // the password kept in memory for the module's own connections.
    EXPECT_EQ(r.log[1],
              QStringLiteral("connection user=%1 encoding=UTF8 password=set datestyle=ISO, DMY empresa=7")
                  .arg(role.name));
    expectServerName(r.log[2], conninfo);
    EXPECT_EQ(r.log.mid(3),
              (QStringList{QStringLiteral("session *BDE*USER NAME=") + role.name,
                           QStringLiteral("session *BDE*DEFAULT COMPANY=7"),
                           QStringLiteral("session *BDE*LANGUAGE=3"),
                           QStringLiteral("Ex_F_Nota_Entrada_Novo ignored=null modal=0"),
                           QStringLiteral("F_Nota_Entrada_Novo destroyed"), QStringLiteral("LibExit")}));
    expectNoSecret(r, role.password);

    // The picture is the module's window, not the host's.
    const QImage image(shot);
    ASSERT_FALSE(image.isNull()) << r.err.toStdString();
    EXPECT_EQ(image.size(), QSize(432, 234));
}

TEST_F(HostTest, RealModuleScreenshotRunEndsEvenWhenTheModuleShowsADialog) {
    XELPA_REQUIRE_DB();
    const LoginRole& role = loginRole();
    const QString settings = writeSettings(QStringLiteral("real.ini"),
                                           {{QStringLiteral("database/conninfo"), connInfoWithoutUser()},
                                            {QStringLiteral("database/user"), role.name},
                                            {QStringLiteral("database/password"), role.password}});
    const QString shot = path(QStringLiteral("real.png"));
    const HostRun r = run({QStringLiteral("--settings"), settings, QStringLiteral("--module"),
                           QStringLiteral(REAL_MODULE), QStringLiteral("--screenshot"), shot});
    // A dialog left waiting for an answer would hold the host until run() kills it, and a killed
    // process is no normal exit.
    ASSERT_TRUE(r.normalExit);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(QImage(shot).isNull()) << r.err.toStdString();
    // The host and the module carry the same decimal type: its conversions are registered once,
    // with nothing said about it.
    EXPECT_FALSE(r.err.contains(QLatin1String("already registered"))) << r.err.toStdString();
}

// Here the connection comes from --db, and the default settings file adds only the company. The
// export must run once the session is ready and before the module is unloaded.
TEST_F(HostTest, PrintRunCallsTheExportBetweenDBSyncAndLibExit) {
    XELPA_REQUIRE_DB();
    const QString conninfo = testsupport::TestConnInfo();
    // A stored password belongs to the settings' own server: with --db the file gives the
    // session keys only.
    writeSettings(QStringLiteral("config/xelpa/host.ini"),
                  {{QStringLiteral("database/password"), QStringLiteral("not-sent")},
                   {QStringLiteral("session/company"), QStringLiteral("2")}});

    const HostRun r =
        run({QStringLiteral("--db"), conninfo, QStringLiteral("--module"), QStringLiteral(FAKE_MODULE),
             QStringLiteral("--print"), QStringLiteral("ex_imprime_nota_entrada_vastrel"),
             QStringLiteral("4711"), QStringLiteral("--out"), path(QStringLiteral("nota.txt"))});

    ASSERT_TRUE(r.normalExit);
    // The stand-in prints nothing on the printer it is given: the run says so and fails.
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    // The message has to name the note, here the number given after the export's name.
    EXPECT_TRUE(r.err.contains(QStringLiteral("não imprimiu a nota 4711"))) << r.err.toStdString();
    // As in a screenshot run up to the session rows, then the export and LibExit: eight lines,
    // with no window among them.
    ASSERT_EQ(r.log.size(), 8) << text(r.log);
    EXPECT_EQ(r.log[0], QStringLiteral("DBSync ignored1=null handle=set ignored3=null"));
    // password=none shows that the stored password was not taken over, while empresa=2 shows that
    // the same file was read for the session.
    EXPECT_EQ(
        r.log[1],
        QStringLiteral("connection user=postgres encoding=UTF8 password=none datestyle=ISO, DMY empresa=2"));
    expectServerName(r.log[2], conninfo);
    EXPECT_EQ(r.log.mid(3),
              (QStringList{
                  QStringLiteral("session *BDE*USER NAME=postgres"),
                  QStringLiteral("session *BDE*DEFAULT COMPANY=2"), QStringLiteral("session *BDE*LANGUAGE=1"),
                  QStringLiteral("ex_imprime_nota_entrada_vastrel owner=set printer=set sequencial=4711"),
                  QStringLiteral("LibExit")}));
    expectNoSecret(r, QStringLiteral("not-sent"));
}

// A module that lost its session gets it back from the host on the same handle, logged in as the
// same user with a password (which the host no longer holds in its settings) and with the session
// rows written again for the new server session.
TEST_F(HostTest, LostSessionIsGivenBackPreparedAsAtLogin) {
    XELPA_REQUIRE_DB();
    const LoginRole& role = loginRole();
    const QString conninfo = connInfoWithoutUser();
    const QString settings =
        writeSettings(QStringLiteral("host.ini"), {{QStringLiteral("database/conninfo"), conninfo},
                                                   {QStringLiteral("database/user"), role.name},
                                                   {QStringLiteral("database/password"), role.password},
                                                   {QStringLiteral("session/company"), QStringLiteral("7")}});

    const HostRun r =
        run({QStringLiteral("--settings"), settings, QStringLiteral("--module"), QStringLiteral(FAKE_MODULE),
             QStringLiteral("--print"), QStringLiteral("ex_imprime_nota_entrada_vastrel"),
             QStringLiteral("4711"), QStringLiteral("--out"), path(QStringLiteral("nota.txt"))},
            {{QStringLiteral("XELPA_FAKE_MODULE_RECONNECT"), QStringLiteral("1")}});

    ASSERT_TRUE(r.normalExit);
    // The lines before the export describe the first login, which other tests cover; what counts
    // here comes after it.
    const qsizetype exported = r.log.indexOf(
        QStringLiteral("ex_imprime_nota_entrada_vastrel owner=set printer=set sequencial=4711"));
    ASSERT_GE(exported, 0) << text(r.log);
    const QStringList after = r.log.mid(exported + 1);
    // Three lines on the lost and regained session, four session rows and LibExit.
    ASSERT_EQ(after.size(), 8) << text(r.log);
    // The handle must be the same one, because the module stored it at DBSync and goes on using
    // it. The company belongs to the server session that ended, so 7 can only be there if the host
    // set it again.
    EXPECT_EQ(after.mid(0, 3),
              (QStringList{QStringLiteral("session lost=1"), QStringLiteral("reconnected handle=same"),
                           QStringLiteral("empresa=7")}));
    expectServerName(after[3], conninfo);
    EXPECT_EQ(after.mid(4),
              (QStringList{QStringLiteral("session *BDE*USER NAME=") + role.name,
                           QStringLiteral("session *BDE*DEFAULT COMPANY=7"),
                           QStringLiteral("session *BDE*LANGUAGE=1"), QStringLiteral("LibExit")}));
    expectNoSecret(r, role.password);
}

// Runs that must stop with a non-zero code and a message naming what is wrong.
TEST_F(HostTest, RefusedRunsExitNonZeroWithAMessage) {
    XELPA_REQUIRE_DB();
    const LoginRole& role = loginRole();
    // Different in each run, so finding it in some output cannot be a coincidence.
    const QString wrongPassword = QStringLiteral("Wrong-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString module = QStringLiteral(FAKE_MODULE);
    const QString db = testsupport::TestConnInfo();
    const QString shot = path(QStringLiteral("shot.png"));
    // Writes a settings file for the suite's role and returns its path. An empty password or
    // company leaves the key out of the file altogether, which is not the same as storing an empty
    // value.
    const auto asRole = [&](HostTest& t, const QString& file, const QString& password,
                            QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner,
                            const QString& company = {}) {
        std::map<QString, QString> values{{QStringLiteral("database/conninfo"), connInfoWithoutUser()},
                                          {QStringLiteral("database/user"), role.name}};
        if (!password.isEmpty())
            values[QStringLiteral("database/password")] = password;
        if (!company.isEmpty())
            values[QStringLiteral("session/company")] = company;
        return t.writeSettings(file, values, permissions);
    };
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // The test cluster's socket folder is its own: nothing listens there on another port.
    const ConnMap cluster = parseConnInfo(db);
    const QString socketDir = cluster.at(QStringLiteral("host"));
    // The port after the cluster's own, in the same folder, stands for a server that is not
    // running.
    const QString unusedPort = QString::number(cluster.at(QStringLiteral("port")).toInt() + 1);
    const QString stoppedServer =
        QStringLiteral("host=%1 port=%2 dbname=x user=postgres").arg(quoted(socketDir), unusedPort);

    // One refused run. The arguments come from a function, called just before the run, so each
    // case prepares its files only when its turn comes.
    struct Case {
        const char* name;
        std::function<QStringList(HostTest&)> args;
        QString message;     // expected in stderr
        QStringList log;     // the module's calls
        QString secret = {}; // never shown
    };
    // The module was loaded and let go again, but DBSync was not called: the run failed before
    // there was a connection to hand over. Cases with an empty list end without a recorded call.
    const QStringList unloadedOnly{QStringLiteral("LibExit")};
    const Case cases[] = {
        {"missing module",
         [&](HostTest& t) {
             return QStringList{"--db", db, "--module", t.path("absent.so"), "--screenshot", shot};
         },
         QStringLiteral("absent.so"),
         {}},
        {"module without LibExit",
         [&](HostTest&) {
             return QStringList{"--db",         db,  "--module", QStringLiteral(FAKE_MODULE_NO_LIBEXIT),
                                "--screenshot", shot};
         },
         QStringLiteral("LibExit"),
         {}},
        {"print export the module lacks",
         [&](HostTest& t) {
             // The name has the form of a print export, so it is only found missing once the
             // module is loaded; LibExit therefore still appears in the log.
             return QStringList{"--db", db,        "--module",
                                module, "--print", "ex_imprime_nota_entrada_quenby",
                                "1",    "--out",   t.path("o.txt")};
         },
         QStringLiteral("ex_imprime_nota_entrada_quenby"), unloadedOnly},
        {"name that is no print export",
         [&](HostTest& t) {
             // A function that exists in the C library, so looking the name up could succeed. It
             // has to be refused for its form, and before the module records anything.
             return QStringList{"--db",   db,  "--module", module,         "--print",
                                "malloc", "1", "--out",    t.path("o.txt")};
         },
         QStringLiteral("malloc"),
         {}},
        {"print without an output file",
         [&](HostTest&) {
             return QStringList{"--db", db, "--module", module, "--print", "ex_imprime_nota_entrada_vastrel",
                                "1"};
         },
         QStringLiteral("--out"),
         {}},
        {"wrong password",
         [&](HostTest& t) {
             // The message names the user, while the password that was tried must not show up in
             // any output.
             return QStringList{"--settings",   asRole(t, "wrong.ini", wrongPassword),
                                "--module",     module,
                                "--screenshot", shot};
         },
         QStringLiteral("Usuário \"%1\" desconhecido ou senha incorreta.").arg(role.name), unloadedOnly,
         wrongPassword},
        {"stopped server",
         [&](HostTest&) {
             return QStringList{"--db", stoppedServer, "--module", module, "--screenshot", shot};
         },
         QStringLiteral("O servidor de banco de dados não responde em %1, porta %2: verifique se ele está em "
                        "execução.")
             .arg(socketDir, unusedPort),
         unloadedOnly},
        {"unknown database",
         [&](HostTest&) {
             // In a connection string the last of two equal keywords counts, so the appended
             // dbname replaces the one of the test database.
             return QStringList{
                 "--db", db + QStringLiteral(" dbname=t_missing"), "--module", module, "--screenshot", shot};
         },
         QStringLiteral("O banco de dados \"t_missing\" não existe no servidor."), unloadedOnly},
        {"password needed but none known in a run without dialogs",
         [&](HostTest& t) {
             // No password in the file and none from the environment run() sets up. A run for a
             // screenshot has nobody to ask, so it must end with a message that names the user.
             return QStringList{"--settings", asRole(t, "nopass.ini", {}), "--module", module, "--screenshot",
                                shot};
         },
         role.name, unloadedOnly},
        {"password on the command line",
         [&](HostTest&) {
             // The option itself is refused, before the module records a call, and the message
             // must not repeat the string it was given.
             return QStringList{"--db", db + " password=" + wrongPassword, "--module", module, "--screenshot",
                                shot};
         },
         QStringLiteral("--db"),
         {},
         wrongPassword},
        {"settings file with a password that others can read",
         [&](HostTest& t) {
             // The password in this file is the right one: the read permission for others is the
             // only reason to refuse it.
             return QStringList{
                 "--settings",
                 asRole(t, "open.ini", role.password,
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther),
                 "--module",
                 module,
                 "--screenshot",
                 shot};
         },
         QStringLiteral("open.ini"),
         {},
         role.password},
        {"settings file without a password that others can write",
         [&](HostTest& t) {
             // There is no password to protect here, yet write access is enough to refuse the
             // file: whoever can change it decides which server the host connects to.
             return QStringList{
                 "--settings",
                 asRole(t, "shared.ini", {}, ownerOnly | QFile::WriteGroup | QFile::WriteOther),
                 "--module",
                 module,
                 "--screenshot",
                 shot};
         },
         QStringLiteral("shared.ini pode ser alterado por outros usuários"),
         {}},
        {"settings file in a folder that others can write",
         [&](HostTest& t) {
             const QString folder = t.path(QStringLiteral("shared"));
             QDir().mkpath(folder);
             // The group may write to the folder while the file inside stays with its owner alone.
             // Write access to a folder is enough to put another file in the place of this one, so
             // the folder has to be checked as well.
             QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::WriteGroup | QFile::ExeGroup);
             const QString file = asRole(t, "inner.ini", role.password, ownerOnly);
             const QString moved = folder + QStringLiteral("/inner.ini");
             // QFile::rename does not overwrite, so a file already there has to go first.
             QFile::remove(moved);
             QFile::rename(file, moved);
             return QStringList{"--settings", moved, "--module", module, "--screenshot", shot};
         },
         QStringLiteral("shared do arquivo de configuração pode ser alterada por outros usuários"),
         {},
         role.password},
        {"company the user may not work with",
         [&](HostTest& t) {
             // Company 2 exists but is not assigned to the role, so the refusal is about
             // permission; the next case has a company that is not registered at all and gets
             // another message.
             return QStringList{"--settings",   asRole(t, "company2.ini", role.password, ownerOnly, "2"),
                                "--module",     module,
                                "--screenshot", shot};
         },
         QStringLiteral("não tem permissão para trabalhar na empresa 2"), unloadedOnly},
        {"company that does not exist",
         [&](HostTest& t) {
             return QStringList{"--settings",   asRole(t, "company99.ini", role.password, ownerOnly, "99"),
                                "--module",     module,
                                "--screenshot", shot};
         },
         QStringLiteral("A empresa 99 não está cadastrada."), unloadedOnly},
        {"settings file that does not exist",
         [&](HostTest& t) {
             return QStringList{"--settings", t.path("none.ini"), "--module", module, "--screenshot", shot};
         },
         QStringLiteral("none.ini"),
         {}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun r = run(c.args(*this));
        EXPECT_TRUE(r.normalExit);
        // Only a code other than zero is asked for; which one it is depends on the kind of
        // refusal.
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        // The message is one line; what the server said, if anything, follows on lines of its own.
        const QStringList messages =
            r.err.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^xelpa-host: ")));
        // The filter keeps the lines that start with the program's name, and there must be exactly
        // one. This check is fatal, as the next lines read messages[0], so a failure here also
        // ends the cases that follow.
        ASSERT_EQ(messages.size(), 1) << r.err.toStdString();
        EXPECT_TRUE(messages[0].contains(c.message)) << r.err.toStdString();
        // A tab would mean that text from the server or libpq had run into the host's own line.
        EXPECT_FALSE(messages[0].contains(QLatin1Char('\t'))) << r.err.toStdString();
        EXPECT_EQ(r.log, c.log) << text(r.log);
        // The cases that ask for a picture share this path, and none of them may write it.
        EXPECT_FALSE(QFile::exists(shot));
        if (!c.secret.isEmpty())
            expectNoSecret(r, c.secret);
        // Checked for each case, including those that do not use the role's password.
        expectNoSecret(r, role.password);
    }
}

// --help and a malformed command line need no display and speak Portuguese.
TEST_F(HostTest, CommandLineHelpAndErrorsArePortuguese) {
    // None of these command lines gets as far as a connection, so this test does not ask for the
    // database.
    struct Case {
        QStringList args;
        int exitCode;
        QString out; // the start of stdout
        QString err; // all of stderr
    };
    const Case cases[] = {
        {{"--help"}, 0, QStringLiteral("Uso: xelpa-host [opções]\n"), {}},
        {{"--bogus"}, 2, {}, QStringLiteral("xelpa-host: Opção desconhecida: --bogus.\n")},
        {{"--db"}, 2, {}, QStringLiteral("xelpa-host: A opção --db pede um valor (CONEXAO).\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // A malformed command line ends with 2, unlike the 1 of a print run that printed nothing.
        const HostRun r = run(c.args);
        EXPECT_TRUE(r.normalExit);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.out.startsWith(c.out)) << r.out.toStdString();
        // Every text starts with an empty string, so the check above accepts any output where none
        // is expected. This one requires stdout to be empty exactly when the case says so.
        EXPECT_EQ(c.out.isEmpty(), r.out.isEmpty()) << r.out.toStdString();
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(r.log.isEmpty()) << text(r.log);
    }
}

// A settings file of another user could be changed by him, even with no write bit for others.
TEST_F(HostTest, SettingsFileOfAnotherUserIsRefused) {
    // Changing a file's owner takes root, so under other users the test is skipped.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can hand a file to another user";
    // The permissions are the default, read and write for the owner alone, so the owner is the
    // only thing wrong with this file. The database it names is not reached.
    const QString file = writeSettings(QStringLiteral("alheio.ini"),
                                       {{QStringLiteral("database/conninfo"), QStringLiteral("dbname=x")}});
    // Any id other than that of the running user would do; the host is started as root here.
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    const HostRun r =
        run({QStringLiteral("--settings"), file, QStringLiteral("--module"), QStringLiteral(FAKE_MODULE),
             QStringLiteral("--screenshot"), path(QStringLiteral("shot.png"))});
    EXPECT_TRUE(r.normalExit);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("alheio.ini pertence a outro usuário"))) << r.err.toStdString();
    // Refused before the module recorded a call.
    EXPECT_TRUE(r.log.isEmpty()) << text(r.log);
}

} // namespace
