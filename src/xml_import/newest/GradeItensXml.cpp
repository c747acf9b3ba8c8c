/*
 * Holds the rules of the import's item grid: what happens when a material, unit, CFOP or tax
 * situation is written to a row, and which search a column's button opens. The constructor binds
 * the rules to the dataset's fields, so a write from the mapping, a button or the keyboard passes
 * through the same events. Writing the material starts the longest chain: description, units,
 * conversion factor, then warehouse and direct application through the orders, with the cost
 * distribution shown or hidden. PreparaLote reads the material lookups ahead for many rows, and
 * must bind them exactly as the rules do.
 */
#include "xml_import/newest/GradeItensXml.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "xml_import/newest/LinhasImportacaoXml.h"
#include "xml_import/shared/FonteMapeamento.h"
#include "xml_import/shared/GravacaoImportacaoXml.h"
#include "xml_import/shared/LoteConsultasXml.h"
#include "xml_import/shared/OrdensListadas.h"

namespace xml_import {
namespace {

// The text ends inside its where clause, so users append further conditions with "and" and put
// their own "order by" last.
const QString kCfops =
    QStringLiteral("select n.codigo_natureza_operacao as \"Código\", n.nome as \"Descrição\" "
                   "from xelpa_mat.natureza_operacao n where n.operacao = 'E'");

// The three type lookups share the single parameter :codigo, which lets tipoTributacao run
// whichever it is given. The two for IPI and PIS/Cofins look only at entry situations, operation
// 'E'; this one has no such column in its filter.
const QString kTipoIcms = QStringLiteral("select codigo_tipo_tributacao from xelpa_fis.situacao_tributaria "
                                         "where codigo_situacao_tributaria = :codigo");
const QString kTipoIpi =
    QStringLiteral("select codigo_tipo_tributacao from xelpa_fis.situacao_tributaria_ipi "
                   "where codigo_situacao_ipi = :codigo and operacao = 'E'");
const QString kTipoPisCofins =
    QStringLiteral("select codigo_tipo_tributacao from xelpa_fis.situacao_tributaria_pis_cofins "
                   "where codigo_situacao_pis_cofins = :codigo and operacao = 'E'");

// The material rules' lookups, by material (read for all rows at once by the item mapping). An active
// material, on the occurrence report :boletim when it is not Null.
const QString kAplicacaoDireta =
    QStringLiteral("select aplicacao_direta from xelpa_mat.material where codigo_material = :material");
// The third column is the entry unit: the document's unit in upper case when the material has a
// conversion for it, else the main unit. For a material kept in KG with a conversion for CX, "cx"
// gives CX and "PAL" gives KG. LeMaterial and PreparaLote read the columns by position, so their
// order must not change.
const QString kMaterialAtivo = QStringLiteral(
    "select m.nome, m.unidade_medida_principal, case when exists (select 1 from "
    "xelpa_mat.conversao_unidade c where c.codigo_material = m.codigo_material and "
    "c.unidade_medida_conversao = upper(:unidade)) then upper(:unidade) else "
    "m.unidade_medida_principal end as codigo_unidade_medida from xelpa_mat.v_material m "
    "where m.codigo_material = :material and m.situacao = 'D' and (cast(:boletim as numeric) is null "
    "or exists (select 1 from xelpa_ven.boletim_ocorrencia_dev_item b join xelpa_ven.produto p on "
    "p.sequencial_produto = b.sequencial_produto where b.id_boletim_ocorrencia_dev = "
    "cast(:boletim as numeric) and p.codigo_material = m.codigo_material))");
const QString kFatorConversao =
    QStringLiteral("select fator_conversao from xelpa_mat.v_conversao_unidade "
                   "where codigo_material = :material and unidade_medida_conversao "
                   "= upper(:unidade)");
// Only xelpa_mat.conversao_unidade counts here, so a material's main unit passes the validation of
// UnidadeMaterial only if it has a row of its own in that table. The unit is compared as it
// stands, without upper().
const QString kUnidadeDoMaterial =
    QStringLiteral("select 1 from xelpa_mat.conversao_unidade where codigo_material = "
                   ":material and unidade_medida_conversao = :unidade");
// The authorised outbound invoices of a storage-shipment order category to the supplier's entity that
// carry the row's material.
const char* const kSqlNotasRemessa = R"(
  from xelpa_mat.nota_saida s
  join xelpa_ven.categoria_pedido k on k.sequencial_categoria_pedido = s.sequencial_categoria_pedido
  join xelpa_fin.cliente c on c.codigo_cliente = s.codigo_cliente
 where s.situacao = 'I' and k.remessa_armazenagem = 1
   and exists (select 1 from xelpa_mat.fornecedor f where f.id_entidade = c.id_entidade
                  and f.codigo_fornecedor = :fornecedor)
   and exists (select 1 from xelpa_ven.item_saida_produto i
                 join xelpa_ven.produto p on p.sequencial_produto = i.sequencial_produto
                where i.sequencial_nota_saida = s.sequencial_nota_saida and p.codigo_material = :material))";

} // namespace

// The orders and the distribution are not set here, yet the material rules and some searches
// dereference them untested. Both must be in place before a material is written to a row or those
// searches are asked for.
GradeItensXml::GradeItensXml(const PortaGradeXml& importacao, LinhasImportacaoXml& linhas,
                             const bool& confere, const xelpa::ContextoRegras& contexto)
    : GradeItensBase(linhas.RxMemoryData, confere)
    , m_importacao(importacao)
    , m_linhas(linhas)
    , m_contexto(contexto) {
    ligaCampos();
}

