// The checks of a payment modality row before it is stored, over a row held in memory: the total
// against the payable's net value, the PIX key and QR-code rules of banks 237 and 341, the bank
// pairing of banks 399 and 409, the bar code of bank 33, the account digits of bank 237 and the
// favoured party's tax id.
#include "payables/Titulo_Pagar_Detalhe/RegrasModalidade.h"

#include <QHash>
#include <gtest/gtest.h>

namespace regras_modalidade_test {

using payables::RecusaModalidade;

// Runs ValidaModalidade over rows kept in a hash, with no database behind them. Each case starts
// from a row and a payable that pass, overlays the columns under test and compares the refusal
// text, where an empty string means the row was accepted. The validator reads and writes the row
// through two callbacks, so the columns it fills, rewrites or clears are read back from the same
// hash once it has run. Messages are compared whole, so a change of wording in the rules has to be
// made here too.
core::Decimal D(const char* t) {
    return core::Decimal::FromString(t);
}

// Both callbacks work on this object's own hash through a captured pointer. What linha() returns
// is therefore usable only while this Linha exists and stays at the same address.
struct Linha {
    QHash<QString, QVariant> valores;
    payables::LinhaModalidade linha() {
        return {[this](const QString& c) { return valores.value(c); },
                [this](const QString& c, const QVariant& v) {
                    valores[c] = v;
                }};
    }
    // An absent column reads as an empty string, and value() does not insert it, so looking at a
    // column leaves the row as it was.
    QString operator[](const char* c) const { return valores.value(QLatin1String(c)).toString(); }
};

// A payable of 100.00 with no other modality; the row pays 10.00 by bank 104 (no bank rules).
struct Caso {
    Linha linha;
    payables::TituloDaModalidade titulo;
    // The defaults go in first and the given columns after them, so a case can replace a default,
    // even by a null QVariant as the case without a bank does.
    Caso(std::initializer_list<std::pair<const char*, QVariant>> colunas) {
        linha.valores[QStringLiteral("VALOR")] = QStringLiteral("10.00");
        linha.valores[QStringLiteral("CODIGO_BANCO_MODALIDADE")] = 104;
        linha.valores[QStringLiteral("MODALIDADE_PAGAMENTO")] = QStringLiteral("01");
        for (const auto& [c, v] : colunas)
            linha.valores[QLatin1String(c)] = v;
        titulo.valorLiquido = D("100.00");
        // All four amounts are equal, so the limit is 100.00 whichever of them a rule reads; a
        // case changes titulo after construction and before recusa().
        titulo.valor = titulo.valorAberto = titulo.valorAtualizado = D("100.00");
    }
    // Validation may also change the row, so a test that inspects a stored column must call this
    // first.
    QString recusa() {
        const auto r = payables::ValidaModalidade(linha.linha(), titulo);
        return r ? r->mensagem : QString();
    }
};

const QString kTotal = QStringLiteral("O valor a pagar não pode ser maior que o valor do título!");

// The limit works out as row value + total - paid - stored <= 100.00. For the second pair, 60.00 +
// 60 - 20 = 100.00 passes and 60.01 gives 100.01, which is refused; for the third, 70.00 + 60 - 30
// = 100.00 passes.
TEST(RegrasModalidade, TheLiveUnpaidModalitiesMayReachTheNetValueButNotPassIt) {
    struct {
        const char* valor;
        const char* total;
        const char* baixada;
        std::optional<const char*> armazenado;
        bool recusa;
    } const casos[] = {
        {"100.00", "0", "0", std::nullopt, false},
        {"100.01", "0", "0", std::nullopt, true},
        // Other rows of 60, of which 20 paid: 40 live, 60 more fit.
        {"60.00", "60", "20", std::nullopt, false},
        {"60.01", "60", "20", std::nullopt, true},
        // The row itself among the totals with 30 stored: raising it to 70 fits, 70.01 does not.
        {"70.00", "60", "0", "30", false},
        {"70.01", "60", "0", "30", true},
        // Sub-cent values are rounded before the comparison (half to even).
        {"100.005", "0", "0", std::nullopt, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        Caso caso{{"VALOR", QLatin1String(c.valor)}};
        caso.titulo.valorTotal = D(c.total);
        caso.titulo.valorModalidadeBaixada = D(c.baixada);
        // Without a stored amount the row counts as new and nothing is taken off the total for it.
        if (c.armazenado)
            caso.titulo.valorArmazenado = D(*c.armazenado);
        EXPECT_EQ(caso.recusa(), c.recusa ? kTotal : QString());
    }
    // The pair tells half to even from its neighbours: half up would make 0.125 into 0.13, and
    // half down would make 0.135 into 0.13. The values are built from text because a binary double
    // cannot hold 0.135 exactly.
    EXPECT_EQ(payables::ArredondaDecimais(2, D("0.125")), D("0.12"));
    EXPECT_EQ(payables::ArredondaDecimais(2, D("0.135")), D("0.14"));
}

// The first row lacks the key and still gets the message about the missing key, not the one about
// the four fields, so that check comes first. The two banks differ on the account type: 237
// demands it for modality 45, while 341 accepts both 45 and 47 without it.
TEST(RegrasModalidade, PixTransfersAndQrCodesOfBanks237And341) {
    const QString semChave = QStringLiteral("O tipo de chave está marcado, necessário informar a chave pix.");
    const QString email = QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar.");
    const QString cpf =
        QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\r\nFavor verificar.");
    const QString quatro =
        QStringLiteral("Os Campos: Tipo de Chave, Chave Pix, Tipo de Conta e Tipo de serviço "
                       "são obrigatórios para a modalidade 45.\r\nFavor Verificar!");
    const QString qr237 = QStringLiteral("Os Campos: Pix QR-CODE, Tipo de Conta e Tipo de serviço são "
                                         "obrigatórios para a modalidade 47.\r\nFavor Verificar!");
    const QString qr341 = QStringLiteral("Os Campos: Pix QR-CODE e Tipo de serviço são obrigatórios para a "
                                         "modalidade 47.\r\nFavor Verificar!");
    // For key type 03 the length decides after outer blanks are dropped: " 12345678901 " has 13
    // characters and passes as 11, although a CPF starting 123456789 would end in 09. Twelve
    // digits are refused.
    struct {
        int banco;
        const char* forma;
        const char* tipoChave;
        const char* chave;
        const char* tipoConta;
        const char* qr;
        QString recusa;
    } const casos[] = {
        {237, "45", "02", "", "2", "", semChave},
        {237, "45", "02", "fulano.exemplo.com", "2", "", email},
        {237, "45", "02", "fulano@exemplo.com", "2", "", QString()},
        {237, "45", "03", "123456789012", "2", "", cpf},
        {237, "45", "03", " 12345678901 ", "2", "", QString()},
        {237, "45", "03", "12345678000195", "2", "", QString()},
        {237, "45", "04", "chave", "", "", quatro},
        {341, "45", "04", "chave", "", "", QString()},
        {341, "45", "02", "", "", "", semChave},
        {237, "47", "", "", "1", "", qr237},
        {237, "47", "", "", "1", "000201", QString()},
        {341, "47", "", "", "", "000201", QString()},
        {341, "47", "", "", "", "", qr341},
    };
    for (const auto& c : casos) {
        // The key stands in quotes so that the blanks around it show up in a failure message.
        SCOPED_TRACE(std::to_string(c.banco) + "/" + c.forma + " " + c.tipoChave + " '" + c.chave + "'");
        // FINALIDADE_DOC is filled in each row, so its absence is never the cause of a refusal in
        // this table.
        Caso caso{
            {"CODIGO_BANCO_MODALIDADE", c.banco},       {"MODALIDADE_PAGAMENTO", QLatin1String(c.forma)},
            {"TIPO_CHAVE", QLatin1String(c.tipoChave)}, {"CHAVE_PIX", QLatin1String(c.chave)},
            {"TIPO_CONTA", QLatin1String(c.tipoConta)}, {"PIX_QRCODE", QLatin1String(c.qr)},
            {"FINALIDADE_DOC", QStringLiteral("01")}};
        EXPECT_EQ(caso.recusa(), c.recusa);
    }
    // The account type is stored with two digits.
    Caso caso{{"CODIGO_BANCO_MODALIDADE", 237},     {"MODALIDADE_PAGAMENTO", QStringLiteral("45")},
              {"TIPO_CHAVE", QStringLiteral("04")}, {"CHAVE_PIX", QStringLiteral("abc")},
              {"TIPO_CONTA", QStringLiteral("2")},  {"FINALIDADE_DOC", QStringLiteral("01")}};
    EXPECT_EQ(caso.recusa(), QString());
    // The value went in as "2"; it is the validation run just above that pads it.
    EXPECT_EQ(caso.linha["TIPO_CONTA"], QStringLiteral("02"));
}

TEST(RegrasModalidade, TransfersBetweenBanksAndTheBanksOwnRules) {
    const QString mesmo =
        QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do mesmo banco");
    const QString diferentes = QStringLiteral(
        "Atenção! Esta modalidade de pagamento só é permitida entre contas de bancos diferentes");
    const QString unibanco = QStringLiteral(
        "Atenção! Esta modalidade de pagamento só é permitida entre contas do banco 409-Unibanco!.");
    // For bank 399, modalities 03 and 31 demand another bank, while 01 and 34 demand the same one.
    // Bank 409 limits 02 to its own accounts and leaves 05 open, so the same foreign bank 1 is
    // refused for one and accepted for the other.
    struct {
        int banco;
        const char* forma;
        int bancoFornecedor;
        QString recusa;
    } const casos[] = {
        {399, "03", 399, diferentes}, {399, "03", 1, QString()},   {399, "31", 399, diferentes},
        {399, "01", 1, mesmo},        {399, "01", 399, QString()}, {399, "34", 341, mesmo},
        {409, "02", 1, unibanco},     {409, "02", 409, QString()}, {409, "05", 1, QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.banco) + "/" + c.forma + " -> " + std::to_string(c.bancoFornecedor));
        Caso caso{{"CODIGO_BANCO_MODALIDADE", c.banco},
                  {"MODALIDADE_PAGAMENTO", QLatin1String(c.forma)},
                  {"CODIGO_BANCO_FORNECEDOR", c.bancoFornecedor},
                  {"FINALIDADE_DOC", 22}};
        EXPECT_EQ(caso.recusa(), c.recusa);
    }

    // Bank 33 keeps a bar code only for its slip and tax modalities.
    for (const char* forma : {"01", "11", "30"}) {
        Caso caso{{"CODIGO_BANCO_MODALIDADE", 33},
                  {"MODALIDADE_PAGAMENTO", QLatin1String(forma)},
                  {"CODIGO_BARRA_BOLETO", QStringLiteral("23793381286000000000")}};
        EXPECT_EQ(caso.recusa(), QString());
        // The row is accepted in all three cases, so the bar code of modality 01 is dropped
        // without any message. One comparison covers both outcomes: empty for 01, kept for 11 and
        // 30.
        EXPECT_EQ(caso.linha["CODIGO_BARRA_BOLETO"].isEmpty(), qstrcmp(forma, "01") == 0) << forma;
    }

    // No bank: refused.
    Caso semBanco{{"CODIGO_BANCO_MODALIDADE", QVariant()}};
    // The null QVariant replaces the default bank 104. The blank at the end belongs to the
    // expected message.
    EXPECT_EQ(semBanco.recusa(), QStringLiteral("É necessário informar o Banco! "));

    // A slip of the CNAB 240 Bradesco needs its bar code and dates, and takes the paying bank.
    Caso boleto{{"CODIGO_BANCO_MODALIDADE", 237}, {"MODALIDADE_PAGAMENTO", QStringLiteral("11")}};
    boleto.titulo.leiautePagFor = QStringLiteral("CNAB 240");
    EXPECT_EQ(boleto.recusa(), QStringLiteral("Atenção! É obrigatório o preenchimento do código de barras. "
                                              "Por favor verique."));
    // The paying bank is written even though the row was refused, so a caller cannot take a
    // refused row as unchanged.
    EXPECT_EQ(boleto.linha["CODIGO_BANCO"], QStringLiteral("237"));
}

TEST(RegrasModalidade, ABradescoAccountOfDigitsGetsItsDigitsComputedAndOneWithMarksIsRefused) {
    // The bank that triggers this rule is the supplier's; the paying bank stays at the default
    // 104. A dash or a dot is enough for a refusal, and the message quotes the account as typed.
    for (const char* conta : {"1234-5", "12.345"}) {
        Caso caso{{"CODIGO_BANCO_FORNECEDOR", 237},
                  {"MODALIDADE_PAGAMENTO", QStringLiteral("31")},
                  {"CODIGO_AGENCIA_FORNECEDOR", QStringLiteral("1234")},
                  {"CONTA_CORRENTE_FORNECEDOR", QLatin1String(conta)}};
        EXPECT_EQ(caso.recusa(), QStringLiteral("Atenção! A Conta Corrente informada(") +
                                     QLatin1String(conta) +
                                     QStringLiteral(") possui caracteres especiais. Verifique o cadastro de "
                                                    "Entidades!"));
    }
    Caso caso{{"CODIGO_BANCO_FORNECEDOR", 237},
              {"MODALIDADE_PAGAMENTO", QStringLiteral("31")},
              {"CODIGO_AGENCIA_FORNECEDOR", QStringLiteral("1234")},
              {"CONTA_CORRENTE_FORNECEDOR", QStringLiteral("123456")},
              {"DIGITO_AGENCIA_FORNECEDOR", QStringLiteral("X")},
              {"DIGITO_CONTA_FORNECEDOR", QStringLiteral("X")}};
    EXPECT_EQ(caso.recusa(), QString());
    // Weights 2,7,6,5,4,3,2 over seven digits: 0001234 sums 30, 11 - 30 % 11 = 3; 0123456 sums 77,
    // a remainder of 0 gives "0".
    EXPECT_EQ(caso.linha["DIGITO_AGENCIA_FORNECEDOR"], QStringLiteral("3"));
    // Both digits went in as "X", so the computed ones replace whatever was typed. With a
    // remainder of 0 the plain formula would give 11, which is not a single digit, hence the
    // separate "0".
    EXPECT_EQ(caso.linha["DIGITO_CONTA_FORNECEDOR"], QStringLiteral("0"));
}

// The same wrong CNPJ ending in 80 is refused for bank 1 in modality 01, but passes in modality 11
// or with the check switched off. 111.111.111-11 satisfies the check-digit sums and is still
// refused, so repeated digits have a rule of their own.
TEST(RegrasModalidade, TheFavouredPartysTaxIdByBankAndModality) {
    const QString cnpj = QStringLiteral("CNPJ do Favorecido inválido !");
    const QString cpf = QStringLiteral("CPF do Favorecido inválido !");
    struct {
        int banco;
        const char* forma;
        const char* pessoa;
        const char* documento;
        bool validar;
        QString recusa;
    } const casos[] = {
        {1, "01", "J", "11.222.333/0001-80", true, cnpj},
        {1, "01", "J", "11.222.333/0001-81", true, QString()},
        {1, "11", "J", "11.222.333/0001-80", true, QString()},
        {1, "01", "J", "11.222.333/0001-80", false, QString()},
        {1, "01", "F", "529.982.247-25", true, QString()},
        {1, "01", "F", "529.982.247-24", true, cpf},
        {1, "01", "F", "111.111.111-11", true, cpf},
        {237, "01", "F", "", true, cpf},
        {409, "05", "J", "1", true, QString()},
        {756, "01", "J", "1", true, cnpj},
        {104, "01", "J", "1", true, QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.banco) + "/" + c.forma + " " + c.documento);
        // The supplier's bank equals the paying one, so a rule that demands the same bank cannot
        // be what refuses a row here.
        Caso caso{{"CODIGO_BANCO_MODALIDADE", c.banco},
                  {"MODALIDADE_PAGAMENTO", QLatin1String(c.forma)},
                  {"RAZAO_SOCIAL_FAVORECIDO", QStringLiteral("FAVORECIDO")},
                  {"TIPO_PESSOA_FAVORECIDO", QLatin1String(c.pessoa)},
                  {"CNPJ_CPF_FAVORECIDO", QLatin1String(c.documento)},
                  {"CODIGO_BANCO_FORNECEDOR", c.banco}};
        caso.titulo.validarCnpjCpf = c.validar;
        EXPECT_EQ(caso.recusa(), c.recusa);
    }
    // Neither name nor tax id: nothing to check.
    Caso vazio{{"CODIGO_BANCO_MODALIDADE", 1}, {"TIPO_PESSOA_FAVORECIDO", QStringLiteral("J")}};
    // The check is switched on explicitly, so the acceptance comes from the empty party and not
    // from a disabled check.
    vazio.titulo.validarCnpjCpf = true;
    EXPECT_EQ(vazio.recusa(), QString());
}

} // namespace regras_modalidade_test
