/*
 * Joins the invoice editor and the payable forms in both directions. Towards the payables it hands
 * out a new object per action, which drives a hidden list form, its title dataset and its payable
 * editor. Towards the invoice it gives the payables callbacks that read the invoice editor open at
 * that moment. An action opens or inserts a title, works on its fields through the shared dataset
 * and shows the editor or deletes the title.
 */
#include "module/PortaTitulosNota.h"

#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound_invoice/PortaTitulosPagar.h"
#include "payables/PortaEditorNota.h"
#include "payables/Titulo_Pagar_Detalhe/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/ModalRunner.h"

#include <QAction>
#include <QToolButton>

namespace modulo {

namespace {

// One add, modify or delete action of the invoice editor over a list form of its own, never shown:
// the list form owns its payable editor, and both go when the action ends.
class FormularioTitulos final : public xelpa::FormularioTitulosPagar {
public:
    bool AbreTitulo(core::Chave chave) override {
        // Closed and opened again so that the company query runs anew for this action. The method
        // then answers false when the title's key finds no row.
        m_lista.Q_Empresa->Close();
        m_lista.Q_Empresa->Open();
        m_lista.AbreTitulo(chave);
        return !m_lista.Q_TituloPagar->IsEmpty();
    }

    db::DataSet& Titulo() override { return *m_lista.Q_TituloPagar; }

    void Insere() override {
        m_lista.titulo = true;
        m_lista.Q_TituloPagar->Insert();
    }

    void GravaNovo() override {
        db::Query& q = *m_lista.Q_TituloPagar;
        // The key is read before the save because AbreTitulo reopens the dataset and finds the
        // title by it. Edit then puts the stored row back into editing, so the caller can go on
        // changing the title it has just inserted.
        const core::Chave chave = q.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsChave();
        m_lista.GravaTitulo();
        m_lista.AbreTitulo(chave);
        q.Edit();
    }

    bool Mostra(bool novo, bool fechado) override {
        payables::EditorTituloPagar& editor = *m_lista.F_Titulo_Pagar_Detalhe;
        editor.B_Novo->setVisible(false);
        // The editor's command for a further title is closed on all its ways, button, action and
        // shortcut, as one action handles one title.
        editor.Novo1->setVisible(false);
        editor.Novo1->setEnabled(false);
        editor.Novo1->setShortcut(QKeySequence());
        if (QWidget* origem = editor.findChild<QWidget*>(QStringLiteral("RG_Origem")))
            origem->setEnabled(false);
        editor.v_nota_entrada_fechado = fechado;
        // Both flags are reset before showing, so that the answer tells of this showing and not of
        // an earlier one.
        editor.gravou = false;
        editor.nao_gravou = false;
        if (novo) {
            editor.AtivaOuDesativa = true;
            editor.HabilitaGeracaoParcelas(true);
            ui::ShowModal(&editor);
        } else {
            m_lista.B_AlteraClick();
        }
        return editor.gravou;
    }

    void Exclui() override {
        m_lista.v_origem = QStringLiteral("O");
        m_lista.ExcluiTitulo();
    }

private:
    payables::TF_Titulo_Pagar m_lista;
};

} // namespace

void LigaTitulosDaNota() {
    xelpa::DefinePortaTitulosPagar({[] {
        return std::make_unique<FormularioTitulos>();
    }});
    // A new payable reads the invoice the invoice editor is editing; the payable editor its action.
    payables::DefinePortaEditorNota(
        {[]() -> db::DataSet* {
             // The global is read at call time and not captured, so the callbacks follow whichever
             // invoice editor is open. Without one they give null or an empty text.
             return xelpa::F_Nota_Entrada_Detalhe_Novo ? xelpa::F_Nota_Entrada_Detalhe_Novo->MainTable.data()
                                                       : nullptr;
         },
         [] {
             return xelpa::F_Nota_Entrada_Detalhe_Novo ? xelpa::F_Nota_Entrada_Detalhe_Novo->flag : QString();
         },
         [] {
             return xelpa::F_Nota_Entrada_Detalhe_Novo
                        ? xelpa::F_Nota_Entrada_Detalhe_Novo->InsereDataVencimentoTitulo
                        : QString();
         }});
}

void DesligaTitulosDaNota() {
    xelpa::DefinePortaTitulosPagar({});
    payables::DefinePortaEditorNota({});
}

} // namespace modulo
