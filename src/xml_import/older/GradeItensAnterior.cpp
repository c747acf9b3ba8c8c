/*
 * Drives the item grid of the two older importer generations, with segunda() choosing between
 * their behaviours. Handlers wired to the row fields check the typed CFOP and tax codes and derive
 * the rest of the row: a product brings its name, units, destination and conversion factor, and a
 * factor converts the quantity. The search buttons write through the same fields, so a chosen code
 * passes through the same handlers as a typed one. PreparaLote loads the material, destination and
 * factor queries for many rows at once. After the save, the unit costs are computed from the
 * stored invoice and its items, not from the grid rows.
 */
#include "xml_import/older/GradeItensAnterior.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Dialogs.h"
#include "xml_import/newest/GradeItensXml.h"
#include "xml_import/older/CustoItemLegado.h"
#include "xml_import/older/LinhasImportacaoAnterior.h"
#include "xml_import/older/OrdensCompraAnterior.h"
#include "xml_import/shared/FonteMapeamento.h"
#include "xml_import/shared/LoteConsultasXml.h"
#include "xml_import/shared/OrdensListadas.h"

namespace xml_import {
namespace {

// A number read as the grid's texts are read and written back: empty, or anything but digits, is 0.
QString NumeroDoTexto(const QString& texto) {
    // Going through a number drops leading zeros, "05102" becoming "5102", and yields at least one
    // character. The CFOP check relies on both when it takes the first digit.
    const QVariant n = CodigoDoTexto(texto);
    return n.isValid() ? QString::number(n.toLongLong()) : QStringLiteral("0");
}

// The three tax type queries share one shape, which tipoTributacao depends on: a row exists only
// when the code does, and the second column holds the type.
const QString kTipoIcmsAnterior =
    QStringLiteral("select 1, codigo_tipo_tributacao from xelpa_fis.situacao_tributaria "
                   "where codigo_situacao_tributaria = :codigo");
const QString kTipoIpiAnterior =
    QStringLiteral("select 1, codigo_tipo_tributacao from xelpa_fis.situacao_tributaria_ipi "
                   "where operacao = 'E' and codigo_situacao_ipi = :codigo");
const QString kTipoPisCofinsAnterior =
    QStringLiteral("select 1, codigo_tipo_tributacao from xelpa_fis.situacao_tributaria_pis_cofins "
                   "where operacao = 'E' and codigo_situacao_pis_cofins = :codigo");
// Null defaults are filtered out, so a row found here always carries a code to write and no row
// means IpiPara is left alone.
const QString kIpiPadraoDaCfop =
    QStringLiteral("select cst_padrao_ipi from xelpa_mat.natureza_operacao "
                   "where codigo_natureza_operacao = :cfop and cst_padrao_ipi is not null");

// An active material: its name, its own unit, and the unit it is taken in: the document's when the
// material converts into it and the unit is registered, else its own.
const QString kMaterialAnterior = QStringLiteral(
    "select m.nome, m.unidade_medida_principal, case when exists (select 1 from xelpa_mat.conversao_unidade "
    "c "
    "join xelpa_mat.unidade_medida u on u.codigo_unidade_medida = c.unidade_medida_conversao "
    "where c.codigo_material = m.codigo_material and c.unidade_medida_conversao = cast(:unidade as varchar)) "
    "then cast(:unidade as varchar) else m.unidade_medida_principal end as codigo_unidade_medida "
    "from xelpa_mat.v_material m where m.codigo_material = :material and m.situacao = 'D'");
const QString kFatorAnterior = QStringLiteral(
    "select fator_conversao from xelpa_mat.v_conversao_unidade "
    "where codigo_material = :material and unidade_medida_conversao = cast(:unidade as varchar)");
const QString kAplicacaoDiretaAnterior = QStringLiteral(
    "select coalesce(aplicacao_direta, 0) from xelpa_mat.material where codigo_material = :material");

const QString kMaterialBloqueadoAnterior = QStringLiteral("Material não existe ou está bloqueado!");

// The state kind the document's CFOP asks the "para" CFOP to be of, by their first digits.
const char* OndeDaCfop(QChar de) {
    if (de == QLatin1Char('5'))
        return "Dentro do Estado";
    if (de == QLatin1Char('6'))
        return "Fora do Estado";
    if (de == QLatin1Char('7'))
        return "em Exportação";
    // For any other first digit there is no state kind to ask for, and validaPrimeiroDigitoCfop
    // accepts the "para" CFOP.
    return nullptr;
}

// The saved invoice as the items' costing reads it: its keys, totals and the DIFAL facts (the
// company's and the party's states, the supplier's nature, the framing).
const char* const kSqlNotaDoCusto = R"(
select n.sequencial_nota_entrada, n.codigo_empresa, n.sequencial_categoria_entrada, n.codigo_cliente,
       n.codigo_fornecedor, n.total_produtos, n.descontos, n.despesas_acessorias, n.frete, n.data_entrada,
       e.uf as uf_empresa, coalesce(f.uf, c.uf) as uf_cliente_fornecedor,
       coalesce(f.natureza_estabelecimento, 0) as natureza_estabelecimento,
       case when coalesce(en.simples_nacional, 0) = 1 then 2
            when coalesce(k.devolucao, 0) = 1 and c.consumidor_final = 1 then 1 else 0 end as enquadramento
  from xelpa_mat.nota_entrada n
  left join xelpa_mat.categoria_nota_entrada k on k.sequencial_categoria_entrada = n.sequencial_categoria_entrada
  left join xelpa_fis.empresa e on e.codigo_empresa = n.codigo_empresa
  left join xelpa_mat.fornecedor f on f.codigo_fornecedor = n.codigo_fornecedor
  left join xelpa_fin.cliente c on c.codigo_cliente = n.codigo_cliente
  left join xelpa_ven.entidade en on en.id_entidade = coalesce(f.id_entidade, c.id_entidade)
 where n.sequencial_nota_entrada = :nota)";

// Its items with the invoice's totals (the apportionment reads them from the item row).
const char* const kSqlItensDoCusto = R"(
select i.*, n.total_produtos as total_produtos_nota, n.descontos as descontos_nota,
       n.despesas_acessorias as despesas_acessorias_nota, n.frete as frete_nota, m.id_classificacao_fiscal
  from xelpa_mat.item_entrada i
  join xelpa_mat.nota_entrada n on n.sequencial_nota_entrada = i.sequencial_nota_entrada
  left join xelpa_mat.material m on m.codigo_material = i.codigo_material
 where i.sequencial_nota_entrada = :nota
 order by i.sequencial_item_entrada)";

