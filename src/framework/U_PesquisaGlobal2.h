#pragma once
// The search dialog with column, operator and case choices over any SELECT the caller passes to
// Open; the condition goes between the statement's comment markers.

#include "framework/PesquisaBase.h"

#include "ui_U_PesquisaGlobal2.h"

namespace xelpa {

class TF_PesquisaGlobal2 : public ComBarraPesquisa<PesquisaColunaBase, Ui::BarraPesquisa>,
                           public Ui::TF_PesquisaGlobal2 {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    QAction* Pesquisar1;
    QAction* Localizar1;

    // Lists every row of SQL, with the search panel for pgWordSearch (DefaultField preselects a
    // column, DefaultOperator one of "Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">",
    // ">=", "<>"; both 1-based). OK returns the value of column ResultField of the chosen row,
    // anything else Null. A statement that fails raises before the dialog shows.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);
    // The same with the statement's own :NAME parameters bound from Valores.
    QVariant Open(const QString& SQL, const QVariantMap& Valores, int ResultField, int DefaultField,
                  int DefaultOperator, pgStyle Style);

    // Handlers
    void B_PesquisaClick();

protected:
    ui::DBGrid* grade() const override { return DBGrid1; }
    Painel painel() const override { return painelDe<Ui::TF_PesquisaGlobal2>(*this); }
    void FormShow() override;
    void clicaPesquisa() override;
};

// Created at start-up, freed at exit.
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;

// The module's search dialog (F_PesquisaGlobal2), else the one `dono` owns (made on first use).
TF_PesquisaGlobal2& DialogoPesquisaGlobal2(QWidget* dono);

// The module's search dialog (F_PesquisaGlobal2), or one of the owner's own when the module has
// none: lists the rows of `sql`, its `:NAME` parameters bound from `valores`, with the word search
// on column `campoPadrao` with the operator `operadorPadrao` (1 "Contendo"), and returns column
// `resultado` (all 1-based) of the chosen row; Null when cancelled.
QVariant PesquisaGlobal2(QWidget* dono, const QString& sql, const QVariantMap& valores, int resultado,
                         int campoPadrao, int operadorPadrao = 1);

} // namespace xelpa
