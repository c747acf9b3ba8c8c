/*
 * The import window for an electronic document: it shows what the importer read and passes the
 * clerk's entries back to it. ImportadorXml holds the state and takes the decisions, while the
 * form copies its flags and texts into the controls through the aplica... methods and
 * mostraCabecalho. Control flows from an edit or button to the importer and then back through
 * those methods; the importer's item rules reach the form through callbacks set in ligaGrades. The
 * document is handed over with ExecutaWS, and showing the form loads it. The entry date must be
 * set in the importer before the automatic tax rules or the category are evaluated.
 */
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "framework/ColunasGrade.h"
#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_Preview.h"
#include "platform/db/DataSource.h"
#include "platform/text/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "ui_U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/GradeItensXml.h"
#include "xml_import/RelatorioDivergencia.h"
#include "xml_import/U_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3.h"

#include <QAction>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

namespace xelpa {

// Points to the form created last; the constructor sets it and the destructor clears it.
TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo* F_Nota_Entrada_DE_PARA_Produtos_V3_Novo = nullptr;

namespace {

// A date edit shows its special (blank) text at its minimum date: that is its empty value.
void Limpa(QDateEdit* e) {
    // The special text is a space and not an empty string, because Qt turns the feature off for an
    // empty one and would show the minimum date itself.
    e->setSpecialValueText(QStringLiteral(" "));
    e->setDate(e->minimumDate());
}

// The counterpart of Limpa: the minimum date stands for "no date", so callers pass an invalid
// QDate to the importer in that case.
bool Vazia(const QDateEdit* e) {
    return e->date() == e->minimumDate();
}

// A cell editor with a search button at its end; the button and F3 in the editor close the editor
// (what was typed is dropped: the search gives the value) and run the column's search.
class ColunaComBotao : public QStyledItemDelegate {
public:
    using Acao = std::function<void(const QModelIndex& cell, bool f3)>;
    ColunaComBotao(QObject* parent, Acao acao)
        : QStyledItemDelegate(parent)
        , m_acao(std::move(acao)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        // The editor belongs to the parent given by the view. The cell is kept as a persistent
        // index, which follows the row if rows are added or removed while the editor is open and
        // turns invalid if the row goes.
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        QAction* botao = editor->addAction(editor->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                           QLineEdit::TrailingPosition);
        botao->setObjectName(QStringLiteral("BotaoPesquisa"));
        botao->setToolTip(QStringLiteral("Pesquisar (F3)"));
        const QPersistentModelIndex cell(index);
        // createEditor is const, but the search emits a signal and removes an event filter, which
        // need the delegate without const.
        auto* self = const_cast<ColunaComBotao*>(this);
        // With the editor as the connection's context, the connection ends when the editor is
        // destroyed.
        ui::Connect(botao, &QAction::triggered, editor,
                    [self, editor, cell] { self->pesquisa(editor, cell, false); });
        editor->installEventFilter(self);
        return editor;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QLineEdit*>(object);
        if (editor && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3 &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            // Qt places a cell editor in the view's viewport, so the view is two parents up. The
            // filter receives no index, and the cell being edited is taken from the view's current
            // one.
            auto* view = qobject_cast<QAbstractItemView*>(editor->parentWidget()->parentWidget());
            const QPersistentModelIndex cell(view ? view->currentIndex() : QModelIndex());
            ui::Run([&] { pesquisa(editor, cell, true); });
            // The key is consumed, so neither the line edit nor the view handles the same F3
            // again.
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    void pesquisa(QLineEdit* editor, const QPersistentModelIndex& cell, bool f3) {
        // Closed without its text: its focus leaving must not write it afterwards.
        editor->removeEventFilter(this);
        emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        // Closing the editor may change the rows, so the cell is tested again before the search
        // runs on it.
        if (cell.isValid())
            m_acao(cell, f3);
    }
    Acao m_acao;
};

} // namespace

// Builds the form in an order that matters: the importer and its data sources first, then the
// controls, the data binding and the columns, and only then the events. A source passed in by the
// caller is not owned and must outlive the form; without one, the form creates and keeps its own.
TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(
    QWidget* parent, xml_import::FonteImportacao* fonte)
    : TF_DetailGrid5(parent) {
    setObjectName(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"));
    setWindowTitle(QStringLiteral("Importação de XML CTe 3.00 e NFe 4.00"));
    if (!fonte) {
        m_fonteSql = std::make_unique<xml_import::FonteSql>();
        fonte = m_fonteSql.get();
    }
    m_importador = std::make_unique<xml_import::ImportadorXml>(*fonte, this);
    // The importer asks for the choice of advances through this callback, so it needs no knowledge
    // of the dialog.
    m_importador->escolheAdiantamentos = [this](db::DataSet& titulos, const core::Decimal& total) {
        escolheAdiantamentos(titulos, total);
    };
    xml_import::ImportadorXml& imp = *m_importador;
    // The sources are children of the form and carry fixed object names. They exist before
    // ui::BindDataControls runs further down.
    for (auto [ds, nome] : {std::pair{&imp.RxMemoryData, "DS_RxMemoryData"},
                            {&imp.RxMTitulos, "DS_RxMTitulos"},
                            {&imp.RxMDistribuicaoCusto, "DS_RxMDistribuicaoCusto"},
                            {&imp.RxMemoryDocRelacionados, "DS_RxMemoryDocRelacionados"},
                            {&imp.RxMemoryOrdemCompra, "DS_RxMemoryOrdemCompra"},
                            {&imp.RxMemoryBO, "DS_RxMemoryBO"},
                            {&imp.RxMemoryOcAnimais, "DS_RxMemoryOcAnimais"}})
        (new db::DataSource(this, ds))->setObjectName(QLatin1String(nome));

    // This object lives only during the constructor. The controls that other methods need are
    // therefore copied to members here, while those used only for building columns, such as
    // view_OC, are taken straight from it.
    Ui::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo tela;
    SetupClient(tela);
    L_Remetente = tela.L_Remetente;
    L_Documento = tela.L_Documento;
    L_Valor = tela.L_Valor;
    lblCategoria = tela.lblCategoria;
    lbPreenchimento = tela.lbPreenchimento;
    edt_Data = tela.edt_Data;
    edt_DataEmi = tela.edt_DataEmi;
    edt_CategoriaEntrada = tela.edt_CategoriaEntrada;
    b_Pesquisa = tela.b_Pesquisa;
    btnPreview = tela.btnPreview;
    sbInserirTitulo = tela.sbInserirTitulo;
    sbExcluirTitulo = tela.sbExcluirTitulo;
    pTituloPagar = tela.pTituloPagar;
    pnlDocRefNaoEncontrado = tela.pnlDocRefNaoEncontrado;
    pnlDocRefNaoEncontradoSaida = tela.pnlDocRefNaoEncontradoSaida;
    gbBoletimOcorrencia = tela.gbBoletimOcorrencia;
    gbOrdemCompra = tela.gbOrdemCompra;
    gbOrdemCompraAnimais = tela.gbOrdemCompraAnimais;
    grpDocReferenciados = tela.grpDocReferenciados;
    grpTituloPagar = tela.grpTituloPagar;
    GBDistribuicao = tela.GBDistribuicao;
    cxGrid1DBBandedTableView1 = tela.cxGrid1DBBandedTableView1;
    cxGridDBTableView1 = tela.cxGridDBTableView1;
    cxGrid2DBTableView1 = tela.cxGrid2DBTableView1;
    cxGridDBDistribuicaoFinanceira = tela.cxGridDBDistribuicaoFinanceira;
    gbContratoDespesas = tela.gbContratoDespesas;
    GRB_RegraFinanceira = tela.GRB_RegraFinanceira;
    btnVisualizaRegrasImpostos = tela.btnVisualizaRegrasImpostos;
    edtContrato = tela.edtContrato;
    edtParcela = tela.edtParcela;
    edtDataVencimento = tela.edtDataVencimento;
    txtContrato = tela.txtContrato;
    txtValor = tela.txtValor;
    cxDB_RegraFinanceira = tela.cxDB_RegraFinanceira;
    // The two lists run in parallel: the first holds the captions, the second the values stored in
    // the field, so "Reembolso" is stored as R and "Compensação" as C. A new option needs an entry
    // at the same position in both.
    cxDB_RegraFinanceira->SetItems({QStringLiteral("Reembolso"), QStringLiteral("Compensação")},
                                   {QStringLiteral("R"), QStringLiteral("C")});
    cxDB_RegraFinanceira->SetColumns(2);
    ui::BindDataControls(this);

    B_Novo->setText(QStringLiteral("&Imprimir Divergencias"));
    B_Novo->setVisible(false);
    B_Grava->setText(QStringLiteral("&Importar"));
    // The save comes with the item mapping; until then nothing is imported from here.
    B_Grava->setEnabled(false);

    ui::DBGrid& itens = *cxGrid1DBBandedTableView1;
    // The item grid is built from several groups of columns, one call for each. The rest of the
    // form finds these columns by field name, so they can be moved, but a renamed field must also
    // be changed in aplicaColunas.
    ColunasGrade(itens, "Itens",
                 {{"ProdutoDe", "Código", 80},
                  {"ProdutoDescricao", "Descrição", 220},
                  {"ProdutoQtde", "Qtde", 75},
                  {"ProdutoUnitario", "Unitário", 80},
                  {"ProdutoValor", "Valor Bruto", 85},
                  Somada({"ProdutoValorLiquido", "Valor Líquido", 90, "", true, true, ui::SummaryKind::None,
                          "###,###,###,##0.00"}),
                  {"UnidadeMedida", "Und", 40, "", false}});
    ColunasGrade(
        itens, "Material",
        {{"ProdutoPara", "Código", 70, "", false},
         {"DescricaoProdutoPara", "Descrição", 180},
         {"NotaRemessa", "Nota Remessa", 85, "", false},
         {"UnidadeMaterial", "Und", 50, "", false},
         {"QtdeCxPc", "Qtde Cx/Pç", 70, ",0", false},
         {"QuantidadeCompra", "Qtde Compra", 85},
         {"UnidadeEstoque", "Und Estoque", 75},
         {"QuantidadeConvertida", "Qtde Estoque", 85},
         {"AplicacaoDireta", "Ap.D", 40},
         {"FatorConversao", "Fator", 70, ",0.0000", false},
         {"CodigoAlmoxarifado", "Almox", 60, "", false},
         {"AgruparMaterial", "Agrupar Qtde*", 85, "", false, true, ui::SummaryKind::None, "", -1, true}});
    ColunasGrade(itens, "CFOP", {{"CfopDe", "DE", 45}, {"CfopPara", "PARA", 60, "", false}});
    ColunasGrade(itens, "ICMS",
                 {{"IcmsDe", "DE", 40},
                  {"IcmsPara", "PARA", 55, "", false},
                  {"AliquotaIcms", "Alíq.", 50, ",0.00", false},
                  {"ReducaoIcms", "% Redução", 70, ",0.00", false}});
    ColunasGrade(itens, "ICMS ST",
                 {{"FORMATO_ICMS_ST_RETIDO", "Formato", 55, "", false},
                  {"BASE_CALCULO_ICMS_ST_RETIDO", "Base Cálculo", 90, ",0.00", false},
                  {"ALIQUOTA_ICMS_ST_RETIDO", "Alíq.", 50, ",0.00", false},
                  {"VALOR_ICMS_ST_RETIDO", "Valor", 80, ",0.00", false},
                  {"ALIQUOTA_RED_ICMS_ST_RETIDO", "Alíq Red.", 65, ",0.00", false}});
    ColunasGrade(itens, "IPI",
                 {{"IpiDe", "DE", 40},
                  {"IpiPara", "PARA", 55, "", false},
                  {"AliquotaIPI", "Alíq.", 50, ",0.00", false}});
    ColunasGrade(itens, "PIS/COFINS",
                 {{"CofinsDe", "DE", 40},
                  {"CofinsPara", "PARA", 55, "", false},
                  {"AliquotaPis", "Alíq.PIS", 65, ",0.0000", false},
                  {"AliquotaCofins", "Alíq.COF", 65, ",0.0000", false}});
    // The category's side lists (read only).
    ColunasGrade(*tela.view_OC, {{"ANO_ORDEM_COMPRA", "Ano", 50},
                                 {"NUMERO_ORDEM_COMPRA", "Número", 80},
                                 {"CODIGO_EMPENHO", "Conta Contábil", 95},
                                 {"PRAZO_PAGAMENTO", "Prazo Pagamento", 150}});
    ColunasGrade(*tela.view_BoletimOcorrencia, {{"ID_BOLETIM_OCORRENCIA_DEV", "B.O.", 60},
                                                {"DATA", "Data", 80, "dd/mm/yyyy"},
                                                {"SEQUENCIAL_PEDIDO", "Pedido", 70},
                                                {"DESC_RECEPCAO_FISICA", "", 0, "", true, false},
                                                {"NF", "N.F.", 70},
                                                {"TIPO_DEVOLUCAO", "Tipo Devolução", 100}});
    ColunasGrade(*tela.view_OrdCompAnimais, {{"ID_ORDEM_COMPRA_GADO", "Número", 70},
                                             {"PECUARISTA", "Pecuarista", 150},
                                             {"PROPRIEDADE", "Propriedade", 120},
                                             {"VALOR_TOTAL", "Valor Total", 90, "###,###,###,##0.00"}});
    ColunasGrade(*cxGridDBTableView1, {{"Mod", "Modelo", 45},
                                       {"Nota", "Nota", 70},
                                       {"DataEmissao", "Data Emissão", 80},
                                       {"especie", "Espécie", 50},
                                       {"serie", "Série", 40},
                                       {"chaveacesso", "Chave Acesso", 380},
                                       {"tipo_doc", "Tipo Doc.", 75}});
    ColunasGrade(*cxGrid2DBTableView1, {{"Fornecedor", "Fornecedor", 70, "", false},
                                        {"RazaoSocial", "Razão Social", 165},
                                        {"NumeroDuplicata", "Duplicata", 65},
                                        {"DataVencimento", "Data Vencimento", 0, "dd/mm/yyyy", false},
                                        Somada({"Valor", "Valor", 85, "###,###,###,##0.00", false}),
                                        {"AdiantamentoDescricao", "Observação", 90}});
    ColunasGrade(*cxGridDBDistribuicaoFinanceira,
                 {{"CodigoContaContabil", "Conta", 60, "", false},
                  {"ContaContabil", "Descrição", 160},
                  {"CodigoObjetoCusto", "Objeto Custo", 70, "", false},
                  {"ObjetoCusto", "Descrição", 120},
                  Somada({"Valor", "Valor", 90, "###,###,###,##0.00", false})});
    // Comes after the columns are built, because the search delegates are installed by column
    // number and a column added later would get none.
    ligaGrades();
    // Clearing the entry date can already fire its change event, which asks the importer and
    // updates columns and labels. Both must be ready at this point.
    for (QDateEdit* e : {edt_Data, edt_DataEmi})
        Limpa(e);
    FirstTabField = edt_Data;
    F_Nota_Entrada_DE_PARA_Produtos_V3_Novo = this;
    setWindowState(windowState() | Qt::WindowMaximized);
}

TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::~TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo() {
    // Cleared only when it still points here; if a second form was created meanwhile, its pointer
    // is kept.
    if (F_Nota_Entrada_DE_PARA_Produtos_V3_Novo == this)
        F_Nota_Entrada_DE_PARA_Produtos_V3_Novo = nullptr;
}

// Hands the document to the importer and leaves the controls alone. They follow in
// CarregaDadosNotaFiscal, which FormShow calls, so a form that is already visible needs that call
// as well.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ExecutaWS(const QByteArray& xml, const QString& especie) {
    m_importador->ExecutaWS(xml, especie);
}

// Empties the category and the issue date before loading, so that nothing of a previous document
// remains when the new one has no date of its own. The importer then reads the note, and
// mostraCabecalho shows the result.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::CarregaDadosNotaFiscal() {
    edt_CategoriaEntrada->clear();
    Limpa(edt_DataEmi);
    m_importador->CarregaDadosNotaFiscal();
    mostraCabecalho();
}

// Copies the importer's header data to the labels and adapts the form to the document type: an NFe
// gets the preview button, while the other types get the payable title panel and the referenced
// documents.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::mostraCabecalho() {
    const xml_import::ImportadorXml& imp = *m_importador;
    const bool nfe = imp.vTipoDocumentoXML == QLatin1String("NFe");
    pTituloPagar->setVisible(!nfe);
    btnPreview->setVisible(nfe);
    grpDocReferenciados->setVisible(!nfe);
    L_Remetente->setText(imp.NomeRemetente);
    L_Documento->setText(imp.NumeroNota);
    // The document's total as the clerk reads money (the state field keeps the XML text).
    L_Valor->setText(text::FormatFloat(QStringLiteral(",0.00"), imp.Cabecalho().valorTotalNumero));
    // A DataEmissao of "//" has the separators but no day, month or year. The edit then stays
    // blank and open for typing. A real date such as "05/03/2024" is read as 5 March 2024 and
    // locked, since it comes from the document.
    if (imp.DataEmissao != QLatin1String("//")) {
        edt_DataEmi->setDate(QDate::fromString(imp.DataEmissao, QStringLiteral("dd/MM/yyyy")));
        edt_DataEmi->setEnabled(false);
    } else
        edt_DataEmi->setEnabled(true);
    aplicaTitulos();
    bool ok = false;
    const qint64 categoria = edt_CategoriaEntrada->text().trimmed().toLongLong(&ok);
    lbPreenchimento->setVisible(Vazia(edt_Data) || !ok || categoria == 0);
}

// The entry date goes to the importer first, because the switch for automatic entry taxes is
// evaluated next and aplicaCategoria then shows its outcome. The document is loaded after that.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::FormShow() {
    TF_DetailGrid5::FormShow();
    m_importador->DataEntrada = Vazia(edt_Data) ? QDate() : edt_Data->date();
    m_importador->HabilitaDesabilitaImpostoEntradaAutomatico();
    aplicaCategoria();
    CarregaDadosNotaFiscal();
    // The two notices about referenced documents that were not found are hidden last, so each
    // showing of the form starts without them, whatever the load did.
    pnlDocRefNaoEncontrado->setVisible(false);
    pnlDocRefNaoEncontradoSaida->setVisible(false);
}

