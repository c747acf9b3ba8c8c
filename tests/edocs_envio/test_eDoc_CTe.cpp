// The console's CT-e road on the demo installation against the document manager's stand-in: the
// CT-e and trip pages, a send authorised with its XML (one CT-e at a time in layout 4.00, one batch
// before it), the selection checks, the results a send leaves alone, the XML the manager could not
// hand back, the resolve, the service status and mode, the failure panel, the XML export and the
// e-mail re-send, and the checks of a CT-e's data and of a cancellation.
#include "edocs/eDoc/U_eDoc.h"

#include "SimuladoDemo.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "support/DemoFixture.h"
#include "support/LoopbackHttp.h"
#include "support/TestOutput.h"

#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace edocs;
using testsupport::PeerReply;
using testsupport::PeerRequest;

namespace {

// The demo's trip CT-e being typed: number 101 in layout 3.00, number 102 in layout 4.00.
constexpr qint64 kCTe300 = 920201;
constexpr qint64 kCTe400 = 920202;
constexpr qint64 kViagem400 = 920102;

class CTeConsoleTest : public edocstest::SimuladoDemoTest {
protected:
    // The console opened on the CT-e page with the demo's two CT-e and shown.
    void Abre(TF_eDoc& form, const QList<qint64>& ctes = {kCTe300, kCTe400}) {
        xelpa::LimpaClausulaIn(15);
        for (qint64 id : ctes)
            xelpa::InsereClausulaIn(15, double(id));
        ASSERT_TRUE(form.preparaCTe());
        form.show();
    }
    QString Valor(const QString& coluna, qint64 cte = kCTe400) {
        return Scalar(QStringLiteral("SELECT %1 FROM xelpa_fis.cte WHERE id_cte = %2").arg(coluna).arg(cte));
    }
    QString Chave(qint64 cte = kCTe400) { return Valor(QStringLiteral("chave_acesso"), cte); }
    // Puts the ids into the selection as a page's grid would.
    static db::Query& Seleciona(TF_eDoc& form, const QList<qint64>& ids) {
        xelpa::LimpaClausulaIn(1);
        for (qint64 id : ids)
            xelpa::InsereClausulaIn(1, double(id));
        form.Q_CTeSelecionado->Close();
        form.Q_CTeSelecionado->Open();
        return *form.Q_CTeSelecionado;
    }
    // Ticks only these rows of the CT-e page.
    static void Marca(TF_eDoc& form, const QList<qint64>& ids) {
        db::Query& lista = *form.Q_Cte;
        for (lista.First(); !lista.Eof(); lista.Next()) {
            lista.Edit();
            lista.FieldByName(QStringLiteral("SEL"))
                .SetAsInteger(ids.contains(lista.FieldByName(QStringLiteral("ID_CTE")).AsLargeInt()) ? 1 : 0);
            lista.Post();
        }
    }
};

} // namespace

TEST_F(CTeConsoleTest, PaginaDoCTeComSuaListaEModos) {
    Sql(QStringLiteral(
        "UPDATE xelpa_ven.parametros SET permite_contigencia_fsda = 0 WHERE codigo_empresa = 1"));
    TF_eDoc form;
    Abre(form);
    form.resize(1366, 768);
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheetCTe);
    EXPECT_TRUE(form.paginaCTeAtiva());
    EXPECT_EQ(form.LblDanfeDacte->text(), u"DACTE");
    EXPECT_TRUE(form.Panel4->isVisible());
    EXPECT_FALSE(form.btnComprovante->isVisible());
    EXPECT_FALSE(form.BtnCertificados->isVisible());
    // Both being typed and of an electronic category: ticked; the values formatted.
    ASSERT_EQ(form.Q_Cte->RecordCount(), 2);
    for (form.Q_Cte->First(); !form.Q_Cte->Eof(); form.Q_Cte->Next())
        EXPECT_EQ(form.Q_Cte->FieldByName(QStringLiteral("SEL")).AsInteger(), 1);
    form.Q_Cte->Locate(QStringLiteral("ID_CTE"), QVariant::fromValue(kCTe400));
    EXPECT_EQ(form.Q_Cte->FieldByName(QStringLiteral("VALOR_PRESTACAO_SERVICO_TOTAL")).DisplayText(),
              u"2.310,40");
    EXPECT_EQ(form.Q_Cte->FieldByName(QStringLiteral("DESCRICAO_TIPO_CTE")).AsString(), u"Normal");
    EXPECT_EQ(form.Q_Cte->FieldByName(QStringLiteral("SITUACAO_NOTA")).AsString(), u"Digitação");
    // The CT-e modes, FS-DA marked disabled for a company that does not permit it.
    ASSERT_EQ(form.comboModo->count(), 4);
    EXPECT_EQ(form.comboModo->itemText(1), u"FS-DA (Desabilitado)");
    EXPECT_EQ(form.comboModo->itemText(3), u"SVC-SP");
    form.comboModo->setCurrentIndex(3);
    EXPECT_EQ(form.retornaFormaEmissaoCTe().codigo, 8);
    form.comboModo->setCurrentIndex(0);
    ASSERT_TRUE(
        testsupport::SavePicture(form, QStringLiteral("edocs_envio"), QStringLiteral("edoc_cte.png")));

    // An open CT-e is not listed; no CT-e at all: the warning, and the console is not shown.
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET fechado = 0 WHERE id_cte = %1").arg(kCTe300));
    form.Q_Cte->Close();
    form.Q_Cte->Open();
    EXPECT_EQ(form.Q_Cte->RecordCount(), 1);
    TF_eDoc vazio;
    xelpa::LimpaClausulaIn(15);
    dialogs.Expect(QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"), ui::mrOk);
    EXPECT_FALSE(vazio.preparaCTe());
}

