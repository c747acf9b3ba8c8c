// The invoice editor's items: the checks every item post passes (each refusal with its text, and
// nothing written), the headless refusals, what an applied post writes, the selection, the insert
// defaults, the ST code of the state declaration and the delete with its dependent rows.
#include "test_Nota_Entrada_Detalhe_Itens.h"

#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "platform/core/Decimal.h"
#include "platform/core/Exception.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PageControl.h"
#include "support/RowPicture.h"
#include "support/TestOutput.h"

#include <QToolButton>
#include <functional>

using namespace xelpa;

namespace itens {
namespace {

// The demo invoice the tests copy: three packaging items from another state (CFOP 2101).
constexpr int kModelo = 4;

// One field of the item row and the value to put in it. Cases list these in braces, so the order
// of the two members matters, and an invalid QVariant stands for an emptied field.
struct Valor {
    const char* campo;
    QVariant valor;
};

// A refusal of the item post: what is set up in the database (%1 the invoice, %2 its category),
// what is typed into the first item, and the message.
struct Recusa {
    // Names the case in the trace of a failure; it has no effect on the post itself.
    const char* nome;
    const char* preparo;
    // Set in the order listed, on top of what the copied item already holds, so a case names just
    // the fields that matter to its check.
    std::vector<Valor> valores;
    const char* mensagem;
    bool contendo = false; // the message holds this text
};

// The items of the demo's Brazilian invoice carry registered situations.
const char* const kBrasil = R"(
INSERT INTO xelpa_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, codigo_tipo_tributacao, diferimento,
       substituicao_tributaria, codigo_tipo_reducao) VALUES ('090', 'Outras', 3, 1, 0, 0)
       ON CONFLICT (codigo_situacao_tributaria) DO UPDATE SET descricao = EXCLUDED.descricao,
       codigo_tipo_tributacao = EXCLUDED.codigo_tipo_tributacao, diferimento = EXCLUDED.diferimento,
       substituicao_tributaria = EXCLUDED.substituicao_tributaria, codigo_tipo_reducao = EXCLUDED.codigo_tipo_reducao;
INSERT INTO xelpa_fis.situacao_tributaria_ipi (codigo_situacao_ipi, descricao, operacao, codigo_tipo_tributacao,
       tributado_aliquota_zero) VALUES ('49', 'Outras entradas', 'E', 3, 0)
       ON CONFLICT (codigo_situacao_ipi) DO UPDATE SET descricao = EXCLUDED.descricao, operacao = EXCLUDED.operacao,
       codigo_tipo_tributacao = EXCLUDED.codigo_tipo_tributacao, tributado_aliquota_zero = EXCLUDED.tributado_aliquota_zero;
INSERT INTO xelpa_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, operacao,
       codigo_tipo_tributacao, tributado_aliquota_zero, permite_pessoa_fisica)
       VALUES ('70', 'Sem crédito', 'E', 3, 0, 1)
       ON CONFLICT (codigo_situacao_pis_cofins) DO UPDATE SET descricao = EXCLUDED.descricao,
       operacao = EXCLUDED.operacao, codigo_tipo_tributacao = EXCLUDED.codigo_tipo_tributacao,
       tributado_aliquota_zero = EXCLUDED.tributado_aliquota_zero, permite_pessoa_fisica = EXCLUDED.permite_pessoa_fisica;
INSERT INTO xelpa_fis.base_credito_pis_cofins (codigo_credito, descricao) VALUES ('01', 'Aquisição de bens')
       ON CONFLICT DO NOTHING;
INSERT INTO xelpa_fis.base_credito_cfop (codigo_base_credito, codigo_natureza_operacao) VALUES ('01', 2101);
INSERT INTO xelpa_fis.tipo_credito_pis_cofins (codigo_credito, descricao) VALUES ('101', 'Mercado interno')
       ON CONFLICT DO NOTHING;
INSERT INTO xelpa_fis.tipo_credito_cfop (codigo_tipo_credito, codigo_natureza_operacao) VALUES ('101', 2101);
UPDATE xelpa_mat.item_entrada SET codigo_situacao_tributaria = '090', situacao_tributaria_ipi = '49',
       situacao_tributaria_pis = '70', situacao_tributaria_cofins = '70', codigo_base_credito = '01',
       codigo_tipo_credito = '101' WHERE sequencial_nota_entrada = %1;
)";

// Puts back what the cases change outside their own invoice and category.
const char* const kRestaura = R"(
UPDATE xelpa_fis.pais SET codigo_pais = 55;
UPDATE xelpa_mat.material SET utiliza_lote_validade = 'N' WHERE codigo_material BETWEEN 2001 AND 2004;
UPDATE xelpa_mat.estoque SET ativo = 1;
UPDATE xelpa_mat.fornecedor SET forma_calculo_difal = 'U'
)";

// Fixture for tests that post, insert or delete items on a copy of the model invoice. The copy
// gets a category of its own, so a test can switch category flags without touching the other
// invoices; statements that change shared tables are a different matter and are undone by
// kRestaura in the tests that loop over such cases.
class ItemTest : public ItensTest {
protected:
    // A copy of the model with its own category, which the statements `preparo` change.
    int Prepara(const QString& preparo) {
        const int nota = Copia(kModelo);
        // The next free key for the copied category: with 12 as the highest one the copy becomes
        // 13.
        const int categoria =
            Scalar(QStringLiteral(
                       "SELECT max(sequencial_categoria_entrada) + 1 FROM xelpa_mat.categoria_nota_entrada"))
                .toInt();
        // jsonb_populate_record starts from the existing category row and overrides just the key
        // given in the JSON object, so all other columns are copied without being named here. The
        // invoice is moved to the new category afterwards, since the copy finds its model through
        // the invoice's present one.
        Roteiro(QStringLiteral(R"(
INSERT INTO xelpa_mat.categoria_nota_entrada
SELECT (jsonb_populate_record(c, jsonb_build_object('sequencial_categoria_entrada', %1))).*
  FROM xelpa_mat.categoria_nota_entrada c, xelpa_mat.nota_entrada n
 WHERE n.sequencial_nota_entrada = %2 AND c.sequencial_categoria_entrada = n.sequencial_categoria_entrada;
UPDATE xelpa_mat.nota_entrada SET sequencial_categoria_entrada = %1 WHERE sequencial_nota_entrada = %2)")
                    .arg(categoria)
                    .arg(nota));
        // The markers are replaced as plain text and not with arg(), which fills the lowest marker
        // present: a script that mentions just %2 would then receive the invoice's key instead of
        // the category's. A marker such as %10 would be hit by the replacement of %1, so scripts
        // must keep to %1 and %2.
        if (!preparo.isEmpty())
            Roteiro(QString(preparo)
                        .replace(QLatin1String("%1"), QString::number(nota))
                        .replace(QLatin1String("%2"), QString::number(categoria)));
        return nota;
    }

