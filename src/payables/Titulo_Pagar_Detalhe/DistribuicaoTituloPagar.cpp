// The cost lines of a payable: their dataset, totals, rights, checks, sum check and the lines the
// database makes.

#include "payables/Titulo_Pagar_Detalhe/DistribuicaoTituloPagar.h"

#include "framework/U_XELPA_Banco.h"
#include "payables/TituloPagarComum.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Questions.h"
#include "platform/db/UnitOfWork.h"
#include "platform/text/Format.h"

#include <QDate>
#include <QScopedValueRollback>
#include <algorithm>
#include <vector>

namespace payables {

using detail::campo;

using xelpa::AbreConsulta;
using xelpa::BuscaConfig;

namespace {

// A code as the statements bind it (a whole number), or Null.
QVariant codigo(const db::Field& f) {
    // The null test comes before the conversion, so an empty code is bound as Null. An SQL
    // equality with Null matches no row, whereas a 0 could match a row that holds that code.
    return f.IsNull() ? QVariant() : QVariant(f.AsLargeInt());
}

// Turns a missing code into a real 0, for the statements that still have to compare a line without
// a cost object. With Null the equality could not match, even against rows stored with 0.
QVariant codigoOuZero(const db::Field& f) {
    return f.IsNull() ? QVariant(qlonglong(0)) : QVariant(f.AsLargeInt());
}

// Null, or a value that cannot be converted, counts as zero, so a line without a value adds
// nothing to a sum.
core::Decimal decimal(const QVariant& v) {
    return core::DecimalFromVariant(v).value_or(core::Decimal());
}

// The dataset and the reread in geraPeloBanco share this statement, so both give the same column
// names. The inner join drops a line whose commitment row does not exist; Verifica_Rateio adds
// those values back with a query of its own. The left joins keep lines without a cost object or a
// history.
const QString kSqlCusto = QStringLiteral(
    "SELECT C.ID_CUSTO_TITULO_PAGAR, C.SEQUENCIAL_TITULO_PAGAR, C.CODIGO_EMPENHO, C.CODIGO_OBJETO_CUSTO,\n"
    "       C.VALOR, C.ORIGEM, C.OBSERVACAO, C.ID_HISTORICO,\n"
    "       CASE WHEN O.CODIGO_OBJETO_CUSTO IS NOT NULL THEN '(' || TRIM(CAST(O.CODIGO_OBJETO_CUSTO AS "
    "VARCHAR))"
    " || ') ' || TRIM(O.DESCRICAO) END AS DESCRICAO_OBJETO_CUSTO,\n"
    "       '(' || TRIM(CAST(E.CODIGO_EMPENHO AS VARCHAR)) || ') ' || TRIM(E.DESCRICAO) AS "
    "DESCRICAO_EMPENHO,\n"
    "       H.CODIGO_HISTORICO, H.DESCRICAO AS DESCRICAO_HISTORICO\n"
    "  FROM XELPA_FIN.CUSTO_TITULO_PAGAR C\n"
    "  JOIN XELPA_GER.EMPENHO E ON E.CODIGO_EMPENHO = C.CODIGO_EMPENHO\n"
    "  LEFT JOIN XELPA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO\n"
    "  LEFT JOIN XELPA_FIS.HISTORICO H ON H.ID_HISTORICO = C.ID_HISTORICO\n"
    " WHERE C.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
    " ORDER BY C.CODIGO_OBJETO_CUSTO");

// A line made by the database keeps its origin (the invoice's lines are found again by it); a line
// typed here has none.
const QString kInsereCusto = QStringLiteral(
    "INSERT INTO XELPA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR,"
    " CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR, OBSERVACAO, ID_HISTORICO, ORIGEM)\n"
    "VALUES (:ID_CUSTO_TITULO_PAGAR, :SEQUENCIAL_TITULO_PAGAR, :CODIGO_OBJETO_CUSTO, :CODIGO_EMPENHO,"
    " COALESCE(:VALOR, 0), :OBSERVACAO, :ID_HISTORICO, :ORIGEM)");
// ORIGEM is not among the columns set, so changing a stored line leaves its stored origin as it
// was.
const QString kAlteraCusto = QStringLiteral(
    "UPDATE XELPA_FIN.CUSTO_TITULO_PAGAR SET SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR,"
    " CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO = :CODIGO_EMPENHO, VALOR = :VALOR,"
    " OBSERVACAO = :OBSERVACAO, ID_HISTORICO = :ID_HISTORICO\n"
    " WHERE ID_CUSTO_TITULO_PAGAR = :OLD_ID_CUSTO_TITULO_PAGAR");
const QString kExcluiCusto = QStringLiteral(
    "DELETE FROM XELPA_FIN.CUSTO_TITULO_PAGAR WHERE ID_CUSTO_TITULO_PAGAR = :OLD_ID_CUSTO_TITULO_PAGAR");

// The columns a line holds besides its key, copied from the rows the database made.
const char* const kColunasDaLinha[] = {"SEQUENCIAL_TITULO_PAGAR",
                                       "CODIGO_EMPENHO",
                                       "CODIGO_OBJETO_CUSTO",
                                       "VALOR",
                                       "ORIGEM",
                                       "OBSERVACAO",
                                       "ID_HISTORICO",
                                       "DESCRICAO_OBJETO_CUSTO",
                                       "DESCRICAO_EMPENHO",
                                       "CODIGO_HISTORICO",
                                       "DESCRICAO_HISTORICO"};

// The user's active cost objects, with every account whose number is the code (unified chart);
// `vinculo` decides how the account's cost-object links join.
QString sqlUsuarioUnificado(const char* vinculo, bool comObjeto) {
    // With "LEFT" a missing link between object and account does not filter anything, so the count
    // answers whether the user has an active cost object and the account exists. With an empty
    // text the join becomes an inner one and the link is required. `comObjeto` narrows the count
    // to one cost object, and only then does the statement hold :OBJETO.
    return QStringLiteral("SELECT count(*) FROM xelpa_ger.objeto_custo o\n"
                          "  JOIN xelpa_ger.objeto_custo_funcionario c ON c.codigo_objeto_custo = "
                          "o.codigo_objeto_custo\n"
                          "  JOIN xelpa_rh.funcionario f ON f.codigo_funcionario = c.codigo_funcionario\n"
                          " CROSS JOIN xelpa_fis.conta_contabil cc\n"
                          "  JOIN xelpa_ger.empenho em ON CAST(em.codigo_empenho AS varchar) = cc.conta\n"
                          "  %1 JOIN xelpa_fis.conta_contabil_objeto_custo e ON e.codigo_objeto_custo = "
                          "o.codigo_objeto_custo"
                          " AND e.codigo_conta_contabil = cc.codigo_conta_contabil\n"
                          " WHERE o.ativo = 1 AND f.username = :USUARIO AND em.codigo_empenho = :EMPENHO%2")
        .arg(QLatin1String(vinculo),
             comObjeto ? QStringLiteral(" AND o.codigo_objeto_custo = :OBJETO") : QString());
}

// Expects a statement whose first column is a count. No row reads as 0, which the checks below
// treat as not found.
int conta(const QString& sql, const QVariantMap& valores) {
    auto q = AbreConsulta(sql, valores);
    return q->IsEmpty() ? 0 : q->Fields(0).AsInteger();
}

} // namespace

// Compares the two amounts as formatted text, so a difference the two decimals cannot show is
// accepted: 100.001 against 100.00 passes, 99.99 against 100.00 does not. An empty result means
// the amounts agree; otherwise the text is the message for the user, built from the same strings
// that were compared.
QString ConfereRateio(const core::Decimal& valorTitulo, const core::Decimal& somaLinhas) {
    const QString mascara = QStringLiteral("##,###,###,##0.00");
    const QString valor = text::FormatFloat(mascara, valorTitulo);
    const QString soma = text::FormatFloat(mascara, somaLinhas);
    if (valor == soma)
        return {};
    return QStringLiteral("O total do rateio custo ( ") + soma + QStringLiteral(" ) não confere com o ") +
           QStringLiteral("\r\n") + QStringLiteral("valor do título ( ") + valor + QStringLiteral(" ) !");
}

// Both datasets are created with m_dono as their owner, and the handlers capture `this`, so the
// datasets must not be used after this object is gone. The handlers guarded by m_interno are for
// the user's own changes; the passes that rewrite lines from code set the flag and skip them.
DistribuicaoTituloPagar::DistribuicaoTituloPagar(ContextoEditorTitulo& contexto, bool comTela)
    : m_contexto(contexto)
    , m_comTela(comTela)
    , m_dono(std::make_unique<QObject>()) {
    Q_Custo_Titulo_Pagar = xelpa::CriaConsulta(m_dono.get(), QStringLiteral("Q_Custo_Titulo_Pagar"),
                                               kSqlCusto, kInsereCusto, kAlteraCusto, kExcluiCusto);
    db::Query& q = *Q_Custo_Titulo_Pagar;
    q.AfterOpen += [](db::DataSet& ds) {
        campo(ds, "VALOR").DisplayFormat = QStringLiteral("##,###,##0.00");
    };
    // Without the guard, a line copied by geraPeloBanco would draw a second key and receive a
    // proposed value in place of what the database gave it.
    q.AfterInsert += [this](db::DataSet&) {
        if (!m_interno)
            Q_Custo_Titulo_PagarAfterInsert();
    };
    // Keeps the destination as it stood before the user's change, for verificaNota to compare at
    // post. It has no m_interno guard, so internal edits overwrite the pair too; that does no
    // harm, since the next edit sets it again before its own post.
    q.AfterEdit += [this](db::DataSet& ds) {
        m_destinoNaEdicao = {campo(ds, "CODIGO_EMPENHO").Value(), campo(ds, "CODIGO_OBJETO_CUSTO").Value()};
    };
    // Rewriting lines from code must not run the user and account checks, which could refuse a
    // line the database itself made.
    q.BeforePost += [this](db::DataSet&) {
        if (!m_interno)
            Q_Custo_Titulo_PagarBeforePost();
    };
    // The guard also prevents a loop: GeraCustoTituloPagar posts lines through geraPeloBanco, and
    // each of those posts would start the generation again.
    q.AfterPost += [this](db::DataSet&) {
        if (!m_interno)
            Q_Custo_Titulo_PagarAfterPost();
    };
    q.BeforeDelete += [this](db::DataSet&) {
        if (!m_interno)
            Q_Custo_Titulo_PagarBeforeDelete();
    };

    // Holds one row of totals when there are lines and none otherwise; ADistribuir and
    // Verifica_Rateio rely on that emptiness. The amounts are decimal fields, so sums and
    // differences of cents stay exact.
    Q_Total_Custo = new db::MemDataSet(m_dono.get());
    Q_Total_Custo->setObjectName(QStringLiteral("Q_Total_Custo"));
    for (const char* nome : {"VALOR", "VALOR_DISTRIBUIDO", "A_DISTRIBUIR"})
        Q_Total_Custo->AddField(QLatin1String(nome), db::FieldType::BCD);
    // Opened once here, because AbreTotais empties and refills the table without opening it.
    Q_Total_Custo->Open();
}

DistribuicaoTituloPagar::~DistribuicaoTituloPagar() = default;

// The single way out for a refused operation. Without a screen the refusal travels as a
// RecusaTitulo that carries the text and the message type; with a screen the message is shown and
// the operation aborted. Callers place no return after it and count on control not coming back.
void DistribuicaoTituloPagar::recusa(const QString& texto, ui::MsgDlgType tipo) {
    if (!m_comTela)
        throw RecusaTitulo(texto, tipo, {});
    // The text and the type are captured by copy, so the message does not depend on the lifetime
    // of the caller's strings.
    db::Tell([texto, tipo] { ui::MessageDlg(texto, tipo, ui::mbOK); });
    core::Abort();
}

// Rebinds the list to the payable the context points at, so it has to be called again when that
// payable changes. It also records the value the stored lines belong to, which
// GeraCustoTituloPagar later compares with the current one.
void DistribuicaoTituloPagar::Abre() {
    db::Query& q = *Q_Custo_Titulo_Pagar;
    q.Close();
    q.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).SetAsChave(m_contexto.Chave());
    q.Open();
    db::Field& valor = campo(titulo(), "VALOR");
    // A payable being inserted has no earlier value, and Null makes GeraCustoTituloPagar treat the
    // value as changed. Otherwise the value before the pending edit counts: stored 1000 and edited
    // to 1200 records 1000, so the difference is still noticed.
    m_valorDasLinhas = titulo().State() == db::DataSetState::Insert ? QVariant() : valor.OldValue();
    AbreTotais();
}

