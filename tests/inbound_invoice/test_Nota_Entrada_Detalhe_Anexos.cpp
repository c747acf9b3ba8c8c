// The editor's attachments tab as the demo clerk works it: a file added through the dialog
// "Detalhes Anexos", a change of the description alone keeping the stored bytes, another file
// replacing them, the delete; a payable's attachment read-only and opened from its own table under
// its base name inside the private folder; and the tab's and the dialog's pictures.
#include "test_Nota_Entrada_Detalhe_Abas.h"

#include "framework/AnexoArquivo.h"
#include "framework/Perguntador.h"
#include "inbound_invoice/U_Nota_Entrada_Detalhe_Anexos_Novo.h"
#include "platform/db/Query.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/PageControl.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace anexos_editor {

using Dialogo = xelpa::TF_Nota_Entrada_Detalhe_Anexos_Novo;

// The tests share two drivers: NaAba brings the editor to the tab and runs the steps there, and
// NoDialogo, called from inside those steps, works the modal dialog. Database checks go through
// Anexos, which reads the table itself and not the editor's dataset.
class AnexosEditorTest : public abas_nota::AbaNotaTest {
protected:
    // The editor on the invoice, on its attachments tab, the files opened into `abertos`.
    void NaAba(int sequencial, const std::function<void(QDialog&)>& passos) {
        // NaNota gets a function that prepares the editor and returns the tab to show, then the
        // steps, then the invoice's key. The opener is replaced in the preparing part, so it is in
        // place before any step can open a file.
        NaNota(
            [this] {
                editor->AbridorAnexos =
                    std::make_unique<xelpa::AnexoArquivo>(perguntador, [this](const QString& c) {
                        abertos << c;
                        return true;
                    });
                return editor->tabAnexos;
            },
            passos, sequencial);
    }

    QString Arquivo(const QString& nome, const QByteArray& conteudo) {
        const QString caminho = pasta.filePath(nome);
        // The QFile is local, so its destructor closes and flushes it on return; the whole content
        // is on disk before the dialog reads the path.
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }

    // The dialog as the clerk fills it from `botao`: the file chosen (none when empty), the
    // description typed (kept when null), then "Grava".
    void NoDialogo(QToolButton* botao, const QString& arquivo, const QString& descricao) {
        Dialogo& d = *editor->F_Nota_Entrada_Detalhe_Anexos_Novo;
        // The hook takes the place of the file chooser behind B_Anexo. It captures the path by
        // value because it stays set on the dialog after this method has returned.
        d.OpenDialogAnexo = [arquivo](QWidget*) {
            return arquivo;
        };
        // The steps must be registered before the click further down: the dialog is modal, so
        // click() does not come back until something inside has closed it.
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Anexos_Novo"), [&](QDialog&) {
            EXPECT_TRUE(d.arquivoAnexado.isEmpty()) << "each showing starts without a chosen file";
            if (!arquivo.isEmpty())
                testsupport::Clica(d, QStringLiteral("B_Anexo"));
            // Null and empty differ here: QString() leaves the description alone, while an empty
            // string that is not null would clear it.
            if (!descricao.isNull()) {
                d.edtDescricao->setFocus();
                d.edtDescricao->setPlainText(descricao);
            }
            // The focus leaves the memo before B_Grava is clicked, as it would when a clerk moves
            // on, so the typed text is no longer in a control that is still being edited.
            d.edtArquivo->setFocus();
            QApplication::processEvents();
            testsupport::Clica(d, QStringLiteral("B_Grava"));
        });
        // Clicking a disabled button does nothing in Qt. This check names the button at once,
        // where otherwise only a later comparison of rows would fail.
        ASSERT_TRUE(botao->isEnabled()) << botao->objectName().toStdString();
        botao->click();
        QApplication::processEvents();
    }

    // The invoice's own attachments as "name|description|content", by key.
    QString Anexos() {
        // concat_ws skips nulls, so a row with a null description would give two parts instead of
        // three. Without rows string_agg returns null, which coalesce turns into an empty string.
        // convert_from needs content that is valid UTF-8, so this suits only text attachments.
        return Scalar(
            QStringLiteral("SELECT coalesce(string_agg(concat_ws('|', nome_arquivo, descricao, "
                           "convert_from(arquivo, 'UTF8')), ' ' ORDER BY id_nota_entrada_anexos), '')"
                           " FROM xelpa_mat.nota_entrada_anexos WHERE sequencial_nota_entrada = %1")
                .arg(nota));
    }

    // The folder and the files in it are removed when the fixture is destroyed, so source files
    // last for the whole test.
    QTemporaryDir pasta;
    xelpa::PerguntadorSemTela perguntador;
    QStringList abertos;
};

