// The emission modes without a screen: the selector's reading and the status reply's (two
// different texts), the lists of reasons and printers, the paralysed service, the EPEC watch's
// arming, the certificate banner, and the mode requests against the stand-in.
#include "edocs/SimuladoNoLoopback.h"
#include "edocs/manager/GerenciadorDocumentos.h"
#include "edocs/manager/ModoEmissao.h"
#include "edocs/standin/ManagerSimulado.h"
#include "support/LoopbackHttp.h"

#include <gtest/gtest.h>

using namespace edocs;
using testsupport::LoopbackHttpServer;
using testsupport::PeerReply;
using testsupport::PeerRequest;

// The reading needs position and text to agree. Position 2 gives 6 for "SVC-AN" and 7 for
// "SVC-RS", while "SVCAN" at position 0 is plain Normal. A pair that matches nothing falls back to
// code 1, and the "(Desabilitado)" suffix does not reach the description.
TEST(ModoEmissao, OSeletorLePosicaoETextoNaoOStatus) {
    struct Caso {
        int posicao;
        const char* texto;
        int codigo;
        const char* descricao;
    } casos[] = {
        {0, "Normal", 1, "Normal"},
        {1, "FS-DA", 5, "FS-DA"},
        {1, "FS-DA (Desabilitado)", 5, "FS-DA"},
        {2, "SVC-AN", 6, "SVC-AN"},
        {2, "SVC-RS", 7, "SVC-RS"},
        {3, "EPEC", 4, "EPEC"},
        // The design-time entry "SCAN", never replaced, and texts of other selectors.
        {2, "SCAN", 1, "Normal"},
        {3, "SVC-SP", 1, "Normal"},
        {-1, "", 1, "Normal"},
        {0, "SVCAN", 1, "Normal"},
    };
    for (const Caso& c : casos) {
        const TFormaEmissao f = FormaEmissaoNFe(c.posicao, QString::fromUtf8(c.texto));
        EXPECT_EQ(f.codigo, c.codigo) << c.texto;
        EXPECT_EQ(f.descricao, QString::fromUtf8(c.descricao)) << c.texto;
        // The reading does not supply a reason for the contingency; this field stays empty even
        // for the contingency modes.
        EXPECT_TRUE(f.MotivoContingencia.isEmpty());
    }
    // Pairs of position and expected code. The CT-e reading uses the position alone, and positions
    // outside 0 to 3 fall back to code 1.
    const int cte[][2] = {{0, 1}, {1, 5}, {2, 7}, {3, 8}, {-1, 1}, {4, 1}};
    for (const auto& [posicao, codigo] : cte)
        EXPECT_EQ(FormaEmissaoCTe(posicao).codigo, codigo) << posicao;

    // The argument becomes the third entry. The order of this list must match the positions read
    // above, or a selection would yield another mode's code.
    EXPECT_EQ(ModosNFe(QStringLiteral("SVC-AN")), (QStringList{"Normal", "FS-DA", "SVC-AN", "EPEC"}));
    EXPECT_EQ(ModosCTe(), (QStringList{"Normal", "FS-DA", "SVC-RS", "SVC-SP"}));
    // The manager's words place the selector; an unlisted word leaves it.
    const std::pair<const char*, int> palavras[] = {{"Normal", 0}, {"NORMAL", 0}, {"fsda", 1}, {"FS", 1},
                                                    {"SVCAN", 2},  {"SVCRS", 2},  {"EPEC", 3}, {"SCAN", -1},
                                                    {"DPEC", -1},  {"", -1}};
    for (const auto& [palavra, posicao] : palavras)
        EXPECT_EQ(PosicaoDoModo(QString::fromLatin1(palavra)), posicao) << palavra;
}

