// The traceability message of one order (its boxes and the lots that filled them), its XML text and
// its storage in the send records.
#include "integrations/rastreabilidade/U_IntegracaoSafeTrace.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/UnitOfWork.h"
#include "platform/net/Soap.h"
#include "platform/os/Settings.h"

#include <QRegularExpression>

namespace rastreabilidade {

namespace {

using viagemsoap::TipoCampo;

// Turns the orders of a load into nested Registro records, writes those as XML text and stores the
// text in one row for the load and one for each order. CarregarRomaneioSafeTrace reads the boxes
// before the slaughter entries, because the production tables found on the boxes are what select
// the entries. The templates at the top name the fields and their types, the loaders fill them,
// and SerializarObjetoSafeTrace walks them without knowing what they mean. GravarXMLSafeTrace
// works on the finished record and reads no order data again, so the record must be loaded first.
Registro novoPedidoSafeTrace() {
    return Registro(QStringLiteral("pedido"), {{"tipoProteina", TipoCampo::Texto},
                                               {"numeroPedido", TipoCampo::Texto},
                                               {"emailRetorno", TipoCampo::Texto},
                                               {"sifFrigorifico", TipoCampo::Texto},
                                               {"siglaWebService", TipoCampo::Texto},
                                               {"entradas", TipoCampo::Lista},
                                               {"caixas", TipoCampo::Lista}});
}

// The serializer writes fields in the order they stand in the record, so moving a line here moves
// the element in the XML. loteDesossa is a nested record in a box, while the entry's field of the
// same name is plain text. cnpjDestino is a number, so leading zeros of a CNPJ do not reach the
// message.
Registro novaCaixaSafeTrace() {
    return Registro(QStringLiteral("caixa"), {{"codigoArquivo", TipoCampo::Inteiro},
                                              {"numeroPedido", TipoCampo::Texto},
                                              {"codigoProduto", TipoCampo::Inteiro},
                                              {"nomeProduto", TipoCampo::Texto},
                                              {"pesoLiquidoProduto", TipoCampo::Texto},
                                              {"idCaixa", TipoCampo::Texto},
                                              {"dataDesossa", TipoCampo::Texto},
                                              {"loteDesossa", TipoCampo::Registro},
                                              {"sifFrigorifico", TipoCampo::Texto},
                                              {"numeroNota", TipoCampo::Texto},
                                              {"palete", TipoCampo::Texto},
                                              {"cnpjDestino", TipoCampo::Inteiro}});
}

// Field names become element names exactly as spelt here, including the upper-case CAR and GTA and
// the lower-case "social" in razaosocialFrigorifico. The setters in entradasSafeTrace use the same
// spellings, so a name must be changed in both places together.
Registro novaEntradaSafeTrace() {
    return Registro(QStringLiteral("entrada"), {{"codigoArquivo", TipoCampo::Inteiro},
                                                {"numeroPedido", TipoCampo::Texto},
                                                {"dataAbate", TipoCampo::Texto},
                                                {"loteAbate", TipoCampo::Texto},
                                                {"sequencialAbateLote", TipoCampo::Texto},
                                                {"sexo", TipoCampo::Texto},
                                                {"idBanda", TipoCampo::Texto},
                                                {"qtdeDentes", TipoCampo::Inteiro},
                                                {"acabamento", TipoCampo::Texto},
                                                {"pesoCarcacaQuente", TipoCampo::Texto},
                                                {"dataDesossa", TipoCampo::Texto},
                                                {"loteDesossa", TipoCampo::Texto},
                                                {"nomeQuarto", TipoCampo::Texto},
                                                {"sifFrigorifico", TipoCampo::Texto},
                                                {"razaosocialFrigorifico", TipoCampo::Texto},
                                                {"cnpjFrigorifico", TipoCampo::Inteiro},
                                                {"ufFrigorifico", TipoCampo::Texto},
                                                {"municipioFrigorifico", TipoCampo::Texto},
                                                {"nomePropriedade", TipoCampo::Texto},
                                                {"razaoSocialPropriedade", TipoCampo::Texto},
                                                {"cnpjPropriedade", TipoCampo::Inteiro},
                                                {"ufPropriedade", TipoCampo::Texto},
                                                {"nirfPropriedade", TipoCampo::Texto},
                                                {"municipioPropriedade", TipoCampo::Texto},
                                                {"latitudePropriedade", TipoCampo::Texto},
                                                {"longitudePropriedade", TipoCampo::Texto},
                                                {"CAR", TipoCampo::Texto},
                                                {"codPropriedade", TipoCampo::Texto},
                                                {"nfPropriedade", TipoCampo::Texto},
                                                {"GTA", TipoCampo::Texto},
                                                {"sifDesossa", TipoCampo::Texto}});
}

// The carcass quarters behind the production tables of the order's boxes (:TABELAS): the quarters
// of the lots each table's deboning weighings took in, and, for a lot without a slaughter register
// made by an earlier table, the quarters of that table's weighings under its own table and
// weighing. Production data are always this database's.
const char* const kQuartosSafeTrace = R"(
WITH pesagens AS (
  SELECT op.id_tabela_pcp, op.codigo_familia, pd.id_pesagem_desossa, pd.data_movimento,
         le.numero_caixa, le.codigo_sif, le.id_item_tabela_pcp
    FROM xelpa_pcp.ordem_producao op
    JOIN xelpa_pec.pesagem_desossa pd ON pd.id_ordem_producao = op.id_ordem_producao
    JOIN xelpa_pcp.lote_entrada le ON le.id_pesagem_desossa = pd.id_pesagem_desossa
), quartos AS (
  SELECT p.id_tabela_pcp, p.codigo_familia, p.id_pesagem_desossa, p.data_movimento, p.codigo_sif,
         q.banda, q.id_registro_abate
    FROM pesagens p
    JOIN xelpa_pcp.quarteio q ON q.numero_caixa = p.numero_caixa AND q.id_registro_abate IS NOT NULL
   WHERE p.id_tabela_pcp = ANY (CAST(:TABELAS AS numeric[]))
  UNION
  SELECT a.id_tabela_pcp, a.codigo_familia, a.id_pesagem_desossa, a.data_movimento, a.codigo_sif,
         q.banda, q.id_registro_abate
    FROM pesagens p
    JOIN xelpa_pcp.item_tabela_pcp it ON it.id_item_tabela_pcp = p.id_item_tabela_pcp
    JOIN pesagens a ON a.id_tabela_pcp = it.id_tabela_pcp AND a.id_tabela_pcp <> p.id_tabela_pcp
    JOIN xelpa_pcp.quarteio q ON q.numero_caixa = a.numero_caixa AND q.id_registro_abate IS NOT NULL
   WHERE p.id_tabela_pcp = ANY (CAST(:TABELAS AS numeric[]))
     AND NOT EXISTS (SELECT 1 FROM xelpa_pcp.quarteio r
                      WHERE r.numero_caixa = p.numero_caixa AND r.id_registro_abate IS NOT NULL)
))";

// The slaughter data of the quarters, read from the schemas %1 (slaughter, purchase, farms),
// %2 (postal codes, cities), %3 (companies) and %4 (parties): this database's own, or another
// unit's through its link.
const char* const kEntradasSafeTrace = R"(
SELECT q.id_tabela_pcp::text numero_pedido,
       coalesce(to_char(la.data, 'YYYY-MM-DD HH24:MI:SS') || ' UTC', '') data_abate,
       coalesce(la.sequencia::text, '') lote_abate, coalesce(ra.sequencia_abate::text, '') sequencial_abate,
       coalesce(ra.sexo, '') sexo, coalesce(q.banda, '') banda, coalesce(ra.numero_dentes, 0)::text dentes,
       coalesce(qc.descricao, '') acabamento,
       coalesce(trim(to_char(CASE WHEN q.banda = '1' THEN cp.peso1 ELSE cp.peso2 END, '9,990.000')), '') peso,
       coalesce(to_char(q.data_movimento, 'YYYY-MM-DD HH24:MI:SS') || ' UTC', '') data_desossa,
       q.id_pesagem_desossa::text lote_desossa,
       coalesce((SELECT f.descricao FROM xelpa_pcp.familia f WHERE f.codigo_familia = q.codigo_familia), '') quarto,
       coalesce(ea.sif, '') sif_frigorifico, coalesce(ea.razao_social, '') razao_frigorifico,
       regexp_replace(coalesce(ea.cgc, ''), '\D', '', 'g') cnpj_frigorifico,
       coalesce(ea.uf, '') uf_frigorifico, coalesce(ea.cidade, '') municipio_frigorifico,
       coalesce(pr.descricao, '') propriedade,
       coalesce(CASE WHEN coalesce(pr.cnpj_propriedade, '') <> '' THEN pr.descricao ELSE en.nome END, '') razao_propriedade,
       regexp_replace(coalesce(nullif(pr.cnpj_propriedade, ''), en.cpf_cnpj, ''), '\D', '', 'g') cnpj_propriedade,
       coalesce(ci.uf, '') uf_propriedade, coalesce(pr.nirf, '') nirf, coalesce(ci.descricao, '') municipio,
       coalesce(ci.latitude::text, '') latitude, coalesce(ci.longitude::text, '') longitude,
       coalesce(pr.numero_car, '') car, coalesce(pr.id_propriedade_rural::text, '') propriedade_id,
       coalesce((SELECT max(n.numero_nota_fiscal_produtor)::text FROM %1.nota_fiscal_produtor n
                  WHERE n.id_ordem_compra_gado = ra.id_ordem_compra_gado), '') nf_propriedade,
       coalesce((SELECT max(g.numero) FROM %1.gta g
                   JOIN %1.recebimento_gado rg ON rg.id_recebimento_gado = g.id_recebimento_gado
                  WHERE rg.id_ordem_compra_gado = ra.id_ordem_compra_gado), '') gta,
       coalesce(q.codigo_sif, '') sif_desossa,
       coalesce((SELECT ge.descricao FROM %1.recebimento_gado rg
                   JOIN %1.grupo_especie ge ON ge.id_grupo_especie = rg.id_grupo_especie
                  WHERE rg.id_ordem_compra_gado = ra.id_ordem_compra_gado
                  ORDER BY rg.id_recebimento_gado DESC LIMIT 1), '') tipo_proteina
  FROM quartos q
  JOIN %1.registro_abate ra ON ra.id_registro_abate = q.id_registro_abate
  LEFT JOIN %1.carcaca_pesagem cp ON cp.id_registro_abate = ra.id_registro_abate
  LEFT JOIN %1.qualidade_carcaca qc ON qc.id_qualidade_carcaca = ra.id_qualidade_carcaca
  LEFT JOIN %1.lote_abate la ON la.id_lote_abate = ra.id_lote_abate
  LEFT JOIN %1.ordem_compra_gado oc ON oc.id_ordem_compra_gado = ra.id_ordem_compra_gado
  LEFT JOIN %1.propriedade_rural pr ON pr.id_propriedade_rural = oc.id_propriedade_rural
  LEFT JOIN %4.entidade en ON en.id_entidade = pr.id_entidade
  LEFT JOIN %2.cep ce ON ce.cep = pr.cep
  LEFT JOIN %2.cidade ci ON ci.id_cidade = ce.codigo_cidade
  LEFT JOIN %3.empresa ea ON ea.codigo_empresa = ra.codigo_empresa_abate)";

