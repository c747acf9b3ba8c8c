#pragma once
// The bank detail editor: one bank of the list's Q_Banco with its electronic-payment settings, its
// cheque positions (each set in a small dialog), its bar-code types (edited in TF_TipoCodBar), its
// statement description mapping (TF_Banco_Detalhe_Extrato_Bancario) and its financial products.
// A bank whose accounts are in slip homologation keeps its code, name and correspondent flag.

#include "framework/C_DetailGrid2.h"

#include "ui_U_Banco_Detalhe.h"

namespace db {
class DataSource;
class Query;
} // namespace db

namespace banking {

class TF_Banco;
class TF_TipoCodBar;
class TF_Banco_Detalhe_Extrato_Bancario;

class TF_Banco_Detalhe : public xelpa::TF_DetailGrid2, public Ui::TF_Banco_Detalhe {
    Q_OBJECT
public:
    explicit TF_Banco_Detalhe(TF_Banco& lista);
    ~TF_Banco_Detalhe() override;

    TF_Banco& F_Banco;

    // The bank's bar-code types, ordered by id.
    db::Query* Q_TipoCodBar = nullptr;
    db::DataSource* DS_TipoCodBar = nullptr;
    // The bank's financial products (links are stored at once, never changed).
    db::Query* Q_ProdutoFinanceiro = nullptr;
    db::DataSource* DS_ProdutoFinanceiro = nullptr;
    // The bank's statement description mapping.
    db::Query* Q_HistConcBanco = nullptr;
    db::DataSource* DS_HistConcBanco = nullptr;

    TF_TipoCodBar* F_TipoCodBar = nullptr;
    TF_Banco_Detalhe_Extrato_Bancario* F_Banco_Detalhe_Extrato_Bancario = nullptr;

    // The editing lock: false makes code and name read-only and disables the correspondent flag.
    void LiberaEdicaoBanco(bool libera);

    void DBEdit1Exit();
    void edtCodigoISPBChange();
    void SpeedButton2Click();
    void SpeedButton4Click();
    // Opens the position dialog of one element of the cheque.
    void AbrePosicaoCheque(QWidget* botao);

    // Types page
    void bt_AdicionaTpCodBarClick();
    void bt_ModificaTpCodBarClick();
    void bt_ExcluirTpCodBarClick();
    void b_copiaTpCodBarClick();
    void Q_TipoCodBarAfterInsert();
    void Q_TipoCodBarBeforePost();

    // Statement page
    void b_adicionaClick();
    void b_modificaClick();
    void b_excluiClick();
    void Q_HistConcBancoAfterInsert();
    void Q_HistConcBancoBeforePost();

    // The bank's code as the list's record holds it.
    QVariant CodigoBanco() const;
    // Saves a bank being inserted or edited (the protocol's save) and puts it back into edit, so
    // that its detail rows have a stored parent.
    void GravaBancoParaDetalhe();

protected:
    void FormShow() override;

private:
    void reabreDetalhes();
};

} // namespace banking
