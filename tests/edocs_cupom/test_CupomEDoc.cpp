// The coupon operations on their own connection against a scripted loopback manager: the
// settings, the operation log, the consult and the transfer of its state onto the coupon, resolve,
// discard, the rejection handling and the stored reply.
#include "CupomFixture.h"

#include "platform/core/Exception.h"

using namespace edocs::cupom;
using cupomteste::CupomTest;
using cupomteste::FitaGravada;
using cupomteste::kChave;
using edocs::TRetornoManager;

namespace {

// The fields are protocol, key, code, motive and state, then the rest of the consult line. The
// code defaults to 100, the plain authorisation. The date is written day first, which matters for
// the stored authorisation date.
QByteArray linha(const char* estado, const char* motivo, const char* cstat = "100") {
    return QStringLiteral("135240000000777|%1|%2|%3|%4|0|||03/01/2024 09:30:00|123|1||")
        .arg(kChave, QLatin1String(cstat), QString::fromUtf8(motivo), QLatin1String(estado))
        .toUtf8();
}

} // namespace

TEST_F(CupomTest, MissingSettingsAreRefusedInOrderTheDelimiterLast) {
    // Most cases blank more than one setting, and the message must name the first in the order
    // host, port, group, user, password, delimiter. The first case lacks host, port and delimiter
    // and must complain of the host. Blanks and NULL both count as missing.
    struct Caso {
        const char* sql;
        const char* mensagem;
    } casos[] = {
        {"edoc_host = ' ', edoc_porta = NULL, edoc_delimitador = ' '", "Atenção! Host não configurado!"},
        {"edoc_porta = '  ', edoc_grupo = NULL", "Atenção! Porta não configurada!"},
        {"edoc_grupo = ' ', edoc_delimitador = NULL", "Atenção! Grupo não configurado!"},
        {"edoc_usuario = NULL, edoc_senha = ' '", "Atenção! Usuario não configurado!"},
        {"edoc_senha = '   ', edoc_delimitador = ' '", "Atenção! Senha não configurada!"},
        {"edoc_delimitador = ' '", "Atenção! Delimitador não configurado!"},
    };
    for (const Caso& c : casos) {
        // Every setting is made valid again before a case is applied, or the blanks of the case
        // before would decide the message.
        Sql(QStringLiteral(
            "UPDATE xelpa_pdv.parametros SET edoc_host = '127.0.0.1', edoc_porta = '1', "
            "edoc_grupo = 'G1', edoc_usuario = 'u1', edoc_senha = 's', edoc_delimitador = '|'"));
        Sql(QStringLiteral("UPDATE xelpa_pdv.parametros SET %1").arg(QLatin1String(c.sql)));
        CupomEDoc edoc;
        // The exception is caught by hand because its text is compared. Reaching ADD_FAILURE means
        // that the incomplete settings were accepted.
        try {
            edoc.setarParametrosEDocNFCe(9901, TTipoConexao::tcDBE, core::Chave(1), TOrigemEnvio_Log::oePDV);
            ADD_FAILURE() << "aceito: " << c.sql;
        } catch (const core::Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.mensagem)) << c.sql;
        }
    }
}

TEST_F(CupomTest, SettingsGiveTheAddressCookieAndDelimiter) {
    CupomEDoc edoc;
    Configura(edoc, TOrigemEnvio_Log::oeThreadEnvio);
    EXPECT_EQ(edoc.manager().ServerURL(), peer.Url());
    EXPECT_EQ(edoc.delimitador(), u"|");
    EXPECT_EQ(edoc.fOrigemEnvioNota, TOrigemEnvio_Log::oeThreadEnvio);
    EXPECT_EQ(edoc.parametros.versaoXmlNFCe, u"4.00");
    EXPECT_EQ(edoc.parametros.formaImpressao, u"E");
    EXPECT_EQ(edoc.parametros.tipoEmissaoContingencia.toInt(), 9);
    // A company without settings changes nothing.
    edoc.setarParametrosEDocNFCe(9999, TTipoConexao::tcDBE, core::Chave(), TOrigemEnvio_Log::oePDV);
    EXPECT_EQ(edoc.manager().ServerURL(), peer.Url());
    EXPECT_EQ(edoc.fOrigemEnvioNota, TOrigemEnvio_Log::oeThreadEnvio);

    peer.Reply(200, linha("AUTORIZADA", "Autorizado"));
    edoc.ConsultarNFCe(core::Chave(501), kChave, nullptr, TTipoEnvioNFCe::teNFCE);
    const auto r = peer.Requests().at(0);
    // The cookie is built from the settings, with the CNPJ reduced to its digits.
    EXPECT_EQ(r.Header("Cookie"), "ManagerAPIWeb=cnpj=12345678000199&grupo=G1&usuario=u1&senha=s3nh4;");
    EXPECT_TRUE(r.target.startsWith("/ManagerAPIWeb/nfce/consulta?limite=1&Campos="))
        << r.target.toStdString();
    EXPECT_TRUE(r.target.contains("Visao=TspdNFCe")) << r.target.toStdString();
    // The equals sign inside the filter is encoded as "%3D", so that chave=<key> remains the value
    // of Filtro and does not become a parameter of its own.
    EXPECT_TRUE(r.target.endsWith("Filtro=chave%3D" + kChave.toLatin1())) << r.target.toStdString();
}

