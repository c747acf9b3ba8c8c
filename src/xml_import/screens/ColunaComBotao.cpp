/*
 * Lays a line edit with a trailing search action over a cell and takes the edit to one of two
 * ends. A normal commit goes through setModelData, which writes the text and then calls the
 * optional callback; the action or a plain F3 goes through pesquisa, which closes the editor and
 * then calls the search callback. The delegate is also the editor's event filter, which is how it
 * sees the key.
 */
#include "xml_import/screens/ColunaComBotao.h"

#include "platform/ui/Application.h"

#include <QAbstractItemView>
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>

namespace xelpa {

// `acao` must hold a function, as pesquisa calls it untested; `aposGravar` may be empty.
ColunaComBotao::ColunaComBotao(QObject* parent, Acao acao, AposGravar aposGravar)
    : QStyledItemDelegate(parent)
    , m_acao(std::move(acao))
    , m_aposGravar(std::move(aposGravar)) {}

void ColunaComBotao::setModelData(QWidget* editor, QAbstractItemModel* model,
                                  const QModelIndex& index) const {
    auto* linha = qobject_cast<QLineEdit*>(editor);
    if (!linha) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    if (model->setData(index, linha->text(), Qt::EditRole) && m_aposGravar)
        m_aposGravar(index, linha->text());
}

QWidget* ColunaComBotao::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex& index) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    QAction* botao = editor->addAction(editor->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                       QLineEdit::TrailingPosition);
    botao->setObjectName(QStringLiteral("BotaoPesquisa"));
    botao->setToolTip(QStringLiteral("Pesquisar (F3)"));
    // Persistent, so it follows its row when others are inserted or removed while the editor is
    // open, and turns invalid if the row goes.
    const QPersistentModelIndex cell(index);
    auto* self = const_cast<ColunaComBotao*>(this);
    ui::Connect(botao, &QAction::triggered, editor,
                [self, editor, cell] { self->pesquisa(editor, cell, false); });
    editor->installEventFilter(self);
    return editor;
}

bool ColunaComBotao::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QLineEdit*>(object);
    if (editor && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3 &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        // The view hands its viewport to createEditor as the parent, so the view itself is two
        // levels up.
        auto* view = qobject_cast<QAbstractItemView*>(editor->parentWidget()->parentWidget());
        const QPersistentModelIndex cell(view ? view->currentIndex() : QModelIndex());
        ui::Run([&] { pesquisa(editor, cell, true); });
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void ColunaComBotao::pesquisa(QLineEdit* editor, const QPersistentModelIndex& cell, bool f3) {
    // Closed without its text: its focus leaving must not write it afterwards.
    editor->removeEventFilter(this);
    emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    if (cell.isValid())
        m_acao(cell, f3);
}

} // namespace xelpa
