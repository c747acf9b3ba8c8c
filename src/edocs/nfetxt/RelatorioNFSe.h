#pragma once
// The service-invoice conference report (RelatorioNFSe): an A4 copy of each NFS-e of an IN-list
// for the clerk to check, one document a page: the issuer with the company logo, the RPS number,
// series and issue date; the service taker; the services; the instalments; the values with the
// ISS; the observations. It reads the visible invoices of xelpa_nfe.vw_nfe2, their items
// (xelpa_nfe.vw_item_nfe2) and instalments (xelpa_nfe.vw_fatura2, those above zero).

#include <memory>

namespace db {
class DataSet;
class Query;
} // namespace db

namespace report {
class Report;
}

namespace edocs {

// Q_DanfeConferenciaNFSe: the invoices of the IN-list `chave`, by id.
std::unique_ptr<db::Query> AbreConferenciaNFSe(int chave);

// The report over an open Q_DanfeConferenciaNFSe, which outlives it.
std::unique_ptr<report::Report> CriaRelatorioNFSe(db::DataSet& documentos);

} // namespace edocs
