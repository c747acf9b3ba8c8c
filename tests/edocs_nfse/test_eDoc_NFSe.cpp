// The console's service-invoice page against a scripted document manager on loopback: loading,
// the send with its per-line handling (the key dialog, the resolve and the consult by handle; a
// line for an RPS the manager already holds; an empty handle ending the reply), the resolve by
// integration id or RPS, the discard of a registered document, the e-mails, and that every request
// names the company's own city with its values encoded.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDocSetaChaveNFSe.h"

#include "edocs/SimuladoNoLoopback.h"
#include "edocs/manager/CodificaUrl.h"
#include "edocs_nfse/FixtureNFSe.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/LoopbackHttp.h"

#include <QLineEdit>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>

using namespace edocs;
using testsupport::PeerReply;
using testsupport::PeerRequest;

namespace {

// The key of the caller's list of service invoices.
constexpr int kChaveLista = 77;

// The manager answers in plain text, and errors also come with status 200, so the console has to
// tell them apart by the body.
PeerReply Texto(const QByteArray& corpo) {
    return PeerReply{200, corpo, {{"Content-Type", "text/plain"}}, {}, false};
}

// A status line of an NFS-e consult in the order the console asks its fields.
QByteArray Linha(qint64 id, const char* situacao, const char* numero = "321", const char* motivo = "") {
    // The id fills both places marked %1, and the three texts then go in as reason, status and
    // number, which is not the order of the parameters. Linha(995101, "AUTORIZADA") gives
    // "PROT995101|995101||AUTORIZADA|0|||31/05/2024 10:30:00|321|A1|". The fields are positional,
    // so an empty reason still keeps its delimiter.
    return QStringLiteral("PROT%1|%1|%2|%3|0|||31/05/2024 10:30:00|%4|A1|")
        .arg(id)
        .arg(QString::fromUtf8(motivo), QString::fromUtf8(situacao), QString::fromUtf8(numero))
        .toUtf8();
}

// A manager that answers the send with `envio`, the resolve with "OK" and every consult with `consulta`.
std::function<PeerReply(const PeerRequest&)> Envio(QByteArray envio, QByteArray consulta) {
    // Both texts are captured by value, since the function is called long after Envio has
    // returned. Only the path is matched, because a consult carries its fields after the question
    // mark.
    return [envio, consulta](const PeerRequest& r) {
        const QByteArray caminho = r.target.split('?').first();
        if (caminho.endsWith("/envia"))
            return Texto(envio);
        if (caminho.endsWith("/resolve"))
            return Texto("OK");
        // Reached by every path other than the two above. Linha leaves out the line end, so it is
        // added here.
        return Texto(consulta + "\r\n");
    };
}

class ConsoleNFSeTest : public nfsetest::NFSeTest {
protected:
    ConsoleNFSeTest() {
        // Installed in the constructor, so the peer can answer before SetUp stores its port in the
        // company's parameters. It captures this and reads the members at each request, so later
        // changes to them take effect.
        peer.Handle([this](const PeerRequest& r) {
            // The certificate and the mode as the manager's stand-in answers them.
            if (r.target.split('?').first().endsWith("/modo"))
                return edocstest::Responde(simulado, r);
            // No stand-in behind the script unless a test puts it there: what the script leaves
            // unanswered is not found.
            const std::optional<PeerReply> roteirizada = roteiro(r);
            // An empty optional means that the script has no answer. A script set through Roteiro
            // always has one.
            if (roteirizada)
                return *roteirizada;
            return simuladoAtras ? edocstest::Responde(simulado, r)
                                 : PeerReply{404, "sem roteiro", {}, {}, false};
        });
    }
    // A skip in the base SetUp returns only from that function, so this one has to ask IsSkipped
    // itself before it touches the database.
    void SetUp() override {
        NFSeTest::SetUp();
        if (IsSkipped())
            return;
        // Sends the console of company 9951 to the peer's own port. The delimiter must be the one
        // that Linha writes, or the consult lines would not split into fields.
        Sql(QStringLiteral(
                "UPDATE xelpa_nfe.parametros SET edoc_host = '127.0.0.1', edoc_porta = '%1', "
                "edoc_grupo = 'G1', edoc_usuario = 'u1', edoc_senha = 's3', edoc_delimitador = '|' "
                "WHERE codigo_empresa = 9951")
                .arg(peer.Port()));
        Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.parametros (codigo_empresa, utiliza_nfe) VALUES (9951, 1)"));
        // Cleared first, so that the list holds exactly these two invoices whatever an earlier
        // test left under the same key.
        xelpa::LimpaClausulaIn(kChaveLista);
        xelpa::InsereClausulaIn(kChaveLista, double(nfsetest::kNota));
        xelpa::InsereClausulaIn(kChaveLista, double(nfsetest::kNotaParcelada));
        dialogs.SetProblemHandler([](const QString& p) { ADD_FAILURE() << p.toStdString(); });
        modals.SetProblemHandler([](const QString& p) { ADD_FAILURE() << p.toStdString(); });
    }
    void TearDown() override {
        EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(modals.Verify().isEmpty()) << modals.Verify().join(QLatin1Char('\n')).toStdString();
        // The script is dropped before the base class tears down, so nothing a test captured is
        // called after this point.
        Roteiro({});
        NFSeTest::TearDown();
    }
    void Roteiro(std::function<PeerReply(const PeerRequest&)> r) {
        // Wraps a function that always replies in one that may decline, the form the handler asks
        // for. The test of r comes before the move, as the condition is evaluated first. An empty
        // function gives an empty script, which is how TearDown removes it.
        roteiro.Define(r ? edocstest::Roteiro::Resposta([r = std::move(r)](const PeerRequest& pedido) {
            return std::optional<PeerReply>(r(pedido));
        })
                         : edocstest::Roteiro::Resposta());
    }
    // The console on the two invoices, with only `ticada` ticked.
    void Abre(TF_eDoc& form, qint64 ticada) {
        // ASSERT_TRUE leaves the function with a plain return, so this helper has to return void.
        ASSERT_TRUE(form.preparaNFSe(kChaveLista));
        form.show();
        // Invoices come ticked from preparaNFSe, so the loop writes SEL on each row: 1 where the
        // id equals ticada and 0 elsewhere. Each row is posted before the move to the next.
        for (form.Q_NFSe->First(); !form.Q_NFSe->Eof(); form.Q_NFSe->Next()) {
            form.Q_NFSe->Edit();
            form.Q_NFSe->FieldByName(QStringLiteral("SEL"))
                .SetAsInteger(form.Q_NFSe->FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsLargeInt() ==
                              ticada);
            form.Q_NFSe->Post();
        }
    }
    // Reads the stored status. In these tests D is an invoice back in typing, P one in processing
    // and A an authorised one.
    QString Situacao(qint64 nota = nfsetest::kNota) {
        return Scalar(
            QStringLiteral("SELECT situacao FROM xelpa_nfe.nota_fiscal WHERE id_nota_fiscal = %1").arg(nota));
    }
    // Writes the status straight to the table, to start a test from a given state without going
    // through a send.
    void Situacao(const char* s, qint64 nota = nfsetest::kNota) {
        Sql(QStringLiteral("UPDATE xelpa_nfe.nota_fiscal SET situacao = '%1' WHERE id_nota_fiscal = %2")
                .arg(QString::fromLatin1(s))
                .arg(nota));
    }
    // The requests whose path ends with the word ("/envia", "/consulta", ...).
    QList<PeerRequest> Pedidos(const char* palavra) const {
        // Keeps the order of peer.Requests(), which the tests rely on when they take the first or
        // the last consult.
        QList<PeerRequest> achados;
        for (const PeerRequest& r : peer.Requests())
            if (r.target.split('?').first().endsWith(palavra))
                achados << r;
        return achados;
    }
    // The decoded value of a form body's or query string's field.
    static QString Campo(const QByteArray& codificado, const QString& nome) {
        // QUrlQuery does not read a plus sign as a space, so each one becomes %20 first. A real
        // plus arrives as %2B and is not affected. The replace works on a copy because the
        // parameter is const.
        QUrlQuery q(QString::fromUtf8(QByteArray(codificado).replace('+', "%20")));
        return q.queryItemValue(nome, QUrl::FullyDecoded);
    }
    static QString Consulta(const PeerRequest& r, const QString& nome) {
        // A target without a question mark gives a null string, which compares unequal to any
        // expected field value.
        const qsizetype i = r.target.indexOf('?');
        return i < 0 ? QString() : Campo(r.target.mid(i + 1), nome);
    }
    static QString Log(const TF_eDoc& form) { return form.RichProgresso->toPlainText(); }