    // Every item and tax-book row the database holds: what an item post could write.
    static testsupport::RowPicture Retrato() {
        return testsupport::RowPicture(
            {QStringLiteral("xelpa_mat.item_entrada"), QStringLiteral("xelpa_mat.tributacao_entrada")});
    }

    // The dataset must already be in edit or insert state, so callers run Edit() or Append()
    // first. Nothing reaches the database before Post().
    void Digita(const std::vector<Valor>& valores) {
        for (const Valor& v : valores)
            Campo(v.campo).SetValue(v.valor);
    }

    // Edits the first item with `valores` and posts it: the post must be refused with `mensagem`,
    // leaving the database as it was.
    void Recusado(const Recusa& r) {
        SCOPED_TRACE(r.nome);
        const int nota = Prepara(QString::fromUtf8(r.preparo));
        // Taken after the preparation, whose own changes to the items must not count as writes of
        // the refused post.
        const testsupport::RowPicture antes = Retrato();
        Altera(nota, [&](QDialog&) {
            Itens().First();
            Itens().Edit();
            Digita(r.valores);
            if (r.contendo)
                dialogs.ExpectContaining(QString::fromUtf8(r.mensagem));
            else
                dialogs.Expect(QString::fromUtf8(r.mensagem));
            // An interactive refusal shows its message and then aborts silently, so EAbort is the
            // expected way out and the message is checked through `dialogs`.
            EXPECT_THROW(Itens().Post(), core::EAbort);
            // The row stays in edit, so a user could correct the value and post again.
            EXPECT_EQ(Itens().State(), db::DataSetState::Edit);
            // The refused values are dropped before the editor is left; otherwise the row would
            // still be pending when B_Sair is clicked.
            Itens().Cancel();
            editor->B_Sair->click();
        });
        // Compared after the editor has closed, so a write made while leaving would be noticed
        // too.
        EXPECT_TRUE(antes.Unchanged());
        // The cases run one after another on the same database, and several preparations change
        // shared tables without a filter. A new case that touches a further shared table needs its
        // undo in this script.
        Roteiro(QString::fromUtf8(kRestaura));
    }
};

// Default-constructed and therefore invalid, which is how the tables below ask for a field to be
// emptied, as opposed to set to 0.
const QVariant kNulo;

