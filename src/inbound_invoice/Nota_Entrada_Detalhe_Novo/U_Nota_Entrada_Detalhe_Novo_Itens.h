#pragma once
// What the invoice editor's item rules share: the entry category's flags that the item checks read,
// and the refusal that shows its message or, on a batch's road, raises it.

#include "framework/Perguntador.h"
#include "platform/core/Decimal.h"
#include "platform/ui/Dialogs.h"

#include <QKeySequence>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <memory>

class QAbstractButton;
class QMenu;
class QWidget;

namespace db {
class DataSet;
class Field;
} // namespace db

namespace xelpa {

// The text every refusal of a headless (Multi CT-e) run starts with.
inline const QString kMultiCteInconsistente = QStringLiteral("Multi CTe importado com inconsistências.");

// Shows the refusal and aborts; on a batch's road raises it instead, the reason after the first line.
[[noreturn]] void RecusaItem(const ContextoRegras& contexto, const QString& texto, ui::MsgDlgType tipo);
// A warning that lets the item pass; nothing on a batch's road.
void AvisaItem(const ContextoRegras& contexto, const QString& texto);

// The row's field of that name; raises when the dataset has none.
db::Field& F(db::DataSet& q, const char* nome);

// The value rounded to `casas` decimals (2 or 4), halves to the even neighbour.
core::Decimal ArredondaValor(int casas, const core::Decimal& valor);

// The entry category's columns the item rules read, Null flags as 0.
struct FlagsCategoriaItem {
    bool existe = false;
    int estoque = 0, notaComplemento = 0, transferenciaIcms = 0, objetoCustoItem = 0, importacao = 0;
    int quantidadeCaixa = 0, qtdeAuxiliar = 0, ressarcimentoSt = 0, controlePatrimonial = 0;
    int boletimOcorrencia = 0, notaRemessa = 0, ordemCompra = 0, contratoDespesa = 0;
    QString operacaoPatrimonial; // first letter of the asset operation, empty without asset control
    QVariant creditaIcms, creditaIpi, creditaDifal;
};
FlagsCategoriaItem LeFlagsCategoriaItem(const QVariant& categoria);

// An item of a grid's pop-up menu that clicks a button (none: a separator, or an item that does
// nothing when it has a caption).
struct ItemMenuGrade {
    const char* nome;
    QString caption;
    QKeySequence atalho;
    QAbstractButton* botao;
};
// The grid's pop-up menu, shown on its context-menu request. Each item clicks its button only
// while the button is enabled; its short-cut works while the grid has the focus.
QMenu* CriaMenuGrade(QWidget* grade, const char* nome, std::initializer_list<ItemMenuGrade> itens);

} // namespace xelpa
