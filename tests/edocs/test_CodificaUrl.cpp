// The one encoder of the document-manager client over every class of character, and the endpoint
// catalogue's paths.
#include "edocs/manager/CodificaUrl.h"
#include "edocs/manager/Rotas.h"

#include <gtest/gtest.h>

using namespace edocs;

// The default encoding is the form one: a space becomes "+", and what is not kept is written as
// its UTF-8 bytes in upper-case hex, so "ç" gives %C3%A7. A character outside the basic plane is
// two QChar units but must come out as one four-byte sequence. The NUL case passes an explicit
// length, since a plain C string would end before it.
TEST(CodificaUrl, FormularioPorClasseDeCaractere) {
    const struct {
        const char* classe;
        QString texto;
        QByteArray esperado;
    } casos[] = {
        {"letras e dígitos", QStringLiteral("AbcXYZ019"), "AbcXYZ019"},
        {"os sinais que ficam", QStringLiteral("!$'()*-.@_"), "!$'()*-.@_"},
        {"branco", QStringLiteral("a b  c"), "a+b++c"},
        {"acentuados (UTF-8)", QStringLiteral("ção É"), "%C3%A7%C3%A3o+%C3%89"},
        {"quebra de linha", QStringLiteral("a\r\nb"), "a%0D%0Ab"},
        {"separadores de campo e de linha", QStringLiteral("a&b=c;d"), "a%26b%3Dc%3Bd"},
        {"o próprio sinal de codificação e o +", QStringLiteral("100%+1"), "100%25%2B1"},
        {"reservados de endereço", QStringLiteral("/?#[]:,~"), "%2F%3F%23%5B%5D%3A%2C%7E"},
        {"aspas e sinais", QStringLiteral("\"<>|\\^`{}"), "%22%3C%3E%7C%5C%5E%60%7B%7D"},
        {"tabulação e nulo", QString::fromLatin1("\t\0", 2), "%09%00"},
        {"fora do plano básico", QString::fromUtf8("\xF0\x9F\x98\x80"), "%F0%9F%98%80"},
        {"vazio", QString(), ""},
    };
    // The class label is printed on failure, to tell which row broke.
    for (const auto& c : casos)
        EXPECT_EQ(CodificaUrl(c.texto), c.esperado) << c.classe;
}

// Checks the whole ASCII range against a rule computed here, so a character missing from the table
// above is still covered.
TEST(CodificaUrl, CadaCaractereAsciiFicaSoQuandoOConjuntoODiz) {
    const QByteArray mantidos = "!$'()*-.@_";
    for (int c = 0; c < 128; ++c) {
        const char ch = static_cast<char>(c);
        // Plain ranges keep the expectation independent of the locale, unlike isalnum.
        const bool alnum = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        const QByteArray saida = CodificaUrl(QString(QChar(c)));
        // What is neither kept nor a space must be escaped with two digits: 10 is "a" in hex,
        // padded to "0a" and raised to "%0A". The padding matters for codes below 16.
        if (alnum || mantidos.contains(ch))
            EXPECT_EQ(saida, QByteArray(1, ch)) << c;
        else if (ch == ' ')
            EXPECT_EQ(saida, "+");
        else
            EXPECT_EQ(saida, QByteArray("%") + QByteArray::number(c, 16).rightJustified(2, '0').toUpper())
                << c;
    }
}

// The same characters come out differently in this mode: a space is %20 instead of "+", "@" is
// escaped and "~" is kept. Swapping the two modes would therefore change the bytes sent.
TEST(CodificaUrl, Rfc3986DoRegistro) {
    EXPECT_EQ(CodificaUrl(QStringLiteral("S3nh@;&x ~-._"), Codificacao::Rfc3986), "S3nh%40%3B%26x%20~-._");
    EXPECT_EQ(CodificaUrl(QStringLiteral("é\r\n"), Codificacao::Rfc3986), "%C3%A9%0D%0A");
}

