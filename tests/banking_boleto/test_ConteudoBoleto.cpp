// A slip filled from a title row by the bank's rules: the observation's tags and its eight lines,
// the assignor code of bank 33, the banks printed as 237, the protest instruction of METODO_B,
// the payer's and the guarantor's tax ids.

#include "banking/boleto/ConteudoBoleto.h"

#include <gtest/gtest.h>

using namespace boleto;

namespace {

// A title row of bank 237 with what every slip reads.
DadosBoleto Dados(qint64 banco = 237) {
    DadosBoleto d;
    // Tests adjust this row with Define, which replaces a column already here, such as VALOR, or
    // adds one that is not, such as DATA_DESCONTO.
    d.titulo = Valores(QVariantHash{
        {"SEQUENCIAL_TITULO_RECEBER", 10},
        {"CODIGO_BANCO", banco},
        {"NUMERO_TITULO", "123/1"},
        {"DATA_EMISSAO", QDate(2026, 12, 1)},
        {"DATA_VENCIMENTO", QDate(2026, 12, 31)},
        {"VALOR", QVariant::fromValue(core::Decimal::FromString("1234.56"))},
        {"CODIGO_CEDENTE", "1234567"},
        {"DIGITO_CEDENTE", "8"},
        {"CARTEIRA", "09"},
        {"NOME_CLIENTE", "Frigorífico Cliente Ltda"},
        {"TIPO_INSCRICAO", "J"},
        {"CNPJ_CLIENTE", "12.345.678/0001-95"},
        {"CIDADE", "Chapecó"},
        {"UF", "SC"},
        {"CEP", "89800000"},
    });
    d.cedente = Valores(QVariantHash{{"CEDENTE", "Empresa Cedente SA"}, {"CGC", "11.222.333/0001-81"}});
    // The bar code needs an our number too: the bank 741 case below builds a full code from this
    // row.
    d.nossoNumero = "1";
    return d;
}

TEST(LinhasInstrucao, ObservacaoCortadaNosPontosFinais) {
    DadosBoleto d = Dados();
    d.titulo.Define("DATA_DESCONTO", QDate(2026, 12, 20));
    d.titulo.Define("DIAS_PROTESTO", 5);
    // The text holds two sentences parted by a line break. Both tags are replaced before the text
    // is cut at its full stops, and the break must not show up at the start of the second line.
    d.observacaoBoleto =
        QStringLiteral("Desconto até <data desconto>.\r\nApós o vencimento: <dias protesto>.");
    // With 1 the protest tag grows into a whole phrase; with 0 only the bare number takes its
    // place, as the direct SubstituiDiasProtesto call further down shows.
    d.gerarObsPadraoVariaveis = 1;
    const BoletoPreenchido b = PreencheBoleto(d);
    // The flag reports that the protest tag was really replaced, not merely that the text
    // contained one.
    EXPECT_EQ(b.ObservacaoDiasProtesto, 1);
    const auto linhas = LinhasInstrucao(b.observacao, b.titulo.Instrucoes);
    EXPECT_EQ(linhas[0], QStringLiteral("Desconto até 20/12/2026."));
    EXPECT_EQ(linhas[1], QStringLiteral("Após o vencimento: Sujeito a Protesto após 5 dias do Vencimento."));
    // The result has eight positions whatever the text holds, so the unused ones are read as empty
    // strings.
    for (size_t i = 2; i < 8; ++i)
        EXPECT_EQ(linhas[i], QString()) << i;
    // The slip prints the observation after a line of two blanks.
    EXPECT_EQ(b.titulo.Instrucoes, (QStringList{"  ", b.observacao}));
}

TEST(LinhasInstrucao, SemPontoOitoLinhasVaziasLinhaCortadaEm70) {
    // An observation that has text but no full stop gives no line at all, and the instructions do
    // not step in for it; they are used only when the observation is blank.
    const auto vazias = LinhasInstrucao(QStringLiteral("Não receber após o vencimento"), {"  ", "outra"});
    for (const QString& l : vazias)
        EXPECT_EQ(l, QString());
    // 80 letters and the full stop make 81 characters, so the cut at 70 drops the stop as well.
    const QString longa = QString(80, u'x') + u'.';
    EXPECT_EQ(LinhasInstrucao(longa, {})[0], QString(70, u'x'));
    // A blank observation: the instructions, each cut to 70.
    const auto instrucoes = LinhasInstrucao(QStringLiteral("  "), {"  ", QString(75, u'y'), "C"});
    // Instructions keep their positions and are not trimmed: the line of two blanks stays as the
    // first line instead of being skipped.
    EXPECT_EQ(instrucoes[0], QStringLiteral("  "));
    EXPECT_EQ(instrucoes[1], QString(70, u'y'));
    EXPECT_EQ(instrucoes[2], QStringLiteral("C"));
    EXPECT_EQ(instrucoes[3], QString());
}

TEST(Tags, SubstituidasComSeparadoresBrasileirosEValorIlegivelFica) {
    // Both spellings of the tag are replaced in the same call, and 2.5 is printed with two
    // decimals and a decimal comma.
    EXPECT_EQ(SubstituiMulta("<multa>% e <percentual multa>%",
                             QVariant::fromValue(core::Decimal::FromString("2.5"))),
              QStringLiteral("2,50% e 2,50%"));
    int marcado = 0;
    // The 1 asks for the whole phrase around the amount and the 0 in the next call for the amount
    // alone. The flag goes in as 0 and must come back as 1.
    EXPECT_EQ(SubstituiValorAbatimento("A<valor abatimento>", 1,
                                       QVariant::fromValue(core::Decimal::FromString("1234.5")), 0, marcado),
              QStringLiteral("A Conceder Abatimento de R$1.234,50 sobre o Valor do Título"));
    EXPECT_EQ(marcado, 1);
    marcado = 0;
    EXPECT_EQ(SubstituiValorAbatimento("<valor abatimento>", 0,
                                       QVariant::fromValue(core::Decimal::FromString("1234.5")), 0, marcado),
              QStringLiteral("1.234,50"));
    // A value that cannot be read leaves the tag, and the flag stays clear.
    marcado = 0;
    EXPECT_EQ(SubstituiDiasProtesto("<dias protesto>", 1, QVariant(), marcado),
              QStringLiteral("<dias protesto>"));
    EXPECT_EQ(marcado, 0);
    EXPECT_EQ(SubstituiDiasProtesto("<dias protesto>", 0, 10, marcado), QStringLiteral("10"));
    // This tag prints the amount without a thousands separator: 12345.6 becomes 12345,60, where
    // the rebate tag above turns 1234.5 into 1.234,50.
    EXPECT_EQ(SubstituiValorMultaTitulo("<valor_multa>", "<valor_multa>",
                                        QVariant::fromValue(core::Decimal::FromString("12345.6"))),
              QStringLiteral("12345,60"));
    // A missing discount date removes its tag and leaves the blank before it, unlike missing
    // protest days, which leave the tag in the text.
    EXPECT_EQ(SubstituiDataDesconto("até <data desconto>", QVariant()), QStringLiteral("até "));
    EXPECT_EQ(SubstituiCodigoClienteAgente("<codigo cliente>/<codigo agente>", 15, 7),
              QStringLiteral("15/7"));
}

TEST(FormataCnpjAvalista, AoMenos14Digitos) {
    EXPECT_EQ(FormataCnpjAvalista("11.222.333/0001-81"), QStringLiteral("11222333000181"));
    // The mask is dropped and the 11 digits left are filled with three zeros on the left to reach
    // 14.
    EXPECT_EQ(FormataCnpjAvalista("123.456.789-01"), QStringLiteral("00012345678901"));
    // Text without a single digit gives fifteen zeros, one more than the fourteen positions of a
    // short number.
    EXPECT_EQ(FormataCnpjAvalista("sem"), QStringLiteral("000000000000000"));
}

TEST(PreencheBoleto, CodigoCedenteDoBanco33) {
    // Up to seven digits the code is filled with zeros to seven, so 12345 becomes 0012345. A
    // longer one is filled to nine, so 12345678 gains one zero, and ten digits are kept whole
    // rather than cut.
    const struct {
        const char* codigo;
        const char* impresso;
    } casos[] = {{"1234567", "1234567"},
                 {"12345", "0012345"},
                 {"12345678", "012345678"},
                 {"1234567890", "1234567890"}};
    for (const auto& c : casos) {
        DadosBoleto d = Dados(33);
        d.titulo.Define("CODIGO_CEDENTE", c.codigo);
        EXPECT_EQ(PreencheBoleto(d).titulo.Cedente.CodigoCedente, QString::fromLatin1(c.impresso))
            << c.codigo;
    }
    // Any other bank: nine digits.
    EXPECT_EQ(PreencheBoleto(Dados(237)).titulo.Cedente.CodigoCedente, QStringLiteral("001234567"));
}

TEST(PreencheBoleto, Bancos107E741ComoBradescoE741NaCarteira19) {
    for (const qint64 banco : {107, 741}) {
        // Each bank runs with and without CARTEIRA_IMPRESSAO. For 107 that column wins over
        // CARTEIRA (25 over 09); for 741 neither counts and the wallet is 19.
        for (const bool impressao : {false, true}) {
            DadosBoleto d = Dados(banco);
            if (impressao)
                d.titulo.Define("CARTEIRA_IMPRESSAO", "25");
            const TgbTitulo t = PreencheBoleto(d).titulo;
            EXPECT_EQ(t.Cedente.ContaBancaria.Banco.Codigo, QStringLiteral("237")) << banco;
            EXPECT_EQ(t.Carteira, banco == 741 ? QStringLiteral("19")
                                  : impressao  ? QStringLiteral("25")
                                               : QStringLiteral("09"))
                << banco << impressao;
            // The layout is looked up with the code already changed to 237, so both banks get the
            // standard one.
            EXPECT_EQ(LeiautePorBanco(t.Cedente.ContaBancaria.Banco.Codigo, 1), LeiauteBoleto::Padrao);
        }
    }
    // The code of a 741 slip is a 237 code.
    DadosBoleto d = Dados(741);
    // The code opens with the bank, 237, and the currency digit 9; a slip that kept its own number
    // would start with 741.
    EXPECT_TRUE(PreencheBoleto(d).titulo.CodigoBarra().Codigo.startsWith(QStringLiteral("2379")));
}

TEST(PreencheBoleto, ProtestoDoMetodoBMudaAcimaDe300) {
    // The limit itself belongs to the longer term: exactly 300 still gives 20 days, and one cent
    // more gives 05.
    const struct {
        const char* valor;
        const char* protesto;
    } casos[] = {{"300", "PROTESTAR APOS 20 DIAS CORRIDOS DO VENCIMENTO"},
                 {"300.01", "PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO"}};
    for (const auto& c : casos) {
        DadosBoleto d = Dados();
        d.metodoFaturamento = "METODO_B";
        d.titulo.Define("EMPRESA_LOCAL", 1);
        d.titulo.Define("VALOR", QVariant::fromValue(core::Decimal::FromString(c.valor)));
        d.titulo.Define("CODIGO_CLIENTE_REPRESENTANTE", "15/7");
        d.titulo.Define("NOTA_SAIDA", 4321);
        // The entries of two blanks hold the places of the printed lines, so their number and
        // order matter. The last entry joins the client and representative pair with the invoice
        // number from NOTA_SAIDA.
        const QStringList esperado{"  ", c.protesto, "  ", "C.N.P.J./CEDENTE - 11.222.333/0001-81",
                                   "  ", "  ",       "  ", "(15/7) (NF: 4321)"};
        EXPECT_EQ(PreencheBoleto(d).titulo.Instrucoes, esperado) << c.valor;
    }
}

// The slip printed straight to the printer: nine-digit assignor code with its agreement, no
// beneficiary name, METODO_B without protest, METODO_E with the late fee always and bank 1 too.
TEST(PreencheBoleto, ImpressaoDiretaMudaCedenteEInstrucoes) {
    const auto direta = [](qint64 banco) {
        DadosBoleto d = Dados(banco);
        d.impressaoDireta = true;
        d.titulo.Define("CODIGO_EMPRESA_BANCO", "4455");
        d.titulo.Define("NOME_BENEFICIARIO", "Beneficiário");
        // METODO_E prints this fee as "2%", without the two decimals that the <multa> tag would
        // add.
        d.titulo.Define("MULTA", QVariant::fromValue(core::Decimal(2)));
        return d;
    };
    DadosBoleto d33 = direta(33);
    const TgbTitulo t33 = PreencheBoleto(d33).titulo;
    // The seven-digit code 1234567 would stay as it is on a normal bank 33 slip; here it follows
    // the nine-digit rule of the other banks.
    EXPECT_EQ(t33.Cedente.CodigoCedente, QStringLiteral("001234567")) << "nine digits, bank 33 too";
    EXPECT_EQ(t33.Cedente.CodigoConvenio, QStringLiteral("4455"));
    EXPECT_NE(PreencheBoleto(direta(604)).titulo.Cedente.Nome, QStringLiteral("Beneficiário"));
    DadosBoleto d104 = direta(104);
    // The flag decides whether a code can be built: a bank 104 slip with a seven-digit assignor
    // code and this flag set is refused by CodigoBarra.
    EXPECT_FALSE(PreencheBoleto(d104).titulo.Cedente.Cedente7posicoes);

    DadosBoleto b = direta(237);
    b.metodoFaturamento = "METODO_B";
    b.titulo.Define("EMPRESA_LOCAL", 1);
    b.titulo.Define("CODIGO_CLIENTE_REPRESENTANTE", "15/7");
    b.titulo.Define("NOTA_SAIDA", 4321);
    // Six entries instead of the eight of the normal slip: the protest line and the blank line
    // after it are gone, and the rest keeps its order.
    EXPECT_EQ(PreencheBoleto(b).titulo.Instrucoes, (QStringList{"  ", "C.N.P.J./CEDENTE - 11.222.333/0001-81",
                                                                "  ", "  ", "  ", "(15/7) (NF: 4321)"}));

    for (const qint64 banco : {237, 1}) {
        DadosBoleto e = direta(banco);
        e.metodoFaturamento = "METODO_E";
        EXPECT_EQ(PreencheBoleto(e).titulo.Instrucoes,
                  (QStringList{"Apos o vencimento cobrar 2%", "Sujeito a protesto apos 03 dias do vencimento",
                               "***Ordem de pagamento nao quita o boleto***"}))
            << banco;
    }
    // Outside the direct print, bank 1 keeps its exception.
    DadosBoleto normal = Dados(1);
    normal.metodoFaturamento = "METODO_E";
    // Bank 1 gets no instruction at all from METODO_E here, not even a blank line.
    EXPECT_TRUE(PreencheBoleto(normal).titulo.Instrucoes.isEmpty());
}

TEST(PreencheBoleto, PagadorPessoaFisicaMantemDocumento) {
    DadosBoleto d = Dados();
    d.titulo.Define("TIPO_INSCRICAO", "F");
    d.titulo.Define("CNPJ_CLIENTE", "123.456.789-01");
    TgbTitulo t = PreencheBoleto(d).titulo;
    EXPECT_EQ(t.Sacado.TipoInscricao, TTipoInscricao::tiPessoaFisica);
    // For an individual the document is printed as it was typed, mask included.
    EXPECT_EQ(t.Sacado.NumeroCPFCGC, QStringLiteral("123.456.789-01"));
    // The same row is switched to a company, so the type and the format of the number must both
    // follow TIPO_INSCRICAO.
    d.titulo.Define("TIPO_INSCRICAO", "J");
    d.titulo.Define("CNPJ_CLIENTE", "12.345.678/0001-95");
    t = PreencheBoleto(d).titulo;
    EXPECT_EQ(t.Sacado.TipoInscricao, TTipoInscricao::tiPessoaJuridica);
    // A company's number loses its mask and gains a leading zero, 15 digits in all.
    EXPECT_EQ(t.Sacado.NumeroCPFCGC, QStringLiteral("012345678000195"));
}

TEST(PreencheBoleto, LocalDePagamentoValoresEAvalista) {
    DadosBoleto d = Dados(341);
    TgbTitulo t = PreencheBoleto(d).titulo;
    // Bank 341 has its own payment text, while bank 237 falls back to the row's CIDADE. A filled
    // LOCAL_PAGAMENTO, set below, replaces the bank's text.
    EXPECT_EQ(t.LocalPagamento, QStringLiteral("APÓS O VENCIMENTO PAGUE SOMENTE NO ITAÚ"));
    EXPECT_EQ(PreencheBoleto(Dados(237)).titulo.LocalPagamento, QStringLiteral("Chapecó"));
    d.titulo.Define("LOCAL_PAGAMENTO", "PAGÁVEL EM QUALQUER BANCO");
    d.titulo.Define("MORA_DIARIA", QVariant::fromValue(core::Decimal::FromString("0.33")));
    d.titulo.Define("VALOR_DESCONTO", QVariant::fromValue(core::Decimal::FromString("12.35")));
    d.titulo.Define("IMPRIME_SACADOR_AVALISTA", 1);
    d.titulo.Define("SACADOR_AVALISTA", "Avalista SA");
    d.titulo.Define("SACADOR_AVALISTA_CNPJ", "11.222.333/0001-81");
    d.calculoMora = "METODO_C";
    t = PreencheBoleto(d).titulo;
    EXPECT_EQ(t.LocalPagamento, QStringLiteral("PAGÁVEL EM QUALQUER BANCO"));
    // METODO_C of the interest: a percentage of the value, exact (1234.56 x 0.33 / 100).
    EXPECT_EQ(t.ValorMoraJuros, core::Decimal::FromString("4.074048"));
    EXPECT_EQ(t.ValorDesconto, core::Decimal::FromString("12.35"));
    // The guarantor's number stays at 14 digits, without the extra zero that a company payer's
    // number receives.
    EXPECT_EQ(t.SacadoAvalista.NumeroCPFCGC, QStringLiteral("11222333000181"));
    // The title number 123/1 is printed with a dash in place of the slash.
    EXPECT_EQ(t.NumeroDocumento, QStringLiteral("123-1"));
}

} // namespace
