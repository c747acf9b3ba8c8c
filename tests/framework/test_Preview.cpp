// The report preview: pages of a prepared report, the page box and its keys, the zoom list, and
// printing and saving the pages shown.
#include "framework/U_Listagem.h"
#include "framework/U_Preview.h"
#include "framework/U_XELPA_Controles.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "platform/report/Render.h"
#include "platform/report/Viewer.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/TNumEdit.h"
#include "support/FormDriver.h"
#include "support/PdfPrinter.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace xelpa;

namespace {

// Paths come from the shared test output area, under the framework group, so the pictures and PDFs
// stay there after a run and can be looked at by name.
QString outputPath(const QString& name) {
    return testsupport::TestOutputPath(QStringLiteral("framework"), name);
}

// A listing of 150 rows: three portrait pages of 62, 62 and 26 rows.
struct Listagem {
    // The fields are defined before Open and the grid's source and columns are set before
    // CriaRelatorio, which takes the report's layout from the grid. A column added after that call
    // would have no place in the expected page text.
    Listagem() {
        rows.AddField(QStringLiteral("ID"), db::FieldType::Integer);
        rows.AddField(QStringLiteral("NOME"), db::FieldType::String, 40);
        rows.Open();
        for (int i = 1; i <= 150; ++i) {
            // Each row goes through Append, the two field writes and Post. The number in the name
            // equals the ID, so a name tells which page its row belongs on: pages one and two end
            // at rows 62 and 124, and page three holds 125 to 150.
            rows.Append();
            rows.FieldByName(QStringLiteral("ID")).SetAsInteger(i);
            rows.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Cliente %1").arg(i));
            rows.Post();
        }
        grid.SetDataSource(&source);
        grid.AddColumn({.fieldName = QStringLiteral("ID"), .caption = QStringLiteral("Código"), .width = 70});
        grid.AddColumn(
            {.fieldName = QStringLiteral("NOME"), .caption = QStringLiteral("Nome"), .width = 220});
        relatorio.CriaRelatorio(grid);
        relatorio.QRLabel1.Caption = QStringLiteral("Listagem Clientes");
    }
    // The order of these members matters: source takes the address of rows, and grid and relatorio
    // are bound to what stands above them. Members are destroyed in reverse, so the report goes
    // first and the rows last.
    db::MemDataSet rows;
    db::DataSource source{nullptr, &rows};
    ui::DBGrid grid;
    TF_Listagem relatorio;
};

class PreviewTest : public ::testing::Test {
protected:
    // Opens the preview of the listing and runs `drive` on it while it is shown.
    void Abre(const std::function<void(TF_Preview&)>& drive) {
        // The script is registered before Preview is called, because the lambda has to run while
        // the dialog is open. A failed ASSERT inside `drive` returns only from `drive`, so B_Sair
        // is still clicked and the dialog does not stay open.
        modals.Drive(QStringLiteral("F_Preview"), [&](QDialog& d) {
            // The cast is unchecked and relies on the dialog named F_Preview being a TF_Preview.
            auto& preview = static_cast<TF_Preview&>(d);
            drive(preview);
            preview.B_Sair->click();
        });
        Preview(listagem.relatorio);
        // Anything a script still reports after the preview has closed fails the test, and the
        // joined text shows each entry on its own line.
        EXPECT_TRUE(modals.Verify().isEmpty()) << modals.Verify().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(QLatin1Char('\n')).toStdString();
    }
    // The viewer counts pages from 1, unlike PageImage, which takes an index from 0.
    static int Pagina(TF_Preview& p) { return p.ppViewer1->AbsolutePageNo(); }
    // Keys are sent to the page box itself, not to the viewer, so these tests cover scrolling and
    // page turning while the box receives the input.
    static void Tecla(TF_Preview& p, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(p.NumEdit1, Qt::Key(key), mods);
    }
    // Picks an entry by its visible text. findText gives -1 for a missing entry, and the ASSERT
    // then leaves only this helper, with the caller running on at the old zoom.
    static void Zoom(TF_Preview& p, const QString& item) {
        const int index = p.TessumComboBox1->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        p.TessumComboBox1->setCurrentIndex(index);
        // The handler is called directly because choosing an index in code does not emit the combo
        // box's activated signal, and choosing the entry that is already current emits no index
        // change either.
        p.TessumComboBox1Change();
    }