    ManagerSimulado simulado;
    std::atomic_bool simuladoAtras = false;
    edocstest::Roteiro roteiro;
    testsupport::LoopbackHttpServer peer;
    ui::ScriptedDialogs dialogs;
    ui::ScriptedModals modals;
};

} // namespace

TEST_F(ConsoleNFSeTest, ListaAsNotasDoChamadorEMostraAPaginaDeServicos) {
    TF_eDoc form;
    ASSERT_TRUE(form.preparaNFSe(kChaveLista));
    EXPECT_EQ(form.Q_NFSe->RecordCount(), 2);
    // Invoices start ticked, which is why a test that wants only one of them goes through Abre.
    EXPECT_EQ(form.Q_NFSe->FieldByName(QStringLiteral("SEL")).AsInteger(), 1);
    EXPECT_TRUE(form.PageControl1->isTabVisible(form.PageControl1->indexOf(form.TabSheetNFSe)));
    EXPECT_FALSE(form.PageControl1->isTabVisible(form.PageControl1->indexOf(form.TabSheetNFe)));
    // isHidden is asked here and not isVisible, which would be false for every child while the
    // form itself has not been shown.
    EXPECT_FALSE(form.Panel1->isHidden());
    EXPECT_TRUE(form.Pnl_Impressao->isHidden());
    form.show();
    EXPECT_TRUE(form.abaNFSeAtiva());
    // The certificate is asked for the company's city.
    QList<PeerRequest> certificado;
    // The console may ask "/modo" for more than one thing, so only the certificate requests are
    // counted.
    for (const PeerRequest& r : Pedidos("/modo"))
        if (r.target.contains("GETVENCIMENTOCERTIFICADO"))
            certificado << r;
    ASSERT_EQ(certificado.size(), 1);
    EXPECT_EQ(Consulta(certificado.first(), QStringLiteral("nomecidade")), u"Ponta Grossa");

    // A list of nothing: the console is not shown.
    xelpa::LimpaClausulaIn(kChaveLista);
    // A second form, because the list is read by preparaNFSe. The message is scripted before the
    // call, as it appears inside it.
    TF_eDoc vazio;
    dialogs.Expect(QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"));
    EXPECT_FALSE(vazio.preparaNFSe(kChaveLista));
}

TEST_F(ConsoleNFSeTest, EnvioComChaveResolveEConsultaPorHandle) {
    // The city is changed before the form is prepared. Its space and accents show whether values
    // are encoded: the batch carries "São José" once decoded, and the resolve carries
    // "S%C3%A3o+Jos%C3%A9".
    Sql(QStringLiteral("UPDATE xelpa_fis.empresa SET cidade = 'São José' WHERE codigo_empresa = 9951"));
    Roteiro(Envio("H7|RPS recebida\r\n", Linha(nfsetest::kNota, "AUTORIZADA", "321", "Autorizada")));
    TF_eDoc form;
    Abre(form, nfsetest::kNota);
    // The key dialog opens and closes inside btnEnviaClick, so its driver has to be in place
    // beforehand. The number and series come from the last two fields of the consult line, and the
    // issuer is the company's.
    modals.Drive(QStringLiteral("F_eDocSetaChaveNFSe"), [](QDialog& d) {
        auto& chave = static_cast<TF_eDocSetaChaveNFSe&>(d);
        EXPECT_EQ(chave.edNFSe->text(), u"321");
        EXPECT_EQ(chave.serie, u"A1");
        EXPECT_EQ(chave.cnpj, nfsetest::kCnpj);
        // Cancelling the key dialog does not stop the send: the resolve and the second consult
        // still follow, and the invoice ends authorised.
        d.done(ui::mrCancel);
    });
    form.btnEnviaClick();

    EXPECT_EQ(Situacao(), u"A") << Log(form).toStdString();
    // The protocol is the first field of the consult line, and the authorisation date checked next
    // is the eighth.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT numero_protocolo FROM xelpa_nfe.nota_fiscal WHERE id_nota_fiscal = %1")
                   .arg(nfsetest::kNota)),
        u"PROT995101");
    EXPECT_EQ(Scalar(QStringLiteral(
                         "SELECT to_char(data_autorizacao, 'DD/MM/YYYY HH24:MI') FROM xelpa_nfe.nota_fiscal "
                         "WHERE id_nota_fiscal = %1")
                         .arg(nfsetest::kNota)),
              u"31/05/2024 10:30");
    // The invoice that was not ticked keeps its status.
    EXPECT_EQ(Situacao(nfsetest::kNotaParcelada), u"D");
    // The batch: its header for the company's city and the one RPS.
    ASSERT_EQ(Pedidos("/envia").size(), 1);
    const QString lote = Campo(Pedidos("/envia").first().body, QStringLiteral("arquivo"));
    EXPECT_TRUE(lote.startsWith(u"formato=tx2\r\npadrao=TecnoNFSe\r\nnomecidade=São José\r\nINCLUIRRPS\r\n"));
    EXPECT_EQ(lote.count(u"INCLUIRRPS"), 1);
    // The resolve names the company's city, encoded, and the handle.
    ASSERT_EQ(Pedidos("/resolve").size(), 1);
    const PeerRequest resolve = Pedidos("/resolve").first();
    EXPECT_EQ(resolve.body, "NomeCidade=S%C3%A3o+Jos%C3%A9&Handle=H7");
    // Consulted by handle (once for the dialog's RPS, once after the resolve).
    const QList<PeerRequest> consultas = Pedidos("/consulta");
    ASSERT_EQ(consultas.size(), 2);
    for (const PeerRequest& c : consultas) {
        EXPECT_EQ(Consulta(c, QStringLiteral("Filtro")), u"handle=H7");
        EXPECT_EQ(Consulta(c, QStringLiteral("visao")), u"TspdNFSe");
    }
    const QString log = Log(form);
    for (const char* linha : {"Montando lote de envio NFSe...", "NFSe 321 adicionada ao lote.",
                              "Enviando Lote...aguardando retorno...", "NFS-e: 321 : Autorizada"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(linha))) << linha << "\n" << log.toStdString();
}

