/*
 * Drives the import form for CT-e 3.00 and NF-e 4.00. An ImportadorXml parses the document and
 * keeps the rows and decisions; the form shows them in grids and passes clicks, searches and typed
 * values back. ExecutaWS must come before the form is shown, since FormShow loads the header and
 * the related-document notices. Leaving the category field or changing the entry date makes the
 * importer decide again, and the aplica methods copy the result to the controls. B_GravaClick
 * checks for missing codes, saves and closes, while m_digitado makes FormClose ask before typed
 * data is lost.
 */
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "framework/ColunasGrade.h"
#include "framework/U_Preview.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "platform/db/DataSource.h"
#include "platform/text/Format.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/DateTyping.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HourGlass.h"
#include "platform/ui/ModalRunner.h"
#include "xml_import/newest/DanfeXml.h"
#include "xml_import/newest/DistribuicaoCustoXml.h"
#include "xml_import/newest/GradeItensXml.h"
#include "xml_import/newest/OrdensCompraXml.h"
#include "xml_import/screens/ColunaComBotao.h"
#include "xml_import/screens/U_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3.h"
#include "xml_import/shared/PesquisasXml.h"
#include "xml_import/shared/RelatorioDivergencia.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

namespace xelpa {

TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo* F_Nota_Entrada_DE_PARA_Produtos_V3_Novo = nullptr;

namespace {

// A date edit shows its special (blank) text at its minimum date: that is its empty value.
void Limpa(QDateEdit* e) {
    // The special text must be non-empty for Qt to use it; a single space makes the edit look
    // blank at its minimum date.
    e->setSpecialValueText(QStringLiteral(" "));
    e->setDate(e->minimumDate());
}

// The minimum date is reserved as the blank mark, so it can never be told apart as a real date.
// Code that passes a date on has to test this first and send a null QDate instead.
bool Vazia(const QDateEdit* e) {
    return e->date() == e->minimumDate();
}

// The retained-ST format chosen from its list (the descriptions; the field keeps the id).
class ColunaFormatoST : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Each entry carries its id as item data; setEditorData searches by that id and setModelData
    // writes it back, so the description never reaches the field.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* lista = new QComboBox(parent);
        lista->setObjectName(QStringLiteral("ListaFormatoST"));
        for (const auto& f : xml_import::GradeItensXml::FormatosST())
            lista->addItem(f.descricao, f.id);
        return lista;
    }
    // Both sides are compared as text, so a number 2 in the list matches "2" in the cell. With no
    // match the first entry is chosen.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* lista = static_cast<QComboBox*>(editor);
        const QString atual = index.data(Qt::EditRole).toString();
        int escolha = 0;
        for (int i = 0; i < lista->count(); ++i)
            if (lista->itemData(i).isValid() && lista->itemData(i).toString() == atual)
                escolha = i;
        lista->setCurrentIndex(escolha);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        // Writes the id of the chosen entry; an entry without an id writes an invalid variant.
        model->setData(index, static_cast<QComboBox*>(editor)->currentData(), Qt::EditRole);
    }
};

// A long text shown whole: a read-only memo over the cell, without wrapping, with its horizontal
// scroll bar below the text. Nothing is written back.
class ColunaMemo : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* memo = new QPlainTextEdit(parent);
        memo->setObjectName(QStringLiteral("MemoDescricao"));
        memo->setReadOnly(true);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return memo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QPlainTextEdit*>(editor)->setPlainText(index.data(Qt::DisplayRole).toString());
    }
    // The inherited version would copy the editor's content to the model, so this empty body is
    // what keeps the cell unchanged.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    // Extends the editor below its cell by the scroll bar and both frame edges, so the bar does
    // not cover the text. With a bar of 16 and a frame of 1, a cell 20 pixels high gets an editor
    // of 20 + 16 + 2 = 38.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        auto* memo = static_cast<QPlainTextEdit*>(editor);
        const int barra = memo->horizontalScrollBar()->sizeHint().height();
        editor->setGeometry(option.rect.adjusted(0, 0, 0, barra + 2 * memo->frameWidth()));
    }
};

} // namespace

