// The console's SAT coupons: send, re-send and cancellation through a SAT client of each
// operation's own.
#include "edocs/cupom/ConsultasCupom.h"
#include "edocs/cupom/OperacoesCupom.h"
#include "edocs/cupom/SAT.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace edocs::cupom {

namespace {

// A coupon with no row gives a null string, which equals no state letter, so ReenviarCFe then
// skips the step it keeps for "P".
QString situacaoDoCupom(db::Connection& c, core::Chave id) {
    db::Query q(nullptr, &c);
    sql::liga(q, "SELECT SITUACAO FROM XELPA_PDV.CUPOM WHERE ID_CUPOM = :ID", {{"ID", id.valor()}});
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

} // namespace

// Failures of the send itself don't reach the caller as exceptions: their text goes into
// descricaoRetorno of the returned result. Errors raised before the try block, such as those from
// creating the client, marking the coupon or reading the CST, do propagate.
TRetornoManager CupomEDoc::EnviarCFeSAT(core::Chave id_Cupom, Fita* mmFita,
                                        const TFormaEmissao& FormaEmissaoSelecionada,
                                        TTipoEnvioNFCe TipoEnvio) {
    // Each line sets its own colour first, so a red failure line doesn't colour the lines logged
    // after it.
    const auto log = [&](const QString& texto, CorFita cor = CorFita::Normal) {
        CorDaFita(mmFita, cor);
        RegistrarLogNFCe(texto, mmFita, id_Cupom);
    };
    TSAT sat(id_Cupom, FtipoConexao, sessao(), ConexaoPDV());
    sat.imprimePdf = imprimePdf;
    sat.pastaTemporaria = pastaTemporaria;
    log(QString());
    log(kSeparador);
    log(QStringLiteral("Início do Envio da CFe ao SAT"));
    log(QStringLiteral(" "));
    TRetornoManager r;
    r.id_documento = id_Cupom;
    setarSituacaoNFCeProcessamento(id_Cupom);
    db::Query cst900(nullptr, &ConexaoPDV());
    // An aggregate without GROUP BY returns one row even when nothing matches, so the null test
    // decides. Coupon 57 with a CST 900 item yields 57 and the flag 1; without one it yields NULL
    // and the flag 0.
    sql::liga(cst900,
              "SELECT max(ID_CUPOM) FROM XELPA_PDV.CUPOM_ITEM WHERE ID_CUPOM = :ID AND ICMS_CST = '900'",
              {{"ID", id_Cupom.valor()}});
    cst900.Open();
    const int existeCST900 = !cst900.IsEmpty() && !cst900.Fields(0).IsNull() ? 1 : 0;
    try {
        log(QStringLiteral("   Enviando arquivo..."));
        TNFCe cfe;
        cfe.id_NFCe = id_Cupom;
        cfe.TipoEnvio = TipoEnvio;
        db::Query parametrosCupom(nullptr, &ConexaoPDV());
        AbreParametrosCupom(parametrosCupom, m_empresa, m_sequencialPdv);
        r = sat.enviarCFESat(existeCST900, cfe, parametrosCupom, mmFita);
        log(QStringLiteral("   Aguardando retorno do SAT..."));
        log(QStringLiteral("   Processando retorno do SAT..."));
        // With codigo 1, any state but "A" is logged in red. With another codigo, "R" and "C" are
        // logged in green and the rest in red: "R" is red for codigo 1 but green for codigo 2.
        if (r.situacao == u"A")
            log(QStringLiteral("   Autorizado o uso da CFe"), CorFita::Sucesso);
        else if (FormaEmissaoSelecionada.codigo == 1 || (r.situacao != u"R" && r.situacao != u"C"))
            log(QStringLiteral("   ") + r.descricaoRetorno, CorFita::Falha);
        else
            log(QStringLiteral("   ") + r.descricaoRetorno, CorFita::Sucesso);
    } catch (const std::exception& e) {
        r.descricaoRetorno = TextoDoErro(e);
        try {
            log(QStringLiteral("   ") + r.descricaoRetorno, CorFita::Falha);
        } catch (const std::exception&) {
            // The send's failure is what the caller reads.
        }
    }
    CorDaFita(mmFita, CorFita::Normal);
    log(QStringLiteral(" "));
    log(QStringLiteral("Término do Envio da CFe ao SAT"));
    log(kSeparador);
    return r;
}

// The service is asked about the coupon before anything is sent, so one it already holds as "A" or
// "C" is not sent twice. True after that query means the state is settled, even when cancelled;
// true after a send means authorised.
bool CupomEDoc::ReenviarCFe(core::Chave idCupom, Fita* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                            const QString&, TTipoEnvioNFCe) {
    // Read before the query, because the query can itself change the state on the coupon's row.
    const QString situacao = situacaoDoCupom(ConexaoPDV(), idCupom);
    TRetornoManager r;
    {
        TSAT sat(idCupom, FtipoConexao, sessao(), ConexaoPDV());
        try {
            r = sat.ConsultarCFeSAT();
        } catch (const TRegistroNaoEncontrado&) {
            // The equipment does not know the coupon: it is sent below.
        } catch (const std::exception& e) {
            // Only an unknown coupon may go on to the send. After any other error it isn't known
            // whether the service holds the coupon, so the resend stops here.
            throw core::Exception(TextoDoErro(e));
        }
    }
    if (r.situacao == u"A" || r.situacao == u"C") {
        RegistrarLogNFCe(QStringLiteral("Atualização realizada!"), mmFita, idCupom);
        RegistrarLogNFCe(r.descricaoRetorno, mmFita, idCupom);
        return true;
    }
    if (situacao == u"P")
        setarSituacaoNFCeDigitacao(idCupom);
    // The kind is fixed to the SAT coupon, whatever kind the caller passed.
    return EnviarCFeSAT(idCupom, mmFita, FormaEmissaoSelecionada, TTipoEnvioNFCe::TeCFE).situacao == u"A";
}

void CupomEDoc::CancelarCFe(core::Chave id_Cupom, const QString&, const QString& Justificativa, Fita* mmFita,
                            const QString& UserName, TTipoEnvioNFCe) {
    TSAT sat(id_Cupom, FtipoConexao, sessao(), ConexaoPDV());
    // Runs while cancelaCupom is executing and captures the client by reference, so it must not be
    // kept beyond this call. Only "C" counts as cancelled; any other state logs the service's text
    // in red and returns false.
    const auto cancelaNoSat = [&](const QString& chave) {
        // The equipment is given the fixed text; the clerk's stays on the coupon.
        const TRetornoManager r = sat.CancelarCFESAT(chave, QStringLiteral("Cancelamento da CFe."));
        if (r.situacao == u"C")
            return true;
        CorDaFita(mmFita, CorFita::Falha);
        RegistrarLogNFCe(QStringLiteral("   ") + r.descricaoRetorno, mmFita, id_Cupom);
        return false;
    };
    cancelaCupom(
        id_Cupom, mmFita, QStringLiteral("CFe"),
        QStringLiteral("Atenção! Somente é permitido cancelar um CFe-SAT na situação \"Autorizada\"!"),
        Justificativa, UserName, cancelaNoSat);
}

} // namespace edocs::cupom
