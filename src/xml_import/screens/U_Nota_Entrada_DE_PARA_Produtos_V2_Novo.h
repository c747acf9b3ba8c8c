#pragma once
// The second importer generation's screen, "Importação de XML CTe 2.00 e NFe 3.10": a supplier's
// NF-e 3.10 or CT-e 2.00 shown over its ImportadorAnterior (second generation), with the cost
// distribution of the items of direct application, the fill-in notice and the viewer of the entry
// tax rules applied to an item.

#include "xml_import/screens/TelaImportadorAnterior.h"

#include "ui_U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"

namespace invoice_items {
class TF_Nota_Entrada_Detalhe_Item_RegrasImposto;
}

namespace xelpa {

// The form is its Designer class: the controls are its own members.
class TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo
    : public TelaAnteriorDoDesigner<Ui::TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo> {
    Q_OBJECT
public:
    // Reads the database through the sources given, else through its own.
    explicit TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo(QWidget* parent = nullptr,
                                                      xml_import::FonteImportacao* fonte = nullptr,
                                                      xml_import::FonteAnterior* fonteAnterior = nullptr);

    // "Inclui Distribuição Financeira": a row for the current item, its account cell focused.
    void BIncluirDistribuicaoClick();
    // The rules of the current item, in the viewer; nothing on an empty grid.
    void btnVisualizaRegrasImpostosClick();
    // "&Importar": the second generation's save (GravacaoGeracao2); the screen closes after it.
    void B_GravaClick() override;
    // After the commit: the register shows the new invoice alone and the editor opens on it.
    void CarregaNotaImportada(core::Chave sequencial);

    // The viewer of the entry tax rules, made with the screen and released with it.
    invoice_items::TF_Nota_Entrada_Detalhe_Item_RegrasImposto* RegrasImposto;

protected:
    void antesDoCabecalho() override;
    void depoisDoCabecalho() override;
    QWidget* areaItens() const override;
    int alturaItens(bool nfe) const override { return nfe ? 262 : 135; }
    void depoisDaCategoria() override;
    void aplicaColunas() override;
    void mostraDistribuicao() override;

private:
    void ligaDistribuicao();
    void mostraPreenchimento();
    void configuraImpostoEntradaAutomatico();
};

// Set while the screen is alive.
extern TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo* F_Nota_Entrada_DE_PARA_Produtos_V2_Novo;

} // namespace xelpa
