// The platform's settings store, folders, desktop hand-over and process runner.
#include "platform/os/Desktop.h"
#include "platform/os/Folders.h"
#include "platform/os/Process.h"
#include "platform/os/Settings.h"

#include "platform/core/Exception.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // The initialisers save the old state before the body overwrites it. Whether the variable was
    // set is kept apart from its value, since a variable set to nothing and one not set must be
    // restored differently.
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

TEST(Settings, RoundTripInTheUsersConfigFolder) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // Declared after the folder, so it is destroyed first and the variable is restored before the
    // folder is removed. It must also come before the Settings objects, whose default file is
    // expected under this path.
    ScopedEnv env("XDG_CONFIG_HOME", QFile::encodeName(config.path()));

    const QString key = QStringLiteral("Software\\Xelpa\\DadosXML\\caminho");
    // A semicolon, an equals sign, quotes and an accented letter all have to survive the INI
    // file's own syntax and encoding.
    const QString value = QStringLiteral("/home/usuário/XML; notas = \"entrada\"");
    os::Settings writer;
    EXPECT_EQ(writer.FileName(), config.filePath(QStringLiteral("Xelpa/Xelpa.ini")));
    EXPECT_FALSE(writer.ValueExists(key));
    EXPECT_EQ(writer.ReadString(key, QStringLiteral("padrão")), QStringLiteral("padrão"));

    writer.WriteString(key, value);
    // This name begins with the whole of the other key, so the deletion below shows that only the
    // exact key goes, not whatever shares its prefix.
    writer.WriteString(QStringLiteral("Software\\Xelpa\\DadosXML\\caminhoBackup"), QStringLiteral("/bkp"));
    // The writer is still alive here, so the value reaches the disk with the write and not when
    // the object is destroyed.
    EXPECT_TRUE(QFileInfo::exists(writer.FileName()));
    // The store keeps service tokens: only its user reads it.
    EXPECT_EQ(QFileInfo(writer.FileName()).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const os::Settings reader; // a second instance sees the file as written
    EXPECT_EQ(reader.ReadString(key), value);
    // Slashes and backslashes separate the parts of a key alike.
    EXPECT_EQ(reader.ReadString(QStringLiteral("Software/Xelpa/DadosXML/caminho")), value);
    EXPECT_EQ(reader.ReadString(QStringLiteral("Software\\Xelpa\\DadosXML\\caminhoBackup")),
              QStringLiteral("/bkp"));

    // The reader was built before this deletion and must still notice it, so an instance may not
    // go on answering from what it first read.
    writer.DeleteValue(key);
    EXPECT_FALSE(reader.ValueExists(key));
    EXPECT_TRUE(reader.ValueExists(QStringLiteral("Software\\Xelpa\\DadosXML\\caminhoBackup")));
}

TEST(Settings, WriteToAnUnwritablePlaceRaises) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder cannot be created under a plain file.
    os::Settings settings(dir.filePath(QStringLiteral("file/sub/Xelpa.ini")));
    // The constructor above stands outside the check: a path that cannot be used is accepted
    // there, and the error comes with the first write.
    EXPECT_THROW(settings.WriteString(QStringLiteral("Software\\Xelpa\\x"), QStringLiteral("1")),
                 core::Exception);
}

// Each block limits its variable to one check, while the temporary folder outlives them all.
TEST(Folders, FollowTheEnvironment) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    {
        ScopedEnv env("TMPDIR", QFile::encodeName(tmp.path()));
        // A folder of the process's own under TMPDIR, readable by its user alone, the same each time.
        const QString pasta = os::TempFolder();
        // Canonical paths are compared because the temporary directory may itself be reached
        // through a symbolic link.
        EXPECT_EQ(QFileInfo(pasta).dir().canonicalPath(), QDir(tmp.path()).canonicalPath());
        EXPECT_EQ(QFileInfo(pasta).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                    QFileDevice::WriteGroup | QFileDevice::WriteOther),
                  QFileDevice::Permissions());
        EXPECT_EQ(os::TempFolder(), pasta);
    }
    {
        // The relative entry is skipped, the first absolute one wins and loses its trailing slash,
        // and /usr/share after it is not reached.
        ScopedEnv env("XDG_DATA_DIRS", "relative:/opt/comum/:/usr/share");
        EXPECT_EQ(os::CommonAppDataFolder(), QStringLiteral("/opt/comum"));
    }
    {
        ScopedEnv env("XDG_DATA_DIRS", "");
        EXPECT_EQ(os::CommonAppDataFolder(), QStringLiteral("/usr/local/share"));
    }
    {
        ScopedEnv env("XDG_CONFIG_HOME", QFile::encodeName(tmp.path()));
        EXPECT_EQ(os::UserConfigFolder(), tmp.path());
    }
    EXPECT_EQ(os::ApplicationFolder(), QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
}