// The link to the unit whose slaughter data lie behind the tables: the first non-empty link of
// the origin company of a received lot that the tables' weighings took in.
const char* const kLigacaoSafeTrace = R"(
SELECT lower(trim(u.dblink)) ligacao
  FROM xelpa_ven.consistencia_item_recepcao cir
  JOIN xelpa.unidade u ON u.codigo_empresa = cir.codigo_empresa_origem AND coalesce(trim(u.dblink), '') <> ''
 WHERE cir.numero_caixa IN (SELECT le.numero_caixa
                              FROM xelpa_pcp.ordem_producao op
                              JOIN xelpa_pec.pesagem_desossa pd ON pd.id_ordem_producao = op.id_ordem_producao
                              JOIN xelpa_pcp.lote_entrada le ON le.id_pesagem_desossa = pd.id_pesagem_desossa
                             WHERE op.id_tabela_pcp = ANY (CAST(:TABELAS AS numeric[])))
 ORDER BY cir.id_consistencia_item_recepcao
 LIMIT 1)";

// The orders of the load that take part: the company exports, and the order's client or a client
// of the same head office is active.
const char* const kPedidosSafeTrace = R"(
SELECT p.sequencial_pedido, coalesce(pa.destinatario_safe_trace, '') destinatario, coalesce(e.sif, '') sif
  FROM xelpa_ven.pedido p
  JOIN xelpa_ven.parametros pa ON pa.codigo_empresa = p.codigo_empresa AND coalesce(pa.integra_safe_trace, 0) = 1
  JOIN xelpa_fis.empresa e ON e.codigo_empresa = p.codigo_empresa
  JOIN xelpa_fin.cliente c ON c.codigo_cliente = p.codigo_cliente
 WHERE p.sequencial_romaneio = :ROMANEIO AND (:PEDIDO = 0 OR p.sequencial_pedido = :PEDIDO)
   AND EXISTS (SELECT 1 FROM xelpa_fin.cliente m
                WHERE m.ativo_safe_trace = 1
                  AND coalesce(nullif(m.cgc_matriz, ''), m.cgc) = coalesce(nullif(c.cgc_matriz, ''), c.cgc))
 ORDER BY p.sequencial_pedido)";

