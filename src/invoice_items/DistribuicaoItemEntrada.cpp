/*
 * Splits the value of an inbound invoice item over commitments, cost objects and assets, held as
 * rows of xelpa_mat.objeto_custo_item_entrada. The Cria functions build the queries, and their
 * Abre counterparts bind the item's keys and open them. A new row takes its keys from the item and
 * its value from the open totals query, so the totals have to be opened first. The row check runs
 * its tests in a fixed order and returns the first refusal, or nothing; some tests also write to
 * the row, even when they then refuse it. Routines that change stored data run inside a unit of
 * work.
 */
#include "invoice_items/DistribuicaoItemEntrada.h"

#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_XELPA_Banco.h"
#include "invoice_items/ConsultasItem.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/text/Numbers.h"

namespace invoice_items {

using core::Decimal;

namespace {

// The company's own accounts and those of the companies it is a branch of.
const char* const kEmpresaDaConta =
    "(c.codigo_empresa = :EMPRESA OR c.codigo_empresa IN (SELECT f.codigo_empresa FROM xelpa_fis.filial f "
    "WHERE f.codigo_empresa_filial = :EMPRESA))";

// A commitment code as the account number it stands for.
const char* const kContaDoEmpenho = "c.conta = CAST(CAST(:EMPENHO AS numeric(20,0)) AS varchar)";

// Binds the item's keys under the parameter names that the caller's SQL uses, since the queries
// here name them differently. A null almoxarifado skips the warehouse, for SQL that has no such
// parameter, such as the totals query.
void ParametrosItem(db::Query& q, const db::DataSet& item, const char* nota, const char* material,
                    const char* almoxarifado) {
    q.ParamByName(QLatin1String(nota)).SetValue(ValorDe(item, QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")));
    q.ParamByName(QLatin1String(material)).SetValue(ValorDe(item, QStringLiteral("CODIGO_MATERIAL")));
    if (almoxarifado)
        q.ParamByName(QLatin1String(almoxarifado))
            .SetValue(ValorDe(item, QStringLiteral("CODIGO_ALMOXARIFADO")));
}

// An empty campo marks a refusal that points at no single field, as with the written-off asset
// messages.
std::optional<RecusaDistribuicao> Recusa(const QString& mensagem, ui::MsgDlgType tipo,
                                         const QString& campo = {}) {
    return RecusaDistribuicao{mensagem, tipo, campo};
}

// Balance: the row may take at most what the item's value leaves after the item's other rows.
std::optional<RecusaDistribuicao> VerificaSaldo(const db::DataSet& linha, const db::DataSet& item) {
    // Excluding the row's own id keeps an edited row from being counted twice, once as stored and
    // once as typed. The id must already be set: a comparison with null matches nothing, and the
    // other rows would sum to 0. NovaLinhaDistribuicao sets it when the row is created.
    auto q = NovaConsulta(QStringLiteral(
        "SELECT coalesce(sum(o.valor), 0) soma FROM xelpa_mat.objeto_custo_item_entrada o "
        "WHERE o.sequencial_nota_entrada = :NOTA AND o.codigo_material = :MATERIAL "
        "AND o.codigo_almoxarifado = :ALMOXARIFADO AND o.id_objeto_custo_item_entrada <> :ID"));
    ParametrosItem(*q, item, "NOTA", "MATERIAL", "ALMOXARIFADO");
    q->ParamByName(QStringLiteral("ID"))
        .SetValue(ValorDe(linha, QStringLiteral("ID_OBJETO_CUSTO_ITEM_ENTRADA")));
    q->Open();
    const Decimal outras = q->FieldByName(QStringLiteral("SOMA")).AsBCD();
    // With goods 100.00, IPI 5.00, freight 10.00, the other parts 0 and other rows holding 60.00,
    // the available value is 55.00. A row of 55.00 passes, because the test below is strict, and
    // one of 55.01 is refused. Both sides are rounded to two places the same way, so a difference
    // beyond the cents does not refuse a row.
    const Decimal disponivel = (DecimalDe(item, "DESPESAS_ACESSORIAS") + DecimalDe(item, "VALOR_MERCADORIA") +
                                DecimalDe(item, "VALOR_IPI") + DecimalDe(item, "VALOR_FRETE") - outras +
                                DecimalDe(item, "VALOR_ICMS_ST"))
                                   .Round(2, core::RoundingMode::HalfEven);
    if (disponivel < DecimalDe(linha, "VALOR").Round(2, core::RoundingMode::HalfEven))
        return Recusa(QStringLiteral("Valor maior que saldo a ser Distribuído!!!"), ui::mtWarning,
                      QStringLiteral("VALOR"));
    return std::nullopt;
}

// Asset: the asset of the row, when the dialog asks for one, must exist and not be written off,
// nor may the row's cost object belong to a written-off asset.
std::optional<RecusaDistribuicao> VerificaBem(db::DataSet& linha) {
    // ID_BEM is derived from the typed CODIGO_BEM on each check. Clearing it on an empty code
    // keeps the id of an earlier choice from surviving after the user erases the code.
    db::Field& idBem = linha.FieldByName(QStringLiteral("ID_BEM"));
    const QVariant codigo = ValorDe(linha, QStringLiteral("CODIGO_BEM"));
    if (Vazio(codigo))
        idBem.Clear();
    else
        idBem.SetValue(xelpa::BuscaCampo(QStringLiteral("XELPA_FIS.BEM"), QStringLiteral("ID_BEM"),
                                         QStringLiteral("CODIGO_BEM"), {}, codigo));
    // An empty code and a code whose lookup gives null end in this same refusal, so past this
    // point the id holds a value.
    if (idBem.IsNull())
        return Recusa(QStringLiteral("É obrigatório a escolha um patrimônio.!"), ui::mtWarning,
                      QStringLiteral("CODIGO_BEM"));
    auto baixa = NovaConsulta(QStringLiteral("SELECT data_baixa FROM xelpa_fis.bem WHERE id_bem = :ID"));
    baixa->ParamByName(QStringLiteral("ID")).SetValue(idBem.Value());
    baixa->Open();
    // Only the presence of a write-off date counts, not its value: a date still to come refuses
    // the row too.
    if (!baixa->IsEmpty() && !baixa->FieldByName(QStringLiteral("DATA_BAIXA")).IsNull())
        return Recusa(
            QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O Bem informado já foi baixado. Por favor verifique."),
            ui::mtError);
    // The cost object is optional here, so an empty one skips the test. When several assets share
    // it, the one with the lowest id_bem decides, and a cost object tied to no asset passes.
    const QVariant objeto = ValorDe(linha, QStringLiteral("CODIGO_OBJETO_CUSTO"));
    if (!Vazio(objeto)) {
        auto q = NovaConsulta(
            QStringLiteral("SELECT data_baixa FROM xelpa_fis.bem WHERE codigo_objeto_custo = :OBJETO "
                           "ORDER BY id_bem LIMIT 1"));
        q->ParamByName(QStringLiteral("OBJETO")).SetValue(objeto);
        q->Open();
        if (!q->IsEmpty() && !q->FieldByName(QStringLiteral("DATA_BAIXA")).IsNull())
            return Recusa(
                QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O Objeto de Custo informado está vinculado a um "
                               "Bem que já foi baixado. Por favor verifique."),
                ui::mtError);
    }
    return std::nullopt;
}

// Account: under the unified chart, the commitment's account decides the cost object and must be a
// usable leaf account of the company.
std::optional<RecusaDistribuicao> VerificaConta(db::DataSet& linha, const db::DataSet& item,
                                                const ContextoLinhaDistribuicao& ctx) {
    // A caller that has already read the account passes it in ctx.conta and spares a second query;
    // it must then belong to the row's current commitment, as nothing here compares the two.
    const ContaContabilEmpenho conta =
        ctx.conta ? *ctx.conta
                  : LeContaContabil(ValorDe(linha, QStringLiteral("CODIGO_EMPENHO")), ctx.empresa);
    db::Field& objeto = linha.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    // possuiObjetoCusto is a count of the cost objects linked to the account, not a flag. From one
    // link on, the row's cost object must be among them and active; an empty one matches nothing
    // and is refused as well. With a count of 0 this test is skipped.
    if (conta.possuiObjetoCusto >= 1) {
        auto q = NovaConsulta(QStringLiteral(
            "SELECT 1 FROM xelpa_fis.conta_contabil_objeto_custo x JOIN xelpa_ger.objeto_custo o "
            "ON o.codigo_objeto_custo = x.codigo_objeto_custo AND o.ativo = 1 "
            "WHERE x.codigo_conta_contabil = :CONTA AND x.codigo_objeto_custo = :OBJETO"));
        q->ParamByName(QStringLiteral("CONTA")).SetValue(conta.codigoContaContabil);
        q->ParamByName(QStringLiteral("OBJETO")).SetValue(objeto.Value());
        q->Open();
        if (q->IsEmpty())
            return Recusa(
                QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de "
                               "Rateio! "),
                ui::mtError, QStringLiteral("CODIGO_OBJETO_CUSTO"));
    }
    // An account without a cost centre keeps no cost object, so the row's is erased. This stays
    // after the test above, which needs the value as the user chose it.
    if (conta.possuiCentroCusto == 0 && !objeto.IsNull())
        objeto.Clear();
    const QVariant empenho = ValorDe(linha, QStringLiteral("CODIGO_EMPENHO"));
    // Without a commitment there is no account number to look for, so the remaining test is
    // skipped and the row passes.
    if (Vazio(empenho))
        return std::nullopt;
    // One row is enough to prove all the conditions together: the commitment is active and of the
    // required types, the account bears its number and shares its group, belongs to the company or
    // one it is a branch of, has no child accounts and passes the reference filter. The refusal
    // therefore cannot tell which condition failed. The three texts go in through a single arg
    // call, which does not look for markers inside the inserted text.
    auto q = NovaConsulta(
        QStringLiteral(
            "SELECT 1 FROM xelpa_ger.empenho p "
            "JOIN xelpa_ger.grupo_empenho g ON g.codigo_grupo_empenho = p.codigo_grupo_empenho "
            "AND g.tipo IN ('D', 'I') "
            "JOIN xelpa_fis.conta_contabil c ON %1 AND c.codigo_grupo_empenho = g.codigo_grupo_empenho "
            "WHERE p.codigo_empenho = :EMPENHO AND p.ativo = 1 AND p.tipo_empenho_financeiro = '1' AND %2 "
            "AND xelpa_fis_pkg_conta_contabil.possui_filhos(c.codigo_conta_contabil) = 0 "
            "AND %3")
            .arg(QLatin1String(kContaDoEmpenho), QLatin1String(kEmpresaDaConta),
                 FiltroContaReferenciada(QStringLiteral("c.codigo_conta_contabil"))));
    q->ParamByName(QStringLiteral("EMPENHO")).SetValue(empenho);
    // EMPRESA serves both the company condition and the text of FiltroContaReferenciada, which
    // also brings in NOTA, MATERIAL and REFERENCIADA. A parameter added to that filter has to be
    // bound here too.
    q->ParamByName(QStringLiteral("EMPRESA")).SetValue(ctx.empresa);
    q->ParamByName(QStringLiteral("NOTA")).SetValue(ctx.nota);
    q->ParamByName(QStringLiteral("MATERIAL")).SetValue(ValorDe(item, QStringLiteral("CODIGO_MATERIAL")));
    q->ParamByName(QStringLiteral("REFERENCIADA")).SetAsInteger(ctx.referenciada);
    q->Open();
    if (q->IsEmpty())
        return Recusa(
            QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo "
                           "Financeiro! É necessário configurá-la no cadastro de Plano de Contas! "),
            ui::mtError, QStringLiteral("CODIGO_EMPENHO"));
    return std::nullopt;
}

// The maintenance order the category demands must be one of the invoice's purchase orders' orders.
std::optional<RecusaDistribuicao> VerificaOrdemManutencao(const db::DataSet& linha,
                                                          const ContextoLinhaDistribuicao& ctx) {
    // A typed 0 is treated like an empty order, and further down a quantity of 0 is refused in the
    // same way.
    const QVariant ordem = ValorDe(linha, QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL"));
    if (Vazio(ordem) || DecimalDe(linha, "NUM_OS_MANUTENCAO_INDUSTRIAL").IsZero())
        return Recusa(QStringLiteral("Atenção! A categoria exige que seja informada a ordem de serviço na "
                                     "distribuição financeira do item!"),
                      ui::mtWarning, QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL"));
    if (DecimalDe(linha, "QUANTIDADE_OS_MANUTENCAO").IsZero())
        return Recusa(
            QStringLiteral("Atenção! A categoria exige que seja informada a quantidade executada da "
                           "ordem de serviço na distribuição financeira do item!"),
            ui::mtWarning, QStringLiteral("QUANTIDADE_OS_MANUTENCAO"));
    // Counts the purchase requests behind the invoice that carry a service order, and how many of
    // them carry this one. The joins may repeat a request, so the counts serve only to tell zero
    // from more than zero.
    auto q = NovaConsulta(QStringLiteral(
        "SELECT count(*) total, count(*) FILTER (WHERE s.sequencial_ordem_servico = :ORDEM) desta "
        "FROM xelpa_mat.ordem_compra_entregue e "
        "JOIN xelpa_mat.ordem_compra oc ON oc.ano_ordem_compra = e.ano_ordem_compra "
        "AND oc.numero_ordem_compra = e.numero_ordem_compra "
        "JOIN xelpa_mat.processo_compra p ON p.ano_processo = oc.ano_processo AND p.numero_processo = "
        "oc.numero_processo "
        "JOIN xelpa_mat.solicitacao_compra s ON s.ano_processo = p.ano_processo AND s.numero_processo = "
        "p.numero_processo "
        "WHERE e.sequencial_nota_entrada = :NOTA AND s.sequencial_ordem_servico IS NOT NULL"));
    q->ParamByName(QStringLiteral("ORDEM")).SetValue(ordem);
    q->ParamByName(QStringLiteral("NOTA")).SetValue(ctx.nota);
    q->Open();
    // If the requests point to orders 10 and 12, a typed 12 gives total 2 and desta 1 and passes,
    // while 15 gives desta 0 and is refused. An invoice whose purchase orders lead to no service
    // order has total 0 and accepts whichever order was typed.
    if (q->FieldByName(QStringLiteral("TOTAL")).AsInteger() > 0 &&
        q->FieldByName(QStringLiteral("DESTA")).AsInteger() == 0)
        return Recusa(
            QStringLiteral("Atenção! A categoria exige que seja informada a ordem de serviço na "
                           "distribuição financeira do item que esteja relacionado com as Orden(s) de "
                           "Compra(s) informado(s) na Nota de Entrada!"),
            ui::mtWarning, QStringLiteral("NUM_OS_MANUTENCAO_INDUSTRIAL"));
    return std::nullopt;
}

// Values are bound by position, so the list must follow the order in which the parameters appear
// in the call text; a swapped pair would bind without notice. Routines called through SELECT also
// go through ExecSQL because their result is not read.
void ChamaRotina(const QString& chamada, const std::vector<QVariant>& valores) {
    auto q = NovaConsulta(chamada);
    for (size_t i = 0; i < valores.size(); ++i)
        q->GetParams()[int(i)].SetValue(valores[i]);
    db::UnitOfWork::Run([&](db::UnitOfWork&) { q->ExecSQL(); });
}

} // namespace

// The joined descriptions are for display, while the write statements cover just the columns of
// the table itself. The commitment is an inner join, so a row without one is not listed; the other
// joins are outer and leave their columns null. When a row has both a fleet order and an
// industrial one, the fleet order gives the number, and its opening date, when present, the
// description.
db::Query* CriaObjetoCustoEmpenho(QObject* dono) {
    const QString sql = QStringLiteral(
        "SELECT o.id_objeto_custo_item_entrada, o.sequencial_nota_entrada, o.codigo_material, "
        "o.codigo_almoxarifado, o.codigo_empenho, o.codigo_objeto_custo, o.valor, o.id_bem, "
        "o.quantidade_combustivel, o.km_atual, o.num_os_manutencao_industrial, o.quantidade_os_manutencao, "
        "o.num_os_frotas, e.descricao descricao_empenho, oc.descricao descricao_objeto_custo, b.codigo_bem, "
        "b.descricao descricao_bem, "
        "substr(coalesce(to_char(fo.data_abertura, 'DD/MM/YYYY HH24:MI:SS'), mo.descricao_ordem_servico), 1, "
        "255) "
        "desc_ordem_servico, coalesce(o.num_os_frotas, o.num_os_manutencao_industrial) num_os_servico "
        "FROM xelpa_mat.objeto_custo_item_entrada o "
        "JOIN xelpa_ger.empenho e ON e.codigo_empenho = o.codigo_empenho "
        "LEFT JOIN xelpa_ger.objeto_custo oc ON oc.codigo_objeto_custo = o.codigo_objeto_custo "
        "LEFT JOIN xelpa_fis.bem b ON b.id_bem = o.id_bem "
        "LEFT JOIN xelpa_fro.ordem_servico fo ON fo.sequencial_ordem_servico = o.num_os_frotas "
        "LEFT JOIN xelpa_man.ordem_servico mo ON mo.sequencial_ordem_servico = "
        "o.num_os_manutencao_industrial "
        "WHERE o.codigo_material = :MATERIAL AND o.codigo_almoxarifado = :ALMOXARIFADO "
        "AND o.sequencial_nota_entrada = :SEQUENCIAL_NOTA_ENTRADA "
        "ORDER BY o.id_objeto_custo_item_entrada");
    // One list feeds both INSERT and UPDATE, so the two cannot drift apart. It is split on a comma
    // followed by one space, and a name added with other spacing would break the generated SQL. A
    // column added here must also be in the SELECT above to have a field to take its value from.
    const QString colunas = QStringLiteral(
        "id_objeto_custo_item_entrada, sequencial_nota_entrada, codigo_material, codigo_almoxarifado, "
        "codigo_empenho, codigo_objeto_custo, valor, id_bem, quantidade_combustivel, km_atual, "
        "num_os_manutencao_industrial, quantidade_os_manutencao, num_os_frotas");
    QStringList valores;
    QStringList sets;
    for (const QString& c : colunas.split(QStringLiteral(", "))) {
        // For valor this yields ":VALOR" for the INSERT and the next line "valor = :VALOR" for the
        // UPDATE.
        valores << u':' + c.toUpper();
        sets << c + QStringLiteral(" = :") + c.toUpper();
    }
    // The UPDATE writes the id column too, so its WHERE uses the separate OLD_ parameter to keep
    // the key being searched for apart from the id being written.
    return xelpa::CriaConsulta(
        dono, QStringLiteral("Q_Objeto_Custo_Empenho"), sql,
        QStringLiteral("INSERT INTO xelpa_mat.objeto_custo_item_entrada (%1) VALUES (%2)")
            .arg(colunas, valores.join(QStringLiteral(", "))),
        QStringLiteral("UPDATE xelpa_mat.objeto_custo_item_entrada SET %1 "
                       "WHERE id_objeto_custo_item_entrada = :OLD_ID_OBJETO_CUSTO_ITEM_ENTRADA")
            .arg(sets.join(QStringLiteral(", "))),
        QStringLiteral("DELETE FROM xelpa_mat.objeto_custo_item_entrada "
                       "WHERE id_objeto_custo_item_entrada = :OLD_ID_OBJETO_CUSTO_ITEM_ENTRADA"));
}

// Closed first so that the rows of the previous item go away and the new keys take effect. The
// display formats are set again after each Open, on the fields of the opened query.
void AbreObjetoCustoEmpenho(db::Query& q, const db::DataSet& item) {
    q.Close();
    ParametrosItem(q, item, "SEQUENCIAL_NOTA_ENTRADA", "MATERIAL", "ALMOXARIFADO");
    q.Open();
    q.FieldByName(QStringLiteral("VALOR")).DisplayFormat = QStringLiteral(",0.00");
    q.FieldByName(QStringLiteral("QUANTIDADE_COMBUSTIVEL")).DisplayFormat = QStringLiteral("##,###,##0.00");
    q.FieldByName(QStringLiteral("KM_ATUAL")).DisplayFormat = QStringLiteral("##,###,##0");
    q.FieldByName(QStringLiteral("QUANTIDADE_OS_MANUTENCAO")).DisplayFormat =
        QStringLiteral("###,###,##0.00");
}

// Worked example: item total and goods value 500, expenses 20, freight 30, invoice products 1000,
// invoice discount 100, already distributed 200. The item's discount share is 100 * 500 / 1000 =
// 50, so a_distribuir is 500 + 20 + 30 - 50 - 200 = 300. A discount on another item, or a positive
// VALOR_DESCONTO on this one, drops the share and gives 350. The tests for tp = 0 prevent a
// division by zero. A material entered more than once on the invoice gives several rows, each with
// the same distributed sum.
db::Query* CriaTotalCusto(QObject* dono) {
    auto* q = new db::Query(dono);
    q->setObjectName(QStringLiteral("Q_Total_Custo"));
    // TP: products and services of the invoice; D: its discount; DIST: what the rows of the
    // invoice's material hold (any warehouse). The balance is the item's total with its accessory
    // expenses and freight. The item's share of D counts only while no other
    // item carries its own discount.
    q->SQL().SetText(QStringLiteral(
        "SELECT x.dist valor_distribuido, x.vt + x.desp valor_total, x.valor_mercadoria, "
        "coalesce(round((x.vt + x.desp + x.frete) - x.desc_prop, 2) - x.dist, 0) a_distribuir_, "
        "x.vt + x.desp - x.desc_prop vlr_aux, "
        "coalesce(round(CASE WHEN x.perc = 0 THEN x.vt + x.desp + x.frete "
        "ELSE x.vt + x.desp + x.frete - x.desconto_nota END, 2) "
        "- x.dist, 0) a_distribuir "
        "FROM (SELECT i.sequencial_item_entrada, coalesce(i.valor_total, 0) vt, "
        "coalesce(i.despesas_acessorias, 0) desp, coalesce(i.valor_frete, 0) frete, i.valor_mercadoria, "
        "CASE WHEN t.tp > 0 THEN t.d * coalesce(i.valor_total, 0) / t.tp ELSE 0 END desc_prop, "
        "CASE WHEN od.outros + t.vd > 0 OR t.tp = 0 OR t.d = 0 THEN 0 ELSE t.d * 100 / t.tp END perc, "
        "CASE WHEN od.outros + t.vd > 0 OR t.tp = 0 THEN 0 "
        "ELSE round(t.d * coalesce(i.valor_mercadoria, 0) / t.tp, 2) END desconto_nota, s.dist "
        "FROM xelpa_mat.item_entrada i "
        "JOIN xelpa_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada "
        "CROSS JOIN LATERAL (SELECT coalesce(n.total_produtos, 0) + coalesce(n.valor_servico, 0) tp, "
        "coalesce(n.descontos, 0) d, coalesce(CAST(:VALOR_DESCONTO AS numeric), 0) vd) t "
        "CROSS JOIN LATERAL (SELECT coalesce(sum(o.valor), 0) dist FROM xelpa_mat.objeto_custo_item_entrada "
        "o "
        "WHERE o.sequencial_nota_entrada = i.sequencial_nota_entrada AND o.codigo_material = "
        "i.codigo_material) s "
        "CROSS JOIN LATERAL (SELECT coalesce(sum(oi.valor_desconto_item), 0) outros FROM "
        "xelpa_mat.item_entrada oi "
        "WHERE oi.sequencial_nota_entrada = i.sequencial_nota_entrada "
        "AND oi.sequencial_item_entrada <> i.sequencial_item_entrada) od "
        "WHERE i.sequencial_nota_entrada = :NOTA_ENTRADA AND i.codigo_material = :MATERIAL) x "
        "ORDER BY x.sequencial_item_entrada"));
    return q;
}

void AbreTotalCusto(db::Query& q, const db::DataSet& item) {
    q.Close();
    // No warehouse is bound, because the totals add up the material's rows over all its
    // warehouses.
    ParametrosItem(q, item, "NOTA_ENTRADA", "MATERIAL", nullptr);
    // The item's own discount comes from the dataset row and not from the table, so a value just
    // typed already counts. The other figures are read from stored rows.
    q.ParamByName(QStringLiteral("VALOR_DESCONTO"))
        .SetValue(ValorDe(item, QStringLiteral("VALOR_DESCONTO_ITEM")));
    q.Open();
    q.FieldByName(QStringLiteral("VALOR_DISTRIBUIDO")).DisplayFormat = QStringLiteral(",0.00");
    q.FieldByName(QStringLiteral("A_DISTRIBUIR")).DisplayFormat = QStringLiteral(",0.00");
}

// Both conditions are needed: a balance of 0 with 300.00 distributed is a finished item, whereas 0
// with nothing distributed is an item that had no value to split. A negative balance gives false,
// and so do totals that are closed or empty.
bool SemSaldoParaDistribuir(const db::DataSet& totalCusto) {
    if (!totalCusto.Active() || totalCusto.IsEmpty())
        return false;
    return DecimalDe(totalCusto, "A_DISTRIBUIR").IsZero() &&
           DecimalDe(totalCusto, "VALOR_DISTRIBUIDO") > Decimal();
}

// The link is kept on the expense, so one distribution row may have several trip expenses. Only a
// SELECT is set, so the query brings no write statements of its own.
db::Query* CriaViagemDespesa(QObject* dono) {
    auto* q = new db::Query(dono);
    q->setObjectName(QStringLiteral("Q_Viagem_Despesa"));
    q->SQL().SetText(
        QStringLiteral("SELECT d.id_cte_viagem, d.id_cte_viagem_despesa FROM xelpa_fis.cte_viagem_despesa d "
                       "WHERE d.id_objeto_custo_item_entrada = :ID_OBJETO_CUSTO_ITEM_ENTRADA "
                       "ORDER BY d.id_cte_viagem_despesa"));
    return q;
}

void AbreViagemDespesa(db::Query& q, const QVariant& idObjetoCustoItemEntrada) {
    Reabre(q, QStringLiteral("ID_OBJETO_CUSTO_ITEM_ENTRADA"), idObjetoCustoItemEntrada);
}

// The id is drawn from the sequence at once, before any save, because the balance check needs it
// to leave the row itself out.
void NovaLinhaDistribuicao(db::DataSet& linha, const db::DataSet& item, const db::DataSet& totalCusto) {
    linha.FieldByName(QStringLiteral("ID_OBJETO_CUSTO_ITEM_ENTRADA"))
        .SetAsChave(xelpa::ProximaSequencia(QStringLiteral("XELPA_MAT.SQ_OBJETO_CUSTO_ITEM_ENTRADA")));
    // Proposes the whole remaining balance, for example 300.00 when 300.00 is left, which the user
    // may lower to split the item further. Without open totals the value stays as it was.
    if (totalCusto.Active() && !totalCusto.IsEmpty())
        linha.FieldByName(QStringLiteral("VALOR")).SetAsBCD(DecimalDe(totalCusto, "A_DISTRIBUIR"));
    // These are the three keys CriaObjetoCustoEmpenho filters by; a row saved without them would
    // not come back when the list is reopened.
    for (const char* c : {"CODIGO_MATERIAL", "CODIGO_ALMOXARIFADO", "SEQUENCIAL_NOTA_ENTRADA"})
        linha.FieldByName(QLatin1String(c)).SetValue(ValorDe(item, QLatin1String(c)));
}

// REFERENCIADA 1 keeps the accounts found in the costs of the related invoices; 2 keeps the stock
// expense accounts of the groups of the invoice's materials, or of one material when MATERIAL is
// not null; other numbers let all accounts through. Bind a number: with null neither escape holds,
// and the account would have to be in both lists. The argument is SQL text, inserted in both
// places, and the calling query must bind REFERENCIADA, NOTA, EMPRESA and MATERIAL.
QString FiltroContaReferenciada(const QString& conta) {
    return QStringLiteral(
               "(CAST(:REFERENCIADA AS integer) <> 1 OR %1 IN (SELECT nc.codigo_conta_contabil "
               "FROM xelpa_mat.nota_entrada_documentos d JOIN xelpa_mat.nota_entrada_custo nc "
               "ON nc.sequencial_nota_entrada = d.nota_entrada_relacionada WHERE d.sequencial_nota_entrada = "
               ":NOTA)) "
               "AND (CAST(:REFERENCIADA AS integer) <> 2 OR %1 IN (SELECT gc.conta_despesa_estoque "
               "FROM xelpa_mat.item_entrada i JOIN xelpa_mat.material mm ON mm.codigo_material = "
               "i.codigo_material "
               "JOIN xelpa_mat.grupo_conta_contabil gc ON gc.codigo_familia = mm.codigo_familia "
               "AND gc.codigo_grupo = mm.codigo_grupo AND gc.codigo_empresa = :EMPRESA "
               "WHERE i.sequencial_nota_entrada = :NOTA "
               "AND (CAST(:MATERIAL AS numeric) IS NULL OR i.codigo_material = :MATERIAL)))")
        .arg(conta);
}

// A query that uses this text must give conta_contabil the alias c and bind EMPRESA.
QString EmpresaDaConta() {
    return QLatin1String(kEmpresaDaConta);
}

// Leaves the result at its defaults when the code is empty or no account matches, so callers
// should look at existe before trusting the rest. An account linked only to cost object 7 gives a
// count of 1 and the code 7 with its description; one linked to 7 and 9 gives a count of 2 and a
// null code, as there is no single object to suggest. If several accounts bear the number, the
// lowest codigo_conta_contabil wins.
ContaContabilEmpenho LeContaContabil(const QVariant& codigoEmpenho, const QVariant& empresa) {
    ContaContabilEmpenho r;
    if (Vazio(codigoEmpenho))
        return r;
    auto q = NovaConsulta(
        QStringLiteral(
            "SELECT c.codigo_conta_contabil, coalesce(c.possui_centro_custo, 0) possui_centro_custo, "
            "x.n possui_objeto_custo, CASE WHEN x.n = 1 THEN x.unico END codigo_objeto_custo, "
            "o.descricao FROM xelpa_fis.conta_contabil c "
            "CROSS JOIN LATERAL (SELECT count(*) n, min(k.codigo_objeto_custo) unico "
            "FROM xelpa_fis.conta_contabil_objeto_custo k "
            "WHERE k.codigo_conta_contabil = c.codigo_conta_contabil) x "
            "LEFT JOIN xelpa_ger.objeto_custo o ON x.n = 1 AND o.codigo_objeto_custo = x.unico "
            "WHERE %1 AND %2 ORDER BY c.codigo_conta_contabil LIMIT 1")
            .arg(QLatin1String(kContaDoEmpenho), QLatin1String(kEmpresaDaConta)));
    q->ParamByName(QStringLiteral("EMPENHO")).SetValue(codigoEmpenho);
    q->ParamByName(QStringLiteral("EMPRESA")).SetValue(empresa);
    q->Open();
    if (q->IsEmpty())
        return r;
    r.existe = true;
    r.codigoContaContabil = q->FieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL")).Value();
    r.possuiCentroCusto = q->FieldByName(QStringLiteral("POSSUI_CENTRO_CUSTO")).AsInteger();
    r.possuiObjetoCusto = q->FieldByName(QStringLiteral("POSSUI_OBJETO_CUSTO")).AsInteger();
    r.objetoCustoUnico = q->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).Value();
    r.descricaoObjetoCusto = q->FieldByName(QStringLiteral("DESCRICAO")).AsString();
    return r;
}

// The balance test comes first and is the only one that does not depend on a flag of ctx. It does
// not touch the row, so a refusal for lack of balance changes nothing. The asset test must precede
// the account test, because it reads the cost object that the account test may erase.
std::optional<RecusaDistribuicao> VerificaLinhaDistribuicao(db::DataSet& linha, const db::DataSet& item,
                                                            const ContextoLinhaDistribuicao& ctx) {
    if (auto r = VerificaSaldo(linha, item))
        return r;
    if (ctx.pedeBem)
        if (auto r = VerificaBem(linha))
            return r;
    if (ctx.planoContasUnificado)
        if (auto r = VerificaConta(linha, item, ctx))
            return r;
    // The quantity must be above 0 and the odometer at least 1: quantity 40 with KM 0 is refused,
    // with KM 1 it passes. Either shortfall points at the quantity field.
    if (ctx.pedeCombustivel && (DecimalDe(linha, "QUANTIDADE_COMBUSTIVEL") <= Decimal() ||
                                DecimalDe(linha, "KM_ATUAL") < Decimal(1)))
        return Recusa(
            QStringLiteral("O Material pertence a um Grupo da Família combustível. \nOs campos Quantidade e "
                           "KM Atual são obrigatórios!"),
            ui::mtWarning, QStringLiteral("QUANTIDADE_COMBUSTIVEL"));
    // Returns directly, so a new test has to go above this one to run on such rows. An invoice in
    // situation "F" skips the order test.
    if (ctx.pedeOrdemManutencao && ctx.situacaoNota != QLatin1String("F"))
        return VerificaOrdemManutencao(linha, ctx);
    return std::nullopt;
}

// Setting the link back to null returns the expenses to the list of CriaDespesasViagemFornecedor,
// which shows only unlinked ones. It covers all expenses of the distribution row at once.
void DesvinculaDespesasViagem(const QVariant& idObjetoCustoItemEntrada) {
    ChamaRotina(QStringLiteral("UPDATE xelpa_fis.cte_viagem_despesa SET id_objeto_custo_item_entrada = NULL "
                               "WHERE id_objeto_custo_item_entrada = :ID"),
                {idObjetoCustoItemEntrada});
}

namespace {

// The typed id of an apportionment table; a text that is no number raises.
Decimal IdTabelaRateio(const QString& idTabelaRateio) {
    // Success is judged by ok and not by the number returned, so a typed 0 is still accepted as a
    // number.
    bool ok = false;
    const Decimal tabela = text::StrToDecimalBR(idTabelaRateio.trimmed(), &ok);
    if (!ok)
        throw core::Exception(core::TextoNaoNumero(idTabelaRateio));
    return tabela;
}

} // namespace

QVariant PesquisaTabelaRateio(QWidget* dono) {
    return xelpa::PesquisaGlobal2(
        dono,
        QStringLiteral("SELECT ID_TABELA_RATEIO \"Tabela\", DESCRICAO \"Descrição\" "
                       "FROM XELPA_GER.TABELA_RATEIO ORDER BY DESCRICAO"),
        {}, 1, 2);
}

// Lenient on purpose of use: it only reads a description, while the two routines below, which
// write, raise on the same text through IdTabelaRateio.
QString DescricaoTabelaRateio(const QString& idTabelaRateio) {
    // A text that is no number finds no table.
    return xelpa::BuscaCampo(QStringLiteral("XELPA_GER.TABELA_RATEIO"), QStringLiteral("DESCRICAO"),
                             QStringLiteral("ID_TABELA_RATEIO"), QString(),
                             NumeroOuZero(idTabelaRateio.trimmed()))
        .toString();
}

void IncluiCustoNotaTabelaRateio(const QString& idTabelaRateio, const QVariant& nota) {
    // Converted before the unit of work starts, so an invalid text raises before any database
    // call.
    const Decimal tabela = IdTabelaRateio(idTabelaRateio);
    ChamaRotina(QStringLiteral("SELECT xelpa_ger_pkg_tabela_rateio_item.incluir_nota_entrada_custo("
                               "p_id_tabela_rateio => :P_ID_TABELA_RATEIO, "
                               "p_sequencial_nota_entrada => :P_SEQUENCIAL_NOTA_ENTRADA)"),
                {QVariant::fromValue(tabela), nota});
}

// Applies the table to a single item, identified by warehouse, material and invoice, where the
// routine above takes the whole invoice. The values are listed in the order of the parameters in
// the call.
void IncluiDistribuicaoTabelaRateio(const QString& idTabelaRateio, const db::DataSet& item) {
    const Decimal tabela = IdTabelaRateio(idTabelaRateio);
    ChamaRotina(
        QStringLiteral(
            "SELECT xelpa_ger_pkg_tabela_rateio_item.incluir_distribuicao_entrada("
            "p_id_tabela_rateio => :P_ID_TABELA_RATEIO, p_codigo_almoxarifado => :P_CODIGO_ALMOXARIFADO, "
            "p_codigo_material => :P_CODIGO_MATERIAL, "
            "p_sequencial_nota_entrada => :P_SEQUENCIAL_NOTA_ENTRADA)"),
        {QVariant::fromValue(tabela), ValorDe(item, QStringLiteral("CODIGO_ALMOXARIFADO")),
         ValorDe(item, QStringLiteral("CODIGO_MATERIAL")),
         ValorDe(item, QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))});
}

