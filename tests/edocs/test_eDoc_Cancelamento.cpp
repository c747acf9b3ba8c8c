// The cancellation road of the console against the manager's stand-in: an NF-e cancelled with its
// database cancellation run once, a justification that cannot add a field, the state and manifest
// checks, a cancellation the manager's consult does not confirm rolled back, the NFS-e counted
// only on the consult's word, the CT-e answered 135 or 999, a CT-e issued outside the system, and
// the reason dialog (the justification's length, the default, its filter however it closes).
#include "edocs/ConsoleSimuladoTest.h"
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDocCancelamento.h"

#include "edocs/SimuladoNoLoopback.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/ModalRunner.h"
#include "support/LoopbackHttp.h"

#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>

using namespace edocs;
using testsupport::PeerReply;
using testsupport::PeerRequest;

namespace {

using CancelamentoTest = edocstest::ConsoleSimuladoTest;
using namespace edocstest;

} // namespace

// The whole road from the button: the question, the reason dialog, the manager's cancellation and
// the database's. The checks then cover the note's row, the cancellation log, the body of the
// request and the state in which the form is left.
TEST_F(CancelamentoTest, CancelaANFeUmaVezNoBancoComAJustificativaComoUmCampo) {
    TF_eDoc form;
    Abre(form);
    dialogs.Expect(QStringLiteral("Deseja realmente Cancelar esta(s) NFe(s)?"), ui::mrYes);
    // The question and the reason dialog are both scripted before the click, because
    // btnCancelaClick does not return until they have been answered.
    Confirma(kJustificativa);
    form.btnCancelaClick();

    EXPECT_EQ(Nota("situacao"), u"C") << Log(form).toStdString();
    EXPECT_TRUE(Nota("numero_protocolo_cancelamento").startsWith(u"1359"));
    EXPECT_TRUE(Nota("xml_cancelamento").contains(u"<procCancNFe>"));
    EXPECT_EQ(Nota("justificativa_cancelamento"), kJustificativa);
    EXPECT_EQ(Nota("to_char(data_cancelamento, 'DD/MM/YYYY HH24:MI:SS')"), u"03/01/2024 11:00:00");
    // The database cancellation ran once.
    EXPECT_EQ(Cancelamentos("CANCELAR_NFE", 8801), 1);
    // The justification reached the manager whole, as one field; the company's tax id is its own.
    EXPECT_EQ(simulado.Justificativa(kChaveNFe), kJustificativa);
    // Fatal on purpose: first() below needs a list that is not empty. The size also shows that the
    // manager was asked once.
    ASSERT_EQ(Pedidos("/nfe/cancela").size(), 1);
    const QByteArray corpo = Pedidos("/nfe/cancela").first().body;
    EXPECT_TRUE(corpo.contains("CNPJ=12345678000199")) << corpo.toStdString();
    // The body is a list of fields joined by ampersands. A justification written into it unencoded
    // could end its own field and start a second CNPJ.
    EXPECT_FALSE(corpo.contains("&CNPJ=1&")) << corpo.toStdString();
    EXPECT_TRUE(form.GroupCancelamento->isVisible());
    EXPECT_TRUE(Log(form).contains(u"Evento registrado e vinculado a NF-e")) << Log(form).toStdString();
    // The button is enabled and the selection unfiltered at the end, so another cancellation can
    // start from the same form.
    EXPECT_TRUE(form.btnCancela->isEnabled());
    EXPECT_FALSE(form.Q_NFeSelecionada->Filtered());
}

TEST_F(CancelamentoTest, ANotaEmProcessamentoEAVinculadaAUmMDFeEmVigorSaoRecusadas) {
    TF_eDoc form;
    Abre(form);
    // cancelarNFe is called directly, without the reason dialog, so the justification and the
    // reason "D" that the dialog would have returned are handed to the form first.
    form.dadosCancelamento(kJustificativa, QStringLiteral("D"), 0, 0, 0, true);
    dialogs.Expect(QStringLiteral(
        "Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Autorizada\"!"));
    // 8802 is still in processing ("P"): it is refused on its state alone, and that state is left
    // as it was.
    form.cancelarNFe(QString(), core::Chave(8802));
    EXPECT_EQ(Nota("situacao", 8802), u"P");

    Sql(QStringLiteral("INSERT INTO xelpa_fis.mdfe (id_mdfe, situacao_mdfe) VALUES (9501, 'A')"));
    // 8801 is authorised and passes the state check, so only this link to manifest 9501 can cause
    // the second refusal.
    Sql(QStringLiteral("INSERT INTO xelpa_fis.mdfe_documento (id_mdfe, id_nota_fiscal) VALUES (9501, 8801)"));
    dialogs.Expect(
        QStringLiteral("Atenção! A Nota Fiscal não poderá ser cancelada pois está ligada a um MDFe que "
                       "está com a situação \"Autorizada\"!"));
    form.cancelarNFe(kChaveNFe, core::Chave(8801));
    EXPECT_EQ(Nota("situacao"), u"A");
    // Both refusals come before any request; the short path matches the cancellation address of
    // every document kind used here.
    EXPECT_TRUE(Pedidos("/cancela").isEmpty());

    // A cancelled manifest no longer holds it.
    Sql(QStringLiteral("UPDATE xelpa_fis.mdfe SET situacao_mdfe = 'C' WHERE id_mdfe = 9501"));
    // The link row is still there; only the manifest's state changed. The check therefore looks at
    // that state and not at the mere presence of a link.
    form.cancelarNFe(kChaveNFe, core::Chave(8801));
    EXPECT_EQ(Nota("situacao"), u"C") << Log(form).toStdString();
}