// The reply has three lines and the second has nothing before its delimiter. Reading stops there,
// so H3 is never resolved although it is well formed.
TEST_F(ConsoleNFSeTest, RespostaComHandleVazioNaSegundaLinhaPara) {
    Roteiro(Envio("H1|ok\r\n|sem handle\r\nH3|ok\r\n", Linha(nfsetest::kNota, "ENVIADA")));
    TF_eDoc form;
    Abre(form, nfsetest::kNota);
    // Only one dialog is scripted, for H1. A second one, opened for the third line, would be
    // reported as a problem.
    modals.Drive(QStringLiteral("F_eDocSetaChaveNFSe"), [](QDialog& d) { d.done(ui::mrCancel); });
    form.btnEnviaClick();
    // One resolve shows that the first line was handled in full before the empty handle ended the
    // reply.
    ASSERT_EQ(Pedidos("/resolve").size(), 1);
    EXPECT_TRUE(Pedidos("/resolve").first().body.endsWith("Handle=H1"));
    // Sent, not yet authorised: it stays in processing.
    EXPECT_EQ(Situacao(), u"P");
}

TEST_F(ConsoleNFSeTest, RpsJaExistenteEmQualquerCaixaEConsultadaPorRps) {
    // A series that would add a field if it were not encoded.
    Sql(QStringLiteral("UPDATE xelpa_nfe.nota_fiscal SET serie = 'A&1' WHERE id_nota_fiscal = 995101"));
    // The manager's error word comes in lower case here and must still be recognised. No dialog is
    // scripted, since a reply without a handle has no key to ask for.
    Roteiro([](const PeerRequest& r) {
        const QByteArray caminho = r.target.split('?').first();
        if (caminho.endsWith("/envia"))
            return Texto("Erro: duzomannfsejaexiste a rps(321) série(A&1) ja foi enviada\r\n");
        return Texto(Linha(nfsetest::kNota, "AUTORIZADA") + "\r\n");
    });
    TF_eDoc form;
    Abre(form, nfsetest::kNota);
    form.btnEnviaClick();
    EXPECT_EQ(Situacao(), u"A") << Log(form).toStdString();
    EXPECT_TRUE(Pedidos("/resolve").isEmpty());
    const QList<PeerRequest> consultas = Pedidos("/consulta");
    // Without a handle the document is found by issuer, RPS number and series, in a single
    // consult.
    ASSERT_EQ(consultas.size(), 1);
    EXPECT_EQ(Consulta(consultas.first(), QStringLiteral("Filtro")),
              u"cnpj=11222333000181 and nrps=321 and serie=A&1");
    // Checked on the raw target, since Campo has already decoded the value. Left as it is, the
    // ampersand of "A&1" would end the field, and the filter would arrive as "serie=A".
    EXPECT_TRUE(consultas.first().target.contains("serie%3DA%261"));
    // Field names are compared with their case, and this consult writes "Visao" where the consult
    // by handle writes "visao".
    EXPECT_EQ(Consulta(consultas.first(), QStringLiteral("Visao")), u"TspdNFSe");
}

