#pragma once
// Private to the invoice editor's side: its own sources (the files of this folder), the sub-record
// dialogs it opens on its own datasets and its own tests. The full form; every other unit includes
// U_Nota_Entrada_Detalhe_Novo.h, its face.
//
// The code is split by area: U_Nota_Entrada_Detalhe_Novo.cpp (construction, datasets, bindings),
// _Carga.cpp (the load sequence on show), _Tela.cpp (screen state and the header's rules),
// _Abas.cpp (tab changes) and _Gravacao.cpp (new, save, the save hook, close).

#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo.h"

#include "ui_U_Nota_Entrada_Detalhe_Novo_Anexos.h"
#include "ui_U_Nota_Entrada_Detalhe_Novo_Conferencia.h"
#include "ui_U_Nota_Entrada_Detalhe_Novo_Documentos.h"
#include "ui_U_Nota_Entrada_Detalhe_Novo_Equipamento.h"
#include "ui_U_Nota_Entrada_Detalhe_Novo_Financeiro.h"
#include "ui_U_Nota_Entrada_Detalhe_Novo_Frete.h"
#include "ui_U_Nota_Entrada_Detalhe_Novo_Impostos.h"
#include "ui_U_Nota_Entrada_Detalhe_Novo_Invoice.h"

#include "inbound_invoice/RegrasCabecalhoNota.h"
#include "platform/core/Decimal.h"

#include <QString>
#include <QVariant>
#include <chrono>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QColor;
class QMenu;
class QTimer;
class QWidget;

namespace core {
class Decimal;
}
namespace db {
class DataSource;
class Query;
class UpdateSql;
} // namespace db
namespace report {
class Report;
} // namespace report

namespace invoice_items {
class EditorItemNotaEntrada;
class ServicosNotaEntrada;
} // namespace invoice_items