// The status reply has its own numbering: SVCAN is 4 here but code 6 in the selector's reading,
// and EPEC shares the 4. Words match by exact case and spelling, so "fsda" and "SVC-AN" are not
// recognised.
TEST(ModoEmissao, ORetornoDeStatusLeOModoPelaSuaTabela) {
    // Starts with SCAN= and no separator before it. The row "SVCAN" without a bar therefore
    // produces "MODOATUAL=SVCANSCAN=[...", from which SVCAN must still be read.
    const QString cauda = QStringLiteral("SCAN=[Autorizador] 107 - Em Operação|NORMAL=[Autorizador] 108 - "
                                         "Paralisado|[Estatística]Documentos=3");
    struct Caso {
        const char* modo;
        int esperado;
    } casos[] = {{"SVCAN|", 4}, {"SVCAN", 4}, {"EPEC", 4},  {"FS", 1},   {"FSDA;", 1},  {"Normal", 0},
                 {"DPEC", 2},   {"SCAN", 3},  {"SVCRS", 5}, {"fsda", 9}, {"SVC-AN", 9}, {"", 9}};
    for (const Caso& c : casos) {
        TStatusNFCe s;
        // A value outside the table, so the rows expecting 9 show that an unrecognised word leaves
        // the field as it was.
        s.Modo = 9; // what the caller's record held
        ValidarStatusNFeParametros(QStringLiteral("AMBIENTE=2 - Homologação|\r\nMODOATUAL=") +
                                       QString::fromLatin1(c.modo) + cauda,
                                   s);
        EXPECT_EQ(s.Modo, c.esperado) << c.modo;
        EXPECT_EQ(s.Ambiente, u"2 - Homologação") << c.modo;
        EXPECT_EQ(s.SitScan, u"107 - Em Operação") << c.modo;
        EXPECT_EQ(s.SitSefaz, u"108 - Paralisado") << c.modo;
    }
    // Without AMBIENTE= the first eight characters go before the environment is taken; without
    // MODOATUAL the environment is empty.
    TStatusNFCe s;
    ValidarStatusNFeParametros(QStringLiteral("12345678Produção|MODOATUAL=EPEC|") + cauda, s);
    EXPECT_EQ(s.Ambiente, u"Produção");
    EXPECT_EQ(s.Modo, 4);
    TStatusNFCe vazio;
    ValidarStatusNFeParametros(QStringLiteral("AMBIENTE=1 - Produção"), vazio);
    EXPECT_EQ(vazio.Ambiente, u"");
    EXPECT_EQ(vazio.Modo, 0);
    EXPECT_EQ(vazio.SitScan, u"");
}

// Parts are trimmed and blank ones dropped, so "a; ;b;" yields two entries. The position of a
// printer counts from 0 in the given list.
TEST(ModoEmissao, ListasDeMotivosEImpressoras) {
    EXPECT_EQ(PartesDaLista(QStringLiteral("a; ;b;")), (QStringList{"a", "b"}));
    EXPECT_EQ(PartesDaLista(QStringLiteral("  Falha na SEFAZ ;Sem internet  ")),
              (QStringList{"Falha na SEFAZ", "Sem internet"}));
    EXPECT_TRUE(PartesDaLista(QString()).isEmpty());
    EXPECT_TRUE(PartesDaLista(QStringLiteral(" ; ;")).isEmpty());

    const QStringList impressoras{"Expedição", "Faturamento", "Portaria"};
    EXPECT_EQ(PosicaoDaImpressora(impressoras, QStringLiteral("Faturamento")), 1);
    EXPECT_EQ(PosicaoDaImpressora(impressoras, QStringLiteral(" Portaria ")), 2);
    // An unknown or empty name selects the first printer; only an empty list gives -1, meaning
    // that there is nothing to select.
    EXPECT_EQ(PosicaoDaImpressora(impressoras, QStringLiteral("Retirada")), 0);
    EXPECT_EQ(PosicaoDaImpressora(impressoras, QString()), 0);
    EXPECT_EQ(PosicaoDaImpressora({}, QStringLiteral("Faturamento")), -1);

    // Applying the suffix twice must give the same text as applying it once, so a repeated call
    // cannot lengthen the entry.
    EXPECT_EQ(TextoDesabilitado(TextoDesabilitado(QStringLiteral("FS-DA"))), u"FS-DA (Desabilitado)");
}