TEST_F(ConsoleNFSeTest, ResolveRegistradaDescartaEVoltaADigitacao) {
    Situacao("P");
    // Two kinds of consult reach this script. The one that asks only for the handle gets H55, and
    // any other gets the status line. REGISTRADA then leads to the lookup of the handle, the
    // discard and the return to D.
    Roteiro([](const PeerRequest& r) {
        const QByteArray caminho = r.target.split('?').first();
        if (caminho.endsWith("/descarta"))
            return Texto("OK");
        if (Consulta(r, QStringLiteral("Campos")) == u"handle")
            return Texto("H55");
        return Texto(Linha(nfsetest::kNota, "REGISTRADA") + "\r\n");
    });
    TF_eDoc form;
    Abre(form, nfsetest::kNota);
    form.btnResolveClick();
    EXPECT_EQ(Situacao(), u"D") << Log(form).toStdString();
    ASSERT_EQ(Pedidos("/descarta").size(), 1);
    EXPECT_EQ(Pedidos("/descarta").first().body, "NomeCidade=Ponta+Grossa&handle=H55");
    const QList<PeerRequest> consultas = Pedidos("/consulta");
    // The status is asked first, by integration id alone. The last consult names the issuer as
    // well. The number in between is left open.
    ASSERT_GE(consultas.size(), 2);
    EXPECT_EQ(Consulta(consultas.first(), QStringLiteral("Filtro")), u"idintegracao=995101");
    EXPECT_EQ(Consulta(consultas.last(), QStringLiteral("Filtro")),
              u"cnpj=11222333000181 and idintegracao=995101");
}

