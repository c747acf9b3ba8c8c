#pragma once
// The printed payment history of a payable ("Histórico Pagamento", A4): the payable's company,
// supplier, number, due date and value; one line per event of the history; the summary of the
// original, updated, settled and open values.

#include "framework/U_Relatorio_Default.h"

namespace db {
class DataSet;
} // namespace db

namespace payables {

class RelatorioHistoricoPagamento : public xelpa::TF_Relatorio_Default {
public:
    // The history's rows, the payable (the list form's row) and the settled summary.
    RelatorioHistoricoPagamento(db::DataSet& baixas, db::DataSet& titulo, db::DataSet& resumo);

    report::Band& QRBandCabecalho;
    report::Band& QRBandDetalhe;
    report::Band& QRBandResumo;
    report::Label& QRLabelLiquidadoN;
    report::Label& QRLabelLiquidado1;
    report::DBText& QRDBTextLiquidado1;
    report::Label& QRLabelEmAberto;
    report::DBText& QRDBTextEmAberto;

    // As the screen's summary: without the first foreign line, "Em Aberto" takes its place; the
    // national line takes the screen's label.
    void AjustaResumo(bool liquidado1, const QString& rotuloNacional);
};

} // namespace payables
