/*
 * Carries an import of the two older generations from the XML to mapped rows. ExecutaWS reads the
 * document into m_doc, m_cab and m_itensLidos; CarregaDadosNotaFiscal then empties the row sets,
 * finds the party and writes the payables and a CT-e's referenced documents; SaidaCategoria maps
 * the items for the chosen category, going on with the same mapping until it is complete. The
 * calls must come in that order, since each reads what the one before left, and Confere tells
 * whether the load reached its end. The row sets come from the caller and are shared with the item
 * grid, the order list and the mapping. primeira() separates the generations: the first has no
 * cost distribution.
 */
#include "xml_import/older/ImportadorAnterior.h"

#include "framework/U_XELPA_Banco.h"
#include "invoice_items/U_RegraImpostoEntrada.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "xml_import/newest/DistribuicaoCustoXml.h"
#include "xml_import/older/GradeItensAnterior.h"
#include "xml_import/older/MapeamentoAnterior.h"
#include "xml_import/older/OrdensCompraAnterior.h"
#include "xml_import/shared/CamposImportador.h"
#include "xml_import/shared/PesquisasXml.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

namespace xml_import {
namespace {

// A date the document writes that is no date stops the load, as an unreadable number does.
QDate DataValidaAnterior(const QString& ddmmyyyy) {
    const QDate d = DataDoTexto(ddmmyyyy);
    if (!d.isValid())
        throw core::Exception(QStringLiteral("'%1' não é uma data válida.").arg(ddmmyyyy));
    return d;
}

// The kind of a paper document by its model.
QString EspeciePapelAnterior(const QString& modelo) {
    // The padded and the bare form of a model count alike, so "01" and "1" both give NF. Any other
    // model gives an empty text, and criaReferencias then leaves the row's especie unset.
    if (modelo == u"01" || modelo == u"1")
        return QStringLiteral("NF");
    if (modelo == u"04" || modelo == u"4")
        return QStringLiteral("NFP");
    return {};
}

// The date leaves the query as DD/MM/YYYY text because criaReferencias writes it to the row as
// text. If the company holds the same key more than once, the lowest id wins.
const char* const kSqlNfePropriaAnterior = R"(
select to_char(n.data_emissao, 'DD/MM/YYYY') as data_emissao, n.serie, n.numero_documento
  from xelpa_nfe.nota_fiscal n
 where n.chave_acesso = :chave_acesso and n.codigo_empresa = :codigo_empresa
 order by n.id_nota_fiscal
 limit 1)";

// Entry CFOPs of the nature type the parties' states give: inside the company's state 'DE', else 'FE'.
const char* const kSqlCfopAnterior = R"(
select n.codigo_natureza_operacao as "Código", n.nome as "Descrição"
  from xelpa_mat.natureza_operacao n
 where n.operacao = 'E'
   and n.tipo_natureza = case when (select f.uf from xelpa_mat.fornecedor f
                                     where xelpa.normaliza_documento(f.cgc) = xelpa.normaliza_documento(:cnpj)
                                     order by f.codigo_fornecedor limit 1)
                                   = (select e.uf from xelpa_fis.empresa e where e.codigo_empresa = :empresa)
                              then 'DE' else 'FE' end
 order by 1)";

// Commitments of type D or I a material's group allows: its own, else those linked to its family
// and group, or every one when the group allows all consumption accounts.
const char* const kSqlContasAnterior = R"(
select e.codigo_empenho as "Conta Contábil", e.descricao as "Descrição"
  from xelpa_ger.empenho e
  join xelpa_ger.grupo_empenho ge on ge.codigo_grupo_empenho = e.codigo_grupo_empenho and ge.tipo in ('D', 'I')
  join xelpa_mat.material m on m.codigo_material = :material
  join xelpa_mat.grupo g on g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo
 where e.ativo = 1
   and ((coalesce(g.permite_todas_contas_consumo, 0) = 0 and g.codigo_empenho is not null
         and e.codigo_empenho = g.codigo_empenho)
     or (coalesce(g.permite_todas_contas_consumo, 0) = 0 and g.codigo_empenho is null
         and e.codigo_empenho in (select x.codigo_empenho from xelpa_mat.grupo_objeto_empenho x
                                   where x.codigo_familia = g.codigo_familia and x.codigo_grupo = g.codigo_grupo))
     or g.permite_todas_contas_consumo = 1)
 order by 1)";

// Active cost objects of the user's employee; an account that allows more than one cost object
// narrows them to those it lists.
const char* const kSqlObjetosCustoAnterior = R"(
with conta as (
  select cc.codigo_conta_contabil,
         (select count(*) from xelpa_fis.conta_contabil_objeto_custo x
           where x.codigo_conta_contabil = cc.codigo_conta_contabil) as possui_objeto_custo
    from xelpa_fis.conta_contabil cc
   where cc.conta = cast(:conta as varchar)
     and (cc.codigo_empresa = :empresa
          or cc.codigo_empresa in (select f.codigo_empresa from xelpa_fis.filial f
                                    where f.codigo_empresa_filial = :empresa))
   order by cc.codigo_conta_contabil
   limit 1)
