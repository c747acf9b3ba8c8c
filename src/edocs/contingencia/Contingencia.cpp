/*
 * Runs the SQL behind the emission modes and the printer preference. Single values come through
 * one helper that returns the first column of the first row, and writes run inside a unit of work
 * that is committed explicitly at the end. The point-of-sale writes use the caller's connection,
 * while the other functions use the default one. Log rows copy the contingency date from the
 * registry, so the registry has to be updated before the log is written for the log to carry the
 * new date.
 */
#include "edocs/contingencia/Contingencia.h"

#include "edocs/manager/LigaSql.h"

#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Param.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

#include <initializer_list>
#include <utility>

namespace edocs {

namespace {

using sql::liga;
using sql::textoOuNulo;
using sql::Valores;

// No row and a null column both come back as a null variant, which toInt() turns into 0. Callers
// for whom the two cases differ from 0 must test isNull() first.
QVariant umValor(const char* sql, Valores valores) {
    db::Query q;
    liga(q, sql, valores);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}

// The unit and the query share the same connection, so the statement belongs to the transaction
// being committed. An exception in ExecSQL leaves before Commit.
void executa(db::Connection& conexao, const char* sql, Valores valores) {
    db::UnitOfWork unit(conexao);
    db::Query q(nullptr, &conexao);
    liga(q, sql, valores);
    q.ExecSQL();
    unit.Commit();
}

} // namespace

void setarFormaEmissaoNFe(core::Chave id_nota, int forma_emissao, const QString& justificativa) {
    try {
        // The unit lives inside the try block, so it is already destroyed when the handler builds
        // the message.
        db::UnitOfWork unit;
        db::Query q;
        liga(q,
             "SELECT xelpa_nfe_pkg_nota_fiscal.setarformaemissao(:p_id_nota, :p_forma_emissao, "
             ":p_justificativa)",
             {{"p_id_nota", id_nota.valor()},
              {"p_forma_emissao", forma_emissao},
              {"p_justificativa", textoOuNulo(justificativa)}});
        // The database function is called through a SELECT, so opening the query is what performs
        // the write, and the commit is needed although nothing is read back.
        q.Open();
        unit.Commit();
    } catch (const core::Exception& e) {
        throw core::Exception(QStringLiteral("Problemas ao setar a forma de Emissão para Contingência! ") +
                              e.Message());
    }
}

int ContaDocumentosEPEC(const QVariant& codigoEmpresa) {
    // Characters 21 and 22 of an access key hold the document model, so SUBSTR(..., 21, 2) = '55'
    // keeps NF-e only. The count always yields one row, 0 when nothing is waiting.
    return umValor("SELECT COUNT(*) FROM XELPA_NFE.NOTA_FISCAL N "
                   " WHERE N.CODIGO_EMPRESA = :CODIGO_EMPRESA AND N.CHAVE_ACESSO IS NOT NULL "
                   "   AND SUBSTR(N.CHAVE_ACESSO, 21, 2) = '55' AND N.SITUACAO = 'P' AND N.FORMA_EMISSAO = 4",
                   {{"CODIGO_EMPRESA", codigoEmpresa}})
        .toInt();
}

bool PermiteContingenciaFSDA(const QVariant& codigoEmpresa) {
    const QVariant v = umValor("SELECT COALESCE(P.PERMITE_CONTIGENCIA_FSDA, 1) FROM XELPA_VEN.PARAMETROS P "
                               " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA",
                               {{"CODIGO_EMPRESA", codigoEmpresa}});
    // A null here means the company has no parameter row; a row with a null column already became
    // 1 in the SQL. A stored value other than 1 denies the permission.
    return v.isNull() || v.toInt() == 1;
}

void AtualizarTipoEmissaoPDVs(db::Connection& conexao, int tipoEmissao, const QVariant& codigoEmpresa,
                              const QString& motivoContingencia, const QDateTime& dataContingencia) {
    // An invalid date is bound as a null that still has the date-time type, which clears any
    // earlier contingency date. Inactive points of sale keep their old emission type.
    executa(conexao,
            "UPDATE XELPA_PDV.PDV SET TIPO_EMISSAO = :TIPO_EMISSAO, CONTINGENCIA_DATA = :CONTINGENCIA_DATA, "
            "       CONTINGENCIA_MOTIVO = :CONTINGENCIA_MOTIVO "
            " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND ATIVO = 1",
            {{"TIPO_EMISSAO", tipoEmissao},
             {"CONTINGENCIA_DATA", dataContingencia.isValid() ? QVariant(dataContingencia)
                                                              : QVariant(QMetaType(QMetaType::QDateTime))},
             {"CONTINGENCIA_MOTIVO", textoOuNulo(motivoContingencia)},
             {"CODIGO_EMPRESA", codigoEmpresa}});
}

void InserirLogTipoEmissao(db::Connection& conexao, const QVariant& sequencialPDV, int tipoEmissao,
                           const QVariant& idUsuario, const QVariant& codigoEmpresa, const QString& motivo,
                           const QString& usuario, const QVariant& contingenciaForma) {
    // One INSERT ... SELECT writes all the rows, so they are stored together or not at all. If
    // point of sale 7 made the change with the reason "Sem internet", its own row holds just that
    // text, and the row of point 9 holds "Tipo Emissão Alterado pelo PDV:  7 Motivo: Sem
    // internet". The casts give the parameters a definite type inside the CASE and the
    // concatenation. A registry row without a contingency date is logged with the current time.
    executa(
        conexao,
        "INSERT INTO XELPA_PDV.PDV_LOG_TIPO_EMISSAO (ID_PDV_LOG_TIPO_EMISSAO, SEQUENCIAL_PDV, DATA, MOTIVO, "
        "       TIPO_EMISSAO, USUARIO, ID_USUARIO, CONTINGENCIA_FORMA) "
        "SELECT NEXTVAL('XELPA_PDV.SQ_PDV_LOG_TIPO_EMISSAO'), P.SEQUENCIAL_PDV, "
        "       COALESCE(P.CONTINGENCIA_DATA, LOCALTIMESTAMP(0)), "
        "       SUBSTR(CASE WHEN P.SEQUENCIAL_PDV = CAST(:SEQUENCIAL_PDV AS NUMERIC) THEN CAST(:MOTIVO AS "
        "VARCHAR) "
        "            ELSE 'Tipo Emissão Alterado pelo PDV:  ' || CAST(CAST(:SEQUENCIAL_PDV AS NUMERIC) AS "
        "VARCHAR) "
        "                 || ' Motivo: ' || CAST(:MOTIVO AS VARCHAR) END, 1, 256), "
        "       :TIPO_EMISSAO, :USUARIO, :ID_USUARIO, :CONTINGENCIA_FORMA "
        "  FROM XELPA_PDV.PDV P "
        " WHERE P.ATIVO = 1 AND P.MODO_INTEGRACAO = 'ONLINE' AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA",
        {{"SEQUENCIAL_PDV", sequencialPDV},
         {"MOTIVO", textoOuNulo(motivo)},
         {"TIPO_EMISSAO", tipoEmissao},
         {"USUARIO", textoOuNulo(usuario)},
         {"ID_USUARIO", idUsuario},
         {"CONTINGENCIA_FORMA", contingenciaForma},
         {"CODIGO_EMPRESA", codigoEmpresa}});
}

int DiasParaVencimento(const QString& dataVencimento) {
    // Casting to DATE drops the time before subtracting, so a certificate that expires later today
    // gives 0, one that expires tomorrow gives 1 and one that expired yesterday gives -1.
    return umValor("SELECT CAST(TO_TIMESTAMP(:DATA, 'DD/MM/YYYY HH24:MI:SS') AS DATE) - CURRENT_DATE",
                   {{"DATA", dataVencimento}})
        .toInt();
}

PreferenciaImpressao CarregaPreferenciaImpressao() {
    PreferenciaImpressao p;
    // The employee is found by the database login, ignoring case. With no match the entity stays
    // null, the comparison in the next query matches no row, and the default preferences are
    // returned.
    p.idEntidade = umValor("SELECT F.ID_ENTIDADE FROM XELPA_RH.FUNCIONARIO F "
                           " WHERE UPPER(F.USERNAME) = UPPER(TRIM(SESSION_USER)) LIMIT 1",
                           {});
    db::Query q;
    liga(q,
         "SELECT U.ID_USUARIO_PREFERENCIAS, U.UTILIZA_IMPRESSAO_EDOC, U.IMPRESSORA FROM "
         "XELPA.USUARIO_PREFERENCIAS U "
         " WHERE U.ID_ENTIDADE = :ID_ENTIDADE ORDER BY U.ID_USUARIO_PREFERENCIAS LIMIT 1",
         {{"ID_ENTIDADE", p.idEntidade}});
    q.Open();
    if (!q.IsEmpty()) {
        p.id = q.FieldByName(QStringLiteral("ID_USUARIO_PREFERENCIAS")).Value();
        const db::Field& utiliza = q.FieldByName(QStringLiteral("UTILIZA_IMPRESSAO_EDOC"));
        // A null flag reads as false; any number other than 0 reads as true.
        p.utilizaEdoc = !utiliza.IsNull() && utiliza.AsInteger() != 0;
        p.impressora = q.FieldByName(QStringLiteral("IMPRESSORA")).AsString();
    }
    return p;
}

void SalvaPreferenciaImpressao(PreferenciaImpressao& p) {
    db::UnitOfWork unit;
    // The key is remembered before it can change and put back on rollback. Otherwise a failed
    // insert would leave `p` with the key of a row that does not exist, and the next save would
    // update nothing.
    const QVariant anterior = p.id;
    unit.OnRollback([&p, anterior] { p.id = anterior; });
    // Decided before the key is drawn, because from then on `p.id` is no longer null and could not
    // tell an insert from an update.
    const bool nova = p.id.isNull();
    if (nova)
        p.id = umValor("SELECT NEXTVAL('XELPA.SQ_USUARIO_PREFERENCIAS')", {});
    db::Query q;
    liga(q,
         nova ? "INSERT INTO XELPA.USUARIO_PREFERENCIAS (ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC, "
                "IMPRESSORA, "
                "       ID_ENTIDADE) VALUES (:ID, :UTILIZA, :IMPRESSORA, :ID_ENTIDADE)"
              : "UPDATE XELPA.USUARIO_PREFERENCIAS SET UTILIZA_IMPRESSAO_EDOC = :UTILIZA, IMPRESSORA = "
                ":IMPRESSORA, "
                "       ID_ENTIDADE = :ID_ENTIDADE WHERE ID_USUARIO_PREFERENCIAS = :ID",
         {{"ID", p.id},
          {"UTILIZA", p.utilizaEdoc ? 1 : 0},
          {"IMPRESSORA", textoOuNulo(p.impressora)},
          {"ID_ENTIDADE", p.idEntidade}});
    q.ExecSQL();
    unit.Commit();
}

} // namespace edocs
