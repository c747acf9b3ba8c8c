// The registration client's reads and writes on the database, each with bound values.

#include "banking/boleto/ConteudoBoleto.h"
#include "banking/boleto/EmissaoBoleto.h"
#include "banking/boleto/PlugBoletoInterno.h"
#include "banking/boleto/RegistroBoleto.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

namespace boleto {

namespace {

// The first column of the first row, Null when there is none.
QVariant PrimeiroValor(const QString& sql, const QVariantMap& valores) {
    // Reads and writes the database for slip registration and storage. Lookups go through
    // PrimeiroValor and TextoOuVazio, which turn a missing row or a Null into an empty text, so
    // callers need not tell the two apart. The observation's tags are replaced in a chain, each
    // step working on the text left by the one before; a database error costs only the tags of its
    // own step. The two writes each run in a unit of work of their own and let their errors out to
    // the caller.
    const auto q = xelpa::AbreConsulta(sql, valores);
    if (q->IsEmpty())
        return {};
    q->First();
    return q->Fields(0).IsNull() ? QVariant() : q->Fields(0).Value();
}

QString TextoOuVazio(const QVariant& v) {
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

// A column of the current title; Null when the dataset has no such column.
QVariant ColunaDoTitulo(const db::DataSet& titulos, const char* coluna) {
    // Reads the dataset's current row, so the caller must have placed it on the title in question.
    const db::Field* f = titulos.FindField(QLatin1String(coluna));
    return f && !f->IsNull() ? f->Value() : QVariant();
}

// A number of the current title for the tags: 0 when missing or Null.
QVariant NumeroDoTitulo(const db::DataSet& titulos, const char* coluna) {
    const QVariant v = ColunaDoTitulo(titulos, coluna);
    // The 0 keeps the tag replacements below working on a number when the titles query lacks the
    // column.
    return v.isValid() && !v.isNull() ? v : QVariant(0);
}

// One lookup step of the tags, in a savepoint of its own: a failed read leaves the text as it was.
QString Passo(const QString& texto, const std::function<QString()>& troca) {
    // `texto` may refer to the very variable the result is assigned to, and `troca` reads it as
    // well. This is sound because the new text is built in `r` and the caller's variable changes
    // only after the return. Errors other than DatabaseError are not held back here.
    QString r = texto;
    try {
        db::UnitOfWork::Run([&](db::UnitOfWork&) { r = troca(); });
    } catch (const db::DatabaseError&) {
        return texto;
    }
    return r;
}

} // namespace

QString ObservacaoComTags(const QString& observacao, const db::DataSet& titulos) {
    // Saves three queries per title for the common observation without tags.
    if (!observacao.contains(u'<'))
        return observacao; // no tag: nothing to read
    const QVariantMap porTitulo{
        {QStringLiteral("SEQUENCIAL"), ColunaDoTitulo(titulos, "SEQUENCIAL_TITULO_RECEBER")}};
    // A title may be linked to several invoices; the one with the lowest SEQUENCIAL_NOTA_SAIDA
    // supplies the number, so the same title gives the same text each time. With links to 10 and
    // 12, the number of 10 is used.
    QString o = Passo(observacao, [&] {
        return SubstituiNumeroNota(
            observacao,
            TextoOuVazio(PrimeiroValor(
                QStringLiteral("SELECT N.NOTA_SAIDA FROM XELPA_FIN.RELACIONAMENTO_TITULO_RECEBER R "
                               "JOIN XELPA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = "
                               "R.SEQUENCIAL_NOTA_SAIDA WHERE R.SEQUENCIAL_TITULO_RECEBER = "
                               ":SEQUENCIAL ORDER BY N.SEQUENCIAL_NOTA_SAIDA LIMIT 1"),
                porTitulo)));
    });
    // Works on `o`, not on the original observation, or the invoice number just put in would be
    // lost. The order with the lowest SEQUENCIAL_PEDIDO is taken.
    o = Passo(o, [&] {
        return SubstituiNumeroPedido(
            o,
            TextoOuVazio(PrimeiroValor(
                QStringLiteral("SELECT P.NUMERO_PEDIDO FROM XELPA_FIN.RELACIONAMENTO_TITULO_RECEBER R "
                               "JOIN XELPA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO "
                               "WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL ORDER BY P.SEQUENCIAL_PEDIDO "
                               "LIMIT 1"),
                porTitulo)));
    });
    // Both codes come from one read, so a failure leaves both tags in place. The agent's code is
    // the title's CODIGO_REPRESENTANTE.
    o = Passo(o, [&] {
        const auto q = xelpa::AbreConsulta(
            QStringLiteral("SELECT CODIGO_CLIENTE, CODIGO_REPRESENTANTE FROM XELPA_FIN.TITULO_RECEBER "
                           "WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL"),
            porTitulo);
        // Without a row an empty set of values is used, since there is no current row to read.
        const Valores codigos = q->IsEmpty() ? Valores() : LinhaAtual(*q);
        return SubstituiCodigoClienteAgente(o, codigos.Valor(QStringLiteral("CODIGO_CLIENTE")),
                                            codigos.Valor(QStringLiteral("CODIGO_REPRESENTANTE")));
    });
    // The title's own values: a rebate and a protest only when greater than 0, the fine as "####0.00".
    int substituiu = 0;
    // These last three steps take their values from the dataset in memory, so they need no unit of
    // work and still run when the lookups above failed.
    o = SubstituiValorAbatimento(o, 1, NumeroDoTitulo(titulos, "DESCONTO_ABATIMENTO"), 0, substituiu);
    o = SubstituiValorMultaTitulo(o, QStringLiteral("<valor_multa>"), NumeroDoTitulo(titulos, "VALOR_MULTA"));
    return SubstituiDiasProtesto(o, 1, NumeroDoTitulo(titulos, "DIAS_PROTESTO"), substituiu);
}

QString BuscarTipoRemessa(const QVariant& sequencialContaCorrente) {
    // An unknown account and an account with a Null type give the same empty text.
    return TextoOuVazio(PrimeiroValor(QStringLiteral("SELECT TIPO_REMESSA FROM XELPA_FIN.CONTA_CORRENTE "
                                                     "WHERE SEQUENCIAL_CONTA_CORRENTE = :CONTA"),
                                      {{QStringLiteral("CONTA"), sequencialContaCorrente}}));
}

void AtualizarIntegracaoTitulo(const QString& idIntegracao, qint64 sequencialTitulo,
                               const QString& tipoRemessa) {
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        // One statement sets both columns, so a title cannot be left with the new service id and
        // the old remittance type.
        xelpa::ExecutaSql(
            QStringLiteral("UPDATE XELPA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = :ID, "
                           "TIPO_REMESSA = :TIPO_REMESSA WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL"),
            {{QStringLiteral("ID"), idIntegracao},
             {QStringLiteral("TIPO_REMESSA"), tipoRemessa},
             {QStringLiteral("SEQUENCIAL"), sequencialTitulo}});
    });
}

