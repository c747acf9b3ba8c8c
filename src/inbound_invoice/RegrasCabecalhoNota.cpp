/*
 * Decides whether an inbound invoice header may be saved and completes some of its fields on the
 * way. RegrasCabecalhoNota::AntesDeGravar starts one Execucao, which reads its facts through
 * FonteCabecalho, asks and warns through Perguntador, and either returns a ResultadoCabecalho or
 * throws a RecusaCabecalho carrying the result so far. FonteCabecalhoBanco answers from the
 * database and can fetch the common facts in one batch, each handed out once. Questions answered
 * Yes are shared by the runs of one unit of work. The checks follow a fixed order, and the number
 * of an own-issued invoice is drawn last.
 */
#include "inbound_invoice/RegrasCabecalhoNota.h"

#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Fiscal.h"
#include "inbound_invoice/VerificacaoCabecalho.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/text/Format.h"

#include <QScopeGuard>
#include <QSet>

namespace xelpa {

const QString kEmpresaNaoPermitida = QStringLiteral("Empresa não permitida ou não cadastrada!");

// The party is the client for a return category and the supplier otherwise; a null DEVOLUCAO falls
// into the ELSE, which agrees with the NVL to 0. Several invoices may match, so the order makes
// the one with the lowest sequence the row that BuscaNFOrigem reads.
const QString kSqlBuscaNFOrigem = QStringLiteral(
    "SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.CODIGO_EMPRESA, N.NOTA_ENTRADA, N.SERIE, N.NOTA_COMPLEMENTO,\n"
    "       N.SERIE_COMPLEMENTO, NVL(C.DEVOLUCAO, 0) DEVOLUCAO,\n"
    "       CASE WHEN C.DEVOLUCAO = 1 THEN N.CODIGO_CLIENTE ELSE N.CODIGO_FORNECEDOR END COD_CLI_FOR\n"
    "  FROM XELPA_MAT.NOTA_ENTRADA N\n"
    "  JOIN XELPA_MAT.CATEGORIA_NOTA_ENTRADA C\n"
    "    ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA\n"
    " WHERE N.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "   AND N.NOTA_ENTRADA = :NOTA_COMPLEMENTO\n"
    "   AND N.SERIE = :SERIE_COMPLEMENTO\n"
    "   AND NVL(C.DEVOLUCAO, 0) = :DEVOLUCAO\n"
    "   AND CASE WHEN C.DEVOLUCAO = 1 THEN N.CODIGO_CLIENTE ELSE N.CODIGO_FORNECEDOR END = :COD_CLI_FOR\n"
    " ORDER BY N.SEQUENCIAL_NOTA_ENTRADA");

// The LATERAL part is an aggregate without grouping, so an account with no cost object still gives
// a row, with a count of 0. The object's code and description come out only when the count is 1,
// where MAX can but return that single object; with 3 objects both are null and the user has to
// choose. The account may belong to the company itself or to a company that has it as a branch.
const QString kSqlContaContabil = QStringLiteral(R"(
SELECT CAST(:CODIGO_EMPENHO AS numeric) CODIGO_EMPENHO, CC.POSSUI_CENTRO_CUSTO, OC.POSSUI_OBJETO_CUSTO,
       CASE WHEN OC.POSSUI_OBJETO_CUSTO = 1 THEN OC.CODIGO_OBJETO_CUSTO END CODIGO_OBJETO_CUSTO,
       CASE WHEN OC.POSSUI_OBJETO_CUSTO = 1 THEN O.DESCRICAO END DESCRICAO,
       CC.CODIGO_CONTA_CONTABIL, CC.CONTA
  FROM XELPA_FIS.CONTA_CONTABIL CC
  CROSS JOIN LATERAL (SELECT COUNT(*) POSSUI_OBJETO_CUSTO, MAX(X.CODIGO_OBJETO_CUSTO) CODIGO_OBJETO_CUSTO
                        FROM XELPA_FIS.CONTA_CONTABIL_OBJETO_CUSTO X
                       WHERE X.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) OC
  LEFT JOIN XELPA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = OC.CODIGO_OBJETO_CUSTO
 WHERE CC.CONTA = CAST(:CODIGO_EMPENHO AS varchar)
   AND (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA
        OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM XELPA_FIS.FILIAL F
                                  WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA)))");

// Follows the complement links back to the invoice that started the chain. If invoice 30
// complements 20 and 20 complements 10, the result is 10; if 10 is not found, the result is 20,
// with its own complement number still filled in. An invoice that complements nothing is returned
// as it came, without a query.
TRetornoNFOrigem BuscaNFOrigem(db::Query& q, const TRetornoNFOrigem& nf) {
    TRetornoNFOrigem atual = nf;
    // Stored data may name each other as origin: an invoice already visited ends the walk.
    QSet<QString> visitadas{nf.sequencial_nota_entrada.toString()};
    // The text is set only when it differs, so a query reused from call to call, as m_origem is,
    // keeps its statement.
    if (q.SQL().Text() != kSqlBuscaNFOrigem)
        q.SQL().SetText(kSqlBuscaNFOrigem);
    for (;;) {
        if (atual.Nota_Complemento.isNull())
            return atual;
        q.Close();
        // Each pass searches with the company, party and return flag of the invoice reached last,
        // so the chain stays within one company, one party and one kind of category.
        q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetTypedValue(atual.codigo_empresa);
        q.ParamByName(QStringLiteral("NOTA_COMPLEMENTO")).SetTypedValue(atual.Nota_Complemento);
        q.ParamByName(QStringLiteral("SERIE_COMPLEMENTO")).SetAsString(atual.Serie_Complemento);
        q.ParamByName(QStringLiteral("DEVOLUCAO")).SetAsInteger(atual.devolucao);
        q.ParamByName(QStringLiteral("COD_CLI_FOR")).SetTypedValue(atual.cod_cli_for);
        q.Open();
        if (q.IsEmpty())
            return atual;
        const QString chave = q.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).AsString();
        // Tested before anything is copied, so a circular chain ends on the last new invoice. If
        // 10 names 20 and 20 names 10, a walk from 10 reaches 20, meets 10 again and returns 20.
        if (visitadas.contains(chave))
            return atual;
        visitadas.insert(chave);
        // The whole row is copied into atual before the query closes, because the next pass takes
        // its parameters from there.
        atual.sequencial_nota_entrada = q.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).Value();
        atual.codigo_empresa = q.FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value();
        atual.Nota_Entrada = q.FieldByName(QStringLiteral("NOTA_ENTRADA")).Value();
        atual.Serie = q.FieldByName(QStringLiteral("SERIE")).AsString();
        atual.Nota_Complemento = q.FieldByName(QStringLiteral("NOTA_COMPLEMENTO")).Value();
        atual.Serie_Complemento = q.FieldByName(QStringLiteral("SERIE_COMPLEMENTO")).AsString();
        atual.cod_cli_for = q.FieldByName(QStringLiteral("COD_CLI_FOR")).Value();
        atual.devolucao = q.FieldByName(QStringLiteral("DEVOLUCAO")).AsInteger();
        q.Close();
    }
}

// --- the database facts (read at every save, by statements kept prepared on the session)

