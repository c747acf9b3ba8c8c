#pragma once
// The two published bar-code layouts of payment slips and their typed lines:
// - a bank slip ("boleto"): a 44-digit bar code and a 47-digit typed line;
// - a utility or tax collection slip: a 44-digit bar code and a typed line of four 12-digit blocks.
// Pure functions over texts: the modality editor reads the row and shows the messages.

#include "platform/core/Decimal.h"
#include "platform/core/Exception.h"

#include <QDate>
#include <QString>
#include <optional>

namespace codbar {

// A code refused: Message() is the text the user sees (an error box with OK).
class CodigoRecusado : public core::Exception {
public:
    using Exception::Exception;
};

// The layout-type group of a bank page: positions count in the bar code or in the typed line.
enum class TipoLayout { CodigoBarra = 0, LinhaDigitavel = 1 };

// A utility or tax collection code cut into its typed-line blocks, value and due date.
struct TCodBarFEBRABAN {
    QString codigoBarra;          // the 44-digit code as given
    QString linhaDigitavelBloco1; // code positions 1-11 and the block's check digit
    QString linhaDigitavelBloco2; // positions 12-22 and digit
    QString linhaDigitavelBloco3; // positions 23-33 and digit
    QString linhaDigitavelBloco4; // positions 34-44 and digit
    QDate DataVencimento;         // read from the free field; null when there is none
    core::Decimal Valor;          // positions 5-15 in cents; 0 when they are not digits
};

// A value in cents written as digits ("0000012345" is 123.45), exact and whatever the machine's
// locale; nothing when the text is empty, holds anything but digits or has more than 18 of them.
std::optional<core::Decimal> ValorCentavos(const QString& digitos);

// ---------------------------------------------------------------------------------------------
// Bank slips.

// The 44-digit bar code of a 47-digit typed line: characters 1-4, 33, 34-47, 5-9, 11-20 and
// 22-31; the three field digits are dropped. Nothing is checked: the caller has checked the line.
QString LinhaDigitavelParaCodigoBarra(const QString& linhaDigitavel);
// The 47-digit typed line of a 44-digit bar code, with the three field digits (modulus 10)
// computed; the reverse of LinhaDigitavelParaCodigoBarra. A non-digit in the free field or the bank
// and currency raises core::EConvertError.
QString CodigoBarraParaLinhaDigitavel(const QString& codigoBarra);

// The due-date factor of a bank slip: the days since 1997-10-07, so 1000 on 2000-07-03 and 9999
// on 2025-02-21; from 2025-02-22 on the factor starts again at 1000 and runs through 9999 every
// 9000 days. 0 for a null date (a slip without a due date).
int FatorVencimento(const QDate& vencimento);
// The 44-digit bar code of a bank slip: the bank (3 digits), the currency (1 digit, 9 for the
// real), the general check digit, the due-date factor (4), the value in cents (10) and the bank's
// 25-digit free field. Raises CodigoRecusado when the bank, currency or free field are not of
// digits and of their lengths, the factor is outside 0..9999, or the value is negative or does
// not fit in 10 digits of cents.
QString CodigoBarraBoleto(const QString& banco, const QString& moeda, int fator, const core::Decimal& valor,
                          const QString& campoLivre);
// The typed line printed on the slip, in its groups: "00190.00009 01234.567891 23456.789012 3
// 45670000012345" (54 characters) for a 47-digit line; any other text as it stands.
QString FormataLinhaDigitavel(const QString& linhaDigitavel);

// ---------------------------------------------------------------------------------------------
// Utility and tax collection slips.

// The modulus of every check digit of a collection code: 10 when the value indicator (position 3)
// is 6 or 7, else 11 (a non-digit there included).
int ModuloArrecadacao(const QString& codigo);
// The due date printed in a collection code: the 8 characters at positions 24-31 when the segment
// (position 2) is "6", else at 20-27, read as year, month and day. Null when they are not a date,
// or when the date is before the payable's issue date (a null issue date keeps any date).
QDate VencimentoArrecadacao(const QString& codigo, const QDate& emissao);
// The code carries a usable due date: it has exactly 44 characters and VencimentoArrecadacao
// finds one.
bool CodBarTributoTemVencimento(const QString& codigo, const QDate& emissao);
// Cuts a collection code into its blocks, value and due date. Raises CodigoRecusado with the
// system's message when the code is longer than 44 characters or its general digit (position 4)
// does not match the other 43 digits. A shorter code is not refused for its length.
TCodBarFEBRABAN DecodificaCodBarFEBRABAN(const QString& codigo, const QDate& emissao);
// The 44-digit bar code of a complete typed line of four 12-digit blocks: the first 11 digits of
// each block, in order.
QString LinhaArrecadacaoParaCodigoBarra(const QString& linhaDigitavel);

// Which edits of a bank's utility/tax sub-page can be typed in.
struct EdicaoTributo {
    bool codigoBarraSomenteLeitura = false;
    bool blocosSomenteLeitura = false; // the four typed-line block edits
    bool vencimentoSomenteLeitura = false;
    bool valorSomenteLeitura = true;
};
// For the banks with a utility/tax sub-page (33, 41, 237, 637, 756): with layout "B" the bar code
// is typed and the blocks are read-only, with any other layout the reverse; the value is never
// typed, and the due date only when the row's code carries none (CodBarTributoTemVencimento).
// Nothing for any other bank: its page changes nothing.
std::optional<EdicaoTributo> AlternaLayoutTributo(qint64 banco, const QString& layout,
                                                  const QString& codigoBarraBoleto, const QDate& emissao);

} // namespace codbar