TEST_F(CancelamentoTest, UmaConsultaAindaAutorizadaDesfazOCancelamentoNoBanco) {
    // The manager takes the request but its consult still reports the note authorised.
    Roteiro([](const PeerRequest& r) -> std::optional<PeerReply> {
        if (r.target.contains("/nfe/cancela"))
            return Texto("OK|1|Cancelamento recebido");
        return std::nullopt;
    });
    TF_eDoc form;
    Abre(form);
    form.dadosCancelamento(kJustificativa, QStringLiteral("D"), 0, 0, 0, true);
    form.cancelarNFe(kChaveNFe, core::Chave(8801));

    // The note ends at "P", not at the "A" it started from, while the justification and the log
    // entry of the cancellation are absent.
    EXPECT_EQ(Nota("situacao"), u"P");
    EXPECT_EQ(Nota("justificativa_cancelamento"), u"");
    EXPECT_EQ(Cancelamentos("CANCELAR_NFE", 8801), 0);
    EXPECT_TRUE(Log(form).contains(u"Cancelamento recebido")) << Log(form).toStdString();
}

TEST_F(CancelamentoTest, ANFSeSoContaComoCanceladaQuandoAConsultaDiz) {
    QByteArray situacao = "PROCESSANDO";
    // situacao is captured by reference, so assigning to it between two calls changes what the
    // next consult answers. It is the fourth field of the reply, between the third and fourth
    // bars.
    Roteiro([&situacao](const PeerRequest& r) -> std::optional<PeerReply> {
        if (r.target.contains("/nfse/cancela"))
            return Texto("OK|1|Cancelamento solicitado");
        if (r.target.contains("/nfse/consulta"))
            return Texto("123|8801|Motivo|" + situacao + "|0||||1234|1|");
        return std::nullopt;
    });
    TF_eDoc form;
    Abre(form);
    // cancelarNFe receives the same arguments as for an NF-e; the current page is what sends the
    // request to /nfse, so the tab is shown and selected first.
    form.PageControl1->setTabVisible(form.PageControl1->indexOf(form.TabSheetNFSe), true);
    form.PageControl1->setCurrentWidget(form.TabSheetNFSe);
    form.dadosCancelamento(kJustificativa, QStringLiteral("D"), 0, 0, 0, true);

    // The manager accepts the request with OK, but the consult says PROCESSANDO, and that is not
    // enough to record a cancellation.
    form.cancelarNFe(kChaveNFe, core::Chave(8801));
    EXPECT_EQ(Cancelamentos("CANCELAR_NFE", 8801), 0) << Log(form).toStdString();
    EXPECT_TRUE(Log(form).contains(u"não consta como cancelada")) << Log(form).toStdString();
    ASSERT_EQ(Pedidos("/nfse/cancela").size(), 1);
    const QByteArray corpo = Pedidos("/nfse/cancela").first().body;
    for (const char* campo :
         {"NomeCidade=CURITIBA", "SerieRPS=1", "NumRPS=1234", "IDIntegracao=8801", "Grupo=G1"})
        EXPECT_TRUE(corpo.contains(campo)) << campo << " in " << corpo.toStdString();
    // The consult looks the note up by its integration id, 8801; the equals sign inside the filter
    // travels encoded as %3D.
    EXPECT_TRUE(Pedidos("Filtro=idintegracao%3D8801").size() == 1)
        << peer.Requests().last().target.toStdString();

    // Only an authorised note may be cancelled, so the state is put back before the second
    // attempt.
    Sql(QStringLiteral("UPDATE xelpa_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = 8801"));
    situacao = "CANCELADA";
    form.cancelarNFe(kChaveNFe, core::Chave(8801));
    // One entry after two attempts: the unconfirmed one left none.
    EXPECT_EQ(Cancelamentos("CANCELAR_NFE", 8801), 1);
    EXPECT_TRUE(Log(form).contains(u"Cancelamento de NFSe feito com sucesso!"));
}