// Rebuilds the totals from the lines in memory, pending ones included, instead of asking the
// database. Rows are read by index, so the current line does not move and may be in the middle of
// an insert.
void DistribuicaoTituloPagar::AbreTotais() {
    db::Query& q = *Q_Custo_Titulo_Pagar;
    // The sum runs over the loaded rows, so the rest must be fetched first or a long list would be
    // summed short.
    if (q.CanFetchMore())
        q.FetchAll();
    core::Decimal soma;
    const int linhas = q.LoadedRowCount();
    const int valorDaLinha = campo(q, "VALOR").Index();
    for (int i = 0; i < linhas; ++i)
        soma = soma + decimal(q.RowValue(i, valorDaLinha));
    db::MemDataSet& t = *Q_Total_Custo;
    t.EmptyTable();
    // With a payable of 1000 and lines of 300 and 450, the row holds 1000, 750 and 250. Lines that
    // exceed the payable give a negative remainder: 1100 against 1000 leaves -100.
    if (linhas > 0) {
        const core::Decimal valor = campo(titulo(), "VALOR").AsBCD();
        t.Append();
        campo(t, "VALOR").SetAsBCD(valor);
        campo(t, "VALOR_DISTRIBUIDO").SetAsBCD(soma);
        campo(t, "A_DISTRIBUIR").SetAsBCD(valor - soma);
        t.Post();
    }
    // The payable's currency mask.
    const QString mascara = campo(titulo(), "VALOR").DisplayFormat.Text();
    // The fallback keeps two decimals when the payable's field has no mask of its own.
    for (const char* nome : {"VALOR", "VALOR_DISTRIBUIDO", "A_DISTRIBUIR"})
        campo(t, nome).DisplayFormat = mascara.isEmpty() ? QStringLiteral(",0.00") : mascara;
}