// The routine works inside the database and sees only what is stored there, so pending edits of
// the item have to be written before this call.
void AtualizarDistribuicaoFinanceira(const QVariant& sequencialItemEntrada) {
    ChamaRotina(
        QStringLiteral(
            "SELECT xelpa_mat_pkg_item_entrada.atualizar_distribuicao_financ(:SEQUENCIAL_ITEM_ENTRADA)"),
        {sequencialItemEntrada});
}

// Lists the supplier's expenses not yet linked to a distribution row. The company test is on the
// joined account, so an expense without an account is left out despite the outer join. SELECIONADO
// starts at 0 as a mark for the user and is not a table column; the UPDATE writes just the link.
// The empty texts stand for insert and delete, which this list does not offer.
db::Query* CriaDespesasViagemFornecedor(QObject* dono) {
    // An expense that another save linked meanwhile matches no row: the whole save fails.
    return xelpa::CriaConsulta(
        dono, QStringLiteral("Q_ViagemDespesa"),
        QStringLiteral(
            "SELECT 0 selecionado, d.id_cte_viagem, d.id_bem, b.descricao descricao_bem, "
            "d.codigo_conta_contabil, c.conta conta_contabil, c.descricao descricao_conta, "
            "d.codigo_objeto_custo, o.descricao descricao_obj_custo, d.despesa_valor, d.quantidade, "
            "d.id_cte_viagem_despesa, d.id_objeto_custo_item_entrada FROM xelpa_fis.cte_viagem_despesa d "
            "LEFT JOIN xelpa_fis.bem b ON b.id_bem = d.id_bem "
            "LEFT JOIN xelpa_fis.conta_contabil c ON c.codigo_conta_contabil = d.codigo_conta_contabil "
            "LEFT JOIN xelpa_ger.objeto_custo o ON o.codigo_objeto_custo = d.codigo_objeto_custo "
            "WHERE d.codigo_fornecedor = :CODIGO_FORNECEDOR AND d.id_objeto_custo_item_entrada IS NULL "
            "AND c.codigo_empresa = :CODIGO_EMPRESA"),
        QString(),
        QStringLiteral(
            "UPDATE xelpa_fis.cte_viagem_despesa d SET id_objeto_custo_item_entrada = "
            ":ID_OBJETO_CUSTO_ITEM_ENTRADA WHERE d.id_cte_viagem_despesa = :OLD_ID_CTE_VIAGEM_DESPESA "
            "AND d.id_objeto_custo_item_entrada IS NULL"),
        QString());
}