// What the costing writes on the item.
const char* const kSqlGravaCusto = R"(
update xelpa_mat.item_entrada
   set valor_unitario = :VALOR_UNITARIO, diferencial_aliquota = :DIFERENCIAL_ALIQUOTA,
       aliquota_icms_interno = :ALIQUOTA_ICMS_INTERNO, aliquota_estado_origem = :ALIQUOTA_ESTADO_ORIGEM,
       base_diferencial_aliquota = :BASE_DIFERENCIAL_ALIQUOTA,
       valor_diferencial_aliquota = :VALOR_DIFERENCIAL_ALIQUOTA, forma_calculo_difal = :FORMA_CALCULO_DIFAL,
       valor_base_depreciacao_bem = :VALOR_BASE_DEPRECIACAO_BEM
 where sequencial_item_entrada = :OLD_SEQUENCIAL_ITEM_ENTRADA)";

} // namespace

GradeItensAnterior::GradeItensAnterior(PortaGradeAnterior& importacao, LinhasImportacaoAnterior& linhas,
                                       const bool& confere, OrdensCompraAnterior& ordens,
                                       const xelpa::ContextoRegras& contexto)
    : GradeItensBase(linhas.RxMemoryData, confere)
    , m_importacao(importacao)
    , m_linhas(linhas)
    , m_ordens(ordens)
    , m_contexto(contexto) {
    // Wiring asks m_linhas for the generation, so it has to come after the members are set. The
    // importer, rows, orders and context are held by reference and must outlive the grid.
    ligaCampos();
}

GradeItensAnterior::~GradeItensAnterior() = default;

bool GradeItensAnterior::segunda() const {
    return m_linhas.GeracaoDasLinhas() == Geracao::Segunda;
}

bool GradeItensAnterior::nfe() const {
    return m_importacao.Nfe();
}

// The second generation's messages begin with the document number and " - ".
QString GradeItensAnterior::prefixo() const {
    return segunda() ? m_importacao.NumeroDocumento() + QStringLiteral(" - ") : QString();
}

