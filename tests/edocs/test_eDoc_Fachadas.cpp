// The console's shared buttons and NF-e services against the manager's stand-in: the e-mail to each
// billing address and its log line, the XML export (a cancelled folder choice, the NFS-e export
// with the note's own number and the company's city), the service status read into the e-Doc box,
// "Atualiza" in EPEC mode, and "Inutiliza" opening the voiding dialog of the page's kind.
#include "edocs/ConsoleSimuladoTest.h"
#include "edocs/eDoc/U_Inutilizacao_eDoc.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

using namespace edocs;
using namespace edocstest;

namespace {

using FachadasTest = ConsoleSimuladoTest;

} // namespace

TEST_F(FachadasTest, OEmailVaiParaCadaEnderecoDeFaturamento) {
    Sql(QStringLiteral(
        "INSERT INTO xelpa_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email, "
        "id_cliente_mail) VALUES (1, 77, 'FA', 'fiscal@alfa.com.br', 1), "
        "(2, 77, 'FA', 'compras@alfa.com.br', 2), (3, 77, 'CO', 'outro@alfa.com.br', 3)"));
    TF_eDoc form;
    Abre(form);
    dialogs.Expect(QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?"), ui::mrYes);
    form.reenviarEmailFacade();

    const QList<PeerRequest> pedidos = Pedidos("/nfe/email");
    // Fatal on purpose, because pedidos[0] is indexed further down.
    ASSERT_EQ(pedidos.size(), 2);
    for (const PeerRequest& p : pedidos) {
        // The body is form-encoded, so '+' becomes a space before the percent decoding. In the
        // other order, a plus sign sent as %2B would also end up as a space.
        const QString corpo = QUrl::fromPercentEncoding(QByteArray(p.body).replace('+', ' '));
        EXPECT_TRUE(corpo.contains(QStringLiteral("ChaveNota=") + kChaveNFe)) << corpo.toStdString();
        EXPECT_TRUE(corpo.contains(u"Assunto=NOTA FISCAL ELETRÔNICA : 1234\r\n")) << corpo.toStdString();
        EXPECT_TRUE(corpo.contains(u"AnexaPDF=1")) << corpo.toStdString();
    }
    // Accepts the address with its at sign either percent-encoded or raw, since both forms decode
    // to the same value.
    EXPECT_TRUE(pedidos[0].body.contains("fiscal%40alfa.com.br") ||
                pedidos[0].body.contains("fiscal@alfa.com.br"));
    // The reply "OK,..." is logged without "OK,".
    EXPECT_TRUE(Log(form).contains(
        u"E-mail enviado para fiscal@alfa.com.br! Nota: 1234 ! Destinatário :Frigorífico Alfa"))
        << Log(form).toStdString();
    EXPECT_FALSE(Log(form).contains(u"OK,"));
    EXPECT_TRUE(form.btnReenvia->isEnabled());

    // A recipient without a billing address is reported and nothing is sent.
    Sql(QStringLiteral("DELETE FROM xelpa_ven.entidade_email WHERE tipo_mail = 'FA'"));
    // Called below the facade, so no confirmation is scripted here. The count stays at the two
    // requests of the first send.
    form.enviarEmailNFe(kChaveNFe, QStringLiteral("Frigorífico Alfa"), QStringLiteral("1234"),
                        core::Chave(77));
    EXPECT_EQ(Pedidos("/nfe/email").size(), 2);
    EXPECT_TRUE(
        Log(form).contains(u"Não  existe email cadastrado para destinatário: Frigorífico Alfa, nota :1234"));
}

TEST_F(FachadasTest, UmaPastaNaoEscolhidaNaoExportaNadaEReabilitaOsBotoes) {
    TF_eDoc form;
    Abre(form);
    // The hook stands in for the folder choice, and an empty path means that the user cancelled
    // it.
    form.siSelecionaPasta = [] {
        return QString();
    };
    dialogs.Expect(QStringLiteral("Deseja realmente Exportar o XML?"), ui::mrYes);
    form.exportarXmlFacade();
    EXPECT_TRUE(Pedidos("/nfe/xml").isEmpty());
    // The cancelled path must also give the buttons back, or the console would stay locked after a
    // choice that exported nothing.
    for (QToolButton* b : {form.btnExporta, form.btnEnvia, form.btnCancela, form.btnInutiliza})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

    // With a folder, the NF-e's XML is saved under its key.
    QTemporaryDir pasta;
    form.siSelecionaPasta = [&pasta] {
        return pasta.path();
    };
    dialogs.Expect(QStringLiteral("Deseja realmente Exportar o XML?"), ui::mrYes);
    form.exportarXmlFacade();
    QFile xml(pasta.filePath(kChaveNFe + QStringLiteral(".xml")));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly)) << Log(form).toStdString();
    EXPECT_TRUE(xml.readAll().contains("<nfeProc"));
    EXPECT_TRUE(Log(form).contains(QStringLiteral("Xml gerado com Sucesso no caminho: ") + pasta.path()));
}