// The code alone is not enough, because its digits can occur inside other numbers: the protocol
// 141081080000001 contains 108. The word alone is not enough either. The log text depends on the
// code, 108 or 109, and not on the wording received.
TEST(ModoEmissao, ServicoParalisadoPedeAPalavraAlemDoCodigo) {
    struct Caso {
        const char* retorno;
        bool paralisado;
        const char* log;
    } casos[] = {
        {"108 - Servico Paralisado Momentaneamente", true, "SEFAZ: Serviço paralizado Momentaneamente"},
        {"cStat=108|xMotivo=serviço PARALISADO", true, "SEFAZ: Serviço paralizado Momentaneamente"},
        {"109 - Servico paralisado sem previsao", true, "SEFAZ: Serviço paralizado sem Previsão"},
        {"108", false, ""},
        {"Protocolo 141081080000001 autorizado", false, ""},
        {"paralisado", false, ""},
    };
    for (const Caso& c : casos) {
        // New for each row, so a text logged for one reply cannot hide a missing one in the next.
        QString log;
        EXPECT_EQ(ServicoSefazParalisado(QString::fromUtf8(c.retorno), &log), c.paralisado) << c.retorno;
        EXPECT_EQ(log, QString::fromUtf8(c.log)) << c.retorno;
    }
}

// The watch runs only when ativa is exactly 1, the interval is not zero and habilitar is true.
// Minutes become milliseconds: 15 × 60 × 1000 = 900000. With habilitar false the interval is still
// worked out, but the watch stays off. semIntervalo marks an active watch with a zero interval; an
// inactive one does not raise it.
TEST(ModoEmissao, ArmarOControleEPEC) {
    struct Caso {
        int ativa, intervalo;
        bool habilitar;
        bool ligado;
        int ms;
        bool semIntervalo;
    } casos[] = {
        {1, 15, true, true, 900000, false}, {1, 15, false, false, 900000, false},
        {1, 0, true, false, 0, true},       {0, 15, true, false, 0, false},
        {2, 15, true, false, 0, false},     {0, 0, true, false, 0, false},
    };
    for (const Caso& c : casos) {
        const ArmeEPEC a = ArmaControleEPEC(c.ativa, c.intervalo, c.habilitar);
        EXPECT_EQ(a.ligado, c.ligado) << c.ativa << '/' << c.intervalo;
        EXPECT_EQ(a.intervaloMs, c.ms) << c.ativa << '/' << c.intervalo;
        EXPECT_EQ(a.semIntervalo, c.semIntervalo) << c.ativa << '/' << c.intervalo;
    }
}

// The days left must be below the limit, not equal to it: 49 of 50 warns and 50 does not. Zero and
// negative values have texts of their own without a count.
TEST(ModoEmissao, AvisoDoCertificado) {
    EXPECT_EQ(AvisoCertificado(49, 50), u"Faltam 49 Dia(s) para vencer o Certificado Digital!");
    EXPECT_EQ(AvisoCertificado(50, 50), u"");
    EXPECT_EQ(AvisoCertificado(1, 50), u"Faltam 1 Dia(s) para vencer o Certificado Digital!");
    EXPECT_EQ(AvisoCertificado(0, 50), u"O Certificado Digital Vence Hoje!");
    EXPECT_EQ(AvisoCertificado(-1, 50), u"O Certificado Digital expirou!");
    EXPECT_EQ(AvisoCertificado(400, 50), u"");
}

