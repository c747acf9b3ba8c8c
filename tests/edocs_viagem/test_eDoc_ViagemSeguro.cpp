// The trip page's "Averbar Seguro" on the demo installation: the run over the ticked CT-e with the
// service status first, the refusal without control, and a failure of the insurer logged.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/seguro/AverbacaoSeguro.h"

#include "edocs_envio/SimuladoDemo.h"
#include "framework/U_XELPA_Banco.h"
#include "support/LoopbackHttp.h"

#include <gtest/gtest.h>

using namespace edocs;

namespace {

constexpr qint64 kCTe = 920202;
constexpr qint64 kViagem = 920102;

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

class ViagemSeguroTest : public edocstest::SimuladoDemoTest {
protected:
    void SetUp() override {
        SimuladoDemoTest::SetUp();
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
        Sql(QStringLiteral("INSERT INTO xelpa_fis.cte_seguro (id_cte_seguro, id_cte, id_seguradora, "
                           "responsavel_seguro) VALUES (929101, %1, 929001, 4)")
                .arg(kCTe));
    }
    void TearDown() override {
        seguro::OpcoesAverbacao() = seguro::OpcoesAverbacaoSeguro{};
        SimuladoDemoTest::TearDown();
    }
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
    QString Situacao() {
        return Scalar(
            QStringLiteral("SELECT coalesce(situacao_averbacao, '-') || coalesce(numero_averbacao, '') "
                           "FROM xelpa_fis.cte_seguro WHERE id_cte_seguro = 929101"));
    }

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
    form.btnAverbarSeguro->click();
    EXPECT_EQ(seguradora.RequestCount(), 0);

    form.FSemControle = false;
    seguradora.Reply(
        500,
        QByteArrayLiteral("<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                          "<SOAP-ENV:Body><SOAP-ENV:Fault><faultstring>Senha invalida</faultstring>"
                          "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>"));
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
    form.Q_CTeSelecionado->SQL().SetText(QStringLiteral("SELECT * FROM xelpa_fis.tabela_que_nao_existe"));
    dialogs.ExpectAny(ui::mrOk);
    form.btnAverbarSeguro->click();
    EXPECT_EQ(seguradora.RequestCount(), 0);
}
