// A key taken from a floating number a host or a peer hands over: the nearest whole number.
#include "platform/core/Chave.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using core::Chave;

TEST(Chave, FromANumberRoundsToTheNearestWholeNumber) {
    const struct {
        double numero;
        qint64 chave;
    } casos[] = {
        {0.0, 0},
        {1234.0, 1234},
        {1234.4, 1234},
        {1234.5, 1235},
        {1234.6, 1235},
        {1234.9999999, 1235},     // a whole number that arrived a little short
        {0.49999999999999994, 0}, // adding a half first would give 1
        {-1234.4, -1234},
        {-1234.5, -1235},
        {-1234.6, -1235},
        {9007199254740992.0, 9007199254740992}, // 2^53: the last whole number a double holds exactly
        {-9007199254740992.0, -9007199254740992},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Chave::DoNumero(c.numero), Chave(c.chave)) << c.numero;
}

TEST(Chave, FromANumberOutsideAKeysRangeIsNoRecord) {
    const double casos[] = {std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            9223372036854775808.0,
                            1e300,
                            -1e300};
    for (double numero : casos)
        EXPECT_FALSE(Chave::DoNumero(numero).valida()) << numero;
}
