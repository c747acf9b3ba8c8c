/*
 * Runs the shell module as a host program does: the host opens its own libpq connection and hands
 * it over, and the module's queries then run in that same session. ShellTest prepares the
 * connection and the module; ShellSessionTest adds a second connection and an editable query, to
 * bring about lock and connection failures. Errors pass through ui::Run or ui::HandleException,
 * which show them, while scripted dialogs and modals answer for the user. Their expectations must
 * be set before the action that opens the window. The Startup and Localizer tests use no
 * connection.
 */
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_PesquisaGlobal5Report.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/LangDispatcher.h"
#include "platform/ui/Localizer.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"
#include "shell/Reconexao.h"
#include "shell/U_DataModule_Library.h"
#include "shell/U_Erro.h"
#include "shell/U_ProcessarContabilizacaoInconsistencia.h"
#include "shell/U_Startup.h"
#include "support/FormDriver.h"
#include "support/PdfPrinter.h"
#include "support/PdfText.h"
#include "support/TestDatabase.h"
#include "support/TestOutput.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

// The host's side: its own connection, on which it leaves the session rows.
class ShellTest : public ::testing::Test {
protected:
    // When this skips or fails, googletest leaves out the test body but still calls TearDown,
    // which must therefore cope with a half-made fixture.
    void SetUp() override {
        if (testsupport::TestConnInfo().isEmpty())
            GTEST_SKIP() << "no test database (run through ./test)";
        host = PQconnectdb(testsupport::TestConnInfo().toUtf8().constData());
        ASSERT_EQ(PQstatus(host), CONNECTION_OK);
        shell::Startup();
    }
    void TearDown() override {
        // The module works on the host's connection, so it has to let go before PQfinish frees it.
        shell::LibExit();
        if (host)
            PQfinish(host);
    }
    void hostSql(const char* sql) {
        PGresult* r = PQexec(host, sql);
        // Both results are good: an insert gives COMMAND_OK, while a function called through
        // select gives TUPLES_OK.
        ASSERT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK)
            << PQresultErrorMessage(r);
        PQclear(r);
    }
    QString hostScalar(const char* sql) {
        PGresult* r = PQexec(host, sql);
        // No row gives an empty string, and so does a failed statement, whose result has no rows.
        const QString v = PQntuples(r) ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
        PQclear(r);
        return v;
    }
    PGconn* host = nullptr;
};

TEST_F(ShellTest, DBSyncConsumesTheSessionRowsAndSetsTheLanguage) {
    // The prefix marks the rows meant for the hand-over, and n_value numbers them in sequence.
    hostSql("insert into xelpa.xelpa_session (name, c_value, n_value) values "
            "('*BDE*SERVER NAME', 'host=/tmp dbname=xelpa', 1), ('*BDE*USER NAME', 'ANA', 2), "
            "('*BDE*PASSWORD', 'segredo', 3), ('*BDE*DEFAULT COMPANY', '2', 4), ('*BDE*LANGUAGE', '3', 5)");
    shell::DBSync(host);
    db::Connection* database = shell::DataModule_Library->Database1;
    // Each row becomes one line without its prefix: '*BDE*USER NAME' with 'ANA' gives USER
    // NAME=ANA.
    EXPECT_EQ(database->Params(), QStringList({"SERVER NAME=host=/tmp dbname=xelpa", "USER NAME=ANA",
                                               "PASSWORD=segredo", "DEFAULT COMPANY=2", "LANGUAGE=3"}));
    EXPECT_EQ(ui::ActiveLanguage(), 3);
    // The rows are removed once read, so the password does not stay in the table and the next
    // hand-over starts from nothing.
    EXPECT_EQ(hostScalar("select count(*) from xelpa.xelpa_session where name like '*BDE*%'"), "0");
    EXPECT_EQ(database->Handle(), host); // queries run in the host's own session

    // A second hand-over without rows: no lines, Portuguese.
    shell::DBSync(host);
    EXPECT_TRUE(database->Params().isEmpty());
    EXPECT_EQ(ui::ActiveLanguage(), 1);

    // A language that is no number falls back to 1 as well, without an error.
    hostSql("insert into xelpa.xelpa_session (name, c_value, n_value) values ('*BDE*LANGUAGE', 'inglês', 1)");
    shell::DBSync(host);
    EXPECT_EQ(ui::ActiveLanguage(), 1);
}