TEST_F(CancelamentoTest, ACTeRespondidaCom135ECanceladaECom999Desfeita) {
    TF_eDoc form;
    Abre(form);
    form.dadosCancelamento(kJustificativa, QStringLiteral("D"), 0, 0, 0, true);
    form.cancelarCTe(core::Chave(9601));
    EXPECT_EQ(CTe("situacao"), u"C") << Log(form).toStdString();
    EXPECT_TRUE(CTe("numero_protocolo_cancelamento").startsWith(u"1359"));
    EXPECT_EQ(CTe("justificativa_cancelamento"), kJustificativa);
    EXPECT_EQ(Cancelamentos("CANCELAR_CTE", 9601), 1);
    EXPECT_EQ(simulado.Justificativa(kChaveCTe), kJustificativa);
    // The manager's message for code 135 is also kept on the form, for whoever called cancelarCTe.
    EXPECT_EQ(form.resultadoCancelamentoCTe, u"Evento registrado e vinculado a CT-e");

    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET situacao = 'A', numero_protocolo_cancelamento = NULL, "
                       "justificativa_cancelamento = NULL WHERE id_cte = 9601"));
    // The first half logged a cancellation; with it deleted, the zero expected below speaks for
    // the second attempt alone.
    Sql(QStringLiteral("DELETE FROM xelpa.log_xelpa WHERE action = 'CANCELAR_CTE'"));
    Roteiro([](const PeerRequest& r) -> std::optional<PeerReply> {
        // The second field is the result code: 999 here, where the first half was answered 135.
        if (r.target.contains("/cte/cancela"))
            return Texto("|999|Rejeicao: Erro nao catalogado");
        return std::nullopt;
    });
    dialogs.Expect(
        QStringLiteral("Ocorreu um erro durante o cancelamento da CTe.\rVerifique a mensagem destacada "
                       "em vermelho no campo \"Progresso\" !"));
    // A refused CT-e both shows the message and throws, whereas the unconfirmed NF-e above returns
    // normally. A caller has to be ready for the exception.
    EXPECT_THROW(form.cancelarCTe(core::Chave(9601)), core::Exception);
    // As with the NF-e, the document is left at "P", with neither protocol nor log entry.
    EXPECT_EQ(CTe("situacao"), u"P");
    EXPECT_EQ(CTe("numero_protocolo_cancelamento"), u"");
    EXPECT_EQ(Cancelamentos("CANCELAR_CTE", 9601), 0);
    EXPECT_TRUE(Log(form).contains(u"Rejeicao: Erro nao catalogado"));
}

// 9602 differs from 9601 in its origin: the state, justification and log entry are written as
// usual, but no cancellation request is sent.
TEST_F(CancelamentoTest, ACTeEmitidaForaDoSistemaECanceladaEGravadaSemOManager) {
    TF_eDoc form;
    Abre(form);
    form.dadosCancelamento(kJustificativa, QStringLiteral("D"), 0, 0, 0, true);
    form.cancelarCTe(core::Chave(9602));
    EXPECT_EQ(CTe("situacao", 9602), u"C") << Log(form).toStdString();
    EXPECT_EQ(CTe("justificativa_cancelamento", 9602), kJustificativa);
    EXPECT_EQ(Cancelamentos("CANCELAR_CTE", 9602), 1);
    EXPECT_TRUE(Pedidos("/cte/cancela").isEmpty());
    // No unit of work may remain open after the call; later writes on this connection would
    // otherwise join it.
    EXPECT_EQ(db::UnitOfWork::Current(*db::Connection::Default()), nullptr);
}

TEST_F(CancelamentoTest, AJustificativaPadraoSemJustificativaDigitada) {
    // Three sources in order: the text typed now, the one already stored, then the default. Spaces
    // alone count as nothing typed.
    EXPECT_EQ(justificativaCancelamento(QStringLiteral("   "), QVariant()),
              u"Erro na Digitação da Nota Fiscal");
    EXPECT_EQ(justificativaCancelamento(QString(), QStringLiteral("Gravada antes do envio")),
              u"Gravada antes do envio");
    EXPECT_EQ(justificativaCancelamento(QStringLiteral("Digitada agora"), QStringLiteral("Gravada")),
              u"Digitada agora");
    // Without reception and order both are Null; the reader's several documents take the row's.
    EXPECT_TRUE(valorDoCancelamento(0, 0, false).isNull());
    // The flag chooses between the two values: false takes the first, 5, and true the second, 7.
    EXPECT_EQ(valorDoCancelamento(5, 7, false).toInt(), 5);
    EXPECT_EQ(valorDoCancelamento(5, 7, true).toInt(), 7);

    // The database receives the default when nothing was typed.
    TF_eDoc form;
    Abre(form);
    form.dadosCancelamento(QString(), QStringLiteral("D"), 0, 0, 0, true);
    // cancelarNFeBanco is called without cancelarNFe around it, so the test provides the unit of
    // work and reads the results while it is still in scope.
    db::UnitOfWork unidade;
    form.cancelarNFeBanco(core::Chave(8801), QDateTime(QDate(2026, 12, 19), QTime(10, 0)));
    EXPECT_EQ(Nota("justificativa_cancelamento"), u"Erro na Digitação da Nota Fiscal");
    // The log text must end in two nulls: the zeros given to dadosCancelamento reach the database
    // function as Null, not as 0.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.log_xelpa WHERE action = 'CANCELAR_NFE' AND "
                                   "observacao LIKE '%recepcao nula pedido nulo'")),
              1);
}

