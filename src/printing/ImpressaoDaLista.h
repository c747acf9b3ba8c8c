#pragma once
// The register's print road: what its print button does with its current invoice. The register
// is the calling list of the layouts (ListaEmImpressao): the self-numbering layouts read its row
// and show their number in it.

#include "NumeracaoNotaPropria.h"

class QWidget;

namespace printing {

// The configured layout's export name (`imprime_nota_entrada` of the installation), trimmed;
// empty when not set.
QString LayoutConfigurado();

// The print button: the pre-print dialog on the list's current invoice, and only after its OK:
// for a company that issues NF-e (`utiliza_nfe` 1) the invoice's NF-e text, or the warning that
// its category does not print; then, when the company issues no NF-e or works in homologation
// (`tipo_ambiente` 2), the configured layout, called with the list itself, its page printer and the
// invoice key. No configured layout, or a name that is no print export, prints nothing and says so.
void ImprimeNotaDaLista(QWidget* lista, NotaEmImpressao& nota, pageprinter::TRDprint& impressora,
                        int utiliza_nfe, int tipo_ambiente);

} // namespace printing
