/*
 * Draws a title's bank number, gathers the rows its slip needs, has the slip filled and rendered,
 * and stores the PDF. A run reads the shared context once and then passes it with each title row
 * to EmiteBoleto, which drives the other steps in a fixed order. The number comes first because
 * the slip content is built from it, and the PDF file must exist before storage reads it back.
 * Rows travel as detached Valores copies, so no query stays open between steps. The number and the
 * stored slip are separate units of work, so a failure in between leaves the title numbered but
 * without a new slip.
 */
#include "banking/boleto/EmissaoBoleto.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

#include <QFile>
#include <QFileInfo>

namespace boleto {

namespace {

// No row is not an error here: the caller receives a default Valores. Code that must tell a
// missing row from a stored value has to test the query itself, as LeContextoEmissao does for the
// delivery receipt.
Valores PrimeiraLinha(db::Query& q) {
    if (q.IsEmpty())
        return {};
    q.First();
    return LinhaAtual(q);
}

// The row is copied out before `q` is destroyed on return, so the result does not depend on the
// query staying open.
Valores Consulta(const QString& sql, const QVariantMap& valores) {
    const auto q = xelpa::AbreConsulta(sql, valores);
    return PrimeiraLinha(*q);
}

// An invalid QVariant, the same form in which LinhaAtual stores a Null column.
QVariant Nulo() {
    return {};
}

// Gives Null columns that one form, so a parameter or a field of DadosBoleto never receives a
// typed zero or empty text in place of Null.
QVariant OuNulo(const Valores& v, const QString& coluna) {
    return v.Nulo(coluna) ? Nulo() : v.Valor(coluna);
}

} // namespace

// Takes a snapshot: moving or closing the dataset afterwards does not change the result. Null
// fields are defined too, with an invalid value, so the column name is still present. The dataset
// must be on a row when this is called.
Valores LinhaAtual(const db::DataSet& ds) {
    Valores v;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const db::Field& f = ds.Fields(i);
        v.Define(f.FieldName(), f.IsNull() ? QVariant() : f.Value());
    }
    return v;
}

QString GerarNossoNumero(qint64 sequencialTitulo) {
    // The routine's own result is ignored; what counts is the number it leaves on the title. The
    // unit ends before the column is read, so the value below is the one that was kept, not one
    // that could still be rolled back.
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        xelpa::ExecutaSql(
            QStringLiteral(
                "SELECT xelpa_fin_pkg_titulo_receber.geranossonumero(:P_SEQUENCIAL_TITULO_RECEBER)"),
            {{QStringLiteral("P_SEQUENCIAL_TITULO_RECEBER"), sequencialTitulo}});
    });
    const QVariant n =
        xelpa::BuscaCampo(QStringLiteral("XELPA_FIN.TITULO_RECEBER"), QStringLiteral("NUMERO_TITULO_BANCO"),
                          QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QString(), sequencialTitulo);
    return n.isNull() ? QString() : n.toString();
}

// LIMIT 1 is enough because only existence matters; a title may have several stored slips, as
// GravarBoleto inserts a new row each time and replaces none.
bool ExisteBoletoGerado(qint64 sequencialTitulo) {
    const auto q =
        xelpa::AbreConsulta(QStringLiteral("SELECT 1 FROM XELPA_FIN.TITULO_RECEBER_BOLETO "
                                           "WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL LIMIT 1"),
                            {{QStringLiteral("SEQUENCIAL"), sequencialTitulo}});
    return !q->IsEmpty();
}

