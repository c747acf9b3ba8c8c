// Tax code checks of an item: the rules (tables of cases over the facts), the look-ups over
// fixtures, and the states applied to a screen's controls.
#include "TransacaoDb.h"
#include "invoice_items/ValidaTributacaoItem.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBText.h"
#include "platform/ui/EditLook.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/DbFixture.h"
#include "support/Decimals.h"

#include <gtest/gtest.h>

using namespace invoice_items;
using testsupport::D;
using C = Controle;
using E = EstadoControle;

namespace {

// The ICMS texts stand at file level because the table of cases and the database tests compare
// against the same wording. The comparison is exact, so a change of a capital or of punctuation in
// the tested unit has to be made here too.
const QString kMsgAliquotaIcms =
    QStringLiteral("A alíquota de ICMS deve ser maior que zero. Por favor verifique!");
const QString kMsgValorIcms = QStringLiteral("O valor de ICMS deve ser maior que zero. Por favor verifique!");
const QString kIcmsNaoCadastrado =
    QStringLiteral("Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!");

// Field values reach the rules as variants holding a Decimal. An empty QVariant in the tables
// stands for a null field, which is a case of its own and not the same as V("0").
QVariant V(const char* d) {
    return QVariant::fromValue(D(d));
}

} // namespace

TEST(ValidaSituacaoTributariaIcms, MensagensEEstados) {
    // An empty optional means that the rule asked nothing of that control. It is different from
    // any state, so a needless request also fails the test.
    const std::optional<E> nada;
    // The columns tipo, diferimento and ressarcimento are facts that the look-ups would fetch,
    // given here directly so that the rule runs without a database. The messages are wanted for
    // type 1 with a missing rate or value: the rate is judged first, so with both at zero its text
    // is the one reported. A deferral excuses a zero value, and a category with refund silences
    // the check.
    const struct {
        const char* caso;
        QString cst;
        int tipo, diferimento, ressarcimento;
        bool mensagens;
        QVariant aliquota, valor;
        int transferencia, regime;
        // An empty box means that the screen has none. With a box, the value reports Liberado or
        // NaoLiberado. Without one, it is touched only when the code locks the rate, and then
        // reports Zerado.
        std::optional<bool> caixa;
        QString mensagem;
        // A code of type 2 locks the rate when messages are off. The special regime and the
        // transfer keep 090 open, while under the special regime 040 is locked even with messages
        // on. A locked rate also disables the box, so a ticked box there still gives NaoLiberado.
        std::optional<E> aliquotaEdit, valorEdit, caixaEstado;
    } casos[] = {
        {"tipo 1, taxa 0, mensagens",
         "000",
         1,
         0,
         0,
         true,
         V("0"),
         V("0"),
         0,
         0,
         {},
         kMsgAliquotaIcms,
         E::Aberto,
         nada,
         nada},
        {"tipo 1, taxa Null",
         "000",
         1,
         0,
         0,
         true,
         QVariant(),
         V("5"),
         0,
         0,
         {},
         kMsgAliquotaIcms,
         E::Aberto,
         nada,
         nada},
        {"tipo 1, valor 0",
         "000",
         1,
         0,
         0,
         true,
         V("12"),
         V("0"),
         0,
         0,
         {},
         kMsgValorIcms,
         E::Aberto,
         nada,
         nada},
        {"valor 0 com diferimento",
         "051",
         1,
         1,
         0,
         true,
         V("12"),
         V("0"),
         0,
         0,
         {},
         QString(),
         E::Aberto,
         nada,
         nada},
        {"ressarcimento cala",
         "000",
         1,
         0,
         1,
         true,
         V("0"),
         V("0"),
         0,
         0,
         {},
         QString(),
         E::Aberto,
         nada,
         nada},
        {"sem mensagens", "000", 1, 0, 0, false, V("0"), V("0"), 0, 0, {}, QString(), E::Aberto, nada, nada},
        {"tipo 2 sem mensagens trava",
         "040",
         2,
         0,
         0,
         false,
         V("12"),
         V("9"),
         0,
         0,
         {},
         QString(),
         E::Travado,
         E::Zerado,
         nada},
        {"tipo 2 com mensagens aberta",
         "040",
         2,
         0,
         0,
         true,
         V("12"),
         V("9"),
         0,
         0,
         {},
         QString(),
         E::Aberto,
         nada,
         nada},
        {"090 regime especial", "090", 2, 0, 0, false, V("12"), V("9"), 0, 1, false, QString(), E::Aberto,
         E::NaoLiberado, E::Habilitada},
        {"090 regime especial liberado", "090", 2, 0, 0, false, V("12"), V("9"), 0, 1, true, QString(),
         E::Aberto, E::Liberado, E::Habilitada},
        {"outro código regime especial", "040", 2, 0, 0, true, V("12"), V("9"), 0, 1, true, QString(),
         E::Travado, E::NaoLiberado, E::Desabilitada},
        {"090 transferência", "090", 3, 0, 0, false, V("12"), V("9"), 1, 0, true, QString(), E::Aberto,
         E::Liberado, E::Habilitada},
        {"tipo 1 caixa marcada", "000", 1, 0, 0, false, V("12"), V("9"), 0, 0, true, QString(), E::Aberto,
         E::Liberado, E::Habilitada},
        {"tipo 1 caixa desmarcada", "000", 1, 0, 0, false, V("12"), V("9"), 0, 0, false, QString(), E::Aberto,
         E::NaoLiberado, E::Habilitada},
    };
    for (const auto& c : casos) {
        // The fields are set by position, so their order must follow the struct. The category is a
        // fixed filler: its refund flag is handed over separately in the call below.
        EntradaIcms e{c.cst,    c.mensagens, c.aliquota, c.valor, c.transferencia, QStringLiteral("9001"),
                      c.regime, c.caixa};
        const ResultadoValidacao r =
            AvaliaSituacaoTributariaIcms(e, CstIcms{c.tipo, c.diferimento}, c.ressarcimento);
        EXPECT_TRUE(r.ok) << c.caso << ": the messages never fail the check";
        EXPECT_EQ(r.mensagem, c.mensagem) << c.caso;
        // Estado returns an optional, so the same comparison covers the requested state and the
        // absence of a request.
        EXPECT_EQ(r.Estado(C::Aliquota), c.aliquotaEdit) << c.caso;
        EXPECT_EQ(r.Estado(C::Valor), c.valorEdit) << c.caso;
        EXPECT_EQ(r.Estado(C::Caixa), c.caixaEstado) << c.caso;
    }

    // An absent CST record, passed as nullopt, is the one ICMS case here that fails the check. It
    // must leave the controls as they were, hence the look at the list of requests.
    EntradaIcms naoCadastrado;
    naoCadastrado.cst = QStringLiteral("999");
    const ResultadoValidacao r = AvaliaSituacaoTributariaIcms(naoCadastrado, std::nullopt, 0);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.mensagem, kIcmsNaoCadastrado);
    EXPECT_TRUE(r.pedidos.empty()) << "no control is touched";
}