int GravaDespesasViagem(db::Query& despesas, const db::DataSet& item) {
    // A mark made on the current row may still be in edit; posting it first lets the loop below
    // count it.
    if (despesas.State() == db::DataSetState::Edit || despesas.State() == db::DataSetState::Insert)
        despesas.Post();
    int gravadas = 0;
    // A refusal leaves the list as the user left it (its selection pending) and writes nothing.
    db::UnitOfWork::Run([&](db::UnitOfWork& unit) {
        despesas.DisableControls();
        // The destructor turns the controls back on when an exception leaves the block too, not
        // just at its normal end.
        struct Reativa {
            db::DataSet& d;
            ~Reativa() { d.EnableControls(); }
        } reativa{despesas};
        // One statement serves all the marked expenses. Each pass binds all nine parameters again,
        // so no value of the previous expense carries over.
        auto insere = NovaConsulta(QStringLiteral(
            "INSERT INTO xelpa_mat.objeto_custo_item_entrada (id_objeto_custo_item_entrada, "
            "sequencial_nota_entrada, codigo_material, codigo_almoxarifado, codigo_objeto_custo, "
            "codigo_empenho, "
            "valor, id_bem, quantidade_combustivel) VALUES (:ID, :NOTA, :MATERIAL, :ALMOXARIFADO, "
            ":OBJETO, "
            ":EMPENHO, :VALOR, :BEM, :QUANTIDADE)"));
        for (despesas.First(); !despesas.Eof(); despesas.Next()) {
            if (despesas.FieldByName(QStringLiteral("SELECIONADO")).AsInteger() != 1)
                continue;
            // Drawn before the insert because the same id is used twice: as the key of the new row
            // and as the link written to the expense.
            const core::Chave id =
                xelpa::ProximaSequencia(QStringLiteral("xelpa_mat.Sq_Objeto_Custo_Item_Entrada"));
            ParametrosItem(*insere, item, "NOTA", "MATERIAL", "ALMOXARIFADO");
            insere->ParamByName(QStringLiteral("ID")).SetAsChave(id);
            insere->ParamByName(QStringLiteral("OBJETO"))
                .SetValue(ValorDe(despesas, QStringLiteral("CODIGO_OBJETO_CUSTO")));
            // The expense knows its accounting account, but a distribution row stores a
            // commitment, so the commitment is looked up through that account.
            insere->ParamByName(QStringLiteral("EMPENHO"))
                .SetValue(xelpa::BuscaCampo(QStringLiteral("XELPA_GER.EMPENHO"),
                                            QStringLiteral("CODIGO_EMPENHO"),
                                            QStringLiteral("CODIGO_CONTA_CONTABIL"), {},
                                            ValorDe(despesas, QStringLiteral("CODIGO_CONTA_CONTABIL"))));
            insere->ParamByName(QStringLiteral("VALOR"))
                .SetValue(ValorDe(despesas, QStringLiteral("DESPESA_VALOR")));
            insere->ParamByName(QStringLiteral("BEM")).SetValue(ValorDe(despesas, QStringLiteral("ID_BEM")));
            insere->ParamByName(QStringLiteral("QUANTIDADE"))
                .SetValue(ValorDe(despesas, QStringLiteral("QUANTIDADE")));
            insere->ExecSQL();
            // Records the link in the dataset; it reaches the table with the Apply after the loop,
            // when the distribution row it refers to has already been inserted.
            despesas.Edit();
            despesas.FieldByName(QStringLiteral("ID_OBJETO_CUSTO_ITEM_ENTRADA")).SetAsChave(id);
            despesas.Post();
            ++gravadas;
        }
        // Must stay inside the same unit as the inserts: if a link fails here, the distribution
        // rows inserted above are undone with it, and none is left without its expense.
        unit.Apply(despesas);
    });
    // The number of expenses turned into rows: three marked give 3, and 0 means that nothing was
    // marked.
    return gravadas;
}

} // namespace invoice_items
