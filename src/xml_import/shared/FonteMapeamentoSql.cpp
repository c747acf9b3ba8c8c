/*
 * Reads from PostgreSQL what the entry category needs to map a document's items. Sets of codes
 * travel as array literals bound to the fixed statements below, so the number of statements does
 * not grow with the number of items. Single reads are opened at once, while Depara queues its
 * queries and opens them together; the rows then fill maps keyed by code, where a code without a
 * row is simply absent. Tax rules are delegated to invoice_items and the grid's reads to
 * GradeItensXml, and one method joins the two in a shared round trip. The class holds no state of
 * its own between calls.
 */
#include "framework/U_XELPA_Banco.h"
#include "invoice_items/U_RegraImpostoEntrada.h"
#include "invoice_items/ValidaTributacaoItem.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "xml_import/newest/GradeItensXml.h"
#include "xml_import/shared/FonteMapeamento.h"
#include "xml_import/shared/ListaTextos.h"

#include <QStringList>
#include <functional>

namespace xml_import {
namespace {

// Writes whole numbers as an array literal, so that one parameter carries them all: 1102 and 2102
// become "{1102,2102}" and an empty set becomes "{}". The 'f' format without decimals keeps long
// numbers out of exponent form.
template <typename Conjunto> QString ListaNumeros(const Conjunto& numeros) {
    QStringList t;
    for (const auto& n : numeros)
        t << QString::number(n, 'f', 0);
    return QLatin1Char('{') + t.join(QLatin1Char(',')) + QLatin1Char('}');
}

// A mapping read kept prepared, its values bound, not run yet.
std::unique_ptr<db::Query> ConsultaMapeamento(const QString& sql, const QVariantMap& valores) {
    auto q = invoice_items::ConsultaPreparada(sql);
    xelpa::DefineParametros(*q, valores);
    return q;
}

// Runs the read immediately, for methods that need a single statement. Depara uses
// ConsultaMapeamento directly instead, because its queries must stay unopened until all of them
// are queued.
std::unique_ptr<db::Query> LeMapeamento(const QString& sql, const QVariantMap& valores) {
    auto q = ConsultaMapeamento(sql, valores);
    q->Open();
    return q;
}

// Keeps a missing rate apart from a rate of 0: a null column gives nothing, not zero.
std::optional<core::Decimal> TaxaOuNada(const db::Field& f) {
    return f.IsNull() ? std::nullopt : std::optional<core::Decimal>(f.AsBCD());
}

// A setting that is null or does not convert to a date counts as not set, so callers get either
// nothing or a valid date. The time of day is dropped.
std::optional<QDate> DataDaConfig(const QVariant& v) {
    if (db::IsNull(v))
        return std::nullopt;
    const QDate d = v.toDateTime().date();
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// The flags are coalesced here, so Categoria needs no null tests. It reads the columns by name, so
// an alias changed here must change there too.
const QString kLeCategoria = QStringLiteral(
    "SELECT sequencial_categoria_entrada, descricao, coalesce(devolucao, 0) AS devolucao,"
    "       coalesce(realizar_apontamento_ret_rem, 0) AS realizar_apontamento_ret_rem,"
    "       coalesce(utiliza_quantidade_caixa, 0) AS utiliza_quantidade_caixa,"
    "       coalesce(nota_complemento, 0) AS nota_complemento, coalesce(servicos, 0) AS servicos,"
    "       coalesce(id_modalidade_transporte, 0) AS id_modalidade_transporte,"
    "       coalesce(solicitar_boletim_ocorrencia, 0) AS solicitar_boletim_ocorrencia,"
    "       coalesce(contrato_despesa, 0) AS contrato_despesa,"
    "       coalesce(exige_ordem_compra_animais, 0) AS exige_ordem_compra_animais,"
    "       coalesce(permitir_transp_interestadual, 0) AS permitir_transp_interestadual,"
    "       coalesce(informar_qtde_aux_mov_estoque, 0) AS informar_qtde_aux_mov_estoque"
    "  FROM xelpa_mat.categoria_nota_entrada WHERE sequencial_categoria_entrada = :categoria");

// A supplier's product codes of any supplier of the issuer's tax id; the first link of each code.
const QString kLeProdutos = QStringLiteral(
    "SELECT DISTINCT ON (mf.codigo_material_fornecedor) mf.codigo_material_fornecedor, mf.codigo_material,"
    "       coalesce(m.id_classificacao_fiscal, 0) AS id_classificacao_fiscal, mf.codigo_fornecedor"
    "  FROM unnest(CAST(:codigos AS varchar[])) AS c(codigo)"
    "  JOIN xelpa_mat.material_fornecedor mf ON mf.codigo_material_fornecedor = c.codigo"
    "  JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = mf.codigo_fornecedor "
    "   AND xelpa.normaliza_documento(f.cgc) = xelpa.normaliza_documento(:cnpj)"
    "  JOIN xelpa_mat.material m ON m.codigo_material = mf.codigo_material"
    " ORDER BY mf.codigo_material_fornecedor, mf.sequencial_material_fornecedor");

// A CFOP without a mapping in this category gives no row. Depara reads these columns by position,
// so the source code must stay first and the target second.
const QString kLeCfops =
    QStringLiteral("SELECT codigo_natureza_operacao_de, codigo_natureza_operacao_para"
                   "  FROM xelpa_mat.depara_natureza_operacao"
                   " WHERE sequencial_categoria_entrada = :categoria"
                   "   AND codigo_natureza_operacao_de = ANY (CAST(:codigos AS numeric[]))");

// Codes are compared exactly as stored, with no padding as in the IPI read, so they must be asked
// for in the form the table keeps.
const QString kLeIcms = QStringLiteral(
    "SELECT codigo_st_de, codigo_st_para FROM xelpa_mat.depara_situacao_tributaria"
    " WHERE sequencial_categoria_entrada = :categoria AND codigo_st_de = ANY (CAST(:codigos AS varchar[]))");

// The remembered own code is stored padded to three characters: it is given back as the entry
// situation of the register it stands for (compared padded), as it stands when there is none.
const QString kLeIpi =
    QStringLiteral("SELECT d.codigo_situacao_ipi_de,"
                   "       coalesce((SELECT s.codigo_situacao_ipi FROM xelpa_fis.situacao_tributaria_ipi s"
                   "                  WHERE s.operacao = 'E' AND lpad(s.codigo_situacao_ipi, 3, '0') ="
                   "                        lpad(d.codigo_situacao_ipi_para, 3, '0')"
                   "                  ORDER BY s.codigo_situacao_ipi = d.codigo_situacao_ipi_para DESC,"
                   "                           s.codigo_situacao_ipi LIMIT 1),"
                   "                d.codigo_situacao_ipi_para) AS codigo_situacao_ipi_para"
                   "  FROM xelpa_mat.depara_situacao_tributaria_ipi d"
                   " WHERE d.sequencial_categoria_entrada = :categoria"
                   "   AND d.codigo_situacao_ipi_de = ANY (CAST(:codigos AS varchar[]))");

// The target situation's default rates: the non-cumulative ones when the company's incidence is
// null or 1, else the cumulative ones.
const QString kLePisCofins = QStringLiteral(
    "SELECT d.codigo_st_pis_cofins_de, d.codigo_st_pis_cofins_para,"
    "       CASE WHEN coalesce(e.incidencia_trib_pis_cofins, 1) = 1 THEN s.aliq_pis_nao_cumulativo"
    "            ELSE s.aliq_pis_cumulativo END AS aliq_pis_default,"
    "       CASE WHEN coalesce(e.incidencia_trib_pis_cofins, 1) = 1 THEN s.aliq_cofins_nao_cumulativo"
    "            ELSE s.aliq_cofins_cumulativo END AS aliq_cofins_default"
    "  FROM xelpa_mat.depara_st_pis_cofins d"
    "  LEFT JOIN xelpa_fis.situacao_tributaria_pis_cofins s"
    "    ON s.codigo_situacao_pis_cofins = d.codigo_st_pis_cofins_para"
    "  LEFT JOIN xelpa_fis.empresa e ON e.codigo_empresa = :empresa"
    " WHERE d.sequencial_categoria_entrada = :categoria"
    "   AND d.codigo_st_pis_cofins_de = ANY (CAST(:codigos AS varchar[]))");

// The latest earlier item of each material, CFOP and supplier.
const QString kLeUltimos = QStringLiteral(
    "SELECT k.material, k.cfop, k.fornecedor, u.situacao_tributaria_ipi"
    "  FROM unnest(CAST(:materiais AS numeric[]), CAST(:cfops AS numeric[]),"
    "              CAST(:fornecedores AS numeric[])) AS k(material, cfop, fornecedor)"
    "  JOIN LATERAL (SELECT i.situacao_tributaria_ipi"
    "                  FROM xelpa_mat.item_entrada i"
    "                  JOIN xelpa_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada"
    "                 WHERE i.codigo_material = k.material AND i.codigo_natureza_operacao = k.cfop"
    "                   AND n.codigo_fornecedor = k.fornecedor"
    "                 ORDER BY n.data_entrada DESC NULLS LAST, i.sequencial_item_entrada DESC"
    "                 LIMIT 1) u ON true");

// When several parameters match the description, the one with the lowest id wins. The left join
// keeps a parameter whose material is not found, with classification 0.
const QString kLeFrete = QStringLiteral(
    "SELECT p.codigo_material, p.unidade_medida, p.material_descricao_de, p.cst_icms, p.cst_ipi,"
    "       p.cst_pis_cofins, coalesce(p.aliquota_icms, 0) AS aliquota_icms,"
    "       coalesce(p.aliquota_ipi, 0) AS aliquota_ipi, coalesce(p.aliquota_pis, 0) AS aliquota_pis,"
    "       coalesce(p.aliquota_cofins, 0) AS aliquota_cofins,"
    "       coalesce(m.id_classificacao_fiscal, 0) AS id_classificacao_fiscal"
    "  FROM xelpa_mat.parametro_import_xml_cte p"
    "  LEFT JOIN xelpa_mat.material m ON m.codigo_material = p.codigo_material"
    " WHERE p.sequencial_categoria_entrada = :categoria"
    "   AND upper(p.material_descricao_de) = upper(:descricao)"
    " ORDER BY p.id_parametro_import_xml_cte LIMIT 1");

QString TextoDoCampo(const db::Query& q, const char* nome) {
    return q.FieldByName(QLatin1String(nome)).AsString();
}

} // namespace

std::optional<CategoriaEntradaXml> FonteMapeamentoSql::Categoria(core::Chave categoria) {
    auto q = LeMapeamento(kLeCategoria, {{QStringLiteral("categoria"), categoria.valor()}});
    // A missing category gives nothing, which callers can tell from an existing one whose flags
    // are all 0.
    if (q->Eof())
        return std::nullopt;
    auto flag = [&](const char* nome) {
        return int(q->FieldByName(QLatin1String(nome)).AsInteger());
    };
    CategoriaEntradaXml c;
    c.codigo = q->FieldByName(QStringLiteral("sequencial_categoria_entrada")).AsChave();
    c.descricao = TextoDoCampo(*q, "descricao");
    c.devolucao = flag("devolucao");
    c.realizarApontamentoRetRem = flag("realizar_apontamento_ret_rem");
    c.utilizaQuantidadeCaixa = flag("utiliza_quantidade_caixa");
    c.notaComplemento = flag("nota_complemento");
    c.servicos = flag("servicos");
    c.idModalidadeTransporte = flag("id_modalidade_transporte");
    c.solicitarBoletimOcorrencia = flag("solicitar_boletim_ocorrencia");
    c.contratoDespesa = flag("contrato_despesa");
    c.exigeOrdemCompraAnimais = flag("exige_ordem_compra_animais");
    c.permitirTranspInterestadual = flag("permitir_transp_interestadual");
    c.informarQtdeAuxMovEstoque = flag("informar_qtde_aux_mov_estoque");
    return c;
}

// Two conditions must hold: the automatic taxes are switched on and their start is a valid date.
// The switch is tested first, so a date left configured has no effect while they are off.
std::optional<QDate> FonteMapeamentoSql::InicioImpostoEntradaAutomatico() {
    if (!invoice_items::VerificaImpostoEntradaAutomatico())
        return std::nullopt;
    return DataDaConfig(invoice_items::InicioImpostoEntradaAutomatico());
}

std::optional<QDate> FonteMapeamentoSql::InicioNovaDevFinanceira() {
    return DataDaConfig(xelpa::BuscaConfig(QStringLiteral("inicio_nova_dev_financeira")));
}

std::optional<SituacaoIcmsXml> FonteMapeamentoSql::SituacaoIcms(const QString& codigo) {
    auto q = LeMapeamento(
        QStringLiteral("SELECT coalesce(codigo_tipo_tributacao, 0), coalesce(codigo_tipo_reducao, 0)"
                       "  FROM xelpa_fis.situacao_tributaria WHERE codigo_situacao_tributaria = :codigo"),
        {{QStringLiteral("codigo"), codigo}});
    if (q->Eof())
        return std::nullopt;
    // Read by position because both columns are coalesce expressions without an alias, and
    // PostgreSQL gives such columns the same name.
    return SituacaoIcmsXml{int(q->Fields(0).AsInteger()), int(q->Fields(1).AsInteger())};
}

// Queues one query for each kind of code that was asked for, then opens them together and lets
// each query's own callback fill its map in r. Kinds with no codes cost no statement and leave
// their map empty.
RespostaDepara FonteMapeamentoSql::Depara(const PedidoDepara& p) {
    RespostaDepara r;
    const QVariantMap categoria{{QStringLiteral("categoria"), p.categoria.valor()}};
    // Takes the values as a copy, so adding one table's codes leaves the shared category map
    // unchanged for the next table.
    auto comCodigos = [&](QVariantMap valores, const QString& codigos) {
        valores.insert(QStringLiteral("codigos"), codigos);
        return valores;
    };
    // Each table's read (only for the codes asked for) and what its rows give.
    std::vector<std::unique_ptr<db::Query>> consultas;
    // Plain pointers to the queries that consultas owns, in the form OpenTogether takes. They stay
    // valid while consultas grows, because moving a unique_ptr does not move the query it holds.
    std::vector<db::Query*> juntas;
    std::vector<std::function<void(db::Query&)>> linhas;
    // Only prepares and binds; nothing is read yet. Adding to the three lists in one place keeps
    // them in step, so that one index finds a query and the callback for its rows.
    auto le = [&](const QString& sql, const QVariantMap& valores, std::function<void(db::Query&)> linha) {
        consultas.push_back(ConsultaMapeamento(sql, valores));
        juntas.push_back(consultas.back().get());
        linhas.push_back(std::move(linha));
    };
    if (!p.produtos.empty())
        le(kLeProdutos,
           {{QStringLiteral("cnpj"), p.cnpjEmitente}, {QStringLiteral("codigos"), ListaTextos(p.produtos)}},
           [&](db::Query& q) {
               // Follows the column order of kLeProdutos: supplier's code, own material, fiscal
               // classification, supplier. That query gives one row per supplier's code, so no
               // entry overwrites another.
               r.produtos[q.Fields(0).AsString()] = {q.Fields(1).AsString(), q.Fields(2).AsLargeInt(),
                                                     q.Fields(3).AsChave()};
           });
    if (!p.cfops.empty())
        le(kLeCfops, comCodigos(categoria, ListaNumeros(p.cfops)), [&](db::Query& q) {
            // A mapping whose target is null still gets an entry, with a null text, and so differs
            // from a CFOP that has no mapping.
            r.cfops[q.Fields(0).AsLargeInt()] = q.Fields(1).IsNull() ? QString() : q.Fields(1).AsString();
        });
    if (!p.icms.empty())
        le(kLeIcms, comCodigos(categoria, ListaTextos(p.icms)),
           [&](db::Query& q) { r.icms[q.Fields(0).AsString()] = q.Fields(1).AsString(); });
    if (!p.ipi.empty())
        le(kLeIpi, comCodigos(categoria, ListaTextos(p.ipi)),
           [&](db::Query& q) { r.ipi[q.Fields(0).AsString()] = q.Fields(1).AsString(); });
    if (!p.pisCofins.empty()) {
        // This read alone also needs the company, whose incidence chooses between the two pairs of
        // rates. A company that is not found counts as incidence 1. A target situation that is not
        // found leaves both rates null, and the mapping is still returned.
        QVariantMap v = comCodigos(categoria, ListaTextos(p.pisCofins));
        v.insert(QStringLiteral("empresa"), p.codigoEmpresa.valor());
        le(kLePisCofins, v, [&](db::Query& q) {
            r.pisCofins[q.Fields(0).AsString()] = {q.Fields(1).AsString(), TaxaOuNada(q.Fields(2)),
                                                   TaxaOuNada(q.Fields(3))};
        });
    }
    // One round trip: each table's rows are taken while the server reads the next tables.
    db::Query::OpenTogether(juntas, [&](size_t i) {
        // The index is the position in the queue, not a fixed table number: when only CFOP and IPI
        // codes are asked for, 0 is the CFOP read and 1 the IPI read.
        db::Query& q = *juntas[i];
        for (q.First(); !q.Eof(); q.Next())
            linhas[i](q);
    });
    return r;
}

// Sends the keys as three parallel arrays, which unnest pairs up again by position, so the lists
// must keep the same length and order. The keys (10, 1102, 7) and (25, 2102, 9) go as "{10,25}",
// "{1102,2102}" and "{7,9}". A key without an earlier entry gives no row and is absent from the
// result.
std::map<ChaveLancamento, QString>
FonteMapeamentoSql::UltimosLancamentos(const std::set<ChaveLancamento>& chaves) {
    std::map<ChaveLancamento, QString> r;
    // Without keys there is nothing to look up, so the round trip is spared.
    if (chaves.empty())
        return r;
    QStringList materiais, cfops, fornecedores;
    for (const auto& [material, cfop, fornecedor] : chaves) {
        // Goes into the array unquoted and is cast to numeric by the statement, so the material
        // must be written as a number.
        materiais << material;
        cfops << QString::number(cfop);
        fornecedores << fornecedor.texto();
    }
    auto lista = [](const QStringList& l) {
        return QLatin1Char('{') + l.join(QLatin1Char(',')) + QLatin1Char('}');
    };
    auto q = LeMapeamento(kLeUltimos, {{QStringLiteral("materiais"), lista(materiais)},
                                       {QStringLiteral("cfops"), lista(cfops)},
                                       {QStringLiteral("fornecedores"), lista(fornecedores)}});
    // The key is rebuilt from the columns that echo the arrays sent, so the order in which the
    // rows arrive does not matter.
    for (; !q->Eof(); q->Next())
        r[{q->Fields(0).AsString(), q->Fields(1).AsLargeInt(), q->Fields(2).AsChave()}] =
            q->Fields(3).AsString();
    return r;
}

std::optional<ParametroFreteXml> FonteMapeamentoSql::ParametroFrete(core::Chave categoria,
                                                                    const QString& descricao) {
    auto q = LeMapeamento(kLeFrete, {{QStringLiteral("categoria"), categoria.valor()},
                                     {QStringLiteral("descricao"), descricao}});
    if (q->Eof())
        return std::nullopt;
    // The rates need no null test here, since kLeFrete already turns a null rate into 0.
    auto taxa = [&](const char* nome) {
        return q->FieldByName(QLatin1String(nome)).AsBCD();
    };
    ParametroFreteXml p;
    p.codigoMaterial = TextoDoCampo(*q, "codigo_material");
    p.unidadeMedida = TextoDoCampo(*q, "unidade_medida");
    p.materialDescricaoDe = TextoDoCampo(*q, "material_descricao_de");
    p.cstIcms = TextoDoCampo(*q, "cst_icms");
    p.cstIpi = TextoDoCampo(*q, "cst_ipi");
    p.cstPisCofins = TextoDoCampo(*q, "cst_pis_cofins");
    p.aliquotaIcms = taxa("aliquota_icms");
    p.aliquotaIpi = taxa("aliquota_ipi");
    p.aliquotaPis = taxa("aliquota_pis");
    p.aliquotaCofins = taxa("aliquota_cofins");
    p.idClassificacaoFiscal = q->FieldByName(QStringLiteral("id_classificacao_fiscal")).AsLargeInt();
    return p;
}

// Reads one tax on its own, as the next two methods do for theirs. Where all three are needed,
// Regras gets them with a single call in place of the base class's three in turn.
invoice_items::RegrasPorClassificacao
FonteMapeamentoSql::RegrasICMS(const invoice_items::ChavesRegraEntrada& chaves, const std::set<qint64>& c) {
    return invoice_items::BuscaRegrasICMS(chaves, c);
}

invoice_items::RegrasPorClassificacao
FonteMapeamentoSql::RegrasIPI(const invoice_items::ChavesRegraEntrada& chaves, const std::set<qint64>& c) {
    return invoice_items::BuscaRegrasIPI(chaves, c);
}

invoice_items::RegrasPorClassificacao
FonteMapeamentoSql::RegrasPISCOFINS(const invoice_items::ChavesRegraEntrada& chaves,
                                    const std::set<qint64>& c) {
    return invoice_items::BuscaRegrasPISCOFINS(chaves, c);
}

invoice_items::RegrasEntradaLote FonteMapeamentoSql::Regras(const invoice_items::ChavesRegraEntrada& chaves,
                                                            const std::set<qint64>& c) {
    return invoice_items::BuscaRegrasEntrada(chaves, c);
}

// Passes no other reads along, so the batch makes only the grid's own; RegrasEPreparaGrade is the
// variant that adds the tax rules to it.
void FonteMapeamentoSql::PreparaGrade(GradeItensXml& grade, const std::vector<LinhaGradeXml>& linhas) {
    grade.PreparaLote(linhas);
}

// The rules' three statements go first in the grid's first round trip: the server runs them in a
// moment and their rows are taken while it reads the grid's lookups. When that round trip is not
// sent or fails, the rules are read on their own.
invoice_items::RegrasEntradaLote
FonteMapeamentoSql::RegrasEPreparaGrade(const invoice_items::ChavesRegraEntrada& chaves,
                                        const std::set<qint64>& classificacoes, GradeItensXml& grade,
                                        const std::vector<LinhaGradeXml>& linhas) {
    // Must live until PreparaLote returns: the callback below holds it by reference and its
    // queries are lent to the batch.
    invoice_items::LeituraRegrasEntrada regras(chaves, classificacoes);
    LoteConsultasXml::OutrasLeituras outras{regras.Consultas(), [&](size_t i) {
                                                regras.Aberta(i);
                                            }};
    // Has to come before the test of outras.lidas, which tells whether the lent queries were read
    // during this call.
    grade.PreparaLote(linhas, &outras);
    // Without lidas, regras may be empty or only partly filled, so it is left aside and the rules
    // are read afresh in full.
    return outras.lidas ? regras.Toma() : invoice_items::BuscaRegrasEntrada(chaves, classificacoes);
}

} // namespace xml_import