TEST_F(CTeConsoleTest, PaginaDaViagem) {
    TF_eDoc form;
    xelpa::LimpaClausulaIn(14);
    xelpa::InsereClausulaIn(14, double(kViagem400));
    ASSERT_TRUE(form.preparaViagem());
    form.show();
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheetViagem);
    EXPECT_TRUE(form.paginaCTeAtiva());
    ASSERT_EQ(form.Q_Viagem->RecordCount(), 1);
    EXPECT_EQ(form.Q_Viagem->FieldByName(QStringLiteral("ID_CTE")).AsLargeInt(), kCTe400);
    // The selection is the trip list's.
    EXPECT_EQ(form.selecionarCTe()->RecordCount(), 1);

    TF_eDoc vazio;
    xelpa::LimpaClausulaIn(14);
    dialogs.Expect(QStringLiteral("Nenhum documento eletrônico a ser gerenciado"), ui::mrOk);
    EXPECT_FALSE(vazio.preparaViagem());
}

TEST_F(CTeConsoleTest, EnviadoUmAUmEm400EAutorizadoComSeuXml) {
    TF_eDoc form;
    Abre(form);
    form.btnEnviaClick();
    const QString log = Log(form);
    for (qint64 id : {kCTe300, kCTe400}) {
        EXPECT_EQ(Valor(QStringLiteral("situacao"), id), u"A") << log.toStdString();
        EXPECT_TRUE(Valor(QStringLiteral("numero_protocolo"), id).startsWith(u"1359"));
        EXPECT_FALSE(Valor(QStringLiteral("data_autorizacao"), id).isEmpty());
        EXPECT_FALSE(Valor(QStringLiteral("usuario_transmissao"), id).isEmpty());
        EXPECT_TRUE(Valor(QStringLiteral("arquivo_cte"), id).contains(QStringLiteral("<cteProc")));
        EXPECT_TRUE(Valor(QStringLiteral("arquivo_cte"), id).contains(Chave(id)));
        EXPECT_TRUE(Valor(QStringLiteral("arquivo_tx2"), id).startsWith(u"incluirCTe"));
        EXPECT_EQ(Valor(QStringLiteral("forma_emissao"), id), u"1");
    }
    // One post per CT-e, each only "Formato=tx2" and its blocks (no batch), consulted by its key.
    const QList<PeerRequest> envios = Pedidos("/cte/envia");
    ASSERT_EQ(envios.size(), 2);
    for (const PeerRequest& e : envios) {
        EXPECT_TRUE(e.body.startsWith("arquivo=Formato%3Dtx2%0D%0AincluirCTe"))
            << e.body.left(80).toStdString();
        EXPECT_FALSE(e.body.contains("incluirenviCTe"));
    }
    EXPECT_EQ(Pedidos("Filtro=chave").size(), 2);
    EXPECT_TRUE(Pedidos("/descarta").isEmpty());
    for (const char* linha : {"CTe 101 enviado a SEFAZ.", "CTe 102 aguardando retorno da SEFAZ",
                              "CTe: 102 : Resultado: 100  Autorizado o uso do CT-e"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(linha))) << linha << "\n" << log.toStdString();
    EXPECT_TRUE(form.btnEnvia->isEnabled());

    // Sending again is refused: they are no longer being typed.
    dialogs.Expect(
        QStringLiteral("Atenção! Somente é permitido enviar CTe fechado e em Digitação!\rUtilize o "
                       "botão resolver caso tenha CTe em Processamento."),
        ui::mrOk);
    Marca(form, {kCTe400});
    form.btnEnviaClick();
    EXPECT_EQ(Pedidos("/cte/envia").size(), 2);
}