// Connects the importer's item rules, the search buttons in the cells, the title menu and the
// edits to this form. It is called once, from the constructor; a second call would connect the
// events twice.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ligaGrades() {
    xml_import::ImportadorXml& imp = *m_importador;
    xml_import::GradeItensXml& regras = imp.Itens();
    // Uses the application's shared search dialog when there is one. Otherwise a temporary dialog
    // is created, and proprio destroys it when the choice has been made.
    regras.escolhe = [](const xml_import::PesquisaXml& p) {
        std::unique_ptr<TF_PesquisaGlobal5> proprio;
        TF_PesquisaGlobal5* dialogo = F_PesquisaGlobal5;
        if (!dialogo) {
            proprio = std::make_unique<TF_PesquisaGlobal5>();
            dialogo = proprio.get();
        }
        const QVariant v = dialogo->Open(p.sql, p.valores, 1, p.campoPadrao, 3, pgWordSearch);
        // A null answer becomes an empty string, so the item rules have one form of "nothing
        // chosen" to test for.
        return v.isNull() ? QVariant(QString()) : v;
    };
    regras.aoMudarColunas = [this] {
        aplicaColunas();
    };
    regras.aoMudarDistribuicao = [this] {
        GBDistribuicao->setVisible(m_importador->Itens().DistribuicaoVisivel());
    };
    // After a refusal the focus goes to another column once the refused edit has ended.
    regras.focaColuna = [this](const QString& campo) {
        // The field name is captured by value because the call runs after this function has
        // returned. With the form as context, Qt drops the call if the form is destroyed first.
        QTimer::singleShot(0, this, [this, campo] {
            ui::DBGrid* grade = cxGrid1DBBandedTableView1;
            const int coluna = grade->ColumnByField(campo);
            if (coluna >= 0) {
                grade->setFocus();
                grade->SetSelectedColumn(coluna);
            }
        });
    };

    ui::DBGrid* itens = cxGrid1DBBandedTableView1;
    // One delegate serves all search columns of the grid. It finds the field from the cell's
    // column at the moment of the click, and then sends F3 and the button to separate methods of
    // the item rules.
    auto* botoesItens = new ColunaComBotao(itens, [this](const QModelIndex& cell, bool f3) {
        const QString campo = cxGrid1DBBandedTableView1->Column(cell.column()).fieldName;
        xml_import::GradeItensXml& r = m_importador->Itens();
        if (f3)
            r.TeclaF3(campo);
        else
            r.BotaoDaColuna(campo);
    });
    for (int c = 0; c < itens->ColumnCount(); ++c)
        if (xml_import::GradeItensXml::TemBotao(itens->Column(c).fieldName))
            itens->setItemDelegateForColumn(c, botoesItens);

    ui::DBGrid* titulos = cxGrid2DBTableView1;
    auto* botaoFornecedor = new ColunaComBotao(
        titulos, [this](const QModelIndex&, bool) { cxGrid2DBTableView1FornedeorPropertiesButtonClick(); });
    // In the titles grid only the supplier has a search, and the button and F3 do the same there.
    titulos->setItemDelegateForColumn(titulos->ColumnByField(QStringLiteral("Fornecedor")), botaoFornecedor);
    // Advance rows in blue; a selected row stays black on the window colour.
    titulos->SetOnCustomDraw([titulos](int row, int, ui::CellStyle& style) {
        const bool adiantamento = titulos->Value(row, QStringLiteral("Adiantamento")).toInt() == 1;
        style.foreground = adiantamento ? QColor(Qt::blue) : titulos->palette().color(QPalette::WindowText);
    });
    titulos->setStyleSheet(QStringLiteral("QTableView { selection-background-color: palette(base); "
                                          "selection-color: palette(window-text); }"));

    auto* menu = new QMenu(titulos);
    menu->setObjectName(QStringLiteral("PopupMenuTitulos"));
    Adiciona1 = menu->addAction(QStringLiteral("Adiciona"));
    Adiciona1->setObjectName(QStringLiteral("Adiciona1"));
    Exclui1 = menu->addAction(QStringLiteral("Exclui"));
    Exclui1->setObjectName(QStringLiteral("Exclui1"));
    titulos->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view Qt gives the click position relative to the viewport, so the viewport
    // and not the grid must translate it to the screen.
    ui::Connect(titulos, &QWidget::customContextMenuRequested, menu,
                [menu, titulos](const QPoint& p) { menu->popup(titulos->viewport()->mapToGlobal(p)); });
    // The menu entries press the buttons instead of calling the handlers. A disabled button
    // ignores click(), so aplicaTitulos blocks the menu as well by disabling the two buttons.
    ui::Connect(Adiciona1, &QAction::triggered, this, [this] { sbInserirTitulo->click(); });
    ui::Connect(Exclui1, &QAction::triggered, this, [this] { sbExcluirTitulo->click(); });
    ui::Connect(sbInserirTitulo, &QPushButton::clicked, this, [this] { sbInserirTituloClick(); });
    ui::Connect(sbExcluirTitulo, &QPushButton::clicked, this, [this] { sbExcluirTituloClick(); });
    // The full category check waits until editing is finished (Enter or loss of focus), while each
    // change of the text, including one made by code, only updates the reminder label.
    ui::Connect(edt_CategoriaEntrada, &QLineEdit::editingFinished, this,
                [this] { edt_CategoriaEntradaExit(); });
    ui::Connect(edt_CategoriaEntrada, &QLineEdit::textChanged, this,
                [this] { edt_CategoriaEntradaChange(); });
    ui::Connect(edt_Data, &QDateEdit::dateChanged, this, [this] { edt_DataPropertiesEditValueChanged(); });
    // F3 in the category edit opens the category search.
    auto* f3 =
        new QShortcut(QKeySequence(Qt::Key_F3), edt_CategoriaEntrada, nullptr, nullptr, Qt::WidgetShortcut);
    // The shortcut works only while the category edit itself has the focus, so it does not compete
    // with F3 in the grids' cell editors.
    ui::Connect(f3, &QShortcut::activated, this, [this] { b_Pesquisa->click(); });
}

