/*
 * Runs SQL with bound values through three levels of ODBC handle: the environment lives as long as
 * the Conexao, the connection from Conecta to Desconecta, and a statement for one Executa. Executa
 * needs a successful Conecta before it. Conecta may be called again and drops the former
 * connection first. Failed calls that are checked become a core::Exception carrying the driver's
 * diagnostics.
 */
#include "platform/odbc/Odbc.h"

#include "platform/core/Exception.h"

#include <sql.h>
#include <sqlext.h>

#include <QDate>

#include <algorithm>
#include <vector>

namespace odbc {

namespace {

// The driver's diagnostic records of a handle, one per line.
QString diagnosticos(SQLSMALLINT tipo, SQLHANDLE handle) {
    QStringList linhas;
    // Records are numbered from 1 and the loop ends at the first number the driver has no record
    // for. A text too long for the buffer is cut but still counts as success, so it is kept.
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR estado[6] = {};
        SQLINTEGER nativo = 0;
        SQLCHAR texto[1024] = {};
        SQLSMALLINT tamanho = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(tipo, handle, i, estado, &nativo, texto, sizeof texto, &tamanho)))
            break;
        linhas << QString::fromUtf8(reinterpret_cast<const char*>(texto)).trimmed() + QStringLiteral(" (") +
                      QString::fromLatin1(reinterpret_cast<const char*>(estado)) + QLatin1Char(')');
    }
    return linhas.join(QLatin1Char('\n'));
}

// SQL_NO_DATA passes as success because SQLExecute returns it for an UPDATE or DELETE that matched
// no row. Call this right after the ODBC call it checks, since the next call on the same handle
// discards the diagnostics. When an allocation failed, the handle to pass is the parent, or null
// if there is none.
void verifica(SQLRETURN r, SQLSMALLINT tipo, SQLHANDLE handle, const QString& acao) {
    if (SQL_SUCCEEDED(r) || r == SQL_NO_DATA)
        return;
    const QString d = handle ? diagnosticos(tipo, handle) : QString();
    throw core::Exception(acao + (d.isEmpty() ? QString() : QStringLiteral("\n") + d));
}

// Frees a statement however Executa ends.
struct Instrucao {
    // Starts null so that a failed allocation leaves nothing to free.
    SQLHSTMT h = SQL_NULL_HSTMT;
    ~Instrucao() {
        if (h)
            SQLFreeHandle(SQL_HANDLE_STMT, h);
    }
};

} // namespace

Conexao::Conexao() {
    SQLHENV env = SQL_NULL_HENV;
    verifica(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env), SQL_HANDLE_ENV, nullptr,
             QStringLiteral("ODBC: ambiente não disponível"));
    m_env = env;
    // The version must be set before a connection handle can be allocated from this environment.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
}

Conexao::~Conexao() {
    // The connection handle must go before the environment it was allocated from.
    Desconecta();
    if (m_env)
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
}

void Conexao::Conecta(const QString& fonteDados, const QString& usuario, const QString& senha) {
    // Runs before the name is checked, so even a refused name leaves the object disconnected.
    Desconecta();
    // A data source is named, never spelt out: a name that could carry another key is refused.
    static const QString kProibidos = QStringLiteral(";{}=[]");
    if (fonteDados.isEmpty() ||
        std::any_of(fonteDados.begin(), fonteDados.end(), [](QChar c) { return kProibidos.contains(c); }))
        throw core::Exception(QStringLiteral("Nome de fonte de dados ODBC inválido: ") + fonteDados);
    SQLHDBC dbc = SQL_NULL_HDBC;
    verifica(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &dbc), SQL_HANDLE_ENV, m_env,
             QStringLiteral("ODBC: conexão não disponível"));
    // Stored before connecting, so that Desconecta can free the handle if the connection fails.
    m_dbc = dbc;
    SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    // The login goes as its own arguments, never inside a connection string.
    const QByteArray fonte = fonteDados.toUtf8(), uid = usuario.toUtf8(), pwd = senha.toUtf8();
    const auto texto = [](const QByteArray& b) {
        return reinterpret_cast<SQLCHAR*>(const_cast<char*>(b.constData()));
    };
    const SQLRETURN r = SQLConnect(dbc, texto(fonte), SQLSMALLINT(fonte.size()), texto(uid),
                                   SQLSMALLINT(uid.size()), texto(pwd), SQLSMALLINT(pwd.size()));
    if (!SQL_SUCCEEDED(r)) {
        // The diagnostics belong to the handle and must be read before Desconecta frees it.
        // m_conectada is still false here, so no SQLDisconnect is tried.
        const QString d = diagnosticos(SQL_HANDLE_DBC, dbc);
        Desconecta();
        throw core::Exception(QStringLiteral("Não foi possível conectar à fonte de dados ODBC ") +
                              fonteDados + (d.isEmpty() ? QString() : QStringLiteral("\n") + d));
    }
    m_conectada = true;
}

