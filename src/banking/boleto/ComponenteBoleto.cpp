// The outside slip component road: the account's settings, the one collection document of the
// title, its print without preview.

#include "banking/boleto/ComponenteBoleto.h"

#include "framework/Perguntador.h"
#include "framework/U_XELPA_Arquivos.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"

namespace boleto {

namespace {

// The property paths are built by plain joining, so each prefix must keep its final dot.
const QString kImpresso = QStringLiteral("PadroesBoleto.PadroesBoletoImpresso.");
const QString kEmail = QStringLiteral("PadroesBoleto.PadroesBoletoEmail.");
const QString kDocumento = QStringLiteral("Documento.");

// The component gets its dates as day/month/year text; an invalid date becomes an empty text.
QString dataTexto(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

std::unique_ptr<ComponenteBoleto> CriaComponenteBoleto() {
    return nullptr; // the component is not made for this operating system
}

// The image folder is checked before the first Define, so a refusal leaves the component
// untouched.
bool ConfigurarContaCobreBemX(ComponenteBoleto& c, const DadosComponente& d,
                              xelpa::Perguntador& perguntador) {
    const Valores& t = d.dados.titulo;
    const Valores& agencia = d.dados.agencia;
    if (d.parametrosFinanceiros.Nulo(QStringLiteral("CAMINHO_IMAGENS_COBREBEMX"))) {
        perguntador.Recusa(
            QStringLiteral("É necessário informar o caminho das imagens nos Parâmetros Financeiro! "),
            ui::mtError);
        return false;
    }
    QString codigoAgencia = agencia.Texto(QStringLiteral("CODIGO_AGENCIA_DEFAULT"));
    // The hyphen is added only with a digit: agency 1234 with digit 5 becomes "1234-5", and with a
    // blank digit it stays "1234".
    if (const QString digito = agencia.Texto(QStringLiteral("DIGITO_AGENCIA_DEFAULT")).trimmed();
        !digito.isEmpty())
        codigoAgencia += QLatin1Char('-') + digito;
    c.Define(QStringLiteral("CodigoAgencia"), codigoAgencia);
    c.Define(QStringLiteral("NumeroContaCorrente"),
             t.Texto(QStringLiteral("CONTA_CORRENTE_DEFAULT")) + QLatin1Char('-') +
                 t.Texto(QStringLiteral("DIGITO_CONTA_CORRENTE_DEFAULT")));
    c.Define(QStringLiteral("CodigoCedente"), t.Texto(QStringLiteral("CODIGO_CEDENTE_FORMATADO")).trimmed());
    // The our number comes from the database; the component's own counter is only given a range.
    c.Define(QStringLiteral("InicioNossoNumero"), QStringLiteral("1"));
    c.Define(QStringLiteral("FimNossoNumero"), QStringLiteral("4"));
    c.Define(QStringLiteral("ProximoNossoNumero"), QStringLiteral("2"));

    // The component's own e-mail, which the system never lets it send: no user, no password.
    c.Define(kEmail + QStringLiteral("SMTP.Servidor"), QStringLiteral("localhost"));
    c.Define(kEmail + QStringLiteral("SMTP.Porta"), 25);
    c.Define(kEmail + QStringLiteral("SMTP.Usuario"), QString());
    c.Define(kEmail + QStringLiteral("SMTP.Senha"), QString());
    c.Define(kEmail + QStringLiteral("URLImagensCodigoBarras"), QString());
    c.Define(kEmail + QStringLiteral("URLLogotipo"), QString());
    c.Define(kEmail + QStringLiteral("PadroesEmail.Assunto"), QStringLiteral("Boleto de Cobrança"));
    // The sender's address and name are chosen column by column: a null in the title row falls
    // back to the assignor's row, so one can come from each.
    const auto doTituloOuCedente = [&](const QString& coluna) {
        return t.Nulo(coluna) ? d.dados.cedente.Texto(coluna) : t.Texto(coluna);
    };
    c.Define(kEmail + QStringLiteral("PadroesEmail.EmailFrom.Endereco"),
             doTituloOuCedente(QStringLiteral("EMAIL_FINANCEIRO")));
    c.Define(kEmail + QStringLiteral("PadroesEmail.EmailFrom.Nome"),
             doTituloOuCedente(QStringLiteral("NOME_EMPRESA")));
    c.Define(kEmail + QStringLiteral("PadroesEmail.FormaEnvio"), 0);

    // The images: the folder (on the component's system, with its separator) and its banner.
    QString pasta = d.parametrosFinanceiros.Texto(QStringLiteral("CAMINHO_IMAGENS_COBREBEMX"));
    // The banner's file name is joined directly to the folder, so the separator has to be there:
    // "imagens" becomes "imagens\BannerCBX.gif".
    if (!pasta.endsWith(QLatin1Char('\\')))
        pasta += QLatin1Char('\\');
    c.Define(kImpresso + QStringLiteral("CaminhoImagensCodigoBarras"), pasta);
    c.Define(kImpresso + QStringLiteral("ArquivoLogotipo"), pasta + QStringLiteral("BannerCBX.gif"));
    c.Define(kImpresso + QStringLiteral("MargemSuperior"), 3);
    return true;
}

// A bank without a row gives an empty text, which PreencherDocumentoCobreBemX takes as having no
// template of its own.
QString BuscarHtmlBoletoBanco(qint64 banco) {
    auto q = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT HTML_BOLETO_COBREBEMX FROM XELPA_FIN.BANCO WHERE CODIGO_BANCO = CAST(:BANCO AS numeric)"),
        {{QStringLiteral("BANCO"), banco}});
    return q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("HTML_BOLETO_COBREBEMX")).AsString();
}

// The our number is judged at the end, when the document is already in the component. After a
// false result the caller must not print; the next fill starts by clearing the collection.
bool PreencherDocumentoCobreBemX(ComponenteBoleto& c, const DadosComponente& d, const QString& html,
                                 xelpa::Perguntador& perguntador) {
    const Valores& t = d.dados.titulo;
    // Clearing first leaves this title as the only document, so the later print call cannot repeat
    // an earlier one.
    c.Chama(QStringLiteral("DocumentosCobranca.Clear"));
    // The bank's template is sent only together with the layout that uses it; without a template
    // the carnet layout is chosen.
    if (!html.isEmpty()) {
        c.Define(kImpresso + QStringLiteral("LayoutBoleto"), QStringLiteral("PadraoReciboPersonalizado"));
        c.Define(kImpresso + QStringLiteral("HTMLReciboPersonalizado"), html);
    } else {
        c.Define(kImpresso + QStringLiteral("LayoutBoleto"), QStringLiteral("CarnetReciboTopo"));
    }
    // The document must be added before any path under "Documento." is set, since those paths mean
    // the last one added.
    c.Chama(QStringLiteral("DocumentosCobranca.Add"));
    const auto doc = [&](const char* membro, const QVariant& valor) {
        c.Define(kDocumento + QLatin1String(membro), valor);
    };
    doc("NumeroDocumento", ::NomeArquivoValido(t.Texto(QStringLiteral("NUMERO_DOCUMENTO"))));
    doc("NomeSacado", t.Texto(QStringLiteral("NOME_CLIENTE")));
    // Only "F" selects the CPF property; any other registration type goes to the CNPJ one. Both
    // take their value from the same column.
    doc(t.Texto(QStringLiteral("TIPO_INSCRICAO")) == QLatin1String("F") ? "CPFSacado" : "CNPJSacado",
        t.Texto(QStringLiteral("CNPJ_CLIENTE")));
    doc("EnderecoSacado", t.Texto(QStringLiteral("ENDERECO")));
    doc("BairroSacado", t.Texto(QStringLiteral("BAIRRO")));
    doc("CidadeSacado", t.Texto(QStringLiteral("CIDADE")));
    doc("EstadoSacado", t.Texto(QStringLiteral("UF")));
    doc("CepSacado", t.Texto(QStringLiteral("CEP")));
    doc("DataDocumento", dataTexto(d.hoje));
    // A title without a due date leaves this property unset instead of sending an empty date.
    if (!t.Nulo(QStringLiteral("DATA_VENCIMENTO")))
        doc("DataVencimento", dataTexto(t.Data(QStringLiteral("DATA_VENCIMENTO"))));
    doc("DataProcessamento", dataTexto(d.hoje));
    doc("ValorDocumento", QVariant::fromValue(t.Decimal(QStringLiteral("VALOR"))));
    const QVariant mora = QVariant::fromValue(t.Decimal(QStringLiteral("MORA_DIARIA")));
    doc(d.dados.calculoMora == QLatin1String("METODO_C") ? "PercentualJurosDiaAtraso" : "ValorJurosDiaAtraso",
        mora);
    const QVariant multa = QVariant::fromValue(t.Decimal(QStringLiteral("MULTA")));
    // The same figure is a percentage under METODO_A and an amount under any other method, so the
    // property name carries the meaning.
    doc(d.calculoMulta == QLatin1String("METODO_A") ? "PercentualMultaAtraso" : "valorMultaAtraso", multa);

    // The cashier's text: the observation with its tags, "<valor abatimento>" as option 0.
    int abatimentoNaObservacao = 0;
    int protestoNaObservacao = 0;
    const QString caixa = d.dados.observacaoBoleto.isNull()
                              ? QString()
                              : ObservacaoComTags(d.dados, 0, abatimentoNaObservacao, protestoNaObservacao);
    // The discount is sent only when the setting is 1 and the observation has not already
    // accounted for the rebate; otherwise it is zero.
    doc("ValorDesconto",
        QVariant::fromValue(d.dados.descontoAbatimentoBoleto == 1 && abatimentoNaObservacao == 0
                                ? t.Decimal(QStringLiteral("DESCONTO_ABATIMENTO"))
                                : core::Decimal()));
    doc("PercentualJurosDiaAtraso", QVariant::fromValue(core::Decimal()));
    doc("ValorOutrosAcrescimos", QVariant::fromValue(core::Decimal()));
    doc("PadroesBoleto.Demonstrativo", QString());
    doc("PadroesBoleto.InstrucoesCaixa", caixa);
    c.Chama(QStringLiteral("Documento.EnderecosEmailSacado.Add"));
    doc("EnderecosEmailSacado.Nome", t.Texto(QStringLiteral("NOME_CLIENTE")));
    doc("EnderecosEmailSacado.Endereco", QString());
    // These flags stay at 0; the slip is printed by the explicit call in ImprimirBoletoCobreBemX,
    // after this method has returned true.
    doc("ControleProcessamentoDocumento.Imprime", 0);
    doc("ControleProcessamentoDocumento.EnviaEmail", 0);
    doc("ControleProcessamentoDocumento.GravaRemessa", 0);

    // The title's our number (Caixa's without its first character).
    QString nosso = d.dados.nossoNumero;
    // The 17-digit "14000000000000123" goes to the component as "4000000000000123". The mask and
    // validity tests below use this shortened form.
    if (t.Inteiro(QStringLiteral("CODIGO_BANCO")) == 104)
        nosso = nosso.mid(1);
    doc("NossoNumero", nosso);
    bool mascaraNumero = false;
    // The mask is read back from the component as a number and compared with the length of the our
    // number. With a mask of 10, a number of 10 characters asks the component to work out the
    // digit and one of 11 does not. A mask that is not a number leaves the flag unset.
    const int mascara = c.Le(QStringLiteral("MascaraNossoNumero")).toString().toInt(&mascaraNumero);
    if (!nosso.isEmpty() && mascaraNumero && nosso.size() < mascara + 1)
        doc("CalculaDacNossoNumero", true);
    bool numero = false;
    // The conversion fails for an empty text, letters or an inner hyphen, and for values beyond 64
    // bits; "123-4" is therefore refused, as is "0000". The refused text is shown in the message.
    const qlonglong valorNosso = nosso.toLongLong(&numero);
    if (nosso.isEmpty() || !numero || valorNosso == 0) {
        perguntador.Recusa(QStringLiteral("Nosso Número em branco ou Inválido (") + nosso +
                               QStringLiteral(")"),
                           ui::mtError);
        return false;
    }
    return true;
}

// Each step runs only when the one before it succeeded, and each refusal has already been told to
// the user by the step that made it, so the caller needs no message of its own.
bool ImprimirBoletoCobreBemX(ComponenteBoleto* componente, const DadosComponente& d,
                             xelpa::Perguntador& perguntador) {
    if (!componente) {
        perguntador.Recusa(
            QStringLiteral("O componente de boletos \"CobreBemX.ContaCorrente\" da conta corrente "
                           "não está disponível neste computador: o boleto do título %1 não foi "
                           "impresso.")
                .arg(d.dados.titulo.Texto(QStringLiteral("NUMERO_DOCUMENTO"))),
            ui::mtError);
        return false;
    }
    if (!ConfigurarContaCobreBemX(*componente, d, perguntador))
        return false;
    // The template is queried only after the account settings were accepted, by the bank of the
    // title itself.
    if (!PreencherDocumentoCobreBemX(
            *componente, d, BuscarHtmlBoletoBanco(d.dados.titulo.Inteiro(QStringLiteral("CODIGO_BANCO"))),
            perguntador))
        return false;
    // Chama returns nothing, so true means that printing was requested, not that the component
    // confirmed it.
    componente->Chama(QStringLiteral("ImprimeBoletosSemPreview"));
    return true;
}

std::function<bool(const Valores& titulo, const ContextoEmissao& contexto, const QString& nossoNumero)>
ImprimeNoComponente(xelpa::Perguntador& perguntador) {
    // This component is created only to learn whether one exists and is released at once. The
    // empty function must be tested by the caller before use, because calling it throws.
    if (!CriaComponenteBoleto())
        return {};
    // The prompter is captured by reference and must outlive the returned function.
    return
        [&perguntador](const Valores& titulo, const ContextoEmissao& contexto, const QString& nossoNumero) {
            // The data starts blank for each title, so nothing of the previous one carries over.
            DadosComponente d;
            d.dados = LeDadosBoleto(titulo, contexto, nossoNumero);
            auto financeiros = xelpa::AbreConsulta(
                QStringLiteral("SELECT CAMINHO_IMAGENS_COBREBEMX FROM XELPA_FIN.PARAMETROS "
                               "WHERE CODIGO_EMPRESA = CAST(:EMPRESA AS numeric)"),
                {{QStringLiteral("EMPRESA"), titulo.Valor(QStringLiteral("CODIGO_EMPRESA"))}});
            // Without a parameter row the folder is not defined here; the decision to refuse is
            // left to ConfigurarContaCobreBemX.
            if (!financeiros->IsEmpty())
                d.parametrosFinanceiros.Define(
                    QStringLiteral("CAMINHO_IMAGENS_COBREBEMX"),
                    financeiros->FieldByName(QStringLiteral("CAMINHO_IMAGENS_COBREBEMX")).Value());
            d.calculoMulta = xelpa::BuscaConfig(QStringLiteral("CALCULO_MULTA")).toString();
            // The date is taken once per title, so the document date and the processing date agree
            // even around midnight.
            d.hoje = QDate::currentDate();
            // Each title gets its own component, destroyed when the call ends, so one account's
            // settings cannot reach the next slip. Only a borrowed pointer is passed on, and a
            // null one is refused with a message there.
            const std::unique_ptr<ComponenteBoleto> componente = CriaComponenteBoleto();
            return ImprimirBoletoCobreBemX(componente.get(), d, perguntador);
        };
}

} // namespace boleto
