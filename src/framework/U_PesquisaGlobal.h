#pragma once
// The search dialog over a statement the caller writes into its query: the statement compares a
// column with LIKE :WordSearch, and the dialog binds the typed text (with its wildcards) to it.

#include "framework/PesquisaBase.h"

#include "ui_U_PesquisaGlobal.h"
#include <QVector>

namespace xelpa {

// Sorts the grid's query by the clicked column: ascending, or descending when it was ascending by
// that column already. The statement's own condition and parameters stay. When the sorted
// statement fails, "Erro no filtro!" is shown, the statement from before is reopened and the
// action ends silently. A grid over anything but a query is left alone.
void OrdenaColunaPesquisa(ui::DBGrid& grid, int column);

class TF_PesquisaGlobal : public ComBarraPesquisa<PesquisaBase, Ui::BarraPesquisa>,
                          public Ui::TF_PesquisaGlobal {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    // The .ui's search options: RadioButton1 "Conteúdo", RadioButton2 "Iniciado por",
    // RadioButton3 "Finalizado por".

    QAction* Pesquisar1;
    QAction* Pesquisar2;

    // Shows the dialog over the statement in Query (ResultField and WordSearch set before). OK
    // returns the value of column ResultField of the chosen row and keeps the whole row for
    // GetResults; anything else returns Null. The query is closed afterwards.
    QVariant Open();
    // Column `index` (1-based) of the row chosen by the last successful Open; Null outside it.
    QVariant GetResults(int index) const;

    // Handlers
    void B_PesquisaClick();
    void DBGrid1TitleClick(int column);

protected:
    ui::DBGrid* grade() const override { return DBGrid1; }
    void FormShow() override;
    void clicaPesquisa() override;

private:
    void pesquisa();

    QVector<QVariant> Results;
};

// Created at start-up, freed at exit.
extern TF_PesquisaGlobal* F_PesquisaGlobal;

// A search over `sql` in the module's dialog (a dialog of its own when the module has none): its
// :NAME parameters bound from `valores`, with the search box when `wordSearch` (the statement then
// compares a column with LIKE :WordSearch). Column `resultField` (1-based) of the chosen row, Null
// when cancelled. A `largura` above 0 is the dialog's width.
QVariant PesquisaGlobal(const QString& sql, const QVariantMap& valores, int resultField, bool wordSearch,
                        int largura = 0);

} // namespace xelpa