bool GravarBoleto(const QString& arquivo, const QString& origem, qint64 sequencialTitulo,
                  const core::Decimal& valor, const QString& justificativa, const QString& linhaDigitavel,
                  const std::array<QString, 8>& linhas, const QString& localPagamento,
                  const QStringList& mensagem) {
    Q_UNUSED(localPagamento);
    // The file is opened and read whole before the unit of work starts, so an unreadable file
    // raises with no row written and no transaction held open during disk access.
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw core::Exception(QStringLiteral("Não foi possível ler o boleto gerado: ") + arquivo);
    const QByteArray pdf = f.readAll();
    // The printed message is kept as one text, its lines joined by line breaks. An empty
    // justification is stored as Null, so "none given" has a single form in the table.
    QVariantMap valores{
        {QStringLiteral("SEQUENCIAL"), sequencialTitulo},
        {QStringLiteral("NOME_ARQUIVO"), QFileInfo(arquivo).fileName()},
        {QStringLiteral("BOLETO"), pdf},
        {QStringLiteral("ORIGEM"), origem},
        {QStringLiteral("VALOR"), QVariant::fromValue(valor)},
        {QStringLiteral("MENSAGEM"), mensagem.join(u'\n')},
        {QStringLiteral("JUSTIFICATIVA"), justificativa.isEmpty() ? QVariant() : QVariant(justificativa)}};
    // The array counts from 0 and the parameters from 1: linhas[0] goes to LINHA1 and linhas[7] to
    // LINHA8. Unused instruction lines become Null rather than empty text.
    for (int i = 0; i < 8; ++i)
        valores.insert(QStringLiteral("LINHA%1").arg(i + 1),
                       linhas[size_t(i)].isEmpty() ? QVariant() : QVariant(linhas[size_t(i)]));
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        xelpa::ExecutaSql(
            QStringLiteral(
                "INSERT INTO XELPA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, "
                "SEQUENCIAL_TITULO_RECEBER, "
                "NOME_ARQUIVO, BOLETO_IMPRESSO, USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO, "
                "LINHA_INSTRUCAO_1, LINHA_INSTRUCAO_2, LINHA_INSTRUCAO_3, LINHA_INSTRUCAO_4, "
                "LINHA_INSTRUCAO_5, "
                "LINHA_INSTRUCAO_6, LINHA_INSTRUCAO_7, LINHA_INSTRUCAO_8, MENSAGEM_COMPLETA, JUSTIFICATIVA) "
                "VALUES (nextval('xelpa_fin.sq_titulo_receber_boleto'), :SEQUENCIAL, :NOME_ARQUIVO, :BOLETO, "
                "upper(current_user), localtimestamp(0), :ORIGEM, :VALOR, :LINHA1, :LINHA2, :LINHA3, "
                ":LINHA4, "
                ":LINHA5, :LINHA6, :LINHA7, :LINHA8, :MENSAGEM, :JUSTIFICATIVA)"),
            valores);
        // Kept in the same unit as the insert so that the typed line on the title belongs to the
        // newest stored slip. If this update fails, the inserted slip row is rolled back with it.
        xelpa::ExecutaSql(
            QStringLiteral("UPDATE XELPA_FIN.TITULO_RECEBER SET LINHA_DIGITAVEL_BOLETO = :LINHA_DIGITAVEL "
                           "WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL"),
            {{QStringLiteral("LINHA_DIGITAVEL"), linhaDigitavel},
             {QStringLiteral("SEQUENCIAL"), sequencialTitulo}});
    });
    return true;
}