// The messages are compared in full, including line breaks and double or trailing spaces, so the
// texts here have to follow the program's letter by letter.
TEST_F(ItemTest, EveryRefusedPostShowsItsMessageAndWritesNothing) {
    // A case sets up what lets the post get as far as its own check. The one for the missing IOF
    // fills in DI type, number, dates, exporter and customs data, because an import without them,
    // such as the one with an empty DI type, is refused earlier. Limits are tried just outside:
    // 100.01 and -0.01 for the deferred percentage, and 47 instalments, one short of the 48 named
    // in the message. Where quantities must differ, 27 is one more than the item's 26.
    const Recusa casos[] = {
        {"stock quantity",
         "",
         {{"QUANTIDADE_UND", 0}},
         "Quantidade de estoque deve ser maior que ZERO!\nVerifique a quantidade de compra ou o fator de "
         "conversão(Cadastro do Material) da unidade de medida informada!"},
        {"CFOP that is not an entry",
         kBrasil,
         {{"CODIGO_NATUREZA_OPERACAO", 9999}},
         "É necessário informar um CFOP válido! Por favor verifique!"},
        {"deferred ICMS above 100",
         kBrasil,
         {{"ICMS_DIFERIDO", Dec("100.01")}},
         "Atenção! O Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!"},
        {"deferred ICMS below 0",
         kBrasil,
         {{"ICMS_DIFERIDO", Dec("-0.01")}},
         "Atenção! O Porcentagem de ICMS Diferido não pode ser Menor que 0(zero)%. Por favor verifique!"},
        {"clearance state EX",
         "",
         {{"UF_DESEMBARACO", QStringLiteral("EX")}},
         "UF do desembaraço deve ser diferente de EX!"},
        {"import without DI type",
         "UPDATE xelpa_mat.categoria_nota_entrada SET importacao = 1 "
         "WHERE sequencial_categoria_entrada = %2",
         {{"TIPO_DI", kNulo}},
         "Para nota de importação é necessário informar o Tipo DI!"},
        {"import without IOF",
         "UPDATE xelpa_mat.categoria_nota_entrada SET importacao = 1 "
         "WHERE sequencial_categoria_entrada = %2",
         {{"TIPO_DI", 0},
          {"NUMERO_DI", QStringLiteral("123")},
          {"DATA_REGISTRO_DI", QDateTime(QDate(2026, 1, 5), {})},
          {"ID_ENTIDADE_EXPORTADOR", 1},
          {"UF_DESEMBARACO", QStringLiteral("SP")},
          {"LOCAL_DESEMBARACO", QStringLiteral("Santos")},
          {"DATA_DESEMBARACO", QDateTime(QDate(2026, 1, 6), {})},
          {"BASE_CALCULO_IMPORTACAO", 100},
          {"DESPESAS_ADUANEIRAS", 0},
          {"IOF", kNulo}},
         "Para nota de importação é necessário informar o imposto sobre operações financeiras (IOF)!"},
        {"negative unit cost",
         "",
         {{"VALOR_UNITARIO", -1}},
         "O Custo Médio Unitário não pode ficar negativo!  Por favor, verifique se o o valor de desconto do "
         "item não "
         "está maior que o Total de Produtos/Serviços!"},
        {"lots that do not add up",
         "UPDATE xelpa_mat.material SET utiliza_lote_validade = 'S'",
         {{"QUANTIDADE_UND", 27}},
         "Quantidade da Nota divergente da Quantidade do Lote!"},
        {"unknown brand of the asset",
         "",
         {{"CODIGO_MARCA_BEM", 999}},
         "Marca do bem não cadastrada. Por favor verifique!"},
        {"ST with credit without base",
         "INSERT INTO xelpa_fis.situacao_tributaria (codigo_situacao_tributaria, "
         "descricao, codigo_tipo_tributacao, substituicao_tributaria) "
         "VALUES ('010', 'ST', 1, 1) ON CONFLICT (codigo_situacao_tributaria) DO UPDATE SET descricao = "
         "EXCLUDED.descricao, codigo_tipo_tributacao = EXCLUDED.codigo_tipo_tributacao, "
         "substituicao_tributaria = EXCLUDED.substituicao_tributaria",
         {{"CODIGO_SITUACAO_TRIBUTARIA", QStringLiteral("010")}},
         "Informe Base Calculo ICMS ST "},
        {"ST without credit and without format",
         "",
         {{"VALOR_ICMS_ST", 5}},
         "Quando ICMS ST Sem Aproveitamento de Crédito e for informado o valor de ICMS ST, é Obrigatório "
         "Informar o "
         "Formato!"},
        {"return item outside the occurrence report",
         "UPDATE xelpa_mat.categoria_nota_entrada SET solicitar_boletim_ocorrencia = 1 "
         "WHERE sequencial_categoria_entrada = %2",
         {},
         "O Material deverá pertencer ao Boletim de Ocorrência selecionado! "},
        {"CIAP without original value",
         "UPDATE xelpa_mat.categoria_nota_entrada SET controle_patrimonial = 1, "
         "operacao_controle_patrimonial = 'T' "
         "WHERE sequencial_categoria_entrada = %2",
         {{"GERAR_CIAP_BEM", 1}, {"VALOR_BASE_CIAP_BEM", 100}, {"VALOR_ORIGINAL_CIAP_BEM", 0}},
         "Por Favor Informe o Valor Original do CIAP!"},
        {"CIAP of 47 instalments not above its base",
         "UPDATE xelpa_mat.categoria_nota_entrada SET controle_patrimonial = 1, "
         "operacao_controle_patrimonial = 'T' "
         "WHERE sequencial_categoria_entrada = %2",
         {{"GERAR_CIAP_BEM", 1},
          {"VALOR_BASE_CIAP_BEM", 100},
          {"VALOR_ORIGINAL_CIAP_BEM", 100},
          {"NUMERO_PARCELA_CIAP_BEM", 47}},
         "O Valor Original do CIAP tem que ser maior que o Valor Base do Ciap, pois a Quantidade de Parcelas "
         "é menor "
         "que 48. Por Favor Verifique!"},
        {"book remarks without the supplier's ICMS",
         "",
         {{"IMPRIME_OBS_LIVROS", 1}, {"IMPRIME_OBS_VALOR_ICMS", kNulo}},
         "Após marcar a opção \"Imprime na OBS. dos Livros\" é obrigatório preencher os campos referente ao "
         "ICMS da "
         "nota do fornecedor!"},
        {"no boxes",
         "UPDATE xelpa_mat.categoria_nota_entrada SET utiliza_quantidade_caixa = 1 "
         "WHERE sequencial_categoria_entrada = %2",
         {{"QUANTIDADE_CAIXA", 0}},
         "A quantidade de \"Quantidade Caixas / Peças\" deve ser maior que zero!"},
        {"warehouse without the material",
         "DELETE FROM xelpa_mat.estoque",
         {},
         "ATENÇÃO: O almoxarifado 1 não pertence a empresa 1, ou não pertence ao material 2002! Por favor, "
         "verifique! "},
        {"warehouse switched off for the material",
         "UPDATE xelpa_mat.estoque SET ativo = 0",
         {},
         "Operação não permitida! Almoxarifado 1 desativado para o Material 2002! Verifique o cadastro de "
         "Materiais!"},
        {"intermediary missing",
         "",
         {{"IMPORT_TIPO_INTERMEDIADOR", 2}, {"IMPORT_ID_ENTIDADE_INTER", kNulo}},
         "Campo Intermediador não informado.(Aba Importação / Intermediador) \nPor favor, verifique!"},
        {"remittance invoice missing",
         "UPDATE xelpa_mat.categoria_nota_entrada SET realizar_apontamento_ret_rem = 1 "
         "WHERE sequencial_categoria_entrada = %2",
         {},
         "Operação não permitida! A Categoria Nota Entrada está configurada para Realizar apontamento de "
         "Retorno "
         "por Nota de Remessa, portanto, torna-se obrigatório o preenchimento da Nota Remessa!"},
        {"unregistered ICMS situation",
         "",
         {{"CODIGO_SITUACAO_TRIBUTARIA", QStringLiteral("ZZ9")}},
         "Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!"},
        {"unregistered ICMS situation of a foreign invoice, which skips the tax code checks",
         "UPDATE xelpa_fis.pais SET codigo_pais = 249",
         {{"CODIGO_SITUACAO_TRIBUTARIA", QStringLiteral("ZZ9")}},
         "Código Situação Tributária ICMS inválido!"},
        {"reduced base without reduction",
         "INSERT INTO xelpa_fis.situacao_tributaria (codigo_situacao_tributaria, "
         "descricao, codigo_tipo_tributacao, codigo_tipo_reducao) "
         "VALUES ('020', 'Com redução', 1, 1) ON CONFLICT (codigo_situacao_tributaria) DO UPDATE SET "
         "descricao = EXCLUDED.descricao, codigo_tipo_tributacao = EXCLUDED.codigo_tipo_tributacao, "
         "codigo_tipo_reducao = EXCLUDED.codigo_tipo_reducao",
         {{"CODIGO_SITUACAO_TRIBUTARIA", QStringLiteral("020")}, {"REDUCAO_ICMS", 0}},
         "Atenção! Para CST de ICMS que utilize Redução da Base de Cálculo, é necessário informar a Aliquota "
         "de "
         "Redução."},
        {"double DIFAL base without internal rate",
         "UPDATE xelpa_mat.fornecedor SET forma_calculo_difal = 'D'",
         {{"DIFERENCIAL_ALIQUOTA", 4}, {"ALIQUOTA_ICMS_INTERNO", kNulo}},
         "Atenção! Para Forma de Base Calculo Dupla é necessário Informar a Aliquota Interna referente ao "
         "Diferencial "
         "de Alíquota."},
        {"maintenance orders of a direct application",
         "UPDATE xelpa_mat.categoria_nota_entrada SET exige_os_mnt_aplicacao_direta = 1, "
         "objeto_custo_item_nota_entrada = 1 WHERE sequencial_categoria_entrada = %2; "
         "INSERT INTO xelpa_mat.objeto_custo_item_entrada (id_objeto_custo_item_entrada, "
         "sequencial_nota_entrada, "
         "codigo_material, codigo_almoxarifado, valor, quantidade_os_manutencao) "
         "SELECT 900000 + sequencial_item_entrada, %1, codigo_material, codigo_almoxarifado, "
         "valor_total + coalesce(valor_frete, 0) + coalesce(despesas_acessorias, 0), 1 "
         "FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1",
         {},
         "A quantidade ( 1 ) da ordem de serviço na distribuição não confere com a \nquantidade do item ( 26 "
         ") ! "
         "Por Favor verifique!"},
    };
    // Each case gets a fresh copy of the invoice, so values and flags of one do not reach the
    // next.
    for (const Recusa& r : casos)
        Recusado(r);
}

