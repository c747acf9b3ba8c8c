// The trip of a load: four queries keyed by the load (header, deliveries, a delivery's invoices, an
// invoice's items) become the Viagem with its Entregas, NotasFiscais and Itens.
#include "integrations/viagemsoap/U_IntegracaoMonitoramento.h"

#include "framework/U_XELPA_Banco.h"

namespace viagemsoap {

namespace {

using T = TipoCampo;

// The fields stand in the order they go out, because EscreveCampos walks them as declared here,
// whatever the order of the setter calls. CarregarViagemRomaneio leaves NumeroOrdemCarregamento,
// QtdCaixas, PossuiOrdemEspecial, InicioCarregamento, FimCarregamento and InicioPreFrio unset, so
// those elements are not written. A field must be listed here before a setter can name it, or the
// setter raises core::Exception.
Registro novaViagem() {
    return Registro(QStringLiteral("Viagem"), {{"Identificador", T::Texto},
                                               {"EstimativaInicio", T::DataHora},
                                               {"EstimativaFim", T::DataHora},
                                               {"IdCliente", T::Inteiro},
                                               {"IdEmbarcador", T::Inteiro},
                                               {"IdUnidade", T::Inteiro},
                                               {"CNPJUnidade", T::Texto},
                                               {"IdCooperativa", T::Inteiro},
                                               {"IdTransportadora", T::Inteiro},
                                               {"CodigoOrigem", T::Texto},
                                               {"Origem", T::Texto},
                                               {"CodigoDestino", T::Texto},
                                               {"Destino", T::Texto},
                                               {"TemperaturaMinima", T::Inteiro},
                                               {"TemperaturaMaxima", T::Inteiro},
                                               {"Produto", T::Texto},
                                               {"Observacoes", T::Texto},
                                               {"Motorista", T::Texto},
                                               {"Placa", T::Texto},
                                               {"FoneMotorista", T::Texto},
                                               {"Tipo", T::Texto},
                                               {"Peso", T::Decimal},
                                               {"Valor", T::Decimal},
                                               {"Cubagem", T::Decimal},
                                               {"ViagemPrioritaria", T::Inteiro},
                                               {"Entregas", T::Lista},
                                               {"NumeroOrdemCarregamento", T::Texto},
                                               {"QtdCaixas", T::Inteiro},
                                               {"PossuiOrdemEspecial", T::Booleano},
                                               {"InicioCarregamento", T::DataHora},
                                               {"FimCarregamento", T::DataHora},
                                               {"InicioPreFrio", T::DataHora}});
}

// CarregarViagemRomaneio does not fill TipoCliente, QtdCaixas, TempoEntrega or the four
// IniReceb/FimReceb fields; they are declared and stay off the wire. Moving an entry changes the
// order of the written elements.
Registro novaEntrega() {
    return Registro(
        QStringLiteral("Entrega"),
        {{"Sequencia", T::Inteiro},      {"Codigo", T::Texto},         {"Referencia", T::Texto},
         {"Latitude", T::Decimal},       {"Longitude", T::Decimal},    {"EstimativaInicio", T::DataHora},
         {"EstimativaFim", T::DataHora}, {"Peso", T::Decimal},         {"Cubagem", T::Decimal},
         {"Valor", T::Decimal},          {"Endereco", T::Texto},       {"Bairro", T::Texto},
         {"Cidade", T::Texto},           {"TipoCliente", T::Texto},    {"NotasFiscais", T::Lista},
         {"QtdCaixas", T::Inteiro},      {"TempoEntrega", T::Inteiro}, {"IniRecebManha", T::Texto},
         {"FimRecebManha", T::Texto},    {"IniRecebTarde", T::Texto},  {"FimRecebTarde", T::Texto}});
}

// notasDaEntrega fills this record and leaves IdVendedor, IdPromotor, IdGerente, NumeroOrdem,
// QtdCaixas, OrdemEspecial and NumeroPedido unset. The type given here selects which member of
// Campo is written, so the setter used for a field has to match it: Serie is an Inteiro although
// its column is read as text.
Registro novaNota() {
    return Registro(
        QStringLiteral("NotaFiscal"),
        {{"Sequencia", T::Inteiro},      {"Numero", T::Texto},          {"Serie", T::Inteiro},
         {"TipoOperacao", T::Texto},     {"Referencia", T::Texto},      {"EstimativaInicio", T::DataHora},
         {"EstimativaFim", T::DataHora}, {"Peso", T::Decimal},          {"PesoLiquido", T::Decimal},
         {"Cubagem", T::Decimal},        {"Valor", T::Decimal},         {"Observacoes", T::Texto},
         {"CodigoVendedor", T::Texto},   {"CodigoPromotor", T::Texto},  {"CodigoSupervisor", T::Texto},
         {"CodigoGerente", T::Texto},    {"IdVendedor", T::Texto},      {"NomeVendedor", T::Texto},
         {"FoneVendedor", T::Texto},     {"EmailVendedor", T::Texto},   {"NomeSupervisor", T::Texto},
         {"FoneSupervisor", T::Texto},   {"EmailSupervisor", T::Texto}, {"IdPromotor", T::Texto},
         {"NomePromotor", T::Texto},     {"FonePromotor", T::Texto},    {"EmailPromotor", T::Texto},
         {"IdGerente", T::Texto},        {"NomeGerente", T::Texto},     {"FoneGerente", T::Texto},
         {"EmailGerente", T::Texto},     {"Itens", T::Lista},           {"DivisaoEmpresarial", T::Inteiro},
         {"NumeroOrdem", T::Texto},      {"QtdCaixas", T::Inteiro},     {"OrdemEspecial", T::Booleano},
         {"NumeroPedido", T::Inteiro}});
}

// itensDaNota calls a setter for each of these fields, but the two dates can still end up unset,
// since Registro::DataHora drops an invalid value.
Registro novoItem() {
    return Registro(QStringLiteral("Item"), {{"Sequencia", T::Inteiro},
                                             {"Codigo", T::Texto},
                                             {"Descricao", T::Texto},
                                             {"Unidade", T::Texto},
                                             {"Quantidade", T::Decimal},
                                             {"ValorUnitario", T::Decimal},
                                             {"PesoUnitario", T::Decimal},
                                             {"PesoTotalBruto", T::Decimal},
                                             {"PesoTotalLiquido", T::Decimal},
                                             {"PesoLiquidoUnitario", T::Decimal},
                                             {"CubagemUnitaria", T::Decimal},
                                             {"Lote", T::Texto},
                                             {"ValidoAte", T::DataHora},
                                             {"FabricadoEm", T::DataHora},
                                             {"DiasValidade", T::Inteiro}});
}

// A single space rather than a skipped setter: the field counts as set, so its element is written,
// whereas an unset field would have no element at all.
const QString kBrancoViagem = QStringLiteral(" ");

// The loads whose orders the trip carries: the load itself unless it has transshipment loads, and
// its transshipment loads.
const char* const kCargas = R"(
WITH cargas AS (
  SELECT r.sequencial_romaneio FROM xelpa_ven.romaneio r
   WHERE r.sequencial_romaneio = :ROMANEIO AND coalesce(r.possui_romaneio_transbordo, 0) = 0
  UNION
  SELECT r.sequencial_romaneio FROM xelpa_ven.romaneio r
   WHERE r.sequencial_romaneio_mestre = :ROMANEIO AND r.transbordo_carga = 1))";

// The inner joins make the company, its postal code and city, the sales region and the parameters
// mandatory: if one is lacking, no row comes back and the trip stays unset. The driver, the
// driver's phone and the weighing are optional, so they come through left joins and fall back to
// empty text or 0. The phone is found through the employee's entity, so it is empty too when the
// load has no driver. This query reads the load itself and not the transshipment loads of kCargas.
const char* const kCabecalho = R"(
SELECT r.sequencial_romaneio, r.sequencial_transportadora, r.sequencial_regiao_venda, r.placa_veiculo,
       e.cgc, ci.codigo_municipio_ibge, rv.nome nome_regiao, p.temperatura_minima, p.temperatura_maxima,
       p.tipo_monitoramento, coalesce(f.nome, '') motorista, coalesce(en.fone, '') fone_motorista,
       coalesce(pe.peso_bruto, 0) peso
  FROM xelpa_ven.romaneio r
  JOIN xelpa_fis.empresa e ON e.codigo_empresa = r.codigo_empresa
  JOIN xelpa_fin.cep c ON c.cep = e.cep
  JOIN xelpa_fin.cidade ci ON ci.id_cidade = c.codigo_cidade
  JOIN xelpa_fin.regiao_venda rv ON rv.sequencial_regiao_venda = r.sequencial_regiao_venda
  JOIN xelpa_ven.parametros p ON p.codigo_empresa = r.codigo_empresa
  LEFT JOIN xelpa_rh.funcionario f ON f.codigo_funcionario = r.codigo_motorista
  LEFT JOIN xelpa_ven.entidade en ON en.id_entidade = f.id_entidade
  LEFT JOIN xelpa_pec.pesagem pe ON pe.id_pesagem = r.id_pesagem
 WHERE r.sequencial_romaneio = :ROMANEIO)";