TEST_F(CupomTest, TheOperationLogByOrigin) {
    CupomEDoc edoc;
    Configura(edoc, TOrigemEnvio_Log::oePDV);
    FitaGravada fita;
    fita.linhas << QStringLiteral("Venda 1");
    // The front end: the memo as it stood before the line, then the line.
    edoc.RegistrarLogNFCe(QStringLiteral("Enviando..."), &fita, core::Chave(501));
    // The stored log is one step behind the memo: "Enviando..." is already on the memo but not yet
    // in the column. The "{rtf}" mark shows that the text was taken from the memo.
    EXPECT_EQ(Coluna("log_operacao_venda"), u"{rtf}Venda 1");
    EXPECT_EQ(fita.linhas.last(), u"   Enviando...");
    // A coupon id of 0 never touches the database.
    edoc.RegistrarLogNFCe(QStringLiteral("Outra"), &fita, core::Chave());
    EXPECT_EQ(Coluna("log_operacao_venda"), u"{rtf}Venda 1");
    // Without a memo the occurrence itself is stored.
    edoc.RegistrarLogNFCe(QStringLiteral("Sem memo"), nullptr, core::Chave(501));
    // This goes to another column, log_operacao_envio, and without the "{rtf}" mark, since no memo
    // was read.
    EXPECT_EQ(Coluna("log_operacao_envio"), u"Sem memo");

    // The console: nothing reaches the database but "Gravar", which appends the whole memo to the
    // stored log and never shows in the memo.
    edoc.setarParametrosEDocNFCe(9901, TTipoConexao::tcDBE, core::Chave(1),
                                 TOrigemEnvio_Log::oeGerenciadoreDOC);
    FitaGravada console;
    edoc.RegistrarLogNFCe(QStringLiteral("Passo"), &console, core::Chave(501));
    EXPECT_EQ(Coluna("log_operacao_venda"), u"{rtf}Venda 1");
    edoc.RegistrarLogNFCe(QStringLiteral("Gravar"), &console, core::Chave(501));
    // The stored log and the memo are joined by "+", so the earlier "Venda 1" survives and the
    // line from the step before reaches the column only now.
    EXPECT_EQ(Coluna("log_operacao_venda"), u"{rtf}Venda 1+{rtf}   Passo");
    EXPECT_EQ(console.linhas, QStringList{QStringLiteral("   Passo")});
}

TEST_F(CupomTest, AFailingLogStopsTheOperation) {
    CupomEDoc edoc;
    Configura(edoc);
    // The constraint makes the log's own update fail in the database: "longo demais" has 12
    // characters and fewer than 5 are allowed.
    Sql(QStringLiteral(
        "ALTER TABLE xelpa_pdv.cupom ADD CONSTRAINT log_curto CHECK (length(log_operacao_envio) < 5)"));
    try {
        edoc.RegistrarLogNFCe(QStringLiteral("longo demais"), nullptr, core::Chave(501));
        ADD_FAILURE() << "sem falha";
    } catch (const core::Exception& e) {
        // Only the start is compared, because the database's own error text follows it.
        EXPECT_TRUE(
            e.Message().startsWith(u"Ocorreu o seguinte erro ao tentar gerar o log no banco de dados: "))
            << e.Message().toStdString();
    }
}

