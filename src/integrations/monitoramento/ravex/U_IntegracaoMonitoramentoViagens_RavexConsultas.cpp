// The Ravex datasets of the trip-monitoring form: the invoiced trip of the manifest, its
// deliveries, NF-e invoices and their items, the vehicle load, and the order of the order delivery.

#include "integrations/monitoramento/U_IntegracaoMonitoramentoViagens.h"

#include "platform/db/Query.h"

namespace integrations {

namespace {

// The company code 0 selects any company.
#define XELPA_ROMANEIO_DA_EMPRESA                                                                            \
    "r.sequencial_romaneio = :SEQUENCIAL_ROMANEIO "                                                          \
    "AND (CAST(:CODIGO_EMPRESA AS numeric) = 0 OR r.codigo_empresa = CAST(:CODIGO_EMPRESA AS numeric)) "     \
    "AND coalesce(r.situacao, '') <> 'C'"

// At most one row: a manifest that is no transhipment, not cancelled, of an existing company,
// none of whose orders has an outbound invoice with a return.
const char* const kSqlViagemFaturada = R"(
SELECT r.sequencial_romaneio identificador, r.data_saida estimativainicio,
       r.data_saida + interval '1 day' estimativafim, 0 temperaturaminima, 0 temperaturamaxima, 'DIS' tipo,
       coalesce(ns.peso_bruto, 0) pesobrutototal, coalesce(ns.peso_liquido, 0) pesoliquidototal,
       coalesce(ns.valor_total, 0) valor, coalesce(ns.quantidade_volumes, 0) quantidadecaixas,
       r.km_final kmestimado, 0 divisaoempresarial, 0 origemid, 0 destinoid, 0 tabelafreteid, 0 motoristaid,
       0 viagemplanejadaid, 0 projetoid, pa.id_embarcador_ravex, pa.id_empresa_ravex unidadeid,
       pr.id_integracao_ravex cooperativaid, pr.id_integracao_ravex transportadoraid,
       e.id_integracao_ravex veiculoid,
       coalesce(nullif(btrim(r.id_viagem_monitoramento), ''), '0') id_monitoramento
  FROM xelpa_ven.romaneio r
  JOIN xelpa_fis.empresa em ON em.codigo_empresa = r.codigo_empresa
  LEFT JOIN xelpa_ven.parametros pa ON pa.codigo_empresa = r.codigo_empresa
  LEFT JOIN xelpa_fro.equipamento e ON e.codigo_equipamento = r.codigo_veiculo
  LEFT JOIN xelpa_fro.proprietario pr ON pr.codigo_proprietario = e.codigo_proprietario
  LEFT JOIN LATERAL (SELECT sum(n.peso_bruto) peso_bruto, sum(n.peso_liquido) peso_liquido,
                            sum(n.valor_total) valor_total, sum(n.quantidade_volumes) quantidade_volumes
                       FROM xelpa_mat.nota_saida n WHERE n.sequencial_romaneio = r.sequencial_romaneio) ns ON true
 WHERE )" XELPA_ROMANEIO_DA_EMPRESA R"(
   AND coalesce(r.transbordo_carga, 0) = 0
   AND NOT EXISTS (SELECT 1 FROM xelpa_ven.pedido p
                     JOIN xelpa_mat.nota_saida n ON n.sequencial_pedido = p.sequencial_pedido
                     JOIN xelpa_mat.nota_devolucao d ON d.sequencial_nota_saida = n.sequencial_nota_saida
                    WHERE p.sequencial_romaneio = r.sequencial_romaneio))";

// One row per order, by loading order descending; the place is the order's delivery place when it
// has one, else its client's.
const char* const kSqlEntregas = R"(
SELECT row_number() OVER (ORDER BY p.ordem_carregamento DESC NULLS LAST, p.sequencial_pedido) sequencia,
       1 quantidadeestimadanotasfiscais,
       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.latitude ELSE le.latitude END latitude,
       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.longitude ELSE le.longitude END longitude,
       '' dataestimadainicioentrega, '' dataestimadafimentrega,
       coalesce(ns.peso_bruto, 0) peso_bruto, coalesce(ns.peso_liquido, 0) peso_liquido, 0 cubagem,
       tc.descricao tipocliente,
       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.cidade || '/' || c.uf
            ELSE le.cidade || '/' || le.uf END cidade,
       CASE WHEN le.sequencial_local_entrega IS NULL THEN c.bairro ELSE le.bairro END bairro,
       c.id_integracao_ravex pontoreferenciaid, '' agendamentodatahora, p.sequencial_pedido,
       p.id_entrega_monitoramento
  FROM xelpa_ven.romaneio r
  JOIN xelpa_ven.pedido p ON p.sequencial_romaneio = r.sequencial_romaneio
  LEFT JOIN xelpa_fin.cliente c ON c.codigo_cliente = p.codigo_cliente
  LEFT JOIN xelpa_fin.tipo_cliente tc ON tc.sequencial_tipo_cliente = c.sequencial_tipo_cliente
  LEFT JOIN xelpa_fin.local_entrega le ON le.sequencial_local_entrega = p.sequencial_local_entrega
  LEFT JOIN LATERAL (SELECT sum(n.peso_bruto) peso_bruto, sum(n.peso_liquido) peso_liquido
                       FROM xelpa_mat.nota_saida n WHERE n.sequencial_pedido = p.sequencial_pedido) ns ON true
 WHERE )" XELPA_ROMANEIO_DA_EMPRESA R"(
 ORDER BY sequencia)";

