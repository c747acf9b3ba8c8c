// A bank's field map cut over a code: the values each column receives.

#include "banking/codbar/CodBarFEBRABAN.h"
#include "banking/codbar/CorteCodBar.h"

#include "support/Textos.h"

#include <gtest/gtest.h>

using namespace codbar;

namespace {

// VALOR_DOCUMENTO and CODIGO_BANCO are number columns, the others texts.
bool Numerico(const QString& nome) {
    return nome == QLatin1String("VALOR_DOCUMENTO") || nome == QLatin1String("CODIGO_BANCO");
}

// Puts the held type into the compared text: 237 held as a Decimal gives "decimal 237", while the
// same digits held as a string give "237". A number column that came back as text would therefore
// fail its case.
QString Texto(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<core::Decimal>())
        return QStringLiteral("decimal ") + v.value<core::Decimal>().Normalized().ToString();
    return v.isNull() ? QStringLiteral("null") : v.toString();
}

// Positions in the maps count from 1. In this code 1-3 hold 237, 4 holds 9, 5 holds 1, 6-9 hold
// 9999, 10-19 hold 0000123456 and 20-44 hold the remaining 25 digits.
const QString kCodigoCorte = QStringLiteral("23791999900001234561234060000001234500123450");

} // namespace

// Pieces of one column are joined in map order, not in code order: positions 6-9 give 9999 and the
// later piece at position 1 adds 2, so the column holds 99992 and keeps the place of its first
// piece. For the amount, 0000123456 becomes 1234.56 first, and only then is 34 from positions
// 22-23 appended, giving 1234.5634.
TEST(CorteCodBar, ValoresDasColunas) {
    const struct {
        const char* caso;
        std::vector<CampoMapa> mapa;
        std::vector<std::pair<const char*, const char*>> esperado;
    } casos[] = {
        {"value in cents at 10-19",
         {{"VALOR_DOCUMENTO", "Valor", 10, 10}},
         {{"VALOR_DOCUMENTO", "decimal 1234.56"}}},
        {"two pieces of a text column joined",
         {{"CAMPO_LIVRE", "Campo livre", 20, 5}, {"CAMPO_LIVRE", "Campo livre", 25, 20}},
         {{"CAMPO_LIVRE", "1234060000001234500123450"}}},
        {"columns in the order they first appear",
         {{"FATOR_VENCIMENTO", "Fator", 6, 4},
          {"CODIGO_BANCO", "Banco", 1, 3},
          {"DIGITO_CODIGO_BARRA", "Dígito", 5, 1},
          {"FATOR_VENCIMENTO", "Fator", 1, 1}},
         {{"FATOR_VENCIMENTO", "99992"}, {"CODIGO_BANCO", "decimal 237"}, {"DIGITO_CODIGO_BARRA", "1"}}},
        {"a number column's second piece goes after its 0.## text",
         {{"VALOR_DOCUMENTO", "Valor", 10, 10}, {"VALOR_DOCUMENTO", "Valor", 22, 2}},
         {{"VALOR_DOCUMENTO", "decimal 1234.5634"}}},
        {"a whole number and its second piece",
         {{"CODIGO_BANCO", "Banco", 1, 3}, {"CODIGO_BANCO", "Banco", 4, 1}},
         {{"CODIGO_BANCO", "decimal 2379"}}},
        {"the whole code",
         {{"CAMPO_LIVRE", "Código", 1, 44}},
         {{"CAMPO_LIVRE", "23791999900001234561234060000001234500123450"}}},
        {"no map", {}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const std::vector<ValorCorte> valores = CortaCodigo(kCodigoCorte, c.mapa, Numerico);
        // Stops the test on a different count, since the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(valores.size(), c.esperado.size());
        for (size_t i = 0; i < valores.size(); ++i) {
            EXPECT_EQ(valores[i].nomeCampo, QLatin1String(c.esperado[i].first));
            EXPECT_EQ(Texto(valores[i].valor), QString::fromUtf8(c.esperado[i].second));
        }
    }
}

// A field ends at start + length - 1: the first ends at 20 + 25 - 1 = 44 and the second at 40 + 8
// - 1 = 47, so 47 is the length the code must have. An empty map gives 0 and asks for no length.
TEST(CorteCodBar, CodigoCurtoParaOMapa) {
    const std::vector<CampoMapa> mapa = {{"CAMPO_LIVRE", "Livre", 20, 25},
                                         {"NOSSO_NUMERO", "Nosso número", 40, 8}};
    EXPECT_EQ(PosicaoMaxima(mapa), 47);
    EXPECT_EQ(PosicaoMaxima({}), 0);
    try {
        CortaCodigo(kCodigoCorte, mapa, Numerico);
        ADD_FAILURE() << "a 44-character code cut by a map to position 47";
    } catch (const CodigoRecusado& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra é insuficiente para a "
                                 "parametrização desse banco!\nExistem campos parametrizados que vão até a "
                                 "posição 47 e o código de barras informado possui apenas 44 posições."));
    }
    // A code just long enough passes.
    EXPECT_EQ(CortaCodigo(kCodigoCorte + "999", mapa, Numerico).size(), 2u);
}

TEST(CorteCodBar, PedacoQueNaoENumero) {
    // Still 44 characters, so the length refusal does not come first. The letters stand at 14-17:
    // the piece 10-19 reads 0000ABCD56 and the piece 12-15 reads 00AB.
    const QString codigo = QStringLiteral("2379199990000ABCD561234060000001234500123450");
    for (const CampoMapa& campo :
         {CampoMapa{"VALOR_DOCUMENTO", "Valor", 10, 10}, CampoMapa{"CODIGO_BANCO", "Banco", 12, 4}}) {
        SCOPED_TRACE(campo.nomeCampo.toStdString());
        try {
            // The text column comes first and takes plain digits, so the refusal must name the
            // second column, the one that failed.
            CortaCodigo(codigo, {{"CAMPO_LIVRE", "Livre", 20, 25}, campo}, Numerico);
            ADD_FAILURE() << "a number column took letters";
        } catch (const CodigoRecusado& e) {
            EXPECT_TRUE(e.Message().contains(campo.nomeCampo)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("não é um número"))) << e.Message().toStdString();
        }
    }
}

// At most two decimals, with no trailing zeros and no bare point. Halves round away from zero:
// 0.005 gives 0.01 and -2.345 gives -2.35. Dropping the zeros matters when pieces are joined: 237
// followed by 9 reads 2379, where 237.00 would read 237.009.
TEST(CorteCodBar, TextoZeroCerquilha) {
    const struct {
        const char* valor;
        const char* texto;
    } casos[] = {
        {"12.5", "12.5"}, {"12", "12"},        {"12.00", "12"}, {"123.45", "123.45"},       {"0.005", "0.01"},
        {"1.004", "1"},   {"-2.345", "-2.35"}, {"0", "0"},      {"1234567.1", "1234567.1"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TextoZeroCerquilha(core::Decimal::FromString(c.valor)), QLatin1String(c.texto)) << c.valor;
}
