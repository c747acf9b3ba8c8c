// The inbox's "Exportar XML em pasta local" over the demo (its three NF-e invoices with a stored
// XML, db/demo/95_multicte.sql): the dialog lists the period's invoices with a stored XML, writes
// each checked one's XML byte for byte under base / tax id / entry month, never overwrites a file,
// and refuses before writing anything.
#include "support/DemoFixture.h"

#include "inbound_invoice/U_Nota_Entrada_ExportarXml.h"
#include "platform/ui/DBGrid.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace xelpa;
using testsupport::Clica;

namespace exportar_xml {
namespace {

// The refusals for no checked invoice and for an unset base folder come before this question; the
// check that the base is a valid folder comes after a Yes.
const QString kPergunta = QStringLiteral("Deseja exportar o arquivo XML das Notas selecionadas?");

// Each test gets a fresh fixture, so the export folder starts empty and the emptiness checks can
// count on it.
class ExportarXmlTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        // A fatal failure or skip in the base SetUp just returns from that function, so it is
        // tested here before anything touches the database.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(pasta.isValid());
        // The base folder is written before Sessao switches to the demo user; a later change has
        // to reset the session authorization first, as RefusesBeforeWritingAnything does.
        Base(pasta.path());
        Sessao(1, QStringLiteral("XELPA_DEMO"));
        form = Abre();
        form->pgPrincipal->setCurrentWidget(form->tsImportacaoXML);
    }
    void TearDown() override {
        // The form goes first, while the base fixture it was opened on is still up.
        form.reset();
        DemoTest::TearDown();
    }
    void Base(const QString& base) {
        Sql(QStringLiteral(
                "UPDATE xelpa_fis.parametro_livros SET caminho_base = '%1' WHERE codigo_empresa = 1")
                .arg(base));
    }
    // Opens the dialog from the inbox and works on it; the dialog's period starts 30 days back.
    void NoDialogo(const std::function<void(TF_Nota_Entrada_ExportarXml&)>& trabalho) {
        // Without this flag a dialog that did not open would leave the expectations of `trabalho`
        // unrun and the test green.
        bool aberto = false;
        // The handler is registered before the click, because the click opens a modal dialog and
        // returns once that has closed.
        modals.Drive(QStringLiteral("F_Nota_Entrada_ExportarXml"), [&](QDialog& d) {
            aberto = true;
            auto& dialogo = static_cast<TF_Nota_Entrada_ExportarXml&>(d);
            // The period starts as today alone; the 30 days set next match the `current_date - 30`
            // of ComXml, so both sides cover the same invoices.
            EXPECT_EQ(dialogo.DataInicialEd->date(), QDate::currentDate());
            dialogo.DataInicialEd->setDate(QDate::currentDate().addDays(-30));
            trabalho(dialogo);
        });
        Clica(*form, QStringLiteral("cxButton2"));
        EXPECT_TRUE(aberto);
    }
    // The company-1 invoices entered in the last 30 days whose key has a stored XML: key and entry month.
    QList<std::pair<QString, QString>> ComXml() {
        // The query returns one text, "key month,key month", cut first at the commas and then at
        // the blank. Skipping empty parts turns an empty text into an empty list instead of one
        // blank pair. The order, latest entry first and then highest sequence number, is the one
        // the dialog's list is compared with.
        QList<std::pair<QString, QString>> r;
        for (const QString& linha :
             Scalar(
                 QStringLiteral(
                     "SELECT string_agg(n.chave_acesso_nfe || ' ' || to_char(n.data_entrada, 'YYYY-MM'), ',' "
                     "ORDER BY n.data_entrada DESC, n.sequencial_nota_entrada DESC) FROM "
                     "xelpa_mat.nota_entrada n "
                     "JOIN xelpa_fis.mde_xmlnfe x ON x.chave = n.chave_acesso_nfe WHERE n.codigo_empresa = 1 "
                     "AND n.data_entrada >= current_date - 30"))
                 .split(QLatin1Char(','), Qt::SkipEmptyParts))
            r << std::pair{linha.section(QLatin1Char(' '), 0, 0), linha.section(QLatin1Char(' '), 1, 1)};
        return r;
    }
    // Built without ArquivoXmlExportado, so a change of layout there fails here. For an invoice
    // entered in March 2024 it gives 11222333000181/2024-03/NF, the key and .xml under the
    // temporary folder. The tax id is fixed, so it serves company 1's invoices.
    QString Arquivo(const std::pair<QString, QString>& nota) {
        return pasta.filePath(QStringLiteral("11222333000181/") + nota.second + QStringLiteral("/NF") +
                              nota.first + QStringLiteral(".xml"));
    }
    // A file that cannot be opened reads as empty, so a missing export shows up as a difference
    // from the stored XML.
    static QByteArray Le(const QString& caminho) {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList Chaves(TF_Nota_Entrada_ExportarXml& d) {
        QStringList chaves;
        db::Query& q = *d.Q_Nota_Entrada;
        // The loop below goes by the count of loaded rows, so the rest of the result is fetched
        // first.
        q.FetchAll();
        for (int r = 0; r < q.LoadedRowCount(); ++r)
            chaves << q.RowValue(r, q.FieldByName(QStringLiteral("CHAVE")).Index()).toString();
        return chaves;
    }
    // Adds up the 0 or 1 of CHECK over the rows loaded so far; unlike Chaves it fetches nothing.
    static int Marcadas(TF_Nota_Entrada_ExportarXml& d) {
        db::Query& q = *d.Q_Nota_Entrada;
        int n = 0;
        for (int r = 0; r < q.LoadedRowCount(); ++r)
            n += q.RowValue(r, q.FieldByName(QStringLiteral("CHECK")).Index()).toInt();
        return n;
    }

    QTemporaryDir pasta;
    std::unique_ptr<TF_Nota_Entrada_Novo> form;
};

// Three checked invoices give three files holding the stored XML byte for byte; every mark is
// cleared. A second export writes nothing: the files there are kept, even when changed since, and
// the outcome names them.
TEST_F(ExportarXmlTest, WritesEachCheckedInvoicesStoredXmlAndNeverOverwrites) {
    const auto notas = ComXml();
    // Fatal, because the indexes 0 to 2 are used below.
    ASSERT_EQ(notas.size(), 3) << "the demo's three NF-e with a stored XML";
    const QString sucesso = QStringLiteral("Arquivos exportados com sucesso no caminho \"") + pasta.path() +
                            QStringLiteral("\"!");
    NoDialogo([&](TF_Nota_Entrada_ExportarXml& d) {
        EXPECT_EQ(d.lbCaminho->text(), pasta.path());
        QStringList chaves;
        for (const auto& n : notas)
            chaves << n.first;
        EXPECT_EQ(Chaves(d), chaves) << "only invoices whose key has a stored XML, newest first";
        Clica(d, QStringLiteral("b_SelecionarTodos"));
        EXPECT_EQ(Marcadas(d), 3);
        // The answers are queued in the order the messages appear, before the click that raises
        // them.
        dialogs.Expect(kPergunta, ui::mrYes).Expect(sucesso);
        Clica(d, QStringLiteral("B_Grava"));
        EXPECT_EQ(Marcadas(d), 0);
        EXPECT_EQ(d.gravados.size(), 3);
        for (const auto& n : notas) {
            SCOPED_TRACE(n.first.toStdString());
            EXPECT_EQ(Le(Arquivo(n)),
                      Scalar(QStringLiteral("SELECT arquivo_xml FROM xelpa_fis.mde_xmlnfe WHERE chave = '%1'")
                                 .arg(n.first))
                          .toUtf8());
        }

        // The other two files would hold the same bytes after an overwrite; this changed one makes
        // an overwrite visible.
        QFile mudado(Arquivo(notas[1]));
        ASSERT_TRUE(mudado.open(QIODevice::WriteOnly | QIODevice::Truncate));
        mudado.write("alterado pelo contador");
        mudado.close();
        // The first export cleared the marks, so inverting checks all three again.
        Clica(d, QStringLiteral("b_InverterSelecao"));
        dialogs.Expect(kPergunta, ui::mrYes)
            .Expect(
                sucesso + QStringLiteral("\n\nArquivos já existentes, mantidos sem alteração:\n") +
                QStringList{Arquivo(notas[0]), Arquivo(notas[1]), Arquivo(notas[2])}.join(QLatin1Char('\n')));
        Clica(d, QStringLiteral("B_Grava"));
        EXPECT_TRUE(d.gravados.isEmpty());
        EXPECT_EQ(Le(Arquivo(notas[1])), QByteArray("alterado pelo contador"));
        // Counts the files in the first invoice's month folder. The invoices may straddle two
        // months: with entry months 03, 03 and 02 the expected count is 2, not 3.
        EXPECT_EQ(QDir(pasta.filePath(QStringLiteral("11222333000181/") + notas[0].second))
                      .entryList(QDir::Files)
                      .filter(QStringLiteral(".xml"))
                      .size(),
                  qsizetype(std::count_if(notas.begin(), notas.end(),
                                          [&](const auto& n) { return n.second == notas[0].second; })))
            << "no second copy under another name";
    });
}

// Nothing is written before every check has passed: no invoice checked, "<Todas>" (no base folder),
// No to the question, a base folder that is not an absolute path. A date change brings the combo back
// to the register's company.
TEST_F(ExportarXmlTest, RefusesBeforeWritingAnything) {
    NoDialogo([&](TF_Nota_Entrada_ExportarXml& d) {
        dialogs.Expect(QStringLiteral("Não há notas fiscais selecionadas."));
        Clica(d, QStringLiteral("B_Grava"));

        Clica(d, QStringLiteral("b_SelecionarTodos"));
        dialogs.Expect(kPergunta, ui::mrNo);
        Clica(d, QStringLiteral("B_Grava"));
        EXPECT_EQ(Marcadas(d), 3) << "a No keeps the marks";

        d.Combo_Empresa->SetKeyValue(0);
        // Qt emits `activated` for a user's choice, not for a change made in code, so the test
        // emits it.
        emit d.Combo_Empresa->activated(d.Combo_Empresa->currentIndex());
        EXPECT_TRUE(d.lbCaminho->text().isEmpty());
        EXPECT_GE(Chaves(d).size(), 3) << "every permitted company's";
        // Marks are needed to get past the no-selection refusal; the missing base folder is then
        // reported without the question being asked.
        Clica(d, QStringLiteral("b_SelecionarTodos"));
        dialogs.Expect(QStringLiteral(
            "É necessário configurar o Caminho Base na aba \"Importação XML\" dos Parâmetros Fiscais."));
        Clica(d, QStringLiteral("B_Grava"));

        d.DataFinalEd->setDate(QDate::currentDate().addDays(1));
        EXPECT_EQ(d.Combo_Empresa->KeyValue().toDouble(), 1) << "the register's company again";
        EXPECT_EQ(d.lbCaminho->text(), pasta.path());
    });
    // QDir::isEmpty counts folders too, so not even the tax id folder may have been created.
    EXPECT_TRUE(QDir(pasta.path()).isEmpty());

    // The first base is relative. The second starts at the root but climbs out through "..", and
    // is refused as well.
    for (const QString& base :
         {QStringLiteral("xml/exportados"), pasta.path() + QStringLiteral("/../fora")}) {
        SCOPED_TRACE(base.toStdString());
        Sql(QStringLiteral("RESET SESSION AUTHORIZATION"));
        Base(base);
        Sessao(1, QStringLiteral("XELPA_DEMO"));
        NoDialogo([&](TF_Nota_Entrada_ExportarXml& d) {
            Clica(d, QStringLiteral("b_SelecionarTodos"));
            dialogs.Expect(kPergunta, ui::mrYes)
                .Expect(QStringLiteral(
                            "O Caminho Base configurado nos Parâmetros Fiscais não é uma pasta válida: \"") +
                        base + QStringLiteral("\""));
            Clica(d, QStringLiteral("B_Grava"));
        });
    }
    EXPECT_TRUE(QDir(pasta.path()).isEmpty());
}

// The file's name comes from the key alone, checked; the folder from the company's tax id without its
// marks and the entry month.
TEST(ArquivoXmlExportado, NamesComeFromTheKeyAndTheTaxIdOnly) {
    const QString chave = QStringLiteral("41240311222333000181550010000551011363448198");
    struct Caso {
        QString cgc;
        QString chave;
        QString esperado;
    };
    // An empty result means refusal. The 43-character key is one short; the two with "../" are
    // padded to exactly 44 characters (6 + 38 and 40 + 4), so a check of length alone would let
    // them through. The tax id loses its marks but keeps its letters: 12.ABC.345/01DE-35 becomes
    // 12ABC34501DE35. An empty tax id is refused even with a good key.
    for (const Caso& c : {
             Caso{QStringLiteral("11.222.333/0001-81"), chave,
                  QStringLiteral("/base/11222333000181/2024-03/NF") + chave + QStringLiteral(".xml")},
             Caso{QStringLiteral("12.ABC.345/01DE-35"), chave,
                  QStringLiteral("/base/12ABC34501DE35/2024-03/NF") + chave + QStringLiteral(".xml")},
             Caso{QStringLiteral("11.222.333/0001-81"), chave.left(43), {}},
             Caso{QStringLiteral("11.222.333/0001-81"), QStringLiteral("../../") + chave.left(38), {}},
             Caso{QStringLiteral("11.222.333/0001-81"), chave.left(40) + QStringLiteral("/../"), {}},
             Caso{QString(), chave, {}},
         }) {
        SCOPED_TRACE(c.chave.toStdString());
        EXPECT_EQ(ArquivoXmlExportado(QStringLiteral("/base"), c.cgc, QDate(2024, 3, 5), c.chave),
                  c.esperado);
    }
}

TEST_F(ExportarXmlTest, PictureOfTheDialog) {
    NoDialogo([&](TF_Nota_Entrada_ExportarXml& d) {
        d.resize(1366, 600);
        Clica(d, QStringLiteral("b_SelecionarTodos"));
        // Runs the event loop briefly so the resize and the new marks are painted before the
        // picture is taken.
        QTest::qWait(20);
        EXPECT_TRUE(testsupport::SavePicture(d, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("exportar_xml.png")));
    });
}

} // namespace
} // namespace exportar_xml
