#pragma once
// The search dialog of the "5" screens: as TF_PesquisaGlobal2, with its own operator order, an
// optional sort column, the ROWID column kept out of sight, and a search that finds exactly one
// row choosing it at once.

#include "framework/PesquisaBase.h"

#include "ui_U_PesquisaGlobal5.h"

namespace xelpa {

class TF_PesquisaGlobal5 : public PesquisaLocalizaBase, public Ui::TF_PesquisaGlobal5 {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    // Lists every row of SQL (sorted by OrderField when given), with the search panel for
    // pgWordSearch (DefaultField preselects a column, DefaultOperator one of "Iniciado",
    // "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"; both 1-based). OK returns the
    // value of column ResultField of the chosen row, anything else Null. A statement that fails
    // raises before the dialog shows.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField = QString());
    // The same with the statement's own :NAME parameters bound from Valores.
    QVariant Open(const QString& SQL, const QVariantMap& Valores, int ResultField, int DefaultField,
                  int DefaultOperator, pgStyle Style, const QString& OrderField = QString());

    // Handlers
    void B_LocalizaClick() override;
    void QueryAfterOpen();

protected:
    ui::DBGrid* grade() const override { return DBGrid1; }
    Painel painel() const override { return painelDe<Ui::TF_PesquisaGlobal5>(*this); }
    void FormShow() override;
    void clicaPesquisa() override;
};

// Created at start-up, freed at exit.
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;

// A search over `sql` with the search panel in the module's dialog (a dialog of its own when the
// module has none), its :NAME parameters bound from `valores`, sorted by the result column
// `orderField` when given, the search on column `defaultField` with the operator `defaultOperator`
// (both 1-based). Column `resultField` (1-based) of the chosen row, Null when cancelled.
QVariant PesquisaGlobal5(const QString& sql, const QVariantMap& valores, int resultField,
                         const QString& orderField = QString(), int defaultField = 1,
                         int defaultOperator = 1);

} // namespace xelpa