core::Decimal DistribuicaoTituloPagar::ADistribuir() const {
    // No totals row means there are no lines, so the whole value is still to be distributed.
    if (Q_Total_Custo->IsEmpty())
        return campo(titulo(), "VALOR").AsBCD();
    return campo(*Q_Total_Custo, "A_DISTRIBUIR").AsBCD();
}

// Returns true or leaves through recusa; it does not return false. The first right applies to
// every payable. The second one is asked only when payment approval is switched on, the situation
// is "A" or "V" and the origin is not "P".
bool DistribuicaoTituloPagar::VerificaPermissaoDistribuicao(AcaoDistribuicao acao) {
    // Indexed by the numeric value of AcaoDistribuicao, so the order of these words must follow
    // the order of that enumeration.
    static const char* const palavras[] = {"adicionar", "alterar", "excluir"};
    const QString palavra = QLatin1String(palavras[int(acao)]);
    auto usuario = AbreConsulta(
        QStringLiteral("SELECT PERMITE_EXCLUIR_DISTRIB_FIN, ALTERAR_DISTRIBUICAO FROM XELPA_RH.FUNCIONARIO"
                       " WHERE USERNAME = :USUARIO LIMIT 1"),
        {{QStringLiteral("USUARIO"), xelpa::UsuarioAtual().trimmed()}});
    // The same flag governs adding, changing and deleting; no employee row reads as 0.
    if (usuario->IsEmpty() || campo(*usuario, "PERMITE_EXCLUIR_DISTRIB_FIN").AsInteger() == 0)
        recusa(QStringLiteral("Usuário não possui permissão para ") + palavra +
                   QStringLiteral(" a Distribuição Financeira !"),
               ui::mtInformation);
    // With payment approval off, the situation of the payable plays no part and the first right is
    // enough.
    if (BuscaConfig(QStringLiteral("APROVACAO_PAGAMENTO")).toInt() != 1)
        return true;
    const QString situacao = campo(titulo(), "SITUACAO_APROVACAO").AsString();
    if (situacao != QLatin1String("A") && situacao != QLatin1String("V"))
        return true;
    // Origin "P" is exempt from the second right only; the first one was already required above.
    if (campo(titulo(), "ORIGEM").AsString() == QLatin1String("P"))
        return true;
    // Here Null counts as permission and only a stored 0 refuses, so an employee row where this
    // right was never filled in may still change an approved payable.
    if (!campo(*usuario, "ALTERAR_DISTRIBUICAO").IsNull() &&
        campo(*usuario, "ALTERAR_DISTRIBUICAO").AsInteger() == 0)
        recusa(QStringLiteral("Usuário não possui permissão para ") + palavra +
                   QStringLiteral(" a Distribuição Financeira de Títulos Aprovados ou Vistados !"),
               ui::mtInformation);
    return true;
}

// Runs as soon as the user starts a line, before anything is typed. The key comes from the
// sequence at this point, so the line can be identified while it is still pending.
void DistribuicaoTituloPagar::Q_Custo_Titulo_PagarAfterInsert() {
    db::Query& q = *Q_Custo_Titulo_Pagar;
    campo(q, "ID_CUSTO_TITULO_PAGAR")
        .SetAsChave(xelpa::ProximaSequencia(QStringLiteral("XELPA_FIN.SQ_CUSTO_TITULO_PAGAR")));
    // The payable may not have been posted yet; Grava replaces this key in the lines if the
    // payable ends up with another one.
    campo(q, "SEQUENCIAL_TITULO_PAGAR").SetValue(campo(titulo(), "SEQUENCIAL_TITULO_PAGAR").Value());
    // A new line proposes what is still undistributed (the totals of the other lines).
    AbreTotais();
    // The new line has no value yet and so adds nothing to the sum. A payable of 1000 with lines
    // of 300 and 450 proposes 250, and the first line of a payable proposes the whole value.
    campo(q, "VALOR").SetAsBCD(ADistribuir());
}

// Tells whether the distribution is governed by the entry invoice, in which case verificaNota and
// the delete handler refuse changes here. The payable must have an invoice and origin "M", and the
// invoice itself must have origin "M" and an entry date on or after the configured one. The field
// tests come first and spare the queries for other payables.
bool DistribuicaoTituloPagar::DistribuicaoPelaNota() {
    db::DataSet& t = titulo();
    if (campo(t, "SEQUENCIAL_NOTA_ENTRADA").IsNull() || campo(t, "ORIGEM").AsString() != QLatin1String("M"))
        return false;
    // Without this date in the configuration the rule is off, and the lines stay editable whatever
    // invoice the payable has.
    const QVariant desde = BuscaConfig(QStringLiteral("DATA_SISTEMA_CUSTO_NE"));
    if (db::IsNull(desde))
        return false;
    // The boundary day is included, whatever the hour of the entry.
    return conta(
               QStringLiteral("SELECT count(*) FROM xelpa_mat.nota_entrada n"
                              " WHERE n.sequencial_nota_entrada = :NOTA AND n.origem = 'M'"
                              "   AND n.data_entrada IS NOT NULL AND CAST(n.data_entrada AS date) >= :DESDE"),
               {{QStringLiteral("NOTA"), codigo(campo(t, "SEQUENCIAL_NOTA_ENTRADA"))},
                {QStringLiteral("DESDE"), desde.toDateTime().date()}}) > 0;
}

// Each check leaves through recusa when it fails, so a later one can count on the earlier ones
// having passed. The order matters: verificaPlanoUnificado reloads contaContabil and may set or
// clear the cost object, and verificaNota must see the destination that results. The history key
// is filled in last, once the line is accepted.
void DistribuicaoTituloPagar::Q_Custo_Titulo_PagarBeforePost() {
    // The user checks are not those of the billing method C.
    if (BuscaConfig(QStringLiteral("CALCULO_FATURAMENTO")).toString() != QLatin1String("METODO_C"))
        verificaUsuario();
    verificaEmpenhoDoObjeto();
    verificaPrazoMinimo();
    // This may change the cost object of the line, so the steps after it read the fields again
    // instead of relying on values taken earlier.
    if (m_contexto.plano_contas_unificado == 1)
        verificaPlanoUnificado();
    verificaNota();
    db::Query& q = *Q_Custo_Titulo_Pagar;
    const db::Field& historico = campo(q, "CODIGO_HISTORICO");
    // The line carries the history by its code, while the table stores the key, so the key is
    // derived at each post. A blank code gives Null, which also removes the key of a history the
    // user has erased.
    campo(q, "ID_HISTORICO")
        .SetValue(historico.IsNull() || historico.AsString().trimmed().isEmpty()
                      ? QVariant()
                      : xelpa::BuscaCampo(QStringLiteral("XELPA_FIS.HISTORICO"),
                                          QStringLiteral("ID_HISTORICO"), QStringLiteral("Codigo_Historico"),
                                          {}, historico.AsLargeInt()));
}