// The steps build on each other: one row is added, changed twice, opened and deleted, and each
// expected string follows from the one before.
TEST_F(AnexosEditorTest, AFileIsAddedChangedAndDeletedThroughTheDialog) {
    Entra();
    NaAba(nota, [&](QDialog&) {
        EXPECT_FALSE(editor->B_ModificaAnexos->isEnabled());
        NoDialogo(editor->B_AdicionaAnexos, Arquivo(QStringLiteral("boleto.txt"), "primeiro"),
                  QStringLiteral("Boleto da nota"));
        EXPECT_EQ(Anexos(), "boleto.txt|Boleto da nota|primeiro");
        ASSERT_EQ(editor->Q_NotaEntradaAnexos->RecordCount(), 1);
        EXPECT_TRUE(editor->B_ModificaAnexos->isEnabled());

        // A change of the description alone keeps the file's name and bytes.
        NoDialogo(editor->B_ModificaAnexos, QString(), QStringLiteral("Boleto pago"));
        // The dialog started without a chosen file, yet name and content survive: saving with no
        // choice means keeping the file, not emptying it.
        EXPECT_EQ(Anexos(), "boleto.txt|Boleto pago|primeiro");
        // Another file replaces both.
        NoDialogo(editor->B_ModificaAnexos, Arquivo(QStringLiteral("recibo.txt"), "segundo"), QString());
        // The null description was not typed over, so "Boleto pago" from the previous step stays
        // beside the new name and bytes.
        EXPECT_EQ(Anexos(), "recibo.txt|Boleto pago|segundo");

        // The link opens the stored file.
        const int coluna = editor->grd_Anexos->ColumnByField(QStringLiteral("NOME_ARQUIVO"));
        ASSERT_GE(coluna, 0);
        const QString aberto = editor->cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(0);
        EXPECT_EQ(QFileInfo(aberto).fileName(), "recibo.txt");

        // The answer has to be queued before the click that raises the question. No comes first,
        // to show the row survives; then Yes removes the same row.
        dialogs.Expect(QStringLiteral("Deseja excluir registro?"), ui::mrNo);
        editor->B_ExcluiAnexos->click();
        EXPECT_EQ(Anexos(), "recibo.txt|Boleto pago|segundo");
        dialogs.Expect(QStringLiteral("Deseja excluir registro?"), ui::mrYes);
        editor->B_ExcluiAnexos->click();
        EXPECT_EQ(Anexos(), "");
        // The table was checked just above; this checks that the editor's own dataset has followed
        // the delete.
        EXPECT_TRUE(editor->Q_NotaEntradaAnexos->IsEmpty());
    });
}

