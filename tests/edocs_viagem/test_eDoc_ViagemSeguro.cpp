// The trip page's "Averbar Seguro" on the demo installation: the run over the ticked CT-e with the
// service status first, the refusal without control, and a failure of the insurer logged; and the
// same run after a CT-e send, resolve or cancellation, the cancellation's with the event XML.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDocCancelamento.h"
#include "edocs/seguro/AverbacaoSeguro.h"

#include "edocs_envio/SimuladoDemo.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Connection.h"
#include "platform/db/UnitOfWork.h"
#include "support/LoopbackHttp.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

using namespace edocs;

namespace {

constexpr qint64 kCTe = 920202;
constexpr qint64 kViagem = 920102;

// The insurer's answer travels as escaped text inside Response, not as child elements: "<Retorno>"
// goes out as "&lt;Retorno&gt;". The receiver therefore has to read the envelope first and then
// parse its text as a second document.
QByteArray respostaSeguradora(const QString& retorno) {
    QString texto = retorno.toHtmlEscaped();
    return (QStringLiteral(
                "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/"
                "soap/envelope/\"><SOAP-ENV:Body><ns1:averbaCTe20Response xmlns:ns1=\"urn:ATMWebSvr\">"
                "<Response>") +
            texto +
            QStringLiteral("</Response></ns1:averbaCTe20Response></SOAP-ENV:Body></SOAP-ENV:Envelope>"))
        .toUtf8();
}

// Builds a successful registration in which only the protocol number varies; the document number
// stays 102, the number the log line shows for this CT-e.
QString averbado(const QString& protocolo) {
    return QStringLiteral(
               "<Retorno><AVERBADO><NUMDOC>102</NUMDOC><PROTOCOLO><DATA>18/12/2026</DATA><HORA>09:00:00"
               "</HORA><PROTOCOLONUMERO>") +
           protocolo + QStringLiteral("</PROTOCOLONUMERO></PROTOCOLO></AVERBADO></Retorno>");
}

// The document XML a request to the insurer carried.
QString xmlEnviado(const testsupport::PeerRequest& pedido) {
    pugi::xml_document doc;
    if (!doc.load_buffer(pedido.body.constData(), size_t(pedido.body.size())))
        return {};
    // Walks by position: envelope, its first child, the operation inside it, then xmlCTe. A header
    // placed before the body would break this path. Missing nodes give an empty string, and text()
    // returns the XML unescaped, so it can be compared directly with the stored column.
    return QString::fromUtf8(doc.document_element().first_child().first_child().child("xmlCTe").text().get());
}

const QByteArray kFalhaSeguradora =
    QByteArrayLiteral("<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                      "<SOAP-ENV:Body><SOAP-ENV:Fault><faultstring>Seguradora fora do ar</faultstring>"
                      "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>");

// Puts a local HTTP server in the insurer's place and gives one CT-e an insurance row, so each
// test can choose the insurer's answer and count the calls made.
class ViagemSeguroTest : public edocstest::SimuladoDemoTest {
protected:
    void SetUp() override {
        SimuladoDemoTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so this one has to stop
        // by itself before it touches the database.
        if (IsSkipped())
            return;
        seguro::OpcoesAverbacao().endereco = [this] {
            return seguradora.Url();
        };
        Sql(QStringLiteral("UPDATE xelpa_fis.cte SET situacao = 'A', tipo_cte = 0, arquivo_cte = '<CTe/>' "
                           "WHERE id_cte = %1")
                .arg(kCTe));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.seguradora (id_seguradora, utiliza_web_service, codigo_atm, "
            "usuario_web_service, senha_web_service) VALUES (929001, 1, 'ATM', 'u', 's')"));
        // Goes in after the insurer, whose id 929001 it refers to. Its situacao_averbacao is left
        // unset, which Situacao() reports as "-".
        Sql(QStringLiteral("INSERT INTO xelpa_fis.cte_seguro (id_cte_seguro, id_cte, id_seguradora, "
                           "responsavel_seguro) VALUES (929101, %1, 929001, 4)")
                .arg(kCTe));
    }
    void TearDown() override {
        // The options outlive the test and their lambda holds this fixture's pointer. Without the
        // reset a later test could call into a destroyed object.
        seguro::OpcoesAverbacao() = seguro::OpcoesAverbacaoSeguro{};
        SimuladoDemoTest::TearDown();
    }
    // Selects the trip through list 14, opens the page and ticks the current row. It does not
    // search for the CT-e, so it relies on the trip's current row being kCTe.
    void Abre(TF_eDoc& form) {
        xelpa::LimpaClausulaIn(14);
        xelpa::InsereClausulaIn(14, double(kViagem));
        ASSERT_TRUE(form.preparaViagem());
        form.show();
        db::Query& lista = *form.Q_Viagem;
        lista.Edit();
        lista.FieldByName(QStringLiteral("SEL")).SetAsInteger(1);
        lista.Post();
        form.btnAtualizaStatus->setEnabled(true);
    }
    // Ticks the current row again between two runs on the same form. Setting SEL to 1 does no harm
    // if the row is still ticked.
    void Marca(TF_eDoc& form) {
        db::Query& lista = *form.Q_Viagem;
        lista.Edit();
        lista.FieldByName(QStringLiteral("SEL")).SetAsInteger(1);
        lista.Post();
    }
    // The column name is spliced into the SQL text, so pass fixed names only.
    QString CTe(const char* coluna) {
        return Scalar(QStringLiteral("SELECT %1 FROM xelpa_fis.cte WHERE id_cte = %2")
                          .arg(QString::fromLatin1(coluna))
                          .arg(kCTe));
    }
    // Status and number in one text: 'A' with protocol AV-42 reads "AAV-42", and a row never
    // registered reads "-".
    QString Situacao() {
        return Scalar(
            QStringLiteral("SELECT coalesce(situacao_averbacao, '-') || coalesce(numero_averbacao, '') "
                           "FROM xelpa_fis.cte_seguro WHERE id_cte_seguro = 929101"));
    }

