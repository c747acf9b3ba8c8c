#pragma once
// The payment modality editor "Modalidade de Pagamento": the modal detail editor of one modality
// row of a payable, a row of the payable editor's Q_Titulo_Modalidade (its MainTable while shown),
// whose controls are bound to that dataset. Below the tool bar the header holds the modality bank
// (DBEdit2); PageControl1 holds one page per bank, and only the modality bank's page is shown.
//
// The frame is this unit; each bank page has its own .ui and its own source (Pagina<Banco>.cpp),
// which sets the page up into its place of PageControl1 and holds the page's handlers.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/LeiauteModalidade.h"
#include "banking/codbar/CodBarFEBRABAN.h"
#include "framework/C_DetailGrid2.h"
#include "payables/PortaEditorModalidade.h"

#include "ui_PaginaBanrisul.h"
#include "ui_PaginaBradesco.h"
#include "ui_PaginaBradescoCNAB240.h"
#include "ui_PaginaBrasil.h"
#include "ui_PaginaCitibank.h"
#include "ui_PaginaHSBC.h"
#include "ui_PaginaItau.h"
#include "ui_PaginaReal.h"
#include "ui_PaginaSafra.h"
#include "ui_PaginaSantander.h"
#include "ui_PaginaSicoob.h"
#include "ui_PaginaSofisa.h"
#include "ui_PaginaUnibanco.h"
#include "ui_U_Titulo_Pagar_Detalhe_Modalidade.h"

#include <QDate>
#include <QString>

namespace db {
class DataSource;
class Query;
} // namespace db

namespace payables {
struct ContextoEditorTitulo;
} // namespace payables

