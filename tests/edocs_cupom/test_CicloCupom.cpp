// The coupon at the manager after its build: send and re-send, cancellation, voiding, reprint, e-mail
// and XML, against the stand-in and against scripted manager answers.
#include "CupomTX2Fixture.h"

#include "edocs/SimuladoNoLoopback.h"
#include "edocs/manager/ModoEmissao.h"

#include <QTemporaryDir>

using namespace edocs::cupom;
using cupomteste::FitaGravada;
using cupomteste::MontaNFCeTest;

namespace {

// The code is narrowed to qint16 and both texts are read as UTF-8. The motive defaults to empty,
// which suits normal mode; in offline mode 9 an empty one draws the missing-motive notice checked
// further down.
edocs::TFormaEmissao forma(int codigo, const char* descricao, const char* motivo = "") {
    return edocs::TFormaEmissao{qint16(codigo), QString::fromUtf8(descricao), QString::fromUtf8(motivo)};
}

} // namespace

// Responde scripts the manager for a whole operation, linha builds the consult answer it gives
// back, and prepara settles a coupon object and collects its notices. Tests that want a manager
// with a memory of its own serve ManagerSimulado on the same peer instead.
class EnvioCupomTest : public MontaNFCeTest {
protected:
    // The manager answers by path: its configuration, an accepted batch, the consult's line, and
    // the printouts (a PDF on its own host).
    void Responde(const QByteArray& linhaConsulta) {
        // The consult line is captured by value because the handler outlives this call and runs
        // once per request. The fixture is captured too, since the printout's address is built
        // from the peer's own URL when the request arrives.
        peer.Handle([this, linhaConsulta](const testsupport::PeerRequest& r) {
            // The query has to go before the endsWith tests:
            // "/ManagerAPIWeb/nfce/consulta?limite=1" ends in its parameters, not in "/consulta".
            // With no question mark indexOf gives -1, so the full size is taken and the target
            // stays whole.
            const QByteArray caminho =
                r.target.left(r.target.indexOf('?') < 0 ? r.target.size() : r.target.indexOf('?'));
            // A path that matches no branch, such as a cancellation or a discard, gets this 200
            // with an empty body.
            testsupport::PeerReply resposta{200, "OK", {}, {}, false};
            if (caminho.endsWith("/modo"))
                resposta.body = "NumeroAutomatico=0\r\nModoOperacao=1";
            else if (caminho.endsWith("/envia"))
                resposta.body = "OK|1";
            else if (caminho.endsWith("/consulta"))
                resposta.body = linhaConsulta;
            else if (caminho.endsWith("/imprime"))
                resposta.body = peer.Url().toUtf8() + "/ManagerAPIWeb/pdf/cupom.pdf";
            else if (caminho.endsWith(".pdf"))
                resposta.body = "%PDF-1.4 cupom";
            return resposta;
        });
    }
    // The parameters come in another order than the fields: the line holds protocol, key, code,
    // motive and state. So linha("REJEITADA", "Rejeicao: x", "209") starts
    // "1359000001|<key>|209|Rejeicao: x|REJEITADA|0|". The one arg call with four values fills
    // them in a single pass, so a percent sign in the motive is not expanded again.
    QByteArray linha(const char* estado, const char* motivo, const char* cstat) {
        return QStringLiteral("1359000001|%1|%2|%3|%4|0|||03/06/2024 14:26:00|701|1||")
            .arg(cupomteste::detalhe::kChave701, QLatin1String(cstat), QString::fromUtf8(motivo),
                 QLatin1String(estado))
            .toUtf8();
    }
    // Notices in the order they were raised. The list starts empty for each test, because gtest
    // builds a new fixture every time.
    QStringList avisos;
    // The callback writes into this fixture, so the coupon object must not outlive it; the tests
    // keep it as a local of the test body.
    void prepara(CupomEDoc& edoc) {
        configura(edoc);
        edoc.avisa = [this](const QString& a) {
            avisos << a;
        };
    }
};

