/*
 * Answers the importer's questions about parties, companies, invoices, advances and freight rules
 * from the database. Most answers come from one bound statement whose row is copied into a plain
 * struct, an empty result being told apart from a found one. The advances are the exception: the
 * live dataset is handed out and kept between calls for the same issuer and company. Its statement
 * leaves out the titles recorded under one IN-list key, so clearing or taking titles shows in an
 * already open list after ReabreAdiantamentos, not before.
 */
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/GrupoFornecedor.h"
#include "platform/db/Query.h"
#include "xml_import/newest/ImportadorXml.h"

namespace xml_import {
namespace {

// The IN-list key of the advances taken into the invoice being imported.
constexpr int kChaveAdiantamentos = 1;

// The party: the entity with its supplier and customer records, classified. Entities keep their
// tax ids formatted: both sides are compared as tax ids (xelpa.normaliza_documento).
const char* const kSqlParte = R"(
select e.id_entidade, e.nome, e.uf, e.codigo_entidade, coalesce(f.codigo_fornecedor, 0) as codigo_fornecedor,
       coalesce(f.natureza_estabelecimento, 0) as natureza_estabelecimento,
       case when e.simples_nacional = 1 then 2 when c.consumidor_final = 1 then 1 else 0 end as enquadramento_cliente,
       case when e.simples_nacional = 1 then 2 else 0 end as enquadramento_fornecedor
  from xelpa_ven.entidade e
  left join xelpa_mat.fornecedor f on f.id_entidade = e.id_entidade
  left join xelpa_fin.cliente c on c.id_entidade = e.id_entidade
 where (:codigo_fornecedor <> 0 and f.codigo_fornecedor = :codigo_fornecedor)
    or (:codigo_fornecedor = 0 and xelpa.normaliza_documento(e.cpf_cnpj) = xelpa.normaliza_documento(:cnpj))
 order by f.codigo_fornecedor nulls last, c.codigo_cliente nulls last
 limit 1)";

// Inbound and outbound invoices of the company with the key.
const char* const kSqlNotaDaChave = R"(
select to_char(n.data_emissao, 'DD/MM/YYYY') as data_emissao, n.serie, n.nota_entrada as documento,
       n.especie, n.sequencial_nota_entrada as sequencial_nota, n.valor_total, 'Entrada' as tipo_doc, n.situacao
  from xelpa_mat.nota_entrada n
 where n.chave_acesso_nfe = :chave_acesso and n.codigo_empresa = :codigo_empresa
union all
select to_char(s.data_emissao, 'DD/MM/YYYY'), s.serie, s.nota_saida, s.especie, s.sequencial_nota_saida,
       s.valor_total, 'Saida', s.situacao
  from xelpa_mat.nota_saida s
 where s.chave_acesso_nfe = :chave_acesso and s.codigo_empresa = :codigo_empresa)";

// The open advance titles of the document's supplier: origin A (advance) or T (contract), of the
// company, the companies it is a branch of and their other branches, of any supplier related to
// the issuer by tax id (the same, the same head office, the issuer's head office, or the issuer as
// head office; compared without marks and in upper case; %1 is their WITH items), not taken under key 1 of
// the IN list, not wholly paid, and with something open.
const char* const kSqlAdiantamentos = R"(/*PRG 1766*/
with %1, empresas as (
  select cast(:CODIGO_EMPRESA as numeric) as codigo_empresa
  union select f.codigo_empresa from xelpa_fis.filial f where f.codigo_empresa_filial = :CODIGO_EMPRESA
  union select o.codigo_empresa_filial from xelpa_fis.filial f
          join xelpa_fis.filial o on o.codigo_empresa = f.codigo_empresa
         where f.codigo_empresa_filial = :CODIGO_EMPRESA),
pagos as (
  select sequencial_titulo_pagar, sum(valor_pago) as pago from xelpa_mat.vencimentos_nota group by sequencial_titulo_pagar)