TEST_F(FachadasTest, AExportacaoDaNFSeLevaONumeroDaNotaEACidadeDaEmpresa) {
    // The export takes two requests. The first reply is an address on this same loopback peer, and
    // the second request fetches the XML from that address. Other targets get no scripted reply
    // from this lambda.
    Roteiro([this](const PeerRequest& r) -> std::optional<PeerReply> {
        if (r.target.contains("/nfse/exportaxml"))
            return Texto("http://127.0.0.1:" + QByteArray::number(peer.Port()) +
                         "/ManagerAPIWeb/arquivos/nfse.xml");
        if (r.target.contains("/arquivos/nfse.xml"))
            return Texto(
                "<ListaNfse><Numero>1234</Numero><Cidade>S\xC3\xA3o Jos\xC3\xA9</Cidade></ListaNfse>");
        return std::nullopt;
    });
    TF_eDoc form;
    Abre(form);
    form.PageControl1->setTabVisible(form.PageControl1->indexOf(form.TabSheetNFSe), true);
    // The current page decides the service: with the NFS-e page in front, exportarXMLNFe goes to
    // /nfse/exportaxml although an NF-e key is passed to it.
    form.PageControl1->setCurrentWidget(form.TabSheetNFSe);
    QTemporaryDir pasta;
    form.exportarXMLNFe(kChaveNFe, pasta.path(), core::Chave(8801));

    ASSERT_EQ(Pedidos("/nfse/exportaxml").size(), 1);
    const QString corpo =
        QUrl::fromPercentEncoding(QByteArray(Pedidos("/nfse/exportaxml").first().body).replace('+', ' '));
    // The initial and final number are both 1234, which narrows the export to this one note. The
    // date goes as day/month/year, and the city and CNPJ are the company's.
    for (const char* linha : {"NInicial=1234\r\n", "NFinal=1234\r\n", "NomeCidade=CURITIBA\r\n",
                              "Tipo=EMISSAO", "DtInicial=18/12/2026", "CNPJ=12345678000199"})
        EXPECT_TRUE(corpo.contains(QString::fromLatin1(linha))) << linha << " in " << corpo.toStdString();
    // An NFS-e is saved under its number, unlike the NF-e, which is saved under its key.
    QFile xml(pasta.filePath(QStringLiteral("1234.xml")));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly)) << Log(form).toStdString();
    // Saved in the workstation's 8-bit code page.
    EXPECT_EQ(xml.readAll(),
              QByteArray("<ListaNfse><Numero>1234</Numero><Cidade>S\xE3o Jos\xE9</Cidade></ListaNfse>"));
}

TEST_F(FachadasTest, OStatusNoQuadroEAtualizaEmEPEC) {
    TF_eDoc form;
    Abre(form);
    QString modo;
    // The reply is a list of name=value parts split by '|'. The mode comes back through the second
    // argument as FS and is shown as FS-DA, and the labels drop the "[Autorizador]" prefix.
    form.validarStatus(
        QStringLiteral("AMBIENTE=2 - Homologação|MODOATUAL=FS|SCAN=[Autorizador] 107 - Serviço em "
                       "Operação|NORMAL=[Autorizador] 108 - Serviço Paralisado|[Estatística]x=1"),
        modo);
    EXPECT_EQ(modo, u"FS");
    EXPECT_EQ(form.comboModo->currentText(), u"FS-DA");
    EXPECT_TRUE(form.GroupBoxMotivoContingencia->isVisible());
    EXPECT_EQ(form.lblAmbiente->text(), u"2 - Homologação");
    EXPECT_EQ(form.lblScan->text(), u"107 - Serviço em Operação");
    EXPECT_EQ(form.lblSefaz->text(), u"108 - Serviço Paralisado");

    // "Atualiza" in Normal asks the manager and holds the button for the timer.
    form.comboModo->setCurrentIndex(0);
    form.btnAtualizaStatusClick();
    // This is the baseline for the EPEC step below, where the count must still be 1.
    EXPECT_EQ(Pedidos("/nfe/status").size(), 1);
    EXPECT_FALSE(form.btnAtualizaStatus->isEnabled());
    EXPECT_TRUE(form.TimerAtualizaStatus->isActive());
    EXPECT_EQ(form.comboModo->currentText(), u"Normal");
    EXPECT_EQ(form.lblAmbiente->text(), u"2 - Homologação");

    // In EPEC it does nothing.
    form.TimerAtualizaStatusTimer();
    // The timer's slot was called by hand just before, so the button starts out enabled. If it is
    // still enabled after the click, the click returned before holding it.
    form.comboModo->setCurrentIndex(form.comboModo->findText(QStringLiteral("EPEC")));
    form.btnAtualizaStatusClick();
    EXPECT_EQ(Pedidos("/nfe/status").size(), 1);
    EXPECT_TRUE(form.btnAtualizaStatus->isEnabled());
}

TEST_F(FachadasTest, InutilizaAbreODialogoDoTipoDaPagina) {
    TF_eDoc form;
    Abre(form);
    // The dialog is scripted by its object name before the facade runs, because the facade opens
    // it modally and would otherwise wait for a user.
    modals.Drive(QStringLiteral("F_Inutilizacao_eDoc"), [](QDialog& d) { d.close(); });
    form.inutilizarFacade();
    form.PageControl1->setTabVisible(form.PageControl1->indexOf(form.TabSheetMDFe), true);
    form.PageControl1->setCurrentWidget(form.TabSheetMDFe);
    // The MDF-e page has no voiding dialog: the facade answers with this message, and no modal is
    // scripted for it.
    dialogs.Expect(QStringLiteral("Falta Desenvolver!"));
    form.inutilizarFacade();
    form.PageControl1->setTabVisible(form.PageControl1->indexOf(form.TabSheetCTe), true);
    form.PageControl1->setCurrentWidget(form.TabSheetCTe);
    modals.Drive(QStringLiteral("F_Inutilizacao_CTe"), [](QDialog& d) { d.close(); });
    form.inutilizarFacade();
}
