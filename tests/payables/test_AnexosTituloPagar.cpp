// The attachments of a payable over the demo: the two refusals, the file's content stored with its
// row, a description-only change that keeps it, a stored name with folders opened under its base
// name in the private folder, and the invoice's attachments window.
#include "framework/AnexoArquivo.h"
#include "framework/Perguntador.h"
#include "payables/Titulo_Pagar_Anexos/AnexosTituloPagar.h"
#include "payables/Titulo_Pagar_Anexos/U_Titulo_Pagar_Detalhe_Anexos.h"
#include "payables/Titulo_Pagar_Detalhe/AbaAnexos.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "support/DemoFixture.h"
#include "support/FormDriver.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the attachment tab and the invoice's attachments window with the user's part scripted. This
// class answers No to each question and records it, while a callback in the fixture collects the
// paths that would have been opened. A test first arms the modal dialog with its file, description
// and expected refusal, then clicks the tab's button, which runs the dialog. Results are checked
// in the database, in the buttons' state and in the collected paths. The same opener serves the
// tab and the invoice window, so both add to one list.
class PerguntadorTeste : public xelpa::PerguntadorSemTela {
public:
    QStringList perguntas;
    bool Pergunta(const QString& texto, ui::MsgDlgType) override {
        perguntas << texto;
        return false;
    }
};

// Holds one open payable in edit with its attachment tab. The opener refers to the questioner and
// its callback writes to the path list, so both are declared before the tab and outlive it.
class AnexosTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        if (IsSkipped())
            return;
        // A payable without attachments lets the tests count from zero and expect the modify
        // button to be disabled at first.
        chave = Conta(QStringLiteral(
            "SELECT min(t.sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar t "
            "WHERE t.codigo_empresa = 1 AND t.data_baixa IS NULL AND t.origem = 'M' AND NOT EXISTS"
            " (SELECT 1 FROM xelpa_fin.titulo_pagar_anexos a"
            "   WHERE a.sequencial_titulo_pagar = t.sequencial_titulo_pagar)"));
        ASSERT_GT(chave, 0);
        Sessao(1, QStringLiteral("XELPA_DEMO"));
        lista = std::make_unique<payables::TF_Titulo_Pagar>();
        lista->AbreTitulo(chave);
        ASSERT_FALSE(lista->Q_TituloPagar->IsEmpty());
        contexto.lista = lista.get();
        contexto.AtivaOuDesativa = true;
        aba = std::make_unique<payables::AbaAnexos>(contexto);
        // The opener is replaced before the tab opens. The callback returns true as if a program
        // had taken the file, so nothing is launched.
        aba->Abridor = std::make_unique<xelpa::AnexoArquivo>(perguntador, [this](const QString& caminho) {
            abertos << caminho;
            return true;
        });
        aba->Abre();
        // The payable is left in edit, the state in which a clerk adds attachments; a later check
        // relies on it.
        lista->Q_TituloPagar->Edit();
    }
    void TearDown() override {
        // The tab goes before the list, because the context it was built with points to that list.
        aba.reset();
        lista.reset();
        DemoTest::TearDown();
    }
    // The file is closed, and so flushed, when f goes out of scope; the returned path can be read
    // at once.
    QString Arquivo(const QString& nome, const QByteArray& conteudo) {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }
    // The dialog as the clerk fills it: the file chosen (none when empty), the description typed,
    // then "Grava"; `recusa` is the message expected.
    void Preenche(const QString& arquivo, const QString& descricao, const QString& recusa = {}) {
        auto* dialogo = aba->F_Titulo_Pagar_Detalhe_Anexos();
        // Stands in for the file chooser, which would otherwise wait for a user.
        dialogo->EscolheArquivo = [arquivo](QWidget*) {
            return arquivo;
        };
        // This runs after Preenche has returned, when the button opens the dialog, so the
        // arguments are captured by value; references to them could dangle.
        modals.Drive(QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos"), [=, this](QDialog&) {
            if (!arquivo.isEmpty())
                testsupport::Clica(*dialogo, QStringLiteral("B_Anexo"));
            dialogo->edtDescricao->setFocus();
            dialogo->edtDescricao->setPlainText(descricao);
            // Moving the focus away and running the pending events completes the description
            // edit's exit before the save is clicked.
            dialogo->edtArquivo->setFocus();
            QApplication::processEvents();
            if (recusa.isEmpty()) {
                testsupport::Clica(*dialogo, QStringLiteral("B_Grava"));
                return;
            }
            // The expected message is registered before the click, since the click itself brings
            // it up.
            dialogs.Expect(recusa);
            testsupport::Clica(*dialogo, QStringLiteral("B_Grava"));
            EXPECT_TRUE(dialogo->isVisible()) << "the refused save keeps the dialog open";
            // The refused dialog still holds unsaved data, so closing it asks whether to save.
            // Answering No lets it close without storing a row.
            dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
            dialogo->close();
        });
    }
    // The content is fetched as hexadecimal text, because raw bytes such as zero would not survive
    // a text result. QByteArray::toHex gives the same lowercase form.
    QByteArray Conteudo(int id) {
        return Scalar(QStringLiteral("SELECT encode(arquivo, 'hex') FROM xelpa_fin.titulo_pagar_anexos "
                                     "WHERE id_titulo_pagar_anexos = %1")
                          .arg(id))
            .toLatin1();
    }
    int Anexos() {
        return Conta(
            QStringLiteral(
                "SELECT count(*) FROM xelpa_fin.titulo_pagar_anexos WHERE sequencial_titulo_pagar = %1")
                .arg(chave));
    }

    int chave = 0;
    QTemporaryDir pasta;
    PerguntadorTeste perguntador;
    QStringList abertos;
    payables::ContextoEditorTitulo contexto;
    std::unique_ptr<payables::TF_Titulo_Pagar> lista;
    std::unique_ptr<payables::AbaAnexos> aba;
};

