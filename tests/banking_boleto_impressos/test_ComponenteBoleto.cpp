// The outside slip component road against a recording component: the account's settings in order,
// the document of a title, the receipt layout by the bank's template, and the refusals that stop
// the road before anything prints.

#include "banking/boleto/ComponenteBoleto.h"

#include "framework/Perguntador.h"
#include "support/DemoFixture.h"

#include <gtest/gtest.h>

namespace {

// Records what is set and called, in order; answers the our-number mask it was given.
class ComponenteGravador : public boleto::ComponenteBoleto {
public:
    // The map keeps the last value set on a path, while the list gets an entry per assignment, so
    // a path set twice reads as its latest value but shows up twice in ordem.
    void Define(const QString& caminho, const QVariant& valor) override {
        valores[caminho] = valor;
        ordem << caminho;
    }
    // The mask is the one path that answers; any other read gives an invalid QVariant, even for a
    // path set before. Code under test that reads back its own settings would find nothing here.
    QVariant Le(const QString& caminho) override {
        return caminho == QLatin1String("MascaraNossoNumero") ? mascara : QVariant();
    }
    // Calls share the list with assignments, so a test can check the order between the two. The
    // "()" suffix keeps a call apart from a property of the same path.
    void Chama(const QString& caminho) override { ordem << caminho + QStringLiteral("()"); }
    // A path that was not set and one set to an empty text both come back as an empty string.
    // Where that difference matters the tests ask valores.contains instead.
    QString Texto(const QString& caminho) const { return valores.value(caminho).toString(); }
    QMap<QString, QVariant> valores;
    QStringList ordem;
    // An our number is measured against this value plus one: with 10, a number of 11 digits is
    // left alone and one of 10 digits has its check digit requested.
    QVariant mascara = 10;
};

// Stands in for the dialogs: refusals are collected as plain text and the dialog type is dropped,
// so a test can compare the whole list and thereby also prove that no further refusal was raised.
class RecusasAnotadas : public xelpa::PerguntadorSemTela {
public:
    void Recusa(const QString& texto, ui::MsgDlgType) override { recusas << texto; }
    QStringList recusas;
};

// Builds a title that passes every check of the road. It is returned by value, so a test changes
// one field of its own copy and knows that a different outcome comes from that field.
boleto::DadosComponente Titulo() {
    boleto::DadosComponente d;
    boleto::Valores& t = d.dados.titulo;
    t.Define(QStringLiteral("CODIGO_BANCO"), 237);
    // The slash does not survive: the document number reaches the component as 4512-1.
    t.Define(QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("4512/1"));
    t.Define(QStringLiteral("NOME_CLIENTE"), QStringLiteral("Açougue Bom Corte Ltda"));
    // Chooses which tax id property is filled from CNPJ_CLIENTE: J fills Documento.CNPJSacado and
    // leaves Documento.CPFSacado unset, F fills Documento.CPFSacado.
    t.Define(QStringLiteral("TIPO_INSCRICAO"), QStringLiteral("J"));
    t.Define(QStringLiteral("CNPJ_CLIENTE"), QStringLiteral("12345678000195"));
    t.Define(QStringLiteral("CIDADE"), QStringLiteral("Cascavel"));
    t.Define(QStringLiteral("DATA_VENCIMENTO"), QDate(2026, 12, 31));
    t.Define(QStringLiteral("VALOR"), QStringLiteral("650.00"));
    t.Define(QStringLiteral("MORA_DIARIA"), QStringLiteral("0.22"));
    t.Define(QStringLiteral("MULTA"), QStringLiteral("2"));
    t.Define(QStringLiteral("DESCONTO_ABATIMENTO"), QStringLiteral("6.50"));
    t.Define(QStringLiteral("CONTA_CORRENTE_DEFAULT"), QStringLiteral("0048213"));
    t.Define(QStringLiteral("DIGITO_CONTA_CORRENTE_DEFAULT"), QStringLiteral("7"));
    // The blanks around the code, like those around the agency digit below, must be trimmed before
    // use: " 5 " after "0719" has to give "0719-5".
    t.Define(QStringLiteral("CODIGO_CEDENTE_FORMATADO"), QStringLiteral(" 0719/0048213-7 "));
    t.Define(QStringLiteral("EMAIL_FINANCEIRO"), QStringLiteral("financeiro@frigorifico.example"));
    t.Define(QStringLiteral("NOME_EMPRESA"), QStringLiteral("Frigorífico Demonstração Ltda"));
    d.dados.agencia.Define(QStringLiteral("CODIGO_AGENCIA_DEFAULT"), QStringLiteral("0719"));
    d.dados.agencia.Define(QStringLiteral("DIGITO_AGENCIA_DEFAULT"), QStringLiteral(" 5 "));
    // The <numero nota> mark is replaced by numeroNota, so the cashier instructions end in "Nota
    // 4512."
    d.dados.observacaoBoleto = QStringLiteral("Não receber após o vencimento. Nota <numero nota>.");
    d.dados.numeroNota = QStringLiteral("4512");
    d.dados.descontoAbatimentoBoleto = 1;
    d.dados.calculoMora = QStringLiteral("METODO_C");
    // Eleven digits with leading zeros, kept as text because the length decides about the check
    // digit and a numeric type would lose the zeros.
    d.dados.nossoNumero = QStringLiteral("00000001234");
    d.parametrosFinanceiros.Define(QStringLiteral("CAMINHO_IMAGENS_COBREBEMX"),
                                   QStringLiteral("C:\\CobreBemX\\Imagens"));
    d.calculoMulta = QStringLiteral("METODO_A");
    // The current date is handed in with the data, so the processing date is 20/12/2026 on
    // whatever day the test runs.
    d.hoje = QDate(2026, 12, 20);
    return d;
}

TEST(ComponenteBoleto, TheAccountSettingsAndTheImageFolder) {
    ComponenteGravador c;
    RecusasAnotadas p;
    ASSERT_TRUE(boleto::ConfigurarContaCobreBemX(c, Titulo(), p));
    EXPECT_EQ(c.Texto(QStringLiteral("CodigoAgencia")), QStringLiteral("0719-5"));
    EXPECT_EQ(c.Texto(QStringLiteral("NumeroContaCorrente")), QStringLiteral("0048213-7"));
    EXPECT_EQ(c.Texto(QStringLiteral("CodigoCedente")), QStringLiteral("0719/0048213-7"));
    EXPECT_EQ(c.Texto(QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.CaminhoImagensCodigoBarras")),
              QStringLiteral("C:\\CobreBemX\\Imagens\\"))
        << "a folder without a trailing separator gets one";
    EXPECT_EQ(c.Texto(QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.ArquivoLogotipo")),
              QStringLiteral("C:\\CobreBemX\\Imagens\\BannerCBX.gif"));
    // These two comparisons hold both when the path is left unset and when it is set to an empty
    // text, because Texto reads the two alike.
    EXPECT_EQ(c.Texto(QStringLiteral("PadroesBoleto.PadroesBoletoEmail.SMTP.Usuario")), QString());
    EXPECT_EQ(c.Texto(QStringLiteral("PadroesBoleto.PadroesBoletoEmail.SMTP.Senha")), QString())
        << "no built-in password";
    EXPECT_EQ(c.Texto(QStringLiteral("PadroesBoleto.PadroesBoletoEmail.PadroesEmail.FormaEnvio")),
              QStringLiteral("0"));
    EXPECT_EQ(c.Texto(QStringLiteral("PadroesBoleto.PadroesBoletoEmail.PadroesEmail.EmailFrom.Endereco")),
              QStringLiteral("financeiro@frigorifico.example"));

    // The folder already ends in a separator here, so none may be added: the logo path must have a
    // single backslash before the file name.
    boleto::DadosComponente comBarra = Titulo();
    comBarra.parametrosFinanceiros.Define(QStringLiteral("CAMINHO_IMAGENS_COBREBEMX"),
                                          QStringLiteral("D:\\Img\\"));
    ComponenteGravador c2;
    ASSERT_TRUE(boleto::ConfigurarContaCobreBemX(c2, comBarra, p));
    EXPECT_EQ(c2.Texto(QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.ArquivoLogotipo")),
              QStringLiteral("D:\\Img\\BannerCBX.gif"));

    boleto::DadosComponente semPasta = Titulo();
    semPasta.parametrosFinanceiros.Define(QStringLiteral("CAMINHO_IMAGENS_COBREBEMX"), QVariant());
    ComponenteGravador c3;
    EXPECT_FALSE(boleto::ConfigurarContaCobreBemX(c3, semPasta, p));
    // The same p went through all three calls, so this exact list also shows that the two valid
    // configurations were not refused.
    EXPECT_EQ(p.recusas,
              QStringList(QStringLiteral("É necessário informar o caminho das imagens nos Parâmetros "
                                         "Financeiro! ")));
    // The folder has to be checked before the first assignment, so a refusal leaves the component
    // untouched rather than half configured.
    EXPECT_TRUE(c3.ordem.isEmpty());
}

TEST(ComponenteBoleto, TheDocumentOfTheTitleAndTheReceiptLayout) {
    RecusasAnotadas p;
    ComponenteGravador c;
    ASSERT_TRUE(boleto::PreencherDocumentoCobreBemX(c, Titulo(), QStringLiteral("<html>recibo</html>"), p));
    // The document list is emptied before anything else is set, the layout included. Documents
    // left from an earlier use of the component would otherwise stand beside the new one.
    EXPECT_EQ(c.ordem.first(), QStringLiteral("DocumentosCobranca.Clear()"));
    EXPECT_EQ(c.Texto(QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto")),
              QStringLiteral("PadraoReciboPersonalizado"));
    EXPECT_EQ(c.Texto(QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.HTMLReciboPersonalizado")),
              QStringLiteral("<html>recibo</html>"));
    EXPECT_EQ(c.Texto(QStringLiteral("Documento.NumeroDocumento")), QStringLiteral("4512-1"));
    EXPECT_EQ(c.Texto(QStringLiteral("Documento.CNPJSacado")), QStringLiteral("12345678000195"));
    // Asked through contains, since an empty Texto could not tell an unset property from an empty
    // one.
    EXPECT_FALSE(c.valores.contains(QStringLiteral("Documento.CPFSacado")));
    EXPECT_EQ(c.Texto(QStringLiteral("Documento.DataVencimento")), QStringLiteral("31/12/2026"));
    EXPECT_EQ(c.Texto(QStringLiteral("Documento.DataProcessamento")), QStringLiteral("20/12/2026"));
    // The percentage and the discount are taken out of the QVariant as core::Decimal, so the check
    // covers the amount and does not depend on how it is written as text.
    EXPECT_EQ(c.valores.value(QStringLiteral("Documento.PercentualMultaAtraso")).value<core::Decimal>(),
              core::Decimal(2));
    EXPECT_EQ(c.valores.value(QStringLiteral("Documento.ValorDesconto")).value<core::Decimal>(),
              core::Decimal::FromString(QStringLiteral("6.50")));
    EXPECT_EQ(c.Texto(QStringLiteral("Documento.PadroesBoleto.InstrucoesCaixa")),
              QStringLiteral("Não receber após o vencimento. Nota 4512."));
    EXPECT_EQ(c.Texto(QStringLiteral("Documento.ControleProcessamentoDocumento.EnviaEmail")),
              QStringLiteral("0"));
    EXPECT_EQ(c.Texto(QStringLiteral("Documento.NossoNumero")), QStringLiteral("00000001234"));
    EXPECT_FALSE(c.valores.contains(QStringLiteral("Documento.CalculaDacNossoNumero")))
        << "11 digits are not below the mask of 10 plus one";

    // No template: the standard layout; a person's tax id; Caixa's our number without its first digit.
    boleto::DadosComponente pessoa = Titulo();
    // With the same CNPJ_CLIENTE value as before, the type F alone moves the tax id to the other
    // property; the test asks for its presence and not for its contents.
    pessoa.dados.titulo.Define(QStringLiteral("TIPO_INSCRICAO"), QStringLiteral("F"));
    pessoa.dados.titulo.Define(QStringLiteral("CODIGO_BANCO"), 104);
    ComponenteGravador c2;
    ASSERT_TRUE(boleto::PreencherDocumentoCobreBemX(c2, pessoa, QString(), p));
    EXPECT_EQ(c2.Texto(QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto")),
              QStringLiteral("CarnetReciboTopo"));
    EXPECT_TRUE(c2.valores.contains(QStringLiteral("Documento.CPFSacado")));
    // Dropping the first digit turns 00000001234 into 0000001234, which leaves 10 digits. That is
    // below 10 plus one, so the check digit is requested; the length must therefore be taken after
    // the digit is dropped, as the full 11 would not qualify.
    EXPECT_EQ(c2.Texto(QStringLiteral("Documento.NossoNumero")), QStringLiteral("0000001234"));
    EXPECT_EQ(c2.Texto(QStringLiteral("Documento.CalculaDacNossoNumero")), QStringLiteral("true"));
    EXPECT_TRUE(p.recusas.isEmpty());
}

TEST(ComponenteBoleto, AnOurNumberOfZerosOrNoComponentStopsBeforeAnythingPrints) {
    // Zeros alone count as no number, just like an empty text. The refusal quotes the value as
    // received, so the empty one prints as "()".
    for (const char* nosso : {"0000", ""}) {
        SCOPED_TRACE(nosso);
        RecusasAnotadas p;
        ComponenteGravador c;
        boleto::DadosComponente d = Titulo();
        d.dados.nossoNumero = QString::fromUtf8(nosso);
        EXPECT_FALSE(boleto::PreencherDocumentoCobreBemX(c, d, QString(), p));
        EXPECT_EQ(
            p.recusas,
            QStringList(
                QStringLiteral("Nosso Número em branco ou Inválido (%1)").arg(QString::fromUtf8(nosso))));
        // The refusal may come after some settings were already made, so ordem is not expected to
        // be empty; what must be absent is the print call.
        EXPECT_FALSE(c.ordem.contains(QStringLiteral("ImprimeBoletosSemPreview()")));
    }
    RecusasAnotadas p;
    // The temporary that owns the component lives until the end of this full expression, so the
    // raw pointer stays valid during the call. The expected refusal supposes a machine on which
    // the component cannot be created.
    EXPECT_FALSE(boleto::ImprimirBoletoCobreBemX(boleto::CriaComponenteBoleto().get(), Titulo(), p));
    ASSERT_EQ(p.recusas.size(), 1);
    EXPECT_TRUE(p.recusas[0].contains(QStringLiteral("não está disponível neste computador")))
        << p.recusas[0].toStdString();
}

// The template is read from the bank table, so this test needs the demo database; the tests above
// work on data in memory.
class ComponenteBancoTest : public registro::DemoTest {};

TEST_F(ComponenteBancoTest, TheWholeRoadPrintsOneSlipWithTheBanksTemplate) {
    Sql("UPDATE xelpa_fin.banco SET html_boleto_cobrebemx = '<html>modelo</html>' WHERE codigo_banco = 1");
    boleto::DadosComponente d = Titulo();
    // Points the title at the bank whose template was just stored. The road looks the template up
    // by this code, since the title's data does not carry it.
    d.dados.titulo.Define(QStringLiteral("CODIGO_BANCO"), 1);
    EXPECT_EQ(boleto::BuscarHtmlBoletoBanco(1), QStringLiteral("<html>modelo</html>"));
    // An unknown bank gives an empty text and no error. PreencherDocumentoCobreBemX treats an
    // empty template as the standard layout, so a missing bank row does not stop the slip.
    EXPECT_EQ(boleto::BuscarHtmlBoletoBanco(999), QString());
    RecusasAnotadas p;
    ComponenteGravador c;
    ASSERT_TRUE(boleto::ImprimirBoletoCobreBemX(&c, d, p));
    EXPECT_EQ(c.Texto(QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto")),
              QStringLiteral("PadraoReciboPersonalizado"));
    // Printing has to be the last step: a property set after it could not affect the slip.
    EXPECT_EQ(c.ordem.last(), QStringLiteral("ImprimeBoletosSemPreview()"));
    // A second Add would put another document in the list and print a slip too many.
    EXPECT_EQ(c.ordem.count(QStringLiteral("DocumentosCobranca.Add()")), 1);
    EXPECT_LT(c.ordem.indexOf(QStringLiteral("CodigoAgencia")),
              c.ordem.indexOf(QStringLiteral("DocumentosCobranca.Clear()")))
        << "the account is configured before the document";
}

} // namespace