select t.codigo_empresa, t.sequencial_titulo_pagar, t.data_emissao, t.numero_titulo, t.data_vencimento, t.valor,
       t.valor - coalesce(p.pago, 0) as valor_aberto, cast(0 as numeric) as ressarcimento_aberto, t.data_baixa,
       case t.origem when 'M' then 'Materiais' when 'T' then 'Contratos' when 'A' then 'Adiantamento'
                     when 'D' then 'Diversos' when 'P' then 'Previsões' end as descricao_origem,
       t.codigo_fornecedor, r.razao_social as razao_social_fornecedor,
       case when t.situacao_aprovacao = 'A' then 1 else 0 end as situacao_aprovacao,
       case when coalesce(a.ano_ordem_compra, 0) <> 0 and coalesce(a.numero_ordem_compra, 0) <> 0
            then a.ano_ordem_compra || '/' || a.numero_ordem_compra end as oc,
       a.ano_ordem_compra, a.numero_ordem_compra
  from xelpa_fin.titulo_pagar t
  join (select distinct codigo_fornecedor, razao_social from relacionados) r on r.codigo_fornecedor = t.codigo_fornecedor
  left join pagos p on p.sequencial_titulo_pagar = t.sequencial_titulo_pagar
  left join xelpa_fin.adiantamento_fornecedor a on a.sequencial_titulo_pagar = t.sequencial_titulo_pagar
 where t.codigo_empresa in (select codigo_empresa from empresas)
   and t.origem in ('A', 'T')
   and t.sequencial_titulo_pagar not in (select c.numero from xelpa.clausula_in c where c.chave = 1 and c.numero is not null)
   and ((p.pago is null and t.sequencial_nota_entrada is null) or t.valor > coalesce(p.pago, 0))
   and t.valor - coalesce(p.pago, 0) > 0
 order by a.ano_ordem_compra, a.numero_ordem_compra, t.sequencial_titulo_pagar)";

// The carrier's freight instalment rules for a supplier and entry category: automatic only when the
// category is a freight one, the supplier's carrier has a rule set and the system closes freight
// financially. The carrier and its rules are outer-joined (one row with Null rules when there are
// none); a category that does not exist gives no row.
const char* const kSqlFrete = R"(
select case when c.frete = 1 and coalesce(t.id_transp_parametros_regras, 0) > 0
             and (select max(x.utiliza_fechamento_fin_frete) from xelpa.config_xelpa x) = 1 then 1 else 0 end
         as gera_titulo_frete_auto,
       p.numero, p.percentual, p.dias_vencimento, t.razao_social,
       coalesce(t.criterio_aprovacao_parcelas, 'T') as criterio_aprovacao_parcelas,
       (select max(u.numero) from xelpa_ven.transp_parametros_parcelas u
         where u.id_transp_parametros_regras = t.id_transp_parametros_regras) as ultima_parcela
  from xelpa_mat.categoria_nota_entrada c
  left join xelpa_mat.fornecedor f on f.codigo_fornecedor = :codigo_fornecedor
  left join xelpa_ven.transportadora t on t.id_entidade = f.id_entidade
  left join xelpa_ven.transp_parametros_parcelas p on p.id_transp_parametros_regras = t.id_transp_parametros_regras
 where c.sequencial_categoria_entrada = :sequencial_categoria_entrada
 order by p.numero)";

// The advance list's money columns as the picker shows them.
void FormataValores(db::Query& q) {
    // Only the display format changes, the values stay as read. It runs after the first open and
    // again after the reopen, so both show the same columns alike.
    for (const char* c : {"VALOR", "VALOR_ABERTO", "RESSARCIMENTO_ABERTO"})
        q.FieldByName(QLatin1String(c)).DisplayFormat = QStringLiteral(",0.00");
}

} // namespace

FonteSql::FonteSql() = default;
FonteSql::~FonteSql() = default;

