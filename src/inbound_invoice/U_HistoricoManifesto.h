#pragma once
// The recipient-manifest history of one access key: every event sent for it, newest first, with
// the reply of the tax authority's service. Opened by the "Histórico de Manifesto" button of an
// MDe cell on the register's invoices tab (where "&Sincronizar" reads the history again) and on its
// inbox of received documents (where that button is hidden).

#include "framework/C_DetailGrid2.h"
#include "ui_U_HistoricoManifesto.h"

#include <functional>

namespace db {
class DataSource;
class Query;
} // namespace db
namespace ui {
class DBGrid;
}

namespace xelpa {

class TF_HistoricoManifesto : public TF_DetailGrid2, public Ui::TF_HistoricoManifesto {
    Q_OBJECT
public:
    explicit TF_HistoricoManifesto(QWidget* parent = nullptr);
    // cxGrid1DBTableView1 the events, DBMemo1 the reply of the current one.

    db::Query* Q_Historico = nullptr;
    db::DataSource* DS_Historico = nullptr;

    // The key shown, its kind and company (the invoices tab gives all three).
    QString chave;
    QString sEspecie;
    QString empresa;

    // Reads the key's history (again).
    void AbreHistorico();
    // "&Sincronizar": the history read again; nothing is sent.
    void B_GravaClick() override;
};

// A button "..." (hint "Histórico de Manifesto") drawn at the end of the grid's cells of `campo`
// on the rows `mostra` accepts; a click on it makes the row current and runs `clica`.
void LigaBotaoHistorico(ui::DBGrid& grade, const QString& campo, std::function<bool(int linha)> mostra,
                        std::function<void()> clica);

} // namespace xelpa