TEST_F(AnexosEditorTest, APayablesAttachmentIsReadOnlyAndOpensAsItsBaseNameInsideThePrivateFolder) {
    // A payable without attachments is picked, so the row inserted below is the only one the tab
    // can show for it.
    const int titulo = Conta(QStringLiteral(
        "SELECT min(t.sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar t WHERE t.codigo_empresa = 1 AND "
        "NOT "
        "EXISTS (SELECT 1 FROM xelpa_fin.titulo_pagar_anexos a WHERE a.sequencial_titulo_pagar = "
        "t.sequencial_titulo_pagar)"));
    ASSERT_GT(titulo, 0);
    Sql(QStringLiteral("UPDATE xelpa_fin.titulo_pagar SET sequencial_nota_entrada = %1 "
                       "WHERE sequencial_titulo_pagar = %2")
            .arg(nota)
            .arg(titulo));
    Sql(QStringLiteral("DELETE FROM xelpa_mat.vencimentos_nota WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    // The stored name holds directories that lead upwards. With '../../etc/contrato.txt' the
    // opened file must be called contrato.txt and lie directly in the private folder, which the
    // path checks at the end compare. All rows are prepared before Entra, so the editor finds them
    // when it opens.
    Sql(QStringLiteral("INSERT INTO xelpa_fin.titulo_pagar_anexos (id_titulo_pagar_anexos, "
                       "sequencial_titulo_pagar, descricao, nome_arquivo, arquivo) VALUES (990001, %1, "
                       "'Contrato', '../../etc/contrato.txt', convert_to('do titulo', 'UTF8'))")
            .arg(titulo));
    Entra();
    NaAba(nota, [&](QDialog&) {
        db::Query& q = *editor->Q_NotaEntradaAnexos;
        ASSERT_EQ(q.RecordCount(), 1);
        EXPECT_EQ(q.FieldByName(QStringLiteral("TIPO")).AsString(), "T");
        // Only the invoice's own rows are changed here.
        EXPECT_FALSE(editor->B_ModificaAnexos->isEnabled());
        EXPECT_FALSE(editor->B_ExcluiAnexos->isEnabled());
        // The handler is called directly, past the disabled button, and no steps are registered
        // for the dialog, so the handler itself has to leave without showing it.
        editor->B_ModificaAnexosClick();
        EXPECT_EQ(
            Conta("SELECT count(*) FROM xelpa_fin.titulo_pagar_anexos WHERE id_titulo_pagar_anexos = 990001"),
            1);

        const QString aberto = editor->cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(0);
        // One opening is recorded, and the path handed to the opener is the same one the click
        // handler returns.
        ASSERT_EQ(abertos, QStringList{aberto});
        EXPECT_EQ(QFileInfo(aberto).fileName(), "contrato.txt");
        EXPECT_EQ(QFileInfo(aberto).absolutePath(),
                  QFileInfo(xelpa::AnexoArquivo::PastaPrivada()).absoluteFilePath());
        // The right name in the right folder is not enough: the file must also hold the bytes
        // stored for the payable.
        QFile f(aberto);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "do titulo");
    });
}

TEST_F(AnexosEditorTest, PicturesOfTheAttachmentsTabAndItsDialog) {
    Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_entrada_anexos (id_nota_entrada_anexos, sequencial_nota_entrada, "
            "descricao, nome_arquivo, arquivo) VALUES "
            "(990001, %1, 'Nota fiscal digitalizada', 'nota_digitalizada.pdf', 'x'), "
            "(990002, %1, 'Comprovante de entrega assinado pelo motorista', 'canhoto.jpg', 'x')")
            .arg(nota));
    Entra();
    NaAba(nota, [&](QDialog& f) {
        // The size is set and the pending events are handled before the picture, so the layout has
        // settled at 1366x768.
        f.resize(1366, 768);
        QApplication::processEvents();
        EXPECT_EQ(editor->grd_Anexos->DataSet()->RecordCount(), 2);
        EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("editor_anexos_1366x768.png")));
        Dialogo& d = *editor->F_Nota_Entrada_Detalhe_Anexos_Novo;
        // `d` and `dialogo` are the same window; `d` gives typed access to B_Sair. Leaving that
        // way closes the modal dialog without saving, so the click below can return.
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Anexos_Novo"), [&](QDialog& dialogo) {
            QApplication::processEvents();
            EXPECT_TRUE(testsupport::SavePicture(dialogo, QStringLiteral("inbound_invoice"),
                                                 QStringLiteral("dialogo_anexos_nota.png")));
            d.B_Sair->click();
        });
        editor->B_ModificaAnexos->click();
    });
}

} // namespace anexos_editor
