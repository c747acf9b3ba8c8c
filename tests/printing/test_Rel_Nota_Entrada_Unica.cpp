// The printing subsystem's print-parameter dialog base (the guard of View and Print, Enter as next
// field, the print permission) and the single-invoice report opened from the register: the two
// refusals of the destination company, a typed value validated before the action, the preview,
// the print read back from its PDF and the empty materials list.

#include "printing/C_Print_Form.h"
#include "printing/U_Rel_Nota_Entrada_Unica.h"
#include "printing/U_Relatorio_Nota_Entrada_Unica.h"

#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_Preview.h"
#include "platform/core/Exception.h"
#include "platform/report/Render.h"
#include "platform/text/Format.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/DemoFixture.h"
#include "support/FormDriver.h"
#include "support/PdfPrinter.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

#include <QApplication>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using printing::TF_Print_Form;
using printing::TF_Rel_Nota_Entrada_Unica;

namespace {

// A dialog of the base with two fields and a grid; its actions run what the test gives them.
class Parametros : public TF_Print_Form {
public:
    Parametros() {
        setObjectName(QStringLiteral("F_Parametros"));
        auto* area = new QWidget;
        auto* layout = new QVBoxLayout(area);
        for (QWidget* w :
             {static_cast<QWidget*>(primeiro), static_cast<QWidget*>(grade), static_cast<QWidget*>(segundo)})
            layout->addWidget(w);
        ClientLayout()->addWidget(area);
        grade->setModel(&modelo);
        grade->setCurrentIndex(modelo.index(0, 0));
    }
    void B_VisualizaClick(QObject* Sender) override { executa(Sender); }
    void B_ImprimeClick(QObject* Sender) override { executa(Sender); }

    QLineEdit* primeiro = new QLineEdit;
    QTableView* grade = new QTableView;
    QLineEdit* segundo = new QLineEdit;
    QStandardItemModel modelo{2, 3};
    QList<QObject*> remetentes;
    std::function<void()> durante;

private:
    void executa(QObject* Sender) {
        remetentes << Sender;
        if (durante)
            durante();
    }
};

void Ativa(QWidget& w) {
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
}

class PrintFormTest : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(QLatin1Char('\n')).toStdString();
    }
    ui::ScriptedDialogs dialogs;
};

} // namespace

TEST_F(PrintFormTest, ASecondClickWhileAnActionRunsIsDroppedAndAFailureFreesBothButtons) {
    Parametros form;
    Ativa(form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Relatorio"));
    // The print permission enabled both buttons.
    EXPECT_TRUE(form.B_Visualiza->isEnabled());
    EXPECT_TRUE(form.B_Imprime->isEnabled());

    // Clicks while View runs (a preview or a printer question lets them through) do nothing.
    form.durante = [&] {
        EXPECT_TRUE(form.Running());
        form.B_Visualiza->click();
        form.B_Imprime->click();
    };
    form.B_Visualiza->click();
    ASSERT_EQ(form.remetentes.size(), 1);
    EXPECT_EQ(form.remetentes[0], form.B_Visualiza);
    EXPECT_FALSE(form.Running());
    // The next click after it works, and tells its handler which button it was.
    form.B_Imprime->click();
    ASSERT_EQ(form.remetentes.size(), 2);
    EXPECT_EQ(form.remetentes[1], form.B_Imprime);

    // A failure reaches the error display, and both buttons work again afterwards.
    form.durante = [] {
        throw core::Exception(QStringLiteral("Impressora fora do ar"));
    };
    dialogs.Expect(QStringLiteral("Impressora fora do ar"));
    form.B_Imprime->click();
    EXPECT_FALSE(form.Running());
    form.durante = {};
    form.B_Visualiza->click();
    form.B_Imprime->click();
    EXPECT_EQ(form.remetentes.size(), 5);

    // The pop-up menu's short-cuts have no action of their own.
    form.primeiro->setFocus();
    for (const QKeySequence& tecla : {QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::CTRL | Qt::Key_P)})
        QTest::keySequence(form.primeiro, tecla);
    QTest::keyClick(form.primeiro, Qt::Key_Escape);
    EXPECT_EQ(form.remetentes.size(), 5);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(PrintFormTest, EnterMovesToTheNextFieldAndInAGridToTheNextColumnWrapping) {
    Parametros form;
    Ativa(form);
    form.primeiro->setFocus();
    QTest::keyClick(form.primeiro, Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), form.grade);
    QTest::keyClick(form.grade, Qt::Key_Return);
    EXPECT_EQ(form.grade->currentIndex().column(), 1);
    QTest::keyClick(form.grade, Qt::Key_Return);
    EXPECT_EQ(form.grade->currentIndex().column(), 2);
    // From the last column back to the first; the focus stays in the grid.
    QTest::keyClick(form.grade, Qt::Key_Return);
    EXPECT_EQ(form.grade->currentIndex().column(), 0);
    EXPECT_EQ(form.focusWidget(), form.grade);
}