// The boxes of the order: the lots tied to its item lots. With slaughter registers the lot's own
// slaughter date and inspection number; without, a received product's from its reception item.
const char* const kCaixasSafeTrace = R"(
SELECT le.numero_caixa, to_char(le.data_producao, 'YYYY-MM-DD HH24:MI:SS') || ' UTC' data_desossa,
       trim(to_char(ipl.peso, '9,990.000')) peso, left(coalesce(pr.descricao, ''), 25) nome_produto,
       left(coalesce((SELECT max(ean.codigo_ean) FROM xelpa_ven.produto_ean ean
                       WHERE ean.sequencial_produto = pr.sequencial_produto AND ean.padrao = '13'
                         AND ean.codigo_empresa = p.codigo_empresa), pr.codigo_barra, ''), 13) codigo_barra,
       coalesce((SELECT max(n.nota_saida)::text FROM xelpa_mat.nota_saida n
                  WHERE n.sequencial_pedido = p.sequencial_pedido AND coalesce(n.situacao, '') <> 'C'), '') numero_nota,
       coalesce(le.id_pallet_expedicao::text, '') palete, regexp_replace(coalesce(c.cgc, ''), '\D', '', 'g') cnpj_destino,
       coalesce(to_char(CASE WHEN :REGISTROS THEN le.data_abate ELSE coalesce(le.data_abate, irp.data_abate) END,
                        'YYYY-MM-DD') || ' UTC', '') inter,
       coalesce(CASE WHEN :REGISTROS OR irp.id_item_recepcao_produto IS NULL THEN le.codigo_sif ELSE irp.sif END, '') sif,
       it.id_tabela_pcp
  FROM xelpa_ven.pedido p
  JOIN xelpa_fin.cliente c ON c.codigo_cliente = p.codigo_cliente
  JOIN xelpa_ven.item_pedido ip ON ip.sequencial_pedido = p.sequencial_pedido
  JOIN xelpa_ven.item_pedido_lote ipl ON ipl.sequencial_item_pedido = ip.sequencial_item_pedido
  JOIN xelpa_pcp.lote_entrada le ON le.numero_caixa = ipl.numero_caixa
  JOIN xelpa_ven.produto pr ON pr.sequencial_produto = ip.sequencial_produto
  LEFT JOIN xelpa_ven.item_recepcao_produto irp ON irp.id_item_recepcao_produto = ipl.id_item_recepcao_produto
  LEFT JOIN xelpa_pcp.item_tabela_pcp it ON it.id_item_tabela_pcp = le.id_item_tabela_pcp
 WHERE p.sequencial_pedido = :PEDIDO
 ORDER BY le.numero_caixa, ipl.id_item_pedido_lote)";

} // namespace

