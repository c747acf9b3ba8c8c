#pragma once
// What the two detail editors (TF_DetailGrid2 and its twin TF_DetailGrid5) share: the saved
// control states of the read-only view, the save and delete inside one transaction, and the base
// both derive from, which owns the menus, the rights, the protocol steps that are the same in both
// and the close question. Each twin declares its tool bar in its .ui and inherits its Ui class (the
// buttons are the twin's own members); the base reaches the buttons it needs through
// BotaoDoComando.

#include "framework/BaseForm.h"
#include "platform/db/DataSet.h"

#include <QPointer>
#include <functional>

class QAction;
class QMenu;
class QToolButton;

namespace xelpa {

// One control state put aside by the read-only view. Entry 0 holds the form's show handler.
struct TSavedObject {
    QPointer<QObject> SavedObject;
    // The saved control's class: "QToolButton", "QAction" or "ui::DBGrid"; the exact class,
    // never a descendant.
    QString SavedClass;
    bool Enabled = false;
    bool ReadOnly = false;
    bool OnShow = false;
};

// The read-only view: every speed button but `sair`, every menu item but `sair1` is disabled and
// every grid made read-only; entry 0 takes the show handler's state, which is switched off.
void SalvaEstadosSomenteLeitura(QWidget* form, const QObject* sair, const QObject* sair1,
                                QVector<TSavedObject>& saved, int& count, bool& showHandler);
// Puts back the states saved by the read-only view.
void RestauraEstados(QVector<TSavedObject>& saved, int& count, bool& showHandler);
// The save, one unit of work: post, apply the cached updates, onCommit(false), commit. On error
// the unit rolls back and the record is back in edit with the user's values, its other pending
// changes kept.
void GravaRegistro(db::DataSet& table, const std::function<void(bool)>& onCommit);
// The delete of the current record in the same way, with onCommit(true); on error the record
// comes back.
void ExcluiRegistroAtual(db::DataSet& table, const std::function<void(bool)>& onCommit);
// The editor's MainTable; an editor used before the master handed its query over raises.
db::DataSet& TabelaDefinida(db::DataSet* mainTable);
// Runs the exit rule of the control now (a tool-bar button takes no focus) and gives it the focus
// back afterwards; nothing for null.
void SaiMantendoFoco(QWidget* control);
// Moves the focus to `destino` as a save starts, so that the control being left writes its value
// and runs its exit rule. A refusal there (a text its field cannot hold, an error or a refusal of
// the rule, shown once) ends the save with the silent abort, the focus back on that control and
// nothing saved; a corrected value then saves normally.
void FocaParaGravar(QWidget* form, QWidget* destino);
// How many times a control losing the focus refused so far (C_Global_Form's exit rules): its field
// refused the value it holds or its exit rule raised (shown by the handler wrapper).
int SaidasRecusadas();

// The base of the detail editors. Each twin runs its own Novo and Grava (virtual in one, plain in
// the other) through the two record hooks.
class DetailEditorBase : public BaseForm {
public:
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

    // The tool-bar buttons the base's own code uses, and the twin's button of each.
    enum class ComandoBarra { Novo, Grava, Sair };
    virtual QToolButton* BotaoDoComando(ComandoBarra comando) const = 0;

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
    std::function<void(bool)> OnCommit = [](bool) {
    };
    std::function<void()> OnCancel = [] {
    };

    // The protocol steps the twins share
    void NovoRegistro(db::DataSet& MTable);
    void AlteraRegistro(db::DataSet& MTable);

    void Altera();
    void Cancela();

    virtual void B_NovoClick() = 0;
    virtual void B_GravaClick() = 0;
    virtual void B_SairClick();
    void Novo1Click();
    void Grava1Click();
    void Sair1Click();

protected:
    DetailEditorBase(QWidget* parent, const QString& name);

    void FormShow() override = 0;
    // The read-only view after AlteraRegistro without the update right.
    virtual void FormActivate();
    // The unsaved-changes question; false keeps the form open.
    virtual bool FormClose() = 0;
    // The twin's Novo and Grava.
    virtual void novoRegistro() = 0;
    virtual void gravaRegistro() = 0;

    // The show handler runs only while the read-only view has not switched it off; a modal editor
    // is activated as soon as it is shown.
    void Shown() override;
    void changeEvent(QEvent* e) override;
    // Every close (B_Sair, Esc, the title bar, a modal result) passes FormClose first.
    void done(int result) override;

    bool ShowHandlerAtivo() const { return m_showHandler; }
    int SavedObjectsCount() const { return m_savedCount; }

    // Construction steps: the two pop-up menus (Modifica1 with its short-cut); then the twin sets up
    // its tool bar, whose .ui declares B_Novo, B_Grava and B_Sair; once the editor has its buttons,
    // their handlers and Enter as next field.
    void criaMenus(const QKeySequence& modifica);
    void ligaComandos();
    // BotaoDoComando of a twin whose tool-bar Ui class `bar` declares the three buttons.
    template <class Bar> static QToolButton* botaoDaBarra(const Bar& bar, ComandoBarra comando) {
        // In the order of ComandoBarra.
        QToolButton* const botoes[] = {bar.B_Novo, bar.B_Grava, bar.B_Sair};
        return botoes[int(comando)];
    }
    // The tail of FormClose: nothing pending, or the `pergunta` answered with Yes (save), No
    // (discard) or Cancel (stay open). `alteradoFora`: changes the form holds outside MainTable
    // (its tabs' rows) count as pending too. `resposta`, when given, gets the answer (mrNone when
    // nothing was asked).
    bool perguntaGravar(const QString& pergunta, bool alteradoFora = false, int* resposta = nullptr);

    // Cancels the record the form left in edit or insert state.
    void semEdicaoPendente();
    // The read-only view: Grava and Novo off while it is shown; afterwards each command is enabled
    // (`restauraAnteriores` false) or gets back the state its menu item had before.
    void consultaComandosDesligados(db::DataSet& MTable, bool restauraAnteriores);

private:
    void leDireitos();

    QString LogXelpa;
    QVector<TSavedObject> SavedObjects;
    int m_savedCount = 0;
    bool SaveObjectsNow = false;
    bool m_showHandler = true;
};

} // namespace xelpa
