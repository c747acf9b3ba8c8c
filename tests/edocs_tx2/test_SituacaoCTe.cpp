// The CT-e row's transitions and the check of the manager's cancellation reply, on the fixture's
// CT-e in processing.
#include "FixtureCTe.h"

#include "edocs/cte/SituacaoCTe.h"

#include "platform/core/Exception.h"

#include <gtest/gtest.h>

using namespace edocs;
using namespace edocs::cte;
using namespace tx2test;

namespace {

// The row's written columns, the Null ones left out.
const QString kLinha = QStringLiteral(
    "SELECT concat_ws('|', situacao, forma_emissao, numero_protocolo, to_char(data_autorizacao, 'YYYY-MM-DD "
    "HH24:MI:SS'), "
    "numero_protocolo_cancelamento, justificativa_cancelamento, usuario_cancelamento, xml_cancelamento, "
    "to_char(data_cancelamento, 'YYYY-MM-DD HH24:MI:SS')) FROM xelpa_fis.cte WHERE id_cte = 890002");
// The evidence that the database's own cancellation ran: it logs a line such as "CTe 890002 G".
// The row cannot show this, because its state is written whether or not that cancellation runs, so
// the tests count these lines.
const QString kCancelamentosNoBanco = QStringLiteral(
    "SELECT count(*) FROM xelpa.log_xelpa WHERE form = 'PKG_CTE' AND observacao LIKE 'CTe 890002 %'");

} // namespace

class SituacaoCTeTest : public CTeTest {};

// concat_ws skips nulls, so "P|1" means that only the state and the issue mode are filled: the
// protocol and date carried by r are not stored while its state is P. With A the same r fills
// both, and 10/03/2026 is read day first.
TEST_F(SituacaoCTeTest, AutorizadaSoComResultadoA) {
    TRetornoManager r;
    r.id_documento = core::Chave(kCTe400);
    r.protocolo = QStringLiteral("141260000012345");
    r.dataAutorizacao = QStringLiteral("10/03/2026 10:05:30");
    r.situacao = QStringLiteral("P");
    setarSituacaoCTeAutorizada(Db(), r);
    EXPECT_EQ(Scalar(kLinha), QStringLiteral("P|1"));
    r.situacao = QStringLiteral("A");
    setarSituacaoCTeAutorizada(Db(), r);
    EXPECT_EQ(Scalar(kLinha), QStringLiteral("A|1|141260000012345|2026-03-10 10:05:30"));
}

TEST_F(SituacaoCTeTest, DigitacaoVoltaAoModoNormal) {
    // The fixture's row is in mode 1, so it is moved to 5 first. Otherwise the 1 in "D|1" would
    // not show that the transition resets the mode.
    Sql(QStringLiteral("UPDATE xelpa_fis.cte SET forma_emissao = 5 WHERE id_cte = 890002"));
    setarSituacaoCTeDigitacao(Db(), core::Chave(kCTe400));
    EXPECT_EQ(Scalar(kLinha), QStringLiteral("D|1"));
}

TEST_F(SituacaoCTeTest, DenegadaCancelaNoBancoComG) {
    setarSituacaoCTeDenegado(Db(), core::Chave(kCTe400));
    EXPECT_EQ(Scalar(kLinha), QStringLiteral("G|1"));
    // Unlike the authorisation and the return to typing, this transition has a database side, and
    // the log line ends in the state just written.
    EXPECT_EQ(Conta(kCancelamentosNoBanco), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT observacao FROM xelpa.log_xelpa WHERE form = 'PKG_CTE'")),
              QStringLiteral("CTe 890002 G"));
}