TEST_F(CupomTest, TheManagersStateReachesTheCoupon) {
    // Each case gives the manager's answer, the coupon's expected state and whether a discard must
    // follow. An empty answer leads to 'D' without a discard, as there is nothing to throw away. A
    // rejection normally leads to 'D' with a discard, but the duplicate, code 204, goes to 'P' and
    // keeps the document at the manager.
    struct Caso {
        QByteArray resposta;
        const char* situacao;
        bool descarta;
    } casos[] = {
        {QByteArray(), "D", false},
        {linha("REJEITADA", "Rejeicao: CNPJ do emitente invalido", "207"), "D", true},
        {linha("INUTILIZADA", "Inutilizada", "102"), "D", true},
        {linha("REJEITADA", "Rejeicao: Duplicidade de NFC-e", "204"), "P", false},
        {linha("RECEBIDA", "Recebida", "103"), "D", false},
        {linha("XPTO", "Outra", "1"), "X", false},
    };
    for (const Caso& c : casos) {
        // 'X' is a state that none of the answers leads to. A later 'D' or 'P' was therefore
        // written by the update, and an 'X' that remains shows an untouched row.
        Sql(QStringLiteral("UPDATE xelpa_pdv.cupom SET situacao = 'X' WHERE id_cupom = 501"));
        CupomEDoc edoc;
        Configura(edoc);
        const int antes = peer.RequestCount();
        peer.Reply(200, c.resposta);
        // The discard asks for an answer of its own, queued behind the consult's.
        if (c.descarta)
            peer.Reply(200, "OK");
        FitaGravada fita;
        TRetornoManager r;
        // The consult fills the result and the update then acts on it, so the two must run in this
        // order. The consult alone does not change the coupon's state.
        edoc.consultarSituacaoManagerNFCe(kChave, TTipoEnvioNFCe::teNFCE, core::Chave(501), r);
        edoc.atualizarSituacaoNFCe(r, &fita, TTipoEnvioNFCe::teNFCE);
        // "XPTO" is no state the coupon takes: the row stays as it was.
        EXPECT_EQ(Coluna("situacao"), QString::fromUtf8(c.situacao)) << c.resposta.toStdString();
        // The peer counts over the whole loop, hence the difference: one request for the consult
        // and a second for the discard where one is due.
        EXPECT_EQ(peer.RequestCount() - antes, c.descarta ? 2 : 1) << c.resposta.toStdString();
        if (c.descarta) {
            EXPECT_EQ(peer.Requests().last().target, "/ManagerAPIWeb/nfce/descarta");
            EXPECT_EQ(peer.Requests().last().body, "chaveNota=" + kChave.toLatin1());
        }
    }
}

TEST_F(CupomTest, AnAuthorisedCouponGetsProtocolDateAndKey) {
    CupomEDoc edoc;
    Configura(edoc);
    peer.Reply(200, linha("AUTORIZADA", "Autorizado o uso da NFC-e", "150"));
    FitaGravada fita;
    const TRetornoManager r = edoc.ConsultarNFCe(core::Chave(501), kChave, &fita, TTipoEnvioNFCe::teNFCE);
    // Code 150 still authorises the coupon but adds the late-authorisation wording. The text is
    // the module's own and replaces the manager's motive.
    EXPECT_EQ(r.descricaoRetorno, u"Autorizado o uso da NFCe, Autorização Fora Do Prazo");
    EXPECT_EQ(r.descricaoSituacao, u"Autorizada");
    // The consult writes nothing on the coupon and its lines reach only the memo.
    EXPECT_EQ(Coluna("situacao"), u"P");
    EXPECT_EQ(Coluna("log_operacao_venda"), u"");
    const QString tres = QStringLiteral("   ");
    // Each memo line gets three blanks in front and inner steps bring their own indentation, so
    // the result line starts with six.
    EXPECT_EQ(fita.linhas, (QStringList{tres + kSeparador, tres + QStringLiteral("Consultando NFCe..."),
                                        tres + QStringLiteral("   Aguardando retorno da SEFAZ..."),
                                        tres + tres + r.descricaoRetorno,
                                        tres + QStringLiteral("Término da Consulta."), tres + kSeparador}));
    edoc.atualizarSituacaoNFCe(r, &fita, TTipoEnvioNFCe::teNFCE);
    EXPECT_EQ(Coluna("situacao"), u"A");
    EXPECT_EQ(Coluna("numero_protocolo"), u"135240000000777");
    // The answer says 03/01/2024 with the day first, so it must be stored as 3 January. Read with
    // the month first it would become 1 March.
    EXPECT_EQ(Coluna("data_autorizacao"), u"2024-01-03 09:30:00");
    // A denied coupon is authorised first, then denied.
    peer.Reply(200, linha("DENEGADA", "Uso denegado", "302"));
    TRetornoManager denegada;
    // TeNFE selects the other document kind, which changes both the route, nfe instead of nfce,
    // and the Visao parameter.
    edoc.consultarSituacaoManagerNFCe(kChave, TTipoEnvioNFCe::TeNFE, core::Chave(502), denegada);
    edoc.atualizarSituacaoNFCe(denegada, nullptr, TTipoEnvioNFCe::TeNFE);
    EXPECT_EQ(Coluna("situacao", 502), u"G");
    EXPECT_EQ(Coluna("chave_acesso", 502), kChave);
    EXPECT_TRUE(peer.Requests().last().target.startsWith("/ManagerAPIWeb/nfe/consulta?"));
    EXPECT_TRUE(peer.Requests().last().target.contains("Visao=TspdNFe&"));
}

