#pragma once
// The additions of an item's import declaration (each with its manufacturer and discount) and the
// small detail dialog in which one addition is entered or changed.

#include "framework/C_DetailGrid5.h"

#include "ui_U_NotaEntradaDetalheItemAdicao_Novo.h"
#include <functional>

class QLabel;
class QToolButton;

namespace db {
class DataSource;
class Query;
class UpdateSql;
} // namespace db

namespace ui {
class DBEdit;
class DBText;
} // namespace ui

namespace invoice_items {

// Sets up the additions query of an item (Q_Adicao, parameter :SEQUENCIAL_ITEM_ENTRADA) and its
// update object: cached updates; a new row takes its id from the sequence and the item's key
// from `chaveItem`; a post without number or manufacturer shows its warning, runs `foca` and
// is refused.
void PreparaAdicoes(db::Query& adicoes, db::UpdateSql& update, std::function<QVariant()> chaveItem,
                    std::function<void()> foca);
// Reopens the additions of an item.
void AbreAdicoes(db::Query& adicoes, const QVariant& sequencialItemEntrada);

class TF_NotaEntradaDetalheItemAdicao_Novo : public xelpa::TF_DetailGrid5,
                                             public Ui::TF_NotaEntradaDetalheItemAdicao_Novo {
    Q_OBJECT
public:
    // The dialog edits the rows of `adicoes` (the item editor's additions).
    explicit TF_NotaEntradaDetalheItemAdicao_Novo(db::DataSet& adicoes, QWidget* parent = nullptr);
    ~TF_NotaEntradaDetalheItemAdicao_Novo() override;

    db::DataSource* DS_Adicao;

    void B_CodFabricanteClick();
    void DBEdtCodFabricanteExit();
};

extern TF_NotaEntradaDetalheItemAdicao_Novo* F_NotaEntradaDetalheItemAdicao_Novo;

} // namespace invoice_items
