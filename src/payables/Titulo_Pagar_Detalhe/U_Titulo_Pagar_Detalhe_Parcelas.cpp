// The payable editor's instalments: "G&erar Parcelas" opens the generator over the payable and then
// shows the last instalment generated, or the same payable, stored and in edit.

#include "payables/Titulo_Pagar_Detalhe/U_Titulo_Pagar_Detalhe_p.h"

#include "framework/U_XELPA_Controles.h"
#include "payables/Titulo_Pagar_Detalhe/AbaCustoTituloPagar.h"
#include "payables/Titulo_Pagar_Parcelas/U_GerarParcelasContasPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/PageControl.h"

namespace payables {

void TF_Titulo_Pagar_Detalhe::b_parcelaClick() {
    if (campo("VALOR").IsNull()) {
        ui::MessageDlg(QStringLiteral("Valor deve ser digitado !"), ui::mtError, ui::mbOK);
        xelpa::FocaControle(DBEdit4);
        return;
    }
    AbaCustoTituloPagar* custo = nullptr;
    for (Aba& a : m_abas)
        if (auto* c = dynamic_cast<AbaCustoTituloPagar*>(a.aba.get()))
            custo = c;
    if (custo)
        custo->GeraCustoTituloPagar();

    if (!F_GerarParcelasContasPagar)
        F_GerarParcelasContasPagar = new TF_GerarParcelasContasPagar(this);
    TF_GerarParcelasContasPagar& gerador = *F_GerarParcelasContasPagar;
    gerador.editor.titulo = &titulo();
    gerador.editor.ativaOuDesativa = AtivaOuDesativa;
    // The payable is stored inside the generation's unit of work (the save becomes its savepoint):
    // a generation that fails rolls the store back too, and the editor's own flags with it.
    gerador.editor.grava = [this](db::UnitOfWork& unit) {
        const bool desvincula = m_desvinculaNotas;
        const bool gravouAntes = gravou;
        unit.OnRollback([this, desvincula, gravouAntes] {
            m_desvinculaNotas = desvincula;
            gravou = gravouAntes;
        });
        Grava();
    };
    gerador.editor.verificaRateio = [custo] {
        if (custo)
            custo->Verifica_Rateio();
    };
    gerador.Prepara(campo("VALOR").AsBCD(), campo("DATA_VENCIMENTO_ORIGINAL").AsDate());
    ui::ShowModal(&gerador);

    core::Chave chave = gerador.v_new_sequencial;
    if (!chave) {
        // Nothing generated: the payable is stored as the generation would have stored it, so that
        // reading it again keeps what was typed.
        if (AtivaOuDesativa && campo("DATA_BAIXA").IsNull() && editando())
            Grava();
        chave = campo("SEQUENCIAL_TITULO_PAGAR").AsChave();
    }
    reabreTitulo(chave);
    gerou_parcela = 1;
}

void TF_Titulo_Pagar_Detalhe::reabreTitulo(core::Chave chave) {
    m_lista.AbreTitulo(chave);
    if (titulo().IsEmpty())
        return;
    titulo().Edit();
    for (Aba& a : m_abas) {
        a.aba->Abre();
        PageControl1->SetTabVisible(a.pagina, a.aba->Visivel());
    }
    PageControl1->SetActivePage(TabSheet1);
    if (DBDateEdit2->isEnabled())
        xelpa::FocaControle(DBDateEdit2);
}

} // namespace payables
