#pragma once
// The dialog of one goods invoice that receives part of the freight of the invoice open in the
// editor: a detail editor over the editor's Q_Frete_Nota. The goods invoice is given by its
// supplier and number; the number becomes the invoice key before the save.

#include "framework/C_DetailGrid2.h"
#include "ui_U_Nota_Entrada_Frete_Novo.h"

namespace db {
class DataSource;
}

namespace xelpa {

class EditorNotaEntrada;

class TF_Nota_Entrada_Frete_Novo : public TF_DetailGrid2, public Ui::TF_Nota_Entrada_Frete_Novo {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Frete_Novo(EditorNotaEntrada& editor);
    // The controls of the .ui are members of the generated class this form inherits, named as in
    // Designer. The names that do not say what they hold: DBEdit1 supplier code, DBText1 supplier
    // name, DBEdit2 goods invoice number.

    db::DataSource* DS_Frete_Nota = nullptr;

    void b_fornecedorClick();
    // The supplier's name; the invoice search is offered once a supplier code is given.
    void DBEdit1Exit();
    // The supplier's invoices of the freight invoice's company.
    void b_NotaClick();
    // The key of the supplier's invoice with the typed number in the company; the user chooses
    // when there are several, and the key stays as it was when there is none. A number that is not
    // an integer raises EConvertError.
    void ObtemSequencialNota();

    void B_GravaClick() override;
    void B_NovoClick() override;

protected:
    void FormShow() override;

private:
    EditorNotaEntrada& m_editor;
};

} // namespace xelpa