TEST_F(EnvioCupomTest, ACouponIsAuthorisedThroughTheStandIn) {
    edocs::ManagerSimulado simulado;
    edocstest::Serve(peer, simulado);
    CupomEDoc edoc;
    prepara(edoc);
    FitaGravada fita;
    EXPECT_TRUE(edoc.EnviarNFCe(core::Chave(701), &fita, forma(1, "Normal"), TTipoEnvioNFCe::teNFCE));
    EXPECT_EQ(Coluna("situacao", 701), u"A");
    EXPECT_FALSE(Coluna("numero_protocolo", 701).isEmpty());
    EXPECT_TRUE(Coluna("xml_sefaz", 701).contains(u"<nfeProc"));
    EXPECT_TRUE(Coluna("txt2", 701).startsWith(u"Formato=tx2\r\nNumLote="));
    // linhas and cores are parallel lists, so the position of the line also finds its colour. The
    // assertion stops the test when the line is missing, as an index of -1 would be out of range
    // in the next step.
    const qsizetype i = fita.linhas.indexOf(QStringLiteral("      Autorizado o uso da NFCe"));
    ASSERT_GE(i, 0) << fita.linhas.join(u'\n').toStdString();
    EXPECT_EQ(fita.cores.at(i), CorFita::Sucesso);
    // Printed through the manager's own printer: the text named it, nothing more is asked.
    for (const auto& r : peer.Requests())
        EXPECT_FALSE(r.target.contains("imprime")) << r.target.toStdString();
    EXPECT_TRUE(avisos.isEmpty());
    // The manager's password went in the cookie and nowhere else.
    EXPECT_FALSE(fita.linhas.join(u'\n').contains(u"s3nh4"));
    EXPECT_FALSE(Coluna("log_operacao_venda", 701).contains(u"s3nh4"));
    EXPECT_FALSE(Coluna("txt2", 701).contains(u"s3nh4"));
}

