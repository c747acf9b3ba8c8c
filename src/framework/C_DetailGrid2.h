#pragma once
// Detail editor: a modal window that edits one record of a dataset owned by another window (the
// master). The master hands over its own query and asks for a new record (NovoRegistro), a
// change (AlteraRegistro), a delete (ExcluiRegistro) or a read-only view (ConsultaRegistro); the
// editor edits the master's current record in place and writes it inside one transaction on the
// shared session, with the hook OnCommit running after the rows are written and before the
// commit, so that a failing hook undoes the whole change.
//
// The master's query must use cached updates with an update object that writes its rows.

#include "platform/db/DataSet.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QAction;
class QFrame;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace xelpa {

// One control state put aside by the read-only view. Entry 0 holds the form's show handler.
struct TSavedObject {
    QPointer<QObject> SavedObject;
    // The original class name: "TSpeedButton" (a QToolButton), "TMenuItem" (a QAction) or
    // "TDBGrid" (a ui::DBGrid); the exact class, never a descendant.
    QString SavedClass;
    bool Enabled = false;
    bool ReadOnly = false;
    bool OnShow = false;
};

// --- shared by the two detail editors

// The read-only view: every speed button but `sair`, every menu item but `sair1` is disabled and
// every grid made read-only; entry 0 takes the show handler's state, which is switched off.
void SalvaEstadosSomenteLeitura(QWidget* form, const QObject* sair, const QObject* sair1,
                                QVector<TSavedObject>& saved, int& count, bool& showHandler);
// Puts back the states saved by the read-only view.
void RestauraEstados(QVector<TSavedObject>& saved, int& count, bool& showHandler);
// The save: in a transaction on the dataset's connection (started when none is open), post,
// apply the cached updates, onCommit(false), commit; on error roll back, `altera` and re-raise;
// after success confirm the cached updates.
void GravaEmTransacao(db::DataSet& table, const std::function<void(bool)>& onCommit,
                      const std::function<void()>& altera);
// The delete of the current record in the same way, with onCommit(true); on error every cached
// change is discarded (the record comes back).
void ExcluiEmTransacao(db::DataSet& table, const std::function<void(bool)>& onCommit);
// The editor's MainTable; an editor used before the master handed its query over raises.
db::DataSet& TabelaDefinida(db::DataSet* mainTable);

class TF_DetailGrid2 : public QDialog {
    Q_OBJECT
public:
    explicit TF_DetailGrid2(QWidget* parent = nullptr);
    ~TF_DetailGrid2() override;

    QMenu* PopupMenu1;
    QAction* Novo1;
    QAction* Grava1;
    QAction* N1;
    QAction* Sair1;
    // Items for heirs' grids (no handlers); their short-cuts work once a heir adds them to a grid.
    QMenu* PopupMenu2;
    QAction* Adiciona1;
    QAction* Modifica1;
    QAction* Exclui1;
    QFrame* Panel_ToolBar;
    QFrame* Bevel_Panel;
    QWidget* Panel_TopToolBar;
    QToolBar* ToolBar1;
    QToolButton* B_Novo;
    QToolButton* B_Grava;
    QToolButton* B_Sair;

    // The query being edited (the master's).
    QPointer<db::DataSet> MainTable;
    int ButtonResult = 0;
    // Focused when the form is shown; heirs set it in their constructor.
    QPointer<QWidget> FirstTabField;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // Called with false after a save and true after a delete, inside the transaction; raising
    // refuses the change.
    std::function<void(bool)> OnCommit;
    std::function<void()> OnCancel;

    QVBoxLayout* ClientLayout() const { return m_client; }

    // The protocol
    void NovoRegistro(db::DataSet& MTable);
    void AlteraRegistro(db::DataSet& MTable);
    void ExcluiRegistro(db::DataSet& MTable);
    void ConsultaRegistro(db::DataSet& MTable);

    // Record operations
    virtual void Novo();
    virtual void Grava();
    void Altera();
    void Cancela();
    // Runs the exit rule of the focused data-aware edit now (a tool-bar button takes no focus).
    void ExecutaOnExit();

    // Handlers
    virtual void B_NovoClick();
    virtual void B_GravaClick();
    virtual void B_SairClick();
    void Novo1Click();
    void Grava1Click();
    void Sair1Click();

protected:
    virtual void FormShow();
    // The read-only view after AlteraRegistro without the update right.
    virtual void FormActivate();
    // The unsaved-changes question; false keeps the form open.
    virtual bool FormClose();

    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Every close (B_Sair, Esc, the title bar, a modal result) passes FormClose first.
    void done(int result) override;

    bool ShowHandlerAtivo() const { return m_showHandler; }
    int SavedObjectsCount() const { return m_savedCount; }

private:
    void leDireitos();
    void semEdicaoPendente();

    QString LogXelpa;
    QPointer<QWidget> CurrentComponent;
    QVector<TSavedObject> SavedObjects;
    int m_savedCount = 0;
    bool SaveObjectsNow = false;
    bool m_showHandler = true;
    QVBoxLayout* m_client = nullptr;
};

} // namespace xelpa