// Headless runs never show a dialog: each refusal raises the batch's text and the reason.
TEST_F(ItemTest, HeadlessRunsRaiseInsteadOfShowing) {
    // Unlike Recusa, `motivo` is a fragment: the raised text starts with the batch's own sentence,
    // so the reason is looked for inside it.
    struct Caso {
        const char* nome;
        const char* preparo;
        std::vector<Valor> valores;
        const char* motivo;
    };
    const Caso casos[] = {
        {"stock quantity", "", {{"QUANTIDADE_UND", 0}}, "Quantidade de estoque deve ser maior que ZERO!"},
        {"clearance state EX",
         "",
         {{"UF_DESEMBARACO", QStringLiteral("EX")}},
         "UF do desembaraço deve ser diferente"},
        {"book remarks", "", {{"IMPRIME_OBS_LIVROS", 1}}, "Imprime na OBS. dos Livros"},
        {"boxes",
         "UPDATE xelpa_mat.categoria_nota_entrada SET utiliza_quantidade_caixa = 1 "
         "WHERE sequencial_categoria_entrada = %2",
         {{"QUANTIDADE_CAIXA", 0}},
         "Quantidade Caixas / Peças"},
        {"intermediary", "", {{"IMPORT_TIPO_INTERMEDIADOR", 3}}, "Campo Intermediador não informado"},
        {"remittance",
         "UPDATE xelpa_mat.categoria_nota_entrada SET realizar_apontamento_ret_rem = 1 "
         "WHERE sequencial_categoria_entrada = %2",
         {},
         "preenchimento da Nota Remessa"},
        {"lots",
         "UPDATE xelpa_mat.material SET utiliza_lote_validade = 'S'",
         {{"QUANTIDADE_UND", 27}},
         "Quantidade da Nota divergente da Quantidade do Lote!"},
        {"warehouse", "DELETE FROM xelpa_mat.estoque", {}, "O almoxarifado 1 não pertence a empresa 1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int nota = Prepara(QString::fromUtf8(c.preparo));
        const testsupport::RowPicture antes = Retrato();
        Altera(nota, [&](QDialog&) {
            Itens().First();
            Itens().Edit();
            Digita(c.valores);
            // Switches the editor's rules to batch mode after the values are in, so the flag
            // covers the post and nothing before it.
            editor->contextoRegras.lote = true;
            try {
                Itens().Post();
                // Reached when Post() returns normally. Without it an accepted post would pass the
                // test, as the expectations sit in the handler for core::Exception.
                ADD_FAILURE() << "the post was accepted";
            } catch (const core::EAbort&) {
                // Handlers are tried in order, so the silent abort is caught here, ahead of the
                // general handler. In a batch nobody would see why the item was refused, hence the
                // failure.
                ADD_FAILURE() << "a silent abort instead of the batch's error";
            } catch (const core::Exception& e) {
                const QString texto = QString::fromUtf8(e.what());
                // Two parts are required: the batch's sentence at the start, and the reason of
                // this particular check somewhere in the text.
                EXPECT_TRUE(texto.startsWith(kMultiCteInconsistente)) << e.what();
                EXPECT_TRUE(texto.contains(QString::fromUtf8(c.motivo))) << e.what();
            }
            // Back to interactive mode before cancelling and leaving, because the same editor
            // serves the following cases.
            editor->contextoRegras.lote = false;
            Itens().Cancel();
            editor->B_Sair->click();
        });
        EXPECT_TRUE(antes.Unchanged());
        Roteiro(QString::fromUtf8(kRestaura));
    }
}

TEST_F(ItemTest, DeferredIcmsOfExactly100IsStoredAndTheTaxBookKeepsManualRows) {
    // The script gives the items registered tax codes. It also maps ICMS situation '090' to
    // taxation type 3, the type under which the last expectation looks for the booked total.
    const int nota = Prepara(QString::fromUtf8(kBrasil));
    // Three tax-book rows that can be told apart by their base: 10 is manual, 99 generated, 98
    // without an origin. The two last must vanish when the post rebuilds the book, the first must
    // survive.
    Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.tributacao_entrada (sequencial_tributacao_entrada, "
            "sequencial_nota_entrada, "
            "codigo_tipo_imposto, codigo_tipo_tributacao, codigo_natureza_operacao, base_calculo, origem) "
            "VALUES (nextval('xelpa_mat.sq_tributacao_entrada'), %1, 1, 2, 2101, 10, 'M'), "
            "(nextval('xelpa_mat.sq_tributacao_entrada'), %1, 1, 3, 2101, 99, 'A'), "
            "(nextval('xelpa_mat.sq_tributacao_entrada'), %1, 2, 3, 2101, 98, NULL)")
            .arg(nota));
    Altera(nota, [&](QDialog&) {
        Itens().First();
        Itens().Edit();
        // The highest percentage allowed; 100.01 is among the refused cases above.
        Campo("ICMS_DIFERIDO").SetValue(100);
        Itens().Post();
        editor->B_Sair->click();
    });
    // The text carries the column's four decimal places, so the expectation has to be written as
    // 100.0000. Ordering by key picks the item that First() stood on.
    EXPECT_EQ(
        Scalar(QStringLiteral(
                   "SELECT icms_diferido FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1 "
                   "ORDER BY sequencial_item_entrada LIMIT 1")
                   .arg(nota)),
        QStringLiteral("100.0000"));
    // The manual row stays; the generated ones (null origin included) are replaced by the items' rows.
    EXPECT_EQ(
        Conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa_mat.tributacao_entrada WHERE sequencial_nota_entrada = %1 "
                  "AND origem = 'M' AND base_calculo = 10")
                  .arg(nota)),
        1);
    // The null origin needs a condition of its own, because a comparison with NULL never holds in
    // SQL; the two bases catch the old rows whatever origin they now have.
    EXPECT_EQ(
        Conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa_mat.tributacao_entrada WHERE sequencial_nota_entrada = %1 "
                  "AND (origem IS NULL OR base_calculo IN (98, 99))")
                  .arg(nota)),
        0);
    // The three items' total is booked as other ICMS of the CFOP.
    EXPECT_EQ(
        Scalar(QStringLiteral(
                   "SELECT base_calculo FROM xelpa_mat.tributacao_entrada WHERE sequencial_nota_entrada = %1 "
                   "AND origem = 'A' AND codigo_tipo_imposto = 1 AND codigo_tipo_tributacao = 3")
                   .arg(nota)),
        Scalar(QStringLiteral(
                   "SELECT sum(valor_total) FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1")
                   .arg(nota)));
}

