#pragma once
// Detail editor, translated twin of TF_DetailGrid2: the same protocol with the master
// (NovoRegistro, AlteraRegistro, ExcluiRegistro, ConsultaRegistro, OnCommit inside the save
// transaction), its two questions and its captions in the session's interface language, and a
// title-click sort for its grids. Novo and Grava are ordinary operations here.

#include "framework/C_DetailGrid2.h"

namespace ui {
class DBGrid;
}

namespace xelpa {

class TF_DetailGrid5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QWidget* parent = nullptr);
    ~TF_DetailGrid5() override;

    QMenu* PopupMenu1;
    QAction* Novo1;
    QAction* Grava1;
    QAction* N1;
    QAction* Sair1;
    QMenu* PopupMenu2;
    QAction* Adiciona1;
    QAction* Modifica1;
    QAction* Exclui1;
    QFrame* Panel_ToolBar;
    QWidget* Panel_TopToolBar;
    QToolBar* ToolBar1;
    QAction* Template_Separator1;
    QToolButton* B_Novo;
    QToolButton* B_Grava;
    QAction* Template_Separator2;
    QToolButton* B_Sair;
    QFrame* Bevel_Panel;

    QPointer<db::DataSet> MainTable;
    int ButtonResult = 0;
    QPointer<QWidget> FirstTabField;
    std::function<void(bool)> OnCommit;
    std::function<void()> OnCancel;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    QVBoxLayout* ClientLayout() const { return m_client; }

    // The texts of the interface language: "Deseja excluir registro?" and "Dados alterados.
    // Deseja gravar o registro?" in Portuguese.
    static QString IDS_0();
    static QString IDS_1();

    // The protocol
    void NovoRegistro(db::DataSet& MTable);
    void AlteraRegistro(db::DataSet& MTable);
    // Asks IDS_0 when Pergunta is true; otherwise Retorno is the answer (6 for Yes).
    void ExcluiRegistro(db::DataSet& MTable, bool Pergunta, int Retorno);
    void ConsultaRegistro(db::DataSet& MTable);

    void Novo();
    void Altera();
    void Grava();
    void Cancela();
    // The focused control writes its pending value and runs its exit rule; the focus comes back.
    void ExecutaOnExit();

    virtual void B_NovoClick();
    virtual void B_GravaClick();
    virtual void B_SairClick();
    void Novo1Click();
    void Grava1Click();
    void Sair1Click();
    // Title-click sort of a grid on its query (always ascending).
    void CliqueTitulo(ui::DBGrid& grid, int column);

protected:
    virtual void FormShow();
    virtual void FormActivate();
    virtual bool FormClose();

    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int result) override;

    bool ShowHandlerAtivo() const { return m_showHandler; }
    int SavedObjectsCount() const { return m_savedCount; }

private:
    void aplicaIdioma();
    void leDireitos();
    void semEdicaoPendente();

    QString LogXelpa;
    QVector<TSavedObject> SavedObjects;
    int m_savedCount = 0;
    bool SaveObjectsNow = false;
    bool m_showHandler = true;
    QVBoxLayout* m_client = nullptr;
};

} // namespace xelpa
