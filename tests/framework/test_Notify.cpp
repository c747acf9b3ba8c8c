// The e-mail notification composer: the address check, the size display, tag replacement, and
// queueing one message per party with its attachments, all rows of a send or none.
#include "framework/U_Notify.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_XELPA_Controles.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/DbFixture.h"
#include "support/FormDriver.h"
#include "support/TestOutput.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace xelpa;

namespace {

// The cases fix what passes as well as what is refused: a blank, '_' and '-' are accepted, while
// '+', '#', brackets, ';' and accented letters are not, and a dot may not begin or end the address
// or touch the '@'.
TEST(Notify, EmailValidoTable) {
    struct Caso {
        const char* email;
        bool valido;
    };
    const Caso casos[] = {
        {"ab@c.com", true}, // 8 characters
        {"a@b.com", false}, // 7 characters
        {"ana.lima@empresa.com.br", true},
        {"ana@@empresa.com", false},
        {"ana@empresa@x.com", false},
        {"anaempresa.com", false},
        {"ana@empresacom", false},
        {".ana@empresa.com", false},
        {"ana@empresa.com.", false},
        {"@anaempresa.com", false},
        {"anaempresa.com@", false},
        {"ana.@empresa.com", false},
        {"ana@.empresa.com", false},
        {"joão@empresa.com", false},
        {"JOÃO@empresa.com", false},
        {"ana;bia@empresa.com", false},
        {"ana bia@empresa.com", true},
        {"ana+x@empresa.com", false},
        {"ana(x)@empresa.com", false},
        {"ana#1@empresa.com", false},
        {"ana§@empresa.com", false},
        {"ana²@empresa.com", false},
        {"ana˜@empresa.com", false},
        {"anaª@empresa.com", false},
        {"ana_x-y@empresa.com", true},
        {"", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(EmailValido(QString::fromUtf8(c.email)), c.valido) << c.email;
}

TEST(Notify, FormataTamanhoArquivoTable) {
    struct Caso {
        qint64 bytes;
        const char* texto;
    };
    // A unit changes only above its limit, so 1024 is still bytes and 1025 is already Kb. The
    // figure is shortened and loses its zeros: 1025 / 1024 = 1.00098 gives "1 Kb", 1536 / 1024
    // gives "1,5 Kb" with a decimal comma. The last two values exceed a signed 32-bit integer,
    // hence qint64 and the LL suffix.
    const Caso casos[] = {
        {1, "1 bytes"},
        {1024, "1024 bytes"},
        {1025, "1 Kb"},
        {1536, "1,5 Kb"},
        {1048576, "1024 Kb"},
        {1048577, "1 Mb"},
        {1572864 + 1, "1,5 Mb"},
        {1073741824, "1024 Mb"},
        {1073741825, "1 Gb"},
        {3221225472LL, "3 Gb"},
        {5 * 1073741824LL / 2, "2,5 Gb"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(FormataTamanhoArquivo(c.bytes), QString::fromUtf8(c.texto)) << c.bytes;
}

TEST(Notify, TagsAreReplacedIgnoringCaseEverywhereInListOrder) {
    TEntidade e;
    // False is what the call returns here although the tag is added, as the replacement below
    // shows, so the result is no sign of failure.
    EXPECT_FALSE(e.adicionarTag(QStringLiteral("<EMPRESA_CNPJ>"), QStringLiteral("12.345.678/0001-90")));
    // Its value looks like the tag before it. The list is worked through once in order:
    // EMPRESA_CNPJ is already done when NOME is replaced, so the text that NOME brings in stays as
    // it is.
    e.adicionarTag(TTag{QStringLiteral("<NOME>"), QStringLiteral("<EMPRESA_CNPJ>")});
    EXPECT_EQ(
        SubstituiVariavelMensagem(e.ListaTags, QStringLiteral("CNPJ <empresa_cnpj>, <Empresa_Cnpj>; <nome>")),
        QStringLiteral("CNPJ 12.345.678/0001-90, 12.345.678/0001-90; <EMPRESA_CNPJ>"));
}

// Two parties with their e-mail rows, a notification process with its default sender.
class NotifyTest : public testsupport::DbTest {
protected:
    // Asked for in the constructor so that it is settled before DbTest::SetUp runs. The tests
    // count whole tables without a filter, so rows of anyone else would upset them.
    NotifyTest() { UseOwnDatabase(); }
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        Sql("INSERT INTO xelpa_ven.entidade (id_entidade, codigo_entidade, nome) VALUES "
            "(9101, 501, 'Frigorífico Alfa'), (9102, 502, 'Transportes Beta')");
        // The 'CO' row must not show up among the default recipients of process 1, which takes
        // 'FI' addresses; the two 'FI' rows of 9102 must come out joined in one field.
        Sql("INSERT INTO xelpa_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) VALUES "
            "(99001, 9101, 'FI', 'financeiro@alfa.com.br'), (99002, 9101, 'CO', 'vendas@alfa.com.br'), "
            "(99003, 9102, 'FI', 'contas@beta.com.br'), (99004, 9102, 'FI', 'pagar@beta.com.br')");
        Sql("INSERT INTO xelpa.processo_notificacao VALUES (1, 'notas@xelpa.com.br')");
        // 1500 / 1024 = 1.46, the size text Prepara passes for this file; the other one has 11
        // bytes.
        arquivoTodos = escreve(QStringLiteral("boleto.pdf"), QByteArray(1500, 'a'));
        arquivoBeta = escreve(QStringLiteral("extrato.txt"), QByteArray("saldo 10,00"));
        dialogs.SetProblemHandler([](const QString& p) { ADD_FAILURE() << p.toStdString(); });
    }
    void TearDown() override {
        EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(QLatin1Char('\n')).toStdString();
        DbTest::TearDown();
    }
    QString escreve(const QString& nome, const QByteArray& bytes) {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return caminho;
    }
    // The composer for both parties, with an attachment for all and one for the second party.
    void Prepara(TF_Notify& form) {
        TEntidade alfa;
        alfa.idEntidade = 9101;
        alfa.adicionarTag(QStringLiteral("<EMPRESA_CNPJ>"), QStringLiteral("11.111.111/0001-11"));
        // The attachment list starts empty; the send fills it with the names that belong to this
        // party, such as "boleto.pdf; extrato.txt" for 9102.
        alfa.adicionarTag(QStringLiteral("<LISTA_ANEXO>"), QString());
        TEntidade beta;
        beta.idEntidade = 9102;
        beta.adicionarTag(QStringLiteral("<EMPRESA_CNPJ>"), QStringLiteral("22.222.222/0001-22"));
        beta.adicionarTag(QStringLiteral("<LISTA_ANEXO>"), QString());
        form.gerenciarNotificacoes(core::Chave(1), QStringLiteral("XELPA_MAT.NOTA_ENTRADA"), {alfa, beta},
                                   core::Chave(1), true);
        EXPECT_TRUE(
            form.adicionarAnexo({QStringLiteral("boleto.pdf"), arquivoTodos, QStringLiteral("1,46 Kb")}, 0));
        EXPECT_TRUE(form.adicionarAnexo(
            {QStringLiteral("extrato.txt"), arquivoBeta, QStringLiteral("11 bytes")}, 9102));
        form.show();
        testsupport::Digita(form, QStringLiteral("edtAssunto"), QStringLiteral("Cobrança <empresa_cnpj>"));
        form.meMensagens->setPlainText(QStringLiteral("Segue(m): <LISTA_ANEXO>"));
    }
    int Linhas(const char* tabela) {
        return Scalar(QStringLiteral("SELECT count(*) FROM ") + tabela).toInt();
    }
    // Clicks Enviar and answers Yes; `depois` scripts the messages that follow.
    void Envia(TF_Notify& form, const std::function<void()>& depois) {
        // Messages are scripted in the order they appear: the question first, then what depois
        // adds. Both must be in place before the click, since the whole send happens inside it.
        dialogs.Expect(QStringLiteral("Deseja Enviar as Notificações?"), ui::mrYes);
        depois();
        testsupport::Clica(form, QStringLiteral("btnEnviar"));
    }

    QTemporaryDir pasta;
    QString arquivoTodos;
    QString arquivoBeta;
    ui::ScriptedDialogs dialogs;
};

TEST_F(NotifyTest, QueuesOneMessagePerPartyWithItsAttachmentsAndTags) {
    TF_Notify form;
    Prepara(form);
    EXPECT_EQ(form.cmbRemetente->currentText(), QStringLiteral("notas@xelpa.com.br"));
    EXPECT_EQ(form.qryDestinatario->RecordCount(), 2);
    // Row 1 is the second party, counting from zero. Its addresses are joined by ';' without a
    // blank, in one row rather than two, which is why RecordCount is 2 for three matching
    // addresses.
    EXPECT_EQ(form.grdDestinatario->Value(1, QStringLiteral("EMAIL")).toString(),
              QStringLiteral("contas@beta.com.br;pagar@beta.com.br"));
    EXPECT_TRUE(form.grab().save(
        testsupport::TestOutputPath(QStringLiteral("framework"), QStringLiteral("notify.png"))));

    Envia(form, [&] { dialogs.Expect(QStringLiteral("Notificações Geradas com Sucesso!")); });
    EXPECT_FALSE(form.isVisible());

    // One line per queued message. In SQL a null in a || chain makes the whole chain null and
    // string_agg skips nulls, so a column left unset would lose its line and fail the comparison.
    // "E0" is tipo 'E' followed by enviado '0'.
    EXPECT_EQ(
        Scalar(
            "SELECT string_agg(chave || '|' || assunto || '|' || mensagem || '|' || destinatario || '|' || "
            "remetente || '|' || tipo || enviado || '|' || tabela || '|' || codigo_empresa || '|' || "
            "id_processo_notificacao, E'\\n' ORDER BY chave) FROM xelpa.notificacao"),
        QStringLiteral(
            "9101|Cobrança 11.111.111/0001-11|Segue(m): boleto.pdf|financeiro@alfa.com.br|"
            "notas@xelpa.com.br|E0|XELPA_MAT.NOTA_ENTRADA|1|1\n"
            "9102|Cobrança 22.222.222/0001-22|Segue(m): boleto.pdf; extrato.txt|"
            "contas@beta.com.br;pagar@beta.com.br|notas@xelpa.com.br|E0|XELPA_MAT.NOTA_ENTRADA|1|1"));
    // boleto.pdf was attached for all, so it is stored once for each message with its full 1500
    // bytes; extrato.txt hangs on the message of 9102 alone.
    EXPECT_EQ(
        Scalar("SELECT string_agg(n.chave || ':' || a.nome_arquivo || ':' || length(a.anexo), ',' ORDER BY "
               "n.chave, a.nome_arquivo) FROM xelpa.notificacao_anexo a JOIN xelpa.notificacao n USING "
               "(id_notificacao)"),
        QStringLiteral("9101:boleto.pdf:1500,9102:boleto.pdf:1500,9102:extrato.txt:11"));
    EXPECT_EQ(Scalar("SELECT encode(anexo, 'escape') FROM xelpa.notificacao_anexo WHERE nome_arquivo = "
                     "'extrato.txt'"),
              QStringLiteral("saldo 10,00"));
}

// The look-ups of the composer: the party's addresses not of the process's type (bound values,
// never spliced) and the process's message templates.
TEST_F(NotifyTest, LookUpsAddAnAddressAndATemplate) {
    Sql("INSERT INTO xelpa.auto_texto (id_auto_texto, id_processo_notificacao, assunto, mensagem) VALUES "
        "(7, 1, 'Aviso de cobrança', 'Prezado cliente, segue o boleto.')");
    TF_Notify form;
    Prepara(form);
    ui::ScriptedModals modals;
    modals.Drive(QStringLiteral("F_PesquisaGlobal2"), [&](QDialog& d) {
        auto& pesquisa = static_cast<TF_PesquisaGlobal2&>(d);
        // Process 1 is financial: only the other types of the first party are offered.
        EXPECT_EQ(pesquisa.Query->RecordCount(), 1);
        EXPECT_EQ(pesquisa.Query->Fields(0).AsString(), QStringLiteral("vendas@alfa.com.br"));
        testsupport::Clica(pesquisa, QStringLiteral("B_OK"));
    });
    // The address look-up works on the current row, so the first party has to be current before
    // the click.
    form.qryDestinatario->First();
    testsupport::Clica(form, QStringLiteral("btnEmailDestinatario"));
    // The chosen address is appended after a ';' and does not replace the one already there.
    EXPECT_EQ(form.qryDestinatario->FieldByName(QStringLiteral("EMAIL")).AsString(),
              QStringLiteral("financeiro@alfa.com.br;vendas@alfa.com.br"));

    modals.Drive(QStringLiteral("F_PesquisaGlobal2"),
                 [&](QDialog& d) { testsupport::Clica(d, QStringLiteral("B_OK")); });
    // Emptied so that only the template's text can satisfy the check; the subject still holds its
    // old text and must be replaced.
    form.meMensagens->clear();
    testsupport::Clica(form, QStringLiteral("btnLocalizarAssunto"));
    EXPECT_EQ(form.edtAssunto->text(), QStringLiteral("Aviso de cobrança"));
    EXPECT_EQ(form.meMensagens->toPlainText(), QStringLiteral("Prezado cliente, segue o boleto."));
}

TEST_F(NotifyTest, ASendThatFailsLeavesNoRowAndKeepsTheComposerOpen) {
    // The second party's message is refused by the database, after the first one was written.
    Sql("CREATE FUNCTION pg_temp.recusa() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.chave = '9102' THEN RAISE EXCEPTION 'fila cheia'; END IF; RETURN NEW; END $$");
    // It fires before each insert and raises only for 9102. By then the row of 9101 is written, so
    // zero rows afterwards can only come from undoing the whole send.
    Sql("CREATE TRIGGER recusa BEFORE INSERT ON xelpa.notificacao FOR EACH ROW EXECUTE FUNCTION "
        "pg_temp.recusa()");
    TF_Notify form;
    Prepara(form);
    // A new address typed for the first party is not remembered either.
    form.qryDestinatario->First();
    form.qryDestinatario->Edit();
    form.qryDestinatario->FieldByName(QStringLiteral("EMAIL"))
        .SetAsString(QStringLiteral("novo@alfa.com.br"));
    form.qryDestinatario->Post();
    const int emails = Linhas("xelpa_ven.entidade_email");

    Envia(form, [&] { dialogs.ExpectContaining(QStringLiteral("fila cheia")); });
    const ui::Message& erro = dialogs.Messages().back();
    EXPECT_TRUE(erro.text.startsWith(QStringLiteral("Erro ao gerar Notificação. Erro: ")))
        << erro.text.toStdString();
    EXPECT_EQ(erro.type, ui::mtError);
    EXPECT_EQ(Linhas("xelpa.notificacao"), 0);
    EXPECT_EQ(Linhas("xelpa.notificacao_anexo"), 0);
    // Remembering a new address belongs to the same unit of work as the messages, so it is undone
    // with them.
    EXPECT_EQ(Linhas("xelpa_ven.entidade_email"), emails);
    EXPECT_TRUE(form.isVisible());
    // The tags are replaced in the queued messages only; the screen keeps the text as typed, which
    // lets the same form be sent again below.
    EXPECT_EQ(form.edtAssunto->text(), QStringLiteral("Cobrança <empresa_cnpj>"));

    // The same send without the refusal queues both messages and remembers the new address.
    Sql("DROP TRIGGER recusa ON xelpa.notificacao");
    Envia(form, [&] { dialogs.Expect(QStringLiteral("Notificações Geradas com Sucesso!")); });
    EXPECT_EQ(Linhas("xelpa.notificacao"), 2);
    EXPECT_EQ(Scalar("SELECT tipo_mail FROM xelpa_ven.entidade_email WHERE email = 'novo@alfa.com.br'"),
              QStringLiteral("FI"));
}

TEST_F(NotifyTest, AnUnreadableAttachmentQueuesNothing) {
    TF_Notify form;
    Prepara(form);
    // Removed after it was attached, which shows that the file is read when sending. boleto.pdf
    // still exists, so the message for 9101 could have been queued alone and must not be.
    QFile::remove(arquivoBeta);
    Envia(form, [&] { dialogs.ExpectContaining(QStringLiteral("Erro ao gerar Anexo Notificação. Erro: ")); });
    EXPECT_EQ(Linhas("xelpa.notificacao"), 0);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(NotifyTest, RefusedListsKeepTheComposerOpenAndQueueNothing) {
    struct Caso {
        const char* email;   // of the second party
        const char* assunto; // of the screen
        const char* aviso;
    };
    // A trailing ';' leaves an empty last piece and counts as an invalid address, while a wholly
    // empty field has a message of its own. The missing subject affects both parties, yet only
    // 9101 is named: the check stops at the first problem.
    const Caso casos[] = {
        {"contas@beta.com.br;x@y", "Cobrança", "Email Inválido para a Entidade: 9102 - Transportes Beta!"},
        {"contas@beta.com.br;", "Cobrança", "Email Inválido para a Entidade: 9102 - Transportes Beta!"},
        {"", "Cobrança", "É Necessário informar o Email para a Entidade: 9102 - Transportes Beta!"},
        {"contas@beta.com.br", "",
         "É Necessário Informar o Assunto para a Entidade: 9101 - Frigorífico Alfa!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.email);
        TF_Notify form;
        Prepara(form);
        form.edtAssunto->setText(QString::fromUtf8(c.assunto));
        form.qryDestinatario->Last();
        form.qryDestinatario->Edit();
        // Not posted, so the check on sending has to take the pending edit into account.
        form.qryDestinatario->FieldByName(QStringLiteral("EMAIL")).SetAsString(QString::fromUtf8(c.email));
        Envia(form, [&] { dialogs.Expect(QString::fromUtf8(c.aviso)); });
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(Linhas("xelpa.notificacao"), 0);
    }

    // Nobody selected.
    TF_Notify form;
    Prepara(form);
    // Both parties start out selected, so inverting leaves none; inverting again brings both back.
    form.b_InverterSelecaoClick();
    Envia(form, [&] {
        dialogs.Expect(
            QStringLiteral("ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique."));
    });
    form.b_InverterSelecaoClick();
    EXPECT_TRUE(form.ExisteDestinatarioSelecionado());
    form.b_DesmarcarTodosClick();
    EXPECT_FALSE(form.ExisteDestinatarioSelecionado());
}

TEST_F(NotifyTest, AFileNameIsAttachedOnce) {
    TF_Notify form;
    Prepara(form);
    dialogs.Expect(QStringLiteral("ATENÇÃO: O Arquivo \"boleto.pdf\" já foi anexado. Por favor verifique."));
    // The clash is on the name alone: path and party differ from the first boleto.pdf and it is
    // still refused, with the first entry unchanged.
    EXPECT_FALSE(form.adicionarAnexo({QStringLiteral("boleto.pdf"), arquivoBeta, QString()}, 9101));
    EXPECT_EQ(form.listaAnexos.size(), 2u);
    EXPECT_EQ(form.listaAnexos[0].caminhoArquivo, arquivoTodos);
    form.removerAnexo(QStringLiteral("boleto.pdf"));
    EXPECT_EQ(form.listaAnexos.size(), 1u);

    // Attached through the button: a row with the name and the size; removed through the other.
    const QString nota = escreve(QStringLiteral("nota.xml"), QByteArray(1025, 'x'));
    // Replaces the file dialog and returns the former chooser. The lambda refers to the local
    // nota, so the former one is put back right after the click, before an ASSERT can leave the
    // test.
    const EscolhaArquivo anterior = InstalaEscolhaArquivoExportacao([&](const DialogoExportacao& d) {
        EXPECT_TRUE(d.abrir);
        return nota;
    });
    testsupport::Clica(form, QStringLiteral("btnAnexarArquivo"));
    InstalaEscolhaArquivoExportacao(anterior);
    // removerAnexo took boleto.pdf out of listaAnexos but not out of the view, so its row is still
    // among the three; the button used below removes both the row and the entry.
    ASSERT_EQ(form.lvAnexos->topLevelItemCount(), 3);
    QTreeWidgetItem* linha = form.lvAnexos->topLevelItem(2);
    EXPECT_EQ(linha->text(0), QStringLiteral("nota.xml"));
    EXPECT_EQ(linha->text(1), QStringLiteral("1 Kb"));
    EXPECT_EQ(form.listaAnexos.back().caminhoArquivo, nota);
    EXPECT_EQ(form.listaAnexos.back().idEntidade.toInt(), 0);
    form.lvAnexos->setCurrentItem(linha);
    testsupport::Clica(form, QStringLiteral("btnRemoverAnexo"));
    EXPECT_EQ(form.lvAnexos->topLevelItemCount(), 2);
    EXPECT_EQ(form.listaAnexos.size(), 1u);
}

} // namespace
