// The slip issue run on the test database: two invoiced titles of one customer, their slips
// generated, stored, reused, merged and printed or left out by the run's settings; the e-mail rows
// with the slip attached; the titles of an account on the outside slip component reported while
// the run goes on.

#include "banking/boleto/ImpressaoBoleto.h"

#include "banking/boleto/EmissaoBoleto.h"
#include "banking/boleto/U_EdocImpressaoBoleto.h"
#include "banking/boleto/U_MensagemNossoNumero.h"
#include "framework/Perguntador.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/ui/ModalRunner.h"

#include "platform/os/Folders.h"
#include "support/DbFixture.h"
#include "support/PdfText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace boleto;

namespace {

// Keeps what the run tells; a refusal is kept too, and the run then ends with the silent abort.
class Gravador : public xelpa::Perguntador {
public:
    // Answers no to each question, so a run that asks for confirmation gets a refusal and never
    // waits for a person.
    bool Pergunta(const QString& texto, ui::MsgDlgType) override {
        textos << texto;
        return false;
    }
    void Avisa(const QString& texto, ui::MsgDlgType) override { textos << texto; }
    void Informa(const QString& texto, const QString&, unsigned) override { textos << texto; }
    void Recusa(const QString& texto, ui::MsgDlgType) override { textos << texto; }
    // Questions, warnings, information and refusals share one list in the order told, so comparing
    // the whole list also proves that nothing else was said.
    QStringList textos;
};

// The files the run opened or printed, by name.
class SaidaGravada : public SaidaBoleto {
public:
    // Reports success without starting a viewer; the path is kept so that a test can read the file
    // itself.
    bool Abre(const QString& arquivo) override {
        abertos << arquivo;
        return true;
    }
    bool Imprime(const QString& arquivo) override {
        impressos << arquivo;
        return true;
    }
    QStringList abertos, impressos;
};

// A stand-in "lp" first on the path, for the object's lifetime: it writes each argument it
// receives on a line of its own.
class LpSubstituto {
public:
    // The current path is saved by the initialiser before the body changes it, and the destructor
    // puts it back.
    LpSubstituto()
        : m_path(qgetenv("PATH")) {
        QFile lp(m_bin.filePath("lp"));
        EXPECT_TRUE(lp.open(QIODevice::WriteOnly));
        const QString registro = m_bin.filePath("argumentos");
        // The arguments go to a temporary name first and are then renamed, so the file Argumentos
        // waits for appears only when complete. One line per argument makes splitting visible: "a
        // b" passed whole gives one line, passed in two parts gives two.
        lp.write(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + registro +
                  ".tmp'\nmv '" + registro + ".tmp' '" + registro + "'\n")
                     .toUtf8());
        // The script needs the execute right to be found as a command. The QFile goes out of scope
        // when the constructor ends, which flushes and closes it before a test can run it.
        lp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Placed in front, so this "lp" wins over an installed one; the old path stays behind it
        // because the script itself needs "mv".
        qputenv("PATH", m_bin.path().toUtf8() + ':' + m_path);
    }
    ~LpSubstituto() { qputenv("PATH", m_path); }

    // What "lp" received ('' when it was not run within ten seconds).
    QString Argumentos() const {
        // Polls every 50 ms, since the print command may still be running when the call that
        // started it has returned.
        QElapsedTimer espera;
        espera.start();
        QFile f(m_bin.filePath("argumentos"));
        while (!f.exists() && espera.elapsed() < 10000)
            QThread::msleep(50);
        // When the wait ends without a file the open fails, and the empty text makes the
        // comparison in the test fail instead of hanging.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QTemporaryDir m_bin;
    QByteArray m_path;
};

} // namespace

class ImpressaoBoletoTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Without a usable database the base has already marked the test as skipped, and none of
        // the rows below may be written.
        if (IsSkipped())
            return;
        Db().StartTransaction(); // the fixture rolls the rows back
        // Bank 237 may already exist in the database. Its numbering type and slip note are then
        // cleared, so that a stored setting does not change what the tests expect.
        Sql("INSERT INTO xelpa_fin.banco (codigo_banco, nome) VALUES (237, 'Bradesco') "
            "ON CONFLICT (codigo_banco) DO UPDATE SET tipo_numeracao_boleto = NULL, observacao_boleto = "
            "NULL");
        Sql("INSERT INTO xelpa_fin.carteira (carteira, carteira_impressao) VALUES ('09', '09') "
            "ON CONFLICT (carteira) DO NOTHING");
        Sql("INSERT INTO xelpa_fin.agencia (sequencial_agencia, codigo_banco, codigo_agencia, "
            "digito_agencia) "
            "VALUES (990001, 237, '1234', '5')");
        // The two counters lie apart, 41 and 70, so a drawn number tells which account it came
        // from: 42 for the first, 71 for the second.
        Sql("INSERT INTO xelpa_fin.conta_corrente (sequencial_conta_corrente, sequencial_agencia, "
            "numero_conta, "
            "digito, nome, numero_boleto, carteira) VALUES (990011, 990001, '12345', '6', 'Cobrança', 41, "
            "'09'), "
            "(990012, 990001, '54321', '0', 'Componente', 70, '09')");
        Sql("INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social, cgc, endereco, cep, uf, cidade) "
            "VALUES "
            "(990, 'Frigorífico Cedente SA', '11.222.333/0001-81', 'Rua do Frigorífico, 1', '89800000', "
            "'SC', "
            "'Chapecó') ON CONFLICT (codigo_empresa) DO NOTHING");
        Sql("INSERT INTO xelpa.processo_notificacao (id_processo_notificacao, remetente_default) "
            "VALUES (990501, 'financeiro@cedente.com.br')");
        // The tags are filled in when a message is queued. <LISTA_ANEXO> takes the name of the
        // attached file, so it depends on a slip being stored.
        Sql("INSERT INTO xelpa.auto_texto (id_auto_texto, assunto, mensagem, id_processo_notificacao) VALUES "
            "(990502, 'Boleto da nota <TITULO_NUMERO_NOTA>', 'Anexo: <LISTA_ANEXO>, vencimento "
            "<TITULO_DATA_VENCIMENTO>, <EMPRESA_RAZAO_SOCIAL>.', 990501)");
        // Switches slip mailing on for company 990 and names the text to use; one test turns the
        // switch off to see that nothing is queued.
        Sql("INSERT INTO xelpa_fin.parametros (codigo_empresa, enviar_email_boleto, id_auto_texto) "
            "VALUES (990, 1, 990502)");
        Sql("INSERT INTO xelpa_ven.entidade (id_entidade, nome) VALUES (990401, 'Cliente Carnes Ltda')");
        // Two addresses of type FI and one of type CP: slips go to the FI ones, joined by a
        // semicolon, and the CP one must not appear among the recipients.
        Sql("INSERT INTO xelpa_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) VALUES "
            "(990411, 990401, 'FI', 'fin1@cliente.com.br'), (990412, 990401, 'FI', 'fin2@cliente.com.br'), "
            "(990413, 990401, 'CP', 'compras@cliente.com.br')");
        Sql("INSERT INTO xelpa_fin.cliente (codigo_cliente, razao_social, cgc, tipo_inscricao, id_entidade, "
            "endereco, bairro, cidade, uf, cep) VALUES (990301, 'Cliente Carnes Ltda', '12.345.678/0001-95', "
            "'J', "
            "990401, 'Rua das Palmeiras, 100', 'Centro', 'Chapecó', 'SC', '89800000')");
        // The second species differs in its last column, which keeps the slip from being mailed or
        // merged though it is still stored.
        Sql("INSERT INTO xelpa_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, "
            "nao_emite_boleto_faturamento) VALUES (990201, 'Boleto', 'CO', 0), (990202, 'Boleto sem envio', "
            "'CO', 1)");
        // The electronic documents are numbered 7001 and 7002 while the invoices are 5001 and
        // 5002, so a message shows which of the two numbers it quotes.
        Sql("INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, numero_documento, serie, situacao) VALUES "
            "(990701, 7001, '1', 'A'), (990702, 7002, '1', 'A')");
        Sql("INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, situacao, id_nota_fiscal, "
            "codigo_empresa) VALUES (990601, 5001, 'I', 990701, 990), (990602, 5002, 'I', 990702, 990)");
        // The two amounts differ so that the text of a PDF page tells whose slip it is: 1.234,56
        // for the first title, 99,90 for the second.
        Sql("INSERT INTO xelpa_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, "
            "codigo_empresa_local, "
            "codigo_cliente, numero_titulo, data_emissao, data_vencimento, valor, id_especie_cobranca, "
            "seq_conta_corrente_default) VALUES "
            "(990101, 990, 990, 990301, '5001/1', '2026-12-01', '2026-12-31', 1234.56, 990201, 990011), "
            "(990102, 990, 990, 990301, '5002/1', '2026-12-02', '2027-01-15', 99.90, 990201, 990011)");
        // A title reaches the run through its invoice, so without these links the invoices listed
        // under key 9 would lead to no title.
        Sql("INSERT INTO xelpa_fin.relacionamento_titulo_receber (sequencial_titulo_receber, "
            "sequencial_nota_saida) "
            "VALUES (990101, 990601), (990102, 990602)");
        // The run takes its invoices from the list stored under key 9, not from an argument. The
        // list is cleared first so that leftovers cannot add titles.
        xelpa::LimpaClausulaIn(9);
        xelpa::InsereClausulaIn(9, 990601);
        xelpa::InsereClausulaIn(9, 990602);
    }

    void TearDown() override {
        // Files are outside the transaction: the rollback removes the rows, but the PDFs written
        // to disk have to be deleted here.
        for (const QString& f : m_arquivos)
            QFile::remove(f);
        DbTest::TearDown();
    }

    // A run of origin "A" over the invoices of key 9, as the console's send or view starts it.
    bool Executa(ImpressaoBoleto& run, const QString& operacao, bool enviar) {
        // The date is fixed, and earlier than the due dates of the titles, so the slips do not
        // depend on the day the tests run.
        const bool r =
            run.GerarBoleto("A", operacao, 0, QDate(2026, 12, 20), QString(), false, enviar, false);
        // A run that prints or opens nothing may have no merged file, and an empty name must not
        // enter the list of files to delete.
        if (!run.ArquivoUnido().isEmpty())
            m_arquivos << run.ArquivoUnido();
        return r;
    }

    // Both titles' slips stored by a first run that neither mails nor prints.
    void ArmazenaBoletos() {
        Gravador g;
        SaidaGravada s;
        ImpressaoBoleto run(g, nullptr, &s);
        run.SetEnviaBoletoApenasSeNaoExistir(1);
        // The ASSERT macros return from the function they stand in, which therefore has to be
        // void; the count after it makes sure that both slips are there before a test builds on
        // them.
        ASSERT_TRUE(Executa(run, "I", false));
        ASSERT_EQ(
            Conta("SELECT count(*) FROM xelpa_fin.titulo_receber_boleto WHERE sequencial_titulo_receber "
                  "IN (990101, 990102)"),
            2);
    }

    // Counts rows, not titles, so a second slip stored for the same title would show up as 3.
    int Slips() {
        return Conta(
            "SELECT count(*) FROM xelpa_fin.titulo_receber_boleto WHERE sequencial_titulo_receber IN "
            "(990101, 990102)");
    }
    // The key column of the messages is text, so the title numbers are compared as strings.
    int Notificacoes() {
        return Conta(
            "SELECT count(*) FROM xelpa.notificacao WHERE tabela = 'XELPA_FIN.TITULO_RECEBER' AND chave "
            "IN ('990101', '990102')");
    }

    QStringList m_arquivos;
};

