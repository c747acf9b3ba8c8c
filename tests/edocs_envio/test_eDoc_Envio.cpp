// The console's NF-e road on the demo installation against the document manager's stand-in: a
// send authorised and its XML stored, the selection checks, a rejection, the EPEC re-send, the
// resolve of a note without key or unknown to the manager, a batch line for a key not sent, an
// XML the manager could not hand back, a connection dropped in the middle of a batch, and a picture.
#include "edocs/eDoc/U_eDoc.h"

#include "SimuladoDemo.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "support/DemoFixture.h"
#include "support/LoopbackHttp.h"
#include "support/TestOutput.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>

using namespace edocs;
using testsupport::PeerReply;
using testsupport::PeerRequest;

namespace {

// The demo's outbound sale of company 1, being typed.
constexpr int kVenda = 9000001;

using edocstest::Texto;

PeerReply Desliga() {
    PeerReply r;
    r.hangUp = true;
    return r;
}

class EnvioTest : public edocstest::SimuladoDemoTest {
protected:
    // The console opened on one NF-e and shown.
    void Abre(TF_eDoc& form, int nota = kVenda) {
        ASSERT_TRUE(form.preparaNFe(nota));
        form.show();
    }
    QString Valor(const QString& coluna, int nota = kVenda) {
        return Scalar(QStringLiteral("SELECT %1 FROM xelpa_nfe.nota_fiscal WHERE id_nota_fiscal = %2")
                          .arg(coluna)
                          .arg(nota));
    }
    QString Chave(int nota = kVenda) { return Valor(QStringLiteral("chave_acesso"), nota); }
    // The demo's own NF-e being typed that build (the outbound sales and the entries with items).
    QList<int> NotasDaDemonstracao() {
        QList<int> ids;
        auto q = xelpa::AbreConsulta(QStringLiteral(
            "SELECT N.ID_NOTA_FISCAL FROM XELPA_NFE.NOTA_FISCAL N WHERE N.SITUACAO = 'D' AND N.EMITENTE = 0 "
            "AND N.CODIGO_EMPRESA <= 3 AND N.VISUALIZAR = 1 AND EXISTS (SELECT 1 FROM XELPA_NFE.ITEM_NOTA I "
            "WHERE I.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL) AND COALESCE(N.ESPECIE, '') <> 'NFSE' "
            "ORDER BY N.ID_NOTA_FISCAL"));
        for (; !q->Eof(); q->Next())
            ids << q->Fields(0).AsInteger();
        return ids;
    }
    // Puts the ids into the selection as a page's grid would.
    static db::Query& Seleciona(TF_eDoc& form, const QList<int>& ids) {
        xelpa::LimpaClausulaIn(1);
        for (int id : ids)
            xelpa::InsereClausulaIn(1, id);
        form.Q_NFeSelecionada->Close();
        form.Q_NFeSelecionada->Open();
        return *form.Q_NFeSelecionada;
    }
};

} // namespace