// Unlike ICMS, a missing IPI rate or value fails the check when messages are on, and a refused
// code requests no state for the controls. The operation is judged before that: a code for exits
// is refused with messages off and even with rate and value filled in.
TEST(ValidaSituacaoTributariaIpi, RecusasEEstados) {
    const QString rate = QStringLiteral("A alíquota de IPI deve ser maior que zero. Por favor verifique!");
    const QString value = QStringLiteral("O valor de IPI deve ser maior que zero. Por favor verifique!");
    const QString saida = QStringLiteral(
        "Código Situação Tributária de IPI informado não é de operações de entrada. Por Favor verifique!");
    const std::optional<E> nada;
    // The zero column marks a code taxed at a zero rate. With messages on it excuses rate and
    // value from being above zero and leaves the rate open; with messages off it locks the rate
    // and zeroes the value. The same type 1 without that mark stays open.
    const struct {
        const char* caso;
        QString operacao;
        int tipo, zero;
        bool mensagens;
        QVariant aliquota, valor;
        std::optional<bool> caixa;
        bool ok;
        QString mensagem;
        std::optional<E> aliquotaEdit, valorEdit, caixaEstado;
    } casos[] = {
        {"saída com tudo preenchido", "S", 1, 0, true, V("10"), V("10"), true, false, saida, nada, nada,
         nada},
        {"saída sem mensagens", "S", 1, 0, false, V("10"), V("10"), {}, false, saida, nada, nada, nada},
        {"taxa 0", "E", 1, 0, true, V("0"), V("10"), {}, false, rate, nada, nada, nada},
        {"valor vazio", "E", 1, 0, true, V("10"), QVariant(), {}, false, value, nada, nada, nada},
        {"tributado a alíquota zero",
         "E",
         1,
         1,
         true,
         V("0"),
         V("0"),
         {},
         true,
         QString(),
         E::Aberto,
         nada,
         nada},
        {"zero sem mensagens trava",
         "E",
         1,
         1,
         false,
         V("3"),
         V("3"),
         {},
         true,
         QString(),
         E::Travado,
         E::Zerado,
         nada},
        {"não tributado sem mensagens", "E", 2, 0, false, V("3"), V("3"), true, true, QString(), E::Travado,
         E::NaoLiberado, E::Desabilitada},
        {"tipo 1 liberado", "E", 1, 0, false, V("3"), V("3"), true, true, QString(), E::Aberto, E::Liberado,
         E::Habilitada},
    };
    for (const auto& c : casos) {
        // The code is 50 in each row because the operation, type and zero-rate mark come in the
        // second argument. Those facts are what the rows vary.
        const ResultadoValidacao r =
            AvaliaSituacaoTributariaIpi({QStringLiteral("50"), c.mensagens, c.aliquota, c.valor, c.caixa},
                                        CstIpiPisCofins{c.operacao, c.tipo, c.zero});
        EXPECT_EQ(r.ok, c.ok) << c.caso;
        EXPECT_EQ(r.mensagem, c.mensagem) << c.caso;
        EXPECT_EQ(r.Estado(C::Aliquota), c.aliquotaEdit) << c.caso;
        EXPECT_EQ(r.Estado(C::Valor), c.valorEdit) << c.caso;
        EXPECT_EQ(r.Estado(C::Caixa), c.caixaEstado) << c.caso;
    }
}