// The header's freight is the items' sum, and its total follows before the header is written: the
// header's rules refuse a total that differs from its parts.
TEST_F(ItemTest, AnItemsFreightIsSavedWithTheHeadersFreightAndTotal) {
    const int nota = Prepara({});
    Altera(nota, [&](QDialog&) {
        Itens().First();
        Itens().Edit();
        // A fraction, so that freight rounded to a whole number on its way to the header would
        // show.
        Campo("VALOR_FRETE").SetValue(Dec("12.5"));
        Itens().Post();
        editor->B_Sair->click();
    });
    // One text holds the header's freight and whether its total matches its parts. With products
    // 100, discounts 10, freight 12.5 and the rest empty, the total has to be 102.5. Empty parts
    // count as 0 through coalesce; the right-hand side supplies the items' freight and the word
    // "true".
    EXPECT_EQ(
        Scalar(
            QStringLiteral(
                "SELECT frete || '/' || (valor_total = coalesce(total_produtos, 0) - coalesce(descontos, 0) "
                "+ frete + coalesce(despesas_acessorias, 0) + coalesce(valor_ipi, 0) "
                "+ coalesce(substituicao_icms, 0) + coalesce(valor_servico, 0)) "
                "FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
                .arg(nota)),
        Scalar(QStringLiteral("SELECT sum(valor_frete) || '/true' FROM xelpa_mat.item_entrada "
                              "WHERE sequencial_nota_entrada = %1")
                   .arg(nota)));
}

TEST_F(ItemTest, SelectionAndItemsWithoutValueAreNotWritten) {
    const int nota = Prepara({});
    // Serves both sessions below, since neither may change an item or a tax-book row.
    const testsupport::RowPicture antes = Retrato();
    Altera(nota, [&](QDialog&) {
        // Ticking a row posts only the selection: no check, no write.
        Itens().First();
        Itens().Edit();
        Campo("SELECIONADO").SetValue(1);
        Campo("QUANTIDADE_UND").SetValue(0); // would be refused by the checks
        Itens().Post();
        // Ticks all items at once, which the count of 3 confirms; the call with 0 takes the ticks
        // away again. Afterwards vSelecao has to be false, so the bulk change leaves no selection
        // mode behind.
        editor->MarcaDesmarcaItens(1);
        EXPECT_EQ(editor->ContaItensSelecionados(), 3);
        editor->MarcaDesmarcaItens(0);
        EXPECT_EQ(editor->ContaItensSelecionados(), 0);
        EXPECT_FALSE(editor->vSelecao);
        editor->B_Sair->click();
    });
    EXPECT_TRUE(antes.Unchanged());

    // A zero unit value passes the checks but is not applied.
    Altera(nota, [&](QDialog&) {
        Itens().First();
        Itens().Edit();
        Campo("VALOR_UNITARIO_ITEM").SetValue(0);
        Itens().Post();
        editor->B_Sair->click();
    });
    EXPECT_TRUE(antes.Unchanged());
}

TEST_F(ItemTest, ANewItemTakesItsDefaultsAndItsIcmsSituationOnInsertOnly) {
    // The items get a known ICMS situation to hand on to the new one. The two credit flags are set
    // to different values, so that the defaults checked below are seen to come from the category
    // and not from a constant.
    const int nota = Prepara("UPDATE xelpa_mat.item_entrada SET codigo_situacao_tributaria = '090' WHERE "
                             "sequencial_nota_entrada = %1;"
                             "INSERT INTO xelpa_fis.situacao_tributaria (codigo_situacao_tributaria, "
                             "descricao, codigo_tipo_tributacao) "
                             "VALUES ('090', 'Outras', 3), ('041', 'Não tributada', 2) "
                             "ON CONFLICT (codigo_situacao_tributaria) DO UPDATE SET descricao = "
                             "EXCLUDED.descricao, codigo_tipo_tributacao = EXCLUDED.codigo_tipo_tributacao;"
                             "UPDATE xelpa_mat.categoria_nota_entrada SET credita_icms = 0, credita_ipi = 1 "
                             "WHERE sequencial_categoria_entrada = %2");
    // Filled inside the callback and needed after it, to find the new item among the invoice's
    // rows.
    QVariant chave;
    Altera(nota, [&](QDialog&) {
        Itens().Append();
        // The key is already there after Append(), before anything is posted.
        chave = Campo("SEQUENCIAL_ITEM_ENTRADA").Value();
        EXPECT_EQ(Campo("CREDITA_ICMS").AsInteger(), 0);
        EXPECT_EQ(Campo("CREDITA_IPI").AsInteger(), 1);
        EXPECT_EQ(Campo("CODIGO_NATUREZA_OPERACAO").AsInteger(), 2101); // the last item's
        EXPECT_EQ(Campo("CODIGO_SITUACAO_TRIBUTARIA").AsString(), QStringLiteral("090"));
        EXPECT_EQ(Campo("SITUACAO_TRIBUTARIA_PIS").AsString(), QStringLiteral("70"));
        EXPECT_EQ(Campo("IMPORT_TIPO_INTERMEDIADOR").AsInteger(), 1);
        // The amounts agree with each other: 10 units at 2 make 20 for both goods and total. The
        // stock quantity is above zero, as the first check of the refused cases demands.
        Digita({{"CODIGO_MATERIAL", 2001},
                {"CODIGO_ALMOXARIFADO", 1},
                {"QUANTIDADE_UND", 10},
                {"QUANTIDADE_CONVERSAO", 10},
                {"VALOR_UNITARIO_ITEM", 2},
                {"VALOR_MERCADORIA", 20},
                {"VALOR_TOTAL", 20},
                {"UNIDADE_ENTRADA", QStringLiteral("UN")},
                {"SITUACAO_TRIBUTARIA_IPI", QStringLiteral("49")}});
        // The post refuses an item whose warehouse does not hold the material, so warehouse 1 is
        // linked to material 2001 first. A link that exists already is kept.
        Sql(QStringLiteral("INSERT INTO xelpa_mat.estoque VALUES (1, 2001, 1) ON CONFLICT DO NOTHING"));
        Itens().Post();
        // An update stores the situation's own value, not the CST.
        Itens().Edit();
        Campo("CODIGO_SITUACAO_TRIBUTARIA").SetValue(QStringLiteral("041"));
        Itens().Post();
        editor->B_Sair->click();
    });
    // The three parts show what the update touched: the situation follows the edit to 041,
    // situacao_tributaria_icms keeps the 090 written by the insert, and the quantity is the 10
    // units with the column's four places.
    EXPECT_EQ(Scalar(QStringLiteral(
                         "SELECT codigo_situacao_tributaria || '/' || situacao_tributaria_icms || '/' || "
                         "quantidade FROM xelpa_mat.item_entrada WHERE sequencial_item_entrada = %1")
                         .arg(chave.toString())),
              QStringLiteral("041/090/10.0000"));
}

// The demo's invoices are Brazilian (country 55): their new items keep an empty IPI code, which
// only a foreign supplier's invoice fills with "003".
TEST_F(ItemTest, OnlyAForeignInvoicesNewItemTakesIpiCode003) {
    struct Caso {
        const char* nome;
        int pais; // the header's country; 0 keeps the demo's
        const char* ipi;
    };
    // A plain copy is enough, as no category flag changes, and both cases can share it because
    // each cancels its work.
    const int nota = Copia(kModelo);
    for (const Caso& c : {Caso{"the demo's own", 0, ""}, Caso{"a foreign supplier's", 249, "003"}}) {
        SCOPED_TRACE(c.nome);
        Altera(nota, [&](QDialog&) {
            if (c.pais != 0)
                lista->Q_Nota_Entrada->FieldByName(QStringLiteral("CODIGO_PAIS")).SetValue(c.pais);
            // The country is set on the header before the item is appended, since the code is a
            // default taken at that moment.
            Itens().Append();
            EXPECT_EQ(Campo("SITUACAO_TRIBUTARIA_IPI").AsString(), QLatin1String(c.ipi));
            // The item is cancelled before the header, from the inside out, so that neither the
            // new row nor the changed country is pending when the editor is left.
            Itens().Cancel();
            editor->Cancela();
            editor->B_Sair->click();
        });
    }
}

TEST_F(ItemTest, TheStCodeFollowsAChangedCfopUnlessTheUserChangedIt) {
    struct Caso {
        const char* nome;
        std::vector<Valor> valores;
        const char* codigo;
    };
    // The demo items carry CFOP 2101, so 2556 is a real change. Untouched, the code moves from
    // ANTIGO to the FE-SEM stored for 2556; typed in the same edit, MEU wins; with the CFOP left
    // alone, ANTIGO stays although another field changed.
    const Caso casos[] = {
        // A new CFOP comes with a credit base it allows.
        {"new CFOP, code untouched",
         {{"CODIGO_NATUREZA_OPERACAO", 2556}, {"CODIGO_BASE_CREDITO", QStringLiteral("13")}},
         "FE-SEM"},
        {"new CFOP, code typed",
         {{"CODIGO_NATUREZA_OPERACAO", 2556},
          {"CODIGO_BASE_CREDITO", QStringLiteral("13")},
          {"OPERACAO_ST_DIEF", QStringLiteral("MEU")}},
         "MEU"},
        {"same CFOP", {{"DETALHES", QStringLiteral("x")}}, "ANTIGO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Runs for each case, so every one starts again from CFOP 2101 and the code ANTIGO. The
        // CFOP gets two different codes, FE-COM and FE-SEM, to show which of them is taken.
        const int nota = Prepara("UPDATE xelpa_mat.natureza_operacao SET operacao_st_dief = 'FE-COM', "
                                 "operacao_st_dief_sem = 'FE-SEM' "
                                 "WHERE codigo_natureza_operacao = 2556;"
                                 "UPDATE xelpa_mat.item_entrada SET operacao_st_dief = 'ANTIGO' WHERE "
                                 "sequencial_nota_entrada = %1");
        Altera(nota, [&](QDialog&) {
            Itens().First();
            Itens().Edit();
            Digita(c.valores);
            Itens().Post();
            editor->B_Sair->click();
        });
        EXPECT_EQ(Scalar(QStringLiteral(
                             "SELECT operacao_st_dief FROM xelpa_mat.item_entrada "
                             "WHERE sequencial_nota_entrada = %1 ORDER BY sequencial_item_entrada LIMIT 1")
                             .arg(nota)),
                  QString::fromUtf8(c.codigo));
    }
}

TEST_F(ItemTest, DeletingItemsTakesTheirDependentsAndTheLastOneTheDifalPayables) {
    // Sets up one dependent of each kind: an addition per item, keyed 990000 plus the item's key,
    // and a payable linked to a DIFAL tax row. The invoice is marked as not imported, because an
    // imported one refuses to delete single items.
    const int nota = Prepara(
        "UPDATE xelpa_mat.parametro_materiais SET gerar_titulo_pagar_difal = 1;"
        "UPDATE xelpa_mat.nota_entrada SET importada = 0 WHERE sequencial_nota_entrada = %1;"
        "INSERT INTO xelpa_mat.tributacao_entrada (sequencial_tributacao_entrada, "
        "sequencial_nota_entrada, codigo_tipo_imposto, codigo_tipo_tributacao, "
        "diferencial_aliquota, origem) VALUES (990001, %1, 1, 4, 6, 'M');"
        "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, "
        "sequencial_nota_entrada, sequencial_tributacao_entrada, numero_titulo, origem, valor) "
        "VALUES (990001, 1, %1, 990001, 'DIFAL', 'M', 10);"
        "INSERT INTO xelpa_mat.item_entrada_adicao (id_item_entrada_adicao, sequencial_item_entrada) "
        "SELECT 990000 + sequencial_item_entrada, sequencial_item_entrada FROM xelpa_mat.item_entrada "
        "WHERE sequencial_nota_entrada = %1");
    // The counts are kept as query texts because they are run more than once, during the session
    // and again after it.
    const QString itens =
        QStringLiteral("SELECT count(*) FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1")
            .arg(nota);
    // The join counts just additions whose item still exists, so it would also fall if an item
    // went and left its addition behind. The query for orphans below covers that case.
    const QString adicoes = QStringLiteral("SELECT count(*) FROM xelpa_mat.item_entrada_adicao a JOIN "
                                           "xelpa_mat.item_entrada i USING (sequencial_item_entrada) "
                                           "WHERE i.sequencial_nota_entrada = %1")
                                .arg(nota);
    const QString difal =
        QStringLiteral("SELECT count(*) FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar = 990001");
    const QString orfas =
        QStringLiteral("SELECT count(*) FROM xelpa_mat.item_entrada_adicao a WHERE NOT EXISTS "
                       "(SELECT 1 FROM xelpa_mat.item_entrada i "
                       "WHERE i.sequencial_item_entrada = a.sequencial_item_entrada)");
    Altera(nota, [&](QDialog&) {
        // Nothing ticked; then No keeps everything.
        dialogs.Expect(QStringLiteral("Não há ítens selecionados!"));
        editor->b_exclui_item->click();
        Itens().First();
        // Clears all ticks first, so that the deletion further down concerns exactly the one row
        // ticked next.
        editor->MarcaDesmarcaItens(0);
        Itens().Edit();
        Campo("SELECIONADO").SetValue(1);
        Itens().Post();
        // The question is answered with No, and all three rows must still be there.
        dialogs.Expect(QStringLiteral("Deseja excluir todos os registros selecionados?"), ui::mrNo);
        editor->b_exclui_item->click();
        EXPECT_EQ(Itens().RecordCount(), 3);
        // One item goes with its addition; the payables stay while items remain.
        dialogs.Expect(QStringLiteral("Deseja excluir todos os registros selecionados?"), ui::mrYes);
        // The tick has survived the refusal, so the same row goes now without being ticked again.
        editor->b_exclui_item->click();
        // Queried while the editor is still open: the deletion is written at once and does not
        // wait for the invoice to be saved. Of three items and additions two are left.
        EXPECT_EQ(Conta(itens), 2);
        EXPECT_EQ(Conta(adicoes), 2);
        EXPECT_EQ(Conta(difal), 1);
        // The rest: the DIFAL payables go with the last item.
        editor->MarcaDesmarcaItens(1);
        // Applies to the two remaining items; with the last of them the payable has to go as well.
        dialogs.Expect(QStringLiteral("Deseja excluir todos os registros selecionados?"), ui::mrYes);
        editor->b_exclui_item->click();
        editor->B_Sair->click();
    });
    EXPECT_EQ(Conta(itens), 0);
    // Looks at all additions of the database, not just this invoice's, since an orphan can no
    // longer be traced to an invoice.
    EXPECT_EQ(Conta(orfas), 0);
    EXPECT_EQ(Conta(difal), 0);
}

TEST_F(ItemTest, AnImportedInvoiceDeletesOnlyAllItsItems) {
    // The flag is what separates this test from the previous one, where a single ticked item could
    // be deleted.
    const int nota =
        Prepara("UPDATE xelpa_mat.nota_entrada SET importada = 1 WHERE sequencial_nota_entrada = %1");
    Altera(nota, [&](QDialog&) {
        Itens().First();
        Itens().Edit();
        Campo("SELECIONADO").SetValue(1);
        Itens().Post();
        // One of three items is ticked, so the click brings this message in place of the usual
        // question, and the count below shows that no row went.
        dialogs.Expect(
            QStringLiteral("Atenção! \nSelecione Todos os itens para realizar a exclusão.\nNão é permitido "
                           "excluir itens individuais quando a Nota Fiscal for importada por XML"));
        editor->b_exclui_item->click();
        EXPECT_EQ(Itens().RecordCount(), 3);
        // With all rows ticked the imported invoice gets the ordinary confirmation and can be
        // emptied.
        editor->MarcaDesmarcaItens(1);
        dialogs.Expect(QStringLiteral("Deseja excluir todos os registros selecionados?"), ui::mrYes);
        editor->b_exclui_item->click();
        editor->B_Sair->click();
    });
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1")
                  .arg(nota)),
        0);
}