namespace {

class NotaUnicaTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        nota = NotaAbertaComItens();
        // A closed copy of the invoice gives its materials an average cost.
        NovaNota(nota, QStringLiteral("F"));
        lista = Abre(false);
    }
    void TearDown() override {
        lista.reset();
        DemoTest::TearDown();
    }
    // Shows the dialog from the register's report button on the invoice `sequencial`.
    void Mostra(int sequencial, const std::function<void(TF_Rel_Nota_Entrada_Unica&)>& driver) {
        Posiciona(*lista, sequencial);
        modals.Drive(QStringLiteral("F_Rel_Nota_Entrada_Unica"), [&](QDialog& d) {
            auto& dialogo = static_cast<TF_Rel_Nota_Entrada_Unica&>(d);
            Ativa(dialogo);
            driver(dialogo);
            testsupport::Clica(dialogo, QStringLiteral("B_Sair"));
        });
        testsupport::Clica(*lista, QStringLiteral("BtnImprime1"));
    }
    QString Coluna(const QString& expressao, int sequencial) {
        return Scalar(
            QStringLiteral("SELECT %1 FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %2")
                .arg(expressao)
                .arg(sequencial));
    }

    int nota = 0;
    std::unique_ptr<xelpa::TF_Nota_Entrada_Novo> lista;
    QTemporaryDir pasta;
};

} // namespace

TEST_F(NotaUnicaTest, TheDestinationIsCheckedBeforeTheReportIsPreviewedOrPrinted) {
    const QString arquivo = pasta.filePath(QStringLiteral("nota.pdf"));
    testsupport::PdfPrinter impressora({arquivo});
    Mostra(nota, [&](TF_Rel_Nota_Entrada_Unica& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Nota de Entrada"));
        EXPECT_EQ(d.NotaEntradaID->text(), Coluna(QStringLiteral("nota_entrada"), nota));
        EXPECT_EQ(d.EmpresaOrigemID->text(), QStringLiteral("1"));
        EXPECT_EQ(
            d.EmpresaOrigemRazaoSocial->text(),
            Scalar(QStringLiteral("SELECT razao_social FROM xelpa_fis.empresa WHERE codigo_empresa = 1")));
        EXPECT_TRUE(d.B_Visualiza->isEnabled());
        EXPECT_TRUE(d.B_Imprime->isEnabled());

        // No destination: the error, the focus back on it, nothing shown.
        dialogs.Expect(QStringLiteral("A empresa destino deve ser informada!"));
        testsupport::Clica(d, QStringLiteral("B_Visualiza"));
        EXPECT_EQ(d.focusWidget(), d.EmpresaDestinoID);

        // A company that does not exist, typed and not left: validated before the action.
        QTest::keyClicks(d.EmpresaDestinoID, QStringLiteral("999"));
        ASSERT_EQ(d.focusWidget(), d.EmpresaDestinoID);
        dialogs.Expect(QStringLiteral("A empresa 999 não existe."));
        testsupport::Clica(d, QStringLiteral("B_Imprime"));
        EXPECT_TRUE(d.EmpresaDestinoRazaoSocial->text().isEmpty());
        EXPECT_EQ(d.focusWidget(), d.EmpresaDestinoID);

        // Text that is no company code is refused when the field is left, and nothing runs.
        testsupport::Digita(d, QStringLiteral("EmpresaDestinoID"), QStringLiteral("2x"));
        dialogs.Expect(QStringLiteral("'2x' não é um valor inteiro válido"));
        testsupport::Clica(d, QStringLiteral("B_Imprime"));
        EXPECT_EQ(impressora.Count(), 0);

        // The origin company itself is a valid destination. Print asks for the printer; a
        // cancelled question prints nothing.
        testsupport::Digita(d, QStringLiteral("EmpresaDestinoID"), QStringLiteral("1"));
        impressora.Cancel = true;
        testsupport::Clica(d, QStringLiteral("B_Imprime"));
        EXPECT_EQ(d.EmpresaDestinoRazaoSocial->text(), d.EmpresaOrigemRazaoSocial->text());
        EXPECT_EQ(impressora.Count(), 0);
        EXPECT_FALSE(QFile::exists(arquivo));
        EXPECT_TRUE(testsupport::SavePicture(d, QStringLiteral("printing"),
                                             QStringLiteral("F_Rel_Nota_Entrada_Unica.png")));

        impressora.Cancel = false;
        testsupport::Clica(d, QStringLiteral("B_Imprime"));
        EXPECT_EQ(impressora.Count(), 1);

        // View previews without asking for a printer.
        modals.Drive(QStringLiteral("F_Preview"), [&](QDialog& p) {
            const report::PreparedReport* paginas = static_cast<xelpa::TF_Preview&>(p).Pages();
            ASSERT_TRUE(paginas);
            EXPECT_EQ(paginas->PageCount(), 1);
            EXPECT_TRUE(paginas->PageImage(0, 110).save(testsupport::TestOutputPath(
                QStringLiteral("printing"), QStringLiteral("relatorio_nota_entrada_unica.png"))));
            p.close();
        });
        testsupport::Clica(d, QStringLiteral("B_Visualiza"));
        EXPECT_EQ(impressora.Count(), 1);
    });

    const std::vector<testsupport::PdfPage> paginas = testsupport::ReadPdf(arquivo);
    ASSERT_EQ(paginas.size(), 1u);
    const testsupport::PdfPage& p = paginas[0];
    EXPECT_FALSE(p.landscape());
    const QString texto = p.text();
    EXPECT_TRUE(texto.contains(QStringLiteral("Nota de Entrada"))) << texto.toStdString();
    EXPECT_EQ(p.after(QStringLiteral("Número")), Coluna(QStringLiteral("nota_entrada"), nota));
    EXPECT_TRUE(texto.contains(QStringLiteral("Empresa Destino 1"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(
        QStringLiteral("Total da Nota ") +
        text::FormatFloat(QStringLiteral("###,##0.00"),
                          core::Decimal::FromString(Coluna(QStringLiteral("valor_total"), nota)))))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("M A T E R I A I S")));
    // Each item in its order, with the company's average cost of its material today.
    const QString itens = Scalar(
        QStringLiteral(
            "SELECT string_agg(m.nome || ';' || coalesce(xelpa_mat.custo_medio(m.codigo_material, "
            "localtimestamp(0), "
            "1)::text, ''), '|' ORDER BY i.sequencial_item_entrada) FROM xelpa_mat.item_entrada i JOIN "
            "xelpa_mat.material m ON m.codigo_material = i.codigo_material WHERE i.sequencial_nota_entrada = "
            "%1 AND "
            "i.codigo_almoxarifado > 0")
            .arg(nota));
    ASSERT_FALSE(itens.isEmpty());
    qsizetype depois = 0;
    for (const QString& item : itens.split(u'|')) {
        const QString nome = item.section(u';', 0, 0), custo = item.section(u';', 1);
        ASSERT_FALSE(custo.isEmpty()) << nome.toStdString();
        const qsizetype em = texto.indexOf(nome, depois);
        ASSERT_GE(em, 0) << nome.toStdString() << "\n" << texto.toStdString();
        EXPECT_TRUE(texto.mid(em)
                        .section(u' ', 0, 12)
                        .contains(text::FormatFloat(QStringLiteral("###,###,##0.0000"),
                                                    core::Decimal::FromString(custo))))
            << item.toStdString() << "\n"
            << texto.mid(em, 200).toStdString();
        depois = em + nome.size();
    }
}

