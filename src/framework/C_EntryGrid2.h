#pragma once
// Master browse form: lists the rows of one main query and lets the user create, change, delete,
// filter, sort and print them. The base owns the tool bar and menu, reads the user's rights for
// the program each time it is shown, keeps the filter memory between filter runs and sorts by a
// clicked column title by rewriting the query's SQL text at its comment marker.
//
// A heir assigns MainTable (and, through SetMaintableFiltro, another query for the filter and
// sort to act on) and Grid before the form is shown, overrides B_NovoClick, B_AlteraClick and
// B_ExcluiClick (calling the inherited one first) and binds its grid's title click to
// OnCliqueTitulo.

#include "framework/EntryGridBase.h"
#include "framework/U_FiltroGlobal.h"
#include "platform/db/Query.h"

#include "ui_C_EntryGrid2.h"

namespace xelpa {

class TF_EntryGrid2 : public EntryGridBase, public Ui::TF_EntryGrid2_ToolBar {
    Q_OBJECT
public:
    explicit TF_EntryGrid2(QWidget* parent = nullptr);
    ~TF_EntryGrid2() override;

    QToolButton* BotaoDoComando(ComandoBarra comando) const override {
        return botaoDaBarra<Ui::TF_EntryGrid2_ToolBar>(*this, comando);
    }

    // Pop-up menu of the form, after the base's items
    QAction* N3;
    QAction* Permisses1;

    // Filter memory
    QString SQL_INICIAL_Filtro;
    QString ULTIMO_CRITERIO_Filtro;
    QString ULTIMO_ORDER_BY_Filtro;
    QString ULTIMA_CONDICAO_EXTRA;
    // The values the remembered criterion's parameters stand for.
    QVector<ParametroFiltro> ULTIMOS_VALORES_Filtro;
    // Rights (true: the right is missing)
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    QPointer<db::Query> MainTableFiltro;
    QPointer<db::Query> MainTable;

    void SetMaintableFiltro(db::Query* Query) { MainTableFiltro = Query; }
    QString GetCriterioFiltro() const { return ULTIMO_CRITERIO_Filtro; }
    QString GetSQLPrincipal() const { return SQL_INICIAL_Filtro; }
    // Runs the filter without the dialog, with Condicao as the extra condition.
    void AplicaFiltro(const QString& Condicao);
    // Shows on the current row what the database holds now for it (key field pChaveUnica, a
    // plain name).
    void AtualizaValueFields(const QString& pChaveUnica);

    // Handlers (the others come from the base)
    void B_FiltroClick() override;
    // Title-click sort: ascending, a second click on the same column descending, and so on.
    void OnCliqueTitulo(ui::DBGrid& grid, int column);

protected:
    // Set-up at every show: filter base SQL, rights, buttons, open the main query.
    void FormShow() override;

private:
    void executaFiltro(bool oculto, const QString& condicao);
};

// Title-click sort without direction, for heirs' secondary grids (always ascending).
void OrdenaColunaGrid(ui::DBGrid& grid, int column);

} // namespace xelpa