TEST_F(ItemTest, TheUnitCostIsRecomputedForEachTaxedItem) {
    // Only the second item's situation is taxed: each item decides for itself.
    const int nota = Prepara(
        "INSERT INTO xelpa_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, "
        "codigo_tipo_tributacao) "
        "VALUES ('041', 'Não tributada', 2), ('000', 'Tributada', 1) ON CONFLICT "
        "(codigo_situacao_tributaria) DO UPDATE SET descricao = EXCLUDED.descricao, codigo_tipo_tributacao = "
        "EXCLUDED.codigo_tipo_tributacao;"
        "INSERT INTO xelpa_fis.situacao_tributaria_ipi (codigo_situacao_ipi, operacao, "
        "codigo_tipo_tributacao) "
        "VALUES ('49', 'E', 3) ON CONFLICT (codigo_situacao_ipi) DO UPDATE SET operacao = EXCLUDED.operacao, "
        "codigo_tipo_tributacao = EXCLUDED.codigo_tipo_tributacao;"
        "INSERT INTO xelpa_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, operacao, "
        "codigo_tipo_tributacao) VALUES ('70', 'E', 3) ON CONFLICT (codigo_situacao_pis_cofins) DO UPDATE "
        "SET "
        "operacao = EXCLUDED.operacao, codigo_tipo_tributacao = EXCLUDED.codigo_tipo_tributacao;"
        "UPDATE xelpa_mat.item_entrada SET codigo_situacao_tributaria = '041', situacao_tributaria_ipi = "
        "'49', "
        "situacao_tributaria_pis = '70' WHERE sequencial_nota_entrada = %1;"
        "UPDATE xelpa_mat.item_entrada SET codigo_situacao_tributaria = '000', detalhes = 'tributado' "
        "WHERE sequencial_item_entrada = (SELECT sequencial_item_entrada FROM xelpa_mat.item_entrada "
        "WHERE sequencial_nota_entrada = %1 ORDER BY 1 OFFSET 1 LIMIT 1)");
    Altera(nota, [&](QDialog&) {
        // Collects the DETALHES of each row about to be posted. The preparation writes "tributado"
        // into the second item alone, so the text tells which item the recomputation touched.
        QStringList postados;
        auto h = Itens().BeforePost += [&](db::DataSet& q) {
            postados << q.FieldByName(QStringLiteral("DETALHES")).AsString();
        };
        editor->atualizaDadosCustoMedioUnitario();
        // The handler holds a reference to the local list, so it is removed before that list goes
        // out of scope and before leaving the editor could cause further posts.
        h.Remove();
        // Comparing the whole list checks two things together: the taxed item was posted exactly
        // once, and the two others not at all.
        EXPECT_EQ(postados, QStringList{QStringLiteral("tributado")});
        editor->B_Sair->click();
    });
}

