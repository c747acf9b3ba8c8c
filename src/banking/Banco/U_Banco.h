#pragma once
// The bank list: one row per bank of xelpa_fin.banco, edited in the bank detail editor, which the
// list creates and drives through the detail-editor protocol. Every bank screen reads the bank
// being edited through the list's Q_Banco and DS_Banco.

#include "framework/C_EntryGrid2.h"

#include "ui_U_Banco.h"

namespace db {
class DataSource;
class Query;
} // namespace db

namespace banking {

class TF_Banco_Detalhe;

class TF_Banco : public xelpa::TF_EntryGrid2, public Ui::TF_Banco {
    Q_OBJECT
public:
    explicit TF_Banco(QWidget* parent = nullptr);
    ~TF_Banco() override;

    // The banks with the name and number of each one's own current account, ordered by code; the
    // update object writes the columns this registry keeps (the slip and collection settings that
    // other parts of the system maintain are read only).
    db::Query* Q_Banco = nullptr;
    db::DataSource* DS_Banco = nullptr;
    // The bank detail editor, owned by the list.
    TF_Banco_Detalhe* F_Banco_Detalhe = nullptr;

    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void DBGrid1DblClick();

    // Dataset rules of the bank row.
    void Q_BancoAfterInsert();
    void Q_BancoBeforePost();
};

// The statements of Q_Banco: the list, and the insert, update and delete of its update object.
QString SqlListaBancos();
QString SqlInsereBanco();
QString SqlAlteraBanco();
QString SqlExcluiBanco();

} // namespace banking