void Conexao::Desconecta() {
    if (!m_dbc)
        return;
    // An open connection must be closed before its handle is freed. Clearing both fields
    // afterwards makes a second call do nothing.
    if (m_conectada)
        SQLDisconnect(m_dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    m_dbc = nullptr;
    m_conectada = false;
}

qint64 Conexao::Executa(const QString& sql, const QList<QVariant>& valores) {
    if (!m_conectada)
        throw core::Exception(QStringLiteral("ODBC: conexão não aberta"));
    Instrucao s;
    verifica(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &s.h), SQL_HANDLE_DBC, m_dbc,
             QStringLiteral("ODBC: instrução não disponível"));
    const QByteArray texto = sql.toUtf8();
    verifica(SQLPrepare(s.h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(texto.constData())),
                        SQLINTEGER(texto.size())),
             SQL_HANDLE_STMT, s.h, QStringLiteral("ODBC: instrução recusada"));
    // The bound texts must live until the statement ran.
    std::vector<QByteArray> textos;
    // SQLBindParameter keeps addresses and the driver reads them only in SQLExecute. These vectors
    // get their full size now so that no element moves after it is bound.
    std::vector<SQLLEN> tamanhos(size_t(valores.size()));
    textos.reserve(size_t(valores.size()));
    std::vector<SQLBIGINT> inteiros(size_t(valores.size()));
    std::vector<SQL_DATE_STRUCT> datas(size_t(valores.size()));
    for (int i = 0; i < valores.size(); ++i) {
        const QVariant& v = valores.at(i);
        const auto n = size_t(i);
        const auto numero = SQLUSMALLINT(i + 1);
        SQLRETURN r = SQL_SUCCESS;
        textos.emplace_back();
        // A null of any type skips the typed branches and is bound as text with SQL_NULL_DATA.
        // Types other than Int, LongLong and QDate also go as text: a bool true is sent as "true".
        if (!v.isNull() && (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)) {
            inteiros[n] = v.toLongLong();
            // The length is ignored for fixed-size types, but the field must not hold
            // SQL_NULL_DATA, which would send NULL.
            tamanhos[n] = 0;
            r = SQLBindParameter(s.h, numero, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &inteiros[n],
                                 0, &tamanhos[n]);
        } else if (!v.isNull() && v.typeId() == QMetaType::QDate) {
            const QDate d = v.toDate();
            datas[n] = SQL_DATE_STRUCT{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()), SQLUSMALLINT(d.day())};
            tamanhos[n] = 0;
            // 10 is the width of a date written as yyyy-mm-dd.
            r = SQLBindParameter(s.h, numero, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0,
                                 &datas[n], 0, &tamanhos[n]);
        } else {
            QByteArray& b = textos.back();
            if (!v.isNull())
                b = v.toString().toUtf8();
            tamanhos[n] = v.isNull() ? SQL_NULL_DATA : SQLLEN(b.size());
            // Sizes count UTF-8 bytes, not characters: "ação" is 4 characters but 6 bytes. The
            // column size is at least 1, since drivers may refuse a zero size for VARCHAR, while
            // the real length, 0 for an empty text, goes in tamanhos.
            r = SQLBindParameter(s.h, numero, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                 SQLULEN(qMax<qsizetype>(b.size(), 1)), 0, b.data(), SQLLEN(b.size()),
                                 &tamanhos[n]);
        }
        verifica(r, SQL_HANDLE_STMT, s.h, QStringLiteral("ODBC: parâmetro recusado"));
    }
    verifica(SQLExecute(s.h), SQL_HANDLE_STMT, s.h, QStringLiteral("ODBC: a instrução falhou"));
    SQLLEN linhas = 0;
    // For a statement that returns rows instead of changing them, the driver may report -1 here.
    verifica(SQLRowCount(s.h, &linhas), SQL_HANDLE_STMT, s.h, QStringLiteral("ODBC: linhas não informadas"));
    return qint64(linhas);
}

} // namespace odbc
