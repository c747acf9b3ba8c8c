#pragma once
// The lookup that can return several values: the search of TF_PesquisaGlobal5 with a filter on
// active and inactive rows (for statements with an activity column) and an optional check-box
// column SEL through which the user ticks the rows to return. Ticks live only in the query's
// cache.

#include "framework/PesquisaBase.h"

#include "ui_U_PesquisaGlobal5Report.h"
#include <functional>
#include <optional>

namespace db {
class Field;
class UpdateSql;
} // namespace db

namespace xelpa {

// What the caller sets before each Open; every field goes back to its default after each use.
struct TParametrosPesquisa {
    // The caller's SELECT; with multiple selection its first column is SEL (1 ticked, 0 not).
    QString Sql;
    // 1-based column whose value is returned (SEL not counted).
    int ResultField = 1;
    // 1-based positions preselected in the column and operator lists ("Contendo" by default).
    int DefaultField = 2;
    int DefaultOperator = 3;
    // The activity column (1 active, 0 inactive); ATIVO when empty and the statement has it.
    QString nomeCampoAtivo;
    // Kept for symmetry with the other dialogs; the search panel always shows.
    pgStyle Style = pgWordSearch;
    // Several rows through the SEL column.
    bool utilizaMultiplasSelecao = false;
};

// The grid cxGrid1 is also its table view (cxGrid1DBTableView1).
class TF_PesquisaGlobal5Report : public PesquisaLocalizaBase, public Ui::TF_PesquisaGlobal5Report {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);

    TParametrosPesquisa parametrosPesquisa;

    db::UpdateSql* UPD_Query;

    // Shows the rows of parametrosPesquisa.Sql. OK gives the ResultField value of the current row;
    // with multiple selection, the value of every ticked row in row order (the only row when the
    // result has one). Cancel gives nothing. The parameters are reset in every case; an error
    // reaches the caller.
    std::optional<QStringList> Open();

    // Handlers
    void B_LocalizaClick() override;
    void chkAtivosClick();
    void chkInativosClick();
    void cxGrid1DBTableView1DblClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

protected:
    ui::DBGrid* grade() const override { return cxGrid1; }
    Painel painel() const override { return painelDe<Ui::TF_PesquisaGlobal5Report>(*this); }
    void FormShow() override;
    void clicaPesquisa() override;

private:
    enum class Marca { Todos, Nenhum, Inverte };
    void resetaParametros();
    void montaBase();
    void mostraColunas();
    void marca(Marca m);
    // Runs `acao` on every row from the first, with the SEL field; returns to the current row.
    void paraCadaLinha(const std::function<void(db::Field& sel)>& acao);
    void pesquisa();
    QStringList resultado();

    // The activity column as the statement names it, empty when none.
    QString m_campoAtivo;
};

// Created at start-up; the application object frees it.
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;

} // namespace xelpa