TEST_F(EnvioCupomTest, APdfIsTakenOnlyFromTheManagersHostAndOnlyAsAPdf) {
    // With 'L' the printout is fetched as a PDF and handed to imprimePdf. The test above leaves
    // the setting alone and sees no print request at all.
    Sql(QStringLiteral("UPDATE xelpa_pdv.pdv SET forma_impressao = 'L'"));
    CupomEDoc edoc;
    prepara(edoc);
    QTemporaryDir pasta;
    edoc.pastaTemporaria = pasta.path();
    int impressos = 0;
    edoc.imprimePdf = [&](const QString&) {
        ++impressos;
    };
    const QString chave = cupomteste::detalhe::kChave701;
    // Each address fails one condition. The first names another host; the second is on the
    // manager's own host but answers with an HTML page, so the address passes and the content must
    // be refused.
    for (const QByteArray& endereco : {QByteArray("http://outro.exemplo.com/ManagerAPIWeb/pdf/cupom.pdf"),
                                       peer.Url().toUtf8() + "/ManagerAPIWeb/pdf/nao-e-pdf"}) {
        // The handler refers to the address of this pass, an element of the loop's list that lives
        // until the loop ends. Each pass installs its own handler and no request follows the last
        // one.
        peer.Handle([&](const testsupport::PeerRequest& r) {
            return r.target.contains("imprime")
                       ? testsupport::PeerReply{200, endereco, {}, {}, false}
                       : testsupport::PeerReply{200, "<html>nada</html>", {}, {}, false};
        });
        EXPECT_THROW(edoc.ImprimirNFCe(chave, nullptr), core::Exception) << endereco.toStdString();
    }
    EXPECT_EQ(impressos, 0);
    // A refused download must not leave even a partial file in the folder.
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(EnvioCupomTest, ACouponInProcessingIsRefusedAfterItsTypeAndDateAreBroughtUpToDate) {
    // The issue date is set back to the start of the month so that its renewal can be seen: the
    // later count finds the row only if the date has moved past that point.
    Sql(QStringLiteral(
        "UPDATE xelpa_pdv.cupom SET situacao = 'P', data_emissao = date_trunc('month', localtimestamp) "
        "WHERE id_cupom = 701"));
    CupomEDoc edoc;
    prepara(edoc);
    // Two things are wrong at once: the coupon is in 'P', and mode 9 comes without a motive.
    EXPECT_FALSE(edoc.EnviarNFCe(core::Chave(701), nullptr, forma(9, "OFFLINE"), TTipoEnvioNFCe::teNFCE));
    // Both notices are expected, in this order, so the refusal over the state does not end the
    // checks. The type and the date are written all the same.
    EXPECT_EQ(avisos,
              (QStringList{QStringLiteral("Atenção! Somente é permitido enviar NFCe em Digitação!\rUtilize o "
                                          "botão resolver caso tenha NFCe em Processamento."),
                           QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! ")}));
    EXPECT_EQ(Coluna("tipo_emissao_nfce", 701), u"9");
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_pdv.cupom WHERE id_cupom = 701 "
                                   "AND data_emissao > date_trunc('month', localtimestamp)")),
              1);
    EXPECT_EQ(peer.RequestCount(), 0);
}

TEST_F(EnvioCupomTest, AKeyOfOfflineContingencySentInNormalModeIgnoresTheMode) {
    // Position 35 of the 44-digit key holds the emission type, and '9' there marks offline
    // contingency. Only that digit changes; the check digit at the end stays as it was.
    Sql(QStringLiteral(
        "UPDATE xelpa_pdv.cupom SET chave_acesso = overlay(chave_acesso placing '9' from 35 for 1) "
        "WHERE id_cupom = 701"));
    Responde(linha("AUTORIZADA", "Autorizado o uso da NFC-e", "100"));
    CupomEDoc edoc;
    prepara(edoc);
    EXPECT_TRUE(edoc.EnviarNFCe(core::Chave(701), nullptr, forma(1, "Normal"), TTipoEnvioNFCe::teNFCE));
    // The extra field must be the last line of the stored text, after SALVAR. The key says 9 while
    // the send asks for mode 1, and this field settles the difference.
    EXPECT_TRUE(Coluna("txt2", 701).endsWith(u"SALVAR\r\nignorarmodo=true\r\n"));
}

TEST_F(EnvioCupomTest, ACouponBackInTypingIsASuccessOnlyInContingency) {
    // The same rejection answers both sends below, so the different results can come only from the
    // emission mode.
    Responde(linha("REJEITADA", "Rejeicao: IE do emitente invalida", "209"));
    CupomEDoc edoc;
    prepara(edoc);
    EXPECT_FALSE(edoc.EnviarNFCe(core::Chave(701), nullptr, forma(1, "Normal"), TTipoEnvioNFCe::teNFCE));
    EXPECT_EQ(Coluna("situacao", 701), u"D");
    // The second send can start because the first one left the coupon in 'D', the state a plain
    // send requires. It ends in 'D' again, but in mode 9 with a motive that counts as success.
    EXPECT_TRUE(edoc.EnviarNFCe(core::Chave(701), nullptr, forma(9, "OFFLINE", "Sem internet"),
                                TTipoEnvioNFCe::teNFCE));
    EXPECT_EQ(Coluna("situacao", 701), u"D");
}

TEST_F(EnvioCupomTest, AnOfflineRegisteredCouponGoesBackToTypingGreenAndPrinted) {
    Sql(QStringLiteral("UPDATE xelpa_pdv.pdv SET forma_impressao = 'L'"));
    // A state of REGISTRADA means the manager holds the coupon without an authorisation. The
    // coupon therefore returns to 'D', yet the operation reports success and prints.
    Responde(linha("REGISTRADA", "Registrada em contingencia", "0"));
    CupomEDoc edoc;
    prepara(edoc);
    QTemporaryDir pasta;
    edoc.pastaTemporaria = pasta.path();
    QString impresso;
    edoc.imprimePdf = [&](const QString& arquivo) {
        impresso = arquivo;
    };
    FitaGravada fita;
    EXPECT_TRUE(edoc.EnviarNFCe(core::Chave(701), &fita, forma(9, "OFFLINE", "Sem internet"),
                                TTipoEnvioNFCe::teNFCE));
    EXPECT_EQ(Coluna("situacao", 701), u"D");
    const qsizetype i = fita.linhas.indexOf(QStringLiteral("      NFCe emitida em Contingência OFFLINE"));
    ASSERT_GE(i, 0) << fita.linhas.join(u'\n').toStdString();
    EXPECT_EQ(fita.cores.at(i), CorFita::Sucesso);
    // The printed file is named after the coupon's key and lies in pastaTemporaria, which shows
    // that the PDF was stored before imprimePdf was called.
    EXPECT_EQ(impresso, pasta.filePath(cupomteste::detalhe::kChave701 + QStringLiteral(".pdf")));
}

TEST_F(EnvioCupomTest, AReSendOfACouponTheManagerDoesNotHoldSendsItAgain) {
    edocs::ManagerSimulado simulado;
    edocstest::Serve(peer, simulado);
    Sql(QStringLiteral("UPDATE xelpa_pdv.cupom SET situacao = 'P' WHERE id_cupom = 701"));
    CupomEDoc edoc;
    prepara(edoc);
    EXPECT_TRUE(edoc.ReenviarNFCe(core::Chave(701), nullptr, forma(1, "Normal"), QStringLiteral("CAIXA1"),
                                  TTipoEnvioNFCe::teNFCE, 0));
    EXPECT_EQ(Coluna("situacao", 701), u"A");
    // Sent again now that the manager holds it authorised: the coupon only follows.
    Sql(QStringLiteral("UPDATE xelpa_pdv.cupom SET situacao = 'P' WHERE id_cupom = 701"));
    EXPECT_TRUE(edoc.ReenviarNFCe(core::Chave(701), nullptr, forma(1, "Normal"), QStringLiteral("CAIXA1"),
                                  TTipoEnvioNFCe::teNFCE, 0));
    EXPECT_EQ(Coluna("situacao", 701), u"A");
    EXPECT_TRUE(avisos.isEmpty());
}

TEST_F(EnvioCupomTest, ACancellationAtTheStandInEncodesTheJustification) {
    edocs::ManagerSimulado simulado;
    edocstest::Serve(peer, simulado);
    Sql(QStringLiteral(
        "INSERT INTO xelpa_pdv.forma_pagamento (codigo_forma_pgto, codigo_forma_pgto_sefaz, ativo) "
        "VALUES ('05', '05', 1)"));
    // The receipts are marked as sent beforehand, so the count of zeros after the cancellation
    // proves that it reset them.
    Sql(QStringLiteral("UPDATE xelpa_pdv.cupom_recebimento SET recebimento_enviado = 1"));
    CupomEDoc edoc;
    prepara(edoc);
    ASSERT_TRUE(edoc.EnviarNFCe(core::Chave(701), nullptr, forma(1, "Normal"), TTipoEnvioNFCe::teNFCE));
    FitaGravada fita;
    // The text carries an ampersand and an equals sign. Sent raw, it would close the field and
    // open a second Justificativa.
    const QString justificativa = QStringLiteral("Cliente desistiu & Justificativa=outra");
    edoc.CancelarNFCe(core::Chave(701), QString(), justificativa, &fita, QStringLiteral("CAIXA1"),
                      TTipoEnvioNFCe::teNFCE);
    EXPECT_EQ(Coluna("situacao", 701), u"C");
    // The database keeps the text as typed; the encoding belongs to the request alone.
    EXPECT_EQ(Coluna("cancelamento_motivo", 701), justificativa);
    EXPECT_EQ(Coluna("cancelamento_user", 701), u"CAIXA1");
    EXPECT_FALSE(Coluna("cancelamento_protocolo", 701).isEmpty());
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_pdv.cupom_recebimento WHERE id_cupom = 701 "
                                   "AND recebimento_enviado = 0")),
              5);
    // The typed text stays one value: it can add no field to the request.
    QByteArray corpo;
    // If there were several cancel requests, the last body would be kept; with none it stays empty
    // and the check below fails.
    for (const auto& r : peer.Requests())
        if (r.target.endsWith("/cancela"))
            corpo = r.body;
    // Spaces become "+", the ampersand "%26" and the equals sign "%3D". The raw ampersand at the
    // end is the real separator before the next field.
    EXPECT_TRUE(corpo.contains("Justificativa=Cliente+desistiu+%26+Justificativa%3Doutra&"))
        << corpo.toStdString();
    EXPECT_TRUE(fita.linhas.contains(QStringLiteral("      Evento Registrado e Vinculado a NFCe!")));
}