// `grava` tells whether the row is posted at once. Callers pass false when they still have fields
// to write on the same row, or leave it in edit.
void GradeItensAnterior::armazena(const char* nome, const QString& valor, bool grava) {
    edita();
    campo(nome).SetAsString(valor);
    if (grava)
        gravaLinha();
}

void GradeItensAnterior::ligaCampos() {
    liga(campo("ProdutoPara").OnChange += sempre(&GradeItensAnterior::atualizaDadosMaterial));
    liga(campo("CfopPara").OnValidate += quandoConfere(&GradeItensAnterior::cfopParaValidate));
    liga(campo("IcmsPara").OnValidate += quandoConfere(&GradeItensAnterior::icmsParaValidate));
    liga(campo("IpiPara").OnValidate += quandoConfere(&GradeItensAnterior::ipiParaValidate));
    liga(campo("IpiPara").OnChange += quandoConfere(&GradeItensAnterior::ipiParaChange));
    liga(campo("CofinsPara").OnValidate += quandoConfere(&GradeItensAnterior::cofinsParaValidate));
    liga(campo("FatorConversao").OnChange += sempre(&GradeItensAnterior::fatorConversaoChange));
    // The ICMS and PIS/COFINS change handlers are wired only past this point, which is why they do
    // not test the generation themselves. The IPI one is wired for both generations and does.
    if (!segunda())
        return;
    liga(campo("IcmsPara").OnChange += sempre(&GradeItensAnterior::icmsParaChange));
    liga(campo("CofinsPara").OnChange += sempre(&GradeItensAnterior::cofinsParaChange));
    for (const char* f : {"AliquotaIcms", "AliquotaIPI", "AliquotaPis", "AliquotaCofins"})
        campo(f).DisplayFormat = QStringLiteral(",00.00");
}

// --- buttons and F3

bool GradeItensAnterior::BotaoDaColuna(const QString& nomeCampo) {
    // The result tells whether the column was handled, not whether a value was chosen: a search
    // that returns nothing leaves the row as it was and still gives true.
    if (!GradeItensXml::TemBotao(nomeCampo) || m_dados.IsEmpty() || !m_dados.FindField(nomeCampo))
        return false;
    const QString c = nomeCampo.toLower();
    struct Busca {
        const char* campo;
        int tipo;
    };
    for (const Busca& k :
         {Busca{"CfopPara", GradeItensXml::kCfop}, Busca{"IcmsPara", GradeItensXml::kIcms},
          Busca{"IpiPara", GradeItensXml::kIpi}, Busca{"CofinsPara", GradeItensXml::kPisCofins}}) {
        if (c != QString::fromLatin1(k.campo).toLower())
            continue;
        // The rules write the codes themselves while the entry tax rules apply.
        if (segunda() && m_importacao.ImpostoEntradaAutomatico())
            core::Abort();
        // These four codes are posted as soon as they are stored.
        const QString valor = m_importacao.PesquisaCampo(k.tipo);
        if (!valor.isEmpty())
            armazena(k.campo, valor, true);
        return true;
    }
    if (c == QLatin1String("codigoalmoxarifado")) {
        const QString valor = m_importacao.PesquisaCampo(GradeItensXml::kAlmoxarifado);
        // The warehouse is stored without posting, so the row stays in edit.
        if (!valor.isEmpty())
            armazena("CodigoAlmoxarifado", valor, false);
    } else if (c == QLatin1String("unidadematerial")) {
        const QString valor = m_importacao.PesquisaCampo(GradeItensXml::kUnidade);
        if (!valor.isEmpty()) {
            // Not posted yet, so that the unit and, in the second generation, the factor looked up
            // for it go into the row with the single post below.
            armazena("UnidadeMaterial", valor, false);
            const QString produto = campo("ProdutoPara").AsString();
            if (segunda() && !produto.isEmpty())
                AtualizaFatorConversao(produto, valor);
            gravaLinha();
        }
    } else if (c == QLatin1String("produtopara")) {
        const QString valor = m_importacao.PesquisaCampo(GradeItensXml::kMaterial);
        if (!valor.isEmpty())
            produtoEscolhido(valor);
    }
    return true;
}

