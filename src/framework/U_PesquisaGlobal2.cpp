/*
 * Shows a caller's SELECT in a modal dialog and hands back one column of the row picked there.
 * Open wraps the statement in an outer query, runs it once unfiltered and then shows the form.
 * While the form is up, the search button writes a condition into that same Query and opens it
 * again, so the row read after OK comes from the latest search. The free functions decide which
 * dialog instance serves the call.
 */
#include "framework/U_PesquisaGlobal2.h"

#include "framework/C_Global_Form.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourGlass.h"
#include "platform/ui/ModalRunner.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace xelpa {

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2& DialogoPesquisaGlobal2(QWidget* dono) {
    TF_PesquisaGlobal2* dialogo = F_PesquisaGlobal2;
    // dono may be null only while F_PesquisaGlobal2 is set, because the lookup is made on it. The
    // search stops at direct children, so a dialog owned by a nested window is not borrowed.
    if (!dialogo)
        dialogo = dono->findChild<TF_PesquisaGlobal2*>(QString(), Qt::FindDirectChildrenOnly);
    if (!dialogo)
        dialogo = new TF_PesquisaGlobal2(dono);
    return *dialogo;
}

QVariant PesquisaGlobal2(QWidget* dono, const QString& sql, const QVariantMap& valores, int resultado,
                         int campoPadrao, int operadorPadrao) {
    return DialogoPesquisaGlobal2(dono).Open(sql, valores, resultado, campoPadrao, operadorPadrao,
                                             pgWordSearch);
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : ComBarraPesquisa(parent, QStringLiteral("F_PesquisaGlobal2"))
    , Ui::TF_PesquisaGlobal2() {
    SetupClient(static_cast<Ui::TF_PesquisaGlobal2&>(*this));
    ui::BindDataControls(this);

    Pesquisar1 = criaMenus(QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"), Word_Search,
                           QStringLiteral("Localizar1"), QStringLiteral("&Localizar"));
    Localizar1 = PopupMenu2->actions().value(0);
    ligaComandos();
    // Clicking the button leaves the keyboard focus where it was, so the user can go on typing.
    B_Pesquisa->setFocusPolicy(Qt::NoFocus);
    ui::Connect(B_Pesquisa, &QToolButton::clicked, this, [this] { B_PesquisaClick(); });
    ui::Connect(DBGrid1, &ui::DBGrid::titleClicked, this, [this](int c) { DBGrid1TitleClick(c); });
    resize(640, 420);
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style) {
    return Open(SQL, {}, ResultField, DefaultField, DefaultOperator, Style);
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, const QVariantMap& Valores, int ResultField,
                                  int DefaultField, int DefaultOperator, pgStyle Style) {
    // Declared first so that its destructor runs last, after valorColuna has produced the return
    // value, and also on cancel or an exception.
    const FechaAoSair fecha{Query};
    // As a derived table, the statement's result columns, aliases included, can be named in an
    // outer condition.
    montaSQL(QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(") X"), Valores);
    Query->Open();
    const bool painel = Style == pgWordSearch;
    B_Pesquisa->setVisible(painel);
    Panel1->setVisible(painel);
    Pesquisar1->setEnabled(painel);
    if (painel)
        preencheListas(DefaultField, DefaultOperator);
    if (ui::ShowModal(this) != ui::mrOk)
        return {};
    return valorColuna(ResultField);
}

void TF_PesquisaGlobal2::B_PesquisaClick() {
    ui::HourGlass wait;
    escreveCondicao();
    Query->Open();
}

void TF_PesquisaGlobal2::clicaPesquisa() {
    // Goes through the button, so the search does not run while the button is disabled.
    B_Pesquisa->click();
}

void TF_PesquisaGlobal2::FormShow() {
    if (PodeReceberFoco(Word_Search))
        Word_Search->setFocus(Qt::OtherFocusReason);
}

} // namespace xelpa
