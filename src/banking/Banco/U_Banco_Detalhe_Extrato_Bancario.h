#pragma once
// The editor of one statement description of a bank (the bank editor's Q_HistConcBanco): the text
// the bank's statement writes, how it is matched, and the bank histories a credit and a debit with
// it stand for; each history must be of its kind of movement.

#include "framework/C_DetailGrid2.h"

#include "ui_U_Banco_Detalhe_Extrato_Bancario.h"

namespace banking {

class TF_Banco_Detalhe;
enum class TipoHistorico;

class TF_Banco_Detalhe_Extrato_Bancario : public xelpa::TF_DetailGrid2,
                                          public Ui::TF_Banco_Detalhe_Extrato_Bancario {
    Q_OBJECT
public:
    explicit TF_Banco_Detalhe_Extrato_Bancario(TF_Banco_Detalhe& banco);

    void B_NovoClick() override;
    void b_bancoClick();
    void b_bancoDebClick();
    void DBEdit2Exit();
    void DBEdit3Exit();

protected:
    void FormShow() override;

private:
    void pesquisaHistorico(TipoHistorico tipo);
    void checaHistorico(TipoHistorico tipo);

    TF_Banco_Detalhe& m_banco;
};

} // namespace banking
