#pragma once
// The console's own prints of the CT-e the manager cannot render: the conference DACTE
// (DacteConferencia, the CT-e of IN-list key 5, stamped "Documento para Conferência") and the
// print of the CT-e whose category is a manual document (ppRCT, IN-list key 25). One layout serves
// both: the issuer, the parties, the cargo, the value components, the ICMS, the documents carried,
// the vehicles and the observations, one CT-e a page.

#include <memory>

namespace db {
class DataSet;
class Query;
} // namespace db

namespace report {
class Report;
}

namespace edocs {

// Q_DacteConferencia: the CT-e of IN-list key 5 (`manual` false) or 25 (`manual` true), with the
// texts the report prints; its values are shown as "#,0.00".
std::unique_ptr<db::Query> AbreDacteConferencia(bool manual);

// DacteConferencia (or ppRCT when `manual`) over an open Q_DacteConferencia, which outlives it.
// Each CT-e reads its documents (Q_DocDacte), value components (Q_ServicoDacte) and vehicles
// (Q_DacteTransportador) as it prints; each sheet says which of its CT-e's sheets it is ("FL 1/2").
std::unique_ptr<report::Report> CriaDacteConferencia(db::DataSet& ctes, bool manual);

} // namespace edocs