TEST_F(AnexosTest, AnAttachmentWithoutAFileOrADescriptionIsRefused) {
    const struct {
        bool arquivo;
        const char* descricao;
        const char* recusa;
    } casos[] = {
        {false, "Contrato", "OPERAÇÃO NÃO PERMITIDA! É Obrigatório anexar um arquivo. Por favor verifique."},
        // The file is checked first.
        {false, "", "OPERAÇÃO NÃO PERMITIDA! É Obrigatório anexar um arquivo. Por favor verifique."},
        {true, "  ",
         "OPERAÇÃO NÃO PERMITIDA! É Obrigatório informar a Descrição do Arquivo. Por favor verifique."},
    };
    const QString arquivo = Arquivo(QStringLiteral("contrato.pdf"), "%PDF-1.4 contrato");
    for (const auto& c : casos) {
        Preenche(c.arquivo ? arquivo : QString(), QString::fromUtf8(c.descricao),
                 QString::fromUtf8(c.recusa));
        // The click opens the modal dialog and comes back once the script armed above has closed
        // it, so the count sees the final state.
        testsupport::Clica(*aba, QStringLiteral("B_AdicionaAnexos"));
        EXPECT_EQ(Anexos(), 0) << c.recusa;
    }
}

TEST_F(AnexosTest, TheFileIsStoredWithItsRowAndADescriptionChangeKeepsIt) {
    EXPECT_FALSE(aba->B_ModificaAnexos->isEnabled());
    const QByteArray bytes("%PDF-1.4\n\x00\x01\xff binario", 22);
    Preenche(Arquivo(QStringLiteral("boleto março.pdf"), bytes), QStringLiteral("Boleto da parcela"));
    testsupport::Clica(*aba, QStringLiteral("B_AdicionaAnexos"));
    ASSERT_EQ(Anexos(), 1);
    const int id = Conta(QStringLiteral("SELECT id_titulo_pagar_anexos FROM xelpa_fin.titulo_pagar_anexos "
                                        "WHERE sequencial_titulo_pagar = %1")
                             .arg(chave));
    EXPECT_EQ(Conteudo(id), bytes.toHex());
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT nome_arquivo || '|' || descricao FROM xelpa_fin.titulo_pagar_anexos "
                              "WHERE id_titulo_pagar_anexos = %1")
                   .arg(id)),
        QStringLiteral("boleto março.pdf|Boleto da parcela"));
    EXPECT_TRUE(aba->B_ModificaAnexos->isEnabled());
    // Saving an attachment neither posts nor cancels the payable's own edit.
    EXPECT_EQ(lista->Q_TituloPagar->State(), db::DataSetState::Edit);

    // Only the description changes: the stored file stays.
    Preenche(QString(), QStringLiteral("Boleto da primeira parcela"));
    testsupport::Clica(*aba, QStringLiteral("B_ModificaAnexos"));
    EXPECT_EQ(Conteudo(id), bytes.toHex());
    EXPECT_EQ(
        Scalar(QStringLiteral(
                   "SELECT descricao FROM xelpa_fin.titulo_pagar_anexos WHERE id_titulo_pagar_anexos = %1")
                   .arg(id)),
        QStringLiteral("Boleto da primeira parcela"));

    // Opening it writes the same bytes into the private folder.
    aba->AbreArquivo(0);
    ASSERT_EQ(abertos.size(), 1);
    QFile aberto(abertos[0]);
    ASSERT_TRUE(aberto.open(QIODevice::ReadOnly));
    EXPECT_EQ(aberto.readAll(), bytes);
    // The stored name, space and accent included, is kept for the opened copy.
    EXPECT_EQ(QFileInfo(abertos[0]).fileName(), QStringLiteral("boleto março.pdf"));

    dialogs.Expect(QStringLiteral("Deseja excluir registro?"), ui::mrYes);
    testsupport::Clica(*aba, QStringLiteral("B_ExcluiAnexos"));
    EXPECT_EQ(Anexos(), 0);
    // With the last attachment gone there is nothing left to delete, and the button is disabled
    // again.
    EXPECT_FALSE(aba->B_ExcluiAnexos->isEnabled());
}