TEST_F(EnvioTest, UmaNotaEnviadaEAutorizadaComSeuXml) {
    TF_eDoc form;
    Abre(form);
    form.resize(1366, 768);
    form.btnEnviaClick();

    EXPECT_EQ(Valor(QStringLiteral("situacao")), u"A") << Log(form).toStdString();
    EXPECT_TRUE(Valor(QStringLiteral("numero_protocolo")).startsWith(u"1359"));
    EXPECT_FALSE(Valor(QStringLiteral("data_autorizacao")).isEmpty());
    EXPECT_FALSE(Valor(QStringLiteral("usuario_transmissao")).isEmpty());
    EXPECT_TRUE(Valor(QStringLiteral("arquivo_nfe")).contains(QStringLiteral("<nfeProc")));
    EXPECT_TRUE(Valor(QStringLiteral("arquivo_nfe")).contains(Chave()));
    EXPECT_EQ(Valor(QStringLiteral("forma_emissao")), u"1");
    // One batch posted, consulted once; nothing discarded.
    EXPECT_EQ(Pedidos("/envia").size(), 1);
    EXPECT_EQ(Pedidos("Filtro=lote").size(), 1);
    EXPECT_TRUE(Pedidos("/descarta").isEmpty());
    const QString log = Log(form);
    for (const char* linha : {"Montando lote de envio NFe...", "NFe 1 adicionado ao lote.",
                              "Enviando Lote...aguardando retorno da SEFAZ", "Processando retorno...",
                              "NFe: 1 : Autorizado o uso da NF-e"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(linha))) << linha << "\n" << log.toStdString();
    // The page shows the row as the send left it, and the buttons are back.
    EXPECT_EQ(form.DBTextSituacao->text(),
              Scalar(QStringLiteral("SELECT xelpa_nfe.descricao_situacao('A')")));
    EXPECT_TRUE(form.btnEnvia->isEnabled());
    ASSERT_TRUE(
        testsupport::SavePicture(form, QStringLiteral("edocs_envio"), QStringLiteral("edoc_envio.png")));

    // Sending it again is refused by the selection check: it is no longer being typed.
    dialogs.Expect(
        QStringLiteral("Atenção! Somente é permitido enviar NFe em Digitação!\rUtilize o botão resolver "
                       "caso tenha NFe em Processamento."),
        ui::mrOk);
    form.btnEnviaClick();
    EXPECT_EQ(Pedidos("/envia").size(), 1);
}