TEST_F(CancelamentoTest, ODialogoPedeQuinzeCaracteresEDesligaOFiltroComoQuerQueFeche) {
    TF_eDoc form;
    Abre(form);
    form.selecionarNFe();
    PedidoCancelamento pedido;
    // The dialog filters the form's own query, not a copy. A filter left on would hide rows from
    // the code that walks the selection afterwards, hence the check after each way of closing.
    pedido.selecao = form.Q_NFeSelecionada;

    // 14 characters refused, the dialog stays; 15 accepted.
    modals.Drive(QStringLiteral("F_eDocCancelamento"), [&](QDialog& d) {
        auto& f = static_cast<TF_eDocCancelamento&>(d);
        EXPECT_TRUE(form.Q_NFeSelecionada->Filtered());
        f.MemoJustificativaCancelamento->setPlainText(QStringLiteral("12345678901234"));
        f.B_Sair->click();
        EXPECT_TRUE(f.isVisible());
        // Thirteen digits, a space and a 5: exactly 15 characters, with the inner space counted.
        f.MemoJustificativaCancelamento->setPlainText(QStringLiteral("1234567890123 5"));
        f.B_Sair->click();
    });
    // Queued once, for the first click; the second click must close the dialog without a message.
    dialogs.Expect(QStringLiteral("A justificativa deve conter mais de 15 caracteres!"));
    DadosCancelamento d = PerguntaCancelamento(&form, pedido);
    EXPECT_TRUE(d.cancelamento_nota);
    EXPECT_EQ(d.justificativa, u"1234567890123 5");
    EXPECT_EQ(d.motivo, u"D");
    EXPECT_EQ(d.id_recepcao_produto, 0);
    EXPECT_FALSE(form.Q_NFeSelecionada->Filtered());

    // "&Sair" hands back a cancellation not confirmed; the window's own close hands nothing back.
    modals.Drive(QStringLiteral("F_eDocCancelamento"),
                 [](QDialog& dlg) { static_cast<TF_eDocCancelamento&>(dlg).SpeedButton3->click(); });
    EXPECT_FALSE(PerguntaCancelamento(&form, pedido).cancelamento_nota);
    EXPECT_FALSE(form.Q_NFeSelecionada->Filtered());
    modals.Drive(QStringLiteral("F_eDocCancelamento"), [](QDialog& dlg) { dlg.close(); });
    // d still held the accepted justification from the first call, so the empty one shows that the
    // closed window returned fresh data.
    d = PerguntaCancelamento(&form, pedido);
    EXPECT_FALSE(d.cancelamento_nota);
    EXPECT_TRUE(d.justificativa.isEmpty());
    EXPECT_FALSE(form.Q_NFeSelecionada->Filtered());
    // The filter keeps only documents shipped by the label reader; with it off, the walk sees all.
    EXPECT_EQ(form.Q_NFeSelecionada->RecordCount(), 1);
}

// A company that prints its own invoices (no NF-e at the manager) cancels the printed invoice in the
// database alone: nothing goes to the manager.
TEST_F(CancelamentoTest, UmaNotaImpressaDeEmpresaSemNFeECanceladaSoNoBanco) {
    // Changed before Abre, so the setting is already in place whenever the form reads it.
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET utiliza_nfe = 0 WHERE codigo_empresa = 9901"));
    TF_eDoc form;
    Abre(form);
    dialogs.Expect(QStringLiteral("Deseja realmente Cancelar esta(s) NFe(s)?"), ui::mrYes);
    Confirma(kJustificativa);
    form.btnCancelaClick();
    // The same log action and justification as on the manager's road, so the record in the
    // database does not depend on how the invoice was issued.
    EXPECT_EQ(Cancelamentos("CANCELAR_NFE", 8801), 1) << Log(form).toStdString();
    EXPECT_EQ(Nota("justificativa_cancelamento"), kJustificativa);
    EXPECT_TRUE(Pedidos("/nfe/cancela").isEmpty());
}