select o.codigo_objeto_custo as "Código", o.descricao as "Descrição"
  from xelpa_ger.objeto_custo o
 where o.ativo = 1
   and exists (select 1 from xelpa_ger.objeto_custo_funcionario ocf
                 join xelpa_rh.funcionario f on f.codigo_funcionario = ocf.codigo_funcionario
                where ocf.codigo_objeto_custo = o.codigo_objeto_custo and upper(f.username) = upper(session_user))
   and (coalesce((select possui_objeto_custo from conta), 0) <= 1
        or o.codigo_objeto_custo in (select x.codigo_objeto_custo from xelpa_fis.conta_contabil_objeto_custo x
                                      where x.codigo_conta_contabil = (select codigo_conta_contabil from conta)))
 order by 1)";

// The port over the importer's state, with what the item grid reads and opens beside the common
// port.
class PortaImportadorAnterior final : public PortaDoImportador<ImportadorAnterior, PortaGradeAnterior> {
public:
    // Built from the importer's initialiser list, before its constructor body has run. The order
    // list and the item grid do not exist yet at that point, so the port may only keep the
    // reference here and use them in later calls.
    explicit PortaImportadorAnterior(ImportadorAnterior& importador)
        : PortaDoImportador(importador)
        , m_importador(importador) {}
    // These getters read the importer at each call instead of keeping a copy, so the grid follows
    // a new document or a change of the tax switch. The comparison is case-sensitive: it expects
    // the "NFe" that CarregaDadosNotaFiscal writes, not the "NFE" that ExecutaWS receives.
    bool Nfe() const override { return m_imp.TipoDocumentoImportacao == QLatin1String("NFe"); }
    QString NumeroDocumento() const override { return m_imp.nNF; }
    bool ImpostoEntradaAutomatico() const override { return m_imp.vImpostoEntradaAutomatico; }
    bool GeraCustoMedio() const override { return m_imp.geraCustoMedio; }
    std::optional<PesquisaXml> Pesquisa(int tipo) override { return m_importador.Pesquisa(tipo); }
    QString PesquisaCampo(int tipo) override { return m_importador.pesquisaCampo(tipo); }
    void FiltraDistribuicao(const QString& material) override { m_importador.FiltraDistribuicao(material); }

private:
    ImportadorAnterior& m_importador;
};

} // namespace

std::optional<NfePropria> FonteSqlAnterior::NfeDaEmpresa(const QString& chave, core::Chave codigoEmpresa) {
    auto q = xelpa::AbreConsulta(
        QString::fromUtf8(kSqlNfePropriaAnterior),
        {{QStringLiteral("chave_acesso"), chave}, {QStringLiteral("codigo_empresa"), codigoEmpresa.valor()}});
    // A key the company does not hold is no error: criaReferencias still writes the row, with the
    // key alone.
    if (q->Eof())
        return std::nullopt;
    return NfePropria{q->FieldByName(QStringLiteral("DATA_EMISSAO")).AsString(),
                      q->FieldByName(QStringLiteral("SERIE")).AsString(),
                      q->FieldByName(QStringLiteral("NUMERO_DOCUMENTO")).Value()};
}

// No value means the automatic entry tax is switched off altogether. A value is the first day it
// applies, which ConfiguraImpostoEntradaAutomatico compares with the entry date.
std::optional<QDate> FonteSqlAnterior::InicioImpostoEntradaAutomatico() {
    if (!invoice_items::VerificaImpostoEntradaAutomatico())
        return std::nullopt;
    return invoice_items::InicioImpostoEntradaAutomatico().toDate();
}

// Gives the CNPJ and the role of the CT-e's service taker. The code points to a party of the same
// document: "3", for example, reads dest/CNPJ and answers "Destinatario". A code outside the
// table, or none, answers with the sender.
TomadorCTe buscaCNPJTomador(const DocumentoXml& cte) {
    const pugi::xml_node info = cte.Info();
    const pugi::xml_node ide = Filho(info, "ide");
    QString codigo = xml_import::Texto(ide, {"toma3", "toma"});
    // The code may sit under either of two element names; the second is read only when the first
    // gives no text.
    if (codigo.isEmpty())
        codigo = xml_import::Texto(ide, {"toma03", "toma"});
    const struct {
        const char* codigo;
        const char* parte;
        const char* papel;
    } papeis[] = {{"1", "exped", "Expedidor"}, {"2", "receb", "Recebedor"}, {"3", "dest", "Destinatario"}};
    for (const auto& p : papeis)
        if (codigo == QLatin1String(p.codigo))
            return {xml_import::Texto(info, {std::string_view(p.parte), "CNPJ"}), QLatin1String(p.papel)};
    return {xml_import::Texto(info, {"rem", "CNPJ"}), QStringLiteral("Remetente")};
}

