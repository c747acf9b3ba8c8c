/*
 * Builds what the module's screens share: the database connection, the grid styles, the image
 * lists and the toolkit's translation. Construction opens no session; it only stores parameter
 * lines and a connect handler for a connection that opens by itself. That handler sets role,
 * language settings, company and lock timeout in turn, while a session handed over by the host
 * takes its parameters from LigaSessao instead. The current company can be changed later through
 * the same helper the handler uses.
 */
#include "shell/U_DataModule_Library.h"

#include "platform/db/Query.h"
#include "platform/os/Settings.h"
#include "platform/ui/Localizer.h"
#include "shell/Reconexao.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace shell {

// Null before start-up and tested as such by Reconecta and by the error dialog, which can run
// without a data module.
TDataModule_Library* DataModule_Library = nullptr;

TDataModule_Library::TDataModule_Library(QObject* owner)
    : QObject(owner)
    , Database1(new db::Connection(this, QStringLiteral("Data_Base")))
    , Main_StyleRepository(new ui::StyleRepository(this))
    , imageListVeiculos(new ui::ImageList(this, QStringLiteral("imageListVeiculos"), QSize(256, 150)))
    , ImageListCheckListVeiculos(
          new ui::ImageList(this, QStringLiteral("ImageListCheckListVeiculos"), QSize(256, 150)))
    , ImageListPneus(new ui::ImageList(this, QStringLiteral("ImageListPneus"), QSize(48, 70))) {
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1->setObjectName(QStringLiteral("Database1"));
    Main_StyleRepository->setObjectName(QStringLiteral("Main_StyleRepository"));
    criaEstilos();
    // Provisional lines: LigaSessao replaces the whole list with the parameters read from the
    // host's session.
    Database1->Params() = DesignTimeParams();
    Database1->AfterConnect = [this](db::Connection& c) {
        Database1AfterConnect(c);
    };
    DataModuleCreate();
}

// The datasets are closed first, while the connection they run on still has its session.
TDataModule_Library::~TDataModule_Library() {
    // The host's handle is the host's: detach, never close it.
    Database1->CloseDataSets();
    Database1->Detach();
}

QStringList TDataModule_Library::DesignTimeParams() {
    // Each line is KEY=value. Database1AfterConnect reads DEFAULT COMPANY back by name, so that
    // key has to keep its spelling here.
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
        // An unset value adds no line, so the result has 18 to 20 lines. A setting Database\USER
        // NAME holding "app" becomes "USER NAME=app".
        if (!value.isEmpty())
            lines << QString::fromLatin1(key) + QLatin1Char('=') + value;
    }
    return lines;
}