// Gives out the text with its named parameters still open, so whoever runs it has to bind both
// ROMANEIO and PEDIDO, as PedidosSafeTrace does.
QString SqlPedidosSafeTrace() {
    return QString::fromUtf8(kPedidosSafeTrace);
}

// A sequencialPedido of zero switches the order filter off and takes every qualifying order of the
// load; any other value narrows the result to that order, and only if it belongs to the load. An
// order whose company or client does not take part gives no row rather than an error. The rows
// come sorted by order number.
std::unique_ptr<db::Query> PedidosSafeTrace(core::Chave sequencialRomaneio, core::Chave sequencialPedido) {
    return xelpa::AbreConsulta(SqlPedidosSafeTrace(),
                               {{QStringLiteral("ROMANEIO"), sequencialRomaneio.valor()},
                                {QStringLiteral("PEDIDO"), sequencialPedido.valor()}});
}

namespace {

// The name must be a column alias of the SELECT behind the query. The aliases are plain ASCII, so
// the Latin-1 conversion loses nothing.
QString campoSafeTrace(const db::Query& q, const char* nome) {
    return q.FieldByName(QLatin1String(nome)).AsString();
}

// A text read as a 64-bit number; raises for a text that is no number.
qint64 numeroSafeTrace(const QString& texto, const QString& oQue) {
    // The flag is needed because toLongLong returns 0 both for the text "0" and for a failure.
    // Empty text and values beyond 64 bits fail as well, so callers that accept an empty field
    // test for it before they call.
    bool ok = false;
    // 64 bits are required: a 13-digit bar code or a 14-digit CNPJ is far above 2,147,483,647, the
    // largest 32-bit value.
    const qint64 n = texto.toLongLong(&ok);
    if (!ok)
        throw core::Exception(QStringLiteral("%1 \"%2\" não é um número.").arg(oQue, texto));
    return n;
}

// Keeps one row per key value by trying an update before an insert. The names are spliced into the
// SQL because identifiers cannot be bound as parameters, so they must stay constants of this code;
// the key value and the XML are bound. tabela has to be schema-qualified, since the insert derives
// the id column from the part after the dot.
void gravaRegistroSafeTrace(const QString& tabela, const QString& chave, const QString& sequencia,
                            core::Chave valorChave, const QString& xml) {
    // Table, key and sequence names are the code's own.
    const QVariantMap v{{QStringLiteral("CHAVE"), valorChave.valor()}, {QStringLiteral("XML"), xml}};
    // Both statements run in one unit of work, so the decision to insert and the insert itself
    // belong together.
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        // The count of updated rows decides the path: above zero means the key already had a row,
        // and the return leaves only the lambda. The update renews the XML, the time and the user
        // but does not touch situacao or enviado_manual, so a regenerated message keeps the values
        // those columns had.
        if (xelpa::ExecutaSql(
                QStringLiteral("UPDATE %1 SET xml_remessa = :XML, data_geracao = localtimestamp(0), "
                               "usuario_geracao = upper(session_user) WHERE %2 = :CHAVE")
                    .arg(tabela, chave),
                v) > 0)
            return;
        // Reached only when no row carries the key. For xelpa_ven.safetrace, section() yields
        // "safetrace", so %2 makes the column id_safetrace, filled from the sequence in %4. Only
        // this path sets situacao to 'E' and enviado_manual to 0.
        xelpa::ExecutaSql(
            QStringLiteral("INSERT INTO %1 (id_%2, %3, xml_remessa, data_geracao, usuario_geracao, "
                           "situacao, enviado_manual) VALUES (nextval('%4'), :CHAVE, :XML, "
                           "localtimestamp(0), upper(session_user), 'E', 0)")
                .arg(tabela, tabela.section(QLatin1Char('.'), 1), chave, sequencia),
            v);
    });
}