// Carries the importer's current permissions over to the item grid. A column that the grid does
// not have gives a negative number and is skipped.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::aplicaColunas() {
    ui::DBGrid& itens = *cxGrid1DBBandedTableView1;
    xml_import::ImportadorXml& imp = *m_importador;
    const std::set<QString>& fixas = imp.Itens().AliquotasSomenteLeitura();
    // With automatic entry taxes the rules write the tax mapping columns: none of them is edited.
    static const char* const kImpostos[] = {"CfopPara",    "IcmsPara",   "AliquotaIcms", "IpiPara",
                                            "AliquotaIPI", "CofinsPara", "AliquotaPis",  "AliquotaCofins"};
    // A tax column is locked for either of two reasons: the item rules list it as read only, or
    // the importer has closed all tax columns. It can be edited only when neither holds.
    for (const char* campo : kImpostos) {
        const int c = itens.ColumnByField(QLatin1String(campo));
        if (c >= 0)
            itens.EditColumn(c).readOnly =
                fixas.count(QLatin1String(campo)) > 0 || !imp.colunasImpostoFocaveis;
    }
    for (const char* campo : {"QuantidadeConvertida", "QuantidadeCompra"})
        if (const int c = itens.ColumnByField(QLatin1String(campo)); c >= 0)
            itens.EditColumn(c).readOnly = !imp.quantidadesEditaveis;
    struct Visivel {
        const char* campo;
        bool visivel;
    };
    // The setting for the ICMS reduction column is optional; as long as the importer has not
    // decided, the column is shown.
    for (const Visivel& v : {Visivel{"QtdeCxPc", imp.colunaQtdeCxPcVisivel},
                             Visivel{"NotaRemessa", imp.colunaNotaRemessaVisivel},
                             Visivel{"ReducaoIcms", imp.colunaReducaoIcmsVisivel.value_or(true)}})
        if (const int c = itens.ColumnByField(QLatin1String(v.campo)); c >= 0)
            itens.EditColumn(c).visible = v.visivel;
    // The changes above are made on the column descriptions; this one call then applies them
    // together.
    itens.ApplyColumns();
}