TEST_F(CTeConsoleTest, EnviadosNumLoteAntesDe400) {
    Sql(QStringLiteral("UPDATE xelpa_nfe.parametros SET versao_cte_modal = '3.00' WHERE codigo_empresa = 1"));
    TF_eDoc form;
    Abre(form);
    form.btnEnviaClick();
    for (qint64 id : {kCTe300, kCTe400}) {
        EXPECT_EQ(Valor(QStringLiteral("situacao"), id), u"A") << Log(form).toStdString();
        EXPECT_TRUE(Valor(QStringLiteral("arquivo_cte"), id).contains(QStringLiteral("<cteProc")));
    }
    const QList<PeerRequest> envios = Pedidos("/cte/envia");
    ASSERT_EQ(envios.size(), 1);
    EXPECT_TRUE(envios[0].body.startsWith("arquivo=incluirenviCTe%0D%0AidLote%3D"))
        << envios[0].body.left(80).toStdString();
    EXPECT_TRUE(
        envios[0].body.contains("versao%3D3.00%0D%0AsalvarenviCTe%0D%0AFormato%3Dtx2%0D%0AincluirCTe"));
    EXPECT_EQ(Pedidos("Filtro=lote").size(), 1);
    EXPECT_TRUE(Pedidos("xmlcteautorizado").size() == 1);
    EXPECT_TRUE(Log(form).contains(u"CTe 101 adicionado ao lote."));
    EXPECT_TRUE(Log(form).contains(u"Enviando Lote...aguardando retorno da SEFAZ"));
}

TEST_F(CTeConsoleTest, NumeracaoAutomaticaNaoEnviaNada) {
    Roteiro([](const PeerRequest& r) -> std::optional<PeerReply> {
        if (r.target.contains("/cte/modo?GetConfig=1"))
            return edocstest::Texto("NumeroAutomatico=1\r\nModoOperacao=Normal");
        return std::nullopt;
    });
    TF_eDoc form;
    Abre(form);
    form.btnEnviaClick();
    EXPECT_TRUE(Pedidos("/cte/envia").isEmpty());
    EXPECT_TRUE(Log(form).contains(u"automática ativa no ManagerEdoc.")) << Log(form).toStdString();
    EXPECT_EQ(Valor(QStringLiteral("situacao")), u"D");
    EXPECT_TRUE(Valor(QStringLiteral("arquivo_tx2")).isEmpty());
}

TEST_F(CTeConsoleTest, ChecagensDaSelecao) {
    TF_eDoc form;
    Abre(form);
    // An open CT-e is refused even in typing; one in processing cannot be sent.
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET fechado = 0 WHERE id_cte = %1").arg(kCTe300));
    Seleciona(form, {kCTe300});
    const QString enviar =
        QStringLiteral("Atenção! Somente é permitido enviar CTe fechado e em Digitação!\rUtilize "
                       "o botão resolver caso tenha CTe em Processamento.");
    dialogs.Expect(enviar, ui::mrOk);
    EXPECT_FALSE(form.validarSelecaoCTe(QStringLiteral("E")));
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET fechado = 1, situacao = 'P' WHERE id_cte = %1")
            .arg(kCTe300));
    dialogs.Expect(enviar, ui::mrOk);
    EXPECT_FALSE(form.validarSelecaoCTe(QStringLiteral("E")));
    EXPECT_TRUE(form.validarSelecaoCTe(QStringLiteral("R")));
    Seleciona(form, {kCTe400});
    EXPECT_TRUE(form.validarSelecaoCTe(QStringLiteral("E")));
    dialogs.Expect(
        QStringLiteral("Atenção! Somente é permitido resolver CTe em Processamento!\rUtilize o botão "
                       "enviar caso tenha CTe em Digitação."),
        ui::mrOk);
    EXPECT_FALSE(form.validarSelecaoCTe(QStringLiteral("R")));

    // Nothing selected, in FS-DA without a reason: both messages.
    Seleciona(form, {});
    form.comboModo->setCurrentIndex(1);
    dialogs.Expect(QStringLiteral("Atenção! Selecione um CTe para prosseguir! "), ui::mrOk);
    dialogs.Expect(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "), ui::mrOk);
    EXPECT_FALSE(form.validarSelecaoCTe(QStringLiteral("E")));

    // Resolving in FS-DA is refused before anything is asked.
    dialogs.Expect(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"),
                   ui::mrOk);
    form.resolverCTeFacade(Seleciona(form, {kCTe300}));
    EXPECT_TRUE(Pedidos("/cte/resolve").isEmpty());
    EXPECT_TRUE(Pedidos("Filtro=chave").isEmpty());
}