// With the setting at 0 the stored slips are listed too and both get printed; at 1 a title that
// already has its slip is left out, and as both have one, nothing remains to print.
TEST_F(ImpressaoBoletoTest, StoredSlipsArePrintedMergedOnlyWhenEveryTitleIsListed) {
    ArmazenaBoletos();
    struct Caso {
        int apenasSeNaoExistir;
        int paginas; // of the printed merge; 0: nothing printed
    };
    for (const Caso c : {Caso{0, 2}, Caso{1, 0}}) {
        SCOPED_TRACE(c.apenasSeNaoExistir);
        // Recorder, output and run are new for each case, while the stored slips are shared: the
        // first case must leave them as they were for the second.
        Gravador g;
        SaidaGravada s;
        ImpressaoBoleto run(g, nullptr, &s);
        run.SetEnviaBoletoApenasSeNaoExistir(c.apenasSeNaoExistir);
        EXPECT_TRUE(Executa(run, "I", true));
        EXPECT_EQ(Slips(), 2) << "no slip is generated anew";
        EXPECT_EQ(Notificacoes(), 0) << "operation I queues nothing";
        EXPECT_TRUE(s.abertos.isEmpty());
        if (c.paginas == 0) {
            EXPECT_TRUE(s.impressos.isEmpty());
            continue;
        }
        // Two slips make one print job, because they are merged into a single file before being
        // handed over.
        ASSERT_EQ(s.impressos.size(), 1);
        EXPECT_EQ(QFileInfo(s.impressos[0]).fileName(), QStringLiteral("Merge.pdf"));
        const auto paginas = testsupport::ReadPdf(s.impressos[0]);
        ASSERT_EQ(int(paginas.size()), c.paginas);
        // In query order: invoice 5001's slip, then 5002's.
        EXPECT_TRUE(paginas[0].text().contains(QStringLiteral("1.234,56")));
        EXPECT_TRUE(paginas[1].text().contains(QStringLiteral("99,90")));
    }
}

TEST_F(ImpressaoBoletoTest, ViewModeOfTheEmployeeOpensTheMergeInsteadOfPrinting) {
    ArmazenaBoletos();
    // The employee is found through the database user. The name is stored in upper case and padded
    // with blanks, so the match has to ignore both; the value V selects opening over printing.
    Sql("INSERT INTO xelpa_rh.funcionario (codigo_funcionario, username, modo_emissao_documento_edoc) "
        "VALUES (990801, upper(session_user) || '  ', 'V')");
    Gravador g;
    SaidaGravada s;
    ImpressaoBoleto run(g, nullptr, &s);
    EXPECT_TRUE(Executa(run, "I", false));
    EXPECT_TRUE(s.impressos.isEmpty());
    ASSERT_EQ(s.abertos.size(), 1);
    // The setting that leaves out stored slips was not set on this run, so both stored slips are
    // in the merge, one page each.
    EXPECT_EQ(testsupport::ReadPdf(s.abertos[0]).size(), 2u);

    // Nothing to merge: told, and nothing handed on.
    EXPECT_TRUE(run.ImprimeBoletosGerados({}));
    EXPECT_EQ(g.textos, QStringList{QStringLiteral("Nenhum Boleto a Ser Impresso!")});
    // Still the one file from the run above: the empty list opened nothing more.
    EXPECT_EQ(s.abertos.size(), 1);
}

