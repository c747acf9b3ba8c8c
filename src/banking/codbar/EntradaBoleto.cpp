/*
 * Decides what happens to a bank-slip code when its edit is left: whether the page checks it,
 * whether it is refused and whether it is cut into columns. Refusals travel as message texts, an
 * empty one meaning accepted, and the check-digit arithmetic is left to the text library.
 */
#include "banking/codbar/EntradaBoleto.h"

#include "platform/text/CheckDigits.h"

namespace codbar {

bool ModalidadeConfereBoleto(PaginaBoleto pagina, const QString& modalidade) {
    // A page without a case here would fall to the final false, and its codes would go unchecked.
    switch (pagina) {
    case PaginaBoleto::Bradesco:
    case PaginaBoleto::HSBC:
        return modalidade == QLatin1String("31");
    case PaginaBoleto::BancoBrasil:
    case PaginaBoleto::Real:
    case PaginaBoleto::Unibanco:
        return modalidade == QLatin1String("30") || modalidade == QLatin1String("31");
    case PaginaBoleto::Citibank:
        return modalidade == QLatin1String("081");
    }
    return false;
}

QString ConfereCodigoBoleto(const QString& texto, TipoLayout layout) {
    if (layout == TipoLayout::LinhaDigitavel) {
        // Length comes before the digits, so 48 characters get the length message while 47 or
        // fewer go on to the digit check.
        if (texto.size() >= 48)
            return QStringLiteral("Atenção! Quantidade de dígitos da Linha Digitável Incorreta!");
        if (!text::SlipTypedLineValid(texto))
            return QStringLiteral(
                "Atenção! Linha Digitável Incorreta!\nDac´s da Linha Digitável não conferem!");
        return {};
    }
    if (texto.size() > 44)
        return QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!");
    if (!text::SlipBarCodeValid(texto))
        return QStringLiteral(
            "Atenção! Código de Barra Incorreto!\nDígito verificador do Código de Barras não confere!");
    return {};
}

bool EnterCortaCodigo(PaginaBoleto pagina, const QString& texto) {
    const QString t = pagina == PaginaBoleto::Citibank ? texto.trimmed() : texto;
    return !t.isEmpty() && t != QLatin1String("!");
}

SaidaCodigoBoleto SaidaEditCodigoBoleto(PaginaBoleto pagina, const QString& modalidade, const QString& texto,
                                        TipoLayout layout) {
    SaidaCodigoBoleto s;
    if (ModalidadeConfereBoleto(pagina, modalidade) && !texto.isEmpty())
        s.recusa = ConfereCodigoBoleto(texto, layout);
    // The refusal is also empty when the page does not check this modality, so an unchecked typed
    // line is still cut. A bar code is not cut on leaving the edit, whatever its check says.
    s.corta = s.recusa.isEmpty() && layout == TipoLayout::LinhaDigitavel && EnterCortaCodigo(pagina, texto);
    return s;
}

} // namespace codbar