// One row per delivery place (or per client for orders without one) of the invoiced orders.
const char* const kEntregas = R"(,
pedidos AS (
  SELECT p.*, CASE WHEN p.sequencial_local_entrega IS NULL THEN 'C' || p.codigo_cliente
                   ELSE p.sequencial_local_entrega::text END chave
    FROM xelpa_ven.pedido p
   WHERE p.sequencial_romaneio IN (SELECT sequencial_romaneio FROM cargas)
     AND EXISTS (SELECT 1 FROM xelpa_mat.nota_saida n
                  WHERE n.sequencial_pedido = p.sequencial_pedido AND n.situacao = 'I')),
estimativa AS (
  SELECT max(coalesce(p.data_entrega, n.data_saida)) estimativa
    FROM pedidos p JOIN xelpa_mat.nota_saida n ON n.sequencial_pedido = p.sequencial_pedido AND n.situacao = 'I')
SELECT max(p.ordem_carregamento) sequencia,
       max(CASE WHEN l.sequencial_local_entrega IS NULL THEN c.cgc ELSE l.codigo_local::text END) codigo,
       max(c.razao_social) referencia,
       max(coalesce(CASE WHEN l.sequencial_local_entrega IS NULL THEN c.latitude ELSE l.latitude END, 0)) latitude,
       max(coalesce(CASE WHEN l.sequencial_local_entrega IS NULL THEN c.longitude ELSE l.longitude END, 0)) longitude,
       max(CASE WHEN l.sequencial_local_entrega IS NULL THEN coalesce(c.endereco, '') || ' ' || coalesce(c.numero, '')
                ELSE coalesce(l.endereco, '') || ' ' || coalesce(l.numero, '') END) endereco,
       max(coalesce(CASE WHEN l.sequencial_local_entrega IS NULL THEN c.bairro ELSE l.bairro END, '')) bairro,
       max(coalesce(CASE WHEN l.sequencial_local_entrega IS NULL THEN c.cidade ELSE l.cidade END, '')) cidade,
       max(coalesce(p.sequencial_local_entrega, 0)) sequencial_local_entrega, max(p.codigo_cliente) codigo_cliente,
       (SELECT estimativa FROM estimativa) estimativa
  FROM pedidos p
  JOIN xelpa_fin.cliente c ON c.codigo_cliente = p.codigo_cliente
  LEFT JOIN xelpa_fin.local_entrega l ON l.sequencial_local_entrega = p.sequencial_local_entrega
 GROUP BY p.chave
 ORDER BY 1, p.chave)";

