#pragma once
// One row of an item's financial distribution: the commitment (under the unified chart, the
// accounting account), the cost object, the asset when the category asks for it, the fuel data
// and the service order some categories demand. A detail editor over the item editor's
// Q_Objeto_Custo_Empenho; the row checks run before its save's transaction starts.

#include "framework/C_DetailGrid2.h"
#include "invoice_items/DistribuicaoItemEntrada.h"

#include "ui_U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"
#include <QPointer>

class QGroupBox;
class QLabel;
class QToolButton;

namespace db {
class DataSource;
class Query;
} // namespace db

namespace ui {
class DBEdit;
class DBText;
} // namespace ui

namespace invoice_items {

// F3 in the edit clicks its search button while that is enabled.
void LigaF3(QWidget* edit, QToolButton* botao);

// What the item editor hands over before each use.
struct ContextoDistribuicao {
    QPointer<db::DataSet> item;        // the invoice editor's item row
    QPointer<db::Query> totalCusto;    // Q_Total_Custo
    QPointer<db::Query> viagemDespesa; // Q_Viagem_Despesa (the current row's trip expenses)
    QVariant nota;
    QVariant empresa;
    QString situacao;                 // the invoice's SITUACAO
    int referenciada = 0;             // the invoice's referenced-document verdict
    bool tipoAplicacao = false;       // "Aplicação Direta" checked
    bool materialCombustivel = false; // the item's material is a fuel
};

// The commitments a row may take, in the three forms of the search, by code (parameter CODIGO)
// or by description (parameter wordsearch); the other parameters are MATERIAL, EMPRESA, NOTA and
// REFERENCIADA. The second column is the commitment's code.
enum class FormaEmpenho { TipoAplicacao, PlanoUnificado, Usuario };
QString SqlEmpenhos(FormaEmpenho forma, bool porCodigo);
// The condition that the cost object `coluna` (an SQL expression) is granted to the session's user.
QString CondicaoObjetoDoUsuario(const QString& coluna);
// The cost objects granted to the user (active ones only when `soAtivos`), by code (parameter
// CODIGO) or description (wordsearch): per company (not `unificado`) those linked to the
// commitment EMPENHO for the company EMPRESA; unified with an account of more than one allowed
// object, those allowed for the account CONTA. The second column is the object's code.
QString SqlObjetosCusto(bool porCodigo, bool unificado, int objetosDaConta, bool soAtivos = true);

class TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo
    : public xelpa::TF_DetailGrid2,
      public Ui::TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo(QWidget* parent = nullptr);
    ~TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo() override;

    // Every control of the .ui is a member of the generated class this form inherits: DBEdit3 the
    // value, DBEdit2 the commitment, DBEdit4 the asset, DBEdit1 the cost object.

    ContextoDistribuicao Contexto;
    // The configuration switch, read at every show.
    int plano_contas_unificado = 0;
    // The account verifica_conta_contabil loaded.
    ContaContabilEmpenho ContaContabil;

    db::DataSource* DS_Objeto_Custo_Empenho;
    db::DataSource* DS_Total_Custo;
    db::Query* Q_INFORMAR_EQUIPAMENTO;

    void verifica_conta_contabil(const QVariant& codigo_empenho);
    // Reopens the item editor's balance.
    void Atualiza_Valores();
    // Deletes the current row (after the question) with its trip expenses unlinked in the same
    // transaction.
    void ExcluiLinha(db::DataSet& linhas);

    void Novo() override;
    void Grava() override;
    void B_NovoClick() override;

    void DBEdit2Exit();
    void DBEdit1Exit();
    void DBEdit4Exit();
    void DBEditNROSExit();
    void DBEdit6Exit();
    void DBEdit3Exit();
    void b_empenhoClick();
    void b_objeto_custoClick();
    void b_equipamentoClick();
    void b_pesquisaOrdemServicoFrotasClick();
    void b_OrdemServicoFrotasClick();

protected:
    void FormShow() override;

private:
    db::DataSet& linha() const;
    FormaEmpenho formaEmpenho() const;
    ContextoLinhaDistribuicao contextoLinha() const;
    // Opens the word search over `sql` and writes the chosen column into `campo`; true when chosen.
    bool pesquisa(const QString& sql, int coluna, const QString& campo);
    void travaDestino(bool travado);
    void ajustaAltura();
    int m_informarEquipamento = 0;
};

extern TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo*
    F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo;

} // namespace invoice_items