TEST_F(ConsoleNFSeTest, SemHandleODescarteFalhaEANotaFicaEmProcessamento) {
    Situacao("P");
    // The status consult works and only the handle lookup finds nothing, so the failure comes in
    // the middle of the discard.
    Roteiro([](const PeerRequest& r) {
        if (Consulta(r, QStringLiteral("Campos")) == u"handle")
            return Texto("Nenhum registro encontrado");
        return Texto(Linha(nfsetest::kNota, "PENDENTE") + "\r\n");
    });
    TF_eDoc form;
    Abre(form, nfsetest::kNota);
    form.btnResolveClick();
    // Without a handle no discard is sent, so the invoice must not return to D: the manager still
    // holds it and a new send would meet it there.
    EXPECT_EQ(Situacao(), u"P");
    EXPECT_TRUE(Pedidos("/descarta").isEmpty());
    EXPECT_TRUE(Log(form).contains(
        QStringLiteral("Problemas ao descartar NFse do Manager e-Doc!NFSe não encontrada no "
                       "Manager e-Doc! CNPJ 11222333000181Código Integração: 995101")))
        << Log(form).toStdString();
}

TEST_F(ConsoleNFSeTest, ResolveQueNaoAchaVoltaADigitacao) {
    Situacao("P");
    // The same answer to every request, so both ways of finding the document fail.
    Roteiro([](const PeerRequest&) { return Texto("NENHUM REGISTRO"); });
    TF_eDoc form;
    Abre(form, nfsetest::kNota);
    form.btnResolveClick();
    EXPECT_EQ(Situacao(), u"D");
    // The first attempt goes by integration id and the second by RPS. Only when both find nothing
    // does the invoice go back to D to be sent again.
    EXPECT_EQ(Pedidos("/consulta").size(), 2);
    EXPECT_TRUE(Log(form).contains(QStringLiteral("  NFSe não localizada, envie-a novamente...")));
}

TEST_F(ConsoleNFSeTest, EmailParaCadaEnderecoDeCobrancaDoTomador) {
    Situacao("A");
    // Everything except the e-mail itself is answered "H9", which the console takes as the handle
    // of the document.
    Roteiro([](const PeerRequest& r) {
        if (r.target.split('?').first().endsWith("/email"))
            return Texto("Email enviado");
        return Texto("H9");
    });
    TF_eDoc form;
    Abre(form, nfsetest::kNota);
    dialogs.Expect(QStringLiteral("Deseja reenviar o email da NFS-e?"), ui::mrYes);
    form.gerenciaReenvioemailsNFSe(*form.selecionarNFSe());
    const QList<PeerRequest> emails = Pedidos("/email");
    ASSERT_EQ(emails.size(), 2) << Log(form).toStdString();
    const char* enderecos[] = {"contas@tomador.example", "fiscal@tomador.example"};
    // Compared by position, so the order of the addresses counts too. The body has to equal the
    // whole block after encoding, line breaks included, which also fixes the order of its fields.
    for (int i = 0; i < 2; ++i) {
        const QString esperado =
            QStringLiteral(
                "EmailTomador=%1\r\nHandle=H9\r\nCNPJ=11222333000181\r\nNomeCidade=Ponta Grossa\r\n"
                "Assunto=Envio de Nota de Serviço Eletronica - 321\r\nTexto=Segue em anexo o XML e o PDF "
                "da Nota de Servico Eletronica, numero documento: 321\r\n")
                .arg(QString::fromLatin1(enderecos[i]));
        EXPECT_EQ(emails.at(i).body, CodificaUrl(esperado));
    }
    EXPECT_TRUE(Log(form).contains(u"Email enviado! Nota: 321 ! Destinatário :TOMADOR DE SERVICOS SA"));

    // Re-sending over an authorised and a processing invoice names the processing one.
    Situacao("P", nfsetest::kNotaParcelada);
    form.Q_NFSe->First();
    // Abre left only invoice 321 ticked, so both are ticked here. One that is not allowed is
    // enough to refuse the whole selection, and the message names just that one.
    form.b_SelecionarTodosClick();
    dialogs.Expect(
        QStringLiteral("Para a(s) NFSe(s) 322 selecionada(s) não é permitido envio de email! Somente é "
                       "permitido enviar e-mail de NFSes Autorizadas ou Canceladas! "));
    // The refusal shows its message and then throws EAbort, so both have to be expected.
    EXPECT_THROW(form.gerenciaReenvioemailsNFSe(*form.selecionarNFSe()), core::EAbort);
    form.b_DesmarcarTodosClick();
    dialogs.Expect(QStringLiteral("Atenção! Selecione uma NFS-e para prosseguir! "));
    EXPECT_THROW(form.gerenciaReenvioemailsNFSe(*form.selecionarNFSe()), core::EAbort);
    // Still the two from the first part: neither refusal sent an e-mail, not even for the
    // authorised invoice.
    EXPECT_EQ(Pedidos("/email").size(), 2);
}

