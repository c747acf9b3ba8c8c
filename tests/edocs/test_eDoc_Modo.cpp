// The console's emission modes against the manager's stand-in: the selector read from the
// manager at opening, the change asked after a confirmation and reported only once the manager
// accepted it, FS-DA disabled for a company that does not permit it, the EPEC strip and its watch,
// the certificate banner, the printer preference, the log line of a result, and a picture.
#include "edocs/EDocDbTest.h"
#include "edocs/eDoc/U_eDoc.h"

#include "edocs/SimuladoNoLoopback.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/DbFixture.h"
#include "support/LoopbackHttp.h"
#include "support/TestOutput.h"

#include <QStandardItemModel>
#include <QTextBlock>
#include <QTimer>
#include <gtest/gtest.h>

using namespace edocs;
using testsupport::LoopbackHttpServer;
using testsupport::PeerReply;
using testsupport::PeerRequest;

namespace {

// Places a recording handler between the console and the simulated manager. Requests to change the
// mode are noted in pedidosDeModo and can be refused, while the others are answered by the
// simulator, which keeps the mode in force.
class ModoConsoleTest : public edocstest::EDocDbTest {
protected:
    ModoConsoleTest()
        : EDocDbTest(1) {
        peer.Handle([this](const PeerRequest& r) {
            const QString alvo = QString::fromUtf8(r.target);
            // Noted before the refusal is considered, so a refused change is recorded too.
            if (alvo.contains(u"modo?Modo="))
                pedidosDeModo << alvo;
            // The manager reports a failure with HTTP status 200 and an EXCEPTION|class|message
            // body, so the console has to read the text and cannot go by the status code.
            if (recusaModo && alvo.contains(u"modo?Modo="))
                return PeerReply{200,
                                 "EXCEPTION|EDuzoManConfigException|Certificado sem permissão para SVC",
                                 {{"Content-Type", "text/plain"}},
                                 {},
                                 false};
            return edocstest::Responde(simulado, r);
        });
    }
    void SetUp() override {
        EDocDbTest::SetUp();
        if (IsSkipped())
            return;
        // The reasons contain a blank entry and a trailing separator on purpose, to show that
        // empty ones are dropped. The EPEC watch is on with 15 minutes, two printers are listed,
        // and the days of notice are left Null.
        Sql(QStringLiteral(
                "INSERT INTO xelpa_nfe.parametros (codigo_empresa, edoc_host, edoc_porta, edoc_grupo, "
                "edoc_usuario, "
                "edoc_senha, edoc_delimitador, edoc_motivos_contingencia, ativa_controle_epec, "
                "controle_epec_intervalo, impressoras_edoc, qtd_dias_notificacao) VALUES "
                "(9901, '127.0.0.1', '%1', 'G1', 'u1', 's1', '|', 'Falha na SEFAZ; ;Sem internet;', 1, 15, "
                "'Expedição;Faturamento', NULL)")
                .arg(peer.Port()));
        // Five notes for the EPEC count. 8802 and 8803 qualify; 8801 is in 'D' with emission form
        // 1, 8804 belongs to company 9902, and 8805 has 65 in its key where the others have 55.
        Sql(QStringLiteral(
            "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, origem, "
            "numero_documento, chave_acesso, data_emissao, situacao, forma_emissao, id_entidade_dest, "
            "nome_dest, "
            "valor_total, visualizar, usuario_criacao) VALUES "
            "(8801, 9901, 1, 'A', 1234, '41201212345678000199550010000012341000012340', '2026-12-18', 'D', "
            "1, 77, "
            "'Frigorífico Alfa', 12345.6, 1, 'ANA'), "
            "(8802, 9901, 1, 'A', 1235, '41201212345678000199550010000012354000012350', '2026-12-18', 'P', "
            "4, 77, "
            "'Frigorífico Alfa', 10, 1, 'ANA'), "
            "(8803, 9901, 1, 'A', 1236, '41201212345678000199550010000012364000012360', '2026-12-18', 'P', "
            "4, 77, "
            "'Frigorífico Alfa', 10, 1, 'ANA'), "
            "(8804, 9902, 1, 'A', 1237, '35201212345678000199550010000012374000012370', '2026-12-18', 'P', "
            "4, 77, "
            "'Outra', 10, 1, 'ANA'), "
            "(8805, 9901, 1, 'A', 1238, '41201212345678000199650010000012384000012380', '2026-12-18', 'P', "
            "4, 77, "
            "'Cupom', 10, 1, 'ANA')"));
    }

