#pragma once
// The single-invoice report ("Nota de Entrada"): one page summing up the register's current
// invoice for a destination company: number, origin and destination companies, entry and issue
// dates, items total, invoice total, and its materials with the company's average cost today.
// The invoice is the current row of the register's header record, read when the report runs.

#include "framework/U_Relatorio_Default.h"

#include <memory>

namespace db {
class Query;
}

namespace printing {

class TF_Relatorio_Nota_Entrada_Unica : public xelpa::TF_Relatorio_Default {
public:
    // `notas`: the register's header record; its current row is the invoice.
    explicit TF_Relatorio_Nota_Entrada_Unica(const db::Query& notas);
    ~TF_Relatorio_Nota_Entrada_Unica() override;

    // One row, so that the body prints once.
    std::unique_ptr<db::Query> Query1;
    // The invoice's items with the average cost of each material.
    std::unique_ptr<db::Query> Q_Item_Entrada;

    report::Band& Corpo;
    report::Band& Materiais;
    report::Label& NotaEntradaID;
    report::Label& EmpresaOrigemID;
    report::Label& EmpresaDestinoID;
    report::Label& DataEntrada;
    report::Label& DataEmissao;
    report::Label& TotalItens;
    report::Label& TotalGeral;

    // The destination company as the user typed it.
    void SetEmpresaDestino(const QString& empresa);
    QString EmpresaDestino() const { return FEmpresaDestinoID; }

    void F_Relatorio_Nota_Entrada_UnicaBeforePrint();
    void QRBand2BeforePrint();

private:
    const db::Query& m_notas;
    QString FEmpresaDestinoID;
};

} // namespace printing
