#pragma once
// The payable editor's "Histórico Pagamento" tab: every payment, invoice settlement (approved or
// awaiting approval) and reversal of the payable, a reversal twice (the reversed movement in black,
// the reversal in red); under the grid the currency summary (legend, national panel, and for a
// payable in another currency its quotation and foreign panels) and the print of the history.

#include "payables/Titulo_Pagar_Detalhe/AbaTituloPagar.h"
#include "platform/core/Decimal.h"
#include "ui_AbaHistoricoPagamento.h"

#include <QVariant>
#include <memory>

namespace db {
class DataSource;
class Query;
} // namespace db

namespace payables {

// What the currency summary reads: the payable's currency, the installation's currencies and the
// two foreign currencies the payable was paid in, each with its symbol (empty when none).
struct MoedasDoTitulo {
    QVariant moedaTitulo;
    QVariant moedaNacional;
    QString cifraTitulo;
    QString cifraNacional;
    QString cifraEstrangeira1;
    // CONFIG_XELPA.conta_moeda_internacional (Null reads as 0).
    int contaMoedaInternacional = 0;
    QString cifraInternacional1;
    QString cifraInternacional2;
};

// Which summary panels and lines are shown, with their captions. "Em Aberto" follows the last
// "Liquidado" line shown.
struct ResumoMoedas {
    // The payable is in another currency: the quotation and foreign panels are shown, the national
    // panel narrow.
    bool estrangeira = false;
    QString tituloNacional;
    QString tituloEstrangeira;
    bool liquidado1 = false;
    bool liquidado2 = false;
    QString rotuloLiquidado1;
    QString rotuloLiquidado2;
};

ResumoMoedas ResumoDasMoedas(const MoedasDoTitulo& m);

class AbaHistoricoPagamento : public QWidget, public AbaTituloPagar, public Ui::AbaHistoricoPagamento {
    Q_OBJECT
public:
    AbaHistoricoPagamento(ContextoEditorTitulo& contexto, QWidget* parent = nullptr);
    ~AbaHistoricoPagamento() override;

    // The history, its text kept in sql_baixa and restored before each opening.
    db::Query* Q_Baixa = nullptr;
    db::DataSource* DS_Baixa = nullptr;
    db::Query* Q_ConfigXelpa = nullptr;
    db::Query* Q_Resumo = nullptr;
    db::DataSource* DS_Resumo = nullptr;
    QString sql_baixa;

    void Abre() override;
    // The page became current: the panels again; a payable with nothing open has no quotation.
    void Ativada() override;

    // Reopens the history of the payable as it stands (unfiltered).
    void AbreBaixas();
    // What was settled outside payment modalities: the history without the payments of a
    // modality row, gross values, reversals subtracted. The history is left unfiltered.
    core::Decimal TotalBaixadoSemModalidade();
    // The currency summary of the payable, applied to the panels.
    void AjustaPaineis();
    const ResumoMoedas& Resumo() const { return m_resumo; }

    // "Im&prime": the history in the report preview; nothing to print is said so.
    void b_imprimirClick();

private:
    void abreBaixas(const QString& filtro);
    MoedasDoTitulo moedas();

    ResumoMoedas m_resumo;
};

} // namespace payables
