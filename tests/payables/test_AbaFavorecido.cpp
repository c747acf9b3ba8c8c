// The payable editor's tab "Favorecido": leaving the favoured-party edit takes the party and its
// account from the supplier's bank accounts, and refuses a code that is no favoured party of them.
#include "payables/Titulo_Pagar_Detalhe/AbaFavorecido.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "support/DemoFixture.h"

#include <gtest/gtest.h>

namespace aba_favorecido_test {

// Drives the favoured-party edit's exit handler against the demo database. The test inserts one
// bank account tying the payable's supplier to a different party, opens the payable in the list
// form and gives that form to the tab through the context, so that both work on one dataset. For
// each code it writes CODIGO_FAVORECIDO, calls the handler directly and reads the filled or
// cleared fields back from the same record. The list has to hold the payable before the tab opens,
// and the dataset has to be in edit before a code is written.
class AbaFavorecidoTest : public registro::DemoTest {};

TEST_F(AbaFavorecidoTest, TheFavouredPartyComesFromTheSuppliersAccounts) {
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    // The payable must have no modality rows; the edit is expected to be enabled for it below. min
    // over no match gives NULL rather than a key, hence the assertion.
    const int chave =
        Conta(QStringLiteral("SELECT min(sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar t "
                             "WHERE codigo_empresa = 1 AND NOT EXISTS (SELECT 1 FROM "
                             "xelpa_fin.titulo_pagar_modalidade m WHERE m.sequencial_titulo_pagar = "
                             "t.sequencial_titulo_pagar)"));
    ASSERT_GT(chave, 0);
    const QString fornecedor =
        Scalar(QStringLiteral(
                   "SELECT codigo_fornecedor FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar = %1")
                   .arg(chave));
    // A party other than the supplier, which leaves the supplier's own code free to serve as the
    // refused one. It needs an id_entidade because accounts link entities, not supplier codes.
    const QString favorecido = Scalar(
        QStringLiteral("SELECT min(codigo_fornecedor) FROM xelpa_mat.fornecedor WHERE codigo_fornecedor <> "
                       "%1 AND id_entidade IS NOT NULL")
            .arg(fornecedor));
    // The key is the highest one plus 1, or 1 in an empty table through coalesce. Check digits go
    // into columns of their own.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.conta_corrente_entidade (id_conta_corrente_entidade, id_entidade, "
            "id_entidade_favorecido, codigo_banco, agencia, digito_agencia, conta, digito_conta, ativa, "
            "tipo_pessoa_favorecido) SELECT m + 1, s.id_entidade, f.id_entidade, 341, '0123', '4', "
            "'05678', '9', 1, 'J' FROM xelpa_mat.fornecedor s, xelpa_mat.fornecedor f, (SELECT "
            "coalesce(max(id_conta_corrente_entidade), 0) m FROM xelpa_fin.conta_corrente_entidade) x "
            "WHERE s.codigo_fornecedor = %1 AND f.codigo_fornecedor = %2")
            .arg(fornecedor, favorecido));

    payables::ContextoEditorTitulo contexto;
    payables::TF_Titulo_Pagar lista;
    lista.AbreTitulo(chave);
    contexto.lista = &lista;
    payables::AbaFavorecido aba(contexto);
    aba.Abre();
    EXPECT_TRUE(aba.edtFavorecido->isEnabled());
    db::DataSet& t = *lista.Q_TituloPagar;
    const auto campo = [&t](const char* c) {
        return t.FieldByName(QLatin1String(c)).AsString();
    };
    t.Edit();

    // No favoured party of the supplier's accounts: cleared and refused.
    t.FieldByName(QStringLiteral("CODIGO_FAVORECIDO")).SetAsString(fornecedor);
    dialogs.Expect(QStringLiteral("Favorecido inválido, ou não ativo no Sistema!"));
    // The handler clears the fields before it aborts, and the dataset stays in edit, so the next
    // code can be written without another Edit.
    EXPECT_THROW(aba.edtFavorecidoExit(), core::EAbort);
    EXPECT_TRUE(campo("RAZAO_FAVORECIDO").isEmpty());
    EXPECT_TRUE(campo("CONTA_CORRENTE_FAV").isEmpty());

    t.FieldByName(QStringLiteral("CODIGO_FAVORECIDO")).SetAsString(favorecido);
    aba.edtFavorecidoExit();
    EXPECT_EQ(
        campo("RAZAO_FAVORECIDO"),
        Scalar(QStringLiteral("SELECT razao_social FROM xelpa_mat.fornecedor WHERE codigo_fornecedor = %1")
                   .arg(favorecido)));
    EXPECT_TRUE(campo("BANCO_FAV").startsWith(QStringLiteral("341-")));
    EXPECT_EQ(campo("CODIGO_AGENCIA_FAV"), QStringLiteral("0123-4"));
    EXPECT_EQ(campo("CONTA_CORRENTE_FAV"), QStringLiteral("05678-9"));
    // The CCE fields take the bare numbers: agency 0123 with digit 4 gives 0123-4 above but 0123
    // here.
    EXPECT_EQ(campo("AGENCIA_FAVORECIDO_CCE"), QStringLiteral("0123"));
    EXPECT_EQ(campo("CONTA_FAVORECIDO_CCE"), QStringLiteral("05678"));
    // The label follows tipo_pessoa_favorecido, inserted as 'J'.
    EXPECT_EQ(aba.lblCNPJ->text(), QStringLiteral("CNPJ"));
    t.Cancel();
}

} // namespace aba_favorecido_test
