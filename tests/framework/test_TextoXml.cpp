// An XML document kept in a text column: its characters decoded from the encoding it comes in, its
// declaration then naming the UTF-8 the text is kept and read back in.

#include "framework/TextoXml.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace xelpa;

TEST(TextoXml, GuardadoComSuasLetrasEDeclaracaoUtf8) {
    const QString corpo = QStringLiteral("<nfe><xNome>São João Ltda - Açougue</xNome></nfe>");
    const auto comDeclaracao = [&](const char* encoding) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(QLatin1String(encoding)) +
               corpo;
    };
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const struct {
        const char* caso;
        QByteArray bytes;
        QString texto;
    } casos[] = {
        {"ISO-8859-1", comDeclaracao("ISO-8859-1").toLatin1(), comDeclaracao("UTF-8")},
        {"latin1 in lower case, single quotes",
         QStringLiteral("<?xml version='1.0' encoding='iso-8859-1'?>").toLatin1() + corpo.toLatin1(),
         QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>") + corpo},
        {"UTF-8 as it is", comDeclaracao("utf-8").toUtf8(), comDeclaracao("utf-8")},
        {"no declaration: UTF-8", corpo.toUtf8(), corpo},
        {"UTF-8 with its mark", QByteArray("\xEF\xBB\xBF") + comDeclaracao("UTF-8").toUtf8(),
         comDeclaracao("UTF-8")},
        {"UTF-16 with its mark", utf16.encode(comDeclaracao("UTF-16")), comDeclaracao("UTF-8")},
        {"an encoding the system does not know: read as UTF-8", comDeclaracao("x-desconhecida").toUtf8(),
         comDeclaracao("UTF-8")},
        {"encoding named only in the text, not in the declaration",
         QByteArray("<a>encoding=\"ISO-8859-1\" ") + QStringLiteral("ç</a>").toUtf8(),
         QStringLiteral("<a>encoding=\"ISO-8859-1\" ç</a>")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(TextoDoXml(c.bytes), c.texto);
        EXPECT_FALSE(TextoDoXml(c.bytes).contains(QChar::ReplacementCharacter));
    }
    // Read back from the column: the bytes are UTF-8 whatever the declaration named.
    EXPECT_EQ(XmlDoTexto(comDeclaracao("ISO-8859-1")), comDeclaracao("UTF-8").toUtf8());
    EXPECT_EQ(XmlDoTexto(corpo), corpo.toUtf8());
}