// Asks two things: whether the user may use the commitment, and whether the user may use the cost
// object with it. Under the unified chart a failed count refuses only when the account has more
// than one linked cost object, as contaContabil last recorded it; otherwise a failed count refuses
// outright.
void DistribuicaoTituloPagar::verificaUsuario() {
    db::Query& q = *Q_Custo_Titulo_Pagar;
    const QVariantMap valores{{QStringLiteral("USUARIO"), xelpa::UsuarioAtual().trimmed()},
                              {QStringLiteral("EMPENHO"), codigo(campo(q, "CODIGO_EMPENHO"))},
                              {QStringLiteral("EMPRESA"), codigo(campo(titulo(), "CODIGO_EMPRESA"))},
                              {QStringLiteral("OBJETO"), codigo(campo(q, "CODIGO_OBJETO_CUSTO"))}};
    // Binds only the parameters the statement names, since the statements differ in which of the
    // four they use. Searching for the name is enough because none of the four is the beginning of
    // another.
    auto so = [&valores](const QString& sql) {
        QVariantMap v;
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            if (sql.contains(QLatin1Char(':') + it.key()))
                v.insert(it.key(), it.value());
        return conta(sql, v);
    };
    const bool variosObjetos = contaContabil.possui_objeto_custo > 1;
    // The commitment (the account) allowed to the user.
    const int empenhos =
        unificado()
            ? so(sqlUsuarioUnificado("LEFT", false))
            : so(QStringLiteral(
                  "SELECT count(*) FROM xelpa_ger.objeto_custo_funcionario o\n"
                  "  JOIN xelpa_ger.empenho_conta e ON e.codigo_objeto_custo = o.codigo_objeto_custo\n"
                  "  JOIN xelpa_ger.empenho p ON p.codigo_empenho = e.codigo_empenho\n"
                  "  JOIN xelpa_rh.funcionario f ON f.codigo_funcionario = o.codigo_funcionario\n"
                  " WHERE e.codigo_empresa = :EMPRESA AND e.codigo_empenho = :EMPENHO AND f.username = "
                  ":USUARIO"));
    // A count of zero is not yet a refusal under the unified chart: an account with one linked
    // cost object or none goes on to the next step.
    if (empenhos == 0) {
        if (!unificado())
            recusa(QStringLiteral("Empenho Inexistente ou não permitido para o usuário!"), ui::mtWarning);
        if (variosObjetos)
            recusa(QStringLiteral("Conta Contábil Inexistente ou não permitida para o usuário!"),
                   ui::mtWarning);
    }
    // A line without a cost object has nothing more to check here; whether the account demands one
    // is decided in verificaPlanoUnificado.
    if (campo(q, "CODIGO_OBJETO_CUSTO").IsNull())
        return;
    // The cost object allowed to the user.
    const int objetos =
        unificado()
            ? so(sqlUsuarioUnificado("", true))
            : so(QStringLiteral(
                  "SELECT count(*) FROM xelpa_ger.objeto_custo o\n"
                  "  JOIN xelpa_ger.objeto_custo_funcionario c ON c.codigo_objeto_custo = "
                  "o.codigo_objeto_custo\n"
                  "  JOIN xelpa_ger.empenho_conta e ON e.codigo_objeto_custo = o.codigo_objeto_custo\n"
                  "  JOIN xelpa_rh.funcionario f ON f.codigo_funcionario = c.codigo_funcionario\n"
                  " WHERE o.codigo_objeto_custo = :OBJETO AND e.codigo_empenho = :EMPENHO"
                  "   AND e.codigo_empresa = :EMPRESA AND f.username = :USUARIO"));
    // For the unified chart this count used the inner join, so zero may mean either that the user
    // lacks the object or that the object is not linked to the account. The message names both
    // cases.
    if (objetos == 0) {
        if (m_contexto.plano_contas_unificado == 1 && variosObjetos)
            recusa(
                QStringLiteral("Objeto Custo não permitido para o usuário ou Objeto de Custo não configurado "
                               "para a conta, verifique no Plano de Contas Unificado, aba Objeto Custo!"),
                ui::mtWarning);
        if (!unificado())
            recusa(QStringLiteral("Objeto Custo Inexistente ou não permitido para o usuário!"),
                   ui::mtWarning);
    }
}

