/*
 * Checks a range of document numbers to be voided, builds the request's fields, reads the
 * manager's reply and records the range in the database. The pieces fit together in the order
 * recusaFaixa, the field builder for the document kind, validaExceptionInutilizacao on the reply,
 * lerRetornoInutilizacao, and last the matching gravar function, which stores the protocol read
 * from the reply. They share no state and send nothing to the manager themselves, so keeping that
 * order is up to the caller.
 */
#include "edocs/manager/Inutilizacao.h"

#include "edocs/manager/CodificaUrl.h"
#include "edocs/manager/LigaSql.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

namespace edocs {

using sql::liga;

namespace {

constexpr int kMinimoMotivo = 15;

// What follows the first `n` commas (the whole text when there are fewer).
QString depoisDasVirgulas(QString texto, int n) {
    for (int i = 0; i < n; ++i) {
        const qsizetype v = texto.indexOf(QLatin1Char(','));
        // Commas already passed stay consumed: with n = 2, "a,b,c" gives "c" and "a,b" gives "b".
        if (v < 0)
            break;
        texto = texto.mid(v + 1);
    }
    return texto;
}

// The first word taken off `texto`.
QString primeiraPalavra(QString& texto) {
    // One blank is consumed per call, so two in a row make the next word empty. Without a blank
    // the whole text is the word and nothing is left.
    const qsizetype b = texto.indexOf(QLatin1Char(' '));
    const QString palavra = b < 0 ? texto : texto.left(b);
    texto = b < 0 ? QString() : texto.mid(b + 1);
    return palavra;
}

} // namespace

std::optional<RecusaFaixa> recusaFaixa(const FaixaInutilizacao& f, bool comEmitente, bool temEmitente) {
    // The checks stop at the first failure, and the blank ones come first so that the comparison
    // below has text to convert.
    if (f.numeroInicial.trimmed().isEmpty())
        return RecusaFaixa{QStringLiteral("O Campo faixa inicial deve ser preenchido!")};
    if (f.numeroFinal.trimmed().isEmpty())
        return RecusaFaixa{QStringLiteral("O Campo faixa final deve ser preenchido!")};
    if (f.serie.trimmed().isEmpty())
        return RecusaFaixa{QStringLiteral("O Campo Série deve ser preenchido!")};
    if (comEmitente && !temEmitente)
        return RecusaFaixa{QStringLiteral("O Emitente deve ser preenchido!")};
    // Compared as numbers, since as text "9" would sort after "10". Equal ends pass, giving a
    // range of one number; text that is not a number converts to 0.
    if (f.numeroFinal.trimmed().toLongLong() < f.numeroInicial.trimmed().toLongLong())
        return RecusaFaixa{
            QStringLiteral("O campo faixa inicial não pode ser maior que o campo faixa final!"), true};
    // Exactly 15 characters are enough, and blanks count because motivo is not trimmed.
    if (f.motivo.size() < kMinimoMotivo)
        return RecusaFaixa{QStringLiteral("O Campo motivo deve ser preenchido e ter mais de 15 caracteres!")};
    return std::nullopt;
}

bool inutilizacaoAceita(const QString& retorno) {
    // The absence of an error word is not enough: the reply must also hold 102 between bars, so
    // "|1102|" does not pass. REJEICAO is matched without accents.
    const QString u = retorno.toUpper();
    return !u.contains(QLatin1String("EXCEPTION")) && !u.contains(QLatin1String("REJEICAO")) &&
           retorno.contains(QLatin1String("|102|"));
}

void validaExceptionInutilizacao(const QString& retorno) {
    // The first two comma-separated fields are cut from the message: "EXCEPTION,EErro,Falha"
    // raises "Falha". The comma is fixed here, whatever delimiter the settings hold.
    if (!inutilizacaoAceita(retorno))
        throw core::Exception(depoisDasVirgulas(retorno, 2));
}

RetornoInutilizacao lerRetornoInutilizacao(const QString& retorno, bool cte) {
    // Trimmed before the split, as a leading blank would make the protocol empty.
    QString texto = retorno.trimmed();
    texto.replace(QLatin1Char('|'), QLatin1Char(' ')).replace(QLatin1Char(';'), QLatin1Char(' '));
    RetornoInutilizacao r;
    r.protocolo = primeiraPalavra(texto);
    if (cte) {
        // The second word is dropped: "123|102|Ok" becomes "123 102 Ok", giving protocol "123" and
        // message "Ok".
        primeiraPalavra(texto);
        r.mensagem = texto.trimmed();
    } else {
        // Here the message starts after the first comma: "123|102|x, Ok" gives "Ok". Without a
        // comma it is everything after the protocol.
        r.mensagem = depoisDasVirgulas(texto, 1).trimmed();
    }
    return r;
}

Campos camposInutilizacaoNFe(const QString& grupo, const QString& cnpj, int ano, const FaixaInutilizacao& f) {
    return {{QStringLiteral("Grupo"), grupo},
            {QStringLiteral("CNPJ"), cnpj},
            {QStringLiteral("Ano"), QString::number(ano)},
            {QStringLiteral("Serie"), f.serie},
            {QStringLiteral("NFIni"), f.numeroInicial},
            {QStringLiteral("NFFin"), f.numeroFinal},
            {QStringLiteral("Justificativa"), f.motivo}};
}

Campos camposInutilizacaoCTe(const QString& cnpj, int ano, const FaixaInutilizacao& f) {
    Campos c{{QStringLiteral("Ano"), QString::number(ano)},
             {QStringLiteral("cnpj"), cnpj},
             {QStringLiteral("Serie"), f.serie},
             {QStringLiteral("CTIni"), f.numeroInicial},
             {QStringLiteral("CTFin"), f.numeroFinal},
             {QStringLiteral("Justificativa"), f.motivo}};
    // Built before arquivo is appended, so the text repeats the six fields above, one "name=value"
    // per line, and not itself. It is encoded here as a block, ahead of the encoding each field
    // gets when the request is formed.
    QString linhas;
    for (const Campo& campo : c)
        linhas += campo.nome + QLatin1Char('=') + campo.valor + QStringLiteral("\r\n");
    c.append({QStringLiteral("arquivo"), QString::fromLatin1(CodificaUrl(linhas))});
    return c;
}

int anoDoBanco(db::Connection& conexao) {
    db::Query q(nullptr, &conexao);
    // The year comes from the database's clock and has two digits; as an integer it loses a
    // leading zero, so 2031 gives 31 and 2005 gives 5.
    q.SQL().SetText(QStringLiteral("SELECT CAST(TO_CHAR(LOCALTIMESTAMP, 'YY') AS integer)"));
    q.Open();
    return q.Fields(0).AsInteger();
}

namespace {

// One voided range: the columns both tables share, and the one each adds (`coluna` :EXTRA).
void gravaFaixa(db::Connection& conexao, const char* tabela, const char* chave, const char* sequencia,
                const char* coluna, const FaixaInutilizacao& f, const QVariant& codigo_empresa,
                const QVariant& extra, const QString& protocolo) {
    db::UnitOfWork unidade(conexao);
    db::Query q(nullptr, &conexao);
    // Table, key, sequence and column names cannot be bound as parameters, so they are joined into
    // the text and must be constants of the code, as both callers pass. Values from the user go
    // through the parameters.
    const QByteArray sql =
        QByteArray("INSERT INTO ") + tabela + " (" + chave +
        ", SERIE, NUMERO_INICIAL, NUMERO_FINAL, DATA_CRIACAO, USUARIO_CRIACAO, MOTIVO, "
        "CODIGO_EMPRESA, NUMERO_PROTOCOLO, " +
        coluna + ") VALUES (nextval('" + sequencia +
        "'), :SERIE, CAST(:INICIAL AS numeric), CAST(:FINAL AS numeric), LOCALTIMESTAMP(0), "
        "upper(session_user), :MOTIVO, :EMPRESA, :PROTOCOLO, :EXTRA)";
    // The range ends are bound as text and cast by the database, so one that is not numeric makes
    // the insert fail.
    liga(q, sql.constData(),
         {{"SERIE", f.serie.trimmed()},
          {"INICIAL", f.numeroInicial.trimmed()},
          {"FINAL", f.numeroFinal.trimmed()},
          {"MOTIVO", f.motivo},
          {"EMPRESA", codigo_empresa},
          {"PROTOCOLO", protocolo},
          {"EXTRA", extra}});
    q.ExecSQL();
    // Reached only when the insert raised nothing.
    unidade.Commit();
}

} // namespace

void gravarInutilizacaoNFe(db::Connection& conexao, const FaixaInutilizacao& f,
                           const QVariant& codigo_empresa, int indicador_operacao, const QString& protocolo) {
    gravaFaixa(conexao, "XELPA_MAT.INUTILIZACAO_NFE", "ID_INUTILIZACAO_NFE", "xelpa_mat.sq_inutilizacao_nfe",
               "INDICADOR_OPERACAO", f, codigo_empresa, indicador_operacao, protocolo);
}

void gravarInutilizacaoCTe(db::Connection& conexao, const FaixaInutilizacao& f,
                           const QVariant& codigo_empresa, const QVariant& id_entidade_emit,
                           const QString& protocolo) {
    // Here :EXTRA carries the issuer's id, where the NF-e table takes the operation indicator.
    gravaFaixa(conexao, "XELPA_FIS.CTE_INUTILIZACAO", "ID_CTE_INUTILIZACAO", "xelpa_fis.sq_cte_inutilizacao",
               "ID_ENTIDADE_EMIT", f, codigo_empresa, id_entidade_emit, protocolo);
}

} // namespace edocs
