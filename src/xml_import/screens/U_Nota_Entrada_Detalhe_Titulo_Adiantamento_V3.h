#pragma once
// The advance picker: the supplier's open advance titles, several of which the user selects and
// adds to the importer's payables (ImportadorXml::AdicionaAdiantamentos).

#include "framework/C_Global_Form.h"
#include "platform/core/Chave.h"
#include "platform/core/Decimal.h"

#include "ui_U_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3.h"
#include "ui_U_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3_Barra.h"

#include <set>

class QToolButton;

namespace db {
class DataSet;
class DataSource;
} // namespace db
namespace ui {
class DBGrid;
}
namespace xml_import {
class ImportadorXml;
}

namespace xelpa {

// The form is its Designer classes (the client area and the tool-bar buttons): the controls are its
// own members.
class TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3
    : public TF_Single_Form,
      public Ui::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3,
      public Ui::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3_Barra {
    Q_OBJECT
public:
    TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3(xml_import::ImportadorXml& importador,
                                                   db::DataSet& titulos, QWidget* parent = nullptr);
    ~TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3() override;

    core::Decimal rVALOR_TOTAL;
    db::DataSource* DS_Titulo_Adiantamento;

    // The advances selected in the grid, by SEQUENCIAL_TITULO_PAGAR.
    std::set<core::Chave> Selecionados();
    void btnAdicionaVencimentoClick();

protected:
    void FormShow() override;

private:
    xml_import::ImportadorXml& m_importador;
    db::DataSet& m_titulos;
};

} // namespace xelpa