TEST_F(EnvioTest, ChecagensDaSelecaoDeEnvioEResolucao) {
    TF_eDoc form;
    Abre(form);
    // 51 copies of the sale being typed.
    Sql(QStringLiteral("INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, numero_documento, "
                       "serie, situacao, "
                       "forma_emissao, chave_acesso, visualizar, data_criacao) SELECT 9100000 + g, 1, 5000 + "
                       "g, '9', 'D', 1, "
                       "NULL, 1, now() FROM generate_series(1, 51) g"));
    QList<int> cinquenta;
    for (int g = 1; g <= 50; ++g)
        cinquenta << 9100000 + g;
    Seleciona(form, cinquenta);
    EXPECT_TRUE(form.validarSelecaoNFe(QStringLiteral("E")));

    Seleciona(form, cinquenta + QList<int>{9100051});
    dialogs.Expect(QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 NFe´s"), ui::mrOk);
    EXPECT_FALSE(form.validarSelecaoNFe(QStringLiteral("E")));
    // Resolving has no limit, but takes only notes in processing.
    dialogs.Expect(
        QStringLiteral("Atenção! Somente é permitido resolver NFe em Processamento!\rUtilize o botão "
                       "enviar caso tenha NFe em Digitação."),
        ui::mrOk);
    EXPECT_FALSE(form.validarSelecaoNFe(QStringLiteral("R")));
    Sql(QStringLiteral("UPDATE xelpa_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal > 9100000"));
    EXPECT_TRUE(form.validarSelecaoNFe(QStringLiteral("R")));

    // An empty selection in a contingency mode without a reason: both messages.
    Seleciona(form, {});
    form.comboModo->setCurrentIndex(form.comboModo->findText(QStringLiteral("EPEC")));
    dialogs.Expect(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "), ui::mrOk);
    dialogs.Expect(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "), ui::mrOk);
    EXPECT_FALSE(form.validarSelecaoNFe(QStringLiteral("E")));

    // A console without control of its process sends and resolves nothing.
    form.FSemControle = true;
    dialogs.Expect(
        QStringLiteral("Atenção! \"Não poder ser efetuado o Envio do Documento Fiscal\"! Processo sem "
                       "Controle."),
        ui::mrOk);
    form.btnEnviaClick();
    dialogs.Expect(
        QStringLiteral("Atenção! \"Não poder ser efetuado o Evento de Resolver\"! Processo sem Controle."),
        ui::mrOk);
    form.btnResolveClick();
    EXPECT_TRUE(Pedidos("/envia").isEmpty());
    EXPECT_TRUE(Pedidos("/consulta").isEmpty());
}

TEST_F(EnvioTest, OutrasChecagensDaSelecao) {
    TF_eDoc form;
    Abre(form);
    Sql(QStringLiteral(
        "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, numero_documento, situacao, "
        "forma_emissao, tipo_documento, visualizar, data_criacao) VALUES "
        "(9200001, 1, 11, 'A', 1, 1, 1, now()), (9200002, 1, 12, 'G', 1, 1, 1, now()), "
        "(9200003, 1, 13, 'A', 3, 0, 1, now()), (9200004, 1, 14, 'P', 4, 1, 1, now()), "
        "(9200005, 1, 15, 'P', 1, 1, 1, now()), (9200006, 1, 16, 'A', 1, 1, 1, now())"));
    const auto refusa = [&](const QString& mensagem, const std::function<void()>& check) {
        dialogs.Expect(mensagem, ui::mrOk);
        EXPECT_THROW(check(), core::EAbort) << mensagem.toStdString();
    };
    // The export and the e-mail name only the notes neither authorised nor cancelled.
    refusa(QStringLiteral(
               "A(s) nota(s) 12 selecionada(s) não podem ser exportadas! Somente é permitido exportar XML "
               "de notas fiscais Autorizadas ou Canceladas! "),
           [&] {
               form.verificaSelecaoExportaXml(Seleciona(form, {9200001, 9200002}));
           });
    refusa(QStringLiteral(
               "Para a(s) nota(s) 12 selecionada(s) não é permitido envio de email! Somente é permitido "
               "enviar e-mail de notas fiscais Autorizadas ou Canceladas! "),
           [&] {
               form.verificaSelecaoReenviarEmail(Seleciona(form, {9200001, 9200002}));
           });
    refusa(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "),
           [&] { form.verificaSelecaoExportaXml(Seleciona(form, {})); });

    // Documents: an EPEC note in processing passes, one in processing in mode 1 does not.
    EXPECT_NO_THROW(form.verificaSelecaoAutorizada(Seleciona(form, {9200001, 9200004})));
    refusa(QStringLiteral(
               "Não é permitido a impressão dos Documentos da(s) nota(s) 15 pois somente é permitido a "
               "impressão de Documentos de notas fiscais Autorizadas ou Emitidas em Contingência! "),
           [&] {
               form.verificaSelecaoAutorizada(Seleciona(form, {9200004, 9200005}));
           });

    // Cancellation: a note sent in SCAN can be cancelled (the selector offers no SCAN to ask for),
    // and the outbound flag follows the notes counted.
    EXPECT_NO_THROW(form.verificaSelecaoCancelamento(Seleciona(form, {9200003})));
    EXPECT_EQ(form.vSaidaCancelamento, u"0");
    refusa(QStringLiteral(
               "Não é permitido o cancelamento da(s) nota(s) 12 pois somente é permitido o cancelamento "
               "de notas fiscais Autorizadas! "),
           [&] {
               form.verificaSelecaoCancelamento(Seleciona(form, {9200001, 9200002}));
           });

    // A note with a return occurrence report is shown, left out of the count and of the
    // cancellation: alone it leaves nothing to cancel; with another, only the other goes on.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, codigo_empresa, id_nota_fiscal, "
        "sequencial_pedido) VALUES (9200101, 1, 9200006, 9200201)"));
    Sql(QStringLiteral(
        "INSERT INTO xelpa_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, codigo_empresa, "
        "sequencial_pedido) VALUES (9200301, 1, 9200201)"));
    Sql(QStringLiteral("INSERT INTO xelpa_ven.boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev, "
                       "sequencial_item_pedido) VALUES (9200301, 1)"));
    const QString ocorrencia =
        QStringLiteral("Nota fiscal [00000016] \rcontem Ocorrencia de Devolução não podendo ser cancelada!");
    dialogs.Expect(ocorrencia, ui::mrOk);
    refusa(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "),
           [&] { form.verificaSelecaoCancelamento(Seleciona(form, {9200006})); });
    dialogs.Expect(ocorrencia, ui::mrOk);
    EXPECT_NO_THROW(form.verificaSelecaoCancelamento(Seleciona(form, {9200001, 9200006})));
    EXPECT_EQ(form.notasComOcorrenciaDevolucao, QList<core::Chave>{core::Chave(9200006)});
    EXPECT_EQ(form.vSaidaCancelamento, u"1");
}

TEST_F(EnvioTest, RejeitadaVoltaADigitacaoDescartadaEModoNormal) {
    Sql(QStringLiteral(
            "UPDATE xelpa_nfe.nota_fiscal SET forma_emissao = 5, justificativa_contingencia = 'Sem "
            "internet na filial' WHERE id_nota_fiscal = %1")
            .arg(kVenda));
    const QByteArray chave = Chave().toLatin1();
    Roteiro([chave](const PeerRequest& r) -> std::optional<PeerReply> {
        if (r.target.contains("Filtro=lote"))
            return Texto("|" + chave +
                         "|539|Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso|"
                         "REJEITADA|0||||1|1|");
        return std::nullopt;
    });
    TF_eDoc form;
    Abre(form);
    form.btnEnviaClick();
    // "Duplicidade" keeps it in processing, whatever the word said.
    EXPECT_EQ(Valor(QStringLiteral("situacao")), u"P");
    EXPECT_TRUE(Pedidos("/descarta").isEmpty());

    Sql(QStringLiteral("UPDATE xelpa_nfe.nota_fiscal SET situacao = 'D' WHERE id_nota_fiscal = %1")
            .arg(kVenda));
    Roteiro([chave](const PeerRequest& r) -> std::optional<PeerReply> {
        if (r.target.contains("Filtro=lote"))
            return Texto("|" + chave + "|225|Rejeicao: Falha no Schema XML|REJEITADA|0||||1|1|");
        return std::nullopt;
    });
    form.btnEnviaClick();
    EXPECT_EQ(Valor(QStringLiteral("situacao")), u"D");
    EXPECT_EQ(Valor(QStringLiteral("forma_emissao")), u"1");
    EXPECT_TRUE(Valor(QStringLiteral("justificativa_contingencia")).isEmpty());
    ASSERT_EQ(Pedidos("/descarta").size(), 1);
    EXPECT_TRUE(Pedidos("/descarta").first().body.contains(chave));
    EXPECT_TRUE(Log(form).contains(u"Código 225  Rejeicao: Falha no Schema XML"));
}

TEST_F(EnvioTest, EpecEmProcessamentoReenviadoUmaVezComIgnorarModo) {
    Sql(QStringLiteral(
            "UPDATE xelpa_nfe.nota_fiscal SET forma_emissao = 4, justificativa_contingencia = 'Sem "
            "internet na filial' WHERE id_nota_fiscal = %1")
            .arg(kVenda));
    const QByteArray chave = Chave().toLatin1();
    // Every consult of a batch answers the EPEC event received and the NF-e not yet authorised.
    Roteiro([chave](const PeerRequest& r) -> std::optional<PeerReply> {
        if (r.target.contains("Filtro=lote"))
            return Texto("|" + chave + "|124|Rejeicao: EPEC recebido aguardando NF-e|REJEITADA|0||||1|1|");
        return std::nullopt;
    });
    TF_eDoc form;
    Abre(form);
    form.btnEnviaClick();
    EXPECT_EQ(Valor(QStringLiteral("situacao")), u"P") << Log(form).toStdString();
    const QList<PeerRequest> envios = Pedidos("/envia");
    ASSERT_EQ(envios.size(), 2);
    EXPECT_FALSE(envios[0].body.contains("ignorarmodo"));
    EXPECT_TRUE(envios[1].body.contains("ignorarmodo%3Dtrue%0D%0A"));
    EXPECT_EQ(Pedidos("/descarta").size(), 1);
    EXPECT_TRUE(Log(form).contains(u"Envio NFe..."));
}

TEST_F(EnvioTest, ResolveSemChaveENotaQueOManagerNaoConhece) {
    Sql(QStringLiteral(
        "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, numero_documento, serie, "
        "situacao, forma_emissao, chave_acesso, visualizar, data_criacao) VALUES "
        "(9300001, 1, 31, '9', 'P', 1, NULL, 1, now()), "
        "(9300002, 1, 32, '9', 'P', 4, '41261212345678000199550090000000324000000328', 1, now())"));
    TF_eDoc form;
    Abre(form, 9300001);
    form.btnResolveClick();
    EXPECT_EQ(Valor(QStringLiteral("situacao"), 9300001), u"D");
    EXPECT_TRUE(peer.Requests().size() > 0); // the opening asked for the mode and the certificate
    EXPECT_TRUE(Pedidos("/consulta").isEmpty());
    EXPECT_TRUE(Pedidos("/resolve").isEmpty());
    EXPECT_TRUE(Log(form).contains(u"NFe Resolvida!!"));

    // The manager does not hold it: back to typing, not discarded, its mode kept.
    TF_eDoc outro;
    Abre(outro, 9300002);
    outro.btnResolveClick();
    EXPECT_EQ(Valor(QStringLiteral("situacao"), 9300002), u"D");
    EXPECT_EQ(Valor(QStringLiteral("forma_emissao"), 9300002), u"4");
    EXPECT_EQ(Pedidos("/resolve").size(), 1);
    EXPECT_TRUE(Pedidos("/descarta").isEmpty());
    EXPECT_TRUE(Log(outro).contains(u"DuzoManNFeHandleNotFoundException"));
}

TEST_F(EnvioTest, LinhaDeChaveForaDoLoteIgnorada) {
    Sql(QStringLiteral(
        "INSERT INTO xelpa_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, numero_documento, serie, "
        "situacao, forma_emissao, chave_acesso, visualizar, data_criacao) VALUES "
        "(9400001, 1, 41, '9', 'D', 1, '41261212345678000199550090000000411000000410', 1, now())"));
    Roteiro([this](const PeerRequest& r) -> std::optional<PeerReply> {
        if (!r.target.contains("Filtro=lote"))
            return std::nullopt;
        PeerReply p = edocstest::Responde(simulado, r);
        p.body =
            "1359000|41261212345678000199550090000000411000000410|100|Autorizado o uso da NF-e|AUTORIZADA|"
            "0|||02/01/2024 10:00:00|41|9|\r\n" +
            p.body;
        return p;
    });
    TF_eDoc form;
    Abre(form);
    form.btnEnviaClick();
    EXPECT_EQ(Valor(QStringLiteral("situacao")), u"A");
    EXPECT_EQ(Valor(QStringLiteral("situacao"), 9400001), u"D");
    EXPECT_TRUE(Valor(QStringLiteral("numero_protocolo"), 9400001).isEmpty());
}

TEST_F(EnvioTest, XmlQueOManagerNaoEntregouEBuscadoNoResolve) {
    // The batch consult without the recipient's XML, and the XML request answered with an error.
    Roteiro([this](const PeerRequest& r) -> std::optional<PeerReply> {
        if (r.target.contains("/xml?"))
            return Texto("EXCEPTION|EDuzoManException|XML ainda não disponível");
        if (!r.target.contains("Filtro=lote"))
            return std::nullopt;
        PeerReply p = edocstest::Responde(simulado, r);
        p.body = p.body.left(p.body.indexOf("|<xmldest>"));
        return p;
    });
    TF_eDoc form;
    Abre(form);
    form.btnEnviaClick();
    EXPECT_EQ(Valor(QStringLiteral("situacao")), u"A");
    // Nothing stored in its place: the system stored two blanks here.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_nfe.nota_fiscal WHERE arquivo_nfe IS NULL AND "
                                   "id_nota_fiscal = %1")
                        .arg(kVenda)),
              1);
    EXPECT_TRUE(Log(form).contains(u"XML ainda não disponível"));
    EXPECT_TRUE(Log(form).contains(u"Utilize o botão Resolve"));

    // The resolve takes the authorised note without its XML and fetches it.
    Roteiro({});
    form.btnResolveClick();
    EXPECT_EQ(Valor(QStringLiteral("situacao")), u"A");
    EXPECT_TRUE(Valor(QStringLiteral("arquivo_nfe")).contains(QStringLiteral("<nfeProc")))
        << Log(form).toStdString();
    EXPECT_TRUE(Pedidos("/resolve").isEmpty());
}