TEST(Process, ReturnsTheExitCode) {
    const os::ProcessResult ok = os::RunAndWait(QStringLiteral("/bin/true"), {});
    EXPECT_TRUE(ok.Started);
    EXPECT_TRUE(ok.Exited);
    EXPECT_EQ(ok.ExitCode, 0);

    // A program that fails has still started and exited; only the exit code tells it from a
    // success.
    const os::ProcessResult failed = os::RunAndWait(QStringLiteral("/bin/false"), {});
    EXPECT_TRUE(failed.Started);
    EXPECT_TRUE(failed.Exited);
    EXPECT_EQ(failed.ExitCode, 1);

    const os::ProcessResult coded =
        os::RunAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 7")});
    EXPECT_EQ(coded.ExitCode, 7);
}

TEST(Process, MissingProgramDoesNotStart) {
    const os::ProcessResult r = os::RunAndWait(QStringLiteral("/nonexistent/program"), {});
    EXPECT_FALSE(r.Started);
    EXPECT_FALSE(r.Exited);
}

TEST(Process, ArgumentsReachTheProgramAsTheyStand) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("args.txt"));
    // The %1 becomes the test's folder, so a shell that interpreted this text would create the
    // file "injected" there, which the last check looks for.
    const QString tricky = QStringLiteral("a b; touch %1/injected $(id) 'q'").arg(dir.path());
    // After the script, "sh" becomes $0, the tricky text $1 and the output path $2. The script
    // quotes both, so any splitting or expansion would have to come from RunAndWait. Since printf
    // adds no newline, the file can be compared exactly.
    const os::ProcessResult r = os::RunAndWait(
        QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s' \"$1\" > \"$2\""),
                                    QStringLiteral("sh"), tricky, out});
    ASSERT_TRUE(r.Exited);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), tricky);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("injected"))));
}

// The timer is due after 50 ms and the program runs for about 500 ms. The flag is read right after
// the return, so it is set only if the wait itself ran the event loop; a blocking wait would leave
// it false.
TEST(Process, EventsAreProcessedWhileWaiting) {
    bool fired = false;
    QTimer::singleShot(50, [&fired] { fired = true; });
    const os::ProcessResult r = os::RunAndWait(QStringLiteral("/bin/sleep"), {QStringLiteral("0.5")});
    EXPECT_TRUE(r.Exited);
    EXPECT_TRUE(fired);
}

// setUrlHandler calls its receiver by method name, so "open" has to be a slot of a class with
// Q_OBJECT. As the class is defined in a .cpp, its moc output is included at the end.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

TEST(Desktop, OpensTheFileThroughTheDesktop) {
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("nota fiscal.pdf"));
    EXPECT_TRUE(os::OpenWithDesktop(file));
    // The handler is registered for the whole process, so it is taken back before the assertion
    // below can leave the test.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls.first().toLocalFile(), file);
}

TEST(Desktop, PrintsWithLp) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString record = dir.filePath(QStringLiteral("lp-args.txt"));
    // A stand-in "lp" first on the PATH records what it was given.
    QFile lp(dir.filePath(QStringLiteral("lp")));
    ASSERT_TRUE(lp.open(QIODevice::WriteOnly));
    // The script writes to a ".part" file and then renames it, so the record appears under its
    // final name only when complete and the loop below cannot read half of it.
    lp.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part' && mv '%1.part' '%1'\n")
                 .arg(record)
                 .toUtf8());
    // Closing flushes the script and releases it for writing; Linux refuses to execute a file that
    // is still open for writing.
    lp.close();
    lp.setPermissions(lp.permissions() | QFileDevice::ExeOwner);
    // The old PATH stays behind the test's folder because the script itself needs to find mv.
    ScopedEnv path("PATH", QFile::encodeName(dir.path()) + ":" + qgetenv("PATH"));

    // The name has a leading dash, a semicolon and spaces. It must arrive as one argument, the
    // full path, neither split nor run as a command. No such file is created, as only the
    // hand-over is tested.
    const QString file = dir.filePath(QStringLiteral("-boleto; rm x.pdf"));
    ASSERT_TRUE(os::PrintFile(file));
    QElapsedTimer timer;
    timer.start();
    // The record may not be there yet when PrintFile returns, so it is polled every 20 ms for at
    // most 5 seconds; if it never comes, the open below fails the test.
    while (!QFileInfo::exists(record) && timer.elapsed() < 5000)
        QThread::msleep(20);
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(recorded.readAll()), file + QLatin1Char('\n'));
}

} // namespace

#include "test_os.moc"
