#pragma once
// The dialog "Detalhes Ocorrências": one new occurrence of the payable, over the occurrences tab's
// Q_HistoricoOcorrencia. The type's code with its search of the types the user may use, the
// complement as the type asks for it (a date, the payable's number, none), the observation. Its
// save stores the payable and the occurrence in one unit of work (OcorrenciasTituloPagar::Grava).
// Also the window "Observação", which shows an occurrence's long observation.

#include "framework/C_DetailGrid2.h"
#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"

#include "ui_U_Titulo_Pagar_Detalhe_Ocorrencia.h"

#include <functional>

namespace db {
class DataSource;
} // namespace db

namespace payables {

class OcorrenciasTituloPagar;

class TF_Titulo_Pagar_Detalhe_Ocorrencia : public xelpa::TF_DetailGrid2,
                                           public Ui::TF_Titulo_Pagar_Detalhe_Ocorrencia {
    Q_OBJECT
public:
    TF_Titulo_Pagar_Detalhe_Ocorrencia(ContextoEditorTitulo& contexto, OcorrenciasTituloPagar& ocorrencias,
                                       QWidget* parent = nullptr);

    db::DataSource* DS_HistoricoOcorrencia = nullptr;
    // Stores the payable inside the occurrence's unit of work (the editor's save); empty: the
    // payable is not stored first.
    std::function<void()> GravaTitulo;
    // The occurrence was stored while the dialog was shown.
    bool gravou = false;

    void b_ocorrenciaClick();
    void DBEdit1Exit();
    void TessumMaskEdit1Change();
    void Grava() override;
    void B_NovoClick() override;

protected:
    void FormShow() override;

private:
    db::DataSet& linha() const;
    void focaCodigo();

    ContextoEditorTitulo& m_contexto;
    OcorrenciasTituloPagar& m_ocorrencias;
};

// Shows `observacao` read-only in the window "Observação", modally.
void MostraObservacaoOcorrencia(QWidget* parent, const QString& observacao);

} // namespace payables