TEST_F(ItemTest, TheItemListShowsEachItemsValuesInTheTaxBooksOnceClosed) {
    // Three items: ICMS and IPI exempt with PIS/COFINS credited; both "other", PIS/COFINS without
    // credit; taxed ICMS and IPI, not credited.
    const int nota = Prepara(QStringLiteral(R"(
UPDATE xelpa_mat.item_entrada i SET valor_total = v.total, codigo_situacao_tributaria = v.icms,
       situacao_tributaria_ipi = v.ipi, situacao_tributaria_pis = v.pis, situacao_tributaria_cofins = v.pis,
       aliquota_percentual_pis = 1.65, aliquota_percentual_cofins = 7.6, base_calculo_pis = v.total,
       base_calculo_cofins = v.total, valor_pis_nfe = round(v.total * 0.0165, 2),
       valor_cofins_nfe = round(v.total * 0.076, 2), credita_pis = v.credita, credita_cofins = v.credita
  FROM (SELECT sequencial_item_entrada, row_number() OVER (ORDER BY sequencial_item_entrada) n
          FROM xelpa_mat.item_entrada WHERE sequencial_nota_entrada = %1) o
  JOIN (VALUES (1, 1000.00, '040', '02', '50', 1), (2, 200.00, '090', '49', '70', 0),
               (3, 50.00, '000', '00', '50', 0)) v (n, total, icms, ipi, pis, credita) ON v.n = o.n
 WHERE i.sequencial_item_entrada = o.sequencial_item_entrada)"));
    // The order of these names is the order of the values in each row of `fechada`; a column added
    // here needs a value in all three. For the first item, 1.65 % and 7.6 % of 1000.00 give the
    // 16.50 and 76.00 expected for PIS and COFINS.
    const char* const colunas[] = {"VALOR_ICMS_ISENTAS", "VALOR_ICMS_OUTRAS",   "VALOR_IPI_ISENTAS",
                                   "VALOR_IPI_OUTRAS",   "BASE_PIS_MI",         "VALOR_PIS_MI",
                                   "BASE_COFINS_MI",     "VALOR_COFINS_MI",     "BASE_CREDITO_PIS",
                                   "VALOR_CREDITO_PIS",  "BASE_CREDITO_COFINS", "VALOR_CREDITO_COFINS",
                                   "VALOR_PIS_NT",       "VALOR_PIS_EX",        "BASE_COFINS_EX"};
    // Per item, the columns above in order.
    const QStringList fechada[] = {
        {"1000.00", "0.00", "1000.00", "0.00", "1000.00", "16.50", "1000.00", "76.00", "1000.00", "16.50",
         "1000.00", "76.00", "0.00", "0.00", "0.00"},
        {"0.00", "200.00", "0.00", "200.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00",
         "0.00", "0.00", "0.00"},
        {"0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00",
         "0.00", "0.00", "0.00"},
    };
    // Open, the invoice counts in no book yet: every value 0; closed, the books' values.
    for (const bool fecha : {false, true}) {
        SCOPED_TRACE(fecha ? "closed" : "open");
        if (fecha)
            Sql(QStringLiteral(
                    "UPDATE xelpa_mat.nota_entrada SET situacao = 'F' WHERE sequencial_nota_entrada = %1")
                    .arg(nota));
        Altera(nota, [&](QDialog&) {
            // The loop below steps through the rows in parallel with the three expected lists, so
            // a different number of items has to stop the callback here.
            ASSERT_EQ(Itens().RecordCount(), 3);
            Itens().First();
            for (const QStringList& esperado : fechada) {
                // Values are formatted with two places before comparing, so the scale of the
                // individual fields does not matter. An open invoice is compared with a list of
                // the same length holding just "0.00".
                QStringList lido;
                for (const char* c : colunas)
                    lido << QString::number(Campo(c).AsBCD().ToDouble(), 'f', 2);
                EXPECT_EQ(lido, fecha ? esperado : QStringList(esperado.size(), QStringLiteral("0.00")))
                    << Campo("SEQUENCIAL_ITEM_ENTRADA").AsInteger();
                Itens().Next();
            }
            editor->B_Sair->click();
        });
    }
}

TEST_F(ItemTest, PictureOfTheItemsTab) {
    const int nota = Prepara({});
    Altera(nota, [&](QDialog& f) {
        f.showNormal();
        f.resize(1500, 950);
        editor->PageControl1->SetActivePage(editor->TabSheetItens);
        // Ticks the items first, so that the picture shows the selected state its file name speaks
        // of.
        editor->MarcaDesmarcaItens(1);
        EXPECT_EQ(editor->grd_ItensEntrada->DataSet()->RecordCount(), 3);
        EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("editor_itens_selecionados.png")));
        editor->B_Sair->click();
    });
}

} // namespace
} // namespace itens
