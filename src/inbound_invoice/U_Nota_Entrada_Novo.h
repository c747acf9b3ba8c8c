#pragma once
// The register of inbound invoices: the list form, its header record Q_Nota_Entrada (the invoice
// header that the editor edits in place) and the rules that record follows.

#include "framework/C_EntryGrid2.h"
#include "inbound_invoice/RegrasCabecalhoNota.h"
#include "printing/NumeracaoNotaPropria.h"
#include "ui_U_Nota_Entrada_Novo.h"

#include <QVariant>
#include <memory>

class QWidget;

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

    printing::NotaEmImpressao m_notaImpressa;
};

// The register while it exists (created by the module's open call, owned by the host's window).
extern TF_Nota_Entrada_Novo* F_Nota_Entrada_Novo;

} // namespace xelpa