TEST_F(NotaUnicaTest, AnInvoiceWithoutItemsPrintsItsHeaderAndAnEmptyMaterialsList) {
    const int vazia = NovaNota(nota, QStringLiteral("A"), false);
    const QString arquivo = pasta.filePath(QStringLiteral("vazia.pdf"));
    testsupport::PdfPrinter impressora({arquivo});
    Mostra(vazia, [&](TF_Rel_Nota_Entrada_Unica& d) {
        // The destination chosen in the companies' search.
        modals.Drive(QStringLiteral("F_PesquisaGlobal2"), [&](QDialog& p) {
            auto& pesquisa = static_cast<xelpa::TF_PesquisaGlobal2&>(p);
            ASSERT_TRUE(pesquisa.Query->Locate(QStringLiteral("Código Empresa"), 2));
            testsupport::Clica(pesquisa, QStringLiteral("B_OK"));
        });
        d.BtnPesquisaEmpresaDestino->click();
        EXPECT_EQ(d.EmpresaDestinoID->text(), QStringLiteral("2"));
        EXPECT_EQ(
            d.EmpresaDestinoRazaoSocial->text(),
            Scalar(QStringLiteral("SELECT razao_social FROM xelpa_fis.empresa WHERE codigo_empresa = 2")));
        testsupport::Clica(d, QStringLiteral("B_Imprime"));
    });
    const std::vector<testsupport::PdfPage> paginas = testsupport::ReadPdf(arquivo);
    ASSERT_EQ(paginas.size(), 1u);
    const QString texto = paginas[0].text();
    EXPECT_TRUE(texto.contains(QStringLiteral("Empresa Destino 2"))) << texto.toStdString();
    // The column heads, then straight the page's footer.
    EXPECT_EQ(paginas[0].after(QStringLiteral("(R$)")), QStringLiteral("XELPA")) << texto.toStdString();
}
