// Fetching the slips' PDFs from the stand-in service: one stored per title (once from the console,
// always from the receivables), a slip in failure ending the run with its reason, and one batch
// printed or opened; every refusal told.

#include "RegistroFixture.h"

#include "platform/os/Settings.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace boleto;
using namespace registro;

namespace {

// Starts from titles that already have service ids, so the PDF functions are tested without
// registering anything first.
class PdfTest : public RegistroTest {
protected:
    void SetUp() override {
        RegistroTest::SetUp();
        if (IsSkipped())
            return;
        Sql("UPDATE xelpa_fin.titulo_receber SET id_integracao_plugboleto = 'ID-' || "
            "(sequencial_titulo_receber - "
            "990100) WHERE sequencial_titulo_receber IN (990101, 990102)");
        // This title has no service id, so it must be left out of the requests and the stored
        // slips.
        Sql("INSERT INTO xelpa_fin.titulo_receber (sequencial_titulo_receber, valor) VALUES (990103, 1)");
    }
    // Gives one text per stored slip: title, origin, value, justification, file name and content,
    // joined by " | ". The result is empty when nothing is stored. In SQL a NULL operand makes the
    // whole concatenation NULL and string_agg skips it, so a slip without origin would not show
    // here; the tests count those separately.
    QString Armazenados() {
        return Scalar(
            "SELECT string_agg(sequencial_titulo_receber || ':' || origem || ':' || valor_boleto || ':' || "
            "coalesce(justificativa, '-') || ':' || nome_arquivo || ':' || "
            "coalesce(convert_from(boleto_impresso, 'UTF8'), ''), "
            "' | ' ORDER BY sequencial_titulo_receber, id_titulo_receber_boleto) FROM "
            "xelpa_fin.titulo_receber_boleto WHERE "
            "sequencial_titulo_receber BETWEEN 990101 AND 990103");
    }
    // The name carries the current day and the service id, for example pb_01-12-2026_ID-1.pdf.
    static QString Nome(const char* id) {
        return QStringLiteral("pb_%1_%2.pdf")
            .arg(QDate::currentDate().toString("dd-MM-yyyy"), QLatin1String(id));
    }
    // The arg call replaces just the %1 marker. The other percent signs, including the pair before
    // EOF, stay as they are.
    static QString Pdf(const char* ids) {
        return QStringLiteral("%PDF-1.4\n% %1\n%%EOF\n").arg(QLatin1String(ids));
    }
};

} // namespace

TEST_F(PdfTest, ConsoleGuardaUmaVezRecebiveisSempre) {
    peer.Boleto("ID-1", "EMITIDO");
    peer.Boleto("ID-2", "REGISTRADO");
    // Title 990102 already has a stored slip: from the console it is not asked for at all.
    Sql("INSERT INTO xelpa_fin.titulo_receber_boleto (id_titulo_receber_boleto, sequencial_titulo_receber, "
        "nome_arquivo, origem, valor_boleto) VALUES (nextval('xelpa_fin.sq_titulo_receber_boleto'), 990102, "
        "'x.pdf', "
        "'A', 10)");
    auto titulos = Solicitados();
    GerarPdfBoletosPlugBoleto(Cliente(), *titulos, "GESTAO_VENDAS", "E-DOC", "Justificativa", perguntador);
    // The first slip takes its value from the title, 1234.50. The second is the row inserted
    // above, unchanged, with no justification and no content.
    EXPECT_EQ(Armazenados(), "990101:A:1234.50:Justificativa:" + Nome("ID-1") + ":" + Pdf("ID-1") +
                                 " | 990102:A:10.00:-:x.pdf:");
    EXPECT_TRUE(peer.Requests("GET", "/api/v1/boletos?IdIntegracao=ID-2").isEmpty());
    // The print request, then the batch from the print base.
    const auto impressao = peer.Requests("POST", "/api/v1/boletos/impressao/lote");
    // One request covers the whole run: 990102 is already stored and 990103 has no service id.
    ASSERT_EQ(impressao.size(), 1);
    EXPECT_EQ(impressao[0].body, R"({"TipoImpressao":0,"Boletos":["ID-1"]})");
    // The protocol from the print reply becomes the last part of this path, and the /pdf prefix
    // shows that the print base was used.
    EXPECT_EQ(peer.Requests("GET", "/pdf/api/v1/boletos/impressao/lote/PROT-1").size(), 1);

    // From the receivables every title is stored again; "FINANCEIRO" is a manual slip.
    GerarPdfBoletosPlugBoleto(Cliente(), *titulos, "FINANCEIRO", "TITULOS_RECEBER", "J2", perguntador);
    // Two, because 990102 is stored again despite its earlier slip. The same dataset is passed
    // once more without being reopened, so the function has to cover its rows wherever the
    // previous call left the cursor.
    EXPECT_EQ(Conta("SELECT count(*) FROM xelpa_fin.titulo_receber_boleto WHERE origem = 'M' AND "
                    "justificativa = 'J2'"),
              2);
    // Another system stores neither origin nor justification.
    GerarPdfBoletosPlugBoleto(Cliente(), *titulos, "OUTRO", "TITULOS_RECEBER", "J3", perguntador);
    // The last argument is the same as in the call before, so the missing origin comes from the
    // system name alone.
    EXPECT_EQ(Conta("SELECT count(*) FROM xelpa_fin.titulo_receber_boleto WHERE origem IS NULL AND "
                    "justificativa IS NULL"),
              2);
    EXPECT_TRUE(perguntador.avisos.isEmpty());
}