TEST_F(ConsoleNFSeTest, AChaveDeUmLoteDeDuasVaiParaARpsDoHandle) {
    // The manager keeps the first RPS of the batch under this handle.
    Roteiro(Envio("H7|RPS recebida\r\n", Linha(nfsetest::kNota, "ENVIADA", "321")));
    TF_eDoc form;
    // Abre is not used, so both invoices stay ticked and travel in one batch.
    ASSERT_TRUE(form.preparaNFSe(kChaveLista));
    form.show();
    modals.Drive(QStringLiteral("F_eDocSetaChaveNFSe"), [](QDialog& d) {
        // Not the batch's last document (322): the one the handle names.
        EXPECT_EQ(static_cast<TF_eDocSetaChaveNFSe&>(d).edNFSe->text(), u"321");
        d.done(ui::mrCancel);
    });
    form.btnEnviaClick();
    ASSERT_EQ(Pedidos("/envia").size(), 1);
    EXPECT_EQ(Campo(Pedidos("/envia").first().body, QStringLiteral("arquivo")).count(u"INCLUIRRPS"), 2);
    // The reply has one handle and the consult describes only the first invoice, yet both leave D,
    // as both were in the batch.
    EXPECT_EQ(Situacao(nfsetest::kNota), u"P");
    EXPECT_EQ(Situacao(nfsetest::kNotaParcelada), u"P");
}

TEST_F(ConsoleNFSeTest, OEnvioEntregaAsNotasAutorizadasAosBoletos) {
    // The invoice's receivable, collected by an account with no slip homologation for its kind:
    // the slip step stops at the account check, with its warning.
    Sql(QStringLiteral(
        "UPDATE xelpa_mat.nota_saida SET id_nota_fiscal = 995101 WHERE sequencial_nota_saida = 995101"));
    Sql(QStringLiteral(
        "INSERT INTO xelpa_fin.especie_cobranca (id_especie_cobranca, tipo) VALUES (995101, 'BO')"));
    // The account is created without any slip homologation, and that is what produces the warning
    // expected below.
    Sql(QStringLiteral("INSERT INTO xelpa_fin.conta_corrente (sequencial_conta_corrente, tipo_remessa) "
                       "VALUES (995141, 'SM')"));
    // Ties the receivable to the kind of collection and to the account, the two ids that the
    // warning names.
    Sql(QStringLiteral("UPDATE xelpa_fin.titulo_receber SET id_especie_cobranca = 995101, "
                       "seq_conta_corrente_default = 995141 WHERE sequencial_titulo_receber = 995101"));
    const struct {
        const char* situacao;
        bool boletos;
    } casos[] = {{"AUTORIZADA", true}, {"ENVIADA", false}};
    // The two passes differ only in the status the manager reports. The authorised invoice reaches
    // the slip step and the one merely sent does not.
    for (const auto& caso : casos) {
        // The first pass leaves the invoice authorised, so it is put back to D before it is sent
        // again.
        Situacao("D");
        Roteiro(Envio("H7|RPS recebida\r\n", Linha(nfsetest::kNota, caso.situacao, "321", "Retorno")));
        TF_eDoc form;
        Abre(form, nfsetest::kNota);
        modals.Drive(QStringLiteral("F_eDocSetaChaveNFSe"), [](QDialog& d) { d.done(ui::mrCancel); });
        // Nothing is scripted for ENVIADA, so a slip warning in that pass would fail the test
        // through the problem handler.
        if (caso.boletos)
            dialogs.Expect(QStringLiteral(
                "Conta Corrente 995141 sem Homologação de Boleto para a Espécie de Cobrança 995101!"));
        form.btnEnviaClick();
        // Verified in each pass, and not only in TearDown, so that a missing warning is reported
        // with the status that should have caused it.
        EXPECT_TRUE(dialogs.Verify().isEmpty()) << caso.situacao << "\n" << Log(form).toStdString();
    }
}

