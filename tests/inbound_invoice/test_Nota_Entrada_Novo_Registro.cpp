// The header record of an inbound invoice, posted at dataset level on the demo installation: the
// defaults of a new row, what the update object writes, the rules checked before a post, the
// numbering of own-issued invoices, the delete refusal and the walk back to a complement's origin.
#include "support/DemoFixture.h"

#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "platform/db/Questions.h"
#include "platform/ui/DBEdit.h"
#include "support/RowPicture.h"

#include <QLabel>
#include <QToolButton>

using namespace xelpa;

namespace registro {
namespace {

class RegistroTest : public EditorDemoTest {
protected:
    void SetUp() override {
        EditorDemoTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        q = lista->Q_Nota_Entrada;
        q->Open();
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
        Modelo("01");
        F("VALOR_SERVICO").SetAsBCD(core::Decimal::FromString("1500.25"));
        F("VALOR_TOTAL").SetAsBCD(core::Decimal::FromString("1500.25"));
    }

    void Modelo(const QString& codigo) {
        F("ID_MODELO_DOCUMENTO_EFD")
            .SetValue(
                Scalar("SELECT id_modelo_documento_efd FROM xelpa_fis.modelo_documento_efd WHERE codigo = '" +
                       codigo + "'")
                    .toInt());
        F("CODIGO_MODELO_DOCUMENTO").SetAsString(codigo);
    }

    // A new own-issued NF-e of the category (the editor takes the key from the document: its key
    // edit is off).
    void NovaNotaPropria(int categoria, const char* especie = "NFe") {
        q->Insert();
        editor->DBEdit_ChaveAcessoNFe->setEnabled(false);
        editor->chaveDigitavel = false;
        const bool devolucao = categoria == 12;
        // The party edit shows the client of a return, as the category exit binds it.
        editor->HabilitaFornecedorOuCliente(devolucao ? 1 : 0);
        F(devolucao ? "CODIGO_CLIENTE" : "CODIGO_FORNECEDOR").SetAsInteger(devolucao ? 301 : 122);
        editor->DBEdit1->setText(devolucao ? QStringLiteral("301") : QStringLiteral("122"));
        F("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsInteger(categoria);
        F("SERIE").SetAsString(categoria == 3 ? QStringLiteral("920") : QStringLiteral("2"));
        F("ESPECIE").SetAsString(QLatin1String(especie));
        F("DATA_EMISSAO").SetAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
        Modelo("55");
        F("VALOR_TOTAL").SetAsBCD(core::Decimal::FromString("10"));
    }

    // Posts, expecting the refusal `texto`; the row stays in its edit state and nothing is written.
    void Recusa(const QString& texto) {
        const testsupport::RowPicture antes(TabelasDaGravacao());
        dialogs.Expect(texto);
        EXPECT_THROW(Grava(), core::EAbort);
        EXPECT_NE(q->State(), db::DataSetState::Browse);
        EXPECT_TRUE(antes.Unchanged());
    }

    // The editor's save of the header record: its own unit of work, the header's questions asked
    // with nothing locked.
    void Grava() {
        db::RunAsking([&] { editor->Grava(); });
    }

    db::Query* q = nullptr;
};

TEST_F(RegistroTest, ANewRowTakesTheListsCompanyAndTheDefaults) {
    Sql("SELECT xelpa_pkg_xelpa.set_empresa(1)");
    lista->Combo_Empresa->SetKeyValue(2);
    const QString proximaSenha = Scalar("SELECT last_value + 1 FROM xelpa_mat.sq_senha_nota");
    q->Insert();
    EXPECT_EQ(F("CODIGO_EMPRESA").AsInteger(), 2);
    EXPECT_EQ(F("RAZAO_SOCIAL_EMPRESA").AsString(),
              QStringLiteral("Frigorífico Demonstração Ltda - Filial Cascavel"));
    EXPECT_EQ(F("UF_EMPRESA").AsString(), QStringLiteral("PR"));
    EXPECT_EQ(F("CODIGO_PAIS").AsInteger(), 55); // Brazil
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
    lista->Combo_Empresa->SetKeyValue(0);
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

    // A typed invoice takes a changed key; an imported one keeps the key it came with. Off screen a
    // key that does not match the header is a warning and the save goes on.
    Posiciona(*lista, 1);
    editor->DBEdit1->setText(F("CODIGO_FORNECEDOR").AsString());
    const QString original = F("CHAVE_ACESSO_NFE").AsString();
    QString outra = original;
    outra[30] = outra[30] == QLatin1Char('9') ? QLatin1Char('1') : QLatin1Char('9');
    const QString nota1 = QStringLiteral("FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = 1");
    for (const int importada : {1, 0}) {
        SCOPED_TRACE(importada);
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.nota_entrada SET importada = %1 WHERE sequencial_nota_entrada = 1")
                .arg(importada));
        // Read again: a save over the row as read before that change is refused as a lost update.
        Posiciona(*lista, 1);
        editor->DBEdit1->setText(F("CODIGO_FORNECEDOR").AsString());
        q->Edit();
        F("CHAVE_ACESSO_NFE").SetAsString(outra);
        dialogs.ExpectAny();
        Grava();
        EXPECT_TRUE(lista->encontrouDivergencia);
        EXPECT_EQ(Scalar("SELECT chave_acesso_nfe " + nota1), importada == 1 ? original : outra);
    }
}

TEST_F(RegistroTest, AKeyTheTaxAuthorityRefusesIsRefused) {
    const QString chave = QStringLiteral("41260111222333000181550010000880011000880015");
    for (const char* situacao : {"CANCELADA", "NÃO LOCALIZADA", "DENEGADA"}) {
        SCOPED_TRACE(situacao);
        NovaNotaServico(88002);
        F("CHAVE_ACESSO_NFE").SetAsString(chave);
        editor->ErroChaveAcessoSefaz = QString::fromUtf8(situacao) + QStringLiteral(" ");
        Recusa(QStringLiteral("Não é permitido gravar essa Nota com a Chave de acesso ") + chave +
               QStringLiteral(" pois ela se encontra com a situação ") + QString::fromUtf8(situacao) +
               QStringLiteral(", na SEFAZ! Por favor,verifique! "));
        q->Cancel();
    }
    // Any other state, or no key: the save goes on (a paper model then keeps no key).
    NovaNotaServico(88002);
    F("CHAVE_ACESSO_NFE").SetAsString(chave);
    editor->ErroChaveAcessoSefaz = QStringLiteral("AUTORIZADA");
    Grava();
    EXPECT_EQ(Scalar("SELECT count(*) FROM xelpa_mat.nota_entrada WHERE nota_entrada = 88002 AND "
                     "chave_acesso_nfe IS NULL"),
              QStringLiteral("1"));
}

TEST_F(RegistroTest, AProducersNoteTakesTheSeries920To969) {
    const QString fora =
        QStringLiteral("Série de NF-e Produtor Rural fora do invervalo permitido (920 a 969)! Por "
                       "favor, verifique configuração nos Parametros Comerciais, aba Faturamento!");
    struct Caso {
        const char* serie;
        bool aceita;
    };
    const Caso casos[] = {{"1A", false}, {"919", false}, {"970", false}, {"920", true}, {"969", true}};
    int numero = 88100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.serie);
        editor->vNFE_Produtor_Rural = 1;
        NovaNotaServico(++numero);
        F("SERIE").SetAsString(QLatin1String(c.serie));
        if (c.aceita) {
            Grava();
        } else {
            Recusa(fora);
            q->Cancel();
        }
    }
    EXPECT_EQ(Scalar("SELECT string_agg(serie, ',' ORDER BY serie) FROM xelpa_mat.nota_entrada "
                     "WHERE nota_entrada BETWEEN 88101 AND 88105"),
              QStringLiteral("920,969"));
}