// The issued invoices of a delivery's orders that have a representative. An order without a
// delivery place belongs to its client's delivery only, so no invoice is reported twice.
const char* const kNotas = R"(
SELECT n.sequencial_nota_saida, n.sequencial_pedido, p.ordem_carregamento, n.nota_saida, n.serie,
       c.razao_social, n.peso_bruto, n.peso_liquido, n.valor_total,
       coalesce(n.observacoes_corpo, '') || ' ' || coalesce(n.observacoes_adicionais, '') observacoes,
       p.codigo_representante, coalesce(rp.razao_social, '') nome_vendedor, coalesce(rp.fone, '') fone_vendedor,
       coalesce(rp.e_mail, '') email_vendedor,
       max(coalesce(p.data_entrega, n.data_saida)) OVER () estimativa
  FROM xelpa_mat.nota_saida n
  JOIN xelpa_ven.pedido p ON p.sequencial_pedido = n.sequencial_pedido
  JOIN xelpa_fin.cliente c ON c.codigo_cliente = p.codigo_cliente
  LEFT JOIN xelpa_fin.representante rp ON rp.codigo_representante = p.codigo_representante
 WHERE n.situacao = 'I' AND p.codigo_representante IS NOT NULL
   AND p.sequencial_romaneio IN (SELECT sequencial_romaneio FROM cargas)
   AND CASE WHEN :LOCAL <> 0 THEN p.sequencial_local_entrega = :LOCAL
            ELSE p.sequencial_local_entrega IS NULL AND p.codigo_cliente = :CLIENTE END
 ORDER BY p.ordem_carregamento, n.nota_saida, n.sequencial_nota_saida)";