GradeItensXml::~GradeItensXml() = default;

// The situation's tax type: 1 is taxed; Null when the code does not exist (an empty code never does).
QVariant GradeItensXml::tipoTributacao(const QString& sql, const QString& codigo) {
    // An empty code is answered without a read. The validators let it pass by their own test, and
    // the change rules treat it as not taxed.
    if (codigo.isEmpty())
        return {};
    auto q = le(sql, {{QStringLiteral("codigo"), codigo}});
    if (q->Eof())
        return {};
    // A situation that exists with no type gives 0, a valid value: the code is accepted, but it
    // does not equal 1 and so counts as not taxed. Only an invalid QVariant means that the code is
    // unknown.
    return q->Fields(0).IsNull() ? QVariant(0) : QVariant(q->Fields(0).AsInteger());
}

bool GradeItensXml::nfe() const {
    return m_importacao.Nfe();
}

void GradeItensXml::ligaCampos() {
    // Rules marked "always" run during the item mapping too; the others only once the header load
    // has finished (Confere).
    liga(campo("ProdutoPara").OnValidate += sempre(&GradeItensXml::produtoParaValidate));
    // The test for an empty text also ends a loop: rxmDataProdutoChange clears ProdutoPara itself
    // when the material is refused, and that write comes back through this event.
    liga(campo("ProdutoPara").OnChange += [this](db::Field& f) {
        if (!f.AsString().isEmpty())
            rxmDataProdutoChange();
    });
    liga(campo("CfopPara").OnValidate += quandoConfere(&GradeItensXml::cfopParaValidate));
    liga(campo("IcmsPara").OnValidate += quandoConfere(&GradeItensXml::icmsParaValidate));
    // Validation of the code waits for Confere, but this change rule does not: codes written by
    // the mapping must also zero the rate and set its lock.
    liga(campo("IcmsPara").OnChange += sempre(&GradeItensXml::icmsParaChange));
    liga(campo("IpiPara").OnValidate += quandoConfere(&GradeItensXml::ipiParaValidate));
    liga(campo("IpiPara").OnChange += quandoConfere(&GradeItensXml::ipiParaChange));
    liga(campo("CofinsPara").OnValidate += quandoConfere(&GradeItensXml::cofinsParaValidate));
    liga(campo("CofinsPara").OnChange += sempre(&GradeItensXml::cofinsParaChange));
    liga(campo("UnidadeMaterial").OnValidate += sempre(&GradeItensXml::unidadeMaterialValidate));
    liga(campo("FatorConversao").OnChange += quandoConfere(&GradeItensXml::fatorConversaoChange));
    liga(campo("NotaRemessa").OnValidate += sempre(&GradeItensXml::notaRemessaValidate));
    // The retained-ST format shows its description.
    liga(campo("FORMATO_ICMS_ST_RETIDO").OnGetText += [](db::Field& f, QString& texto, bool exibicao) {
        // Only the displayed text is replaced; the text for editing stays the stored number.
        if (!exibicao)
            return;
        // The empty choice has no id and is skipped, so a Null field, or a number missing from the
        // list, keeps the text it came with.
        for (const FormatoST& formato : FormatosST())
            if (formato.id.isValid() && !f.IsNull() && formato.id.toInt() == f.AsInteger())
                texto = formato.descricao;
    });
    // The reduction is checked as typed: a value the code writes is the code's own.
    liga(campo("ReducaoIcms").OnSetText += [this](db::Field&, QString& texto) { reducaoIcmsTyped(texto); });
}

// --- searches

PesquisaXml GradeItensXml::cfopsDeEntrada() {
    // The rule is rebuilt on every call because it depends on the current row's CfopDe. When it
    // exists it is the whole answer, and the states of the parties are not looked at.
    montaRegraCfop();
    if (ExisteRegraNFE)
        return SQLRegraCFOPNFE;
    // The nature type the parties' states give: inside the state 'DE', else 'FE'; a category that
    // allows interstate transport and lists the company's state takes every entry CFOP.
    auto f = le(QStringLiteral("select uf from xelpa_mat.fornecedor "
                               "where xelpa.normaliza_documento(cgc) = xelpa.normaliza_documento(:cnpj) "
                               "order by codigo_fornecedor limit 1"),
                {{QStringLiteral("cnpj"), NuloSeVazio(m_importacao.CnpjEmitente())}});
    // A tax id with no supplier gives an empty state, which below never counts as the same state.
    const QString ufFornecedor = f->Eof() ? QString() : f->Fields(0).AsString();
    const QString ufDestinatario = m_importacao.UfDestinatario();
    bool semTipo = false;
    if (vPermiteTrasporteInterestadual) {
        auto e = le(QStringLiteral("select 1 from xelpa_mat.categoria_excecao_uf_cfop where uf = :uf "
                                   "and sequencial_categoria_entrada = :categoria"),
                    {{QStringLiteral("uf"), NuloSeVazio(ufDestinatario)},
                     {QStringLiteral("categoria"), m_importacao.Categoria().valor()}});
        semTipo = !e->Eof();
    }
    if (semTipo)
        return {kCfops + QStringLiteral(" order by 1"), {}, 2};
    // With supplier and company both in SP the list is of type 'DE'; with SP and MG it is 'FE'. An
    // unknown supplier also gets 'FE', even if the company's state is empty too, because of the
    // first test.
    const bool mesmoEstado = !ufFornecedor.isEmpty() && ufFornecedor == ufDestinatario;
    return {kCfops + QStringLiteral(" and n.tipo_natureza = :tipo_natureza order by 1"),
            {{QStringLiteral("tipo_natureza"), mesmoEstado ? QStringLiteral("DE") : QStringLiteral("FE")}},
            2};
}