// A supplier code other than 0 decides alone and the tax id is ignored; with code 0 the tax id is
// searched. When several entities share the tax id, the statement's order picks the one with the
// lowest supplier code, and an entity without a supplier record comes after those that have one.
std::optional<ParteXml> FonteSql::Parte(core::Chave codigoFornecedor, const QString& cnpj) {
    auto q = xelpa::AbreConsulta(
        QString::fromUtf8(kSqlParte),
        {{QStringLiteral("codigo_fornecedor"), codigoFornecedor.valor()}, {QStringLiteral("cnpj"), cnpj}});
    // No row means the entity itself is unknown. An entity that exists without a supplier record
    // still comes back, with codigoFornecedor 0, so the caller has to test both cases.
    if (q->Eof())
        return std::nullopt;
    ParteXml p;
    p.idEntidade = q->FieldByName(QStringLiteral("ID_ENTIDADE")).AsChave();
    p.nome = q->FieldByName(QStringLiteral("NOME")).AsString();
    p.uf = q->FieldByName(QStringLiteral("UF")).AsString();
    p.codigoEntidade = q->FieldByName(QStringLiteral("CODIGO_ENTIDADE")).AsChave();
    p.codigoFornecedor = q->FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).AsChave();
    p.naturezaEstabelecimento = q->FieldByName(QStringLiteral("NATUREZA_ESTABELECIMENTO")).AsInteger();
    // The two classifications differ for final consumers. An entity flagged both as
    // simples_nacional and as consumidor_final gives 2 here, since that case is tested first; one
    // with only consumidor_final gives 1 here and 0 as supplier.
    p.enquadramentoCliente = q->FieldByName(QStringLiteral("ENQUADRAMENTO_CLIENTE")).AsInteger();
    p.enquadramentoFornecedor = q->FieldByName(QStringLiteral("ENQUADRAMENTO_FORNECEDOR")).AsInteger();
    return p;
}

// An unknown company gives an empty string instead of an error, so a caller that compares states
// must expect an empty one.
QString FonteSql::UfEmpresa(core::Chave codigoEmpresa) {
    auto q = xelpa::AbreConsulta(
        QStringLiteral("select uf from xelpa_fis.empresa where codigo_empresa = :codigo_empresa"),
        {{QStringLiteral("codigo_empresa"), codigoEmpresa.valor()}});
    return q->Eof() ? QString() : q->FieldByName(QStringLiteral("UF")).AsString();
}

// The dataset returned belongs to this object. A call with another issuer or company replaces the
// query, so a reference from an earlier call must not be kept across it; a call with the same pair
// gives back the same dataset, its cursor wherever the last user left it.
db::DataSet& FonteSql::Adiantamentos(const QString& cnpjEmitente, core::Chave codigoEmpresa) {
    // The tax id is compared as text: the same number with and without marks counts as another
    // issuer and is read again. Taking an advance changes neither value, so it does not cause a
    // new read here.
    if (!m_adiantamentos || m_cnpj != cnpjEmitente || m_empresa != codigoEmpresa) {
        // The name handed to CteFornecedoresDoGrupo is the parameter bound just below, so the two
        // must stay equal. In the result, a title of 1000.00 with 400.00 paid shows VALOR_ABERTO
        // 600.00, and one with 1000.00 paid is left out.
        m_adiantamentos =
            xelpa::AbreConsulta(QString::fromUtf8(kSqlAdiantamentos)
                                    .arg(xelpa::CteFornecedoresDoGrupo(QStringLiteral("CGC_FORNECEDOR"))),
                                {{QStringLiteral("CGC_FORNECEDOR"), cnpjEmitente},
                                 {QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa.valor()}});
        // The pair is remembered only after the query has opened. If the open raises, the former
        // dataset and its former pair are still together, and the next call for the new pair tries
        // again.
        m_cnpj = cnpjEmitente;
        m_empresa = codigoEmpresa;
        FormataValores(*m_adiantamentos);
    }
    return *m_adiantamentos;
}

// kSqlAdiantamentos carries this key as the literal 1, so the constant and the statement have to
// change together. A list already open keeps its rows until it is reopened.
void FonteSql::LimpaAdiantamentosTomados() {
    xelpa::LimpaClausulaIn(kChaveAdiantamentos);
}

// This only records the title under the key. An open list goes on showing it until
// ReabreAdiantamentos runs the statement again, so several titles can be taken before a single
// reopen.
void FonteSql::TomaAdiantamento(core::Chave sequencialTitulo) {
    xelpa::InsereClausulaIn(kChaveAdiantamentos, sequencialTitulo);
}

// Runs the same query object again, so references given out by Adiantamentos stay good while the
// rows are reread. Before the first call of Adiantamentos there is nothing to reopen and the call
// does nothing.
void FonteSql::ReabreAdiantamentos() {
    if (m_adiantamentos) {
        m_adiantamentos->Close();
        m_adiantamentos->Open();
        FormataValores(*m_adiantamentos);
    }
}