TEST_F(EnvioTest, ConexaoDerrubadaNoMeioDoLoteDeixaTudoResolvivel) {
    const QList<int> notas = NotasDaDemonstracao();
    ASSERT_GE(notas.size(), 4);
    TF_eDoc form;
    Abre(form);

    // The batch is taken, then the connection drops while it is consulted.
    Roteiro([](const PeerRequest& r) -> std::optional<PeerReply> {
        if (r.target.contains("Filtro=lote"))
            return Desliga();
        return std::nullopt;
    });
    form.enviarNFeFacade(Seleciona(form, notas));
    for (int id : notas) {
        EXPECT_EQ(Valor(QStringLiteral("situacao"), id), u"P") << id;
        EXPECT_TRUE(Valor(QStringLiteral("arquivo_nfe"), id).isEmpty()) << id;
        EXPECT_TRUE(Valor(QStringLiteral("numero_protocolo"), id).isEmpty()) << id;
    }
    EXPECT_TRUE(Log(form).contains(u"127.0.0.1")) << Log(form).toStdString();
    // Resolving takes them all up: the manager authorised them.
    Roteiro({});
    form.resolverNFeFacade(Seleciona(form, notas));
    for (int id : notas) {
        EXPECT_EQ(Valor(QStringLiteral("situacao"), id), u"A") << id << Log(form).toStdString();
        EXPECT_TRUE(Valor(QStringLiteral("arquivo_nfe"), id).contains(QStringLiteral("<nfeProc"))) << id;
    }

    // The connection drops while the batch is posted: every row in processing; the manager holds
    // none of them, so a resolve brings them back to typing.
    TF_eDoc segundo;
    Abre(segundo);
    Sql(QStringLiteral(
            "UPDATE xelpa_nfe.nota_fiscal SET situacao = 'D', arquivo_nfe = NULL WHERE id_nota_fiscal "
            "IN (%1)")
            .arg([&] {
                QStringList s;
                for (int id : notas)
                    s << QString::number(id);
                return s.join(QLatin1Char(','));
            }()));
    ManagerSimulado vazio;
    Roteiro([&vazio](const PeerRequest& r) -> std::optional<PeerReply> {
        if (r.target.contains("/envia"))
            return Desliga();
        return edocstest::Responde(vazio, r);
    });
    segundo.enviarNFeFacade(Seleciona(segundo, notas));
    for (int id : notas)
        EXPECT_EQ(Valor(QStringLiteral("situacao"), id), u"P") << id;
    segundo.resolverNFeFacade(Seleciona(segundo, notas));
    for (int id : notas)
        EXPECT_EQ(Valor(QStringLiteral("situacao"), id), u"D") << id;
}