ImportadorAnterior::ImportadorAnterior(FonteImportacao& fonte, FonteAnterior& fonteAnterior,
                                       LinhasImportacaoAnterior& linhas, QObject* parent)
    : QObject(parent)
    , RxMemoryData(linhas.RxMemoryData)
    , RxMTitulos(linhas.RxMTitulos)
    , RxMemoryDocRelacionados(linhas.RxMemoryDocRelacionados)
    , RxMDistribuicaoCusto(linhas.RxMDistribuicaoCusto)
    , RxMDistribuicaoCustoAux(linhas.RxMDistribuicaoCustoAux)
    , RxMemoryOrdemCompra(linhas.RxMemoryOrdemCompra)
    , m_geracao(linhas.GeracaoDasLinhas())
    , m_fonte(fonte)
    , m_fonteAnterior(fonteAnterior)
    , m_linhas(linhas)
    , m_porta(std::make_unique<PortaImportadorAnterior>(*this)) {
    // The handlers go on the row sets before the helpers are built, so they are already active for
    // whatever the helpers or a later load write.
    ligaLinhas();
    // The order list comes before the item grid because the grid's constructor takes a reference
    // to it. resolveProdutos is set only after both exist, since it calls back into the grid; the
    // two depend on each other through that callback.
    m_ordens = std::make_unique<OrdensCompraAnterior>(*m_porta, linhas, contexto);
    m_ordens->filtraDistribuicao = [this](const QString& material) {
        FiltraDistribuicao(material);
    };
    m_ordens->mostraTodaDistribuicao = [this] {
        MostraTodaDistribuicao();
    };
    m_itens = std::make_unique<GradeItensAnterior>(*m_porta, linhas, Confere, *m_ordens, contexto);
    // After the order list changed: every row's product (second generation), or the current row's.
    m_ordens->resolveProdutos = [this](bool todas) {
        if (todas) {
            m_itens->atualizaMateriaisGrade();
            return;
        }
        // With no item there is no current row to resolve, and the field access below would have
        // nothing to work on.
        if (RxMemoryData.IsEmpty())
            return;
        m_itens->atualizaDadosMaterial();
        // If resolving the product left the row in edit or insert, it is posted here so that the
        // change does not stay pending.
        if (RxMemoryData.State() != db::DataSetState::Browse)
            RxMemoryData.Post();
    };
    // The item grid moved: an item of direct application shows its material's distribution (not while
    // the save walks the items: it reads the whole distribution).
    if (!primeira())
        m_ligacoes.emplace_back(RxMemoryData.AfterScroll += [this](db::DataSet&) {
            if (!gravando)
                m_itens->mostraDistribuicao(
                    RxMemoryData.FieldByName(QStringLiteral("AplicacaoDireta")).AsInteger() == 1);
        });
    // The source may bring its own mapping queries. When it gives none, the importer creates the
    // SQL ones and owns them through m_mapeamentoSql; m_mapeamento itself never owns, so it must
    // not be deleted.
    m_mapeamento = fonte.Mapeamento();
    if (!m_mapeamento) {
        m_mapeamentoSql = std::make_unique<FonteMapeamentoSql>();
        m_mapeamento = m_mapeamentoSql.get();
    }
}

ImportadorAnterior::~ImportadorAnterior() = default;

const PortaImportacao& ImportadorAnterior::Porta() const {
    return *m_porta;
}

// The accepted layout versions, handed to DocumentoXml along with the XML. They are compared as
// texts, which is why "2.0" and "2.00" are listed separately.
QStringList ImportadorAnterior::Versoes(Geracao geracao, TipoXml tipo) {
    if (tipo == TipoXml::NFe)
        return {geracao == Geracao::Primeira ? QStringLiteral("2.00") : QStringLiteral("3.10")};
    // The batch hands the first generation the CT-e it reads as "2.0" too.
    if (geracao == Geracao::Primeira)
        return {QStringLiteral("1.04"), QStringLiteral("2.0"), QStringLiteral("2.00")};
    return {QStringLiteral("2.0"), QStringLiteral("2.00")};
}

void ImportadorAnterior::ligaLinhas() {
    // A payable's supplier typed by the clerk brings its name; the rows may outlive the importer.
    m_ligacoes.emplace_back(RxMTitulos.FieldByName(QStringLiteral("Fornecedor")).OnChange +=
                            [this](db::Field&) { fornecedorTituloChange(); });
    if (primeira())
        return;
    // Each handle is kept in m_ligacoes, so the handlers leave the row sets with the importer;
    // they capture this and must not run after it. The company goes in as a function, not a value,
    // so the rules see the one in force when an event fires.
    for (core::ScopedEventHandle& ligacao : LigaRegrasDistribuicao(
             RxMDistribuicaoCusto, RxMDistribuicaoCustoAux, [this] { return CodigoEmpresa; },
             [this](const QString& texto) {
                 recusa(nNF + QStringLiteral(" - ") + texto, QStringLiteral("Distribuição de Custo"));
             },
             [this](const QString& texto) { recusa(texto, ui::mtError); }))
        m_ligacoes.push_back(std::move(ligacao));
    m_ligacoes.emplace_back(RxMDistribuicaoCusto.OnFilterRecord += [this](db::DataSet& d) {
        // With no material chosen each distribution row passes. Otherwise ProdutoPara is compared
        // in the field's own data type, the one FiltraDistribuicao converted the material to.
        if (!m_materialDistribuicao)
            return true;
        const db::Field& produto = d.FieldByName(QStringLiteral("ProdutoPara"));
        return db::CompareFieldValues(produto.Value(), *m_materialDistribuicao, produto.DataType()) == 0;
    });
}