// One row per authorised NF-e of the manifest's orders, with its authorised CT-e when it has one.
const char* const kSqlNotasFiscais = R"(
SELECT 1 sequencia, 'E' tipoocorrencia, nf.numero_documento numero, nf.serie, nf.peso_bruto pesobruto,
       nf.peso_liquido pesoliquido, nf.valor_total valor, nf.quantidade_volumes quantidadecaixas,
       ct.numero_documento numerocte, ct.data_emissao dataemissaocte, coalesce(ct.valor_total_carga, 0) valorcte,
       pa.id_embarcador_ravex remetendeid, nf.quantidade_volumes quantidadeestimadaitens,
       r.id_viagem_monitoramento, ns.sequencial_nota_saida, p.id_entrega_monitoramento numeropedido,
       nf.id_integracao_monitoramento id_monitoramento_nota, nf.id_nota_fiscal
  FROM xelpa_ven.romaneio r
  JOIN xelpa_ven.pedido p ON p.sequencial_romaneio = r.sequencial_romaneio
  JOIN xelpa_mat.nota_saida ns ON ns.sequencial_pedido = p.sequencial_pedido
  JOIN xelpa_nfe.nota_fiscal nf ON nf.id_nota_fiscal = ns.id_nota_fiscal AND nf.situacao = 'A'
  LEFT JOIN xelpa_ven.parametros pa ON pa.codigo_empresa = r.codigo_empresa
  LEFT JOIN LATERAL (SELECT c.numero_documento, c.data_emissao, c.valor_total_carga
                       FROM xelpa_fis.cte_viagem_pedido vp
                       JOIN xelpa_fis.cte_viagem v ON v.id_cte_viagem = vp.id_cte_viagem
                       JOIN xelpa_fis.cte c ON c.id_cte = vp.id_cte AND c.situacao = 'A'
                      WHERE vp.sequencial_nota_saida = ns.sequencial_nota_saida
                      ORDER BY c.id_cte LIMIT 1) ct ON true
 WHERE )" XELPA_ROMANEIO_DA_EMPRESA R"(
 ORDER BY ns.sequencial_nota_saida, nf.id_nota_fiscal)";