    // The console opened on the NF-e and shown (its opening reads the manager's mode).
    void Abre(TF_eDoc& form, int nota = 8801) {
        // The form is shown because isVisible is false for any child of a hidden window. A failed
        // assertion here leaves this helper but not the calling test.
        ASSERT_TRUE(form.preparaNFe(nota));
        form.show();
    }
    // The user picks an entry of the selector.
    static void Escolhe(TF_eDoc& form, int posicao) {
        // Reproduces a user's pick: setting the index from code does not emit activated, so the
        // signal is emitted separately.
        form.comboModo->setCurrentIndex(posicao);
        emit form.comboModo->activated(posicao);
    }
    // An entry is disabled in the combo's item model, not in the combo itself. A model of another
    // type counts as not selectable, and the position must exist because the item is not checked
    // for null.
    static bool Escolhivel(const QComboBox& combo, int posicao) {
        const auto* modelo = qobject_cast<const QStandardItemModel*>(combo.model());
        return modelo && modelo->item(posicao)->isEnabled();
    }

    ManagerSimulado simulado;
    LoopbackHttpServer peer;
    QStringList pedidosDeModo;
    bool recusaModo = false;
};

} // namespace

TEST_F(ModoConsoleTest, OModoDoManagerNaAberturaEAMudancaConfirmada) {
    // Puts the manager in EPEC before the console opens. The simulator is called directly, past
    // the peer, so this change does not appear in pedidosDeModo.
    simulado.Atende("GET", "/ManagerAPIWeb/nfe/modo?Modo=EPEC", {}, "h", "ManagerAPIWeb=senha=x");
    TF_eDoc form;
    Abre(form);
    QStringList entradas;
    for (int i = 0; i < form.comboModo->count(); ++i)
        entradas << form.comboModo->itemText(i);
    // These positions are used as plain numbers throughout the file: 0 Normal, 1 FS-DA, 2 SVC-RS,
    // 3 EPEC.
    EXPECT_EQ(entradas, (QStringList{"Normal", "FS-DA", "SVC-RS", "EPEC"}));
    EXPECT_TRUE(Escolhivel(*form.comboModo, 1));
    EXPECT_EQ(form.comboModo->currentText(), u"EPEC");
    // EPEC corresponds to emission form 4, the value that the seeded EPEC notes hold.
    EXPECT_EQ(form.retornaFormaEmissaoNFe().codigo, 4);
    EXPECT_TRUE(form.GroupBoxMotivoContingencia->isVisible());
    // "Falha na SEFAZ; ;Sem internet;" gives two entries: the blank one and the empty one after
    // the last separator are dropped.
    EXPECT_EQ(form.ComboBoxMotivoContingencia->count(), 2);
    EXPECT_EQ(form.ComboBoxMotivoContingencia->itemText(1), u"Sem internet");
    // No reason is preselected, so the user has to choose one, and until then the reason reads as
    // empty.
    EXPECT_EQ(form.ComboBoxMotivoContingencia->currentIndex(), -1);
    EXPECT_EQ(form.retornaMotivoContingencia(), u"");
    // The watch runs every 15 minutes; in EPEC the strip is left as it was (hidden).
    EXPECT_TRUE(form.TimerStandBy->isActive());
    // 15 minutes x 60 seconds x 1000 = 900000 milliseconds.
    EXPECT_EQ(form.TimerStandBy->interval(), 900000);
    // The tick is called by hand, so the test does not wait for the timer.
    form.TimerStandByTimer();
    EXPECT_FALSE(form.pnlAlerta->isVisible());

    // Answering No asks the manager nothing and leaves the selector on the mode in force.
    dialogs.Expect(QStringLiteral("Deseja realmente mudar o Modo de Transmissão?"), ui::mrNo);
    // Escolhe has already moved the selector to 2, so the console must actively put it back after
    // a No.
    Escolhe(form, 2);
    EXPECT_TRUE(pedidosDeModo.isEmpty());
    EXPECT_EQ(form.comboModo->currentText(), u"EPEC");

    // Yes: the request, the log of the reply, the box, and the watch armed again.
    dialogs.Expect(QStringLiteral("Deseja realmente mudar o Modo de Transmissão?"), ui::mrYes)
        .Expect(QStringLiteral("Modo de Emissão alterado com sucesso para Normal"));
    Escolhe(form, 0);
    // Comparing the whole list also shows that the earlier No sent nothing.
    EXPECT_EQ(pedidosDeModo, (QStringList{"/ManagerAPIWeb/nfe/modo?Modo=Normal"}));
    EXPECT_EQ(simulado.Modo(QStringLiteral("nfe")), u"Normal");
    EXPECT_FALSE(form.GroupBoxMotivoContingencia->isVisible());
    EXPECT_TRUE(form.RichProgresso->toPlainText().contains(u"Modo alterado para Normal"));
    EXPECT_TRUE(form.TimerStandBy->isActive());

    // Back in Normal, the next tick counts the company's EPEC NF-e still waiting (not the other
    // company's, not the model-65 one).
    form.TimerStandByTimer();
    EXPECT_TRUE(form.pnlAlerta->isVisible());
    EXPECT_EQ(form.lblTextoDocumentosPendentes->text(),
              u"Documentos em Contingência não Autorizados: 2 (Transmitir)");
    Sql(QStringLiteral(
        "UPDATE xelpa_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal IN (8802, 8803)"));
    form.TimerStandByTimer();
    // With both notes authorised the count drops to zero, and the strip is disabled as well as
    // hidden.
    EXPECT_FALSE(form.pnlAlerta->isVisible());
    EXPECT_FALSE(form.pnlAlerta->isEnabled());

    // The status button comes back when its timer fires.
    form.btnAtualizaStatus->setEnabled(false);
    // 180000 milliseconds hold the status button for three minutes after a query.
    EXPECT_EQ(form.TimerAtualizaStatus->interval(), 180000);
    form.TimerAtualizaStatusTimer();
    EXPECT_TRUE(form.btnAtualizaStatus->isEnabled());
    EXPECT_FALSE(form.TimerAtualizaStatus->isActive());
    form.close();
}