// The order of the steps matters. The importer comes first because the data sources and handlers
// use it or its rows, and the sources exist before the controls are bound. The columns are defined
// before the liga methods, which look them up by field name to attach delegates, and the delegates
// are in place before the loop that watches them for typing.
TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(
    QWidget* parent, xml_import::FonteImportacao* fonte)
    : TF_DetailGrid5(parent) {
    setObjectName(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"));
    setWindowTitle(QStringLiteral("Importação de XML CTe 3.00 e NFe 4.00"));
    // Without a source from the caller the form makes its own and keeps it in a member, because
    // the importer is built on a reference to it and goes on using it after the constructor ends.
    if (!fonte) {
        m_fonteSql = std::make_unique<xml_import::FonteSql>();
        fonte = m_fonteSql.get();
    }
    m_importador = std::make_unique<xml_import::ImportadorXml>(*fonte, m_linhas, this);
    // The importer asks for the choice of advances through this callback, so the dialog is opened
    // by the form and gets it as parent.
    m_importador->escolheAdiantamentos = [this](db::DataSet& titulos, const core::Decimal& total) {
        escolheAdiantamentos(titulos, total);
    };
    // Each in-memory table gets a named data source, all in place before BindDataControls runs
    // below.
    for (auto [ds, nome] : {std::pair{&m_linhas.RxMemoryData, "DS_RxMemoryData"},
                            {&m_linhas.RxMTitulos, "DS_RxMTitulos"},
                            {&m_linhas.RxMDistribuicaoCusto, "DS_RxMDistribuicaoCusto"},
                            {&m_linhas.RxMemoryDocRelacionados, "DS_RxMemoryDocRelacionados"},
                            {&m_linhas.RxMemoryOrdemCompra, "DS_RxMemoryOrdemCompra"},
                            {&m_linhas.RxMemoryBO, "DS_RxMemoryBO"},
                            {&m_linhas.RxMemoryOcAnimais, "DS_RxMemoryOcAnimais"}})
        (new db::DataSource(this, ds))->setObjectName(QLatin1String(nome));

    SetupClient(static_cast<Ui::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo&>(*this));
    // The first list is what the clerk reads and the second holds the matching values in the same
    // order: Reembolso is R and Compensação is C.
    cxDB_RegraFinanceira->SetItems({QStringLiteral("Reembolso"), QStringLiteral("Compensação")},
                                   {QStringLiteral("R"), QStringLiteral("C")});
    cxDB_RegraFinanceira->SetColumns(2);
    ui::BindDataControls(this);

    // The button B_Novo serves here for the divergence report (see B_NovoClick) and starts hidden.
    B_Novo->setText(QStringLiteral("&Imprimir Divergencias"));
    B_Novo->setVisible(false);
    B_Grava->setText(QStringLiteral("&Importar"));

    // The items grid is built in titled groups. Captions such as DE, PARA and Código repeat from
    // group to group, so the code below finds a column by its field name and never by its caption.
    ui::DBGrid& itens = *cxGrid1DBBandedTableView1;
    ColunasGrade(itens, "Itens",
                 {{"ProdutoDe", "Código", 80},
                  // A memo that opens read-only (nothing typed is kept).
                  {"ProdutoDescricao", "Descrição", 220, "", false},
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
                 {{"FORMATO_ICMS_ST_RETIDO", "Formato", 400, "", false},
                  {"BASE_CALCULO_ICMS_ST_RETIDO", "Base Cálculo", 90, ",0.00", false},
                  {"ALIQUOTA_ICMS_ST_RETIDO", "Alíq.", 50, ",0.00", false},
                  {"VALOR_ICMS_ST_RETIDO", "Valor", 80, ",0.00", false},
                  {"ALIQUOTA_RED_ICMS_ST_RETIDO", "Alíq Red.", 65, ",0.00", false}});
    // The format is read by its description.
    itens.EditColumn(itens.ColumnByField(QStringLiteral("FORMATO_ICMS_ST_RETIDO"))).alignment =
        Qt::AlignLeft | Qt::AlignVCenter;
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
    ColunasGrade(*view_BoletimOcorrencia, {{"ID_BOLETIM_OCORRENCIA_DEV", "B.O.", 60},
                                           {"DATA", "Data", 80, "dd/mm/yyyy"},
                                           {"SEQUENCIAL_PEDIDO", "Pedido", 70},
                                           {"DESC_RECEPCAO_FISICA", "", 0, "", true, false},
                                           {"NF", "N.F.", 70},
                                           {"TIPO_DEVOLUCAO", "Tipo Devolução", 100}});
    ColunasGrade(*view_OrdCompAnimais, {{"ID_ORDEM_COMPRA_GADO", "Número", 70},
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
    ColunasGrade(*cxGridDBDistribuicaoFinanceira, {{"CodigoContaContabil", "Conta", 70, "", false},
                                                   {"ContaContabil", "Descrição", 160},
                                                   {"CodigoObjetoCusto", "Objeto Custo", 80, "", false},
                                                   {"ObjetoCusto", "Descrição", 120},
                                                   Somada({"Valor", "Valor", 90, ",0.00", false, true,
                                                           ui::SummaryKind::None, "###,###,###,##0.00"})});
    ColunasGrade(*view_OC, {{"ANO_ORDEM_COMPRA", "Ano", 45},
                            {"NUMERO_ORDEM_COMPRA", "Número", 70},
                            {"CODIGO_EMPENHO", "Conta Contábil", 90},
                            {"PRAZO_PAGAMENTO", "Prazo Pagamento", 150}});
    ligaGrades();
    ligaOrdensEDistribuicao();
    ligaLaterais();
    // What the clerk types in a grid (a cell's editor writing its value) is what leaving would lose.
    for (ui::DBGrid* grade :
         {cxGrid1DBBandedTableView1, cxGrid2DBTableView1, cxGridDBDistribuicaoFinanceira}) {
        // A grid can have a default delegate and others per column, and one button delegate serves
        // several columns. The contains test keeps each delegate in the list once, so each commit
        // is connected once.
        QList<QAbstractItemDelegate*> delegados{grade->itemDelegate()};
        for (int c = 0; c < grade->ColumnCount(); ++c)
            if (QAbstractItemDelegate* d = grade->itemDelegateForColumn(c); d && !delegados.contains(d))
                delegados << d;
        for (QAbstractItemDelegate* d : delegados)
            connect(d, &QAbstractItemDelegate::commitData, this, [this] { m_digitado = true; });
    }
    // The handler of edt_Data is already connected by ligaGrades, so blanking the edit here can
    // run it. That works because the importer and the columns it touches are ready by now.
    for (QDateEdit* e : {edt_Data, edt_DataEmi, edtDataVencimento}) {
        Limpa(e);
        ui::TypeDates(e);
    }
    FirstTabField = edt_Data;
    F_Nota_Entrada_DE_PARA_Produtos_V3_Novo = this;
    setWindowState(windowState() | Qt::WindowMaximized);
}

// The global pointer is cleared only while it still refers to this form, so destroying an older
// instance does not hide a newer one.
TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::~TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo() {
    if (F_Nota_Entrada_DE_PARA_Produtos_V3_Novo == this)
        F_Nota_Entrada_DE_PARA_Produtos_V3_Novo = nullptr;
}

// Only the importer takes in the document here; no control changes. FormShow later calls
// CarregaDadosNotaFiscal, which fills the form from what the importer holds.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ExecutaWS(const QByteArray& xml, const QString& especie) {
    m_importador->ExecutaWS(xml, especie);
}

// Blanks the category and the issue date before loading, so values of a former document do not
// stay on the form. Clearing the category also updates the notice through its textChanged handler.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::CarregaDadosNotaFiscal() {
    edt_CategoriaEntrada->clear();
    Limpa(edt_DataEmi);
    m_importador->CarregaDadosNotaFiscal();
    mostraCabecalho();
}

// Copies the importer's header to the labels and adapts the form to the document kind. An NF-e
// gets the preview button, and any other kind gets the panel of the title to pay and the
// referenced documents.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::mostraCabecalho() {
    const xml_import::ImportadorXml& imp = *m_importador;
    const bool nfe = imp.vTipoDocumentoXML == QLatin1String("NFe");
    pTituloPagar->setVisible(!nfe);
    btnPreview->setVisible(nfe);
    grpDocReferenciados->setVisible(!nfe);
    L_Remetente->setText(imp.Parte().nome);
    L_Documento->setText(imp.Cabecalho().numeroNota);
    // The document's total as the clerk reads money.
    L_Valor->setText(text::FormatFloat(QStringLiteral(",0.00"), imp.Cabecalho().valorTotal));
    // A header without an issue date holds just the two slashes. Then the edit stays enabled for
    // the clerk to fill; otherwise the text is read day first and the edit is locked on the
    // document's own date.
    if (imp.Cabecalho().dataEmissao != QLatin1String("//")) {
        edt_DataEmi->setDate(QDate::fromString(imp.Cabecalho().dataEmissao, QStringLiteral("dd/MM/yyyy")));
        edt_DataEmi->setEnabled(false);
    } else
        edt_DataEmi->setEnabled(true);
    aplicaTitulos();
    // The same rule as in regraPreenchimento, applied again because the document has just been
    // loaded.
    bool ok = false;
    const qint64 categoria = edt_CategoriaEntrada->text().trimmed().toLongLong(&ok);
    lbPreenchimento->setVisible(Vazia(edt_Data) || !ok || categoria == 0);
}

// The importer gets the entry date and settles the automatic taxes before aplicaCategoria shows
// the outcome, and the document is loaded after that. Both warning panels are hidden before
// aplicaAvisosDocumentos, which can only turn them on.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::FormShow() {
    TF_DetailGrid5::FormShow();
    m_importador->DataEntrada = Vazia(edt_Data) ? QDate() : edt_Data->date();
    m_importador->HabilitaDesabilitaImpostoEntradaAutomatico();
    aplicaCategoria();
    CarregaDadosNotaFiscal();
    pnlDocRefNaoEncontrado->setVisible(false);
    pnlDocRefNaoEncontradoSaida->setVisible(false);
    aplicaAvisosDocumentos();
}

