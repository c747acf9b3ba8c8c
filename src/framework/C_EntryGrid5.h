#pragma once
// Master browse form, translated twin of TF_EntryGrid2. The base owns the main query MainTable
// (cached updates, update object UPD_MainTable, both filled by the heir), keeps the buttons in
// step with the rights and the row count, remembers the criteria of the structured filter while
// it is shown, and sorts by a clicked column title at the query's comment markers.
//
// A heir gives MainTable its SQL and UPD_MainTable its statements, assigns Grid before the form
// is shown, overrides B_NovoClick, B_AlteraClick and B_ExcluiClick (calling the inherited one
// first) and binds its grid's title click to CliqueTitulo.

#include "framework/EntryGridBase.h"
#include "framework/U_FiltroGlobal2.h"

#include "ui_C_EntryGrid5.h"

namespace db {
class DataSource;
class Query;
class UpdateSql;
} // namespace db

namespace xelpa {

class TF_EntryGrid5 : public EntryGridBase, public Ui::TF_EntryGrid5_ToolBar {
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QWidget* parent = nullptr);
    ~TF_EntryGrid5() override;

    QToolButton* BotaoDoComando(ComandoBarra comando) const override {
        return botaoDaBarra<Ui::TF_EntryGrid5_ToolBar>(*this, comando);
    }

    db::Query* MainTable;
    db::DataSource* DS_MainTable;
    db::UpdateSql* UPD_MainTable;
    db::Query* Q_Criterio_Filtro2;
    db::UpdateSql* Upd_Criterio;
    QWidget* Template_Panel1;

    // "Listagem " in Portuguese: the title of the listing.
    static QString IDS_0();

protected:
    // Every grid is listed by TF_Listagem5, under IDS_0.
    bool listagemSempre5() const override { return true; }
    QString tituloListagem() const override { return IDS_0(); }

public:
    // New enabled exactly with the insert right; change, delete (with the right) and print only
    // with rows; the menu items follow their buttons. A hidden button keeps its state.
    void Ativa_Desativa_Botoes();

    // Handlers (the others come from the base)
    // Takes the focus from the focused control; heirs add the search.
    virtual void B_LocalizaClick();
    void B_FiltroClick() override;
    // Title-click sort of a grid on its query (always ascending).
    void CliqueTitulo(ui::DBGrid& grid, int column);
    // Sort by the grid's focused column, toggling the direction its header shows.
    void CliqueTituloCxGrid(ui::DBGrid& pGrid, int column);

protected:
    void FormShow() override;
    virtual void MainTableAfterOpen();
    virtual void MainTableAfterPost();
    virtual void MainTableAfterDelete();

    // FormClose: the remembered criteria are closed with the form.
    void done(int result) override;

private:
    void aplicaIdioma();
    void ordena(ui::DBGrid& grid, const QString& fieldName, const QString& direcao);

    QPointer<TF_FiltroGlobal2> F_FiltroGlobal2;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};

} // namespace xelpa