// The items of one NF-e of the manifest; a weight is the quantity in kilograms, else the quantity
// times the product's gross weight.
const char* const kSqlItensNotasFiscais = R"(
SELECT row_number() OVER (ORDER BY ns.sequencial_nota_saida, i.id_item_nota) sequencia,
       row_number() OVER (ORDER BY ns.sequencial_nota_saida, i.id_item_nota) prioridade,
       i.codigo_produto referenciaitem, pr.descricao descricaoitem, i.unidade_medida unidade,
       i.valor_unitario valorunitario, i.quantidade_volumes quantidade,
       CASE WHEN upper(btrim(i.unidade_medida)) = 'KG' THEN i.quantidade ELSE i.quantidade * pr.peso_bruto END pesobruto,
       CASE WHEN upper(btrim(i.unidade_medida)) = 'KG' THEN i.quantidade ELSE i.quantidade * pr.peso_bruto END pesoliquido,
       i.id_item_nota, i.id_integracao_monitoramento, i.id_nota_fiscal, pr.id_integracao_ravex produtoid
  FROM xelpa_ven.romaneio r
  JOIN xelpa_ven.pedido p ON p.sequencial_romaneio = r.sequencial_romaneio
  JOIN xelpa_mat.nota_saida ns ON ns.sequencial_pedido = p.sequencial_pedido
  JOIN xelpa_nfe.item_nota i ON i.id_nota_fiscal = ns.id_nota_fiscal
  JOIN xelpa_ven.produto pr ON CAST(pr.codigo_produto AS varchar) = CAST(i.codigo_produto AS varchar)
 WHERE i.id_nota_fiscal = :ID_NOTA_FISCAL AND )" XELPA_ROMANEIO_DA_EMPRESA R"(
 ORDER BY sequencia)";

// The vehicle's type: its weight capacity is sent as the weight, its volume as the cubage.
const char* const kSqlTipoVeiculo = R"(
SELECT pr.cnpj_cpf, pr.id_integracao_ravex transportadorid, tf.id_integracao_ravex tipoveiculoid,
       tf.id_integracao_ravex, e.numero_patrimonio frota, e.numero_placa, tf.capacidade_kg peso,
       tf.capacidade_m3 cubagem,
       (SELECT max(o.tara_kg) FROM xelpa_fro.equipamento o WHERE o.codigo_tipo = e.codigo_tipo) tara,
       tf.codigo_tipo, pr.descricao nome, pr.codigo_proprietario
  FROM xelpa_fro.equipamento e
  JOIN xelpa_fro.tipo_frota tf ON tf.codigo_tipo = e.codigo_tipo
  LEFT JOIN xelpa_fro.proprietario pr ON pr.codigo_proprietario = e.codigo_proprietario
 WHERE e.codigo_equipamento = :CODIGO_EQUIPAMENTO)";

// Keyed like the vehicle type query above, but the tare here is the vehicle's own, not the largest
// of its type. The type is an inner join, so a vehicle without one gives no row. The owner is a
// left join, so a vehicle without one keeps its row with the owner's columns null. The tipo_rodado
// is trimmed and reduced to two values: ' 05' gives 2, '01' gives 3, and a null also gives 3,
// because NULL IN (...) is not true and falls to the ELSE.
const char* const kSqlVeiculo = R"(
SELECT pr.id_integracao_ravex transportadorid, pr.id_integracao_ravex, tf.id_integracao_ravex tipoveiculoid,
       e.numero_patrimonio frota, e.numero_placa placa, tf.capacidade_kg peso, tf.capacidade_m3 cubagem,
       e.tara_kg tara, CASE WHEN btrim(e.tipo_rodado) IN ('02', '05') THEN 2 ELSE 3 END tipo_rodado,
       pr.codigo_proprietario, pr.cnpj_cpf, e.codigo_equipamento, e.id_integracao_ravex equipamentoid
  FROM xelpa_fro.equipamento e
  JOIN xelpa_fro.tipo_frota tf ON tf.codigo_tipo = e.codigo_tipo
  LEFT JOIN xelpa_fro.proprietario pr ON pr.codigo_proprietario = e.codigo_proprietario
 WHERE e.codigo_equipamento = :CODIGO_EQUIPAMENTO)";

