#pragma once
// The data module: the one shared database "Data_Base", the translation of the base forms and the
// toolkit texts, and the connect handler for sessions the module opens by itself.

#include "platform/core/Chave.h"
#include "platform/db/Connection.h"
#include "platform/ui/GridStyles.h"
#include "platform/ui/ImageList.h"

#include <QObject>

namespace shell {

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* owner);
    ~TDataModule_Library() override;

    // The shared database every query of the module runs on.
    db::Connection* Database1;
    // The shared grid styles: Verdana 8 pt, the sheets "Default" (plain grids) and "Default2"
    // (banded grids), both captioned "Windows Standard".
    ui::StyleRepository* Main_StyleRepository;
    // Images of other screens: vehicles (256 x 150) and tyres (48 x 70).
    ui::ImageList* imageListVeiculos;
    ui::ImageList* ImageListCheckListVeiculos;
    ui::ImageList* ImageListPneus;

    // Creation handler: loads the toolkit translation file next to the host's executable.
    void DataModuleCreate();
    // Prepares a session the module opened itself (never runs after attaching the host's handle).
    void Database1AfterConnect(db::Connection& database);
    // Makes a company the session's current company.
    void SetEmpresa(core::Chave codigo_empresa);

    // The parameter lines used if the connection ever connects by itself before the session
    // hand-over: the fixed lines plus the installation's server and user settings.
    static QStringList DesignTimeParams();

private:
    void criaEstilos();
};

// Created at start-up, freed by LibExit.
extern TDataModule_Library* DataModule_Library;

} // namespace shell
