// A new payable while the invoice editor is open on an invoice, as the invoice editor's add action
// creates it: the defaults come from the header the editor is editing, reached through the port the
// module sets.
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "payables/PortaEditorNota.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Query.h"
#include "support/DemoFixture.h"

#include <gtest/gtest.h>

namespace {

// Points the module-wide port at the invoice editor for one test and empties it again in TearDown,
// so that no later test reaches an editor through a function left behind by this one.
class TituloDaNotaAbertaTest : public registro::EditorDemoTest {
protected:
    void TearDown() override {
        payables::DefinePortaEditorNota({});
        EditorDemoTest::TearDown();
    }
};

TEST_F(TituloDaNotaAbertaTest, TakesTheInvoicesCompanySupplierValueNumberAndOrigin) {
    // Gives the demo user each title species it does not hold yet; NOT EXISTS passes over the
    // pairs already stored, so none is inserted twice.
    Sql("INSERT INTO xelpa_fin.especie_titulo_usuario (id_especie_titulo, usuario)"
        " SELECT e.sequencial_especie_titulo, 'XELPA_DEMO' FROM xelpa_fin.especie_titulo e"
        " WHERE NOT EXISTS (SELECT 1 FROM xelpa_fin.especie_titulo_usuario u"
        " WHERE u.id_especie_titulo = e.sequencial_especie_titulo AND u.usuario = 'XELPA_DEMO')");
    const int nota =
        Conta("SELECT min(sequencial_nota_entrada) FROM xelpa_mat.nota_entrada WHERE situacao = 'A'"
              " AND codigo_empresa = 1 AND codigo_fornecedor IS NOT NULL AND valor_total > 0");
    ASSERT_GT(nota, 0);
    // concat_ws skips NULL columns while the join further down keeps the separator of an empty
    // one, so both texts have the same shape only when the columns are filled. The choice of
    // invoice ensures that for company, supplier and value.
    const QString esperado =
        Scalar(QStringLiteral(
                   "SELECT concat_ws('|', codigo_empresa, codigo_fornecedor, valor_total, nota_entrada, "
                   "sequencial_nota_entrada) FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
                   .arg(nota));
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    Reabre();
    // The module's port: the header the editor is editing.
    payables::DefinePortaEditorNota({[]() -> db::DataSet* {
        // The global is read at each call and not captured, so the port can be set before the
        // editor exists; with no editor it answers null.
        return xelpa::F_Nota_Entrada_Detalhe_Novo ? xelpa::F_Nota_Entrada_Detalhe_Novo->MainTable.data()
                                                  : nullptr;
    }});
    Altera(nota, [&](QDialog&) {
        payables::TF_Titulo_Pagar titulos;
        titulos.titulo = true;
        titulos.AbreTitulo(1);
        // The insert has to happen inside the driver, while the invoice editor is open, because
        // the defaults are read through the port at that moment.
        titulos.Q_TituloPagar->Insert();
        auto campo = [&titulos](const char* nome) {
            return titulos.Q_TituloPagar->FieldByName(QLatin1String(nome)).AsString();
        };
        EXPECT_EQ(QStringList({campo("CODIGO_EMPRESA"), campo("CODIGO_FORNECEDOR"), campo("VALOR"),
                               campo("NUMERO_TITULO"), campo("SEQUENCIAL_NOTA_ENTRADA")})
                      .join(QLatin1Char('|')),
                  esperado);
        EXPECT_EQ(campo("ORIGEM"), "M");
        // The new payable is dropped without a Post, before the invoice editor is closed.
        titulos.Q_TituloPagar->Cancel();
        editor->B_Sair->click();
    });
}

} // namespace
