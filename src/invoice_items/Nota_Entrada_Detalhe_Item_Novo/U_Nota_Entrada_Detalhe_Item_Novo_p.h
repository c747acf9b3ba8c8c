#pragma once
// The item editor's form and what only its own sources share: the class TF_Nota_Entrada_Detalhe_Item_Novo
// (its tabs' controls, datasets, state, handlers and rules) and the helpers its area sources call.
// Other units include U_Nota_Entrada_Detalhe_Item_Novo.h, the face; the folder's sources and the
// tests that reach the whole form include this header.
//
// The code is split by area: U_Nota_Entrada_Detalhe_Item_Novo.cpp (construction, datasets,
// bindings), _Tela.cpp (show, close, save, new, leave, tab changes, window placement),
// _Produto.cpp (product, warehouse, direct application, remittance note), _Valores.cpp
// (quantities, units, values and the stock unit cost), and one file per tax or lower tab:
// _Impostos.cpp, _Difal.cpp, _Iva.cpp, _Distribuicao.cpp, _Lotes.cpp, _Bem.cpp, _Ciap.cpp,
// _Importacao.cpp, _Retencao.cpp.

#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/core/Decimal.h"

#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Bem.h"
#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Ciap.h"
#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Difal.h"
#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Distribuicao.h"
#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Icms.h"
#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_IcmsSt.h"
#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Importacao.h"
#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Ipi.h"
#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Iss.h"
#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Iva.h"
#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Lotes.h"
#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_PisCofins.h"
#include "ui_U_Nota_Entrada_Detalhe_Item_Novo_Previdencia.h"

#include <QPoint>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <map>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRect;
class QSize;
class QToolButton;

namespace db {
class DataSource;
class Field;
class Query;
class UpdateSql;
} // namespace db
namespace ui {
struct CellStyle;
class DBGrid;
class DBCheckBox;
class DBRadioGroup;
class DBEdit;
class DBLookupComboBox;
class DBMemo;
class DBText;
class PageControl;
} // namespace ui