bool TituloSemBoletoGravado(qint64 sequencialTitulo) {
    return !ExisteBoletoGerado(sequencialTitulo);
}

void GravarBoletoTitulo(const TDadosBoleto& dados, const QString& sistema, const QString& justificativa) {
    // Both texts stay empty unless the system is one of the two named, compared exactly:
    // "FINANCEIRO" gives "M" with the justification, while "financeiro" gives neither.
    QString origem, justificativaGravada;
    if (sistema == u"FINANCEIRO" || sistema == u"GESTAO_VENDAS") {
        origem = sistema == u"FINANCEIRO" ? QStringLiteral("M") : QStringLiteral("A");
        justificativaGravada = justificativa;
    }
    // A plain insert: an earlier slip of the title is not replaced, so a caller that wants one
    // slip per title asks TituloSemBoletoGravado first, as the "E-DOC" run does. The row's id,
    // user and time, cut to whole seconds, come from the database, not from this machine.
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        xelpa::ExecutaSql(
            QStringLiteral(
                "INSERT INTO XELPA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, "
                "SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, BOLETO_IMPRESSO, USUARIO_CRIACAO, DATA_CRIACAO, "
                "ORIGEM, VALOR_BOLETO, JUSTIFICATIVA) VALUES (nextval('xelpa_fin.sq_titulo_receber_boleto'), "
                ":SEQUENCIAL, :NOME_ARQUIVO, :BOLETO, upper(current_user), localtimestamp(0), :ORIGEM, "
                ":VALOR, :JUSTIFICATIVA)"),
            {{QStringLiteral("SEQUENCIAL"), dados.sequencialTitulo},
             {QStringLiteral("NOME_ARQUIVO"), dados.nomeArquivo},
             {QStringLiteral("BOLETO"), dados.arquivoBoleto},
             {QStringLiteral("ORIGEM"), origem},
             {QStringLiteral("VALOR"), QVariant::fromValue(dados.valorBoleto)},
             {QStringLiteral("JUSTIFICATIVA"), justificativaGravada}});
    });
}

} // namespace boleto