TEST_F(CTeConsoleTest, ChecagemDosDadosNaoEnviaOCTeRecusado) {
    // A CST 20 whose reduction is 0.00: refused by the check, so nothing is built or posted.
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET cst_icms = '20', reducao_base_icms = 0 WHERE id_cte = %1")
            .arg(kCTe400));
    TF_eDoc form;
    Abre(form, {kCTe400});
    form.btnEnviaClick();
    EXPECT_TRUE(Pedidos("/cte/envia").isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("situacao")), u"D");
    EXPECT_TRUE(Log(form).contains(u"ERRO TAG CTe 102.O campo Alíquota Redução ICMS deverá ser preenchido."))
        << Log(form).toStdString();
}

TEST_F(CTeConsoleTest, ResultadosQueOEnvioDeixaComoEstao) {
    // The manager rejects the CT-e: during a send it stays in processing, nothing is discarded.
    const QString chave = Chave();
    Roteiro([chave](const PeerRequest& r) -> std::optional<PeerReply> {
        if (r.target.contains("Filtro=chave"))
            return edocstest::Texto(
                ("1|" + chave + "|225|Rejeicao: Falha no Schema XML|REJEITADA|0||||102|1|").toUtf8());
        return std::nullopt;
    });
    TF_eDoc form;
    Abre(form, {kCTe400});
    form.btnEnviaClick();
    EXPECT_EQ(Valor(QStringLiteral("situacao")), u"P") << Log(form).toStdString();
    EXPECT_TRUE(Pedidos("/descarta").isEmpty());

    // Resolving it: discarded at the manager and back to typing in mode Normal.
    form.btnResolveClick();
    EXPECT_EQ(Valor(QStringLiteral("situacao")), u"D") << Log(form).toStdString();
    EXPECT_EQ(Valor(QStringLiteral("forma_emissao")), u"1");
    EXPECT_EQ(Pedidos("/cte/descarta").size(), 1);
}

TEST_F(CTeConsoleTest, XmlQueOManagerNaoEntregouEBuscadoNoResolve) {
    Sql(QStringLiteral("UPDATE xelpa_nfe.parametros SET versao_cte_modal = '3.00' WHERE codigo_empresa = 1"));
    // The batch consult without the XML, and the XML request answered with an error.
    Roteiro([this](const PeerRequest& r) -> std::optional<PeerReply> {
        if (r.target.contains("/xml?"))
            return edocstest::Texto("EXCEPTION|EDuzoManException|XML ainda não disponível");
        if (!r.target.contains("Filtro=lote"))
            return std::nullopt;
        PeerReply p = edocstest::Responde(simulado, r);
        QByteArray corpo;
        for (const QByteArray& linha : p.body.split('\n'))
            corpo += linha.left(linha.indexOf("|<xmldest>")) + "\n";
        p.body = corpo;
        return p;
    });
    TF_eDoc form;
    Abre(form, {kCTe400});
    form.btnEnviaClick();
    EXPECT_EQ(Valor(QStringLiteral("situacao")), u"A") << Log(form).toStdString();
    // The empty XML was asked for; the error reply is not stored (the system stored two blanks).
    EXPECT_EQ(Pedidos("/cte/xml?").size(), 1);
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa_fis.cte WHERE arquivo_cte IS NULL AND id_cte = %1")
                  .arg(kCTe400)),
        1);
    EXPECT_TRUE(Log(form).contains(u"XML ainda não disponível"));

    // The resolve takes the authorised CT-e without its XML and fetches it; nothing is resolved.
    Roteiro({});
    Marca(form, {kCTe400});
    form.btnResolveClick();
    EXPECT_EQ(Valor(QStringLiteral("situacao")), u"A");
    EXPECT_TRUE(Valor(QStringLiteral("arquivo_cte")).contains(QStringLiteral("<cteProc")))
        << Log(form).toStdString();
    EXPECT_TRUE(Pedidos("/cte/resolve").isEmpty());
}

TEST_F(CTeConsoleTest, ResolveDoQueOManagerNaoConhece) {
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET situacao = 'P' WHERE id_cte = %1").arg(kCTe400));
    // The consult reports it in processing, the resolve does not know it.
    const QString chave = Chave();
    Roteiro([chave](const PeerRequest& r) -> std::optional<PeerReply> {
        if (r.target.contains("Filtro=chave"))
            return edocstest::Texto(("|" + chave + "|105|Lote em processamento|P|0||||102|1|").toUtf8());
        if (r.target.contains("/cte/resolve"))
            return edocstest::Texto("EXCEPTION|DuzoManCTeHandleNotFoundException|CTe não encontrado");
        return std::nullopt;
    });
    TF_eDoc form;
    Abre(form, {kCTe400});
    form.btnResolveClick();
    EXPECT_EQ(Valor(QStringLiteral("situacao")), u"D") << Log(form).toStdString();
    EXPECT_EQ(Pedidos("/cte/resolve").size(), 1);
    EXPECT_TRUE(Pedidos("/cte/descarta").isEmpty());
    EXPECT_TRUE(Log(form).contains(u"DuzoManCTeHandleNotFoundException"));
}