TEST(ValidaSituacaoTributariaPisCofins, RecusasEEstados) {
    const QString rate =
        QStringLiteral("A alíquota de PIS/Cofins deve ser maior que zero. Por favor verifique!");
    const QString value =
        QStringLiteral("O valor de PIS/Cofins deve ser maior que zero. Por favor verifique!");
    const std::optional<E> nada;
    // The rate check covers both taxes: PIS at 1.65 does not save a COFINS rate of 0. Type 4 is
    // refused without any text, so callers must look at ok and not at the message. Types 2 and 4
    // disable the box, type 3 opens the rates and accepts zeros. A refusal leaves the rates alone
    // but still sets boxes and values, which the IPI rule does not do.
    const struct {
        const char* caso;
        QString operacao;
        int tipo, zero;
        bool mensagens;
        const char *aliqPis, *aliqCofins;
        bool ok;
        QString mensagem;
        // The box comes before the value here, the reverse of the two tables above. Both columns
        // have the same type, so rows copied across would compile with the two states swapped.
        std::optional<E> aliquotaEdit, caixaEstado, valorEdit;
    } casos[] = {
        {"COFINS 0", "E", 1, 0, true, "1.65", "0", false, rate, nada, E::Habilitada, E::Liberado},
        {"tipo 4 calado", "E", 4, 0, true, "1.65", "7.6", false, QString(), nada, E::Desabilitada,
         E::NaoLiberado},
        {"tipo 2 trava", "E", 2, 0, true, "1.65", "7.6", true, QString(), E::Travado, E::Desabilitada,
         E::NaoLiberado},
        {"alíquota zero trava", "E", 1, 1, true, "0", "0", true, QString(), E::Travado, E::Habilitada,
         E::Liberado},
        {"tipo 3 abre", "E", 3, 0, true, "0", "0", true, QString(), E::Aberto, E::Habilitada, E::Liberado},
        {"saída", "S", 1, 0, false, "1", "1", false,
         QStringLiteral(
             "Código Situação Tributária de PIS/Cofins informado não é de operações de entrada. Por "
             "Favor verifique!"),
         nada, E::Habilitada, E::Liberado},
    };
    for (const auto& c : casos) {
        // Rate and value are given for PIS first and then for COFINS, followed by the two boxes.
        // One is ticked and the other is not, so that a mix-up between the taxes shows in the
        // value states.
        EntradaPisCofins e{QStringLiteral("50"), c.mensagens, V(c.aliqPis), V("1"),
                           V(c.aliqCofins),      V("1"),      true,         false};
        const ResultadoValidacao r =
            AvaliaSituacaoTributariaPisCofins(e, CstIpiPisCofins{c.operacao, c.tipo, c.zero});
        EXPECT_EQ(r.ok, c.ok) << c.caso;
        EXPECT_EQ(r.mensagem, c.mensagem) << c.caso;
        EXPECT_EQ(r.Estado(C::Aliquota), c.aliquotaEdit) << c.caso;
        // Both rates share one expected column, because the code locks or opens them together.
        EXPECT_EQ(r.Estado(C::AliquotaCofins), c.aliquotaEdit) << c.caso;
        EXPECT_EQ(r.Estado(C::Caixa), c.caixaEstado) << c.caso;
        EXPECT_EQ(r.Estado(C::Valor), c.valorEdit) << c.caso << ": the PIS box is checked";
        // The expected COFINS state is derived from the PIS one: where PIS is Liberado the
        // unticked box makes it NaoLiberado, and in the other rows the code already forbids both.
        EXPECT_EQ(r.Estado(C::ValorCofins), c.valorEdit == E::Liberado ? E::NaoLiberado : c.valorEdit)
            << c.caso << ": the COFINS box is not";
    }
    // As with ICMS, a code that is not registered fails without touching a control.
    EntradaPisCofins naoCadastrado;
    naoCadastrado.cst = QStringLiteral("77");
    const ResultadoValidacao r = AvaliaSituacaoTributariaPisCofins(naoCadastrado, std::nullopt);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.pedidos.empty());
}

