/*
 * Runs the second-generation import form: it ties the entry date and the category to the fill-in
 * notice and to the automatic entry taxes, and keeps the items grid in step with what the importer
 * allows to be edited. The importer holds the decisions; after each event the methods here read
 * them back and apply them to buttons, columns and groups. Saving collects the form's values in a
 * TelaGravacao, hands GravacaoGeracao2 its callbacks and closes the form once the save returns.
 */
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"

#include "framework/ColunasGrade.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/TNumEdit.h"
#include "xml_import/older/GradeItensAnterior.h"
#include "xml_import/older/GravacaoGeracao2.h"
#include "xml_import/screens/ColunaComBotao.h"
#include "xml_import/screens/U_Dados_XML_Novo.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace xelpa {

TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo* F_Nota_Entrada_DE_PARA_Produtos_V2_Novo = nullptr;

TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo(
    QWidget* parent, xml_import::FonteImportacao* fonte, xml_import::FonteAnterior* fonteAnterior)
    : TelaAnteriorDoDesigner(xml_import::Geracao::Segunda, parent, fonte, fonteAnterior) {
    setObjectName(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V2_Novo"));
    montaTela();
    B_Grava->setText(QStringLiteral("&Importar"));
    B_Grava->setEnabled(true);
    RegrasImposto = new invoice_items::TF_Nota_Entrada_Detalhe_Item_RegrasImposto(this);

    colunasItens(true);
    ColunasGrade(*cxGrid5, {{"CodigoContaContabil", "Código", 65, "", false},
                            {"ContaContabil", "Conta Contábil", 160},
                            {"CodigoObjetoCusto", "Código", 65, "", false},
                            {"ObjetoCusto", "Objeto Custo", 120},
                            Somada({"Valor", "Valor", 90, ",0.00", false, true, ui::SummaryKind::None,
                                    "###,###,###,##0.00"})});

    // The entry date feeds both the notice and the entry tax decision, so a change refreshes the
    // two; the category text affects the notice alone here.
    ui::Connect(edt_Data, &QDateEdit::dateChanged, this, [this] {
        mostraPreenchimento();
        configuraImpostoEntradaAutomatico();
    });
    ui::Connect(edt_CategoriaEntrada, &QLineEdit::textChanged, this, [this] { mostraPreenchimento(); });
    ui::Connect(btnVisualizaRegrasImpostos, &QPushButton::clicked, this,
                [this] { btnVisualizaRegrasImpostosClick(); });
    ligaDistribuicao();
    publicaInstancia(F_Nota_Entrada_DE_PARA_Produtos_V2_Novo, this);
}

// Both search columns share one button delegate. It passes the field name of the clicked column to
// the importer, which picks the search, so another searchable column needs its field in the list
// below.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::ligaDistribuicao() {
    // The account's and the cost object's searches at the end of their cells, F3 the same.
    auto* botoes = new ColunaComBotao(cxGrid5, [this](const QModelIndex& cell, bool) {
        Importador().BotaoDistribuicao(cxGrid5->Column(cell.column()).fieldName);
    });
    for (const char* campo : {"CodigoContaContabil", "CodigoObjetoCusto"})
        cxGrid5->setItemDelegateForColumn(cxGrid5->ColumnByField(QLatin1String(campo)), botoes);
    menuDaGrade(cxGrid5, BIncluirDistribuicao, BExcluirDistribuicao);
    ui::Connect(BIncluirDistribuicao, &QPushButton::clicked, this, [this] { BIncluirDistribuicaoClick(); });
    ui::Connect(BExcluirDistribuicao, &QPushButton::clicked, this,
                [this] { Importador().BExcluirDistribuicaoClick(); });
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::BIncluirDistribuicaoClick() {
    // When the importer adds no row, the focus and the selected column stay as they were.
    if (!Importador().BIncluirDistribuicaoClick())
        return;
    cxGrid5->setFocus();
    cxGrid5->SetSelectedColumn(cxGrid5->ColumnByField(QStringLiteral("CodigoContaContabil")));
}

QWidget* TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::areaItens() const {
    return cxGrid1;
}

// Gives the importer the entry date, null when blank, and only then reads its flag, so the rules
// button shows the state that this date leads to.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::configuraImpostoEntradaAutomatico() {
    Importador().ConfiguraImpostoEntradaAutomatico(DataVazia(edt_Data) ? QDate() : edt_Data->date());
    btnVisualizaRegrasImpostos->setVisible(Importador().vImpostoEntradaAutomatico);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::antesDoCabecalho() {
    configuraImpostoEntradaAutomatico();
}

// Runs once the header is in place, so the notice and the column permissions reflect the loaded
// document.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::depoisDoCabecalho() {
    mostraPreenchimento();
    aplicaColunas();
}

