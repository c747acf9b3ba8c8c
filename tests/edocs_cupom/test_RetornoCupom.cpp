// The coupon consult's status line, the authorisation texts, the status reply, the accents and the
// stored XML's cleaning, without a database.
#include "edocs/cupom/OperacoesCupom.h"
#include "edocs/cupom/RetornoCupom.h"

#include <gtest/gtest.h>

using namespace edocs::cupom;

namespace {

// Feeds fixed reply texts to the coupon's parsers and text helpers and compares what comes out, so
// neither a database nor a service takes part. The line tests go through le, which calls
// interpretarRetornoNFCe with "|" as delimiter, coupon id 501 and a lookup that answers "desc "
// plus the letter it was given. The description therefore shows which letter the parser worked out
// before asking. The test of a failing lookup builds its own LeituraCupom, because it needs a
// lookup that throws and a place for the warning.
edocs::TRetornoManager le(const QString& linha) {
    LeituraCupom leitura;
    leitura.delimitador = QStringLiteral("|");
    leitura.descreveSituacao = [](const QString& s) {
        return QStringLiteral("desc ") + s;
    };
    return interpretarRetornoNFCe(linha, core::Chave(501), leitura);
}

} // namespace

TEST(RetornoCupom, TheThirteenFieldsOfALine) {
    const auto r =
        le(QStringLiteral("135240000000001|41240112345678000199650010000001231000001234|100|Autorizado|"
                          "AUTORIZADA|1|a@b.c||02/01/2024 10:00:00|123|1|prot|<nfeProc/>|x"));
    EXPECT_EQ(r.protocolo, u"135240000000001");
    EXPECT_EQ(r.digitoChaveAcesso, u"4");
    EXPECT_EQ(r.codigoRetorno, u"100");
    // The fifth field, AUTORIZADA, is turned into the letter A first, and that letter is what the
    // lookup gets, hence "desc A" below.
    EXPECT_EQ(r.situacao, u"A");
    EXPECT_EQ(r.descricaoSituacao, u"desc A");
    EXPECT_EQ(r.eMailEnviado, u"1");
    EXPECT_EQ(r.destinatariosEmail, u"a@b.c");
    // Two delimiters in a row are an empty field that keeps its place; were it skipped, the
    // authorisation date would land here and the rest would shift.
    EXPECT_EQ(r.dataCancelamento, u"");
    EXPECT_EQ(r.dataAutorizacao, u"02/01/2024 10:00:00");
    EXPECT_EQ(r.numero_documento, u"123");
    EXPECT_EQ(r.serie_documento, u"1");
    EXPECT_EQ(r.protocoloCancelamento, u"prot");
    // What follows the twelfth delimiter, as it stands.
    EXPECT_EQ(r.xmlDestinatario, u"<nfeProc/>|x");
    EXPECT_EQ(r.id_documento.valor(), 501);
}

TEST(RetornoCupom, AShortLineKeepsItsLastFieldsAndNoXml) {
    // Without the twelfth delimiter the cancellation protocol takes the rest and there is no XML.
    auto r = le(QStringLiteral("p|k|100|motivo|AUTORIZADA|0|||d|9|1|prot"));
    EXPECT_EQ(r.protocoloCancelamento, u"prot");
    EXPECT_EQ(r.xmlDestinatario, u"");
    // Without the eleventh the series and the protocol both take the rest.
    r = le(QStringLiteral("p|k|100|motivo|AUTORIZADA|0|||d|9|1"));
    EXPECT_EQ(r.serie_documento, u"1");
    EXPECT_EQ(r.protocoloCancelamento, u"1");
    // A blank XML is none.
    r = le(QStringLiteral("p|k|100|motivo|AUTORIZADA|0|||d|9|1|prot|   "));
    EXPECT_EQ(r.xmlDestinatario, u"");
    // An empty reply: every field empty but the coupon id, no situation.
    r = le(QString());
    EXPECT_EQ(r.protocolo, u"");
    EXPECT_EQ(r.situacao, u"");
    // The lookup in le would answer "desc " even for an empty letter, so an empty description
    // shows its answer is not used when there is no situation.
    EXPECT_EQ(r.descricaoSituacao, u"");
    EXPECT_EQ(r.id_documento.valor(), 501);
}