TEST_F(EnvioCupomTest, ACancellationTheConsultDoesNotConfirmOrAClosedCashDayChangesNothing) {
    // The coupon is created a day back so that the cash closing inserted later, at the current
    // time, falls after it.
    Sql(QStringLiteral(
        "UPDATE xelpa_pdv.cupom SET situacao = 'A', criacao_data = localtimestamp - interval '1 day' "
        "WHERE id_cupom = 701"));
    // The cancel request gets an empty 200, and the consult still says AUTORIZADA. The consult
    // decides, so the coupon stays in 'A' without an error.
    Responde(linha("AUTORIZADA", "Autorizado o uso da NFC-e", "100"));
    CupomEDoc edoc;
    prepara(edoc);
    QStringList erros;
    edoc.mostraErro = [&](const QString& e) {
        erros << e;
    };
    FitaGravada fita;
    edoc.CancelarNFCe(core::Chave(701), QString(), QStringLiteral("Cliente desistiu da compra"), &fita,
                      QStringLiteral("CAIXA1"), TTipoEnvioNFCe::teNFCE);
    EXPECT_EQ(Coluna("situacao", 701), u"A");
    EXPECT_EQ(Coluna("cancelamento_motivo", 701), u"");
    EXPECT_TRUE(erros.isEmpty());

    Sql(QStringLiteral(
        "INSERT INTO xelpa_pdv.fechamento (data_fechamento, sequencial_pdv) VALUES (localtimestamp, 1)"));
    // The count is taken after the first attempt. Finding it unchanged at the end shows that the
    // closed cash day is checked before anything is asked of the manager.
    const int antes = peer.RequestCount();
    // The error text goes to mostraErro first and EAbort then ends the operation, so a caller that
    // catches it has no message left to show.
    EXPECT_THROW(edoc.CancelarNFCe(core::Chave(701), QString(), QStringLiteral("Cliente desistiu da compra"),
                                   &fita, QStringLiteral("CAIXA1"), TTipoEnvioNFCe::teNFCE),
                 core::EAbort);
    EXPECT_EQ(erros, QStringList{QStringLiteral(
                         "Ocorreu um erro durante o cancelamento do Cupom! Fechamento de caixa já "
                         "realizado.")});
    EXPECT_EQ(Coluna("situacao", 701), u"A");
    EXPECT_EQ(peer.RequestCount(), antes);
}

