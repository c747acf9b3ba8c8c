#pragma once
// The first importer generation's screen, "Importação de XML": a supplier's NF-e 2.00 or CT-e 1.04
// shown over its ImportadorAnterior (first generation), with the ordered items of the listed
// purchase orders on the page "Itens Compra". The XML fetch dialog creates it, hands it the
// document (its company, kind and key) and shows it once.

#include "xml_import/screens/TelaImportadorAnterior.h"

#include "ui_U_Nota_Entrada_DE_PARA_Produtos.h"

namespace xelpa {

// The form is its Designer class: the controls are its own members.
class TF_Nota_Entrada_DE_PARA_Produtos : public TelaAnteriorDoDesigner<Ui::TF_Nota_Entrada_DE_PARA_Produtos> {
    Q_OBJECT
public:
    // Reads the database through the sources given, else through its own.
    explicit TF_Nota_Entrada_DE_PARA_Produtos(QWidget* parent = nullptr,
                                              xml_import::FonteImportacao* fonte = nullptr,
                                              xml_import::FonteAnterior* fonteAnterior = nullptr);

    // "Gravar": the first generation's save (GravacaoGeracao1) over the screen's dates and category;
    // after the commit the fetch dialog's key is cleared and the screen closes.
    void B_GravaClick() override;

protected:
    void depoisDoCabecalho() override;
    QWidget* areaItens() const override;
    int alturaItens(bool nfe) const override { return nfe ? 347 : 135; }
};

// Set while the screen is alive.
extern TF_Nota_Entrada_DE_PARA_Produtos* F_Nota_Entrada_DE_PARA_Produtos;

} // namespace xelpa