void ImportadorAnterior::SetSeqCategoriaEntrada(core::Chave categoria) {
    FSeqCategoriaEntrada = categoria;
}

void ImportadorAnterior::ExecutaWS(const QByteArray& xml, const QString& especie) {
    // Only the exact text "NFE" selects the NF-e; any other kind is read as a CT-e.
    const TipoXml tipo = especie == QLatin1String("NFE") ? TipoXml::NFe : TipoXml::CTe;
    auto doc = std::make_unique<DocumentoXml>(xml, tipo, Versoes(m_geracao, tipo));
    // The key is checked before the header and the items are read, while everything is still in
    // local variables.
    VerificaChaveDoDocumento(doc->Chave());
    LeituraCabecalho leitura;
    // The first generation knows an NF-e issuer by its CNPJ only and dates a 2.00 by dEmi.
    leitura.cpfDoEmitente = !primeira();
    leitura.dataSemHora = primeira();
    CabecalhoXml cab = LeCabecalho(*doc, leitura);
    std::vector<ItemXml> itens = LeItens(*doc, LeituraItens{m_geracao});
    TomadorCTe tomador;
    if (primeira() && tipo == TipoXml::CTe)
        tomador = buscaCNPJTomador(*doc);
    // Read whole before anything changes: a refused document leaves the importer as it was.
    m_mapeamentoItens.reset();
    m_doc = std::move(doc);
    m_cab = std::move(cab);
    m_itensLidos = std::move(itens);
    XMLDocument1 = xml;
    CNPJDestinatario = m_cab.cnpjDestinatario;
    CNPJEmitente = m_cab.cnpjEmitente;
    // For an NF-e, or in the second generation, tomador was never filled, so these two lines also
    // clear what an earlier CT-e left.
    CNPJEmitenteCTe = tomador.cnpj;
    CNPJTipoCTe = tomador.papel;
}

QDate ImportadorAnterior::DataEmissaoLida() const {
    // "//" is a date with its parts missing, which the header uses for no issue date. It gives a
    // null QDate here, and the load tests for the same text before it converts the date.
    return m_cab.dataEmissao == QLatin1String("//") ? QDate() : DataDoTexto(m_cab.dataEmissao);
}

// Turns the document read by ExecutaWS into rows. Confere goes false at the start and true only on
// the last line, so a load that was refused or failed part-way leaves it false and SaidaCategoria
// will not map over half-loaded rows.
void ImportadorAnterior::CarregaDadosNotaFiscal() {
    if (!m_doc)
        throw core::Exception(QStringLiteral("Nenhum XML foi carregado para a importação."));
    const bool nfe = m_doc->Tipo() == TipoXml::NFe;
    m_contador = 1;
    TipoDocumentoImportacao = nfe ? QStringLiteral("NFe") : QStringLiteral("CTe");
    // The load starts a new mapping.
    Confere = false;
    // Clearing the remembered category makes the next SaidaCategoria count as the first one, which
    // builds a new mapping.
    old_Categoria = core::Chave();
    m_mapeamentoItens.reset();
    // A row still in edit is dropped before the table is emptied, so a half-typed item of the
    // previous document is not posted into this one.
    RxMemoryData.Cancel();
    RxMemoryData.EmptyTable();
    if (!primeira()) {
        RxMDistribuicaoCusto.EmptyTable();
        RxMemoryOrdemCompra.EmptyTable();
    }

    // aplicaMapeamento touches the IPI fields only when the mapping brings an IPI. Without this
    // zero a CT-e would keep the value of the document before it.
    if (!primeira() && !nfe)
        ValorIPI = QStringLiteral("0");

    // recusa must not return here, because *parte is read right below. m_parte is replaced only
    // after the check, so a refusal keeps the previous party.
    const std::optional<ParteXml> parte = m_fonte.Parte(m_parte.codigoFornecedor, CNPJEmitente);
    if (!parte)
        recusa(QStringLiteral("Entidade não cadastrada"), QStringLiteral("Importação XML"));
    if (!primeira())
        m_classificacao = ClassificacaoParteXml::Da(*parte, m_classificacao);
    m_parte = *parte;

    if (m_cab.dataEmissao != QLatin1String("//"))
        dataEmissao = DataValidaAnterior(m_cab.dataEmissao);

    // The payables come after the party because insereTitulo copies the supplier code and name
    // from m_parte. A CT-e's payables are made again in SaidaCategoria, once the category is
    // chosen.
    RxMTitulos.EmptyTable();
    criaTitulos();
    RxMemoryDocRelacionados.EmptyTable();
    if (!nfe)
        criaReferencias();
    Confere = true;
}