void TDataModule_Library::criaEstilos() {
    using ui::GridPart;
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSize(8);
    const QColor janela(Qt::white), texto(Qt::black), botao(0xF0, 0xF0, 0xF0), sombra(0xA0, 0xA0, 0xA0),
        realce(0x33, 0x99, 0xFF), inativo(0xBF, 0xCD, 0xDB), azul(Qt::blue);
    struct Parte {
        GridPart part;
        QColor color;
        QColor textColor;
    };
    // The parts of a plain grid, then those a banded grid adds or dresses its own way.
    const Parte simples[] = {
        {GridPart::Background, janela, texto},  {GridPart::Content, janela, texto},
        {GridPart::ContentEven, janela, texto}, {GridPart::ContentOdd, janela, texto},
        {GridPart::FilterBox, botao, texto},    {GridPart::Footer, botao, texto},
        {GridPart::Group, botao, texto},        {GridPart::GroupByBox, sombra, botao},
        {GridPart::Header, botao, texto},       {GridPart::Inactive, inativo, texto},
        {GridPart::IncSearch, realce, janela},  {GridPart::Indicator, botao, texto},
        {GridPart::Preview, janela, azul},      {GridPart::Selection, realce, janela},
    };
    const Parte bandas[] = {
        {GridPart::BandBackground, botao, texto}, {GridPart::BandHeader, botao, texto},
        {GridPart::Content, janela, texto},       {GridPart::ContentEven, janela, texto},
        {GridPart::ContentOdd, janela, texto},    {GridPart::Footer, botao, texto},
        {GridPart::Header, botao, texto},         {GridPart::Inactive, inativo, texto},
        {GridPart::Selection, realce, janela},
    };
    ui::GridStyleSheet padrao{QStringLiteral("Default"), QStringLiteral("Windows Standard"), {}};
    ui::GridStyleSheet padrao2{QStringLiteral("Default2"), QStringLiteral("Windows Standard"), {}};
    // One counter runs through both loops to keep the style names unique: the plain parts get
    // cxStyle1 to cxStyle14, the banded ones cxStyle15 to cxStyle23. Inserting a part shifts the
    // names of those after it.
    int n = 0;
    for (const Parte& p : simples)
        padrao.styles[p.part] = Main_StyleRepository->AddStyle(
            {QStringLiteral("cxStyle%1").arg(++n), verdana, p.color, p.textColor});
    // A banded grid takes the plain grid's styles for the parts it does not dress itself.
    padrao2.styles = padrao.styles;
    // Two of these nine parts are new to the sheet and seven replace inherited entries. Those
    // seven have the plain grid's colours but are styles of their own, so changing a colour in the
    // plain list does not change them here; a part absent from this list, such as Group, does
    // follow the plain grid.
    for (const Parte& p : bandas)
        padrao2.styles[p.part] = Main_StyleRepository->AddStyle(
            {QStringLiteral("cxStyle%1").arg(++n), verdana, p.color, p.textColor});
    Main_StyleRepository->AddStyleSheet(padrao);
    Main_StyleRepository->AddStyleSheet(padrao2);
}

void TDataModule_Library::DataModuleCreate() {
    // The directory is that of the running executable, so the file belongs beside the host
    // program, wherever the module's library lies.
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/traducaodevexpress.ini");
    if (!QFileInfo::exists(path))
        return; // the toolkit keeps its own texts
    ui::Localizer::Instance().LoadFromFile(path, 1);
    ui::Localizer::Instance().SetActive(true);
}

namespace {

// The company the session's rows belong to.
void defineEmpresa(db::Connection& database, core::Chave codigo_empresa) {
    db::Query q(nullptr, &database);
    // Selected only for the function's effect on the session; the result is not read.
    q.SQL().Add(QStringLiteral("select xelpa_pkg_xelpa.set_empresa(:empresa)"));
    q.ParamByName(QStringLiteral("empresa")).SetAsChave(codigo_empresa);
    q.ExecSQL();
}

} // namespace

// The role comes first because the statements after it run with that role's rights. SET ROLE
// without LOCAL holds for the session, not just one transaction.
void TDataModule_Library::Database1AfterConnect(db::Connection& database) {
    // Membership of the role stands in for a role password.
    db::Query role(nullptr, &database);
    role.SQL().Add(QStringLiteral("SET ROLE xelpa_user"));
    role.ExecSQL();

    db::Query nls(nullptr, &database);
    nls.SQL().Add(QStringLiteral("select xelpa.set_nls_parameters()"));
    nls.ExecSQL();

    bool ok = false;
    // Empty, non-numeric or overflowing text leaves ok false and falls back to company 1. " 7 "
    // gives 7 and "7a" gives 1, while "0" is a valid number and is kept as 0.
    core::Chave empresa(database.ParamValue(QStringLiteral("DEFAULT COMPANY")).trimmed().toLongLong(&ok));
    if (!ok)
        empresa = core::Chave(1);
    defineEmpresa(database, empresa);
    PreparaSessao(database);
}

// Changes the session only: the DEFAULT COMPANY line stays as it was, so a connection that opens
// by itself again starts from that line's company.
void TDataModule_Library::SetEmpresa(core::Chave codigo_empresa) {
    defineEmpresa(*Database1, codigo_empresa);
}

} // namespace shell