// An invoice's product lines; the lots of the product on the invoice's order give the dates and
// the weights, the invoice's lines of the product the shipped gross weight.
const char* const kItens = R"(
SELECT pr.codigo_produto, pr.descricao, coalesce(um.descricao, '') unidade, i.quantidade, i.valor_unitario, i.peso,
       lote.data_producao, lote.data_validade,
       CASE WHEN coalesce(lote.peso, 0) = 0 THEN embarque.bruto
            ELSE lote.peso + coalesce(lote.tara1, lote.tara2) END peso_total_bruto
  FROM xelpa_ven.item_saida_produto i
  JOIN xelpa_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto
  LEFT JOIN xelpa_mat.unidade_medida um
         ON um.codigo_unidade_medida = coalesce(i.codigo_unidade_medida, pr.codigo_unidade_medida)
  LEFT JOIN LATERAL (
    SELECT min(le.data_producao) data_producao, min(le.data_validade) data_validade, sum(ipl.peso) peso,
           sum(le.tara_total) tara1,
           sum(coalesce(le.quantidade, 0) * coalesce(pr.embalagem_individual, 0)
               + coalesce((SELECT max(em.peso) FROM xelpa_ven.embalagem em
                            WHERE em.sequencial_produto = pr.sequencial_produto), 0)
               + coalesce(pr.embalagem_coletiva, 0)) tara2
      FROM xelpa_ven.item_pedido ip
      JOIN xelpa_ven.item_pedido_lote ipl ON ipl.sequencial_item_pedido = ip.sequencial_item_pedido
      JOIN xelpa_pcp.lote_entrada le ON le.numero_caixa = ipl.numero_caixa
     WHERE ip.sequencial_pedido = :PEDIDO AND ip.sequencial_produto = i.sequencial_produto) lote ON true
  LEFT JOIN LATERAL (
    SELECT sum(CASE WHEN s.modo_embarque = 'B' THEN coalesce(s.quantidade_peso_bruto, 0)
                    ELSE coalesce(s.quantidade_peso, 0)
                         + CASE WHEN pr.tipo_classificacao = 'CCO' THEN 0
                                ELSE (coalesce(pr.embalagem_individual, 0) * coalesce(s.quantidade_embalagem, 0)
                                      + coalesce((SELECT max(em.peso) FROM xelpa_ven.embalagem em
                                                   WHERE em.sequencial_produto = pr.sequencial_produto), 0)
                                      + coalesce(s.tara_producao, 0)) * coalesce(s.quantidade_faturar, 0) END
               END) bruto
      FROM xelpa_ven.item_saida_produto s
     WHERE s.sequencial_nota_saida = i.sequencial_nota_saida AND s.sequencial_produto = i.sequencial_produto) embarque
    ON true
 WHERE i.sequencial_nota_saida = :NOTA
 ORDER BY i.id_item_saida_produto)";

// Reads from the row the query stands on. The name must match a column or alias of the SELECT,
// which is why the queries give their expressions an alias.
QString campoTexto(const db::Query& q, const char* campo) {
    return q.FieldByName(QLatin1String(campo)).AsString();
}

core::Decimal campoDecimal(const db::Query& q, const char* campo) {
    return q.FieldByName(QLatin1String(campo)).AsBCD();
}

// A null column becomes an invalid QDateTime. The callers rely on that: isValid() tells whether
// there is a date, and Registro::DataHora leaves the field unset for it.
QDateTime campoDataHora(const db::Query& q, const char* campo) {
    const db::Field& f = q.FieldByName(QLatin1String(campo));
    return f.IsNull() ? QDateTime() : f.AsDateTime();
}

