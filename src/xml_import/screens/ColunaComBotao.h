#pragma once
// A cell editor with a search button at its end, for the importers' item grids: the button and F3 in
// the editor close the editor (what was typed is dropped: the search gives the value) and run the
// column's search; a typed text is written as the cell's value, and `aposGravar` follows once the
// cell took it.

#include <QStyledItemDelegate>
#include <functional>

class QLineEdit;

namespace xelpa {

class ColunaComBotao : public QStyledItemDelegate {
public:
    using Acao = std::function<void(const QModelIndex& cell, bool f3)>;
    using AposGravar = std::function<void(const QModelIndex& cell, const QString& texto)>;
    ColunaComBotao(QObject* parent, Acao acao, AposGravar aposGravar = {});

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void pesquisa(QLineEdit* editor, const QPersistentModelIndex& cell, bool f3);
    Acao m_acao;
    AposGravar m_aposGravar;
};

} // namespace xelpa