TEST_F(RegistroTest, AnElectronicModelWithoutKeyIsADivergence) {
    NovaNotaServico(88201);
    Modelo("55");
    EXPECT_FALSE(lista->encontrouDivergencia);
    Recusa(QStringLiteral("Para o Modelo de Documento Digitado é Obrigatório Informar a Chave de Acesso!"));
    EXPECT_TRUE(lista->encontrouDivergencia);

    // A series with a letter on an electronic document.
    lista->encontrouDivergencia = false;
    F("CHAVE_ACESSO_NFE").SetAsString(QStringLiteral("41260111222333000181550010000880011000880015"));
    F("SERIE").SetAsString(QStringLiteral("1A"));
    Recusa(
        QStringLiteral("Para Documento Eletrônico é Permitido Apenas Série Numérica, Por Favor Verifique!"));
    EXPECT_TRUE(lista->encontrouDivergencia);
}

TEST_F(RegistroTest, TheNearDuplicateQuestionDecidesTheSave) {
    NovaNotaServico(88301);
    Grava();
    const QString iguais =
        QStringLiteral("SELECT count(*) FROM xelpa_mat.nota_entrada WHERE nota_entrada = 88301");
    const QString pergunta = QStringLiteral(
        "Já existe uma Nota Fiscal lançada com os dados informados, divergindo apenas caracteres em "
        "maiúsculo ou minúsculo no campo \"Espécie\".\rDeseja realmente gravar essa Nota Fiscal?");
    // Only the case of the species differs: No leaves nothing saved, Yes saves.
    NovaNotaServico(88301);
    F("ESPECIE").SetAsString(QStringLiteral("nfs"));
    dialogs.Expect(pergunta, ui::mrNo);
    EXPECT_THROW(Grava(), core::EAbort);
    EXPECT_EQ(q->State(), db::DataSetState::Insert);
    EXPECT_EQ(Scalar(iguais), QStringLiteral("1"));
    dialogs.Expect(pergunta, ui::mrYes);
    Grava();
    EXPECT_EQ(Scalar(iguais), QStringLiteral("2"));
    // A quote in the species is a value like any other.
    NovaNotaServico(88301);
    F("ESPECIE").SetAsString(QStringLiteral("N'FS"));
    Grava();
    EXPECT_EQ(Scalar(iguais), QStringLiteral("3"));
}

