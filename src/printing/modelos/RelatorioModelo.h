#pragma once
// Report templates of ours (type "R"): a JSON text stored in MODELO_DOCUMENTO.MODELO whose bands
// are bound to the template's named queries, turned into a banded report of the report engine.
// The format is written down in docs/printing.md, "Report templates".

#include "platform/report/Report.h"

#include <QByteArray>
#include <memory>

namespace printing::modelos {

class DadosModelo;

// The report of a template over the data of one run; a text that is not the format raises with a
// message naming what is wrong. The report reads `dados`, which must outlive it.
std::unique_ptr<report::Report> MontaRelatorio(const QByteArray& modelo, DadosModelo& dados,
                                               const QString& titulo);

} // namespace printing::modelos
