#pragma once
// The conference DANFE: an A4 copy for the clerk to check the NF-e in the IN-list of key 2 before
// they are transmitted, one document a page (issuer, number and series; recipient, taxes, carrier,
// instalments; the items; the additional data). It reads the visible NF-e of xelpa_nfe.vw_nfe2, their
// items (xelpa_nfe.vw_item_nfe2) and instalments (xelpa_nfe.vw_fatura2); a document without a row
// in vw_nfe2 is not in it.

#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace db {
class DataSet;
class Query;
} // namespace db

namespace report {
class Report;
}

namespace edocs {

// The IN-list key of the NF-e ids the conference DANFE shows.
constexpr int kClausulaConferencia = 2;

// Q_Relatorio: the documents of the IN-list `chave`, by NF-e id, with the texts the report prints.
std::unique_ptr<db::Query> AbreConferencia(int chave = kClausulaConferencia);

// The stamp printed across a document (the labels ppLabel75, ppLabel76, ppLabel77), by its NF-e id;
// none: no stamp.
using TarjaConferencia = std::function<QStringList(qint64 id_nota_fiscal)>;

// The report (Relatorio) over an open Q_Relatorio; the dataset outlives the report. Each document
// reads its items (Q_RelatorioItens) and instalments (Q_RelatorioFatura) as it prints, and its
// own stamp.
std::unique_ptr<report::Report> CriaDanfeConferencia(db::DataSet& documentos, TarjaConferencia tarja = {});

// Previews the conference DANFE of the IN-list on screen; true when it holds a document.
bool MostraDanfeConferencia();

} // namespace edocs
