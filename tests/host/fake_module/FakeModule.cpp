// A stand-in for the module: every export appends a line describing its call to the file named
// by XELPA_FAKE_MODULE_LOG. DBSync also reports what it finds on the host's connection. With
// XELPA_FAKE_MODULE_RECONNECT set, the print export loses its session on purpose and asks the
// host's reconnection for it again, reporting the session it gets back.
#include "shell/ModuleInterface.h"

#include <QDialog>
#include <QFile>
#include <QPointer>
#include <libpq-fe.h>
#include <memory>
#include <type_traits>

namespace {

void record(const QString& line) {
    QFile log(QString::fromLocal8Bit(qgetenv("XELPA_FAKE_MODULE_LOG")));
    if (log.fileName().isEmpty() || !log.open(QIODevice::Append | QIODevice::Text))
        return;
    log.write(line.toUtf8() + '\n');
}

QString nullOrSet(const void* p) {
    return p ? QStringLiteral("set") : QStringLiteral("null");
}

QString scalar(PGconn* conn, const char* sql) {
    std::unique_ptr<PGresult, decltype(&PQclear)> res(PQexec(conn, sql), &PQclear);
    if (PQresultStatus(res.get()) != PGRES_TUPLES_OK)
        return QStringLiteral("error: ") + QString::fromUtf8(PQresultErrorMessage(res.get())).trimmed();
    return QString::fromUtf8(PQgetvalue(res.get(), 0, 0));
}

QPointer<QDialog> g_register;
pg_conn* g_handle = nullptr;
module_interface::ReconnectFn g_reconnect = nullptr;
void* g_reconnectContext = nullptr;

// The session rows, as the module would read them.
void recordSessionRows(PGconn* conn) {
    std::unique_ptr<PGresult, decltype(&PQclear)> res(
        PQexec(conn, "select name, c_value from xelpa.xelpa_session order by n_value"), &PQclear);
    if (PQresultStatus(res.get()) != PGRES_TUPLES_OK) {
        record(QStringLiteral("session error: ") +
               QString::fromUtf8(PQresultErrorMessage(res.get())).trimmed());
        return;
    }
    for (int row = 0; row < PQntuples(res.get()); ++row)
        record(QStringLiteral("session %1=%2")
                   .arg(QString::fromUtf8(PQgetvalue(res.get(), row, 0)),
                        QString::fromUtf8(PQgetvalue(res.get(), row, 1))));
}

void recordSession(PGconn* conn) {
    record(QStringLiteral("empresa=%1").arg(scalar(conn, "select xelpa_pkg_xelpa.get_empresa()")));
    recordSessionRows(conn);
}

// Ends the module's own session from the server side, then takes the host's reconnection.
void loseAndReconnect() {
    PQclear(PQexec(g_handle, "select pg_terminate_backend(pg_backend_pid())"));
    const bool lost = scalar(g_handle, "select 1").startsWith(QStringLiteral("error"));
    record(QStringLiteral("session lost=%1").arg(int(lost)));
    if (!g_reconnect) {
        record(QStringLiteral("no reconnection offered"));
        return;
    }
    pg_conn* again = g_reconnect(g_reconnectContext);
    record(QStringLiteral("reconnected handle=%1")
               .arg(!again              ? QStringLiteral("null")
                    : again == g_handle ? QStringLiteral("same")
                                        : QStringLiteral("other")));
    if (again)
        recordSession(again);
}

} // namespace

extern "C" {

void DBSync(void* ignored1, pg_conn* handle, void* ignored3) {
    g_handle = handle;
    record(QStringLiteral("DBSync ignored1=%1 handle=%2 ignored3=%3")
               .arg(nullOrSet(ignored1), nullOrSet(handle), nullOrSet(ignored3)));
    if (!handle || PQstatus(handle) != CONNECTION_OK)
        return;
    record(
        QStringLiteral("connection user=%1 encoding=%2 password=%3 datestyle=%4 empresa=%5")
            .arg(QString::fromUtf8(PQuser(handle)),
                 QString::fromUtf8(pg_encoding_to_char(PQclientEncoding(handle))),
                 QString::fromUtf8(PQpass(handle)).isEmpty() ? QStringLiteral("none") : QStringLiteral("set"),
                 scalar(handle, "show datestyle"), scalar(handle, "select xelpa_pkg_xelpa.get_empresa()")));
    recordSessionRows(handle);
}

void Ex_F_Nota_Entrada_Novo(void* ignored, bool modal) {
    record(
        QStringLiteral("Ex_F_Nota_Entrada_Novo ignored=%1 modal=%2").arg(nullOrSet(ignored)).arg(int(modal)));
    if (modal)
        return;
    g_register = new QDialog;
    g_register->setObjectName(QStringLiteral("F_Nota_Entrada_Novo"));
    g_register->setAttribute(Qt::WA_DeleteOnClose);
    g_register->setFixedSize(432, 234);
    QObject::connect(g_register, &QObject::destroyed,
                     [] { record(QStringLiteral("F_Nota_Entrada_Novo destroyed")); });
    g_register->show();
}

#ifndef FAKE_MODULE_WITHOUT_LIBEXIT
void LibExit() {
    record(QStringLiteral("LibExit"));
    delete g_register;
}
#endif

void ex_imprime_nota_entrada_vastrel(QObject* owner, QObject* printer, double sequencial) {
    record(QStringLiteral("ex_imprime_nota_entrada_vastrel owner=%1 printer=%2 sequencial=%3")
               .arg(nullOrSet(owner), nullOrSet(printer))
               .arg(sequencial, 0, 'f', 0));
    if (!qEnvironmentVariableIsEmpty("XELPA_FAKE_MODULE_RECONNECT"))
        loseAndReconnect();
}

// Records nothing, so the other runs' call lists stay as they are.
void DBSetReconnect(module_interface::ReconnectFn reconnect, void* context) {
    g_reconnect = reconnect;
    g_reconnectContext = context;
}

} // extern "C"

// The stand-in's exports have the types the host calls them with.
static_assert(std::is_same_v<decltype(&DBSync), module_interface::DBSyncFn>);
static_assert(std::is_same_v<decltype(&Ex_F_Nota_Entrada_Novo), module_interface::ExNotaEntradaNovoFn>);
static_assert(std::is_same_v<decltype(&ex_imprime_nota_entrada_vastrel), module_interface::PrintExportFn>);
static_assert(std::is_same_v<decltype(&DBSetReconnect), module_interface::DBSetReconnectFn>);
#ifndef FAKE_MODULE_WITHOUT_LIBEXIT
static_assert(std::is_same_v<decltype(&LibExit), module_interface::LibExitFn>);
#endif
