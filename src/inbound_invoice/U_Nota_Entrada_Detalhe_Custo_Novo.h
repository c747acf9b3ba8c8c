#pragma once
// One row of the invoice's cost distribution (XELPA_MAT.NOTA_ENTRADA_CUSTO): the commitment (under
// the unified chart of accounts, the accounting account itself), the cost object, the account of a
// per-company commitment and the value. A detail editor over the invoice editor's
// Q_DistribuicaoCusto; the row's save-time checks are the editor's (its before-post).

#include "framework/C_DetailGrid2.h"
#include "invoice_items/DistribuicaoItemEntrada.h"
#include "platform/core/Decimal.h"
#include "ui_U_Nota_Entrada_Detalhe_Custo_Novo.h"

#include <QVariant>

namespace db {
class DataSource;
}

namespace xelpa {

class EditorNotaEntrada;

class TF_Nota_Entrada_Detalhe_Custo_Novo : public TF_DetailGrid2,
                                           public Ui::TF_Nota_Entrada_Detalhe_Custo_Novo {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Custo_Novo(EditorNotaEntrada& editor);
    // The controls of the .ui are members of the generated class this form inherits, named as in
    // Designer. The names that do not say what they hold: Label2 "Empenho" or "Conta Contábil",
    // DBEdit2 commitment, DBEdit1 cost object, Panel1 the account (per-company chart only), DBEdit3
    // account number, DBEdit4 value.

    db::DataSource* DS_DistribuicaoCusto = nullptr;
    db::DataSource* DS_Total_Custo = nullptr;

    // The configuration switch, read at every show.
    int plano_contas_unificado = 0;
    // The field exits validate only while set; the editor clears it before a change, the show sets it.
    bool vchecaFormShow = true;
    // The row's commitment now and on entering its field (0 when empty).
    core::Decimal new_conta, old_conta;
    // The account of the commitment that verifica_conta_contabil read last.
    invoice_items::ContaContabilEmpenho ContaContabil;

    // The account's rules for the row's cost object (unified chart).
    void verifica_conta_contabil(const QVariant& codigo_empenho);
    void b_empenhoClick();
    void DBEdit2Enter();
    void DBEdit2Exit();
    void b_ObjetoCustoClick();
    void DBEdit1Exit();
    void b_ContaContabilClick();
    void DBEdit3Exit();
    // The row checks put the focus into these fields.
    void FocaObjetoCusto();
    void FocaConta();

protected:
    void FormShow() override;

private:
    db::DataSet& linha() const;
    QVariant valor(const char* campo) const;
    QString situacaoNota() const;
    // The invoice is cancelled, closed or refused: the row is only shown.
    bool somenteLeitura() const;
    // The field exits check their values.
    bool validaSaidas() const;
    QVariantMap parametros() const;
    // Writes the first account the commitment gives for the company and the row's cost object.
    void sugereConta();
    void escolhe(const QString& sql, int resultado, int campoPadrao, const char* campo,
                 void (TF_Nota_Entrada_Detalhe_Custo_Novo::*saida)());
    [[noreturn]] void recusa(QWidget* campo, const QString& mensagem);

    EditorNotaEntrada& m_editor;
};

} // namespace xelpa