bool GradeItensAnterior::TeclaF3(const QString& nomeCampo) {
    // F3 works on an NF-e only. Testing the automatic tax rules here makes the key return false
    // for every column, where the button would leave through core::Abort on the four tax columns.
    if (!nfe() || (segunda() && m_importacao.ImpostoEntradaAutomatico()))
        return false;
    return BotaoDaColuna(nomeCampo);
}

void GradeItensAnterior::produtoEscolhido(const QString& codigo) {
    armazena("ProdutoPara", codigo, false);
    // The field is read again, not `codigo`: writing it ran atualizaDadosMaterial, which empties
    // it when the material does not exist or is blocked. Such a row is posted without a product
    // and gets no direct application.
    if (!segunda() || campo("ProdutoPara").AsString().isEmpty()) {
        gravaLinha();
        return;
    }
    // The material's own direct application, or that of a request of type 2 behind one of the listed
    // orders of this supplier.
    const QVariant material = CodigoDoTexto(codigo);
    auto q = le(kAplicacaoDiretaAnterior, {{QStringLiteral("material"), material}});
    int aplicacao = q->Eof() ? 0 : int(q->Fields(0).AsInteger());
    OrdensCompraAnterior& ordens = m_ordens;
    // The orders are asked only when the material's own flag is 0 and the document has named
    // orders; otherwise the flag stands as read.
    if (aplicacao == 0 && !m_linhas.RxMemoryOrdemCompra.IsEmpty() &&
        ordens.SolicitacaoDiretaListada(material))
        aplicacao = 1;
    // This overwrites the AplicacaoDireta that aplicaDestino set while the product was being
    // written, so it has to come after that write.
    edita();
    campo("AplicacaoDireta").SetAsInteger(aplicacao);
    if (aplicacao == 1) {
        // The document's orders are the listed ones when it named none.
        if (m_linhas.RxMemoryOrdemCompra.IsEmpty())
            for (const QString& linha : ordens.Memo_OrdemCompra())
                if (!linha.trimmed().isEmpty()) {
                    // Lines are trimmed and blank ones skipped, so a memo of " 120 ", "" and "121"
                    // gives the two orders "120" and "121". This happens before the distribution
                    // is generated from the orders.
                    m_linhas.RxMemoryOrdemCompra.Append();
                    m_linhas.RxMemoryOrdemCompra.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))
                        .SetAsString(linha.trimmed());
                    m_linhas.RxMemoryOrdemCompra.Post();
                }
        ordens.geraDistribuicaoCustoItem(ChaveDoCampo(material));
    }
    gravaLinha();
    mostraDistribuicao(aplicacao == 1);
}

void GradeItensAnterior::mostraDistribuicao(bool visivel) {
    // The distribution is narrowed to the current product before it is shown. Hiding it leaves the
    // filter as it was.
    if (visivel)
        m_importacao.FiltraDistribuicao(campo("ProdutoPara").AsString().trimmed());
    defineDistribuicao(visivel);
}

void GradeItensAnterior::MaterialDigitado() {
    // In the first generation typing a product refreshes the current row alone, through the
    // field's own handler.
    if (segunda())
        atualizaMateriaisGrade();
}

// --- the saves' checks

bool GradeItensAnterior::validaAlmoxarifadoMaterial(core::Chave almoxarifado, core::Chave material) {
    // One stock row for the pair is enough to permit the warehouse; its quantity is not looked at.
    // The outcome is returned as well as shown, so the caller must act on false.
    auto q = xelpa::AbreConsulta(
        QStringLiteral("select 1 from xelpa_mat.estoque where codigo_almoxarifado = :almoxarifado "
                       "and codigo_material = :material limit 1"),
        {{QStringLiteral("almoxarifado"), almoxarifado.valor()},
         {QStringLiteral("material"), material.valor()}});
    if (!q->Eof())
        return true;
    const QString mensagem =
        QStringLiteral("ATENÇÃO: O almoxarifado ") + almoxarifado.texto() +
        QStringLiteral(" não está permitido para o material/produto ") + material.texto() +
        QStringLiteral("!\r\n") +
        QStringLiteral("Verifique no Cadastro de Materiais, aba Estoque, os almoxarifados "
                       "permitidos.");
    m_contexto.Perguntas().Recusa(mensagem, ui::mtInformation);
    return false;
}