namespace {

int inteiro(db::Query& q, const char* nome) {
    return q.FieldByName(QLatin1String(nome)).AsInteger();
}

bool existe(const QString& sql, const QVariantMap& valores) {
    return !AbreConsultaPreparada(sql, valores)->IsEmpty();
}

// The statements of the facts that every run of the rules reads (FatosDoCabecalho).
const QString kSqlCategoria = QStringLiteral(
    "SELECT C.DEVOLUCAO, C.EXIGE_ORDEM_COMPRA_ANIMAIS, C.ATIVA, C.IMPRIME_NOTA_DEVOLUCAO,\n"
    "       C.NOTA_COMPLEMENTO, C.ATUALIZA_ESTOQUE_ENTRADA, C.SOLICITA_NUMERO_RECEPCAO,\n"
    "       C.VALIDAR_EMISSAO_ORDEM_COMPRA, C.NFE_PRODUTOR_RURAL, C.POSSUI_RECEPCAO_FISICA,\n"
    "       CASE WHEN NVL(C.SOLICITAR_BOLETIM_OCORRENCIA, 0) = 0 AND "
    "NVL(C.EXIGE_ORDEM_ABASTECIMENTO, 0) = 0\n"
    "            THEN NVL(C.CONTRATO_DESPESA, 0) ELSE 0 END CONTRATO_DESPESA,\n"
    "       CASE WHEN C.ATIVA = 1 AND EXISTS (SELECT 1 FROM XELPA_MAT.CATEGORIAS_ENTRADA_PERMITIDAS "
    "P\n"
    "                                         WHERE P.SEQUENCIAL_CATEGORIA_ENTRADA =\n"
    "                                               C.SEQUENCIAL_CATEGORIA_ENTRADA)\n"
    "            THEN 1 ELSE 0 END PERMITIDA\n"
    "  FROM XELPA_MAT.CATEGORIA_NOTA_ENTRADA C\n"
    " WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA");

// Antecipa and Categoria both build their parameters here. The batch result is found again by
// equal statement and equal values, so the two must not drift apart.
QVariantMap valoresCategoria(const QVariant& categoria) {
    return {{QStringLiteral("CATEGORIA"), categoria}};
}

// Counts other invoices with the same company, party, number, series, origin and species, the
// species compared without regard to case. The invoice's own sequence is left out, so saving it
// again does not find itself. A null property drops that condition instead of looking for invoices
// without a property.
const QString kSqlNotasParecidas =
    QStringLiteral("SELECT COUNT(*) QUANTIDADE FROM XELPA_MAT.NOTA_ENTRADA N\n"
                   " WHERE N.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                   "   AND CASE WHEN N.CODIGO_FORNECEDOR IS NULL THEN 'c' ELSE 'f' END = :TIPO\n"
                   "   AND NVL(N.CODIGO_FORNECEDOR, N.CODIGO_CLIENTE) = :CODIGO\n"
                   "   AND NVL(N.NOTA_ENTRADA, 0) = :NOTA_ENTRADA\n"
                   "   AND N.SERIE = :SERIE\n"
                   "   AND UPPER(N.ESPECIE) = UPPER(:ESPECIE)\n"
                   "   AND N.ORIGEM = :ORIGEM\n"
                   "   AND N.SEQUENCIAL_NOTA_ENTRADA <> :SEQUENCIAL\n"
                   "   AND (CAST(:PROPRIEDADE AS NUMERIC) IS NULL OR N.ID_PROPRIEDADE_RURAL = :PROPRIEDADE)");

// Mirrors the expressions of the statement: the supplier wins over the client, and a missing
// number becomes 0 as in its NVL. With no supplier and client 45, the search runs with TIPO 'c'
// and CODIGO 45, so client 45 is not mixed up with supplier 45.
QVariantMap valoresParecida(const NotaParecida& n) {
    const bool fornecedor = !n.fornecedor.isNull();
    return {{QStringLiteral("CODIGO_EMPRESA"), n.empresa},
            {QStringLiteral("TIPO"), fornecedor ? QStringLiteral("f") : QStringLiteral("c")},
            {QStringLiteral("CODIGO"), fornecedor ? n.fornecedor : n.cliente},
            {QStringLiteral("NOTA_ENTRADA"), n.numero.isNull() ? QVariant(0) : n.numero},
            {QStringLiteral("SERIE"), n.serie},
            {QStringLiteral("ESPECIE"), n.especie},
            {QStringLiteral("ORIGEM"), n.origem},
            {QStringLiteral("SEQUENCIAL"), n.sequencial},
            {QStringLiteral("PROPRIEDADE"), n.propriedade}};
}

// The party's entity and its switch in one statement.
QString sqlParteAtiva(TipoParte tipo) {
    struct Tabela {
        const char* tabela;
        const char* chave;
    };
    // The row is picked by the integer value of TipoParte, so these rows must stay in the order of
    // its enumerators; a new kind of party needs its row at the matching position.
    static const Tabela tabelas[] = {{"XELPA_MAT.FORNECEDOR", "CODIGO_FORNECEDOR"},
                                     {"XELPA_FIN.CLIENTE", "CODIGO_CLIENTE"},
                                     {"XELPA_VEN.TRANSPORTADORA", "SEQUENCIAL_TRANSPORTADORA"},
                                     {"XELPA_RH.FUNCIONARIO", "CODIGO_FUNCIONARIO"}};
    const Tabela& t = tabelas[static_cast<int>(tipo)];
    // Only the table and key names of the list above are put into the text; the party's code is
    // bound as :CODIGO. The switch belongs to the entity, so parties that share an entity are
    // active or inactive together.
    return QStringLiteral("SELECT E.ATIVA FROM %1 T JOIN XELPA_VEN.ENTIDADE E ON E.ID_ENTIDADE = "
                          "T.ID_ENTIDADE WHERE T.%2 = :CODIGO")
        .arg(QLatin1String(t.tabela), QLatin1String(t.chave));
}

// An inactive supplier gives no row, just as an unknown one does, which is why the refusal in
// Executa speaks of both.
const QString kSqlFornecedorAtivo =
    QStringLiteral("SELECT /*PRG #1754*/ codigo_fornecedor, Razao_Social, UF, "
                   "forma_calculo_difal FROM XELPA_MAT.Fornecedor WHERE "
                   "(CODIGO_FORNECEDOR = :cgc) AND SITUACAO = 'A' ");

const QString kSqlSituacaoNfe =
    QStringLiteral("SELECT NF.SITUACAO FROM XELPA_NFE.NOTA_FISCAL NF "
                   "JOIN XELPA_MAT.NOTA_ENTRADA N ON N.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL "
                   "WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL");

// An invoice with no NF-e linked to it reads as "D". Both SituacaoNfeDaNota and the member
// SituacaoNfe pass through here, so they agree on that case.
QString situacaoNfe(db::Query& q) {
    return q.IsEmpty() ? QStringLiteral("D") : q.FieldByName(QStringLiteral("SITUACAO")).AsString();
}

// The same values, each of the same type.
bool mesmosValores(const QVariantMap& a, const QVariantMap& b) {
    // The sizes are compared first because the loop below advances both iterators and watches the
    // end of only one map.
    if (a.size() != b.size())
        return false;
    // QVariantMap is sorted by key, so equal maps can be walked in step. The type is compared as
    // well as the value, since QVariant may find an int 5 equal to a 64-bit 5; such a pair counts
    // as different here, and the fact is simply read again.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i.key() != j.key() || i->typeId() != j->typeId() || *i != *j)
            return false;
    return true;
}

} // namespace

// The query made here serves each NFOrigem call of this source, so the walk along the complements
// does not create one each time.
FonteCabecalhoBanco::FonteCabecalhoBanco()
    : m_origem(std::make_unique<db::Query>()) {}

FonteCabecalhoBanco::~FonteCabecalhoBanco() = default;

// Loads the facts of one run of the rules in a single batch for le to hand out. Each call first
// forgets the earlier batch, and a null pointer does only that. The batch is a shortcut: whatever
// is not in it, le reads from the database.
void FonteCabecalhoBanco::Antecipa(const FatosDoCabecalho* fatos) {
    m_antecipadas.clear();
    if (!fatos)
        return;
    std::vector<Antecipada> lidas;
    const auto pede = [&lidas](const QString& sql, QVariantMap valores) {
        // Read whole, by the statement kept on the session, as AbreConsultaPreparada reads it.
        auto q = std::make_unique<db::Query>();
        q->SetFetchBlockSize(0);
        q->Prepare();
        q->SQL().SetText(sql);
        // The parameters are set before the values are moved into the list on the next line; the
        // list keeps statement and values as the key by which le finds the result.
        DefineParametros(*q, valores);
        lidas.push_back({sql, std::move(valores), std::move(q)});
    };
    pede(kSqlNotasParecidas, valoresParecida(fatos->parecida));
    // One statement for each party the record names, so an invoice with a supplier and a carrier
    // adds two to the batch, and one with no named party adds none.
    for (const auto& [tipo, codigo] : fatos->partes)
        pede(sqlParteAtiva(tipo), {{QStringLiteral("CODIGO"), codigo}});
    pede(kSqlCategoria, valoresCategoria(fatos->categoria));
    // Without a supplier there is nothing worth fetching ahead; should the rules still ask, le
    // runs the query then.
    if (!db::IsNull(fatos->fornecedor))
        pede(kSqlFornecedorAtivo, {{QStringLiteral("cgc"), fatos->fornecedor}});
    pede(kSqlSituacaoNfe, {{QStringLiteral("SEQUENCIAL"), fatos->nota}});
    // The raw pointers are borrowed from lidas, which goes on owning the queries while they are
    // opened together.
    std::vector<db::Query*> consultas;
    for (const Antecipada& a : lidas)
        consultas.push_back(a.consulta.get());
    try {
        db::Query::OpenTogether(consultas);
    } catch (const std::exception&) {
        // Each fact is then read alone when asked for, and its own failure raised there.
        return;
    }
    // Stored only once the whole batch has opened, so a failed batch leaves the list empty and no
    // half-read query can be handed out.
    m_antecipadas = std::move(lidas);
}

// Gives a fact from the batch when statement, values and types all match, else queries the
// database. The match is removed as it is handed out, because the caller takes ownership of the
// query and may move through it; asking a second time for the same fact therefore reads the
// database again.
std::unique_ptr<db::Query> FonteCabecalhoBanco::le(const QString& sql, const QVariantMap& valores) {
    for (auto a = m_antecipadas.begin(); a != m_antecipadas.end(); ++a)
        if (a->sql == sql && mesmosValores(a->valores, valores)) {
            // The query is moved out before its entry is erased, as erasing the entry would
            // destroy it. The loop returns at once, so the invalidated iterator is not used again.
            auto q = std::move(a->consulta);
            m_antecipadas.erase(a);
            return q;
        }
    return AbreConsultaPreparada(sql, valores);
}

// A category that is not found comes back as constructed, with encontrada not set, and Executa
// then skips the supplier and active-category checks that depend on it.
CategoriaCabecalho FonteCabecalhoBanco::Categoria(const QVariant& categoria) {
    auto q = le(kSqlCategoria, valoresCategoria(categoria));
    CategoriaCabecalho c;
    if (q->IsEmpty())
        return c;
    c.encontrada = true;
    c.devolucao = inteiro(*q, "DEVOLUCAO");
    c.ativa = inteiro(*q, "ATIVA");
    c.imprimeNota = inteiro(*q, "IMPRIME_NOTA_DEVOLUCAO");
    c.notaComplemento = inteiro(*q, "NOTA_COMPLEMENTO");
    c.atualizaEstoque = q->FieldByName(QStringLiteral("ATUALIZA_ESTOQUE_ENTRADA")).AsString().trimmed();
    c.solicitaRecepcao = inteiro(*q, "SOLICITA_NUMERO_RECEPCAO");
    c.exigeOrdemCompraAnimais = inteiro(*q, "EXIGE_ORDEM_COMPRA_ANIMAIS");
    c.validarEmissaoOrdemCompra = inteiro(*q, "VALIDAR_EMISSAO_ORDEM_COMPRA");
    c.nfeProdutorRural = inteiro(*q, "NFE_PRODUTOR_RURAL");
    c.contratoDespesa = inteiro(*q, "CONTRATO_DESPESA");
    // PERMITIDA is 1 only for an active category that is also listed in
    // CATEGORIAS_ENTRADA_PERMITIDAS. Physical reception is reported as 0 for any other category,
    // whatever its own column says.
    c.permitida = inteiro(*q, "PERMITIDA") == 1;
    c.possuiRecepcaoFisica = c.permitida ? inteiro(*q, "POSSUI_RECEPCAO_FISICA") : 0;
    return c;
}