TEST_F(ModoConsoleTest, UmaMudancaRecusadaPeloManagerNaoEDadaComoFeita) {
    TF_eDoc form;
    Abre(form);
    EXPECT_EQ(form.comboModo->currentText(), u"Normal");
    // Turned on after the opening, so the refusal meets the change that the user asks for.
    recusaModo = true;
    dialogs.Expect(QStringLiteral("Deseja realmente mudar o Modo de Transmissão?"), ui::mrYes)
        .Expect(
            QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r"
                           "EDuzoManConfigException Certificado sem permissão para SVC"));
    Escolhe(form, 2);
    // The entry shown as SVC-RS goes to the manager as SVCRS, without the hyphen.
    EXPECT_EQ(pedidosDeModo, (QStringList{"/ManagerAPIWeb/nfe/modo?Modo=SVCRS"}));
    // The selector shows the mode the manager is still in, and a send would stamp that one.
    EXPECT_EQ(form.comboModo->currentText(), u"Normal");
    EXPECT_EQ(form.retornaFormaEmissaoNFe().codigo, 1);
    EXPECT_FALSE(form.GroupBoxMotivoContingencia->isVisible());
    // The box sends the user to the progress field, so the manager's reason must be there as well.
    EXPECT_TRUE(form.RichProgresso->toPlainText().contains(u"Certificado sem permissão para SVC"));
    form.close();
}

