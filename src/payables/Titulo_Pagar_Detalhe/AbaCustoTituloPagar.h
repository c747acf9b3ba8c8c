#pragma once
// The tab "Distribuição Financeira" of the payable editor: the payable's cost lines, their totals,
// the add, change and delete actions (through the line dialog), and the apportionment-table panel
// Panel12 (unified chart only). The lines and their rules are DistribuicaoTituloPagar's; this tab
// shows them and asks. Its lines stay pending until the editor's save (Grava).

#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"
#include "ui_AbaCustoTituloPagar.h"

#include <QWidget>
#include <memory>

class QAction;
class QMenu;

namespace db {
class DataSource;
} // namespace db

namespace payables {

class DistribuicaoTituloPagar;
class TF_Titulo_Pagar_Detalhe_Custo;

class AbaCustoTituloPagar : public QWidget, public AbaTituloPagar, public Ui::AbaCustoTituloPagar {
    Q_OBJECT
public:
    // Abre sets the engine's editor hooks (the payable's cost lines, their regeneration after a
    // post) on the list form the context names.
    explicit AbaCustoTituloPagar(ContextoEditorTitulo& contexto, QWidget* parent = nullptr);
    ~AbaCustoTituloPagar() override;

    DistribuicaoTituloPagar& Distribuicao() const { return *m_distribuicao; }
    TF_Titulo_Pagar_Detalhe_Custo* F_Titulo_Pagar_Detalhe_Custo() const { return m_dialogo; }

    db::DataSource* DS_Custo_Titulo_Pagar = nullptr;
    db::DataSource* DS_Total_Custo = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Adiciona1 = nullptr;
    QAction* Modifica1 = nullptr;
    QAction* Exclui1 = nullptr;

    void Abre() override;
    void Ativada() override;
    bool Alterada() const override;
    void Grava() override;
    void Cancela() override;

    void b_adicionaClick();
    void b_modificaClick();
    void b_excluiClick();
    void Edit2Exit();
    void SpeedButton4Click();
    void SpeedButton5Click();
    // Verifica_Rateio and GeraCustoTituloPagar of the editor.
    void Verifica_Rateio();
    void GeraCustoTituloPagar();

private:
    void ligaAoTitulo();
    void mostraTotais();
    void emEdicao();

    std::unique_ptr<DistribuicaoTituloPagar> m_distribuicao;
    TF_Titulo_Pagar_Detalhe_Custo* m_dialogo = nullptr;
};

} // namespace payables