// Checks the line's combination of commitment and cost object, then the user's right to the
// object, and finally the group of the commitment. Unlike verificaUsuario it runs for every
// billing method, so under "METODO_C" the right to the cost object is still checked.
void DistribuicaoTituloPagar::verificaEmpenhoDoObjeto() {
    db::Query& q = *Q_Custo_Titulo_Pagar;
    // A line without a commitment binds Null and matches no row, so it is refused by the group
    // check at the end at the latest.
    const QVariant empenho = codigo(campo(q, "CODIGO_EMPENHO"));
    const bool variosObjetos = contaContabil.possui_objeto_custo > 1;
    // The commitment allowed for the cost object (a line without one is checked with 0).
    if (unificado()) {
        // The count alone does not refuse: an account with one linked cost object or none passes
        // even when this pair is not registered.
        if (conta(QStringLiteral(
                      "SELECT count(*) FROM xelpa_fis.conta_contabil_objeto_custo x\n"
                      "  JOIN xelpa_fis.conta_contabil cc ON cc.codigo_conta_contabil = "
                      "x.codigo_conta_contabil\n"
                      " WHERE x.codigo_objeto_custo = :OBJETO AND cc.conta = CAST(:EMPENHO AS varchar)"),
                  {{QStringLiteral("OBJETO"), codigoOuZero(campo(q, "CODIGO_OBJETO_CUSTO"))},
                   {QStringLiteral("EMPENHO"), empenho}}) == 0 &&
            variosObjetos)
            recusa(QStringLiteral("Conta Contábil não cadastrada ou não permitida para o objeto de custo!"),
                   ui::mtWarning);
    } else if (conta(QStringLiteral("SELECT count(*) FROM xelpa_ger.empenho_conta ec\n"
                                    "  JOIN xelpa_ger.empenho e ON e.codigo_empenho = ec.codigo_empenho\n"
                                    " WHERE e.ativo = 1 AND e.tipo_empenho_financeiro = '1'"
                                    "   AND ec.codigo_empenho = :EMPENHO AND ec.codigo_empresa = :EMPRESA"
                                    "   AND ec.codigo_objeto_custo = :OBJETO"),
                     {{QStringLiteral("EMPENHO"), empenho},
                      {QStringLiteral("EMPRESA"), codigo(campo(titulo(), "CODIGO_EMPRESA"))},
                      {QStringLiteral("OBJETO"), codigoOuZero(campo(q, "CODIGO_OBJETO_CUSTO"))}}) == 0) {
        recusa(QStringLiteral("Empenho não cadastrado ou não permitido para o objeto de custo!"),
               ui::mtWarning);
    }
    // The cost object allowed for the user and the commitment.
    if (!campo(q, "CODIGO_OBJETO_CUSTO").IsNull()) {
        const QVariantMap valores{{QStringLiteral("USUARIO"), xelpa::UsuarioAtual().trimmed()},
                                  {QStringLiteral("EMPENHO"), empenho},
                                  {QStringLiteral("OBJETO"), codigo(campo(q, "CODIGO_OBJETO_CUSTO"))}};
        // The "LEFT" form does not demand a link between object and account, because that pair was
        // the subject of the check above; here only the user's right to an active object counts.
        const int n =
            unificado()
                ? conta(sqlUsuarioUnificado("LEFT", true), valores)
                : conta(QStringLiteral(
                            "SELECT count(*) FROM xelpa_ger.objeto_custo o\n"
                            "  JOIN xelpa_ger.objeto_custo_funcionario c ON c.codigo_objeto_custo = "
                            "o.codigo_objeto_custo\n"
                            "  JOIN xelpa_ger.empenho_conta e ON e.codigo_objeto_custo = "
                            "o.codigo_objeto_custo\n"
                            "  JOIN xelpa_rh.funcionario f ON f.codigo_funcionario = c.codigo_funcionario\n"
                            " WHERE c.codigo_objeto_custo = :OBJETO AND e.codigo_empenho = :EMPENHO"
                            "   AND e.codigo_empresa = :EMPRESA AND f.username = :USUARIO"),
                        [&] {
                            // The company is added to a copy, because only this statement has that
                            // parameter; the unified one does not name it.
                            QVariantMap v = valores;
                            v.insert(QStringLiteral("EMPRESA"), codigo(campo(titulo(), "CODIGO_EMPRESA")));
                            return v;
                        }());
        // Zero always refuses without the unified chart. With it, the context's flag must be 1 and
        // the account must have more than one linked cost object.
        if (n == 0 && (!unificado() || (m_contexto.plano_contas_unificado == 1 && variosObjetos)))
            recusa(QStringLiteral("Objeto Custo não cadastrado ou não permitido para o usuário!"),
                   ui::mtWarning);
    }
    // The commitment's group: expenses or non-operating.
    if (conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa_ger.empenho e\n"
                  "  JOIN xelpa_ger.grupo_empenho g ON g.codigo_grupo_empenho = e.codigo_grupo_empenho\n"
                  " WHERE e.codigo_empenho = :EMPENHO AND g.tipo IN ('D', 'I')"),
              {{QStringLiteral("EMPENHO"), empenho}}) == 0)
        recusa(
            QStringLiteral(
                "O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !"),
            ui::mtError);
}

// Compares the days from emission to due date with a minimum. The company's parameters give the
// minimum first, and one set for the line's commitment takes its place. A short term can still
// pass when a release exists for this payable and user.
void DistribuicaoTituloPagar::verificaPrazoMinimo() {
    db::DataSet& t = titulo();
    int dias = 0;
    int minimo = 0;
    auto empresa = AbreConsulta(
        QStringLiteral(
            "SELECT DIAS_MINIMO_VENCIMENTO FROM XELPA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA"),
        {{QStringLiteral("EMPRESA"), codigo(campo(t, "CODIGO_EMPRESA_LOCAL"))}});
    if (!empresa->IsEmpty()) {
        // Whole days between the dates: emission on the 1st and due on the 31st of the same month
        // gives 30. A minimum of 30 is then met, and one of 31 is not.
        dias = int(campo(t, "DATA_EMISSAO").AsDate().daysTo(campo(t, "DATA_VENCIMENTO").AsDate()));
        // A payable with a payment date is excused from the company's minimum; a minimum set for
        // the commitment still applies below.
        minimo = campo(t, "DATA_BAIXA").IsNull() ? empresa->Fields(0).AsInteger() : 0;
    }
    auto doEmpenho = AbreConsulta(
        QStringLiteral("SELECT min(pe.dias_minimo_vencimento) FROM xelpa_fin.parametros_empenho pe\n"
                       "  JOIN xelpa_fin.parametros p ON p.id_parametro = pe.id_parametro\n"
                       " WHERE p.codigo_empresa = :EMPRESA AND pe.codigo_empenho = :EMPENHO"),
        {{QStringLiteral("EMPRESA"), codigo(campo(t, "CODIGO_EMPRESA"))},
         {QStringLiteral("EMPENHO"), codigo(campo(*Q_Custo_Titulo_Pagar, "CODIGO_EMPENHO"))}});
    // min() returns one row even when nothing matches, with Null in it. The -1 keeps that case
    // apart from a stored 0, which is a minimum in its own right.
    const int minimoEmpenho = doEmpenho->Fields(0).IsNull() ? -1 : doEmpenho->Fields(0).AsInteger();
    // The commitment wins even when it is lower. With 10 for the company and 30 for the
    // commitment, 30 applies; with 0 for the commitment the minimum becomes 0 and the check below
    // is skipped.
    if (minimoEmpenho >= 0)
        minimo = minimoEmpenho;
    // The release is looked up last, so it is queried only when the term is really too short. A
    // result other than 0 lets the line pass.
    if (minimo > 0 && dias < minimo &&
        xelpa::VerificaLiberacaoVencimento(
            campo(t, "NUMERO_TITULO").AsString(), xelpa::UsuarioAtual().trimmed().toUpper(),
            campo(t, "CODIGO_EMPRESA").AsChave(), campo(t, "CODIGO_FORNECEDOR").AsChave(),
            campo(t, "DATA_VENCIMENTO").AsDateTime()) == 0)
        recusa(QStringLiteral("O prazo de vencimento deve ser maior que ") + QString::number(minimo) +
                   QStringLiteral(" dias!"),
               ui::mtInformation);
}

