// SHA-1 digest and six-bit encoding, against the standard's vectors and OpenSSL.
#include "framework/Rotinas.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <openssl/evp.h>

using namespace xelpa;

namespace {

// The whole message goes in with a single update. This is the reference result that the piecewise
// version has to reproduce.
QString Sha1Hex(const QByteArray& dados) {
    Sha1Contexto c;
    Sha1Inicia(c);
    Sha1Atualiza(c, dados.constData(), int(dados.size()));
    Sha1Digest d{};
    Sha1Finaliza(c, d);
    return DigestParaHex(d);
}

// Feeds the message in pieces of the given sizes (cycled) and returns the hex digest.
QString Sha1HexEmPedacos(const QByteArray& dados, const std::vector<int>& pedacos) {
    Sha1Contexto c;
    Sha1Inicia(c);
    int pos = 0;
    // The position, not the piece index, ends the loop. A size of zero feeds an empty piece and
    // moves nothing, so the list needs at least one positive size or the loop would not end.
    for (std::size_t i = 0; pos < dados.size(); ++i) {
        // The last piece is cut to the bytes that remain, so the update does not read past the
        // message.
        const int n = std::min<int>(pedacos[i % pedacos.size()], int(dados.size()) - pos);
        Sha1Atualiza(c, dados.constData() + pos, n);
        pos += n;
    }
    Sha1Digest d{};
    Sha1Finaliza(c, d);
    return DigestParaHex(d);
}

QString OpenSslHex(const QByteArray& dados) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // EXPECT and not ASSERT: a fatal assertion returns without a value and would not compile in a
    // function that returns a QString.
    EXPECT_EQ(EVP_Digest(dados.constData(), std::size_t(dados.size()), md, &n, EVP_sha1(), nullptr), 1);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(md), int(n)).toHex());
}

// The bytes come from the caller's generator and advance it, so seed and order of calls together
// determine the messages. Values run from 0 to 255, zero bytes included.
QByteArray Aleatorio(QRandomGenerator& g, int tamanho) {
    QByteArray b(tamanho, Qt::Uninitialized);
    for (char& c : b)
        c = char(g.bounded(256));
    return b;
}

// The pattern is 300 bytes long, which is the largest size this can deliver.
QByteArray Padrao(int tamanho) {
    return QByteArray("abcdefghij").repeated(30).left(tamanho);
}

} // namespace