void GradeItensAnterior::validaUnidadeMedida(const QString& unidade) {
    // The unit is compared exactly as given, with no trimming or change of case.
    auto q = xelpa::AbreConsulta(
        QStringLiteral("select 1 from xelpa_mat.unidade_medida where codigo_unidade_medida = :unidade"),
        {{QStringLiteral("unidade"), unidade}});
    if (q->Eof())
        m_contexto.Recusa(prefixo() +
                              QStringLiteral("Unidade de Medida informada não existe! Por Favor verifique!"),
                          QStringLiteral("Nota Entrada"));
}

// --- CFOP

void GradeItensAnterior::defineRegraCfopNFe() {
    // Both are cleared first so that a row whose CFOP gives no rule does not keep the rule of the
    // row handled before it.
    ExisteRegraNFE = false;
    SQLRegraCFOPNFE = {};
    if (std::optional<PesquisaXml> p = CfopsPeloPrimeiroDigito(NumeroDoTexto(campo("CfopDe").AsString()))) {
        ExisteRegraNFE = true;
        SQLRegraCFOPNFE = std::move(*p);
    }
}

void GradeItensAnterior::validaPrimeiroDigitoCfop() {
    const QString de = NumeroDoTexto(campo("CfopDe").AsString());
    const QString para = NumeroDoTexto(campo("CfopPara").AsString());
    const char* onde = OndeDaCfop(de.front());
    // 5, 6 and 7 ask for entries beginning with 1, 2 and 3.
    if (!onde || para.front().unicode() == de.front().unicode() - 4)
        return;
    m_contexto.Recusa(
        QStringLiteral("O CFOP informado ") + para +
            QStringLiteral(" está inválido para esta operação! Somente é permitido gravar CFOP de "
                           "Entrada para utilização ") +
            QString::fromUtf8(onde) + QStringLiteral("! Por favor, verifique!"),
        ui::mtWarning);
}

void GradeItensAnterior::cfopParaValidate() {
    const QString valor = campo("CfopPara").AsString().trimmed();
    // An empty CFOP is accepted here; only a filled one is checked.
    if (valor.isEmpty())
        return;
    // The entry CFOPs of the parties' states (the second generation: narrowed by the document's CFOP).
    const std::optional<PesquisaXml> p = m_importacao.Pesquisa(GradeItensXml::kCfop);
    const QVariant codigo = CodigoDoTexto(valor);
    // The code must be among the results of the search offered for this row, not merely
    // registered. When there is no search, or the text is not a code, it counts as missing.
    const bool existe = p && codigo.isValid() && cfopNaPesquisa(*p, codigo);
    if (segunda()) {
        // The first-digit check runs before the general refusal so that a CFOP of the wrong state
        // kind gets the message that names the kind expected.
        if (!existe) {
            validaPrimeiroDigitoCfop();
            m_contexto.Recusa(QStringLiteral("CFOP Inválido, ou não cadastrado!"), ui::mtWarning);
        }
        return;
    }
    if (!existe)
        m_contexto.Recusa(QStringLiteral("CFOP inválido."), QStringLiteral("CFOP"));
    // The first generation takes the CFOP's default IPI situation.
    auto q = le(kIpiPadraoDaCfop, {{QStringLiteral("cfop"), codigo}});
    // Writing IpiPara brings its own wired handlers into play, so the default goes through the IPI
    // checks like a typed code.
    if (!q->Eof())
        campo("IpiPara").SetAsString(q->Fields(0).AsString());
}

// --- tax situations

// The situation's tax type (0 for none); invalid when the code does not exist (an empty code never
// does).
QVariant GradeItensAnterior::tipoTributacao(const QString& sql, const QString& codigo) {
    if (codigo.isEmpty())
        return {};
    auto q = le(sql, {{QStringLiteral("codigo"), codigo}});
    if (q->Eof())
        return {};
    // A registered code without a type gives a valid 0, which keeps it apart from the invalid
    // result of an unknown code: the checks refuse the latter only.
    return q->Fields(1).IsNull() ? QVariant(0) : QVariant(int(q->Fields(1).AsInteger()));
}

