#pragma once
// What the item editor and the tax routines use of the open invoice: the invoice editor and the
// register behind it. The invoice editor implements it and hands it to the item editor when it
// creates it; nothing in this library includes the invoice editor.

#include "platform/core/Chave.h"

#include <QString>
#include <QVariant>

namespace db {
class DataSet;
class DataSource;
class Query;
} // namespace db

namespace invoice_items {

class ServicosNotaEntrada {
public:
    virtual ~ServicosNotaEntrada() = default;

    // --- datasets
    // The invoice header row (the register's Q_Nota_Entrada, the invoice editor's MainTable).
    virtual db::DataSet& Q_Nota_Entrada() = 0;
    // The invoice's items (cached updates); its current row is the item being edited.
    virtual db::Query& Q_Item_Entrada() = 0;
    // Purchase orders delivered by the invoice, reopened for it.
    virtual db::Query& Q_Ordem_Compra_Entregue() = 0;
    // Return occurrence reports of the invoice, reopened for it.
    virtual db::Query& Q_BO() = 0;
    // The invoice's distributed and still-to-distribute value; reopened for the invoice.
    virtual db::Query& Q_Total_Custo() = 0;
    // REFERENCIADA of the invoice: 1 and 2 narrow the commitment searches.
    virtual db::Query& Q_VerificaNotasReferenciadas() = 0;

    // --- settings of the installation and the register
    // A configuration column (XELPA.CONFIG_XELPA); Null when the table is empty.
    virtual QVariant Config(const QString& coluna) const = 0;
    // The company's country; 5860 switches the Brazilian taxes to IVA.
    virtual int CodigoPaisEmpresa() const { return Config(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt(); }
    // The company selected in the register.
    virtual QVariant CodigoEmpresaLista() const = 0;

    // --- flags of the invoice's entry category
    // CATEGORIA_NOTA_ENTRADA.ESTOQUE: the category moves stock.
    virtual int Estoque() const = 0;
    // 1 when the category asks for a return occurrence report and demands no animal purchase order.
    virtual int solicita_boletim_ocorrencia() const = 0;
    // The category records returns against a remittance note.
    virtual int vRealizaApontamentoRetornoNotaRemessa() const = 0;
    // The stock quantity is typed by hand (billing method "METODO_M" only).
    virtual int vInformarQtdeAuxMovEstoque() const = 0;
    // The invoice's return reports have items linked to sales-order items.
    virtual bool PossuiItemPedidoBO() = 0;

    // --- the header discount edit (DBEdit8)
    virtual bool DescontoCabecalhoHabilitado() const = 0;
    virtual void HabilitaDescontoCabecalho(bool habilitado) = 0;

    // --- import state
    // The invoice was just created by an XML import.
    virtual bool NotaImportadaXML() const = 0;
    // The invoice just created by an import; 0 when none.
    virtual core::Chave SequenceNotaEntradaImportacao() const = 0;

    // --- checks of the item row
    // Normalises and checks the current item before it is posted; refuses with its message.
    virtual void BeforePostItemEntrada() = 0;
    // The warehouse's name for the company and material; empty (after its message) when refused.
    virtual QString ValidaAlmoxarifado(const QVariant& codigo_material, const QVariant& codigo_empresa,
                                       const QVariant& codigo_almoxarifado) = 0;
    // The item's cost distribution against its value; false keeps the item open.
    virtual bool Verifica_RateioItem() = 0;
    // While suspended, posting the item row skips the item checks of its before-post event (a
    // sub-record dialog stores the item after running BeforePostItemEntrada itself).
    virtual void SuspendeValidacaoItem(bool suspensa) = 0;
};

} // namespace invoice_items