// The one-decimal sums of the trip and the deliveries.
core::Decimal umaDecimal(const core::Decimal& v) {
    // Halves move away from zero: 12.25 gives 12.3 and -12.25 gives -12.3. It is applied to
    // finished sums, not to the addends: 0.04 + 0.04 = 0.08 gives 0.1, while rounding each first
    // would give 0.
    return v.Round(1, core::RoundingMode::HalfAwayFromZero);
}

// Needs both keys because the lines and the shipped weight hang on the invoice, while the lots
// hang on the order's items. The lateral subqueries aggregate without GROUP BY, so each yields
// exactly one row and cannot multiply or drop invoice lines; without lots their figures are null.
QList<Registro> itensDaNota(core::Chave pedido, core::Chave nota) {
    // Gross weight: lots of 100 with a tara_total sum of 4 give 104. tara2 steps in only when no
    // lot has a tara_total, since sum skips nulls. With no lot weight the invoice's lines count:
    // mode 'B' takes quantidade_peso_bruto as it is; otherwise, unless the class is 'CCO',
    // packaging is added. For 100 net, 10 packages of 0.1, a heaviest packaging of 0.5, no
    // tara_producao and 5 to invoice, that is 100 + (1 + 0.5 + 0) * 5 = 107.5.
    auto q =
        xelpa::AbreConsulta(QString::fromUtf8(kItens), QVariantMap{{QStringLiteral("PEDIDO"), pedido.valor()},
                                                                   {QStringLiteral("NOTA"), nota.valor()}});
    // Read once before the loop, so the remaining days of an invoice's items are counted from the
    // same instant.
    const QDateTime agora = OpcoesViagem().agora();
    QList<Registro> lista;
    for (q->First(); !q->Eof(); q->Next()) {
        Registro item = novoItem();
        // The earliest expiry among the product's lots, kept because it feeds both ValidoAte and
        // DiasValidade. An expiry 60 hours ahead is 216000 s / 86400 = 2 days; one 36 hours past
        // is -129600 / 86400 = -1, as integer division cuts toward zero. Less than a day either
        // way gives 0, the same as no expiry.
        const QDateTime validade = campoDataHora(*q, "data_validade");
        // The item is appended at the end of the pass, so size() + 1 numbers the items 1, 2, 3
        // without gaps, in the order of id_item_saida_produto.
        item.Inteiro(QStringLiteral("Sequencia"), lista.size() + 1)
            .Texto(QStringLiteral("Codigo"), campoTexto(*q, "codigo_produto"))
            .Texto(QStringLiteral("Descricao"), campoTexto(*q, "descricao"))
            .Texto(QStringLiteral("Unidade"), campoTexto(*q, "unidade"))
            .Decimal(QStringLiteral("Quantidade"), campoDecimal(*q, "quantidade"))
            .Decimal(QStringLiteral("ValorUnitario"), campoDecimal(*q, "valor_unitario"))
            .Decimal(QStringLiteral("PesoUnitario"), campoDecimal(*q, "peso"))
            .Decimal(QStringLiteral("PesoTotalBruto"), campoDecimal(*q, "peso_total_bruto"))
            .Decimal(QStringLiteral("PesoTotalLiquido"), campoDecimal(*q, "peso"))
            .Decimal(QStringLiteral("PesoLiquidoUnitario"), core::Decimal())
            .Decimal(QStringLiteral("CubagemUnitaria"), core::Decimal())
            .Texto(QStringLiteral("Lote"), kBrancoViagem)
            .DataHora(QStringLiteral("ValidoAte"), validade)
            .DataHora(QStringLiteral("FabricadoEm"), campoDataHora(*q, "data_producao"))
            // Whole days, truncated; 0 without a lot to expire.
            .Inteiro(QStringLiteral("DiasValidade"), validade.isValid() ? agora.secsTo(validade) / 86400 : 0);
        lista.append(std::move(item));
    }
    return lista;
}

// The unrounded totals of one delivery, handed back by notasDaEntrega beside its list. The
// additions start from default-constructed decimals, so they count on these being zero.
struct Somas {
    // Sum of the invoices' peso_bruto; it becomes the delivery's Peso, while the trip's Peso comes
    // from the weighing.
    core::Decimal peso;
    // Sum of the invoices' valor_total; it goes into the delivery's Valor and, still unrounded,
    // into the trip's.
    core::Decimal valor;
};