TEST(RetornoCupom, TheManagersStateBecomesTheCouponsLetter) {
    // Each row gives the state, the reason text and the expected letter. The reason can outrank
    // the state: AUTORIZADA with "DUPLICIDADE" gives P, not A. A "null" reason gives P for an
    // unknown or empty state but leaves AUTORIZADA and CANCELADA at A and C. REGISTRADA with a
    // plain reason passes through as the word itself. Case does not matter in either field.
    struct Caso {
        const char* estado;
        const char* motivo;
        const char* situacao;
    } casos[] = {
        {"AUTORIZADA", "Autorizado o uso", "A"},
        {"cancelada", "Cancelamento homologado", "C"},
        {"DENEGADA", "Uso denegado", "G"},
        {"REJEITADA", "Rejeicao: CNPJ invalido", "D"},
        {"INUTILIZADA", "Inutilizada", "D"},
        {"REJEITADA", "Rejeicao: duplicidade de NF-e", "P"},
        {"AUTORIZADA", "DUPLICIDADE de NF-e", "P"},
        {"REJEITADA", "Lote em processamento", "P"},
        {"REJEITADA", "operation timed out", "P"},
        {"REJEITADA", "NFC-e não consta na base de dados da SEFAZ", "P"},
        {"REGISTRADA", "Registrada", "REGISTRADA"},
        {"REGISTRADA", "Documento enviado", "P"},
        {"XPTO", "valor null", "P"},
        {"", "null", "P"},
        {"AUTORIZADA", "null", "A"},
        {"CANCELADA", "NULL", "C"},
    };
    for (const Caso& c : casos) {
        // The reason fills the fourth field and the state the fifth, the reverse of their order in
        // the table.
        const auto r = le(QStringLiteral("p|k|999|%1|%2|0|||||1|")
                              .arg(QString::fromUtf8(c.motivo), QString::fromUtf8(c.estado)));
        EXPECT_EQ(r.situacao, QString::fromUtf8(c.situacao)) << c.estado << " / " << c.motivo;
    }
}

TEST(RetornoCupom, AFailingDescriptionIsAWarning) {
    LeituraCupom leitura;
    leitura.delimitador = QStringLiteral("|");
    // The return type has to be written out: with no return statement the lambda would be deduced
    // as void.
    leitura.descreveSituacao = [](const QString&) -> QString {
        throw std::runtime_error("sem banco");
    };
    QString aviso;
    leitura.avisa = [&](const QString& a) {
        aviso = a;
    };
    const auto r = interpretarRetornoNFCe(QStringLiteral("p|k|100|m|AUTORIZADA|"), core::Chave(1), leitura);
    // A failed lookup costs only the description; the letter comes from the line and stands.
    EXPECT_EQ(r.situacao, u"A");
    EXPECT_EQ(r.descricaoSituacao, u"");
    EXPECT_EQ(aviso, u"Ocorreu o seguinte erro ao buscar a situação da NFCe:sem banco");
}

TEST(RetornoCupom, TheAuthorisationTexts) {
    edocs::TRetornoManager r;
    r.descricaoRetorno = QStringLiteral("Autorizado o uso da NF-e");
    r.codigoRetorno = QStringLiteral("150");
    // Code 150 adds the late-authorisation words for teNFCE only; the same reply read as TeNFE
    // gets the plain sentence.
    EXPECT_EQ(descricaoAutorizacaoNFCe(r, TTipoEnvioNFCe::teNFCE),
              u"Autorizado o uso da NFCe, Autorização Fora Do Prazo");
    EXPECT_EQ(descricaoAutorizacaoNFCe(r, TTipoEnvioNFCe::TeNFE), u"Autorizado o uso da NFe");
    r.codigoRetorno = QStringLiteral("100");
    EXPECT_EQ(descricaoAutorizacaoNFCe(r, TTipoEnvioNFCe::teNFCE), u"Autorizado o uso da NFCe");
    r.codigoRetorno = QStringLiteral("204");
    // 204 is not taken as an authorisation, so the manager's own text comes back unchanged, with
    // "NF-e" still in it.
    EXPECT_EQ(descricaoAutorizacaoNFCe(r, TTipoEnvioNFCe::teNFCE), u"Autorizado o uso da NF-e");
    // The code is still 204 here, so the authorised wording comes from the description being
    // "100". TeCFE is worded as NFe.
    r.descricaoRetorno = QStringLiteral("100");
    EXPECT_EQ(descricaoAutorizacaoNFCe(r, TTipoEnvioNFCe::TeCFE), u"Autorizado o uso da NFe");
}