TEST_F(EnvioCupomTest, AVoidingAnswered102IsASuccess) {
    CupomEDoc edoc;
    prepara(edoc);
    // An answer reads as protocol, code and description. The cases are the accepted code 102, a
    // rejection with protocol 0, and an exception whose second field is a class name rather than a
    // code.
    struct Caso {
        const char* resposta;
        bool falha;
    } casos[] = {
        {"1359000009|102|Inutilizacao de numero homologado", false},
        {"0|241|Rejeição: Um número da faixa já foi utilizado", true},
        {"EXCEPTION|EDuzoManException|Serie invalida", true},
    };
    for (const Caso& c : casos) {
        peer.Reply(200, c.resposta);
        if (c.falha) {
            EXPECT_THROW(edoc.InutilizarNFCe(QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("12"),
                                             QStringLiteral("Numeros pulados"), true, TTipoEnvioNFCe::teNFCE),
                         core::Exception)
                << c.resposta;
            continue;
        }
        const edocs::TRetornoManager r =
            edoc.InutilizarNFCe(QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("12"),
                                QStringLiteral("Numeros pulados"), true, TTipoEnvioNFCe::teNFCE);
        EXPECT_EQ(r.protocolo, u"1359000009");
        EXPECT_EQ(r.codigoRetorno, u"102");
        EXPECT_EQ(r.descricaoRetorno, u"Inutilizacao de numero homologado");
    }
    // The CNPJ goes as digits alone, and the series and the range 10 to 12 land in Serie, NFIni
    // and NFFin in the order of the call.
    EXPECT_TRUE(
        peer.Requests().at(0).body.contains("&Serie=1&NFIni=10&NFFin=12&CNPJ=12345678000199&Justificativa="));
}