// The link of another unit read from the database is used only when it is a plain identifier the
// installation lists in the setting kChaveLigacoesSafeTrace; its schemas are quoted identifiers.
QString ligacaoPermitida(const QString& ligacao) {
    // At most 31 characters: one letter, then up to 30 letters, digits or underscores. Quotes,
    // dots and blanks cannot match, which matters because the link becomes part of a quoted schema
    // name in the SQL text.
    static const QRegularExpression nome(QStringLiteral("^[a-z][a-z0-9_]{0,30}$"));
    // The setting is a comma-separated list. It is lowered because the link query returns its link
    // in lower case, so the comparison below can be exact; an empty setting permits no link.
    const QStringList permitidas = os::Settings()
                                       .ReadString(kChaveLigacoesSafeTrace)
                                       .toLower()
                                       .split(QLatin1Char(','), Qt::SkipEmptyParts);
    bool listada = false;
    for (const QString& p : permitidas)
        listada = listada || p.trimmed() == ligacao;
    // Both tests must hold: the pattern protects the SQL text, and the list decides which units
    // this installation may read. A refusal raises instead of skipping the unit, so the whole
    // message fails rather than going out without that unit's entries.
    if (!nome.match(ligacao).hasMatch() || !listada)
        throw core::Exception(QStringLiteral("A ligação de banco de dados \"%1\" da unidade de origem não é "
                                             "permitida para a integração Safe Trace. Por favor verifique.")
                                  .arg(ligacao));
    return ligacao;
}

// Produces the entries SELECT for one set of schemas. An empty prefix addresses this database's
// own schemas; a prefix such as "unidade2_" turns xelpa_pec into the quoted name
// unidade2_xelpa_pec. The quartos set and the xelpa_pcp.familia lookup have no placeholder, so
// they are read locally in both cases.
QString textoEntradas(const QString& prefixo) {
    auto esquema = [&](const char* s) {
        const QString n = prefixo + QLatin1String(s);
        return prefixo.isEmpty() ? n : QLatin1Char('"') + n + QLatin1Char('"');
    };
    // The argument order is the contract with the placeholders: %1 is xelpa_pec, %2 xelpa_fin, %3
    // xelpa_fis and %4 xelpa_ven. One arg() call with four strings replaces them all in a single
    // pass, however often each one occurs.
    return QString::fromUtf8(kEntradasSafeTrace)
        .arg(esquema("xelpa_pec"), esquema("xelpa_fin"), esquema("xelpa_fis"), esquema("xelpa_ven"));
}