// In the first case the tail of two backslashes and "linedelimiter" goes along with the closing
// mark, while the leading spaces stay.
TEST(RetornoCupom, TheCdataMarkIsTakenWhereItIs) {
    // The mark anywhere in the text goes, and only the mark: nothing before it is lost.
    EXPECT_EQ(limparCDATA(QStringLiteral("  <![CDATA[<nfeProc>x</nfeProc>\\\\linedelimiter]]>")),
              u"  <nfeProc>x</nfeProc>");
    // The opening mark is found in lower case too, and after other text.
    EXPECT_EQ(limparCDATA(QStringLiteral("<?xml?><![cdata[<a/>]]>")), u"<?xml?><a/>");
    EXPECT_EQ(limparCDATA(QStringLiteral("<![CDATA[<a/>]]>")), u"<a/>");
    // Without the opening mark only the closing ones go.
    EXPECT_EQ(limparCDATA(QStringLiteral("<a/>]]>")), u"<a/>");
    EXPECT_EQ(limparCDATA(QStringLiteral("<a>texto</a>")), u"<a>texto</a>");
}

TEST(RetornoCupom, TheCouponsStatusReply) {
    // The reply is a run of NAME=value pairs; "[OK]" is dropped from the values, and the
    // statistics after the last "|" do not reach SitSefaz.
    const auto s = edocs::ValidarStatusNFCe(
        QStringLiteral("AMBIENTE=2 - Homologação|MODOATUAL=Normal|SCAN=[OK]Desativado|NORMAL=[OK]Em "
                       "operação|\r\n[Estatística]x"));
    EXPECT_EQ(s.Ambiente, u"2 - Homologação");
    EXPECT_EQ(s.Modo, 0);
    EXPECT_EQ(s.SitScan, u"Desativado");
    EXPECT_EQ(s.SitSefaz, u"Em operação");
    EXPECT_EQ(edocs::ValidarStatusNFCe(QStringLiteral("AMBIENTE=1|MODOATUAL=FSDA|NORMAL=[OK] x|")).Modo, 1);
    EXPECT_EQ(edocs::ValidarStatusNFCe(QStringLiteral("AMBIENTE=1|MODOATUAL=SCAN;NORMAL=[OK] x|")).Modo, 3);
    // SVCAN gives 0, the same mode as Normal, whereas FSDA gives 1 and SCAN gives 3.
    EXPECT_EQ(edocs::ValidarStatusNFCe(QStringLiteral("AMBIENTE=1|MODOATUAL=SVCAN|NORMAL=[OK] x|")).Modo, 0);
}

TEST(RetornoCupom, ReplaceCaracteres) {
    // The ordinal sign becomes a dot, not a letter, so "nº" ends as "n.".
    EXPECT_EQ(ReplaceCaracteres(QStringLiteral("Ação nº 5")), u"Acao n. 5");
    EXPECT_EQ(ReplaceCaracteres(QStringLiteral("ÁÉÍÓÚ àèìòù ÂÊÎÔÛ ãõ ÃÕ Ç ª ëü ËÜ")),
              u"AEIOU aeiou AEIOU ao AO C . eu EU");
    // Letters outside the replacement set pass through untouched, so the result is not sure to be
    // plain ASCII.
    EXPECT_EQ(ReplaceCaracteres(QStringLiteral("ñ ö x")), u"ñ ö x");
}
