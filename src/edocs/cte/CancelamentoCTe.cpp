/*
 * Reads the data a CT-e cancellation needs and runs the database's own cancellation, both on the
 * caller's connection. Neither function commits, so the caller's transaction decides whether the
 * cancellation stays. The date is read as text in the same format the cancellation parses, so it
 * can be handed on unchanged.
 */
#include "edocs/cte/CancelamentoCTe.h"

#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

#include <exception>

namespace edocs::cte {

namespace {

db::Query& consulta(db::Query& q, const char* sql, core::Chave id_cte) {
    q.SQL().SetText(QString::fromUtf8(sql));
    q.ParamByName(QStringLiteral("ID_CTE")).SetAsChave(id_cte);
    q.Open();
    return q;
}

} // namespace

CTeACancelar lerCTeACancelar(db::Connection& conexao, core::Chave id_cte) {
    db::Query q(nullptr, &conexao);
    // The left joins keep the CT-e even when its company or state is not found; only the tax id or
    // time zone is then empty. A cancellation date already stored wins over the current time.
    consulta(q,
             "SELECT C.SITUACAO, C.CHAVE_ACESSO, C.JUSTIFICATIVA_CANCELAMENTO, xelpa.so_numero(E.CGC) CNPJ, "
             "TO_CHAR(COALESCE(C.DATA_CANCELAMENTO, LOCALTIMESTAMP(0)), 'DD/MM/YYYY HH24:MI:SS') "
             "DATA_CANCELAMENTO_CTE, U.FUSO_HORARIO FUSO FROM XELPA_FIS.CTE C "
             "LEFT JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA "
             "LEFT JOIN XELPA_MAT.ESTADO U ON U.UF = E.UF WHERE C.ID_CTE = :ID_CTE",
             id_cte);
    CTeACancelar c;
    c.id_cte = id_cte;
    // The id is set before this test, so an unknown CT-e returns its id with empty texts.
    if (q.IsEmpty())
        return c;
    const auto campo = [&q](const char* nome) {
        return q.FieldByName(QString::fromLatin1(nome)).AsString();
    };
    c.situacao = campo("SITUACAO");
    c.chave_acesso = campo("CHAVE_ACESSO");
    c.justificativa_cancelamento = campo("JUSTIFICATIVA_CANCELAMENTO");
    c.cnpj = campo("CNPJ");
    c.data_cancelamento_cte = campo("DATA_CANCELAMENTO_CTE");
    c.fuso = campo("FUSO");
    return c;
}

void cancelamentoCTeBanco(db::Connection& conexao, core::Chave id_cte, const QString& data) {
    db::Query usuario(nullptr, &conexao);
    // The user is set on the same connection before the cancellation, which runs for that user.
    usuario.SQL().SetText(
        QStringLiteral("SELECT xelpa_pkg_xelpa.set_usuario(CAST(session_user AS varchar))"));
    usuario.Open();
    db::Query q(nullptr, &conexao);
    // Opening this SELECT executes the cancellation; its result is not read.
    q.SQL().SetText(
        QStringLiteral("SELECT xelpa_fis_pkg_cte.cancelar_cte(:ID_CTE, TO_TIMESTAMP(CAST(:DATA AS varchar), "
                       "'DD/MM/YYYY HH24:MI:SS')::timestamp, CAST('C' AS varchar))"));
    q.ParamByName(QStringLiteral("ID_CTE")).SetAsChave(id_cte);
    q.ParamByName(QStringLiteral("DATA")).SetAsString(data);
    q.Open();
}

} // namespace edocs::cte
