#pragma once
// The payable editor as the other units see it: the modal detail editor of one payable, a row of
// the payable list form's Q_TituloPagar (its MainTable), whose header and "Documento" controls
// are bound to the list form's DS_TituloPagar. The form itself is TF_Titulo_Pagar_Detalhe,
// declared in the folder's private header U_Titulo_Pagar_Detalhe_p.h and created by
// CriaEditorTitulo. Its other tabs are AbaTituloPagar classes added into their pages with
// AdicionaAba.

#include "framework/C_DetailGrid2.h"
#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"

#include <memory>

namespace payables {

class TF_Titulo_Pagar;

class EditorTituloPagar : public xelpa::TF_DetailGrid2 {
public:
    // Set by the caller before showing: the payable may be edited (false: view only) and its
    // invoice is closed (most of the editor read-only).
    bool AtivaOuDesativa = false;
    bool v_nota_entrada_fechado = false;
    // The user answered No to saving on close: the payable was left as it was stored.
    bool nao_gravou = false;
    // The payable was saved while the editor was shown (the caller clears it before showing).
    bool gravou = false;

    // Puts a tab into its page of PageControl1 (its objectName, e.g. "TabSheet2"); the editor owns
    // it and calls it at its show (in the order tabs are added), tab change, close and save.
    virtual void AdicionaAba(const QString& pagina, std::unique_ptr<AbaTituloPagar> aba) = 0;
    // The instalment button "G&erar Parcelas": enabled for a new payable, disabled for an edit.
    virtual void HabilitaGeracaoParcelas(bool habilita) = 0;
    // The context the tabs read.
    virtual ContextoEditorTitulo& Contexto() = 0;
    // Recomputes VALOR_ATUALIZADO and VALOR_LIQUIDO of the row being edited.
    virtual void Calcula_Valor_Liquido() = 0;
    // Posts and writes the payable alone, without commit hook, and puts it back into edit.
    virtual void Gravar(db::DataSet& tabela) = 0;

protected:
    using TF_DetailGrid2::TF_DetailGrid2;
};

// The editor of the list form's payables, owned by the list form.
EditorTituloPagar* CriaEditorTitulo(TF_Titulo_Pagar& lista);

} // namespace payables