TEST_F(AnexosTest, AStoredNameWithFoldersOpensAsItsBaseNameInThePrivateFolder) {
    // The values follow the table's column order, as no column list is given. The names climb
    // folders with slashes in one row and backslashes in the other, so both separators have to be
    // cut. The single arg call fills the key in all three rows.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.titulo_pagar_anexos VALUES"
            " (nextval('xelpa_fin.sq_titulo_pagar_anexos'), %1, 'a', '../../../tmp/cuidado.pdf', "
            "'um'::bytea),"
            " (nextval('xelpa_fin.sq_titulo_pagar_anexos'), %1, 'b', '..\\..\\cuidado.pdf', 'dois'::bytea),"
            " (nextval('xelpa_fin.sq_titulo_pagar_anexos'), %1, 'c', 'instala.exe', 'MZ'::bytea)")
            .arg(chave));
    // The rows were inserted behind the tab's back, after SetUp had opened it, so it has to load
    // them again.
    aba->Abre();
    aba->AbreArquivo(0);
    aba->AbreArquivo(1);
    ASSERT_EQ(abertos.size(), 2);
    const QString privada = QFileInfo(xelpa::AnexoArquivo::PastaPrivada()).absoluteFilePath();
    for (const QString& caminho : abertos) {
        EXPECT_EQ(QFileInfo(caminho).absolutePath(), privada) << caminho.toStdString();
        // Just the start of the name is compared: both rows reduce to cuidado.pdf, and one may
        // need a different name to stay apart from the other.
        EXPECT_TRUE(QFileInfo(caminho).fileName().startsWith(QLatin1String("cuidado")))
            << caminho.toStdString();
    }
    EXPECT_NE(abertos[0], abertos[1]) << "two files of one name do not overwrite each other";
    // A program is not handed on without a Yes.
    aba->AbreArquivo(2);
    // One question in total also shows that the two PDF files were opened without asking. The
    // recorded answer is No, so the list of opened paths stays at two.
    EXPECT_EQ(perguntador.perguntas.size(), 1);
    EXPECT_EQ(abertos.size(), 2);
}