// Title editing is switched as a whole: the two buttons and the grid follow the same flag, so that
// titles cannot be typed in while adding and removing are closed.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::aplicaTitulos() {
    const xml_import::ImportadorXml& imp = *m_importador;
    sbInserirTitulo->setEnabled(imp.permiteEditarTitulos);
    sbExcluirTitulo->setEnabled(imp.permiteEditarTitulos);
    cxGrid2DBTableView1->SetReadOnly(!imp.permiteEditarTitulos);
}

// Runs when the category edit is left. The importer gets the current entry date first and then the
// category, with 0 standing for an empty or non-numeric text. The importer may refuse by raising
// an exception, which is passed on after the controls have been updated.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edt_CategoriaEntradaExit() {
    xml_import::ImportadorXml& imp = *m_importador;
    bool ok = false;
    const qint64 categoria = edt_CategoriaEntrada->text().trimmed().toLongLong(&ok);
    imp.DataEntrada = Vazia(edt_Data) ? QDate() : edt_Data->date();
    // What the exit decided is shown also when it stopped part-way.
    const auto aplica = qScopeGuard([this] {
        aplicaCategoria();
        aplicaTitulos();
    });
    try {
        imp.SaidaCategoria(ok ? double(categoria) : 0);
    } catch (const core::Exception&) {
        // The focus returns to the edit only when a positive number was typed and the importer
        // holds no category for it. After other errors the category is valid, and the clerk is not
        // forced back to it.
        if (ok && categoria > 0 && !imp.q_CategoriaEntrada)
            edt_CategoriaEntrada->setFocus();
        throw;
    }
    regraPreenchimento();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edt_CategoriaEntradaChange() {
    regraPreenchimento();
}