TEST_F(EnvioTest, ConexaoDerrubadaAoBuscarOXmlNaoDeixaOutrasNotasParaTras) {
    const QList<int> notas = NotasDaDemonstracao();
    ASSERT_GE(notas.size(), 4);
    // The batch consult without the recipients' XML, and every XML request cut off.
    Roteiro([this](const PeerRequest& r) -> std::optional<PeerReply> {
        if (r.target.contains("/xml?"))
            return Desliga();
        if (!r.target.contains("Filtro=lote"))
            return std::nullopt;
        PeerReply p = edocstest::Responde(simulado, r);
        QList<QByteArray> linhas = p.body.split('\n');
        for (QByteArray& l : linhas)
            if (l.contains("|<xmldest>"))
                l = l.left(l.indexOf("|<xmldest>")) + (l.endsWith('\r') ? "\r" : "");
        p.body = linhas.join('\n');
        return p;
    });
    TF_eDoc form;
    Abre(form);
    form.enviarNFeFacade(Seleciona(form, notas));
    for (int id : notas) {
        EXPECT_EQ(Valor(QStringLiteral("situacao"), id), u"A") << id << Log(form).toStdString();
        EXPECT_TRUE(Valor(QStringLiteral("arquivo_nfe"), id).isEmpty()) << id;
    }
    EXPECT_EQ(Pedidos("/xml?").size(), notas.size());
    Roteiro({});
    form.resolverNFeFacade(Seleciona(form, notas));
    for (int id : notas)
        EXPECT_TRUE(Valor(QStringLiteral("arquivo_nfe"), id).contains(QStringLiteral("<nfeProc"))) << id;
}