TEST_F(CupomTest, AFailedResolveEndsInTypingAndDiscardsUnlessTheManagerKeepsIt) {
    // The exception's class decides what follows. An ordinary failure discards the document;
    // stand-by keeps it and raises exceptionStandBy; a document the manager does not find needs no
    // discard. The coupon goes to 'D' in all three.
    struct Caso {
        const char* erro;
        bool descarta, standBy;
    } casos[] = {
        {"EXCEPTION|EDuzoManException|Falha de schema", true, false},
        {"EXCEPTION|DuzoManNFCeStandByException|Em espera", false, true},
        {"EXCEPTION|DuzoManNFCeHandleNotFoundException|Sem documento", false, false},
    };
    for (const Caso& c : casos) {
        Sql(QStringLiteral("UPDATE xelpa_pdv.cupom SET situacao = 'P' WHERE id_cupom = 501"));
        CupomEDoc edoc;
        Configura(edoc);
        // The resolve consults first, and REGISTRADA is one of the states that lets it go on to
        // the request that fails.
        peer.Reply(200, linha("REGISTRADA", "Registrada", "0"));
        peer.Reply(200, c.erro);
        // A discard that fails too does not keep the coupon out of 'D'.
        if (c.descarta)
            peer.Reply(500, "falhou");
        FitaGravada fita;
        const int antes = peer.RequestCount();
        edoc.ResolverNFCe(core::Chave(501), kChave, &fita, TTipoEnvioNFCe::teNFCE);
        EXPECT_EQ(Coluna("situacao"), u"D") << c.erro;
        // Three requests are consult, resolve and discard; two mean that no discard was tried.
        EXPECT_EQ(peer.RequestCount() - antes, c.descarta ? 3 : 2) << c.erro;
        EXPECT_EQ(edoc.exceptionStandBy, c.standBy) << c.erro;
        // The memo shows the class and the text without the leading field:
        // "EXCEPTION|EDuzoManException|Falha de schema" becomes "EDuzoManException Falha de
        // schema". The second section call takes everything from the third field on.
        const QString classe = QString::fromUtf8(c.erro).section(QLatin1Char('|'), 1, 1);
        const qsizetype i = fita.linhas.indexOf(QStringLiteral("      ") + classe + QLatin1Char(' ') +
                                                QString::fromUtf8(c.erro).section(QLatin1Char('|'), 2));
        ASSERT_GE(i, 0) << fita.linhas.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(fita.cores.at(i), CorFita::Falha);
        // The closing separator is written on the failure path too.
        EXPECT_EQ(fita.linhas.last(), QStringLiteral("   ") + kSeparador);
    }
}

TEST_F(CupomTest, AResolveAuthorisesAndReturnsThePlainReply) {
    CupomEDoc edoc;
    Configura(edoc);
    // The replies are used in order: the consult that allows the resolve, the resolve itself, and
    // a second consult whose state reaches the coupon.
    peer.Reply(200, linha("RECEBIDA", "Recebida", "103"));
    peer.Reply(200, QStringLiteral("OK|Ação concluída").toUtf8());
    peer.Reply(200, linha("AUTORIZADA", "Autorizado", "100"));
    FitaGravada fita;
    // The reply comes back with its accents removed, "Ação concluída" as "Acao concluida".
    EXPECT_EQ(edoc.ResolverNFCe(core::Chave(501), kChave, &fita, TTipoEnvioNFCe::teNFCE),
              u"OK|Acao concluida");
    EXPECT_EQ(Coluna("situacao"), u"A");
    EXPECT_EQ(peer.Requests().at(1).body, "chaveNota=" + kChave.toLatin1());
    // A coupon the manager holds as authorised is not resolved.
    peer.Reply(200, linha("AUTORIZADA", "Autorizado", "100"));
    fita.linhas.clear();
    // The empty result tells a refused resolve from one that was carried out; the reason appears
    // on the memo alone.
    EXPECT_EQ(edoc.ResolverNFCe(core::Chave(501), kChave, &fita, TTipoEnvioNFCe::teNFCE), u"");
    EXPECT_TRUE(fita.linhas.contains(QStringLiteral(
        "   Somente os Cupons com a situação em: Processamento, Registrado, Enviado ou Recebido podem ser "
        "resolvidos!")));
}