TEST_F(AnexosTest, TheInvoiceWindowListsTheInvoiceAndItsPayablesAttachments) {
    // An invoice with a file of its own and a payable of its own, which gets a file too.
    const int nota = Conta(
        QStringLiteral("SELECT min(a.sequencial_nota_entrada) FROM xelpa_mat.nota_entrada_anexos a "
                       "WHERE EXISTS (SELECT 1 FROM xelpa_fin.titulo_pagar t "
                       "               WHERE t.sequencial_nota_entrada = a.sequencial_nota_entrada) "
                       "AND NOT EXISTS (SELECT 1 FROM xelpa_mat.vencimentos_nota v "
                       "                 WHERE v.sequencial_nota_entrada = a.sequencial_nota_entrada)"));
    ASSERT_GT(nota, 0);
    // min picks one payable even when the invoice has several, so a single attachment is added.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.titulo_pagar_anexos SELECT nextval('xelpa_fin.sq_titulo_pagar_anexos'),"
            " min(sequencial_titulo_pagar), 'Comprovante', 'comprovante.pdf', '%PDF'::bytea"
            " FROM xelpa_fin.titulo_pagar WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    payables::TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada janela(*aba->Abridor);
    ASSERT_TRUE(janela.AbreNota(nota));
    db::Query& q = *janela.Q_NotaEntradaAnexos;
    EXPECT_EQ(q.FieldByName(QStringLiteral("ORIGEM")).AsString(), QStringLiteral("Nota Entrada"));
    // The invoice's own files come first and the payables' last, so the row just inserted is
    // reached from the end.
    q.Last();
    // The title number is looked up through the attachment's id, which proves that the row names
    // the payable it really belongs to.
    const QString numero =
        Scalar(QStringLiteral("SELECT numero_titulo FROM xelpa_fin.titulo_pagar t "
                              "JOIN xelpa_fin.titulo_pagar_anexos a USING (sequencial_titulo_pagar) "
                              "WHERE a.id_titulo_pagar_anexos = %1")
                   .arg(q.FieldByName(QStringLiteral("ID_ANEXO")).AsString()));
    EXPECT_EQ(q.FieldByName(QStringLiteral("ORIGEM")).AsString(), QStringLiteral("Título - ") + numero);
    janela.AbreAnexo(0);
    // Rows are opened by position: the first comes from the invoice and the last from the payable,
    // so both sources go through the opener.
    janela.AbreAnexo(q.RecordCount() - 1);
    ASSERT_EQ(abertos.size(), 2);
    EXPECT_TRUE(QFileInfo(abertos[0]).fileName().endsWith(QLatin1String(".pdf")));

    // An invoice without attachments anywhere gives the warning and no window.
    const int sem = Conta(QStringLiteral(
        "SELECT min(n.sequencial_nota_entrada) FROM xelpa_mat.nota_entrada n WHERE NOT EXISTS"
        " (SELECT 1 FROM xelpa_mat.nota_entrada_anexos a WHERE a.sequencial_nota_entrada = "
        "n.sequencial_nota_entrada)"
        " AND NOT EXISTS (SELECT 1 FROM xelpa_fin.titulo_pagar t JOIN xelpa_fin.titulo_pagar_anexos a"
        " USING (sequencial_titulo_pagar) WHERE t.sequencial_nota_entrada = n.sequencial_nota_entrada)"
        " AND NOT EXISTS (SELECT 1 FROM xelpa_mat.vencimentos_nota v WHERE v.sequencial_nota_entrada = "
        "n.sequencial_nota_entrada)"));
    ASSERT_GT(sem, 0);
    dialogs.Expect(QStringLiteral("ATENÇÃO! A Nota Fiscal selecionada não possue anexos."));
    // No modal script is armed for this call; the warning is the one dialog expected.
    payables::AbreAnexosNotaEntrada(nullptr, sem, *aba->Abridor);
}

} // namespace
