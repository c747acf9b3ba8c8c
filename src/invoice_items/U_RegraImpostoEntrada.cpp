#include "invoice_items/U_RegraImpostoEntrada.h"

#include "invoice_items/RegrasImpostoEntradaLote.h"

#include "framework/U_XELPA_Banco.h"
#include "invoice_items/ValidaTributacaoItem.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"

#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(lcRegraImpostoEntrada, "xelpa.invoice_items.regra_imposto_entrada")

namespace invoice_items {

namespace {

// Each ladder is one statement: every candidate row of the category (and states) inside its
// validity gets the number of the first level whose conditions it meets, the levels being tried
// from the most specific; the row of the lowest number wins, of two on one level the lower
// identifier. A row that meets no level is out. "not informed" is a null or 0 column; "= :x" never
// matches a null column. A ladder is kept in parts, so that the one-item lookup and the lookup of
// many classifications rank the rows by the same levels.
struct Escada {
    QString colunas;    // the rule's columns, in the order of the lookup's result
    QString chave;      // the rule's identifier
    QString tabela;     // the rule table
    QString apoio;      // names the levels use for the row's key columns (after the table, aliased r)
    QString candidatas; // the row's keys (besides the classification and the validity)
    QString niveis;     // the CASE that gives the level; ":id_classificacao_fiscal" the item's
};

const QString kValidade =
    QStringLiteral("   AND (r.data_inicial IS NULL OR CAST(r.data_inicial AS date) <= :Data_entrada)"
                   "   AND (r.data_final IS NULL OR :Data_entrada <= CAST(r.data_final AS date))");

const Escada kIcms{
    QStringLiteral(
        "id_parametro_imp_ent_icms, sequencial_categoria_entrada, uf_origem, uf_destino,"
        "       natureza_estabelecimento, enquadramento_estabelecimento, data_inicial, data_final,"
        "       codigo_natureza_operacao, codigo_situacao_tributaria, aliquota, aliquota_reducao,"
        "       perc_st_interno, perc_st_mva, perc_st_reducao, aliquota_diferimento, usuario_criacao,"
        "       data_criacao, usuario_alteracao, data_alteracao, id_classificacao_fiscal,"
        "       aliquota_diferencial, credita_icms, credita_icms_st, credita_diferencial_aliquota,"
        "       formato_icms_st_retido, aliquota_origem, aliquota_icms_interno"),
    QStringLiteral("id_parametro_imp_ent_icms"),
    QStringLiteral("xelpa_fis.parametro_imp_ent_icms"),
    QStringLiteral(", LATERAL (SELECT r.natureza_estabelecimento AS n, r.enquadramento_estabelecimento AS e,"
                   "                  r.id_classificacao_fiscal AS c) k"),
    QStringLiteral("r.sequencial_categoria_entrada = :sequencial_categoria_entrada"
                   "   AND r.uf_origem = :uf_origem"
                   "   AND r.uf_destino = :uf_destino"),
    QStringLiteral("CASE WHEN n = :natureza_estabelecimento AND e = :enquadramento_estabelecimento"
                   "          AND c = :id_classificacao_fiscal THEN 1"
                   "     WHEN n = :natureza_estabelecimento AND e = :enquadramento_estabelecimento"
                   "          AND coalesce(c, 0) = 0 THEN 2"
                   "     WHEN n = :natureza_estabelecimento AND coalesce(e, 0) = 0"
                   "          AND c = :id_classificacao_fiscal THEN 3"
                   "     WHEN coalesce(n, 0) = 0 AND e = :enquadramento_estabelecimento"
                   "          AND c = :id_classificacao_fiscal THEN 4"
                   "     WHEN n = :natureza_estabelecimento AND coalesce(e, 0) = 0"
                   "          AND coalesce(c, 0) = 0 THEN 5"
                   "     WHEN coalesce(n, 0) = 0 AND coalesce(e, 0) = 0"
                   "          AND c = :id_classificacao_fiscal THEN 6"
                   "     WHEN coalesce(n, 0) = 0 AND e = :enquadramento_estabelecimento"
                   "          AND coalesce(c, 0) = 0 THEN 7"
                   "     WHEN coalesce(n, 0) = 0 AND coalesce(e, 0) = 0 AND coalesce(c, 0) = 0 THEN 8"
                   " END")};

const Escada kIpi{
    QStringLiteral(
        "id_parametro_imp_ent_ipi, sequencial_categoria_entrada, id_entidade, data_inicial,"
        "       data_final, codigo_situacao_tributaria, aliquota, usuario_criacao, data_criacao,"
        "       usuario_alteracao, data_alteracao, id_classificacao_fiscal, credita_ipi, debita_ipi"),
    QStringLiteral("id_parametro_imp_ent_ipi"),
    QStringLiteral("xelpa_fis.parametro_imp_ent_ipi"),
    QString(),
    QStringLiteral("r.sequencial_categoria_entrada = :sequencial_categoria_entrada"),
    QStringLiteral("CASE WHEN r.id_classificacao_fiscal = :id_classificacao_fiscal"
                   "          AND r.id_entidade = :id_entidade THEN 1"
                   "     WHEN r.id_classificacao_fiscal = :id_classificacao_fiscal THEN 2"
                   "     WHEN coalesce(r.id_classificacao_fiscal, 0) = 0 THEN 3"
                   " END")};

const Escada kPisCofins{
    QStringLiteral(
        "id_parametro_imp_ent_piscofins, sequencial_categoria_entrada,"
        "       enquadramento_estabelecimento, id_entidade, data_inicial, data_final,"
        "       codigo_base_credito, codigo_tipo_credito, codigo_situacao_tributaria, aliquota_pis,"
        "       aliquota_cofins, credito_presumido, usuario_criacao, data_criacao,"
        "       usuario_alteracao, data_alteracao, id_classificacao_fiscal, credita_pis,"
        "       credita_cofins"),
    QStringLiteral("id_parametro_imp_ent_piscofins"),
    QStringLiteral("xelpa_fis.parametro_imp_ent_piscofins"),
    QString(),
    QStringLiteral("r.sequencial_categoria_entrada = :sequencial_categoria_entrada"),
    QStringLiteral("CASE WHEN r.id_classificacao_fiscal = :id_classificacao_fiscal"
                   "          AND coalesce(r.enquadramento_estabelecimento, 0)"
                   "              = coalesce(:enquadramento_estabelecimento, 0)"
                   "          AND coalesce(r.id_entidade, 0) = :id_entidade THEN 1"
                   "     WHEN r.id_classificacao_fiscal = :id_classificacao_fiscal"
                   "          AND coalesce(r.enquadramento_estabelecimento, 0)"
                   "              = coalesce(:enquadramento_estabelecimento, 0)"
                   "          AND coalesce(r.id_entidade, 0) = 0 THEN 2"
                   "     WHEN r.id_classificacao_fiscal = :id_classificacao_fiscal"
                   "          AND coalesce(r.enquadramento_estabelecimento, 0) = 0"
                   "          AND r.id_entidade = :id_entidade THEN 3"
                   "     WHEN r.id_classificacao_fiscal = :id_classificacao_fiscal THEN 4"
                   "     WHEN coalesce(r.id_classificacao_fiscal, 0) = 0 THEN 5"
                   " END")};

// Every level of every ladder asks the row's classification to be the item's or not informed: the
// one-item lookup asks that first, so that only those rows are ranked. Written as the rule tables'
// index has it (category, then the classification with Null as 0), so that the index finds those
// rows alone: "c = x or coalesce(c, 0) = 0" is "coalesce(c, 0) in (x, 0)" for an item's classification.
const QString kDaClassificacao = QStringLiteral(
    "   AND coalesce(r.id_classificacao_fiscal, 0) = ANY (ARRAY[:id_classificacao_fiscal, 0])");

// The one-item lookup: the candidate rows ranked, the first one, when it meets a level. A row of
// no level sorts after every other (Null last), so the first row is out only when every row is;
// asked of the first row alone, the level is worked out once a row, not again in a filter.
QString UmItem(const Escada& e) {
    return QStringLiteral("SELECT ") + e.colunas + QStringLiteral("  FROM (SELECT r.*, ") + e.niveis +
           QStringLiteral(" AS prioridade FROM ") + e.tabela + QStringLiteral(" r") + e.apoio +
           QStringLiteral(" WHERE ") + e.candidatas + kDaClassificacao + kValidade +
           QStringLiteral(" ORDER BY prioridade, ") + e.chave +
           QStringLiteral(" LIMIT 1) x WHERE prioridade IS NOT NULL");
}

// The rule's columns of a ladder's result.
QStringList NomesDasColunas(const Escada& e) {
    QStringList nomes = e.colunas.split(QLatin1Char(','));
    for (QString& n : nomes)
        n = n.trimmed();
    return nomes;
}

// The keys of the three one-item lookups, each with its type: given once, in a row of their own.
const std::pair<const char*, const char*> kChavesDoItem[] = {{"sequencial_categoria_entrada", "numeric"},
                                                             {"uf_origem", "text"},
                                                             {"uf_destino", "text"},
                                                             {"natureza_estabelecimento", "numeric"},
                                                             {"enquadramento_estabelecimento", "numeric"},
                                                             {"id_classificacao_fiscal", "numeric"},
                                                             {"id_entidade", "numeric"},
                                                             {"Data_entrada", "date"}};

// The three one-item lookups in one statement: one row, each ladder's first row side by side (ICMS,
// IPI, PIS/COFINS), Nulls where a ladder finds none. The row is read by place: its columns are named
// by their ladder's letter and place (i1... ICMS, p1... IPI, s1... PIS/COFINS), names of their own
// that cost the dataset little to declare.
// The keys come in through a row the planner cannot see into (OFFSET 0), which the ladders read
// (chave.<key>): a plan made for given values then costs what the plan for any values costs, and the
// server's own plan choice keeps its plan for any values after its first runs, whatever the rule
// tables' statistics (the plan does not depend on the values, and making one costs more than
// running it).
QString TresLadoALado() {
    static const QRegularExpression chave(QStringLiteral("(?<![:\\w]):(\\w+)"));
    const std::pair<const Escada*, QChar> partes[] = {
        {&kIcms, QLatin1Char('i')}, {&kIpi, QLatin1Char('p')}, {&kPisCofins, QLatin1Char('s')}};
    QStringList colunas, chaves;
    QString juncoes;
    for (const auto& [nome, tipo] : kChavesDoItem)
        chaves << QStringLiteral("CAST(:%1 AS %2) AS %1").arg(QLatin1String(nome), QLatin1String(tipo));
    for (const auto& [escada, letra] : partes) {
        const QStringList nomes = NomesDasColunas(*escada);
        for (int i = 0; i < nomes.size(); ++i)
            colunas << QStringLiteral("%1.%2 AS %1%3").arg(letra).arg(nomes.at(i)).arg(i + 1);
        juncoes += QStringLiteral(" LEFT JOIN LATERAL (") +
                   UmItem(*escada).replace(chave, QStringLiteral("chave.\\1")) + QStringLiteral(") ") +
                   letra + QStringLiteral(" ON true");
    }
    return QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) + QStringLiteral(" FROM (SELECT ") +
           chaves.join(QStringLiteral(", ")) + QStringLiteral(" OFFSET 0) chave") + juncoes;
}

// The lookup of many classifications (":classificacoes", an array) in one pass: the candidate rows
// are read once, each classification is paired with the rows that can reach it (those of its own
// classification and those of none), ranked by the same levels, and its first row kept.
// Only the classifications a candidate row names are ranked for themselves; every other one is
// ranked once, as a Null classification (classificacao_lote Null): for a classification no row names
// the levels that compare it with the row's ("c = x") never hold, as for Null, so the same row wins.
QString VariosItens(const Escada& e) {
    QString niveis = e.niveis;
    niveis.replace(QStringLiteral(":id_classificacao_fiscal"), QStringLiteral("r.classificacao_lote"));
    return QStringLiteral("WITH regra AS (SELECT r.* FROM ") + e.tabela + QStringLiteral(" r WHERE ") +
           e.candidatas + kValidade +
           QStringLiteral(
               "), lote AS (SELECT l.classificacao FROM unnest(CAST(:classificacoes AS numeric[]))"
               " AS l(classificacao) WHERE l.classificacao IN (SELECT id_classificacao_fiscal FROM regra)"
               " UNION ALL SELECT CAST(NULL AS numeric))"
               " SELECT DISTINCT ON (classificacao_lote) classificacao_lote, ") +
           e.colunas + QStringLiteral("  FROM (SELECT r.*, ") + niveis +
           QStringLiteral(
               " AS prioridade"
               " FROM (SELECT lote.classificacao AS classificacao_lote, regra.* FROM lote JOIN regra"
               "         ON regra.id_classificacao_fiscal = lote.classificacao"
               "        AND regra.id_classificacao_fiscal <> 0"
               "       UNION ALL"
               "       SELECT lote.classificacao, regra.* FROM lote CROSS JOIN regra"
               "        WHERE coalesce(regra.id_classificacao_fiscal, 0) = 0) r") +
           e.apoio +
           QStringLiteral(") x WHERE prioridade IS NOT NULL ORDER BY classificacao_lote, prioridade, ") +
           e.chave;
}

TRetornaRegra SemRegra() {
    return TRetornaRegra{QVariant(0)};
}

// A ladder's statement, kept prepared (a lookup runs for every item). Its plan does not depend on
// the values (the rule table by its category's index) and costs more to make than to run.
std::unique_ptr<db::Query> ConsultaDaEscada(const QString& sql) {
    auto q = ConsultaPreparada(sql);
    q->Prepare(db::PlanChoice::Generic);
    return q;
}

// Binds the lookup's keys.
template <typename Vincula> void VinculaChaves(db::Query& q, const QDateTime& dataEntrada, Vincula vincula) {
    vincula(q);
    q.ParamByName(QStringLiteral("Data_entrada")).SetAsDate(dataEntrada.date());
}

// The rule the open statement found in its `colunas` columns from `primeira` on (the first one the
// rule's identifier, Null for none): the rule's row whole, or "no rule".
TRetornaRegra Linha(db::Query& q, int primeira, int colunas) {
    if (q.IsEmpty() || q.Fields(primeira).IsNull())
        return SemRegra();
    TRetornaRegra linha;
    linha.reserve(colunas);
    for (int i = primeira; i < primeira + colunas; ++i)
        linha.append(q.Fields(i).Value());
    return linha;
}

// Runs a ladder with its keys; any failure is "no rule", written to the log.
template <typename Vincula>
void Busca(const char* regra, const QString& sql, const QDateTime& dataEntrada, Vincula vincula,
           TRetornaRegra& resultado) {
    resultado = SemRegra();
    try {
        const auto q = ConsultaDaEscada(sql);
        VinculaChaves(*q, dataEntrada, vincula);
        q->Open();
        resultado = Linha(*q, 0, q->FieldCount());
    } catch (const std::exception& e) {
        qCWarning(lcRegraImpostoEntrada, "%s: a busca da regra falhou e foi tratada como sem regra: %s",
                  regra, e.what());
    }
}

const QString& SqlICMS() {
    static const QString sql = UmItem(kIcms);
    return sql;
}
const QString& SqlIPI() {
    static const QString sql = UmItem(kIpi);
    return sql;
}
const QString& SqlPISCOFINS() {
    static const QString sql = UmItem(kPisCofins);
    return sql;
}
// Kept prepared by the server's own plan choice (see TresLadoALado): no setting of the session is
// changed around its runs.
const QString& SqlTresRegras() {
    static const QString sql = TresLadoALado();
    return sql;
}

// The statement of an item's three rules on the connection: made at its first lookup and kept as the
// connection's child (it goes with it), so that each lookup only binds it, opens it and closes it
// again (its fields taken again by name). Null without a connection, from a thread other than the
// connection's (a child cannot be given to it there), or while it is open (a lookup made inside
// another's reading makes a statement of its own).
db::Query* TresRegrasDaConexao() {
    db::Connection* c = db::Connection::Default();
    if (!c || c->thread() != QThread::currentThread())
        return nullptr;
    const QString nome = QStringLiteral("xelpa_regras_entrada_item");
    auto* q = c->findChild<db::Query*>(nome, Qt::FindDirectChildrenOnly);
    if (!q) {
        auto nova = ConsultaPreparada(SqlTresRegras());
        nova->SetDatabase(c);
        nova->setObjectName(nome);
        nova->setParent(c);
        q = nova.release();
    }
    return q->Active() ? nullptr : q;
}

// Closes a query at the end of its reading, whatever becomes of it.
struct FechaAoFim {
    db::Query& q;
    ~FechaAoFim() {
        try {
            q.Close();
        } catch (...) {
        }
    }
};

// Each tax's keys, bound by name.
auto VinculaICMS(qint64 categoria, const QString& ufOrigem, const QString& ufDestino, qint64 natureza,
                 qint64 enquadramento, qint64 classificacaoFiscal) {
    return [=](db::Query& q) {
        q.ParamByName(QStringLiteral("sequencial_categoria_entrada")).SetAsBCD(categoria);
        q.ParamByName(QStringLiteral("uf_origem")).SetAsString(ufOrigem);
        q.ParamByName(QStringLiteral("uf_destino")).SetAsString(ufDestino);
        q.ParamByName(QStringLiteral("natureza_estabelecimento")).SetAsBCD(natureza);
        q.ParamByName(QStringLiteral("enquadramento_estabelecimento")).SetAsBCD(enquadramento);
        q.ParamByName(QStringLiteral("id_classificacao_fiscal")).SetAsBCD(classificacaoFiscal);
    };
}
auto VinculaIPI(qint64 categoria, qint64 classificacaoFiscal, qint64 entidade) {
    return [=](db::Query& q) {
        q.ParamByName(QStringLiteral("sequencial_categoria_entrada")).SetAsBCD(categoria);
        q.ParamByName(QStringLiteral("id_classificacao_fiscal")).SetAsBCD(classificacaoFiscal);
        q.ParamByName(QStringLiteral("id_entidade")).SetAsBCD(entidade);
    };
}
auto VinculaPISCOFINS(qint64 categoria, qint64 classificacaoFiscal, qint64 enquadramento, qint64 entidade) {
    return [=](db::Query& q) {
        q.ParamByName(QStringLiteral("sequencial_categoria_entrada")).SetAsBCD(categoria);
        q.ParamByName(QStringLiteral("id_classificacao_fiscal")).SetAsBCD(classificacaoFiscal);
        q.ParamByName(QStringLiteral("enquadramento_estabelecimento")).SetAsBCD(enquadramento);
        q.ParamByName(QStringLiteral("id_entidade")).SetAsBCD(entidade);
    };
}

} // namespace