// The order with its client (the shipment client when there is one); its address is the delivery
// place's when it has one, else the client's. The state and city, and their provider ids, are
// those of the delivery place when it has a state, else the client's: the ids are read from the
// row they are written to.
const char* const kSqlPedido = R"(
SELECT p.sequencial_pedido, p.data_entrega, p.data_emissao, p.valor, p.observacao, c.codigo_cliente, c.cgc,
       c.inscricao_estadual, c.razao_social, c.e_mail, c.contato,
       left(xelpa.so_numero(coalesce(en.fone, c.fone)), 20) telefone,
       CASE WHEN le.sequencial_local_entrega IS NULL
            THEN c.endereco || coalesce(', ' || nullif(btrim(c.numero), ''), '')
            ELSE le.endereco || coalesce(', ' || nullif(btrim(le.numero), ''), '') END endereco,
       coalesce(nullif(CASE WHEN le.sequencial_local_entrega IS NULL THEN c.bairro ELSE le.bairro END, ''), ' ') bairro,
       left(xelpa.so_numero(CASE WHEN le.sequencial_local_entrega IS NULL THEN c.cep ELSE le.cep END), 10) cep,
       coalesce(le.longitude, c.longitude, 0) longitude, coalesce(le.latitude, c.latitude, 0) latitude,
       CASE WHEN l.uf_local THEN le.uf ELSE c.uf END uf,
       CASE WHEN l.uf_local THEN le.cidade ELSE c.cidade END cidade,
       CASE WHEN l.uf_local THEN 'localEntrega' ELSE 'cliente' END identificauf,
       CASE WHEN l.uf_local THEN le.id_cidade_ravex ELSE c.id_cidade_ravex END id_cidade_ravex,
       CASE WHEN l.uf_local THEN le.id_uf_ravex ELSE c.id_uf_ravex END id_uf_ravex,
       p.sequencial_local_entrega, tc.id_integracao_ravex gruporeferenciaid,
       c.id_integracao_ravex pontoreferenciaid, p.id_integracao_ravex ped_integracao_ravex
  FROM xelpa_ven.pedido p
  JOIN xelpa_fin.cliente c ON c.codigo_cliente = coalesce(p.codigo_cliente_remessa, p.codigo_cliente)
  LEFT JOIN xelpa_fin.tipo_cliente tc ON tc.sequencial_tipo_cliente = c.sequencial_tipo_cliente
  LEFT JOIN xelpa_ven.entidade en ON en.id_entidade = c.id_entidade
  LEFT JOIN xelpa_fin.local_entrega le ON le.sequencial_local_entrega = p.sequencial_local_entrega
  CROSS JOIN LATERAL (SELECT nullif(btrim(le.uf), '') IS NOT NULL uf_local) l
 WHERE p.codigo_empresa = :CODIGO_EMPRESA AND p.sequencial_pedido = :SEQUENCIAL_PEDIDO)";

// Puts the provider id of the client next to that of its type, so that the caller can decide from
// one row which of the two must still be sent. The type is a left join: a client without one still
// gives its row, with the type's id and description null.
const char* const kSqlValidaClienteRavex = R"(
SELECT c.codigo_cliente, c.sequencial_tipo_cliente, c.id_integracao_ravex cliente_integracao_ravex,
       tc.id_integracao_ravex tipo_cliente_integracao_ravex, tc.descricao descricao_tipo_cliente
  FROM xelpa_fin.cliente c
  LEFT JOIN xelpa_fin.tipo_cliente tc ON tc.sequencial_tipo_cliente = c.sequencial_tipo_cliente
 WHERE c.codigo_cliente = :CODIGO_CLIENTE)";

// One row per item, so a product used by two items comes twice with the same
// prod_integracao_ravex. The provider ids of the item, the order and the product are read when the
// query opens, and ids written later show only after it is reopened. The window count repeats the
// total on each row: an order of three items has 3 in total_registro three times. The company is
// compared directly, so the code 0 does not select all companies here as it does in the manifest
// queries.
const char* const kSqlItemPedido = R"(
SELECT ip.quantidade, ip.valor_unitario, ip.sequencial_item_pedido, ip.id_integracao_ravex item_integracao_ravex,
       p.id_integracao_ravex ped_integracao_ravex, pr.id_integracao_ravex prod_integracao_ravex, pr.codigo_produto,
       pr.sequencial_produto, pr.descricao, pr.unidade_medida_indea, pr.peso_bruto, pr.peso_liquido, pr.preco_venda,
       count(*) OVER () total_registro
  FROM xelpa_ven.item_pedido ip
  JOIN xelpa_ven.pedido p ON p.sequencial_pedido = ip.sequencial_pedido
  JOIN xelpa_ven.produto pr ON pr.sequencial_produto = ip.sequencial_produto
 WHERE p.codigo_empresa = :CODIGO_EMPRESA AND ip.sequencial_pedido = :SEQUENCIAL_PEDIDO
 ORDER BY ip.sequencial_item_pedido)";