// Builds the invoices of the delivery row on which `entrega` stands and adds their weight and
// value to `somas`. It adds without resetting, so the caller passes a fresh Somas per delivery.
// `romaneio` is the trip's own load, from which kCargas works out the loads to search.
QList<Registro> notasDaEntrega(core::Chave romaneio, const db::Query& entrega, Somas& somas) {
    // kCargas ends after its closing parenthesis and kNotas starts with SELECT, so the two join
    // into one statement. LOCAL decides the filter: 7 takes the orders of delivery place 7,
    // whatever their client, and CLIENTE is ignored; 0, which kEntregas returns for orders without
    // a place, takes the client's orders that have none.
    auto q = xelpa::AbreConsulta(
        QString::fromUtf8(kCargas) + QString::fromUtf8(kNotas),
        QVariantMap{{QStringLiteral("ROMANEIO"), romaneio.valor()},
                    {QStringLiteral("LOCAL"),
                     entrega.FieldByName(QStringLiteral("sequencial_local_entrega")).AsChave().valor()},
                    {QStringLiteral("CLIENTE"),
                     entrega.FieldByName(QStringLiteral("codigo_cliente")).AsChave().valor()}});
    QList<Registro> lista;
    for (q->First(); !q->Eof(); q->Next()) {
        // The latest date among the invoices this query returns, repeated on each row by the
        // window function. It can be earlier than the delivery's own estimate, which kEntregas
        // takes over the whole load.
        const QDateTime estimativa = campoDataHora(*q, "estimativa");
        // Summed in the same loop that builds the list, so the totals cover exactly the invoices
        // reported, without those the query leaves out for lack of a representative.
        somas.peso = somas.peso + campoDecimal(*q, "peso_bruto");
        somas.valor = somas.valor + campoDecimal(*q, "valor_total");
        Registro nota = novaNota();
        // Sequencia is the loading order of the invoice's order, not a counter, so two invoices of
        // one order share it. Serie is text in the query: " 1 " is trimmed to 1, and a series that
        // is no number gives 0, as toLongLong returns 0 on failure.
        nota.Inteiro(QStringLiteral("Sequencia"),
                     q->FieldByName(QStringLiteral("ordem_carregamento")).AsLargeInt())
            .Texto(QStringLiteral("Numero"), campoTexto(*q, "nota_saida"))
            .Inteiro(QStringLiteral("Serie"), campoTexto(*q, "serie").trimmed().toLongLong())
            .Texto(QStringLiteral("TipoOperacao"), QStringLiteral("E"))
            .Texto(QStringLiteral("Referencia"), campoTexto(*q, "razao_social"))
            .DataHora(QStringLiteral("EstimativaInicio"), estimativa)
            .DataHora(QStringLiteral("EstimativaFim"), estimativa)
            .Decimal(QStringLiteral("Peso"), campoDecimal(*q, "peso_bruto"))
            .Decimal(QStringLiteral("PesoLiquido"), campoDecimal(*q, "peso_liquido"))
            .Decimal(QStringLiteral("Cubagem"), core::Decimal())
            .Decimal(QStringLiteral("Valor"), campoDecimal(*q, "valor_total"))
            .Texto(QStringLiteral("Observacoes"), campoTexto(*q, "observacoes"))
            .Texto(QStringLiteral("CodigoVendedor"), campoTexto(*q, "codigo_representante"));
        // These go out as a space instead of being omitted. The names are matched at run time
        // against novaNota, so one that is not declared there raises core::Exception and ends the
        // load of the trip.
        for (const char* branco : {"CodigoPromotor", "CodigoSupervisor", "CodigoGerente", "NomeSupervisor",
                                   "FoneSupervisor", "EmailSupervisor", "NomePromotor", "FonePromotor",
                                   "EmailPromotor", "NomeGerente", "FoneGerente", "EmailGerente"})
            nota.Texto(QLatin1String(branco), kBrancoViagem);
        // The items are fetched by a further query per invoice while `q` still stands on the
        // invoice's row, from which both keys are read. An invoice without lines gets an empty
        // Itens, which still counts as set.
        nota.Texto(QStringLiteral("NomeVendedor"), campoTexto(*q, "nome_vendedor"))
            .Texto(QStringLiteral("FoneVendedor"), campoTexto(*q, "fone_vendedor"))
            .Texto(QStringLiteral("EmailVendedor"), campoTexto(*q, "email_vendedor"))
            .Lista(QStringLiteral("Itens"),
                   itensDaNota(q->FieldByName(QStringLiteral("sequencial_pedido")).AsChave(),
                               q->FieldByName(QStringLiteral("sequencial_nota_saida")).AsChave()))
            .Inteiro(QStringLiteral("DivisaoEmpresarial"), 1);
        // The record is moved because it already holds its items, and a new one is made on the
        // next pass.
        lista.append(std::move(nota));
    }
    // Empty when none of the delivery's invoices has a representative; `somas` is then untouched
    // and the delivery is still reported, with zero Peso and Valor.
    return lista;
}

} // namespace

