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

#include "framework/U_FiltroGlobal.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"

#include <QDialog>
#include <QPointer>

class QAction;
class QFrame;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace xelpa {

class TF_EntryGrid2 : public QDialog {
    Q_OBJECT
public:
    explicit TF_EntryGrid2(QWidget* parent = nullptr);
    ~TF_EntryGrid2() override;

    // Pop-up menu of the form
    QMenu* PopupMenu1;
    QAction* Novo1;
    QAction* Altera1;
    QAction* Exclui1;
    QAction* N1;
    QAction* Filtro1;
    QAction* Imprime1;
    QAction* N2;
    QAction* Sair1;
    QAction* N3;
    QAction* Permisses1;
    // Tool bar
    QFrame* Panel_ToolBar;
    QToolBar* ToolBar1;
    QToolButton* B_Novo;
    QToolButton* B_Altera;
    QToolButton* B_Exclui;
    QAction* ToolButton5;
    QToolButton* B_Filtro;
    QToolButton* B_Print;
    QAction* ToolButton6;
    QToolButton* B_Sair;
    QWidget* Panel_TopToolBar;
    QFrame* Bevel_Panel;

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
    QPointer<ui::DBGrid> Grid;
    QPointer<ui::DBGrid> cxGridTV;
    QPointer<ui::DBGrid> cxGridBandTV;
    QPointer<db::Query> MainTable;
    QStringList ReportFields;
    QString Log_Xelpa;

    QVBoxLayout* ClientLayout() const { return m_client; }

    void SetMaintableFiltro(db::Query* Query) { MainTableFiltro = Query; }
    QString GetCriterioFiltro() const { return ULTIMO_CRITERIO_Filtro; }
    QString GetSQLPrincipal() const { return SQL_INICIAL_Filtro; }
    // Runs the filter without the dialog, with Condicao as the extra condition.
    void AplicaFiltro(const QString& Condicao);
    // Shows on the current row what the database holds now for it (key field pChaveUnica).
    void AtualizaValueFields(const QString& pChaveUnica);

    // Handlers
    virtual void B_NovoClick() {}
    virtual void B_AlteraClick() {}
    virtual void B_ExcluiClick() {}
    virtual void B_FiltroClick();
    virtual void B_PrintClick();
    virtual void B_SairClick();
    void Novo1Click();
    void Altera1Click();
    void Exclui1Click();
    void Filtro1Click();
    void Imprime1Click();
    void Sair1Click();
    // Title-click sort: ascending, a second click on the same column descending, and so on.
    void OnCliqueTitulo(ui::DBGrid& grid, int column);

protected:
    // Set-up at every show: filter base SQL, rights, buttons, open the main query.
    virtual void FormShow();
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void executaFiltro(bool oculto, const QString& condicao);
    QVBoxLayout* m_client = nullptr;
};

// Title-click sort without direction, for heirs' secondary grids (always ascending).
void OrdenaColunaGrid(ui::DBGrid& grid, int column);

// The message of the features that come with later versions.
extern const QString kRecursoIndisponivel;

} // namespace xelpa