TEST_F(CTeConsoleTest, CanceladoNoManagerEncontradoAoResolver) {
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET situacao = 'P' WHERE id_cte = %1").arg(kCTe400));
    // The manager reports it cancelled, with the cancellation's date and event.
    const QString chave = Chave();
    Roteiro([chave](const PeerRequest& r) -> std::optional<PeerReply> {
        if (r.target.contains("xmlctecancelamento"))
            return edocstest::Texto(
                ("<xmlcanc><procEventoCTe><chCTe>" + chave + "</chCTe></procEventoCTe><assinatura/>")
                    .toUtf8());
        if (r.target.contains("Filtro=chave"))
            return edocstest::Texto(
                ("1359|" + chave +
                 "|101|Cancelamento de CT-e homologado|CANCELADA|0||03/01/2024 11:00:00|02/01/"
                 "2024 10:00:00|102|1|135900000099")
                    .toUtf8());
        return std::nullopt;
    });
    TF_eDoc form;
    Abre(form, {kCTe400});
    form.btnResolveClick();
    EXPECT_EQ(Valor(QStringLiteral("situacao")), u"C") << Log(form).toStdString();
    EXPECT_EQ(Valor(QStringLiteral("to_char(data_cancelamento, 'DD/MM/YYYY HH24:MI')")), u"03/01/2024 11:00");
    EXPECT_EQ(Valor(QStringLiteral("xml_cancelamento")),
              QStringLiteral("<procEventoCTe><chCTe>") + chave + QStringLiteral("</chCTe></procEventoCTe>"));
    // Found when consulting: the database's cancellation ran, and nothing was resolved.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.log_xelpa WHERE action = 'CANCELAR_CTE' AND "
                                   "observacao = 'CTe %1 C'")
                        .arg(kCTe400)),
              1);
    EXPECT_TRUE(Pedidos("/cte/resolve").isEmpty());
    EXPECT_TRUE(Log(form).contains(u"CTe: 102 : Resultado: Cancelamento de CT-e homologado"))
        << Log(form).toStdString();
    // Its authorised XML is not the resolve's to fetch again.
    EXPECT_FALSE(Log(form).contains(u"Utilize o botão Resolve"));
}