TEST_F(SituacaoCTeTest, CanceladaPelaConsultaCancelaNoBancoAPropriaNao) {
    ConsultaCancelamentoCTe consulta;
    QStringList chaves;
    // The transition gets the date and the XML through these callbacks. The list is captured by
    // reference and so records each access key asked for.
    consulta.dataCancelamento = [&](const QString& chave) {
        chaves.append(chave);
        return QStringLiteral("11/03/2026 08:00:00");
    };
    // A failure to fetch the XML must not stop the transition: the row still gets C and the date,
    // only without the XML.
    consulta.xmlCancelamento = [](const QString&) -> QString {
        throw core::Exception(QStringLiteral("sem XML"));
    };
    const QString chave = QStringLiteral("41260311222333000181570010000004571000004574");

    // The console's own cancellation: its road did the database side.
    setarSituacaoCTeCancelado(Db(), core::Chave(kCTe400), chave, kCancelamentoProprio, consulta);
    EXPECT_EQ(Scalar(kLinha), QStringLiteral("C|1|2026-03-11 08:00:00"));
    EXPECT_EQ(Conta(kCancelamentosNoBanco), 0);
    // One entry means that the date was asked for once, and by the access key, not by the row's
    // id.
    EXPECT_EQ(chaves, QStringList{chave});

    // Found cancelled when consulting: the database's cancellation runs, once.
    consulta.xmlCancelamento = [](const QString&) {
        return QStringLiteral("<procEventoCTe/>");
    };
    // The row is already C from the first call. The repeated transition is accepted and fills in
    // the XML that was missing.
    setarSituacaoCTeCancelado(Db(), core::Chave(kCTe400), chave, kCancelamentoConsulta, consulta);
    EXPECT_EQ(Scalar(kLinha), QStringLiteral("C|1|<procEventoCTe/>|2026-03-11 08:00:00"));
    EXPECT_EQ(Conta(kCancelamentosNoBanco), 1);
}

TEST_F(SituacaoCTeTest, FalhaLevantaAMensagemDaTransicao) {
    // The database's cancellation refuses an unknown CT-e: the state written before it is undone.
    try {
        setarSituacaoCTeDenegado(Db(), core::Chave(899999));
        FAIL() << "sem exceção";
    } catch (const core::Exception& e) {
        // The message starts with the transition's text up to the carriage return. Only that start
        // and the id are compared, not the wording around the id.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Problemas ao setar a CTe em digitação\r")))
            << e.what();
        EXPECT_TRUE(e.Message().contains(u"899999")) << e.what();
    }
    // The second argument makes current_setting return null for a setting never made, where it
    // would otherwise raise. A failed transition must not leave the session at S.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT current_setting('xelpa.replicacao', true)")) == u"S", false);
}

TEST_F(SituacaoCTeTest, RetornoDoCancelamento) {
    CancelamentoCTe c;
    c.delimitador = QStringLiteral("|");
    c.justificativa = QStringLiteral("Valor do frete digitado errado");
    QStringList verde;
    c.logSucesso = [&](const QString& t) {
        verde.append(t);
    };

    // A rejection raises its reason and writes nothing.
    try {
        // The reply reads protocol, code, message, split by the delimiter in c. Here the protocol
        // is empty, and code 220 is not one of the accepted ones.
        validaRetornoCancelamentoCTe(Db(), QStringLiteral("|220|Rejeição: prazo de cancelamento superior"),
                                     core::Chave(kCTe400), c);
        FAIL() << "sem exceção";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Rejeição: prazo de cancelamento superior"));
    }
    EXPECT_EQ(Scalar(kLinha), QStringLiteral("P|1"));
    EXPECT_TRUE(verde.isEmpty());

    // Both codes count as a registered cancellation. The second pass runs on a row that is already
    // C and must give the same result.
    for (const QString& codigo : {QStringLiteral("135"), QStringLiteral("101")}) {
        verde.clear();
        EXPECT_EQ(validaRetornoCancelamentoCTe(Db(),
                                               QStringLiteral("141260000099999|") + codigo +
                                                   QStringLiteral("|Evento registrado"),
                                               core::Chave(kCTe400), c),
                  codigo);
        EXPECT_EQ(c.ultimaMensagem, QStringLiteral("Evento registrado"));
        // The success log takes an empty line before the message, so each reply stands apart.
        EXPECT_EQ(verde, (QStringList{QString(), QStringLiteral("Evento registrado")}));
    }
    const QString usuario = Scalar(QStringLiteral("SELECT trim(upper(session_user))"));
    // Neither a date nor an XML follows the user: this check stores just the protocol, the reason
    // and who cancelled.
    EXPECT_EQ(Scalar(kLinha),
              QStringLiteral("C|1|141260000099999|Valor do frete digitado errado|") + usuario);
    // The database's cancellation is the road's, not this check's.
    EXPECT_EQ(Conta(kCancelamentosNoBanco), 0);
}

// The first argument is enough alone; the second counts only together with the third.
TEST(PaginaCTeAtiva, PaginaDoCTeOuViagemEmVista) {
    EXPECT_TRUE(paginaCTeAtiva(true, false, false));
    EXPECT_TRUE(paginaCTeAtiva(false, true, true));
    EXPECT_FALSE(paginaCTeAtiva(false, true, false));
    EXPECT_FALSE(paginaCTeAtiva(false, false, true));
}