    Listagem listagem;
    ui::ScriptedDialogs dialogs;
    ui::ScriptedModals modals;
};

TEST_F(PreviewTest, OpensOnTheFirstPageAtPageWidthAndWritesItsPictures) {
    Abre([](TF_Preview& p) {
        EXPECT_EQ(p.windowTitle(), QStringLiteral("Visualização"));
        ASSERT_TRUE(p.Pages());
        EXPECT_EQ(p.Pages()->PageCount(), 3);
        EXPECT_EQ(Pagina(p), 1);
        EXPECT_EQ(p.NumEdit1->Value(), 1);
        EXPECT_EQ(p.L_Status->text(), QStringLiteral("Página 1 de 3"));
        EXPECT_EQ(p.TessumComboBox1->currentText(), QStringLiteral("Largura da Página"));
        EXPECT_EQ(p.ppViewer1->Zoom(), report::ZoomSetting::PageWidth);
        EXPECT_TRUE(p.grab().save(outputPath(QStringLiteral("preview.png"))));
        // Index 0 is the page the viewer calls page 1.
        EXPECT_TRUE(p.Pages()->PageImage(0, 96).save(outputPath(QStringLiteral("preview_pagina1.png"))));
    });
}

TEST_F(PreviewTest, ZoomListSetsTheViewersZoom) {
    Abre([](TF_Preview& p) {
        struct Caso {
            const char* item;
            int percent; // 0: follows the window
        };
        for (const Caso& c : {Caso{"Tamanho Normal", 100}, Caso{"100%", 100}, Caso{"10%", 10},
                              Caso{"25%", 25}, Caso{"50%", 50}, Caso{"75%", 75}, Caso{"150%", 150}}) {
            SCOPED_TRACE(c.item);
            Zoom(p, QString::fromUtf8(c.item));
            EXPECT_EQ(p.ppViewer1->ZoomPercentage(), c.percent);
            // The page is drawn at that size: A4 is 794 pixels wide at 100 %.
            const QWidget* pagina = p.ppViewer1->widget();
            // DeadSpace lies on both sides of the page, so it is taken off twice before comparing.
            // At 25 % the expected width is 198.5 pixels, and at 150 % it is 1191; the tolerance
            // of 2 absorbs rounding to whole pixels.
            EXPECT_NEAR(pagina->width() - 2 * p.ppViewer1->DeadSpace, 794 * c.percent / 100.0, 2);
        }
        // The two that follow the window: the page's width, or all of the page, fits the viewer.
        const QSize room = p.ppViewer1->maximumViewportSize();
        Zoom(p, QStringLiteral("Largura da Página"));
        EXPECT_LE(p.ppViewer1->widget()->width(), room.width());
        // The lower bound is needed as well: without it a page left at 10 % would also pass as
        // fitting the width.
        EXPECT_GT(p.ppViewer1->widget()->width(), room.width() - 40);
        Zoom(p, QStringLiteral("Página Inteira"));
        EXPECT_LE(p.ppViewer1->widget()->height(), room.height());
        EXPECT_LE(p.ppViewer1->widget()->width(), room.width());
        // An A4 page that is 794 pixels wide is about 1123 high, so showing all of it in this
        // window takes less than full size.
        EXPECT_LT(p.ppViewer1->ZoomPercentage(), 100);
    });
}

TEST_F(PreviewTest, PageBoxKeysAndButtonsMoveThroughThePages) {
    Abre([](TF_Preview& p) {
        // A typed number and Enter go to that page; the box then follows the buttons.
        testsupport::Digita(p, QStringLiteral("NumEdit1"), QStringLiteral("3"));
        Tecla(p, Qt::Key_Return);
        EXPECT_EQ(Pagina(p), 3);
        // From page 3 this button goes back one page; the box and the status text must both
        // follow, although neither was typed in.
        p.SpeedButton4->click();
        EXPECT_EQ(Pagina(p), 2);
        EXPECT_EQ(p.NumEdit1->Value(), 2);
        EXPECT_EQ(p.L_Status->text(), QStringLiteral("Página 2 de 3"));
        p.SpeedButton3->click();
        EXPECT_EQ(Pagina(p), 1);
        p.SpeedButton6->click();
        EXPECT_EQ(Pagina(p), 3);
        p.SpeedButton5->click(); // past the last page
        EXPECT_EQ(Pagina(p), 3);
        // There is no page 9, so page 3 stays in view and the box must show 3 again instead of the
        // number typed. Key_Enter is the keypad's key, where the earlier step used Key_Return from
        // the main keyboard.
        testsupport::Digita(p, QStringLiteral("NumEdit1"), QStringLiteral("9"));
        Tecla(p, Qt::Key_Enter);
        EXPECT_EQ(Pagina(p), 3);
        EXPECT_EQ(p.NumEdit1->Value(), 3);

        struct Caso {
            int key;
            Qt::KeyboardModifiers mods;
            int pagina;
        };
        // The order of the cases carries the check. Ctrl+Home goes to page 1 and Ctrl+End back to
        // 3; the last two then start from page 3, where staying put proves that Home turns pages
        // only with Ctrl alone.
        for (const Caso& c :
             {Caso{Qt::Key_Home, Qt::ControlModifier, 1}, Caso{Qt::Key_End, Qt::ControlModifier, 3},
              Caso{Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, 3},
              Caso{Qt::Key_Home, Qt::NoModifier, 3}}) {
            SCOPED_TRACE(testing::Message() << c.key << " " << int(c.mods));
            Tecla(p, c.key, c.mods);
            EXPECT_EQ(Pagina(p), c.pagina);
            EXPECT_EQ(p.NumEdit1->Value(), c.pagina);
        }
    });
}

TEST_F(PreviewTest, PageUpAndDownScrollAndTurnThePageAtTheEdges) {
    Abre([](TF_Preview& p) {
        Zoom(p, QStringLiteral("100%")); // taller than the viewer, so it scrolls
        report::Viewer& v = *p.ppViewer1;
        ASSERT_GT(v.verticalScrollBar()->maximum(), 0);
        // Starts from the top of page 1, so the scroll bar values checked next count from zero.
        Tecla(p, Qt::Key_Home, Qt::ControlModifier);
        ASSERT_TRUE(v.AtTop());

        Tecla(p, Qt::Key_PageDown);
        EXPECT_EQ(Pagina(p), 1);
        // Page Down moves ten single steps and Down moves one, which is why the value after both
        // is 11 steps.
        EXPECT_EQ(v.verticalScrollBar()->value(), 10 * v.verticalScrollBar()->singleStep());
        Tecla(p, Qt::Key_Down);
        EXPECT_EQ(v.verticalScrollBar()->value(), 11 * v.verticalScrollBar()->singleStep());
        Tecla(p, Qt::Key_End); // the bottom of the page, on the same page
        EXPECT_TRUE(v.AtBottom());
        EXPECT_EQ(Pagina(p), 1);
        Tecla(p, Qt::Key_PageDown); // at the bottom: the next page, from its top
        EXPECT_EQ(Pagina(p), 2);
        EXPECT_TRUE(v.AtTop());
        Tecla(p, Qt::Key_PageUp); // at the top: the previous page, at its bottom
        EXPECT_EQ(Pagina(p), 1);
        EXPECT_TRUE(v.AtBottom());
        EXPECT_EQ(p.NumEdit1->Value(), 1);

        // Page Down at the bottom of the last page keeps the last page.
        Tecla(p, Qt::Key_End, Qt::ControlModifier);
        // Ctrl+End selects the last page, and plain End then moves to its bottom. Only from that
        // edge would Page Down try to turn the page.
        Tecla(p, Qt::Key_End);
        Tecla(p, Qt::Key_PageDown);
        EXPECT_EQ(Pagina(p), 3);
        EXPECT_TRUE(v.AtBottom());
    });
}

TEST_F(PreviewTest, PrintsAndSavesThePagesShown) {
    const QString impresso = outputPath(QStringLiteral("preview_impresso.pdf"));
    const QString salvo = outputPath(QStringLiteral("preview_salvo.pdf"));
    // Removes the file of an earlier run, so the first save finds nothing to replace and asks no
    // question; none is scripted for it.
    QFile::remove(salvo);
    testsupport::PdfPrinter impressora({impresso});
    // The installer returns the chooser it replaces, which is put back after the preview closes.
    // The lambda holds `salvo` by reference, so it must not stay installed beyond this test.
    const EscolhaArquivo anterior =
        InstalaEscolhaArquivoExportacao([&](const DialogoExportacao&) { return salvo; });
    Abre([&](TF_Preview& p) {
        p.Imprime1->trigger(); // Ctrl+P clicks Imprime
        p.B_Salva->click();
        // Saving again over the file asks first; No leaves it as it was.
        QFile f(salvo);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        // Five known bytes take the place of the saved PDF, so any later write to the file would
        // show.
        f.write("antes");
        f.close();
        // The answer has to be scripted before the click, since the question is asked while the
        // click is being handled.
        dialogs.Expect(QStringLiteral("Arquivo já existe. Deseja substituí-lo?"), ui::mrNo);
        p.B_Salva->click();
    });
    InstalaEscolhaArquivoExportacao(anterior);
    EXPECT_EQ(impressora.Count(), 1);
    EXPECT_EQ(impressora.PageCounts(), QList<int>{3});
    const auto pages = testsupport::ReadPdf(impresso);
    // The page count is asserted before pages[2] is read, which would otherwise be out of range.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(pages[2].text().contains(QStringLiteral("Cliente 150")));
    QFile f(salvo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("antes"));
}

TEST_F(PreviewTest, SavedPagesAreThePrintedPages) {
    const QString salvo = outputPath(QStringLiteral("preview_salvo2.pdf"));
    QFile::remove(salvo);
    const EscolhaArquivo anterior = InstalaEscolhaArquivoExportacao([&](const DialogoExportacao& d) {
        // Checked inside the chooser, because the dialog's settings are only available while it is
        // being asked for a path.
        EXPECT_EQ(d.extensaoPadrao, QStringLiteral("pdf"));
        return salvo;
    });
    Abre([](TF_Preview& p) { p.B_Salva->click(); });
    InstalaEscolhaArquivoExportacao(anterior);
    const auto pages = testsupport::ReadPdf(salvo);
    ASSERT_EQ(pages.size(), 3u);
    // The text must begin with the title, the two column captions and the first row, in that
    // order. The space after the last 1 keeps "Cliente 10" from matching.
    EXPECT_TRUE(pages[0].text().startsWith(QStringLiteral("Listagem Clientes Código Nome 1 Cliente 1 ")));
    EXPECT_TRUE(pages[2].text().contains(QStringLiteral("Página: 3")));
}

} // namespace