TEST_F(PdfTest, SituacaoEFalhaDoBoleto) {
    // ID-1 is rejected (skipped); the print request of ID-2 fails: the run ends with the service's reason.
    peer.Boleto("ID-1", "REJEITADO");
    peer.Boleto("ID-2", "EMITIDO", "Conta do cedente inválida");
    // This reply carries no readable reason, so the text the user sees has to be asked for
    // separately.
    peer.respostaImpressao = R"({"_status":"erro","_dados":{"situacao":"FALHA"}})";
    auto titulos = Solicitados();
    GerarPdfBoletosPlugBoleto(Cliente(), *titulos, "GESTAO_VENDAS", "E-DOC", QString(), perguntador);
    EXPECT_EQ(Armazenados(), "");
    EXPECT_EQ(perguntador.avisos,
              QStringList({"Atenção! Boleto em situação de Falha, por favor, verifique os dados do título.",
                           "Conta do cedente inválida"}));
    // A skipped slip is a warning and lets the run go on; the failed print is an error and ends
    // it.
    EXPECT_EQ(perguntador.tipos, QList<ui::MsgDlgType>({ui::mtWarning, ui::mtError}));
    // The request for the reason spells its parameter idIntegracao, while the situation query uses
    // IdIntegracao. The count of one therefore covers just the extra request.
    EXPECT_EQ(peer.Requests("GET", "/api/v1/boletos?idIntegracao=ID-2").size(), 1);
}

TEST_F(PdfTest, RespostaQueNaoEhPdfNaoEhGuardada) {
    peer.Boleto("ID-1", "EMITIDO");
    peer.Boleto("ID-2", "EMITIDO");
    peer.pdfLote = "<html>erro</html>";
    auto titulos = Solicitados();
    GerarPdfBoletosPlugBoleto(Cliente(), *titulos, "GESTAO_VENDAS", "E-DOC", QString(), perguntador);
    EXPECT_EQ(Armazenados(), "");
    // Both slips are named, so a reply that is not a PDF does not end the run, unlike the failed
    // print in the test above.
    EXPECT_EQ(perguntador.avisos, QStringList({"O PlugBoleto não devolveu um PDF para o boleto ID-1.",
                                               "O PlugBoleto não devolveu um PDF para o boleto ID-2."}));
    // An error status of the service reaches the caller, naming only the host.
    peer.statusConsulta = 500;
    // A try block instead of EXPECT_THROW, because the status and the message of the exception are
    // both examined.
    try {
        GerarPdfBoletosPlugBoleto(Cliente(), *titulos, "GESTAO_VENDAS", "E-DOC", QString(), perguntador);
        ADD_FAILURE() << "no error";
    } catch (const net::HttpError& e) {
        EXPECT_EQ(e.Status(), 500);
        // The query string holds the slip ids and must not appear in the message.
        EXPECT_FALSE(e.Message().contains(QLatin1String("IdIntegracao")));
    }
}