int FonteCabecalhoBanco::NotasParecidas(const NotaParecida& n) {
    auto q = le(kSqlNotasParecidas, valoresParecida(n));
    // COUNT without grouping gives one row even when nothing matches, so no test for an empty
    // result is needed.
    return inteiro(*q, "QUANTIDADE");
}

// False covers three cases: the party does not exist, it has no entity, or its entity is switched
// off.
bool FonteCabecalhoBanco::ParteAtiva(TipoParte tipo, const QVariant& codigo) {
    auto q = le(sqlParteAtiva(tipo), {{QStringLiteral("CODIGO"), codigo}});
    return !q->IsEmpty() && q->Fields(0).AsInteger() != 0;
}

// The two empty answers differ: nullopt means no active supplier with that code and refuses the
// save, while an empty text means an active supplier without a DIFAL calculation form, which
// Executa accepts.
std::optional<QString> FonteCabecalhoBanco::FornecedorAtivo(const QVariant& fornecedor) {
    auto q = le(kSqlFornecedorAtivo, {{QStringLiteral("cgc"), fornecedor}});
    if (q->IsEmpty())
        return std::nullopt;
    return q->FieldByName(QStringLiteral("FORMA_CALCULO_DIFAL")).AsString();
}

// A model without a row converts to 0 and so counts as not electronic, which makes verificaChave
// clear the access key.
bool FonteCabecalhoBanco::ModeloEletronico(const QVariant& codigoModelo) {
    return BuscaCampo(QStringLiteral("XELPA_FIS.MODELO_DOCUMENTO_EFD"), QStringLiteral("ELETRONICO"),
                      QStringLiteral("CODIGO"), QString(), codigoModelo)
               .toInt() == 1;
}

// The document is the property's own CNPJ, else its producer's (CPF or CNPJ as the producer
// holds), else its entity's tax id in its normal form (a lettered CNPJ keeps its letters); the
// state is the one of the property's own city, as the editor's exits take it.
PropriedadeRural FonteCabecalhoBanco::Propriedade(const QVariant& propriedade) {
    // The outer joins keep the property's row when its producer, entity or city is missing; the
    // fields concerned then stay empty, and verificaChave falls back on the state held in the
    // invoice for an empty UF.
    auto q = AbreConsultaPreparada(
        QStringLiteral("SELECT COALESCE(p.cnpj_propriedade, CASE WHEN pec.possui_cnpj = 0 THEN pec.cpf_cnpj "
                       "ELSE pec.cnpj END, xelpa.normaliza_documento(en.cpf_cnpj)) DOCUMENTO, ci.uf UF\n"
                       "  FROM XELPA_PEC.PROPRIEDADE_RURAL p\n"
                       "  LEFT JOIN XELPA_PEC.PECUARISTA pec ON pec.id_pecuarista = p.id_pecuarista\n"
                       "  LEFT JOIN XELPA_VEN.ENTIDADE en ON en.id_entidade = p.id_entidade\n"
                       "  LEFT JOIN XELPA_FIN.CEP ce ON ce.cep = p.cep\n"
                       "  LEFT JOIN XELPA_FIN.CIDADE ci ON ci.id_cidade = ce.codigo_cidade\n"
                       " WHERE p.id_propriedade_rural = :ID"),
        {{QStringLiteral("ID"), propriedade}});
    PropriedadeRural p;
    if (q->IsEmpty())
        return p;
    p.documento = q->FieldByName(QStringLiteral("DOCUMENTO")).AsString();
    p.uf = q->FieldByName(QStringLiteral("UF")).AsString();
    return p;
}

// Normalised by the database routine that Propriedade also applies to an entity's tax id, so
// documents with and without punctuation take one form.
QString FonteCabecalhoBanco::DocumentoEmpresa(const QVariant& empresa) {
    return BuscaCampo(QStringLiteral("XELPA_FIS.EMPRESA"), QStringLiteral("xelpa.normaliza_documento(CGC)"),
                      QStringLiteral("CODIGO_EMPRESA"), QString(), empresa)
        .toString();
}

// A null company is refused without a query. Otherwise the company must exist and
// XELPA.PERMISSAO_EMPRESA must answer 1 for it.
bool FonteCabecalhoBanco::EmpresaPermitida(const QVariant& empresa) {
    if (db::IsNull(empresa))
        return false;
    auto q = AbreConsultaPreparada(
        QStringLiteral("SELECT 1 FROM XELPA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :EMPRESA "
                       "AND XELPA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1"),
        {{QStringLiteral("EMPRESA"), empresa}});
    return !q->IsEmpty();
}

// nullopt says the state is not registered, while 0 can come from a state registered without a
// code; verificaChave has a separate message for each.
std::optional<int> FonteCabecalhoBanco::OrgaoSefaz(const QString& uf) {
    auto q = AbreConsultaPreparada(
        QStringLiteral("SELECT codigo_orgao_sefaz FROM XELPA_MAT.estado WHERE UF = :UF"),
        {{QStringLiteral("UF"), uf}});
    if (q->IsEmpty())
        return std::nullopt;
    return inteiro(*q, "CODIGO_ORGAO_SEFAZ");
}

bool FonteCabecalhoBanco::OrdemEmitidaDepois(const QVariant& nota, const QVariant& emissao) {
    // Strictly later: an order issued at the same moment as the invoice does not count.
    return existe(QStringLiteral("SELECT 1 FROM XELPA_MAT.v_ordem_compra_entregue\n"
                                 " WHERE sequencial_nota_entrada = :SEQUENCIAL AND data_emissao > :EMISSAO"),
                  {{QStringLiteral("SEQUENCIAL"), nota}, {QStringLiteral("EMISSAO"), emissao}});
}

TRetornoNFOrigem FonteCabecalhoBanco::NFOrigem(const TRetornoNFOrigem& nf) {
    return BuscaNFOrigem(*m_origem, nf);
}

bool FonteCabecalhoBanco::ExisteRecepcao(const QVariant& numero, const QString& serie,
                                         const QVariant& fornecedor) {
    // The supplier is matched through its entity, not by its own code, so a reception recorded for
    // the same entity is found even if the entity has another supplier code.
    return existe(QStringLiteral("SELECT 1 FROM XELPA_VEN.RECEPCAO_PRODUTO R\n"
                                 " WHERE R.NUMERO_NOTA_ENTRADA = :NUMERO AND R.SERIE = :SERIE\n"
                                 "   AND R.ID_ENTIDADE = (SELECT F.ID_ENTIDADE FROM XELPA_MAT.FORNECEDOR F\n"
                                 "                         WHERE F.CODIGO_FORNECEDOR = :FORNECEDOR)"),
                  {{QStringLiteral("NUMERO"), numero},
                   {QStringLiteral("SERIE"), serie},
                   {QStringLiteral("FORNECEDOR"), fornecedor}});
}

// An account that is not found gives the result as constructed, with encontrada not set. The
// commitment's code is compared as text with the account's CONTA, so commitment 3101 looks for the
// account "3101".
ContaContabil FonteCabecalhoBanco::Conta(const QVariant& empenho, const QVariant& empresa) {
    auto q = AbreConsultaPreparada(kSqlContaContabil, {{QStringLiteral("CODIGO_EMPENHO"), empenho},
                                                       {QStringLiteral("CODIGO_EMPRESA"), empresa}});
    ContaContabil c;
    if (q->IsEmpty())
        return c;
    c.encontrada = true;
    c.possuiCentroCusto = inteiro(*q, "POSSUI_CENTRO_CUSTO");
    c.possuiObjetoCusto = inteiro(*q, "POSSUI_OBJETO_CUSTO");
    c.codigoObjetoCusto = q->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).Value();
    c.descricaoObjetoCusto = q->FieldByName(QStringLiteral("DESCRICAO")).Value();
    return c;
}

bool FonteCabecalhoBanco::ObjetoDaConta(const QVariant& objeto, const QVariant& empenho) {
    // Here the account comes from the commitment's own CODIGO_CONTA_CONTABIL, not from the CONTA
    // text that Conta compares. The object must be active as well as linked to that account.
    return existe(QStringLiteral("SELECT 1 FROM XELPA_GER.OBJETO_CUSTO O\n"
                                 "  JOIN XELPA_FIS.CONTA_CONTABIL_OBJETO_CUSTO C\n"
                                 "    ON C.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO\n"
                                 " WHERE O.CODIGO_OBJETO_CUSTO = :OBJETO AND O.ATIVO = 1\n"
                                 "   AND C.CODIGO_CONTA_CONTABIL = (SELECT E.CODIGO_CONTA_CONTABIL\n"
                                 "                                    FROM XELPA_GER.EMPENHO E\n"
                                 "                                   WHERE E.CODIGO_EMPENHO = :EMPENHO)"),
                  {{QStringLiteral("OBJETO"), objeto}, {QStringLiteral("EMPENHO"), empenho}});
}

bool FonteCabecalhoBanco::EmpenhoFinanceiro(const QVariant& empenho, const QVariant& empresa) {
    // Three conditions must hold together: the commitment is active, it is of financial type '1',
    // and its account has no child accounts. The account may belong to the company or to one that
    // has it as a branch.
    return existe(
        QStringLiteral(
            "SELECT 1 FROM XELPA_GER.EMPENHO E\n"
            " WHERE E.CODIGO_EMPENHO = :EMPENHO AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = '1'\n"
            "   AND EXISTS (SELECT 1 FROM XELPA_FIS.CONTA_CONTABIL C\n"
            "                WHERE C.CONTA = CAST(E.CODIGO_EMPENHO AS VARCHAR)\n"
            "                  AND (C.CODIGO_EMPRESA = :EMPRESA\n"
            "                       OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA\n"
            "                                                 FROM XELPA_FIS.FILIAL F\n"
            "                                                WHERE F.CODIGO_EMPRESA_FILIAL = :EMPRESA))\n"
            "                  AND xelpa_fis_pkg_conta_contabil.possui_filhos(C.CODIGO_CONTA_CONTABIL) = 0)"),
        {{QStringLiteral("EMPENHO"), empenho}, {QStringLiteral("EMPRESA"), empresa}});
}

