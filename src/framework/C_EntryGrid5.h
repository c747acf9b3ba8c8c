#pragma once
// Master browse form, translated twin of TF_EntryGrid2. The base owns the main query MainTable
// (cached updates, update object UPD_MainTable, both filled by the heir), keeps the buttons in
// step with the rights and the row count, remembers the criteria of the structured filter while
// it is shown, and sorts by a clicked column title at the query's comment markers.
//
// A heir gives MainTable its SQL and UPD_MainTable its statements, assigns Grid before the form
// is shown, overrides B_NovoClick, B_AlteraClick and B_ExcluiClick (calling the inherited one
// first) and binds its grid's title click to CliqueTitulo.

#include "framework/U_FiltroGlobal2.h"
#include "platform/ui/DBGrid.h"

#include <QDialog>
#include <QPointer>

class QAction;
class QFrame;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace db {
class DataSource;
class Query;
class UpdateSql;
} // namespace db

namespace xelpa {

class TF_EntryGrid5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QWidget* parent = nullptr);
    ~TF_EntryGrid5() override;

    QMenu* PopupMenu1;
    QAction* Novo1;
    QAction* Altera1;
    QAction* Exclui1;
    QAction* N1;
    QAction* Filtro1;
    QAction* Imprime1;
    QAction* N2;
    QAction* Sair1;
    db::Query* MainTable;
    db::DataSource* DS_MainTable;
    db::UpdateSql* UPD_MainTable;
    db::Query* Q_Criterio_Filtro2;
    db::UpdateSql* Upd_Criterio;
    QWidget* Template_Panel1;
    QFrame* Panel_ToolBar;
    QWidget* Panel_TopToolBar;
    QToolBar* ToolBar1;
    QAction* Template_Separator1;
    QToolButton* B_Novo;
    QToolButton* B_Altera;
    QToolButton* B_Exclui;
    QAction* Template_Separator2;
    QToolButton* B_Localiza;
    QToolButton* B_Pesquisa_Principal;
    QToolButton* B_Filtro;
    QToolButton* B_Print;
    QAction* Template_Separator3;
    QToolButton* B_Sair;
    QFrame* Bevel_Panel;

    QPointer<ui::DBGrid> Grid;
    QPointer<ui::DBGrid> cxGridTV;
    QPointer<ui::DBGrid> cxGridBandTV;
    QStringList ReportFields;
    QString Log_Xelpa;

    QVBoxLayout* ClientLayout() const { return m_client; }

    // "Listagem " in Portuguese: the title of the listing.
    static QString IDS_0();

    // New enabled exactly with the insert right; change, delete (with the right) and print only
    // with rows; the menu items follow their buttons. A hidden button keeps its state.
    void Ativa_Desativa_Botoes();

    // Handlers
    virtual void B_NovoClick() {}
    virtual void B_AlteraClick() {}
    virtual void B_ExcluiClick() {}
    // Takes the focus from the focused control; heirs add the search.
    virtual void B_LocalizaClick();
    virtual void B_FiltroClick();
    virtual void B_PrintClick();
    virtual void B_SairClick();
    void Novo1Click();
    void Altera1Click();
    void Exclui1Click();
    void Filtro1Click();
    void Imprime1Click();
    void Sair1Click();
    // Title-click sort of a grid on its query (always ascending).
    void CliqueTitulo(ui::DBGrid& grid, int column);
    // Sort by the grid's focused column, toggling the direction its header shows.
    void CliqueTituloCxGrid(ui::DBGrid& pGrid, int column);

protected:
    virtual void FormShow();
    virtual void MainTableAfterOpen();
    virtual void MainTableAfterPost();
    virtual void MainTableAfterDelete();

    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // FormClose: the remembered criteria are closed with the form.
    void done(int result) override;

private:
    void aplicaIdioma();
    void ordena(ui::DBGrid& grid, const QString& fieldName, const QString& direcao);

    QPointer<TF_FiltroGlobal2> F_FiltroGlobal2;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    QVBoxLayout* m_client = nullptr;
};

} // namespace xelpa
