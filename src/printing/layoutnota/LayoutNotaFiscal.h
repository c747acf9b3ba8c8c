#pragma once
// Custom printed-invoice layouts (XELPA_FIS.LAYOUT_NOTA_FISCAL): a report template of ours stored in
// LAYOUT, drawn over the console's invoice queries and printed on the pre-printed form's own paper.
// The template format and its renderer are those of printing/modelos (docs/printing.md).

#include "platform/report/Report.h"
#include "printing/modelos/ModeloDocumento.h"

#include <QPageSize>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;

namespace printing::layoutnota {

// The names a template gives the invoice and its items (a template refers to them by these names).
extern const QString kPipelineNota;  // "RBpp_NotaFiscal"
extern const QString kPipelineItens; // "RBpp_ItemNota"

// The console's invoice queries, both bound by :ID_NOTA_FISCAL: the invoice with its formatted
// amounts, category layout and texts; its items with the totals over the invoice.
QString SqlNotaFiscal();
QString SqlItemNota();
// The two queries as a template's data: the items are read again for each invoice row.
std::vector<modelos::ConsultaModelo> ConsultasDaNota();

// The register's statements (the list's MainTable and its update object).
QString SqlListaLayouts();
QString SqlInsereLayout();
QString SqlAlteraLayout();
QString SqlExcluiLayout();

struct LayoutNota {
    qint64 Id = 0;
    QString Descricao;
    QString Layout; // empty until the first save
};
std::optional<LayoutNota> LeLayout(qint64 id);
// Stores the template text into the existing layout row `id` (one unit of work); a layout that no
// longer exists raises: a template is never stored without its row.
void GravaLayout(qint64 id, const QString& texto);

// The paper of a pre-printed form, by its name and size (centimetres): "Custom", 18, 18 is an
// 18 x 18 cm page named "Custom".
QPageSize PapelPersonalizado(const QString& nome, int larguraCm, int alturaCm);
// The CUPS media option naming that size ("Custom.180x180mm"), for a queue that takes raw options.
QString MidiaCups(const QPageSize& papel);
// Puts `printer` on that paper, by its name and size, whatever forms the queue lists.
void SetCustomForm(QPrinter& printer, const QString& nome, int larguraCm, int alturaCm);

// The report of a layout over one invoice, on `papel`; `dados` must outlive it. A template that is
// not the format raises with its message.
std::unique_ptr<report::Report> MontaLayout(const QString& texto, modelos::DadosModelo& dados,
                                            const QPageSize& papel, const QString& titulo);
// The invoice `idNota` as the template's data.
std::unique_ptr<modelos::DadosModelo> DadosDaNota(qint64 idNota);

// A layout's starting template: the invoice header, the item lines and the total, on the Custom
// 18 x 18 paper; the designer opens a layout without template on it.
QString LayoutInicial();

} // namespace printing::layoutnota