bool GradeItensAnterior::IcmsCreditado(const QString& codigo) {
    // The code is tried as written, then padded to three digits, so "60" is looked up as "60" and
    // then "060". The first form that exists decides, and just type 1 counts as credited. A code
    // unknown in both forms counts as credited too.
    for (const QString& c : {codigo, codigo.rightJustified(3, QLatin1Char('0'))})
        if (const QVariant tipo = tipoTributacao(kTipoIcmsAnterior, c); tipo.isValid())
            return tipo.toInt() == 1;
    return true;
}

bool GradeItensAnterior::ColunasImpostoEditaveis() const {
    // The same condition guards the tax columns in BotaoDaColuna and TeclaF3; the three must
    // agree, or a column locked for typing could still be filled by a search.
    return !(segunda() && m_importacao.ImpostoEntradaAutomatico());
}

void GradeItensAnterior::icmsParaValidate() {
    const QString codigo = campo("IcmsPara").AsString();
    // An empty code passes, since tipoTributacao alone would report it as unknown. The IPI and
    // PIS/COFINS checks below follow the same rule.
    if (!codigo.isEmpty() && !tipoTributacao(kTipoIcmsAnterior, codigo).isValid())
        m_contexto.Recusa(prefixo() + QStringLiteral("ICMS inválido."), QStringLiteral("ICMS"));
}

void GradeItensAnterior::ipiParaValidate() {
    const QString codigo = campo("IpiPara").AsString();
    if (!codigo.isEmpty() && !tipoTributacao(kTipoIpiAnterior, codigo).isValid())
        m_contexto.Recusa(prefixo() + QStringLiteral("IPI inválido."), QStringLiteral("IPI"));
}

void GradeItensAnterior::cofinsParaValidate() {
    const QString codigo = campo("CofinsPara").AsString();
    // The caption is the IPI check's.
    if (!codigo.isEmpty() && !tipoTributacao(kTipoPisCofinsAnterior, codigo).isValid())
        m_contexto.Recusa(prefixo() + QStringLiteral("PIS/Cofins inválido."), QStringLiteral("IPI"));
}

// A CT-e's rate columns follow the situation: editable when it is taxed (type 1), else 0 and locked;
// an NF-e's are locked (the document gives the rates).
void GradeItensAnterior::ipiParaChange() {
    const QString codigo = campo("IpiPara").AsString();
    const QVariant tipo = tipoTributacao(kTipoIpiAnterior, codigo);
    if (!codigo.isEmpty() && !tipo.isValid())
        m_contexto.Recusa(prefixo() + QStringLiteral("IPI inválido."), QStringLiteral("IPI"));
    if (!segunda())
        return;
    // An invalid type compares unequal to 1, so an empty code is treated as untaxed. On a CT-e,
    // type 1 unlocks the rate and keeps its value, while type 0 zeroes and locks it.
    const bool tributado = !nfe() && tipo == QVariant(1);
    if (!nfe() && !tributado)
        campo("AliquotaIPI").SetAsBCD(core::Decimal());
    somenteLeitura({"AliquotaIPI"}, !tributado);
}

void GradeItensAnterior::icmsParaChange() {
    // Unlike the IPI handler, this one refuses nothing: an unknown code simply counts as untaxed,
    // and the refusal is left to icmsParaValidate.
    const bool tributado =
        !nfe() && tipoTributacao(kTipoIcmsAnterior, campo("IcmsPara").AsString()) == QVariant(1);
    if (!nfe() && !tributado)
        campo("AliquotaIcms").SetAsBCD(core::Decimal());
    somenteLeitura({"AliquotaIcms"}, !tributado);
}

void GradeItensAnterior::cofinsParaChange() {
    // PIS and COFINS share the single code in CofinsPara, so both rates are zeroed and locked
    // together.
    const bool tributado =
        !nfe() && tipoTributacao(kTipoPisCofinsAnterior, campo("CofinsPara").AsString()) == QVariant(1);
    if (!nfe() && !tributado)
        for (const char* c : {"AliquotaCofins", "AliquotaPis"})
            campo(c).SetAsBCD(core::Decimal());
    somenteLeitura({"AliquotaPis", "AliquotaCofins"}, !tributado);
}

// --- product, units and factor