// Raises the warnings for the documents a CT-e refers to; an NF-e returns at once. One pass can
// show both panels. When several rows are not found, each overwrites the label, so the text of the
// last one remains.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::aplicaAvisosDocumentos() {
    const xml_import::ImportadorXml& imp = *m_importador;
    if (imp.vTipoDocumentoXML == QLatin1String("NFe"))
        return;
    const db::MemDataSet& docs = imp.RxMemoryDocRelacionados;
    // The field positions are looked up once, and the rows are then read by number, which leaves
    // the data set's current row where it is.
    const int nota = docs.FieldByName(QStringLiteral("NotaNaoEncontrada")).Index();
    const int tipo = docs.FieldByName(QStringLiteral("tipo_doc")).Index();
    const int situacao = docs.FieldByName(QStringLiteral("situacao")).Index();
    for (int linha = 0; linha < docs.LoadedRowCount(); ++linha) {
        const xml_import::AvisoDocumentoReferenciado aviso = xml_import::AvisoDoDocumento(
            docs.RowValue(linha, nota).toInt(), docs.RowValue(linha, tipo).toString(),
            docs.RowValue(linha, situacao).toString());
        if (aviso.painel == xml_import::AvisoDocumentoReferenciado::NaoEncontrado) {
            lbDocRefNaoEncontrado->setText(aviso.texto);
            pnlDocRefNaoEncontrado->setVisible(true);
        } else if (aviso.painel == xml_import::AvisoDocumentoReferenciado::SaidaNaoAutorizada)
            pnlDocRefNaoEncontradoSaida->setVisible(true);
    }
}

