#pragma once
// The newest importer's screen: a supplier's NF-e 4.00 or CT-e 3.00/4.00 shown over the
// importer's working state (ImportadorXml), which the screen drives and applies: the header and
// party, the item grid, payables, cost distribution, referenced documents and the category's
// side groups. The Multi CT-e batch drives ImportadorXml alone and never creates this form.

#include "framework/C_DetailGrid5.h"
#include "xml_import/newest/ImportadorXml.h"
#include "xml_import/newest/LateraisImportacaoXml.h"
#include "xml_import/newest/LinhasImportacaoXml.h"
#include "xml_import/shared/GravacaoImportacaoXml.h"

#include "ui_U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include <QList>
#include <QString>
#include <memory>

class QAction;

namespace xelpa {

// The form is its Designer class: the controls are its own members.
class TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo : public TF_DetailGrid5,
                                                 public Ui::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo {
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
    void b_add_ordemClick();
    void b_exclui_ordemClick();
    void BIncluirDistribuicaoClick();
    void BExcluirDistribuicaoClick();
    void cxGrid5DBCodigoContaContabilPropertiesButtonClick();
    void cxGrid5DBCodObjetoCustoPropertiesButtonClick();

    // The side functions, the DANFE preview and the entry tax rules of the current item.
    void btnAdicionaBOClick();
    void btnExcluiBOClick();
    void btnAdicionaOcAnimaisClick();
    void btnExcluiOcAnimaisClick();
    void btnContratoClick();
    void edtContratoExit();
    void btnParcelaClick();
    void edtParcelaExit();
    void edtDataVencimentoExit();
    void b_PesquisaClick();
    void btnPreviewClick();
    void btnVisualizaRegrasImpostosClick();
    xml_import::LateraisImportacaoXml& Laterais() { return m_importador->Laterais(); }
    // What the save reads of the screen.
    xml_import::TelaGravacao DadosDaTela() const;
    // Opens the DANFE's PDF; the desktop's program by default (tests record it instead).
    std::function<bool(const QString& arquivo)> abrePdf;

    // The menu actions of the payables and the distribution grids (made in code).
    QAction *Adiciona1, *Exclui1, *Adiciona4, *Exclui4;

protected:
    void FormShow() override;
    // Leaving after the clerk typed in a grid asks first; after the save it does not.
    bool FormClose() override;

private:
    void mostraCabecalho();
    void ligaGrades();
    void aplicaColunas();
    void aplicaTitulos();
    void aplicaCategoria();
    void regraPreenchimento();
    void ligaOrdensEDistribuicao();
    // The warning panels of the referenced documents of a CT-e, by their rows.
    void aplicaAvisosDocumentos();
    void escolheAdiantamentos(db::DataSet& titulos, const core::Decimal& valorTotal);
    void ligaLaterais();
    void mostraContrato();

    // A grid row still missing "Para" codes: its first such column and the line that names them.
    struct Falta {
        int linha;
        int coluna;
        QString texto;
    };
    QList<Falta> faltas() const;
    // The cell of the missing code made current and scrolled into view (and focused).
    void mostraFalta(const Falta& f, bool foca);

    std::unique_ptr<xml_import::FonteSql> m_fonteSql;
    // The working rows the screen shows and edits, handed to the importer; they outlive it.
    xml_import::LinhasImportacaoXml m_linhas;
    std::unique_ptr<xml_import::ImportadorXml> m_importador;
    bool m_digitado = false;
};

// Set while an importer is alive.
extern TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo* F_Nota_Entrada_DE_PARA_Produtos_V3_Novo;

} // namespace xelpa