TEST_F(ShellTest, ModalOpeningChecksTheClocks) {
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs scope(&dialogs);
    ui::ScriptedModals modals;
    // Both times are passed in, so the limit can be tested to the second without the real clock.
    const QDateTime local(QDate(2026, 12, 17), QTime(9, 0, 0));

    // Exactly three hours ahead: accepted, the form is shown modally.
    modals.Drive("F_Registro", [](QDialog& d) { d.accept(); });
    // AbreRegistro takes the form over: the test deletes none of those it opens modally.
    auto* form = new QDialog;
    form->setObjectName("F_Registro");
    shell::AbreRegistro(form, true, local.addSecs(3 * 3600), local);
    EXPECT_EQ(modals.Opened(), QStringList({"F_Registro"}));

    // Three hours and one second either way: the warning and no form.
    for (int sign : {1, -1}) {
        dialogs.Expect("Data/hora do servidor é muito diferente do computador local.", ui::mrOk);
        auto* late = new QDialog;
        late->setObjectName("F_Registro");
        QPointer<QDialog> watch(late);
        // 3 * 3600 + 1 = 10801 seconds, one past the limit, first ahead and then behind.
        shell::AbreRegistro(late, true, local.addSecs(sign * (3 * 3600 + 1)), local);
        // The QPointer turns null when the dialog is destroyed, which shows that a refused form is
        // not leaked.
        EXPECT_TRUE(watch.isNull()); // freed in both cases
    }
    // Still the one form from the accepted opening.
    EXPECT_EQ(modals.Opened().size(), 1);

    // Modeless: no comparison, the form stays open.
    auto* modeless = new QDialog;
    // Two days apart would be refused for a modal form.
    shell::AbreRegistro(modeless, false, local.addDays(2), local);
    EXPECT_TRUE(modeless->isVisible());
    modeless->close();
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join("\n").toStdString();
    EXPECT_TRUE(modals.Verify().isEmpty()) << modals.Verify().join("\n").toStdString();
}

TEST_F(ShellTest, ErrorDialogShowsTheTranslatedTextAndCopiesTheRawOne) {
    shell::DBSync(host);
    ui::ScriptedModals modals;
    QString shown;
    // Runs when the error form opens and must close it, as the form is modal and ui::Run waits for
    // it.
    modals.Drive("F_Erro", [&shown](QDialog& d) {
        shown = d.findChild<QPlainTextEdit*>("Memo1")->toPlainText();
        d.accept();
    });
    // Run catches what the action throws, shows it and returns false.
    const bool ok = ui::Run([] {
        db::Query q;
        q.SQL().Add("select 1/0");
        q.Open();
    });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(shown.isEmpty());
    // The server's own text stays beside the translated one, for support; the copied text holds
    // both under their headings.
    EXPECT_EQ(shell::F_Erro->sMensagemTecnica, "division by zero");
    shell::F_Erro->Copiarinformaestcnicas1Click();
    EXPECT_EQ(QApplication::clipboard()->text(), "****** Mensagem Exibida ******\n" + shown +
                                                     "\n\n****** Mensagem Técnica ******\ndivision by zero");

    // The silent abort shows nothing.
    EXPECT_FALSE(ui::Run([] { ui::Abort(); }));
    EXPECT_TRUE(modals.Verify().isEmpty()) << modals.Verify().join("\n").toStdString();
}