TEST(ValidaTributacaoItem, CfopCreditoPessoaFisicaEHelpers) {
    // No operation means that the CFOP was not found, and it has a text of its own. The blank at
    // the end of the next message is part of the text and is compared too.
    EXPECT_EQ(AvaliaCfopEntrada(std::nullopt).mensagem,
              QStringLiteral("É necessário informar um CFOP válido! Por favor verifique!"));
    EXPECT_EQ(AvaliaCfopEntrada(QStringLiteral("S")).mensagem,
              QStringLiteral("O CFOP informado não é de Entrada! Por favor, verifique! "));
    EXPECT_TRUE(AvaliaCfopEntrada(QStringLiteral("E")).ok);

    // The optional is the description found for the pair of CFOP and credit type. None means that
    // the pair is not allowed: the message then names the CFOP and the description stays empty, so
    // that an old one is not kept on the screen.
    const ResultadoValidacao tipo = AvaliaTipoCreditoCfop(1102, std::nullopt);
    EXPECT_FALSE(tipo.ok);
    EXPECT_EQ(tipo.mensagem, QStringLiteral("Tipo de Crédito não permitido para o CFOP 1102! "));
    EXPECT_EQ(tipo.descricao, QString());
    // When the description is there, it is handed on in the result for the screen to show.
    EXPECT_EQ(AvaliaBaseCreditoCfop(1102, QStringLiteral("Aquisição")).descricao,
              QStringLiteral("Aquisição"));

    // The facts are the kind of entity and the permission of the code. The permission matters for
    // F alone, where a null counts as a refusal just like 0. Without facts nothing is refused.
    const struct {
        std::optional<PessoaFisicaCst> fatos;
        bool ok;
    } pessoas[] = {
        {std::nullopt, true},
        {PessoaFisicaCst{QStringLiteral("J"), 0}, true},
        {PessoaFisicaCst{QStringLiteral("F"), 1}, true},
        {PessoaFisicaCst{QStringLiteral("F"), 0}, false},
        {PessoaFisicaCst{QStringLiteral("F"), QVariant()}, false},
    };
    for (const auto& p : pessoas) {
        const ResultadoValidacao r = AvaliaPisCofinsPessoaFisica(QStringLiteral("50"), p.fatos);
        EXPECT_EQ(r.ok, p.ok);
        if (!p.ok) {
            EXPECT_EQ(r.titulo, QStringLiteral("..:: Atenção ::.."));
            EXPECT_EQ(r.tipo, ui::mtWarning);
            // Just the first line of the message is compared, up to the line break, because more
            // text follows it.
            EXPECT_TRUE(r.mensagem.startsWith(
                QStringLiteral("Situação Tributária 50 de Pis/Cofins não permitida para pessoa física!\n")));
        }
    }

    // The dependent value: the box only while both inputs are above 0.
    const struct {
        // A null input counts as not above 0 and disables the box. The second and third rows keep
        // the box ticked to show that a disabled box does not release the value, and the last
        // shows that an enabled one must also be ticked.
        QVariant base, aliquota;
        bool caixa;
        E estadoCaixa, valor;
    } dependentes[] = {
        {V("100"), V("5"), true, E::Habilitada, E::Liberado},
        {V("100"), V("0"), true, E::Desabilitada, E::NaoLiberado},
        {QVariant(), V("5"), true, E::Desabilitada, E::NaoLiberado},
        {V("100"), V("5"), false, E::Habilitada, E::NaoLiberado},
    };
    for (const auto& d : dependentes) {
        const ResultadoValidacao r = AvaliaCampoDependente(d.base, d.aliquota, d.caixa);
        EXPECT_EQ(r.Estado(C::Caixa), d.estadoCaixa);
        EXPECT_EQ(r.Estado(C::Valor), d.valor);
    }
    EXPECT_TRUE(AvaliaCampoLiberado(std::nullopt).pedidos.empty()) << "without a box nothing happens";
    // With no rate or base to judge, the tick of the box alone decides whether the value is
    // released.
    EXPECT_EQ(AvaliaCampoLiberado(true).Estado(C::Valor), E::Liberado);
}