// Padding takes one marker byte and eight length bytes, so 55 + 9 = 64 just fills a block. Sizes
// 119 and 120 test the same limit one block later, since 119 + 9 = 128.
TEST(Sha1, VetoresPadrao) {
    const struct {
        QByteArray mensagem;
        const char* hex;
    } casos[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        // Around the block boundaries: 55 fits one final block, 56 needs two.
        {Padrao(55), "f6b1f9e15c31d84547c820ad545e22a7851516d5"},
        {Padrao(56), "65804bf47c78d6b9d9c9da1031cffac265e89c7e"},
        {Padrao(63), "9283b6c4fc6a50651b7c8ffe5e77812db2f5999f"},
        {Padrao(64), "7b16ac431221ad01068b8870b2a204ce5eb7683d"},
        {Padrao(65), "9e9e7c1b2ce0720f658de7bade89fc1e3a80cf35"},
        {Padrao(119), "579f8a22220abe6dd85062295792d6b439bca027"},
        {Padrao(120), "170d439968a3e907c12bf66a424fe2321e756fde"},
        {QByteArray(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Sha1Hex(c.mensagem), c.hex) << c.mensagem.size() << " bytes";
        Sha1Digest d{};
        // Latin-1 turns each byte into one character, which Sha1Texto reads back as one byte, so
        // both ways must give the same digest.
        Sha1Texto(QString::fromLatin1(c.mensagem), d);
        EXPECT_EQ(DigestParaHex(d), c.hex) << "Sha1Texto, " << c.mensagem.size() << " bytes";
    }
}

TEST(Sha1, EmPedacosIgualAUmaVez) {
    // A fixed seed gives the same message in each run, so a failure can be repeated.
    QRandomGenerator g(20240611);
    const QByteArray msg = Aleatorio(g, 1000);
    const QString inteiro = Sha1Hex(msg);
    EXPECT_EQ(inteiro, OpenSslHex(msg));
    // The sizes lie around the 64-byte block: one below, equal and one above. The list 55, 1, 8
    // adds up to 64 and fills the buffer exactly, and 0, 7 mixes in empty updates.
    for (const std::vector<int>& pedacos :
         std::vector<std::vector<int>>{{1}, {63}, {64}, {65}, {1, 63, 64, 65}, {55, 1, 8}, {0, 7}})
        EXPECT_EQ(Sha1HexEmPedacos(msg, pedacos), inteiro) << pedacos.front();
}

TEST(Sha1, AleatorioContraOpenSsl) {
    QRandomGenerator g(7);
    // Going up to 300 bytes covers each possible fill of the last block, 0 to 63, at least four
    // times.
    for (int tamanho = 0; tamanho <= 300; ++tamanho) {
        const QByteArray msg = Aleatorio(g, tamanho);
        ASSERT_EQ(Sha1Hex(msg), OpenSslHex(msg)) << tamanho << " bytes";
    }
    for (int i = 0; i < 50; ++i) {
        // The upper bound is exclusive, so sizes go up to 19999 and the pieces below up to 199
        // bytes, some of them longer than three blocks.
        const QByteArray msg = Aleatorio(g, int(g.bounded(1, 20000)));
        std::vector<int> pedacos;
        for (int j = 0; j < 8; ++j)
            pedacos.push_back(int(g.bounded(1, 200)));
        ASSERT_EQ(Sha1HexEmPedacos(msg, pedacos), OpenSslHex(msg)) << msg.size() << " bytes";
    }
}

TEST(Sha1, FinalizaApagaOContexto) {
    Sha1Contexto c;
    Sha1Inicia(c);
    // Seven bytes do not fill a block, so they wait in the buffer and the checks below have
    // something to find if it is not cleared.
    Sha1Atualiza(c, "segredo", 7);
    Sha1Digest d{};
    Sha1Finaliza(c, d);
    EXPECT_EQ(c.ContaBuffer, 0);
    EXPECT_EQ(c.ContaBitsBaixa, 0u);
    EXPECT_EQ(c.ContaBitsAlta, 0u);
    // An all-zero state is not SHA-1's starting state, so the context needs Sha1Inicia before it
    // is used again.
    EXPECT_EQ(c.Estado, (std::array<quint32, 5>{}));
    EXPECT_EQ(c.Buffer, (std::array<quint8, 64>{}));
}

TEST(Sha1, TextoUmBytePorCaractere) {
    Sha1Digest d{};
    Sha1Texto(QString(QChar(0xE9)), d); // é as the single byte 0xE9
    EXPECT_EQ(DigestParaHex(d), OpenSslHex(QByteArray(1, char(0xE9))));
    Sha1Texto(QString(QChar(0x20AC)), d); // beyond one byte: read as "?"
    EXPECT_EQ(DigestParaHex(d), OpenSslHex("?"));
}

TEST(Sha1, DigestParaHexMinusculas) {
    Sha1Digest d{};
    // Starts with 0x0A, 0x17, 0x24. The leading zero shows that small bytes keep two digits, and
    // the last value, 19 x 13 + 10 = 257, wraps to 1.
    for (int i = 0; i < 20; ++i)
        d[i] = quint8(i * 13 + 0x0A);
    const QString hex = DigestParaHex(d);
    EXPECT_EQ(hex.size(), 40);
    EXPECT_TRUE(hex.startsWith("0a1724")) << hex.toStdString();
    EXPECT_EQ(hex, hex.toLower());
}

TEST(Sha1, CodificaSeisBits) {
    // Bits are taken from the left in groups of six, and the last group is filled with zero bits.
    // "ab" is 011000 010110 0010(00), indices 24, 22 and 8, which the alphabet writes as O, M and
    // 8.
    const struct {
        QString texto;
        QString esperado;
    } casos[] = {
        {"", ""},
        {"0", "C0"}, // 48 = 001100 00(0000): indices 12 and 0
        {"ab", "OM8"},
        {"abc", "OM9Z"},
        {"a9993e364706816aba3e25717850c26c9cd0d89d",
         "OJavEJDbCpOqDp0sE34sOM9XCsKoDJSnDpWrC6CoDcCvOsGmP3WvP0"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CodificaSeisBits(c.texto), c.esperado) << c.texto.toStdString();
    // The length is 8n / 6 rounded up, with no padding characters: one character gives 2, two give
    // 3 and three give 4.
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(CodificaSeisBits(QString(n, u'f')).size(), (8 * n + 5) / 6) << n;
    // Characters above one byte are read as "?" and never index outside the alphabet.
    EXPECT_EQ(CodificaSeisBits(QString(QChar(0x4E2D))), CodificaSeisBits("?"));
}
