// The host's command line and its login dialog speak Portuguese.
#include "HostError.h"
#include "HostOptions.h"
#include "LoginDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

TEST(HostCommandLine, RefusesAMalformedLineInPortuguese) {
    struct Case {
        QStringList arguments;
        QString error; // empty: accepted
    };
    const Case cases[] = {
        {{"--bogus"}, QStringLiteral("Opção desconhecida: --bogus.")},
        {{"-x", "--db", "dbname=x"}, QStringLiteral("Opção desconhecida: -x.")},
        {{"--bogus=1"}, QStringLiteral("Opção desconhecida: --bogus.")},
        {{"--db"}, QStringLiteral("A opção --db pede um valor (CONEXAO).")},
        {{"--screenshot"}, QStringLiteral("A opção --screenshot pede um valor (ARQUIVO).")},
        {{"--modeless=yes"}, QStringLiteral("A opção --modeless não leva valor.")},
        {{"--db", "dbname=a", "--db=dbname=b"}, QStringLiteral("A opção --db foi dada mais de uma vez.")},
        {{"extra"}, QStringLiteral("Argumento inesperado: \"extra\".")},
        {{"--out", "f.txt"}, QStringLiteral("--out só vale com --print.")},
        {{"--print", "malloc", "1", "--out", "f"},
         QStringLiteral("\"malloc\" não é uma exportação de impressão do módulo.")},
        {{"--print", "ex_imprime_nota_entrada_vastrel", "x", "--out", "f"},
         QStringLiteral("SEQUENCIAL_NOTA_ENTRADA inválido: \"x\".")},
        {{"--db=dbname=x", "--modeless", "--screenshot", "a.png"}, {}},
        {{"--titulos-pagar=1"}, QStringLiteral("A opção --titulos-pagar não leva valor.")},
        {{"--titulos-pagar", "--print", "ex_imprime_nota_entrada_vastrel", "1", "--out", "f"},
         QStringLiteral("--print e --titulos-pagar não podem ser usados juntos.")},
        {{"--titulos-pagar", "--screenshot", "t.png"}, {}},
        {{"--bancos", "--print", "ex_imprime_nota_entrada_vastrel", "1", "--out", "f"},
         QStringLiteral("--print e --bancos não podem ser usados juntos.")},
        {{"--bancos", "--titulos-pagar"},
         QStringLiteral("--titulos-pagar e --bancos não podem ser usados juntos.")},
        {{"--bancos", "--modeless", "--screenshot", "b.png"}, {}},
        {{"--print=ex_imprime_nota_entrada_vastrel", "--out", "n.txt", "--", "12"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        try {
            const host::HostOptions o = host::ParseCommandLine(QStringList{"xelpa-host"} + c.arguments);
            EXPECT_TRUE(c.error.isEmpty());
            EXPECT_FALSE(o.help);
        } catch (const host::HostError& e) {
            EXPECT_EQ(e.message(), c.error);
        }
    }

    const host::HostOptions shot =
        host::ParseCommandLine({"xelpa-host", "--db=dbname=x", "--modeless", "--screenshot", "a.png"});
    EXPECT_TRUE(shot.hasDb);
    EXPECT_EQ(shot.conninfo, QStringLiteral("dbname=x"));
    EXPECT_TRUE(shot.modeless);
    EXPECT_EQ(shot.screenshotFile, QStringLiteral("a.png"));
    EXPECT_FALSE(shot.payables);
    EXPECT_TRUE(host::ParseCommandLine({"xelpa-host", "--titulos-pagar"}).payables);
    EXPECT_TRUE(host::ParseCommandLine({"xelpa-host", "--bancos"}).banks);
    EXPECT_FALSE(shot.banks);
    const host::HostOptions print = host::ParseCommandLine(
        {"xelpa-host", "--print=ex_imprime_nota_entrada_vastrel", "--out", "n.txt", "--", "12"});
    EXPECT_EQ(print.printExport, QStringLiteral("ex_imprime_nota_entrada_vastrel"));
    EXPECT_EQ(print.printOut, QStringLiteral("n.txt"));
    EXPECT_EQ(print.printSequencial, 12);
    // Help wins over whatever else is on the line.
    EXPECT_TRUE(host::ParseCommandLine({"xelpa-host", "--db", "dbname=x", "-h", "--bogus"}).help);
    EXPECT_TRUE(host::ParseCommandLine({"xelpa-host", "--help"}).help);
}

TEST(HostCommandLine, HelpNamesEveryOptionInPortuguese) {
    const QString help = host::HelpText(QStringLiteral("xelpa-host"));
    EXPECT_TRUE(help.startsWith(QStringLiteral("Uso: xelpa-host [opções]\n"))) << help.toStdString();
    for (const char* option :
         {"--db CONEXAO", "--settings ARQUIVO", "--module CAMINHO", "--modeless", "--titulos-pagar",
          "--bancos", "--print EXPORTACAO", "--out ARQUIVO", "--screenshot ARQUIVO", "-h, --help"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
    for (const char* english : {"Usage", "Options", "Displays", "help on"})
        EXPECT_FALSE(help.contains(QLatin1String(english))) << english;
    for (const QString& line : help.split(QLatin1Char('\n')))
        EXPECT_LE(line.size(), 100) << line.toStdString();
}

TEST(HostLoginDialog, ShowsWhyTheLastLoginWasRefused) {
    struct Case {
        QString problem;
        bool shown;
    };
    for (const Case& c :
         {Case{{}, false}, Case{QStringLiteral("Usuário \"ana\" desconhecido ou senha incorreta."), true}}) {
        host::LoginDialog dialog(QStringLiteral("ana"), c.problem);
        const auto* problem = dialog.findChild<QLabel*>(QStringLiteral("LbProblema"));
        ASSERT_NE(problem, nullptr);
        EXPECT_EQ(problem->text(), c.problem);
        EXPECT_EQ(problem->isVisibleTo(&dialog), c.shown);
        dialog.findChild<QLineEdit*>(QStringLiteral("EdSenha"))->setText(QStringLiteral("s3cret"));
        EXPECT_EQ(dialog.user(), QStringLiteral("ana"));
        EXPECT_EQ(dialog.password(), QByteArray("s3cret"));
    }
}

} // namespace