    // GoogleTest builds a new fixture for each test, so the request count starts at zero every
    // time.
    testsupport::LoopbackHttpServer seguradora;
};

} // namespace

TEST_F(ViagemSeguroTest, RegistersTheTickedCTeAfterTheServiceStatus) {
    TF_eDoc form;
    Abre(form);
    seguradora.Reply(200, respostaSeguradora(QStringLiteral(
                              "<Retorno><AVERBADO><NUMDOC>102</NUMDOC><PROTOCOLO><DATA>18/12/2026</DATA>"
                              "<HORA>09:00:00</HORA><PROTOCOLONUMERO>AV-42</PROTOCOLONUMERO></PROTOCOLO>"
                              "</AVERBADO></Retorno>")));
    form.btnAverbarSeguro->click();
    EXPECT_EQ(Pedidos("/cte/status").size(), 1);
    EXPECT_EQ(seguradora.RequestCount(), 1);
    // The leading A is the status; the rest is the protocol number taken from the reply.
    EXPECT_EQ(Situacao(), u"AAV-42");
    const QString log = Log(form);
    EXPECT_TRUE(log.contains(u"Averbação Seguro. CTe 102 Averbado com Sucesso! Protocolo Averbação: AV-42"))
        << log.toStdString();
}

TEST_F(ViagemSeguroTest, RefusedWithoutControlAndFailuresLogged) {
    TF_eDoc form;
    Abre(form);
    form.FSemControle = true;
    dialogs.Expect(
        QStringLiteral("Atenção! \"Não poder ser efetuada a Averbação do Documento Fiscal\"! Processo sem "
                       "Controle."),
        ui::mrOk);
    // The refusal happens before any request goes out, so the insurer's count stays at zero.
    form.btnAverbarSeguro->click();
    EXPECT_EQ(seguradora.RequestCount(), 0);

    form.FSemControle = false;
    seguradora.Reply(
        500,
        QByteArrayLiteral("<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                          "<SOAP-ENV:Body><SOAP-ENV:Fault><faultstring>Senha invalida</faultstring>"
                          "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>"));
    // The fault text from the reply must end the log, and the insurance row must stay
    // unregistered.
    form.btnAverbarSeguro->click();
    EXPECT_TRUE(Log(form).endsWith(u"Senha invalida")) << Log(form).toStdString();
    EXPECT_EQ(Situacao(), u"-");
    // The CT-e stays ticked.
    EXPECT_EQ(form.Q_Viagem->FieldByName(QStringLiteral("SEL")).AsInteger(), 1);
}