TEST_F(CTeConsoleTest, StatusModoEPainelDeFalha) {
    TF_eDoc form;
    Abre(form);
    form.btnAtualizaStatus->setEnabled(true);
    form.statusServicoFacade();
    EXPECT_EQ(form.lblAmbiente->text(), u"2 - Homologação");
    EXPECT_EQ(form.lblSefaz->text(), u"107 - Serviço em Operação");
    EXPECT_EQ(form.lblScan->text(), u"107 - Serviço em Operação");
    EXPECT_EQ(form.comboModo->currentIndex(), 0);
    // Asked once; the button comes back with its timer.
    EXPECT_FALSE(form.btnAtualizaStatus->isEnabled());
    EXPECT_TRUE(form.TimerAtualizaStatus->isActive());
    form.statusServicoFacade();
    EXPECT_EQ(Pedidos("/cte/status").size(), 1);

    // The change to SVC-RS is asked with the manager's word and the status read again.
    form.TimerAtualizaStatusTimer();
    form.comboModo->setCurrentIndex(2);
    dialogs.Expect(
        QStringLiteral("Modo de Emissão alterado com sucesso para Contingência SVC-RS\rInforme o Motivo "
                       "da Contingência."),
        ui::mrOk);
    form.alterarModoFacade();
    EXPECT_EQ(simulado.Modo(QStringLiteral("cte")), u"SVCRS");
    EXPECT_EQ(Pedidos("/cte/status").size(), 2);
    EXPECT_EQ(form.comboModo->currentIndex(), 2);

    // The manager out of reach at opening: the panel replaces the work area.
    Roteiro([](const PeerRequest& r) -> std::optional<PeerReply> {
        if (r.target.contains("/cte/modo?getconfig"))
            return edocstest::Texto("EXCEPTION|EDuzoManException|Serviço indisponível");
        return std::nullopt;
    });
    form.atualizarModoEmissao();
    EXPECT_TRUE(form.FSemControle);
    EXPECT_TRUE(form.pnlStatusComunicacaoManager->isVisible());
    EXPECT_FALSE(form.GroupBoxProgresso->isVisible());
    EXPECT_FALSE(form.btnEnvia->isEnabled());
    EXPECT_TRUE(form.btnDocumentos->isEnabled());
    EXPECT_TRUE(form.MemoMensagemFalhaComunicacao->toPlainText().contains(u"Serviço indisponível"));
    // 99 characters: centred and bold after two line breaks; 100: as it is, small.
    const QString de99(99, u'x');
    form.exibirFalhaComunicacao(true, de99);
    EXPECT_EQ(form.MemoMensagemFalhaComunicacao->toPlainText(), QStringLiteral("\n\n") + de99);
    EXPECT_TRUE(form.MemoMensagemFalhaComunicacao->font().bold());
    EXPECT_EQ(form.MemoMensagemFalhaComunicacao->font().pointSize(), 12);
    form.exibirFalhaComunicacao(true, de99 + u'x');
    EXPECT_EQ(form.MemoMensagemFalhaComunicacao->toPlainText(), de99 + u'x');
    EXPECT_FALSE(form.MemoMensagemFalhaComunicacao->font().bold());
    EXPECT_EQ(form.MemoMensagemFalhaComunicacao->font().pointSize(), 8);
    form.exibirFalhaComunicacao(false, QString());
    EXPECT_FALSE(form.pnlStatusComunicacaoManager->isVisible());
    EXPECT_TRUE(form.btnEnvia->isEnabled());

    // An expired certificate in the status reply: the panel, the labels as they were.
    Roteiro([](const PeerRequest& r) -> std::optional<PeerReply> {
        if (r.target.contains("/cte/status"))
            return edocstest::Texto(
                "Erro: Certificado vencido em 01/12/2026 23:59:59 - renove o certificado digital");
        return std::nullopt;
    });
    form.lblSefaz->setText(QStringLiteral("antes"));
    form.btnAtualizaStatus->setEnabled(true);
    form.statusServicoFacade();
    EXPECT_TRUE(form.pnlStatusComunicacaoManager->isVisible());
    EXPECT_EQ(form.MemoMensagemFalhaComunicacao->toPlainText(),
              u"\n\nAtenção! Certificado vencido em 01/12/2026 23:59:59 ");
    EXPECT_EQ(form.lblSefaz->text(), u"antes");
    EXPECT_FALSE(form.btnAtualizaStatus->isEnabled());

    // Outside Brazil "Atualiza" asks nothing.
    Config(QStringLiteral("codigo_pais_empresa"), QStringLiteral("5860"));
    form.btnAtualizaStatus->setEnabled(true);
    form.statusServicoFacade();
    EXPECT_EQ(Pedidos("/cte/status").size(), 3);
}

