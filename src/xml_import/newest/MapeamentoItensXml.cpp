/*
 * Turns the items of an NF-e, or the one service of a CT-e, into posted rows of the item dataset.
 * It first collects the normalised keys of the document and asks the port for mappings, rules and
 * earlier entries. Only then does it append, fill and post the rows one by one. Values go through
 * the field helpers, and later steps read them back from the row, so the order of writes matters.
 * The fiscal classification found with the material is kept as state and selects the tax rule
 * applied next. Decisions besides the rows are stored as they are made and remain readable after a
 * failure.
 */
#include "xml_import/newest/MapeamentoItensXml.h"

#include "platform/core/Exception.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Types.h"
#include "xml_import/newest/GradeItensXml.h"
#include "xml_import/reading/ImpostosXml.h"
#include "xml_import/shared/NormalizaDepara.h"

#include <QScopeGuard>

namespace xml_import {
namespace {

using core::Decimal;

// Line separator of the messages built below: a lone carriage return, without a line feed.
const QChar kCR(13);

// Looks a key up without inserting it, returning a copy of the value. An absent key gives nullopt,
// which callers can tell apart from a key mapped to an empty text.
template <typename Mapa, typename Chave>
std::optional<typename Mapa::mapped_type> Procura(const Mapa& mapa, const Chave& chave) {
    const auto it = mapa.find(chave);
    return it == mapa.end() ? std::nullopt : std::optional<typename Mapa::mapped_type>(it->second);
}

} // namespace

// The constructor arguments are kept as references, the input and the category included, so they
// must all outlive this object; a temporary passed here would dangle by the time the mapping runs.
MapeamentoItensXml::MapeamentoItensXml(const EntradaMapeamentoXml& entrada, db::MemDataSet& itens,
                                       GradeItensXml& grade, const xelpa::ContextoRegras& contexto,
                                       FonteMapeamento& fonte, const CategoriaEntradaXml& categoria)
    : m_entrada(entrada)
    , m_itens(itens)
    , m_grade(grade)
    , m_contexto(contexto)
    , m_fonte(fonte)
    , m_categoria(categoria) {}

// The two paths are exclusive: whatever is not flagged as an NF-e is handled as a CT-e with one
// row.
void MapeamentoItensXml::buscaDeParaCategoria() {
    if (m_entrada.nfe)
        mapeiaNFe();
    else
        mapeiaCTe();
}

// --- writing the row

// A field of the rows, found by its name once.
db::Field& MapeamentoItensXml::campo(const char* nome) {
    // The cache is keyed by the pointer, not by the text. Names must therefore be literals or
    // other storage that lives as long as this object. The same name at another address only costs
    // a second lookup, but a reused buffer would return the wrong field.
    db::Field*& f = m_campos[nome];
    if (!f)
        f = &m_itens.FieldByName(QLatin1String(nome));
    return *f;
}

void MapeamentoItensXml::texto(const char* nome, const QString& valor) {
    campo(nome).SetAsString(valor);
}

void MapeamentoItensXml::decimal(const char* nome, const Decimal& valor) {
    campo(nome).SetAsBCD(valor);
}

// An amount of the document goes into its field only when it was written.
void MapeamentoItensXml::decimal(const char* nome, const std::optional<Decimal>& valor) {
    if (valor)
        decimal(nome, *valor);
}

// Reads the current row rather than the document, so it sees the row's initial values when the
// document gave no amount, as well as anything written earlier.
Decimal MapeamentoItensXml::valor(const char* nome) {
    return campo(nome).AsBCD();
}

// The material runs the grid's material rule (name, units, factor, warehouse); the row stays in edit.
void MapeamentoItensXml::material(const QString& codigo) {
    // Setting the product can leave the dataset in browse state; without the Edit, the field
    // writes that follow would find no row open for change.
    db::MemDataSet& d = m_itens;
    texto("ProdutoPara", codigo);
    if (d.State() == db::DataSetState::Browse)
        d.Edit();
}

// --- the entry tax rules

invoice_items::ChavesRegraEntrada ChavesDaRegra(const ParteDaRegraXml& parte, core::Chave categoria,
                                                bool devolucao, const QDate& dataEntrada) {
    invoice_items::ChavesRegraEntrada c;
    c.categoria = categoria.valor();
    c.ufOrigem = parte.uf;
    c.ufDestino = parte.ufEmpresa;
    c.natureza = parte.classificacao.natureza;
    // A return is keyed by the customer framing, any other entry by the supplier framing.
    // FatosDaRegra makes the same choice for the description, so both must change together for the
    // message to name the key that was searched.
    c.enquadramento =
        devolucao ? parte.classificacao.enquadramentoCliente : parte.classificacao.enquadramentoFornecedor;
    c.entidade = parte.entidade.valor();
    // The rules are searched by day, so the time is fixed at midnight. An empty entry date stays
    // an invalid QDateTime.
    c.dataEntrada = QDateTime(dataEntrada, QTime(0, 0));
    return c;
}

// The category number comes from the input, while the return flag comes from the category row;
// only the value 1 counts as a return.
invoice_items::ChavesRegraEntrada MapeamentoItensXml::chavesRegras() const {
    return ChavesDaRegra(m_entrada.parte, m_entrada.categoria, m_categoria.devolucao == 1,
                         m_entrada.dataEntrada);
}

// Replaces the whole set of rules held, so the classifications of the document have to be asked
// for in a single call. The CT-e uses this; the NF-e reads its rules together with the grid's
// lookups.
void MapeamentoItensXml::leRegras(const std::set<qint64>& classificacoes) {
    m_regras = m_fonte.Regras(chavesRegras(), classificacoes);
}

const RegraDoImposto& RegraDe(ImpostoDaRegra imposto) {
    using invoice_items::RegrasEntradaLote;
    // Indexed by the enum's numeric value, so the entries must stay in the order Icms, Ipi,
    // PisCofins. Within an entry the writes run from top to bottom: for ICMS, element 8 goes into
    // CfopPara before element 9 goes into IcmsPara. Being static, the table lets callers keep the
    // returned reference.
    static const RegraDoImposto regras[] = {
        {"ICMS",
         &RegrasEntradaLote::icms,
         {{"id_parametro_imp_ent_ICMS", 0},
          {"CfopPara", 8},
          {"IcmsPara", 9},
          {"AliquotaIcms", 10},
          {"ReducaoIcms", 11},
          {"FORMATO_ICMS_ST_RETIDO", 25, true}}},
        {"IPI",
         &RegrasEntradaLote::ipi,
         {{"id_parametro_imp_ent_IPI", 0}, {"IpiPara", 5}, {"AliquotaIPI", 6}}},
        {"PISCOFINS",
         &RegrasEntradaLote::pisCofins,
         {{"id_parametro_imp_ent_PISCOFINS", 0},
          {"CofinsPara", 8},
          {"AliquotaPis", 9},
          {"AliquotaCofins", 10}}},
    };
    return regras[int(imposto)];
}

invoice_items::TRetornaRegra RegraDaClassificacao(const invoice_items::RegrasPorClassificacao& regras,
                                                  qint64 classificacao) {
    // A missing classification becomes an empty rule instead of an error here; aplicaRegra tests
    // for it and raises the message.
    return Procura(regras, classificacao).value_or(invoice_items::TRetornaRegra{});
}

QVariant ElementoDaRegra(const invoice_items::TRetornaRegra& regra, int elemento) {
    // A rule row that ends early clears the field with a null instead of reading past the end:
    // with 9 elements, index 8 is read and index 25 gives null.
    return elemento < regra.size() ? regra.at(elemento) : QVariant();
}

FatosDaRegraXml FatosDaRegra(const ParteDaRegraXml& parte, qint64 classificacao, const db::DataSet& itens,
                             const CategoriaEntradaXml& categoria, const QDate& dataEntrada) {
    FatosDaRegraXml f;
    // Product and description come from the dataset's current row, so both must already be written
    // when a rule is applied; otherwise the message would name a blank item.
    f.produto = itens.FieldByName(QStringLiteral("ProdutoPara")).AsString();
    f.descricaoProduto = itens.FieldByName(QStringLiteral("ProdutoDescricao")).AsString();
    f.categoria = categoria.codigo;
    f.descricaoCategoria = categoria.descricao;
    f.ufOrigem = parte.uf;
    f.ufDestino = parte.ufEmpresa;
    f.natureza = parte.classificacao.natureza;
    f.enquadramento = categoria.devolucao == 1 ? parte.classificacao.enquadramentoClienteDescricao
                                               : parte.classificacao.enquadramentoFornecedorDescricao;
    f.dataEntrada = dataEntrada;
    f.entidade = parte.entidade;
    f.fornecedor = parte.nome;
    f.classificacao = classificacao;
    return f;
}

QString MensagemRegraNaoEncontrada(const char* imposto, const FatosDaRegraXml& f) {
    // Compares the text through QLatin1String, because comparing the char pointers would compare
    // addresses.
    const bool ipi = QLatin1String(imposto) == QLatin1String("IPI");
    QString m = QStringLiteral("Não foi encontrado uma Regra de impostos de %1 para entrada desse produto: ")
                    .arg(QLatin1String(imposto)) +
                kCR + QStringLiteral(" Produto: ") + f.produto + QStringLiteral(" - ") + f.descricaoProduto +
                kCR + QStringLiteral(" Categoria: ") + f.categoria.texto() + QStringLiteral(" - ") +
                f.descricaoCategoria + kCR;
    // An invalid date formats as an empty text, so the message keeps its date line with nothing
    // after the label.
    const QString data = f.dataEntrada.toString(QStringLiteral("dd/MM/yyyy"));
    if (ipi)
        return m + QStringLiteral(" Fornecedor: ") + f.entidade.texto() + QStringLiteral(" - ") +
               f.fornecedor + kCR + QStringLiteral(" Data Entrada: ") + data + kCR +
               QStringLiteral("Classificação Fiscal: ") + QString::number(f.classificacao);
    m += QStringLiteral(" UF Origem: ") + f.ufOrigem + kCR + QStringLiteral(" UF Destino: ") + f.ufDestino +
         kCR + QStringLiteral(" Natureza: ") + QString::number(f.natureza) + kCR +
         QStringLiteral(" Enquadramento: ") + f.enquadramento;
    if (QLatin1String(imposto) == QLatin1String("ICMS"))
        m += kCR + QStringLiteral(" Data Entrada: ") + data;
    // PISCOFINS ends without the entry date; only the ICMS and IPI texts carry it.
    return m;
}

QString MensagemErroRegra(const char* imposto, const QString& falha) {
    return QStringLiteral("Ocorreu um erro ao buscar as Regras de Impostos de %1: ")
               .arg(QLatin1String(imposto)) +
           kCR + falha;
}

FatosDaRegraXml MapeamentoItensXml::fatosDaRegra() {
    // The category number as the importer holds it (the row of the category read may be the test's).
    FatosDaRegraXml f =
        FatosDaRegra(m_entrada.parte, m_classificacao, m_itens, m_categoria, m_entrada.dataEntrada);
    f.categoria = m_entrada.categoria;
    return f;
}

// A rule's step: any failure (the rule missing, a value the grid refuses) reaches the user wrapped in
// the step's text and stops the mapping; a refusal already shown stops it silently.
template <typename Passo> void MapeamentoItensXml::passoDaRegra(const char* imposto, Passo passo) {
    // EAbort has to be caught ahead of the general handler, or a stop the user has already been
    // told about would be reported a second time. Exceptions outside core::Exception pass through
    // unwrapped.
    try {
        passo();
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& e) {
        m_contexto.Recusa(MensagemErroRegra(imposto, e.Message()), ui::mtError);
    }
}

// A rule's step: the rule of the item's classification, its elements written to their fields.
void MapeamentoItensXml::aplicaRegra(ImpostoDaRegra imposto) {
    // The table gives a pointer to member that selects this tax's rules inside m_regras. The rules
    // must have been read and m_classificacao set for the current row before this runs.
    const RegraDoImposto& regra = RegraDe(imposto);
    passoDaRegra(regra.nome, [&] {
        const invoice_items::TRetornaRegra r = RegraDaClassificacao(m_regras.*regra.regras, m_classificacao);
        // Thrown inside the step on purpose of the wrapper: for ICMS the user reads "Ocorreu um
        // erro ao buscar as Regras de Impostos de ICMS: " and, on the next line, the text of the
        // missing rule.
        if (!invoice_items::RegraEncontrada(r))
            throw core::Exception(MensagemRegraNaoEncontrada(regra.nome, fatosDaRegra()));
        for (const EscritaDaRegra& e : regra.escritas)
            campo(e.campo).SetValue(ElementoDaRegra(r, e.elemento));
    });
}

// --- NF-e

std::array<QuantiaDoItemXml, 6> QuantiasPisCofins(const ItemXml& i) {
    // The entries hold references to the item's amounts rather than copies, so the array may only
    // be used while the item is alive.
    return {{{"AliquotaCofins", i.cofins.aliquota},
             {"BaseCalculoCofins", i.cofins.base},
             {"ValorCofins", i.cofins.valor},
             {"AliquotaPis", i.pis.aliquota},
             {"BaseCalculoPIS", i.pis.base},
             {"ValorPIS", i.pis.valor}}};
}

void MapeamentoItensXml::mapeiaNFe() {
    // Stored before any read, so it is available even when a later step stops the mapping.
    m_resultado.calculaQtd = m_categoria.informarQtdeAuxMovEstoque;
    const std::vector<ItemXml>& itens = m_entrada.itens;
    GradeItensXml& grade = m_grade;
    const bool automatico = grade.vImpostoEntradaAutomatico;

    // Every item's remembered mappings, earlier entries and rules, read before the first row.
    PedidoDepara pedido;
    pedido.cnpjEmitente = m_entrada.cnpjEmitente;
    pedido.categoria = m_entrada.categoria;
    pedido.codigoEmpresa = m_entrada.empresa;
    for (const ItemXml& i : itens) {
        // Unusable keys are left out: an empty supplier code, a CFOP that gives no valid number,
        // an empty PIS/COFINS situation. ICMS and IPI keys are always added, even for an item
        // without a situation. The later lookups must use these same normalising functions, or
        // they would miss what was read.
        if (const QString p = CodigoFornecedorDepara(i.cProd); !p.isEmpty())
            pedido.produtos.insert(p);
        if (const QVariant c = CfopDepara(i.cfop); c.isValid())
            pedido.cfops.insert(c.toLongLong());
        pedido.icms.insert(SituacaoIcmsDepara(i.icms.cst));
        pedido.ipi.insert(SituacaoIpiDepara(i.ipi.cst));
        if (const QString c = SituacaoPisCofinsDepara(i.cofins.cst); !c.isEmpty())
            pedido.pisCofins.insert(c);
    }
    m_depara = m_fonte.Depara(pedido);
    // Published as soon as it is read, so a rule missing on the first row still leaves the
    // mappings available to the caller.
    m_resultado.deparaLido = m_depara;
    auto produto = [&](const ItemXml& i) {
        return Procura(m_depara.produtos, CodigoFornecedorDepara(i.cProd));
    };
    // Gives nullopt both for a CFOP that is no valid number and for one without a mapping; the
    // rows treat the two alike.
    auto cfopPara = [&](const ItemXml& i) -> std::optional<QString> {
        const QVariant c = CfopDepara(i.cfop);
        return c.isValid() ? Procura(m_depara.cfops, c.toLongLong()) : std::nullopt;
    };

    // Stays empty with automatic taxes, where the IPI situation comes from the rule instead.
    std::map<ChaveLancamento, QString> ultimos;
    std::vector<LinhaGradeXml> linhas;
    std::set<qint64> classificacoes;
    if (automatico) {
        // An item without a remembered product asks for classification 0, the same value its row
        // uses later, so the lookup there matches what was requested.
        for (const ItemXml& i : itens)
            classificacoes.insert(produto(i) ? produto(i)->idClassificacaoFiscal : 0);
    } else {
        // Earlier entries are needed only for items with a known product and no IPI situation. An
        // unmapped CFOP enters the key as 0; the lookup in the row loop builds its key the same
        // way and must stay in step. The set keeps repeated items from being asked for twice.
        std::set<ChaveLancamento> chaves;
        for (const ItemXml& i : itens)
            if (const auto p = produto(i); p && i.ipi.cst.isEmpty())
                chaves.insert(
                    {p->codigoMaterial, cfopPara(i) ? cfopPara(i)->toLongLong() : 0, p->codigoFornecedor});
        ultimos = m_fonte.UltimosLancamentos(chaves);
    }
    // One entry per item, repeats included; an item without a remembered product goes in with its
    // material left unset.
    for (const ItemXml& i : itens) {
        LinhaGradeXml l;
        l.unidadeMedida = i.uCom;
        if (const auto p = produto(i))
            l.material = p->codigoMaterial;
        linhas.push_back(l);
    }
    // With automatic taxes the rules are read with the grid's lookups.
    if (automatico)
        m_regras = m_fonte.RegrasEPreparaGrade(chavesRegras(), classificacoes, grade, linhas);
    else
        m_fonte.PreparaGrade(grade, linhas);
    // Closes the grid's batch on every way out from here, including an exception raised by a
    // missing rule. It is armed only after the preparation has succeeded.
    const auto encerra = qScopeGuard([&grade] { grade.EncerraLote(); });

    db::MemDataSet& d = m_itens;
    for (const ItemXml& i : itens) {
        // The row stays open until the Post at the end of the loop; an exception in between leaves
        // it unposted.
        d.Append();
        texto("ProdutoDe", i.cProd);
        texto("ProdutoDescricao", i.xProd);
        campo("id_item").SetAsInteger(i.nItem);
        decimal("ProdutoQtde", i.qCom);
        texto("UnidadeMedida", i.uCom);
        decimal("ProdutoUnitario", i.vUnCom);
        decimal("ProdutoValor", i.vProd);
        decimal("ValorFrete", i.vFrete);
        decimal("DescontoItem", i.vDesc);
        decimal("DespesasAcessorias", i.vOutro);
        // The net value: less the discount, plus the other expenses (not the freight).
        Decimal liquido = valor("ProdutoValor");
        // Only positive amounts count. With a product value of 100, a discount of 10, other
        // expenses of 5 and freight of 7, the net value is 95.
        if (valor("DescontoItem") > Decimal())
            liquido -= valor("DescontoItem");
        if (valor("DespesasAcessorias") > Decimal())
            liquido += valor("DespesasAcessorias");
        decimal("ProdutoValorLiquido", liquido);
        texto("CfopDe", i.cfop);

        const std::optional<MaterialFornecedorXml> p = produto(i);
        if (p) {
            // Set before the tax steps, which use it to pick the rule. It is a member and would
            // otherwise keep the previous item's classification, which is why the branch without a
            // product resets it to 0.
            m_classificacao = p->idClassificacaoFiscal;
            material(p->codigoMaterial);
        } else {
            m_classificacao = 0;
            texto("ProdutoPara", QString());
            texto("DescricaoProdutoPara", QString());
            campo("CodigoAlmoxarifado").Clear();
            campo("AplicacaoDireta").Clear();
        }
        // Kept apart from the CfopPara field because it also forms the key of the earlier entry
        // used for the IPI.
        const std::optional<QString> cfop = cfopPara(i);

        // ICMS
        texto("IcmsDe", SituacaoDe(i.icms.cst));
        const std::optional<QString> icmsPara = Procura(m_depara.icms, SituacaoIcmsDepara(i.icms.cst));
        if (automatico) {
            aplicaRegra(ImpostoDaRegra::Icms);
            // Runs after the rule and adds the document's ST amounts, leaving a field alone when
            // the document has none. It is a step of its own so that a refused value is reported
            // with the ICMS text.
            passoDaRegra("ICMS", [&] {
                decimal("ALIQUOTA_ICMS_ST_RETIDO", i.icms.aliquotaST);
                decimal("BASE_CALCULO_ICMS_ST_RETIDO", i.icms.baseST);
                decimal("ALIQUOTA_RED_ICMS_ST_RETIDO", i.icms.reducaoST);
                decimal("VALOR_ICMS_ST_RETIDO", i.icms.valorST);
            });
        } else {
            // Without a mapping the target is written as empty text.
            texto("CfopPara", cfop.value_or(QString()));
            texto("IcmsPara", icmsPara.value_or(QString()));
        }

        // IPI
        texto("IpiDe", SituacaoDe(i.ipi.cst));
        if (automatico) {
            aplicaRegra(ImpostoDaRegra::Ipi);
        } else {
            texto("IpiPara", Procura(m_depara.ipi, SituacaoIpiDepara(i.ipi.cst)).value_or(QString()));
            // Without the document's IPI situation, an earlier entry of the material, mapped CFOP and
            // supplier gives it, over any mapping.
            if (i.ipi.cst.isEmpty() && p)
                if (const auto u =
                        Procura(ultimos, ChaveLancamento{p->codigoMaterial, cfop ? cfop->toLongLong() : 0,
                                                         p->codigoFornecedor}))
                    texto("IpiPara", *u);
        }

        // PIS/COFINS: the column shows the PIS situation, the mapping is the COFINS one's.
        texto("CofinsDe", SituacaoDe(i.cofins.cst));
        texto("CofinsDe", SituacaoDe(i.pis.cst));
        if (automatico) {
            aplicaRegra(ImpostoDaRegra::PisCofins);
            // Set only after the three rules have been applied to a row, so it stays unset if the
            // first row stops on a missing rule.
            m_resultado.regrasVisiveis = true;
        } else {
            // The document's amounts must be written first, because the default rates below look
            // at the bases they leave in the row.
            for (const QuantiaDoItemXml& q : QuantiasPisCofins(i))
                decimal(q.campo, q.valor);
            if (const auto pc = Procura(m_depara.pisCofins, SituacaoPisCofinsDepara(i.cofins.cst))) {
                struct Taxa {
                    const std::optional<Decimal>& padrao;
                    const char* aliquota;
                    const char* base;
                    const char* valor;
                };
                for (const Taxa& t :
                     {Taxa{pc->aliquotaPis, "AliquotaPis", "BaseCalculoPIS", "ValorPIS"},
                      Taxa{pc->aliquotaCofins, "AliquotaCofins", "BaseCalculoCofins", "ValorCofins"}}) {
                    // A mapping without a default rate, or with one of zero or less, leaves the
                    // document's rate, base and value as they are. PIS and COFINS are decided
                    // separately.
                    if (!t.padrao || !(*t.padrao > Decimal()))
                        continue;
                    // The default rate recomputes the value, over the net value when the base is 0.
                    decimal(t.aliquota, *t.padrao);
                    // The net value does not include the IPI yet, since that is added further
                    // down.
                    if (valor(t.base).IsZero())
                        decimal(t.base, valor("ProdutoValorLiquido"));
                    // With a net value of 200, a base of 0 and a rate of 1.65, the base becomes
                    // 200 and the value 3.30. Ties go to the even cent: 1.65 on a base of 50 is
                    // 0.825 and becomes 0.82.
                    decimal(t.valor, Decimal::Div(*t.padrao * valor(t.base), Decimal(100), 2,
                                                  core::RoundingMode::HalfEven));
                    // One item with a default rate is enough to allow the change for the whole
                    // grid; nothing in this mapping turns it off again.
                    grade.permiteAlterarAliqPISCOFINS = true;
                }
                texto("CofinsPara", pc->para);
            } else {
                // The document's PIS and COFINS amounts written above remain; only the target
                // situation is blank.
                texto("CofinsPara", QString());
            }
        }

        // The document's ICMS and IPI values, without automatic taxes.
        if (!automatico) {
            decimal("AliquotaIcms", i.icms.aliquota);
            decimal("AliquotaIcmsST", i.icms.aliquotaST);
            decimal("AliquotaIPI", i.ipi.aliquota);
            decimal("ReducaoIcms", i.icms.reducao);
            decimal("BaseCalculoIcms", i.icms.base);
            decimal("BaseCalculoIcmsST", i.icms.baseST);
            decimal("BaseCalculoIPI", i.ipi.base);
            decimal("ValorIcms", i.icms.valor);
            decimal("ValorIcmsST", i.icms.valorST);
            // The document's ST figures fill two groups of fields here: the ICMS ST ones and the
            // retained ST ones.
            decimal("VALOR_ICMS_ST_RETIDO", i.icms.valorST);
            decimal("ALIQUOTA_ICMS_ST_RETIDO", i.icms.aliquotaST);
            decimal("ALIQUOTA_RED_ICMS_ST_RETIDO", i.icms.reducaoST);
            decimal("BASE_CALCULO_ICMS_ST_RETIDO", i.icms.baseST);
            // Retained ST of the supplier: only a value that is not zero.
            db::Field& formato = campo("FORMATO_ICMS_ST_RETIDO");
            if (i.icms.valorST && !i.icms.valorST->IsZero())
                formato.SetAsInteger(1);
            else
                formato.Clear();
            if (i.ipi.valor) {
                // Adds to the net value computed at the start of the row: 95 with an IPI of 9.50
                // becomes 104.50. It must run once per row, as each run would add the tax again.
                const Decimal ipi = *i.ipi.valor;
                decimal("ValorIPI", ipi);
                decimal("ProdutoValorLiquido", valor("ProdutoValorLiquido") + ipi);
                // The IPI joins a PIS base the document gives, never the COFINS base.
                if (!valor("BaseCalculoPIS").IsZero())
                    decimal("BaseCalculoPIS", valor("BaseCalculoPIS") + ipi);
            }
            m_resultado.regrasVisiveis = false;
        }
        // Posted last, once the product, net value and taxes are complete.
        d.Post();
    }
}

// --- CT-e

void MapeamentoItensXml::mapeiaCTe() {
    // Same plan as for an NF-e, but without the grid's batch and with the freight parameter in
    // place of a remembered product. An empty item list makes at(0) throw before a row is
    // appended.
    GradeItensXml& grade = m_grade;
    const bool automatico = grade.vImpostoEntradaAutomatico;
    // The document's single freight row.
    const ItemXml& i = m_entrada.itens.at(0);
    const QString& cfopDe = i.cfop;
    const IcmsItemXml& icms = i.icms;
    const QString& descricao = i.xProd;

    // Found by category and service description. Without a parameter the row has no material, and
    // its classification is 0.
    const std::optional<ParametroFreteXml> frete = m_fonte.ParametroFrete(m_entrada.categoria, descricao);
    PedidoDepara pedido;
    pedido.cnpjEmitente = m_entrada.cnpjEmitente;
    pedido.categoria = m_entrada.categoria;
    pedido.codigoEmpresa = m_entrada.empresa;
    if (const QVariant c = CfopDepara(cfopDe); c.isValid())
        pedido.cfops.insert(c.toLongLong());
    pedido.icms.insert(SituacaoIcmsDepara(icms.cst));
    // A CT-e item is treated as having no IPI situation, so the mapping for the empty one is
    // requested; the lookup further down must use the same key.
    pedido.ipi.insert(SituacaoIpiDepara(QString()));
    m_depara = m_fonte.Depara(pedido);
    m_resultado.deparaLido = m_depara;
    const QVariant cfopNumero = CfopDepara(cfopDe);
    const std::optional<QString> cfopPara =
        cfopNumero.isValid() ? Procura(m_depara.cfops, cfopNumero.toLongLong()) : std::nullopt;
    const std::optional<QString> icmsPara = Procura(m_depara.icms, SituacaoIcmsDepara(icms.cst));
    // Read before the Append, so a failed read leaves no half-made row behind.
    if (automatico)
        leRegras({frete ? frete->idClassificacaoFiscal : 0});

    db::MemDataSet& d = m_itens;
    d.Append();
    texto("ProdutoDe", QString());
    campo("id_item").SetAsInteger(i.nItem);
    texto("ProdutoDescricao", descricao);
    decimal("ProdutoUnitario", i.vUnCom);
    decimal("ProdutoValor", i.vProd);
    // The net value equals the product value, because discount, freight and other expenses are set
    // to zero for this row.
    decimal("ProdutoValorLiquido", valor("ProdutoValor"));
    decimal("ProdutoQtde", i.qCom);
    if (frete) {
        m_classificacao = frete->idClassificacaoFiscal;
        // The unit must be in the row before the product is set, because the material rule uses
        // it. The description is written after it, so the parameter's text is the one that
        // remains.
        texto("UnidadeMedida", frete->unidadeMedida);
        material(frete->codigoMaterial);
        texto("DescricaoProdutoPara", frete->materialDescricaoDe);
    } else {
        m_classificacao = 0;
        texto("UnidadeMedida", QString());
        texto("ProdutoPara", QString());
        texto("DescricaoProdutoPara", QString());
        campo("AplicacaoDireta").Clear();
    }
    texto("CfopDe", cfopDe);
    texto("IcmsDe", SituacaoDe(icms.cst));

    // Automatic taxes win even when a freight parameter exists; the parameter then supplies the
    // material and the classification whose rules are applied.
    if (automatico) {
        aplicaRegra(ImpostoDaRegra::Icms);
        aplicaRegra(ImpostoDaRegra::Ipi);
        aplicaRegra(ImpostoDaRegra::PisCofins);
        // Without a parameter the PIS and COFINS bases and values are set to zero, while the rates
        // written by the rule stay.
        if (!frete)
            for (const char* c : {"BaseCalculoCofins", "ValorCofins", "BaseCalculoPIS", "ValorPIS"})
                decimal(c, Decimal());
        m_resultado.regrasVisiveis = true;
    } else if (frete) {
        // The parameter's codes and rates; the category's ICMS mapping over the parameter's code.
        texto("IcmsPara", frete->cstIcms);
        // IPI and PIS/COFINS situations come from the parameter alone. The CFOP comes only from
        // the category's mapping and is blank when there is none.
        texto("IpiPara", frete->cstIpi);
        texto("CofinsPara", frete->cstPisCofins);
        decimal("AliquotaIPI", frete->aliquotaIpi);
        decimal("AliquotaPis", frete->aliquotaPis);
        decimal("AliquotaCofins", frete->aliquotaCofins);
        decimal("AliquotaIcms", frete->aliquotaIcms);
        texto("CfopPara", cfopPara.value_or(QString()));
        if (icmsPara)
            texto("IcmsPara", *icmsPara);
        m_resultado.regrasVisiveis = false;
    } else {
        // With neither rules nor a parameter, the row takes the category's mappings and the
        // document's ICMS amounts; IPI, PIS and COFINS amounts are set to zero.
        texto("IpiDe", QString());
        texto("CfopPara", cfopPara.value_or(QString()));
        texto("IcmsPara", icmsPara.value_or(QString()));
        for (const char* c : {"AliquotaIPI", "BaseCalculoIPI", "ValorIPI"})
            decimal(c, Decimal());
        // Unlike the ICMS and CFOP targets above, IpiPara is not blanked when there is no mapping;
        // it keeps what the new row holds.
        if (const auto ipi = Procura(m_depara.ipi, SituacaoIpiDepara(QString())))
            texto("IpiPara", *ipi);
        texto("CofinsDe", QString());
        texto("CofinsPara", QString());
        for (const char* c : {"AliquotaCofins", "BaseCalculoCofins", "ValorCofins", "AliquotaPis",
                              "BaseCalculoPIS", "ValorPIS"})
            decimal(c, Decimal());
        decimal("AliquotaIcms", icms.aliquota);
        decimal("AliquotaIcmsST", icms.aliquotaST);
        decimal("BaseCalculoIcms", icms.base);
        decimal("BaseCalculoIcmsST", icms.baseST);
        decimal("ValorIcms", icms.valor);
        decimal("ValorIcmsST", icms.valorST);
        m_resultado.regrasVisiveis = false;
    }
    // Applies to all three branches, whatever the document item carries in these amounts.
    for (const char* c : {"ValorFrete", "DescontoItem", "DespesasAcessorias"})
        decimal(c, Decimal());
    // The parameter's unit served the material rule only.
    texto("UnidadeMedida", QString());
    d.Post();
}

} // namespace xml_import