// Covers the translations between the user's names and the manager's words, then the parsing of
// its replies. For NF-e the hyphen is dropped and other names pass unchanged.
TEST(ModoEmissao, PalavrasDoManagerERespostas) {
    const std::pair<const char*, const char*> nfe[] = {{"FS-DA", "FSDA"},   {"SVC-AN", "SVCAN"},
                                                       {"SVC-RS", "SVCRS"}, {"Normal", "Normal"},
                                                       {"EPEC", "EPEC"},    {"DPEC", "DPEC"}};
    for (const auto& [nome, palavra] : nfe)
        EXPECT_EQ(ModoManagerNFe(QString::fromLatin1(nome)), QString::fromLatin1(palavra));
    // NFC-e starts from the emission code instead of a name. Codes without a word, such as 4, give
    // an empty text, which the request then carries to the manager.
    const std::pair<const char*, const char*> nfce[] = {
        {"1", "1"}, {"5", "FSDA"}, {"9", "10"}, {"4", ""}, {"", ""}};
    for (const auto& [forma, palavra] : nfce)
        EXPECT_EQ(ModoManagerNFCe(QString::fromLatin1(forma)), QString::fromLatin1(palavra));
    EXPECT_EQ(MensagemModoAlterado(QStringLiteral("Normal")),
              u"Modo de Emissão alterado com sucesso para Normal");
    // A contingency mode gets a different name in the message and a second line asking for the
    // reason; Normal gets neither.
    EXPECT_EQ(
        MensagemModoAlterado(QStringLiteral("EPEC")),
        u"Modo de Emissão alterado com sucesso para Contingência EPEC\rInforme o Motivo da Contingência.");

    EXPECT_EQ(TextoDoModo(QStringLiteral("OK| Modo alterado para EPEC "), QStringLiteral("|")),
              u"Modo alterado para EPEC");
    // Without the delimiter in the reply, the whole text is returned, trimmed.
    EXPECT_EQ(TextoDoModo(QStringLiteral(" Modo alterado "), QStringLiteral(";")), u"Modo alterado");
    // Mixes both kinds of line end, spaces around the equals sign and a value with an equals sign
    // of its own. Only the first sign splits a line, so Outro yields "x=y". Names match in any
    // letter case, and an absent name yields an empty text.
    const QString config = QStringLiteral("NumeroAutomatico=1\r\nModoOperacao = EPEC\nOutro=x=y");
    EXPECT_EQ(ValorDaConfiguracao(config, QStringLiteral("numeroautomatico")), u"1");
    EXPECT_EQ(ValorDaConfiguracao(config, QStringLiteral("ModoOperacao")), u"EPEC");
    EXPECT_EQ(ValorDaConfiguracao(config, QStringLiteral("Outro")), u"x=y");
    EXPECT_EQ(ValorDaConfiguracao(config, QStringLiteral("Ausente")), u"");
}

namespace {

class ModoNoManager : public ::testing::Test {
protected:
    ModoNoManager() {
        peer.Handle([this](const PeerRequest& r) {
            // Recorded before the reply is made, so alvos.last() is the latest request even when
            // the manager refuses it.
            alvos << QString::fromUtf8(r.target);
            return edocstest::Responde(simulado, r);
        });
        edocstest::ConfiguraCliente(manager, peer.Port(), QStringLiteral("s1"));
    }

    ManagerSimulado simulado;
    LoopbackHttpServer peer;
    GerenciadorDocumentos manager;
    QStringList alvos;
};

} // namespace