void ImportadorAnterior::insereTitulo(const std::optional<core::Decimal>& valor, const QString& numero,
                                      const QDate& vencimento, int aprovado) {
    // While the flag is up, fornecedorTituloChange ignores the supplier written below, so there is
    // no lookup per row and the name from m_parte stays. The rollback restores the flag even when
    // an append or a post throws.
    const QScopedValueRollback<bool> proprio(m_escrevendoTitulos, true);
    RxMTitulos.Append();
    RxMTitulos.FieldByName(QStringLiteral("Fornecedor")).SetAsChave(m_parte.codigoFornecedor);
    RxMTitulos.FieldByName(QStringLiteral("RazaoSocial")).SetAsString(m_parte.nome);
    RxMTitulos.FieldByName(QStringLiteral("Sequencial")).SetAsInteger(m_contador++);
    // A missing value leaves the field null, which is not the same as the zero that
    // sbInserirTituloClick passes. A missing due date is likewise left null.
    if (valor)
        RxMTitulos.FieldByName(QStringLiteral("Valor")).SetAsBCD(*valor);
    RxMTitulos.FieldByName(QStringLiteral("NumeroDuplicata")).SetAsString(numero);
    if (vencimento.isValid())
        RxMTitulos.FieldByName(QStringLiteral("DataVencimento")).SetAsDate(vencimento);
    RxMTitulos.FieldByName(QStringLiteral("Aprovado")).SetAsInteger(aprovado);
    RxMTitulos.Post();
}

bool ImportadorAnterior::sbInserirTituloClick() {
    if (TipoDocumentoImportacao != QLatin1String("CTe") || !permiteEditarTitulos)
        return false;
    // A row added by hand starts with value zero, number "0", the issue date as its due date and
    // not approved, for the clerk to fill in.
    insereTitulo(core::Decimal(), QStringLiteral("0"), DataDoTexto(m_cab.dataEmissao), 0);
    return true;
}

bool ImportadorAnterior::sbExcluirTituloClick() {
    if (TipoDocumentoImportacao != QLatin1String("CTe") || !permiteEditarTitulos || RxMTitulos.IsEmpty())
        return false;
    // The remaining rows are not renumbered and m_contador does not go back: with rows 1, 2 and 3,
    // deleting row 2 and adding another gives 1, 3 and 4.
    RxMTitulos.Delete();
    return true;
}

bool ImportadorAnterior::BotaoFornecedorTitulo() {
    if (!permiteEditarTitulos || RxMTitulos.IsEmpty())
        return false;
    const QString codigo = pesquisaCampo(GradeItensXml::kFornecedor);
    if (codigo.isEmpty())
        return false;
    if (RxMTitulos.State() == db::DataSetState::Browse)
        RxMTitulos.Edit();
    // Writing the code fires the field's change handler, which looks up the supplier and fills in
    // the name. The row is left in edit for the caller to post.
    RxMTitulos.FieldByName(QStringLiteral("Fornecedor")).SetAsString(codigo);
    return true;
}

bool ImportadorAnterior::BIncluirDistribuicaoClick() {
    if (primeira() || RxMemoryData.IsEmpty())
        return false;
    // The new line belongs to the current item: it takes the item's id, material and warehouse,
    // with value zero. If a field or the post refuses, the half-made row is cancelled before the
    // error goes on, so the grid is not left in insert.
    db::MemDataSet& c = RxMDistribuicaoCusto;
    c.Append();
    try {
        c.FieldByName(QStringLiteral("Valor")).SetAsBCD(core::Decimal());
        for (const char* campo : {"id_item", "ProdutoPara", "CodigoAlmoxarifado"})
            c.FieldByName(QLatin1String(campo))
                .SetValue(RxMemoryData.FieldByName(QLatin1String(campo)).Value());
        c.Post();
    } catch (...) {
        c.Cancel();
        throw;
    }
    return true;
}

bool ImportadorAnterior::BExcluirDistribuicaoClick() {
    if (primeira() || RxMDistribuicaoCusto.IsEmpty())
        return false;
    RxMDistribuicaoCusto.Delete();
    return true;
}

bool ImportadorAnterior::BotaoDistribuicao(const QString& campo) {
    // 8 and 9 are the search numbers that Pesquisa answers for the account and the cost object.
    // Any other field gives -1, and nothing opens.
    const int indice = campo == QLatin1String("CodigoContaContabil") ? 8
                       : campo == QLatin1String("CodigoObjetoCusto") ? 9
                                                                     : -1;
    db::MemDataSet& c = RxMDistribuicaoCusto;
    if (indice < 0 || primeira() || c.IsEmpty())
        return false;
    const QString codigo = pesquisaCampo(indice);
    if (codigo.isEmpty())
        return false;
    if (c.State() == db::DataSetState::Browse)
        c.Edit();
    c.FieldByName(campo).SetAsString(codigo);
    return true;
}

void ImportadorAnterior::FiltraDistribuicao(const QString& material) {
    db::MemDataSet& c = RxMDistribuicaoCusto;
    // The material is converted to the type of ProdutoPara once, here, so that the filter compares
    // like with like for each row.
    m_materialDistribuicao = c.FieldByName(QStringLiteral("ProdutoPara")).Coerce(material);
    // Filtered again with the new material.
    c.SetFiltered(false);
    c.SetFiltered(true);
}

void ImportadorAnterior::MostraTodaDistribuicao() {
    m_materialDistribuicao.reset();
    RxMDistribuicaoCusto.SetFiltered(false);
}