TEST_F(PdfTest, ImprimeUmLoteComOsBoletosQuePodem) {
    peer.Boleto("ID-1", "EMITIDO");
    peer.Boleto("ID-2", "BAIXADO");
    QTemporaryDir pasta;
    QStringList impressos, abertos;
    // The first function receives files to print and the second files to open. Both only record
    // the path and report success, so the test starts no printer or viewer.
    const EntregaArquivo entrega{[&](const QString& f) {
                                     impressos << f;
                                     return true;
                                 },
                                 [&](const QString& f) {
                                     abertos << f;
                                     return true;
                                 }};
    auto titulos = Solicitados();
    const QString arquivo = ImprimirBoletosPlugBoleto(Cliente(), *titulos, "Print", Log(), pasta.path() + "/",
                                                      perguntador, entrega);
    EXPECT_EQ(arquivo, pasta.path() + "/TRAMONELPlugBoleto.pdf");
    EXPECT_EQ(impressos, QStringList({arquivo}));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The batch holds ID-1 alone, since ID-2 was dropped before the print request.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), Pdf("ID-1"));
    // One query with every id (the title without one left out), the slip that may not be printed told.
    ASSERT_EQ(peer.Requests("GET", "/api/v1/boletos?").size(), 1);
    // The situations are asked for together, with the ids joined by a comma, instead of one
    // request for each title.
    EXPECT_EQ(peer.Requests("GET", "/api/v1/boletos?")[0].target, "/api/v1/boletos?IdIntegracao=ID-1,ID-2");
    EXPECT_EQ(peer.Requests("POST", "/api/v1/boletos/impressao/lote")[0].body,
              R"({"TipoImpressao":0,"Boletos":["ID-1"]})");
    // A slip that may not be printed is told with its situation, and the rest of the batch still
    // goes ahead.
    EXPECT_EQ(log, QStringList({"red: Boletos em situação que não permite a impressão: ID-2 (BAIXADO)"}));

    // "Open" replaces the file and opens it; without a folder it goes to the session's private folder.
    const QString aberto =
        ImprimirBoletosPlugBoleto(Cliente(), *titulos, "Open", Log(), QString(), perguntador, entrega);
    // Only the ending is compared, because the function chooses the folder when none is given.
    EXPECT_TRUE(aberto.endsWith("/TRAMONELPlugBoleto.pdf"));
    // A single entry also proves that the earlier "Print" call did not open its file.
    EXPECT_EQ(abertos, QStringList({aberto}));
    // This file lies outside the temporary folder, which would otherwise have removed it.
    QFile::remove(aberto);
}

