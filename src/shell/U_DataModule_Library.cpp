#include "shell/U_DataModule_Library.h"

#include "platform/db/Query.h"
#include "platform/os/Settings.h"
#include "platform/ui/Localizer.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace shell {

TDataModule_Library* DataModule_Library = nullptr;

TDataModule_Library::TDataModule_Library(QObject* owner)
    : QObject(owner)
    , Database1(new db::Connection(this, QStringLiteral("Data_Base"))) {
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1->setObjectName(QStringLiteral("Database1"));
    Database1->Params() = DesignTimeParams();
    Database1->AfterConnect = [this](db::Connection& c) {
        Database1AfterConnect(c);
    };
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() {
    // The host's handle is the host's: detach, never close it.
    Database1->CloseDataSets();
    Database1->Detach();
}

QStringList TDataModule_Library::DesignTimeParams() {
    QStringList lines = {
        QStringLiteral("NET PROTOCOL=TNS"),      QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),   QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),     QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),  QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),       QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),     QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"), QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),        QStringLiteral("DEFAULT COMPANY=1"),
    };
    // Server and user are installation settings, never part of the module; the password is not
    // kept in a settings file: libpq takes it from the user's protected password file.
    os::Settings settings;
    for (const char* key : {"SERVER NAME", "USER NAME"}) {
        const QString value = settings.ReadString(QStringLiteral("Database\\") + QString::fromLatin1(key));
        if (!value.isEmpty())
            lines << QString::fromLatin1(key) + QLatin1Char('=') + value;
    }
    return lines;
}

void TDataModule_Library::DataModuleCreate() {
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/traducaodevexpress.ini");
    if (!QFileInfo::exists(path))
        return; // the toolkit keeps its own texts
    ui::Localizer::Instance().LoadFromFile(path, 1);
    ui::Localizer::Instance().SetActive(true);
}

void TDataModule_Library::Database1AfterConnect(db::Connection& database) {
    // Membership of the role stands in for a role password.
    db::Query role(nullptr, &database);
    role.SQL().Add(QStringLiteral("SET ROLE xelpa_user"));
    role.ExecSQL();

    db::Query nls(nullptr, &database);
    nls.SQL().Add(QStringLiteral("select xelpa.set_nls_parameters()"));
    nls.ExecSQL();

    bool ok = false;
    double empresa = database.ParamValue(QStringLiteral("DEFAULT COMPANY")).trimmed().toDouble(&ok);
    if (!ok)
        empresa = 1;
    db::Query set(nullptr, &database);
    set.SQL().Add(QStringLiteral("select xelpa_pkg_xelpa.set_empresa(:empresa)"));
    set.ParamByName(QStringLiteral("empresa")).SetAsFloat(empresa);
    set.ExecSQL();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    db::Query q(nullptr, Database1);
    q.SQL().Add(QStringLiteral("select xelpa_pkg_xelpa.set_empresa(:empresa)"));
    q.ParamByName(QStringLiteral("empresa")).SetAsFloat(codigo_empresa);
    q.ExecSQL();
}

} // namespace shell
