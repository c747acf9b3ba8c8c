// Registering slips against the stand-in service: the request as the service receives it (byte for
// byte), the title updated with its id and the account's remittance type, and every branch of the
// reply told.

#include "RegistroFixture.h"

#include "framework/U_XELPA_Banco.h"
#include "support/TestOutput.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace boleto;
using namespace registro;

namespace {

// The body equals the golden file; a different body is written to the test output to be looked at.
void ComoGolden(const QByteArray& corpo, const char* nome) {
    // A golden file that cannot be opened counts as empty, so a non-empty body then fails and is
    // written out, ready to be compared or adopted. The failure is not fatal, which lets the
    // caller go on to the next slip.
    QFile f(QStringLiteral(XELPA_SOURCE_DIR "/tests/data/banking_boleto_registro/") + QLatin1String(nome));
    const QByteArray golden = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (corpo == golden)
        return;
    QFile saida(testsupport::TestOutputPath(QStringLiteral("banking_boleto_registro"), QLatin1String(nome)));
    if (saida.open(QIODevice::WriteOnly))
        saida.write(corpo);
    ADD_FAILURE() << "the body differs from " << nome << "; it was written to "
                  << saida.fileName().toStdString();
}

class IncluirTest : public RegistroTest {
protected:
    // The titles dataset is declared before the observation because the latter refers to it, and
    // locals are destroyed in reverse order. An empty log function stands for a console without a
    // log box, where failures go to the warnings instead.
    void Inclui(bool comLog) {
        auto titulos = Titulos();
        auto obs = Observacao(*titulos);
        IncluirBoletosPlugBoleto(Cliente(), *titulos, *obs, comLog ? Log() : LogPlugBoleto(), perguntador);
    }
    // Joins the service id and the remittance type with a slash and shows NULL as a dash, so "-/-"
    // means that neither was written.
    QString Integracao(int titulo) {
        return Scalar(
            QStringLiteral(
                "SELECT coalesce(id_integracao_plugboleto, '-') || '/' || coalesce(tipo_remessa, '-') "
                "FROM xelpa_fin.titulo_receber WHERE sequencial_titulo_receber = %1")
                .arg(titulo));
    }
};

} // namespace

TEST_F(IncluirTest, CorpoCabecalhosETituloAtualizado) {
    Inclui(true);
    const auto pedidos = peer.Requests("POST", "/api/v1/boletos/lote");
    // Fatal, because both requests are indexed below.
    ASSERT_EQ(pedidos.size(), 2);
    // One slip per request, as the golden files hold it: Windows-1252, keys in the map's order.
    ComoGolden(pedidos[0].body, "inclusao_990101.json");
    ComoGolden(pedidos[1].body, "inclusao_990102.json");
    for (const auto& p : pedidos) {
        EXPECT_EQ(p.Header("Content-Type"), "application/json");
        EXPECT_EQ(p.Header("cnpj-sh"), "11222333000181");
        EXPECT_EQ(p.Header("token-sh"), kToken);
        EXPECT_EQ(p.Header("cnpj-cedente"), "44555666000199");
    }
    // The title was inserted without a remittance type, so PA can only have been copied from its
    // account, 990011.
    EXPECT_EQ(Integracao(990101), "ID-1/PA");
    EXPECT_EQ(Integracao(990102), "ID-2/PA");
    // Both successes arrive in one log entry, separated by a line break, and not as two entries.
    EXPECT_EQ(log, QStringList({"green: Boleto com título nosso número 00042 foi incluído.\n"
                                "Boleto com título nosso número 00043 foi incluído."}));
    EXPECT_TRUE(perguntador.avisos.isEmpty());
}