// The entries of the quarters behind `tabelas` (a list of production tables), in a stable order,
// and the protein type of the last one.
QList<Registro> entradasSafeTrace(const QStringList& tabelas, QString& tipoProteina) {
    // Tables 15 and 18 become the text {15,18}, a PostgreSQL array literal that the queries cast
    // to numeric[]. A table listed twice does no harm, because = ANY only tests membership.
    const QVariantMap v{
        {QStringLiteral("TABELAS"), QStringLiteral("{%1}").arg(tabelas.join(QLatin1Char(',')))}};
    // The WITH clause is put in front once, and the local SELECT and the optional linked one both
    // read its quartos set. It must therefore stay at the head of the statement, before the first
    // SELECT.
    QString sql = QString::fromUtf8(kQuartosSafeTrace) + textoEntradas(QString());
    auto l = xelpa::AbreConsulta(QString::fromUtf8(kLigacaoSafeTrace), v);
    // The link query returns at most one row; without one, only the local slaughter data are read.
    // With one, the same SELECT is added for the other unit's schemas, and UNION reduces rows
    // equal in every column to one. The underscore joins the link to the schema name.
    if (!l->Eof())
        sql += QStringLiteral("\nUNION") +
               textoEntradas(ligacaoPermitida(campoSafeTrace(*l, "ligacao")) + QLatin1Char('_'));
    // Comes after the optional UNION so that it sorts the combined result, and it can use only
    // output column names. The numbers were cast to text in the SELECT, so they sort as text: lot
    // "10" comes before lot "9".
    sql += QStringLiteral("\nORDER BY numero_pedido, lote_desossa, lote_abate, sequencial_abate, banda");
    QList<Registro> entradas;
    auto q = xelpa::AbreConsulta(sql, v);
    for (q->First(); !q->Eof(); q->Next()) {
        // An empty text counts as 0, so a missing CNPJ does not stop the message; text that is
        // present but no number still raises, with oQue naming the field in the error.
        auto numero = [&](const char* campo, const char* oQue) {
            const QString t = campoSafeTrace(*q, campo);
            return t.isEmpty() ? 0 : numeroSafeTrace(t, QString::fromUtf8(oQue));
        };
        Registro e = novaEntradaSafeTrace();
        // numeroPedido of an entry holds the production table's id, which the SELECT returns under
        // the alias numero_pedido, and not the order number. loteDesossa is likewise the id of the
        // deboning weighing. The weight is peso1 for side '1' and peso2 otherwise, with three
        // decimals and a comma for thousands: 1234.5 becomes "1,234.500".
        e.Inteiro(QStringLiteral("codigoArquivo"), 1)
            .Texto(QStringLiteral("numeroPedido"), campoSafeTrace(*q, "numero_pedido"))
            .Texto(QStringLiteral("dataAbate"), campoSafeTrace(*q, "data_abate"))
            .Texto(QStringLiteral("loteAbate"), campoSafeTrace(*q, "lote_abate"))
            .Texto(QStringLiteral("sequencialAbateLote"), campoSafeTrace(*q, "sequencial_abate"))
            .Texto(QStringLiteral("sexo"), campoSafeTrace(*q, "sexo"))
            .Texto(QStringLiteral("idBanda"), campoSafeTrace(*q, "banda"))
            .Inteiro(QStringLiteral("qtdeDentes"), numero("dentes", "A quantidade de dentes"))
            .Texto(QStringLiteral("acabamento"), campoSafeTrace(*q, "acabamento"))
            .Texto(QStringLiteral("pesoCarcacaQuente"), campoSafeTrace(*q, "peso"))
            .Texto(QStringLiteral("dataDesossa"), campoSafeTrace(*q, "data_desossa"))
            .Texto(QStringLiteral("loteDesossa"), campoSafeTrace(*q, "lote_desossa"))
            .Texto(QStringLiteral("nomeQuarto"), campoSafeTrace(*q, "quarto"))
            .Texto(QStringLiteral("sifFrigorifico"), campoSafeTrace(*q, "sif_frigorifico"))
            .Texto(QStringLiteral("razaosocialFrigorifico"), campoSafeTrace(*q, "razao_frigorifico"))
            .Inteiro(QStringLiteral("cnpjFrigorifico"), numero("cnpj_frigorifico", "O CNPJ do frigorífico"))
            .Texto(QStringLiteral("ufFrigorifico"), campoSafeTrace(*q, "uf_frigorifico"))
            .Texto(QStringLiteral("municipioFrigorifico"), campoSafeTrace(*q, "municipio_frigorifico"))
            .Texto(QStringLiteral("nomePropriedade"), campoSafeTrace(*q, "propriedade"))
            .Texto(QStringLiteral("razaoSocialPropriedade"), campoSafeTrace(*q, "razao_propriedade"))
            .Inteiro(QStringLiteral("cnpjPropriedade"), numero("cnpj_propriedade", "O CNPJ da propriedade"))
            .Texto(QStringLiteral("ufPropriedade"), campoSafeTrace(*q, "uf_propriedade"))
            .Texto(QStringLiteral("nirfPropriedade"), campoSafeTrace(*q, "nirf"))
            .Texto(QStringLiteral("municipioPropriedade"), campoSafeTrace(*q, "municipio"))
            .Texto(QStringLiteral("latitudePropriedade"), campoSafeTrace(*q, "latitude"))
            .Texto(QStringLiteral("longitudePropriedade"), campoSafeTrace(*q, "longitude"))
            .Texto(QStringLiteral("CAR"), campoSafeTrace(*q, "car"))
            .Texto(QStringLiteral("codPropriedade"), campoSafeTrace(*q, "propriedade_id"))
            .Texto(QStringLiteral("nfPropriedade"), campoSafeTrace(*q, "nf_propriedade"))
            .Texto(QStringLiteral("GTA"), campoSafeTrace(*q, "gta"))
            .Texto(QStringLiteral("sifDesossa"), campoSafeTrace(*q, "sif_desossa"));
        // Overwritten on each row, so the sort order above decides which type the order gets. When
        // the query gives no rows, the caller's value stays as it was.
        tipoProteina = campoSafeTrace(*q, "tipo_proteina");
        entradas.append(std::move(e));
    }
    return entradas;
}

} // namespace

// Appends one element named after the record's type, with a child for each field. List items are
// written by recursion, each under its own type name, so a caixas field holds a series of caixa
// elements.
void SerializarObjetoSafeTrace(pugi::xml_node no, const Registro& objeto) {
    pugi::xml_node elemento = no.append_child(objeto.tipo.toUtf8().constData());
    for (const viagemsoap::Campo& c : objeto.campos) {
        // The child is created before its value is looked at, so an empty field still appears in
        // the XML as an empty element.
        pugi::xml_node filho = elemento.append_child(c.nome.toUtf8().constData());
        if (c.tipo == TipoCampo::Lista) {
            for (const Registro& item : c.itens)
                SerializarObjetoSafeTrace(filho, item);
        } else if (c.tipo == TipoCampo::Registro) {
            // A nested record is flattened: its fields go straight under the field's element,
            // without another element for the record's type. Only the first item counts and only
            // the texto of its fields is read, so such a record must consist of text fields, as
            // the box's loteDesossa with its inter does.
            if (!c.itens.isEmpty())
                for (const viagemsoap::Campo& d : c.itens.first().campos)
                    filho.append_child(d.nome.toUtf8().constData()).text().set(d.texto.toUtf8().constData());
        } else {
            // A number is always written, so a CNPJ or tooth count of 0 appears as "0", whereas an
            // empty text leaves its element without content.
            const QString t = c.tipo == TipoCampo::Inteiro ? QString::number(c.inteiro) : c.texto;
            if (!t.isEmpty())
                filho.text().set(t.toUtf8().constData());
        }
    }
}

