#pragma once
// The checks of the cancellation reason dialog in the invoicing context, without a screen: the
// closed physical reception of "Desistência da Venda" and the destination order of "Novo
// Faturamento". Each returns the warning to show, empty when the value passes.

#include <QString>

namespace db {
class Connection;
}

namespace edocs::expedidos {

// The document the check is about (a row of the console's selection).
struct DocumentoCancelado {
    QString numero_documento;
    qint64 codigo_empresa = 0;
    qint64 sequencial_nota = 0;   // the outbound invoice
    qint64 sequencial_pedido = 0; // its sales order, the origin of a transfer
};

// The destination order's state: approved orders on a load manifest, the manifest shipped, the
// boxes of the manifest's other orders, and the order's own boxes.
struct EstadoPedido {
    int total = 0;
    int expedido = 0;
    int expedido_pedido = 0;
    int expedido_pedido_atual = 0;
};

EstadoPedido LerEstadoPedido(db::Connection& conexao, qint64 pedido, qint64 empresa);

// A reception R other than 0 must be a closed normal reception of that invoice, whose order was
// shipped by the label reader, with at least one item. `variosDocumentos` names the document in
// the warning.
QString ValidarRecepcaoFisica(db::Connection& conexao, const DocumentoCancelado& doc, qint64 recepcao,
                              bool variosDocumentos);

// The full check of a destination order D (0: nothing to check). `removeDestino` is set when the
// warning also takes the destination out of the field or the row (a shipped manifest or order).
QString ValidaPedidoDestino(db::Connection& conexao, const DocumentoCancelado& doc, qint64 destino,
                            bool* removeDestino = nullptr);

// The light check of a destination typed in the single-document field: not the origin, and, when
// it changed, not already shipped.
QString ValidaPedido(db::Connection& conexao, qint64 empresa, qint64 origem, qint64 destino,
                     qint64 destinoAnterior);

// The SQL of the two searches of the dialog, on the document's company and invoice
// (parameters :CODIGO_EMPRESA and :SEQUENCIAL_NOTA).
QString SqlPesquisaRecepcaoFisica();
QString SqlPesquisaPedidoDestino();

} // namespace edocs::expedidos