TEST_F(ShellTest, AccountingErrorsListInconsistenciesAndAlwaysCleanUp) {
    shell::DBSync(host);
    ui::ScriptedModals modals; // no modal form may open: the list is empty
    hostSql("select xelpa_fis_pkg_inconsistencia_contabil.zera_inconsistencia()");
    // The marker is recognised inside a longer message, not only when it is the whole text.
    ui::HandleException(core::Exception("ORA-20001: CTB_ONLINE falhou"));
    EXPECT_TRUE(modals.Verify().isEmpty()) << modals.Verify().join("\n").toStdString();

    // With recorded problems the window lists them; afterwards the list is empty.
    hostSql("select xelpa_fis_pkg_inconsistencia_contabil.registra_inconsistencia(1, localtimestamp(0), "
            "'K1', 'NF', "
            "'123', 'Conta sem centro de custo')");
    int rows = -1;
    // The number of rows is carried out through the capture, because the form's query is to be
    // read while the window is open.
    modals.Drive("F_ProcessarContabilizacaoInconsistencia", [&rows](QDialog& d) {
        rows = d.findChild<db::Query*>("Q_Inconsistencia")->RecordCount();
        // QPixmap::save does not create folders.
        QDir().mkpath(XELPA_BINARY_DIR "/test-output/shell");
        d.grab().save(XELPA_BINARY_DIR "/test-output/shell/inconsistencias.png");
        // Closed by rejection: the list must be emptied even so, which the count below checks.
        d.reject();
    });
    ui::HandleException(core::Exception("CTB_ONLINE"));
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(hostScalar("select count(*) from xelpa_fis.inconsistencia_contabilizacao"), "0");

    // Lower case is an ordinary error.
    modals.Drive("F_Erro", [](QDialog& d) { d.accept(); });
    // The marker is compared with case, so this text goes to the error form.
    ui::HandleException(core::Exception("ctb_online"));
    EXPECT_EQ(shell::F_Erro->sMensagemTecnica, "ctb_online");
    EXPECT_TRUE(modals.Verify().isEmpty()) << modals.Verify().join("\n").toStdString();
}

