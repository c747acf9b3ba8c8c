/*
 * Walks the selected NF-e of supplier-pay clients and calls one routine of the database package
 * for each, reporting to the caller's log. SupplierPayClientes supplies the walks from the ids
 * stored in CLAUSULA_IN under key 1, so that selection must be filled beforehand. chamaPacote runs
 * each routine and rewords its failure. What follows a failure depends on the step: revalidation
 * stops at the first, invoicing and slips log it and go on, and a cancellation raises it again. An
 * abort passes through all of them.
 */
#include "integrations/SupplierPay.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

namespace integrations {

namespace {

// The client of an NF-e: its outbound invoice's, else that invoice's order's.
const char* const kClienteDaNota = R"(
  JOIN XELPA_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
  LEFT JOIN XELPA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO
  JOIN XELPA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = COALESCE(S.CODIGO_CLIENTE, P.CODIGO_CLIENTE)
   AND COALESCE(C.FORMA_ANALISE_CREDITO, 0) = 2)";

// With the filter at 0 every NF-e of the selection passes. At 1, an emission form of Null counts
// as 1 and needs 'A'; form 5 needs 'A' when the client's flag is Null or 0, and accepts 'P' too
// when it is 1. DISTINCT removes repeats from the joins, and PostgreSQL then requires each ORDER
// BY column in the select list, which is why columns are selected that the caller does not read.
const char* const kSqlClientes =
    R"(SELECT DISTINCT N.ID_NOTA_FISCAL, N.ESPECIE || ' ' || N.NUMERO_DOCUMENTO DOCUMENTO,
       N.DATA_CRIACAO, N.SERIE, N.ESPECIE, N.NUMERO_DOCUMENTO
  FROM XELPA_NFE.NOTA_FISCAL N %CLIENTE%
  LEFT JOIN XELPA_FIN.FORMA_ANALISE_CREDITO F ON F.FORMA_ANALISE_CREDITO = C.FORMA_ANALISE_CREDITO
 WHERE N.ID_NOTA_FISCAL IN (SELECT CI.NUMERO FROM XELPA.CLAUSULA_IN CI WHERE CI.CHAVE = 1)
   AND (CAST(:FILTRAR_AUTORIZADA AS integer) = 0
        OR (COALESCE(N.FORMA_EMISSAO, 1) <> 5 AND N.SITUACAO = 'A')
        OR (N.FORMA_EMISSAO = 5 AND COALESCE(F.SUPPLIER_ENVIO_NFE_FSDA, 0) = 0 AND N.SITUACAO = 'A')
        OR (N.FORMA_EMISSAO = 5 AND F.SUPPLIER_ENVIO_NFE_FSDA = 1 AND N.SITUACAO IN ('P', 'A')))
 ORDER BY N.DATA_CRIACAO, N.SERIE, N.ESPECIE, N.NUMERO_DOCUMENTO, N.ID_NOTA_FISCAL)";

// The order is left-joined in the shared fragment, but the transaction test fails on Null, so an
// invoice without an order is never counted.
const char* const kSqlCancelamento = R"(SELECT COUNT(*) FROM XELPA_NFE.NOTA_FISCAL N %CLIENTE%
 WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL AND N.DATA_CANCELAMENTO IS NOT NULL
   AND NULLIF(TRIM(P.SUPPLIER_CODIGO_TRANSACAO), '') IS NOT NULL AND P.SUPPLIER_PAY_DATA_CANCELADA IS NULL)";

// The fragment joins on the alias N and brings in S, P and C, so a query with the mark must call
// the NF-e N and may use the other three after it.
QString comCliente(const char* sql) {
    return QString::fromUtf8(sql).replace(QStringLiteral("%CLIENTE%"), QString::fromUtf8(kClienteDaNota));
}

// One routine of the package for one NF-e, in a unit of work of its own; a failure is raised in the
// user's text.
void chamaPacote(const char* rotina, qint64 idNotaFiscal) {
    try {
        db::UnitOfWork::Run([&](db::UnitOfWork&) {
            // A routine name cannot be a bound parameter, so it is written into the text; callers
            // pass fixed literals. The id is bound.
            xelpa::ExecutaSql(QStringLiteral("SELECT xelpa_ven_pkg_supplier_pay.%1(:P_ID_NOTA_FISCAL)")
                                  .arg(QString::fromLatin1(rotina)),
                              {{QStringLiteral("P_ID_NOTA_FISCAL"), idNotaFiscal}});
        });
    } catch (const core::EAbort&) {
        // An abort goes on unchanged, so callers can still tell it from a failure. Other errors
        // are replaced by a new exception with the reworded message.
        throw;
    } catch (const core::Exception& erro) {
        throw core::Exception(xelpa::MensagemServidor(erro.Message()));
    }
}

// The log callback is optional, and going through here lets the walks report without testing for
// it.
void linhaSupplierPay(const AcompanhamentoVendas& a, const QString& texto, TomLog tom) {
    if (a.log)
        a.log(texto, tom);
}

} // namespace