// Fills the header first, then runs one query for the deliveries, one per delivery for its
// invoices and one per invoice for its items: three deliveries of two invoices each take 2 + 3 + 6
// = 11 queries. The trip's dates, Valor and Entregas are set last because they come out of the
// delivery loop. Nothing is caught here, so an exception leaves the caller without a partial trip.
Registro CarregarViagemRomaneio(core::Chave sequencialRomaneio) {
    Registro viagem = novaViagem();
    // Shared by the header and the delivery queries, whose only parameter is ROMANEIO.
    const QVariantMap chave{{QStringLiteral("ROMANEIO"), sequencialRomaneio.valor()}};
    auto cab = xelpa::AbreConsulta(QString::fromUtf8(kCabecalho), chave);
    // Without a header row the record is returned with no field set, not even Entregas; a caller
    // can tell by Identificador being unset.
    if (cab->IsEmpty())
        return viagem;
    // Refers to the query owned by `cab`, which therefore has to outlive the reads below.
    const db::Query& c = *cab;
    // A fixed 0 or space is a set field and is written, unlike one that is skipped. Temperatures
    // are rounded to whole numbers with halves going to the even neighbour: 2.5 gives 2, 3.5 gives
    // 4 and -18.5 gives -18. Peso is the weighing's gross weight, or 0 without one, and is
    // independent of the invoices' weights summed below.
    viagem.Texto(QStringLiteral("Identificador"), campoTexto(c, "sequencial_romaneio"))
        .Inteiro(QStringLiteral("IdCliente"), 0)
        .Inteiro(QStringLiteral("IdEmbarcador"), 0)
        .Inteiro(QStringLiteral("IdUnidade"), 0)
        .Texto(QStringLiteral("CNPJUnidade"), campoTexto(c, "cgc"))
        .Inteiro(QStringLiteral("IdCooperativa"), 0)
        .Inteiro(QStringLiteral("IdTransportadora"),
                 c.FieldByName(QStringLiteral("sequencial_transportadora")).AsLargeInt())
        .Texto(QStringLiteral("CodigoOrigem"), campoTexto(c, "codigo_municipio_ibge"))
        .Texto(QStringLiteral("Origem"), kBrancoViagem)
        .Texto(QStringLiteral("CodigoDestino"), campoTexto(c, "sequencial_regiao_venda"))
        .Texto(QStringLiteral("Destino"), campoTexto(c, "nome_regiao"))
        .Inteiro(QStringLiteral("TemperaturaMinima"),
                 campoDecimal(c, "temperatura_minima").ToInt64(core::RoundingMode::HalfEven))
        .Inteiro(QStringLiteral("TemperaturaMaxima"),
                 campoDecimal(c, "temperatura_maxima").ToInt64(core::RoundingMode::HalfEven))
        .Texto(QStringLiteral("Produto"), kBrancoViagem)
        .Texto(QStringLiteral("Observacoes"), kBrancoViagem)
        .Texto(QStringLiteral("Motorista"), campoTexto(c, "motorista"))
        .Texto(QStringLiteral("Placa"), campoTexto(c, "placa_veiculo"))
        .Texto(QStringLiteral("FoneMotorista"), campoTexto(c, "fone_motorista"))
        .Texto(QStringLiteral("Tipo"), campoTexto(c, "tipo_monitoramento"))
        .Decimal(QStringLiteral("Peso"), campoDecimal(c, "peso"))
        .Decimal(QStringLiteral("Cubagem"), core::Decimal())
        .Inteiro(QStringLiteral("ViagemPrioritaria"), 0);

    // kEntregas opens with a comma because it continues the WITH list begun by kCargas. If load 10
    // is flagged as having transshipments and loads 11 and 12 name it as master with
    // transbordo_carga = 1, the orders come from 11 and 12. Grouping is by `chave`, where the 'C'
    // prefix keeps client 12 ("C12") apart from delivery place 12 ("12").
    auto q = xelpa::AbreConsulta(QString::fromUtf8(kCargas) + QString::fromUtf8(kEntregas), chave);
    QList<Registro> entregas;
    // Adds up the deliveries' unrounded values; only the final total is rounded.
    core::Decimal valorViagem;
    // The earliest and latest delivery estimates; both stay invalid when there are no deliveries.
    QDateTime inicio;
    QDateTime fim;
    // Rows come by loading order, ties by `chave`, so the deliveries keep a stable order between
    // runs.
    for (q->First(); !q->Eof(); q->Next()) {
        // Declared inside the loop so that each delivery starts its totals anew.
        Somas somas;
        // Passes the original load and not a transshipment load, since kCargas derives those
        // again. It runs before the record is filled because Peso and Valor need the totals it
        // leaves in `somas`.
        QList<Registro> lista = notasDaEntrega(sequencialRomaneio, *q, somas);
        // Takes the unrounded sum: two deliveries of 10.04 show 10.0 each, yet the trip shows
        // 20.1, from 20.08.
        valorViagem = valorViagem + somas.valor;
        const QDateTime estimativa = campoDataHora(*q, "estimativa");
        // The first row is taken even if its date is invalid; a later valid date replaces an
        // invalid one, and an invalid date never displaces a valid one. kEntregas gives the same
        // load-wide estimate on each row, so start and end come out equal.
        if (entregas.isEmpty() || (estimativa.isValid() && (!inicio.isValid() || estimativa < inicio)))
            inicio = estimativa;
        if (entregas.isEmpty() || (estimativa.isValid() && (!fim.isValid() || estimativa > fim)))
            fim = estimativa;
        Registro entrega = novaEntrega();
        // Sequencia is the highest loading order in the group: orders 3 and 5 for one place give
        // 5. Address, name and coordinates are also maxima, taken column by column, with
        // coordinates of 0 where none are stored. The single estimate serves as both start and
        // end.
        entrega.Inteiro(QStringLiteral("Sequencia"), q->FieldByName(QStringLiteral("sequencia")).AsLargeInt())
            .Texto(QStringLiteral("Codigo"), campoTexto(*q, "codigo"))
            .Texto(QStringLiteral("Referencia"), campoTexto(*q, "referencia"))
            .Decimal(QStringLiteral("Latitude"), campoDecimal(*q, "latitude"))
            .Decimal(QStringLiteral("Longitude"), campoDecimal(*q, "longitude"))
            .DataHora(QStringLiteral("EstimativaInicio"), estimativa)
            .DataHora(QStringLiteral("EstimativaFim"), estimativa)
            .Decimal(QStringLiteral("Peso"), umaDecimal(somas.peso))
            .Decimal(QStringLiteral("Cubagem"), core::Decimal())
            .Decimal(QStringLiteral("Valor"), umaDecimal(somas.valor))
            .Texto(QStringLiteral("Endereco"), campoTexto(*q, "endereco"))
            .Texto(QStringLiteral("Bairro"), campoTexto(*q, "bairro"))
            .Texto(QStringLiteral("Cidade"), campoTexto(*q, "cidade"))
            .Lista(QStringLiteral("NotasFiscais"), std::move(lista));
        entregas.append(std::move(entrega));
    }
    // With no deliveries the two dates stay unset, while Valor and an empty Entregas are still
    // set.
    viagem.DataHora(QStringLiteral("EstimativaInicio"), inicio)
        .DataHora(QStringLiteral("EstimativaFim"), fim)
        .Decimal(QStringLiteral("Valor"), umaDecimal(valorViagem))
        .Lista(QStringLiteral("Entregas"), std::move(entregas));
    return viagem;
}

} // namespace viagemsoap