TEST_F(IncluirTest, CadaRespostaRecusadaEhRelatada) {
    const QByteArray semSucesso = testsupport::PlugBoletoFalso::Falha(R"({"TituloNossoNumero":"Já existe"})");
    // Each reply answers the request for 990101. The service's error object is told with its
    // braces removed but its quotes and square brackets kept. Success needs status 200: the 201
    // row is refused and reported by its code, just like the 500.
    const struct {
        int status;
        QByteArray corpo;
        QStringList comLog;       // the log's lines (the second title is registered)
        QStringList semLogAvisos; // the warnings without a log box
    } casos[] = {
        {200,
         semSucesso,
         {"red: Ocorreu um erro:\"TituloNossoNumero\":\"Já existe\"",
          "green: Boleto com título nosso número 00043 foi incluído."},
         {" Boleto 00042 não Gerado. Ocorreu um erro:\"TituloNossoNumero\":\"Já existe\""}},
        // A 200 whose success list is empty and that names no failure is an error too.
        {200,
         R"({"_dados":{"_sucesso":[]}})",
         {"red: Ocorreu um erro:\"_dados\":\"_sucesso\":[]",
          "green: Boleto com título nosso número 00043 foi incluído."},
         {" Boleto 00042 não Gerado. Ocorreu um erro:\"_dados\":\"_sucesso\":[]"}},
        {400,
         "campos obrigatórios",
         {"red: Boleto com o título nosso número 00042 não foi incluído. \nVerifique os campos Cedente Conta "
          "Número, "
          "Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios. ",
          "green: Boleto com título nosso número 00043 foi incluído."},
         {"campos obrigatórios", " Boleto 00042 não Gerado, Verifique os campos Cedente Conta Número, "
                                 "Cedente Código Banco e/ou Cedente "
                                 "Convenio Número. Campos Obrigatórios."}},
        {403,
         "",
         {"red: Boleto com título nosso número 00042 não foi incluído. \nNúmero do Banco, Conta e/ou Dígito "
          "Verificador Inválidos. ",
          "green: Boleto com título nosso número 00043 foi incluído."},
         {" Boleto 00042 não Gerado, Número do Banco, Conta e/ou Dígito Verificador Inválidos. "}},
        {500,
         "erro interno",
         {"red: Boleto com título nosso número 00042 não foi incluído. \nO PlugBoleto respondeu com o código "
          "HTTP 500. ",
          "green: Boleto com título nosso número 00043 foi incluído."},
         {" Boleto 00042 não Gerado, O PlugBoleto respondeu com o código HTTP 500. "}},
        {201,
         "{}",
         {"red: Boleto com título nosso número 00042 não foi incluído. \nO PlugBoleto respondeu com o código "
          "HTTP 201. ",
          "green: Boleto com título nosso número 00043 foi incluído."},
         {" Boleto 00042 não Gerado, O PlugBoleto respondeu com o código HTTP 201. "}},
    };
    for (const auto& c : casos) {
        // The same reply runs twice because the wording and the destination of the messages depend
        // on whether a log exists.
        for (const bool comLog : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << c.status << " " << c.corpo.toStdString() << (comLog ? " com log" : " sem log"));
            // The previous run registered 990102, so without this reset its old id would satisfy
            // the check below even if the new run registered nothing.
            Sql("UPDATE xelpa_fin.titulo_receber SET id_integracao_plugboleto = NULL, tipo_remessa = NULL "
                "WHERE sequencial_titulo_receber IN (990101, 990102)");
            log.clear();
            perguntador.avisos.clear();
            peer.RespostaInclusao(c.status, c.corpo);
            Inclui(comLog);
            EXPECT_EQ(Integracao(990101), "-/-"); // not registered: left as it was
            EXPECT_NE(Integracao(990102), "-/-");
            if (comLog) {
                EXPECT_EQ(log, c.comLog);
                // With a log, a 400 still raises the warning about the account fields. The call
                // mid(1) drops the first expected warning, the raw reply body, which is shown only
                // when there is no log.
                EXPECT_EQ(perguntador.avisos, c.status == 400 ? c.semLogAvisos.mid(1) : QStringList());
            } else {
                // Without a log the successful title is not mentioned at all; the expected
                // warnings hold failures alone.
                EXPECT_TRUE(log.isEmpty());
                EXPECT_EQ(perguntador.avisos, c.semLogAvisos);
            }
        }
    }
}

TEST_F(IncluirTest, TokenNuncaChegaAoUsuario) {
    // The service may echo what it was sent, so its reply text must be masked before it is shown.
    const QString eco = QStringLiteral("token-sh inválido: ") + kToken;
    peer.RespostaInclusao(400, eco.toUtf8());
    // The second title's refusal carries the token in capitals, so masking that compares case
    // exactly would let it through.
    peer.RespostaInclusao(
        200, testsupport::PlugBoletoFalso::Falha(
                 QStringLiteral(R"({"token":"%1"})").arg(QString::fromLatin1(kToken).toUpper()).toUtf8()));
    Inclui(false);
    // The 400 gives two warnings, the raw body and the advice on the fields, and the refused 200
    // gives one.
    ASSERT_EQ(perguntador.avisos.size(), 3);
    EXPECT_EQ(perguntador.avisos[0], QStringLiteral("token-sh inválido: ********"));
    for (const QString& t : perguntador.avisos + log)
        EXPECT_FALSE(t.contains(QLatin1String(kToken), Qt::CaseInsensitive)) << t.toStdString();
}

TEST_F(IncluirTest, FalhaDeComunicacaoTerminaComOQueFoiFeitoRelatado) {
    // The first title is registered, then the service stops answering: the run ends with the error,
    // the first title keeps its id and its line reached the log.
    peer.RespostaInclusao(200, testsupport::PlugBoletoFalso::Sucesso("ID-A"));
    // The status is 200, so the error arises from reading the body and not from the HTTP code.
    peer.RespostaInclusao(200, "isto não é JSON");
    EXPECT_THROW(Inclui(true), core::Exception);
    // The exception does not undo the update already made for the first title.
    EXPECT_EQ(Integracao(990101), "ID-A/PA");
    EXPECT_EQ(Integracao(990102), "-/-");
    // Successes are normally told together in one entry, so the pending text has to be written
    // before the exception leaves the function.
    EXPECT_EQ(log, QStringList({"green: Boleto com título nosso número 00042 foi incluído."}));
}
