// The checks of a payment modality row before it is stored, by paying bank.

#include "payables/Titulo_Pagar_Detalhe/RegrasModalidade.h"

#include "framework/Rotinas.h"

#include <QDate>
#include <QDateTime>
#include <initializer_list>

namespace payables {

namespace {

using Tipo = RecusaModalidade::Tipo;
using Foco = RecusaModalidade::Foco;

RecusaModalidade aviso(const QString& mensagem, Foco foco = Foco::Nenhum) {
    return {mensagem, Tipo::Aviso, foco};
}

RecusaModalidade erro(const QString& mensagem) {
    return {mensagem, Tipo::Erro, Foco::Nenhum};
}

// This overload takes modalities read as numbers, so "05" and "5" both match 5; the text overload
// below compares exactly, and there "5" does not match "05".
bool umDe(int valor, std::initializer_list<int> valores) {
    for (int v : valores)
        if (v == valor)
            return true;
    return false;
}

bool umDe(const QString& valor, std::initializer_list<const char*> valores) {
    for (const char* v : valores)
        if (valor == QLatin1String(v))
            return true;
    return false;
}

// A CPF of eleven digits (marks ignored) whose two check digits match; eleven equal digits are
// no CPF.
bool cpfValido(const QString& texto) {
    // Only the digits are kept; spaces, dots and hyphens are dropped, and any other character
    // refuses the whole text.
    QString d;
    for (QChar c : texto)
        if (c.isDigit())
            d += c;
        else if (!c.isSpace() && c != QLatin1Char('.') && c != QLatin1Char('-'))
            return false;
    // The size test comes first because `d.at(0)` needs at least one digit.
    if (d.size() != 11 || d.count(d.at(0)) == 11)
        return false;
    // Each pass checks one digit against the ones before it, with weights falling from n + 1 to 2.
    // For 123.456.789-09 the first sum is 210, and 2100 % 11 = 10 counts as 0; the second is 255,
    // and 2550 % 11 = 9. Both match the final 09.
    for (int n = 9; n <= 10; ++n) {
        int soma = 0;
        for (int i = 0; i < n; ++i)
            soma += d.at(i).digitValue() * (n + 1 - i);
        const int resto = soma * 10 % 11;
        if ((resto == 10 ? 0 : resto) != d.at(n).digitValue())
            return false;
    }
    return true;
}

// A date column counts as empty when it is null, does not convert to a date, or holds 30/12/1899,
// the day zero of Delphi-style dates.
bool dataVazia(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return true;
    const QDateTime dt = v.toDateTime();
    return !dt.isValid() || dt.date() == QDate(1899, 12, 30);
}

const QString kCrLf = QStringLiteral("\r\n");

// The texts passed here carry accents, so they are read as UTF-8.
QString favorVerificar(const char* texto) {
    return QString::fromUtf8(texto) + kCrLf + QStringLiteral("Favor verificar.");
}

// The rules the key memos also apply on exit: an e-mail needs an "@", a CPF/CNPJ 11 or 14 characters.
ResultadoModalidade padraoDaChave(const QString& tipo, const QString& chave) {
    if (tipo == QLatin1String("02") && !chave.contains(QLatin1Char('@')))
        return erro(favorVerificar("O padrão do Tipo Chave E-mail está incorreto"));
    // The length counts characters after trimming, not digits, and no check digit is computed
    // here.
    const qsizetype n = chave.trimmed().size();
    if (tipo == QLatin1String("03") && n != 11 && n != 14)
        return erro(favorVerificar("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!"));
    return std::nullopt;
}

// Rewrites "1" as "01" and "2" as "02" in the row itself; any other value stays. The change
// remains even when a later check refuses the row.
void tipoContaComDoisDigitos(const LinhaModalidade& linha) {
    const QString tipo = linha.texto("TIPO_CONTA");
    if (tipo == QLatin1String("1") || tipo == QLatin1String("2"))
        linha.define("TIPO_CONTA", QStringLiteral("0") + tipo);
}

// Modality 45. The order decides which message is shown: a key type without a key first, then the
// key's format, then the missing fields. Only bank 237 also requires the account type.
ResultadoModalidade chavePix(const LinhaModalidade& linha, int banco) {
    if (linha.preenchido("TIPO_CHAVE") && !linha.preenchido("CHAVE_PIX"))
        return aviso(QStringLiteral("O tipo de chave está marcado, necessário informar a chave pix."));
    if (banco == 341)
        tipoContaComDoisDigitos(linha);
    if (auto r = padraoDaChave(linha.texto("TIPO_CHAVE"), linha.texto("CHAVE_PIX")))
        return r;
    if (banco == 237) {
        tipoContaComDoisDigitos(linha);
        if (!linha.preenchido("TIPO_CHAVE") || !linha.preenchido("CHAVE_PIX") ||
            !linha.preenchido("TIPO_CONTA") || !linha.preenchido("FINALIDADE_DOC"))
            return aviso(QStringLiteral("Os Campos: Tipo de Chave, Chave Pix, Tipo de Conta e Tipo de "
                                        "serviço são obrigatórios para a modalidade 45.") +
                         kCrLf + QStringLiteral("Favor Verificar!"));
    } else if (!linha.preenchido("TIPO_CHAVE") || !linha.preenchido("CHAVE_PIX") ||
               !linha.preenchido("FINALIDADE_DOC")) {
        return aviso(QStringLiteral("Os Campos: Tipo de Chave, Chave Pix e Tipo de serviço são "
                                    "obrigatórios para a modalidade 45.") +
                     kCrLf + QStringLiteral("Favor Verificar!"));
    }
    return std::nullopt;
}

// Modality 47. The account type is normalised for whatever bank is passed, but required fields
// exist only for 237 and 341, and 341 does not ask for the account type. Other banks pass.
ResultadoModalidade qrCode(const LinhaModalidade& linha, int banco) {
    tipoContaComDoisDigitos(linha);
    if (banco == 237 && (!linha.preenchido("PIX_QRCODE") || !linha.preenchido("TIPO_CONTA") ||
                         !linha.preenchido("FINALIDADE_DOC")))
        return aviso(QStringLiteral("Os Campos: Pix QR-CODE, Tipo de Conta e Tipo de serviço são "
                                    "obrigatórios para a modalidade 47.") +
                     kCrLf + QStringLiteral("Favor Verificar!"));
    if (banco == 341 && (!linha.preenchido("PIX_QRCODE") || !linha.preenchido("FINALIDADE_DOC")))
        return aviso(QStringLiteral("Os Campos: Pix QR-CODE e Tipo de serviço são obrigatórios para a "
                                    "modalidade 47.") +
                     kCrLf + QStringLiteral("Favor Verificar!"));
    return std::nullopt;
}

// Stage one: by paying bank, the PIX rules and the tax-id check of the modalities that carry one.
ResultadoModalidade porBanco(const LinhaModalidade& linha, const TituloDaModalidade& titulo) {
    // An empty or unreadable bank is read as 0 and falls to the default branch, so it passes here;
    // ValidaModalidade refuses an empty one later.
    const int banco = linha.numero("CODIGO_BANCO_MODALIDADE");
    const int forma = linha.numero("MODALIDADE_PAGAMENTO");
    // A lambda, so that the tax-id check runs only in the branches that call it. The modality
    // lists below name the exceptions that skip it.
    const auto documento = [&] {
        return ValidaDocumentoFavorecido(linha, titulo.validarCnpjCpf);
    };
    switch (banco) {
    case 237:
        // For this bank the PIX fields are checked before the tax id; for 341 the tax id comes
        // first. A row failing both therefore shows a different message in each.
        if (forma == 45 || forma == 47)
            if (auto r = ValidaPixModalidade(linha, banco))
                return r;
        return documento();
    case 399:
        // Here the exemption depends on FINALIDADE_DOC, not on the modality; an empty one reads as
        // 0 and is still checked.
        return linha.numero("FINALIDADE_DOC") != 22 ? documento() : std::nullopt;
    case 1:
        return umDe(forma, {11, 16, 17, 18, 21, 22, 23, 24}) ? std::nullopt : documento();
    case 275:
        return umDe(forma, {16, 17, 18, 22, 23, 24, 25, 26, 27}) ? std::nullopt : documento();
    case 409:
        return umDe(forma, {5, 6, 7}) ? std::nullopt : documento();
    case 341:
        if (!umDe(forma, {16, 17, 18, 19, 22, 25, 27, 28}))
            if (auto r = documento())
                return r;
        return ValidaPixModalidade(linha, banco);
    default:
        return std::nullopt;
    }
}

// Reports the first missing field only, in the order bar code, due date, payment date.
ResultadoModalidade checaBoleto(const LinhaModalidade& linha) {
    if (linha.texto("CODIGO_BARRA_BOLETO").isEmpty())
        return erro(
            QStringLiteral("Atenção! É obrigatório o preenchimento do código de barras. Por favor verique."));
    if (dataVazia(linha.le(QStringLiteral("DATA_VENCIMENTO_BOLETO"))))
        return erro(
            QStringLiteral("Atenção! É obrigatório o preenchimento da data vencimento Por favor verique."));
    if (dataVazia(linha.le(QStringLiteral("DATA_PAGAMENTO_BOLETO"))))
        return erro(
            QStringLiteral("Atenção! É obrigatório o preenchimento da data pagamento Por favor verique."));
    return std::nullopt;
}

// A bank already filled in is kept; only an empty one takes the paying bank's code.
void bancoDoBoleto(const LinhaModalidade& linha) {
    if (!linha.preenchido("CODIGO_BANCO"))
        linha.define("CODIGO_BANCO", linha.le(QStringLiteral("CODIGO_BANCO_MODALIDADE")));
}

} // namespace

// Null becomes an empty string, so callers test only `isEmpty()`.
QString LinhaModalidade::texto(const char* coluna) const {
    const QVariant v = le(QLatin1String(coluna));
    return v.isNull() ? QString() : v.toString();
}

// Goes through double and drops the fraction, so "237.0" gives 237. Empty or non-numeric text
// gives 0, which the rules treat as matching no bank or modality.
int LinhaModalidade::numero(const char* coluna) const {
    bool ok = false;
    const double n = texto(coluna).trimmed().toDouble(&ok);
    return ok ? static_cast<int>(n) : 0;
}

core::Decimal LinhaModalidade::decimal(const char* coluna) const {
    const QString t = texto(coluna).trimmed();
    return t.isEmpty() ? core::Decimal() : core::Decimal::FromString(t);
}

// Writes through the row's own `grava`, as reads go through `le`; this is why a const row can
// still have its columns changed by the rules.
void LinhaModalidade::define(const char* coluna, const QVariant& valor) const {
    grava(QLatin1String(coluna), valor);
}

// Ties go to the even digit: with two places 2.345 gives 2.34 and 2.355 gives 2.36. Both sides of
// a comparison must be rounded this way, or equal amounts could differ.
core::Decimal ArredondaDecimais(int casas, const core::Decimal& valor) {
    return valor.Round(casas, core::RoundingMode::HalfEven);
}

ResultadoModalidade ValidaDocumentoFavorecido(const LinhaModalidade& linha, bool validar) {
    if (!validar)
        return std::nullopt;
    const QString documento = linha.texto("CNPJ_CPF_FAVORECIDO");
    // With neither name nor document there is no payee to check. Once either is filled, a valid
    // document is required.
    if (linha.texto("RAZAO_SOCIAL_FAVORECIDO").trimmed().isEmpty() && documento.trimmed().isEmpty())
        return std::nullopt;
    // Only "J" is checked as a CNPJ; every other person type, empty included, is checked as a CPF.
    if (linha.texto("TIPO_PESSOA_FAVORECIDO") == QLatin1String("J")) {
        if (documento.trimmed().isEmpty() || !xelpa::CnpjValido(documento))
            return erro(QStringLiteral("CNPJ do Favorecido inválido !"));
    } else if (documento.trimmed().isEmpty() || !cpfValido(documento)) {
        return erro(QStringLiteral("CPF do Favorecido inválido !"));
    }
    return std::nullopt;
}

// Modalities other than 45 and 47 pass, so a caller need not test the modality first.
ResultadoModalidade ValidaPixModalidade(const LinhaModalidade& linha, int banco) {
    const int forma = linha.numero("MODALIDADE_PAGAMENTO");
    if (forma == 45)
        return chavePix(linha, banco);
    if (forma == 47)
        return qrCode(linha, banco);
    return std::nullopt;
}

// The first refusal ends the checks, and no value means the row may be stored. Columns completed
// or cleared along the way stay changed even if a later rule refuses.
ResultadoModalidade ValidaModalidade(const LinhaModalidade& linha, const TituloDaModalidade& titulo) {
    if (auto r = porBanco(linha, titulo))
        return r;

    // What the live unpaid modalities would add up to with this row.
    const core::Decimal valor = linha.decimal("VALOR");
    const core::Decimal vigentes = titulo.valorTotal - titulo.valorModalidadeBaixada;
    // A row already stored has its old value taken out before the new one goes in. With a total of
    // 1000, 200 of it paid, and a stored 300 changed to 350, the result is 800 - 300 + 350 = 850;
    // a new row of 350 gives 1150. Against a net value of 900 the first passes and the second is
    // refused.
    const core::Decimal total = ArredondaDecimais(
        2, titulo.valorArmazenado ? vigentes - *titulo.valorArmazenado + valor : vigentes + valor);
    if (ArredondaDecimais(2, titulo.valorLiquido) < total)
        return aviso(QStringLiteral("O valor a pagar não pode ser maior que o valor do título!"),
                     Foco::Valor);

    // A positive document value must equal the payable's value, open value or updated value, to
    // the cent. With 100, 60 and 103.50, a slip of 60 passes and one of 80 is refused. A zero
    // value, or supplier bank 33, skips the comparison.
    const int bancoFornecedor = linha.numero("CODIGO_BANCO_FORNECEDOR");
    const core::Decimal documento = ArredondaDecimais(2, linha.decimal("VALOR_DOCUMENTO"));
    if (bancoFornecedor != 33 && documento.Sign() > 0 && documento != ArredondaDecimais(2, titulo.valor) &&
        documento != ArredondaDecimais(2, titulo.valorAberto) &&
        documento != ArredondaDecimais(2, titulo.valorAtualizado))
        return aviso(QStringLiteral("Atenção! O valor aberto do título é diferente do valor contido na linha "
                                    "digitável do Boleto. Verifique!"),
                     Foco::DescricaoBradesco);

    // Read as text from here on, because the lists below hold two-character codes.
    const QString forma = linha.texto("MODALIDADE_PAGAMENTO");
    if (bancoFornecedor == 237 && forma == QLatin1String("31")) {
        const QString conta = linha.texto("CONTA_CORRENTE_FORNECEDOR");
        if (conta.contains(QLatin1Char('.')) || conta.contains(QLatin1Char('-')))
            return aviso(QStringLiteral("Atenção! A Conta Corrente informada(") + conta +
                         QStringLiteral(") possui caracteres especiais. Verifique o cadastro de Entidades!"));
        // Both check digits are computed and written to the row; the account goes in as typed,
        // which is why dots and hyphens were refused just above.
        linha.define("DIGITO_AGENCIA_FORNECEDOR",
                     xelpa::DigitoModulo11Base7(linha.texto("CODIGO_AGENCIA_FORNECEDOR")));
        linha.define("DIGITO_CONTA_FORNECEDOR", xelpa::DigitoModulo11Base7(conta));
    }

    if (linha.texto("CODIGO_BANCO_MODALIDADE").isEmpty())
        return erro(QStringLiteral("É necessário informar o Banco! "));

    const int banco = linha.numero("CODIGO_BANCO_MODALIDADE");
    if (banco == 399) {
        // A supplier bank left empty reads as 0, so it counts as a different bank: refused for
        // these modalities, accepted for "03" and "31" below.
        if (umDe(forma, {"01", "02", "05", "07", "34", "30"}) && bancoFornecedor != banco)
            return aviso(QStringLiteral(
                "Atenção! Esta modalidade de pagamento só é permitida entre contas do mesmo banco"));
        if (umDe(forma, {"03", "31"}) && bancoFornecedor == banco)
            return aviso(QStringLiteral(
                "Atenção! Esta modalidade de pagamento só é permitida entre contas de bancos diferentes"));
    } else if (banco == 409) {
        if (umDe(forma, {"02", "03", "04"}) && bancoFornecedor != 409)
            return aviso(QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas "
                                        "do banco 409-Unibanco!."));
    } else if (banco == 33) {
        // The bar code is kept only for these three modalities; any other has it emptied.
        if (!umDe(forma, {"11", "30", "31"}))
            linha.define("CODIGO_BARRA_BOLETO", QVariant());
    } else if (banco == 237) {
        if (titulo.leiautePagFor == QLatin1String("CNAB 240")) {
            // Under this layout the bank is completed for every modality, while the slip fields
            // are demanded only for "11".
            bancoDoBoleto(linha);
            if (forma == QLatin1String("11"))
                return checaBoleto(linha);
        }
    } else if (banco == 756) {
        // Bank 756 has no branch in porBanco, so its tax-id check happens here, after the value
        // checks.
        if (auto r = ValidaDocumentoFavorecido(linha, titulo.validarCnpjCpf))
            return r;
        bancoDoBoleto(linha);
        if (forma == QLatin1String("11"))
            if (auto r = checaBoleto(linha))
                return r;
        // Only modality "16" keeps the tax and INSS columns. They are cleared last, so a row
        // refused by the checks above still has them.
        if (forma != QLatin1String("16"))
            for (const char* c : {"NUMERO_REFERENCIA_TRIBUTO", "CODIGO_PARAMETRO_PAG_INSS",
                                  "DESCRICAO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS"})
                linha.define(c, QVariant());
    }
    return std::nullopt;
}

} // namespace payables
