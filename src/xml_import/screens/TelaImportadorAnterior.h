#pragma once
// What the two older importer screens share: the header panel (party, number, total, dates, entry
// category, purchase-order list, DANFE), the item grid, the payables and the referenced documents,
// all shown over an ImportadorAnterior, and the handlers of those controls. Each screen is its own
// unit with its own Designer file (TF_Nota_Entrada_DE_PARA_Produtos for the first generation,
// TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo for the second); the controls named alike in both files
// are bound here.

#include "framework/C_DetailGrid5.h"
#include "xml_import/older/ImportadorAnterior.h"
#include "xml_import/older/OrdensCompraAnterior.h"
#include "xml_import/shared/PreviaDanfe.h"

#include <functional>
#include <memory>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class DBGrid;
class TNumEdit;
} // namespace ui

namespace xelpa {

class TelaImportadorAnterior : public TF_DetailGrid5 {
    Q_OBJECT
public:
    ~TelaImportadorAnterior() override;

    xml_import::ImportadorAnterior& Importador() { return *m_importador; }
    // The hand-over: binds the document ("NFE" or "CTE"); raises xml_import::RecusaXml, the screen
    // unchanged.
    void ExecutaWS(const QByteArray& xml, const QString& especie);
    // The header load, then the screen shows it (FormShow runs it; the batch may call it).
    void CarregaCabecalho();

    // The document manager the DANFE is asked from; unset, the import company's (XELPA_NFE.PARAMETROS).
    std::function<xml_import::GerenciadorDanfe()> gerenciadorDanfe;
    // Opens the DANFE written; the desktop's program when not set.
    std::function<bool(const QString& arquivo)> abrePdf;

    void B_NovoClick() override;
    void B_GravaClick() override;
    void B_OrdemCompraClick();
    void B_LimpaOCClick();
    void btnPreviewClick();
    void b_PesquisaClick();
    void edt_CategoriaEntradaExit();
    // "Inclui Titulo": the new row's supplier cell takes the focus.
    void sbInserirTituloClick();

    QLabel *L_Remetente, *L_Documento, *L_Valor, *lblCategoria, *Label2;
    QDateEdit *edt_DataEmi, *edt_Data;
    ui::TNumEdit* edt_CategoriaEntrada;
    QPushButton *b_Pesquisa, *btnPreview, *B_OrdemCompra, *B_LimpaOC, *sbInserirTitulo, *sbExcluirTitulo;
    QPlainTextEdit* Memo_OrdemCompra;
    QWidget* pTituloPagar;
    QGroupBox *grpTituloPagar, *grpDocReferenciados;
    ui::DBGrid *cxGrid1, *cxGrid2, *cxGrid3;

protected:
    TelaImportadorAnterior(xml_import::Geracao geracao, QWidget* parent, xml_import::FonteImportacao* fonte,
                           xml_import::FonteAnterior* fonteAnterior);
    // After the screen's Designer file is set up: binds the shared controls and their handlers.
    void ligaTela();
    // The item grid's bands and columns (the second generation's own columns with `segunda`).
    void colunasItens(bool segunda);
    void FormShow() override;
    // What a screen does before and after the shared header is shown.
    virtual void antesDoCabecalho() {}
    virtual void depoisDoCabecalho() = 0;
    // The item area's height for the document's kind.
    virtual QWidget* areaItens() const = 0;
    virtual int alturaItens(bool nfe) const = 0;
    // After every category exit, also one that stopped: what the screen shows of the category.
    virtual void depoisDaCategoria() {}
    // The item grid's columns as the rules leave them (read-only rates, tax columns).
    virtual void aplicaColunas() {}
    virtual void mostraDistribuicao() {}

    // The grid's pop-up menu "&Adiciona" and "&Exclui", which press the buttons.
    static void menuDaGrade(ui::DBGrid* grade, QPushButton* inclui, QPushButton* exclui);
    static bool DataVazia(const QDateEdit* e);
    static void LimpaData(QDateEdit* e);

    // Makes the screen its global instance (F_<screen>) once it is built; the instance is cleared
    // when the screen goes, unless another took its place.
    template <typename Tela> void publicaInstancia(Tela*& global, Tela* tela) {
        global = tela;
        m_limpaInstancia = [&global, tela] {
            if (global == tela)
                global = nullptr;
        };
    }

private:
    void mostraMemo();
    // The payables' buttons and grid as the importer allows their editing.
    void aplicaTitulos();
    void ligaGradeItens();

    std::function<void()> m_limpaInstancia;

    std::unique_ptr<xml_import::FonteSql> m_fonteSql;
    std::unique_ptr<xml_import::FonteSqlAnterior> m_fonteSqlAnterior;
    // The working rows the screen shows and edits, handed to the importer; they outlive it.
    xml_import::LinhasImportacaoAnterior m_linhas;
    std::unique_ptr<xml_import::ImportadorAnterior> m_importador;
};

// An older screen over its Designer class: the controls are the screen's own members, and those
// both screens share are the base's (found by their names, so that the shared handlers and the
// callers holding a TelaImportadorAnterior reach them).
template <class UiTela> class TelaAnteriorDoDesigner : public TelaImportadorAnterior, public UiTela {
public:
    using TelaImportadorAnterior::L_Remetente, TelaImportadorAnterior::L_Documento,
        TelaImportadorAnterior::L_Valor, TelaImportadorAnterior::lblCategoria, TelaImportadorAnterior::Label2,
        TelaImportadorAnterior::edt_DataEmi, TelaImportadorAnterior::edt_Data,
        TelaImportadorAnterior::edt_CategoriaEntrada, TelaImportadorAnterior::b_Pesquisa,
        TelaImportadorAnterior::btnPreview, TelaImportadorAnterior::B_OrdemCompra,
        TelaImportadorAnterior::B_LimpaOC, TelaImportadorAnterior::sbInserirTitulo,
        TelaImportadorAnterior::sbExcluirTitulo, TelaImportadorAnterior::Memo_OrdemCompra,
        TelaImportadorAnterior::pTituloPagar, TelaImportadorAnterior::grpTituloPagar,
        TelaImportadorAnterior::grpDocReferenciados, TelaImportadorAnterior::cxGrid1,
        TelaImportadorAnterior::cxGrid2, TelaImportadorAnterior::cxGrid3;

protected:
    using TelaImportadorAnterior::TelaImportadorAnterior;
    // The Designer file set up as the client area, then the shared controls bound.
    void montaTela() {
        SetupClient(static_cast<UiTela&>(*this));
        ligaTela();
    }
};

} // namespace xelpa