TEST_F(ModoConsoleTest, FSDADesabilitadaNaoPodeSerEscolhida) {
    // Changed before the form exists, because the console settles the FS-DA entry while opening.
    Sql(QStringLiteral(
        "UPDATE xelpa_ven.parametros SET permite_contigencia_fsda = 0 WHERE codigo_empresa = 9901"));
    TF_eDoc form;
    Abre(form);
    EXPECT_FALSE(form.vPermiteContigenciaFSDA);
    EXPECT_EQ(form.comboModo->itemText(1), u"FS-DA (Desabilitado)");
    EXPECT_FALSE(Escolhivel(*form.comboModo, 1));
    // Disabling an entry that is already marked must not add the "(Desabilitado)" suffix a second
    // time.
    form.DesabilitarItemModo(form.comboModo, 1, true);
    EXPECT_EQ(form.comboModo->itemText(1), u"FS-DA (Desabilitado)");

    // Moving onto the marked entry goes back to the entry kept.
    form.comboModo->setCurrentIndex(3);
    // The last accepted entry was 3, so the attempt on the disabled 1 ends on 3 again.
    form.comboModo->setCurrentIndex(1);
    EXPECT_EQ(form.comboModo->currentIndex(), 3);
    // Should the list close on it anyway, it is refused and nothing is asked of the manager.
    {
        // With its signals blocked the selector really stays on 1, as the step back seen above
        // does not run. The inner scope restores the signals before the list is closed.
        const QSignalBlocker quieto(form.comboModo);
        form.comboModo->setCurrentIndex(1);
    }
    dialogs.Expect(QStringLiteral("O Modo \"FS-DA\" está desabilitado nos Parâmetros Comerciais."));
    form.comboModoCloseUp();
    // The refusal at closing falls back to Normal at position 0, not to the entry chosen before.
    EXPECT_EQ(form.comboModo->currentIndex(), 0);
    EXPECT_TRUE(pedidosDeModo.isEmpty());

    // A company that permits it (a Null counts as permitted) gets the entry as it is.
    Sql(QStringLiteral(
        "UPDATE xelpa_ven.parametros SET permite_contigencia_fsda = NULL WHERE codigo_empresa = 9901"));
    // A second console is needed to see the new parameter, since the first one has already marked
    // its entry.
    TF_eDoc outro;
    Abre(outro);
    EXPECT_EQ(outro.comboModo->itemText(1), u"FS-DA");
    EXPECT_TRUE(Escolhivel(*outro.comboModo, 1));
    form.close();
    outro.close();
}

TEST_F(ModoConsoleTest, VigiaSemIntervaloAvisaEFicaDesligada) {
    Sql(QStringLiteral(
        "UPDATE xelpa_nfe.parametros SET controle_epec_intervalo = 0 WHERE codigo_empresa = 9901"));
    TF_eDoc form;
    // Scripted before Abre, because the warning appears while the console is opening.
    dialogs.Expect(kSemIntervaloEPEC);
    Abre(form);
    EXPECT_FALSE(form.TimerStandBy->isActive());
    // The opening was cut short before the strip.
    EXPECT_FALSE(form.pnlAlerta->isVisible());
    form.close();

    // Now the interval is valid and the control itself is off, which must bring no warning.
    Sql(QStringLiteral(
        "UPDATE xelpa_nfe.parametros SET ativa_controle_epec = 0, controle_epec_intervalo = 15 "
        "WHERE codigo_empresa = 9901"));
    TF_eDoc desligada;
    Abre(desligada);
    // Success is reported even though no timer starts: a control switched off by parameter is not
    // a failure.
    EXPECT_TRUE(desligada.HabilitarControleContingenciaEPEC(true));
    EXPECT_FALSE(desligada.TimerStandBy->isActive());
    // Two EPEC notes are still waiting, so the strip would have something to show; it stays hidden
    // because the control is off.
    desligada.TimerStandByTimer();
    EXPECT_FALSE(desligada.pnlAlerta->isVisible());
    desligada.close();
}

