#pragma once
// The copy of a bar-code type with its whole field map to another bank, in one unit of work. A
// destination code that no bank has keeps the dialog open.

#include "framework/C_Filter.h"
#include "platform/core/Chave.h"

#include "ui_U_Copia_Config_Boleto.h"

namespace banking {

class TF_Copia_Config_Boleto : public xelpa::TFilter, public Ui::TF_Copia_Config_Boleto {
    Q_OBJECT
public:
    explicit TF_Copia_Config_Boleto(QWidget* parent = nullptr);

    core::Chave codigoBancoOrigem;
    core::Chave idTipoCodBarOrigem;

    // Fills the source labels from the two numbers above and the names given.
    void MostraOrigem(const QString& nomeBanco, const QString& descricaoTipo);

    void b_bancoClick();
    void edtBancoExit();
    void B_OKClick() override;
};

} // namespace banking