bool FonteCabecalhoBanco::ExisteOrigemDevolucao(const QVariant& numero, const QString& serie,
                                                const QVariant& cliente) {
    // True when some invoice has that number and series for the party, which is its client or,
    // failing that, its supplier. The number is the key value and the other two go into the extra
    // condition.
    return !BuscaCampo(QStringLiteral("XELPA_MAT.NOTA_ENTRADA"), QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"),
                       QStringLiteral("NOTA_ENTRADA"),
                       QStringLiteral("SERIE = :SERIE AND NVL(CODIGO_CLIENTE, CODIGO_FORNECEDOR) = :CLIENTE"),
                       {{QStringLiteral("SERIE"), serie}, {QStringLiteral("CLIENTE"), cliente}}, numero)
                .isNull();
}

// Reads straight from the database, for callers outside a run of the rules; the member SituacaoNfe
// goes through le and can use the batch.
QString SituacaoNfeDaNota(const QVariant& nota) {
    return situacaoNfe(*AbreConsultaPreparada(kSqlSituacaoNfe, {{QStringLiteral("SEQUENCIAL"), nota}}));
}

QString FonteCabecalhoBanco::SituacaoNfe(const QVariant& nota) {
    return situacaoNfe(*le(kSqlSituacaoNfe, {{QStringLiteral("SEQUENCIAL"), nota}}));
}

std::unique_ptr<db::Query> BuscaControleTimbrado(const QString& numero, const QVariant& fornecedor,
                                                 const QVariant& cliente) {
    // A stamp recorded for a supplier is also found from a client, through the entity the two
    // share. The order puts the earliest expiry first, so a caller that reads one row gets that
    // one.
    return AbreConsulta(
        QStringLiteral("SELECT T.ID_CONTROLE_TIMBRADO, T.DATA_VALIDADE\n"
                       "  FROM XELPA_FIS.CONTROLE_TIMBRADO T\n"
                       " WHERE T.NUMERO_TIMBRADO = :NUMERO\n"
                       "   AND (T.CODIGO_FORNECEDOR = :FORNECEDOR\n"
                       "        OR T.CODIGO_FORNECEDOR IN (SELECT F.CODIGO_FORNECEDOR\n"
                       "                                     FROM XELPA_MAT.FORNECEDOR F\n"
                       "                                     JOIN XELPA_FIN.CLIENTE C ON C.ID_ENTIDADE = "
                       "F.ID_ENTIDADE\n"
                       "                                    WHERE C.CODIGO_CLIENTE = :CLIENTE))\n"
                       " ORDER BY T.DATA_VALIDADE"),
        {{QStringLiteral("NUMERO"), numero},
         {QStringLiteral("FORNECEDOR"), fornecedor},
         {QStringLiteral("CLIENTE"), cliente}});
}

std::optional<ControleTimbrado>
FonteCabecalhoBanco::Timbrado(const QString& numero, const QVariant& fornecedor, const QVariant& cliente) {
    auto t = BuscaControleTimbrado(numero, fornecedor, cliente);
    if (t->IsEmpty())
        return std::nullopt;
    // Takes the first row, the stamp that expires earliest. The date is handed back for the record
    // and is not compared with anything here.
    return ControleTimbrado{t->FieldByName(QStringLiteral("ID_CONTROLE_TIMBRADO")).Value(),
                            t->FieldByName(QStringLiteral("DATA_VALIDADE")).Value()};
}

std::optional<RecepcaoFisica> FonteCabecalhoBanco::Recepcao(const QVariant& numero, const QString& serie,
                                                            const QVariant& empresa,
                                                            const QVariant& fornecedor) {
    // Only receptions of document type 'N' count. The party is matched against the entity's own
    // code, unlike ExisteRecepcao, which goes from the supplier to its entity.
    auto q =
        AbreConsulta(QStringLiteral("SELECT R.ID_RECEPCAO_PRODUTO, R.DATA_RECEPCAO\n"
                                    "  FROM XELPA_VEN.RECEPCAO_PRODUTO R\n"
                                    "  JOIN XELPA_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE\n"
                                    " WHERE R.NUMERO_NOTA_ENTRADA = :NUMERO AND R.SERIE = :SERIE\n"
                                    "   AND R.CODIGO_EMPRESA = :EMPRESA AND E.CODIGO_ENTIDADE = :FORNECEDOR\n"
                                    "   AND R.TIPO_DOCUMENTO = 'N'"),
                     {{QStringLiteral("NUMERO"), numero},
                      {QStringLiteral("SERIE"), serie},
                      {QStringLiteral("EMPRESA"), empresa},
                      {QStringLiteral("FORNECEDOR"), fornecedor}});
    if (q->IsEmpty())
        return std::nullopt;
    // The identifier is kept as text because recepcaoFisica only puts it into its messages.
    return RecepcaoFisica{q->FieldByName(QStringLiteral("ID_RECEPCAO_PRODUTO")).AsString(),
                          q->FieldByName(QStringLiteral("DATA_RECEPCAO")).AsDateTime()};
}

QVariant FonteCabecalhoBanco::NumeroNfe(const QVariant& empresa, const QString& tipoNota) {
    // The number comes from a database function, so the call belongs at the end of a run, where
    // numeracao places it. A SELECT without FROM returns one row, which is read without an
    // emptiness test.
    auto q = AbreConsulta(
        QStringLiteral("SELECT xelpa_mat.gerar_numero_nfe(:CODIGO_EMPRESA, :TIPO_NOTA) NUMERO_NOTA"),
        {{QStringLiteral("CODIGO_EMPRESA"), empresa}, {QStringLiteral("TIPO_NOTA"), tipoNota}});
    return q->FieldByName(QStringLiteral("NUMERO_NOTA")).Value();
}

bool FonteCabecalhoBanco::PossuiOrdemCompraAnimais(const QVariant& nota) {
    return existe(QStringLiteral("SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO G\n"
                                 " WHERE G.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
                  {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), nota}});
}

QString FonteCabecalhoBanco::FluxoEntrada(const QVariant& empresa) {
    // A company without a parameter row gives an empty text, so the "EN" checks in recepcao do not
    // apply to it.
    return BuscaCampo(QStringLiteral("XELPA_VEN.PARAMETROS"), QStringLiteral("FLUXO_ENTRADA"),
                      QStringLiteral("CODIGO_EMPRESA"), QString(), empresa)
        .toString();
}

