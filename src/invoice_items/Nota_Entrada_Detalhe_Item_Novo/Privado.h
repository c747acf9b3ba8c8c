#pragma once
// What only the item editor's own sources share: its class and the helpers its area sources call.
// No other unit includes this header; the invoice editor and the tests include
// U_Nota_Entrada_Detalhe_Item_Novo.h.
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include <QPoint>

class QRect;
class QSize;
class QVariant;
class QWidget;

namespace db {
class Query;
}
namespace ui {
struct CellStyle;
class DBGrid;
} // namespace ui

namespace invoice_items {

// Focuses the control when it can take the focus.
void foca(QWidget* w);
// Enables an edit with the colour of an edit that takes typing.
void abre(QWidget* edit);
// The exit of a value edit runs only while the edit is enabled and writable.
bool editavel(const QWidget* edit);
// The query is closed or holds no row.
bool abertoVazio(db::Query& q);
// Shows or hides a page of a page control inside a tab.
void abaInternaVisivel(QWidget* pagina, bool visivel);
// An approved purchase order delivered by the invoice holds the material.
bool ExisteOrdemCompraMaterial(const QVariant& material, const QVariant& nota);
// The search grid's colours: white on the selected row, red for blocked materials.
void CorGridPesquisa(ui::DBGrid& grade, int row, ui::CellStyle& style);
// Where a window goes to stay on a screen of size `tela`, `margemInferior` kept free at the bottom.
QPoint PosicaoNaTela(const QRect& janela, const QSize& tela, int margemInferior);

} // namespace invoice_items