void GradeItensAnterior::atualizaDadosMaterial() {
    const QString codigo = campo("ProdutoPara").AsString();
    // This also ends the nested call made when the field is emptied further down, inside its own
    // change handler.
    if (codigo.isEmpty())
        return;
    const QVariant material = CodigoDoTexto(codigo);
    std::shared_ptr<db::DataSet> q;
    if (material.isValid())
        q = le(kMaterialAnterior,
               {{QStringLiteral("material"), material},
                {QStringLiteral("unidade"), NuloSeVazio(campo("UnidadeMedida").AsString())}});
    // A text that is not a code never reaches the query and is handled like a material that is
    // missing or not active.
    if (!q || q->Eof()) {
        // Not a refusal: the row keeps no product and the work goes on.
        m_contexto.Perguntas().Informa(prefixo() + kMaterialBloqueadoAnterior, QStringLiteral("Material"),
                                       ui::MB_ICONINFORMATION);
        campo("ProdutoPara").SetAsString(QString());
        campo("DescricaoProdutoPara").SetAsString(QString());
        return;
    }
    edita();
    const QString unidade = q->FieldByName(QStringLiteral("UNIDADE_MEDIDA_PRINCIPAL")).AsString();
    const QString unidadeEntrada = q->FieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).AsString();
    campo("DescricaoProdutoPara").SetAsString(q->FieldByName(QStringLiteral("NOME")).AsString());
    if (segunda()) {
        // For a material kept in "UN" and a document in "CX", UnidadeEstoque gets "UN".
        // UnidadeMaterial gets "CX" if the material converts into it and the unit is registered,
        // else "UN".
        campo("UnidadeEstoque").SetAsString(unidade);
        campo("UnidadeMaterial").SetAsString(unidadeEntrada);
        if (!unidadeEntrada.isEmpty())
            AtualizaFatorConversao(codigo, unidadeEntrada);
    } else {
        campo("UnidadeMaterial").SetAsString(unidade);
    }
    m_ordens.verificaOrdemCompraDireta();
    aplicaDestino(material);
    // Looked up for the document's unit, after the second generation's lookup for the entry unit,
    // so this is the last result handed to defineFator.
    AtualizaFatorConversao(codigo, campo("UnidadeMedida").AsString());
}

void GradeItensAnterior::aplicaDestino(const QVariant& material) {
    const DestinoMaterial destino = m_ordens.Destino(material, *this);
    edita();
    // A material without a destination warehouse gets 0, not null, replacing whatever the row
    // held.
    campo("CodigoAlmoxarifado").SetValue(destino.almoxarifado.isValid() ? destino.almoxarifado : QVariant(0));
    campo("AplicacaoDireta").SetAsInteger(destino.aplicacaoDireta);
}

void GradeItensAnterior::atualizaMateriaisGrade() {
    db::MemDataSet& d = m_dados;
    if (d.IsEmpty() || campo("ProdutoPara").AsString().isEmpty())
        return;
    // The pending edit is posted before the cursor moves to other rows.
    gravaLinha();
    const db::Bookmark atual = d.GetBookmark();
    // The rows are listed before any is touched, because the work below edits and posts them and
    // should not depend on the cursor's movement.
    std::vector<db::Bookmark> linhas;
    for (d.First(); !d.Eof(); d.Next())
        linhas.push_back(d.GetBookmark());
    for (const db::Bookmark linha : linhas) {
        d.GotoBookmark(linha);
        if (campo("ProdutoPara").AsString().isEmpty())
            continue;
        atualizaDadosMaterial();
        gravaLinha();
        // A row of direct application takes its cost distribution from the document's orders.
        const QString produto = campo("ProdutoPara").AsString();
        // The product was read again after the refresh, which may have emptied it. The code test
        // then keeps a row without a product from generating a distribution, even if its
        // AplicacaoDireta is still 1.
        if (campo("AplicacaoDireta").AsInteger() == 1 && !m_linhas.RxMemoryOrdemCompra.IsEmpty() &&
            CodigoDoTexto(produto).isValid())
            m_ordens.geraDistribuicaoCustoItem(ChaveDoCampo(CodigoDoTexto(produto)));
    }
    d.GotoBookmark(atual);
}

void GradeItensAnterior::AtualizaFatorConversao(const QString& codigoMaterial, const QString& unidade) {
    const QVariant material = CodigoDoTexto(codigoMaterial);
    // A text that is not a material code leaves the current factor untouched.
    if (!material.isValid())
        return;
    defineFator(le(kFatorAnterior, {{QStringLiteral("material"), material},
                                    {QStringLiteral("unidade"), NuloSeVazio(unidade)}}));
}

