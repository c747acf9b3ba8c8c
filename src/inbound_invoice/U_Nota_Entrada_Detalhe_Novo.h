#pragma once
// The editor of one inbound invoice: a detail editor over the register's header record
// Q_Nota_Entrada, owning the datasets of everything that hangs off the invoice.

#include "framework/C_DetailGrid2.h"

#include <QString>

class QLabel;
class QToolButton;

namespace db {
class Query;
} // namespace db
namespace ui {
class DBEdit;
} // namespace ui

namespace xelpa {

class TF_Nota_Entrada_Novo;

class TF_Nota_Entrada_Detalhe_Novo : public TF_DetailGrid2 {
    Q_OBJECT
public:
    // Created once by the register, which owns it; MainTable is the register's Q_Nota_Entrada.
    explicit TF_Nota_Entrada_Detalhe_Novo(TF_Nota_Entrada_Novo& lista);
    ~TF_Nota_Entrada_Detalhe_Novo() override;

    // Header controls the header record's rules address
    ui::DBEdit* DBEdit1 = nullptr; // party code
    QLabel* Label1 = nullptr;      // its caption (supplier or client)
    ui::DBEdit* DBEdit5 = nullptr; // company
    QToolButton* b_empresa = nullptr;
    ui::DBEdit* DBEdit28 = nullptr; // entry category
    QToolButton* b_categoria = nullptr;
    ui::DBEdit* DBEdtModeloDocumento = nullptr;  // document model
    ui::DBEdit* DBEdit3 = nullptr;               // series
    ui::DBEdit* DBEdit_ChaveAcessoNFe = nullptr; // access key
    QLabel* imgChaveValidaSefaz = nullptr;       // shown for imported invoices
    QToolButton* b_conferir_nota = nullptr;      // "&Fechar Nota" / "&Reabrir Nota"

    // Datasets the header record's rules use
    db::Query* Q_ContaContabil = nullptr;
    db::Query* qryOrdCompAnimais = nullptr;
    db::Query* Q_NumeroNFe = nullptr;

    // Form state the header record's rules read
    QString ErroChaveAcessoSefaz;
    int vNFE_Produtor_Rural = 0;
    int plano_contas_unificado = 0;
    int contrato_despesa = 0;
    bool valida_ordem_compra_animais = false;

    // Switches the party controls to the supplier (0) or the client (1, return categories).
    void HabilitaFornecedorOuCliente(int devolucao);
    // The category asks that no purchase order be issued after the invoice.
    bool validar_emissao_compra();
    // Opens Q_ContaContabil for the account.
    void verifica_conta_contabil(const QVariant& codigo_empenho);
    // SITUACAO of the own NF-e document linked to the invoice; "D" when there is none.
    QString retornaSituacaoNfe(const QVariant& sequencial);

protected:
    void FormShow() override;

private:
    TF_Nota_Entrada_Novo& m_lista;
};

// The one editor, created and owned by the register.
extern TF_Nota_Entrada_Detalhe_Novo* F_Nota_Entrada_Detalhe_Novo;

} // namespace xelpa