namespace banking {

class CamposBoletoModel;

class TF_Titulo_Pagar_Detalhe_Modalidade : public xelpa::TF_DetailGrid2,
                                           public payables::EditorModalidade,
                                           public Ui::TF_Titulo_Pagar_Detalhe_Modalidade,
                                           public Ui::PaginaBrasil,
                                           public Ui::PaginaSantander,
                                           public Ui::PaginaBanrisul,
                                           public Ui::PaginaBradesco,
                                           public Ui::PaginaBradescoCNAB240,
                                           public Ui::PaginaItau,
                                           public Ui::PaginaReal,
                                           public Ui::PaginaHSBC,
                                           public Ui::PaginaUnibanco,
                                           public Ui::PaginaSafra,
                                           public Ui::PaginaSofisa,
                                           public Ui::PaginaCitibank,
                                           public Ui::PaginaSicoob {
    Q_OBJECT
public:
    // Over the modality rows `modalidades` shows, for the payable the context shows.
    TF_Titulo_Pagar_Detalhe_Modalidade(payables::ContextoEditorTitulo& contexto, db::DataSource& modalidades,
                                       QWidget* parent);
    ~TF_Titulo_Pagar_Detalhe_Modalidade() override;

    // The payable editor's modality rows, under the name the controls bind to.
    db::DataSource* DS_Titulo_Modalidade = nullptr;
    // The payable (its electronic-payment observation on the Santander page).
    db::DataSource* DS_TituloPagar = nullptr;
    // The lists of the modality bank (banks 41, 422, 637 and 756), parameter CODIGO_BANCO.
    db::Query* Q_ModalidadePagFor = nullptr;
    db::Query* Q_FinalidadeDocPagto = nullptr;
    db::Query* Q_CompTipoServicoPagto = nullptr;
    db::Query* Q_FinalidadeTedPagto = nullptr;
    db::DataSource* DS_ModalidadePagFor = nullptr;
    db::DataSource* DS_FinalidadeDocPagto = nullptr;
    db::DataSource* DS_CompTipoServicoPagto = nullptr;
    db::DataSource* DS_FinalidadeTedPagto = nullptr;

    // The search lists built at the creation.
    QString SQL_TipoDocUnb;
    QString SQL_FilialCitiBank;
    QString SQL_Boleto;
    // The launch form the page was last prepared for; cleared whenever the bank page is chosen.
    QString V_ModalidadePagamento;
    // LEIAUTE_PAGFOR of the modality bank: "CNAB 240" selects the CNAB 240 Bradesco page.
    QString leiaute_pagfor;
    // The last favoured-party bank whose default bar-code type was looked up.
    int NovoCodBanco = 0;

    // The bar-code field grid of the row's bar-code type (Q_Grid / DS_Grid): the model every
    // page's field grid shows.
    CamposBoletoModel* Q_Grid = nullptr;

    // The rows' checks before a post: the field grid's values into the row first; after a
    // refusal, the focus to the value edit or the Bradesco launch-form selector of the page shown.
    void EscreveCamposBoleto() override;
    void FocaRecusa(payables::RecusaModalidade::Foco foco) override;

    // The Banrisul PIX checks, then the base save.
    void Grava() override;
    // A PIX transfer's key checked as on leaving a key memo, then the base save.
    void B_GravaClick() override;
    // After a confirmation, the row's PIX key (a PIX payment of banks 341, 237, 41 and 637) or its
    // bank account (AtualizaContaFornecedor) written to the payable's supplier.
    void B_AtualizaCadFornClick();
    // Shows the modality bank's page (none for a bank without one) and lays out its launch form.
    void MostraTabBanco();

    void DBEdit2Exit();
    void SpeedButton6Click();
    void PageControl1Change();
    void DBEdit19Exit();

    // The page of a modality bank and payment-file layout; null for a bank without a page.
    QWidget* PaginaDoBanco(int banco, const QString& leiaute) const;

    // What the pages' handlers read and run.
    db::DataSet& modalidade() const;
    db::Field& campo(const char* nome) const;
    bool emEdicao() const;
    int bancoModalidade() const;
    // The payable's issue date (DATA_EMISSAO).
    QDate EmissaoTitulo() const;
    // The launch-form dispatcher: lays the modality bank's page out for the row's code.
    void MostraCamposModalidade();
    // Rebuilds the bar-code field grid from the row's type, for a layout of the page.
    void MontaGridCamposBoleto(codbar::TipoLayout layout);
    // Which edits of the modality bank's utility and tax sub-page take typing, for the layout letter
    // ("B" bar code, "L" typed line; empty: by the sub-page's layout group).
    void AplicaLayoutTributo(const QString& letra = {});
    // The Banrisul key type: a key "01" to "04" pays to the key, so the account edits are locked.
    void ckb_Banrisul_tipo_chave_pixClick();

protected:
    void FormShow() override;

private:
    void AbreConsultasModalidade();
    void SetaModalidadeBrasil();
    // The launch-form layout's states applied to the controls and its writes to the row.
    void aplicaLeiaute(const Leiaute& leiaute);
    QString textoDoSeletor() const;
    bool visivelAgora(const QString& nome) const;
    void escreve(const std::vector<std::pair<QString, QVariant>>& escritas);
    // The account of a payable with a favoured party is that party's: locked on every page.
    void travaContaDoFavorecido();
    // The row's PIX key: an e-mail without "@" or a CPF/CNPJ not of 11 or 14 characters is refused
    // (error box, abort); an accepted key is stored in upper case.
    void checaChaveDaLinha();
    // The bank-account write of the current row to the supplier; "Dados atualizados!" when a row
    // changed.
    void AtualizaContaFornecedor();
    void preencheContaDoFornecedor();
    void limpaPix();
    void propoeBancoDaConta();
    // Fills a page's launch-form selector from the bank's fixed table.
    static void preencheFormas(QWidget* combo, int banco, bool cnab240);
    void montaPaginaBrasil();
    void montaPaginaSantander();
    void montaPaginaBanrisul();
    void montaPaginaBradesco();
    void montaPaginaBradescoCNAB240();
    void montaPaginaItau();
    void montaPaginaReal();
    void montaPaginaHSBC();
    void montaPaginaUnibanco();
    void montaPaginaSafra();
    void montaPaginaSofisa();
    void montaPaginaCitibank();
    void montaPaginaSicoob();
    // The Bradesco (other layouts than CNAB 240) page: the launch form's sheet states, on change
    // (`mudanca`) and on opening.
    void DBComboBox1Change();
    void abrePaginaBradesco();
    void estadosBradesco(const QString& codigo, bool mudanca);
    void TessumRadioGroup2Click();
    void mostraDetalheDda();
    // The HSBC page: the launch form's sheet, account edits and INSS code.
    void DBComboBox2Change();
    void abrePaginaHSBC();
    void estadosHSBC(const QString& codigo, bool mudanca);
    // The Real, Unibanco and Citibank combos: the item's writes (EscritasForma), then the layout.
    void mudaFormaFixa(QComboBox* combo, int banco);
    void mostraFilialCitibank();
    // The lists the tax sheets share: the four services, and the contributor types (the Unibanco
    // page numbers CNPJ 2 and CPF 1).
    static void itensServicoTributo(ui::DBRadioGroup* g);
    static void itensContribuinte(ui::DBRadioGroup* g, bool cnpjDois = false);

    payables::ContextoEditorTitulo& m_contexto;
    // The control states the launch-form layouts have set, which the next layout reads.
    EstadosControles m_estadosLeiaute;
};

// The port the module hands the payable editor: it creates this editor.
payables::PortaEditorModalidade PortaEditorModalidade();

} // namespace banking