TEST_F(CTeConsoleTest, ExportaXmlEReenviaEmail) {
    TF_eDoc form;
    Abre(form);
    form.btnEnviaClick();
    ASSERT_EQ(Valor(QStringLiteral("situacao")), u"A") << Log(form).toStdString();
    // The check names the CT-e neither authorised nor cancelled, joined by ",".
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET situacao = 'D' WHERE id_cte = %1").arg(kCTe300));
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET situacao = 'P' WHERE id_cte = %1").arg(kCTe400));
    dialogs.Expect(QStringLiteral("A(s) CTe(s) 101,102 selecionada(s) não podem ser exportadas! Somente é "
                                  "permitido exportar XML de CTes Autorizadas ou Canceladas! "),
                   ui::mrOk);
    EXPECT_THROW(form.verificaSelecaoExportaXMLCTe(Seleciona(form, {kCTe300, kCTe400})), core::EAbort);
    dialogs.Expect(QStringLiteral("Atenção! Selecione uma CTe para prosseguir! "), ui::mrOk);
    EXPECT_THROW(form.verificaSelecaoReenviarEmailCTe(Seleciona(form, {})), core::EAbort);
    // Authorised and cancelled pass; the XML is saved by its key.
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET situacao = 'C' WHERE id_cte = %1").arg(kCTe300));
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET situacao = 'A' WHERE id_cte = %1").arg(kCTe400));
    form.verificaSelecaoExportaXMLCTe(Seleciona(form, {kCTe300, kCTe400}));
    form.verificaSelecaoReenviarEmailCTe(Seleciona(form, {kCTe300, kCTe400}));
    QTemporaryDir pasta;
    form.exportarXMLCTe(Chave(), pasta.path());
    QFile salvo(pasta.filePath(Chave() + QStringLiteral(".xml")));
    ASSERT_TRUE(salvo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(salvo.readAll().startsWith("<cteProc"));
    // An error reply is never saved as a file.
    Roteiro([](const PeerRequest& r) -> std::optional<PeerReply> {
        if (r.target.contains("/cte/xml?"))
            return edocstest::Texto("EXCEPTION|EDuzoManException|XML não encontrado");
        return std::nullopt;
    });
    QTemporaryDir outra;
    dialogs.Expect(QStringLiteral("Problemas ao exportar XML!\rEDuzoManException XML não encontrado"),
                   ui::mrOk);
    EXPECT_THROW(form.exportarXMLCTe(Chave(), outra.path()), core::Exception);
    EXPECT_TRUE(QDir(outra.path()).isEmpty());
    Roteiro({});

    // The payer (the sender) with three billing addresses gets three requests with the same key.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) "
        "VALUES (920002, 401, 'FA', 'contas@frigodemo.example'), (920003, 401, 'FA', "
        "'fiscal@frigodemo.example')"));
    form.RichProgresso->clear();
    form.gerenciaReenvioEmailsCte(Seleciona(form, {kCTe400}));
    const QList<PeerRequest> emails = Pedidos("/cte/email");
    ASSERT_EQ(emails.size(), 3);
    for (const PeerRequest& e : emails) {
        EXPECT_TRUE(e.body.contains("ChaveNota=" + Chave().toUtf8())) << e.body.toStdString();
        EXPECT_TRUE(e.body.contains("AnexaPDF=1"));
        EXPECT_FALSE(e.body.contains("EmailCC"));
    }
    EXPECT_TRUE(emails[1].body.startsWith("EmailDestinatario=contas@frigodemo.example&"));
    EXPECT_TRUE(Log(form).contains(u"! CTe: 102 ! Destinatário :Frigorífico Demonstração Ltda"))
        << Log(form).toStdString();
    // A payer without one: only the red line.
    Sql(QStringLiteral("DELETE FROM xelpa_ven.entidade_email WHERE id_entidade = 401"));
    form.gerenciaReenvioEmailsCte(Seleciona(form, {kCTe400}));
    EXPECT_EQ(Pedidos("/cte/email").size(), 3);
    EXPECT_TRUE(Log(form).contains(
        u"Não existe email cadastrado para destinatário: Frigorífico Demonstração Ltda, cte :102"));
}

