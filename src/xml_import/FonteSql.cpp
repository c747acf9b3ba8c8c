/*
 * Answers the XML import's questions from the database: who the other party is, a company's state,
 * and which invoice carries an access key. These lookups run a query per call and return plain
 * values, with an empty result when no row is found. The advances work differently: one in-memory
 * data set is created on first use, kept by the object and handed out by reference, while the
 * titles taken are recorded in an IN-list under a fixed key.
 */
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "xml_import/ImportadorXml.h"

namespace xml_import {
namespace {

// The IN-list key of the advances taken into the invoice being imported.
constexpr int kChaveAdiantamentos = 1;

// The party: the entity with its supplier and customer records, classified.
const char* const kSqlParte = R"(
select e.id_entidade, e.nome, e.uf, e.codigo_entidade, coalesce(f.codigo_fornecedor, 0) as codigo_fornecedor,
       coalesce(f.natureza_estabelecimento, 0) as natureza_estabelecimento,
       case when e.simples_nacional = 1 then 2 when c.consumidor_final = 1 then 1 else 0 end as enquadramento_cliente,
       case when e.simples_nacional = 1 then 2 else 0 end as enquadramento_fornecedor
  from xelpa_ven.entidade e
  left join xelpa_mat.fornecedor f on f.id_entidade = e.id_entidade
  left join xelpa_fin.cliente c on c.id_entidade = e.id_entidade
 where (:codigo_fornecedor <> 0 and f.codigo_fornecedor = :codigo_fornecedor)
    or (:codigo_fornecedor = 0 and upper(e.cpf_cnpj) = upper(:cnpj))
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

} // namespace

FonteSql::FonteSql() = default;
FonteSql::~FonteSql() = default;

// A supplier code other than 0 decides alone: the CNPJ is then ignored, even if the code finds
// nothing. With code 0 the entity is sought by its CPF or CNPJ, ignoring case. The joins can yield
// several rows for one entity; the sort puts those with a supplier record first, lowest code
// ahead, and only one is kept.
std::optional<ParteXml> FonteSql::Parte(double codigoFornecedor, const QString& cnpj) {
    auto q = xelpa::AbreConsulta(
        QString::fromUtf8(kSqlParte),
        {{QStringLiteral("codigo_fornecedor"), codigoFornecedor}, {QStringLiteral("cnpj"), cnpj}});
    if (q->Eof())
        return std::nullopt;
    ParteXml p;
    p.idEntidade = q->FieldByName(QStringLiteral("ID_ENTIDADE")).AsFloat();
    p.nome = q->FieldByName(QStringLiteral("NOME")).AsString();
    p.uf = q->FieldByName(QStringLiteral("UF")).AsString();
    p.codigoEntidade = q->FieldByName(QStringLiteral("CODIGO_ENTIDADE")).AsFloat();
    // An entity without a supplier record still counts as found and gives 0 here, so test this
    // field rather than the optional to know whether a supplier exists.
    p.codigoFornecedor = q->FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).AsFloat();
    p.naturezaEstabelecimento = q->FieldByName(QStringLiteral("NATUREZA_ESTABELECIMENTO")).AsInteger();
    // With simples_nacional = 1 both classifications are 2, whatever the customer record says.
    // Otherwise consumidor_final = 1 gives 1 as customer and 0 as supplier.
    p.enquadramentoCliente = q->FieldByName(QStringLiteral("ENQUADRAMENTO_CLIENTE")).AsInteger();
    p.enquadramentoFornecedor = q->FieldByName(QStringLiteral("ENQUADRAMENTO_FORNECEDOR")).AsInteger();
    return p;
}

QString FonteSql::UfEmpresa(double codigoEmpresa) {
    auto q = xelpa::AbreConsulta(
        QStringLiteral("select uf from xelpa_fis.empresa where codigo_empresa = :codigo_empresa"),
        {{QStringLiteral("codigo_empresa"), codigoEmpresa}});
    // A company that is not found gives an empty string, not an error.
    return q->Eof() ? QString() : q->FieldByName(QStringLiteral("UF")).AsString();
}