void GradeItensAnterior::fatorConversaoChange() {
    // A null factor converts nothing, so the quantities stay as they are.
    if (campo("FatorConversao").IsNull())
        return;
    edita();
    converteQuantidade(segunda());
}

// --- after the save

void GradeItensAnterior::atualizaDadosCustoMedioUnitario(core::Chave SQ_NotaEntrada) {
    if (!m_importacao.GeraCustoMedio())
        return;
    // This one row serves the costing both as the invoice and as its DIFAL facts. In its framing
    // the first case wins: a party under Simples Nacional gives 2 even on a return from a final
    // consumer, which alone would give 1.
    auto nota = xelpa::AbreConsulta(QString::fromUtf8(kSqlNotaDoCusto),
                                    {{QStringLiteral("nota"), SQ_NotaEntrada.valor()}});
    if (nota->Eof())
        return;
    std::unique_ptr<db::Query> itens(xelpa::CriaConsulta(nullptr, QStringLiteral("Q_Item_Entrada"),
                                                         QString::fromUtf8(kSqlItensDoCusto), QString(),
                                                         QString::fromUtf8(kSqlGravaCusto)));
    xelpa::DefineParametros(*itens, {{QStringLiteral("nota"), SQ_NotaEntrada.valor()}});
    itens->Open();
    if (itens->IsEmpty())
        return;
    db::UnitOfWork unidade(*itens);
    for (itens->First(); !itens->Eof(); itens->Next()) {
        // The row must be in edit first, as Valor_Unitario does nothing otherwise. The costing
        // object is created anew for each item, so its old and new values do not carry over from
        // one item to the next.
        itens->Edit();
        // The first generation costs as the older item editor, the second as the current one.
        CustoItemLegado custo(*nota, *nota, *itens);
        if (segunda())
            custo.Valor_Unitario_Novo();
        else
            custo.Valor_Unitario();
        itens->Post();
    }
    // The costed items are sent together after the loop, through kSqlGravaCusto, which finds each
    // by its original key and writes just the cost, DIFAL and depreciation columns.
    unidade.Apply(*itens);
    unidade.Commit();
}

// --- the mapping's rows at once

void GradeItensAnterior::PreparaLote(const std::vector<LinhaGradeXml>& linhas) {
    // A new batch replaces the previous one even when no row has a usable material, so results of
    // an earlier document are not kept.
    m_lote = std::make_unique<LoteConsultasXml>();
    std::vector<QVariantMap> materiais, fatores, destinos, aplicacoes;
    for (const LinhaGradeXml& l : linhas) {
        const QVariant m = CodigoDoTexto(l.material);
        if (!m.isValid())
            continue;
        // The parameters are built just as atualizaDadosMaterial builds them, including null for
        // an empty unit. A change to one side has to be made on the other, or the preloaded sets
        // no longer correspond to the queries the rows run.
        materiais.push_back(
            {{QStringLiteral("material"), m}, {QStringLiteral("unidade"), NuloSeVazio(l.unidadeMedida)}});
        destinos.push_back(
            {{QStringLiteral("material"), m}, {QStringLiteral("empresa"), m_importacao.Empresa().valor()}});
    }
    if (materiais.empty())
        return;
    // Materials come before factors because the unit each one is taken in, needed for the second
    // set of factors, is read from this result.
    m_lote->PrecarregaJuntas({{kMaterialAnterior, materiais}, {SqlDestinoSemOrdens(), destinos}});
    // The factors of the document's unit and of the unit the material is taken in.
    fatores = materiais;
    for (const QVariantMap& mu : materiais) {
        const QVariant unidade =
            m_lote->Valor(kMaterialAnterior, mu, QStringLiteral("CODIGO_UNIDADE_MEDIDA"));
        // If material 15 is kept in "UN" and does not convert into the document's "CX", the
        // factors asked for are (15, "CX") and (15, "UN"). A material the query did not return
        // adds no second pair.
        if (unidade.isValid())
            fatores.push_back({{QStringLiteral("material"), mu.value(QStringLiteral("material"))},
                               {QStringLiteral("unidade"), NuloSeVazio(unidade.toString())}});
    }
    m_lote->Precarrega(kFatorAnterior, fatores);
}

} // namespace xml_import