void ImportadorAnterior::fornecedorTituloChange() {
    const db::Field& fornecedor = RxMTitulos.FieldByName(QStringLiteral("Fornecedor"));
    // The importer's own writes already carry the name, and a cleared supplier has nothing to look
    // up.
    if (m_escrevendoTitulos || fornecedor.IsNull())
        return;
    const std::optional<QString> razao = m_fonte.RazaoSocialFornecedor(fornecedor.AsChave());
    // recusa must not return, since *razao is read next. An unknown supplier therefore leaves the
    // old name in the row.
    if (!razao)
        recusa((primeira() ? QString() : nNF + QStringLiteral(" - ")) +
                   QStringLiteral("Fornecedor não existe!"),
               QStringLiteral("Títulos"));
    RxMTitulos.FieldByName(QStringLiteral("RazaoSocial")).SetAsString(*razao);
}

// Writes the payables from one of three sources: an NF-e's own instalments, the carrier's freight
// rules when they generate payables automatically, or else the CT-e's original values. It only
// appends, so the caller empties the table and sets m_contador to 1 first.
void ImportadorAnterior::criaTitulos() {
    if (TipoDocumentoImportacao == QLatin1String("NFe")) {
        for (const DuplicataXml& d : m_cab.duplicatas) {
            // The first generation reads every instalment's value; one without value stops the load.
            if (primeira() && !d.valor)
                throw core::Exception(
                    QStringLiteral("A duplicata %1 do XML não tem valor (vDup).").arg(d.numero));
            insereTitulo(d.valor, d.numero, DataDoTexto(DataDoDocumento(d.vencimento)), 0);
        }
        return;
    }
    const std::optional<RegrasFrete> frete = m_fonte.Frete(m_parte.codigoFornecedor, FSeqCategoriaEntrada);
    // A CT-e's payables are open to editing unless the freight rules produce them, in which case
    // the buttons for adding, deleting and choosing a supplier do nothing.
    permiteEditarTitulos = true;
    if (frete && frete->geraTituloFreteAuto) {
        permiteEditarTitulos = false;
        // The instalments are counted from the issue date, so an unreadable one stops here. Issued
        // on 10/03/2024 with 30 days to pay, an instalment falls due on 09/04/2024.
        const QDate emissao = DataValidaAnterior(m_cab.dataEmissao);
        for (const ParcelaFrete& p :
             ParcelasFrete(frete->regras, m_cab.valorTotal, frete->criterio, frete->ultimaParcela))
            insereTitulo(p.valor, m_cab.numeroNota, emissao.addDays(p.diasVencimento), p.aprovado ? 1 : 0);
        return;
    }
    // The invoice and each element after it, each with its own original value or none.
    for (const std::optional<core::Decimal>& valor : m_cab.valoresOriginais)
        insereTitulo(valor, m_cab.numeroNota, DataDoTexto(m_cab.dataEmissao), 0);
}

void ImportadorAnterior::criaReferencias() {
    const pugi::xml_node info = m_doc->Info();
    const pugi::xml_node norm = Filho(info, "infCTeNorm");
    // The first generation finds the transported documents under the sender (the paper ones under
    // the normal CT-e when the sender lists none); the second under infCTeNorm/infDoc.
    pugi::xml_node papel, eletronico;
    if (primeira()) {
        const pugi::xml_node rem = Filho(info, "rem");
        papel = Filho(rem, "infNF");
        if (!papel)
            papel = Filho(norm, "infNF");
        eletronico = Filho(rem, "infNFe");
    } else {
        const pugi::xml_node doc = Filho(norm, "infDoc");
        papel = Filho(doc, "infNF");
        eletronico = Filho(doc, "infNFe");
    }
    db::MemDataSet& r = RxMemoryDocRelacionados;
    auto campo = [&r](const char* nome) -> db::Field& {
        return r.FieldByName(QLatin1String(nome));
    };
    // Starts at the first infNF and follows its siblings of the same name; when there is none the
    // node is empty and the loop does not run. Paper documents have no access key, so the field is
    // written empty.
    for (pugi::xml_node n = papel; n; n = ProximoIrmao(n, "infNF")) {
        r.Append();
        campo("chaveacesso").SetAsString(QString());
        campo("DataEmissao").SetAsString(DataDoDocumento(xml_import::Texto(n, {"dEmi"})));
        campo("serie").SetAsString(xml_import::Texto(n, {"serie"}));
        campo("Nota").SetAsVariant(CodigoDoTexto(xml_import::Texto(n, {"nDoc"})));
        const QString modelo = xml_import::Texto(n, {"mod"});
        campo("Mod").SetAsString(modelo);
        campo("Valor").SetAsString(xml_import::Texto(n, {"vNF"}));
        if (const QString especie = EspeciePapelAnterior(modelo); !especie.isEmpty())
            campo("especie").SetAsString(especie);
        r.Post();
    }
    for (pugi::xml_node n = eletronico; n; n = ProximoIrmao(n, "infNFe")) {
        const QString chave = xml_import::Texto(n, {"chave"});
        // The CT-e gives only the key of an electronic invoice. Date, series and number come from
        // the company's own NF-e record, and stay unset when the key is not found there.
        const std::optional<NfePropria> nota = m_fonteAnterior.NfeDaEmpresa(chave, CodigoEmpresa);
        r.Append();
        campo("chaveacesso").SetAsString(chave);
        if (nota) {
            campo("DataEmissao").SetAsString(nota->dataEmissao);
            campo("serie").SetAsString(nota->serie);
            campo("Nota").SetAsVariant(nota->numeroDocumento);
        }
        campo("especie").SetAsString(QStringLiteral("NFe"));
        campo("Mod").SetAsString(QStringLiteral("NFe"));
        r.Post();
    }
}