// Turns the issuer's outbound CFOP into the group of entry CFOPs that answers it: 5 (inside the
// state) to 1, 6 (between states) to 2, 7 (abroad) to 3. "5102" therefore lists the entry CFOPs
// that begin with 1.
std::optional<PesquisaXml> CfopsPeloPrimeiroDigito(const QString& cfopDe) {
    const QString de = cfopDe.trimmed();
    const QChar primeiro = de.isEmpty() ? QChar() : de.front();
    const QString inicio = primeiro == QLatin1Char('5')   ? QStringLiteral("1")
                           : primeiro == QLatin1Char('6') ? QStringLiteral("2")
                           : primeiro == QLatin1Char('7') ? QStringLiteral("3")
                                                          : QString();
    // An empty code or another first digit, such as the 1 of "1102", gives no list. For the grid
    // this means falling back on the choice by the parties' states.
    if (inicio.isEmpty())
        return std::nullopt;
    return PesquisaXml{kCfops +
                           QStringLiteral(" and substr(n.codigo_natureza_operacao::text, 1, 1) = :inicio "
                                          "order by 1"),
                       {{QStringLiteral("inicio"), inicio}},
                       2};
}

// The former result is dropped first, so the rule of one row cannot serve the next. A document
// that is not an NF-e never gets a rule here.
void GradeItensXml::montaRegraCfop() {
    ExisteRegraNFE = false;
    SQLRegraCFOPNFE = {};
    if (!nfe())
        return;
    if (std::optional<PesquisaXml> p = CfopsPeloPrimeiroDigito(campo("CfopDe").AsString())) {
        ExisteRegraNFE = true;
        SQLRegraCFOPNFE = std::move(*p);
    }
}

// The statements are built from the current row and the import's present state, so a result should
// be used before the row changes. A type not handled gives nullopt, which retornaPesquisa treats
// like a cancelled search.
std::optional<PesquisaXml> GradeItensXml::Pesquisa(int tipo) {
    switch (tipo) {
    case kMaterial:
        return materiais();
    case kCfop:
        return cfopsDeEntrada();
    case kIcms:
    case kIpi:
    case kPisCofins:
    case kAlmoxarifado:
    case kFornecedor:
    case kUnidade:
        return PesquisaDeCadastro(tipo, m_importacao.Empresa(), material());
    case kContaContabil:
        return m_distribuicao->PesquisaContas();
    case kObjetoCusto:
        return m_distribuicao->PesquisaObjetosCusto();
    case kNotaRemessa:
        return notasRemessa();
    default:
        return std::nullopt;
    }
}

PesquisaXml GradeItensXml::materiais() {
    OrdensDaGradeXml& ordens = *m_ordens;
    // With orders listed: their items first (by order), then every active material without order.
    if (ordens.TemOrdens()) {
        // In the sort, the comparison with '' is false for order lines and false comes before
        // true, which puts them ahead. A material of order 2024/7 appears twice, once with
        // "2024/7" and once with an empty order, because both halves are kept by "union all". The
        // parameters of ValorChave serve the condition put in place of %1.
        PesquisaXml p{
            QStringLiteral(
                "select x.\"Código\", x.\"Ordem Compra\", x.\"Descrição\" from (select m.codigo_material as "
                "\"Código\", substr(ic.ano_ordem_compra::text || '/' || ic.numero_ordem_compra::text, 1, 15) "
                "as "
                "\"Ordem Compra\", m.nome as \"Descrição\" from xelpa_mat.item_compra ic join "
                "xelpa_mat.v_material m on m.codigo_material = ic.codigo_material where m.situacao = 'D' and "
                "%1 "
                "union all select m.codigo_material, '', m.nome from xelpa_mat.v_material m where m.situacao "
                "= "
                "'D') x order by x.\"Ordem Compra\" = '', x.\"Ordem Compra\", x.\"Código\"")
                .arg(CondicaoOrdemListada(
                    QStringLiteral("(ic.ano_ordem_compra::text || '/' || ic.numero_ordem_compra::text)"))),
            ordens.ValorChave(), 2};
        return p;
    }
    // Without orders: every active material; with an occurrence report required, those of its items.
    const QVariant boletim = BoletimExigido();
    // A Null :boletim makes the first half of the condition true and lets every active material
    // through. The cast gives the parameter a type even when it is Null.
    return PesquisaXml{
        QStringLiteral(
            "select m.codigo_material as \"Código Material\", m.codigo_produto_importacao as "
            "\"Código Produto\", m.nome as \"Descrição\" from xelpa_mat.v_material m where "
            "m.situacao = 'D' and (cast(:boletim as numeric) is null or exists (select 1 from "
            "xelpa_ven.boletim_ocorrencia_dev_item b join xelpa_ven.produto p on "
            "p.sequencial_produto = b.sequencial_produto where b.id_boletim_ocorrencia_dev = :boletim "
            "and p.codigo_material = m.codigo_material)) order by 1"),
        {{QStringLiteral("boletim"), boletim}},
        3};
}