// Serves both the whole load and a single order. The record is built inside an Envelope and a
// Body, which are then cut out of the text again.
QString GerarXMLSafeTrace(const Registro& objeto) {
    pugi::xml_document doc;
    doc.append_child(pugi::node_declaration).append_attribute("version") = "1.0";
    SerializarObjetoSafeTrace(doc.append_child("Envelope").append_child("Body"), objeto);
    // The load's text is its orders' list; an order's text its own element.
    QString texto = QString::fromUtf8(net::XmlTexto(doc.document_element()));
    // The longer wrappers must come first. For a load the first pair matches and leaves the
    // pedidos element at the top; for an order only the second pair matches and leaves pedido.
    // With the short pair first, a load would keep its romaneio element. The match is literal, so
    // it relies on XmlTexto putting no blanks or line breaks between these tags.
    for (const char* envoltorio : {"<Envelope><Body><romaneio>", "</romaneio></Body></Envelope>",
                                   "<Envelope><Body>", "</Body></Envelope>"}) {
        const qsizetype i = texto.indexOf(QLatin1String(envoltorio));
        if (i >= 0)
            texto.remove(i, qsizetype(qstrlen(envoltorio)));
    }
    // The text was taken from the document element, which does not include the document's own
    // declaration, so one is put in front here with a line break.
    return QStringLiteral("<?xml version=\"1.0\"?>\r\n") + texto + QStringLiteral("\r\n");
}

// Returns a romaneio record whose pedidos list has one item for each row of PedidosSafeTrace. If
// no order qualifies, the list is empty and no error is raised.
Registro CarregarRomaneioSafeTrace(core::Chave sequencialPedido, core::Chave sequencialRomaneio) {
    // Asks once whether this database holds any slaughter register at all, since that applies to
    // every box. The answer selects the source of the boxes' slaughter date and inspection number.
    // EXISTS always yields one row, so the field is read without an Eof test.
    const bool registros =
        xelpa::AbreConsulta(QStringLiteral("SELECT EXISTS (SELECT 1 FROM xelpa_pec.registro_abate) r"))
            ->FieldByName(QStringLiteral("r"))
            .AsBoolean();
    QList<Registro> pedidos;
    auto q = PedidosSafeTrace(sequencialRomaneio, sequencialPedido);
    for (q->First(); !q->Eof(); q->Next()) {
        const QString numero = campoSafeTrace(*q, "sequencial_pedido");
        auto caixas = xelpa::AbreConsulta(
            QString::fromUtf8(kCaixasSafeTrace),
            {{QStringLiteral("PEDIDO"), sequencialPedido.valor()}, {QStringLiteral("REGISTROS"), registros}});
        QList<Registro> lista;
        QStringList tabelas;
        for (caixas->First(); !caixas->Eof(); caixas->Next()) {
            // Empty when the box's lot has no item in a production table. Such a box still goes
            // into the message but leads to no entries. Several boxes of the same table add it
            // several times, which the membership test in the queries tolerates.
            const QString tabela = campoSafeTrace(*caixas, "id_tabela_pcp");
            if (!tabela.isEmpty())
                tabelas.append(tabela);
            // A record with a single field, because the box carries its lot as a nested record.
            // inter is the slaughter date followed by " UTC", or empty when there is no date: in
            // SQL, joining text to a null gives null, which coalesce turns into an empty text.
            Registro lote(QStringLiteral("loteDesossa"), {{"inter", TipoCampo::Texto}});
            lote.Texto(QStringLiteral("inter"), campoSafeTrace(*caixas, "inter"));
            const QString cnpj = campoSafeTrace(*caixas, "cnpj_destino");
            Registro caixa = novaCaixaSafeTrace();
            // The box cuts the order number to 10 characters and its own number to 15, while the
            // order record below keeps the full order number. A product with neither a 13-digit
            // EAN nor a bar code raises in numeroSafeTrace and ends the load, whereas a client
            // without a CNPJ is sent as 0.
            caixa.Inteiro(QStringLiteral("codigoArquivo"), 2)
                .Texto(QStringLiteral("numeroPedido"), numero.left(10))
                .Inteiro(QStringLiteral("codigoProduto"),
                         numeroSafeTrace(campoSafeTrace(*caixas, "codigo_barra"),
                                         QStringLiteral("O código de barras")))
                .Texto(QStringLiteral("nomeProduto"), campoSafeTrace(*caixas, "nome_produto"))
                .Texto(QStringLiteral("pesoLiquidoProduto"), campoSafeTrace(*caixas, "peso"))
                .Texto(QStringLiteral("idCaixa"), campoSafeTrace(*caixas, "numero_caixa").left(15))
                .Texto(QStringLiteral("dataDesossa"), campoSafeTrace(*caixas, "data_desossa"))
                .Filho(QStringLiteral("loteDesossa"), std::move(lote))
                .Texto(QStringLiteral("sifFrigorifico"), campoSafeTrace(*caixas, "sif"))
                .Texto(QStringLiteral("numeroNota"), campoSafeTrace(*caixas, "numero_nota"))
                .Texto(QStringLiteral("palete"), campoSafeTrace(*caixas, "palete"))
                .Inteiro(QStringLiteral("cnpjDestino"),
                         cnpj.isEmpty() ? 0 : numeroSafeTrace(cnpj, QStringLiteral("O CNPJ")));
            lista.append(std::move(caixa));
        }
        QString tipoProteina;
        QList<Registro> entradas;
        // Has to wait until all boxes are read, because they supply the tables. Without any table
        // both queries are skipped, and the order goes out with no entries and an empty protein
        // type.
        if (!tabelas.isEmpty())
            entradas = entradasSafeTrace(tabelas, tipoProteina);
        Registro pedido = novoPedidoSafeTrace();
        // The order's sifFrigorifico comes from its company, unlike the one in each box, which
        // comes from the lot or the reception item. The two lists are moved in and must not be
        // used afterwards.
        pedido.Texto(QStringLiteral("tipoProteina"), tipoProteina)
            .Texto(QStringLiteral("numeroPedido"), numero)
            .Texto(QStringLiteral("emailRetorno"), campoSafeTrace(*q, "destinatario"))
            .Texto(QStringLiteral("sifFrigorifico"), campoSafeTrace(*q, "sif"))
            .Texto(QStringLiteral("siglaWebService"), QStringLiteral("SAFETRACE"))
            .Lista(QStringLiteral("entradas"), std::move(entradas))
            .Lista(QStringLiteral("caixas"), std::move(lista));
        pedidos.append(std::move(pedido));
    }
    Registro romaneio(QStringLiteral("romaneio"), {{"pedidos", TipoCampo::Lista}});
    romaneio.Lista(QStringLiteral("pedidos"), std::move(pedidos));
    return romaneio;
}