TEST_F(PdfTest, ImpressaoRecusadaEhAvisada) {
    peer.Boleto("ID-1", "EMITIDO");
    const char* aviso = "Ocorreu algum Erro ao Solicitar o Processo de Geração de Boletos. ";
    const struct {
        int testsupport::PlugBoletoFalso::*rota;
        int status;
        QString esperado;
    } casos[] = {
        {&testsupport::PlugBoletoFalso::statusConsulta, 404, aviso},
        {&testsupport::PlugBoletoFalso::statusImpressao, 401, aviso},
        {&testsupport::PlugBoletoFalso::statusLote, 403, aviso},
        {&testsupport::PlugBoletoFalso::statusImpressao, 502,
         aviso + QStringLiteral("O PlugBoleto respondeu com o código HTTP 502.")},
    };
    QStringList entregues;
    // The function for opening is left empty because this test asks for "Print" throughout.
    const EntregaArquivo entrega{[&](const QString& f) {
                                     entregues << f;
                                     return true;
                                 },
                                 {}};
    QTemporaryDir pasta;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.status);
        // Clears the status set by the previous case. A 404 left on the situation query, for
        // instance, would stop the next case before it reached the print request.
        peer.statusConsulta = peer.statusImpressao = peer.statusLote = 0;
        peer.*c.rota = c.status;
        perguntador.avisos.clear();
        auto titulos = Solicitados();
        // With an empty log the refusal goes to the warnings, and the returned path is empty
        // because there is no file to deliver.
        EXPECT_EQ(ImprimirBoletosPlugBoleto(Cliente(), *titulos, "Print", {}, pasta.path() + "/", perguntador,
                                            entrega),
                  "");
        EXPECT_EQ(perguntador.avisos, QStringList({c.esperado}));
    }
    EXPECT_TRUE(entregues.isEmpty());

    // No title with a service id: told, nothing asked.
    Sql("UPDATE xelpa_fin.titulo_receber SET id_integracao_plugboleto = NULL WHERE sequencial_titulo_receber "
        "IN (990101, 990102)");
    peer.statusConsulta = peer.statusImpressao = peer.statusLote = 0;
    perguntador.avisos.clear();
    const int antes = peer.Requests().size();
    auto titulos = Solicitados();
    EXPECT_EQ(
        ImprimirBoletosPlugBoleto(Cliente(), *titulos, "Print", {}, pasta.path() + "/", perguntador, entrega),
        "");
    EXPECT_EQ(perguntador.avisos, QStringList({"Não foi possível solicitar os Boletos"}));
    EXPECT_EQ(peer.Requests().size(), antes);
}

TEST(ClientePlugBoleto, ConfiguracaoExigidaEEsperasLidas) {
    ConfiguracaoPlugBoleto c;
    // One address ends with a slash and the other does not, and the constructor accepts both.
    // Nothing is sent to them, since Pedido only builds a request.
    c.UrlBasePlugBoleto = "http://127.0.0.1:1/";
    c.UrlBaseImpressaoPlugBoleto = "http://127.0.0.1:1";
    c.CnpjSoftwareHousePlugBoleto = "1";
    c.CnpjCedentePlugBoleto = "2";
    try {
        // The token is the one setting left empty, and the constructor refuses it by name before a
        // request can be made.
        ClientePlugBoleto cliente(c);
        ADD_FAILURE() << "no error";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(),
                  "Atenção! A configuração TokenSoftwareHousePlugBoleto do PlugBoleto não foi informada.");
    }
    c.TokenSoftwareHousePlugBoleto = "abc";
    const net::HttpRequest q = ClientePlugBoleto(c).Pedido("GET", "http://127.0.0.1:1/x");
    EXPECT_EQ(net::HeaderValue(q.headers, "token-sh"), "abc");
    EXPECT_FALSE(q.statusIsError);

    // The settings, the waits among them; an unreadable wait keeps its default.
    QTemporaryDir dir;
    // The settings live in a temporary file, so the test neither reads nor changes the installed
    // configuration.
    os::Settings s(dir.filePath("Xelpa.ini"));
    const QString chave = ChaveConfiguracaoPlugBoleto() + "\\";
    s.WriteString(chave + "UrlBasePlugBoleto", "https://api.exemplo.com.br");
    s.WriteString(chave + "TokenSoftwareHousePlugBoleto", "abc");
    s.WriteString(chave + "EsperaPdfPlugBoleto", "20");
    s.WriteString(chave + "EsperaImpressaoPlugBoleto", "muito");
    // Reading does not demand a complete configuration: both CNPJs are absent here and no error is
    // raised, as that check belongs to the client's constructor. The text "20" becomes 20 ms,
    // while "muito" is no number and leaves the print wait at 6000 ms.
    const ConfiguracaoPlugBoleto lida = LeConfiguracaoPlugBoleto(s);
    EXPECT_EQ(lida.UrlBasePlugBoleto, "https://api.exemplo.com.br");
    EXPECT_EQ(lida.TokenSoftwareHousePlugBoleto, "abc");
    EXPECT_EQ(lida.esperaPdf, std::chrono::milliseconds(20));
    EXPECT_EQ(lida.esperaImpressao, std::chrono::milliseconds(6000));
}