// The whole list is read before it is returned, so what a routine changes during a walk does not
// alter which NF-e are visited.
QList<NotaSupplierPay> SupplierPayClientes(int filtrarAutorizada) {
    const auto q = xelpa::AbreConsulta(comCliente(kSqlClientes),
                                       {{QStringLiteral("FILTRAR_AUTORIZADA"), filtrarAutorizada}});
    QList<NotaSupplierPay> notas;
    for (q->First(); !q->Eof(); q->Next())
        notas.append({q->FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsLargeInt(),
                      q->FieldByName(QStringLiteral("DOCUMENTO")).AsString()});
    return notas;
}

bool SupplierNotaCancelamento(qint64 idNotaFiscal) {
    const auto q =
        xelpa::AbreConsulta(comCliente(kSqlCancelamento), {{QStringLiteral("ID_NOTA_FISCAL"), idNotaFiscal}});
    // COUNT(*) returns one row even when nothing matches, so the field can be read without a test
    // for an empty result.
    return q->Fields(0).AsInteger() > 0;
}

void SupplierPayValidarPreAutorizacoes(const AcompanhamentoVendas& acompanha) {
    // Filter 0, because this step comes before the send and must not depend on an authorisation.
    for (const NotaSupplierPay& n : SupplierPayClientes(0)) {
        linhaSupplierPay(acompanha,
                         QStringLiteral("Supplier Pay - Validando Pré-Autorizações...") + n.documento,
                         TomLog::Progresso);
        // Not caught here: a failure leaves the loop, and the NF-e after it are not revalidated.
        chamaPacote("revalidarpreautorizacao", n.idNotaFiscal);
        linhaSupplierPay(acompanha, QString(), TomLog::Progresso);
        linhaSupplierPay(acompanha, QStringLiteral("Supplier Pay - Pré-Autorizações - Ok"), TomLog::Sucesso);
    }
}

void SupplierPayEnviarFaturamento(const AcompanhamentoVendas& acompanha) {
    for (const NotaSupplierPay& n : SupplierPayClientes(1)) {
        linhaSupplierPay(acompanha, QStringLiteral("Supplier Pay - Enviando Faturamento ...") + n.documento,
                         TomLog::Progresso);
        // The try is inside the loop so that one failure costs only its own NF-e: if the second of
        // three fails, it is put back and logged, and the third is still sent.
        try {
            chamaPacote("enviarfaturamento", n.idNotaFiscal);
            linhaSupplierPay(acompanha, QStringLiteral("Supplier Pay - Faturamento OK"), TomLog::Sucesso);
        } catch (const core::EAbort&) {
            throw;
        } catch (const core::Exception& erro) {
            // Left in processing so that a resolve sends it again; a failure to do so ends the walk.
            if (acompanha.emProcessamento)
                acompanha.emProcessamento(n.idNotaFiscal);
            linhaSupplierPay(acompanha, erro.Message(), TomLog::Falha);
        }
    }
}

void SupplierPaySolicitarBoletos(const AcompanhamentoVendas& acompanha) {
    for (const NotaSupplierPay& n : SupplierPayClientes(1)) {
        linhaSupplierPay(acompanha, QStringLiteral("Supplier Pay - Solicitando Boletos ...") + n.documento,
                         TomLog::Progresso);
        // Unlike the invoicing step, a failure here is only logged and the NF-e is not put back
        // into processing.
        try {
            chamaPacote("solicitarboletos", n.idNotaFiscal);
            linhaSupplierPay(acompanha, QStringLiteral("Supplier Pay - Boletos Ok"), TomLog::Sucesso);
        } catch (const core::EAbort&) {
            throw;
        } catch (const core::Exception& erro) {
            linhaSupplierPay(acompanha, erro.Message(), TomLog::Falha);
        }
    }
}

void SupplierPaySolicitarCancelamento(qint64 idNotaFiscal, const AcompanhamentoVendas& acompanha) {
    // Nothing to cancel is a normal case: it returns without a log line.
    if (!SupplierNotaCancelamento(idNotaFiscal))
        return;
    linhaSupplierPay(acompanha, QStringLiteral("Supplier Pay - Solicitando Cancelamento ..."),
                     TomLog::Progresso);
    try {
        chamaPacote("cancelarfaturamento", idNotaFiscal);
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception&) {
        // The routine's own unit of work has already ended here, so what the callback writes is
        // not undone with it. If the callback itself raises, that error reaches the caller in
        // place of the first.
        if (acompanha.emProcessamento)
            acompanha.emProcessamento(idNotaFiscal);
        // Raises the same exception again, with the text that chamaPacote already reworded, and so
        // the success line below is skipped.
        throw;
    }
    linhaSupplierPay(acompanha, QStringLiteral("Supplier Pay - Cancelamento Ok"), TomLog::Sucesso);
}

} // namespace integrations
