// The check of the bank-slip bar-code edits when they are left, and of Enter in them.

#include "banking/codbar/EntradaBoleto.h"
#include "platform/core/Exception.h"

#include "support/Textos.h"

#include <gtest/gtest.h>

using namespace codbar;

namespace {

// A Bradesco slip whose digits are worked out in test_CodBarFEBRABAN.cpp.
const QString kBarraBradesco = QStringLiteral("23791999900001234561234060000001234500123450");
// The same slip as typed, 47 digits: three fields that end in their own check digit at 10, 21 and
// 32, then the bar code's digit at 33, the factor 9999 at 34-37 and the value at 38-47.
const QString kLinhaBradesco = QStringLiteral("23791234056000000123445001234504199990000123456");

const QString kLinhaTamanho = QStringLiteral("Atenção! Quantidade de dígitos da Linha Digitável Incorreta!");
const QString kLinhaDigitos =
    QStringLiteral("Atenção! Linha Digitável Incorreta!\nDac´s da Linha Digitável não conferem!");
const QString kBarraTamanho = QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!");
const QString kBarraDigito = QStringLiteral(
    "Atenção! Código de Barra Incorreto!\nDígito verificador do Código de Barras não confere!");

// Raises the digit at a position counted from 1, with 9 going round to 0, so the length stays and
// exactly one digit is wrong. The position must lie inside the text and hold a digit. The text is
// a copy, so the shared constants keep their value.
QString Troca(QString texto, int posicao) {
    QChar& c = texto[posicao - 1];
    c = QChar(u'0' + (c.digitValue() + 1) % 10);
    return texto;
}

} // namespace

// An empty result means accepted. Only a text that is too long gets the message about the number
// of digits; one that is too short falls through to the check digits and gets theirs, as the
// 46-digit line and the 43-digit bar code show.
TEST(EntradaBoleto, ConfereCodigoBoleto) {
    const struct {
        QString texto;
        TipoLayout layout;
        QString recusa;
    } casos[] = {
        {kLinhaBradesco, TipoLayout::LinhaDigitavel, {}},
        {kLinhaBradesco + "0", TipoLayout::LinhaDigitavel, kLinhaTamanho},      // 48
        {kLinhaBradesco + "00", TipoLayout::LinhaDigitavel, kLinhaTamanho},     // more
        {kLinhaBradesco.left(46), TipoLayout::LinhaDigitavel, kLinhaDigitos},   // short: the digits refuse it
        {Troca(kLinhaBradesco, 10), TipoLayout::LinhaDigitavel, kLinhaDigitos}, // field 1's digit
        {Troca(kLinhaBradesco, 25), TipoLayout::LinhaDigitavel, kLinhaDigitos}, // field 3
        {Troca(kLinhaBradesco, 40), TipoLayout::LinhaDigitavel, {}},            // value: not checked here
        {kBarraBradesco, TipoLayout::CodigoBarra, {}},
        {kBarraBradesco + "0", TipoLayout::CodigoBarra, kBarraTamanho}, // 45
        {kBarraBradesco.left(43), TipoLayout::CodigoBarra, kBarraDigito},
        {Troca(kBarraBradesco, 5), TipoLayout::CodigoBarra, kBarraDigito},
        {Troca(kBarraBradesco, 30), TipoLayout::CodigoBarra, kBarraDigito},
        {kLinhaBradesco, TipoLayout::CodigoBarra, kBarraTamanho}, // a typed line as bar code
    };
    for (const auto& c : casos)
        EXPECT_EQ(ConfereCodigoBoleto(c.texto, c.layout), c.recusa)
            << c.texto.toStdString() << " layout " << int(c.layout);
    // A letter where a digit is checked is the conversion error of reading it.
    QString comLetra = kBarraBradesco;
    // Index 20 is position 21. The length stays 44, so the text passes the size check and the
    // letter is met while the check digit is worked out. That throws instead of returning a
    // refusal, so a caller has to expect both.
    comLetra[20] = u'x';
    EXPECT_THROW(ConfereCodigoBoleto(comLetra, TipoLayout::CodigoBarra), core::EConvertError);
}