#undef XELPA_ROMANEIO_DA_EMPRESA

// Creates the dataset with its SQL but does not open it, as the parameters have no values yet. The
// owner is passed to the constructor and the pointer goes back to the caller, which keeps it in a
// member. The text is read as UTF-8, the object name as Latin-1.
db::Query* consulta(QObject* dono, const char* nome, const char* sql) {
    auto* q = new db::Query(dono);
    q->setObjectName(QLatin1String(nome));
    q->SQL().SetText(QString::fromUtf8(sql));
    return q;
}

// Runs a dataset again with new parameter values. The rows of its previous opening are gone
// afterwards, so a caller that needs one of their values must copy it first. Parameters are bound
// by name, so the order of the map does not matter, but its keys must be the names written after
// the colons in the SQL.
void abre(db::Query& q, const QVariantMap& valores) {
    // Closing first makes the Open below execute the statement with the new values and read the
    // rows as they are now. The order delivery relies on this to see the provider ids it has just
    // written.
    q.Close();
    for (auto it = valores.begin(); it != valores.end(); ++it)
        q.ParamByName(it.key()).SetValue(it.value());
    // Callers read fields straight after this call, without First, so they count on the cursor
    // standing on the first row.
    q.Open();
}

} // namespace

// Must run before openQuerys and the Abre methods, because they dereference these members without
// a null check. No dataset is opened here, so the call needs neither a company nor an order or
// manifest key. The object names repeat the member names. A second call would replace the pointers
// by new, closed datasets.
void TF_IntegracaoMonitoramentoViagens::criaConsultasRavex() {
    Q_ViagemFaturada = consulta(this, "Q_ViagemFaturada", kSqlViagemFaturada);
    Q_Entregas = consulta(this, "Q_Entregas", kSqlEntregas);
    Q_NotasFiscais = consulta(this, "Q_NotasFiscais", kSqlNotasFiscais);
    Q_ItensNotasFiscais = consulta(this, "Q_ItensNotasFiscais", kSqlItensNotasFiscais);
    Q_TipoVeiculo = consulta(this, "Q_TipoVeiculo", kSqlTipoVeiculo);
    Q_Veiculo = consulta(this, "Q_Veiculo", kSqlVeiculo);
    Q_Pedido = consulta(this, "Q_Pedido", kSqlPedido);
    Q_ValidaClienteRavex = consulta(this, "Q_ValidaClienteRavex", kSqlValidaClienteRavex);
    Q_ItemPedido = consulta(this, "Q_ItemPedido", kSqlItemPedido);
}