// The date affects more than the label: it decides about the automatic entry taxes. It is
// therefore stored in the importer before that switch is evaluated, and aplicaCategoria then
// brings the new state to the controls and the item columns.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edt_DataPropertiesEditValueChanged() {
    regraPreenchimento();
    m_importador->DataEntrada = Vazia(edt_Data) ? QDate() : edt_Data->date();
    m_importador->HabilitaDesabilitaImpostoEntradaAutomatico();
    aplicaCategoria();
}

// The reminder stays visible until there is both an entry date and a category number other than
// zero. Text such as "12a" fails the conversion and counts as missing. Whether the category exists
// is not tested here; that happens when the edit is left.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::regraPreenchimento() {
    bool ok = false;
    const qint64 categoria = edt_CategoriaEntrada->text().trimmed().toLongLong(&ok);
    lbPreenchimento->setVisible(Vazia(edt_Data) || !ok || categoria == 0);
}

// Shows what the importer decided for the category: its description, the groups of controls that
// belong to it and the button for the tax rules. It only reads the importer's state, so it can be
// repeated at will, and it ends by refreshing the item columns.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::aplicaCategoria() {
    const xml_import::ImportadorXml& imp = *m_importador;
    lblCategoria->setText(imp.DescricaoCategoria);
    btnVisualizaRegrasImpostos->setVisible(imp.btnVisualizaRegrasImpostosVisivel);
    gbOrdemCompra->setVisible(imp.grupos.ordemCompra);
    gbBoletimOcorrencia->setVisible(imp.grupos.boletimOcorrencia);
    GRB_RegraFinanceira->setVisible(imp.grupos.regraFinanceira);
    gbContratoDespesas->setVisible(imp.grupos.contratoDespesas);
    gbOrdemCompraAnimais->setVisible(imp.grupos.ordemCompraAnimais);
    // Without a title number there is no contract selected, and the values of an earlier one must
    // not remain on the screen.
    if (imp.NumeroTitulo.isEmpty()) {
        for (QLineEdit* e : {edtContrato, edtParcela, edtDataVencimento})
            e->clear();
        txtContrato->clear();
        txtValor->clear();
    }
    aplicaColunas();
}

