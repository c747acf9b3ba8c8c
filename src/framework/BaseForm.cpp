/*
 * Builds the dialog frame that the base forms share and moves their own tool-bar buttons and
 * client content into it. A show started by the program leads from showEvent through Shown to
 * FormShow; one caused by the window system, such as a restore, ends in showEvent. The frame's
 * widgets can be used only once the constructor has run, because setupUi creates them there.
 */
#include "framework/BaseForm.h"

#include "platform/ui/Application.h"

#include "ui_BaseForm.h"

#include <QKeyEvent>
#include <QShowEvent>
#include <QToolButton>

namespace xelpa {

BaseForm::BaseForm(QWidget* parent, const QString& name)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::BaseForm>())
    , Panel_ToolBar(m_ui->Panel_ToolBar)
    , Panel_TopToolBar(m_ui->Panel_TopToolBar)
    , ToolBar1(m_ui->ToolBar1)
    , Bevel_Panel(m_ui->Bevel_Panel) {
    setObjectName(name);
    m_ui->setupUi(this);
}

BaseForm::~BaseForm() = default;

QWidget* BaseForm::ClientArea() const {
    return m_ui->Panel_Client;
}

QVBoxLayout* BaseForm::ClientLayout() const {
    return m_ui->ClientLayout;
}

void BaseForm::addToClient(QWidget* content) {
    m_ui->ClientLayout->addWidget(content);
    if (!content->windowTitle().isEmpty())
        setWindowTitle(content->windowTitle());
}

void BaseForm::MoveToToolBar(QWidget* part) {
    QLayout* from = part->layout();
    // The widgets go before the stretch that keeps the buttons on the left.
    const int end = m_ui->ToolBarLayout->count() - 1;
    // With 5 items in the bar the stretch is at 4: three new buttons go to 4, 5 and 6, and the
    // stretch ends at 7.
    int at = end;
    while (from && from->count() > 0) {
        QLayoutItem* item = from->takeAt(0);
        if (QWidget* w = item->widget()) {
            if (auto* button = qobject_cast<QToolButton*>(w)) {
                button->setFocusPolicy(Qt::NoFocus);
                button->setAutoRaise(true);
                button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            }
            m_ui->ToolBarLayout->insertWidget(at++, w);
        }
        delete item;
    }
    // insertWidget gave the moved widgets a new parent, so they outlive `part`.
    delete part;
}

void BaseForm::Shown() {
    ui::Run([this] { FormShow(); });
}

void BaseForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous())
        Shown();
}

void BaseForm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // Returning before QDialog::keyPressEvent is what keeps Esc from rejecting the dialog.
        e->ignore();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace xelpa
