#pragma once
// What the two master browse forms (TF_EntryGrid2 and its twin TF_EntryGrid5) share: the pop-up
// menu and its items, the handlers of the record and filter buttons of the tool bar, the menu items
// that click their buttons, the print and leave commands. Each twin declares its tool bar in its
// .ui and inherits its Ui class (the buttons are the twin's own members); the base reaches the
// buttons through BotaoDoComando.
//
// No Q_OBJECT here: the twins carry the meta-object.

#include "framework/BaseForm.h"
#include "platform/ui/DBGrid.h"

#include <QPointer>

class QAction;
class QMenu;
class QToolButton;

namespace xelpa {

// The message of the features that come with later versions.
extern const QString kRecursoIndisponivel;

class EntryGridBase : public BaseForm {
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
    // The tool-bar buttons the base's own code uses, and the twin's button of each.
    enum class ComandoBarra { Novo, Altera, Exclui, Filtro, Print, Sair };
    virtual QToolButton* BotaoDoComando(ComandoBarra comando) const = 0;

    QPointer<ui::DBGrid> Grid;
    QPointer<ui::DBGrid> cxGridTV;
    QPointer<ui::DBGrid> cxGridBandTV;
    QStringList ReportFields;
    QString Log_Xelpa;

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
    EntryGridBase(QWidget* parent, const QString& name);

    // Set-up at every show.
    void FormShow() override = 0;

    // The listing of the print button: whether a data grid also goes to TF_Listagem5, and the
    // title before the form's caption.
    virtual bool listagemSempre5() const { return false; }
    virtual QString tituloListagem() const { return QStringLiteral("Listagem "); }

    // Construction steps: the pop-up menu's first nine items; then the twin sets up its tool bar,
    // whose .ui declares the buttons of ComandoBarra; once every button is there, the handlers of
    // the buttons and items above.
    void criaMenu();
    void ligaComandos();
    // BotaoDoComando of a twin whose tool-bar Ui class `bar` declares the six buttons.
    template <class Bar> static QToolButton* botaoDaBarra(const Bar& bar, ComandoBarra comando) {
        // In the order of ComandoBarra.
        QToolButton* const botoes[] = {bar.B_Novo,   bar.B_Altera, bar.B_Exclui,
                                       bar.B_Filtro, bar.B_Print,  bar.B_Sair};
        return botoes[int(comando)];
    }
};

} // namespace xelpa
