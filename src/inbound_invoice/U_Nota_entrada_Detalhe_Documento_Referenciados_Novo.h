#pragma once
// The dialog of one referenced document of an invoice: a detail editor over the invoice editor's
// q_DocumentosRelacionados with one tab per kind of document (entry note, exit note or load
// manifest, cattle reception, producer note typed by hand, CT-e). It finds the document the user
// names and copies its data into the row; the row's checks run in the list's before-post rules,
// which read the tab shown and the notes chosen here.

#include "framework/C_DetailGrid5.h"
#include "ui_U_Nota_entrada_Detalhe_Documento_Referenciados_Novo.h"

#include <QVariant>

#include <functional>

namespace db {
class DataSource;
class Query;
} // namespace db
namespace ui {
class DBEdit;
} // namespace ui

namespace xelpa {

class EditorNotaEntrada;

class TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo
    : public TF_DetailGrid5,
      public Ui::TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo {
    Q_OBJECT
public:
    explicit TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo(EditorNotaEntrada& editor);
    // The controls of the .ui are members of the generated class this form inherits, named as in
    // Designer. The names that do not say what they hold: DBLookupComboBox1 model, DBComboBox1
    // species, DBEdit2 producer, DBEdit3 rural property.
    ~TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo() override;

    // Entry note
    // Exit note
    // Cattle reception
    // Producer note typed by hand
    // CT-e

    db::DataSource* DS_DocumentosRelacionados = nullptr;
    db::Query* Q_modeloDocumentoFiscal = nullptr;

    // The value the last search or lookup chose, or Null.
    QVariant result;
    // The entry and exit note chosen for the row, or Null; read by the list's before-post rules.
    QVariant nota_entrada_relacionada;
    QVariant nota_saida_relacionada;
    QString seq_anterior, seq_atual, cgc_anterior, cgc_atual, rom_anterior, rom_atual;
    QVariant vPecuaristaOld;

    // Opens the shared search dialog on `sql`; a choice goes into the edit's field and runs `saida`,
    // no choice clears the field.
    void b_pesquisaClick(ui::DBEdit* edt_resultado, const QString& sql, const QVariantMap& valores,
                         int return_field, int campoPadrao, int operadorPadrao,
                         const std::function<void()>& saida);
    void limparCampos();
    void pc_NotasChange();

    void b_fornecedor_cliente_neClick();
    void b_numero_nota_neClick();
    void b_romaneio_nsClick();
    void b_numero_nota_nsClick();
    void B_FORNClick();
    void BT_NFPClick();
    void b_recebimentoClick();
    void SpeedButton3Click();
    void SpeedButton12Click();
    void spbBuscaCTeClick();

    void edt_fornecedor_cliente_neExit();
    void edt_numero_nota_neExit();
    // Manifest exit; false when the manifest was refused.
    bool edt_romaneio_nsExit();
    // `aposPesquisa`: the number came from the search (its key is in `result`).
    void edt_numero_nota_nsExit(bool aposPesquisa);
    void edtfornExit();
    void EDTnfpExit();
    void edtRecebimentoExit();
    void DBLookupComboBox1Exit();
    void DBEdit2Exit();
    void DBEdit3Exit();
    void edtNumeroCTeExit();
    // The CT-e the tab may reference: in situation 'A', with the invoice's party in one of its roles
    // and referenced by no other invoice.
    bool cteDisponivel(const QVariant& id) const;

    void B_NovoClick() override;

protected:
    void FormShow() override;

private:
    db::DataSet& linha() const;
    QVariant cabecalho(const char* campo) const;
    QString tipoDocumentos() const;
    // Puts the row into edit state when it is browsed.
    void editaLinha();
    void focaPrimeiroCampo();
    void pinta(QWidget* w, bool editavel);
    // The entity of the invoice's party for the CT-e tab (supplier, else client, else 0).
    QVariant entidadeDaParte() const;

    EditorNotaEntrada& m_editor;
    // While the show rules run: tab and model changes are not the user's.
    bool m_mostrando = false;
};

// The dialog of the add or modify in progress; Null otherwise.
extern TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo*
    F_Nota_entrada_Detalhe_Documento_Referenciados_Novo;

} // namespace xelpa
