#pragma once
// The Quenby transit guide and sanitary certificate: the products of the invoice, ten to a form,
// the remarks and the plate, and the form's closing block. They print only from the guide dialog
// (TF_Rel_Nota_Avulsa_Certificado_Inspecao), which is their caller.

#include "LayoutNotaEntrada.h"
#include "platform/core/Chave.h"

namespace printing {

void ImpressaoGuiaTransitoQuenby(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                                 core::Chave sequencial);
void ImpressaoCertificadoSanitarioQuenby(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                                         core::Chave sequencial);

} // namespace printing
