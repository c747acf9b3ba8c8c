/*
 * Reads and writes the coupon's data in the XELPA_PDV schema. Single-value lookups go through abre
 * and updates through ExecutaCupom, which gives each statement its own unit of work. The settings
 * take two steps: AbreParametrosCupom leaves the query open on one row, and LeParametrosCupom
 * copies that row into a structure. None of the writers reports an id that matches no row: the
 * UPDATE then changes nothing and no error is raised.
 */
#include "edocs/cupom/ConsultasCupom.h"

#include "edocs/manager/LigaSql.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

namespace edocs::cupom {

namespace {

using sql::liga;
using sql::textoOuNulo;
using sql::Valores;

// Gives the first column of the first row, or an invalid QVariant when there is none. A NULL
// column and a missing row both become an empty text in the callers that use toString().
QVariant abre(db::Connection& c, const char* texto, Valores valores) {
    db::Query q(nullptr, &c);
    liga(q, texto, valores);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0).AsVariant();
}

} // namespace

// Commit is reached only if ExecSQL succeeds; an exception leaves the unit uncommitted and goes on
// to the caller.
void ExecutaCupom(db::Connection& c, const char* texto, sql::Valores valores) {
    db::UnitOfWork unit(c);
    db::Query q(nullptr, &c);
    liga(q, texto, valores);
    q.ExecSQL();
    unit.Commit();
}

// The program's own exceptions carry a QString, which is taken directly; for others what() is read
// as UTF-8.
QString TextoDoErro(const std::exception& e) {
    if (const auto* x = dynamic_cast<const core::Exception*>(&e))
        return x->Message();
    return QString::fromUtf8(e.what());
}

void AbreParametrosCupom(db::Query& q, int empresa, core::Chave sequencialPdv) {
    // Closed first, so the same query object can be reused for another company or point of sale.
    q.Close();
    // The descending order puts a point of sale's own parameter row before the general one, stored
    // as 0 or NULL: for point of sale 3, row 3 wins over row 0. When 0 is asked for, the highest
    // own row wins; with general rows only, the lowest point of sale does. PDV is an inner join,
    // so a company without a point of sale gives no row.
    liga(q,
         "SELECT P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, "
         "XELPA_PDV.SENHA_EDOC(P.CODIGO_EMPRESA, P.SEQUENCIAL_PDV) EDOC_SENHA, P.EDOC_SERIE_SCAN, "
         "P.EDOC_MOTIVOS_CONTINGENCIA, P.EDOC_DELIMITADOR, P.VERSAO_XML_NFCE, P.VERSAO_XML, "
         "XELPA_PDV.SO_NUMERO(E.CGC) CNPJ, P.IMPRESSORAS_EDOC, PDV.NFCE_IMPRESSORA, PDV.FORMA_IMPRESSAO, "
         "PDV.SERIE_NOTA, PDV.CONTINGENCIA_FORMA, VE.SERIE SERIE_NFE, P.SAT_DELIMITADOR, "
         "COALESCE(NULLIF(PDV.TIPO_EMISSAO_CONTINGENCIA, 0), 9) TIPO_EMISSAO_CONTINGENCIA, "
         "COALESCE(PDV.CONTINGENCIA_MOTIVO, 'Contingência OFFLINE configurada automaticamente pelo sistema') "
         "CONTINGENCIA_MOTIVO "
         "FROM XELPA_PDV.PARAMETROS P "
         "JOIN XELPA_PDV.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA "
         "JOIN XELPA_PDV.PDV PDV ON PDV.CODIGO_EMPRESA = P.CODIGO_EMPRESA "
         " AND (:SEQUENCIAL_PDV = 0 OR PDV.SEQUENCIAL_PDV = :SEQUENCIAL_PDV) "
         "LEFT JOIN XELPA_PDV.PARAMETROS_VENDA VE ON VE.CODIGO_EMPRESA = P.CODIGO_EMPRESA "
         "WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA "
         "  AND COALESCE(P.SEQUENCIAL_PDV, 0) IN (0, PDV.SEQUENCIAL_PDV) "
         "ORDER BY COALESCE(P.SEQUENCIAL_PDV, 0) DESC, PDV.SEQUENCIAL_PDV LIMIT 1",
         {{"SEQUENCIAL_PDV", sequencialPdv.valor()}, {"CODIGO_EMPRESA", empresa}});
    q.Open();
}

// Reads the current row, so q must already be open on the statement above; the names must match
// its column aliases.
ParametrosCupom LeParametrosCupom(const db::Query& q) {
    const auto texto = [&](const char* nome) {
        return q.FieldByName(QLatin1String(nome)).AsString();
    };
    ParametrosCupom p;
    p.versaoXmlNFCe = texto("VERSAO_XML_NFCE");
    p.versaoXml = texto("VERSAO_XML");
    p.nfceImpressora = texto("NFCE_IMPRESSORA");
    p.formaImpressao = texto("FORMA_IMPRESSAO");
    p.serieNota = texto("SERIE_NOTA");
    p.serieNFe = texto("SERIE_NFE");
    p.impressorasEdoc = texto("IMPRESSORAS_EDOC");
    p.motivosContingencia = texto("EDOC_MOTIVOS_CONTINGENCIA");
    p.contingenciaMotivo = texto("CONTINGENCIA_MOTIVO");
    p.tipoEmissaoContingencia = q.FieldByName(QStringLiteral("TIPO_EMISSAO_CONTINGENCIA")).AsVariant();
    // Kept as a QVariant because the column has no default in the statement, so NULL stays
    // distinct from 0. The emission type above falls back to 9 for NULL or 0.
    p.contingenciaForma = q.FieldByName(QStringLiteral("CONTINGENCIA_FORMA")).AsVariant();
    return p;
}