// The importer decides whether a title may be added. Only after a yes does the focus go to the
// supplier cell, the first thing to fill in on the new row.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::sbInserirTituloClick() {
    if (!m_importador->sbInserirTituloClick())
        return;
    cxGrid2DBTableView1->setFocus();
    cxGrid2DBTableView1->SetSelectedColumn(cxGrid2DBTableView1->ColumnByField(QStringLiteral("Fornecedor")));
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::sbExcluirTituloClick() {
    m_importador->sbExcluirTituloClick();
}

// Writes the chosen supplier into the current title. An empty code means that the search gave
// nothing, and the row then stays as it is. The row is not posted here, so the clerk can go on
// filling it.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cxGrid2DBTableView1FornedeorPropertiesButtonClick() {
    const QString codigo = m_importador->Itens().retornaPesquisa(xml_import::GradeItensXml::kFornecedor);
    if (codigo.isEmpty())
        return;
    db::DataSet& t = m_importador->RxMTitulos;
    // Edit mode is started only from browsing. A row that is being inserted or edited is already
    // open for writing and keeps its state.
    if (t.State() == db::DataSetState::Browse)
        t.Edit();
    t.FieldByName(QStringLiteral("Fornecedor")).SetAsString(codigo);
}

// Opens the dialog for choosing advances and waits until it closes. The title rows are passed by
// reference, so the dialog works on the caller's data set, and the total has to be set before it
// is shown.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::escolheAdiantamentos(db::DataSet& titulos,
                                                                    const core::Decimal& valorTotal) {
    auto* picker = new TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3(*m_importador, titulos, this);
    // The dialog must not delete itself on closing, because it is deleted explicitly below;
    // otherwise it would be destroyed twice.
    picker->setAttribute(Qt::WA_DeleteOnClose, false);
    picker->rVALOR_TOTAL = valorTotal;
    ui::ShowModal(picker);
    delete picker;
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::B_NovoClick() {
    // The day's divergences of the company, previewed; the preview is released also after an error.
    xml_import::RelatorioDivergencia r(m_importador->CodigoEmpresa, QDate::currentDate());
    Preview(r.Relatorio());
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::B_GravaClick() {
    // The save arrives with the item mapping.
}

} // namespace xelpa