// Applies the rules of the account behind the commitment. It is not a pure check: the account
// lookup and the clearing below can change the cost object of the line being posted.
void DistribuicaoTituloPagar::verificaPlanoUnificado() {
    db::Query& q = *Q_Custo_Titulo_Pagar;
    // Reloads contaContabil for the commitment the line has now, as the record may still describe
    // the one chosen before. The tests below depend on this call.
    verifica_conta_contabil(campo(q, "CODIGO_EMPENHO").Value());
    // An account with linked cost objects demands one of them, and it must be active. A missing
    // object is refused without running the query.
    if (contaContabil.possui_objeto_custo >= 1 &&
        (campo(q, "CODIGO_OBJETO_CUSTO").IsNull() ||
         conta(QStringLiteral("SELECT count(*) FROM xelpa_ger.objeto_custo o\n"
                              "  JOIN xelpa_fis.conta_contabil_objeto_custo x ON x.codigo_objeto_custo = "
                              "o.codigo_objeto_custo\n"
                              " WHERE o.ativo = 1 AND x.codigo_conta_contabil = :CONTA"
                              "   AND o.codigo_objeto_custo = :OBJETO"),
               {{QStringLiteral("CONTA"), contaContabil.codigo_conta_contabil},
                {QStringLiteral("OBJETO"), codigo(campo(q, "CODIGO_OBJETO_CUSTO"))}}) == 0))
        recusa(QStringLiteral(
                   "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "),
               ui::mtError);
    if (contaContabil.possui_centro_custo == 0) {
        // Code and description are cleared together, so the list does not show the name of an
        // object the line no longer has.
        campo(q, "CODIGO_OBJETO_CUSTO").Clear();
        campo(q, "DESCRICAO_OBJETO_CUSTO").Clear();
    }
    if (campo(q, "CODIGO_EMPENHO").IsNull())
        return;
    // The account must be a leaf visible to the financial module for the payable's company.
    if (conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa_ger.empenho e\n"
                  "  JOIN xelpa_ger.grupo_empenho g ON g.codigo_grupo_empenho = e.codigo_grupo_empenho\n"
                  "  JOIN xelpa_fis.conta_contabil cc ON cc.conta = CAST(e.codigo_empenho AS varchar)\n"
                  " WHERE e.ativo = 1 AND e.tipo_empenho_financeiro = '1' AND e.codigo_empenho = :EMPENHO"
                  "   AND g.tipo IN ('D', 'I')"
                  "   AND (cc.codigo_empresa = :EMPRESA OR cc.codigo_empresa IN (SELECT f.codigo_empresa"
                  " FROM xelpa_fis.filial f WHERE f.codigo_empresa_filial = :EMPRESA))"
                  "   AND xelpa_fis_pkg_conta_contabil.possui_filhos(cc.codigo_conta_contabil) = 0"),
              {{QStringLiteral("EMPENHO"), codigo(campo(q, "CODIGO_EMPENHO"))},
               {QStringLiteral("EMPRESA"), codigo(campo(titulo(), "CODIGO_EMPRESA"))}}) == 0)
        recusa(QStringLiteral("Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário "
                              "configurá-la no cadastro de Plano de Contas! "),
               ui::mtError);
}

// Refuses new lines and changes of destination when the invoice governs the distribution. An edit
// that leaves commitment and cost object alone, such as one to the observation, is still accepted.
void DistribuicaoTituloPagar::verificaNota() {
    db::Query& q = *Q_Custo_Titulo_Pagar;
    // A line being inserted did not pass through AfterEdit, so m_destinoNaEdicao says nothing
    // about it; its state alone brings it under the rule.
    const bool nova = q.State() == db::DataSetState::Insert;
    // The destination as the line had it when its edit began (a line made from the invoice and
    // still pending has no stored value yet).
    const bool mudou = campo(q, "CODIGO_EMPENHO").Value() != m_destinoNaEdicao.first ||
                       campo(q, "CODIGO_OBJETO_CUSTO").Value() != m_destinoNaEdicao.second;
    // The invoice is queried last, so posts that keep the destination do not cost a query.
    if ((nova || mudou) && DistribuicaoPelaNota())
        recusa(
            QStringLiteral("Operação não permitida ! Para ajustar a Distribuição Financeira de Títulos "
                           "originados de Notas de Entrada, é necessário ajustar a Distribuição Financeira "
                           "da Nota!"),
            ui::mtError);
}

// The generation can return early without touching the totals, so they are rebuilt here in any
// case to include the line just posted.
void DistribuicaoTituloPagar::Q_Custo_Titulo_PagarAfterPost() {
    GeraCustoTituloPagar();
    AbreTotais();
}

// Removing a line changes the distribution whatever its destination, so there is no comparison as
// in verificaNota: if the invoice governs, the deletion is refused.
void DistribuicaoTituloPagar::Q_Custo_Titulo_PagarBeforeDelete() {
    if (DistribuicaoPelaNota())
        recusa(
            QStringLiteral("Operação não permitida ! Para ajustar a Distribuição Financeira de Títulos "
                           "originados de Notas de Entrada, é necessário ajustar a Distribuição Financeira "
                           "da Nota!"),
            ui::mtError);
}

// Loads the account of a commitment into contaContabil and makes the current line follow it.
// Depending on the account, the cost object is set and locked, left for the user to choose, or
// cleared. Besides verificaPlanoUnificado, the checks in verificaUsuario and
// verificaEmpenhoDoObjeto read the record this leaves behind.
void DistribuicaoTituloPagar::verifica_conta_contabil(const QVariant& codigo_empenho) {
    // Reset before the lookup, so a Null or unknown commitment keeps nothing of the account read
    // before.
    contaContabil = {};
    if (!db::IsNull(codigo_empenho)) {
        auto q = AbreConsulta(
            QStringLiteral(
                "SELECT cc.possui_centro_custo, cc.codigo_conta_contabil, cc.conta,\n"
                "       (SELECT count(*) FROM xelpa_fis.conta_contabil_objeto_custo x"
                " WHERE x.codigo_conta_contabil = cc.codigo_conta_contabil) AS possui_objeto_custo,\n"
                "       (SELECT CASE WHEN count(*) = 1 THEN min(x.codigo_objeto_custo) END"
                " FROM xelpa_fis.conta_contabil_objeto_custo x"
                " WHERE x.codigo_conta_contabil = cc.codigo_conta_contabil) AS codigo_objeto_custo\n"
                "  FROM xelpa_fis.conta_contabil cc\n"
                " WHERE cc.conta = CAST(:CODIGO_EMPENHO AS varchar)\n"
                "   AND (cc.codigo_empresa = :CODIGO_EMPRESA OR cc.codigo_empresa IN (SELECT f.codigo_empresa"
                " FROM xelpa_fis.filial f WHERE f.codigo_empresa_filial = :CODIGO_EMPRESA))\n"
                " ORDER BY cc.codigo_conta_contabil LIMIT 1"),
            {{QStringLiteral("CODIGO_EMPENHO"),
              QVariant(decimal(codigo_empenho).ToInt64(core::RoundingMode::HalfEven))},
             {QStringLiteral("CODIGO_EMPRESA"), codigo(campo(titulo(), "CODIGO_EMPRESA"))}});
        // The account belongs to the payable's company or to the company it is a branch of. If
        // several match, the lowest account code is taken, so the choice is the same each time.
        if (!q->IsEmpty()) {
            contaContabil.existe = true;
            contaContabil.possui_centro_custo = campo(*q, "POSSUI_CENTRO_CUSTO").AsInteger();
            contaContabil.possui_objeto_custo = campo(*q, "POSSUI_OBJETO_CUSTO").AsInteger();
            // Filled only when exactly one object is linked. One link to object 42 gives count 1
            // and code 42; three links give count 3 and Null, because no single object can be
            // proposed.
            contaContabil.codigo_objeto_custo = codigo(campo(*q, "CODIGO_OBJETO_CUSTO"));
            contaContabil.codigo_conta_contabil = codigo(campo(*q, "CODIGO_CONTA_CONTABIL"));
            contaContabil.conta = campo(*q, "CONTA").AsString();
            if (!db::IsNull(contaContabil.codigo_objeto_custo))
                contaContabil.descricao =
                    xelpa::BuscaCampo(QStringLiteral("XELPA_GER.OBJETO_CUSTO"), QStringLiteral("DESCRICAO"),
                                      QStringLiteral("CODIGO_OBJETO_CUSTO"), {},
                                      contaContabil.codigo_objeto_custo)
                        .toString();
        }
    }
    db::Query& l = *Q_Custo_Titulo_Pagar;
    // The fields are written below, which needs an open row. When the call comes from BeforePost
    // the line is already in Edit or Insert, and no new edit is started.
    if (l.State() != db::DataSetState::Edit && l.State() != db::DataSetState::Insert)
        l.Edit();
    // A cost centre with exactly one cost object: that one, locked.
    if (contaContabil.possui_centro_custo == 1 && contaContabil.possui_objeto_custo == 1) {
        // There is nothing to choose, so whatever the line held before is overwritten.
        campo(l, "CODIGO_OBJETO_CUSTO").SetValue(contaContabil.codigo_objeto_custo);
        campo(l, "DESCRICAO_OBJETO_CUSTO").SetAsString(contaContabil.descricao);
        // The callback is optional, so it is tested before each call; the fields of the line are
        // set whether or not it exists.
        if (objetoCustoLivre)
            objetoCustoLivre(false);
        return;
    }
    // A cost centre with no linked object or with several: the object on the line is kept for the
    // user to decide. The control is released unless the line has origin "A", whose control is
    // left as it is.
    if (contaContabil.possui_centro_custo != 0) {
        if (objetoCustoLivre && campo(l, "ORIGEM").AsString() != QLatin1String("A"))
            objetoCustoLivre(true);
        return;
    }
    // No cost centre (or no account): never a cost object.
    campo(l, "CODIGO_OBJETO_CUSTO").Clear();
    campo(l, "DESCRICAO_OBJETO_CUSTO").Clear();
    if (objetoCustoLivre)
        objetoCustoLivre(false);
}

