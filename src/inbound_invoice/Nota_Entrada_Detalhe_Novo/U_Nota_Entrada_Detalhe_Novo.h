#pragma once
// The editor of one inbound invoice as the other units see it: a detail editor over the register's
// header record Q_Nota_Entrada. This face holds what the register, its header rules, the editor's
// sub-record dialogs, the importers' screens and the other subsystems' tests use; the form itself
// (its datasets, state and rules) is TF_Nota_Entrada_Detalhe_Novo, declared in the folder's private
// header U_Nota_Entrada_Detalhe_Novo_p.h and created by CriaEditorNota.

#include "framework/C_DetailGrid2.h"
#include "framework/Perguntador.h"

#include "ui_U_Nota_Entrada_Detalhe_Novo.h"
#include "ui_U_Nota_Entrada_Detalhe_Novo_Cabecalho.h"
#include "ui_U_Nota_Entrada_Detalhe_Novo_Itens.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace db {
class Query;
} // namespace db

namespace xelpa {

class TF_Nota_Entrada_Novo;

// The frame (PageControl1 and its tabs, the save and conference buttons), the header's controls
// (DBEdit5 company, DBEdit1 party code, Label1 its caption, DBEdit28 entry category, ...) and the
// item buttons are members of the generated classes the face inherits, named as in Designer.
class EditorNotaEntrada : public TF_DetailGrid2,
                          public Ui::TF_Nota_Entrada_Detalhe_Novo,
                          public Ui::TF_Nota_Entrada_Detalhe_Novo_Cabecalho,
                          public Ui::TF_Nota_Entrada_Detalhe_Novo_Itens {
public:
    // --- datasets
    db::Query* Q_Item_Entrada = nullptr;
    // The header rules' datasets: the number check of the company's own NF-e and the cattle orders.
    db::Query* Q_NumeroNFe = nullptr;
    db::Query* qryOrdCompAnimais = nullptr;
    // The sub-record dialogs' datasets: cost distribution and its total, asset history, other taxes,
    // freight apportionment, referenced documents.
    db::Query* Q_DistribuicaoCusto = nullptr;
    db::Query* Q_Total_Custo = nullptr;
    db::Query* Q_HistoricoEquip = nullptr;
    db::Query* Q_Outra_Tributacao = nullptr;
    db::Query* Q_Frete_Nota = nullptr;
    db::Query* q_DocumentosRelacionados = nullptr;

    // --- state the header rules read
    int contrato_despesa = 0;
    int plano_contas_unificado = 0;
    int vNFE_Produtor_Rural = 0;
    bool valida_ordem_compra_animais = false;
    bool v_nf_importacao_cat108 = false;
    QString ErroChaveAcessoSefaz;
    // The invoice's access key is typed (not the company's own emission, an electronic model), as the
    // key rule last decided; a locked screen disables the key's edit but not this.
    bool chaveDigitavel = true;

    // --- the payables: the action on the invoice's payables ("Adiciona" while adding one,
    // "Modifica" while changing one; the last word stays) and "S" when the payable being added
    // got its due date from the invoice's orders (empty when none was found). The payable editor
    // reads both through its port.
    QString flag;
    QString InsereDataVencimentoTitulo;

    // --- the register and the importers
    // The road the editor's rules run on: the screen's (every refusal shown), unless whoever drives
    // the editor hands a batch's (nothing shown, every refusal raised with the batch's heading).
    ContextoRegras contextoRegras;
    // The invoice a headless run works on (the importer's new invoice); Null on the screen.
    QVariant SequenceNotaEntradaImportacao;
    // The invoice was just created by an XML import; cleared when the register opens the editor.
    bool NotaImportadaXML = false;
    // Switches the party controls to the supplier (0) or the client (1, return categories).
    virtual void HabilitaFornecedorOuCliente(int devolucao) = 0;

    // --- items and header totals
    // Set while only the items' selection marks change: an item post then skips its checks.
    bool vSelecao = false;
    // Marks (1) or clears (0) the selection of every item.
    virtual void MarcaDesmarcaItens(int valor) = 0;
    // The header discount's exit: the totals and the re-apportionment decision follow the discount.
    virtual void DBEdit8Exit() = 0;
    // A re-apportionment decided by a field exit waits for the header's save.
    virtual bool RateioPendente() const = 0;
    // Applies the items' cached changes, regenerates the tax book and writes the header totals, in
    // one transaction (the applied item post).
    virtual void GravaItens() = 0;

    // --- the sub-record dialogs
    // The asset of the invoice's cost distribution with that code: its CODIGO_BEM, ID_BEM and
    // DESCRICAO; null when the invoice distributed no cost to it.
    virtual std::unique_ptr<db::Query> BemDaDistribuicao(const QVariant& codigoBem) const = 0;
    // The invoice's referenced-note state (the editor's Q_VerificaNotasReferenciadas), 0 when unread.
    virtual int referenciadaCusto() const = 0;
    // The referenced-documents tab is shown and lists rows.
    virtual bool abaDocumentosComLinhas() const = 0;

protected:
    using TF_DetailGrid2::TF_DetailGrid2;
};

// The register's editor (MainTable is the register's Q_Nota_Entrada), owned by the register.
EditorNotaEntrada* CriaEditorNota(TF_Nota_Entrada_Novo& lista);

// The one editor, created and owned by the register.
extern EditorNotaEntrada* F_Nota_Entrada_Detalhe_Novo;

} // namespace xelpa