// Both arguments are ignored. Each call returns the same data set, which this object owns, so the
// reference must not outlive it.
db::DataSet& FonteSql::Adiantamentos(const QString&, double) {
    // The open advance titles are read by the advance list's own query, which the payables part of
    // the import brings; until then no advance is offered.
    if (!m_adiantamentos) {
        // The columns are declared even with no rows, so that code reading them by name or type
        // finds them.
        auto ds = std::make_unique<db::MemDataSet>();
        for (const char* c : {"CODIGO_EMPRESA", "SEQUENCIAL_TITULO_PAGAR", "CODIGO_FORNECEDOR"})
            ds->AddField(QLatin1String(c), db::FieldType::LargeInt);
        for (const char* c : {"NUMERO_TITULO", "DESCRICAO_ORIGEM", "RAZAO_SOCIAL_FORNECEDOR", "OC"})
            ds->AddField(QLatin1String(c), db::FieldType::String, 100);
        for (const char* c : {"DATA_EMISSAO", "DATA_VENCIMENTO", "DATA_BAIXA"})
            ds->AddField(QLatin1String(c), db::FieldType::DateTime);
        for (const char* c : {"VALOR", "VALOR_ABERTO", "RESSARCIMENTO_ABERTO"})
            ds->AddField(QLatin1String(c), db::FieldType::BCD);
        ds->AddField(QStringLiteral("SITUACAO_APROVACAO"), db::FieldType::Integer);
        ds->Open();
        // Stored only once complete and open: if a step above throws, the member stays null and
        // the next call builds the set afresh.
        m_adiantamentos = std::move(ds);
    }
    return *m_adiantamentos;
}

// TomaAdiantamento adds one title per call to this same list, so clear it before taking the
// advances of another invoice, or the earlier titles would remain.
void FonteSql::LimpaAdiantamentosTomados() {
    xelpa::LimpaClausulaIn(kChaveAdiantamentos);
}

void FonteSql::TomaAdiantamento(double sequencialTitulo) {
    xelpa::InsereClausulaIn(kChaveAdiantamentos, sequencialTitulo);
}

void FonteSql::ReabreAdiantamentos() {
    // Does nothing until Adiantamentos has been called. The object is reopened rather than
    // replaced, so references already handed out stay valid.
    if (m_adiantamentos) {
        m_adiantamentos->Close();
        m_adiantamentos->Open();
    }
}

std::optional<RegrasFrete> FonteSql::Frete(double, double) {
    // The carrier's freight rules come with the carrier tables; a category that does not exist
    // (none chosen yet, as on a first load) has none.
    return std::nullopt;
}

// Looks among both inbound and outbound invoices of the given company and reads only the first
// row. In a union the first select names the columns, so DOCUMENTO and SEQUENCIAL_NOTA hold the
// outbound number and sequence as well.
std::optional<NotaReferenciada> FonteSql::NotaDaChave(const QString& chave, double codigoEmpresa) {
    auto q = xelpa::AbreConsulta(
        QString::fromUtf8(kSqlNotaDaChave),
        {{QStringLiteral("chave_acesso"), chave}, {QStringLiteral("codigo_empresa"), codigoEmpresa}});
    if (q->Eof())
        return std::nullopt;
    NotaReferenciada n;
    // Already text in DD/MM/YYYY form, made by the query.
    n.dataEmissao = q->FieldByName(QStringLiteral("DATA_EMISSAO")).AsString();
    n.serie = q->FieldByName(QStringLiteral("SERIE")).AsString();
    // Read as a decimal and then as an integer, so the number never passes through floating point.
    n.nota = q->FieldByName(QStringLiteral("DOCUMENTO")).AsBCD().ToInt64();
    n.valor = q->FieldByName(QStringLiteral("VALOR_TOTAL")).AsString();
    n.especie = q->FieldByName(QStringLiteral("ESPECIE")).AsString();
    // The model is derived from especie, not read from the key: "CTe" or "CTE" gives 57, and any
    // other value, even an empty one, gives 55.
    n.modelo = n.especie.compare(QLatin1String("CTe"), Qt::CaseInsensitive) == 0 ? QStringLiteral("57")
                                                                                 : QStringLiteral("55");
    n.sequencialNota = q->FieldByName(QStringLiteral("SEQUENCIAL_NOTA")).AsFloat();
    // Entrada or Saida, a constant of whichever half of the union supplied the row.
    n.tipoDoc = q->FieldByName(QStringLiteral("TIPO_DOC")).AsString();
    n.situacao = q->FieldByName(QStringLiteral("SITUACAO")).AsString();
    return n;
}

} // namespace xml_import