// Turns the automatic entry tax on only when a start date exists and the entry date is valid and
// not before it. With a start on 01/07, an entry on 30/06 leaves it off and one on 01/07 turns it
// on. The start date is kept even when the entry falls before it.
void ImportadorAnterior::ConfiguraImpostoEntradaAutomatico(const QDate& entrada) {
    const std::optional<QDate> inicio = m_fonteAnterior.InicioImpostoEntradaAutomatico();
    vImpostoEntradaAutomatico = inicio.has_value();
    if (!inicio)
        return;
    vDataImpostoEntradaAutomatico = *inicio;
    if (!entrada.isValid() || entrada < *inicio)
        vImpostoEntradaAutomatico = false;
}

// Runs when the category is entered. The first call after a load builds the mapping and runs it;
// later calls resume it while it is incomplete; once it is complete they only store the category
// and redo a CT-e's payables. A category of zero or less just clears the description.
void ImportadorAnterior::SaidaCategoria(core::Chave categoria) {
    const std::optional<CategoriaEntradaXml> lida =
        categoria.valor() > 0 ? m_mapeamento->Categoria(categoria) : std::optional<CategoriaEntradaXml>();
    DescricaoCategoria = lida ? lida->descricao : QString();
    if (categoria.valor() <= 0)
        return;
    const bool primeiraSaida = !old_Categoria.valida();
    if (primeiraSaida || !MapeamentoCompleto()) {
        if (!m_doc || !Confere)
            throw core::Exception(QStringLiteral("Nenhum XML foi carregado para a importação."));
        if (primeiraSaida) {
            // Only the first call refuses an unknown category. On screen, aoRecusarCategoria runs
            // before the refusal, because recusa does not come back.
            if (!lida) {
                if (aoRecusarCategoria && contexto.NaTela())
                    aoRecusarCategoria();
                recusa((primeira() ? QString() : nNF + QStringLiteral(" - ")) +
                           QStringLiteral("Categoria de entrada não cadastrada"),
                       QStringLiteral(".:: Informação ::."));
            }
            FSeqCategoriaEntrada = categoria;
            old_Categoria = categoria;
            EntradaMapeamentoAnterior entrada;
            entrada.geracao = m_geracao;
            // The items are copied, not moved, so the document can be loaded and mapped again
            // without reading the XML a second time.
            entrada.itens = m_itensLidos;
            entrada.nfe = TipoDocumentoImportacao == QLatin1String("NFe");
            entrada.automatico = vImpostoEntradaAutomatico;
            entrada.empresa = CodigoEmpresa;
            entrada.cnpjEmitente = CNPJEmitente;
            entrada.dataEntrada = dataEntrada;
            entrada.parte = ParteDaRegraXml::De(*this);
            entrada.aoFechar = aoFechar;
            m_mapeamentoItens =
                std::make_unique<MapeamentoAnterior>(std::move(entrada), RxMemoryData, RxMemoryOrdemCompra,
                                                     *m_itens, contexto, *m_mapeamento, *lida);
        }
        // A call that goes on reads the date and the automatic taxes as they are now.
        m_mapeamentoItens->DefineEntrada(dataEntrada, vImpostoEntradaAutomatico);
        // What the mapping decided is the import's also when it stopped part-way.
        const auto aplica = qScopeGuard([this] { aplicaMapeamento(m_mapeamentoItens->Resultado()); });
        m_mapeamentoItens->buscaDeParaCategoria();
        // The orders the items name join the list, and the products are resolved again.
        if (!primeira())
            m_ordens->carregaOrdensCompraItens();
    }
    FSeqCategoriaEntrada = categoria;
    geraTitulosAutomaticos();
}

// An NF-e is left alone because its payables come from the document and do not depend on the
// category. For a CT-e the numbering restarts at 1 with the new rows.
void ImportadorAnterior::geraTitulosAutomaticos() {
    if (TipoDocumentoImportacao != QLatin1String("CTe"))
        return;
    // Rows changed or added by hand go: the category's carrier rules decide again.
    RxMTitulos.Cancel();
    RxMTitulos.EmptyTable();
    m_contador = 1;
    criaTitulos();
}

// No mapping yet counts as incomplete.
bool ImportadorAnterior::MapeamentoCompleto() const {
    return m_mapeamentoItens && m_mapeamentoItens->Completo();
}

int ImportadorAnterior::ItensDoDocumento() const {
    return m_mapeamentoItens ? m_mapeamentoItens->ItensDoDocumento() : 0;
}