// Connects the items and titles grids to the importer in both directions. Callbacks let the item
// rules open searches, refresh columns and move the focus, while delegates and signals carry the
// clerk's actions to the importer. It needs the columns defined beforehand, since each delegate is
// attached at a position found by field name.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ligaGrades() {
    xml_import::ImportadorXml& imp = *m_importador;
    xml_import::GradeItensXml& regras = imp.Itens();
    regras.escolhe = [](const xml_import::PesquisaXml& p) {
        const QVariant v = xml_import::EscolheNaPesquisa(p);
        // A null search result becomes an empty string, so the rules receive a valid variant in
        // both cases.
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
        // The zero timer waits for the event loop to come round. With the form as context, the
        // pending call is dropped if the form is destroyed first.
        QTimer::singleShot(0, this, [this, campo] {
            ui::DBGrid* grade = cxGrid1DBBandedTableView1;
            const int coluna = grade->ColumnByField(campo);
            // A field that has no column in this grid gives a negative position and the request is
            // ignored.
            if (coluna >= 0) {
                grade->setFocus();
                grade->SetSelectedColumn(coluna);
            }
        });
    };

    ui::DBGrid* itens = cxGrid1DBBandedTableView1;
    auto* botoesItens = new ColunaComBotao(
        itens,
        // F3 is the button's key, on a CT-e's row as on an NF-e's.
        [this](const QModelIndex& cell, bool) {
            m_importador->Itens().BotaoDaColuna(cxGrid1DBBandedTableView1->Column(cell.column()).fieldName);
        },
        // A material typed into the grid applies every row's material again, once the edit has ended.
        [this](const QModelIndex& cell, const QString& texto) {
            // Only a non-blank text in the ProdutoPara column counts. Emptying the cell, or typing
            // in another column of this delegate, does not apply the materials again.
            if (cxGrid1DBBandedTableView1->Column(cell.column()).fieldName == QLatin1String("ProdutoPara") &&
                !texto.trimmed().isEmpty())
                QTimer::singleShot(0, this,
                                   [this] { ui::Run([this] { m_importador->Itens().MaterialDigitado(); }); });
        });
    // One delegate serves all the columns that TemBotao accepts, and the clicked column's field
    // name tells BotaoDaColuna which search to open.
    for (int c = 0; c < itens->ColumnCount(); ++c)
        if (xml_import::GradeItensXml::TemBotao(itens->Column(c).fieldName))
            itens->setItemDelegateForColumn(c, botoesItens);
    // A Qt view does not take ownership of its delegates, so the grid is also passed as parent and
    // deletes them.
    itens->setItemDelegateForColumn(itens->ColumnByField(QStringLiteral("FORMATO_ICMS_ST_RETIDO")),
                                    new ColunaFormatoST(itens));
    itens->setItemDelegateForColumn(itens->ColumnByField(QStringLiteral("ProdutoDescricao")),
                                    new ColunaMemo(itens));

    ui::DBGrid* titulos = cxGrid2DBTableView1;
    auto* botaoFornecedor = new ColunaComBotao(
        titulos, [this](const QModelIndex&, bool) { cxGrid2DBTableView1FornedeorPropertiesButtonClick(); });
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
    ui::Connect(titulos, &QWidget::customContextMenuRequested, menu,
                [menu, titulos](const QPoint& p) { menu->popup(titulos->viewport()->mapToGlobal(p)); });
    // The menu entries click the buttons instead of calling the handlers. click() does nothing on
    // a disabled button, so the menu obeys the permission set in aplicaTitulos without a state of
    // its own.
    ui::Connect(Adiciona1, &QAction::triggered, this, [this] { sbInserirTitulo->click(); });
    ui::Connect(Exclui1, &QAction::triggered, this, [this] { sbExcluirTitulo->click(); });
    ui::Connect(sbInserirTitulo, &QPushButton::clicked, this, [this] { sbInserirTituloClick(); });
    ui::Connect(sbExcluirTitulo, &QPushButton::clicked, this, [this] { sbExcluirTituloClick(); });
    // editingFinished comes on Enter or on leaving the field and runs the full category decision.
    // textChanged below comes at each change of the text, also one made by code, and only updates
    // the notice.
    ui::Connect(edt_CategoriaEntrada, &QLineEdit::editingFinished, this,
                [this] { edt_CategoriaEntradaExit(); });
    ui::Connect(edt_CategoriaEntrada, &QLineEdit::textChanged, this,
                [this] { edt_CategoriaEntradaChange(); });
    ui::Connect(edt_Data, &QDateEdit::dateChanged, this, [this] { edt_DataPropertiesEditValueChanged(); });
    // F3 in the category edit opens the category search.
    auto* f3 =
        new QShortcut(QKeySequence(Qt::Key_F3), edt_CategoriaEntrada, nullptr, nullptr, Qt::WidgetShortcut);
    ui::Connect(f3, &QShortcut::activated, this, [this] { b_Pesquisa->click(); });
}

// Carries the importer's column decisions to the items grid: who may edit the taxes and
// quantities, and which optional columns are seen. It is safe to repeat, because each setting is
// computed anew from the importer and none depends on the former one.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::aplicaColunas() {
    ui::DBGrid& itens = *cxGrid1DBBandedTableView1;
    xml_import::ImportadorXml& imp = *m_importador;
    const std::set<QString>& fixas = imp.Itens().AliquotasSomenteLeitura();
    // With automatic entry taxes the rules write the tax mapping columns: none of them is edited.
    for (const char* campo : xml_import::kColunasImpostoDaGrade) {
        const int c = itens.ColumnByField(QLatin1String(campo));
        // Either reason is enough to lock the column. A rate listed in the fixed set stays
        // read-only even while colunasImpostoFocaveis is true.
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
    // The reduction column has three states in the importer: shown, hidden or undecided, and
    // undecided counts as shown.
    for (const Visivel& v : {Visivel{"QtdeCxPc", imp.colunaQtdeCxPcVisivel},
                             Visivel{"NotaRemessa", imp.colunaNotaRemessaVisivel},
                             Visivel{"ReducaoIcms", imp.colunaReducaoIcmsVisivel.value_or(true)}})
        if (const int c = itens.ColumnByField(QLatin1String(v.campo)); c >= 0)
            itens.EditColumn(c).visible = v.visivel;
    // One call after all the changes puts them into effect together.
    itens.ApplyColumns();
}

// The two buttons and the grid share one permission, so titles cannot be typed over while adding
// and deleting are barred.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::aplicaTitulos() {
    const xml_import::ImportadorXml& imp = *m_importador;
    sbInserirTitulo->setEnabled(imp.permiteEditarTitulos);
    sbExcluirTitulo->setEnabled(imp.permiteEditarTitulos);
    cxGrid2DBTableView1->SetReadOnly(!imp.permiteEditarTitulos);
}

// Makes the importer decide everything that depends on the category and then shows it. The entry
// date is handed over first, as the decision may need it. A text that is not a number is sent as
// 0, so the importer also hears of a cleared field. b_PesquisaClick calls this directly after a
// search.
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
        imp.SaidaCategoria(core::Chave(ok ? categoria : 0));
    } catch (const core::Exception&) {
        // The focus goes back only for a positive number that left q_CategoriaEntrada unset. A
        // blank or invalid text does not hold the clerk in the field, and the error is passed on
        // in all cases.
        if (ok && categoria > 0 && !imp.q_CategoriaEntrada)
            edt_CategoriaEntrada->setFocus();
        throw;
    }
    regraPreenchimento();
    // The first code the clerk still has to give, in view.
    if (const QList<Falta> f = faltas(); !f.isEmpty())
        mostraFalta(f.first(), false);
}

namespace {

// The "Para" columns a save needs filled, with the name the clerk reads.
const std::pair<const char*, const char*> kParas[] = {
    {"ProdutoPara", "Material"}, {"CfopPara", "CFOP"},         {"IcmsPara", "ICMS"},
    {"IpiPara", "IPI"},          {"CofinsPara", "PIS/Cofins"},
};

} // namespace

