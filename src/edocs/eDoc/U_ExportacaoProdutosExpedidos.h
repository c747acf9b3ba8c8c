#pragma once
// "Exportação de Produtos Expedidos": moves the shipped boxes of one sales order (the origin) to
// the items of another (the destination), automatically when the origin's products allow it, by
// hand otherwise, and back. The moves themselves are edocs::expedidos::TransferenciaCaixas's;
// this screen shows the two orders' boxes and runs a move per button.
//
// The cancellation reason dialog creates it, calls SetarPedidoOrigemDestino (shows it modally) or
// DesfazerTransferenciaPedidoOrigemDestino (never shows it) and reads vFinalizadaTransferencia.

#include "edocs/expedidos/TransferenciaCaixas.h"
#include "framework/C_Global_Form.h"
#include "platform/core/Chave.h"

#include "ui_U_ExportacaoProdutosExpedidos.h"

#include <vector>

namespace edocs {

class TF_ExportacaoProdutosExpedidos : public xelpa::TF_Single_Form,
                                       public Ui::TF_ExportacaoProdutosExpedidos {
    Q_OBJECT
public:
    explicit TF_ExportacaoProdutosExpedidos(QWidget* parent = nullptr);

    // Prepares the screen for the two orders, decides the mode and shows it modally (automatic
    // mode: every box of the origin is moved at once). Nothing when either order is 0.
    void SetarPedidoOrigemDestino(core::Chave AOrigem, core::Chave ADestino);
    // Moves the boxes back without showing the screen: false while a manual transfer left boxes
    // on the destination.
    bool DesfazerTransferenciaPedidoOrigemDestino(core::Chave AOrigem, core::Chave ADestino);

    // Set when the screen closes: no box is left on the origin order.
    bool vFinalizadaTransferencia = false;
    // Manual mode: the origin order has similar or composed products.
    bool vSimilarComposicao = true;

    // The move buttons (">", ">>", "<", "<<").
    void btnOrigemDestinoClick();
    void btnOrigemDestinoTodosClick();
    void btnDestinoOrigemClick();
    void btnDestinoOrigemTodosClick();

protected:
    void FormShow() override;
    void done(int r) override;

private:
    void nedtPedOrigemExit();
    void nedtPedDestinoExit();
    void Edt_ItemOrigemExit();
    void Edt_ItemDestinoExit();
    void HabilitarBotoesTransferencia();
    // The searches of the order and item fields (their buttons, or F3 in the field): a choice
    // goes into the field and runs its leave action.
    void pesquisaPedido(bool destino);
    void pesquisaItem(bool destino);
    void TransferirCaixas(bool paraDestino, bool todas);
    void mostraCaixas(QTableWidget* grid, const std::vector<expedidos::Caixa>& caixas);
    [[noreturn]] void recusa(const QString& texto, QWidget* foco);
    qint64 pedidoOrigem() const;
    qint64 pedidoDestino() const;

    expedidos::TransferenciaCaixas m_servico;
    core::Chave pedidoOrigemAntigo;
    core::Chave pedidoDestinoAntigo;
    qint64 nSeqItemPedidoDestino = 0;
    qint64 nSeqItemPedidoOrigem = 0;
    int nTodos = 0;
    expedidos::Banco link_PedidoOrigem = expedidos::Banco::Nenhum;
    expedidos::Banco link_PedidoDestino = expedidos::Banco::Nenhum;
    bool vDesfazerTransferenciaPedido = false;
    std::vector<expedidos::Caixa> m_origem, m_destino;
    bool m_origemAberta = false, m_destinoAberta = false;
};

} // namespace edocs
