/*
 * Turns one title row, with the agency, assignor and option data that come beside it, into a
 * filled slip. Valores gives typed access to a row by column name, the Substitui functions replace
 * the tags of the observation template, and PreencheBoleto copies or derives each slip field by
 * bank, invoicing method and value option. The observation has to be resolved before the fixed
 * instructions and the rebate, because both depend on whether it was used and on which tags it
 * replaced. LinhasInstrucao then reduces an observation or an instruction list to the eight lines
 * of a slip.
 */
#include "banking/boleto/ConteudoBoleto.h"

#include "banking/boleto/CampoLivreBancos.h"

#include "framework/Rotinas.h"
#include "framework/U_XELPA_Arquivos.h"
#include "framework/U_XELPA_SQL.h"
#include "platform/text/Format.h"
#include "platform/text/Numbers.h"

namespace boleto {

// Keys are folded to upper case here and at each lookup, so "valor" and "VALOR" reach the same
// column. Source keys that differ only in case collapse into one, and the one kept depends on the
// hash's iteration order.
Valores::Valores(const QVariantHash& colunas) {
    for (auto it = colunas.begin(); it != colunas.end(); ++it)
        m_colunas.insert(it.key().toUpper(), it.value());
}

// Overwrites a column that is already there, so a value from the query can be replaced before the
// slip is filled.
void Valores::Define(const QString& coluna, const QVariant& valor) {
    m_colunas.insert(coluna.toUpper(), valor);
}

// A column that does not exist gives an invalid QVariant and no error, so a misspelt name behaves
// like a null column in the typed readers.
QVariant Valores::Valor(const QString& coluna) const {
    return m_colunas.value(coluna.toUpper());
}

// An empty string counts as null, but a string of blanks does not. The typed readers ask here
// first, so missing, null and empty columns share one default: empty text, 0 or an invalid date.
bool Valores::Nulo(const QString& coluna) const {
    const QVariant v = Valor(coluna);
    return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

QString Valores::Texto(const QString& coluna) const {
    const QVariant v = Valor(coluna);
    if (Nulo(coluna))
        return {};
    // The type test keeps text out of the numeric path even when it would read as a number, so a
    // code stored as "007" keeps its leading zeros.
    if (const auto d = core::DecimalFromVariant(v); d && v.typeId() != QMetaType::QString)
        return d->Normalized().ToString();
    return v.toString();
}

// Rounds halves to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Null and unreadable values
// both give 0, so where 0 is a real choice the caller tests Nulo first, as is done for
// COBRANCA_REGISTRADA, whose default is 1.
qint64 Valores::Inteiro(const QString& coluna) const {
    const auto d = DecimalOuNada(coluna);
    return d ? d->ToInt64(core::RoundingMode::HalfEven) : 0;
}

// A missing or unreadable value becomes a default Decimal and cannot be told from a stored one;
// use DecimalOuNada where that difference matters.
core::Decimal Valores::Decimal(const QString& coluna) const {
    return DecimalOuNada(coluna).value_or(core::Decimal());
}

std::optional<core::Decimal> Valores::DecimalOuNada(const QString& coluna) const {
    if (Nulo(coluna))
        return std::nullopt;
    return core::DecimalFromVariant(Valor(coluna));
}

QDate Valores::Data(const QString& coluna) const {
    const QVariant v = Valor(coluna);
    if (Nulo(coluna))
        return {};
    // Only the first ten characters are read, which drops a time part, and the Brazilian order is
    // tried before ISO: "05/03/2024 10:20" and "2024-03-05T10:20" both give 5 March 2024. Text in
    // neither form gives an invalid date.
    if (v.typeId() == QMetaType::QString) {
        const QDate d = QDate::fromString(v.toString().left(10), QStringLiteral("dd/MM/yyyy"));
        return d.isValid() ? d : QDate::fromString(v.toString().left(10), Qt::ISODate);
    }
    return v.toDate();
}

// ---------------------------------------------------------------------------------------------
// The observation template's tags.

namespace {

// Text is parsed by StrToDecimalBR here, whereas Valores::DecimalOuNada hands it to
// DecimalFromVariant. Null and text that does not parse give nothing, which the callers take as
// the sign to leave their tag alone.
std::optional<core::Decimal> NumeroDaTag(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const core::Decimal d = text::StrToDecimalBR(v.toString(), &ok);
        return ok ? std::optional(d) : std::nullopt;
    }
    return core::DecimalFromVariant(v);
}

// The tag replaced by a number in a mask; an unreadable value leaves the text as it was.
QString SubstituiNumero(const QString& texto, const QString& tag, const QVariant& valor,
                        const QString& mascara = QStringLiteral("####0.00")) {
    if (!texto.contains(tag))
        return texto;
    const auto d = NumeroDaTag(valor);
    // Null counts as unreadable, so the tag itself stays visible in the observation. The date and
    // code tags behave differently: there a null erases the tag.
    if (!d)
        return texto;
    return xelpa::SubstituiTexto(texto, tag, text::FormatFloat(mascara, *d));
}

// Text passes through trimmed and unchecked, which suits DATA_PROTESTO, already formatted as
// DD/MM/YYYY by the query. Date values are formatted here, and a null or invalid one gives empty
// text.
QString TextoData(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed();
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString Minima(const core::Decimal& d) {
    return text::DecimalToStrBR(d.Normalized());
}

QString TextoCodigo(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return {};
    if (const auto d = core::DecimalFromVariant(v); d && v.typeId() != QMetaType::QString)
        return text::DecimalToStrBR(d->Normalized());
    return v.toString();
}

// A code as a number of at least n digits (mask "000000000"); a code that is no number stays.
QString CodigoFormatado(const QString& codigo, int n) {
    // " 00123 " with n = 9 is trimmed, stripped to "123" and padded to "000000123". Padding does
    // not cut, so a number with more than n significant digits keeps its length.
    const QString t = codigo.trimmed();
    // A missing code becomes n zeros. This happens for CODIGO_CEDENTE, which the query leaves null
    // when the bank's TIPO_NUMERACAO_BOLETO is other than B.
    if (t.isEmpty())
        return QString(n, u'0');
    // One character that is not a digit, as in "12-3", returns the trimmed code without padding,
    // so callers cannot count on n characters.
    for (const QChar c : t)
        if (c < u'0' || c > u'9')
            return t;
    QString semZeros = t;
    // Stops at the last character, so "000" is reduced to "0" and not to nothing.
    while (semZeros.size() > 1 && semZeros.startsWith(u'0'))
        semZeros.remove(0, 1);
    return semZeros.rightJustified(n, u'0');
}

} // namespace

QString SubstituiNumeroNota(const QString& texto, const QString& numeroNota) {
    return xelpa::SubstituiTexto(texto, QStringLiteral("<numero nota>"), numeroNota);
}

QString SubstituiNumeroPedido(const QString& texto, const QString& numeroPedido) {
    return xelpa::SubstituiTexto(texto, QStringLiteral("<numero pedido>"), numeroPedido);
}

// The second replacement works on the result of the first. A null code gives empty text, so its
// tag disappears from the observation.
QString SubstituiCodigoClienteAgente(const QString& texto, const QVariant& codigoCliente,
                                     const QVariant& codigoAgente) {
    const QString r =
        xelpa::SubstituiTexto(texto, QStringLiteral("<codigo cliente>"), TextoCodigo(codigoCliente));
    return xelpa::SubstituiTexto(r, QStringLiteral("<codigo agente>"), TextoCodigo(codigoAgente));
}

// The flag substituiu is raised only when the tag is present and the value readable.
// PreencheBoleto then leaves ValorDescontoAbatimento at its default, so the rebate is not given
// both in the text and in the field.
QString SubstituiValorAbatimento(const QString& texto, int gerarPadrao, const QVariant& descontoAbatimento,
                                 qint64 opcaoValor, int& substituiu) {
    const QString tag = QStringLiteral("<valor abatimento>");
    if (!texto.contains(tag))
        return texto;
    const auto d = NumeroDaTag(descontoAbatimento);
    if (!d)
        return texto;
    substituiu = 1;
    // In this mode the tag stands for a whole sentence, written for a positive rebate under value
    // option 0. With a rebate of 0 or another option the tag is erased, yet the flag stays raised
    // because the tag was handled.
    if (gerarPadrao == 1) {
        const QString frase = d->Sign() > 0 && opcaoValor == 0
                                  ? QStringLiteral(" Conceder Abatimento de R$") +
                                        text::FormatFloat(QStringLiteral(",0.00"), *d) +
                                        QStringLiteral(" sobre o Valor do Título")
                                  : QString();
        return xelpa::SubstituiTexto(texto, tag, frase);
    }
    return xelpa::SubstituiTexto(texto, tag, text::FormatFloat(QStringLiteral(",0.00"), *d));
}

QString SubstituiValorMultaTitulo(const QString& texto, const QString& tag, const QVariant& valorMulta) {
    return SubstituiNumero(texto, tag, valorMulta);
}

QString SubstituiDiasProtesto(const QString& texto, int gerarPadrao, const QVariant& diasProtesto,
                              int& substituiu) {
    const QString tag = QStringLiteral("<dias protesto>");
    if (!texto.contains(tag))
        return texto;
    const auto d = NumeroDaTag(diasProtesto);
    if (!d)
        return texto;
    substituiu = 1;
    // With 5 days this mode writes the full protest sentence, and the other mode just the number.
    // With 0 days the sentence is dropped and the tag erased, while the other mode would print the
    // 0.
    if (gerarPadrao == 1) {
        const QString frase = d->Sign() > 0 ? QStringLiteral("Sujeito a Protesto após ") + Minima(*d) +
                                                  QStringLiteral(" dias do Vencimento")
                                            : QString();
        return xelpa::SubstituiTexto(texto, tag, frase);
    }
    return xelpa::SubstituiTexto(texto, tag, Minima(*d));
}

// Both tags are alternative names for the same MULTA value and may appear together in one
// template.
QString SubstituiMulta(const QString& texto, const QVariant& multa) {
    return SubstituiNumero(SubstituiNumero(texto, QStringLiteral("<multa>"), multa),
                           QStringLiteral("<percentual multa>"), multa);
}

QString SubstituiMoraDiaria(const QString& texto, const QVariant& moraDiaria,
                            const QVariant& percentualMoraDiaria) {
    return SubstituiNumero(SubstituiNumero(texto, QStringLiteral("<valor mora diaria>"), moraDiaria),
                           QStringLiteral("<percentual mora diaria>"), percentualMoraDiaria);
}

QString SubstituiDesconto(const QString& texto, const QVariant& valorDesconto,
                          const QVariant& percentualDesconto) {
    return SubstituiNumero(SubstituiNumero(texto, QStringLiteral("<valor desconto>"), valorDesconto),
                           QStringLiteral("<percentual desconto>"), percentualDesconto);
}

// There is no check for a missing date: a null erases the tag, so the words around it in the
// template remain without a date.
QString SubstituiDataDesconto(const QString& texto, const QVariant& dataDesconto) {
    return xelpa::SubstituiTexto(texto, QStringLiteral("<data desconto>"), TextoData(dataDesconto));
}

QString SubstituiDataProtesto(const QString& texto, const QVariant& dataProtesto) {
    return xelpa::SubstituiTexto(texto, QStringLiteral("<data protesto>"), TextoData(dataProtesto));
}

// The length depends on the input: 15 zeros when there is no digit at all, otherwise at least 14
// digits. Thirteen digits, 1234567000190, become 01234567000190.
QString FormataCnpjAvalista(const QString& texto) {
    const QString d = xelpa::SoNumeros(texto);
    return d.isEmpty() ? QStringLiteral("000000000000000") : CodigoFormatado(d, 14);
}

// ---------------------------------------------------------------------------------------------
// Filling the slip.

namespace {

// Chooses the wallet code as printed, which for some banks is a fixed text and not the registered
// wallet. A null COBRANCA_REGISTRADA counts as registered, the same default that PreencheBoleto
// uses.
QString Wallet(const Valores& t, qint64 banco, const QString& metodo) {
    const qint64 registrada =
        t.Nulo(QStringLiteral("COBRANCA_REGISTRADA")) ? 1 : t.Inteiro(QStringLiteral("COBRANCA_REGISTRADA"));
    const qint64 tipoCarteira = t.Inteiro(QStringLiteral("TIPO_COBRANCA_CARTEIRA"));
    // Without a print code on the wallet, the bank rules come first and the account's own CARTEIRA
    // is the last resort. Bank 399 depends only on registration here: 1 gives CSB, anything else
    // CNR.
    if (t.Nulo(QStringLiteral("CARTEIRA_IMPRESSAO"))) {
        if (banco == 453)
            return QStringLiteral("CS-46");
        if (banco == 422 && metodo == QLatin1String("METODO_H"))
            return QStringLiteral("02");
        if (banco == 399)
            return registrada == 1 ? QStringLiteral("CSB") : QStringLiteral("CNR");
        if (banco == 741)
            return QStringLiteral("19");
        return t.Texto(QStringLiteral("CARTEIRA"));
    }
    // With a print code, bank 741 still keeps its fixed 19, and bank 399 keeps its fixed texts
    // only while the wallet's collection type is 0. With type 1, for example, 399 prints
    // CARTEIRA_IMPRESSAO.
    if (banco == 741)
        return QStringLiteral("19");
    if (banco == 399 && registrada == 1 && tipoCarteira == 0)
        return QStringLiteral("CSB");
    if (banco == 399 && registrada == 0 && tipoCarteira == 0)
        return QStringLiteral("CNR");
    return t.Texto(QStringLiteral("CARTEIRA_IMPRESSAO"));
}

// Runs the template with the title's own value option and stores the two flags in the result,
// where the later steps of PreencheBoleto find them.
QString Observacao(const DadosBoleto& d, BoletoPreenchido& r) {
    return ObservacaoComTags(d, d.titulo.Inteiro(QStringLiteral("OPCAO_VALOR")), r.ObservacaoValorAbatimento,
                             r.ObservacaoDiasProtesto);
}

} // namespace

// The value option is a parameter, so the same template can be resolved for an option other than
// the row's. Each step takes the text left by the one before, so a tag contained in an inserted
// value would be replaced too if its step comes later.
QString ObservacaoComTags(const DadosBoleto& d, qint64 opcaoValor, int& valorAbatimento, int& diasProtesto) {
    const Valores& t = d.titulo;
    const int g = d.gerarObsPadraoVariaveis;
    QString o = d.observacaoBoleto.toString();
    o = SubstituiNumeroNota(o, d.numeroNota);
    o = SubstituiNumeroPedido(o, d.numeroPedido);
    o = SubstituiCodigoClienteAgente(o, d.codigoCliente, d.codigoAgente);
    // The substitution can raise the flag but does not clear it. Resetting it first makes 0 mean
    // that the tag was absent or its value unreadable; the same holds for diasProtesto below.
    valorAbatimento = 0;
    o = SubstituiValorAbatimento(o, g, t.Valor(QStringLiteral("DESCONTO_ABATIMENTO")), opcaoValor,
                                 valorAbatimento);
    // The template may spell this tag with an underscore or with a blank. Both are filled from
    // VALOR_MULTA, the underscore form here and the other after the protest days.
    o = SubstituiValorMultaTitulo(o, QStringLiteral("<valor_multa>"), t.Valor(QStringLiteral("VALOR_MULTA")));
    diasProtesto = 0;
    o = SubstituiDiasProtesto(o, g, t.Valor(QStringLiteral("DIAS_PROTESTO")), diasProtesto);
    o = SubstituiValorMultaTitulo(o, QStringLiteral("<valor multa>"), t.Valor(QStringLiteral("VALOR_MULTA")));
    o = SubstituiMulta(o, t.Valor(QStringLiteral("MULTA")));
    o = SubstituiMoraDiaria(o, t.Valor(QStringLiteral("MORA_DIARIA")),
                            t.Valor(QStringLiteral("PERCENTUAL_MORA_DIARIA")));
    o = SubstituiDesconto(o, t.Valor(QStringLiteral("VALOR_DESCONTO")), t.Valor(QStringLiteral("DESCONTO")));
    o = SubstituiDataDesconto(o, t.Valor(QStringLiteral("DATA_DESCONTO")));
    o = SubstituiDataProtesto(o, t.Valor(QStringLiteral("DATA_PROTESTO")));
    return o;
}

// Several fields are set by a general rule first and replaced later by a narrower one, such as
// CodigoConvenio, the assignor's street and EspecieDocumento, so the order of the blocks is part
// of the result. The names b and c are references into r, so what is written through them is
// returned with it.
BoletoPreenchido PreencheBoleto(const DadosBoleto& d) {
    BoletoPreenchido r;
    TgbTitulo& b = r.titulo;
    const Valores& t = d.titulo;
    const auto texto = [&t](const char* c) {
        return t.Texto(QString::fromLatin1(c));
    };
    // A title without a bank reads as 0, which matches none of the bank cases below and is printed
    // as code "0".
    const qint64 banco = t.Inteiro(QStringLiteral("CODIGO_BANCO"));
    const QString correspondente = texto("BANCO_CORRESPONDENTE");
    const QString& metodo = d.metodoFaturamento;
    const qint64 opcaoValor = t.Inteiro(QStringLiteral("OPCAO_VALOR"));
    const qint64 registrada =
        t.Nulo(QStringLiteral("COBRANCA_REGISTRADA")) ? 1 : t.Inteiro(QStringLiteral("COBRANCA_REGISTRADA"));

    // Local of payment and dates.
    if (!t.Nulo(QStringLiteral("LOCAL_PAGAMENTO")))
        b.LocalPagamento = texto("LOCAL_PAGAMENTO");
    else if (banco == 341)
        b.LocalPagamento = QStringLiteral("APÓS O VENCIMENTO PAGUE SOMENTE NO ITAÚ");
    else
        b.LocalPagamento = texto("CIDADE");
    b.Cedente.LinhaDigitavelRecibPagador = texto("LINHA_DIGITAVEL_RECIB_PAGADOR");
    b.DataVencimento = t.Data(QStringLiteral("DATA_VENCIMENTO"));
    b.DataJuliana = texto("VENCIMENTO_JULIANO");
    b.Parcela = texto("PARCELA");
    // The fallback 4 equals the one in the query's COALESCE, so a row that lacks the column gives
    // the same slip.
    b.TipoIdentificadorBoleto = t.Nulo(QStringLiteral("TIPO_IDENTIFICADOR_BOLETO"))
                                    ? 4
                                    : int(t.Inteiro(QStringLiteral("TIPO_IDENTIFICADOR_BOLETO")));
    b.CobrancaRegistrada = int(registrada);

    // Banks 107 and 741 are printed as 237.
    b.Cedente.ContaBancaria.Banco.Codigo =
        banco == 107 || banco == 741 ? QStringLiteral("237") : QString::number(banco);

    // Assignor.
    b.Cedente.Nome =
        !texto("NOME_CEDENTE").isEmpty() ? texto("NOME_CEDENTE") : d.cedente.Texto(QStringLiteral("CEDENTE"));
    // For this bank the beneficiary name replaces the one just chosen, even when NOME_BENEFICIARIO
    // is empty.
    if (banco == 604 && !d.impressaoDireta)
        b.Cedente.Nome = texto("NOME_BENEFICIARIO");
    if (t.Inteiro(QStringLiteral("IMPRIME_ENDERECO_CEDENTE")) == 1)
        b.Cedente.EnderecoCedente = texto("ENDERECO_CEDENTE");
    b.Cedente.IdentificacaoEmpresa = texto("IDENTIFICACAO_EMPRESA_COBRANCA");
    b.Cedente.CodigoEmpresaBanco = texto("CODIGO_EMPRESA_BANCO");

    // Assignor code, digit and agreement by bank.
    const QString codigoCedente = texto("CODIGO_CEDENTE").trimmed();
    // The direct print is tested before the bank, so there bank 707 also uses the general assignor
    // columns and not its own.
    if (d.impressaoDireta) {
        b.Cedente.CodigoCedente = CodigoFormatado(codigoCedente, 9);
        b.Cedente.DigitoCodigoCedente = texto("DIGITO_CEDENTE");
        b.Cedente.CodigoConvenio = texto("CODIGO_EMPRESA_BANCO");
    } else if (banco == 707) {
        b.Cedente.CodigoCedente = CodigoFormatado(texto("CODIGO_CEDENTE_DAYCOVAL"), 9);
        b.Cedente.DigitoCodigoCedente = texto("DIGITO_CEDENTE_DAYCOVAL");
        b.Cedente.CodigoConvenio = texto("OPERACAO_DAYCOVAL");
    } else {
        // The width for bank 33 follows the length of the code as stored: "12345" becomes
        // "0012345", while the eight characters "12345678" are padded to nine, "012345678".
        b.Cedente.CodigoCedente =
            CodigoFormatado(codigoCedente, banco == 33 && codigoCedente.size() <= 7 ? 7 : 9);
        b.Cedente.DigitoCodigoCedente = texto("DIGITO_CEDENTE");
        b.Cedente.CodigoConvenio = banco == 224 ? texto("OPERACAO_DAYCOVAL") : texto("CODIGO_EMPRESA_BANCO");
    }
    // The stored length has to be tested here, because CodigoCedente has already been padded to
    // nine digits by this point.
    b.Cedente.Cedente7posicoes = !d.impressaoDireta && banco == 104 && codigoCedente.size() == 7;

    // Account.
    TContaBancaria& c = b.Cedente.ContaBancaria;
    c.NumeroConta = texto("CONTA_CORRENTE_DEFAULT");
    c.DigitoConta = texto("DIGITO_CONTA_CORRENTE_DEFAULT");
    c.TipoConta = texto("TIPO_CONTA");
    c.BancoCorrespondente = correspondente;
    c.UsoBanco = texto("USO_BANCO_COBRANCA");
    c.ImprimirDigitoBoleto = int(t.Inteiro(QStringLiteral("IMPRIME_DIGITO_VERIFICADOR")));
    c.CIP = texto("CIP");
    c.NossoNumeroRegraPadrao = int(t.Inteiro(QStringLiteral("NOSSO_NUMERO_REGRA_PADRAO")));
    c.BoletoResponsabilidade =
        texto("BOLETO_RESPONSABILIDADE").isEmpty() ? QStringLiteral("B") : texto("BOLETO_RESPONSABILIDADE");
    b.AceiteDocumento = texto("ACEITE_COBRANCA") == QLatin1String("S") ? TAceite::adSim : TAceite::adNao;

    // Agreement and contract of some banks.
    if (banco == 246 || banco == 643)
        b.Cedente.CodigoConvenio = texto("CODIGO_CONVENIO_PAGAMENTO");
    // The contract is cut out of the identification by position: in "99991212345678" the type is
    // "12", the number "1234567" and the digit "8". A shorter text leaves the later parts short or
    // empty.
    if (banco == 453) {
        const QString id = texto("IDENTIFICACAO_EMPRESA_COBRANCA");
        c.TipoContrato = id.mid(4, 2);
        c.NumeroContrato = id.mid(6, 7);
        c.DigitoContrato = id.mid(13, 1);
    }

    // The assignor's own data.
    if (correspondente == QLatin1String("320")) {
        b.Cedente.RazaoSocial = d.cedente.Texto(QStringLiteral("CEDENTE"));
        b.Cedente.NumeroCPFCGC = xelpa::NumeroQuinzeDigitos(d.cedente.Texto(QStringLiteral("CGC")));
        b.Cedente.Endereco.Rua = d.cedente.Texto(QStringLiteral("ENDERECO"));
        b.Cedente.Endereco.CEP = d.cedente.Texto(QStringLiteral("CEP")).left(8);
        b.Cedente.Endereco.Bairro = d.cedente.Texto(QStringLiteral("BAIRRO"));
        b.Cedente.Endereco.Cidade = d.cedente.Texto(QStringLiteral("CIDADE"));
        b.Cedente.Endereco.Estado = d.cedente.Texto(QStringLiteral("UF")).left(2);
    }
    // This follows the block for correspondent 320, so when both apply the street comes from the
    // account's ENDERECO_CEDENTE and the rest of the address stays as set above.
    if (b.Cedente.ContaBancaria.Banco.Codigo == QLatin1String("399") && registrada == 0) {
        b.Cedente.Endereco.Rua = texto("ENDERECO_CEDENTE");
        b.Cedente.Endereco.Complemento = texto("COMPLEMENTO_CEDENTE");
    }

    // The agency, its correspondent and post come from the slip's account.
    const Valores& a = d.agencia;
    c.CodigoAgencia = a.Texto(QStringLiteral("CODIGO_AGENCIA_DEFAULT"));
    c.DigitoAgencia = a.Texto(QStringLiteral("DIGITO_AGENCIA_DEFAULT"));
    c.CodigoAgenciaCorrespondente = a.Texto(QStringLiteral("CODIGO_AGENCIA_CORRESPONDENTE"));
    c.DigitoAgenciaCorrespondente = a.Texto(QStringLiteral("DIGITO_AGENCIA_CORRESPONDENTE"));
    c.NumeroContaCorrespondente = a.Texto(QStringLiteral("NUMERO_CONTA_CORRESPONDENTE"));
    c.DigitoContaCorrespondente = a.Texto(QStringLiteral("DIGITO_CONTA_CORRESPONDENTE"));
    c.PostoAgencia = a.Texto(QStringLiteral("POSTO_AGENCIA"));
    r.V_PostoAgencia = c.PostoAgencia;
    // The six parts keep their places even when empty, so a reader can split on the bar and go by
    // position: agency 1234 with digit 5 and no correspondent gives "1234|5||||".
    r.V_DadosAgenciaBoleto = QStringList{c.CodigoAgencia,
                                         c.DigitoAgencia,
                                         c.CodigoAgenciaCorrespondente,
                                         c.DigitoAgenciaCorrespondente,
                                         c.NumeroContaCorrespondente,
                                         c.DigitoContaCorrespondente}
                                 .join(u'|');

    // The document is the title's number (as a file name can hold it), issued on its emission date.
    b.DataDocumento = t.Data(QStringLiteral("DATA_EMISSAO"));
    b.NumeroDocumento = NomeArquivoValido(texto("NUMERO_TITULO"));
    // A caller that supplies agora gets a repeatable processing date; otherwise the clock is read
    // separately for each slip.
    b.DataProcessamento = d.agora.isValid() ? d.agora : QDateTime::currentDateTime();
    b.NossoNumero = d.nossoNumero;
    b.Carteira = Wallet(t, banco, metodo);

    // The document value is the title's; the discount, fine and interest follow the invoicing method.
    b.ValorDocumento = t.Decimal(QStringLiteral("VALOR"));
    // With option 2 the rebate, discount and interest fields are not filled and keep their
    // defaults, while ValorDocumento still takes the row's VALOR.
    if (opcaoValor != 2) {
        // The same VALOR_DESCONTO lands in the rebate for these three methods and in the discount
        // for the others. Of the three, only METODO_E also carries the limit date.
        if (metodo == QLatin1String("METODO_C") || metodo == QLatin1String("METODO_H") ||
            metodo == QLatin1String("METODO_E")) {
            b.ValorAbatimento = t.Decimal(QStringLiteral("VALOR_DESCONTO"));
            if (metodo == QLatin1String("METODO_E"))
                b.DataAbatimento = t.Data(QStringLiteral("DATA_DESCONTO"));
        } else {
            b.DataDesconto = t.Data(QStringLiteral("DATA_DESCONTO"));
            b.ValorDesconto = t.Decimal(QStringLiteral("VALOR_DESCONTO"));
        }
        // The column has two meanings. Under METODO_C it is a daily percentage, so 1000.00 at
        // 0.033 gives 0.33; under the other calculations it is already an amount.
        if (d.calculoMora == QLatin1String("METODO_C")) {
            // A percentage of the value, exact: dividing by 100 needs two more decimals.
            const core::Decimal produto = b.ValorDocumento * t.Decimal(QStringLiteral("MORA_DIARIA"));
            // The scale is capped at 38, so the quotient is exact only while the product has 36
            // decimals or fewer; beyond that it is rounded half to even.
            b.ValorMoraJuros = core::Decimal::Div(
                produto, core::Decimal(100), std::min(produto.Scale() + 2, 38), core::RoundingMode::HalfEven);
        } else {
            b.ValorMoraJuros = t.Decimal(QStringLiteral("MORA_DIARIA"));
        }
    }

    // Observation.
    b.GeraObsevacaoPadraoVariaveis = 0;
    b.Instrucoes.clear();
    if (!d.observacaoBoleto.isNull() && d.observacaoBoleto.isValid()) {
        if (correspondente != QLatin1String("320"))
            b.Instrucoes << QStringLiteral("  ");
        b.GeraObsevacaoPadraoVariaveis = d.gerarObsPadraoVariaveis;
        // This call also sets the two flags in r, so it must run before anything below that reads
        // them.
        r.observacao = Observacao(d, r);
        b.Instrucoes << r.observacao;
        // A template that is present but empty counts as used as well, and that alone suppresses
        // the fixed METODO_E lines. Only a null template leaves them on.
        r.observacaoUsada = true;
    }
    r.V_ObservacaoBoleto = d.observacaoBoleto.toString();

    // Other codes leave the species at its default. Some METODO_E and METODO_H cases below replace
    // whatever is set here with edFatura.
    const QString especie = texto("ESPECIE_BOLETO").trimmed();
    if (especie == QLatin1String("DM"))
        b.EspecieDocumento = TEspecieDocumento::edDuplicataMercantil;
    else if (especie == QLatin1String("DMI"))
        b.EspecieDocumento = TEspecieDocumento::edDuplicataMercantialIndicacao;

    // Fixed instructions by invoicing method.
    const auto multa = [&]() {
        return text::DecimalToStrBR(t.Decimal(QStringLiteral("MULTA")).Normalized());
    };
    if (metodo == QLatin1String("METODO_B") && t.Inteiro(QStringLiteral("EMPRESA_LOCAL")) == 1) {
        // The direct print has no protest instruction and one blank line less.
        b.Instrucoes << QStringLiteral("  ");
        // The limit is strict: a title of exactly 300.00 gets the 20-day text, and 300.01 the
        // 05-day one.
        if (!d.impressaoDireta)
            b.Instrucoes << (b.ValorDocumento > core::Decimal(300)
                                 ? QStringLiteral("PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO")
                                 : QStringLiteral("PROTESTAR APOS 20 DIAS CORRIDOS DO VENCIMENTO"))
                         << QStringLiteral("  ");
        b.Instrucoes << QStringLiteral("C.N.P.J./CEDENTE - ") + d.cedente.Texto(QStringLiteral("CGC"))
                     << QStringLiteral("  ");
        // These two blanks take the room of the blank line and the text that an observation adds,
        // unless the correspondent is 320.
        if (!r.observacaoUsada)
            b.Instrucoes << QStringLiteral("  ") << QStringLiteral("  ");
        // Outside the direct print this is normally the eighth instruction, with or without an
        // observation, and eight is the most that LinhasInstrucao takes. Another line added before
        // it would push it out.
        b.Instrucoes << QStringLiteral("(") + texto("CODIGO_CLIENTE_REPRESENTANTE") +
                            QStringLiteral(") (NF: ") + TextoCodigo(t.Valor(QStringLiteral("NOTA_SAIDA"))) +
                            QStringLiteral(")");
    } else if (metodo == QLatin1String("METODO_E") && !r.observacaoUsada && d.impressaoDireta) {
        // The direct print: the late fee always, bank 1 not excepted, the protest before the order.
        if (banco == 453) {
            b.EspecieDocumento = TEspecieDocumento::edFatura;
            b.Instrucoes << QStringLiteral("Apos o vencimento cobrar ") + multa() + QStringLiteral("%")
                         << QStringLiteral("Sujeito a protesto apos 05 dias do vencimento");
        } else if (correspondente != QLatin1String("320")) {
            // Correspondent 320 does not get here: it keeps the species chosen from ESPECIE_BOLETO
            // and receives no fixed line, unless the bank is 453, which is tested first.
            b.EspecieDocumento = TEspecieDocumento::edFatura;
            b.Instrucoes << QStringLiteral("Apos o vencimento cobrar ") + multa() + QStringLiteral("%");
            if (r.ObservacaoDiasProtesto == 0)
                b.Instrucoes << QStringLiteral("Sujeito a protesto apos 03 dias do vencimento");
            b.Instrucoes << QStringLiteral("***Ordem de pagamento nao quita o boleto***");
        }
    } else if (metodo == QLatin1String("METODO_E") && !r.observacaoUsada) {
        if (banco == 453) {
            b.EspecieDocumento = TEspecieDocumento::edFatura;
            // Under option 2 the late-fee line is left out and the protest line stays.
            if (opcaoValor != 2)
                b.Instrucoes << QStringLiteral("Apos o vencimento cobrar ") + multa() + QStringLiteral("%");
            b.Instrucoes << QStringLiteral("Sujeito a protesto apos 05 dias do vencimento");
        } else if (correspondente != QLatin1String("320")) {
            b.EspecieDocumento = TEspecieDocumento::edFatura;
            // Bank 1 gets the species set above but none of the fixed lines.
            if (banco != 1) {
                if (opcaoValor != 2)
                    b.Instrucoes << QStringLiteral("Apos o vencimento cobrar ") + multa() +
                                        QStringLiteral("%");
                b.Instrucoes << QStringLiteral("***Ordem de pagamento nao quita o boleto***");
                if (r.ObservacaoDiasProtesto == 0)
                    b.Instrucoes << QStringLiteral("Sujeito a protesto apos 03 dias do vencimento");
            }
        }
    } else if (metodo == QLatin1String("METODO_H") && banco == 107) {
        // Unlike METODO_E, this case does not ask whether an observation was used, so its lines
        // follow the observation's.
        b.EspecieDocumento = TEspecieDocumento::edFatura;
        // MULTA is multiplied by the document value directly, as a fraction of it: 0.002 on
        // 1000.00 prints 2 as the daily amount, with two decimals.
        if (opcaoValor != 2)
            b.Instrucoes << QStringLiteral("Após o vencimento cobrar R$") +
                                text::FormatFloat(QStringLiteral(",0.00"),
                                                  t.Decimal(QStringLiteral("MULTA")) * b.ValorDocumento) +
                                QStringLiteral(" diários, referentes a mora.");
        b.Instrucoes << QStringLiteral(
            "Crédito empenhado ao banco BBM o pagamento somente pode ser feito por este boleto.");
    }

    // A slip of the updated value.
    if (opcaoValor == 2 && !d.impressaoDireta)
        b.Instrucoes
            << QStringLiteral(
                   "ESTE BOLETO DESTINA-SE A PAGAMENTO EXCLUSIVO ATÉ A DATA EXPRESSA NO CAMPO VENCIMENTO.")
            << QStringLiteral("VALOR COBRADO ATUALIZADO COM JUROS, MULTA E DEDUÇÕES DEVIDOS.");

    // Payer: a person's tax id as typed, a company's as 15 digits.
    b.Sacado.Nome = texto("NOME_CLIENTE");
    if (texto("TIPO_INSCRICAO") == QLatin1String("F")) {
        b.Sacado.TipoInscricao = TTipoInscricao::tiPessoaFisica;
        b.Sacado.NumeroCPFCGC = texto("CNPJ_CLIENTE");
    } else {
        // Any value other than F lands here, a null TIPO_INSCRICAO included.
        b.Sacado.TipoInscricao = TTipoInscricao::tiPessoaJuridica;
        b.Sacado.NumeroCPFCGC = xelpa::NumeroQuinzeDigitos(texto("CNPJ_CLIENTE"));
    }
    b.Sacado.Endereco.Rua = texto("ENDERECO");
    b.Sacado.Endereco.CEP = texto("CEP").left(8);
    b.Sacado.Endereco.Bairro = texto("BAIRRO");
    b.Sacado.Endereco.Cidade = texto("CIDADE");
    b.Sacado.Endereco.Estado = texto("UF").left(2);

    // Rebate, guarantor, delivery receipt.
    b.ValorDescontoAbatimento = d.descontoAbatimentoBoleto == 1 && r.ObservacaoValorAbatimento == 0
                                    ? t.Decimal(QStringLiteral("DESCONTO_ABATIMENTO"))
                                    : core::Decimal();
    // A correspondent bank brings in the guarantor even when IMPRIME_SACADOR_AVALISTA is off. If
    // neither applies, the guarantor fields keep their defaults.
    if (!correspondente.isEmpty() || t.Inteiro(QStringLiteral("IMPRIME_SACADOR_AVALISTA")) == 1) {
        b.SacadoAvalista.Nome = texto("SACADOR_AVALISTA");
        b.SacadoAvalista.NumeroCPFCGC = FormataCnpjAvalista(texto("SACADOR_AVALISTA_CNPJ"));
    }
    // An option that was not given leaves the slip's default in place, which differs from a given
    // 0, which sets aNao.
    if (d.imprimeComprovanteEntrega)
        b.ImprimeComprovanteEntrega =
            *d.imprimeComprovanteEntrega == 1 ? TComprovante::aSim : TComprovante::aNao;
    return r;
}

// A non-blank observation takes precedence and the instruction list is then ignored entirely. It
// is divided at full stops, one sentence a line: "Multa 2%. Juros 1%." fills two lines and leaves
// six empty.
std::array<QString, 8> LinhasInstrucao(const QString& observacao, const QStringList& instrucoes) {
    std::array<QString, 8> linhas;
    if (!observacao.trimmed().isEmpty()) {
        QString resto = observacao;
        // Line breaks do not divide the text, only full stops do. They are removed without a blank
        // in their place.
        resto.remove(u'\r');
        resto.remove(u'\n');
        for (QString& linha : linhas) {
            const qsizetype ponto = resto.indexOf(u'.');
            if (ponto < 0)
                continue; // no full stop left: the remaining lines stay empty
            // The cut to 70 characters comes after trimming, and the whole sentence is then
            // removed from the rest, so the excess of a long sentence does not run on into the
            // next line.
            linha = resto.left(ponto + 1).trimmed().left(70);
            resto.remove(0, ponto + 1);
        }
        return linhas;
    }
    // Instructions after the eighth are not taken, and a shorter list is filled up with empty
    // lines.
    for (int i = 0; i < 8; ++i)
        linhas[size_t(i)] = i < instrucoes.size() ? instrucoes.at(i).left(70) : QString();
    return linhas;
}

} // namespace boleto