QList<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::Falta>
TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::faltas() const {
    // The values are read from the grid's model, so a row still being edited in the data set
    // should be posted first, as B_GravaClick does.
    const ui::DBGrid& itens = *cxGrid1DBBandedTableView1;
    const QAbstractItemModel& m = *itens.model();
    const int de = itens.ColumnByField(QStringLiteral("ProdutoDe"));
    const int agrupar = itens.ColumnByField(QStringLiteral("AgruparMaterial"));
    QList<Falta> r;
    for (int linha = 0; linha < m.rowCount(); ++linha) {
        // A row grouped into another takes that row's codes.
        if (agrupar >= 0 && m.index(linha, agrupar).data(Qt::EditRole).toBool())
            continue;
        QStringList nomes;
        int primeira = -1;
        for (const auto& [campo, nome] : kParas) {
            const int c = itens.ColumnByField(QLatin1String(campo));
            // A field without a column counts as filled, and a value made of spaces counts as
            // missing.
            if (c < 0 || !m.index(linha, c).data(Qt::EditRole).toString().trimmed().isEmpty())
                continue;
            nomes << QLatin1String(nome);
            // The columns are tested in the order of kParas, so the cell to show is the first in
            // that list, not necessarily the leftmost one in the grid.
            if (primeira < 0)
                primeira = c;
        }
        if (!nomes.isEmpty())
            r.append({linha, primeira,
                      QStringLiteral("Item %1 (%2): %3")
                          .arg(linha + 1)
                          .arg(de >= 0 ? m.index(linha, de).data().toString() : QString(),
                               nomes.join(QStringLiteral(", ")))});
    }
    return r;
}

// The position refers to the grid's model as faltas read it, so use it before rows are added,
// removed or reordered. With foca false the cell becomes current and visible while the focus stays
// where it is.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::mostraFalta(const Falta& f, bool foca) {
    ui::DBGrid& itens = *cxGrid1DBBandedTableView1;
    const QModelIndex celula = itens.model()->index(f.linha, f.coluna);
    itens.setCurrentIndex(celula);
    itens.scrollTo(celula);
    if (foca)
        itens.setFocus();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edt_CategoriaEntradaChange() {
    regraPreenchimento();
}

// The importer must have the new date before it decides on automatic taxes, and aplicaCategoria
// comes last because it reads that decision. Blanking the edit also comes through here and sends a
// null date.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edt_DataPropertiesEditValueChanged() {
    regraPreenchimento();
    m_importador->DataEntrada = Vazia(edt_Data) ? QDate() : edt_Data->date();
    m_importador->HabilitaDesabilitaImpostoEntradaAutomatico();
    aplicaCategoria();
}

// The notice stays until there is an entry date and a non-zero category. With a date given, "7"
// hides it, while "", "0" and "7x" leave it on, since text that does not parse clears ok.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::regraPreenchimento() {
    bool ok = false;
    const qint64 categoria = edt_CategoriaEntrada->text().trimmed().toLongLong(&ok);
    lbPreenchimento->setVisible(Vazia(edt_Data) || !ok || categoria == 0);
}

// Copies what the importer decided about the category to the form: its description, the side
// groups, the contract and the columns. It only reads the importer, so it can be called after any
// change. It also rewrites the contract edits, so a text not yet handed to the importer would be
// lost.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::aplicaCategoria() {
    const xml_import::ImportadorXml& imp = *m_importador;
    lblCategoria->setText(imp.DescricaoCategoria);
    btnVisualizaRegrasImpostos->setVisible(imp.btnVisualizaRegrasImpostosVisivel);
    gbOrdemCompra->setVisible(imp.grupos.ordemCompra);
    gbBoletimOcorrencia->setVisible(imp.grupos.boletim);
    GRB_RegraFinanceira->setVisible(imp.grupos.regraFinanceira);
    gbContratoDespesas->setVisible(imp.grupos.contrato);
    gbOrdemCompraAnimais->setVisible(imp.grupos.ordemCompraAnimais);
    // The contract as the importer holds it (emptied with the category's data).
    mostraContrato();
    // An instalment belongs to a contract, so its edit opens only when the importer holds one.
    edtParcela->setEnabled(!Laterais().contrato.contrato.isEmpty());
    aplicaColunas();
}