TEST_F(CupomTest, ADiscardIsLoggedOnTheCouponAndItsFailureNamed) {
    CupomEDoc edoc;
    Configura(edoc);
    peer.Reply(200, "OK");
    FitaGravada fita;
    // The document kind changes both the route and the wording of the memo line.
    edoc.DescartarNFCe(core::Chave(501), kChave, &fita, TTipoEnvioNFCe::TeNFE);
    EXPECT_EQ(peer.Requests().at(0).target, "/ManagerAPIWeb/nfe/descarta");
    EXPECT_EQ(fita.linhas.at(1), u"      Descartando NFe...");
    EXPECT_TRUE(Coluna("log_operacao_venda").contains(u"Descartando NFe"));
    peer.Reply(200, "EXCEPTION|EDuzoManException|Nao pode");
    try {
        // The memo may be null. The failure then reaches the caller as an exception built from a
        // fixed start, the exception's class and its text.
        edoc.DescartarNFCe(core::Chave(501), kChave, nullptr, TTipoEnvioNFCe::teNFCE);
        ADD_FAILURE() << "aceito";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), u"Problemas ao descartar no Manager e-Doc! EDuzoManException Nao pode");
    }
}

TEST_F(CupomTest, TheRejectionHandlingAndTheStoredReply) {
    CupomEDoc edoc;
    Configura(edoc);
    // An unknown rejection sets the flag to 1 and a late issue date puts it back to 0, so the
    // second call also shows that the flag is rewritten and not merely left at its first value.
    edoc.TratarRejeicaoManagerNFCe(QStringLiteral("Rejeicao: outra coisa"), core::Chave(501));
    EXPECT_EQ(Coluna("resolver_contingencia_offline"), u"1");
    edoc.TratarRejeicaoManagerNFCe(QStringLiteral("Rejeicao: Data-Hora de Emissao atrasada"),
                                   core::Chave(501));
    EXPECT_EQ(Coluna("resolver_contingencia_offline"), u"0");
    // The stand-by exception as the manager spells it.
    edoc.TratarRejeicaoManagerNFCe(QStringLiteral("EXCEPTION|DuzoManNFCeStandByException|x"),
                                   core::Chave(502));
    EXPECT_EQ(Coluna("resolver_contingencia_offline", 502), u"0");

    // Only the CDATA wrapper is removed; the two blanks before it stay. The raw answer line is
    // kept unchanged in its own column.
    edoc.GravarXMLRetornoSefaz(QStringLiteral("  <![CDATA[<nfeProc/>]]>"), QStringLiteral("linha|crua"),
                               core::Chave(501));
    EXPECT_EQ(Coluna("xml_sefaz"), u"  <nfeProc/>");
    EXPECT_EQ(Coluna("retorno_sefaz"), u"linha|crua");
}

TEST_F(CupomTest, TheServiceStatus) {
    CupomEDoc edoc;
    Configura(edoc);
    // Each field is read after its name, so Ambiente keeps its number and its accents. FSDA as the
    // current mode gives 1.
    peer.Reply(200,
               QStringLiteral("AMBIENTE=2 - Homologação|MODOATUAL=FSDA|NORMAL=[OK]Em operação|[Estatística]")
                   .toUtf8());
    FitaGravada fita;
    const auto s = edoc.ConsultarStatusNFCe(&fita);
    EXPECT_EQ(s.Ambiente, u"2 - Homologação");
    EXPECT_EQ(s.Modo, 1);
    EXPECT_EQ(peer.Requests().at(0).target, "/ManagerAPIWeb/nfce/status");
    EXPECT_EQ(fita.linhas.at(0), u"   Consultando Status do Serviço...");
    peer.Reply(500, "erro");
    EXPECT_THROW(edoc.ConsultarStatusNFCe(nullptr), core::Exception);
    // This answer has no status fields at all. The notice is cut after the expiry time, before the
    // dash, which is why the expected line ends in a blank.
    peer.Reply(200, "Atenção: CERTIFICADO VENCIDO EM 01/01/2024 00:00:00 - renove");
    fita.linhas.clear();
    // Text and colours are parallel lists and have to be cleared together, or index 0 would still
    // give an older colour.
    fita.cores.clear();
    edoc.ConsultarStatusNFe(&fita);
    EXPECT_EQ(fita.linhas.at(0), u"   Atenção! CERTIFICADO VENCIDO EM 01/01/2024 00:00:00 ");
    EXPECT_EQ(fita.cores.at(0), CorFita::Falha);
}