// The steps build on each other: the mode set first, SVCAN, must still be in force after the
// refused change.
TEST_F(ModoNoManager, AMudancaSoVoltaQuandoOManagerAceitou) {
    EXPECT_TRUE(AlterarModoNFe(manager, QStringLiteral("SVC-AN")).contains(u"SVCAN"));
    EXPECT_EQ(alvos.last(), u"/ManagerAPIWeb/nfe/modo?Modo=SVCAN");
    EXPECT_EQ(simulado.Modo(QStringLiteral("nfe")), u"SVCAN");
    EXPECT_EQ(ModoOperacaoManager(manager, QStringLiteral("nfe")), u"SVCAN");
    TStatusNFCe s;
    ValidarStatusNFeParametros(ConsultarStatusNFeParametros(manager), s);
    // In the status reply's own table SVCAN is 4.
    EXPECT_EQ(s.Modo, 4);
    EXPECT_EQ(s.SitSefaz, u"107 - Serviço em Operação");

    // An error reply is an error, never a change done.
    EXPECT_THROW(AlterarModoNFe(manager, QStringLiteral("Contingência & Cia")), ErroManager);
    EXPECT_EQ(alvos.last(), u"/ManagerAPIWeb/nfe/modo?Modo=Conting%C3%AAncia+%26+Cia");
    EXPECT_EQ(simulado.Modo(QStringLiteral("nfe")), u"SVCAN");
    // An empty mode asks nothing.
    const qsizetype pedidos = alvos.size();
    // The request count taken just before shows that no request went out, rather than one with an
    // empty mode.
    EXPECT_EQ(AlterarModoNFe(manager, QString()), u"");
    EXPECT_EQ(alvos.size(), pedidos);

    // Emission code 9 becomes the manager's word "10".
    SetarModoManagerNFCe(manager, QStringLiteral("9"));
    EXPECT_EQ(simulado.Modo(QStringLiteral("nfce")), u"10");
    // Code 4 has no word, so the request goes out with an empty modo and the manager's refusal
    // becomes the exception. This differs from AlterarModoNFe, which sends nothing for an empty
    // mode.
    EXPECT_THROW(SetarModoManagerNFCe(manager, QStringLiteral("4")), ErroManager);
    EXPECT_EQ(alvos.last(), u"/ManagerAPIWeb/nfce/modo?modo=");
    EXPECT_TRUE(verificarManagerAtivoNFCe(manager));
    // The document kind is given in capitals but goes into the path in lower case.
    EXPECT_EQ(NumeracaoAutomaticaManager(manager, QStringLiteral("NFE")), u"0");
    EXPECT_EQ(alvos.last(), u"/ManagerAPIWeb/nfe/modo?GetConfig=1");
    const qsizetype antes = alvos.size();
    // For NFSE the answer is empty without asking the manager, as the unchanged count shows.
    EXPECT_EQ(NumeracaoAutomaticaManager(manager, QStringLiteral("NFSE")), u"");
    EXPECT_EQ(alvos.size(), antes);
}

TEST_F(ModoNoManager, OPedidoDoCertificadoCodificaACidade) {
    // Day 7 and month 2 differ, so the expected 07/02/2027 also fixes the order of day and month.
    simulado.DefineVencimentoCertificado(QDateTime(QDate(2027, 2, 7), QTime(10, 30, 0)));
    EXPECT_EQ(VencimentoCertificado(manager, QStringLiteral("nfse"), QStringLiteral("G 1"),
                                    QStringLiteral("12345678000199"), QStringLiteral("SÃO JOSÉ&CNPJ=1")),
              u"07/02/2027 10:30:00");
    // The city's own "&CNPJ=1" must arrive as %26CNPJ%3D1. Unencoded, it would become a second
    // CNPJ parameter ahead of the real one.
    EXPECT_EQ(alvos.last(),
              u"/ManagerAPIWeb/nfse/modo?GETVENCIMENTOCERTIFICADO&nomecidade=S%C3%83O+JOS%C3%89%26CNPJ%"
              u"3D1&Grupo=G+1&CNPJ=12345678000199");
    // A city is passed here too, but the target below has no nomecidade: of the two kinds
    // compared, only the nfse request carries it.
    VencimentoCertificado(manager, QStringLiteral("cte"), QStringLiteral("G1"), QStringLiteral("1"),
                          QStringLiteral("CURITIBA"));
    EXPECT_EQ(alvos.last(), u"/ManagerAPIWeb/cte/modo?GETVENCIMENTOCERTIFICADO&Grupo=G1&CNPJ=1");
    // A default-constructed QDateTime is null, and the client then returns an empty text instead
    // of a date.
    simulado.DefineVencimentoCertificado(QDateTime());
    EXPECT_EQ(
        VencimentoCertificado(manager, QStringLiteral("nfe"), QStringLiteral("G1"), QStringLiteral("1"), {}),
        u"");
}