// Opens the datasets that belong to one process, with the keys held in the form's members, so
// those keys must be set before the call. A process name other than the two below opens nothing
// and raises no error: the datasets then keep the rows they had.
void TF_IntegracaoMonitoramentoViagens::openQuerys(const QString& processo) {
    // Under another layout the method leaves both the datasets and the client keys as they were.
    if (Layout() != u"X")
        return;
    // This branch is repeated several times while one order is sent, because a provider id written
    // into a table becomes visible in these datasets only through a new opening.
    if (processo == u"EnviaPedidoRavex") {
        // The order goes first, since the client to check is taken from its row. That is the
        // shipment client when there is one: an order of client 10 with shipment client 25 gives
        // 25, and 25 is then the client whose ids are read and written.
        abre(*Q_Pedido, {{QStringLiteral("CODIGO_EMPRESA"), vCodigoEmpresa},
                         {QStringLiteral("SEQUENCIAL_PEDIDO"), vSequencialPedido.valor()}});
        // An order that is not found has no row to take a client code from, so 0 is bound in its
        // place.
        abre(*Q_ValidaClienteRavex,
             {{QStringLiteral("CODIGO_CLIENTE"),
               Q_Pedido->IsEmpty() ? QVariant(0)
                                   : Q_Pedido->FieldByName(QStringLiteral("codigo_cliente")).AsVariant()}});
        // The key is taken from the client's row and later selects the row that receives the
        // reference point's id. Resetting it when there is no row keeps the client of the previous
        // order from being updated by mistake when several orders are sent in a run.
        vCodigoCliente = Q_ValidaClienteRavex->IsEmpty()
                             ? core::Chave()
                             : Q_ValidaClienteRavex->FieldByName(QStringLiteral("codigo_cliente")).AsChave();
        // Follows the same rule as the client key. This one selects the client type row that
        // receives the id of the reference group.
        vSequencialTipoCliente =
            Q_ValidaClienteRavex->IsEmpty()
                ? core::Chave()
                : Q_ValidaClienteRavex->FieldByName(QStringLiteral("sequencial_tipo_cliente")).AsChave();
    } else if (processo == u"MonitoramentoRavex") {
        // The three datasets share one set of values, so they describe the same manifest. The
        // company may be 0 here, because the manifest condition takes that as no filter.
        const QVariantMap romaneio{{QStringLiteral("CODIGO_EMPRESA"), vCodigoEmpresa},
                                   {QStringLiteral("SEQUENCIAL_ROMANEIO"), vSequencialRomaneio.valor()}};
        // Stricter than the two datasets after it: a transhipment manifest, or one with a returned
        // invoice, gives no trip row, while its deliveries and invoices may still have rows. An
        // empty trip therefore does not mean that the manifest has no orders.
        abre(*Q_ViagemFaturada, romaneio);
        abre(*Q_Entregas, romaneio);
        // The items are not opened along with the invoices, because their query takes the id of a
        // single invoice.
        abre(*Q_NotasFiscais, romaneio);
    }
}

// Meant to be called with the id_nota_fiscal of a row of Q_NotasFiscais. The manifest and company
// are bound as well, so an invoice of another manifest gives no items. The numbering starts again
// at 1 for each call, as it is computed over the rows of this invoice alone. Items whose product
// code has no match among the products drop out before the numbering, which leaves no gap in it.
void TF_IntegracaoMonitoramentoViagens::AbreItensNotasFiscais(core::Chave idNotaFiscal) {
    abre(*Q_ItensNotasFiscais, {{QStringLiteral("ID_NOTA_FISCAL"), idNotaFiscal.valor()},
                                {QStringLiteral("CODIGO_EMPRESA"), vCodigoEmpresa},
                                {QStringLiteral("SEQUENCIAL_ROMANEIO"), vSequencialRomaneio.valor()}});
}

// Opens both views of one vehicle, so that the type and the vehicle read afterwards belong
// together. Both queries require a type, so a vehicle without one leaves the two datasets empty.
void TF_IntegracaoMonitoramentoViagens::AbreVeiculoRavex(core::Chave codigoEquipamento) {
    // The tare of this dataset is the largest among the vehicles of the type: with tares of 6900,
    // 7000 and 7200 it is 7200 whichever of the three was asked for.
    abre(*Q_TipoVeiculo, {{QStringLiteral("CODIGO_EQUIPAMENTO"), codigoEquipamento.valor()}});
    // Here the vehicle's own tare comes back, 6900 for the first of those three.
    abre(*Q_Veiculo, {{QStringLiteral("CODIGO_EQUIPAMENTO"), codigoEquipamento.valor()}});
}

// Kept apart from openQuerys because the items are walked with a cursor: the sends of products and
// items read the current row, and reopening in the middle of a loop would move it. The order
// delivery calls this once before the products and again before the items, the second time to pick
// up the ids written in between.
void TF_IntegracaoMonitoramentoViagens::AbreItensPedido() {
    abre(*Q_ItemPedido, {{QStringLiteral("CODIGO_EMPRESA"), vCodigoEmpresa},
                         {QStringLiteral("SEQUENCIAL_PEDIDO"), vSequencialPedido.valor()}});
}

} // namespace integrations