TEST(CalculaIcmsDiferido, ArredondaCadaParte) {
    // For the first row the tax is 1000 x 12 % = 120.00, of which 41.67 % is 50.004, leaving
    // 69.996. Each part is rounded by itself to 50.00 and 70.00. The parts are not adjusted to
    // each other: in the last row 0.02 + 0.02 gives 0.04 for a tax of 0.045. At 100 % nothing is
    // due, at 0 % nothing is relieved.
    const struct {
        const char *base, *aliquota, *percentual, *devido, *desonerado;
    } casos[] = {
        {"1000", "12", "41.67", "70.00", "50.00"}, // 69.996 due
        {"1000", "18", "10", "162.00", "18.00"},
        {"1000", "18", "100", "0", "180.00"},
        {"1000", "18", "0", "180.00", "0"},
        {"0.25", "18", "50", "0.02", "0.02"}, // 0.0225 both ways: halves to the even cent
    };
    for (const auto& c : casos) {
        const IcmsDiferido d = CalculaIcmsDiferido(D(c.base), D(c.aliquota), D(c.percentual));
        EXPECT_EQ(d.devido, D(c.devido)) << c.base << " " << c.percentual;
        EXPECT_EQ(d.desonerado, D(c.desonerado)) << c.base << " " << c.percentual;
    }
}