// The modalities for which each page checks the code. They are compared as whole texts: "3" and
// the empty text are tried to show that a beginning of "30" or "31" is not enough, and "081"
// counts on one page only.
TEST(EntradaBoleto, ModalidadesDeCadaPagina) {
    const struct {
        PaginaBoleto pagina;
        std::vector<const char*> confere;
    } casos[] = {
        {PaginaBoleto::Bradesco, {"31"}},          {PaginaBoleto::HSBC, {"31"}},
        {PaginaBoleto::BancoBrasil, {"30", "31"}}, {PaginaBoleto::Real, {"30", "31"}},
        {PaginaBoleto::Unibanco, {"30", "31"}},    {PaginaBoleto::Citibank, {"081"}},
    };
    for (const auto& c : casos)
        for (const char* m : {"01", "03", "30", "31", "081", "3", ""}) {
            // The expected answer is whether the code stands in the page's list. The texts are
            // compared with qstrcmp, because comparing the pointers would not compare their
            // characters.
            const bool esperado = std::find_if(c.confere.begin(), c.confere.end(), [&](const char* x) {
                                      return qstrcmp(x, m) == 0;
                                  }) != c.confere.end();
            EXPECT_EQ(ModalidadeConfereBoleto(c.pagina, QLatin1String(m)), esperado)
                << int(c.pagina) << " " << m;
        }
}

// Leaving the edit cuts the code only for a typed line that was not refused and is neither empty
// nor "!". An empty text passes even where the modality is checked, while "!" is refused there and
// merely ignored where it is not. No row has both a refusal and a cut.
TEST(EntradaBoleto, SaidaDoEdit) {
    const struct {
        PaginaBoleto pagina;
        const char* modalidade;
        QString texto;
        TipoLayout layout;
        bool recusa;
        bool corta;
    } casos[] = {
        {PaginaBoleto::BancoBrasil, "31", kLinhaBradesco, TipoLayout::LinhaDigitavel, false, true},
        {PaginaBoleto::BancoBrasil, "31", kLinhaBradesco + "1", TipoLayout::LinhaDigitavel, true, false},
        {PaginaBoleto::BancoBrasil, "31", kBarraBradesco, TipoLayout::CodigoBarra, false,
         false}, // Enter cuts it
        {PaginaBoleto::BancoBrasil, "31", kBarraBradesco + "1", TipoLayout::CodigoBarra, true, false},
        // Modality 01 is not checked, and a typed line is still cut on exit.
        {PaginaBoleto::BancoBrasil, "01", kLinhaBradesco + "1", TipoLayout::LinhaDigitavel, false, true},
        {PaginaBoleto::BancoBrasil, "01", kBarraBradesco + "1", TipoLayout::CodigoBarra, false, false},
        {PaginaBoleto::BancoBrasil, "31", QString(), TipoLayout::LinhaDigitavel, false, false},
        {PaginaBoleto::BancoBrasil, "31", QStringLiteral("!"), TipoLayout::CodigoBarra, true, false},
        {PaginaBoleto::BancoBrasil, "01", QStringLiteral("!"), TipoLayout::LinhaDigitavel, false, false},
        {PaginaBoleto::Bradesco, "30", kLinhaBradesco + "1", TipoLayout::LinhaDigitavel, false, true},
        {PaginaBoleto::Citibank, "081", Troca(kLinhaBradesco, 10), TipoLayout::LinhaDigitavel, true, false},
    };
    for (const auto& c : casos) {
        const SaidaCodigoBoleto s =
            SaidaEditCodigoBoleto(c.pagina, QLatin1String(c.modalidade), c.texto, c.layout);
        // Only the presence of a refusal is compared here; its wording is covered by the
        // ConfereCodigoBoleto cases.
        EXPECT_EQ(!s.recusa.isEmpty(), c.recusa) << c.modalidade << " " << c.texto.toStdString();
        EXPECT_EQ(s.corta, c.corta) << c.modalidade << " " << c.texto.toStdString();
    }
}

// Enter asks for neither the modality nor the layout; the page and the text decide.
TEST(EntradaBoleto, EnterCortaCodigo) {
    EXPECT_TRUE(EnterCortaCodigo(PaginaBoleto::HSBC, kBarraBradesco));
    EXPECT_FALSE(EnterCortaCodigo(PaginaBoleto::HSBC, QString()));
    EXPECT_FALSE(EnterCortaCodigo(PaginaBoleto::HSBC, QStringLiteral("!")));
    // Without trimming, " !" is not the lone "!" and counts as a code to cut.
    EXPECT_TRUE(EnterCortaCodigo(PaginaBoleto::HSBC, QStringLiteral(" !")));
    // The Citibank page trims the text first.
    EXPECT_FALSE(EnterCortaCodigo(PaginaBoleto::Citibank, QStringLiteral(" ! ")));
    // Spaces alone become empty once trimmed, and an empty text is not cut.
    EXPECT_FALSE(EnterCortaCodigo(PaginaBoleto::Citibank, QStringLiteral("   ")));
    EXPECT_TRUE(EnterCortaCodigo(PaginaBoleto::Citibank, kBarraBradesco));
}