// A new category can change the tax flag and the column permissions, so the notice, the button and
// the grid are all refreshed from the importer.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::depoisDaCategoria() {
    mostraPreenchimento();
    btnVisualizaRegrasImpostos->setVisible(Importador().vImpostoEntradaAutomatico);
    aplicaColunas();
}

// Sets the read-only state of the tax columns. A field listed in AliquotasSomenteLeitura stays
// read-only even when ColunasImpostoEditaveis is true, and a field with no column in this grid is
// skipped. ApplyColumns comes last, after the column settings it has to put into effect.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::aplicaColunas() {
    ui::DBGrid& itens = *cxGrid1;
    const xml_import::GradeItensAnterior& regras = Importador().Itens();
    const std::set<QString>& fixas = regras.AliquotasSomenteLeitura();
    // While the entry tax rules write the tax columns, none of them is edited.
    for (const char* campo : xml_import::kColunasImpostoDaGrade)
        if (const int c = itens.ColumnByField(QLatin1String(campo)); c >= 0)
            itens.EditColumn(c).readOnly =
                fixas.count(QLatin1String(campo)) > 0 || !regras.ColunasImpostoEditaveis();
    itens.ApplyColumns();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::mostraDistribuicao() {
    GBDistribuicao->setVisible(Importador().Itens().DistribuicaoVisivel());
}

// Shows the notice until there is an entry date and a non-zero whole number as category. With a
// date set, "12" hides it, while "", "0" and "12a" keep it visible, as the last one fails to
// parse.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::mostraPreenchimento() {
    bool ok = false;
    const qint64 categoria = edt_CategoriaEntrada->text().trimmed().toLongLong(&ok);
    lbPreenchimento->setVisible(DataVazia(edt_Data) || !ok || categoria == 0);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::btnVisualizaRegrasImpostosClick() {
    db::DataSet& itens = Importador().RxMemoryData;
    if (itens.IsEmpty())
        return;
    // The three rule ids come from the data set's current row, which is why an empty set returns
    // above.
    auto id = [&itens](const char* campo) {
        return itens.FieldByName(QLatin1String(campo)).AsChave();
    };
    RegrasImposto->ChamaTela(id("id_parametro_imp_ent_ICMS"), id("id_parametro_imp_ent_IPI"),
                             id("id_parametro_imp_ent_PISCOFINS"));
}

// Saves with what the form holds; blank dates stay null and a category that is not a number
// becomes 0. If the save throws, close() is not reached and the form stays open with its data.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::B_GravaClick() {
    xml_import::TelaGravacao t;
    if (!DataVazia(edt_Data))
        t.dataEntrada = edt_Data->date();
    if (!DataVazia(edt_DataEmi))
        t.dataEmissao = edt_DataEmi->date();
    bool ok = false;
    const qint64 categoria = edt_CategoriaEntrada->text().trimmed().toLongLong(&ok);
    t.categoria = core::Chave(ok ? categoria : 0);

    xml_import::GravacaoGeracao2 gravacao(Importador());
    gravacao.foca = [this](const QString& controle) {
        if (auto* w = findChild<QWidget*>(controle))
            w->setFocus();
    };
    // The panel is raised above its siblings, and repaint() draws it at once instead of waiting
    // for the event loop.
    gravacao.aguarde = [this](bool mostra) {
        pnlGerandoNota->move(400, 264);
        pnlGerandoNota->raise();
        pnlGerandoNota->setVisible(mostra);
        pnlGerandoNota->repaint();
    };
    gravacao.moverXML = [] {
        if (F_Dados_XML_Novo)
            F_Dados_XML_Novo->moverXML();
    };
    gravacao.abreNota = [this](const xml_import::ResultadoGravacao& r) {
        CarregaNotaImportada(r.nota);
    };
    // The save gets the address of the register screen's own flag, or null when that screen is not
    // open.
    gravacao.notaImportada = F_Nota_Entrada_Novo ? &F_Nota_Entrada_Novo->notaGeradaPorImportacao : nullptr;
    gravacao.B_GravaClick(t);
    close();
}

// Does nothing when the register screen is not open; the invoice is already saved by then.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::CarregaNotaImportada(core::Chave sequencial) {
    if (F_Nota_Entrada_Novo)
        F_Nota_Entrada_Novo->AbreNotaImportada(Importador().CodigoEmpresa, sequencial, false);
}

} // namespace xelpa