// A refused insertion leaves the focus alone. After an accepted one the selection goes to the
// supplier cell, the first to be filled in the new row.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::sbInserirTituloClick() {
    if (!m_importador->sbInserirTituloClick())
        return;
    cxGrid2DBTableView1->setFocus();
    cxGrid2DBTableView1->SetSelectedColumn(cxGrid2DBTableView1->ColumnByField(QStringLiteral("Fornecedor")));
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::sbExcluirTituloClick() {
    m_importador->sbExcluirTituloClick();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cxGrid2DBTableView1FornedeorPropertiesButtonClick() {
    const QString codigo = m_importador->Itens().retornaPesquisa(xml_import::GradeItensXml::kFornecedor);
    // An empty code means nothing was chosen, and the supplier already in the row is kept.
    if (codigo.isEmpty())
        return;
    db::DataSet& t = m_importador->RxMTitulos;
    // Only a row at rest is put into edit. A row being inserted or edited already accepts the
    // value, and its other pending fields are kept.
    if (t.State() == db::DataSetState::Browse)
        t.Edit();
    t.FieldByName(QStringLiteral("Fornecedor")).SetAsString(codigo);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::escolheAdiantamentos(db::DataSet& titulos,
                                                                    const core::Decimal& valorTotal) {
    // The picker works directly on the importer's titles through the reference, which stays valid
    // because the modal call returns before this method does.
    auto* picker = new TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3(*m_importador, titulos, this);
    // Deletion on close is turned off because the picker is deleted below; with both, it would be
    // freed twice.
    picker->setAttribute(Qt::WA_DeleteOnClose, false);
    picker->rVALOR_TOTAL = valorTotal;
    ui::ShowModal(picker);
    delete picker;
}

// Connects the purchase orders, the cost distribution and the colours of the referenced documents.
// The buttons, the menu and the keys of the distribution all end in the same two handlers, so a
// change to adding or deleting a row belongs there.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ligaOrdensEDistribuicao() {
    xml_import::ImportadorXml& imp = *m_importador;
    // The importer owns the list of orders; on each change the memo is rewritten whole, one entry
    // to a line.
    imp.Ordens().aoMudarMemo = [this] {
        Memo_OrdemCompra->setPlainText(m_importador->Ordens().Memo_OrdemCompra().join(QLatin1Char('\n')));
    };
    ui::Connect(b_add_ordem, &QPushButton::clicked, this, [this] { b_add_ordemClick(); });
    ui::Connect(b_exclui_ordem, &QPushButton::clicked, this, [this] { b_exclui_ordemClick(); });
    ui::Connect(BIncluirDistribuicao, &QPushButton::clicked, this, [this] { BIncluirDistribuicaoClick(); });
    ui::Connect(BExcluirDistribuicao, &QPushButton::clicked, this, [this] { BExcluirDistribuicaoClick(); });

    ui::DBGrid* dist = cxGridDBDistribuicaoFinanceira;
    auto* botoes = new ColunaComBotao(dist, [this](const QModelIndex& cell, bool) {
        // Only two columns use this delegate, so whatever is not the account is the cost object. A
        // third column would need its own branch here.
        if (cxGridDBDistribuicaoFinanceira->Column(cell.column()).fieldName ==
            QLatin1String("CodigoContaContabil"))
            cxGrid5DBCodigoContaContabilPropertiesButtonClick();
        else
            cxGrid5DBCodObjetoCustoPropertiesButtonClick();
    });
    for (const char* campo : {"CodigoContaContabil", "CodigoObjetoCusto"})
        dist->setItemDelegateForColumn(dist->ColumnByField(QLatin1String(campo)), botoes);
    auto* menu = new QMenu(dist);
    menu->setObjectName(QStringLiteral("PopupMenu4"));
    Adiciona4 = menu->addAction(QStringLiteral("&Adiciona"));
    Adiciona4->setObjectName(QStringLiteral("Adiciona4"));
    Adiciona4->setShortcut(QKeySequence(Qt::Key_Insert));
    Exclui4 = menu->addAction(QStringLiteral("&Exclui"));
    Exclui4->setObjectName(QStringLiteral("Exclui4"));
    Exclui4->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The actions are added to the grid itself, since a shortcut known only to a closed popup menu
    // would not fire. The context keeps Insert and Ctrl+Delete to this grid and its cell editors,
    // so they do nothing to the other grids.
    for (QAction* a : {Adiciona4, Exclui4}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        dist->addAction(a);
    }
    dist->setContextMenuPolicy(Qt::CustomContextMenu);
    ui::Connect(dist, &QWidget::customContextMenuRequested, menu,
                [menu, dist](const QPoint& p) { menu->popup(dist->viewport()->mapToGlobal(p)); });
    ui::Connect(Adiciona4, &QAction::triggered, this, [this] { BIncluirDistribuicaoClick(); });
    ui::Connect(Exclui4, &QAction::triggered, this, [this] { BExcluirDistribuicaoClick(); });

    // The referenced documents of a CT-e: red when not found or not closed, blue when an outbound
    // invoice is not authorised.
    ui::DBGrid* docs = cxGridDBTableView1;
    docs->SetOnCustomDraw([this, docs](int row, int, ui::CellStyle& style) {
        // The kind is tested at each drawing and not when connecting, because this runs in the
        // constructor, before ExecutaWS has brought a document.
        if (m_importador->vTipoDocumentoXML == QLatin1String("NFe"))
            return;
        const xml_import::AvisoDocumentoReferenciado aviso =
            xml_import::AvisoDoDocumento(docs->Value(row, QStringLiteral("NotaNaoEncontrada")).toInt(),
                                         docs->Value(row, QStringLiteral("tipo_doc")).toString(),
                                         docs->Value(row, QStringLiteral("situacao")).toString());
        // A document without a warning has no colour, and the style keeps what the grid gave it.
        if (aviso.cor)
            style.foreground = *aviso.cor;
    });
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::b_add_ordemClick() {
    // The order handling receives the entry date as it stands now, or a null date while the edit
    // is blank.
    m_importador->Ordens().b_add_ordemClick(Vazia(edt_Data) ? QDate() : edt_Data->date());
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::b_exclui_ordemClick() {
    m_importador->Ordens().b_exclui_ordemClick();
}

// If the importer adds no row, the focus stays. Otherwise the account cell is selected, ready for
// typing or for F3.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::BIncluirDistribuicaoClick() {
    if (!m_importador->Distribuicao().BIncluirDistribuicaoClick())
        return;
    ui::DBGrid* dist = cxGridDBDistribuicaoFinanceira;
    dist->setFocus();
    dist->SetSelectedColumn(dist->ColumnByField(QStringLiteral("CodigoContaContabil")));
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::BExcluirDistribuicaoClick() {
    m_importador->Distribuicao().BExcluirDistribuicaoClick();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cxGrid5DBCodigoContaContabilPropertiesButtonClick() {
    m_importador->Distribuicao().BotaoContaContabil();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cxGrid5DBCodObjetoCustoPropertiesButtonClick() {
    m_importador->Distribuicao().BotaoObjetoCusto();
}

// The report takes the current day of this machine and the company of the importer; the entry date
// typed on the form plays no part.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::B_NovoClick() {
    // The day's divergences of the company, previewed; the preview is released also after an error.
    xml_import::RelatorioDivergencia r(m_importador->CodigoEmpresa, QDate::currentDate());
    Preview(r.Relatorio());
}

// Gathers what the save needs from the controls. A blank date is left as the TelaGravacao default,
// and a category that is not a number becomes 0, so the caller can test for a positive value. It
// changes nothing, and B_GravaClick calls it once for the check and again for the save.
xml_import::TelaGravacao TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::DadosDaTela() const {
    xml_import::TelaGravacao t;
    if (!Vazia(edt_Data))
        t.dataEntrada = edt_Data->date();
    if (!Vazia(edt_DataEmi))
        t.dataEmissao = edt_DataEmi->date();
    bool ok = false;
    const qint64 categoria = edt_CategoriaEntrada->text().trimmed().toLongLong(&ok);
    t.categoria = core::Chave(ok ? categoria : 0);
    t.contrato = edtContrato->text();
    if (!Vazia(edtDataVencimento))
        t.vencimentoParcela = edtDataVencimento->date();
    return t;
}

// Saves in fixed steps: post the open row, stop on missing codes, set up the callbacks, save,
// clear the typing mark and close. An exception on the way skips the rest, so the form stays open
// and still remembers that something was typed.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::B_GravaClick() {
    // With the date and the category given, every code still missing is said at once, and the
    // first one is shown to be filled.
    if (m_importador->RxMemoryData.State() != db::DataSetState::Browse)
        m_importador->RxMemoryData.Post();
    // Without a date or a valid category this check is passed over, and the save below receives
    // them blank or as 0.
    if (const QList<Falta> f = faltas();
        !f.isEmpty() && !Vazia(edt_Data) && DadosDaTela().categoria.valor() > 0) {
        QStringList linhas;
        for (const Falta& falta : f)
            linhas << falta.texto;
        ui::MessageDlg(QStringLiteral("Existem campos Para que devem ser informados:\n") +
                           linhas.join(QLatin1Char('\n')),
                       ui::mtInformation, ui::mbOK);
        // Here the cell also takes the focus, unlike on leaving the category, because the clerk
        // has to fill it before trying again.
        mostraFalta(f.first(), true);
        ui::Abort();
    }
    xml_import::GravacaoImportacaoXml gravacao(*m_importador);
    // The save names a control by its object name, and a name that matches no child of the form is
    // ignored.
    gravacao.foca = [this](const QString& controle) {
        if (auto* w = findChild<QWidget*>(controle))
            w->setFocus();
    };
    gravacao.aguarde = [this](bool mostra) {
        pnlGerandoNota->setVisible(mostra);
        // repaint() draws the panel at once, without waiting for control to return to the event
        // loop.
        pnlGerandoNota->repaint();
    };
    // After the outcome, the editor on the new invoice; the importer closes once it is left.
    gravacao.abreNota = [this](const xml_import::ResultadoGravacao& r) {
        if (F_Nota_Entrada_Novo)
            F_Nota_Entrada_Novo->AbreNotaImportada(m_importador->CodigoEmpresa, r.nota, r.divergencias);
    };
    // The save gets the address of a flag that lives in the register screen, or null when that
    // screen is not open.
    gravacao.notaImportada = F_Nota_Entrada_Novo ? &F_Nota_Entrada_Novo->notaGeradaPorImportacao : nullptr;
    gravacao.B_GravaClick(DadosDaTela());
    // Cleared after the save and before close(), since FormClose would otherwise ask about losing
    // data that has just been saved.
    m_digitado = false;
    close();
}

// Returning false keeps the form open. The question comes only if a grid editor committed a value
// since the form was made and no save followed; texts typed in the fields outside the grids do not
// count.
bool TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::FormClose() {
    if (m_digitado &&
        ui::MessageDlg(QStringLiteral("Os dados informados na importação serão perdidos. Deseja "
                                      "realmente sair?"),
                       ui::mtConfirmation, ui::mbYes | ui::mbNo) != ui::mrYes)
        return false;
    return TF_DetailGrid5::FormClose();
}

// ------------------------------------------------------------------ side functions

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ligaLaterais() {
    // The buttons that need nothing but their handler are listed as pairs, so adding one takes a
    // row here and a method without parameters.
    const std::pair<QPushButton*, void (TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::*)()> botoes[] = {
        {btnAdicionaBO, &TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnAdicionaBOClick},
        {btnExcluiBO, &TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnExcluiBOClick},
        {btnAdicionaOcAnimais, &TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnAdicionaOcAnimaisClick},
        {btnExcluiOcAnimais, &TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnExcluiOcAnimaisClick},
        {btnContrato, &TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnContratoClick},
        {btnParcela, &TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnParcelaClick},
        {b_Pesquisa, &TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::b_PesquisaClick},
        {btnPreview, &TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnPreviewClick},
        {btnVisualizaRegrasImpostos,
         &TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnVisualizaRegrasImpostosClick},
    };
    // The init capture copies the member pointer into the lambda. A structured binding cannot be
    // captured by its plain name before C++20, and a reference would outlive the local table.
    for (const auto& [botao, acao] : botoes)
        ui::Connect(botao, &QPushButton::clicked, this, [this, acao = acao] { (this->*acao)(); });
    ui::Connect(edtContrato, &QLineEdit::editingFinished, this, [this] { edtContratoExit(); });
    ui::Connect(edtParcela, &QLineEdit::editingFinished, this, [this] { edtParcelaExit(); });
    ui::Connect(edtDataVencimento, &QDateEdit::editingFinished, this, [this] { edtDataVencimentoExit(); });
    // F3 in the contract's and the instalment's edits is their button, when it is enabled.
    for (auto [edit, botao] : {std::pair{edtContrato, btnContrato}, {edtParcela, btnParcela}}) {
        // Each edit has its own action with the widget context, so F3 opens the search of the
        // field that has the focus and no other.
        auto* f3 = new QAction(edit);
        f3->setShortcut(QKeySequence(Qt::Key_F3));
        f3->setShortcutContext(Qt::WidgetShortcut);
        edit->addAction(f3);
        ui::Connect(f3, &QAction::triggered, this, [b = botao] {
            if (b->isEnabled())
                b->click();
        });
    }
}

// Overwrites the contract controls with the importer's copy. Handlers must therefore store the
// typed text in the importer before anything brings them here. setText and setDate do not emit
// editingFinished, so the exit handlers are not started again by this.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::mostraContrato() {
    const xml_import::ContratoXml& c = Laterais().contrato;
    edtContrato->setText(c.contrato);
    txtContrato->setText(c.descricao);
    edtParcela->setText(c.parcela);
    txtValor->setText(c.valor);
    if (c.vencimento.isValid())
        edtDataVencimento->setDate(c.vencimento);
    else
        Limpa(edtDataVencimento);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnAdicionaBOClick() {
    Laterais().btnAdicionaBOClick();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnExcluiBOClick() {
    Laterais().btnExcluiBOClick();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnAdicionaOcAnimaisClick() {
    Laterais().btnAdicionaOcAnimaisClick();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnExcluiOcAnimaisClick() {
    Laterais().btnExcluiOcAnimaisClick();
}

// Runs the contract search from the text now in the edit. The text is stored first because the
// guard writes the importer's copy back on the way out, and that happens after an error too.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnContratoClick() {
    edtContrato->setFocus();
    Laterais().contrato.contrato = edtContrato->text();
    const auto mostra = qScopeGuard([this] { mostraContrato(); });
    Laterais().btnContratoClick();
    // The instalment is the next field only once a contract is held; with none the focus remains
    // on the contract.
    if (!Laterais().contrato.contrato.isEmpty())
        edtParcela->setFocus();
}

// Checks a contract typed by hand. The importer may change or empty it, so the tests after the
// call read the importer's copy and not the edit, which the guard refreshes at the end.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edtContratoExit() {
    Laterais().contrato.contrato = edtContrato->text();
    const auto mostra = qScopeGuard([this] { mostraContrato(); });
    Laterais().edtContratoExit();
    // The edit is enabled before the focus is requested, because a disabled widget would refuse
    // it.
    edtParcela->setEnabled(!Laterais().contrato.contrato.isEmpty());
    if (!Laterais().contrato.contrato.isEmpty())
        edtParcela->setFocus();
}

// The search needs the contract, so that text is stored first. The typed instalment is not: what
// appears afterwards is the importer's value.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnParcelaClick() {
    edtParcela->setFocus();
    Laterais().contrato.contrato = edtContrato->text();
    const auto mostra = qScopeGuard([this] { mostraContrato(); });
    Laterais().btnParcelaClick();
}

// Both texts are stored before the call, because the instalment is looked up within its contract
// and the guard then rewrites both edits.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edtParcelaExit() {
    Laterais().contrato.contrato = edtContrato->text();
    Laterais().contrato.parcela = edtParcela->text();
    const auto mostra = qScopeGuard([this] { mostraContrato(); });
    Laterais().edtParcelaExit();
}

// Stores the due date, null when blank, and passes it on for checking against the entry date. No
// guard rewrites the controls here, so the typed date stays on the form.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edtDataVencimentoExit() {
    Laterais().contrato.vencimento = Vazia(edtDataVencimento) ? QDate() : edtDataVencimento->date();
    // isVisibleTo tells whether the group itself is turned on for this form, even if the window as
    // a whole is not on screen; isVisible would be false then.
    Laterais().edtDataVencimentoExit(Vazia(edt_Data) ? QDate() : edt_Data->date(),
                                     gbContratoDespesas->isVisibleTo(this));
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::b_PesquisaClick() {
    const std::optional<QString> categoria = Laterais().b_PesquisaClick();
    // No value means that no category was chosen, and the one on the form is kept.
    if (!categoria)
        return;
    edt_CategoriaEntrada->setText(*categoria);
    // setText does not emit editingFinished, so the exit step is called by hand to make the
    // importer take the new category.
    edt_CategoriaEntradaExit();
}

// Previews the document by the access key the importer holds. If abrePdf is set it replaces the
// way the PDF is opened, otherwise DanfeXml uses its own.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnPreviewClick() {
    xml_import::DanfeXml danfe(xml_import::DanfeXml::GerenciadorDaEmpresa(m_importador->CodigoEmpresa));
    if (abrePdf)
        danfe.abre = abrePdf;
    // The wait cursor belongs to this scope and ends with the method, also on an error.
    ui::HourGlass espera;
    danfe.btnPreviewClick(m_importador->nChaveAcesso);
}

// Shows the tax rules of the current item. It uses the shared viewer if one exists; otherwise it
// makes one, publishes it in the global pointer for the call and destroys it at the end.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnVisualizaRegrasImpostosClick() {
    db::MemDataSet& itens = m_importador->RxMemoryData;
    if (itens.IsEmpty())
        return;
    using invoice_items::F_Nota_Entrada_Detalhe_Item_RegrasImposto;
    std::unique_ptr<invoice_items::TF_Nota_Entrada_Detalhe_Item_RegrasImposto> proprio;
    if (!F_Nota_Entrada_Detalhe_Item_RegrasImposto) {
        proprio = std::make_unique<invoice_items::TF_Nota_Entrada_Detalhe_Item_RegrasImposto>();
        F_Nota_Entrada_Detalhe_Item_RegrasImposto = proprio.get();
    }
    // Declared after proprio, the guard runs before the viewer is destroyed, so the global pointer
    // never refers to a freed object. A viewer that existed before is left published.
    const auto solta = qScopeGuard([&] {
        if (proprio)
            F_Nota_Entrada_Detalhe_Item_RegrasImposto = nullptr;
    });
    F_Nota_Entrada_Detalhe_Item_RegrasImposto->ChamaTela(
        itens.FieldByName(QStringLiteral("id_parametro_imp_ent_ICMS")).AsChave(),
        itens.FieldByName(QStringLiteral("id_parametro_imp_ent_IPI")).AsChave(),
        itens.FieldByName(QStringLiteral("id_parametro_imp_ent_PISCOFINS")).AsChave());
}

} // namespace xelpa
