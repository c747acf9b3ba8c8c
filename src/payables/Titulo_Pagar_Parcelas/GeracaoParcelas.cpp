/*
 * Makes further payables out of a stored one, as its instalments: GeraParcelas numbers, dates and
 * values them, checks that the numbers are free and inserts the copies with their cost lines. The
 * functions before it only calculate and touch no database; the lists of numbers, due dates and
 * values they return share one index, the instalment's position. The locks on the numbers, the
 * lookups and the inserts belong to one unit of work, committed at the end. The source payable is
 * read here but not updated.
 */
#include "payables/Titulo_Pagar_Parcelas/GeracaoParcelas.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

#include <algorithm>

namespace payables {

using core::Decimal;

namespace {

// The columns a copy takes from its source as they are.
const char* const kColunasCopiadas =
    "CODIGO_EMPENHO, CODIGO_FORNECEDOR, MULTA, MORA_DIARIA, DESCONTO, TIPO_DESCONTO, DATA_DESCONTO, "
    "SEQUENCIAL_ESPECIE_TITULO, ABATIMENTO, DESPESAS, CODIGO_EMPRESA, CODIGO_INDICE, NUMERO_TITULO_BANCO, "
    "CODIGO_OBJETO_CUSTO, CODIGO_BANCO, DESCONTO_DIARIO, SEQUENCIAL_NOTA_ENTRADA, JUROS_MULTA, JUROS_MORA, "
    "ID_CONTRATO, VALOR_JUROS, OBSERVACAO, MODALIDADE_PAGAMENTO, CAMPO_LIVRE, CODIGO_AGENCIA_FORNECEDOR, "
    "DIGITO_AGENCIA_FORNECEDOR, CODIGO_BANCO_FORNECEDOR, CONTA_CORRENTE_FORNECEDOR, DIGITO_CONTA_FORNECEDOR, "
    "TIPO_DOCUMENTO, FINALIDADE_DOC, TIPO_CONTA, INSTRUCAO, CARTEIRA, FATOR_VENCIMENTO, DIGITO_CODIGO_BARRA, "
    "NOSSO_NUMERO";

// The same column list is used for the INSERT and the SELECT, so the copied columns cannot fall
// out of step; the ten columns before it must keep the order of the ten expressions. :VENCIMENTO
// fills both the original and the current due date. :ORIGEM is the copy's origin, while
// :ORIGEM_TITULO is the key of the payable copied.
QString sqlCopia() {
    const QString copiadas = QString::fromLatin1(kColunasCopiadas);
    return QStringLiteral("INSERT INTO XELPA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, "
                          "DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, ORIGEM, DATA_EMISSAO, "
                          "CODIGO_EMPRESA_LOCAL, CODIGO_USUARIO, USUARIO_CRIACAO, ") +
           copiadas +
           QStringLiteral(
               ") SELECT CAST(:CHAVE AS NUMERIC), CAST(:NUMERO AS VARCHAR), "
               "CAST(:VENCIMENTO AS TIMESTAMP), CAST(:VENCIMENTO AS TIMESTAMP), CAST(:VALOR AS NUMERIC), "
               "CAST(:ORIGEM AS VARCHAR), CAST(:EMISSAO AS TIMESTAMP), CAST(:LOCAL AS NUMERIC), "
               "CAST(:CODIGO_USUARIO AS NUMERIC), CAST(:USUARIO AS VARCHAR), ") +
           copiadas +
           QStringLiteral(
               " FROM XELPA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = CAST(:ORIGEM_TITULO AS "
               "NUMERIC)");
}

// The last day of the month `meses` months after `inicio`'s, or day `dia` of it when it has one.
QDate diaDoMes(const QDate& inicio, int meses, int dia) {
    // Counting months from the first day keeps a short month from shortening later ones: from 31
    // January 2025 with `dia` 31, one month gives 28 February and two give 31 March.
    const QDate primeiro = QDate(inicio.year(), inicio.month(), 1).addMonths(meses);
    return QDate(primeiro.year(), primeiro.month(), std::min(dia, primeiro.daysInMonth()));
}

QVariant decimal(const Decimal& d) {
    return QVariant::fromValue(d);
}

} // namespace

// Slashes count as dashes, and only the first two separators split: "123-4/2025" gives prefix
// "123", part "4" and suffix "2025", and a third separator stays inside the suffix. Without a
// separator the whole text is the part.
NumeroTituloDecomposto DecompoeNumeroTitulo(const QString& numero) {
    QString texto = numero;
    texto.replace(QLatin1Char('/'), QLatin1Char('-'));
    NumeroTituloDecomposto r;
    const qsizetype primeiro = texto.indexOf(QLatin1Char('-'));
    if (primeiro < 0) {
        r.parte = texto;
    } else {
        r.prefixo = texto.left(primeiro);
        const qsizetype segundo = texto.indexOf(QLatin1Char('-'), primeiro + 1);
        if (segundo < 0) {
            r.parte = texto.mid(primeiro + 1);
        } else {
            r.parte = texto.mid(primeiro + 1, segundo - primeiro - 1);
            r.sufixo = texto.mid(segundo + 1);
        }
    }
    // An empty part, as in "123/", counts as 1, so the first instalment made from it is number 2.
    if (r.parte.isEmpty())
        r.parte = QStringLiteral("1");
    return r;
}

// The source's own part is taken as used, so counting starts one above it: "123-4/2025" with two
// instalments gives "123-5/2025" and "123-6/2025". The suffix is joined with a slash, whichever
// separator the source had.
QStringList NumerosDasParcelas(const QString& numeroOrigem, int quantidade) {
    const NumeroTituloDecomposto d = DecompoeNumeroTitulo(numeroOrigem);
    bool inteiro = false;
    const qint64 parte = d.parte.trimmed().toLongLong(&inteiro);
    // A part that is not a whole number restarts the count: "123-A" gives "123-1" first.
    qint64 n = inteiro ? parte : 0;
    QStringList numeros;
    for (int i = 0; i < quantidade; ++i) {
        ++n;
        QString numero = d.prefixo + QLatin1Char('-') + QString::number(n);
        if (!d.sufixo.isEmpty())
            numero += QLatin1Char('/') + d.sufixo;
        numeros << numero;
    }
    return numeros;
}

// Counting from 1 means that the two moving terms start one step after `inicio`. With steps of 30
// days, 10 January 2025 gives 9 February and 11 March.
QList<QDate> VencimentosDasParcelas(PrazoParcelas prazo, const QDate& inicio, int quantidade, int passoDias,
                                    int diaFixo) {
    QList<QDate> datas;
    for (int i = 1; i <= quantidade; ++i) {
        switch (prazo) {
        case PrazoParcelas::ProjecaoDias:
            // The product is widened before multiplying, so a large step times a large count does
            // not overflow int.
            datas << inicio.addDays(static_cast<qint64>(passoDias) * i);
            break;
        case PrazoParcelas::DiaFixo: {
            // Without a day, the start's day; a start on its month's last day stays on the last day.
            int dia = diaFixo;
            // 31 stands for the last day, since diaDoMes cuts it to the month's length: a start on
            // 28 February 2025 gives 31 March, then 30 April.
            if (dia <= 0)
                dia = inicio.day() == inicio.daysInMonth() ? 31 : inicio.day();
            datas << diaDoMes(inicio, i, dia);
            break;
        }
        case PrazoParcelas::DataFixa:
            datas << inicio;
            break;
        }
    }
    return datas;
}

// The last instalment takes what the others leave of the invoice's balance. With value 30, three
// instalments and a balance of 100, the result is 30, 30 and 40. A balance of 50 would leave -10,
// so the last keeps 30; without a balance the values are all equal. A negative count gives an
// empty list.
std::vector<Decimal> ValoresDasParcelas(int quantidade, const Decimal& valor,
                                        const std::optional<Decimal>& saldoNota) {
    std::vector<Decimal> valores(static_cast<size_t>(std::max(quantidade, 0)), valor);
    if (!valores.empty() && saldoNota) {
        const Decimal resto = *saldoNota - valor * Decimal(quantidade - 1);
        if (resto.Sign() > 0)
            valores.back() = resto;
    }
    return valores;
}

// The cost lines of a copy must add up to its value. The difference first goes to the last line:
// 60 and 40 for an instalment of 120 become 60 and 60. For an instalment of 50 the last line would
// be -10, so the value is shared in proportion, 30 and 20. Without lines the result is empty.
std::vector<Decimal> CustosDaParcela(const std::vector<Decimal>& linhas, const Decimal& valorParcela) {
    std::vector<Decimal> custos = linhas;
    if (custos.empty())
        return custos;
    Decimal soma;
    for (const Decimal& v : linhas)
        soma = soma + v;
    custos.back() = custos.back() + (valorParcela - soma);
    // A sum of zero or less gives no proportion to divide by, so the adjusted last line stands
    // even when negative.
    if (custos.back().Sign() >= 0 || soma.Sign() <= 0)
        return custos;
    // In proportion: each line's share is the rounded running share less the shares before it.
    Decimal acumulado;
    Decimal distribuido;
    for (size_t i = 0; i < linhas.size(); ++i) {
        acumulado = acumulado + linhas[i];
        // The final share runs up to the exact value, so rounding neither loses nor adds a cent:
        // three lines of 10 for an instalment of 10 have running shares 3.33, 6.67 and 10, and
        // become 3.33, 3.34 and 3.33.
        const Decimal ate = i + 1 == linhas.size() ? valorParcela
                                                   : Decimal::Div(valorParcela * acumulado, soma, 2,
                                                                  core::RoundingMode::HalfEven);
        custos[i] = ate - distribuido;
        distribuido = ate;
    }
    return custos;
}

// Refusals are thrown as RecusaParcelas with the text and kind of the message, and they come
// before the first insert. The first checks need no database; only a forecast (`previsao`) must
// bring its own local company and issue date, since a normal copy takes them from the source.
ParcelasGeradas GeraParcelas(const PedidoParcelas& pedido) {
    if (pedido.quantidade < 1)
        throw RecusaParcelas(QStringLiteral("Digite a quantidade de parcelas !"), ui::mtError);
    if (pedido.previsao && db::IsNull(pedido.empresaLocal))
        throw RecusaParcelas(QStringLiteral("É necessário informar a Empresa Local!  "), ui::mtError);
    if (pedido.previsao && !pedido.emissao.isValid())
        throw RecusaParcelas(QStringLiteral("É necessário informar data de Emissão!  "), ui::mtError);

    // The unit opens before the locks are taken: they are transaction locks, and outside a
    // transaction each would be released as soon as its statement ended.
    db::UnitOfWork unit;
    auto origem = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT /*PRG #6123*/ T.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, T.VALOR, T.ORIGEM, "
            "T.DATA_EMISSAO, T.CODIGO_EMPRESA_LOCAL, T.CODIGO_EMPRESA, T.SEQUENCIAL_ESPECIE_TITULO, "
            "T.CODIGO_FORNECEDOR, T.SEQUENCIAL_NOTA_ENTRADA "
            "FROM XELPA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = CAST(:CHAVE AS NUMERIC)"),
        {{QStringLiteral("CHAVE"), pedido.chaveOrigem.valor()}});
    if (origem->IsEmpty())
        throw RecusaParcelas(QStringLiteral("Título não encontrado!"), ui::mtError);
    auto campo = [&](const char* nome) -> db::Field& {
        return origem->FieldByName(QLatin1String(nome));
    };

    ParcelasGeradas r;
    r.numeros = NumerosDasParcelas(campo("NUMERO_TITULO").AsString(), pedido.quantidade);
    r.vencimentos = VencimentosDasParcelas(pedido.prazo, pedido.inicio, pedido.quantidade, pedido.passoDias,
                                           pedido.diaFixo);

    // The numbers are locked for the supplier until the transaction ends, in one order for every
    // session, and only then looked up: a second generation of the same numbers waits here and then
    // finds them.
    const QString fornecedor = campo("CODIGO_FORNECEDOR").AsString();
    QStringList travas;
    for (const QString& numero : std::as_const(r.numeros))
        travas << QStringLiteral("titulo_pagar|%1|%2").arg(fornecedor, numero);
    // Two sessions with overlapping numbers take the common locks in the same order, so one waits
    // for the other instead of both deadlocking. The lock names only supplier and number, which is
    // wider than the lookup below with its company and kind; two texts with the same hash would
    // merely wait for each other.
    travas.sort();
    for (const QString& trava : std::as_const(travas))
        xelpa::AbreConsulta(
            QStringLiteral(
                "SELECT 1 FROM (SELECT pg_advisory_xact_lock(hashtextextended(CAST(:TRAVA AS VARCHAR), "
                "0))) L"),
            {{QStringLiteral("TRAVA"), trava}});
    for (const QString& numero : std::as_const(r.numeros)) {
        auto existe = xelpa::AbreConsulta(
            QStringLiteral(
                "SELECT 1 FROM XELPA_FIN.TITULO_PAGAR T WHERE T.NUMERO_TITULO = CAST(:NUMERO AS VARCHAR) "
                "AND T.CODIGO_EMPRESA = CAST(:EMPRESA AS NUMERIC) "
                "AND T.SEQUENCIAL_ESPECIE_TITULO = CAST(:ESPECIE AS NUMERIC) "
                "AND T.CODIGO_FORNECEDOR = CAST(:FORNECEDOR AS NUMERIC) LIMIT 1"),
            {{QStringLiteral("NUMERO"), numero},
             {QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA").Value()},
             {QStringLiteral("ESPECIE"), campo("SEQUENCIAL_ESPECIE_TITULO").Value()},
             {QStringLiteral("FORNECEDOR"), campo("CODIGO_FORNECEDOR").Value()}});
        if (!existe->IsEmpty())
            throw RecusaParcelas(
                QStringLiteral("Operação não permitida! Já existe um título a pagar com este mesmo "
                               "número, fornecedor, espécie e empresa!"),
                ui::mtWarning);
    }

    // What the invoice still lacks, before any copy is made (a forecast takes none).
    std::optional<Decimal> saldo;
    // The sum includes the source payable itself when it belongs to the invoice. For an invoice of
    // 1000.00 with only a source of 333.33, the balance is 666.67, and two copies become 333.33
    // and 333.34.
    if (!pedido.previsao && !campo("SEQUENCIAL_NOTA_ENTRADA").IsNull()) {
        auto nota = xelpa::AbreConsulta(
            QStringLiteral("SELECT COALESCE(N.VALOR_TOTAL - SUM(T.VALOR), 0) AS SALDO "
                           "FROM XELPA_MAT.NOTA_ENTRADA N JOIN XELPA_FIN.TITULO_PAGAR T "
                           "ON T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA "
                           "WHERE N.SEQUENCIAL_NOTA_ENTRADA = CAST(:NOTA AS NUMERIC) GROUP BY N.VALOR_TOTAL"),
            {{QStringLiteral("NOTA"), campo("SEQUENCIAL_NOTA_ENTRADA").Value()}});
        if (!nota->IsEmpty())
            saldo = nota->FieldByName(QStringLiteral("SALDO")).AsBCD();
    }
    const Decimal valor = campo("VALOR").AsBCD();
    r.valores = ValoresDasParcelas(pedido.quantidade, valor, saldo);
    // back() has an element here because a quantity below 1 was refused at the start.
    r.saldoNaUltima = r.valores.back() != valor;

    std::vector<QVariant> idsLinhas;
    std::vector<Decimal> valoresLinhas;
    // The order by key decides which line is the last, the one that takes the difference in
    // CustosDaParcela. Keys and values go into two lists with the same index, which the inserts
    // below rely on.
    auto linhas = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT C.ID_CUSTO_TITULO_PAGAR, C.VALOR FROM XELPA_FIN.CUSTO_TITULO_PAGAR C "
            "WHERE C.SEQUENCIAL_TITULO_PAGAR = CAST(:CHAVE AS NUMERIC) ORDER BY C.ID_CUSTO_TITULO_PAGAR"),
        {{QStringLiteral("CHAVE"), pedido.chaveOrigem.valor()}});
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        idsLinhas.push_back(linhas->FieldByName(QStringLiteral("ID_CUSTO_TITULO_PAGAR")).Value());
        valoresLinhas.push_back(linhas->FieldByName(QStringLiteral("VALOR")).AsBCD());
    }

    // A forecast gets origin "P" and the request's issue date and local company; other copies keep
    // the source's values.
    const QString origemCopia = pedido.previsao ? QStringLiteral("P") : campo("ORIGEM").AsString();
    const QVariant emissao = pedido.previsao ? QVariant(pedido.emissao) : campo("DATA_EMISSAO").Value();
    const QVariant local = pedido.previsao ? pedido.empresaLocal : campo("CODIGO_EMPRESA_LOCAL").Value();
    const QString insere = sqlCopia();
    for (int i = 0; i < pedido.quantidade; ++i) {
        // The key is drawn before the insert, because the cost lines of the copy need it too.
        const core::Chave chave = xelpa::ProximaSequencia(QStringLiteral("XELPA_FIN.SQ_TITULO_PAGAR"));
        xelpa::ExecutaSqlPreparada(insere, {{QStringLiteral("CHAVE"), chave.valor()},
                                            {QStringLiteral("NUMERO"), r.numeros[i]},
                                            {QStringLiteral("VENCIMENTO"), r.vencimentos[i]},
                                            {QStringLiteral("VALOR"), decimal(r.valores[i])},
                                            {QStringLiteral("ORIGEM"), origemCopia},
                                            {QStringLiteral("EMISSAO"), emissao},
                                            {QStringLiteral("LOCAL"), local},
                                            {QStringLiteral("CODIGO_USUARIO"), xelpa::CodigoUsuarioAtual()},
                                            {QStringLiteral("USUARIO"), xelpa::UsuarioAtual()},
                                            {QStringLiteral("ORIGEM_TITULO"), pedido.chaveOrigem.valor()}});
        // The split starts again from the source's lines for each instalment, so adjustments made
        // for one do not carry into the next.
        const std::vector<Decimal> custos = CustosDaParcela(valoresLinhas, r.valores[i]);
        // The new line takes its cost object, commitment, origin and history from the source line
        // with key idsLinhas[l]; only the keys and the value are new. A source without cost lines
        // skips this loop.
        for (size_t l = 0; l < custos.size(); ++l)
            xelpa::ExecutaSqlPreparada(
                QStringLiteral(
                    "INSERT INTO XELPA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, "
                    "SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, ORIGEM, ID_HISTORICO, "
                    "VALOR) SELECT CAST(:ID AS NUMERIC), CAST(:CHAVE AS NUMERIC), C.CODIGO_OBJETO_CUSTO, "
                    "C.CODIGO_EMPENHO, C.ORIGEM, C.ID_HISTORICO, CAST(:VALOR AS NUMERIC) "
                    "FROM XELPA_FIN.CUSTO_TITULO_PAGAR C WHERE C.ID_CUSTO_TITULO_PAGAR = CAST(:LINHA AS "
                    "NUMERIC)"),
                {{QStringLiteral("ID"),
                  xelpa::ProximaSequencia(QStringLiteral("XELPA_FIN.SQ_CUSTO_TITULO_PAGAR")).valor()},
                 {QStringLiteral("CHAVE"), chave.valor()},
                 {QStringLiteral("VALOR"), decimal(custos[l])},
                 {QStringLiteral("LINHA"), idsLinhas[l]}});
        // Added in loop order, so chaves[i] belongs to numeros[i], vencimentos[i] and valores[i].
        r.chaves.push_back(chave);
    }
    // The commit comes after the last copy, so an exception halfway leaves no part of the series
    // committed.
    unit.Commit();
    return r;
}

} // namespace payables