// ---------------------------------------------------------------------------------------------
// The look-ups, over fixtures rolled back after each test.

namespace {

// The registers hold one row for each answer the look-ups must tell apart, and the tests also ask
// for keys left out on purpose, such as CFOP 9999 and supplier 803. Code 50 exists twice with
// different meanings: for IPI it is an exit code, for PIS/COFINS an entry code forbidden to
// natural persons.
class ValidaDb : public invoice_items_test::TransacaoDb {
protected:
    // The statements are sent as one text, separated by semicolons. Rows that others refer to come
    // first: the credit types before their CFOP links, the entities before the suppliers.
    ValidaDb()
        : TransacaoDb(QStringLiteral(
              "INSERT INTO xelpa_fis.situacao_tributaria (codigo_situacao_tributaria, codigo_tipo_tributacao,"
              " diferimento) VALUES ('000', 1, 0), ('090', 2, 0), ('041', NULL, NULL);"
              "INSERT INTO xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, ressarcimento_st)"
              " VALUES (9001, 0), (9002, 1);"
              "INSERT INTO xelpa_fis.situacao_tributaria_ipi (codigo_situacao_ipi, operacao, "
              "codigo_tipo_tributacao,"
              " tributado_aliquota_zero) VALUES ('00', 'E', 1, 0), ('50', 'S', 1, 0);"
              "INSERT INTO xelpa_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, operacao,"
              " codigo_tipo_tributacao, tributado_aliquota_zero, permite_pessoa_fisica)"
              " VALUES ('50', 'E', 1, 0, 0), ('70', 'E', 4, 0, 1);"
              "INSERT INTO xelpa_mat.natureza_operacao (codigo_natureza_operacao, operacao)"
              " VALUES (1102, 'E'), (5102, 'S');"
              "INSERT INTO xelpa_fis.tipo_credito_pis_cofins VALUES ('01', 'Alíquota básica'), ('ABC', "
              "'Texto');"
              "INSERT INTO xelpa_fis.tipo_credito_cfop VALUES ('01', 1102), ('ABC', 1102);"
              "INSERT INTO xelpa_fis.base_credito_pis_cofins VALUES ('13', 'Outras');"
              "INSERT INTO xelpa_fis.base_credito_cfop VALUES ('13', 1102);"
              "INSERT INTO xelpa_ven.entidade (id_entidade, tipo_entidade) VALUES (90001, 'F'), (90002, 'J');"
              "INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, id_entidade) VALUES (801, 90001), (802, "
              "90002);")) {}
};

} // namespace