// Gives Null, which means no restriction, in three cases: the report is not asked for, its grid
// has no row, or the row's id is not above 0. Otherwise the id is that of the grid's current row.
QVariant GradeItensXml::BoletimExigido() {
    if (solicita_boletim_ocorrencia != 1 || m_linhas.RxMemoryBO.IsEmpty())
        return {};
    const db::Field& id = m_linhas.RxMemoryBO.FieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"));
    return id.AsChave().valor() > 0 ? id.Value() : QVariant();
}

// Built once and handed out by reference, so callers may hold on to the list. The first entry,
// without id or text, stands for no format chosen.
const std::vector<GradeItensXml::FormatoST>& GradeItensXml::FormatosST() {
    static const std::vector<FormatoST> formatos{
        {QVariant(), QString()},
        {1, QStringLiteral("ICMS Retido por ST")},
        {2, QStringLiteral("ICMS/ST Apurado no Momento da Entrada no Estabelecimento")}};
    return formatos;
}

// Uses the same conditions as notaRemessaValidate, so an invoice offered here is one that the
// validation accepts for the same row. Both depend on the supplier and the row's material.
PesquisaXml GradeItensXml::notasRemessa() {
    return {QStringLiteral("select distinct s.nota_saida as \"Nota Saída\", s.data_saida as \"Data Saída\"%1 "
                           "order by 2")
                .arg(QLatin1String(kSqlNotasRemessa)),
            {{QStringLiteral("fornecedor"), m_importacao.Parte().codigoFornecedor.valor()},
             {QStringLiteral("material"), material()}},
            2};
}

// Keeps SequencialNotaSaida in step with the number typed: the number is what the user sees, the
// sequence is the link to the invoice. An emptied number also empties the link.
void GradeItensXml::notaRemessaValidate() {
    db::Field& sequencial = campo("SequencialNotaSaida");
    const db::Field& nota = campo("NotaRemessa");
    if (nota.IsNull()) {
        sequencial.Clear();
        return;
    }
    // The number alone need not identify one invoice. When several that meet the conditions carry
    // it, the lowest sequence is taken.
    auto q = xelpa::AbreConsulta(
        QStringLiteral("select s.sequencial_nota_saida%1 and s.nota_saida = :nota order by 1 limit 1")
            .arg(QLatin1String(kSqlNotasRemessa)),
        {{QStringLiteral("fornecedor"), m_importacao.Parte().codigoFornecedor.valor()},
         {QStringLiteral("material"), material()},
         {QStringLiteral("nota"), nota.Value()}});
    if (q->Eof()) {
        // The link is emptied before the refusal, so that the row does not keep the invoice of the
        // former number. Recusa must not return, since the line after this block reads the row
        // that was not found.
        sequencial.Clear();
        m_contexto.Recusa(QStringLiteral("Nota Remessa inválido ou não localizada."),
                          QStringLiteral("Nota Remessa"));
    }
    sequencial.SetValue(q->Fields(0).Value());
}