// The statement gives one row per instalment rule, with the carrier's data repeated on each. The
// rules come back even when geraTituloFreteAuto is false, for instance for a category that is not
// a freight one, so the caller must look at the flag before using them.
std::optional<RegrasFrete> FonteSql::Frete(core::Chave codigoFornecedor, core::Chave categoria) {
    auto q = xelpa::AbreConsulta(QString::fromUtf8(kSqlFrete),
                                 {{QStringLiteral("codigo_fornecedor"), codigoFornecedor.valor()},
                                  {QStringLiteral("sequencial_categoria_entrada"), categoria.valor()}});
    if (q->Eof())
        return std::nullopt;
    // The repeated columns are taken from the first row, before the loop below moves the cursor to
    // the end.
    RegrasFrete r;
    r.geraTituloFreteAuto = q->FieldByName(QStringLiteral("GERA_TITULO_FRETE_AUTO")).AsInteger() == 1;
    r.criterio = q->FieldByName(QStringLiteral("CRITERIO_APROVACAO_PARCELAS")).AsString();
    r.ultimaParcela = q->FieldByName(QStringLiteral("ULTIMA_PARCELA")).AsInteger();
    r.razaoSocial = q->FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString();
    // A carrier without rules, or a supplier without carrier, still gives one outer-joined row
    // whose NUMERO is Null; skipping it leaves regras empty instead of holding a false instalment.
    // With rules 1, 2 and 3, regras gets three entries in that order and ultimaParcela is 3.
    for (; !q->Eof(); q->Next())
        if (!q->FieldByName(QStringLiteral("NUMERO")).IsNull())
            r.regras.push_back({q->FieldByName(QStringLiteral("NUMERO")).AsInteger(),
                                q->FieldByName(QStringLiteral("PERCENTUAL")).AsBCD(),
                                q->FieldByName(QStringLiteral("DIAS_VENCIMENTO")).AsInteger()});
    return r;
}

// Looks in the company's inbound and outbound invoices at once and uses the first row found. A key
// held only by another company's invoice counts as not found.
std::optional<NotaReferenciada> FonteSql::NotaDaChave(const QString& chave, core::Chave codigoEmpresa) {
    auto q = xelpa::AbreConsulta(
        QString::fromUtf8(kSqlNotaDaChave),
        {{QStringLiteral("chave_acesso"), chave}, {QStringLiteral("codigo_empresa"), codigoEmpresa.valor()}});
    if (q->Eof())
        return std::nullopt;
    NotaReferenciada n;
    // The statement has already turned the date into DD/MM/YYYY text, so it is for showing and
    // does not sort or compare as a date.
    n.dataEmissao = q->FieldByName(QStringLiteral("DATA_EMISSAO")).AsString();
    n.serie = q->FieldByName(QStringLiteral("SERIE")).AsString();
    n.nota = q->FieldByName(QStringLiteral("DOCUMENTO")).AsBCD().ToInt64(core::RoundingMode::HalfEven);
    n.valor = q->FieldByName(QStringLiteral("VALOR_TOTAL")).AsString();
    n.especie = q->FieldByName(QStringLiteral("ESPECIE")).AsString();
    // The model is derived from the species, not read: "CTe" in upper or lower case gives 57, the
    // model of a CT-e, and whatever else is there gives 55, the model of an NF-e.
    n.modelo = n.especie.compare(QLatin1String("CTe"), Qt::CaseInsensitive) == 0 ? QStringLiteral("57")
                                                                                 : QStringLiteral("55");
    n.sequencialNota = q->FieldByName(QStringLiteral("SEQUENCIAL_NOTA")).AsChave();
    // The text is a literal of the union's branch, "Entrada" or "Saida" without accent, so code
    // that tests it must spell it the same way.
    n.tipoDoc = q->FieldByName(QStringLiteral("TIPO_DOC")).AsString();
    n.situacao = q->FieldByName(QStringLiteral("SITUACAO")).AsString();
    return n;
}

// Nullopt says that the supplier does not exist, which keeps it apart from a supplier registered
// with an empty name.
std::optional<QString> FonteSql::RazaoSocialFornecedor(core::Chave codigoFornecedor) {
    auto q = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT RAZAO_SOCIAL FROM XELPA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"),
        {{QStringLiteral("CODIGO_FORNECEDOR"), codigoFornecedor.valor()}});
    if (q->Eof())
        return std::nullopt;
    return q->FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString();
}

} // namespace xml_import
