// The console's parameter row read from the database and turned into the manager's connection.
#include "edocs/EDocDbTest.h"
#include "edocs/manager/GerenciadorDocumentos.h"
#include "edocs/manager/ParametrosEDoc.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

using namespace edocs;

namespace {

// Seeds the parameter rows of two companies on top of the base fixture. 9901 has a delimiter and a
// NULL edoc_https; 9902 has no delimiter and edoc_https 1. The test relies on both differences.
class ParametrosEDocTest : public edocstest::EDocDbTest {
protected:
    void SetUp() override {
        EDocDbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so this override has to
        // stop by itself before it runs SQL.
        if (IsSkipped())
            return;
        Sql(QStringLiteral(
            "INSERT INTO xelpa_nfe.parametros (codigo_empresa, edoc_host, edoc_porta, edoc_grupo, "
            "edoc_usuario, edoc_senha, edoc_delimitador, edoc_https) VALUES "
            "(9901, 'manager.local', '8080', 'G1', 'u1', 'p@ss 1', '|', NULL), "
            "(9902, 'manager.local', '8443', 'G2', 'u2', 'p2', NULL, 1)"));
    }
};

} // namespace

TEST_F(ParametrosEDocTest, LinhaDaEmpresaConfiguraAConexao) {
    db::Query q(nullptr, &Db());
    AbreParametrosEDoc(q, 9901);
    ASSERT_FALSE(q.IsEmpty());
    // CNPJ, SVC and the two values below are not in the INSERT above; AbreParametrosEDoc brings
    // them along with the row.
    EXPECT_EQ(q.FieldByName(QStringLiteral("CNPJ")).AsString(), u"12345678000199");
    EXPECT_EQ(q.FieldByName(QStringLiteral("SVC")).AsString(), u"SVC-RS");
    EXPECT_EQ(q.FieldByName(QStringLiteral("QTD_DIAS_NOTIFICACAO")).AsInteger(), 50);
    EXPECT_EQ(q.FieldByName(QStringLiteral("IDENTIFICACAO_AMBIENTE_NFE")).AsInteger(), 2);

    GerenciadorDocumentos g;
    g.configurarParametrosEDoc(q, QVariant());
    // A NULL edoc_https counts as off and gives http; the 1 of company 9902 gives https further
    // down.
    EXPECT_EQ(g.ServerURL(), u"http://manager.local:8080");
    EXPECT_EQ(g.Parametros().senha, u"p@ss 1");
    // Form encoding changes only the blank of this password: "p@ss 1" goes out as "p@ss+1", with
    // the @ kept.
    EXPECT_EQ(g.Parametros().Cookie(Codificacao::Formulario),
              "ManagerAPIWeb=cnpj=12345678000199&grupo=G1&usuario=u1&senha=p@ss+1;");

    // The other company has no delimiter: refused, the first connection stays.
    AbreParametrosEDoc(q, 9902);
    EXPECT_EQ(q.FieldByName(QStringLiteral("SVC")).AsString(), u"SVC-AN");
    EXPECT_EQ(q.FieldByName(QStringLiteral("EDOC_HTTPS")).AsInteger(), 1);
    // The refusal must leave the object untouched, so address and delimiter are read again after
    // the throw.
    EXPECT_THROW(g.configurarParametrosEDoc(q, QVariant()), core::Exception);
    EXPECT_EQ(g.ServerURL(), u"http://manager.local:8080");
    EXPECT_EQ(g.delimitador(), u"|");

    Sql(QStringLiteral("UPDATE xelpa_nfe.parametros SET edoc_delimitador = ';' WHERE codigo_empresa = 9902"));
    AbreParametrosEDoc(q, 9902);
    // A CNPJ passed here wins over the one in the row; the null QVariant of the earlier calls
    // leaves the row's own in use.
    g.configurarParametrosEDoc(q, QStringLiteral("11222333000181"));
    EXPECT_EQ(g.ServerURL(), u"https://manager.local:8443");
    EXPECT_EQ(g.Parametros().cnpj, u"11222333000181");
}
