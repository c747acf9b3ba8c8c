#pragma once
// The materials receipt of an inbound invoice ("Recibo Materiais"), on A4 landscape: the invoice,
// its supplier and entry date, the purchase orders it delivers with who approved and who executed
// them, who received the goods, and its items with the quantity on the invoice and the quantity
// counted at receipt. The header with the lists is repeated on every page.

#include "framework/U_Relatorio_Default.h"

#include <memory>

class QWidget;

namespace db {
class Query;
}

namespace printing {

class TF_Relatorio_Recibo_Nota : public xelpa::TF_Relatorio_Default {
public:
    TF_Relatorio_Recibo_Nota();
    ~TF_Relatorio_Recibo_Nota() override;

    // The items (the report's rows) and the three lists, all of the invoice `sequencial_nota`.
    std::unique_ptr<db::Query> Q_Recibo;
    std::unique_ptr<db::Query> Q_Ordem_Compra;
    std::unique_ptr<db::Query> Q_Autorizante;
    std::unique_ptr<db::Query> Q_Executor;

    report::Band& QRBand1;
    report::Band& QRBand3;
    // Orders, approvers, executors ("value; " each), and the receiver, which the caller sets.
    report::Label& QRLabel9;
    report::Label& QRLabel20;
    report::Label& QRLabel21;
    report::Label& QRLabel22;

    // Opens the four queries on the invoice.
    void Abre(qint64 sequencial_nota);
    void QRBand1BeforePrint();
};

// The register's receipt: the current user confirms the password (the user name cannot be
// changed), chooses the printer and the copies, and the receipt of the register's current invoice
// (`notas`' current row) goes straight to that printer with the confirmed user as its receiver. A
// cancelled confirmation or printer dialog prints nothing.
void ImprimeReciboNota(QWidget* dono, const db::Query& notas);

} // namespace printing
