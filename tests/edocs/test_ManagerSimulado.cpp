// The client against the document-manager stand-in: a batch sent, consulted and read into row
// states, a cancellation refused and accepted, the printout's address and PDF, and the program
// itself answering on 127.0.0.1.
#include "edocs/SimuladoNoLoopback.h"
#include "edocs/manager/GerenciadorDocumentos.h"
#include "edocs/manager/RetornoManager.h"
#include "edocs/standin/ManagerSimulado.h"
#include "support/LoopbackHttp.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace edocs;
using testsupport::LoopbackHttpServer;
using testsupport::PeerReply;
using testsupport::PeerRequest;

namespace {

// The two keys differ in two digits only: the end of the document number, 1234 against 1235, and
// the last digit of the key.
const QString kValida = QStringLiteral("35240112345678000199550010000012341000012345");
const QString kMalformada = QStringLiteral("35240112345678000199550010000012351000012340");

// Builds batch 77 with two documents. The first is complete; the second has no NATOP_B04 line and
// does not close its item with SALVARITEM. The first two lines are the batch header, and the
// number in it is what the consultation filters by.
QString lote() {
    return QStringLiteral(
               "NumLote=77\r\nFormato=tx2\r\n"
               "INCLUIR\r\nID_A03=NFe%1\r\nNATOP_B04=Venda\r\nINCLUIRITEM\r\nNITEM_H02=1\r\nSALVARITEM\r\n"
               "SALVAR\r\n"
               "INCLUIR\r\nID_A03=NFe%2\r\nINCLUIRITEM\r\nNITEM_H02=1\r\nSALVAR\r\n")
        .arg(kValida, kMalformada);
}

class StandIn : public ::testing::Test {
protected:
    StandIn() {
        edocstest::Serve(peer, manager);
        edocstest::ConfiguraCliente(cliente, peer.Port(), QStringLiteral("s e g"));
    }
    // Reads one reply line, with its fields split at "|", into a new record, so no field can be
    // left over from a line read earlier.
    TRetornoManager le(const QString& linha) {
        LeituraRetorno l;
        l.delimitador = QStringLiteral("|");
        TRetornoManager r;
        lerRetornoManager(linha, r, core::Chave(1), l);
        return r;
    }

    // Members are destroyed in reverse order, so peer, which answers from this object, is gone
    // before it.
    ManagerSimulado manager;
    LoopbackHttpServer peer;
    GerenciadorDocumentos cliente;
};

} // namespace

TEST_F(StandIn, LoteValidoAutorizadoMalformadoRecusado) {
    // validaException throws on an error reply. The batch passes as a whole although one of its
    // documents is malformed; that refusal shows only in the consultation.
    cliente.validaException(
        cliente.Envia(Documento::NFe, Operacao::Envia, {{QStringLiteral("arquivo"), lote()}}));
    // Asks for the columns in kCamposConsultaLote, the order in which lerRetornoManager must find
    // them, and for batch 77 only.
    const QString resposta =
        cliente.Envia(Documento::NFe, Operacao::Consulta,
                      {{QStringLiteral("Campos"), QString::fromLatin1(kCamposConsultaLote)},
                       {QStringLiteral("Visao"), Visao(Documento::NFe)},
                       {QStringLiteral("Filtro"), QStringLiteral("lote=77")}});
    cliente.validaException(resposta);
    const QStringList linhas = resposta.split(QStringLiteral("\r\n"));
    // Guards the two indexes below. It also fixes that no line break follows the last record,
    // because split would then return a third, empty part.
    ASSERT_EQ(linhas.size(), 2);
    const TRetornoManager a = le(linhas[0]);
    EXPECT_EQ(a.chaveAcesso, kValida);
    EXPECT_EQ(a.situacao, u"A");
    EXPECT_EQ(a.codigoRetorno, u"100");
    // The key holds the number padded as 000001234; the record has it without the zeros.
    EXPECT_EQ(a.numero_documento, u"1234");
    // Checking both ends shows that the XML came through the field splitting whole.
    EXPECT_TRUE(a.xmlDestinatario.startsWith(u"<nfeProc"));
    EXPECT_TRUE(a.xmlDestinatario.endsWith(u"</nfeProc>"));
    const TRetornoManager d = le(linhas[1]);
    EXPECT_EQ(d.chaveAcesso, kMalformada);
    EXPECT_EQ(d.situacao, u"D");

    // A batch without its header is an error reply.
    EXPECT_THROW(
        cliente.validaException(cliente.Envia(Documento::NFe, Operacao::Envia,
                                              {{QStringLiteral("arquivo"), QStringLiteral("INCLUIR\r\n")}})),
        ErroManager);
}