TEST_F(ShellTest, InconsistencyReportPrintsItsTextsWithinItsMargins) {
    shell::DBSync(host);
    hostSql("select xelpa_fis_pkg_inconsistencia_contabil.zera_inconsistencia()");
    // A description long enough to wrap onto several lines of its column.
    const QString longa =
        QString("Conta contábil 1.1.2.01 sem centro de custo informado para o lançamento ").repeated(4);
    hostSql(QString("select xelpa_fis_pkg_inconsistencia_contabil.registra_inconsistencia(1, timestamp "
                    "'2024-06-03 10:00:00', 'K1', 'NF', '123', '%1'), "
                    "xelpa_fis_pkg_inconsistencia_contabil.registra_inconsistencia(1, timestamp '2024-06-04 "
                    "11:00:00', 'K2', 'CTE', '456', 'Histórico padrão inexistente')")
                .arg(longa)
                .toUtf8()
                .constData());
    const QString pdf = testsupport::TestOutputPath("shell", "inconsistencias.pdf");
    // Must exist before the click on B_Imprime, which prints without asking anything more.
    testsupport::PdfPrinter impressora({pdf});
    ui::ScriptedModals modals;
    QString empresa;
    QString periodo;
    // The cast rests on the name: only the window with this object name is handed to this
    // function.
    modals.Drive("F_ProcessarContabilizacaoInconsistencia", [&](QDialog& d) {
        auto& form = static_cast<shell::TF_ProcessarContabilizacaoInconsistencia&>(d);
        // Copied out while the form exists, to be looked for in the printed heading later.
        empresa = form.sEmpresaContabil;
        periodo = form.sPeriodoContabil;
        testsupport::Clica(d, "B_Imprime"); // straight to the printer
        d.reject();
    });
    ui::HandleException(core::Exception("CTB_ONLINE"));
    ASSERT_EQ(impressora.Count(), 1);
    EXPECT_TRUE(modals.Verify().isEmpty()) << modals.Verify().join("\n").toStdString();

    const auto pages = testsupport::ReadPdf(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const testsupport::PdfPage& page = pages[0];
    // A4 upright: 210 mm wide.
    EXPECT_FALSE(page.landscape());
    EXPECT_NEAR(page.size.width(), 210 * testsupport::kPointsPerMm, 1);
    const QString text = page.text();
    for (const QString& expected :
         {QString("Relação Inconsistências Contabilização Empresa: ") + empresa,
          QString("Período: ") + periodo, QString("Empresa Data Chave Espécie Documento Descrição"),
          QString("1 03/06/2024 K1 NF 123 Conta contábil"),
          QString("1 04/06/2024 K2 CTE 456 Histórico padrão inexistente"),
          QString("XELPA - Sistemas Corporativos - RB Emissão:"), QString("Pag.: 1")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(empresa.isEmpty());
    EXPECT_EQ(text.count("lançamento"), 4); // the whole description, wrapped
    // Margins: 6.35 mm at the left, right and top, 19.05 mm at the bottom.
    double left = 1e9, right = 0, top = 1e9, bottom = 0;
    for (const auto& w : page.words) {
        left = std::min(left, w.box.left());
        right = std::max(right, w.box.right());
        top = std::min(top, w.box.top());
        bottom = std::max(bottom, w.box.bottom());
    }
    const double mm = testsupport::kPointsPerMm;
    // The left edge is checked on both sides, as some column must begin exactly at the margin; the
    // right edge is only an upper limit, since text need not reach it.
    EXPECT_NEAR(left, 6.35 * mm, 1.5);
    EXPECT_LE(right, (210 - 6.35) * mm + 0.5);
    EXPECT_GE(top, 6.35 * mm - 0.5);
    EXPECT_LE(top, 6.35 * mm + 3);
    // The text must end by 297 - 19.05 = 277.95 mm from the top.
    EXPECT_LE(bottom, (297 - 19.05) * mm + 0.5);
    // Below 267.95 mm, that is, within the last 10 mm above the bottom margin.
    EXPECT_GT(page.find("Pag.:")->box.top(), (297 - 19.05 - 10) * mm); // the footer sits on the margin
    // The description's later lines lie below its first one, inside its column.
    const testsupport::PdfWord* conta = page.find("Conta");
    ASSERT_TRUE(conta);
    // The description column begins 118 mm from the left margin, at 124.35 mm on the page.
    EXPECT_NEAR(conta->box.left(), (6.35 + 118) * mm, 1.5);
}

TEST_F(ShellTest, RegisterNotInstalledRefusesClearly) {
    // An empty factory means that no register form can be made.
    shell::SetRegisterFactory({});
    try {
        shell::ExFNotaEntradaNovo(true);
        // Reached only if the call did not throw.
        FAIL();
    } catch (const core::Exception& e) {
        EXPECT_TRUE(e.Message().contains("não está disponível"));
    }
}

} // namespace

namespace {

TEST(Startup, CreatesTheSharedDialogsStylesAndImagesAndExitFreesThem) {
    shell::Startup();
    ASSERT_TRUE(xelpa::F_PesquisaGlobal && xelpa::F_PesquisaGlobal2 && xelpa::F_PesquisaGlobal5 &&
                xelpa::F_PesquisaGlobal5Report && shell::F_Erro && shell::DataModule_Library);
    // Copies taken before the exit. The global pointers being null would not prove that the
    // dialogs were destroyed; these turn null only when the objects are.
    const QPointer<QWidget> dialogos[] = {xelpa::F_PesquisaGlobal, xelpa::F_PesquisaGlobal2,
                                          xelpa::F_PesquisaGlobal5, xelpa::F_PesquisaGlobal5Report};
    shell::TDataModule_Library& dm = *shell::DataModule_Library;

    const ui::StyleRepository& estilos = *dm.Main_StyleRepository;
    EXPECT_EQ(estilos.Styles().size(), 23u);
    for (const ui::GridStyle& s : estilos.Styles()) {
        EXPECT_EQ(s.font.family(), QStringLiteral("Verdana"));
        EXPECT_EQ(s.font.pointSize(), 8);
    }
    for (const char* nome : {"Default", "Default2"}) {
        const ui::GridStyleSheet* sheet = estilos.StyleSheet(QString::fromLatin1(nome));
        ASSERT_TRUE(sheet) << nome;
        EXPECT_EQ(sheet->caption, QStringLiteral("Windows Standard"));
        EXPECT_TRUE(estilos.StyleOf(*sheet, ui::GridPart::Content));
    }
    // Band headers are asked of Default2 only.
    EXPECT_TRUE(estilos.StyleOf(*estilos.StyleSheet("Default2"), ui::GridPart::BandHeader));
    ui::DBGrid grade;
    // The sheet is called "Default"; names are found without regard to case.
    estilos.Apply(QStringLiteral("default"), grade);
    EXPECT_EQ(grade.font().family(), QStringLiteral("Verdana"));
    EXPECT_EQ(grade.palette().color(QPalette::Active, QPalette::Highlight),
              estilos.StyleOf(*estilos.StyleSheet("Default"), ui::GridPart::Selection)->color);
    // A sheet that is not in the repository is an error, not a silent return to the default look.
    EXPECT_THROW(estilos.Apply(QStringLiteral("SubGrid"), grade), core::Exception);

    EXPECT_EQ(dm.imageListVeiculos->Size(), QSize(256, 150));
    EXPECT_EQ(dm.ImageListCheckListVeiculos->Size(), QSize(256, 150));
    EXPECT_EQ(dm.ImageListPneus->Size(), QSize(48, 70));
    QPixmap pneu(10, 10);
    pneu.fill(Qt::black);
    // Whatever size is added, the list gives pictures back in its own: 10 x 10 becomes 48 x 70.
    EXPECT_EQ(dm.ImageListPneus->Image(dm.ImageListPneus->Add(pneu)).size(), QSize(48, 70));

    shell::LibExit();
    EXPECT_FALSE(xelpa::F_PesquisaGlobal || xelpa::F_PesquisaGlobal2 || xelpa::F_PesquisaGlobal5 ||
                 xelpa::F_PesquisaGlobal5Report || shell::DataModule_Library);
    for (const QPointer<QWidget>& d : dialogos)
        EXPECT_TRUE(d.isNull());
}

TEST(Localizer, TakesTheSecondLanguageOfTheFileOrTheLast) {
    QTemporaryDir dir;
    const QString path = dir.filePath("traducaodevexpress.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The [Languages] section numbers the languages from 0, and each one's texts stand in the
    // section of its name.
    f.write("[Languages]\n0=English\n1=Portugues\n[English]\nsOk=OK\n[Portugues]\nsOk=Confirmar\n");
    f.close();
    ui::Localizer& l = ui::Localizer::Instance();
    l.LoadFromFile(path, 1);
    l.SetActive(true);
    // Index 1 is Portugues, so the file's word wins over the text passed in.
    EXPECT_EQ(l.Text("sOk", "OK"), "Confirmar");
    // A key the file lacks gives the caller's own text.
    EXPECT_EQ(l.Text("sOutro", "Outro"), "Outro");
    l.LoadFromFile(path, 5); // fewer languages than asked: the last one
    EXPECT_EQ(l.Text("sOk", "OK"), "Confirmar");
    EXPECT_THROW(l.LoadFromFile(dir.filePath("nao-existe.ini"), 1), core::Exception);
    l.Clear();
    // After Clear the texts loaded before are gone, and the caller's text is used again.
    EXPECT_EQ(l.Text("sOk", "OK"), "OK");
}

} // namespace

namespace {

// The host's side of a reconnection: its handle reset with the parameters of its login, the
// session rows written again, as the host does at login.
PGconn* reconectaHost(void* context) {
    auto* host = static_cast<PGconn*>(context);
    // PQreset connects again within the same PGconn, so pointers to it held elsewhere stay good,
    // although the server session behind it is new.
    PQreset(host);
    // Null tells the caller that the reconnection failed.
    if (PQstatus(host) != CONNECTION_OK)
        return nullptr;
    // The new hand-over needs its rows again, as the earlier ones were consumed. PQclear frees the
    // result, which is not looked at.
    PQclear(PQexec(host, "insert into xelpa.xelpa_session (name, c_value, n_value) values "
                         "('*BDE*DEFAULT COMPANY', '1', 1), ('*BDE*LANGUAGE', '1', 2)"));
    return host;
}

} // namespace

// Two sessions on one row: one that holds the row's lock and one that must not wait for ever; and
// a session killed in the middle of an edit, then reconnected through the host's parameters.
class ShellSessionTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The base class may have skipped for want of a database; host would then be null.
        if (IsSkipped())
            return;
        hostSql("DROP TABLE IF EXISTS tst_sessao");
        hostSql("CREATE TABLE tst_sessao (id integer primary key, nome varchar(40))");
        hostSql("INSERT INTO tst_sessao VALUES (1, 'um'), (2, 'dois')");
        // A separate connection, hence a separate session, which can hold locks against the host's
        // or end it.
        other = PQconnectdb(testsupport::TestConnInfo().toUtf8().constData());
        ASSERT_EQ(PQstatus(other), CONNECTION_OK);
        // Must come before the queries below, which run on the connection handed over here.
        shell::DBSync(host);
        lista = std::make_unique<db::Query>();
        lista->SQL().Add("select id, nome from tst_sessao order by id");
        upd = std::make_unique<db::UpdateSql>();
        // OLD_ID is the key as it was read, so the row is found even if the key itself was edited.
        upd->ModifySQL.Add("update tst_sessao set nome = :NOME where id = :OLD_ID");
        lista->SetUpdateObject(upd.get());
        // Edits stay in the data set until a unit of work applies them, which is what lets a
        // failed save keep what was typed.
        lista->SetCachedUpdates(true);
        lista->Open();
    }
    void TearDown() override {
        // The query goes before the connection it was opened on is closed by the base class.
        lista.reset();
        if (other)
            PQfinish(other);
        ShellTest::TearDown();
    }
    void otherSql(const char* sql) {
        PGresult* r = PQexec(other, sql);
        ASSERT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK)
            << PQresultErrorMessage(r);
        PQclear(r);
    }
    // The user's action: the typed name saved in one unit of work, through the error display;
    // `antes` runs inside the unit before the apply.
    bool salva(const std::function<void()>& antes = {}) {
        // The unit of work is inside ui::Run, so a failure first ends the transaction and is shown
        // afterwards; the result tells whether the save went through.
        return ui::Run([this, antes] {
            db::UnitOfWork::Run([this, antes](db::UnitOfWork& unit) {
                if (antes)
                    antes();
                unit.Apply(*lista);
            });
        });
    }
    // Leaves the row in edit state, without a post, just as it is when the user saves while still
    // in the field.
    void digita(const QString& nome) {
        lista->First();
        lista->Edit();
        lista->FieldByName("NOME").SetAsString(nome);
    }

    PGconn* other = nullptr;
    std::unique_ptr<db::Query> lista;
    std::unique_ptr<db::UpdateSql> upd;
};

