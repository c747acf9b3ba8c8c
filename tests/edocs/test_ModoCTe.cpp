// The console's readings of the manager's CT-e replies and the state-code rule, without a screen:
// the status reply's labels and mode, the configuration's mode at opening, a mode word, an expired
// certificate, how the failure panel shows a text.
#include "edocs/cte/ChecagensCTe.h"
#include "edocs/cte/ModoCTe.h"

#include <gtest/gtest.h>

using namespace edocs::cte;

// An empty state code counts as valid and letter case does not matter. FN is accepted, while the
// two-letter codes PM, GR and XX are not.
TEST(ModoCTe, RegraDosEstados) {
    const struct {
        const char* uf;
        bool valida;
    } casos[] = {{"", true},   {"SP", true},  {"sp", true},  {"FN", true},
                 {"RO", true}, {"PM", false}, {"GR", false}, {"XX", false}};
    for (const auto& c : casos)
        EXPECT_EQ(UFValida(QString::fromLatin1(c.uf)), c.valida) << c.uf;
}

TEST(ModoCTe, RespostaDeStatus) {
    // Each service text loses its bracketed prefix and closing semicolon: "[RS]107 - Serviço em
    // Operação;" gives "107 - Serviço em Operação". SVCSP stands at position 3.
    const StatusCTe s = LeStatusCTe(QStringLiteral(
        "AMBIENTE=2 - Homologação|MODOATUAL=SVCSP|SCAN=[RS]107 - Serviço em Operação;|NORMAL=[SP]108 - "
        "Paralisado|[Estatística]Documentos=3"));
    EXPECT_EQ(s.ambiente, u"2 - Homologação");
    EXPECT_EQ(s.posicao, 3);
    EXPECT_EQ(s.sitScan, u"107 - Serviço em Operação");
    EXPECT_EQ(s.sitSefaz, u"108 - Paralisado");
    const struct {
        const char* modo;
        int posicao;
    } modos[] = {{"Normal|", 0}, {"NORMAL|", 0}, {"FSDA|", 1}, {"SVCRS|", 2}, {"EPEC|", -1}, {"SCAN|", -1}};
    // SCAN= follows the mode's bar directly, so the mode must end at that bar. Words without a
    // place in this list, such as EPEC, give -1.
    for (const auto& m : modos)
        EXPECT_EQ(LeStatusCTe(QStringLiteral("AMBIENTE=1|MODOATUAL=") + QString::fromLatin1(m.modo) +
                              QStringLiteral("SCAN=[RS]x|NORMAL=[RS]y|[Estatística]"))
                      .posicao,
                  m.posicao)
            << m.modo;
}

TEST(ModoCTe, ModoNaAbertura) {
    // Names and values match in any letter case. The environment is filled in only for the
    // contingency mode, so the normal reply below leaves it empty although it has Ambiente=2.
    const ModoCTe fsda = LeModoCTe(QStringLiteral("NumeroAutomatico=0\r\nmodooperacao=fsda\r\nambiente=2"));
    EXPECT_EQ(fsda.modo, u"CONTINGENCIA");
    EXPECT_EQ(fsda.ambiente, u"Homologação");
    EXPECT_EQ(LeModoCTe(QStringLiteral("ModoOperacao=FSDA\r\nAmbiente=1")).ambiente, u"Produção");
    const ModoCTe normal = LeModoCTe(QStringLiteral("ModoOperacao=Normal\r\nAmbiente=2"));
    EXPECT_EQ(normal.modo, u"NORMAL");
    EXPECT_TRUE(normal.ambiente.isEmpty());
    EXPECT_EQ(ModoManagerCTe(QStringLiteral(" FS-DA ")), u"FSDA");
    EXPECT_EQ(ModoManagerCTe(QStringLiteral("SVC-RS")), u"SVCRS");
}

TEST(ModoCTe, CertificadoVencidoEPainelDeFalha) {
    EXPECT_TRUE(CertificadoVencido(QStringLiteral("Status OK")).isEmpty());
    // The notice ends after the time and one space; the words that follow are dropped.
    EXPECT_EQ(
        CertificadoVencido(QStringLiteral("Erro: CERTIFICADO VENCIDO EM 01/12/2026 23:59:59 e mais texto")),
        u"Atenção! CERTIFICADO VENCIDO EM 01/12/2026 23:59:59 ");
    // The limit lies between 99 and 100 characters: the shorter text is highlighted and gets two
    // leading line breaks, the longer one stays unchanged.
    const QString de99(99, u'a');
    EXPECT_TRUE(FormataFalhaComunicacao(de99).destacado);
    EXPECT_EQ(FormataFalhaComunicacao(de99).texto, QStringLiteral("\n\n") + de99);
    EXPECT_FALSE(FormataFalhaComunicacao(de99 + u'a').destacado);
    EXPECT_EQ(FormataFalhaComunicacao(de99 + u'a').texto, de99 + u'a');
}