TEST_F(ImpressaoBoletoTest, ResendQueuesTheStoredSlipAndGeneratesOnlyWhereNoneIsStored) {
    ArmazenaBoletos();
    // Leaves one title with a slip and one without, so a single run goes through both the reuse
    // and the generation.
    Sql("DELETE FROM xelpa_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 990102");
    Gravador g;
    SaidaGravada s;
    ImpressaoBoleto run(g, nullptr, &s);
    run.SetEnviaBoletoApenasSeNaoExistir(1);
    EXPECT_TRUE(Executa(run, "N", true));
    EXPECT_EQ(Slips(), 2) << "the first title keeps its one slip, the second gets one";
    EXPECT_EQ(Notificacoes(), 2);

    // One row per title, to both financial addresses, with the stored PDF attached.
    EXPECT_EQ(
        Scalar("SELECT string_agg(DISTINCT destinatario || '|' || remetente, ',') FROM xelpa.notificacao "
               "WHERE chave IN ('990101', '990102')"),
        QStringLiteral("fin1@cliente.com.br;fin2@cliente.com.br|financeiro@cedente.com.br"));
    // A match needs the same file name and the same md5 of the content on both sides, so 2 means
    // that each message carries exactly the PDF stored for its own title.
    EXPECT_EQ(Conta("SELECT count(*) FROM xelpa.notificacao n JOIN xelpa.notificacao_anexo a "
                    "ON a.id_notificacao = n.id_notificacao JOIN xelpa_fin.titulo_receber_boleto b "
                    "ON b.sequencial_titulo_receber::varchar = n.chave AND b.nome_arquivo = a.nome_arquivo "
                    "AND md5(b.boleto_impresso) = md5(a.anexo) WHERE n.chave IN ('990101', '990102')"),
              2);
    // The name is chosen when the slip is generated, so it is read back and set into the expected
    // text.
    const QString nome = Scalar("SELECT nome_arquivo FROM xelpa_fin.titulo_receber_boleto WHERE "
                                "sequencial_titulo_receber = 990101");
    EXPECT_EQ(Scalar("SELECT assunto || ' / ' || mensagem FROM xelpa.notificacao WHERE chave = '990101'"),
              QStringLiteral("Boleto da nota 5001 / Anexo: ") + nome +
                  QStringLiteral(", vencimento 31/12/2026, Frigorífico Cedente SA."));
    // The new slip of the second title is the one listed: printed alone.
    ASSERT_EQ(s.impressos.size(), 1);
    EXPECT_EQ(testsupport::ReadPdf(s.impressos[0]).size(), 1u);
}

TEST_F(ImpressaoBoletoTest, ASpeciesThatIsNotMailedOnInvoicingStoresItsSlipButNeitherMailsNorMergesIt) {
    // Only the second title changes species; the first keeps the usual one and shows in the same
    // run that mailing and merging still work.
    Sql("UPDATE xelpa_fin.titulo_receber SET id_especie_cobranca = 990202 WHERE sequencial_titulo_receber = "
        "990102");
    Gravador g;
    SaidaGravada s;
    ImpressaoBoleto run(g, nullptr, &s);
    EXPECT_TRUE(Executa(run, "N", true));
    EXPECT_EQ(Slips(), 2);
    EXPECT_EQ(
        Scalar("SELECT string_agg(chave, ',') FROM xelpa.notificacao WHERE chave IN ('990101', '990102')"),
        QStringLiteral("990101"));
    ASSERT_EQ(s.impressos.size(), 1);
    const auto paginas = testsupport::ReadPdf(s.impressos[0]);
    ASSERT_EQ(paginas.size(), 1u);
    EXPECT_TRUE(paginas[0].text().contains(QStringLiteral("1.234,56")));
}

TEST_F(ImpressaoBoletoTest, ATitleOfTheOutsideSlipComponentIsReportedAndTheRunGoesOn) {
    // The account is marked as using the outside component, and the next statement moves the first
    // title to it. As the first in order, it shows whether the run continues after the skip.
    Sql("UPDATE xelpa_fin.conta_corrente SET utiliza_cobrebemx = 1 WHERE sequencial_conta_corrente = 990012");
    Sql("UPDATE xelpa_fin.titulo_receber SET seq_conta_corrente_default = 990012 WHERE "
        "sequencial_titulo_receber = "
        "990101");
    Gravador g;
    SaidaGravada s;
    std::vector<QString> log;
    ConsoleBoleto console;
    console.exibirLog = [&](const QString& texto, const QColor&) {
        log.push_back(texto);
    };
    // No component callback is set on this run, so nothing can print the slip and the title is
    // left out instead of ending the run.
    ImpressaoBoleto run(g, &console, &s);
    EXPECT_TRUE(Executa(run, "N", true));

    // The second title, after the skipped one, is issued, mailed and printed.
    EXPECT_EQ(Scalar("SELECT string_agg(sequencial_titulo_receber::varchar, ',') FROM "
                     "xelpa_fin.titulo_receber_boleto WHERE sequencial_titulo_receber IN (990101, 990102)"),
              QStringLiteral("990102"));
    EXPECT_EQ(Notificacoes(), 1);
    ASSERT_EQ(s.impressos.size(), 1);
    // The skipped one is told, drew no our number, and is listed for the caller.
    ASSERT_EQ(run.TitulosIgnorados().size(), 1u);
    EXPECT_EQ(run.TitulosIgnorados()[0].sequencialTitulo, 990101);
    // The bank number is still NULL, read as "-": skipping happens before a number is drawn, so
    // the account's sequence gets no gap.
    EXPECT_EQ(Scalar("SELECT coalesce(numero_titulo_banco, '-') FROM xelpa_fin.titulo_receber WHERE "
                     "sequencial_titulo_receber = 990101"),
              QStringLiteral("-"));
    ASSERT_FALSE(g.textos.isEmpty());
    // The last text told names the title and its invoice; the console log gets one line of its own
    // about the same title.
    EXPECT_TRUE(g.textos.last().contains(QStringLiteral("Título 5001/1 (nota 5001)")))
        << g.textos.last().toStdString();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].contains(QStringLiteral("componente de boleto externo")));
}

