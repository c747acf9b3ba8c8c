// The table of print exports: the one list of names that may print, the module's symbols, and
// the refusals of a name outside it, of an object that is no page printer and of a layout not
// built yet.

#include "printing/ExportacoesImpressao.h"
#include "shell/ModuleInterface.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace printing;

TEST(ExportacoesImpressao, TheTableIsTheModulesListAndTheModuleExportsEachName) {
    QStringList lista;
    for (const char* nome : module_interface::kPrintExports)
        lista << QString::fromLatin1(nome);
    QStringList tabela;
    for (const ExportacaoImpressao& e : TabelaExportacoes())
        tabela << e.exportacao;
    EXPECT_EQ(tabela, lista);
    EXPECT_EQ(tabela.size(), 20);

    QProcess nm;
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(XELPA_MODULE_FILE)});
    ASSERT_TRUE(nm.waitForFinished(30000));
    const QStringList simbolos = QString::fromLatin1(nm.readAllStandardOutput()).split(u'\n');
    for (const QString& nome : lista) {
        EXPECT_TRUE(std::any_of(simbolos.begin(), simbolos.end(), [&](const QString& linha) {
            return linha.endsWith(QStringLiteral(" T ") + nome);
        })) << nome.toStdString();
    }
}

TEST(ExportacoesImpressao, RefusesWhatMayNotPrint) {
    pageprinter::TRDprint impressora;
    auto mensagem = [&](const QString& nome, QObject* p) {
        try {
            ExecutaExportacao(nome, nullptr, p, core::Chave(1));
        } catch (const core::Exception& e) {
            return e.Message();
        }
        return QStringLiteral("(nenhuma)");
    };
    EXPECT_EQ(mensagem(QStringLiteral("DBSync"), &impressora),
              QStringLiteral("\"DBSync\" não é um layout de impressão de notas de entrada."));
    QObject outro;
    EXPECT_TRUE(mensagem(QStringLiteral("ex_ImpressaoNotaEntradaIsmerad"), &outro)
                    .contains(QStringLiteral("não recebeu uma impressora de páginas")));
    // A layout not built yet answers so, by its routine's and export's names.
    for (const ExportacaoImpressao& e : TabelaExportacoes()) {
        if (e.executa)
            continue;
        EXPECT_EQ(mensagem(e.exportacao, &impressora),
                  QStringLiteral("O layout de impressão %1 (%2) ainda não está disponível neste módulo.")
                      .arg(e.rotina, e.exportacao));
        break;
    }
    EXPECT_FALSE(impressora.Aberto());
    EXPECT_EQ(impressora.Entregues(), 0);
}