// Sends two cancellations that must fail and then one that must succeed on the same authorised
// document, so a refused attempt must leave it open to cancellation.
TEST_F(StandIn, CancelamentoDentroDasRegras) {
    cliente.Envia(Documento::NFe, Operacao::Envia, {{QStringLiteral("arquivo"), lote()}});
    // Returns the raw reply, leaving each caller to pass it to validaException or to read its
    // fields.
    auto cancela = [&](const QString& chave, const QString& justificativa) {
        return cliente.Envia(Documento::NFe, Operacao::Cancela,
                             {{QStringLiteral("ChaveNota"), chave},
                              {QStringLiteral("Justificativa"), justificativa},
                              {QStringLiteral("CNPJ"), QStringLiteral("12345678000199")},
                              {QStringLiteral("Grupo"), QStringLiteral("G1")}});
    };
    // The third call succeeds with this same key, so the five-letter justification is what gets
    // this one refused.
    EXPECT_THROW(cliente.validaException(cancela(kValida, QStringLiteral("curta"))), ErroManager);
    // Here the justification is the one accepted below, so the refusal comes from the document.
    EXPECT_THROW(cliente.validaException(cancela(kMalformada, QStringLiteral("Erro na emissão & no valor"))),
                 ErroManager);
    const QString aceito = cancela(kValida, QStringLiteral("Erro na emissão & no valor"));
    cliente.validaException(aceito);
    EXPECT_EQ(le(aceito).situacao, u"C");
    EXPECT_FALSE(le(aceito).protocoloCancelamento.isEmpty());
}

TEST_F(StandIn, ImpressaoDevolveEnderecoDoProprioServidorEUmPdf) {
    cliente.Envia(Documento::NFe, Operacao::Envia, {{QStringLiteral("arquivo"), lote()}});
    // With Url=1 the reply is the printout's address, and the PDF is fetched in a second step.
    const QString endereco =
        cliente.Envia(Documento::NFe, Operacao::Imprime,
                      {{QStringLiteral("ChaveNota"), kValida}, {QStringLiteral("Url"), QStringLiteral("1")}});
    // Stops the test before the download if the address does not belong to the configured manager.
    ASSERT_TRUE(cliente.EnderecoDoManager(endereco)) << endereco.toStdString();
    EXPECT_TRUE(cliente.BaixaPdf(endereco).startsWith("%PDF-"));
    const QString status = cliente.Get(Caminho(Documento::NFe, Operacao::Status));
    EXPECT_TRUE(status.startsWith(u"AMBIENTE=")) << status.toStdString();
    EXPECT_TRUE(status.contains(u"MODOATUAL=Normal"));
}

TEST(StandInPrograma, RespondeEm127001) {
    QProcess programa;
    programa.start(QStringLiteral(XELPA_BINARY_DIR "/src/edocs/standin/xelpa_edoc_standin"),
                   {QStringLiteral("0")});
    ASSERT_TRUE(programa.waitForStarted(5000));
    // Waits for output before reading, because readLine returns nothing if the program has not
    // written its line yet.
    ASSERT_TRUE(programa.waitForReadyRead(5000));
    const QString linha = QString::fromUtf8(programa.readLine()).trimmed();
    ASSERT_TRUE(linha.startsWith(u"listening 127.0.0.1:")) << linha.toStdString();
    ParametrosManager p;
    p.host = QStringLiteral("127.0.0.1");
    p.porta = linha.section(QLatin1Char(':'), 1);
    p.grupo = p.usuario = p.senha = p.cnpj = QStringLiteral("x");
    p.delimitador = QStringLiteral("|");
    GerenciadorDocumentos cliente(p);
    cliente.tempoLimite = std::chrono::milliseconds(3000);
    EXPECT_TRUE(cliente.Get(Caminho(Documento::NFe, Operacao::Status)).startsWith(u"AMBIENTE="));
    // terminate() only asks the process to end, with SIGTERM on Unix. The program must respond to
    // that within five seconds and return 0.
    programa.terminate();
    EXPECT_TRUE(programa.waitForFinished(5000));
    EXPECT_EQ(programa.exitCode(), 0);
}