TEST_F(ViagemSeguroTest, AFailureOutsideTheRunIsReported) {
    // The selection cannot be read: the user is told, the insurer is not called.
    TF_eDoc form;
    Abre(form);
    // Done after Abre, so the page opens and the tick is stored normally; only the next read of
    // the selection fails.
    form.Q_CTeSelecionado->SQL().SetText(QStringLiteral("SELECT * FROM xelpa_fis.tabela_que_nao_existe"));
    // Any text is accepted, since the message comes from the failure itself.
    dialogs.ExpectAny(ui::mrOk);
    form.btnAverbarSeguro->click();
    EXPECT_EQ(seguradora.RequestCount(), 0);
}

TEST_F(ViagemSeguroTest, SendResolveAndCancellationEachRegisterAfterTheirOwnWork) {
    // Undoes the authorised state from SetUp before the form reads the row. With arquivo_cte NULL,
    // any XML found later must come from the send.
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET situacao = 'D', arquivo_cte = NULL WHERE id_cte = %1")
            .arg(kCTe));
    TF_eDoc form;
    Abre(form);

    // The insurer down after a send: logged in red; the CT-e stays authorised with its XML.
    seguradora.Reply(500, kFalhaSeguradora);
    form.btnEnviaClick();
    EXPECT_EQ(CTe("situacao"), u"A") << Log(form).toStdString();
    EXPECT_TRUE(CTe("arquivo_cte").contains(u"<cteProc"));
    // The counts in this test are running totals: 1 after the send, 2 after the resolve, 3 after
    // the cancellation.
    EXPECT_EQ(seguradora.RequestCount(), 1);
    EXPECT_TRUE(Log(form).endsWith(u"Seguradora fora do ar")) << Log(form).toStdString();
    EXPECT_EQ(Situacao(), u"-");

    // A resolve registers it, with the XML the send stored.
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET situacao = 'P' WHERE id_cte = %1").arg(kCTe));
    seguradora.Reply(200, respostaSeguradora(averbado(QStringLiteral("AV-1"))));
    // The resolve works on the ticked rows, so the tick is renewed before the run.
    Marca(form);
    form.btnResolveClick();
    EXPECT_EQ(CTe("situacao"), u"A") << Log(form).toStdString();
    ASSERT_EQ(seguradora.RequestCount(), 2);
    // Proves that the insurer received the stored document itself, not a rebuilt one.
    EXPECT_EQ(xmlEnviado(seguradora.Requests().last()), CTe("arquivo_cte"));
    EXPECT_EQ(Situacao(), u"AAV-1");

    // The cancellation stores the manager's event and cancels the registration with it; the
    // registration number stays beside the cancellation's.
    seguradora.Reply(200, respostaSeguradora(averbado(QStringLiteral("CANC-1"))));
    Marca(form);
    dialogs.Expect(QStringLiteral("Deseja realmente Cancelar esta(s) CTe(s)?"), ui::mrYes);
    // Registered before btnCancelaClick, because the modal dialog holds that call until it is
    // closed.
    modals.Drive(QStringLiteral("F_eDocCancelamento"), [](QDialog& d) {
        // The cast is unchecked and holds only because this step is bound to the dialog named
        // F_eDocCancelamento.
        auto& f = static_cast<TF_eDocCancelamento&>(d);
        f.MemoJustificativaCancelamento->setPlainText(QStringLiteral("Frete lançado em duplicidade"));
        f.B_Sair->click();
    });
    form.btnCancelaClick();
    EXPECT_EQ(CTe("situacao"), u"C") << Log(form).toStdString();
    const QString evento = CTe("xml_cancelamento");
    EXPECT_TRUE(evento.startsWith(u"<procEventoCTe>") && evento.endsWith(u"</procEventoCTe>"))
        << evento.toStdString();
    ASSERT_EQ(seguradora.RequestCount(), 3);
    // The cancellation sends the event XML, where the resolve sent the CT-e's own XML.
    EXPECT_EQ(xmlEnviado(seguradora.Requests().last()), evento);
    // Reads as status 'C', the kept registration AV-1, then the cancellation CANC-1. A NULL in any
    // of the three would empty the whole text, so a lost registration number would show.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT situacao_averbacao || numero_averbacao || '|' || numero_cancelamento "
                              "FROM xelpa_fis.cte_seguro WHERE id_cte_seguro = 929101")),
        u"CAV-1|CANC-1");
    // After three runs, one with a failing insurer, no unit of work may remain open on the default
    // connection.
    EXPECT_EQ(db::UnitOfWork::Current(*db::Connection::Default()), nullptr);
}
