#pragma once
// The standard duplicate ("duplicata de venda mercantil") of sales collected by duplicate instead
// of bank slip: one A4 page per receivable title with two identical copies (issuer, invoice and
// duplicate numbers and values, due date, payer, the amount in words and the acceptance text).
// The caller puts the outbound invoices into the IN-list of key 8 first.

#include <memory>

namespace db {
class DataSet;
class Query;
} // namespace db

namespace report {
class Report;
}

namespace boleto {

// The IN-list key of the invoices whose duplicates are printed.
constexpr int kClausulaDuplicatas = 8;

// The titles of the invoices in the IN-list (Q_Duplicata): those related to the invoice itself,
// and those related to its order only, which print the invoice's total as the duplicate's value;
// only companies the user may use; by payer, invoice number and due date.
std::unique_ptr<db::Query> AbreDuplicatas();

// The report over an open Q_Duplicata (ppRpDuplicata); the dataset outlives the report.
std::unique_ptr<report::Report> CriaDuplicataPadrao(db::DataSet& duplicatas);

// When the configured duplicate layout (IMPRIME_DUPLICATA) is "PADRAO" and the IN-list has titles,
// shows their duplicates in the preview. True when the layout is the standard one.
bool MostraDuplicataPadrao();

} // namespace boleto