// The path's last word cannot always be derived from the operation's name: IncluiCondutor maps to
// "inccond". The rows pin the literal text, so a renamed enumerator cannot silently change a path.
TEST(Rotas, CatalogoDeCaminhosEVisoes) {
    const struct {
        Documento d;
        Operacao o;
        const char* metodo;
        const char* caminho;
    } casos[] = {
        {Documento::NFe, Operacao::Envia, "POST", "/ManagerAPIWeb/nfe/envia"},
        {Documento::NFe, Operacao::Consulta, "GET", "/ManagerAPIWeb/nfe/consulta"},
        {Documento::NFe, Operacao::Xml, "GET", "/ManagerAPIWeb/nfe/xml"},
        {Documento::NFe, Operacao::Resolve, "POST", "/ManagerAPIWeb/nfe/resolve"},
        {Documento::NFe, Operacao::Descarta, "POST", "/ManagerAPIWeb/nfe/descarta"},
        {Documento::NFSe, Operacao::Cancela, "POST", "/ManagerAPIWeb/nfse/cancela"},
        {Documento::CTe, Operacao::Cancela, "POST", "/ManagerAPIWeb/cte/cancela"},
        {Documento::NFe, Operacao::Email, "POST", "/ManagerAPIWeb/nfe/email"},
        {Documento::CTe, Operacao::Status, "GET", "/ManagerAPIWeb/cte/status"},
        {Documento::NFe, Operacao::Modo, "GET", "/ManagerAPIWeb/nfe/modo"},
        {Documento::MDFe, Operacao::Imprime, "GET", "/ManagerAPIWeb/mdfe/imprime"},
        {Documento::NFe, Operacao::Inutiliza, "POST", "/ManagerAPIWeb/nfe/inutiliza"},
        {Documento::MDFe, Operacao::Encerra, "POST", "/ManagerAPIWeb/mdfe/encerra"},
        {Documento::MDFe, Operacao::IncluiCondutor, "POST", "/ManagerAPIWeb/mdfe/inccond"},
        {Documento::NFCe, Operacao::ConsultaOffline, "GET", "/ManagerAPIWeb/nfce/consultaoffline"},
        {Documento::NFSe, Operacao::ExportaXml, "POST", "/ManagerAPIWeb/nfse/exportaxml"},
        {Documento::NFe, Operacao::Importa, "POST", "/ManagerAPIWeb/nfe/importa"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Caminho(c.d, c.o), QString::fromLatin1(c.caminho));
        // RotaDe takes the operation alone, so the HTTP method does not depend on the document
        // kind. EXPECT_STREQ compares the characters; EXPECT_EQ would compare the two pointers.
        EXPECT_STREQ(RotaDe(c.o).metodo, c.metodo) << c.caminho;
    }
    // The view depends on the document kind only, with no operation involved.
    EXPECT_EQ(Visao(Documento::NFe), u"TspdNFe");
    EXPECT_EQ(Visao(Documento::CTe), u"TspdCTe");
    EXPECT_EQ(Visao(Documento::MDFe), u"TspdMDFe");
    EXPECT_EQ(Visao(Documento::NFSe), u"TspdNFSe");
    EXPECT_EQ(Visao(Documento::NFCe), u"TspdNFCe");
}

// Values are encoded before joining, so the "&" and "=" inside the justification become %26 and
// %3D and cannot be taken for separators. A SoNome field contributes its bare name, without "=",
// and the fields keep the order given.
TEST(Rotas, CamposJuntamComCadaValorCodificado) {
    EXPECT_EQ(Junta({{QStringLiteral("ChaveNota"), QStringLiteral("3524")},
                     {QStringLiteral("Justificativa"), QStringLiteral("erro & valor=1\r\nlinha")},
                     SoNome(QStringLiteral("GetConfig"))}),
              "ChaveNota=3524&Justificativa=erro+%26+valor%3D1%0D%0Alinha&GetConfig");
}