TEST_F(RegistroTest, OwnIssuedInvoicesAreNumberedByKindAtTheirFirstPost) {
    struct Caso {
        int categoria;
        int produtorRural;
        const char* sequencia;
    };
    // 'DS' for a return, 'NEP' for a producer's NF-e, 'NE' otherwise; DS and NE share series 2.
    const Caso casos[] = {{12, 0, "xelpa_mat.sq_numero_nfe_1_2"},
                          {3, 1, "xelpa_mat.sq_numero_nfe_1_920"},
                          {13, 0, "xelpa_mat.sq_numero_nfe_1_2"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.categoria);
        editor->vNFE_Produtor_Rural = c.produtorRural;
        const int proximo =
            Scalar(QStringLiteral("SELECT last_value + 1 FROM %1").arg(QLatin1String(c.sequencia))).toInt();
        NovaNotaPropria(c.categoria);
        Grava();
        EXPECT_EQ(F("NOTA_ENTRADA").AsInteger(), proximo);
        EXPECT_EQ(F("ORIGEM").AsString(), c.categoria == 12 ? QStringLiteral("D") : QStringLiteral("M"));
        // A later post keeps the number.
        q->Edit();
        F("OBSERVACOES").SetAsString(QStringLiteral("alterada"));
        Grava();
        EXPECT_EQ(F("NOTA_ENTRADA").AsInteger(), proximo);
    }
}

TEST_F(RegistroTest, ACancelledOwnNfeCancelsTheInvoice) {
    // Invoice 13 is the company's own NF-e, authorised, its invoice closed.
    Sql("UPDATE xelpa_nfe.nota_fiscal SET situacao = 'C' WHERE id_nota_fiscal = "
        "(SELECT id_nota_fiscal FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = 13)");
    Posiciona(*lista, 13);
    editor->DBEdit1->setText(F("CODIGO_FORNECEDOR").AsString());
    editor->DBEdit_ChaveAcessoNFe->setEnabled(false);
    editor->chaveDigitavel = false;
    q->Edit();
    F("SITUACAO").SetAsString(QStringLiteral("F"));
    Grava();
    EXPECT_EQ(Scalar("SELECT situacao FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = 13"),
              QStringLiteral("C"));
}

TEST_F(RegistroTest, TheWalkBackToTheOriginFollowsTheChainAndStopsAtACycle) {
    // A <- B <- C: C complements B, B complements A (supplier 113, company 1, series 1).
    Sql("INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, "
        "sequencial_categoria_entrada, nota_entrada, serie, nota_complemento, serie_complemento, origem, "
        "situacao) "
        "VALUES (90001, 1, 113, 8, 7001, '1', NULL, NULL, 'M', 'A'), (90002, 1, 113, 8, 7002, '1', 7001, "
        "'1', 'M', 'A'),"
        "       (90003, 1, 113, 8, 7003, '1', 7002, '1', 'M', 'A')");
    TRetornoNFOrigem c;
    c.codigo_empresa = 1;
    c.sequencial_nota_entrada = 90003;
    c.cod_cli_for = 113;
    c.Nota_Entrada = 7003;
    c.Serie = QStringLiteral("1");
    c.Nota_Complemento = 7002;
    c.Serie_Complemento = QStringLiteral("1");
    TRetornoNFOrigem a = lista->BuscaNFOrigem(c);
    EXPECT_EQ(a.sequencial_nota_entrada.toInt(), 90001);
    EXPECT_EQ(a.Nota_Entrada.toInt(), 7001);
    // Another supplier's invoice with the same number is no origin.
    c.cod_cli_for = 114;
    EXPECT_EQ(lista->BuscaNFOrigem(c).sequencial_nota_entrada.toInt(), 90003);

    // A and B naming each other: the walk ends at the first invoice seen again.
    Sql("UPDATE xelpa_mat.nota_entrada SET nota_complemento = 7002, serie_complemento = '1' "
        "WHERE sequencial_nota_entrada = 90001");
    c.cod_cli_for = 113;
    a = lista->BuscaNFOrigem(c);
    EXPECT_TRUE(a.sequencial_nota_entrada.toInt() == 90001 || a.sequencial_nota_entrada.toInt() == 90002);
}

} // namespace
} // namespace registro
