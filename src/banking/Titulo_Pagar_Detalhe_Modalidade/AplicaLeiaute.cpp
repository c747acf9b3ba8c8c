/*
 * Finds a control by its object name and applies the parts of an EstadoControle that are set. A
 * dotted name leads to a button of a radio group, a plain name to a widget. For a widget,
 * controleDaPagina decides whether visibility and caption go to a tab or to the widget itself, and
 * legenda picks the text property by widget class.
 */
#include "banking/Titulo_Pagar_Detalhe_Modalidade/AplicaLeiaute.h"

#include "framework/U_XELPA_Controles.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/PageControl.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace banking {

namespace {

// The page control whose page `w` is, else null.
ui::PageControl* controleDaPagina(QWidget* w) {
    // Ancestors are climbed because a page need not be a direct child of its page control. The
    // nearest page control decides: a widget lying deeper inside one of its pages gets null.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* pc = qobject_cast<ui::PageControl*>(p))
            return pc->indexOf(w) >= 0 ? pc : nullptr;
    return nullptr;
}

void legenda(QWidget* w, const QString& texto) {
    if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(texto);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(texto);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(texto);
}

} // namespace

bool AplicaEstadoControle(QWidget* form, const QString& nome, const EstadoControle& estado) {
    const qsizetype ponto = nome.lastIndexOf(QLatin1Char('.'));
    // A name without a dot, or with its dot in first place, is looked up whole below.
    if (ponto > 0) {
        auto* grupo = form->findChild<ui::DBRadioGroup*>(nome.left(ponto));
        QAbstractButton* botao = grupo ? grupo->Button(nome.mid(ponto + 1).toInt() - 1) : nullptr;
        if (!botao)
            return false;
        if (estado.habilitado)
            botao->setEnabled(*estado.habilitado);
        return true;
    }
    auto* w = form->findChild<QWidget*>(nome);
    if (!w)
        return false;
    ui::PageControl* pc = controleDaPagina(w);
    // These tests ask whether a value is present, not what it is: a visivel holding false enters
    // here and hides the control, an unset one leaves it as it was.
    if (estado.visivel) {
        if (pc)
            pc->SetTabVisible(w, *estado.visivel);
        else
            w->setVisible(*estado.visivel);
    }
    if (estado.habilitado)
        w->setEnabled(*estado.habilitado);
    if (estado.editavel)
        xelpa::HabilitaEdicaoCampo(w, *estado.editavel);
    // QLineEdit cuts a text already longer than the new maximum.
    if (estado.tamanhoMaximo)
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setMaxLength(*estado.tamanhoMaximo);
    if (estado.legenda) {
        if (pc)
            pc->setTabText(pc->indexOf(w), *estado.legenda);
        else
            legenda(w, *estado.legenda);
    }
    return true;
}

} // namespace banking