TEST_F(EnvioCupomTest, AReprintAnEmailAndTheXmlOfACoupon) {
    Sql(QStringLiteral("UPDATE xelpa_pdv.pdv SET forma_impressao = 'L'"));
    // This line is given back on the consult path, which is where the XML recovery at the end
    // finds its document. Printing uses the other branches of the handler.
    Responde("<![CDATA[<nfeProc>xml</nfeProc>]]>");
    CupomEDoc edoc;
    prepara(edoc);
    QTemporaryDir pasta;
    edoc.pastaTemporaria = pasta.path();
    QString impresso;
    edoc.imprimePdf = [&](const QString& arquivo) {
        impresso = arquivo;
    };
    const QString chave = cupomteste::detalhe::kChave701;
    edoc.ImprimirNFCe(chave, nullptr);
    EXPECT_EQ(impresso, pasta.filePath(chave + QStringLiteral(".pdf")));
    // The print request asks for an address (url=1), and the PDF is fetched in a second request.
    // The reprint carries its own free text, with the space encoded as "+".
    EXPECT_TRUE(peer.Requests().at(0).target.endsWith("&url=1&TextoLivre=SEGUNDA+VIA"))
        << peer.Requests().at(0).target.toStdString();

    // An e-mail without addresses asks nothing; one with them goes as one encoded body.
    const int antes = peer.RequestCount();
    edoc.EnviarEmailNFCe(core::Chave(701), QString(), chave, nullptr, TTipoEnvioNFCe::teNFCE);
    EXPECT_EQ(peer.RequestCount(), antes);
    edoc.EnviarEmailNFCe(core::Chave(701), QStringLiteral("a@b.com"), chave, nullptr, TTipoEnvioNFCe::teNFCE);
    // The separators are encoded as well: "%3D" is the equals sign and "%0D%0A" the line end, so
    // the whole text travels as one value. The at sign stays as it is.
    EXPECT_EQ(peer.Requests().last().body,
              "EmailDestinatario%3Da@b.com%0D%0AChaveNota%3D" + chave.toLatin1() + "%0D%0A");

    // The XML is kept under its key; a key that is not 44 digits writes no file.
    FitaGravada fita;
    edoc.RecuperarXMLNFCe(chave, &fita, core::Chave(701), TTipoEnvioNFCe::teNFCE);
    QFile xml(pasta.filePath(chave + QStringLiteral(".xml")));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    // The CDATA wrapper is taken off before the file is written.
    EXPECT_EQ(xml.readAll(), "<nfeProc>xml</nfeProc>");
    // The first key is one digit short. The second has the right length, 3 + 41 = 44 characters,
    // but is not all digits; a check of the length alone would let "../" lead out of the folder.
    for (const QString& ruim : {chave.left(43), QStringLiteral("../") + chave.left(41)}) {
        edoc.RecuperarXMLNFCe(ruim, &fita, core::Chave(701), TTipoEnvioNFCe::teNFCE);
        // The message is the last line but one, because a closing line follows it even on failure.
        EXPECT_EQ(fita.linhas.at(fita.linhas.size() - 2), u"     Não foi possível recuperar o xml.");
    }
    // The two files are the PDF and the XML of the valid key.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files).size(), 2);
    // Printing refuses such a key with an exception, where the XML recovery reports it on the memo
    // and returns.
    EXPECT_THROW(edoc.ImprimirNFCe(QStringLiteral("../") + chave.left(41), nullptr), core::Exception);
}