// The two companies have different roles: `empresaLocal` decides who appears as assignor, while
// `codigoEmpresa` selects the sales and financial parameters. Swapping them would still run but
// read the wrong rows. The result holds for the titles of one company only; titles of another need
// their own context.
ContextoEmissao LeContextoEmissao(qint64 codigoEmpresa, qint64 empresaLocal) {
    ContextoEmissao c;
    const Valores config = Consulta(
        QStringLiteral("SELECT CALCULO_FATURAMENTO, CALCULO_MORA FROM XELPA.CONFIG_XELPA LIMIT 1"), {});
    c.metodoFaturamento = config.Texto(QStringLiteral("CALCULO_FATURAMENTO"));
    c.calculoMora = config.Texto(QStringLiteral("CALCULO_MORA"));
    qint64 cedente = empresaLocal;
    // The mapping is applied once and is not chained: 1 becomes 3, 2 becomes 4, and any other
    // company, 3 and 4 included, stays as it is. Only the assignor is affected, not the parameter
    // queries below.
    if (c.metodoFaturamento == QLatin1String("METODO_E"))
        cedente = cedente == 1 ? 3 : cedente == 2 ? 4 : cedente;
    c.cedente = Consulta(QStringLiteral("SELECT RAZAO_SOCIAL CEDENTE, CGC, ENDERECO, CEP, BAIRRO, CIDADE, UF "
                                        "FROM XELPA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :EMPRESA"),
                         {{QStringLiteral("EMPRESA"), cedente}});
    c.descontoAbatimentoBoleto =
        int(Consulta(QStringLiteral("SELECT DESCONTO_ABATIMENTO_BOLETO FROM XELPA_VEN.PARAMETROS "
                                    "WHERE CODIGO_EMPRESA = :EMPRESA"),
                     {{QStringLiteral("EMPRESA"), codigoEmpresa}})
                .Inteiro(QStringLiteral("DESCONTO_ABATIMENTO_BOLETO")));
    // Uses the query directly instead of Consulta because the absence of a row matters: the
    // optional then stays unset, which is distinct from a stored 0.
    const auto financeiro =
        xelpa::AbreConsulta(QStringLiteral("SELECT IMPRIME_COMPROVANTE_ENTREGA FROM XELPA_FIN.PARAMETROS "
                                           "WHERE CODIGO_EMPRESA = :EMPRESA"),
                            {{QStringLiteral("EMPRESA"), codigoEmpresa}});
    if (!financeiro->IsEmpty())
        c.imprimeComprovanteEntrega =
            int(LinhaAtual(*financeiro).Inteiro(QStringLiteral("IMPRIME_COMPROVANTE_ENTREGA")));
    return c;
}