TEST_F(ValidaDb, LeOsCadastros) {
    // Rate and value are zero with messages on, so the rate message appears unless the category
    // silences it. The object is then changed step by step, and each check depends on the fields
    // set before it.
    EntradaIcms icms{QStringLiteral("000"), true, V("0"), V("0"), 0, QStringLiteral("9001"), 0, {}};
    EXPECT_EQ(ValidaSituacaoTributariaIcms(icms).mensagem, kMsgAliquotaIcms);
    icms.categoria = QStringLiteral("9002");
    EXPECT_EQ(ValidaSituacaoTributariaIcms(icms).mensagem, QString()) << "a category with ST refund";
    // A category that is not a number is treated as one without refund. The message comes back and
    // the look-up does not fail on the text.
    icms.categoria = QStringLiteral("não é número");
    EXPECT_EQ(ValidaSituacaoTributariaIcms(icms).mensagem, kMsgAliquotaIcms);
    // Code 041 has null type and deferral. It must be accepted as registered, and not be confused
    // with the missing 999 below.
    icms.cst = QStringLiteral("041");
    EXPECT_TRUE(ValidaSituacaoTributariaIcms(icms).ok) << "registered with a null type";
    icms.cst = QStringLiteral("999");
    EXPECT_EQ(ValidaSituacaoTributariaIcms(icms).mensagem, kIcmsNaoCadastrado);

    EXPECT_FALSE(ValidaSituacaoTributariaIpi({QStringLiteral("50"), false, V("10"), V("10"), {}}).ok)
        << "an exit code is refused";
    EXPECT_TRUE(ValidaSituacaoTributariaIpi({QStringLiteral("00"), true, V("10"), V("10"), {}}).ok);

    // This follows the silent refusal of type 4 through the real look-up: code 70 is stored with
    // that type.
    const ResultadoValidacao tipo4 = ValidaSituacaoTributariaPisCofins(
        {QStringLiteral("70"), true, V("1"), V("1"), V("1"), V("1"), {}, {}});
    EXPECT_FALSE(tipo4.ok);
    EXPECT_TRUE(tipo4.mensagem.isEmpty());

    EXPECT_TRUE(ValidaCfopEntrada(1102).ok);
    // 5102 is registered for exits and 9999 not at all. Both are refused.
    EXPECT_FALSE(ValidaCfopEntrada(5102).ok);
    EXPECT_FALSE(ValidaCfopEntrada(9999).ok);

    EXPECT_EQ(ValidaTipoCreditoCfop(1102, 1).descricao, QStringLiteral("Alíquota básica"))
        << "1 is code '01'";
    // Credit codes may also be letters, so the key must work as text as well as in the numeric
    // form used above.
    EXPECT_EQ(ValidaTipoCreditoCfop(1102, QStringLiteral("ABC")).descricao, QStringLiteral("Texto"));
    // Neither 0 nor, for the base below, a null finds a link, and both end in a refusal.
    EXPECT_FALSE(ValidaTipoCreditoCfop(1102, 0).ok);
    EXPECT_FALSE(ValidaTipoCreditoCfop(5102, 1).ok) << "not linked to that CFOP";
    EXPECT_TRUE(ValidaBaseCreditoCfop(1102, 13).ok);
    EXPECT_FALSE(ValidaBaseCreditoCfop(1102, QVariant()).ok);

    // Supplier 801 is a natural person and 802 a company. Code 50 is refused for the first alone,
    // and code 70 passes there because its permission is 1.
    EXPECT_FALSE(ValidaPisCofinsPessoaFisica(QStringLiteral("50"), 801).ok) << "natural person, forbidden";
    EXPECT_TRUE(ValidaPisCofinsPessoaFisica(QStringLiteral("70"), 801).ok) << "natural person, allowed";
    EXPECT_TRUE(ValidaPisCofinsPessoaFisica(QStringLiteral("50"), 802).ok) << "a company";
    EXPECT_TRUE(ValidaPisCofinsPessoaFisica(QStringLiteral("50"), 803).ok) << "no such supplier";
}