bool VerificaImpostoEntradaAutomatico() {
    return !db::IsNull(xelpa::BuscaConfig(QStringLiteral("inicio_imposto_entrada_auto")));
}

QVariant InicioImpostoEntradaAutomatico() {
    db::Query q(nullptr);
    q.SQL().Add(QStringLiteral("SELECT inicio_imposto_entrada_auto FROM xelpa.config_xelpa"));
    q.Open();
    if (q.IsEmpty())
        return QVariant();
    const db::Field& inicio = q.FieldByName(QStringLiteral("inicio_imposto_entrada_auto"));
    // A null column reads as the zero date.
    return inicio.IsNull() ? QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0)))
                           : QVariant(inicio.AsDateTime());
}

void BuscaRegraICMS(qint64 categoria, const QString& ufOrigem, const QString& ufDestino, qint64 natureza,
                    qint64 enquadramento, qint64 classificacaoFiscal, const QDateTime& dataEntrada,
                    TRetornaRegra& resultado) {
    Busca("BuscaRegraICMS", SqlICMS(), dataEntrada,
          VinculaICMS(categoria, ufOrigem, ufDestino, natureza, enquadramento, classificacaoFiscal),
          resultado);
}

void BuscaRegraIPI(qint64 categoria, qint64 classificacaoFiscal, qint64 entidade,
                   const QDateTime& dataEntrada, TRetornaRegra& resultado) {
    Busca("BuscaRegraIPI", SqlIPI(), dataEntrada, VinculaIPI(categoria, classificacaoFiscal, entidade),
          resultado);
}