namespace xelpa {

class TF_Nota_Entrada_Novo;
struct ParametrosManager;
struct ContextoFechamento;
struct ResultadoFechamento;
class FechamentoNota;
class FonteFechamento;

class TF_Nota_Entrada_Detalhe_Tributacao_Novo;
class TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo;
class TF_Nota_Entrada_Frete_Novo;
class TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo;
class TF_Nota_Entrada_Detalhe_Custo_Novo;
class TF_Nota_Entrada_Detalhe_Ordem_Novo;
class TF_Nota_Entrada_Detalhe_Anexos_Novo;
class TF_Nota_Entrada_Detalhe_Titulo_Adiantamento;
class AnexosNotaEntrada;
class AnexoArquivo;
class LinhaCategoria;
class Perguntador;
class TextosSql;

// A value of the editor's records as an exact decimal; 0 when Null or not a number.
inline core::Decimal decimal(const QVariant& v) {
    return core::DecimalFromVariant(v).value_or(core::Decimal());
}

// The editor's statements, one per dataset by its name (the folder's consultas/*.sql), with the
// pieces they share with other units of the register (the cost account's read, an order's
// payment terms).
TextosSql TextosConsultasEditorNota();

class TF_Nota_Entrada_Detalhe_Novo : public EditorNotaEntrada,
                                     public Ui::TF_Nota_Entrada_Detalhe_Novo_Impostos,
                                     public Ui::TF_Nota_Entrada_Detalhe_Novo_Frete,
                                     public Ui::TF_Nota_Entrada_Detalhe_Novo_Financeiro,
                                     public Ui::TF_Nota_Entrada_Detalhe_Novo_Equipamento,
                                     public Ui::TF_Nota_Entrada_Detalhe_Novo_Invoice,
                                     public Ui::TF_Nota_Entrada_Detalhe_Novo_Documentos,
                                     public Ui::TF_Nota_Entrada_Detalhe_Novo_Anexos,
                                     public Ui::TF_Nota_Entrada_Detalhe_Novo_Conferencia {
    Q_OBJECT
public:
    // Created once by the register, which owns it; MainTable is the register's Q_Nota_Entrada.
    explicit TF_Nota_Entrada_Detalhe_Novo(TF_Nota_Entrada_Novo& lista);
    ~TF_Nota_Entrada_Detalhe_Novo() override;

    // Every control of the .ui files is a member of the generated classes this form (or its face,
    // EditorNotaEntrada) inherits, named as in Designer (`DBEdit1`, `b_add_item`). The names that do not say
    // what they hold: DBEdit5 company, Label1 the party's caption (supplier or client), DBEdit1 party code,
    // DBDateEdit1 entry date, DBEdit28 entry category, DBEdit31 currency, DBEdit3 series, DBEdit2
    // species, DBLookupComboBox1 destination state, DBEdit32 rural property, DBEdit4 number,
    // DBEdit25 document, DBEdit30 complement number, DBEdit11 requester, GroupBox6 occurrence
    // reports, GroupBox1 purchase orders, Panel3 totals, Edit1 the tax book's CFOP, SpeedButton1 its
    // lookup, DBEdit8 header discount, DBEdit23 header commitment, DBEdit24 header cost object,
    // Edit2 apportionment table. imgChaveValidaSefaz shows for a key the tax authority confirmed.

    // --- made in code: the pop-up menu's items and the key-check timer
    QAction* N2 = nullptr;
    QAction* FecharNota1 = nullptr; // "Fechar Nota" / "Reabrir Nota"
    QAction* N3 = nullptr;
    QAction* BaixarDivergncias1 = nullptr;
    QAction* ReabrirDivergncias1 = nullptr;
    QAction* N4 = nullptr;
    QAction* Protocolo1 = nullptr;
    QTimer* TimerSefaz = nullptr;

    // --- datasets
    db::DataSource* DS_Nota_Entrada = nullptr; // over the register's Q_Nota_Entrada
    db::Query* Q_Parametros = nullptr;
    // What a save can change in the item list (releItensGravados).
    db::Query* Q_Item_Valores = nullptr;
    db::Query* Q_ParametrosEDoc = nullptr;
    db::Query* Q_EspecieSerie = nullptr;
    db::Query* Q_ModalidadeFrete = nullptr;
    db::Query* Q_ModalidadeTransporte = nullptr;
    db::Query* Q_UF = nullptr;
    db::Query* Q_CartaFrete = nullptr;
    db::Query* Q_VerificaNotasReferenciadas = nullptr;
    db::Query* qryTipoLigacao = nullptr;
    db::Query* qryGrupoTensao = nullptr;
    db::Query* Q_Titulo_Pagar = nullptr;
    db::Query* Q_Titulo_Compensacao = nullptr;
    db::Query* Q_Grid_Tributacao = nullptr;
    db::Query* Q_TipoDocRelacionados = nullptr;
    db::Query* Q_NotaEntradaAnexos = nullptr;
    db::Query* Q_Ordem_Compra_Entregue = nullptr;
    // The order items of the linked orders for one material (parameters SEQUENCIAL_NOTA_ENTRADA,
    // CODIGO_MATERIAL); opened by the first order-history request.
    db::Query* Q_ItensOrdemCompra = nullptr;
    db::Query* Q_NotaEntradaInvoice = nullptr;
    db::Query* Q_BO = nullptr;
    db::Query* Q_OrdemAbastecimento = nullptr;
    db::Query* Q_Compra = nullptr;
    db::Query* Q_DivergenciaCompra = nullptr;
    db::Query* Q_ItensOcorencias = nullptr;
    db::Query* Q_DivergenciaRecepcaoFisica = nullptr;
    db::Query* Q_DivergenciaRecepcaoFisicaDet = nullptr;
    db::Query* qryWorkflow = nullptr;
    // Datasets the header record's rules use
    db::Query* Q_ContaContabil = nullptr;

    // --- form state
    int auxT = 1; // 0 while the header is being inserted when the editor is shown
    double numero_antigo = 0;
    QString v_codigo_modelo_documento_old;
    QVariant v_sequencial_categoria_entrada_old;
    QVariant v_codigo_cliente_old;
    QVariant v_codigo_fornecedor_old;
    QString vCGCFornecedorold;
    int obriga_ordem_compra = 1;
    int solicita_boletim_ocorrencia = 0;
    int exige_ordem_abastecimento = 0;
    int utiliza_registroc100 = 0;
    int vObrigatorioTituloPagar = 0;
    int vRealizaApontamentoRetornoNotaRemessa = 0;
    bool valida_comissao = false;
    bool valida_comissao_compra = false;
    bool valida_fechamento_frete_compra = false;
    int utiliza_workflow = 0;
    int GERAR_ITEM_ENTRADA = 0;
    // 'I' close, 'D' reopen; EnviaWebHooks 'S' asks the save hook to queue the reclassification.
    QString Tipo_Operacao = QStringLiteral("N");
    QString EnviaWebHooks = QStringLiteral("N");
    QString v_ChaveAcessoNfe;
    QString ServerURL;
    int sincronizouSefaz = 0;
    QString V_Ressarcimento_Automatico = QStringLiteral("N");
    bool V_Carrega_CPF_CNPJ = false;
    QVariant new_despesas_acessorias, old_despesas_acessorias;
    QVariant new_total_produtos, old_total_produtos;
    QVariant new_descontos, old_descontos;
    int v_larguracoluna = 193;
    QVariant valor_total_invoice;
    int v_credito_icms_ativo_permanente = 0;
    bool nao_gravou_detalhe = false;
    int quebraPeso = 0;
    int utilizaQuantidadeCaixa = 0;
    int vNF_Frete = 0;
    int tamanho_form = 0;
    core::Chave codigo_fornecedor_pesquisa_lupa;

    // --- the frame's rules
    // Editable (true) or read-only (false) screen for the invoice's state.
    void ativaDesativaTela(bool status);
    // Locks the identifying header fields once the invoice has items or payables.
    void habilitaDesabilitaCampos();
    // The lower page control is shown while one of its tabs is.
    void exibePageControlInferior();
    // Awaiting analysis: locks the header, the save and every tab but the conference ones.
    void liberaTelaAnalise(bool enabled);
    // The energy tab and its defaults for energy-bill models.
    void configuraAbaEnergia();
    // The company's automatic-refund parameter, 'N' when it has none.
    QString retornaRessarcimentoAutomatico();
    void TimerSefazTimer();
    void PageControl1Change();
    // The save hook (OnCommit): queues the stock reclassification of a closed or reopened invoice
    // inside the save's transaction.
    void EnviarWebhookReclassificacao(bool deleted);
    // The invoice has a composite item whose materials can be reclassified.
    bool possuiItemComposto();

    void HabilitaFornecedorOuCliente(int devolucao) override;
    // The category asks that no purchase order be issued after the invoice.
    bool validar_emissao_compra();
    // Opens Q_ContaContabil for the account and applies its cost-object rules to the header.
    void verifica_conta_contabil(const QVariant& codigo_empenho);
    // SITUACAO of the own NF-e document linked to the invoice; "D" when there is none.
    QString retornaSituacaoNfe(const QVariant& sequencial);

    // The base save; a queued reclassification clears EnviaWebHooks once the save committed.
    void Grava() override;
    // A new invoice, from the register or the editor's own "Novo": none of an import's state
    // carries over to it.
    void Novo() override;

    // Handlers
    void B_NovoClick() override;
    void B_GravaClick() override;
    void b_conferir_notaClick();

    // --- rules of the later tabs and header groups; each does the least the frame needs until
    // its own area replaces it.
    // The category exit: tab and group visibility for the category.
    virtual void DBEdit28Exit();
    // The divergence check before a save.
    virtual void Verifica_Divergencia();
    // Closes the invoice (or reopens a closed one).
    virtual void FecharNota();
    // Shows the access-key check panel when it applies.
    virtual void exibeConsultaChaveAcesso();

    // --- the item editor (U_Nota_Entrada_Detalhe_Novo_ServicosItem.cpp)
    // What the item editor uses of this editor; handed to it when it is created.
    invoice_items::ServicosNotaEntrada& ServicosItem();
    void b_add_itemClick();
    void b_modifica_itemClick();

    // --- access-key check at the tax authority (U_Nota_Entrada_Detalhe_Novo_ChaveAcesso.cpp)
    // A new NF-e of a company that checks keys.
    bool consultaChaveAcessoAtiva();
    void DBEdit_ChaveAcessoNFeExit();
    // The document manager's settings; shows what is missing and raises when one is.
    ParametrosManager configuraManagerAPI();
    void sincronizaSefaz();
    void consultaChaveSefaz();
    // The longest wait for one reply of the outside services.
    std::chrono::milliseconds tempoLimiteSefaz{6000};

    // --- header (cab): entry category, parties, document model, transport and references. The
    // rules work on the header record without the form being shown, so the importers can drive them.
    // Category exit; `Sender` DBEdit28 moves the focus on to the next header field.
    void DBEdit28Exit(QObject* Sender);
    // The exit's steps, each a rule of the category (inbound_invoice/RegrasCategoriaNota.h) applied.
    void categoriaNome(bool inserindo);
    void categoriaChaves(const LinhaCategoria& cat, bool inserindo);
    void categoriaAtivoPermanente();
    void categoriaAbas(const LinhaCategoria& cat);
    void categoriaGrupoPedido(const LinhaCategoria& cat);
    void categoriaTransporte(const LinhaCategoria& cat);
    void categoriaParte(const LinhaCategoria& cat, bool inserindo);
    void categoriaComplemento(const LinhaCategoria& cat);
    void categoriaNumeracao(const LinhaCategoria& cat, bool inserindo);
    void b_categoriaClick();
    double v_atualiza_boletim = 0;
    double NFE_transferenciaICMS = 0;
    double NFeEstorno = 0;
    double FsolicitarBoletimOcorrencia = 0;
    int vInformarQtdeAuxMovEstoque = 0;
    int Estoque = 0;
    QWidget* ctrl = nullptr; // the party edit whose exit runs the party validation
    void b_empresaClick();
    void DBEdit5Exit();
    void b_fornecedorClick();
    void DBEdit1Exit();
    void DBEdtCNPJPessoaExit();
    void DBEdit1Enter();
    void DBEdit1Change();
    void validaFornecedor();
    void validaCliente();
    void exibePropriedadeRural(bool available);
    void verificaPropriedadeRural();
    // The panel alone, the record untouched.
    void mostraPainelPropriedade(bool available);
    // The party (the client when `cliente`, else the supplier) has a rural property.
    bool partePossuiPropriedade(bool cliente);
    void b_propriedadeClick();
    void DBEdit32Exit();
    void b_solicitanteClick();
    void DBEdit11Exit();
    void DBEdtModeloDocumentoExit();
    void ExibeChaveAcesso();
    void DBEdit3Exit();
    void B_ModeloDocumentoClick();
    void DBETimbradoExit();
    void configuraTransporte();
    void desabilitaTransporte();
    void habilitaTransporte();
    void exibePlacaVeiculo(bool visible);
    void sugereTransportadora();
    void b_transportadoraClick();
    void DBEdit13Exit();
    void b_modalidadeClick();
    void DBEdit17Exit();
    void btnCidadeOrigemClick();
    void DBEdit19Exit();
    void btnCidadeDestinoClick();
    void DBEdit22Exit();
    void b_moedaClick();
    void DBEdit31Exit();
    void SpeedButton7Click();
    void DBEdit16Exit();
    void b_NF_OrigemClick();
    void SbtContaCorrenteClick();
    void DBContaCorrenteExit();
    void b_comissaoentidadeClick();
    void DBE_ComissaoEntidadeExit();
    void DBDateEdit1Enter();
    void dbDataEmissaoEnter();
    void DBDateEdit1Exit();
    // The new financial-return rule applies: INICIO_NOVA_DEV_FINANCEIRA is set and the entry date is
    // on or after it.
    bool novaDevolucaoFinanceira();

    // --- divergences, conference tab, close and reopen
    // A headless close met divergences (its caller sets it from ResultadoFechamento; the editor
    // opens on the conference tab), or a CFOP of the tax book was refused.
    bool encontrouDivergencia = false;
    db::Query* Q_PermissaoBaixarDivergencias = nullptr;
    db::Query* Q_Protocolo = nullptr;
    // Write-off of the warnings: directly with a justification, or through the approval workflow.
    void b_baixarClick();
    void verificaAdvertenciaObrigatoria();
    void verificaAdvertencia();
    // The write-off panel or the workflow panel, and the lock while an approval is pending.
    void verificaWorkflow();
    void b_reabrirClick();
    void b_EnviarAnaliseClick();
    void recarregaNota();
    // What follows the last "|" of the reply; situacao is kept when the reply has none.
    static void extraiSituacaoChave(const QString& resposta, QString& situacao);
    void btnProtocoloClick();
    // The payment protocol over Q_Protocolo (opened by the caller).
    std::unique_ptr<report::Report> ppProtocolo();

    // --- items, item post checks, taxes tab and header totals
    db::UpdateSql* Upd_Item_Entrada = nullptr;
    db::UpdateSql* UpdateSQL1 = nullptr; // manual rows of the tax book
    db::UpdateSql* Upd_Outra_Tributacao = nullptr;
    TF_Nota_Entrada_Detalhe_Tributacao_Novo* F_Nota_Entrada_Detalhe_Tributacao_Novo = nullptr;
    TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo* F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo = nullptr;
    // While set, posting an item skips its before-post checks (a sub-record dialog ran them).
    bool validacaoItemSuspensa = false;
    // Items
    void MarcaDesmarcaItens(int valor) override;
    int ContaItensSelecionados();
    void b_exclui_itemClick();
    void edtPesqChange();
    void atualizaDadosCustoMedioUnitario();
    bool existemItensCompostos();
    void ExcluiTitulosPagarDifal(const QVariant& codigo_empresa, const QVariant& sequencial_nota_entrada);
    // Item post checks: each refusal shows its message (or raises on a headless run) and aborts.
    void BeforePostItemEntrada();
    bool Verifica_RateioItem();
    QString ValidaAlmoxarifado(const QVariant& codigo_almoxarifado, const QVariant& codigo_empresa,
                               const QVariant& codigo_material);
    void validaDadosImportacao();
    // Tax book and other taxes
    void abreTributacao();
    void b_gera_tributacaoClick();
    void Edit1Exit();
    void b_adiciona_tributacaoClick();
    void b_exclui_tributacaoClick();
    void b_add_tributacaoClick();
    void b_modifica_tributacaoClick();
    void b_del_tributacaoClick();
    QVariant Observacao_Imposto(const QVariant& cfop, const QVariant& tipo_imposto,
                                const QVariant& tipo_tributacao, const QVariant& codigo_empresa);
    core::Decimal ValorNotaTransferenciaICMS(const QVariant& SequencialNotaEntrada);
    // Header totals and re-apportionment
    void Valor_Total();
    // Decides the re-apportionment after a change of products, discount or expenses; the items are
    // re-apportioned inside the header's next save.
    void RecalculaImpostoItens();
    void reprocessaRateioItens();
    void ajustaDiferencaRateio(const core::Decimal& desconto, const core::Decimal& despesas,
                               const QVariant& sequencial);
    void AtualizaValorNota();
    void PesoNota();
    void DBEdit7Enter();
    void DBEdit7Exit();
    void DBEdit8Exit() override;
    void DBEdit9Enter();
    void DBEdit9Exit();
    void DBEdit10Enter();
    void ValorTotalExit();
    bool RateioPendente() const override { return m_rateioPendente; }
    void GravaItens() override;

    // --- item grid actions: grid menus, CFOP lookup, after-scroll (bench area)
    QMenu* PopupMenu4 = nullptr; // item grid
    QMenu* PopupMenu5 = nullptr; // tax-book grid
    QMenu* PopupMenu7 = nullptr; // other-taxes grid
    void SpeedButton1Click();
    QString tipoNaturezaDasPartes();
    void Q_Item_EntradaAfterScroll();
    // Shows the order-history button when a linked purchase order holds the current item's material.
    void AtualizaBotaoHistoricoOC();
    // The invoices of the linked order that holds the current item's material, in their window.
    void b_Historico_OCClick();
    void Q_ItensOrdemCompraAfterScroll();

    // --- referenced documents (U_Nota_Entrada_Detalhe_Novo_Documentos.cpp)
    enum class TTipo_Nota { tn_Entrada, tn_Saida };
    db::UpdateSql* UPD_DocumentosRelacionados = nullptr;
    QMenu* PopupMenu13 = nullptr;
    void b_addDocumentosRelacionadosClick();
    void B_modificaRefClick();
    void b_delDocumentosRelacionadosClick();
    void dbcomboTipoCloseUp();
    void checkRateioManualClick();
    // The key of the note the current row names, or -1 after a message.
    qint64 sequencial_nota(TTipo_Nota tipo_nota);
    bool verificaNotaRelacionada(const QVariant& nota_relacionada);
    bool verificaRomaneioRelacionado(const QVariant& nota_relacionada, const QVariant& romaneio);
    // The stored invoice's total less the shares of its stored rows; 0 when not positive.
    core::Decimal retornaValorPendenteRel();
    void validaValorRateioDocRel();
    // Reopens the list and locks the kind and the apportionment mode while it has rows.
    void reabreDocumentos();

    // --- purchase orders linked to the invoice (U_Nota_Entrada_Detalhe_Novo_OrdemCompra.cpp)
    db::UpdateSql* Upd_Ordem_Compra_Entregue = nullptr;
    TF_Nota_Entrada_Detalhe_Ordem_Novo* F_Nota_Entrada_Detalhe_Ordem_Novo = nullptr;
    void b_add_ordemClick();
    void b_exclui_ordemClick();
    void Adiciona1Click();
    void Exclui1Click();
    void Q_Ordem_Compra_EntregueAfterOpen();
    void Q_Ordem_Compra_EntregueAfterInsert();
    void Q_Ordem_Compra_EntregueBeforePost();
    void Q_Ordem_Compra_EntregueAfterPost();
    void Q_Ordem_Compra_EntregueAfterDelete();
    // :FORNECEDOR of the supplier-group condition: the header's CGC_MATRIZ, else its CGC_FORNECEDOR.
    QVariant fornecedorDoGrupo() const;

    // --- payables of the invoice (U_Nota_Entrada_Detalhe_Novo_Titulos.cpp): the list of the financial
    // tab and the actions that drive the payable forms through their port
    QMenu* PopupMenu3 = nullptr; // payables
    // The compensation dialog recorded receivables in this add action.
    bool InseriuCompensacao = false;
    void b_add_vencimentoClick();
    void b_modifica_vencimentoClick();
    void b_exclui_vencimentoClick();
    // False, after the warning, when a withheld tax that raises payables is not configured for them.
    bool Valida_GeracaoTitPagar_ImpostosRetidos(const QVariant& Sequencial_Nota_Entrada);
    // The first due date the orders' payment terms suggest ("dd/MM/yyyy"), empty for none.
    void sugereDataVencimento(bool porOrdemCompra, QString& vencimento);
    // The three buttons by the category's flags.
    void controlaBotoesTitulosPagar();
    void Q_Titulo_PagarAfterOpen();
    void Q_Titulo_PagarAfterScroll();
    void view_Titulo_PagarDblClick();

protected:
    void FormShow() override;
    bool FormClose() override;
    // "Dados alterados" answered Yes: the base save, prepared as "Gravar" prepares it.
    void gravaRegistro() override;

private:
    // Before a save's unit of work opens: the control being left runs its exit and implausible
    // header dates are confirmed; a refusal or a No ends the save with the silent abort.
    void preparaGravacao();

    // Construction steps (U_Nota_Entrada_Detalhe_Novo.cpp)
    void criaTela();
    void criaConsultas();
    void criaColunas();
    void criaMenus();
    void ligaEventos();

    // The header record and its fields
    db::Query& cabecalho() const;
    QVariant campo(const char* name) const;
    QString situacao() const;
    // Dependent dataset reopened with the invoice key.
    void reabreDaNota(db::Query& q);
    // The item list reopened for the invoice with vSelecao set meanwhile.
    void reabreItens();
    // The item list read again after a save rewrote its items: what the save can change, put into the
    // rows held (Query::RefreshValues), or the whole list when a row or a code differs.
    void releItensGravados();
    bool ehEditavel() const;
    // The setting's value; Null when the configuration row or the column lacks it.
    QVariant config(const char* column) const;
    // The company's country, read once per opening of the editor (every item post asks for it).
    int paisEmpresa() const;
    mutable std::optional<int> m_paisEmpresa;
    void leFlagsCategoria();
    void configuraSolicitante();
    void configuraPainelCusto();
    void configuraPlanoContas();
    void configuraTitulos();
    void configuraBotoesSituacao();
    // Access-key check: its exit rule and buttons, its result label.
    void ligaChaveAcesso();
    void limpaResultadoSefaz();
    void mostraResultadoSefaz(const QColor& cor, const QString& texto);
    void configuraComissao();
    void configuraCartaFrete();
    void geraItensDaNota();
    void preparaAbaItens();
    void preparaAbaImpostos();
    void mostraNomeCfop(const QString& cfop);
    void preparaAbaFinanceiro();
    void preparaAbaConferencia();
    void preparaAbaDocumentos();
    void preparaAbaAnexos();
    // Runs a generation routine of the server for the invoice and commits; false when the
    // routine is not installed.
    bool geraNoServidor(const QString& routine);
    void gravaCabecalhoAntesDeGerar();
    bool abaVisivel(QWidget* page) const;

    TF_Nota_Entrada_Novo& m_lista;
    bool m_reclassificacaoEnfileirada = false;

    // --- the item editor (U_Nota_Entrada_Detalhe_Novo_ServicosItem.cpp)
    class ServicosItemNota;
    friend class ServicosItemNota;
    // Creates the item editor and connects the item actions that open it.
    void criaEditorItem();
    // Owns the item editor, so that it goes before the datasets it shows.
    std::shared_ptr<ServicosItemNota> m_servicosItem;

    // --- header (cab) helpers
    void ligaCabecalho();
    bool cabecalhoEmEdicao() const;
    void gravaCampo(const char* name, const QVariant& value);
    // Shows the refusal, puts the focus back on the field and ends the action silently.
    [[noreturn]] void recusaCampo(QWidget* field, const QString& message, int type);
    bool clienteVinculado() const;
    void reabreParametros();
    void reabreEspecieSerie();
    void defaultsProdutorRural();
    void ajustaAlturaCabecalho();
    void pedeFornecedor();
    // The party exits of the code and the CNPJ edit.
    void saiDaParte(QWidget* campo);
    void exitFechamentoEntidade(bool lookup);
    QVariant entidadeDoFornecedor() const;
    bool dataTravadaPorBoletim() const;
    // Writes the value chosen in a lookup into the field and runs the field's exit; nothing when
    // the lookup was cancelled or the header is not being edited.
    void aplicaEscolha(const QVariant& escolhido, const char* field,
                       void (TF_Nota_Entrada_Detalhe_Novo::*exit)());
    // The model's default species and series (Q_EspecieSerie) for a new invoice.
    void padroesDoModelo(bool especieSempre);

    // --- divergences, conference tab, close and reopen: the rules are FechamentoNota's, the
    // editor is their screen adapter (_Fechamento.cpp, _Divergencia.cpp)
    // The service over the header record, with the database's facts and the user's answers;
    // created on first use.
    struct ServicoFechamento;
    std::shared_ptr<ServicoFechamento> m_servicoFechamento;
    FechamentoNota& fechamento();
    FonteFechamento& fonteFechamento();
    // What the screen shows that the rules read, and the editor's save.
    ContextoFechamento contextoFechamento();
    void aplicaControles(const ResultadoFechamento& r);
    void criaConferencia();
    void verificaAdvertencia(const QString& usuarioConfirmado);
    // The company works its purchase divergences in the divergence console.
    bool usaConsoleDivergencia() const;
    void pgcConferenciaChange();
    void criaProtocolo();
    // The physical-reception comparison and its components, for the invoice.
    void abreRecepcaoFisica();
    void criaColunasRecepcaoFisica();
    // The pending divergences' window (after the commit when an action's unit of work is open) and
    // the conference list reopened.
    void mostraDivergencias(bool pendentes);
    void atualizaAposFechamento(const ResultadoFechamento& r);
    // The password confirmation of the write-off; the confirmed user, empty when not required.
    QString confirmaUsuarioBaixa();
    bool justificativa(QString& texto);

    // --- items, item post checks, taxes tab and header totals
    // Services of the item editor that the item rules call (_ServicosItem.cpp); they work on the
    // current item row whether or not the item editor is shown.
    invoice_items::EditorItemNotaEntrada& editorItem() const;
    bool itemValidaSomaParcelaCIAPBem();
    void itemGravaBem(bool novo);
    void itemValorUnitario();
    void itemVerificaSituacao();
    void itemConfigurarCampoDesconto(const core::Decimal& desconto_item);
    void itemCfopSaida();
    void itemReabreSeriePlaca();
    void criaItens();
    // Minimum sizes and scrolling of the form's parts.
    void ajustaTela();
    void criaTributacao();
    void criaTotais();
    void Q_Item_EntradaAfterOpen();
    void Q_Item_EntradaAfterInsert();
    void Q_Item_EntradaBeforePost();
    void Q_Item_EntradaAfterPost();
    void Q_Item_EntradaBeforeDelete();
    void Q_Item_EntradaAfterDelete();
    void checaItemAntesDeGravar();
    bool soSelecaoAlterada() const;
    // Deletes the invoice's generated tax-book rows and generates them again (no commit).
    void regeneraTributacao(const QVariant& sequencial);
    // Posts and applies the header inside the open transaction.
    void gravaCabecalhoNaTransacao();
    void Q_Outra_TributacaoBeforePost();
    void Q_Outra_TributacaoAfterPost();
    void Q_Grid_TributacaoBeforePost();
    void habilitaBotoesOutraTributacao();
    void habilitaDataEntrada();
    bool m_rateioPendente = false;
    bool m_reabrindoItens = false;

    // --- notes: cattle and supply orders (_Ordens.cpp), asset history notes (_HistoricoBem.cpp),
    // freight apportionment (_RateioFrete.cpp)
public:
    db::UpdateSql* updOrdCompAnimais = nullptr;
    db::UpdateSql* Upd_HistoricoEquip = nullptr;
    db::UpdateSql* Upd_Frete_Nota = nullptr;
    QMenu* PopupMenu15 = nullptr; // cattle orders
    QMenu* PopupMenu12 = nullptr; // supply orders
    QMenu* PopupMenu9 = nullptr;  // asset history notes
    QMenu* PopupMenu6 = nullptr;  // freight apportionment
    TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo* F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo =
        nullptr;
    TF_Nota_Entrada_Frete_Novo* F_Nota_Entrada_Frete_Novo = nullptr;
    void btnAdicionaOcClick();
    void btnExcluiOcClick();
    void btnAdicionaOrdemAbastecimentoClick();
    void btnExcluiOrdemAbastecimentoClick();
    void b_AdicionaHistoricoClick();
    void b_ModificaHistClick();
    void b_ExcluiHistoricoClick();
    void B_Adiciona_NotaClick();
    void B_Exclui_NotaClick();
    std::unique_ptr<db::Query> BemDaDistribuicao(const QVariant& codigoBem) const override;
    // The invoice distributed cost to the asset of that id.
    bool BemNaDistribuicao(const QVariant& idBem) const;

private:
    void criaOrdens();
    void criaHistoricoBem();
    void criaRateioFrete();
    // The query's writer: cached updates applied through an update object of these statements.
    db::UpdateSql* escritorEmCache(db::Query& q, const char* nome, const QString& insere,
                                   const QString& modifica, const QString& exclui);
    // Runs the action, then reopens the invoice's dataset whether or not it succeeded.
    void executaEReabre(db::Query& q, const std::function<void()>& acao);
    void Q_HistoricoEquipBeforePost();
    void Q_Frete_NotaBeforePost();

    // --- referenced documents
    void criaDocumentos();
    void q_DocumentosRelacionadosAfterInsert();
    void q_DocumentosRelacionadosBeforePost();
    // One row per available exit note of the manifest, in the save's transaction.
    void expandeRomaneio(const QVariant& romaneio);
    void verificaFreteSaida(const QVariant& notaSaida);
    void verificaNotaProdutor();
    // Creates the row dialog, adds (novo) or modifies the current row through it, releases it and
    // reopens the list.
    void editaDocumento(bool novo);
    // The "Valor Frete" column: exit notes of a freight invoice closed by invoicing.
    void mostraColunaFreteDocumentos();

public:
    // --- cost distribution of the invoice (U_Nota_Entrada_Detalhe_Novo_Custo.cpp)
    TF_Nota_Entrada_Detalhe_Custo_Novo* F_Nota_Entrada_Detalhe_Custo_Novo = nullptr;
    db::UpdateSql* Upd_DistribuicaoCusto = nullptr;
    db::Query* Q_validaAlteracaoDistribuicao = nullptr;
    QMenu* PopupMenu8 = nullptr; // distribution grid
    void DBEdit23Exit();
    void DBEdit24Exit();
    void b_empenhoClick();
    void b_objeto_custoClick();
    void b_AdicionaCustoClick();
    void b_ModificaCustoClick();
    void b_ExcluiCustoClick();
    // The row checks before a distribution row is written; each refusal aborts the post.
    void Q_DistribuicaoCustoBeforePost();
    void Q_DistribuicaoCustoAfterOpen();
    void Q_DistribuicaoCustoAfterScroll();
    // The payables buttons wait, from the cost-system start on, for the whole value distributed.
    void Q_Total_CustoAfterOpen();
    void SpeedButton2Click();
    void Edit2Exit();
    void SpeedButton3Click();
    int referenciadaCusto() const override;
    bool abaDocumentosComLinhas() const override;

private:
    void criaCusto();
    // The entry date lies before the cost-system start (both set).
    bool antesDoSistemaCusto() const;
    // Refuses, with its message, a new row or table for an invoice entered before the start.
    void recusaAntesDoSistemaCusto();
    // Both set and the entry date on or after the start.
    bool desdeSistemaCusto() const;
    // A header being edited is saved and put back into edit state.
    void gravaCabecalhoAntesDoCusto();
    // The user's employee row allows it (the column is 1); false without a row.
    bool funcionarioPermite(const char* coluna) const;
    // Some payable of the invoice is approved or endorsed (forecasts aside) while the user's
    // employee row forbids changing the distribution.
    bool tituloAprovadoBloqueia() const;
    void alteraLinhaCusto();

    // --- payables of the invoice
    void criaTitulos();
    // The collection company of a new payable: the session company's financial parameter, else the
    // user's collection place for the invoice's company, else the session company.
    QVariant localCobrancaTitulo() const;
    // The invoice's supplier, else its client when the client's entity is a supplier; else the
    // refusal ends the action.
    QVariant fornecedorDoTitulo();
    // The number of the invoice's next payable.
    QString numeroDoTitulo();
    // The carrier's instalments written at once, one unit of work; the last one's key.
    core::Chave geraParcelasTransportadora(const core::Decimal& restante, const core::Decimal& retido,
                                           const QVariant& fornecedor, const QVariant& local);
    // The payable editor on a new payable pre-filled from the invoice; its key once saved, else 0.
    core::Chave adicionaPeloEditorTitulo(const core::Decimal& total, const core::Decimal& restante,
                                         const core::Decimal& retido, const QVariant& fornecedor,
                                         const QVariant& local);
    // The cost line of a payable written before its editor opens (from the cost-system start on).
    void insereCustoDoTituloAutomatico(core::Chave chave, const core::Decimal& total);
    // The receivables compensated on the invoice linked to the payable (the last one raised, else the
    // current one of the list).
    void ligaCompensacao(core::Chave chave);

    // --- purchase orders linked to the invoice
    friend class TF_Nota_Entrada_Detalhe_Ordem_Novo;
    void criaOrdemCompra();
    // The register's setting: 0 allows one purchase order per invoice.
    int permiteVariasOrdens() const;

    // --- occurrence reports of customer returns (U_Nota_Entrada_Detalhe_Novo_Boletim.cpp)
public:
    QMenu* PopupMenu10 = nullptr; // occurrence reports
    // Link a free report of the invoice's client (its value joins the totals) / unlink the current one.
    void SpeedButton8Click();
    void SpeedButton9Click();
    // Adds the report's value to the header's product total and total value, or takes it off; the
    // first report also gives the invoice its client and, when empty, its emission date.
    void PreencherDados(bool Adiciona, const QVariant& BO);
    // One of the invoice's reports belongs to a sales order paid by card.
    bool boPedidoVendaCartao(const QVariant& sequencial_nota_entrada);

private:
    void criaBoletim();
    // Link and unlink work while an editable screen (`tela`) edits an invoice whose category asks
    // for reports.
    void habilitaBotoesBoletim(bool tela);
    // Links (invoice key) or unlinks (Null) the report at once; NOTA_ENTRADA follows when the
    // category asks (v_atualiza_boletim).
    void marcaBoletim(const QVariant& bo, bool liga);
    // Warns and ends the action when a live invoice (neither cancelled nor denied) holds the report.
    void PesquisaBO(const QVariant& BO);
    // Links the chosen report; false after the warning of a report without items.
    bool adicionaBoletim(const QVariant& bo);
    void restauraTotais(const QVariant& produtos, const QVariant& total);
    // The settlement rule is editable, except for a card-paid order: refund only.
    void ajustaRegraFinanceira();
    // The settlement rule may be chosen while the screen is editable (`status`), unless a report
    // of the invoice comes from a card-paid order.
    void configuraRegraFinanceira(bool status);

    // --- attachments of the invoice (U_Nota_Entrada_Detalhe_Novo_Anexos.cpp)
public:
    TF_Nota_Entrada_Detalhe_Anexos_Novo* F_Nota_Entrada_Detalhe_Anexos_Novo = nullptr;
    QMenu* PopupMenu14 = nullptr; // attachments
    // Opens the files (it asks through the screen; a test puts its own).
    std::unique_ptr<AnexoArquivo> AbridorAnexos;
    AnexosNotaEntrada& Anexos() const { return *m_anexos; }
    void B_AdicionaAnexosClick();
    void B_ModificaAnexosClick();
    void B_ExcluiAnexosClick();
    void Q_NotaEntradaAnexosAfterScroll();
    // A click on the file name of the list's row `linha`: the file opened; the path written, empty
    // when nothing was opened.
    QString cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(int linha);

private:
    void criaAnexos();
    void habilitaAnexos(const QStringList& fechadas);
    std::unique_ptr<Perguntador> m_perguntadorAnexos;
    std::unique_ptr<AnexosNotaEntrada> m_anexos;

    // --- expense shares over commercial invoices (U_Nota_Entrada_Detalhe_Novo_Invoice.cpp)
public:
    db::UpdateSql* Upd_NotaEntradaInvoice = nullptr;
    QMenu* PopupMenu11 = nullptr; // expense shares
    void SpeedButton4Click();
    void SpeedButton6Click();
    void cxGrid1DBTableView1NUMERO_INVOICEPropertiesButtonClick();
    void Q_NotaEntradaInvoiceBeforePost();

private:
    void criaInvoices();
    // The posted or deleted share written at once, its own unit of work.
    void gravaInvoices();
    // The footer's sum was computed again: kept in valor_total_invoice, and a sum above the
    // invoice's total told once.
    void somaInvoicesCalculada();
    // The invoice and the sum last told ("key|sum"), empty when none.
    QString m_somaInvoicesAvisada;

    // --- expense contract and its instalment (U_Nota_Entrada_Detalhe_Novo_Contrato.cpp)
public:
    void btnContratoClick();
    void edtContratoExit();
    void btnParcelaClick();
    void edtParcelaExit();
    void edtDataVencimentoExit();

private:
    void criaContrato();
    // The group reacts only while the invoice is open ('A' or 'D').
    bool contratoAberto() const;
    // The header's fields cleared (the header put in edit).
    void limpaContrato(std::initializer_list<const char*> campos);
    // Without a supplier the group is cleared and the action refused.
    void exigeFornecedorDoContrato();

    // --- advances and compensated receivables of the add action (_Adiantamentos.cpp)
public:
    // Binds, order by order of `ordens`, the first paid advance of the order in the advances list
    // while the invoice's bound advances stay below `total`; each binding is told.
    void vinculaAdiantamentosOrdemCompra(TF_Nota_Entrada_Detalhe_Titulo_Adiantamento& adiantamentos,
                                         db::Query& ordens, const core::Decimal& total,
                                         const QVariant& sequencialNotaEntrada);

private:
    // While the bound advances stay below `total`: the advances bound per purchase order, then the
    // advances dialog when some are left to choose.
    void ofereceAdiantamentos(const core::Decimal& total);
    // A non-return invoice: the key-3 list emptied and, when the company compensates
    // (`usaCompensacao` 1) and the client has open receivables, the compensation dialog offered.
    void ofereceCompensacao(int usaCompensacao);
};

// The stored routine ("schema.name") is installed in the database.
bool rotinaInstalada(const QString& routine);
// The model is a transport document's (CT-e and the other freight models).
bool modeloTransporte(const QString& modelo);
// Runs a rule of the close and divergence service; a refusal is shown (unless it answered a
// question) and ends the action silently.
void naTela(const std::function<void()>& regra);

} // namespace xelpa
