/*
 * Works on the values passed in; the only thing kept between calls is a constant accent table. The
 * blank-trimming routines feed the padding ones, which in turn shape fixed-width numbers. CNPJ and
 * access-key digits share one modulus-11 routine that accepts letters, while slip digits are
 * handed to the platform's text functions. SHA-1 keeps its progress in a context owned by the
 * caller: Sha1Inicia, then Sha1Atualiza as often as needed, then Sha1Finaliza, which wipes the
 * context, so another digest starts with Sha1Inicia again.
 */
#include "framework/Rotinas.h"

#include "platform/text/CheckDigits.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <cmath>
#include <cstring>
#include <dlfcn.h>

namespace xelpa {

namespace {

constexpr QChar kBranco = u' ';

using text::DigitValue;

// Value of a character of a tax id or access key: its code minus 48 for 0-9 and A-Z (either
// case); anything else is a conversion error.
int ValorCaractereFiscal(QChar c) {
    const QChar m = c.toUpper();
    // The range test is needed besides the subtraction: ':' lies between '9' and 'A' and would
    // otherwise count as 10.
    if ((m >= u'0' && m <= u'9') || (m >= u'A' && m <= u'Z'))
        return m.unicode() - u'0';
    throw EConvertError(QStringLiteral("'%1' não é um caractere válido de CNPJ, CPF ou chave").arg(c));
}

// Weights 2..9 from the right, cyclically; "0" for remainders 0 and 1, else 11 - remainder.
QString DigitoModulo11Fiscal(QStringView texto) {
    // For "12" the sum is 2*2 + 1*3 = 7, so the digit is 11 - 7 = 4. Remainders 2 to 10 give 9
    // down to 1, so the result is a single character; an empty text gives "0".
    int soma = 0;
    int peso = 2;
    for (qsizetype i = texto.size() - 1; i >= 0; --i) {
        soma += ValorCaractereFiscal(texto.at(i)) * peso;
        if (++peso > 9)
            peso = 2;
    }
    const int resto = soma % 11;
    return resto <= 1 ? QStringLiteral("0") : QString::number(11 - resto);
}

// Accent table: every listed character and what replaces it; 93 characters in all.
const QHash<char16_t, char16_t>& TabelaAcentos() {
    static const QHash<char16_t, char16_t> tabela = [] {
        struct Linha {
            char16_t substituto;
            const char16_t* caracteres;
        };
        const Linha linhas[] = {
            {u' ', u"\"'\u00A3\u00A4\u00A9\u00AC\u00B1\u00B6\u00BC\u00BD\u00BE\u00BF\u00DE\u00F7\u00FE"
                   u"\u201D\u2020\u2021"},
            {u'A', u"ÀÁÂÃÄÅÆ"},
            {u'a', u"¦ªàáâãäåæ"},
            {u'C', u"Ç"},
            {u'c', u"¢ç"},
            {u'D', u"Ð"},
            {u'E', u"ÈÉÊË"},
            {u'e', u"èéêë"},
            {u'I', u"¡ÌÍÎÏ"},
            {u'i', u"ìíîï"},
            {u'N', u"Ñ"},
            {u'n', u"ñ"},
            {u'O', u"ÒÓÔÕÖØ"},
            {u'o', u"§°ºòóôõöø"},
            {u'U', u"ÙÚÛ"},
            {u'u', u"µùúû"},
            {u'Y', u"ÝŸ"},
            {u'y', u"¥ýÿ"},
            {u'b', u"ß"},
            {u'R', u"Œ"},
            {u'S', u"œŠ"},
            {u'Z', u"Ž"},
            {u'z', u"ž"},
            {u'f', u"ƒ"},
            {u'2', u"²"},
            {u'3', u"³"},
        };
        QHash<char16_t, char16_t> t;
        // Each row is read up to its terminating zero. A character listed twice would take the
        // replacement of the later row, because insert overwrites.
        for (const Linha& l : linhas)
            for (const char16_t* p = l.caracteres; *p; ++p)
                t.insert(*p, l.substituto);
        return t;
    }();
    return tabela;
}

// One byte per character: the Latin-1 code, "?" above 255.
quint8 ByteDoCaractere(QChar c) {
    return c.unicode() < 256 ? quint8(c.unicode()) : quint8('?');
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Text

QString SoNumeros(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            r.append(c);
    return r;
}

QString TiraEspacosDireita(const QString& texto) {
    qsizetype fim = texto.size();
    while (fim > 0 && texto.at(fim - 1) == kBranco)
        --fim;
    return texto.left(fim);
}

QString TiraEspacosEsquerda(const QString& texto) {
    qsizetype inicio = 0;
    while (inicio < texto.size() && texto.at(inicio) == kBranco)
        ++inicio;
    return texto.mid(inicio);
}

QString TiraEspacos(const QString& texto) {
    return TiraEspacosEsquerda(TiraEspacosDireita(texto));
}

// The padding routines pass width minus length, which is negative for a text longer than the
// width; that yields no fill.
QString ReplicaCaractere(QChar caractere, int quantidade) {
    return quantidade <= 0 ? QString() : QString(quantidade, caractere);
}

QString AlinhaDireita(const QString& texto, int largura) {
    // The fill is measured before trimming, so a text with outer blanks ends up shorter than
    // largura: " 12" at width 5 gives two blanks and "12", four characters.
    return ReplicaCaractere(kBranco, largura - int(texto.size())) + TiraEspacos(texto);
}

QString ZerosEsquerda(const QString& texto, int largura) {
    return ReplicaCaractere(u'0', largura - int(texto.size())) + TiraEspacos(texto);
}

QString TrocaCaractere(const QString& texto, QChar de, QChar para) {
    QString r = texto;
    r.replace(de, para);
    return r;
}

QString ApagaTrecho(const QString& texto, int indice, int quantidade) {
    // "ABCDE" from 2 for 3 gives "AE". A count that runs past the end deletes up to the end.
    if (indice < 1 || indice > texto.size() || quantidade <= 0)
        return texto;
    QString r = texto;
    r.remove(indice - 1, quantidade);
    return r;
}

QString TiraAcentos(const QString& texto) {
    const auto& tabela = TabelaAcentos();
    QString r = texto;
    // One character replaces one character, so the length and the column positions of fixed-width
    // lines stay the same.
    for (QChar& c : r) {
        const auto it = tabela.constFind(c.unicode());
        if (it != tabela.constEnd())
            c = QChar(it.value());
    }
    return r;
}

// "00012-3" becomes "000123", then "123", then twelve zeros and "123". A text without digits gives
// fifteen zeros, and a longer number is kept whole.
QString NumeroQuinzeDigitos(const QString& texto) {
    // Read as a number: leading zeros go, then the mask "000000000000000" pads to 15 digits.
    QString digitos = SoNumeros(texto);
    qsizetype zeros = 0;
    while (zeros < digitos.size() && digitos.at(zeros) == u'0')
        ++zeros;
    digitos.remove(0, zeros);
    return ZerosEsquerda(digitos, 15);
}

// ---------------------------------------------------------------------------------------------
// Numbers and dates

double TextoParaNumero(const QString& texto, double padrao) {
    QString s = texto;
    // Points are dropped wherever they stand: "1.234,56" becomes "1234,56", and "1.5" is read as
    // 15.
    s.remove(u'.');
    s = TiraEspacos(s);
    // Optional sign, digits with at most one decimal comma, optional exponent.
    qsizetype i = 0;
    if (i < s.size() && (s.at(i) == u'+' || s.at(i) == u'-'))
        ++i;
    // Digits on both sides of the comma are counted together, so ",5" passes this scan while a
    // lone comma or sign does not.
    int digitos = 0;
    bool virgula = false;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c >= u'0' && c <= u'9')
            ++digitos;
        else if (c == u',' && !virgula)
            virgula = true;
        else
            break;
    }
    if (digitos == 0)
        return padrao;
    if (i < s.size() && (s.at(i) == u'e' || s.at(i) == u'E')) {
        ++i;
        if (i < s.size() && (s.at(i) == u'+' || s.at(i) == u'-'))
            ++i;
        // Counts the exponent's digits, not its value: "1e" and "1e+" give padrao.
        int expoente = 0;
        for (; i < s.size() && s.at(i) >= u'0' && s.at(i) <= u'9'; ++i)
            ++expoente;
        if (expoente == 0)
            return padrao;
    }
    // Anything left unread, such as a second comma or a unit, rejects the whole text, not just its
    // tail.
    if (i != s.size())
        return padrao;
    s.replace(u',', u'.');
    bool ok = false;
    const double valor = QLocale::c().toDouble(s, &ok);
    // A number too large for a double gives padrao too, not infinity.
    return ok && std::isfinite(valor) ? valor : padrao;
}

core::Decimal Arredonda(quint8 casas, const core::Decimal& valor) {
    return valor.Round(casas, core::RoundingMode::HalfEven);
}

QVariant Nvl(const QVariant& valor, const QVariant& padrao) {
    return (!valor.isValid() || valor.isNull()) ? padrao : valor;
}

void DecodificaDataHora(std::array<quint16, 7>& partes, const QDateTime& valor) {
    // Cleared first, so an invalid date-time does not leave the caller's earlier values in the
    // array.
    partes.fill(0);
    if (!valor.isValid())
        return;
    const QDate d = valor.date();
    const QTime t = valor.time();
    partes = {quint16(d.year()),   quint16(d.month()),  quint16(d.day()), quint16(t.hour()),
              quint16(t.minute()), quint16(t.second()), quint16(t.msec())};
}

QString CaminhoBiblioteca() {
    // dladdr finds the loaded module that contains the address of this very function. When the
    // lookup fails the path is empty.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&CaminhoBiblioteca), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

// ---------------------------------------------------------------------------------------------
// Check digits

QString Modulo11(const QString& digitos, int pesoMaximo, bool somenteResto) {
    return text::Modulus11(digitos, pesoMaximo, somenteResto);
}

// The letter test comes before toUpper and covers A-Z only, so accented letters are dropped like
// marks.
QString NormalizaDocumento(const QString& documento) {
    QString r;
    r.reserve(documento.size());
    for (const QChar c : documento)
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            r.append(c.toUpper());
    return r;
}

QString DigitosCnpj(const QString& base) {
    if (base.size() != 12)
        return {};
    // Checked here so that a bad character gives an empty result; DigitoModulo11Fiscal would raise
    // EConvertError for it.
    for (const QChar c : base) {
        const QChar m = c.toUpper();
        if (!((m >= u'0' && m <= u'9') || (m >= u'A' && m <= u'Z')))
            return {};
    }
    // The second digit is weighted over the base plus the first digit, so the order matters. For
    // "000000000100" the first sum is 1*4 = 4, digit 7; the second is 1*5 + 7*2 = 19, remainder 8,
    // digit 3: "73".
    const QString primeiro = DigitoModulo11Fiscal(base);
    return primeiro + DigitoModulo11Fiscal(QString(base + primeiro));
}

bool CnpjValido(const QString& cnpj) {
    // Only the marks of a written CNPJ may stand between its characters.
    for (const QChar c : cnpj)
        if (NormalizaDocumento(c).isEmpty() && c != u'.' && c != u'/' && c != u'-' && c != u' ')
            return false;
    const QString n = NormalizaDocumento(cnpj);
    // Letters survive the normalisation, so the last two characters must be tested as digits
    // separately.
    if (n.size() != 14 || !n.at(12).isDigit() || !n.at(13).isDigit())
        return false;
    return DigitosCnpj(n.left(12)) == n.mid(12);
}

QString DigitoChaveAcesso(const QString& chave43) {
    // The length is not checked: the caller cuts the key to 43 characters, since an extra one
    // would shift the weights.
    return DigitoModulo11Fiscal(chave43);
}

QString DigitoModulo11Base7(const QString& numero) {
    static constexpr int pesos[7] = {2, 7, 6, 5, 4, 3, 2};
    // Padding lines a short number up with the last weights: "1234" becomes "0001234", sum 1*5 +
    // 2*4 + 3*3 + 4*2 = 30, remainder 8, digit "3". Digits after the seventh are not weighted.
    const QString n = ZerosEsquerda(numero, 7);
    int soma = 0;
    for (int i = 0; i < 7 && i < n.size(); ++i)
        soma += DigitValue(n.at(i)) * pesos[i];
    const int resto = soma % 11;
    return resto <= 1 ? QStringLiteral("0") : QString::number(11 - resto);
}

int DigitoArrecadacao(const QString& bloco, int modulo) {
    return text::CollectionDigit(bloco, modulo);
}

bool ValidaCodigoBarras(const QString& codigoBarras) {
    return text::SlipBarCodeValid(codigoBarras);
}

bool ValidaLinhaDigitavel(const QString& linhaDigitavel) {
    return text::SlipTypedLineValid(linhaDigitavel);
}

// ---------------------------------------------------------------------------------------------
// SHA-1

namespace {

constexpr quint32 kSha1Inicial[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};

// n must lie between 1 and 31: a shift by 32 is undefined for a 32-bit value. The rounds use 1, 5
// and 30.
quint32 Sha1Rotaciona(quint32 x, int n) {
    return (x << n) | (x >> (32 - n));
}
// Bit by bit, takes y where x is 1 and z where x is 0.
quint32 Sha1Escolha(quint32 x, quint32 y, quint32 z) {
    return (x & y) | (~x & z);
}
quint32 Sha1Paridade(quint32 x, quint32 y, quint32 z) {
    return x ^ y ^ z;
}
// Each result bit is the value that at least two of the three inputs hold.
quint32 Sha1Maioria(quint32 x, quint32 y, quint32 z) {
    return (x & y) | (x & z) | (y & z);
}

quint32 InverteBytes(quint32 x) {
    return (x >> 24) | ((x >> 8) & 0x0000FF00u) | ((x << 8) & 0x00FF0000u) | (x << 24);
}

// Zeroes memory in a way the optimiser may not drop.
void ZeraMemoria(void* p, std::size_t n) {
    volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
    while (n--)
        *v++ = 0;
}

void Sha1ContaBits(Sha1Contexto& c, quint32 tamanho) {
    // Widened before multiplying: from 512 MiB on, the bit count no longer fits in 32 bits.
    const quint64 bits = quint64(tamanho) * 8u;
    const quint32 anterior = c.ContaBitsBaixa;
    c.ContaBitsBaixa += quint32(bits);
    // An unsigned sum that wrapped is smaller than its old value: 0xFFFFFFF8 plus 8 bits gives 0,
    // so one is carried into the high half.
    quint32 vaiUm = c.ContaBitsBaixa < anterior ? 1u : 0u;
    c.ContaBitsAlta += quint32(bits >> 32) + vaiUm;
}

// Compresses the 64 bytes of Buffer into Estado. ContaBuffer is left alone, so the caller sets it
// back to 0.
void Sha1ProcessaBloco(Sha1Contexto& c) {
    quint32 w[80];
    for (int i = 0; i < 16; ++i) {
        quint32 palavra;
        std::memcpy(&palavra, c.Buffer.data() + 4 * i, 4);
        // The block is big-endian; the words are read in the machine's order and turned round.
        w[i] = (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) ? InverteBytes(palavra) : palavra;
    }
    // Stretches the 16 message words to 80, each new one mixed from four earlier ones, so the loop
    // must run upwards.
    for (int i = 16; i < 80; ++i)
        w[i] = Sha1Rotaciona(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    quint32 a = c.Estado[0], b = c.Estado[1], cc = c.Estado[2], d = c.Estado[3], e = c.Estado[4];
    for (int i = 0; i < 80; ++i) {
        quint32 f, k;
        if (i < 20) {
            f = Sha1Escolha(b, cc, d);
            k = 0x5A827999u;
        } else if (i < 40) {
            f = Sha1Paridade(b, cc, d);
            k = 0x6ED9EBA1u;
        } else if (i < 60) {
            f = Sha1Maioria(b, cc, d);
            k = 0x8F1BBCDCu;
        } else {
            f = Sha1Paridade(b, cc, d);
            k = 0xCA62C1D6u;
        }
        // Computed before the shift below overwrites the variables it reads; sums wrap modulo
        // 2^32, as the algorithm requires.
        const quint32 t = Sha1Rotaciona(a, 5) + f + e + k + w[i];
        e = d;
        d = cc;
        cc = Sha1Rotaciona(b, 30);
        b = a;
        a = t;
    }
    c.Estado[0] += a;
    c.Estado[1] += b;
    c.Estado[2] += cc;
    c.Estado[3] += d;
    c.Estado[4] += e;

    ZeraMemoria(w, sizeof w);
    // More than hygiene: Sha1Finaliza relies on these zeros as padding after the last message
    // byte.
    ZeraMemoria(c.Buffer.data(), c.Buffer.size());
}

} // namespace

void Sha1Inicia(Sha1Contexto& contexto) {
    for (int i = 0; i < 5; ++i)
        contexto.Estado[i] = kSha1Inicial[i];
    contexto.ContaBitsBaixa = 0;
    contexto.ContaBitsAlta = 0;
    // A message under 64 bytes reaches Sha1Finaliza without a compressed block, so its zero
    // padding comes from here.
    contexto.Buffer.fill(0);
    contexto.ContaBuffer = 0;
}

void Sha1Atualiza(Sha1Contexto& contexto, const void* dados, int tamanho) {
    if (tamanho <= 0 || !dados)
        return;
    Sha1ContaBits(contexto, quint32(tamanho));
    const quint8* p = static_cast<const quint8*>(dados);
    // A full block is compressed at once, so ContaBuffer is 0 to 63 on return and Sha1Finaliza has
    // room for its 0x80 byte.
    for (int i = 0; i < tamanho; ++i) {
        contexto.Buffer[contexto.ContaBuffer++] = p[i];
        if (contexto.ContaBuffer == 64) {
            Sha1ProcessaBloco(contexto);
            contexto.ContaBuffer = 0;
        }
    }
}

void Sha1Finaliza(Sha1Contexto& contexto, Sha1Digest& digest) {
    contexto.Buffer[contexto.ContaBuffer++] = 0x80;
    // The length takes bytes 56 to 63. A 55-byte message fills up to 56 with the 0x80 and still
    // fits; a 56-byte one needs a second block.
    if (contexto.ContaBuffer > 56) {
        // No room for the length: finish this block (the rest of it is already zero).
        Sha1ProcessaBloco(contexto);
        contexto.ContaBuffer = 0;
    }
    // The buffer past the collected bytes is zero: every compressed block is wiped.
    const quint32 alta = contexto.ContaBitsAlta;
    const quint32 baixa = contexto.ContaBitsBaixa;
    // Both halves go high byte first: a 3-byte message has 24 bits, so byte 63 is 24 and the other
    // seven are 0.
    for (int i = 0; i < 4; ++i) {
        contexto.Buffer[56 + i] = quint8(alta >> (24 - 8 * i));
        contexto.Buffer[60 + i] = quint8(baixa >> (24 - 8 * i));
    }
    Sha1ProcessaBloco(contexto);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = quint8(contexto.Estado[i] >> (24 - 8 * j));
    ZeraMemoria(&contexto, sizeof contexto);
}

void Sha1Texto(const QString& texto, Sha1Digest& digest) {
    Sha1Contexto contexto;
    Sha1Inicia(contexto);
    // Characters up to 255 count as their Latin-1 byte, so an accented text gives another digest
    // than its UTF-8 form would.
    for (QChar c : texto) {
        const quint8 byte = ByteDoCaractere(c);
        Sha1Atualiza(contexto, &byte, 1);
    }
    Sha1Finaliza(contexto, digest);
}

QString DigestParaHex(const Sha1Digest& digest) {
    static constexpr char16_t hex[] = u"0123456789abcdef";
    QString r;
    r.reserve(40);
    for (quint8 b : digest) {
        r.append(QChar(hex[b >> 4]));
        r.append(QChar(hex[b & 0x0F]));
    }
    return r;
}

QString CodificaSeisBits(const QString& texto) {
    // The digits come first here, unlike in standard Base64, so the two encodings cannot read each
    // other's text.
    static constexpr char16_t alfabeto[] =
        u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";
    QString r;
    r.reserve((texto.size() * 8 + 5) / 6);
    quint32 acumulador = 0;
    int pendentes = 0;
    for (QChar c : texto) {
        // At most 4 bits are left over from the previous character, so the accumulator stays below
        // 4096 and cannot overflow.
        acumulador = acumulador * 256 + ByteDoCaractere(c);
        pendentes += 8;
        while (pendentes >= 6) {
            pendentes -= 6;
            r.append(QChar(alfabeto[acumulador >> pendentes]));
            acumulador &= (1u << pendentes) - 1;
        }
    }
    // Leftover bits are filled with zeros on the right. "A" (65) first gives 65 >> 2 = 16, "G";
    // the remaining 1 becomes 1 << 4 = 16, again "G".
    if (pendentes > 0)
        r.append(QChar(alfabeto[acumulador << (6 - pendentes)]));
    return r;
}

} // namespace xelpa