void BuscaRegraPISCOFINS(qint64 categoria, qint64 classificacaoFiscal, qint64 enquadramento, qint64 entidade,
                         const QDateTime& dataEntrada, TRetornaRegra& resultado) {
    Busca("BuscaRegraPISCOFINS", SqlPISCOFINS(), dataEntrada,
          VinculaPISCOFINS(categoria, classificacaoFiscal, enquadramento, entidade), resultado);
}

RegrasItemEntrada BuscaRegrasItem(const ChavesRegraItem& c) {
    RegrasItemEntrada r;
    try {
        std::unique_ptr<db::Query> propria;
        db::Query* q = TresRegrasDaConexao();
        if (!q) {
            propria = ConsultaPreparada(SqlTresRegras());
            q = propria.get();
        }
        const FechaAoFim fecha{*q};
        const auto icms =
            VinculaICMS(c.categoria, c.ufOrigem, c.ufDestino, c.natureza, c.enquadramento, c.classificacao);
        const auto ipi = VinculaIPI(c.categoria, c.classificacao, c.entidade);
        const auto pisCofins = VinculaPISCOFINS(c.categoria, c.classificacao, c.enquadramento, c.entidade);
        VinculaChaves(*q, c.dataEntrada, [&](db::Query& q) {
            icms(q);
            ipi(q);
            pisCofins(q);
        });
        q->Open();
        static const int colunas[] = {int(NomesDasColunas(kIcms).size()), int(NomesDasColunas(kIpi).size()),
                                      int(NomesDasColunas(kPisCofins).size())};
        TRetornaRegra* destinos[] = {&r.icms, &r.ipi, &r.pisCofins};
        for (int i = 0, primeira = 0; i < 3; primeira += colunas[i], ++i)
            *destinos[i] = Linha(*q, primeira, colunas[i]);
        return r;
    } catch (const std::exception&) {
        // The statement failed: each rule is looked up alone, its own failure logged and taken as
        // no rule.
    }
    BuscaRegraICMS(c.categoria, c.ufOrigem, c.ufDestino, c.natureza, c.enquadramento, c.classificacao,
                   c.dataEntrada, r.icms);
    BuscaRegraIPI(c.categoria, c.classificacao, c.entidade, c.dataEntrada, r.ipi);
    BuscaRegraPISCOFINS(c.categoria, c.classificacao, c.enquadramento, c.entidade, c.dataEntrada,
                        r.pisCofins);
    return r;
}

bool RegraEncontrada(const TRetornaRegra& regra) {
    return !regra.isEmpty() && regra.first().toDouble() > 0;
}

// The ladders' statements for many classifications at once.
QString SqlRegrasICMS() {
    return VariosItens(kIcms);
}

QString SqlRegrasIPI() {
    return VariosItens(kIpi);
}

QString SqlRegrasPISCOFINS() {
    return VariosItens(kPisCofins);
}

} // namespace invoice_items
