#pragma once
// The newest importer's screen: a supplier's NF-e 4.00 or CT-e 3.00/4.00 shown over the
// importer's working state (ImportadorXml), which the screen drives and applies: the header and
// party, the item grid, payables, cost distribution, referenced documents and the category's
// side groups. The Multi CT-e batch drives ImportadorXml alone and never creates this form.

#include "framework/C_DetailGrid5.h"
#include "xml_import/ImportadorXml.h"

#include <memory>

class QAction;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class DataSource;
}
namespace ui {
class DBGrid;
class DBRadioGroup;
} // namespace ui

namespace xelpa {

class TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo : public TF_DetailGrid5 {
    Q_OBJECT
public:
    // Reads the database through `fonte` when given, else through its own FonteSql.
    explicit TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(QWidget* parent = nullptr,
                                                      xml_import::FonteImportacao* fonte = nullptr);
    ~TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo() override;

    xml_import::ImportadorXml& Importador() { return *m_importador; }
    // Binds the document; raises xml_import::RecusaXml, the screen unchanged.
    void ExecutaWS(const QByteArray& xml, const QString& especie);
    // The header load, then the screen shows it.
    void CarregaDadosNotaFiscal();

    void B_NovoClick() override;
    void B_GravaClick() override;
    void edt_CategoriaEntradaExit();
    // The fill-in notice follows the entry date and the category; the date also decides whether
    // automatic entry taxes apply.
    void edt_CategoriaEntradaChange();
    void edt_DataPropertiesEditValueChanged();
    void sbInserirTituloClick();
    void sbExcluirTituloClick();
    void cxGrid2DBTableView1FornedeorPropertiesButtonClick();

    QLabel *L_Remetente, *L_Documento, *L_Valor, *lblCategoria, *lbPreenchimento;
    QDateEdit *edt_Data, *edt_DataEmi;
    QLineEdit* edt_CategoriaEntrada;
    QPushButton *b_Pesquisa, *btnPreview, *sbInserirTitulo, *sbExcluirTitulo;
    QWidget *pTituloPagar, *pnlDocRefNaoEncontrado, *pnlDocRefNaoEncontradoSaida;
    QGroupBox *gbBoletimOcorrencia, *gbOrdemCompra, *gbOrdemCompraAnimais, *grpDocReferenciados,
        *grpTituloPagar, *GBDistribuicao;
    QAction *Adiciona1, *Exclui1;
    QGroupBox *gbContratoDespesas, *GRB_RegraFinanceira;
    QPushButton* btnVisualizaRegrasImpostos;
    QLineEdit *edtContrato, *edtParcela, *edtDataVencimento;
    QLabel *txtContrato, *txtValor;
    ui::DBRadioGroup* cxDB_RegraFinanceira;
    ui::DBGrid *cxGrid1DBBandedTableView1, *cxGridDBTableView1, *cxGrid2DBTableView1,
        *cxGridDBDistribuicaoFinanceira;

protected:
    void FormShow() override;

private:
    void mostraCabecalho();
    void ligaGrades();
    void aplicaColunas();
    void aplicaTitulos();
    void aplicaCategoria();
    void regraPreenchimento();
    void escolheAdiantamentos(db::DataSet& titulos, const core::Decimal& valorTotal);

    std::unique_ptr<xml_import::FonteSql> m_fonteSql;
    std::unique_ptr<xml_import::ImportadorXml> m_importador;
};

// Set while an importer is alive.
extern TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo* F_Nota_Entrada_DE_PARA_Produtos_V3_Novo;

} // namespace xelpa
