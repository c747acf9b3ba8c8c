#pragma once
// The register of inbound invoices: the list form, its header record Q_Nota_Entrada (the invoice
// header that the editor edits in place) and the rules that record follows.

#include "edocs/manager/GerenciadorDocumentos.h"
#include "framework/C_EntryGrid2.h"
#include "inbound_invoice/RegrasCabecalhoNota.h"
#include "printing/NumeracaoNotaPropria.h"
#include "ui_U_Nota_Entrada_Novo.h"

#include <QVariant>
#include <memory>

class QCheckBox;
class QColor;
class QDateEdit;
class QWidget;

namespace ui {
class DBGrid;
}
namespace db {
class DataSource;
class Query;
class StoredProc;
class UpdateSql;
} // namespace db

namespace xelpa {

// The register is the calling list of the print layouts: they print its current invoice, and the
// self-numbering ones show their number in its row.
class TF_Nota_Entrada_Novo : public TF_EntryGrid2,
                             public Ui::TF_Nota_Entrada_Novo,
                             public printing::ListaEmImpressao {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Novo(QWidget* parent = nullptr);
    ~TF_Nota_Entrada_Novo() override;

    // The header record and what the editor and the other subsystems read through this form
    db::Query* Q_Nota_Entrada = nullptr;
    db::UpdateSql* Upd_Nota_Entrada = nullptr;
    db::DataSource* DS_Nota_Entrada = nullptr;
    db::Query* Q_Empresa = nullptr;
    db::DataSource* DS_Empresa = nullptr;
    db::Query* Q_ConfigXelpa = nullptr;
    db::Query* Q_NotaEntradaParametro = nullptr;
    db::Query* qryFluxoEntrada = nullptr;
    db::Query* Q_BuscaNFOrigem = nullptr;
    db::StoredProc* SP_DESCRICAO_SITUACAO_TELAS = nullptr;
    // The mask of the invoice number: the company's document mask where the installation's country
    // numbers documents so (5860), else none.
    QString MascaraNumero();

    // Every control of U_Nota_Entrada_Novo.ui is a public member of the generated class this form
    // inherits, named as in Designer (`CkbAbertas`, `view_NotasEntrada`).

    // Pop-up menu additions
    QAction* ExecutaConsulta1 = nullptr;
    QAction* eDoc1 = nullptr;
    QAction* ImportaXML1 = nullptr;

    // Kept state
    QString SQLOriginalNotaEntrada;
    bool vAtivaCadNotaEntrada = true;
    bool telaChamadaNotaEntrada = false;
    QString vFluxoEntrada;
    int utiliza_nfe = 0;
    int tipo_ambiente = 0;
    int tipo_emissor = 0;
    QString vCalculoFaturamento;
    bool v_AprovacaoTituloPagar = false;
    bool v_ExibeMensagem = false;
    // Set by the header's key checks and the divergence check; the editor opens its conference
    // tab when set.
    bool encontrouDivergencia = false;
    bool geraCustoMedio = false;
    // The editor works on an invoice that a supplier-XML importer has just created and saved: the
    // header, close and category rules skip their interactive checks. The importer screens hand it
    // to their save, which sets it from the commit on; it ends with the import, and a new invoice
    // and a change start without it.
    bool notaGeradaPorImportacao = false;
    bool vLimpaMemo = false;
    QVariant codEmpresa;

    // Handlers
    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void btnLocalizaClick();
    void BtneDocClick();
    void pgPrincipalChange();
    void Combo_EmpresaCloseUp();
    void ComboCampoCloseUp();
    void ComboOperadorCloseUp();
    void Word_SearchChange();
    void Word_SearchExit();
    void btnPesquisaEmitenteClick();
    void view_NotasEntradaDblClick();
    void btn_ExportaExcelNotaEntradaClick();
    // Printing: the configured layout, the single-invoice report, the materials receipt.
    void b_imprime_notaClick();
    void BtnImprime1Click();
    void b_reciboClick();

    // The register's own page printer, which its print button hands to the layouts.
    pageprinter::TRDprint* RDprint = nullptr;
    // The invoice being printed: the current row of Q_Nota_Entrada and the rural property chosen
    // for the print (`id_propriedade`).
    printing::NotaEmImpressao& NotaImpressa() override { return m_notaImpressa; }

    // The invoice that the given one complements, followed back to the first of its chain; the
    // given one when it complements none. An invoice already visited ends the walk.
    TRetornoNFOrigem BuscaNFOrigem(const TRetornoNFOrigem& NF);

    // The company chosen in Combo_Empresa; 0 for "<Todas>" and when none is chosen.
    double EmpresaSelecionada() const;

    // Opens the editor on an invoice an importer has just saved: the list shows that invoice alone,
    // the editor works on it as an imported one (on its conference tab when `divergencia`).
    void AbreNotaImportada(double empresa, double nota, bool divergencia);
    // Drops every state an import leaves for the editor (the import switch, the importer's key, its
    // divergences): run when the editor on the imported invoice is left, and before a new invoice
    // or a change, so that none of it reaches another invoice.
    void EsqueceImportacao();

    // --- The inbox of received documents ("Importação XML", U_Nota_Entrada_Novo_ImportacaoXml.cpp):
    // the NF-e and CT-e the tax authority reports for the company that are no invoice yet. Its
    // check marks live only in Q_ImportaXML (cached, never applied).
    db::Query* Q_ImportaXML = nullptr;
    db::DataSource* DS_ImportaXML = nullptr;
    // The company's document-manager settings (without the password: only whether one is set).
    db::Query* Q_ParametrosEDoc = nullptr;
    QString SQLOriginalImportaXML;
    // Filled by ConfiguraConexaoEDoc.
    QString ServerURL;
    QString e_delimitador;

    void view_ImportacaoXmlCheckPropertiesEditValueChanged();
    // The "Histórico de Manifesto" button of an MDe cell, on the invoices tab or the inbox.
    void cxEditRepository1ButtonItem1PropertiesButtonClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void btnIgnorarImportacaoClick();
    void btnDesfazerIgnorarImportacaoClick();
    void cbExibiDocumentosImportacaoXmllgnoradaClick();
    void btnForcarDownloadXMLClick();
    void btnExportaExcelClick();
    // "&Gerar Nota Entrada": the one checked authorised document becomes an invoice through the
    // newest importer, after its checks.
    void b_importa_notaClick();
    // "Manifestação": the chosen event for 1 to 50 checked keys.
    void b_mdeClick();

    // Checked rows, and those of them whose state is 'AUTORIZADA'.
    int ContaRecebidosAutorizados() const;
    int ContaRecebidosMarcados() const;
    // Appends a line to the result box in that colour (and bold) and shows it at once.
    void ExibeResultado(const QString& texto, const QColor& cor, bool negrito = false);
    // One document to the importer; ends silently (its red line written) on a refusal.
    void ImportaDocumentoRecebido(const QVariant& empresa, const QString& chave, const QString& especie,
                                  const QString& numero);
    // The layout version of a stored document ("4.00"; empty when none is found).
    QString VersaoXML(const QByteArray& xml, const QString& especie) const;
    // "Operação não permitida, a Nota está Cancelada." for a cancelled state, else empty.
    static QString MensagemNotaCancelada(const QString& situacao);
    // Reads and checks the selected company's document-manager settings: each missing one is a red
    // line and then an exception; loaded, a black line names the address.
    void ConfiguraConexaoEDoc();
    // Sends the dialog's event for each of its keys and reports each reply.
    void EnviaManifesto(const QString& especie, const QString& arquivoInvalido,
                        const QString& cienciaConfirmada);
    // The document manager's client of the selected company, its password read for the request.
    edocs::GerenciadorDocumentos IdHTTP1() const;
    // "Exportar XML em pasta local": the period's invoices with a stored XML, each checked one
    // written under the company's base folder (TF_Nota_Entrada_ExportarXml).
    void cxButton2Click();

    // --- The Multi CT-e batch ("Multi CTe", U_Nota_Entrada_Novo_MultiCte.cpp): the carrier
    // platform's freight documents of the emission period not finished yet, each turned into an
    // invoice with no window (ImportacaoMultiCTe). Q_MultiCTE is cached and never applied.
    db::Query* Q_MultiCTE = nullptr;
    db::DataSource* DS_MultiCTE = nullptr;
    QString SQLOriginalMultiCTE;
    // The category of the row imported last.
    double id_categoria_MultiCTe = 0;
    // "Importar Multi CTe": the current row imported; its outcome is in its log, shown once the tab
    // is searched again.
    void btnImportarMultiCTEClick();
    // "Posicionar na Inconsistência" (and the double click): the row's invoice (opened in the editor
    // while it is open or divergent), else its document in the inbox, found by its key.
    void btnPosicinarInconcistenciaClick();
    void view_MultiCTEDblClick();
    // The log of the current row's kind under that integration protocol (the editor's item save
    // writes its refusals so).
    void GravaLogErroMultiCTE(const QString& FProtocoloIntegracao, const QString& FMessage);

protected:
    void FormShow() override;

private:
    void criaRegistro();
    // The editor on the list's current invoice; an imported one keeps the editor's import switch.
    void alteraNotaAtual(bool importada, bool divergencia);
    void Q_Nota_EntradaBeforeOpen();
    void Q_Nota_EntradaAfterOpen();
    void Q_Nota_EntradaAfterScroll();
    void Q_Nota_EntradaAfterInsert();
    // The screen adapter of the header's save rules (RegrasCabecalhoNota).
    void Q_Nota_EntradaBeforePost();
    void Q_Nota_EntradaAfterPost();
    void Q_Nota_EntradaBeforeDelete();
    // What the header's rules read of the editor, and what their result sets on the forms.
    EstadoCabecalho estadoDoEditor() const;
    void aplicaResultado(const ResultadoCabecalho& r);

    // An editor control the editor's public names do not carry, by its name; null without it.
    QWidget* controleEditor(const char* nome) const;
    void carregaSituacoes();
    void marcaSessaoSuprimento(int valor);
    // "<Todas>" is refused for New and the other tabs' searches.
    void exigeEmpresa();
    // The emitter chosen in the multi-select search dialog goes into the search text.
    void pesquisaEmitente();
    void leParametrosConsole(double empresa);

    // The search bar's condition on the active tab: the column of the chosen field (given by the
    // tab) compared with the typed text, a bound value (:FILTRO_1); empty without text. Refuses a
    // text that is no number for a numeric field; a key or tax id is compared without its marks.
    struct CondicaoDaPesquisa {
        QString condicao;
        QVariant valor;
        bool porChave = false; // a key typed: any state and period
    };
    CondicaoDaPesquisa condicaoDaPesquisa(QString (*coluna)(const QString& campo));
    // The inbox's column that a search field compares.
    static QString colunaPesquisaImportacaoXml(const QString& campo);
    // The statement of the inbox or the Multi CT-e list made ready for its search: the kept text,
    // the search bar's condition on the tab's columns, the selected company, the emission period.
    void preparaPesquisaDaAba(db::Query& q, const QString& sql, QString (*coluna)(const QString& campo),
                              const QDateEdit& inicial, const QDateEdit& final);

    // The invoices' search with the screen's filters (period, states, search bar, company).
    void localizaNotas();
    // The filter box of an invoice state (its letter); nullptr for another letter.
    QCheckBox* caixaDaSituacao(const QString& situacao) const;

    // The inbox (U_Nota_Entrada_Novo_ImportacaoXml.cpp).
    void criaImportacaoXml();
    // The inbox's search; the result box is cleared first when `limpaResultado`.
    void localizaImportacaoXml(bool limpaResultado);
    void Q_ImportaXMLAfterScroll();
    void ignoraImportacao(int ignorar, const QString& pergunta);
    // The row of the inbox with the key; false when it is not listed.
    bool posicionaChave(const QString& chave);
    // Checks the one checked authorised row and imports it; true when it failed with a message.
    bool geraNotaDoMarcado();

    // The Multi CT-e tab (U_Nota_Entrada_Novo_MultiCte.cpp).
    void criaMultiCte();
    void localizaMultiCte();
    // The Multi CT-e list's column that a search field compares.
    static QString colunaPesquisaMultiCte(const QString& campo);

    edocs::ParametrosManager m_manager; // ConfiguraConexaoEDoc's, without its password

    printing::NotaEmImpressao m_notaImpressa;
};

// The invoice columns of the register's list, from "Emp." to "MDe" (the stored-XML export shows
// the same).
void ColunasNotasDoRegistro(ui::DBGrid& grade);

// The register while it exists (created by the module's open call, owned by the host's window).
extern TF_Nota_Entrada_Novo* F_Nota_Entrada_Novo;

} // namespace xelpa