// The agency query joins two halves with UNION ALL: one fills the default account's columns, the
// other the correspondent's, each leaving the opposite columns Null. MAX skips Nulls and so folds
// both into one row. With no GROUP BY that row exists even when neither account is found, and its
// columns are then Null. Adding a column means adding it to both halves in the same position.
DadosBoleto LeDadosBoleto(const Valores& titulo, const ContextoEmissao& contexto,
                          const QString& nossoNumero) {
    DadosBoleto d;
    d.titulo = titulo;
    d.cedente = contexto.cedente;
    d.metodoFaturamento = contexto.metodoFaturamento;
    d.calculoMora = contexto.calculoMora;
    d.descontoAbatimentoBoleto = contexto.descontoAbatimentoBoleto;
    d.imprimeComprovanteEntrega = contexto.imprimeComprovanteEntrega;
    d.nossoNumero = nossoNumero;
    // The server's clock is used so that slips do not depend on the date set on the workstation.
    d.agora = xelpa::DataHoraServidor();
    const QVariant sequencial = titulo.Valor(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));

    // Q_AgenciaBoleto: the default account's agency and the correspondent account's, one row.
    d.agencia = Consulta(
        QStringLiteral(
            "SELECT MAX(CODIGO_AGENCIA_DEFAULT) CODIGO_AGENCIA_DEFAULT, MAX(DIGITO_AGENCIA_DEFAULT) "
            "DIGITO_AGENCIA_DEFAULT, "
            "MAX(NUMERO_CONTA_DEFAULT) NUMERO_CONTA_DEFAULT, MAX(DIGITO_CONTA_DEFAULT) DIGITO_CONTA_DEFAULT, "
            "MAX(PREFIXO_BOLETO_DEFAULT) PREFIXO_BOLETO_DEFAULT, MAX(CODIGO_AGENCIA_CORRESPONDENTE) "
            "CODIGO_AGENCIA_CORRESPONDENTE, "
            "MAX(DIGITO_AGENCIA_CORRESPONDENTE) DIGITO_AGENCIA_CORRESPONDENTE, "
            "MAX(NUMERO_CONTA_CORRESPONDENTE) NUMERO_CONTA_CORRESPONDENTE, MAX(DIGITO_CONTA_CORRESPONDENTE) "
            "DIGITO_CONTA_CORRESPONDENTE, "
            "MAX(PREFIXO_BOLETO_CORRESPONDENTE) PREFIXO_BOLETO_CORRESPONDENTE, MAX(POSTO_AGENCIA) "
            "POSTO_AGENCIA FROM ("
            " SELECT A.CODIGO_AGENCIA CODIGO_AGENCIA_DEFAULT, A.DIGITO_AGENCIA DIGITO_AGENCIA_DEFAULT, "
            " C.NUMERO_CONTA NUMERO_CONTA_DEFAULT, C.DIGITO DIGITO_CONTA_DEFAULT, C.PREFIXO_BOLETO "
            "PREFIXO_BOLETO_DEFAULT, "
            " NULL::varchar CODIGO_AGENCIA_CORRESPONDENTE, NULL::varchar DIGITO_AGENCIA_CORRESPONDENTE, "
            " NULL::varchar NUMERO_CONTA_CORRESPONDENTE, NULL::varchar DIGITO_CONTA_CORRESPONDENTE, "
            " NULL::varchar PREFIXO_BOLETO_CORRESPONDENTE, C.POSTO_AGENCIA"
            " FROM XELPA_FIN.CONTA_CORRENTE C LEFT JOIN XELPA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = "
            "C.SEQUENCIAL_AGENCIA"
            " WHERE C.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE"
            " UNION ALL"
            " SELECT NULL, NULL, NULL, NULL, NULL, A.CODIGO_AGENCIA, A.DIGITO_AGENCIA, C.NUMERO_CONTA, "
            "C.DIGITO, "
            " C.PREFIXO_BOLETO, C.POSTO_AGENCIA"
            " FROM XELPA_FIN.CONTA_CORRENTE C LEFT JOIN XELPA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = "
            "C.SEQUENCIAL_AGENCIA"
            " WHERE C.SEQUENCIAL_CONTA_CORRENTE = :SEQ_CONTA_CORRESPONDENTE) X"),
        {{QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"),
          OuNulo(titulo, QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT"))},
         {QStringLiteral("SEQ_CONTA_CORRESPONDENTE"),
          OuNulo(titulo, QStringLiteral("SEQ_CONTA_CORRESPONDENTE"))}});

    // Q_Observacao_Banco: the account's observation when it uses its own, else the bank's.
    const QVariant banco = titulo.Nulo(QStringLiteral("BANCO_CORRESPONDENTE"))
                               ? titulo.Valor(QStringLiteral("CODIGO_BANCO"))
                               : titulo.Valor(QStringLiteral("BANCO_CORRESPONDENTE"));
    // The bank is the correspondent's when the title has one, but the account is still the default
    // one. The choice follows the account's flag, not its text: with UTILIZA_OBSERVACAO_BOLETO = 1
    // and no text, the result is Null and the bank's observation is not used as a fallback. The
    // bank code is bound as a number, so a text "001" looks for bank 1.
    const Valores obs = Consulta(
        QStringLiteral(
            "SELECT CASE WHEN C.UTILIZA_OBSERVACAO_BOLETO = 1 THEN C.OBSERVACAO_BOLETO ELSE "
            "B.OBSERVACAO_BOLETO END "
            "OBSERVACAO_BOLETO, CASE WHEN C.UTILIZA_OBSERVACAO_BOLETO = 1 THEN "
            "COALESCE(C.GERAR_OBS_PADRAO_VARIAVEIS, 0) "
            "ELSE 0 END GERAR_OBS_PADRAO_VARIAVEIS FROM XELPA_FIN.BANCO B LEFT JOIN XELPA_FIN.CONTA_CORRENTE "
            "C "
            "ON C.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE WHERE B.CODIGO_BANCO = :BANCO"),
        {{QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"),
          OuNulo(titulo, QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT"))},
         {QStringLiteral("BANCO"), QVariant(banco.toString()).toLongLong()}});
    d.observacaoBoleto = OuNulo(obs, QStringLiteral("OBSERVACAO_BOLETO"));
    // Can only be non-zero when the account's own observation is in use; for the bank's text the
    // query forces 0.
    d.gerarObsPadraoVariaveis = int(obs.Inteiro(QStringLiteral("GERAR_OBS_PADRAO_VARIAVEIS")));

    // The tags' values: the first related invoice and order, the title's client and agent.
    const QVariantMap porTitulo{{QStringLiteral("SEQUENCIAL"), sequencial}};
    // Ordering by the invoice's key makes the pick repeatable when a title covers several.
    // EmailBoleto picks its invoice by the same joins and order, so slip and e-mail name the same
    // one; change both together.
    d.numeroNota =
        Consulta(
            QStringLiteral(
                "SELECT N.NOTA_SAIDA FROM XELPA_FIN.RELACIONAMENTO_TITULO_RECEBER R "
                "JOIN XELPA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA "
                "WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL ORDER BY N.SEQUENCIAL_NOTA_SAIDA LIMIT 1"),
            porTitulo)
            .Texto(QStringLiteral("NOTA_SAIDA"));
    // Chosen independently of the invoice: the lowest order key among all the title's relations,
    // which may come from a different relation row than the invoice above. A title without orders
    // gets no number.
    d.numeroPedido =
        Consulta(QStringLiteral(
                     "SELECT P.NUMERO_PEDIDO FROM XELPA_FIN.RELACIONAMENTO_TITULO_RECEBER R "
                     "JOIN XELPA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO "
                     "WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL ORDER BY P.SEQUENCIAL_PEDIDO LIMIT 1"),
                 porTitulo)
            .Texto(QStringLiteral("NUMERO_PEDIDO"));
    // Read from the title's table rather than from `titulo`, so the query that supplied the row
    // does not have to carry these two columns.
    const Valores codigos =
        Consulta(QStringLiteral("SELECT CODIGO_CLIENTE, CODIGO_REPRESENTANTE FROM XELPA_FIN.TITULO_RECEBER "
                                "WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL"),
                 porTitulo);
    d.codigoCliente = OuNulo(codigos, QStringLiteral("CODIGO_CLIENTE"));
    d.codigoAgente = OuNulo(codigos, QStringLiteral("CODIGO_REPRESENTANTE"));
    return d;
}

BoletoEmitido EmiteBoleto(const Valores& titulo, const ContextoEmissao& contexto, const QString& origem,
                          const QString& justificativa, const std::function<void()>& aposNossoNumero) {
    const qint64 sequencial = titulo.Inteiro(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
    // Has to precede everything else, since LeDadosBoleto passes the number on to the slip's
    // content. Calling this again for the same title goes through the database routine again.
    const QString nossoNumero = GerarNossoNumero(sequencial);
    // Runs before anything is rendered or stored. An exception thrown by the callback therefore
    // stops the issue with no slip row written, though the number already drawn remains.
    if (aposNossoNumero)
        aposNossoNumero();
    BoletoEmitido e;
    e.preenchido = PreencheBoleto(LeDadosBoleto(titulo, contexto, nossoNumero));
    // A reference into `e`, not a copy: `e.preenchido` must not be reassigned while `b` is in use.
    const TgbTitulo& b = e.preenchido.titulo;
    e.linhaDigitavel = b.CodigoBarra().LinhaDigitavel;
    e.linhas = LinhasInstrucao(e.preenchido.observacao, b.Instrucoes);
    // Supplies the file path and the printed message that the storing step needs, so it cannot be
    // moved after GravarBoleto, which opens that file.
    b.GerarPDF(QStringLiteral("X"), origem, e.arquivo, e.mensagem);
    GravarBoleto(e.arquivo, origem, sequencial, b.ValorDocumento, justificativa, e.linhaDigitavel, e.linhas,
                 b.LocalPagamento.left(70), e.mensagem);
    return e;
}

} // namespace boleto