// Refuses a payable whose cost lines do not add up to its value. The check applies only while the
// context's AtivaOuDesativa is on, the value is not zero and the payable's species makes the
// apportionment compulsory.
void DistribuicaoTituloPagar::Verifica_Rateio() {
    db::DataSet& t = titulo();
    const core::Decimal valor = campo(t, "VALOR").AsBCD();
    if (!m_contexto.AtivaOuDesativa || valor == core::Decimal())
        return;
    if (xelpa::BuscaCampo(QStringLiteral("XELPA_FIN.ESPECIE_TITULO"),
                          QStringLiteral("obrigatorio_rateio_custo_pagar"), QStringLiteral("Codigo_especie"),
                          {}, campo(t, "CODIGO_ESPECIE").Value())
            .toInt() != 1)
        return;
    // The lines as the save will store them: the pending lines, and the stored ones this list does
    // not show (a code without its commitment row).
    AbreTotais();
    // Without lines the sum is zero, so a payable of 100 that requires an apportionment is
    // refused, not passed over.
    core::Decimal soma =
        Q_Total_Custo->IsEmpty() ? core::Decimal() : campo(*Q_Total_Custo, "VALOR_DISTRIBUIDO").AsBCD();
    // The NOT EXISTS is the exact opposite of the inner join in kSqlCusto, so no line is counted
    // twice. For a payable of 1000, lines of 900 in the list and 100 outside it agree.
    auto ocultas =
        AbreConsulta(QStringLiteral("SELECT coalesce(sum(c.valor), 0) FROM xelpa_fin.custo_titulo_pagar c"
                                    " WHERE c.sequencial_titulo_pagar = :CHAVE AND NOT EXISTS (SELECT 1"
                                    " FROM xelpa_ger.empenho e WHERE e.codigo_empenho = c.codigo_empenho)"),
                     {{QStringLiteral("CHAVE"), codigo(campo(t, "SEQUENCIAL_TITULO_PAGAR"))}});
    soma = soma + ocultas->Fields(0).AsBCD();
    const QString recusaRateio = ConfereRateio(valor, soma);
    if (recusaRateio.isEmpty())
        return;
    // Must come before recusa, which does not return: the payable is put back into edit so that
    // the user can correct it after the message.
    if (t.State() != db::DataSetState::Edit && t.State() != db::DataSetState::Insert)
        t.Edit();
    recusa(recusaRateio, ui::mtError);
}

// Lets a database routine make the lines without saving anything yet. The payable and its pending
// lines are written, the routine runs, the result is read, and all of it is rolled back. The lines
// read are then merged into the dataset as pending changes, which reach the database only through
// Grava.
void DistribuicaoTituloPagar::geraPeloBanco(const std::function<void()>& rotina) {
    db::DataSet& t = titulo();
    db::Query& q = *Q_Custo_Titulo_Pagar;
    const QVariant chave = codigo(campo(t, "SEQUENCIAL_TITULO_PAGAR"));
    std::vector<QVariantMap> linhas;
    {
        db::UnitOfWork unit(q);
        unit.Keep(t);
        unit.Keep(q);
        // The payable as it stands: its value written at once, or the whole row when it is new.
        if (xelpa::ExecutaSql(QStringLiteral("UPDATE XELPA_FIN.TITULO_PAGAR SET VALOR = :VALOR"
                                             " WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE"),
                              {{QStringLiteral("VALOR"), campo(t, "VALOR").Value()},
                               {QStringLiteral("CHAVE"), chave}}) == 0)
            unit.Apply(t);
        // The routine works on the tables, so the pending lines must be there before it runs, or
        // it would start from the older stored ones.
        unit.Apply(q);
        rotina();
        {
            // Read inside the unit, between the routine and the rollback, the only stretch in
            // which the new lines exist in the database.
            auto lidas = AbreConsulta(kSqlCusto, {{QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), chave}});
            for (lidas->First(); !lidas->Eof(); lidas->Next()) {
                QVariantMap linha;
                // The values are copied by column name into plain maps, because they are needed
                // after the rollback and after this query is gone.
                for (int i = 0; i < lidas->FieldCount(); ++i)
                    linha.insert(lidas->Fields(i).FieldName(), lidas->Fields(i).Value());
                linhas.push_back(std::move(linha));
            }
        }
        // Undoes the value update, the applied lines and the routine's work together; from here on
        // the result exists only in `linhas`.
        unit.Rollback();
    }
    // The lines read become the pending lines: those gone deleted, the new ones added, the others
    // changed where they differ.
    const QScopedValueRollback<bool> interno(m_interno, true);
    q.DisableControls();
    // Its destructor enables the controls again on every way out, including an exception in the
    // merge below.
    struct Controles {
        db::Query& q;
        ~Controles() { q.EnableControls(); }
    } controles{q};
    // Keys are compared as decimals, so the same number matches even if the two variants hold it
    // in different types.
    auto idDe = [](const QVariant& v) {
        return decimal(v);
    };
    q.First();
    while (!q.Eof()) {
        const core::Decimal id = campo(q, "ID_CUSTO_TITULO_PAGAR").AsBCD();
        const bool fica = std::any_of(linhas.begin(), linhas.end(), [&](const QVariantMap& l) {
            return idDe(l.value(QStringLiteral("ID_CUSTO_TITULO_PAGAR"))) == id;
        });
        // Next is called only for a line that stays. After a deletion the following line becomes
        // the current one, and moving on would skip it.
        if (fica)
            q.Next();
        else
            q.Delete();
    }
    for (const QVariantMap& linha : linhas) {
        const QVariant id = linha.value(QStringLiteral("ID_CUSTO_TITULO_PAGAR"));
        if (q.Locate(QStringLiteral("ID_CUSTO_TITULO_PAGAR"), id)) {
            bool igual = true;
            for (const char* nome : kColunasDaLinha)
                igual = igual && campo(q, nome).Value() == linha.value(QLatin1String(nome));
            // An equal line is left untouched, so it does not become a pending change and Alterada
            // does not report it.
            if (igual)
                continue;
            q.Edit();
        } else {
            q.Append();
            // The key the routine gave the line is kept. AfterInsert, which would draw another
            // from the sequence, is held back by m_interno.
            campo(q, "ID_CUSTO_TITULO_PAGAR").SetValue(id);
        }
        for (const char* nome : kColunasDaLinha)
            campo(q, nome).SetValue(linha.value(QLatin1String(nome)));
        q.Post();
    }
    // The merge has moved the cursor through the list, so it ends on the first line and not on the
    // one that was current before.
    q.First();
}