// These overloads take the controls themselves: they read the values through them, apply the
// requested states, show a refusal and return just whether the check passed. The steps share one
// set of controls, so each starts from what the step before left.
TEST_F(ValidaDb, AplicaNosControlesDaTela) {
    db::MemDataSet item;
    for (const char* f : {"ICMS", "VALOR_ICMS_NFE"})
        item.AddField(QString::fromLatin1(f), db::FieldType::Float);
    item.Open();
    item.Append();
    item.FieldByName(QStringLiteral("ICMS")).SetAsFloat(12);
    item.FieldByName(QStringLiteral("VALOR_ICMS_NFE")).SetAsFloat(9);
    // The declaration order matters at the end of the test. Locals are destroyed in reverse, so
    // the controls go before the source they point to, and the source before its dataset.
    db::DataSource fonte(nullptr, &item);
    ui::DBEdit aliquota, valor;
    ui::DBCheckBox caixa;
    aliquota.SetDataSource(&fonte);
    aliquota.SetDataField(QStringLiteral("ICMS"));
    valor.SetDataSource(&fonte);
    valor.SetDataField(QStringLiteral("VALOR_ICMS_NFE"));
    // The box starts ticked so that the first call has something to clear.
    caixa.setChecked(true);

    // 090 on an ordinary category with messages off: the rate locks and both values become 0;
    // the box cannot release a value of a code that is not taxed.
    EXPECT_TRUE(ValidaSituacaoTributariaIcms(QStringLiteral("090"), false, &aliquota, 0, &valor, &caixa,
                                             QStringLiteral("9001"), 0));
    EXPECT_FALSE(aliquota.isEnabled());
    EXPECT_EQ(aliquota.palette().color(QPalette::Base), ui::ReadOnlyColor());
    // The zeros are read from the dataset, not from the edits, which proves that the change
    // reached the record and is not merely on display.
    EXPECT_EQ(item.FieldByName(QStringLiteral("ICMS")).AsFloat(), 0);
    EXPECT_EQ(item.FieldByName(QStringLiteral("VALOR_ICMS_NFE")).AsFloat(), 0);
    EXPECT_FALSE(caixa.isEnabled());
    EXPECT_FALSE(caixa.isChecked());
    // The value edit is blocked by being read-only with grey text, while the rate edit is
    // disabled. The two kinds of lock are checked differently for that reason.
    EXPECT_TRUE(valor.isReadOnly()) << "not released";
    EXPECT_EQ(valor.palette().color(QPalette::Text), QColor(128, 128, 128));

    // The special regime keeps 090 open and the box releasable.
    caixa.setChecked(true);
    // The last argument is now 1 for the special regime. The call starts from the locked screen,
    // so it also shows that an earlier lock is undone. The box had to be ticked again because the
    // first call cleared it.
    EXPECT_TRUE(ValidaSituacaoTributariaIcms(QStringLiteral("090"), false, &aliquota, 0, &valor, &caixa,
                                             QStringLiteral("9001"), 1));
    EXPECT_TRUE(aliquota.isEnabled());
    EXPECT_TRUE(caixa.isEnabled());
    EXPECT_FALSE(valor.isReadOnly()) << "released";
    EXPECT_EQ(valor.palette().color(QPalette::Base), QColor(255, 255, 174));

    // A refusal is shown as an error.
    ui::ScriptedDialogs dialogs;
    // The expected text is registered before the call, because the error is shown while the call
    // runs. Verify then has to come back empty, which means the dialog appeared as scripted.
    dialogs.Expect(kIcmsNaoCadastrado);
    EXPECT_FALSE(ValidaSituacaoTributariaIcms(QStringLiteral("999"), false, &aliquota, 0, &valor, &caixa,
                                              QStringLiteral("9001"), 0));
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join("; ").toStdString();

    // The credit description lands in the text control's field.
    db::MemDataSet credito;
    credito.AddField(QStringLiteral("DESCRICAO"), db::FieldType::String, 60);
    credito.Open();
    credito.Append();
    db::DataSource fonteCredito(nullptr, &credito);
    ui::DBText descricao;
    descricao.SetDataSource(&fonteCredito);
    descricao.SetDataField(QStringLiteral("DESCRICAO"));
    // This overload writes the description through the text control into the field it is bound to,
    // so the record is checked and not the caption.
    EXPECT_TRUE(ValidaBaseCreditoCfop(&descricao, 1102, 13));
    EXPECT_EQ(credito.FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("Outras"));
}