// The form's own direct print: every collectible title of the invoices of key 9, in invoice
// order, one slip each straight to the printer; nothing stored or mailed.
TEST_F(ImpressaoBoletoTest, TheDirectPrintPrintsEachTitleInInvoiceOrderAndStoresNothing) {
    // A second title of invoice 5001 with a number above that of 5002's title, so invoice order
    // (990101, 990103, 990102) differs from the order of the title numbers.
    Sql("INSERT INTO xelpa_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, "
        "codigo_empresa_local, "
        "codigo_cliente, numero_titulo, data_emissao, data_vencimento, valor, id_especie_cobranca, "
        "seq_conta_corrente_default) VALUES (990103, 990, 990, 990301, '5001/2', '2026-12-01', '2027-01-31', "
        "10.00, 990201, 990011)");
    Sql("INSERT INTO xelpa_fin.relacionamento_titulo_receber (sequencial_titulo_receber, "
        "sequencial_nota_saida) "
        "VALUES (990103, 990601)");
    Gravador g;
    SaidaGravada s;
    ImpressaoBoleto run(g, nullptr, &s);
    EXPECT_EQ(run.ImprimeBoletosDiretos(QDateTime(QDate(2026, 12, 20), QTime(9, 0))), 3);
    ASSERT_EQ(s.impressos.size(), 3);
    EXPECT_TRUE(s.abertos.isEmpty());
    EXPECT_EQ(Slips(), 0) << "nothing stored";
    // Slips counts the two fixture titles only, so the added one needs its own query.
    EXPECT_EQ(
        Conta(
            "SELECT count(*) FROM xelpa_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 990103"),
        0);
    EXPECT_EQ(Notificacoes(), 0) << "nothing mailed";
    // The recorder keeps just the names. By the time the call returns, the files behind them must
    // be gone, so nothing here is left for TearDown.
    for (const QString& f : s.impressos)
        EXPECT_FALSE(QFile::exists(f)) << "the page handed to the printer is not kept";
    // The titles' our numbers were drawn, in invoice order.
    EXPECT_EQ(
        Scalar("SELECT string_agg(sequencial_titulo_receber::varchar, ',' ORDER BY numero_titulo_banco) "
               "FROM xelpa_fin.titulo_receber WHERE sequencial_titulo_receber IN (990101, 990102, 990103)"),
        QStringLiteral("990101,990103,990102"));
    EXPECT_TRUE(g.textos.isEmpty()) << g.textos.join(u'|').toStdString();

    // No invoice in key 9: the run says so and prints nothing.
    xelpa::LimpaClausulaIn(9);
    // A fresh output, because the first one already holds three printed files and could not show
    // that nothing was printed.
    SaidaGravada vazia;
    ImpressaoBoleto semNotas(g, nullptr, &vazia);
    EXPECT_THROW(semNotas.ImprimeBoletosDiretos(QDateTime(QDate(2026, 12, 20), QTime(9, 0))), core::EAbort);
    // The recorder is reused, which works because it was just found empty: the list holds the
    // refusal alone.
    EXPECT_EQ(g.textos, QStringList(QStringLiteral("Não há boletos a serem impressos!")));
    EXPECT_TRUE(vazia.impressos.isEmpty());
}

TEST_F(ImpressaoBoletoTest, AComponentThatPrintsTakesItsTitleAndOneThatRefusesLeavesItReported) {
    Sql("UPDATE xelpa_fin.conta_corrente SET utiliza_cobrebemx = 1 WHERE sequencial_conta_corrente = 990012");
    Sql("UPDATE xelpa_fin.titulo_receber SET seq_conta_corrente_default = 990012 WHERE "
        "sequencial_titulo_receber = "
        "990101");
    for (const bool imprime : {true, false}) {
        SCOPED_TRACE(imprime);
        // Both cases need the same start. Rolling back to this savepoint also takes back the drawn
        // number, so the account's counter is at 70 again and each case expects 71.
        Sql("SAVEPOINT caso");
        Gravador g;
        SaidaGravada s;
        ImpressaoBoleto run(g, nullptr, &s);
        std::vector<qint64> entregues;
        // The callback receives the title and the issue context, and its answer decides what
        // follows: true counts the title as printed, false puts it among the ignored ones with a
        // reason.
        run.SetImprimeComponente([&](const Valores& titulo, const ContextoEmissao& contexto, const QString&) {
            entregues.push_back(titulo.Inteiro("SEQUENCIAL_TITULO_RECEBER"));
            EXPECT_EQ(contexto.cedente.Texto("CEDENTE"), QStringLiteral("Frigorífico Cedente SA"));
            return imprime;
        });
        EXPECT_TRUE(Executa(run, "N", true));
        // Called once and for the title on the component's account; the other title never reaches
        // the callback.
        EXPECT_EQ(entregues, std::vector<qint64>{990101});
        // Its number was drawn for the component (the account's counter after 70); nothing of it is
        // stored, mailed or merged; the next title is issued as usual.
        EXPECT_EQ(
            Scalar("SELECT numero_titulo_banco FROM xelpa_fin.titulo_receber WHERE sequencial_titulo_receber "
                   "= 990101"),
            QStringLiteral("71"));
        EXPECT_EQ(
            Scalar("SELECT string_agg(sequencial_titulo_receber::varchar, ',') FROM "
                   "xelpa_fin.titulo_receber_boleto WHERE sequencial_titulo_receber IN (990101, 990102)"),
            QStringLiteral("990102"));
        EXPECT_EQ(Notificacoes(), 1);
        ASSERT_EQ(s.impressos.size(), 1);
        EXPECT_EQ(testsupport::ReadPdf(s.impressos[0]).size(), 1u);
        // The number stays drawn in both cases, but only a refusal is reported to the caller.
        EXPECT_EQ(run.TitulosIgnorados().size(), imprime ? 0u : 1u);
        if (!imprime) {
            EXPECT_EQ(run.TitulosIgnorados()[0].motivo,
                      QStringLiteral("o componente de boleto externo não imprimiu o boleto."));
        }
        Sql("ROLLBACK TO SAVEPOINT caso");
    }
}