namespace {

// The console against the manager's stand-in, as under ./run.
class ConsoleNFSeSimuladoTest : public ConsoleNFSeTest {
protected:
    ConsoleNFSeSimuladoTest() { simuladoAtras = true; }
    // Sends the ticked invoices, the key dialog closed for each handle of the reply.
    void Envia(TF_eDoc& form, int handles) {
        // Each driver serves one dialog, so handles is also a check: too few leaves a dialog
        // unscripted, and too many leaves drivers over for Verify to report.
        for (int i = 0; i < handles; ++i)
            modals.Drive(QStringLiteral("F_eDocSetaChaveNFSe"), [](QDialog& d) { d.done(ui::mrCancel); });
        form.btnEnviaClick();
    }
    QString Protocolo(qint64 nota) {
        return Scalar(
            QStringLiteral("SELECT numero_protocolo FROM xelpa_nfe.nota_fiscal WHERE id_nota_fiscal = %1")
                .arg(nota));
    }
};

} // namespace

TEST_F(ConsoleNFSeSimuladoTest, OSimuladoAutorizaORpsBemFormadoDeCadaLeiaute) {
    // The general layout, and the municipal template with its invoice and service blocks after the
    // RPS's own part.
    for (const char* cidade : {"Ponta Grossa", "LUNDERBY"}) {
        // The city decides the layout of the RPS, so it is set before the form is prepared.
        Cidade(QString::fromUtf8(cidade));
        // Both invoices are put back to D, because the first city leaves them authorised.
        Situacao("D", nfsetest::kNota);
        Situacao("D", nfsetest::kNotaParcelada);
        TF_eDoc form;
        ASSERT_TRUE(form.preparaNFSe(kChaveLista));
        form.show();
        Envia(form, 2);
        for (const qint64 nota : {nfsetest::kNota, nfsetest::kNotaParcelada}) {
            EXPECT_EQ(Situacao(nota), u"A") << cidade << "\n" << Log(form).toStdString();
            EXPECT_TRUE(Protocolo(nota).startsWith(u"5513")) << cidade;
        }
        EXPECT_TRUE(Log(form).contains(u"NFS-e: 322 : RPS convertido em NFS-e")) << Log(form).toStdString();
    }
}

TEST_F(ConsoleNFSeSimuladoTest, AutorizadaReenviadaEMandadaPorEmail) {
    TF_eDoc form;
    Abre(form, nfsetest::kNota);
    Envia(form, 1);
    ASSERT_EQ(Situacao(), u"A") << Log(form).toStdString();
    const QString protocolo = Protocolo(nfsetest::kNota);

    // Sent again, the manager holds it already: it is consulted by its RPS and keeps its protocol.
    Situacao("D");
    form.RichProgresso->clear();
    // The status was changed behind the form, so the list is loaded again before the second send.
    Abre(form, nfsetest::kNota);
    // Zero dialogs: for a document it already holds, the manager returns an error line and not a
    // handle, so the key is never asked for.
    Envia(form, 0);
    EXPECT_EQ(Situacao(), u"A") << Log(form).toStdString();
    // An equal protocol shows that the document was consulted and not authorised a second time.
    EXPECT_EQ(Protocolo(nfsetest::kNota), protocolo);

    // Its e-mail goes to both billing addresses through the handle the manager gave it.
    Abre(form, nfsetest::kNota);
    dialogs.Expect(QStringLiteral("Deseja reenviar o email da NFS-e?"), ui::mrYes);
    form.gerenciaReenvioemailsNFSe(*form.selecionarNFSe());
    for (const char* endereco : {"contas@tomador.example", "fiscal@tomador.example"})
        EXPECT_TRUE(Log(form).contains(
            QStringLiteral("E-mail enviado para %1! Nota: 321").arg(QLatin1String(endereco))))
            << Log(form).toStdString();
}

