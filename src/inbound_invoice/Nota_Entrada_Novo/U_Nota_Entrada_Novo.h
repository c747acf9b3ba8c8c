#pragma once
// The register of inbound invoices as the other units see it: the list form and its header record
// Q_Nota_Entrada (the invoice header that the editor edits in place). The rules that record follows
// (RegrasCabecalhoNota), the shared search bar and the inbox and Multi CT-e tabs' pages are the
// folder's own (U_Nota_Entrada_Novo_p.h).

#include "framework/C_EntryGrid2.h"
#include "platform/core/Chave.h"
#include "printing/NumeracaoNotaPropria.h"
#include "ui_U_Nota_Entrada_Novo.h"

#include <QStringList>
#include <QVariant>

class QCheckBox;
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

struct TRetornoNFOrigem;
class TF_Nota_Entrada_Novo_ImportacaoXml;
class TF_Nota_Entrada_Novo_MultiCte;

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
    core::Chave EmpresaSelecionada() const;
    // The company chosen, or the session's when none is.
    core::Chave EmpresaOuAtual() const;

    // Opens the editor on an invoice an importer has just saved: the list shows that invoice alone,
    // the editor works on it as an imported one (on its conference tab when `divergencia`).
    void AbreNotaImportada(core::Chave empresa, core::Chave nota, bool divergencia);
    // Drops every state an import leaves for the editor (the import switch, the importer's key, its
    // divergences): run when the editor on the imported invoice is left, and before a new invoice
    // or a change, so that none of it reaches another invoice.
    void EsqueceImportacao();

    // The "Histórico de Manifesto" button of an MDe cell, on the invoices tab or the inbox.
    void cxEditRepository1ButtonItem1PropertiesButtonClick();
    // "Exportar XML em pasta local" of the inbox: the period's invoices with a stored XML, each
    // checked one written under the company's base folder (TF_Nota_Entrada_ExportarXml).
    void cxButton2Click();

    // The pages of the inbox (tsImportacaoXML) and Multi CT-e (tsMultiCTe) tabs.
    TF_Nota_Entrada_Novo_ImportacaoXml& ImportacaoXml() const;
    TF_Nota_Entrada_Novo_MultiCte& MultiCte() const;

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
    void carregaSituacoes();
    void marcaSessaoSuprimento(int valor);
    // The emitter chosen in the multi-select search dialog goes into the search text.
    void pesquisaEmitente();
    // The company's parameters closed and bound to `empresa`, ready to open.
    void ligaParametros(core::Chave empresa);
    void leParametrosConsole(core::Chave empresa);

    // The invoices' search with the screen's filters (period, states, search bar, company).
    void localizaNotas();
    // The filter box of an invoice state (its letter); nullptr for another letter.
    QCheckBox* caixaDaSituacao(const QString& situacao) const;

    TF_Nota_Entrada_Novo_ImportacaoXml* m_importacaoXml = nullptr;
    TF_Nota_Entrada_Novo_MultiCte* m_multiCte = nullptr;
    printing::NotaEmImpressao m_notaImpressa;
    // The list is being opened by the search (localizaNotas), which wrote its text with its blocks
    // as the opening sets them; for a search by one key, with the company's parameters read beside
    // it, which the opening then does not read again.
    bool m_abertaPelaPesquisa = false;
    bool m_parametrosComALista = false;
};

// The invoice columns of the register's list, from "Emp." to "MDe" (the stored-XML export shows
// the same).
void ColunasNotasDoRegistro(ui::DBGrid& grade);

// The register while it exists (created by the module's open call, owned by the host's window).
extern TF_Nota_Entrada_Novo* F_Nota_Entrada_Novo;

} // namespace xelpa
