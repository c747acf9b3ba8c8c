/*
 * Answers small questions about one document by its id, such as its model, type, company or e-mail
 * addresses. The single-value lookups share one helper that binds the id, runs the statement and
 * reads the first column, and the callers turn a null into their own default. The e-mail search
 * runs its own query because it gathers several rows into two lists.
 */
#include "edocs/tx2/DocumentosNFe.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace edocs::tx2 {

namespace {

// The first column of the one row of `sql` (bound :ID), Null without a row.
QVariant valor(db::Connection& conexao, const QString& sql, core::Chave id) {
    db::Query q(nullptr, &conexao);
    q.SQL().SetText(sql);
    q.ParamByName(QStringLiteral("ID")).SetAsChave(id);
    q.Open();
    // A missing row and a NULL column both come back as a null variant, so callers cannot tell
    // them apart.
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}

QString texto(db::Connection& conexao, const QString& sql, core::Chave id) {
    const QVariant v = valor(conexao, sql, id);
    return v.isNull() ? QString() : v.toString();
}

} // namespace

QString retornaModeloNFe(db::Connection& conexao, core::Chave id_nota_fiscal) {
    return texto(conexao, QStringLiteral("SELECT xelpa_nfe.modelo_nfe(:ID) MODELO"), id_nota_fiscal);
}

QString retornaModeloCupom(db::Connection& conexao, core::Chave id_cupom) {
    return texto(
        conexao,
        QStringLiteral(
            "SELECT M.CODIGO FROM XELPA_PDV.CUPOM C "
            "JOIN XELPA_PDV.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD "
            "WHERE C.ID_CUPOM = :ID"),
        id_cupom);
}

int retornaTipoDocumentoNFe(db::Connection& conexao, core::Chave id_nota_fiscal) {
    const QVariant v =
        valor(conexao,
              QStringLiteral("SELECT TIPO_DOCUMENTO FROM XELPA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID"),
              id_nota_fiscal);
    // -1 keeps a missing value apart from 0, which is a real document type.
    return v.isNull() ? -1 : v.toInt();
}

qint64 retornaEmpresaNFe(db::Connection& conexao, core::Chave id_nota_fiscal) {
    const QVariant v =
        valor(conexao,
              QStringLiteral("SELECT CODIGO_EMPRESA FROM XELPA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID"),
              id_nota_fiscal);
    return v.isNull() ? 0 : v.toLongLong();
}

namespace {
// The column name is joined into the statement because a bound parameter can only carry a value;
// both callers pass literals. The category's key is cast to text, not the invoice's text to a
// number, so "AB" matches nothing instead of raising a conversion error. Outer spaces are dropped:
// " 12 " finds key 12, but "012" does not.
QString categoriaDaNota(db::Connection& conexao, core::Chave id_nota_fiscal, const char* coluna) {
    // CATEGORIA holds the order category's number as text; a text that is not a number has none.
    return texto(
        conexao,
        QStringLiteral("SELECT C.") + QLatin1String(coluna) +
            QStringLiteral(" FROM XELPA_NFE.NOTA_FISCAL N "
                           "JOIN XELPA_VEN.CATEGORIA_PEDIDO C ON C.SEQUENCIAL_CATEGORIA_PEDIDO::text = "
                           "trim(N.CATEGORIA) WHERE N.ID_NOTA_FISCAL = :ID"),
        id_nota_fiscal);
}
} // namespace

QString CnpjIntermediadorDaNota(db::Connection& conexao, core::Chave id_nota_fiscal) {
    return categoriaDaNota(conexao, id_nota_fiscal, "CNPJ_INTERMEDIADOR");
}

QString PerfilIntermediadorDaNota(db::Connection& conexao, core::Chave id_nota_fiscal) {
    return categoriaDaNota(conexao, id_nota_fiscal, "IDENTIFICACAO_PERFIL");
}

EmailsNFe buscarEmailsNFe(db::Connection& conexao, core::Chave id_nota) {
    db::Query q(nullptr, &conexao);
    // UNION ALL keeps an address registered for both parties in both lists. ORDER BY 4, 5 sorts
    // the whole union by column position: recipients (1) before carriers (2), then by e-mail id,
    // which fixes the order within each list.
    q.SQL().SetText(QStringLiteral(R"(
SELECT 'D' TIPO, M.EMAIL, N.NUMERO_DOCUMENTO, 1 ORDEM, M.ID_ENTIDADE_EMAIL
  FROM XELPA_NFE.NOTA_FISCAL N
  JOIN XELPA_VEN.ENTIDADE_EMAIL M ON M.ID_ENTIDADE = N.ID_ENTIDADE_DEST AND M.TIPO_MAIL = 'FA'
 WHERE N.ID_NOTA_FISCAL = :ID_NOTA
UNION ALL
SELECT 'T', M.EMAIL, N.NUMERO_DOCUMENTO, 2, M.ID_ENTIDADE_EMAIL
  FROM XELPA_NFE.NOTA_FISCAL N
  JOIN XELPA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = N.SEQUENCIAL_TRANSPORTADORA
  JOIN XELPA_VEN.ENTIDADE_EMAIL M ON M.ID_ENTIDADE = T.ID_ENTIDADE AND M.TIPO_MAIL = 'FA'
 WHERE N.ID_NOTA_FISCAL = :ID_NOTA
 ORDER BY 4, 5)"));
    q.ParamByName(QStringLiteral("ID_NOTA")).SetAsChave(id_nota);
    q.Open();
    EmailsNFe e;
    for (; !q.Eof(); q.Next()) {
        QString& lista =
            q.FieldByName(QStringLiteral("TIPO")).AsString() == u"D" ? e.destinatario : e.transportadora;
        if (!lista.isEmpty())
            lista += QLatin1Char(',');
        lista += q.FieldByName(QStringLiteral("EMAIL")).AsString();
        // Both branches read the same invoice, so each row rewrites the same number. With no
        // address row it stays empty.
        e.numeroDocumento = q.FieldByName(QStringLiteral("NUMERO_DOCUMENTO")).AsString();
    }
    return e;
}

} // namespace edocs::tx2
