#pragma once
// The transfer of shipped boxes (rows of XELPA_VEN.ITEM_PEDIDO_LOTE) between the items of two
// sales orders, without a screen. An order lives in the local database or in the master database
// (reached through postgres_fdw: the foreign tables of master_xelpa_ven and master_xelpa_fin);
// each is looked up locally first. A box that changes database is copied into the other one (a
// new key from that database's sequence) and deleted from its own; the writes over the link take
// part in the local transaction, so a move is whole on both sides or on neither.
//
// Every move is one unit of work on the connection: it commits only what it began (inside a
// transaction someone else opened it is a savepoint of it), and a failure leaves both databases
// as they were. Each moved box gets one row in XELPA_VEN.CONTROLE_ETIQUETA, unless the move takes
// it back along a row already logged, which is then deleted.

#include <QString>
#include <QStringList>

#include <vector>

namespace db {
class Connection;
}

namespace edocs::expedidos {

// Where an order lives: "LOCAL", "REMOTO", or not found ("").
enum class Banco { Nenhum, Local, Remoto };
QString NomeBanco(Banco banco);

struct Pedido {
    Banco banco = Banco::Nenhum;
    QString razaoSocial;
};

// An item looked up by product code in an order ("0": any item).
struct ItemPedido {
    Banco banco = Banco::Nenhum;
    qint64 sequencial_item_pedido = 0;
    QString descricao;
};

// Why an order's boxes must be moved item by item: a composed product (the first item's product
// has ROMANEIO_COMPOSICAO or a virtual composition) or a similar product (GRUPO_PRODUTO).
enum class Restricao { Nenhuma, Composto, Similar };

// One box of a list, in the columns the move reads.
struct Caixa {
    QString tipo; // "LOCAL" or "REMOTO"
    qint64 id_item_pedido_lote = 0;
    qint64 sequencial_item_pedido = 0;
    QString numero_caixa;
    qint64 produto_expedido = 0; // the box's product
    qint64 produto_pedido = 0;   // its item's product
    QString produto;             // code (8 digits) + " - " + description
    QString peso;
    QString data_producao;
    QString quantidade;
    QString codigo_sif;
};

struct ResultadoTransferencia {
    int movidas = 0;
    // "Os seguintes produtos não estão cadastrados no pedido destino ..." with the products of the
    // boxes that found no receiving item; empty when every box moved.
    QString produtosFaltando;
};

// The texts of the screen's refusals.
extern const QString kPedidoOrigemInexistente;
extern const QString kPedidoDestinoInexistente;
extern const QString kPedidosIguais;
extern const QString kItemInexistente;
extern const QString kOrigemComposto;
extern const QString kOrigemSimilar;
extern const QString kRestaramItens;

// The searches of the transfer screen, over the local database: the orders with their client
// (a destination neither invoiced, nor listed with its number) and the products of the items of
// the order :SEQUENCIAL_PEDIDO. The first column is the value the search hands back.
QString SqlPesquisaPedidos(bool destino);
QString SqlPesquisaItens();

class TransferenciaCaixas {
public:
    explicit TransferenciaCaixas(db::Connection& conexao);

    // The order locally, else over the link; a destination must not be invoiced or cancelled.
    Pedido LocalizaPedido(qint64 pedido, bool destino) const;
    // The first composed-or-similar reason of the order's items in that database.
    Restricao RestricaoDoPedido(Banco banco, qint64 pedido) const;
    // Manual mode: decided on the local database only (an order of the master is automatic).
    bool ModoManual(qint64 origem) const {
        return RestricaoDoPedido(Banco::Local, origem) != Restricao::Nenhuma;
    }
    // The item of the order with that product code ("0" or empty: any), locally, else over the
    // link. A destination found locally without any item still counts as local.
    ItemPedido LocalizaItem(qint64 pedido, const QString& codigoProduto, bool destino) const;
    // The boxes of the order's items whose product has that code ("0" or empty: all).
    std::vector<Caixa> Caixas(Banco banco, qint64 pedido, const QString& codigoProduto) const;
    // The product codes of the order's local items.
    QStringList CodigosProdutoLocais(qint64 pedido) const;

    // Why the destination order cannot take the origin's boxes: not found (or invoiced or
    // cancelled), or the origin itself; empty when it can.
    QString RecusaDestino(qint64 origem, qint64 destino) const;

    // Moves the boxes from order `de` (in `bancoDe`) to order `para` (in `bancoPara`), each to
    // the receiving item of its product (`itemReceptor`, 0: any item of `para`). A box without a
    // receiving item stays and its product is listed once.
    ResultadoTransferencia TransferirCaixas(const std::vector<Caixa>& caixas, qint64 de, qint64 para,
                                            qint64 itemReceptor, Banco bancoDe, Banco bancoPara);
    // Deletes the last logged transfer of the box when it joined orders a and b (either way).
    bool ExcluirControleEtiqueta(const QString& numeroCaixa, qint64 a, qint64 b);

    // No box is left on the origin: every box of the order (automatic mode) or of each local item's
    // product (manual mode; false when the order has no local item).
    bool FinalizadaTransferencia(qint64 origem, bool modoManual) const;

    // Moves every box of `destino` back to `origem` (automatic mode). In manual mode nothing moves:
    // false while the destination still holds a box. True at once when either order is 0.
    bool DesfazerTransferencia(qint64 origem, qint64 destino);

private:
    db::Connection& m_conexao;
};

} // namespace edocs::expedidos