// Takes over only what the mapping decided: a result without a value leaves the importer's field
// as it was, so a mapping that stopped early does not erase anything.
void ImportadorAnterior::aplicaMapeamento(const ResultadoMapeamentoAnterior& r) {
    if (r.calculaQtd)
        calcula_qtd = *r.calculaQtd;
    if (r.regrasVisiveis)
        btnVisualizaRegrasImpostosVisivel = *r.regrasVisiveis;
    if (r.icms)
        guardaIcms(*r.icms);
    // TextosDoTributo gives four texts in the order CST, rate, base, value. The names in std::tie
    // must keep that order, as swapped texts would still compile.
    if (r.ipi)
        std::tie(CstIPI, AliquotaIPI, BaseIPI, ValorIPI) = TextosDoTributo(*r.ipi);
    if (r.cofins)
        std::tie(CstCOFINS, AliquotaCOFINS, BaseCOFINS, ValorCOFINS) = TextosDoTributo(*r.cofins);
    if (r.pis)
        std::tie(CstPIS, AliquotaPIS, BasePIS, ValorPIS) = TextosDoTributo(*r.pis);
}

// There is one set of ICMS fields, not one per item, so each call replaces the last one's values.
// The NF-e and CT-e readers and the mapping all store through here.
void ImportadorAnterior::guardaIcms(const IcmsDoItem& i) {
    CstICMS = i.cst;
    AliquotaICMS = i.aliquota;
    BaseICMS = i.base;
    ValorICMS = i.valor;
    AliquotaICMSST = i.aliquotaST;
    BaseICMSST = i.baseST;
    ValorICMSST = i.valorST;
}

void ImportadorAnterior::retornaIcms(pugi::xml_node icms) {
    // The namespace is needed: without it the name would find this method instead of the free
    // function that does the reading.
    guardaIcms(xml_import::retornaIcms(icms, m_geracao));
}

void ImportadorAnterior::retornaIcmsCTe(pugi::xml_node imp) {
    guardaIcms(xml_import::retornaIcmsCTe(imp));
}

void ImportadorAnterior::retornaIpi(pugi::xml_node ipi) {
    std::tie(CstIPI, AliquotaIPI, BaseIPI, ValorIPI) = TextosDoTributo(xml_import::retornaIpi(ipi));
}

void ImportadorAnterior::retornaCofins(pugi::xml_node cofins) {
    std::tie(CstCOFINS, AliquotaCOFINS, BaseCOFINS, ValorCOFINS) =
        TextosDoTributo(xml_import::retornaCofins(cofins));
}

void ImportadorAnterior::retornaPis(pugi::xml_node pis) {
    std::tie(CstPIS, AliquotaPIS, BasePIS, ValorPIS) = TextosDoTributo(xml_import::retornaPis(pis));
}

// Gives the query behind a field's search button, or none when the field has no search in this
// generation. The material comes from the current item, so the answer changes as the grid moves.
std::optional<PesquisaXml> ImportadorAnterior::Pesquisa(int indice) {
    const QVariant material =
        CodigoDoTexto(RxMemoryData.FieldByName(QStringLiteral("ProdutoPara")).AsString());
    switch (indice) {
    case GradeItensXml::kMaterial:
        return m_ordens->PesquisaMateriais();
    case GradeItensXml::kCfop:
        // The second generation narrows the CFOPs by the row's own when its first digit asks so.
        if (!primeira()) {
            // defineRegraCfopNFe must run just before the test: it works out ExisteRegraNFE and
            // the query for the current row, and without it the answer would be that of an earlier
            // row.
            m_itens->defineRegraCfopNFe();
            if (m_itens->ExisteRegraNFE)
                return m_itens->SQLRegraCFOPNFE;
        }
        return PesquisaXml{
            QString::fromUtf8(kSqlCfopAnterior),
            {{QStringLiteral("cnpj"), CNPJEmitente}, {QStringLiteral("empresa"), CodigoEmpresa.valor()}}};
    case GradeItensXml::kIcms:
    case GradeItensXml::kIpi:
    case GradeItensXml::kPisCofins:
    case GradeItensXml::kAlmoxarifado:
    case GradeItensXml::kFornecedor:
    case GradeItensXml::kUnidade:
        return PesquisaDeCadastro(indice, CodigoEmpresa, material);
    case 8:
        if (primeira())
            return std::nullopt;
        return PesquisaXml{QString::fromUtf8(kSqlContasAnterior), {{QStringLiteral("material"), material}}};
    case 9:
        // The account is read from the current distribution row. An account that lists two cost
        // objects narrows the search to those two; one that lists a single object, or is not
        // found, leaves all active objects of the user's employee.
        if (primeira())
            return std::nullopt;
        return PesquisaXml{
            QString::fromUtf8(kSqlObjetosCustoAnterior),
            {{QStringLiteral("conta"),
              RxMDistribuicaoCusto.FieldByName(QStringLiteral("CodigoContaContabil")).AsString()},
             {QStringLiteral("empresa"), CodigoEmpresa.valor()}}};
    default:
        return std::nullopt;
    }
}

QString ImportadorAnterior::abrePesquisa(const PesquisaXml& pesquisa) {
    // With no chooser connected the answer is an empty text, the same as a cancelled search. The
    // buttons take an empty text as nothing chosen and leave the row untouched.
    if (!escolhe)
        return {};
    const QVariant v = escolhe(pesquisa);
    return db::IsNull(v) ? QString() : v.toString();
}

QString ImportadorAnterior::pesquisaCampo(int indice) {
    const std::optional<PesquisaXml> p = Pesquisa(indice);
    return p ? abrePesquisa(*p) : QString();
}

} // namespace xml_import
