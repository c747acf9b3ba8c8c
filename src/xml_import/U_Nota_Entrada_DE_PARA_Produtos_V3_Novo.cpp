#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "framework/ColunasGrade.h"
#include "framework/U_Preview.h"
#include "platform/db/DataSource.h"
#include "platform/text/Format.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/ModalRunner.h"
#include "ui_U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/RelatorioDivergencia.h"
#include "xml_import/U_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace xelpa {

TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo* F_Nota_Entrada_DE_PARA_Produtos_V3_Novo = nullptr;

namespace {

// A date edit shows its special (blank) text at its minimum date: that is its empty value.
void Limpa(QDateEdit* e) {
    e->setSpecialValueText(QStringLiteral(" "));
    e->setDate(e->minimumDate());
}

bool Vazia(const QDateEdit* e) {
    return e->date() == e->minimumDate();
}

} // namespace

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
    m_importador->escolheAdiantamentos = [this](db::DataSet& titulos, const core::Decimal& total) {
        escolheAdiantamentos(titulos, total);
    };
    xml_import::ImportadorXml& imp = *m_importador;
    for (auto [ds, nome] : {std::pair{&imp.RxMemoryData, "DS_RxMemoryData"},
                            {&imp.RxMTitulos, "DS_RxMTitulos"},
                            {&imp.RxMDistribuicaoCusto, "DS_RxMDistribuicaoCusto"},
                            {&imp.RxMemoryDocRelacionados, "DS_RxMemoryDocRelacionados"},
                            {&imp.RxMemoryOrdemCompra, "DS_RxMemoryOrdemCompra"},
                            {&imp.RxMemoryBO, "DS_RxMemoryBO"},
                            {&imp.RxMemoryOcAnimais, "DS_RxMemoryOcAnimais"}})
        (new db::DataSource(this, ds))->setObjectName(QLatin1String(nome));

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
    ui::BindDataControls(this);

    B_Novo->setText(QStringLiteral("&Imprimir Divergencias"));
    B_Novo->setVisible(false);
    B_Grava->setText(QStringLiteral("&Importar"));
    // The save comes with the item mapping; until then nothing is imported from here.
    B_Grava->setEnabled(false);

    ui::DBGrid& itens = *cxGrid1DBBandedTableView1;
    ColunasGrade(itens, "Itens",
                 {{"id_item", "Item", 35},
                  {"ProdutoDe", "Produto", 80},
                  {"ProdutoDescricao", "Descrição", 200},
                  {"UnidadeMedida", "Unid.", 40},
                  {"ProdutoQtde", "Qtde", 70},
                  {"ProdutoUnitario", "Unitário", 80},
                  {"ProdutoValor", "Valor Bruto", 90},
                  Somada({"ProdutoValorLiquido", "Valor Líquido", 90})});
    ColunasGrade(
        itens, "Material",
        {{"ProdutoPara", "Material", 70, "", false},
         {"DescricaoProdutoPara", "Descrição", 180},
         {"UnidadeMaterial", "Unid.", 45, "", false},
         {"QuantidadeConvertida", "Qtde Estoque", 80},
         {"QuantidadeCompra", "Qtde Compra", 80},
         {"QtdeCxPc", "Qtde Cx/Pç", 60, "", false},
         {"CodigoAlmoxarifado", "Almox.", 50, "", false},
         {"AgruparMaterial", "Agrupar Qtde*", 60, "", false, true, ui::SummaryKind::None, "", -1, true}});
    ColunasGrade(itens, "CFOP", {{"CfopDe", "De", 45}, {"CfopPara", "Para", 45, "", false}});
    ColunasGrade(itens, "ICMS",
                 {{"IcmsDe", "De", 35},
                  {"IcmsPara", "Para", 40, "", false},
                  {"BaseCalculoIcms", "Base", 80},
                  {"AliquotaIcms", "Alíq.", 50},
                  {"ValorIcms", "Valor", 70}});
    ColunasGrade(
        itens, "ICMS ST",
        {{"BaseCalculoIcmsST", "Base", 80}, {"AliquotaIcmsST", "Alíq.", 50}, {"ValorIcmsST", "Valor", 70}});
    ColunasGrade(itens, "IPI",
                 {{"IpiDe", "De", 35},
                  {"IpiPara", "Para", 40, "", false},
                  {"AliquotaIPI", "Alíq.", 50},
                  {"ValorIPI", "Valor", 70}});
    ColunasGrade(itens, "PIS/COFINS",
                 {{"CofinsDe", "De", 35},
                  {"CofinsPara", "Para", 40, "", false},
                  {"AliquotaPis", "PIS", 55},
                  {"AliquotaCofins", "COFINS", 55}});
    ColunasGrade(*cxGridDBTableView1, {{"Mod", "Modelo", 45},
                                       {"Nota", "Nota", 70},
                                       {"DataEmissao", "Data Emissão", 80},
                                       {"especie", "Espécie", 50},
                                       {"serie", "Série", 40},
                                       {"chaveacesso", "Chave Acesso", 380},
                                       {"tipo_doc", "Tipo Doc.", 75}});
    ColunasGrade(*cxGrid2DBTableView1, {{"Fornecedor", "Fornecedor", 70, "", false},
                                        {"RazaoSocial", "Razão Social", 180},
                                        {"DataVencimento", "Data Vencimento", 95, "dd/mm/yyyy", false},
                                        Somada({"Valor", "Valor", 90, "###,###,###,##0.00", false}),
                                        {"AdiantamentoDescricao", "Observação", 90}});
    ColunasGrade(*cxGridDBDistribuicaoFinanceira,
                 {{"CodigoContaContabil", "Conta", 60, "", false},
                  {"ContaContabil", "Descrição", 160},
                  {"CodigoObjetoCusto", "Objeto Custo", 70, "", false},
                  {"ObjetoCusto", "Descrição", 120},
                  Somada({"Valor", "Valor", 90, "###,###,###,##0.00", false})});
    for (QDateEdit* e : {edt_Data, edt_DataEmi})
        Limpa(e);
    FirstTabField = edt_Data;
    F_Nota_Entrada_DE_PARA_Produtos_V3_Novo = this;
    setWindowState(windowState() | Qt::WindowMaximized);
}

TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::~TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo() {
    if (F_Nota_Entrada_DE_PARA_Produtos_V3_Novo == this)
        F_Nota_Entrada_DE_PARA_Produtos_V3_Novo = nullptr;
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ExecutaWS(const QByteArray& xml, const QString& especie) {
    m_importador->ExecutaWS(xml, especie);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::CarregaDadosNotaFiscal() {
    edt_CategoriaEntrada->clear();
    Limpa(edt_DataEmi);
    m_importador->CarregaDadosNotaFiscal();
    mostraCabecalho();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::mostraCabecalho() {
    const xml_import::ImportadorXml& imp = *m_importador;
    const bool nfe = imp.vTipoDocumentoXML == QLatin1String("NFe");
    cxGrid1DBBandedTableView1->setMinimumHeight(nfe ? 262 : 210);
    cxGrid1DBBandedTableView1->setMaximumHeight(nfe ? 262 : 210);
    pTituloPagar->setVisible(!nfe);
    btnPreview->setVisible(nfe);
    grpDocReferenciados->setVisible(!nfe);
    L_Remetente->setText(imp.NomeRemetente);
    L_Documento->setText(imp.NumeroNota);
    // The document's total as the clerk reads money (the state field keeps the XML text).
    L_Valor->setText(text::FormatFloat(QStringLiteral(",0.00"), imp.Cabecalho().valorTotalNumero));
    if (imp.DataEmissao != QLatin1String("//")) {
        edt_DataEmi->setDate(QDate::fromString(imp.DataEmissao, QStringLiteral("dd/MM/yyyy")));
        edt_DataEmi->setEnabled(false);
    } else
        edt_DataEmi->setEnabled(true);
    sbInserirTitulo->setEnabled(imp.permiteEditarTitulos);
    sbExcluirTitulo->setEnabled(imp.permiteEditarTitulos);
    bool ok = false;
    const qint64 categoria = edt_CategoriaEntrada->text().trimmed().toLongLong(&ok);
    lbPreenchimento->setVisible(Vazia(edt_Data) || !ok || categoria == 0);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::FormShow() {
    TF_DetailGrid5::FormShow();
    CarregaDadosNotaFiscal();
    pnlDocRefNaoEncontrado->setVisible(false);
    pnlDocRefNaoEncontradoSaida->setVisible(false);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::escolheAdiantamentos(db::DataSet& titulos,
                                                                    const core::Decimal& valorTotal) {
    auto* picker = new TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3(*m_importador, titulos, this);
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