TEST_F(ModoConsoleTest, AvisoDoCertificadoPelosDiasQueFaltam) {
    // Sets the expiry to the last second of the day that lies the given number of days from today,
    // so a negative number gives a date already past.
    const auto vence = [this](int dias) {
        simulado.DefineVencimentoCertificado(
            QDateTime(QDate::currentDate().addDays(dias), QTime(23, 59, 59)));
    };
    // 49 is the last value that warns when the company's days of notice are Null; the case of 50
    // below shows no banner.
    vence(49);
    TF_eDoc form;
    ASSERT_TRUE(form.preparaNFe(8801));
    EXPECT_EQ(form.lblInfoCertificado->text(), u"Faltam 49 Dia(s) para vencer o Certificado Digital!");
    EXPECT_EQ(form.lblInfoDataCertificado->text(),
              QDate::currentDate().addDays(49).toString(QStringLiteral("dd/MM/yyyy")) +
                  QStringLiteral(" 23:59:59"));
    EXPECT_TRUE(form.lblInfoDataCertificado->styleSheet().contains(u"red"));
    // The edges of the warning: 50 days gives no text, 0 is the day of expiry itself, and -1 is
    // already expired.
    struct Caso {
        int dias;
        const char* banner;
    } casos[] = {{50, ""}, {0, "O Certificado Digital Vence Hoje!"}, {-1, "O Certificado Digital expirou!"}};
    for (const Caso& c : casos) {
        vence(c.dias);
        // Reads the certificate again on the same form, so each case replaces the banner of the
        // one before.
        form.VerificaVencimentoCertificado(QStringLiteral("nfe"));
        EXPECT_EQ(form.lblInfoCertificado->text(), QString::fromUtf8(c.banner)) << c.dias;
        // The panel must be visible exactly when there is a text. isVisibleTo is used because this
        // form was prepared but not shown.
        EXPECT_EQ(form.pnlVerificaCertificado->isVisibleTo(&form), *c.banner != 0) << c.dias;
    }
    // An empty reply: the banner says so and the date keeps its text (and its red).
    const QString data = form.lblInfoDataCertificado->text();
    simulado.DefineVencimentoCertificado(QDateTime());
    form.VerificaVencimentoCertificado(QStringLiteral("nfe"));
    EXPECT_EQ(form.lblInfoCertificado->text(), u"Data de Validade do Certificado não encontrada!");
    // The text compared is the one left by the last case, the certificate that expired yesterday.
    EXPECT_EQ(form.lblInfoDataCertificado->text(), data);
    EXPECT_TRUE(form.lblInfoDataCertificado->styleSheet().contains(u"red"));

    // A reply that is no date: the error box, the date shows the reply, the console goes on.
    TF_eDoc outro;
    // Replaces the whole handler, so the other requests made at opening receive this text too, and
    // preparaNFe must still succeed.
    peer.Handle([](const PeerRequest&) {
        return PeerReply{200, "Certificado nao instalado", {{"Content-Type", "text/plain"}}, {}, false};
    });
    dialogs.ExpectContaining(QStringLiteral(
        "Não foi possível localizar o certificado digital. Favor verifique o cadastro no Manager eDoc!\n"));
    ASSERT_TRUE(outro.preparaNFe(8801));
    EXPECT_EQ(outro.lblInfoDataCertificado->text(), u"Certificado nao instalado");
    EXPECT_EQ(outro.lblInfoCertificado->text(), u"");
}

TEST_F(ModoConsoleTest, PreferenciaDeImpressoraDoUsuario) {
    // Links the database login to entity 77, under which the preference row is stored. The
    // username is written in lower case.
    Sql(QStringLiteral("INSERT INTO xelpa_rh.funcionario (codigo_funcionario, username, id_entidade) "
                       "SELECT 9901, lower(session_user), 77"));
    {
        // No row yet: the box unticked, the list hidden; the close inserts the row.
        TF_eDoc form;
        Abre(form);
        EXPECT_FALSE(form.CheckUtilizaImpressaoEdoc->isChecked());
        EXPECT_FALSE(form.ComboBoxImpressoras->isVisible());
        form.close();
        // Read after close(), which is what writes the row. The printer is still Null, so coalesce
        // turns the result into "0/-".
        EXPECT_EQ(
            Scalar(QStringLiteral("SELECT utiliza_impressao_edoc || '/' || coalesce(impressora, '-') FROM "
                                  "xelpa.usuario_preferencias WHERE id_entidade = 77")),
            u"0/-");
    }
    // A saved printer no longer listed leaves the first one selected.
    Sql(QStringLiteral(
        "UPDATE xelpa.usuario_preferencias SET utiliza_impressao_edoc = 1, impressora = 'Portaria' "
        "WHERE id_entidade = 77"));
    TF_eDoc form;
    Abre(form);
    EXPECT_TRUE(form.CheckUtilizaImpressaoEdoc->isChecked());
    EXPECT_TRUE(form.ComboBoxImpressoras->isVisible());
    EXPECT_EQ(form.ComboBoxImpressoras->count(), 2);
    // 'Portaria' is not in the company's list "Expedição;Faturamento", so the first entry takes
    // its place.
    EXPECT_EQ(form.ComboBoxImpressoras->currentText(), u"Expedição");
    // Choosing an entry and closing the list are separate steps, so the test performs both before
    // closing the form.
    form.ComboBoxImpressoras->setCurrentIndex(1);
    form.ComboBoxImpressorasCloseUp();
    form.close();
    // The window count puts the number of rows in the same value. The final "/1" shows that the
    // second close updated the row and did not insert another.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT utiliza_impressao_edoc || '/' || impressora || '/' || count(*) OVER () "
                              "FROM xelpa.usuario_preferencias WHERE id_entidade = 77")),
        u"1/Faturamento/1");
}