TEST_F(ImpressaoBoletoTest, RefusalsEndTheRunBeforeAnythingIsWritten) {
    struct Caso {
        const char* preparo;
        const char* mensagem;
    };
    // The second statement has no WHERE and touches all titles in the table; it is harmless
    // because it runs after the savepoint and is undone with it.
    const Caso casos[] = {
        {"DELETE FROM xelpa.clausula_in_dados WHERE chave = 9", "Não há boletos a serem impressos!"},
        {"UPDATE xelpa_fin.titulo_receber SET seq_conta_corrente_default = NULL",
         "O título referente a nota 5001 não esta relacionado a nenhum banco!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        Sql("SAVEPOINT caso");
        Sql(QString::fromUtf8(c.preparo));
        Gravador g;
        SaidaGravada s;
        ImpressaoBoleto run(g, nullptr, &s);
        // The recorder's Recusa merely notes the text and returns, so it is the run itself that
        // raises the silent abort.
        EXPECT_THROW(Executa(run, "N", true), core::EAbort);
        EXPECT_EQ(g.textos, QStringList{QString::fromUtf8(c.mensagem)});
        EXPECT_EQ(Slips(), 0);
        EXPECT_TRUE(s.impressos.isEmpty());
        // Brings back the invoice list deleted by the first case; without it the second would stop
        // at the same message and never reach the title without an account.
        Sql("ROLLBACK TO SAVEPOINT caso");
    }
}

TEST_F(ImpressaoBoletoTest, AMissingRecipientIsLoggedOncePerRun) {
    ArmazenaBoletos();
    // The address of type CP stays, so this also shows that it is not used in place of the missing
    // FI ones.
    Sql("DELETE FROM xelpa_ven.entidade_email WHERE id_entidade = 990401 AND tipo_mail = 'FI'");
    Gravador g;
    std::vector<std::pair<QString, QColor>> log;
    ConsoleBoleto console;
    console.exibirLog = [&](const QString& texto, const QColor& cor) {
        log.emplace_back(texto, cor);
    };
    ImpressaoBoleto run(g, &console);
    // Both calls go through the same object, since what has already been told is remembered per
    // run. The first reports the missing address and answers false; the second stays quiet and
    // answers true.
    EmailBoleto& email = run.Email();
    EXPECT_FALSE(email.GerarNotificacaoEnvioBoleto(990101, true));
    EXPECT_TRUE(email.GerarNotificacaoEnvioBoleto(990102, true));
    ASSERT_EQ(log.size(), 1u);
    // The message quotes the electronic document, 7001 series 1, not the invoice number 5001.
    EXPECT_EQ(log[0].first,
              QStringLiteral("É necessário informar o email do destinatário(Grupo Financeiro dos "
                             "emails da Entidade) para a NFe 7001 série 1"));
    EXPECT_EQ(log[0].second, QColor(Qt::red));
    EXPECT_EQ(Notificacoes(), 0);

    // Sending not asked, or a company that does not mail its slips: nothing queued, nothing told.
    EXPECT_TRUE(ImpressaoBoleto(g, &console).Email().GerarNotificacaoEnvioBoleto(990101, false));
    Sql("UPDATE xelpa_fin.parametros SET enviar_email_boleto = 0 WHERE codigo_empresa = 990");
    EXPECT_TRUE(ImpressaoBoleto(g, &console).Email().GerarNotificacaoEnvioBoleto(990101, true));
    // The two calls above use a new run each, whose memory is empty. Had they come as far as the
    // missing recipient, the count would have grown past 1.
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(ImpressaoBoletoTest, TheMessageAndItsAttachmentAreWrittenTogetherOrNotAtAll) {
    ArmazenaBoletos();
    // In PostgreSQL the creation of functions and triggers belongs to the transaction, so both
    // disappear with the rollback of the fixture.
    Sql("CREATE FUNCTION public.recusa_anexo_teste() RETURNS trigger LANGUAGE plpgsql AS "
        "$$BEGIN RAISE EXCEPTION 'anexo recusado'; END$$");
    Sql("CREATE TRIGGER recusa_anexo_teste BEFORE INSERT ON xelpa.notificacao_anexo FOR EACH ROW EXECUTE "
        "FUNCTION public.recusa_anexo_teste()");
    Gravador g;
    ImpressaoBoleto run(g);
    EXPECT_FALSE(run.Email().GerarNotificacaoEnvioBoleto(990101, true));
    // The message is inserted before its attachment is refused, so it has to be undone as well.
    // That this query runs at all shows the transaction survived the error.
    EXPECT_EQ(Notificacoes(), 0) << "no message row without its attachment";
    ASSERT_EQ(g.textos.size(), 1);
    EXPECT_TRUE(g.textos[0].startsWith(QStringLiteral("Erro ao gerar Notificação. Erro: ")));
    EXPECT_TRUE(g.textos[0].contains(QStringLiteral("anexo recusado")));

    // Without a stored slip the message is queued alone, without the attachment tag's file.
    Sql("DROP TRIGGER recusa_anexo_teste ON xelpa.notificacao_anexo");
    Sql("DELETE FROM xelpa_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 990101");
    EXPECT_TRUE(run.Email().GerarNotificacaoEnvioBoleto(990101, true));
    // With no file to name, the tag <LISTA_ANEXO> stays in the text as it is, while the due date
    // and the company are filled in as usual.
    EXPECT_EQ(Scalar("SELECT mensagem FROM xelpa.notificacao WHERE chave = '990101'"),
              QStringLiteral("Anexo: <LISTA_ANEXO>, vencimento 31/12/2026, Frigorífico Cedente SA."));
    EXPECT_EQ(Conta("SELECT count(*) FROM xelpa.notificacao_anexo a JOIN xelpa.notificacao n "
                    "ON n.id_notificacao = a.id_notificacao WHERE n.chave = '990101'"),
              0);
}

TEST_F(ImpressaoBoletoTest, TheStoredSlipIsWrittenUnderItsOwnNameInTheTemporaryFolder) {
    ArmazenaBoletos();
    // The stored name carries folder parts with both kinds of slash. Only what follows the last of
    // them may be used, or the file would land outside the temporary folder.
    Sql("UPDATE xelpa_fin.titulo_receber_boleto SET nome_arquivo = '../..\\\\outro/Tit 5001; x.pdf' WHERE "
        "sequencial_titulo_receber = 990101");
    Gravador g;
    ImpressaoBoleto run(g);
    const QString arquivo = run.carregarBoleto(990101);
    m_arquivos << arquivo;
    EXPECT_EQ(QFileInfo(arquivo).absolutePath(), QFileInfo(os::TempFolder()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(arquivo).fileName(), QStringLiteral("Tit 5001; x.pdf"));
    EXPECT_EQ(testsupport::ReadPdf(arquivo).size(), 1u);
    // A title without a stored slip gives an empty path, which callers can test for.
    EXPECT_EQ(run.carregarBoleto(990999), QString());
}

TEST_F(ImpressaoBoletoTest, PrintingHandsTheFileToCupsAsOneArgument) {
    ArmazenaBoletos();
    // The name holds characters that a shell would expand or split on, so it arrives unchanged
    // only if the command is started without one.
    Sql("UPDATE xelpa_fin.titulo_receber_boleto SET nome_arquivo = 'Tit $(touch x) ; `y` \"z\".pdf' WHERE "
        "sequencial_titulo_receber = 990101");
    // Has to exist before the print call, since the command is looked up on the path at that
    // moment.
    LpSubstituto lp;
    Gravador g;
    ImpressaoBoleto run(g); // the default output: the desktop and CUPS
    ASSERT_TRUE(run.ImprimeBoletoGerado(990101, false));
    // The double quotes are no part of a file name here (they become "-"); the rest is kept as stored.
    const QString esperado = QDir(os::TempFolder()).filePath(QStringLiteral("Tit $(touch x) ; `y` -z-.pdf"));
    m_arquivos << esperado;
    // A single line equal to the full path means one argument in total: no option beside it and no
    // splitting at the blanks.
    EXPECT_EQ(lp.Argumentos().toStdString(), (QFileInfo(esperado).absoluteFilePath() + u'\n').toStdString());
    // If a shell had read the name, the "touch x" inside it would have left this file in the
    // working directory.
    EXPECT_FALSE(QFile::exists(QStringLiteral("x")));
}

TEST_F(ImpressaoBoletoTest, TheWorkerShowsTheRangeWarningAndPrintsTheRun) {
    // Numbered per account: 42 is drawn with 43 left, then 43, the last of the range.
    Sql("UPDATE xelpa_fin.banco SET tipo_numeracao_boleto = 'C' WHERE codigo_banco = 237");
    Sql("UPDATE xelpa_fin.conta_corrente SET nosso_numero_fim = 43 WHERE sequencial_conta_corrente = 990011");
    LpSubstituto lp;
    ui::ScriptedModals modais;
    QStringList avisos;
    // One dialog per title is scripted, because the range is checked after each drawn number and
    // not once for the run.
    for (int i = 0; i < 2; ++i)
        modais.Drive(QStringLiteral("F_MensagemNossoNumero"), [&](QDialog& d) {
            auto& f = dynamic_cast<TF_MensagemNossoNumero&>(d);
            avisos << f.lblMensagem->text();
            f.B_Sair->click();
        });
    TF_eDocImpressaoBoleto worker;
    // At 0 stored slips would be listed too, but here none is stored yet, so both are generated,
    // mailed and merged.
    worker.SetEnviaBoletoApenasSeNaoExistir(0);
    EXPECT_TRUE(worker.GerenciarGeracaoBoleto(TOperacaoBoleto::opEnviar, true, false));
    m_arquivos << worker.Execucao().ArquivoUnido();
    EXPECT_TRUE(modais.Verify().isEmpty()) << modais.Verify().join(u'\n').toStdString();
    ASSERT_EQ(avisos.size(), 2);
    // The first title draws 42, so the next is 43, equal to the limit. The text has line feeds
    // here because it is read from the dialog's label.
    EXPECT_TRUE(avisos[0].contains(QStringLiteral(" Atual  -> 43\n Limite -> 43")))
        << avisos[0].toStdString();
    // The second title draws 43, so the next, 44, lies past the limit. The run goes on even so,
    // and both slips are stored and mailed.
    EXPECT_TRUE(avisos[1].contains(QStringLiteral(" Atual  -> 44\n Limite -> 43")))
        << avisos[1].toStdString();
    EXPECT_EQ(Slips(), 2);
    EXPECT_EQ(Notificacoes(), 2);
    EXPECT_EQ(
        lp.Argumentos().toStdString(),
        (QFileInfo(QDir(os::TempFolder()).filePath(QStringLiteral("Merge.pdf"))).absoluteFilePath() + u'\n')
            .toStdString());
}

TEST_F(ImpressaoBoletoTest, TheConsolesViewFromItsNfsePageIssuesTheListedTitlesAndChecksTheRange) {
    // A title without an invoice is no title of the console's invoice pages.
    Sql("INSERT INTO xelpa_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, "
        "codigo_empresa_local, "
        "codigo_cliente, numero_titulo, data_emissao, data_vencimento, valor, id_especie_cobranca, "
        "seq_conta_corrente_default) VALUES (990103, 990, 990, 990301, 'AVULSO', '2026-12-03', '2027-01-20', "
        "10, "
        "990201, 990011)");
    // On this page the console lists titles under key 10 rather than invoices under key 9. The
    // fixture's key 9 list stays filled, which shows below that it is not read.
    xelpa::LimpaClausulaIn(10);
    xelpa::InsereClausulaIn(10, 990102);
    xelpa::InsereClausulaIn(10, 990103);
    // Numbered per account: the number drawn for the slip, 42, leaves 43 as the last of the range.
    Sql("UPDATE xelpa_fin.banco SET tipo_numeracao_boleto = 'C' WHERE codigo_banco = 237");
    Sql("UPDATE xelpa_fin.conta_corrente SET nosso_numero_fim = 43 WHERE sequencial_conta_corrente = 990011");

    Gravador g;
    SaidaGravada s;
    ConsoleBoleto console;
    console.exibido = true;
    console.paginaNFSe = true;
    console.exibirLog = [](const QString&, const QColor&) {
    };
    QStringList faixa;
    // The last argument receives the range warnings in place of the dialog, so no modal window
    // opens in this test.
    ImpressaoBoleto run(g, &console, &s, [&](const QString& texto, const QVariant& conta) {
        EXPECT_EQ(conta.toLongLong(), 990011);
        faixa << texto;
    });
    EXPECT_TRUE(run.GerenciarGeracaoBoleto(TOperacaoBoleto::opVisualizar, true, false));
    if (!run.ArquivoUnido().isEmpty())
        m_arquivos << run.ArquivoUnido();

    // The origin is appended to the title number, giving "990102M". Title 990101 is absent because
    // it stands only behind key 9, and 990103 because it has no invoice.
    EXPECT_EQ(
        Scalar("SELECT string_agg(sequencial_titulo_receber || origem, ',') FROM "
               "xelpa_fin.titulo_receber_boleto WHERE sequencial_titulo_receber IN (990101, 990102, 990103)"),
        QStringLiteral("990102M"));
    // The account's counter starts at 41, so the first number drawn is 42.
    EXPECT_EQ(
        Scalar("SELECT numero_titulo_banco FROM xelpa_fin.titulo_receber WHERE sequencial_titulo_receber = "
               "990102"),
        QStringLiteral("42"));
    // The next number, 43, equals the limit of 43. One slip was issued, so there is one warning.
    ASSERT_EQ(faixa.size(), 1);
    EXPECT_TRUE(faixa[0].startsWith(QStringLiteral(
        "A faixa de nosso-número da conta corrente 12345-6 (Cobrança) acabou!\rNosso-Número: \r "
        "Atual  -> 43\r Limite -> 43")))
        << faixa[0].toStdString();
    // Mailed with the new file, and printed alone.
    EXPECT_EQ(
        Conta("SELECT count(*) FROM xelpa.notificacao n JOIN xelpa.notificacao_anexo a ON a.id_notificacao = "
              "n.id_notificacao WHERE n.chave = '990102'"),
        1);
    // Nothing sets the view mode for the employee here, so the slip is printed even though the
    // operation is the one for viewing.
    ASSERT_EQ(s.impressos.size(), 1);
    EXPECT_EQ(testsupport::ReadPdf(s.impressos[0]).size(), 1u);
}