TEST_F(ConsoleNFSeSimuladoTest, RejeitadaResolvidaEDescartadaVoltaADigitacao) {
    // An RPS whose service block is never closed, sent to the stand-in outside the console.
    const QByteArray lote =
        "formato=tx2\r\nnomecidade=Ponta Grossa\r\nINCLUIRRPS\r\nNumeroRps=321\r\nSerieRps=A1\r\n"
        "idIntegracao=995101\r\nSALVARRPS\r\nINCLUIRSERVICO\r\nQuantidade=1\r\n";
    // Called on the object itself and not through the peer, so this send does not appear in
    // Pedidos. It is the same object that answers the console, which will therefore find the RPS
    // by its idIntegracao, 995101. The batch is percent-encoded to stay one form field despite its
    // line breaks and equals signs.
    const edocs::RespostaSimulada envio = simulado.Atende(
        "POST", "/ManagerAPIWeb/nfse/envia", "arquivo=" + QUrl::toPercentEncoding(QString::fromLatin1(lote)),
        "h", "ManagerAPIWeb=senha=x");
    // A malformed RPS still gets a handle. Its rejection shows only when it is consulted.
    EXPECT_TRUE(envio.corpo.startsWith("NFSE")) << envio.corpo.constData();
    // One that names no integration id cannot be reported on: its line is the manager's exception.
    const QByteArray semId = QByteArray(lote).replace("idIntegracao=995101\r\n", "");
    EXPECT_TRUE(simulado
                    .Atende("POST", "/ManagerAPIWeb/nfse/envia",
                            "arquivo=" + QUrl::toPercentEncoding(QString::fromLatin1(semId)), "h",
                            "ManagerAPIWeb=senha=x")
                    .corpo.startsWith("EXCEPTION|EDuzoManException|RPS sem idIntegracao"));
    // The batch went out without the console, so the invoice is put in processing by hand, as a
    // send would have left it.
    Situacao("P");
    TF_eDoc form;
    Abre(form, nfsetest::kNota);
    // The consult finds the rejection and logs its reason, then the document is discarded and the
    // invoice returns to D.
    form.btnResolveClick();
    EXPECT_EQ(Situacao(), u"D") << Log(form).toStdString();
    EXPECT_TRUE(Log(form).contains(u"Rejeicao: RPS mal formado")) << Log(form).toStdString();
    ASSERT_EQ(Pedidos("/descarta").size(), 1);
    // Discarded, the manager no longer knows it.
    EXPECT_EQ(
        simulado
            .Atende("GET",
                    "/ManagerAPIWeb/nfse/consulta?Campos=handle&Visao=TspdNFSe&Filtro=idintegracao%3D995101",
                    {}, "h", "ManagerAPIWeb=senha=x")
            .corpo,
        "Nenhum registro encontrado");
}

TEST_F(ConsoleNFSeTest, APreviaDaNotaQueOManagerNaoMostraEORelatorioDeServicos) {
    TF_eDoc form;
    Abre(form, nfsetest::kNota);
    QStringList mostrados;
    // Takes the place of showing the report. It records the name, the word "impresso" if printing
    // was asked for, and the number of records, so "RelatorioNFSe 1" means one invoice, shown and
    // not printed.
    form.mostraRelatorioEdoc = [&mostrados](report::Report& relatorio, bool imprimir) {
        mostrados << relatorio.Name + (imprimir ? QStringLiteral(" impresso") : QString()) +
                         QStringLiteral(" %1").arg(relatorio.DataSet->RecordCount());
    };
    form.previewNFSe();
    EXPECT_EQ(mostrados, QStringList{QStringLiteral("RelatorioNFSe 1")}) << Log(form).toStdString();
    // The report comes from the console itself, with no request to the manager for its own print.
    EXPECT_TRUE(Pedidos("/imprime").isEmpty());
}

TEST_F(ConsoleNFSeSimuladoTest, OSimuladoCancelaSoANotaAutorizada) {
    TF_eDoc form;
    Abre(form, nfsetest::kNota);
    Envia(form, 1);
    ASSERT_EQ(Situacao(), u"A") << Log(form).toStdString();
    // Only the integration id varies. Series and RPS number are those of the authorised invoice,
    // so the refusal of 995199 shows that the id has to match as well.
    const auto cancela = [this](const char* id) {
        return simulado
            .Atende("POST", "/ManagerAPIWeb/nfse/cancela",
                    QByteArray("NomeCidade=Ponta+Grossa&SerieRPS=A1&NumRPS=321&IDIntegracao=") + id, "h",
                    "ManagerAPIWeb=senha=x")
            .corpo;
    };
    const auto situacao = [this] {
        return QString::fromUtf8(
                   simulado
                       .Atende("GET",
                               "/ManagerAPIWeb/nfse/consulta?Campos=nprotocolo,idintegracao,motivo,situacao&"
                               "Visao=TspdNFSe&Filtro=idintegracao%3D995101",
                               {}, "h", "ManagerAPIWeb=senha=x")
                       .corpo)
            .section(QLatin1Char('|'), 3, 3);
    };
    // Unknown, authorised, then already cancelled.
    EXPECT_TRUE(cancela("995199").startsWith("EXCEPTION|"));
    // The refused cancel must leave the authorised invoice as it was.
    EXPECT_EQ(situacao(), u"AUTORIZADA");
    const QByteArray cancelada = cancela("995101");
    EXPECT_TRUE(cancelada.startsWith("OK|5514")) << cancelada.constData();
    EXPECT_EQ(situacao(), u"CANCELADA");
    // A cancelled invoice is no longer an authorised one, so the same request that worked before
    // is now refused.
    EXPECT_TRUE(cancela("995101").startsWith("EXCEPTION|"));
}