// The same loading with errors reworded: the message names this stage first and then gives the
// text TextoDaFalha takes from the caught exception.
Registro GerarDadosSafeTrace(core::Chave sequencialPedido, core::Chave sequencialRomaneio) {
    try {
        return CarregarRomaneioSafeTrace(sequencialPedido, sequencialRomaneio);
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Erro na geração dos dados de Integração Safe Trace: ") +
                              viagemsoap::TextoDaFalha(e));
    }
}

// Expects the record CarregarRomaneioSafeTrace builds, because the pedidos field and each order's
// numeroPedido are dereferenced directly. The two try blocks let the error message tell a failure
// in the load's serialization from one in storage.
void GravarXMLSafeTrace(const Registro& romaneio, core::Chave sequencialRomaneio) {
    QString texto;
    try {
        // The load's text is made before anything is written, so a failure here leaves the stored
        // rows as they were.
        texto = GerarXMLSafeTrace(romaneio);
    } catch (const std::exception& e) {
        throw core::Exception(
            QStringLiteral("Erro na gravação do XML de Integração Safe Trace - Serialização dos dados - ") +
            viagemsoap::TextoDaFalha(e));
    }
    try {
        // The load's row is written even when the record holds no orders; in that case it is the
        // only one.
        gravaRegistroSafeTrace(QStringLiteral("xelpa_ven.safetrace"), QStringLiteral("sequencial_romaneio"),
                               QStringLiteral("xelpa_ven.sq_safetrace"), sequencialRomaneio, texto);
        // Each order is stored under its own number, with a text that holds just that order. The
        // key is read back from the record's numeroPedido, which is why that field must keep the
        // full number and not the 10 characters used in the boxes. The orders are serialized
        // inside this block, so a failure there is reported with the storage message.
        for (const Registro& pedido : romaneio.Busca(QStringLiteral("pedidos"))->itens)
            gravaRegistroSafeTrace(
                QStringLiteral("xelpa_ven.safetrace_pedido"), QStringLiteral("sequencial_pedido"),
                QStringLiteral("xelpa_ven.sq_safetrace_pedido"),
                core::Chave(pedido.Busca(QStringLiteral("numeroPedido"))->texto.trimmed().toLongLong()),
                GerarXMLSafeTrace(pedido));
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Erro na gravação do XML de Integração Safe Trace ") +
                              viagemsoap::TextoDaFalha(e));
    }
}

} // namespace rastreabilidade
