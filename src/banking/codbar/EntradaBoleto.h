#pragma once
// The check of the bank-slip bar-code edits of the modality editor's bank pages: what a code or
// typed line must be when the edit is left, and when it is cut into the row's columns.

#include "banking/codbar/CodBarFEBRABAN.h"

#include <QString>

namespace codbar {

// The bank pages whose bar-code edit takes bank slips, each checking its own modality codes.
enum class PaginaBoleto {
    Bradesco,    // layouts other than CNAB 240: modality "31"
    HSBC,        // "31"
    BancoBrasil, // "30" or "31"
    Real,        // "30" or "31"
    Unibanco,    // "30" or "31"
    Citibank,    // "081"
};

// The page checks the code for this modality (MODALIDADE_PAGAMENTO).
bool ModalidadeConfereBoleto(PaginaBoleto pagina, const QString& modalidade);

// The refusal of a bank-slip code as typed: a typed line of 48 or more characters or whose field
// digits do not match, a bar code of more than 44 characters or whose general digit does not
// match. Empty when the text passes. A non-digit where a digit is checked raises
// core::EConvertError.
QString ConfereCodigoBoleto(const QString& texto, TipoLayout layout);

// What leaving the bar-code edit does.
struct SaidaCodigoBoleto {
    QString recusa;     // not empty: shown as an error, the edit keeps the focus, nothing is cut
    bool corta = false; // the code is cut into the row's columns, as Enter does
};
// With a modality the page checks and a text, ConfereCodigoBoleto decides; then, for any
// modality, a typed line is cut as Enter would cut it.
SaidaCodigoBoleto SaidaEditCodigoBoleto(PaginaBoleto pagina, const QString& modalidade, const QString& texto,
                                        TipoLayout layout);

// Enter in the edit cuts the code unless the text (trimmed on the Citibank page) is empty or the
// single character "!".
bool EnterCortaCodigo(PaginaBoleto pagina, const QString& texto);

} // namespace codbar