TEST_F(ModoConsoleTest, LinhaDoRetornoDeCadaDocumentoEModoNaNota) {
    TF_eDoc form;
    // The state decides the colour and whether the code is printed, and for 'P' the emission form
    // matters too: with EPEC the line is green without a code, with Normal it is red with code
    // 468. The unlisted state 'X' prints in black with the code.
    struct Caso {
        const char* situacao;
        const char* forma;
        const char* linha;
        QColor cor;
    } casos[] = {
        {"P", "EPEC", "NFe: 1234 : Aguardando autorização", QColor(0, 0x80, 0)},
        {"P", "Normal", "NFe: 1234 : Código 468  Aguardando autorização", Qt::red},
        {"C", "Normal", "NFe: 1234 : Aguardando autorização", QColor(0, 0x80, 0)},
        {"D", "Normal", "NFe: 1234 : Código 468  Aguardando autorização", Qt::red},
        {"G", "FS-DA", "NFe: 1234 : Código 468  Aguardando autorização", Qt::red},
        {"X", "Normal", "NFe: 1234 : Código 468  Aguardando autorização", Qt::black},
        {"A", "Normal", "NFe: 1234 : Aguardando autorização", QColor(0, 0x80, 0)},
    };
    for (const Caso& c : casos) {
        // Cleared for each case, so the last block is the line just written.
        form.RichProgresso->clear();
        TRetornoManager r;
        r.situacao = QString::fromLatin1(c.situacao);
        r.descricaoFormaEmissao = QString::fromLatin1(c.forma);
        r.numero_documento = QStringLiteral("1234");
        // The padding is deliberate: " 468 " must be printed trimmed, as "Código 468".
        r.codigoRetorno = QStringLiteral(" 468 ");
        r.descricaoRetorno = QStringLiteral("Aguardando autorização");
        form.exibirRetornoNFe(r, QStringLiteral("NFe"));
        const QTextBlock linha = form.RichProgresso->document()->lastBlock();
        EXPECT_EQ(linha.text(), QString::fromUtf8(c.linha)) << c.situacao << c.forma;
        // The colour is taken from the first fragment of the line, where the text's character
        // format is kept.
        EXPECT_EQ(linha.begin().fragment().charFormat().foreground().color(), c.cor) << c.situacao << c.forma;
    }

    // The mode and the reason chosen are stamped on the NF-e about to be sent.
    Abre(form);
    {
        // Moves the selector to EPEC without running its handlers, so the manager is not asked for
        // a change.
        const QSignalBlocker quieto(form.comboModo);
        form.comboModo->setCurrentIndex(3);
    }
    form.ComboBoxMotivoContingencia->setCurrentIndex(0);
    TNFe nfe;
    nfe.id_nota = core::Chave(8801);
    // The form is stamped in two places, the TNFe object and the note's row, and the chosen reason
    // is stored in the row with it.
    form.aplicarFormaEmissaoNFe(nfe);
    EXPECT_EQ(nfe.descricaoFormaEmissao, u"EPEC");
    EXPECT_EQ(Scalar(QStringLiteral("SELECT forma_emissao || '/' || justificativa_contingencia FROM "
                                    "xelpa_nfe.nota_fiscal WHERE id_nota_fiscal = 8801")),
              u"4/Falha na SEFAZ");
    // Code 108 is recognised when the separator and text follow it; the bare "108" below is not
    // taken as a paralysed service.
    EXPECT_TRUE(form.ServicoSefazParalisado(QStringLiteral("108|Servico Paralisado")));
    EXPECT_EQ(form.RichProgresso->document()->lastBlock().text(),
              u"SEFAZ: Serviço paralizado Momentaneamente");
    EXPECT_FALSE(form.ServicoSefazParalisado(QStringLiteral("108")));
    form.close();
}

TEST_F(ModoConsoleTest, RetratoComOSeletorEAFaixaEPEC) {
    // Twelve days is inside the notice period, so the certificate banner is in the picture as
    // well.
    simulado.DefineVencimentoCertificado(QDateTime(QDate::currentDate().addDays(12), QTime(18, 0, 0)));
    TF_eDoc form;
    Abre(form);
    // The manager is in Normal here, so this tick counts the two waiting notes and shows the
    // strip.
    form.TimerStandByTimer();
    ASSERT_TRUE(form.pnlAlerta->isVisible());
    // A fixed size keeps the pictures of different runs comparable.
    form.resize(1366, 768);
    // The check covers the saving alone; the content of the picture is left to a person to look
    // at.
    EXPECT_TRUE(form.grab().save(
        testsupport::TestOutputPath(QStringLiteral("edocs"), QStringLiteral("edoc_modo_epec.png"))));
    form.close();
}