QString LogVendaDoCupom(db::Connection& c, core::Chave idCupom) {
    return abre(c, "SELECT LOG_OPERACAO_VENDA FROM XELPA_PDV.CUPOM WHERE ID_CUPOM = :ID",
                {{"ID", idCupom.valor()}})
        .toString();
}

// Replaces the whole column. To add to a log, read it with LogVendaDoCupom and pass the joined
// text.
void GravaLogVenda(db::Connection& c, core::Chave idCupom, const QString& log) {
    ExecutaCupom(c, "UPDATE XELPA_PDV.CUPOM SET LOG_OPERACAO_VENDA = :LOG WHERE ID_CUPOM = :ID",
                 {{"LOG", textoOuNulo(log)}, {"ID", idCupom.valor()}});
}

void GravaLogEnvio(db::Connection& c, core::Chave idCupom, const QString& log) {
    ExecutaCupom(c, "UPDATE XELPA_PDV.CUPOM SET LOG_OPERACAO_ENVIO = :LOG WHERE ID_CUPOM = :ID",
                 {{"LOG", textoOuNulo(log)}, {"ID", idCupom.valor()}});
}

// The row is chosen by s.id_documento, which the caller must have filled in. The date is trimmed
// so that blanks alone count as no date; a text that does not fit the mask raises an error and
// does not fall back to the current time.
void GravaAutorizada(db::Connection& c, const TRetornoManager& s) {
    try {
        ExecutaCupom(
            c,
            "UPDATE XELPA_PDV.CUPOM SET SITUACAO = 'A', NUMERO_PROTOCOLO = :PROTOCOLO, "
            "DATA_AUTORIZACAO = COALESCE(TO_TIMESTAMP(:DATA, 'DD/MM/YYYY HH24:MI:SS'), LOCALTIMESTAMP(0)), "
            "CHAVE_ACESSO = :CHAVE WHERE ID_CUPOM = :ID",
            {{"PROTOCOLO", textoOuNulo(s.protocolo)},
             {"DATA", textoOuNulo(s.dataAutorizacao.trimmed())},
             {"CHAVE", textoOuNulo(s.chaveAcesso)},
             {"ID", s.id_documento.valor()}});
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Ocorreu o seguinte erro ao atualizar a NFCe com autorizada: ") +
                              TextoDoErro(e));
    }
}

// Neither the letter nor the coupon's present situation is checked here, so the caller decides
// whether the change is allowed.
void GravaSituacao(db::Connection& c, core::Chave idCupom, QChar situacao, const QString& erro) {
    try {
        ExecutaCupom(c, "UPDATE XELPA_PDV.CUPOM SET SITUACAO = :SITUACAO WHERE ID_CUPOM = :ID",
                     {{"SITUACAO", QString(situacao)}, {"ID", idCupom.valor()}});
    } catch (const std::exception& e) {
        throw core::Exception(erro + TextoDoErro(e));
    }
}

// The condition on 1 leaves rows holding 0 or NULL untouched, so calling it again changes nothing.
void NaoResolverContingencia(db::Connection& c, core::Chave idCupom) {
    ExecutaCupom(c,
                 "UPDATE XELPA_PDV.CUPOM SET RESOLVER_CONTINGENCIA_OFFLINE = 0 "
                 "WHERE ID_CUPOM = :ID AND RESOLVER_CONTINGENCIA_OFFLINE = 1",
                 {{"ID", idCupom.valor()}});
}

// Both columns are set by one statement, so the stored XML and reply belong to the same call.
void GravaRetornoSefaz(db::Connection& c, core::Chave idCupom, const QString& xml, const QString& retorno) {
    ExecutaCupom(c,
                 "UPDATE XELPA_PDV.CUPOM SET XML_SEFAZ = :XML, RETORNO_SEFAZ = :RETORNO WHERE ID_CUPOM = :ID",
                 {{"XML", textoOuNulo(xml)}, {"RETORNO", textoOuNulo(retorno)}, {"ID", idCupom.valor()}});
}

QString DescricaoSituacao(db::Connection& c, const QString& situacao) {
    return abre(c, "SELECT XELPA_PDV.DESCRICAO_SITUACAO(:SITUACAO)", {{"SITUACAO", situacao}}).toString();
}

// Left as a QVariant so the caller can tell an unknown coupon, which gives an invalid value, from
// a company number.
QVariant EmpresaDoCupom(db::Connection& c, core::Chave idCupom) {
    return abre(c, "SELECT CODIGO_EMPRESA FROM XELPA_PDV.CUPOM WHERE ID_CUPOM = :ID",
                {{"ID", idCupom.valor()}});
}

} // namespace edocs::cupom
