#pragma once
// The dialog of a purchase order linked to the invoice: a detail editor over the invoice editor's
// Q_Ordem_Compra_Entregue. The order is found by its document number (typed or searched); the save
// generates the invoice's items from the order and copies the linked orders' totals to the header.

#include "framework/C_DetailGrid2.h"
#include "inbound_invoice/GrupoFornecedor.h"
#include "ui_U_Nota_Entrada_Detalhe_Ordem_Novo.h"

#include <QString>
#include <QVariant>

namespace db {
class DataSource;
}
class QAction;

namespace xelpa {

class TF_Nota_Entrada_Detalhe_Novo;

// The order O belongs to the invoice's supplier group (:FORNECEDOR, see
// TF_Nota_Entrada_Detalhe_Novo::fornecedorDoGrupo), by the one supplier-group rule.
inline const QString kOrdemDoGrupoFornecedor =
    CondicaoFornecedorDoGrupo(QStringLiteral("O.CODIGO_FORNECEDOR"), QStringLiteral("FORNECEDOR"));

// The payment terms of the order O: the first 40 characters of the payment condition of its own
// supplier's quotation in the order's purchase process, else of its payment plan.
inline const QString kPrazoPagamentoOrdem = QStringLiteral(R"(SUBSTR(NVL(
       (SELECT CP.DESCRICAO
          FROM XELPA_MAT.COTACAO_COMPRA CC
          JOIN XELPA_MAT.COTACAO_COMPRA_FORNECEDOR CF ON CF.ID_COTACAO_COMPRA = CC.ID_COTACAO_COMPRA
                                                    AND CF.CODIGO_FORNECEDOR = O.CODIGO_FORNECEDOR
          JOIN XELPA_MAT.CONDICAO_PAGAMENTO_COMPRA CP ON CP.ID_CONDICAO_PAGAMENTO_COMPRA = CF.ID_CONDICAO_PAGAMENTO_COMPRA
         WHERE CC.ANO_PROCESSO = O.ANO_PROCESSO AND CC.NUMERO_PROCESSO = O.NUMERO_PROCESSO
         ORDER BY CC.ID_COTACAO_COMPRA
         LIMIT 1),
       XELPA_MAT_PKG_ORDEM_COMPRA.CONCATENA_FORMA_PAGAMENTO(O.NUMERO_ORDEM_COMPRA, O.ANO_ORDEM_COMPRA)), 1, 40))");

class TF_Nota_Entrada_Detalhe_Ordem_Novo : public TF_DetailGrid2,
                                           public Ui::TF_Nota_Entrada_Detalhe_Ordem_Novo {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Ordem_Novo(TF_Nota_Entrada_Detalhe_Novo& editor);
    // The controls of the .ui are members of the generated class this form inherits, named as in
    // Designer. The names that do not say what they hold: DBEdit1 the order's document number,
    // Edit1 "Data", Edit2 "Processo Compra", Edit4 "Valor".

    db::DataSource* DS_Ordem_Compra_Entregue = nullptr;
    QAction* Enter1 = nullptr; // Enter runs the number's exit rule

    void b_pesquisaClick();
    void DBEdit1Exit();
    void Enter1Click();
    void B_GravaClick() override;
    void B_NovoClick() override;
    // The items of the order just linked, when the setting asks for them and the items tab is shown.
    void GeraItemEntrada();
    // The header totals from the linked orders.
    void atualizaDados();

protected:
    void FormShow() override;

private:
    void limpaRotulos();
    // The server adds the order's open items to the invoice and commits; on error the open
    // transaction is rolled back and the error passed on.
    static void geraItensDaOrdem(const QVariant& nota, const QVariant& ano, const QVariant& ordem);

    TF_Nota_Entrada_Detalhe_Novo& m_editor;
};

} // namespace xelpa