// An empty string covers every way of getting nothing: no search for the type, no chooser set, or
// nothing chosen. The callers then leave the row as it is.
QString GradeItensXml::retornaPesquisa(int tipo) {
    const std::optional<PesquisaXml> p = Pesquisa(tipo);
    if (!p || !escolhe)
        return {};
    const QVariant v = escolhe(*p);
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// Each name listed here needs its branch in BotaoDaColuna; without one the button would report
// success and do nothing.
bool GradeItensXml::TemBotao(const QString& campo) {
    static const QStringList comBotao{QStringLiteral("ProdutoPara"),     QStringLiteral("CfopPara"),
                                      QStringLiteral("IcmsPara"),        QStringLiteral("IpiPara"),
                                      QStringLiteral("CofinsPara"),      QStringLiteral("CodigoAlmoxarifado"),
                                      QStringLiteral("UnidadeMaterial"), QStringLiteral("NotaRemessa")};
    return comBotao.contains(campo, Qt::CaseInsensitive);
}

// Writing the text runs the field's rules, and a refusal leaves before the Post. With grava false
// the row is left unposted, for the caller to add more to it or post it later.
void GradeItensXml::armazena(const char* nome, const QString& valor, bool grava) {
    edita();
    campo(nome).SetAsString(valor);
    if (grava)
        m_dados.Post();
}

// The result tells whether the column has a button that applies, not whether something was chosen:
// a cancelled search also gives true. False means a column without button or a grid without rows.
bool GradeItensXml::BotaoDaColuna(const QString& nomeCampo) {
    if (!TemBotao(nomeCampo) || m_dados.IsEmpty())
        return false;
    const QString c = nomeCampo.toLower();
    struct Busca {
        const char* campo;
        int tipo;
    };
    // These four columns behave alike: the chosen code is written and posted at once, with the
    // column's own rules running on the write.
    for (const Busca& k : {Busca{"CfopPara", kCfop}, Busca{"IcmsPara", kIcms}, Busca{"IpiPara", kIpi},
                           Busca{"CofinsPara", kPisCofins}}) {
        if (c != QString::fromLatin1(k.campo).toLower())
            continue;
        // The rules write the codes themselves when the category taxes entries automatically.
        if (vImpostoEntradaAutomatico)
            core::Abort();
        const QString valor = retornaPesquisa(k.tipo);
        if (!valor.isEmpty())
            armazena(k.campo, valor, true);
        return true;
    }
    // The warehouse code is written without a Post, so the row stays as it was being edited.
    if (c == QLatin1String("codigoalmoxarifado")) {
        const QString valor = retornaPesquisa(kAlmoxarifado);
        if (!valor.isEmpty())
            armazena("CodigoAlmoxarifado", valor, false);
    } else if (c == QLatin1String("unidadematerial")) {
        const QString valor = retornaPesquisa(kUnidade);
        // The unit and its factor belong together, so the row is posted once, after both. A unit
        // refused by its validation never reaches the factor's update.
        if (!valor.isEmpty()) {
            armazena("UnidadeMaterial", valor, false);
            AtualizaFatorConversao(campo("ProdutoPara").AsString(), valor);
            m_dados.Post();
        }
    } else if (c == QLatin1String("produtopara")) {
        // A material needs more than a write, since its direct application and distribution follow
        // from it; materialEscolhido does the whole sequence.
        const QString valor = retornaPesquisa(kMaterial);
        if (!valor.isEmpty())
            materialEscolhido(valor);
    } else if (c == QLatin1String("notaremessa")) {
        const QString valor = retornaPesquisa(kNotaRemessa);
        if (!valor.isEmpty())
            armazena("NotaRemessa", valor, true);
    }
    return true;
}

// --- material, units and factor

int GradeItensXml::aplicacaoDiretaDoMaterial(const QString& codigo) {
    // A code that is not found gives 0, the same as a material without direct application, so this
    // is no test of existence.
    auto q = le(kAplicacaoDireta, {{QStringLiteral("material"), CodigoDoTexto(codigo)}});
    return q->Eof() ? 0 : q->Fields(0).AsInteger();
}

// Not to be confused with MostraDistribuicao, which differs only in its capital: this one reads
// the material and writes AplicacaoDireta to the row, the other only refreshes and shows.
void GradeItensXml::mostraDistribuicao(const QString& codigo) {
    const int aplicacao = aplicacaoDiretaDoMaterial(codigo);
    campo("AplicacaoDireta").SetAsInteger(aplicacao);
    MostraDistribuicao(aplicacao == 1);
}

void GradeItensXml::MostraDistribuicao(bool visivel) {
    // The record filter shows the rows of the current item's material.
    if (visivel) {
        // The filter depends on the current item's material, which the distribution dataset does
        // not watch. Turning the filter off and on makes it judge its rows again; without this the
        // rows of the former material could stay in view.
        m_linhas.RxMDistribuicaoCusto.SetFiltered(false);
        m_linhas.RxMDistribuicaoCusto.SetFiltered(true);
    }
    defineDistribuicao(visivel);
}

// An empty or unreadable code is passed over without a refusal: this step only prepares the direct
// application, and the check that the material exists belongs to the change rule.
void GradeItensXml::produtoParaValidate() {
    const QString codigo = campo("ProdutoPara").AsString();
    if (!codigo.isEmpty() && CodigoDoTexto(codigo).isValid())
        mostraDistribuicao(codigo);
}

// A result with existe false covers a code that is Null, unknown, not in situation 'D' or, when a
// report is given, not among its items. The caller cannot tell these apart, which is why its
// message names more than one cause.
GradeItensXml::MaterialAtivo GradeItensXml::LeMaterial(const QVariant& codigo, const QString& unidade,
                                                       const QVariant& boletim) {
    MaterialAtivo r;
    if (!codigo.isValid() || codigo.isNull())
        return r;
    auto q = le(kMaterialAtivo, {{QStringLiteral("material"), codigo},
                                 {QStringLiteral("unidade"), NuloSeVazio(unidade)},
                                 {QStringLiteral("boletim"), boletim}});
    if (q->Eof())
        return r;
    // The statement's columns in their order: nome, unidade_medida_principal, codigo_unidade_medida.
    r.existe = true;
    r.nome = q->Fields(0).AsString();
    r.unidadePrincipal = q->Fields(1).AsString();
    r.unidadeMaterial = q->Fields(2).AsString();
    return r;
}

// The steps build on one another: the document's unit decides the entry unit, the entry unit
// decides the factor, and the destination comes after both. The row's material must already be
// written, since the unit's validation reads it from there.
void GradeItensXml::rxmDataProdutoChange() {
    const QVariant codigo = material();
    const MaterialAtivo m = LeMaterial(codigo, campo("UnidadeMedida").AsString());
    // The code and its description are emptied before the exception, so the grid does not keep a
    // refused material.
    if (!m.existe) {
        campo("ProdutoPara").SetAsString(QString());
        campo("DescricaoProdutoPara").SetAsString(QString());
        throw core::Exception(QStringLiteral("Material não existe ou está bloqueado!"));
    }
    campo("DescricaoProdutoPara").SetAsString(m.nome);
    campo("UnidadeEstoque").SetAsString(m.unidadePrincipal);
    // This write runs unidadeMaterialValidate even during the mapping, so a material whose unit
    // has no conversion row is refused at this point, before the factor is read.
    campo("UnidadeMaterial").SetAsString(m.unidadeMaterial);
    const QString codigoTexto = campo("ProdutoPara").AsString();
    const QString unidadeMaterial = campo("UnidadeMaterial").AsString();
    AtualizaFatorConversao(codigoTexto, unidadeMaterial);
    // Warehouse and direct application by the listed orders, or by the material without orders.
    OrdensDaGradeXml& ordens = *m_ordens;
    ordens.verificaOrdemCompraDireta();
    ordens.AplicaDestino(codigo);
    // The factor of the document's unit; when it is the material's unit, the factor just written is it.
    const QString unidadeMedida = campo("UnidadeMedida").AsString();
    // For a document in CX with CX registered, both units are CX and one lookup is enough. For a
    // document in PAL that is not registered, the entry unit is KG, and the lookup for PAL is then
    // the last one handed to defineFator.
    if (unidadeMedida != unidadeMaterial)
        AtualizaFatorConversao(codigoTexto, unidadeMedida);
}

// The path of a material picked from the search. The write comes first and runs the field's rules,
// so a refused material ends everything here, and the steps after it work on a row already filled
// and posted.
void GradeItensXml::materialEscolhido(const QString& codigo) {
    armazena("ProdutoPara", codigo, true);
    // The material's own direct application, or that of a listed order of the supplier whose
    // requisition asks for the material as direct application.
    int aplicacao = aplicacaoDiretaDoMaterial(codigo);
    OrdensDaGradeXml& ordens = *m_ordens;
    // The orders are asked only when the material itself is not of direct application; one listed
    // order that matches is enough to turn the 0 into 1.
    if (aplicacao == 0 && ordens.TemOrdens()) {
        // The map carries the parameters of the condition on the listed orders; the supplier and
        // the material are added under names that this statement uses itself.
        QVariantMap valores = ordens.ValorChave();
        valores.insert(QStringLiteral("fornecedor"), m_importacao.Parte().codigoFornecedor.valor());
        valores.insert(QStringLiteral("material"), CodigoDoTexto(codigo));
        auto q = xelpa::AbreConsulta(
            QStringLiteral(
                "select 1 from xelpa_mat.ordem_compra oc join xelpa_mat.solicitacao_compra s on "
                "s.ano_processo = oc.ano_processo and s.numero_processo = oc.numero_processo join "
                "xelpa_mat.item_compra ic on ic.id_item_compra = s.id_item_compra where "
                "oc.codigo_fornecedor = :fornecedor and ic.codigo_material = :material and s.tipo = 2 "
                "and %1 limit 1")
                .arg(CondicaoOrdemListada(
                    QStringLiteral("(oc.ano_ordem_compra::text || '/' || oc.numero_ordem_compra::text)"))),
            valores);
        if (!q->Eof())
            aplicacao = 1;
    }
    // The field's rules may already have set the right value, so the row is edited and posted
    // again only when it differs.
    if (campo("AplicacaoDireta").AsInteger() != aplicacao)
        armazena("AplicacaoDireta", QString::number(aplicacao), true);
    // The rows are made before MostraDistribuicao, whose filter refresh then brings them into
    // view. distribuiCustoOrdemCompra adds none when the material already has rows, so choosing
    // the same material again does not double them.
    if (aplicacao == 1 && ordens.TemOrdens())
        m_distribuicao->distribuiCustoOrdemCompra(CodigoDoTexto(codigo));
    MostraDistribuicao(aplicacao == 1);
}

// An empty material is passed over, which includes one that the change rule has just cleared after
// refusing it.
void GradeItensXml::MaterialDigitado() {
    if (!campo("ProdutoPara").AsString().isEmpty())
        m_ordens->aplicaMaterialItens();
}

// The unit may be in lower case, since the statement raises it. An empty unit is bound as Null and
// matches no row, and it is defineFator that deals with the empty result.
void GradeItensXml::AtualizaFatorConversao(const QString& codigoMaterial, const QString& unidade) {
    defineFator(le(kFatorConversao, {{QStringLiteral("material"), CodigoDoTexto(codigoMaterial)},
                                     {QStringLiteral("unidade"), NuloSeVazio(unidade)}}));
}

// A Null factor leaves the quantity untouched, as there is nothing to convert by.
void GradeItensXml::fatorConversaoChange() {
    if (!campo("FatorConversao").IsNull())
        converteQuantidade(true);
}

// Checks against the material now in the row, so the material has to be written before the unit.
// An empty unit is bound as Null, finds no row and is refused like an unknown one.
void GradeItensXml::unidadeMaterialValidate() {
    auto q = le(kUnidadeDoMaterial,
                {{QStringLiteral("material"), material()},
                 {QStringLiteral("unidade"), NuloSeVazio(campo("UnidadeMaterial").AsString())}});
    if (q->Eof())
        m_contexto.Recusa(QStringLiteral("Unidade de Medida não cadastrada para este material!"),
                          QStringLiteral("Atenção"));
}

// --- CFOP and tax situations

void GradeItensXml::cfopParaValidate() {
    const QString valor = campo("CfopPara").AsString().trimmed();
    if (valor.isEmpty())
        return;
    // The code is checked against the very list that the button offers, so what can be picked can
    // also be typed. Text that is not a readable code skips this check and goes on to the
    // refusals.
    const QVariant codigo = CodigoDoTexto(valor);
    if (codigo.isValid() && cfopNaPesquisa(cfopsDeEntrada(), codigo))
        return;
    // A CFOP of the wrong direction for the document is refused with the save's own message.
    try {
        // Called for its exception: if it raises, its message explains the refusal better than the
        // general one. If it finds nothing to object to, the code was still not in the list, and
        // the last line refuses it.
        VerificaCfopEntrada(campo("CfopDe").AsString(), campo("CfopPara").AsString(), nfe(),
                            m_importacao.Categoria(), m_importacao.UfDestinatario(), m_importacao.Parte().uf);
    } catch (const core::EAbort&) {
        // EAbort is the silent end of an operation. It is caught first, or the next handler would
        // turn it into an error message.
        throw;
    } catch (const core::Exception& e) {
        m_contexto.Recusa(e.Message(), ui::mtError);
    }
    m_contexto.Recusa(QStringLiteral("CFOP Inválido, ou não cadastrado!"), ui::mtWarning);
}

// Asks only that the code exist, whether taxed or not; an empty code is accepted, so the field can
// be cleared.
void GradeItensXml::icmsParaValidate() {
    const QString codigo = campo("IcmsPara").AsString();
    if (!codigo.isEmpty() && !tipoTributacao(kTipoIcms, codigo).isValid())
        m_contexto.Recusa(QStringLiteral("ICMS inválido."), QStringLiteral("ICMS"));
}

// On an NF-e the rate stays as it is and is locked. On other documents it follows the situation:
// type 1 opens the rate for typing, while another type, an unknown code or an empty one sets it to
// 0 and locks it.
void GradeItensXml::icmsParaChange() {
    if (nfe()) {
        somenteLeitura({"AliquotaIcms"}, true);
        return;
    }
    const bool tributado = tipoTributacao(kTipoIcms, campo("IcmsPara").AsString()) == QVariant(1);
    if (!tributado)
        campo("AliquotaIcms").SetAsBCD(core::Decimal());
    somenteLeitura({"AliquotaIcms"}, !tributado);
}

void GradeItensXml::ipiParaValidate() {
    const QString codigo = campo("IpiPara").AsString();
    if (!codigo.isEmpty() && !tipoTributacao(kTipoIpi, codigo).isValid())
        m_contexto.Recusa(QStringLiteral("IPI inválido."), QStringLiteral("IPI"));
}

void GradeItensXml::ipiParaChange() {
    const QString codigo = campo("IpiPara").AsString();
    const QVariant tipo = tipoTributacao(kTipoIpi, codigo);
    // The test comes before the one for NF-e, so an unknown code raises for both kinds of document
    // before the rate or its lock is touched.
    if (!codigo.isEmpty() && !tipo.isValid())
        throw core::Exception(QStringLiteral("IPI inválido."));
    if (nfe()) {
        somenteLeitura({"AliquotaIPI"}, true);
        return;
    }
    const bool tributado = tipo == QVariant(1);
    // The rate is zeroed along with the lock, since a locked column would leave the user no way to
    // remove a rate from an untaxed item.
    if (!tributado)
        campo("AliquotaIPI").SetAsBCD(core::Decimal());
    somenteLeitura({"AliquotaIPI"}, !tributado);
}

// Besides checking the code, this validation fills the rates and, where missing, the bases of both
// taxes, so the one column CofinsPara governs PIS and Cofins together.
void GradeItensXml::cofinsParaValidate() {
    const QString codigo = campo("CofinsPara").AsString();
    if (codigo.isEmpty())
        return;
    // A rate: the non-cumulative one, else the cumulative one, else none for a taxed situation and 0
    // for any other.
    auto q =
        le(QStringLiteral(
               "select coalesce(aliq_pis_nao_cumulativo, aliq_pis_cumulativo, case when "
               "codigo_tipo_tributacao = 1 then null else 0 end) as aliq_pis, "
               "coalesce(aliq_cofins_nao_cumulativo, aliq_cofins_cumulativo, case when "
               "codigo_tipo_tributacao = 1 then null else 0 end) as aliq_cofins "
               "from xelpa_fis.situacao_tributaria_pis_cofins where codigo_situacao_pis_cofins = :codigo "
               "and operacao = 'E'"),
           {{QStringLiteral("codigo"), NuloSeVazio(codigo)}});
    if (q->Eof()) {
        if (!codigo.isEmpty())
            m_contexto.Recusa(QStringLiteral("PIS/Cofins inválido."), QStringLiteral("PIS/Cofins"));
        return;
    }
    // The net value of the item serves as the base for a tax whose base is still zero.
    const core::Decimal liquido = campo("ProdutoValorLiquido").AsBCD();
    struct Taxa {
        const char* coluna;
        const char* aliquota;
        const char* base;
    };
    // With rates 1.65 and 7.60 and a net value of 1000.00, a PIS base of 0 becomes 1000.00, while
    // a Cofins base already at 800.00 stays. The rates are overwritten in both cases.
    for (const Taxa& t : {Taxa{"ALIQ_PIS", "AliquotaPis", "BaseCalculoPIS"},
                          Taxa{"ALIQ_COFINS", "AliquotaCofins", "BaseCalculoCofins"}}) {
        const db::Field& taxa = q->FieldByName(QLatin1String(t.coluna));
        // Null comes from a taxed situation without registered rates. The row's own rate and base
        // are then kept instead of being replaced by 0.
        if (taxa.IsNull())
            continue;
        campo(t.aliquota).SetAsBCD(taxa.AsBCD());
        // A rate of 0 is written but brings no base with it, so an untaxed item does not gain one
        // here.
        if (campo(t.base).AsBCD().IsZero() && taxa.AsBCD() > core::Decimal())
            campo(t.base).SetAsBCD(liquido);
    }
}

// On an NF-e the rates are kept and only permiteAlterarAliqPISCOFINS opens them. On other
// documents an untaxed situation zeroes both, yet with that permission the columns stay open, so a
// rate can still be typed afterwards.
void GradeItensXml::cofinsParaChange() {
    if (nfe()) {
        somenteLeitura({"AliquotaPis", "AliquotaCofins"}, !permiteAlterarAliqPISCOFINS);
        return;
    }
    const bool tributado = tipoTributacao(kTipoPisCofins, campo("CofinsPara").AsString()) == QVariant(1);
    if (!tributado) {
        campo("AliquotaPis").SetAsBCD(core::Decimal());
        campo("AliquotaCofins").SetAsBCD(core::Decimal());
    }
    somenteLeitura({"AliquotaPis", "AliquotaCofins"}, !tributado && !permiteAlterarAliqPISCOFINS);
}

// Locks both columns whatever the permission says, but only for the moment: the next change of
// CofinsPara sets the lock again by its own rule.
void GradeItensXml::BloqueiaAliquotasPisCofins() {
    somenteLeitura({"AliquotaPis", "AliquotaCofins"}, true);
}

// Works on the typed text, before it becomes the field's value. An empty text is accepted without
// looking at the ICMS, so a reduction can be cleared under any situation.
void GradeItensXml::reducaoIcmsTyped(const QString& texto) {
    if (texto.trimmed().isEmpty())
        return;
    // The situation is compared as full three-character text: "020" and "070", which stand for
    // taxation on a reduced base, allow a reduction, while "000" or a two-digit "20" does not.
    const QString icms = campo("IcmsPara").AsString().trimmed();
    QString mensagem;
    if (icms.isEmpty())
        mensagem =
            QStringLiteral("Para informar uma % Redução é necessário informar o ICMS. Por Favor, Verifique!");
    else if (icms != QLatin1String("020") && icms != QLatin1String("070"))
        mensagem = QStringLiteral(
            "Não é possível informar o % Redução para o ICMS Informado. Por Favor, Verifique!");
    if (mensagem.isEmpty())
        return;
    // The focus goes to the column to be corrected before the refusal, because Recusa ends the
    // rule. It moves only on a screen and when a focus handler is set.
    if (m_contexto.NaTela() && focaColuna)
        focaColuna(QStringLiteral("IcmsPara"));
    m_contexto.Recusa(mensagem, ui::mtError);
}

// --- the item mapping's rows at once

void GradeItensXml::PreparaLote(const std::vector<LinhaGradeXml>& linhas,
                                LoteConsultasXml::OutrasLeituras* outras) {
    // Each call starts a new batch and drops what the former one had read, so rows prepared
    // earlier are no longer covered.
    m_lote = std::make_unique<LoteConsultasXml>();
    // The material rules' lookups, bound as the rules bind them (each set its values in the order of
    // the names); the entry unit the material row gives is known once that row is read.
    const QString material = QStringLiteral("material"), unidade = QStringLiteral("unidade");
    // These names and the value lists filled below go by position: a value pushed in another order
    // would be bound to the wrong parameter.
    const QStringList porMaterial{material}, porUnidade{material, unidade},
        porAtivo{material, unidade, QStringLiteral("boletim")},
        porEmpresa{material, QStringLiteral("empresa")};
    std::vector<QVariantList> materiais, materiaisUnidade, materiaisAtivos, almoxarifados;
    const QVariant empresa = m_importacao.Empresa().valor();
    // Rows whose material text is empty or unreadable have nothing to look up and are left out of
    // the batch.
    for (const LinhaGradeXml& l : linhas) {
        const QVariant m = CodigoDoTexto(l.material);
        if (!m.isValid())
            continue;
        // An empty unit is turned into Null just as the rules do it; a different binding here
        // would make the prepared answer miss the question asked later.
        const QVariant u = NuloSeVazio(l.unidadeMedida);
        materiais.push_back({m});
        materiaisUnidade.push_back({m, u});
        // The mapping asks for no occurrence report.
        materiaisAtivos.push_back({m, u, QVariant()});
        almoxarifados.push_back({m, empresa});
    }
    // Without a usable material the method ends with an empty batch, and the readings in `outras`
    // are not passed on from here either.
    if (materiais.empty())
        return;
    // The first round takes the lookups that depend only on what the lines already hold, and
    // carries the caller's other readings along with it.
    m_lote->PrecarregaJuntas({{kAplicacaoDireta, {}, porMaterial, materiais},
                              {kMaterialAtivo, {}, porAtivo, materiaisAtivos},
                              {SqlDestinoSemOrdens(), {}, porEmpresa, almoxarifados}},
                             outras);
    // The second round starts from the pairs of material and document unit, the ones
    // rxmDataProdutoChange may ask for last, and adds the entry units learned from the first
    // round.
    std::vector<QVariantList> unidades = std::move(materiaisUnidade);
    for (const QVariantList& mu : materiaisAtivos) {
        // The statement's third column: the entry unit.
        const QVariant u = m_lote->Valor(kMaterialAtivo, porAtivo, mu, 2);
        // For material 10 in a document unit PAL, with entry unit KG, the list gets (10, PAL) and
        // (10, KG). Without the second pair, the first factor lookup and the check of
        // UnidadeMaterial would not be covered by the batch. A material without an answer adds no
        // pair.
        if (u.isValid())
            unidades.push_back({mu[0], NuloSeVazio(u.toString())});
    }
    // The factor and the unit check take the same pairs in the same order of names, so one list
    // serves both.
    m_lote->PrecarregaJuntas(
        {{kFatorConversao, {}, porUnidade, unidades}, {kUnidadeDoMaterial, {}, porUnidade, unidades}});
}

} // namespace xml_import