TEST_F(ShellSessionTest, ABlockedSaveEndsWithAClearMessageInsteadOfWaitingForEver) {
    EXPECT_EQ(hostScalar("show lock_timeout"), "15s"); // the module's session setting
    // Shortened on the host's session so that the test waits 0.3 seconds and not 15.
    hostSql("set lock_timeout = '300ms'");
    // The update is left uncommitted: its row lock lasts until the rollback further down.
    otherSql("begin");
    otherSql("update tst_sessao set nome = 'do outro' where id = 1"); // holds the row
    digita("digitado");
    ui::ScriptedModals modals;
    QString shown;
    modals.Drive("F_Erro", [&shown](QDialog& d) {
        shown = d.findChild<QPlainTextEdit*>("Memo1")->toPlainText();
        d.accept();
    });
    // The save waits for row 1, runs into the limit and ends as an error shown in F_Erro.
    EXPECT_FALSE(salva());
    EXPECT_TRUE(shown.contains("está sendo gravado por outro usuário")) << shown.toStdString();
    // Nothing written, the typed value kept; once the other session ends, the same save goes.
    EXPECT_EQ(lista->State(), db::DataSetState::Edit);
    EXPECT_EQ(lista->FieldByName("NOME").AsString(), "digitado");
    // Undoes the other session's change and frees the row.
    otherSql("rollback");
    EXPECT_TRUE(salva());
    EXPECT_EQ(hostScalar("select nome from tst_sessao where id = 1"), "digitado");
    EXPECT_TRUE(modals.Verify().isEmpty()) << modals.Verify().join("\n").toStdString();
}

