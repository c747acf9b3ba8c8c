#pragma once
// Pure routines without database access: text trimming and padding, accent removal for fiscal
// files and dot-matrix printers, Brazilian number reading, rounding, the check digits of bank
// slips, collection slips and access keys, and the SHA-1 digest with its six-bit encoding.

#include "platform/core/Decimal.h"
#include "platform/core/Exception.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>

namespace xelpa {

// Conversion error: a text that had to be read as a number holds something else.
using EConvertError = core::EConvertError;

// ---------------------------------------------------------------------------------------------
// Text. "Blank" is the space character only.

// Only the digits of the text, in order.
QString SoNumeros(const QString& texto);
QString TiraEspacosDireita(const QString& texto);
QString TiraEspacosEsquerda(const QString& texto);
QString TiraEspacos(const QString& texto);
// `quantidade` copies of `caractere`; empty when `quantidade` <= 0.
QString ReplicaCaractere(QChar caractere, int quantidade);
// Blanks for (width - untrimmed length), then the trimmed text. Longer texts are not cut.
QString AlinhaDireita(const QString& texto, int largura);
// As AlinhaDireita with "0" as the fill character.
QString ZerosEsquerda(const QString& texto, int largura);
QString TrocaCaractere(const QString& texto, QChar de, QChar para);
// Deletes `quantidade` characters from the 1-based position `indice`; positions beyond the end
// delete nothing.
QString ApagaTrecho(const QString& texto, int indice, int quantidade);
// Replaces accented and special characters by the accent table; everything else is kept.
QString TiraAcentos(const QString& texto);
// The digits of the text as one number, with at least 15 digits (zero-padded on the left).
QString NumeroQuinzeDigitos(const QString& texto);

// ---------------------------------------------------------------------------------------------
// Numbers and dates.

// Reads a number written with "," as decimal separator and "." as thousands separator, whatever
// the machine's locale; returns `padrao` when the text is not a number.
double TextoParaNumero(const QString& texto, double padrao);
// round(valor x 10^casas) / 10^casas in decimal, halves to the even neighbour: 1.015 gives 1.02
// and 1.025 gives 1.02. The rounding of money, rates and unit prices to 2 or 4 decimals; more
// than 38 decimals raise core::DecimalError.
core::Decimal Arredonda(quint8 casas, const core::Decimal& valor);
// `valor` unless it is Null, else `padrao`.
QVariant Nvl(const QVariant& valor, const QVariant& padrao);
// Year, month, day, hour, minute, second, millisecond (all zero for an invalid value).
void DecodificaDataHora(std::array<quint16, 7>& partes, const QDateTime& valor);
// Full path of the binary that holds this code (the module's shared library, not the host).
QString CaminhoBiblioteca();

// ---------------------------------------------------------------------------------------------
// Check digits. A non-digit where a digit is read raises EConvertError. The bank-slip and
// collection-slip digits are those of platform/text/CheckDigits.h, under the module's names.

// Weights 2..pesoMaximo from the right, cyclically. With `somenteResto` the text of sum mod 11,
// else "0" for remainders 0 and 1 and 11 - remainder otherwise (the access-key digit with 9).
QString Modulo11(const QString& digitos, int pesoMaximo, bool somenteResto);
// Agency and account digit of bank 237: weights 2,7,6,5,4,3,2 over seven digits.
QString DigitoModulo11Base7(const QString& numero);
// Collection-slip block digit, modulus 10 or 11 (any other gives 0). Non-digits are skipped.
int DigitoArrecadacao(const QString& bloco, int modulo);
// General check digit (position 5) of a 44-digit bank-slip bar code.
bool ValidaCodigoBarras(const QString& codigoBarras);
// The three field digits (positions 10, 21 and 32) of a 47-digit bank-slip typed line.
bool ValidaLinhaDigitavel(const QString& linhaDigitavel);

// ---------------------------------------------------------------------------------------------
// Tax ids and access keys. Since July 2026 a CNPJ may hold letters: twelve characters of 0-9 and
// A-Z and two numeric check digits, each character valued as its character code minus 48 in the
// modulus-11 weights (a digit as itself, "A" as 17). An access key carries its issuer's CNPJ in its
// characters 7 to 20, so a key may hold letters there; its check digit is valued the same way.

// A tax id as it is compared and stored: marks and blanks taken out (only 0-9 and letters kept),
// letters in upper case. "12.ABC.345/01DE-35" gives "12ABC34501DE35".
QString NormalizaDocumento(const QString& documento);
// The two check digits of the twelve-character base of a CNPJ (0-9 and A-Z, either case); empty
// when the base is anything else.
QString DigitosCnpj(const QString& base);
// A CNPJ of 14 characters once normalised, digits or letters in its base, whose check digits match.
bool CnpjValido(const QString& cnpj);
// The check digit of the first 43 characters of an access key; a character other than 0-9 or A-Z
// raises EConvertError.
QString DigitoChaveAcesso(const QString& chave43);

// ---------------------------------------------------------------------------------------------
// SHA-1 (FIPS 180-1) with a streaming interface, and the six-bit encoding.

using Sha1Digest = std::array<quint8, 20>;

struct Sha1Contexto {
    std::array<quint32, 5> Estado{}; // H0..H4
    quint32 ContaBitsBaixa = 0;      // message length in bits, low half
    quint32 ContaBitsAlta = 0;       // high half
    std::array<quint8, 64> Buffer{}; // block being collected
    int ContaBuffer = 0;             // bytes in the buffer
};

void Sha1Inicia(Sha1Contexto& contexto);
// Feeds `tamanho` bytes (nothing when `tamanho` <= 0).
void Sha1Atualiza(Sha1Contexto& contexto, const void* dados, int tamanho);
// Pads, writes the digest and wipes the context.
void Sha1Finaliza(Sha1Contexto& contexto, Sha1Digest& digest);
// Digest of a text fed one byte per character (characters above 255 are read as "?").
void Sha1Texto(const QString& texto, Sha1Digest& digest);
// 40 lower-case hexadecimal digits.
QString DigestParaHex(const Sha1Digest& digest);
// Regroups the characters' bytes into six-bit groups over a 64-character alphabet, no padding.
QString CodificaSeisBits(const QString& texto);

} // namespace xelpa
