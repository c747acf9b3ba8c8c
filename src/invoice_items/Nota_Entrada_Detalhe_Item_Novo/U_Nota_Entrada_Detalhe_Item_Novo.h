#pragma once
// The item editor as the other units see it: the modal detail editor of one item of an inbound
// invoice. It holds no copy of the row: its MainTable is the invoice editor's item dataset
// Q_Item_Entrada, and every data-aware control shows that dataset's current row, so the editor
// changes the invoice editor's item in place and its save posts that row through the invoice
// editor's item events. This face holds what the invoice editor uses; the form itself (its tabs,
// datasets, state and rules) is TF_Nota_Entrada_Detalhe_Item_Novo, declared in the folder's
// private header U_Nota_Entrada_Detalhe_Item_Novo_p.h and created by CriaEditorItem.

#include "framework/C_DetailGrid2.h"
#include "platform/core/Chave.h"

#include "ui_U_Nota_Entrada_Detalhe_Item_Novo.h"

#include <QString>
#include <QVariant>

#include <memory>

class QWidget;

namespace core {
class Decimal;
} // namespace core

namespace invoice_items {

class ServicosNotaEntrada;

// The frame (PageControl1 and its tabs) and the product's controls (DBEdit1 material, Edit1 the
// supplier's code, DBEdit11 warehouse, their buttons b_fornecedor and b_almoxarifado, ...) are
// members of the generated class the face inherits, named as in Designer. The new and change
// protocol (NovoRegistro, AlteraRegistro) is the detail editor's.
class EditorItemNotaEntrada : public xelpa::TF_DetailGrid2, public Ui::TF_Nota_Entrada_Detalhe_Item_Novo {
public:
    // --- the item's save
    // The code the assets of a new item start from, as the asset tab last set it.
    QVariant codBemNew;
    // "Adiciona" of the lots tab is saving the item before the lot it adds: the save does not yet
    // compare the item's quantity with its lots.
    virtual bool GravandoParaAdicionarLote() const = 0;
    // The CIAP instalments add up; false after its own message.
    virtual bool validaSomaParcelaCIAPBem() = 0;
    // Reopens the item's serial numbers and plates.
    virtual void ReabreSeriePlaca() = 0;

    // --- the invoice editor's item rules
    // The item row's stock unit cost (VALOR_UNITARIO) from its values and the invoice's figures; a
    // row not being edited is left as it is.
    virtual void Valor_Unitario() = 0;
    // The item's three tax codes checked against its fields with no base or value recomputed;
    // the control states it asks for are applied to the form.
    virtual void VerificaSituacaoItem() = 0;
    // The stored items' discounts (leaving out item `sequencial_item_entrada`, 0 none) plus
    // `desconto_item`: the header discount is typed only while that is zero, and takes it when
    // `gravar_valor` is "S".
    virtual bool configurarCampoDesconto(core::Chave sequencial_item_entrada,
                                         const core::Decimal& desconto_item, const QString& gravar_valor) = 0;
    // The CFOP exit.
    virtual void DBEdit18Exit() = 0;

protected:
    using TF_DetailGrid2::TF_DetailGrid2;
};

// The invoice editor's item editor over `nota`'s item dataset, created once and kept for every item
// it opens.
std::unique_ptr<EditorItemNotaEntrada> CriaEditorItem(ServicosNotaEntrada& nota, QWidget* parent = nullptr);

// The system's colours of an edit: the window colour when `janela`, else the menu colour.
void PintaCampo(QWidget* campo, bool janela);

// The one item editor, created by the invoice editor.
extern EditorItemNotaEntrada* F_Nota_Entrada_Detalhe_Item_Novo;

} // namespace invoice_items
