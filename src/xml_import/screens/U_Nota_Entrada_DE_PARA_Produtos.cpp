/*
 * Connects the first-generation import form to its importer and to its save. Construction builds
 * the controls and the grid columns; once the header is loaded, depoisDoCabecalho picks the page
 * and the focus by document kind. B_GravaClick copies the dates and the category into a
 * TelaGravacao and runs GravacaoGeracao1 on it, which reaches back to the form through callbacks
 * set before the call.
 */
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos.h"

#include "framework/ColunasGrade.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TNumEdit.h"
#include "xml_import/older/GravacaoGeracao1.h"
#include "xml_import/screens/U_Dados_XML_Novo.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>

namespace xelpa {

TF_Nota_Entrada_DE_PARA_Produtos* F_Nota_Entrada_DE_PARA_Produtos = nullptr;

TF_Nota_Entrada_DE_PARA_Produtos::TF_Nota_Entrada_DE_PARA_Produtos(QWidget* parent,
                                                                   xml_import::FonteImportacao* fonte,
                                                                   xml_import::FonteAnterior* fonteAnterior)
    : TelaAnteriorDoDesigner(xml_import::Geracao::Primeira, parent, fonte, fonteAnterior) {
    setObjectName(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos"));
    montaTela();

    colunasItens(false);
    ColunasGrade(*grdItensCompra, {{"ORDEM_COMPRA", "Ordem Compra", 100},
                                   {"CODIGO_MATERIAL", "Código Material", 100},
                                   {"DESCRICAO_MATERIAL", "Descrição", 300},
                                   {"QUANTIDADE", "Qtde Compra", 100},
                                   {"CODIGO_UNIDADE_MEDIDA", "Unidade", 60},
                                   {"VALOR_UNITARIO", "Valor Unitário", 110},
                                   {"VALOR_TOTAL", "Valor Total", 110}});
    publicaInstancia(F_Nota_Entrada_DE_PARA_Produtos, this);
    // The save refuses a user without the insert right.
    B_Grava->setEnabled(true);
}

QWidget* TF_Nota_Entrada_DE_PARA_Produtos::areaItens() const {
    return pgcItens;
}

void TF_Nota_Entrada_DE_PARA_Produtos::B_GravaClick() {
    xml_import::GravacaoGeracao1 gravacao(Importador());
    gravacao.foca = [this](const QString& controle) {
        if (auto* w = findChild<QWidget*>(controle))
            w->setFocus();
    };
    // The guarded pointer turns null if the screen is destroyed before the callback runs, so
    // close() is not called on a dead object.
    QPointer<TF_Nota_Entrada_DE_PARA_Produtos> tela(this);
    gravacao.aposGravar = [tela] {
        if (F_Dados_XML_Novo)
            F_Dados_XML_Novo->edt_ChaveAcesso->clear();
        if (tela)
            tela->close();
    };
    xml_import::TelaGravacao t;
    // A blank date edit goes to the save as a null QDate, not as the date the control holds while
    // blank.
    t.dataEntrada = DataVazia(edt_Data) ? QDate() : edt_Data->date();
    t.dataEmissao = DataVazia(edt_DataEmi) ? QDate() : edt_DataEmi->date();
    // Blankness is decided on the text before the numeric value is read; a blank edit gives a
    // default Chave.
    t.categoria = edt_CategoriaEntrada->text().trimmed().isEmpty()
                      ? core::Chave()
                      : xml_import::ChaveDoCampo(edt_CategoriaEntrada->Value());
    gravacao.B_GravaClick(t);
}

void TF_Nota_Entrada_DE_PARA_Produtos::depoisDoCabecalho() {
    const bool nfe = Importador().TipoDocumentoImportacao == QLatin1String("NFe");
    pgcItens->SetTabVisible(tsItensCompra, nfe);
    // The items page is activated after the tab change, so a page just hidden is not left as the
    // current one.
    pgcItens->SetActivePage(tsItensNota);
    // A disabled edit cannot take the focus, hence the entry date as second choice.
    if (edt_DataEmi->isEnabled())
        edt_DataEmi->setFocus();
    else
        edt_Data->setFocus();
}

} // namespace xelpa