// Has the database make the lines of a payable that comes from an invoice. It acts when the list
// is empty or the payable's value has changed since the lines were made, and then replaces the
// list by what the routine returns.
void DistribuicaoTituloPagar::GeraCustoTituloPagar() {
    db::DataSet& t = titulo();
    db::Query& q = *Q_Custo_Titulo_Pagar;
    // The merge moves through the list and posts lines, so it must not start while the user is
    // typing one or while another internal pass is running.
    if (m_interno || !q.Active() || q.State() != db::DataSetState::Browse)
        return;
    // A payable not yet posted gets its lines after its post.
    if (t.State() == db::DataSetState::Insert || campo(t, "SEQUENCIAL_NOTA_ENTRADA").IsNull())
        return;
    const db::Field& valor = campo(t, "VALOR");
    // Lines recorded for 1000 with the payable now at 1200 count as changed, and so does a Null
    // record, for which no value is known.
    const bool valorMudou = db::IsNull(m_valorDasLinhas) || decimal(m_valorDasLinhas) != valor.AsBCD();
    // An existing list at an unchanged value is left alone; otherwise posting a line would at once
    // replace what the user typed.
    if (!q.IsEmpty() && !valorMudou)
        return;
    const QVariant desde = BuscaConfig(QStringLiteral("DATA_SISTEMA_CUSTO_NE"));
    // The emission date decides, and the starting day itself is included: with the 10th
    // configured, a payable issued on the 9th gets no lines this way and one issued on the 10th
    // does.
    if (db::IsNull(desde) || desde.toDateTime().date() > campo(t, "DATA_EMISSAO").AsDate())
        return;
    const QVariant nota = codigo(campo(t, "SEQUENCIAL_NOTA_ENTRADA"));
    const QVariant chave = codigo(campo(t, "SEQUENCIAL_TITULO_PAGAR"));
    // The routine is called before geraPeloBanco returns, so capturing the local codes by
    // reference is enough.
    geraPeloBanco([&] {
        AbreConsulta(
            QStringLiteral("SELECT xelpa_mat_pkg_nota_entrada_custo.gera_custo_titulo_pagar(:NOTA, :CHAVE)"),
            {{QStringLiteral("NOTA"), nota}, {QStringLiteral("CHAVE"), chave}});
    });
    // Recorded only after the lines were made. If the generation throws, the old value stays and
    // the next call tries again.
    m_valorDasLinhas = valor.Value();
    AbreTotais();
}

// Makes the lines from an apportionment table, through the same trial run and merge. Unlike
// GeraCustoTituloPagar it asks for no invoice, starting date or change of value, and it leaves
// m_valorDasLinhas as it was.
void DistribuicaoTituloPagar::IncluiTabelaRateio(core::Chave idTabelaRateio) {
    const QVariant chave = codigo(campo(titulo(), "SEQUENCIAL_TITULO_PAGAR"));
    geraPeloBanco([&] {
        AbreConsulta(QStringLiteral("SELECT xelpa_ger_pkg_tabela_rateio_item.incluir_custo_titulo_pagar("
                                    ":P_ID_TABELA_RATEIO, :P_SEQUENCIAL_TITULO_PAGAR)"),
                     {{QStringLiteral("P_ID_TABELA_RATEIO"), idTabelaRateio.valor()},
                      {QStringLiteral("P_SEQUENCIAL_TITULO_PAGAR"), chave}});
    });
    AbreTotais();
}

// A line still being typed counts as a change too, although it is not yet among the pending
// updates. A closed list has none.
bool DistribuicaoTituloPagar::Alterada() const {
    const db::Query& q = *Q_Custo_Titulo_Pagar;
    return q.Active() && (q.UpdatesPending() || q.State() == db::DataSetState::Edit ||
                          q.State() == db::DataSetState::Insert);
}

// Saves the payable's pending row and its lines in one unit of work. The lines first receive the
// payable's current key, since they may have been started under another one.
void DistribuicaoTituloPagar::Grava() {
    db::DataSet& t = titulo();
    db::Query& q = *Q_Custo_Titulo_Pagar;
    if (!q.Active())
        return;
    db::UnitOfWork unit(q);
    // The lines take the payable's key as it was given at its post.
    const QVariant chave = campo(t, "SEQUENCIAL_TITULO_PAGAR").Value();
    {
        // The rewriting of the key must not run the checks, nor start a new generation after each
        // post. The flag is restored at the end of this block, before the changes are applied.
        const QScopedValueRollback<bool> interno(m_interno, true);
        for (q.First(); !q.Eof(); q.Next())
            if (campo(q, "SEQUENCIAL_TITULO_PAGAR").Value() != chave) {
                q.Edit();
                campo(q, "SEQUENCIAL_TITULO_PAGAR").SetValue(chave);
                q.Post();
            }
    }
    // The payable's row first: its lines refer to it.
    if (t.State() == db::DataSetState::Browse && t.UpdatesPending())
        unit.Apply(t);
    unit.Apply(q);
    // Committed once for both, so the lines are not stored without the payable row they refer to.
    unit.Commit();
}

// Drops the line being typed first and then the lines already posted but not saved, which returns
// the list to its loaded state. The totals are rebuilt from what remains.
void DistribuicaoTituloPagar::Cancela() {
    db::Query& q = *Q_Custo_Titulo_Pagar;
    if (!q.Active())
        return;
    if (q.State() == db::DataSetState::Edit || q.State() == db::DataSetState::Insert)
        q.Cancel();
    q.CancelUpdates();
    // The lines are the stored ones again, so the value they belong to is the stored one as well.
    // A record left from a generation that was just discarded would make GeraCustoTituloPagar
    // misjudge whether the value has changed.
    m_valorDasLinhas = campo(titulo(), "VALOR").OldValue();
    AbreTotais();
}

} // namespace payables