TEST_F(ShellSessionTest, ALostConnectionIsSaidOnceKeepsTheTypedValuesAndReconnectsThroughTheHost) {
    ui::ScriptedDialogs dialogs;
    ui::ScriptedModals modals; // the error form never opens for it
    const QString perdida = "A conexão com o banco de dados foi perdida. O que foi digitado continua na "
                            "tela, mas não foi gravado.";
    // The session dies in the middle of the save: its transaction is open, the apply goes pipelined.
    const QString pid = hostScalar("select pg_backend_pid()");
    digita("digitado");
    dialogs.Expect(perdida, ui::mrOk);
    // The termination runs inside the unit, after its transaction began and before the apply. With
    // 5000 the server waits up to five seconds for the process to be gone, so the apply surely
    // meets a dead connection.
    EXPECT_FALSE(
        salva([&] { otherSql(("select pg_terminate_backend(" + pid + ", 5000)").toUtf8().constData()); }));
    // The failure came in the middle of a pipelined apply; left in that mode, the connection would
    // refuse the plain PQexec calls that follow.
    EXPECT_EQ(PQpipelineStatus(host), PQ_PIPELINE_OFF);
    // The transaction died with the session and must not be counted as open, or the next unit of
    // work would not begin a new one.
    EXPECT_FALSE(db::Connection::Default()->InTransaction());

    // Without a reconnection from the host: the message alone, once per action, never libpq's.
    dialogs.Expect(perdida, ui::mrOk);
    EXPECT_FALSE(ui::Run([] { db::Connection::Default()->Exec("select 1"); }));
    EXPECT_EQ(lista->State(), db::DataSetState::Edit);
    EXPECT_EQ(lista->FieldByName("NOME").AsString(), "digitado");

    // The host's reconnection: the user says No, then Yes; the next save goes.
    shell::DefineReconector([this] { return reconectaHost(host); }); // what DBSetReconnect installs
    dialogs.Expect(perdida + "\nDeseja reconectar agora?", ui::mrNo);
    // After No the connection is still dead and the same question comes with the next action.
    EXPECT_FALSE(salva());
    dialogs.Expect(perdida + "\nDeseja reconectar agora?", ui::mrYes);
    dialogs.Expect("Conexão restabelecida. Grave novamente o que foi digitado.", ui::mrOk);
    // Still false after Yes: the connection is back, but the save is not repeated by itself, and
    // the message asks the user to do it.
    EXPECT_FALSE(salva());
    EXPECT_NE(hostScalar("select pg_backend_pid()"), pid);
    // A session setting is lost with its session, and the host's function does not set it, so the
    // module has to set it again on the new one.
    EXPECT_EQ(hostScalar("show lock_timeout"), "15s");
    EXPECT_EQ(lista->FieldByName("NOME").AsString(), "digitado");
    // The value typed before the loss is written now, without having been typed again.
    EXPECT_TRUE(salva());
    EXPECT_EQ(hostScalar("select nome from tst_sessao where id = 1"), "digitado");
    // The same handle as before, as the reset kept the PGconn.
    EXPECT_EQ(db::Connection::Default()->Handle(), host);
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join("\n").toStdString();
    EXPECT_TRUE(modals.Verify().isEmpty()) << modals.Verify().join("\n").toStdString();
}