int FonteCabecalhoBanco::CodigoPaisEmpresa() {
    return BuscaConfig(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt();
}

int FonteCabecalhoBanco::PlanoContasUnificado() {
    return BuscaConfig(QStringLiteral("PLANO_CONTAS_UNIFICADO")).toInt();
}

// --- the state without a screen

EstadoCabecalho EstadoSemTela(const db::DataSet& nota, FonteCabecalho& fonte) {
    // Builds from the record and the database the state that a form would otherwise supply. The
    // members not assigned below, such as naTela, totalDasParcelas, geradaPorImportacao and
    // situacaoChaveSefaz, keep their defaults, and a caller that needs other values must set them
    // on the result.
    auto valor = [&nota](const char* nome) {
        return nota.FieldByName(QLatin1String(nome)).Value();
    };
    const CategoriaCabecalho categoria = fonte.Categoria(valor("SEQUENCIAL_CATEGORIA_ENTRADA"));
    // A return names a client and any other category a supplier; the party's code and the caption
    // used in the refusal must follow the same choice.
    const bool cliente = categoria.devolucao == 1;
    EstadoCabecalho e;
    e.produtorRural = categoria.nfeProdutorRural;
    e.parte =
        nota.FieldByName(cliente ? QStringLiteral("CODIGO_CLIENTE") : QStringLiteral("CODIGO_FORNECEDOR"))
            .AsString();
    e.legendaParte = cliente ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor");
    // Closed is judged by the stored state, not the current one: an invoice being moved to "F" by
    // this very save still counts as open and goes through the checks for open invoices. A new
    // record has no stored state and keeps the default.
    if (nota.State() != db::DataSetState::Insert) {
        const QString guardada = nota.FieldByName(QStringLiteral("SITUACAO")).OldValue().toString();
        e.fechada = guardada == QLatin1String("F") || guardada == QLatin1String("C") ||
                    guardada == QLatin1String("R");
    }
    // When the category prints its own note, the key is not one the user typed; verificaChave then
    // clears the field instead of checking it.
    e.chaveDigitada = categoria.imprimeNota != 1;
    e.planoContasUnificado = fonte.PlanoContasUnificado();
    e.contratoDespesa = categoria.contratoDespesa;
    e.validaOrdemCompraAnimais = true;
    e.possuiOrdemCompraAnimais = fonte.PossuiOrdemCompraAnimais(valor("SEQUENCIAL_NOTA_ENTRADA"));
    e.fluxoEntrada = fonte.FluxoEntrada(valor("CODIGO_EMPRESA"));
    e.codigoPaisEmpresa = fonte.CodigoPaisEmpresa();
    e.empresaDocumento = valor("CODIGO_EMPRESA");
    return e;
}

// --- the rules

RecusaCabecalho::RecusaCabecalho(const QString& texto, FormaRecusa forma_, ui::MsgDlgType tipo_,
                                 QString foco_, QString pagina_, ResultadoCabecalho parcial_)
    : core::Exception(texto)
    , forma(forma_)
    , tipo(tipo_)
    , foco(std::move(foco_))
    , pagina(std::move(pagina_))
    , parcial(std::move(parcial_)) {}

// Keeps the source and the asker for later calls; the state of a run lives in Execucao, so one
// object can serve several invoices in turn.
RegrasCabecalhoNota::RegrasCabecalhoNota(FonteCabecalho& fonte, Perguntador& perguntador)
    : m_fonte(fonte)
    , m_perguntador(perguntador) {}

// Gives the header's fields their captions and input rules. It may be called again on the same
// dataset: the captions are simply set again, and the handlers are attached only the first time.
void DefineCamposCabecalhoNota(db::DataSet& q) {
    static const struct {
        const char* campo;
        const char* rotulo;
    } rotulos[] = {
        {"CODIGO_EMPRESA", "Empresa"},
        {"SERIE", "Série"},
        {"DATA_EMISSAO", "Data Emissão"},
        {"DATA_ENTRADA", "Data Entrada"},
        {"TOTAL_PRODUTOS", "Valor Produtos"},
        {"VALOR_SERVICO", "Valor Serviço"},
        {"FRETE", "Frete"},
        {"VALOR_IPI", "Valor IPI"},
        {"SUBSTITUICAO_ICMS", "Substituição ICMS"},
        {"DESPESAS_ACESSORIAS", "Desp. Acessórias"},
        {"DESCONTOS", "Descontos"},
        {"VALOR_TOTAL", "Valor Total"},
    };
    // Queries differ in the columns they carry, so a column that is absent is passed over without
    // an error.
    for (const auto& r : rotulos)
        if (db::Field* f = q.FindField(QLatin1String(r.campo)))
            f->SetDisplayLabel(QString::fromUtf8(r.rotulo));
    // A field keeps its handlers when the record is opened again: the caption marks it set up.
    const QString rotuloNumero = QStringLiteral("Número");
    db::Field* numero = q.FindField(QStringLiteral("NOTA_ENTRADA"));
    // This return also skips the series handler below, so both handlers are attached together,
    // once. Without it each reopening would add another copy. The caption is the mark, so code
    // that gave the field this caption beforehand would keep the handlers from being attached.
    if (!numero || numero->DisplayLabel() == rotuloNumero)
        return;
    numero->SetDisplayLabel(rotuloNumero);
    numero->OnValidate += [](db::Field& f) {
        if (f.IsNull())
            return;
        // A number with decimals differs from its rounded value: 12.5 rounds to 12 and is refused,
        // while 12 passes. Zero passes the sign test below, and a null number was let through
        // above.
        const core::Decimal n = f.AsBCD();
        if (n.Round(0, core::RoundingMode::HalfEven) != n)
            throw core::Exception(QStringLiteral("O campo ") + f.DisplayLabel() +
                                  QStringLiteral(" não aceita casas decimais! Por favor, verifique!"));
        if (n < core::Decimal())
            throw core::Exception(QStringLiteral("O campo ") + f.DisplayLabel() +
                                  QStringLiteral(" não aceita valor negativo! Por favor, verifique!"));
    };
    // A series longer than its column is refused as it is typed, in words, not by the database.
    if (db::Field* serie = q.FindField(QStringLiteral("SERIE")); serie && serie->Size() > 0)
        serie->OnValidate += [](db::Field& f) {
            // The limit is read from the field as it validates. With a column of size 3, "123"
            // passes and "1234" is refused with a message naming 3 characters.
            if (f.AsString().size() > f.Size())
                throw core::Exception(
                    QStringLiteral("O campo ") + f.DisplayLabel() +
                    QStringLiteral(" aceita no máximo %1 caracteres! Por favor, verifique!").arg(f.Size()));
        };
}

// Asks about unlikely dates, up to three questions in a row; the first No ends the action with a
// RecusaCabecalho of form Respondida. The answers are not remembered as those of Execucao are, so
// each call asks again. With PerguntadorSemTela an unlikely date is therefore a refusal.
void ConfirmaDatasCabecalho(const db::DataSet& nota, Perguntador& perguntador) {
    const QDate emissao = nota.FieldByName(QStringLiteral("DATA_EMISSAO")).AsDate();
    const QDate entrada = nota.FieldByName(QStringLiteral("DATA_ENTRADA")).AsDate();
    auto pergunta = [&perguntador](const QString& texto) {
        if (!perguntador.Pergunta(texto, ui::mtConfirmation))
            throw RecusaCabecalho(texto, FormaRecusa::Respondida, ui::mtConfirmation, {}, {}, {});
    };
    auto data = [](const QDate& d) {
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    };
    const struct {
        QDate data;
        const char* nome;
    } datas[] = {{emissao, "Data Emissão"}, {entrada, "Data Entrada"}};
    // The years 1900 and 2099 are still accepted, and an invalid or missing date is skipped. A
    // year typed as 2204 instead of 2024 is asked about here and, when it is the issue date, again
    // by the comparison below.
    for (const auto& d : datas)
        if (d.data.isValid() && (d.data.year() < 1900 || d.data.year() > 2099))
            pergunta(QStringLiteral("Atenção! A ") + QString::fromUtf8(d.nome) +
                     QStringLiteral(" da Nota (") + data(d.data) +
                     QStringLiteral(") está fora do período esperado. Deseja continuar?"));
    // Equal dates pass. Both must be valid, since a missing date cannot be compared.
    if (emissao.isValid() && entrada.isValid() && emissao > entrada)
        pergunta(QStringLiteral("Atenção! A Data Emissão da Nota (") + data(emissao) +
                 QStringLiteral(") está maior que a Data Entrada (") + data(entrada) +
                 QStringLiteral("). Deseja continuar?"));
}

namespace {

// Questions answered Yes while a unit of work is open: one save runs the rules once for the user,
// however many times its steps post the header (the divergence check, the close, the save), so the
// same question is not asked again until the unit ends.
QSet<QString>& respondidas() {
    // One set for the whole process, keyed by the full text of the question. A question whose text
    // holds a changed date or reception number counts as new and is asked again.
    static QSet<QString> sim;
    return sim;
}

bool jaRespondida(const QString& texto) {
    return respondidas().contains(texto);
}

void lembraResposta(const db::DataSet& nota, const QString& texto) {
    // Without an open unit of work nothing would clear the answer later, so it is not kept, and
    // the next run asks again.
    db::UnitOfWork* unit = nota.Database() ? db::UnitOfWork::Current(*nota.Database()) : nullptr;
    if (!unit)
        return;
    // An empty set means this is the unit's first answer, so the two hooks are registered once per
    // unit. Commit and rollback both empty the set, so an answer does not carry over to the next
    // save.
    if (respondidas().isEmpty()) {
        unit->OnRollback([] { respondidas().clear(); });
        unit->AfterCommit([] { respondidas().clear(); });
    }
    respondidas().insert(texto);
}

// One run of the rules over one record.
class Execucao {
public:
    // The insert state is read once here, so the checks of a run agree on whether the invoice is
    // new. The record and the state are held by reference and must outlive the run.
    Execucao(db::DataSet& nota, const EstadoCabecalho& estado, FonteCabecalho& fonte,
             Perguntador& perguntador)
        : q(nota)
        , e(estado)
        , fonte(fonte)
        , perguntador(perguntador)
        , inserindo(nota.State() == db::DataSetState::Insert) {}

    ResultadoCabecalho Executa();

private:
    db::Field& campo(const char* nome) { return q.FieldByName(QLatin1String(nome)); }
    bool vazio(const char* nome) {
        const db::Field& f = campo(nome);
        return f.IsNull() || f.AsString().trimmed().isEmpty();
    }
    // A column the record reads from other tables, written past its read-only guard.
    void defineLido(const char* nome, const QVariant& valor) {
        db::Field& f = campo(nome);
        // The previous guard is put back rather than simply set, so a field that was already
        // writable stays writable.
        const bool readOnly = f.ReadOnly;
        f.ReadOnly = false;
        f.SetValue(valor);
        f.ReadOnly = readOnly;
    }
    // Writes only a different value, so that an unchanged invoice stays unchanged.
    void grava(const char* nome, const QVariant& valor) {
        db::Field& f = campo(nome);
        // A null and an empty text both mean "no value": the field is cleared, unless it is null
        // already. Other values are compared as text, so writing 7 over a stored 7 does not touch
        // the field.
        if (valor.isNull() || (valor.typeId() == QMetaType::QString && valor.toString().isEmpty())) {
            if (!f.IsNull())
                f.Clear();
        } else if (f.IsNull() || f.AsString() != valor.toString()) {
            f.SetValue(valor);
        }
    }

    [[noreturn]] void recusa(const QString& texto, ui::MsgDlgType tipo = ui::mtWarning,
                             const char* foco = nullptr, const char* pagina = nullptr) {
        // The partial result travels with the exception, so warnings and control states collected
        // before the refusal still reach the caller. A null foco or pagina becomes an empty text.
        throw RecusaCabecalho(texto, FormaRecusa::Mensagem, tipo, QLatin1String(foco), QLatin1String(pagina),
                              r);
    }
    [[noreturn]] void recusaAdvertencia(const QString& texto) {
        throw RecusaCabecalho(texto, FormaRecusa::Advertencia, ui::mtWarning, {}, {}, r);
    }
    [[noreturn]] void recusaDivergencia(const QString& texto, const char* foco = nullptr) {
        // The flag must be set before recusa copies the result into the exception, or the caller
        // would not see the divergence.
        r.encontrouDivergencia = true;
        recusa(texto, ui::mtWarning, foco);
    }
    // A question; No ends the save with the question's text. Yes holds for the rest of the save.
    void pergunta(const QString& texto, ui::MsgDlgType tipo) {
        // Looks for an earlier Yes to the same text before asking. Only a Yes is remembered: a No
        // throws, and the next attempt to save asks the question afresh.
        if (jaRespondida(texto))
            return;
        if (!perguntador.Pergunta(texto, tipo))
            throw RecusaCabecalho(texto, FormaRecusa::Respondida, tipo, {}, {}, r);
        lembraResposta(q, texto);
    }
    void avisa(const QString& texto) {
        // Kept in the result as well as passed to the asker, because PerguntadorSemTela discards
        // it and the service then has only this copy.
        r.avisos.push_back({texto, ui::mtWarning});
        perguntador.Avisa(texto, ui::mtWarning);
    }

    NotaParecida notaParecida(const QVariant& chave);
    bool parteNomeada(const char* codigo, const char* nome);
    std::vector<std::pair<TipoParte, QVariant>> partesPerguntadas();
    void partes();
    void totais();
    void verificaChave(const QString& chaveAcesso, const QString& serie);
    void recepcao();
    void contaContabil();
    void recepcaoFisica();
    void numeracao();

    db::DataSet& q;
    const EstadoCabecalho& e;
    FonteCabecalho& fonte;
    Perguntador& perguntador;
    const bool inserindo;
    // Filled by Executa before verificaChave is called; recepcao and numeracao read it, so they
    // must not run earlier.
    CategoriaCabecalho categoria;
    // Grows during the run and is either returned at the end or copied into the refusal that stops
    // it.
    ResultadoCabecalho r;
};

// Runs the checks in the order the user meets them; the first refusal throws and leaves the rest
// undone. Some steps also write to the record, such as the key, the origin, the cost object, the
// state and the stamp, and a later refusal does not take those changes back here.
ResultadoCabecalho Execucao::Executa() {
    const QVariant chave = campo("SEQUENCIAL_NOTA_ENTRADA").Value();

    // Invoices of the accounting API are kept by their own maintenance screen.
    if (!campo("IMPORTACAO_TRAMONEL_API").IsNull())
        recusa(QStringLiteral("Esse Documento foi importado pela API Contábil e não pode ser Reaberto! Para "
                              "manutenção utilizar o cadastro de Manutenção Nota Entrada! "),
               ui::mtError);

    // The facts every run reads go together, in one round trip, and are forgotten when it ends.
    FatosDoCabecalho fatos;
    // The facts must be built from the values that the checks below will ask with. If a field
    // changed in between, le would find no match and read the database, so the answer would still
    // fit the record.
    fatos.parecida = notaParecida(chave);
    fatos.partes = partesPerguntadas();
    fatos.categoria = campo("SEQUENCIAL_CATEGORIA_ENTRADA").Value();
    fatos.fornecedor = campo("CODIGO_FORNECEDOR").Value();
    fatos.nota = chave;
    fonte.Antecipa(&fatos);
    // Runs on a refusal too, so the facts of this invoice cannot answer for the next one.
    const auto esquece = qScopeGuard([this] { fonte.Antecipa(nullptr); });

    // The company of a new invoice, or a changed one, is registered and the user's: whatever way it
    // came into the record (the edit's exit refuses it as it is left).
    if (inserindo || db::VariantToText(campo("CODIGO_EMPRESA").Value()) !=
                         db::VariantToText(campo("CODIGO_EMPRESA").OldValue()))
        if (const QString empresa = RecusaEmpresa(fonte, campo("CODIGO_EMPRESA").Value()); !empresa.isEmpty())
            recusa(empresa, ui::mtError, "DBEdit5");

    // A key the tax authority reports as not usable.
    const QString situacaoSefaz = e.situacaoChaveSefaz.trimmed();
    // Trimmed once and used both here and in verificaChave, so a key of blanks counts as no key.
    // An empty key passes this test whatever state was kept for it; whether a key is required is
    // decided in verificaChave.
    const QString chaveAcesso = campo("CHAVE_ACESSO_NFE").AsString().trimmed();
    if ((situacaoSefaz == QLatin1String("CANCELADA") || situacaoSefaz == QStringLiteral("NÃO LOCALIZADA") ||
         situacaoSefaz == QLatin1String("DENEGADA")) &&
        !chaveAcesso.isEmpty())
        recusa(QStringLiteral("Não é permitido gravar essa Nota com a Chave de acesso ") + chaveAcesso +
               QStringLiteral(" pois ela se encontra com a situação ") + situacaoSefaz +
               QStringLiteral(", na SEFAZ! Por favor,verifique! "));

    // A rural producer's NF-e uses the series 920 to 969.
    const QString serie = campo("SERIE").AsString().trimmed();
    // An empty series passes. A series that is no whole number, such as "A1", is refused along
    // with those outside the limits: 919 and 970 fail, 920 and 969 pass.
    if (e.produtorRural == 1 && !serie.isEmpty()) {
        bool numero = false;
        const int s = serie.toInt(&numero);
        if (!numero || s < 920 || s > 969)
            recusa(QStringLiteral(
                "Série de NF-e Produtor Rural fora do invervalo permitido (920 a 969)! Por favor, "
                "verifique configuração nos Parametros Comerciais, aba Faturamento!"));
    }

    // The party.
    if (!e.geradaPorImportacao && e.parte.trimmed().isEmpty())
        recusa(QStringLiteral("Informe o ") + e.legendaParte +
               QStringLiteral(" para prosseguir com o cadastro da Nota de Entrada"));

    // Another invoice that differs only in the case of the species.
    if (fonte.NotasParecidas(notaParecida(chave)) > 0)
        pergunta(QStringLiteral("Já existe uma Nota Fiscal lançada com os dados informados, divergindo "
                                "apenas caracteres em maiúsculo ou minúsculo no campo \"Espécie\".\r"
                                "Deseja realmente gravar essa Nota Fiscal?"),
                 ui::mtConfirmation);

    // Inactive parties.
    partes();

    // The document model, while the invoice is open.
    if (!e.fechada && vazio("CODIGO_MODELO_DOCUMENTO"))
        recusa(QStringLiteral("É necessário informar o Modelo do Documento na Aba Dados! "), ui::mtWarning,
               "DBEdtModeloDocumento", "TabSheetItens");

    // The category and the supplier.
    categoria = fonte.Categoria(campo("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
    // Normally answered from the batch. The supplier is checked for categories other than returns,
    // since a return is made to a client.
    if (categoria.encontrada) {
        if (categoria.devolucao != 1) {
            // No value here refuses the save. An empty calculation form leaves the record's own
            // FORMA_CALCULO_DIFAL alone, and a filled one replaces it through defineLido because
            // the column is read from another table.
            const std::optional<QString> difal = fonte.FornecedorAtivo(campo("CODIGO_FORNECEDOR").Value());
            if (!difal)
                recusa(QStringLiteral("Fornecedor inexistente ou inativo!"), ui::mtWarning, "DBEdit1");
            if (!difal->trimmed().isEmpty())
                defineLido("FORMA_CALCULO_DIFAL", *difal);
        }
        // Only a new invoice is stopped by this message. With FonteCabecalhoBanco an existing
        // invoice of an inactive category is still refused further down, because PERMITIDA also
        // needs the category to be active.
        if (inserindo && categoria.ativa == 0)
            recusa(QStringLiteral("Categoria informada não está ativa!"));
    }

    // The access key of an electronic document.
    verificaChave(chaveAcesso, serie);

    // An invoice cannot complement itself.
    if (!campo("NOTA_COMPLEMENTO").IsNull() &&
        campo("NOTA_COMPLEMENTO").AsBCD() == campo("NOTA_ENTRADA").AsBCD() &&
        campo("SERIE").AsString() == campo("SERIE_COMPLEMENTO").AsString())
        recusaAdvertencia(QStringLiteral("O N° da NF(") + campo("NOTA_ENTRADA").AsString() +
                          QLatin1Char('/') + campo("SERIE").AsString() + QStringLiteral(")") +
                          QStringLiteral(" não pode ser igual ao N° da NF Complementar(") +
                          campo("NOTA_COMPLEMENTO").AsString() + QLatin1Char('/') +
                          campo("SERIE_COMPLEMENTO").AsString() + QStringLiteral(")"));

    // Purchase orders issued after the invoice.
    if (categoria.validarEmissaoOrdemCompra == 1 &&
        fonte.OrdemEmitidaDepois(chave, campo("DATA_EMISSAO").Value()))
        recusa(
            QStringLiteral("ATENÇÃO: Há orden(s) de compra(s) com a emissão maior que a emissão da nota !"));

    // Origin of a return.
    if (inserindo && categoria.devolucao == 1)
        campo("ORIGEM").SetAsString(categoria.imprimeNota == 1 ? QStringLiteral("D") : QStringLiteral("M"));

    // Reception of the goods.
    recepcao();

    // Unified chart of accounts.
    if (e.planoContasUnificado == 1)
        contaContabil();

    // A return complement needs the invoice it complements before it is closed.
    if (categoria.notaComplemento == 1 && categoria.devolucao == 1 &&
        campo("SITUACAO").AsString() == QLatin1String("F") &&
        campo("SITUACAO").OldValue().toString() != QLatin1String("F") &&
        !fonte.ExisteOrigemDevolucao(campo("NOTA_COMPLEMENTO").Value(), campo("SERIE_COMPLEMENTO").AsString(),
                                     campo("CODIGO_CLIENTE").Value()))
        recusaAdvertencia(
            QStringLiteral("A categoria Informada (") + campo("NOME_CATEGORIA").AsString() +
            QStringLiteral(") é do tipo \"Nota de Complemento\" e necessita da NF de Origem. ") +
            QStringLiteral("\r") + QStringLiteral("A NF informada (") + campo("NOTA_COMPLEMENTO").AsString() +
            QLatin1Char('-') + campo("SERIE_COMPLEMENTO").AsString() + QStringLiteral(") não existe."));

    // A changed occurrence report is told about after the save.
    if (!inserindo)
        r.boletimAlterado =
            campo("ID_BOLETIM_OCORRENCIA_DEV").OldValue() != campo("ID_BOLETIM_OCORRENCIA_DEV").Value();

    // A cancelled own NF-e cancels the invoice.
    if (fonte.SituacaoNfe(chave) == QLatin1String("C") && campo("SITUACAO").AsString() != QLatin1String("C"))
        campo("SITUACAO").SetAsString(QStringLiteral("C"));

    // Cattle purchase orders.
    if (categoria.exigeOrdemCompraAnimais == 1 && e.validaOrdemCompraAnimais && !e.possuiOrdemCompraAnimais)
        recusa(QStringLiteral(
            "A Categoria informada exige que seja informada ao menos uma ordem de compra de animais!!"));

    // The total.
    totais();

    // Stamped paper (country 5860).
    if (e.codigoPaisEmpresa == 5860 && !vazio("NUMERO_TIMBRADO")) {
        // The client is passed along with the supplier so that a stamp can be found through the
        // entity they share when the invoice names only a client.
        const auto t = fonte.Timbrado(campo("NUMERO_TIMBRADO").AsString(), campo("CODIGO_FORNECEDOR").Value(),
                                      campo("CODIGO_CLIENTE").Value());
        if (!t)
            recusa(QStringLiteral("Número Timbrado inválido ou não cadastrado! Por favor, verifique!"));
        // The stamp's identifier is stored as the invoice's own value, while the expiry date only
        // mirrors the stamp's record and so goes past the read-only guard.
        campo("ID_CONTROLE_TIMBRADO").SetValue(t->id);
        defineLido("DATA_VALIDADE", t->dataValidade);
    }

    // Expense contract instalment.
    if (e.contratoDespesa == 1 && !campo("ID_CONTRATO").IsNull() && !campo("VENCIMENTO_PARCELA").IsNull() &&
        campo("VENCIMENTO_PARCELA").AsDateTime() < campo("DATA_ENTRADA").AsDateTime())
        recusa(QStringLiteral(
            "Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da "
            "parcela do título do contrato!"));

    // A category the user may use.
    if (!categoria.permitida)
        recusa(
            QStringLiteral("Usuário não possui permissão para a Categoria escolhida! Por favor, verifique!"));

    // Physical reception and the freight cities, while the invoice is open.
    if (!e.fechada) {
        // Runs after the permission check and before numeracao: it may ask a question and change
        // the entry date, and a No must still leave no number drawn.
        if (categoria.possuiRecepcaoFisica == 1)
            recepcaoFisica();
        const QString modelo = campo("CODIGO_MODELO_DOCUMENTO").AsString();
        // The stored state is tested besides e.fechada, which the caller supplies. A new invoice,
        // or one whose stored state is not "F", must name both cities; for a model such as "55"
        // neither is required.
        if ((modelo == QLatin1String("57") || modelo == QLatin1String("63") ||
             modelo == QLatin1String("67")) &&
            (inserindo || campo("SITUACAO").OldValue().toString() != QLatin1String("F"))) {
            if (campo("ORIGEM_FRETE").IsNull())
                recusa(QStringLiteral(
                    "Atenção! Para os Modelos Documento 57, 63 e 67 é obrigatório informar o campo "
                    "Município Origem. Por favor, verifique!"));
            if (campo("DESTINO_FRETE").IsNull())
                recusa(QStringLiteral(
                    "Atenção! Para os Modelos Documento 57, 63 e 67 é obrigatório informar o campo "
                    "Município Destino. Por favor, verifique!"));
        }
    }

    // Numbering of an own-issued invoice: last, once every check and question has passed, so
    // that no number is drawn for a save still refused.
    numeracao();
    return r;
}

// Called twice in a run, for the batch and for the count itself. Both take the record's current
// values, so the second call finds the fact fetched by the first.
NotaParecida Execucao::notaParecida(const QVariant& chave) {
    NotaParecida parecida;
    parecida.empresa = campo("CODIGO_EMPRESA").Value();
    parecida.fornecedor = campo("CODIGO_FORNECEDOR").Value();
    parecida.cliente = campo("CODIGO_CLIENTE").Value();
    parecida.numero = campo("NOTA_ENTRADA").Value();
    parecida.sequencial = chave;
    parecida.propriedade = campo("ID_PROPRIEDADE_RURAL").Value();
    parecida.serie = campo("SERIE").AsString();
    parecida.especie = campo("ESPECIE").AsString();
    parecida.origem = campo("ORIGEM").AsString();
    return parecida;
}

struct Parte {
    TipoParte tipo;
    const char* codigo;
    const char* nome;
    const char* mensagem;
};

// The order of the rows is the order in which inactive parties are reported: with both supplier
// and carrier inactive, the user is told of the supplier. Each row ties a party to its code and
// name columns in the record.
const Parte kPartes[] = {
    {TipoParte::Fornecedor, "CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR",
     "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
    {TipoParte::Cliente, "CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE",
     "Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
    {TipoParte::Transportadora, "SEQUENCIAL_TRANSPORTADORA", "RAZAO_SOCIAL",
     "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de "
     "Entidades! "},
    {TipoParte::Solicitante, "CODIGO_FUNCIONARIO", "NOME",
     "Atenção! Esse Solicitante encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
};

// A party is asked about when the record names it: a code and its name.
bool Execucao::parteNomeada(const char* codigo, const char* nome) {
    const db::Field& f = campo(codigo);
    // A code of 0 counts as no party, and so does a code whose name is blank; neither is looked up
    // or refused.
    return !f.IsNull() && f.AsFloat() != 0 && !vazio(nome);
}

// Uses the same test as partes, so the batch holds the parties that partes will ask about.
std::vector<std::pair<TipoParte, QVariant>> Execucao::partesPerguntadas() {
    std::vector<std::pair<TipoParte, QVariant>> partes;
    for (const Parte& p : kPartes)
        if (parteNomeada(p.codigo, p.nome))
            partes.emplace_back(p.tipo, campo(p.codigo).Value());
    return partes;
}

void Execucao::partes() {
    // The name test comes first, so a party the record does not name costs no query.
    for (const Parte& p : kPartes)
        if (parteNomeada(p.codigo, p.nome) && !fonte.ParteAtiva(p.tipo, campo(p.codigo).Value()))
            recusa(QString::fromUtf8(p.mensagem));
}

// The total is never negative. Where the total is the sum of its parts, a change of any of them
// (or a new invoice) must leave the total equal to that sum, the parts as their columns store them
// (rounded to cents when they were set): a discount above the total is refused whatever parts the
// invoice has, and the stored total never differs from its stored parts.
void Execucao::totais() {
    // A null total is passed on as "no value" rather than as zero; an empty answer from
    // RecusaTotal lets the run go on.
    if (const QString negativo = RecusaTotal(
            campo("VALOR_TOTAL").IsNull() ? std::nullopt
                                          : std::optional<core::Decimal>(campo("VALOR_TOTAL").AsBCD()));
        !negativo.isEmpty())
        recusa(negativo);
    // The negative test above applies to each invoice, the comparison with the parts only where
    // the caller says the total is built from them.
    if (!e.totalDasParcelas)
        return;
    static const char* const somadas[] = {"TOTAL_PRODUTOS",      "VALOR_SERVICO", "FRETE",
                                          "DESPESAS_ACESSORIAS", "VALOR_IPI",     "SUBSTITUICAO_ICMS"};
    // Starts with the total and the discounts; the loop below adds the six summed parts while it
    // adds up their values.
    bool alterado = inserindo || campo("VALOR_TOTAL").Value() != campo("VALOR_TOTAL").OldValue() ||
                    campo("DESCONTOS").Value() != campo("DESCONTOS").OldValue();
    // Discounts are subtracted and the parts added: products 100.00, freight 10.00 and discounts
    // 5.00 give 105.00.
    core::Decimal parcelas = -campo("DESCONTOS").AsBCD();
    for (const char* nome : somadas) {
        parcelas += campo(nome).AsBCD();
        alterado = alterado || campo(nome).Value() != campo(nome).OldValue();
    }
    // An invoice whose amounts are untouched is left alone, so one already stored with a differing
    // total can still be saved after another kind of change.
    if (!alterado)
        return;
    // Tested before the comparison to give the clearer message: parts of 100.00 with discounts of
    // 120.00 sum to -20.00 and are refused as a negative total.
    if (parcelas < core::Decimal())
        recusa(kTotalNegativo);
    const core::Decimal total = campo("VALOR_TOTAL").AsBCD();
    // The decimals are compared exactly, with no tolerance, so 105.01 against a sum of 105.00 is
    // refused. The mask only shapes the two amounts for the message.
    if (total != parcelas) {
        const QString mascara = QStringLiteral("###,###,##0.00");
        recusa(QStringLiteral("O valor total da Nota (") + text::FormatFloat(mascara, total) +
               QStringLiteral(") está diferente da soma dos seus valores (") +
               text::FormatFloat(mascara, parcelas) +
               QStringLiteral(")! Por favor, verifique os valores de Produtos, Serviços, Frete, Despesas "
                              "Acessórias, IPI, Substituição ICMS e Descontos!"));
    }
}

// Clears the key of a document that needs none, and otherwise checks it against the rest of the
// header. The simpler causes come first (no key, a series that is no number, a state without a
// code), so the user is told of those before the key's own content is compared.
void Execucao::verificaChave(const QString& chaveAcesso, const QString& serie) {
    const bool eletronico =
        e.chaveDigitada && fonte.ModeloEletronico(campo("CODIGO_MODELO_DOCUMENTO").Value());
    if (!eletronico) {
        // Drops whatever was typed, so a key left over from an earlier choice of model is not
        // stored with a document that is not electronic.
        campo("CHAVE_ACESSO_NFE").Clear();
        return;
    }
    // The party's document and state: a producer's property decides both.
    QString documentoParte;
    QString uf = campo("UF_CLIENTE_FORNECEDOR").AsString();
    if (!campo("ID_PROPRIEDADE_RURAL").IsNull()) {
        const PropriedadeRural p = fonte.Propriedade(campo("ID_PROPRIEDADE_RURAL").Value());
        documentoParte = p.documento;
        // The property's state replaces the party's only when it is known; without a city the
        // invoice keeps the state it already held.
        if (!p.uf.isEmpty())
            uf = p.uf;
    } else {
        documentoParte =
            vazio("CODIGO_FORNECEDOR") ? campo("CGC_CLIENTE").AsString() : campo("CGC_FORNECEDOR").AsString();
    }
    // A company that is null or 0 is not looked up, and the key is then checked with an empty
    // company document.
    const QString documentoEmpresa = e.empresaDocumento.isNull() || e.empresaDocumento.toDouble() == 0
                                         ? QString()
                                         : fonte.DocumentoEmpresa(e.empresaDocumento);
    if (chaveAcesso.isEmpty())
        recusaDivergencia(
            QStringLiteral("Para o Modelo de Documento Digitado é Obrigatório Informar a Chave de Acesso!"),
            "DBEdit_ChaveAcessoNFe");
    bool serieNumerica = false;
    const int serieNumero = serie.toInt(&serieNumerica);
    if (!serieNumerica)
        recusaDivergencia(
            QStringLiteral(
                "Para Documento Eletrônico é Permitido Apenas Série Numérica, Por Favor Verifique!"),
            "DBEdit3");
    // A state with no row and a state with code 0 are told apart, because the user corrects them
    // differently: by registering the state, or by completing it.
    const std::optional<int> orgao = fonte.OrgaoSefaz(uf);
    if (!orgao)
        recusaDivergencia(
            QStringLiteral("Estado (") + uf +
            QStringLiteral(") Informado no Cadastro do fornecedor, Não Informado no Cadastro de Estado, "
                           "Por Favor Verifique o Cadastro!"));
    if (*orgao == 0)
        recusaDivergencia(QStringLiteral("É Necessário informar o Código do Orgão Sefaz para o Estado ") +
                          uf + QStringLiteral(", Esse Código deve ser informado no Cadastro de estado!"));
    QString mensagem;
    // The verdict comes back in mensagem, and an empty text means the key was accepted. The
    // header's party, date, model, series, number and company all go in, so each must already be
    // in its final form.
    ValidaChaveAcesso(chaveAcesso, *orgao, documentoParte, campo("DATA_EMISSAO").AsDateTime(),
                      campo("CODIGO_MODELO_DOCUMENTO").AsInteger(), serieNumero,
                      campo("NOTA_ENTRADA").AsInteger(), documentoEmpresa, mensagem);
    if (mensagem.isEmpty())
        return;
    // Off screen (an import saving the invoice) the warning lets the save go on.
    if (e.naTela)
        recusaDivergencia(mensagem, "DBEdit_ChaveAcessoNFe");
    // Only this last check is softened away from the screen; a missing key, a series that is no
    // number and a state without a code refuse the save there too. The divergence is still marked
    // in the result, and the run goes on.
    r.encontrouDivergencia = true;
    avisa(mensagem);
}

void Execucao::recepcao() {
    const bool devolucao = categoria.devolucao == 1;
    const bool solicitaRecepcao = categoria.solicitaRecepcao == 1;
    // Only for companies whose flow is "EN", and not for returns. The invoice starts as its own
    // origin.
    if (e.fluxoEntrada == QLatin1String("EN") && !devolucao) {
        TRetornoNFOrigem nf;
        nf.codigo_empresa = campo("CODIGO_EMPRESA").Value();
        nf.sequencial_nota_entrada = campo("SEQUENCIAL_NOTA_ENTRADA").Value();
        nf.cod_cli_for = campo("CODIGO_FORNECEDOR").Value();
        nf.devolucao = 0;
        nf.Nota_Entrada = campo("NOTA_ENTRADA").Value();
        nf.Serie = campo("SERIE").AsString();
        nf.Nota_Complemento = campo("NOTA_COMPLEMENTO").Value();
        nf.Serie_Complemento = campo("SERIE_COMPLEMENTO").AsString();
        // A complement has no delivery of its own, so the reception is looked up under the invoice
        // at the start of the chain. If 20 complements 10, it is the number, series and party of
        // 10 that are searched.
        if (categoria.notaComplemento == 1)
            nf = fonte.NFOrigem(nf);
        const bool existe = fonte.ExisteRecepcao(nf.Nota_Entrada, nf.Serie, nf.cod_cli_for);
        if (categoria.atualizaEstoque == QLatin1String("S")) {
            if (existe && solicitaRecepcao && campo("ID_RECEPCAO_PRODUTO").IsNull())
                recusa(QStringLiteral(
                    "Não existe recepção para esta nota. É necessário recepcionar a mercadoria."));
        } else if (existe) {
            // The opposite mismatch: goods were received, but the category does not update the
            // stock, so saving would leave the two in disagreement.
            recusa(
                QStringLiteral("A categoria usada é do tipo \"não atualiza estoque entrada\", porém existe "
                               "recepção para esta nota.\rNão é possível gravar a nota."));
        }
    }
    // Applies whatever the company's flow, returns included: a category that asks for a reception
    // needs its identifier in the record.
    if (solicitaRecepcao && campo("ID_RECEPCAO_PRODUTO").IsNull())
        recusa(
            QStringLiteral("A categoria usada esta marcada que Solicita Recepção , porém não existe recepção "
                           "para esta nota.\rInforme uma Recepção!"));
}

// The account of the commitment decides the cost object: the only one it allows is taken, none
// is cleared; the object's button and edit follow.
void Execucao::contaContabil() {
    const QVariant empenho = campo("CODIGO_EMPENHO").Value();
    const ContaContabil conta = fonte.Conta(empenho, campo("CODIGO_EMPRESA").Value());
    // Nothing on a screen is touched here; the wanted state of the button and the edit is only
    // listed in the result for the form to apply, or to ignore when there is none.
    const auto controles = [this](bool habilitado) {
        r.controles.push_back({QStringLiteral("b_objeto_custo"), habilitado});
        r.controles.push_back({QStringLiteral("DBEdit24"), habilitado});
    };
    // Three outcomes. With a cost centre and one object, that object is written and the choice is
    // locked. With a cost centre and any other count, such as 3, the user chooses and the controls
    // are opened unless the invoice is in state "F". Without a cost centre the object is cleared
    // and the choice locked.
    if (conta.possuiCentroCusto == 1 && conta.possuiObjetoCusto == 1) {
        grava("CODIGO_OBJETO_CUSTO", conta.codigoObjetoCusto);
        grava("DESCRICAO_OBJETO_CUSTO", conta.descricaoObjetoCusto);
        controles(false);
    } else if (conta.possuiCentroCusto != 0) {
        if (campo("SITUACAO").AsString() != QLatin1String("F"))
            controles(true);
    } else {
        grava("CODIGO_OBJETO_CUSTO", QVariant());
        grava("DESCRICAO_OBJETO_CUSTO", QVariant());
        controles(false);
    }
    // Checked after the object has been settled above, so it tests the value about to be stored.
    // An account with no linked objects skips the test.
    if (conta.possuiObjetoCusto >= 1 && !fonte.ObjetoDaConta(campo("CODIGO_OBJETO_CUSTO").Value(), empenho))
        recusa(QStringLiteral(
            "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "));
    // A header without a commitment is allowed; this test concerns only one that is filled in.
    if (!empenho.isNull() && !fonte.EmpenhoFinanceiro(empenho, campo("CODIGO_EMPRESA").Value()))
        recusa(QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo "
                              "Financeiro! É necessário configurá-la no cadastro de Plano de Contas! "));
}

void Execucao::recepcaoFisica() {
    const std::optional<RecepcaoFisica> recepcao =
        fonte.Recepcao(campo("NOTA_ENTRADA").Value(), campo("SERIE").AsString(),
                       campo("CODIGO_EMPRESA").Value(), campo("CODIGO_FORNECEDOR").Value());
    // Nothing to settle when there is no reception, or when the entry date already equals its
    // date, as it does on a second run after the user accepted the change.
    if (!recepcao || campo("DATA_ENTRADA").AsDateTime() == recepcao->data)
        return;
    const QString qual = recepcao->id + QStringLiteral(" feita na data: ") +
                         recepcao->data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("! ");
    // Changing the entry date could not cure this case, so it is refused before the question is
    // asked. With a reception on 10/05, an invoice issued on 11/05 stops here, while one issued on
    // 08/05 and entered on 12/05 goes on to the question.
    if (campo("DATA_EMISSAO").AsDateTime() > recepcao->data)
        recusa(QStringLiteral(
                   "Atenção! Existem problemas com a Data Emissão e Entrada da Nota. A Data Emissão da "
                   "Nota está maior que a Data da Recepção Física das mercadorias! Recepção Física no. ") +
               qual + QStringLiteral("Verifique!"));
    pergunta(QStringLiteral("Atenção! A Data Entrada da Nota está diferente da Data da Recepção Física das "
                            "mercadorias! Recepção Física no. ") +
                 qual + QStringLiteral("Deseja atualizar a Data Entrada da Nota? (S/N)"),
             ui::mtInformation);
    // Reached only after a Yes, since a No throws; in the example the entry date moves from 12/05
    // to 10/05.
    campo("DATA_ENTRADA").SetAsDateTime(recepcao->data);
}

// The numbers come from one sequence per series, safe for sessions saving at the same time.
void Execucao::numeracao() {
    // An existing invoice keeps its number, and one issued by the other party keeps the number
    // typed from its document.
    if (!inserindo || categoria.imprimeNota != 1)
        return;
    // The return is tested first, so a return by a rural producer is numbered as "DS", not "NEP".
    const QString tipo = categoria.devolucao == 1 ? QStringLiteral("DS")
                         : e.produtorRural == 1   ? QStringLiteral("NEP")
                                                  : QStringLiteral("NE");
    campo("NOTA_ENTRADA").SetValue(fonte.NumeroNfe(campo("CODIGO_EMPRESA").Value(), tipo));
}

} // namespace

// Each call gets a fresh Execucao, so neither the category nor the result of one save reaches the
// next; what can carry over between calls is the set of questions answered Yes in the same unit of
// work.
ResultadoCabecalho RegrasCabecalhoNota::AntesDeGravar(db::DataSet& nota, const EstadoCabecalho& estado) {
    return Execucao(nota, estado, m_fonte, m_perguntador).Executa();
}

} // namespace xelpa