namespace invoice_items {

class ServicosNotaEntrada;
struct ContextoDistribuicao;
enum class CaixaLiberacao;
struct Chaves;
struct CliqueCaixa;
struct ResultadoVerificacao;
class ItemImposto;
struct EstadoEditor;
struct NotaDifal;
struct Pesquisa;
class TF_NotaEntradaDetalheItemAdicao_Novo;
enum class TipoRetencao;

// The form holds each tab page's controls as the Ui class of its layout, inherited publicly so that
// the tests reach a control by its system name; the frame's Ui class comes with the face.
class TF_Nota_Entrada_Detalhe_Item_Novo : public EditorItemNotaEntrada,
                                          public Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Bem,
                                          public Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Ciap,
                                          public Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Difal,
                                          public Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Distribuicao,
                                          public Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Icms,
                                          public Ui::TF_Nota_Entrada_Detalhe_Item_Novo_IcmsSt,
                                          public Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Importacao,
                                          public Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Ipi,
                                          public Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Iss,
                                          public Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Iva,
                                          public Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Lotes,
                                          public Ui::TF_Nota_Entrada_Detalhe_Item_Novo_PisCofins,
                                          public Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Previdencia {
    Q_OBJECT
public:
    // What the tests use: the controls (through the Ui bases), the datasets, the handlers they drive
    // and the services they call; what the invoice editor uses is the face's.

    // The item total; the ICMS tab's reduction edit of the same name is
    // Ui::TF_Nota_Entrada_Detalhe_Item_Novo_Icms::DBEdit16.
    using Ui::TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit16;
    // Created once by the invoice editor (CriaEditorItem), which keeps it for every item it opens.
    explicit TF_Nota_Entrada_Detalhe_Item_Novo(ServicosNotaEntrada& nota, QWidget* parent = nullptr);
    ~TF_Nota_Entrada_Detalhe_Item_Novo() override;
    ServicosNotaEntrada& Nota() const { return m_nota; }

    // --- datasets
    db::DataSource* DS_Item_Entrada = nullptr; // over the invoice editor's Q_Item_Entrada
    db::Query* Q_SeriePlaca = nullptr;

    // --- distribution, lots, asset and CIAP tabs
    db::Query* Q_Objeto_Custo_Empenho = nullptr;
    db::Query* Q_Total_Custo = nullptr;
    db::Query* Q_LoteValidade = nullptr;
    db::Query* Q_TotalLote = nullptr;
    db::Query* Q_Localizacao_Bem = nullptr;
    QToolButton* b_AdicionaHistorico = nullptr;
    QToolButton* b_ExcluiHistorico = nullptr;
    db::Query* Q_CiapBem = nullptr;
    void b_add_obj_custo_empenhoClick();
    // Writes the lot being edited; false after its message (the grid on the refused column).
    bool GravaLoteAtual();
    // A cost-object location of the item's assets, written at once.
    void b_AdicionaHistoricoClick();
    void b_ExcluiHistoricoClick();

    // --- distribution, lots and asset tabs: apportionment table, lot column exit, asset edits
    void SpeedButton1Click();
    void Edit2Exit();
    // Rows from the apportionment table, after the question.
    void SpeedButton2Click();
    void DBEdit22Exit();
    void DBEdit31Exit();

    // --- form state
    bool executaVerificaSituacao = false;
    bool GravandoParaAdicionarLote() const override { return m_gravandoParaLote; }
    bool Novo = false;
    int plano_contas_unificado = 0;
    int controle_patrimonial = 0;
    QVariant codBemOld;

    // --- the frame (_Tela.cpp)
    void PageControl1Change();
    // Rounds on the database's rule: halves away from zero.
    static core::Decimal Redonda(const core::Decimal& VR, int casasDecimais);
    void B_GravaClick() override;
    void B_NovoClick() override;

    // --- product entry (_Produto.cpp)
    void DBEdit1Exit();
    // The material code when the focus entered its field; null when it did not.
    QString m_materialAoEntrar;
    void b_fornecedorClick();
    void Edit1Exit();
    void DBEdit11Exit();

    // --- quantities, units, values and unit cost (_Valores.cpp)
    void Valor_Unitario() override;
    void Valor_Total();
    // Vr x 10^Casas rounded to a whole number, halves to even, divided by 100 (cents for Casas 2).
    static core::Decimal RedondaValores(const core::Decimal& Vr, int Casas);
    bool configurarCampoDesconto(core::Chave sequencial_item_entrada, const core::Decimal& desconto_item,
                                 const QString& gravar_valor) override;
    void DBEdit13Exit();
    void DBEdit3Exit();
    void DBEdit17Exit();

    // --- services the invoice editor calls of the other areas
    void DBEdit18Exit() override; // _Impostos.cpp
    // Deletes the item's CIAP instalments (_Ciap.cpp).
    void excluirCiapItem(const QVariant& sequencial_item_entrada);
    bool validaSomaParcelaCIAPBem() override; // _Ciap.cpp
    void ReabreSeriePlaca() override;         // _Bem.cpp

    // --- the invoice editor's item checks (_Nota.cpp)
    void VerificaSituacaoItem() override;

    // --- import and social-security withholding tabs (_Importacao.cpp, _Retencao.cpp)
    db::Query* Q_Adicao = nullptr;
    void SpeedButton12Click();
    // Recomputes the withholdings in the database from the row's bases and rates.
    void CalculaRetencaoPrevidencia();

    // --- tax tabs (_Impostos.cpp, _Difal.cpp, _Iva.cpp)
    // "Calcular" of the DIFAL tab.
    void btnCalculoDifalClick();

    // --- tax tabs: credit boxes, print observation, ICMS value and withheld ST (_Impostos.cpp, _Difal.cpp)
    void dbCheckImprimeObsLivrosClick();

protected:
    void FormShow() override;
    bool FormClose() override;
    void moveEvent(QMoveEvent* e) override;
    // The enter handlers of the value edits.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What only the form's own sources use, by area.

    // --- datasets
    db::Query* Q_Unidade = nullptr;
    db::DataSource* DS_Unidade = nullptr;
    db::Query* Q_Categoria = nullptr;

    // --- distribution, lots, asset and CIAP tabs
    db::Query* Q_Viagem_Despesa = nullptr;
    ui::DBGrid* cxGridSeriePlaca = nullptr;
    ui::DBGrid* cxGridLocalizacao = nullptr;
    void b_modify_obj_custo_empenhoClick();
    void b_exc_obj_custo_empenhoClick();
    void btnDespesaClick();
    // Adds a lot of a product chosen in the product search.
    void b_AdicionaLoteClick();
    void b_ModificaLoteClick();
    void b_ExcluiLoteClick();
    void cbParcelasCiapChange();
    void btnGerarParcelasClick();

    // --- distribution, lots and asset tabs: apportionment table, lot column exit, asset edits
    // Leaving column `coluna` of the lot grid; false refuses the move.
    bool DBGrid2ColExit(int coluna);
    // The asset and CIAP tabs' save of the item: the CIAP credit checked, the row written
    // without its events (_Distribuicao.cpp).
    void gravaItemSemEventos();
    void DBEdit34Exit();
    // "Gerar CIAP" changed; `usuario` for a user's click, which also clears a stored credit.
    void cbGerarCiapClick(bool usuario);
    void DBEditCreditoCiapExit();
    // The instalment count list shows the item's NUMERO_PARCELA_CIAP_BEM.
    void mostraParcelasCiap();

    // --- asset and CIAP tabs: existing asset, aggregate, cost object, place, person, original CIAP
    // credit
    // Proposes the next free asset code for an item without one.
    void DBEdit34Enter();
    // The asset fields shown for the category's operation.
    void mostraCamposBem();
    // The descriptions of the asset's cost object, place and responsible person.
    void mostraDescricoesLocalBem();
    // Leaving the instalment count: fewer than 48 instalments take a typed original credit.
    void cbParcelasCiapExit();

    // --- asset tab: the pages and fields an existing asset ("R") hides or locks
    // The asset tab's pages and first page for the category's operation.
    void mostraPaginasBem();

    // --- form state
    bool vCalculaQtdeEstoque = true;
    bool ClickAdiciona = false;
    bool validaBaseCiap = false;
    QString vOperacaoControlePatrimonial;
    bool V_CteDifal = false;
    int V_Categoria_CreditaICMS = 0;
    int V_Categoria_CreditaIPI = 0;
    int V_CodigoTipoTributacao = 0;
    int V_Diferimento = 0;
    int V_CodigoTipoReducao = 0;
    QString V_CodigoSituacaoTributaria;
    bool vImpostoEntradaAutomatico = false;
    QVariant vDataImpostoEntradaAutomatico;
    QVariant qtde_objeto;
    // The invoice's party entity, kept by the product exit for the entry tax rules.
    core::Chave vIdEntidade;
    // Snapshot pairs: set from the row on show, the old one on entering an edit, the new one on
    // leaving it.
    core::Decimal valor_total_Old, valor_total_New;
    core::Decimal valor_frete_Old, valor_frete_New;
    core::Decimal quantidade_Old, quantidade_new;
    core::Decimal valor_unitario_Old, valor_unitario_new;
    core::Decimal Custo_medio_unit_old, Custo_medio_unit_new;
    core::Decimal valor_ipi_Old, valor_ipi_New;
    core::Decimal desconto_Old, desconto_New;
    core::Decimal valorDescontoOld, valorDescontoNew;
    core::Decimal base_Old, base_New;
    core::Decimal aliq_Old, aliq_New;
    core::Decimal aliq_red_Old, aliq_red_New;
    core::Decimal aliq_Desoneracao_Old, aliq_Desoneracao_New;
    core::Decimal aliq_estado_origem_old, aliq_estado_origem_new;
    core::Decimal aliq_icms_interno_old, aliq_icms_interno_new;
    core::Decimal valorBaseCiapOld, valorBaseCiapNew;
    QString Cfop_Old, CFOP_new;
    QString sit_trib_Old, sit_trib_New;
    QString sitTribIPIOld, sitTribIPINew;
    QString sit_trib_pis_cofins_old, sit_trib_pis_cofins_new;

    // --- the frame (_Tela.cpp)
    void AjustaForm();
    // Keeps the window on the screen; `margemInferior` is kept free at the bottom.
    void ClampNaTela(int margemInferior);
    void PosicionaPaineisProduto();

    // --- product entry (_Produto.cpp)
    void b_almoxarifadoClick();
    void cbTipoAplicacaoClick();
    void VerificaAplicacaoDireta();
    void edtNotaRemessaExit();
    void btnNotaRemessaClick();
    bool MaterialFamiliaCombustivel();
    bool ValidaNotaAlmoxarifado();

    // --- quantities, units, values and unit cost (_Valores.cpp)
    void Valor_Unitario_Item();
    void Valor_Total_Item();
    void DBEdit13Enter();
    void DBEdit3Enter();
    void DBEdit12Enter();
    void DBEdit12Exit();
    void DBEdit14Enter();
    void DBEdit14Exit();
    void DBEdit17Enter();
    void DBEdit46Enter();
    void DBEdit46Exit();
    void DBEdit15Enter();
    void DBEdit15Exit();
    void cbNaoConsideraDescontoClick();
    // Locks quantity, unit price and goods value on an invoice bound to a return report.
    void verificaBoletimNotaEntrada();

    // --- import and social-security withholding tabs (_Importacao.cpp, _Retencao.cpp)
    db::UpdateSql* Upd_Adiciao = nullptr;
    db::DataSource* DS_Adicao = nullptr;
    void B_UF_DesembaracaoClick();
    void DBEdit66Exit();
    void B_exportadorClick();
    void DBEdtExportadorExit();
    void b_IntermediadorClick();
    void DBIntermediadorExit();
    void rgTipoIntermediadorClick();
    void rgViaTransporteIntermediadorClick();
    void SpeedButton13Click();
    void SpeedButton14Click();
    void TotalizaRetencaoPrevidencia();
    // Enables the withholding's panels and edits while the item is marked as withheld.
    void HabilitaPrevidencia(bool habilita);
    void chkPossuiContribuicaoClick();
    void chkLiberaRetencaoClick(TipoRetencao tipo);
    void btnTipoImpostoClick();
    void btnTipoServicoClick();
    void edtTipoImpostoExit();
    void edtTipoServicoExit();
    void tbPrevidenciaShow();
    // Stores the item, opens its processes of that kind and writes their total to `campoValor`.
    void AbreProcessosRetencao(TipoRetencao tipo, const QString& campoValor);

    // --- tax tabs (_Impostos.cpp, _Difal.cpp, _Iva.cpp)
    // The rule viewer of the item's entry tax rules ("Visualizar Regras de Impostos").
    void btnVisualizaRegrasImpostosClick();

    // --- tax tabs: credit boxes, print observation, ICMS value and withheld ST (_Impostos.cpp, _Difal.cpp)
    void DBEditCSTOBSExit();
    // The ICMS on the supplier's document follows a typed ICMS value, and PIS/COFINS follow it.
    void RecalculaPisCofinsIcmsDestacado();
    // Leaving either withheld-ST value edit.
    void DbEdtValorSAproveitamentoICMSSTExit();
    void DBLCBFormatoICMSSTCloseUp();
    void tbDifalShow();

    void aplicaVisibilidadeImportacao();
    // A search's choice written to the row's field (gravaEscolha).
    void pesquisaParaCampo(const QString& sql, const char* nomeCampo, QWidget* controle);
    void liberaRetencao(TipoRetencao tipo);
    // The page's inputs and release boxes follow the stored "possui" box; nothing is written.
    void aplicaPossuiContribuicao();
    // A chosen value (none: nothing changes) written to the row's field, then the control's exit.
    void gravaEscolha(const QVariant& escolhido, const char* nomeCampo, QWidget* controle);
    TF_NotaEntradaDetalheItemAdicao_Novo* m_adicao = nullptr;
    std::vector<QWidget*> m_paineisPrevidencia, m_editsPrevidencia, m_aliquotasPrevidencia;
    bool m_previdenciaHabilitada = false;

    // Construction steps (U_Nota_Entrada_Detalhe_Item_Novo.cpp)
    void criaTela();
    void criaConsultas();
    void ligaEventos();

    db::Query& item() const;
    db::DataSet& cabecalho() const;
    QVariant campo(const char* name) const;
    QVariant cabecalhoCampo(const char* name) const;
    bool emEdicao() const;
    bool inserindo() const;

    // Frame steps (_Tela.cpp)
    // First letter of the invoice's SITUACAO.
    QString situacaoNota() const;
    // A column (or an expression over its columns) of the invoice's entry category; Null without one.
    QVariant categoriaCampo(const QString& coluna) const;
    // The item uses lots on this invoice (a transfer never); `excluiAnalise` leaves out invoices
    // under analysis too.
    bool usaLotes(bool excluiAnalise) const;
    void excluiLotesVazios(const QVariant& sequencialItem);
    void guardaValoresIniciais();
    void posicionaProduto(bool novo);
    // The stock quantity shown as a derived text, or as an edit where it is typed.
    void mostraQuantidadeEstoque(bool derivada);
    bool m_ajustandoPosicao = false;
    bool m_abaClicada = false;
    // "Aplicação Direta" was switched off: the item's distribution rows go with the item's save.
    bool m_excluiDistribuicao = false;

    // The steps of the other areas at their fixed points of the show and the save; each area
    // gives its own body in its file.
    void criaAbasImpostos();   // _Impostos.cpp
    void mostraAbasImpostos(); // _Impostos.cpp
    // After a value edit is left: the release boxes go back to automatic when the value changed
    // (`comDesoneracao` adds the desoneration box), then the item's taxes are recomputed.
    void impostosAposValor(bool alterado, bool comDesoneracao); // _Impostos.cpp
    void impostosAposValorIpi(bool alterado);                   // _Impostos.cpp
    // "Não Considerar Desconto nos Impostos" changed: every box back to automatic, taxes asked.
    void impostosNaoConsideraDesconto(); // _Impostos.cpp
    // The automatic entry tax rules for the product just entered; false when a rule is missing
    // (its notice shown), which ends the product exit.
    bool aplicaRegrasImpostoProduto(); // _Impostos.cpp
    // The IVA "rubro" exit (_Iva.cpp).
    void DBEditRubroExit();
    void criaAbaDifal();          // _Difal.cpp
    void mostraAbaDifal();        // _Difal.cpp
    void recalculaDifal();        // _Difal.cpp
    void criaAbaIva();            // _Iva.cpp
    void mostraAbaIva();          // _Iva.cpp
    void criaAbaDistribuicao();   // _Distribuicao.cpp
    void mostraAbaDistribuicao(); // _Distribuicao.cpp
    // The item has cost-distribution rows (_Distribuicao.cpp).
    bool possuiDistribuicao();
    void criaAbaLotes();   // _Lotes.cpp
    void mostraAbaLotes(); // _Lotes.cpp
    // After a change of the lower tab, the item stored (_Lotes.cpp).
    void paginaInferiorMudou();
    void criaAbaBem();   // _Bem.cpp
    void mostraAbaBem(); // _Bem.cpp
    // The asset's depreciation base after a new unit cost (_Bem.cpp).
    void Base_Depreciacao_Bem();
    // Spreads the item's assets over their locations on close; false keeps the form open.
    bool fechaAbaBem(); // _Bem.cpp
    void criaAbaCiap(); // _Ciap.cpp
    // Writes the item row before a sub-record refers to it, its own checks run once.
    void gravaItemAntes();
    // An item being edited is saved with the base form's save and stays in edit state.
    void gravaItemEmEdicao();
    // The product can change only while the item has no distribution rows.
    void liberaProdutoSemDistribuicao();
    // What the row dialog reads of the item and its invoice.
    ContextoDistribuicao contextoDistribuicao();
    // The locations' quantities into qtde_objeto; above the purchase quantity after its message.
    void somaLocalizacoes();
    // The "Gerar CIAP" box stops reacting as to a user's click (_Ciap.cpp).
    void geraCiapTag0();
    // Drops the item's changes (and a pending distribution delete) without a question.
    void descartaItem();
    // Stretch, columns and scrolling of the form's parts.
    void ajustaTela();
    void criaAbaImportacao();   // _Importacao.cpp
    void mostraAbaImportacao(); // _Importacao.cpp
    void criaAbaRetencao();     // _Retencao.cpp
    void mostraAbaRetencao();   // _Retencao.cpp

    // Product entry (_Produto.cpp)
    // Writes a column of the item row when the row has it.
    void gravaCampo(const char* nome, const QVariant& valor);
    // The material's defaults, the first half of the product exit.
    void padroesDoMaterial();
    core::Chave entidadeDaParte() const;
    // The material's own unit and its description.
    void defineUnidadeEntrada(const QVariant& unidade);
    // The purchase unit when the item has none; the unit list reopened for the material.
    void defineUnidadeCompra();
    void parametrosIva(const QVariant& material);
    void almoxarifadoPadrao(const QVariant& material);
    void descontoCustoPadrao(const QVariant& material);
    // Deletes the item's distribution rows when "Aplicação Direta" was switched off; runs inside
    // the item's save transaction.
    void excluiDistribuicaoPendente();

    // Values (_Valores.cpp)
    void ligaValores();
    // The field of the item row being computed (MainTable).
    db::Field& valor(const char* nome) const;
    core::Decimal dec(const char* nome) const;

    // An edit of a tax value: the field's value on entry, and what leaving it changed recomputes.
    struct SaidaImposto;
    void ligaAbasImpostos();
    void ligaSaidaImposto(const SaidaImposto& s);
    // Runs the tax computation with `chaves` (value switches already gated by their release boxes)
    // and applies what it asks for to the tax tabs.
    void verificaImpostos(const Chaves& chaves);
    // The remembered tax codes the computation reads, as the editor holds them.
    EstadoEditor estadoEditor() const;
    // Takes back what the computation keeps of the last ICMS code.
    void guardaEstado(const EstadoEditor& estado);
    // The value switches of `chaves` whose release box is unchecked stay on.
    Chaves chavesLiberadas(Chaves chaves) const;
    bool liberado(CaixaLiberacao caixa) const;
    // The release boxes go back to automatic.
    void reabreCaixas(std::initializer_list<CaixaLiberacao> caixas);
    // Opens a search over `pesquisa`; a chosen code goes to `campo` and the edit's exit runs.
    void pesquisaCodigo(QWidget* edit, const Pesquisa& pesquisa, const char* campo,
                        const std::function<void()>& saida);
    void DBEdit20Exit(bool doUsuario = false);
    void DBEdit38Exit(bool doUsuario = false);
    void DBEdit51Exit(bool doUsuario = false);
    void DBEdit49Exit();
    void DBEdit50Exit();
    // The credit base or type exit: `edit` holds the code of `campoCodigo`, checked against the CFOP.
    void saidaCredito(const char* edit, const char* campoCodigo, const char* campoDescricao,
                      bool (*valida)(ui::DBText*, const QVariant&, const QVariant&));
    // The tax edit of the tax tabs named `nome` and bound to `campo` (a name alone is not unique).
    ui::DBEdit* editDoCampo(const char* nome, const char* campo) const;
    // The field's value differs from the one on entry (numbers as numbers, empty as 0); the entry
    // value becomes the current one.
    bool mudouDesdeEntrada(const QString& campo);
    // The release boxes' one click handler; `pelaUsuario` false: a change made by code.
    void chkLiberadoICMSClick(CaixaLiberacao caixa, bool pelaUsuario);
    // What a click gives: `soEstados` applies only the controls' states (nothing written or
    // recomputed).
    void aplicaClique(CaixaLiberacao caixa, const CliqueCaixa& c, bool soEstados);
    // The other box a click reads: COFINS for PIS and back, the ICMS value for the ICMS base.
    bool outraCaixaMarcada(CaixaLiberacao caixa) const;
    // On show: every release box gives its edit the look of its stored state.
    void mostraCaixas();
    // The differential base's release box.
    void CKLIBERABASEDIFClick();
    // On show: the states the tax computation gives the tax edits, the codes' checks, the
    // desoneration edits and the rule locks; nothing of the item is written.
    void mostraEstadosImpostos();
    void estadosDoCalculo();
    // The tax computation over `it` with the editor's state; the remembered codes follow it.
    ResultadoVerificacao calculaImpostos(ItemImposto& it, const Chaves& chaves);
    ui::DBCheckBox* caixaDe(CaixaLiberacao caixa) const;
    ui::DBEdit* editDe(CaixaLiberacao caixa) const;
    // Whether the automatic entry tax rules apply; the viewer button and the rule locks follow.
    void verificaRegraImposto();
    // A flag of the invoice's category, 0 without one.
    int categoriaFlag(const char* coluna) const;
    // ICMS code "090" on a transfer or special-regime category.
    bool icmsEspecial() const;
    // Opens the ICMS rate, base and value box of a special "090".
    void habilitaIcmsEspecial();
    // The code checks with messages off over the tabs' controls.
    // `silencioso`: not even an unregistered code is reported.
    bool validaIcms(bool silencioso = false);
    bool validaIpi(bool silencioso = false);
    bool validaPisCofins(bool silencioso = false);
    // The desoneration edits; `zeraValores` false: their values stay (the show).
    void habilitaCamposDesoneracao(bool zeraValores = true);
    void calculaDesoneracao();
    // The supplier's injunction takes the ICMS out of the PIS/COFINS base.
    bool liminarPisCofins() const;
    // The differential of an open invoice's item being edited may change.
    bool difalEditavel() const;
    void AtualizaDiferencialAliquota();
    void MarcaCreditoDiferencialAliquota();
    void pisCofinsSemIcmsDestacado();
    // The ICMS rate was unlocked for a special "090": the print observation stays locked.
    bool vHabilitaCheck = false;
    void habilitaAbaDifal();
    NotaDifal notaDifal() const;
    // The field's value when each tax edit was entered.
    QVariantMap m_valorNaEntrada;
    std::map<QString, std::function<void()>> m_saidasPorCampo;
    // The enter handler of each tax edit by its field (upper case), as the rule step runs them.
    std::map<QString, std::function<void()>> m_entradasPorCampo;
    void ligaEntrada(ui::DBEdit* e, const std::function<void()>& entrada);

    void ligaCreditosObservacao();
    // Writes a credit box's state into its field and recomputes the stock unit cost.
    void creditoClick(QCheckBox* caixa, const char* campo);
    // The print observation after the ICMS code was left (`mudou`: the code changed from `anterior`).
    void observacaoAposCodigo(bool mudou, const QString& anterior);
    // The same with the rate edit's state given (`taxaAberta`: the rate is typed).
    void observacaoAposCodigo(bool mudou, const QString& anterior, bool taxaAberta);
    // The print observation as the item is shown.
    void mostraObservacao(bool novo);
    // An item field as a decimal, Null read as 0.
    core::Decimal decimalDe(const char* nome) const;
    bool m_gravandoParaLote = false;

    ServicosNotaEntrada& m_nota;
};

// Focuses the control when it can take the focus.
void foca(QWidget* w);
// Enables an edit with the colour of an edit that takes typing.
void abre(QWidget* edit);
// The exit of a value edit runs only while the edit is enabled and writable.
bool editavel(const QWidget* edit);
// The query is closed or holds no row.
bool abertoVazio(db::Query& q);
// Shows or hides a page of a page control inside a tab.
void abaInternaVisivel(QWidget* pagina, bool visivel);
// An approved purchase order delivered by the invoice holds the material.
bool ExisteOrdemCompraMaterial(const QVariant& material, const QVariant& nota);
// The search grid's colours: white on the selected row, red for blocked materials.
void CorGridPesquisa(ui::DBGrid& grade, int row, ui::CellStyle& style);
// Where a window goes to stay on a screen of size `tela`, `margemInferior` kept free at the bottom.
QPoint PosicaoNaTela(const QRect& janela, const QSize& tela, int margemInferior);

} // namespace invoice_items
