// The header record of an inbound invoice, posted at dataset level on the demo installation: the
// defaults of a new row, what the update object writes, the rules checked before a post, the
// numbering of own-issued invoices, the delete refusal and the walk back to a complement's origin.
#include "test_Nota_Entrada_Novo_Demo.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/Connection.h"
#include "platform/ui/DBEdit.h"

#include <QLabel>
#include <QToolButton>

using namespace xelpa;

namespace registro {
namespace {

class RegistroTest : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        if (IsSkipped())
            return;
        form = Abre(false);
        q = form->Q_Nota_Entrada;
        editor = F_Nota_Entrada_Detalhe_Novo;
        q->Open();
    }
    void TearDown() override {
        form.reset();
        DemoTest::TearDown();
    }

    db::Field& F(const char* name) { return q->FieldByName(QLatin1String(name)); }

    // A new service invoice of supplier 113 (model 01: no access key), ready to post.
    void NovaNotaServico(int numero) {
        q->Insert();
        F("CODIGO_FORNECEDOR").SetAsInteger(113);
        editor->DBEdit1->setText(QStringLiteral("113"));
        F("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsInteger(8);
        F("NOTA_ENTRADA").SetAsInteger(numero);
        F("SERIE").SetAsString(QStringLiteral("1"));
        F("ESPECIE").SetAsString(QStringLiteral("NFS"));
        F("DATA_EMISSAO").SetAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
        F("ID_MODELO_DOCUMENTO_EFD")
            .SetValue(
                Scalar(QStringLiteral("SELECT id_modelo_documento_efd FROM xelpa_fis.modelo_documento_efd "
                                      "WHERE codigo = '01'"))
                    .toInt());
        F("VALOR_SERVICO").SetAsBCD(core::Decimal::FromString("1500.25"));
        F("VALOR_TOTAL").SetAsBCD(core::Decimal::FromString("1500.25"));
    }

    // The save of the editor: post and apply in one transaction, then confirm.
    void Grava() {
        db::Connection& c = Db();
        c.StartTransaction();
        try {
            q->Post();
            q->ApplyUpdates();
            c.Commit();
        } catch (...) {
            if (c.InTransaction())
                c.Rollback();
            throw;
        }
        q->CommitUpdates();
    }

    std::unique_ptr<TF_Nota_Entrada_Novo> form;
    db::Query* q = nullptr;
    TF_Nota_Entrada_Detalhe_Novo* editor = nullptr;
};

TEST_F(RegistroTest, ANewRowTakesTheListsCompanyAndTheDefaults) {
    Sql("SELECT xelpa_pkg_xelpa.set_empresa(1)");
    form->Combo_Empresa->SetKeyValue(2);
    const QString proximaSenha = Scalar("SELECT last_value + 1 FROM xelpa_mat.sq_senha_nota");
    q->Insert();
    EXPECT_EQ(F("CODIGO_EMPRESA").AsInteger(), 2);
    EXPECT_EQ(F("RAZAO_SOCIAL_EMPRESA").AsString(),
              QStringLiteral("Frigorífico Demonstração Ltda - Filial Cascavel"));
    EXPECT_EQ(F("UF_EMPRESA").AsString(), QStringLiteral("PR"));
    EXPECT_EQ(F("CODIGO_PAIS").AsInteger(), 1058);
    EXPECT_TRUE(F("SERIE").IsNull()); // 'A' only for country 598
    EXPECT_GT(F("SEQUENCIAL_NOTA_ENTRADA").AsInteger(), 400);
    EXPECT_EQ(F("SENHA").AsString(), proximaSenha);
    EXPECT_EQ(F("DATA_ENTRADA").AsDateTime(), QDateTime(DataHoraServidor().date(), QTime(0, 0)));
    struct Padrao {
        const char* field;
        const char* value;
    };
    const Padrao padroes[] = {
        {"TIPO_FRETE", "C"},  {"TOTAL_PRODUTOS", "0"},    {"VALOR_SERVICO", "0"},
        {"VALOR_TOTAL", "0"}, {"CONFERIDA", "N"},         {"SUBSTITUICAO_ICMS", "0"},
        {"FRETE", "0"},       {"DESCONTOS", "0"},         {"DESPESAS_ACESSORIAS", "0"},
        {"VALOR_IPI", "0"},   {"SITUACAO", "A"},          {"DESCRICAO_SITUACAO", "ABERTA"},
        {"ORIGEM", "M"},      {"TRANSFERENCIA", "0"},     {"CODIGO_INDICE", "1"},
        {"IMPORTADA", "0"},   {"RATEIO_MANUAL", "0"},     {"TIPO_DOCUMENTOS_RELACIONADOS", "NE"},
        {"VOUCHER", "0"},     {"VOUCHER_UTILIZADO", "0"}, {"VALOR_RESSARCIMENTO", "0"},
    };
    for (const Padrao& p : padroes)
        EXPECT_EQ(F(p.field).AsString(), QLatin1String(p.value)) << p.field;
    EXPECT_TRUE(db::IsDecimal(F("VALOR_TOTAL").Value())) << "money is read as an exact decimal";
    EXPECT_EQ(editor->Label1->text(), QStringLiteral("Fornecedor"));

    // "<Todas>" in the list: the session's company.
    q->Cancel();
    form->Combo_Empresa->SetKeyValue(0);
    q->Insert();
    EXPECT_EQ(F("CODIGO_EMPRESA").AsInteger(), 1);
    q->Cancel();
}

TEST_F(RegistroTest, TheInsertWritesEveryColumnAndTheUpdateKeepsADocumentsKey) {
    NovaNotaServico(88001);
    F("SEQUENCIAL_TRANSPORTADORA").SetAsInteger(103);
    F("CODIGO_CLIENTE").SetAsInteger(0);
    F("DESCONTOS").Clear();
    F("CONFERIDA").Clear();
    F("CHAVE_ACESSO_NFE").Clear();
    const int chave = F("SEQUENCIAL_NOTA_ENTRADA").AsInteger();
    Grava();
    const QString linha =
        QStringLiteral("FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1").arg(chave);
    EXPECT_EQ(Scalar("SELECT sequencial_transportadora " + linha), QStringLiteral("103"));
    EXPECT_EQ(Scalar("SELECT codigo_cliente IS NULL " + linha), QStringLiteral("t")) << "0 is stored as Null";
    EXPECT_EQ(Scalar("SELECT descontos " + linha), QStringLiteral("0.00")) << "Null is stored as 0";
    EXPECT_EQ(Scalar("SELECT conferida " + linha), QStringLiteral("N"));
    EXPECT_EQ(Scalar("SELECT valor_total " + linha), QStringLiteral("1500.25"));

    // A typed invoice takes a changed key; an imported one keeps the key it came with.
    struct Caso {
        int importada;
        const char* esperada;
    };
    const QString nova = QStringLiteral("41260111222333000181550010000880011000880015");
    for (const Caso c : {Caso{0, "41260111222333000181550010000880011000880015"}, Caso{1, ""}}) {
        SCOPED_TRACE(c.importada);
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET importada = %1, chave_acesso_nfe = NULL "
                           "WHERE sequencial_nota_entrada = %2")
                .arg(c.importada)
                .arg(chave));
        q->Edit();
        F("CHAVE_ACESSO_NFE").SetAsString(nova);
        Grava();
        EXPECT_EQ(Scalar("SELECT chave_acesso_nfe " + linha), QLatin1String(c.esperada));
    }
}

} // namespace
} // namespace registro
