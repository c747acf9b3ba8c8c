#pragma once
// What the two master browse forms (TF_EntryGrid2 and its twin TF_EntryGrid5) share: the pop-up
// menu and its items, the tool-bar frame with the record and filter buttons, the menu items that
// click their buttons, the print and leave commands, and the set-up run at every show.
//
// No Q_OBJECT here: the twins carry the meta-object.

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

class EntryGridBase : public QDialog {
public:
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
    // Tool bar
    QFrame* Panel_ToolBar;
    QWidget* Panel_TopToolBar;
    QToolBar* ToolBar1;
    QFrame* Bevel_Panel;
    QToolButton* B_Novo;
    QToolButton* B_Altera;
    QToolButton* B_Exclui;
    QToolButton* B_Filtro;
    QToolButton* B_Print;
    QToolButton* B_Sair;

    QPointer<ui::DBGrid> Grid;
    QPointer<ui::DBGrid> cxGridTV;
    QPointer<ui::DBGrid> cxGridBandTV;
    QStringList ReportFields;
    QString Log_Xelpa;

    QVBoxLayout* ClientLayout() const { return m_client; }

    // Handlers
    virtual void B_NovoClick() {}
    virtual void B_AlteraClick() {}
    virtual void B_ExcluiClick() {}
    virtual void B_FiltroClick() = 0;
    virtual void B_PrintClick();
    virtual void B_SairClick();
    void Novo1Click();
    void Altera1Click();
    void Exclui1Click();
    void Filtro1Click();
    void Imprime1Click();
    void Sair1Click();

protected:
    explicit EntryGridBase(QWidget* parent);

    // Set-up at every show.
    virtual void FormShow() = 0;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

    // Construction steps: the pop-up menu's first nine items, the tool-bar frame, the buttons
    // B_Novo, B_Altera and B_Exclui, the buttons B_Filtro and B_Print, and once every button is
    // there, the handlers of the buttons and items above.
    void criaMenu();
    void criaBarra();
    void criaBotoesRegistro(QSize size);
    void criaBotoesFiltro(QSize size);
    void ligaComandos();

private:
    QVBoxLayout* m_client = nullptr;
};

} // namespace xelpa