TEST_F(CTeConsoleTest, ChecagensDosDadosDoCTe) {
    TF_eDoc form;
    Abre(form);
    // Layouts 3.00 and 4.00 send plates only: the demo's CT-e pass.
    EXPECT_TRUE(form.validarTagsCTe(QStringLiteral("101"), core::Chave(kCTe300)));
    // An older layout checks each vehicle: 7 digits of capacity, a wrong state of the plate.
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET versao_modal = '2.00' WHERE id_cte = %1").arg(kCTe300));
    EXPECT_TRUE(form.validarTagsCTe(QStringLiteral("101"), core::Chave(kCTe300)));
    Sql(QStringLiteral(
        "UPDATE xelpa_fis.cte_veiculo SET capacidade_kg = 999999 WHERE placa_veiculo = 'FRG1D23'"));
    EXPECT_TRUE(form.validarTagsCTe(QStringLiteral("101"), core::Chave(kCTe300)));
    Sql(QStringLiteral(
        "UPDATE xelpa_fis.cte_veiculo SET capacidade_kg = 1000000, uf = 'PM' WHERE placa_veiculo = "
        "'FRG1D23'"));
    form.RichProgresso->clear();
    form.exibirLog(QStringLiteral("Montando lote de envio CTe..."), kCorProgresso);
    EXPECT_FALSE(form.validarTagsCTe(QStringLiteral("101"), core::Chave(kCTe300)));
    EXPECT_EQ(form.RichProgresso->toPlainText(),
              QStringLiteral("Montando lote de envio CTe...\n\nERRO TAG CTe 101.O campo Capacidade (KG) do "
                             "Veículo FRG1D23 ultrapassou 6 caracteres.\n"
                             "ERRO TAG CTe 101.O campo UF Placa do Veículo FRG1D23 está incorreto."));
    // CST 60 without the retained value: the value's message, not the rate's.
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET cst_icms = '60', valor_icms = NULL WHERE id_cte = %1")
            .arg(kCTe400));
    form.RichProgresso->clear();
    EXPECT_FALSE(form.validarTagsCTe(QStringLiteral("102"), core::Chave(kCTe400)));
    EXPECT_TRUE(Log(form).contains(u"ERRO TAG CTe 102.O campo Valor Imposto ICMS deverá ser preenchido."));
    EXPECT_FALSE(Log(form).contains(u"Alíquota"));
    // No vehicle: the black line, and the CT-e still passes.
    Sql(QStringLiteral("DELETE FROM xelpa_fis.cte_veiculo WHERE id_cte = %1").arg(kCTe300));
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET versao_modal = '3.00' WHERE id_cte = %1").arg(kCTe300));
    form.RichProgresso->clear();
    EXPECT_TRUE(form.validarTagsCTe(QStringLiteral("101"), core::Chave(kCTe300)));
    EXPECT_EQ(Log(form), u"ERRO CTE: 101. É necessário informar um veículo.");

    // A cancellation is blocked by an MDF-e of the CT-e in 'A', not in 'D' or 'C'.
    EXPECT_FALSE(form.documentoVinculadoMDFe(core::Chave(kCTe400), core::Chave()));
    Sql(QStringLiteral("INSERT INTO xelpa_fis.mdfe (id_mdfe, situacao_mdfe) VALUES (929901, 'D')"));
    Sql(QStringLiteral("INSERT INTO xelpa_fis.mdfe_documento (id_mdfe, id_cte, id_nota_fiscal) VALUES "
                       "(929901, %1, NULL)")
            .arg(kCTe400));
    for (const char* situacao : {"D", "C", "A"}) {
        Sql(QStringLiteral("UPDATE xelpa_fis.mdfe SET situacao_mdfe = '%1' WHERE id_mdfe = 929901")
                .arg(QLatin1String(situacao)));
        EXPECT_EQ(form.documentoVinculadoMDFe(core::Chave(kCTe400), core::Chave()), *situacao == 'A')
            << situacao;
    }
    EXPECT_EQ(form.descricaoSituacaoMDFeVinculado, u"Autorizada");
    // Asked for an invoice, the CT-e's MDF-e does not count.
    EXPECT_FALSE(form.documentoVinculadoMDFe(core::Chave(), core::Chave(9000001)));
    EXPECT_EQ(form.documentoEmitidoForaSistema(core::Chave(kCTe400)), 0);
    Sql(QStringLiteral("UPDATE xelpa_fis.categoria_cte SET documento_emitido_fora_sistema = 1"));
    EXPECT_EQ(form.documentoEmitidoForaSistema(core::Chave(kCTe400)), 1);

    // A receivable of the CT-e received blocks its cancellation; one still open does not.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fin.titulo_receber (sequencial_titulo_receber, valor, data_baixa) VALUES "
        "(929801, 2310.40, NULL)"));
    Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.cte_titulo_receber (id_cte, sequencial_titulo_receber) VALUES (%1, "
            "929801)")
            .arg(kCTe400));
    EXPECT_FALSE(form.cteComTituloRecebido(core::Chave(kCTe400)));
    Sql(QStringLiteral("UPDATE xelpa_fin.titulo_receber SET data_baixa = localtimestamp(0) WHERE "
                       "sequencial_titulo_receber = 929801"));
    EXPECT_TRUE(form.cteComTituloRecebido(core::Chave(kCTe400)));

    // The slips of invoices whose receivables are all settled are not reissued here.
    Sql(QStringLiteral("INSERT INTO xelpa_fin.relacionamento_titulo_receber (sequencial_titulo_receber, "
                       "sequencial_nota_saida) VALUES (929801, 929701)"));
    xelpa::LimpaClausulaIn(9);
    xelpa::InsereClausulaIn(9, 929701.0);
    EXPECT_TRUE(form.titulosReceberBaixados());
    Sql(QStringLiteral(
        "UPDATE xelpa_fin.titulo_receber SET data_baixa = NULL WHERE sequencial_titulo_receber = 929801"));
    EXPECT_FALSE(form.titulosReceberBaixados());

    // The DACTE conference's vehicles of the CT-e: the tractor before the trailer.
    auto conferencia = xelpa::AbreConsulta(QStringLiteral("SELECT %1 ID_CTE").arg(kCTe300));
    Sql(QStringLiteral(
            "INSERT INTO xelpa_fis.cte_veiculo (id_cte, placa_veiculo, tipo_rodado, uf) VALUES (%1, "
            "'FRG1D23', '03', 'PR'), (%1, 'FRG9K88', '00', 'PR')")
            .arg(kCTe300));
    form.ppDetailBand4BeforePrint(*conferencia);
    ASSERT_EQ(form.Q_DacteTransportador->RecordCount(), 2);
    EXPECT_EQ(form.Q_DacteTransportador->FieldByName(QStringLiteral("TIPO_VEICULO")).AsString(), u"Tração");
    EXPECT_EQ(form.Q_DacteTransportador->FieldByName(QStringLiteral("TIPO_RODADO")).AsString(),
              u"Cavalo Mecânico");
    form.Q_DacteTransportador->Last();
    EXPECT_EQ(form.Q_DacteTransportador->FieldByName(QStringLiteral("TIPO_VEICULO")).AsString(), u"Reboque");
}
