#include "xml_import/older/MapeamentoAnterior.h"

#include "framework/U_XELPA_Fiscal.h"
#include "invoice_items/U_RegraImpostoEntrada.h"
#include "platform/core/Exception.h"
#include "platform/db/MemDataSet.h"
#include "platform/ui/Dialogs.h"
#include "xml_import/newest/MapeamentoItensXml.h"
#include "xml_import/older/GradeItensAnterior.h"
#include "xml_import/reading/ImpostosXml.h"
#include "xml_import/shared/NormalizaDepara.h"

#include <QScopeGuard>

namespace xml_import {
namespace {

using core::Decimal;

template <typename Mapa, typename Chave>
std::optional<typename Mapa::mapped_type> AchaDepara(const Mapa& mapa, const Chave& chave) {
    const auto it = mapa.find(chave);
    return it == mapa.end() ? std::nullopt : std::optional<typename Mapa::mapped_type>(it->second);
}

// An IPI situation the CT-e's rows without freight parameter are remembered under.
const QString kIpiDoFrete = QStringLiteral("053");

// A tax group's amounts as the working texts hold them: the decimal as written, empty for none.
QString TextoDoValor(const std::optional<Decimal>& valor) {
    return valor ? valor->ToString() : QString();
}

IcmsDoItem TextosDoGrupo(const IcmsItemXml& i) {
    return {i.cst,
            TextoDoValor(i.aliquota),
            TextoDoValor(i.base),
            TextoDoValor(i.valor),
            TextoDoValor(i.aliquotaST),
            TextoDoValor(i.baseST),
            TextoDoValor(i.valorST)};
}

TributoDoItem TextosDoGrupo(const TributoItemXml& t) {
    return {t.cst, TextoDoValor(t.aliquota), TextoDoValor(t.base), TextoDoValor(t.valor)};
}

// The situation of a working group cleared, its amounts kept.
void LimpaSituacao(std::optional<TributoDoItem>& t) {
    if (!t)
        t.emplace();
    t->cst.clear();
}

} // namespace

MapeamentoAnterior::MapeamentoAnterior(EntradaMapeamentoAnterior entrada, db::MemDataSet& itens,
                                       db::MemDataSet& ordens, GradeItensAnterior& grade,
                                       const xelpa::ContextoRegras& contexto, FonteMapeamento& fonte,
                                       CategoriaEntradaXml categoria)
    : m_entrada(std::move(entrada))
    , m_itensGrade(itens)
    , m_ordens(ordens)
    , m_grade(grade)
    , m_contexto(contexto)
    , m_fonte(fonte)
    , m_categoria(std::move(categoria)) {}

MapeamentoAnterior::~MapeamentoAnterior() = default;

bool MapeamentoAnterior::segunda() const {
    return m_entrada.geracao == Geracao::Segunda;
}

bool MapeamentoAnterior::automatico() const {
    return segunda() && m_entrada.automatico;
}

// --- writing the row

db::Field& MapeamentoAnterior::campo(const char* nome) {
    return m_itensGrade.FieldByName(QLatin1String(nome));
}

void MapeamentoAnterior::texto(const char* nome, const QString& valor) {
    campo(nome).SetAsString(valor);
}

void MapeamentoAnterior::decimal(const char* nome, const Decimal& valor) {
    campo(nome).SetAsBCD(valor);
}

// An amount of the document goes into its field only when it was written.
void MapeamentoAnterior::decimal(const char* nome, const std::optional<Decimal>& valor) {
    if (valor)
        decimal(nome, *valor);
}

// The product runs the grid's product resolution; the row stays in edit.
void MapeamentoAnterior::material(const QString& codigo) {
    texto("ProdutoPara", codigo);
    if (m_itensGrade.State() == db::DataSetState::Browse)
        m_itensGrade.Edit();
}

std::optional<QString> MapeamentoAnterior::cfopPara(const QString& cfop) const {
    const QVariant c = CfopDepara(cfop);
    return c.isValid() ? AchaDepara(m_depara.cfops, c.toLongLong()) : std::nullopt;
}

// A row of a freight parameter carries the ICMS its situation credits: the row's value at the row's
// rate, in cents with halves to the even neighbour (as the item editor rounds an ICMS value), so the
// components add up to the document's ICMS; without credit none. The save takes it as the item's ICMS.
void MapeamentoAnterior::icmsDoParametro() {
    const bool creditado = m_grade.IcmsCreditado(campo("IcmsPara").AsString());
    decimal("ValorIcms", creditado
                             ? xelpa::PorCento(campo("ProdutoValor").AsBCD(), campo("AliquotaIcms").AsBCD())
                                   .Round(2, core::RoundingMode::HalfEven)
                             : Decimal());
}

// --- the document's items

// The document's items; a CT-e's components each with its freight parameter.
void MapeamentoAnterior::prepara() {
    const bool nfe = m_entrada.nfe;
    if (segunda())
        m_resultado.calculaQtd = m_categoria.informarQtdeAuxMovEstoque;
    for (const ItemXml& item : m_entrada.itens) {
        ItemAnterior i;
        static_cast<ItemXml&>(i) = item;
        if (!nfe)
            i.parametro = m_fonte.ParametroFrete(m_categoria.codigo, i.xProd);
        m_documento.push_back(std::move(i));
    }
    m_itens = int(m_documento.size());

    // Every item's remembered mappings, read before the first row.
    PedidoDepara pedido;
    pedido.cnpjEmitente = m_entrada.cnpjEmitente;
    pedido.categoria = m_categoria.codigo;
    pedido.codigoEmpresa = m_entrada.empresa;
    std::set<qint64> classificacoes;
    for (const ItemAnterior& i : m_documento) {
        if (const QString p = CodigoFornecedorDepara(i.cProd); nfe && !p.isEmpty())
            pedido.produtos.insert(p);
        if (const QVariant c = CfopDepara(i.cfop); c.isValid())
            pedido.cfops.insert(c.toLongLong());
        pedido.icms.insert(SituacaoIcmsDepara(i.icms.cst));
        pedido.ipi.insert(SituacaoIpiDepara(nfe ? i.ipi.cst : kIpiDoFrete));
        if (const QString c = SituacaoPisCofinsDepara(i.cofins.cst); !c.isEmpty())
            pedido.pisCofins.insert(c);
        if (i.parametro)
            classificacoes.insert(i.parametro->idClassificacaoFiscal);
    }
    m_depara = m_fonte.Depara(pedido);
    if (automatico()) {
        classificacoes.insert(0);
        for (const auto& [codigo, p] : m_depara.produtos)
            classificacoes.insert(p.idClassificacaoFiscal);
        leRegras(classificacoes);
    }
    for (int n = 0; n < m_itens; ++n) {
        m_inicioDoItem.push_back(m_passos.size());
        if (nfe)
            passosNFe(n, m_documento[size_t(n)]);
        else
            passosCTe(n, m_documento[size_t(n)]);
    }
    m_preparado = true;
}

void MapeamentoAnterior::passo(int item, std::function<void()> faz, bool insere) {
    m_passos.push_back({item, insere, std::move(faz)});
}

// The item's row is written first and posted, so that it can be found again after a stop.
bool MapeamentoAnterior::vaiParaLinha(const Passo& p) {
    db::MemDataSet& d = m_itensGrade;
    if (p.insere)
        return true;
    if (d.State() != db::DataSetState::Browse) {
        if (d.GetBookmark() == m_linha)
            return true;
        d.Post();
    }
    if (!d.BookmarkValid(m_linha))
        return false;
    d.GotoBookmark(m_linha);
    d.Edit();
    return true;
}

void MapeamentoAnterior::DefineEntrada(const QDate& dataEntrada, bool automatico) {
    m_entrada.dataEntrada = dataEntrada;
    m_entrada.automatico = automatico;
}

void MapeamentoAnterior::buscaDeParaCategoria() {
    if (!m_preparado)
        prepara();
    if (Completo())
        return;
    // What the grid's rules read for the remaining rows, read at once.
    std::vector<LinhaGradeXml> linhas;
    for (size_t n = size_t(m_passos[m_proximo].item); n < m_documento.size(); ++n) {
        const ItemAnterior& i = m_documento[n];
        LinhaGradeXml l;
        l.unidadeMedida = i.parametro ? i.parametro->unidadeMedida : i.uCom;
        if (i.parametro)
            l.material = i.parametro->codigoMaterial;
        else if (const auto p = AchaDepara(m_depara.produtos, CodigoFornecedorDepara(i.cProd)))
            l.material = p->codigoMaterial;
        linhas.push_back(l);
    }
    GradeItensAnterior& grade = m_grade;
    grade.PreparaLote(linhas);
    const auto encerra = qScopeGuard([&grade] { grade.EncerraLote(); });
    while (m_proximo < m_passos.size()) {
        const Passo& p = m_passos[m_proximo];
        if (!vaiParaLinha(p)) {
            // The row went (its edit cancelled): the item is mapped again from its start.
            m_proximo = m_inicioDoItem[size_t(p.item)];
            continue;
        }
        // A refused step is left behind: the next call goes on after it.
        ++m_proximo;
        p.faz();
    }
}

// --- NF-e

void MapeamentoAnterior::passosNFe(int n, const ItemAnterior& i) {
    const bool segunda = this->segunda();
    const bool automatico = this->automatico();
    db::MemDataSet& d = m_itensGrade;
    passo(
        n,
        [this, &i, segunda, &d] {
            d.Append();
            texto("ProdutoDe", i.cProd);
            texto("ProdutoDescricao", i.xProd);
            if (segunda)
                campo("id_item").SetAsInteger(i.nItem);
            decimal("ProdutoQtde", i.qCom);
            texto("UnidadeMedida", i.uCom);
            decimal("ProdutoUnitario", i.vUnCom);
            decimal("ProdutoValor", i.vProd);
            if (segunda) {
                decimal("ValorFrete", i.vFrete);
                decimal("DescontoItem", i.vDesc);
                decimal("DespesasAcessorias", i.vOutro);
                // The net value: less the discount, plus the other expenses.
                Decimal liquido = campo("ProdutoValor").AsBCD();
                if (campo("DescontoItem").AsBCD() > Decimal())
                    liquido -= campo("DescontoItem").AsBCD();
                if (campo("DespesasAcessorias").AsBCD() > Decimal())
                    liquido += campo("DespesasAcessorias").AsBCD();
                decimal("ProdutoValorLiquido", liquido);
                if (!i.xPed.isEmpty()) {
                    m_ordens.Append();
                    m_ordens.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).SetAsString(i.xPed);
                    m_ordens.Post();
                }
            }
            texto("CfopDe", i.cfop);
            d.Post();
            m_linha = d.GetBookmark();
            d.Edit();
        },
        true);

    // The supplier's remembered product, by the issuer's tax id.
    passo(n, [this, &i, segunda] {
        if (const auto p = AchaDepara(m_depara.produtos, CodigoFornecedorDepara(i.cProd))) {
            if (segunda)
                m_classificacao = p->idClassificacaoFiscal;
            material(p->codigoMaterial);
            return;
        }
        if (segunda)
            m_classificacao = 0;
        texto("ProdutoPara", QString());
        texto("DescricaoProdutoPara", QString());
        campo("CodigoAlmoxarifado").Clear();
        campo("AplicacaoDireta").Clear();
    });
    if (!automatico)
        passo(n, [this, &i] { texto("CfopPara", cfopPara(i.cfop).value_or(QString())); });

    passo(n, [this, &i, automatico] {
        m_resultado.icms = TextosDoGrupo(i.icms);
        texto("IcmsDe", SituacaoDe(i.icms.cst));
        if (automatico)
            aplicaRegra(ImpostoDaRegra::Icms);
        else
            texto("IcmsPara", AchaDepara(m_depara.icms, SituacaoIcmsDepara(i.icms.cst)).value_or(QString()));
    });
    passo(n, [this, &i, automatico] {
        m_resultado.ipi = TextosDoGrupo(i.ipi);
        texto("IpiDe", SituacaoDe(i.ipi.cst));
        if (automatico)
            aplicaRegra(ImpostoDaRegra::Ipi);
        else
            texto("IpiPara", AchaDepara(m_depara.ipi, SituacaoIpiDepara(i.ipi.cst)).value_or(QString()));
    });
    // PIS/COFINS: the column shows the PIS situation, the mapping is the COFINS one's.
    passo(n, [this, &i, automatico] {
        m_resultado.cofins = TextosDoGrupo(i.cofins);
        texto("CofinsDe", SituacaoDe(i.cofins.cst));
        m_resultado.pis = TextosDoGrupo(i.pis);
        texto("CofinsDe", SituacaoDe(i.pis.cst));
        if (automatico) {
            aplicaRegra(ImpostoDaRegra::PisCofins);
            return;
        }
        for (const QuantiaDoItemXml& q : QuantiasPisCofins(i))
            decimal(q.campo, q.valor);
        const auto pc = AchaDepara(m_depara.pisCofins, SituacaoPisCofinsDepara(i.cofins.cst));
        texto("CofinsPara", pc ? pc->para : QString());
    });
    passo(n, [this, &i, segunda, automatico] {
        if (!automatico) {
            decimal("AliquotaIcms", i.icms.aliquota);
            decimal("AliquotaIcmsST", i.icms.aliquotaST);
            decimal("AliquotaIPI", i.ipi.aliquota);
            decimal("BaseCalculoIcms", i.icms.base);
            decimal("BaseCalculoIcmsST", i.icms.baseST);
            decimal("BaseCalculoIPI", i.ipi.base);
            decimal("ValorIcms", i.icms.valor);
            decimal("ValorIcmsST", i.icms.valorST);
            decimal("ValorIPI", i.ipi.valor);
        }
        if (segunda)
            m_resultado.regrasVisiveis = automatico;
        else {
            decimal("ValorFrete", i.vFrete);
            decimal("DescontoItem", i.vDesc);
            decimal("DespesasAcessorias", i.vOutro);
            texto("UnidadeMedida", i.uCom);
        }
    });
    passo(n, [&d] { d.Post(); });
}

// --- CT-e

void MapeamentoAnterior::passosCTe(int n, const ItemAnterior& i) {
    const bool segunda = this->segunda();
    const bool automatico = this->automatico();
    db::MemDataSet& d = m_itensGrade;
    passo(
        n,
        [this, &i, segunda, &d] {
            d.Append();
            texto("ProdutoDe", QString());
            if (segunda)
                campo("id_item").SetAsInteger(i.nItem);
            texto("ProdutoDescricao", i.xProd);
            decimal("ProdutoUnitario", i.vUnCom);
            decimal("ProdutoValor", i.vProd);
            if (segunda)
                decimal("ProdutoValorLiquido", campo("ProdutoValor").AsBCD());
            decimal("ProdutoQtde", i.qCom);
            d.Post();
            m_linha = d.GetBookmark();
            d.Edit();
        },
        true);
    const std::optional<QString> icmsPara = AchaDepara(m_depara.icms, SituacaoIcmsDepara(i.icms.cst));
    auto icmsDe = [this, &i] {
        m_resultado.icms = TextosDoGrupo(i.icms);
        texto("IcmsDe", SituacaoDe(i.icms.cst));
    };

    if (const std::optional<ParametroFreteXml>& p = i.parametro) {
        passo(n, [this, &p, segunda] {
            if (segunda)
                m_classificacao = p->idClassificacaoFiscal;
            texto("UnidadeMedida", p->unidadeMedida);
            material(p->codigoMaterial);
            // The stored component name replaces the material's.
            texto("DescricaoProdutoPara", p->materialDescricaoDe);
        });
        // The parameter's codes and rates, each a write the grid checks.
        passo(n, [this, &p] { texto("IcmsPara", p->cstIcms); });
        passo(n, [this, &p] { texto("IpiPara", p->cstIpi); });
        passo(n, [this, &p] { texto("CofinsPara", p->cstPisCofins); });
        passo(n, [this, &p] {
            decimal("AliquotaIPI", p->aliquotaIpi);
            decimal("AliquotaPis", p->aliquotaPis);
            decimal("AliquotaCofins", p->aliquotaCofins);
            decimal("AliquotaIcms", p->aliquotaIcms);
        });
        passo(n, [this, &i, automatico] {
            texto("CfopDe", i.cfop);
            if (!automatico)
                texto("CfopPara", cfopPara(i.cfop).value_or(QString()));
        });
        passo(n, [this, icmsDe, icmsPara, automatico] {
            icmsDe();
            // The category's ICMS mapping over the parameter's code.
            if (!automatico && icmsPara)
                texto("IcmsPara", *icmsPara);
        });
        if (!automatico)
            passo(n, [this] { icmsDoParametro(); });
        if (automatico) {
            passo(n, [this] { aplicaRegra(ImpostoDaRegra::Icms); });
            passo(n, [this] { aplicaRegra(ImpostoDaRegra::Ipi); });
            passo(n, [this] { aplicaRegra(ImpostoDaRegra::PisCofins); });
        }
        passo(n, [this, segunda, automatico] {
            if (segunda)
                m_resultado.regrasVisiveis = automatico;
        });
        passo(n, [&d] { d.Post(); });
        return;
    }

    passo(n, [this, segunda] {
        texto("UnidadeMedida", QString());
        texto("ProdutoPara", QString());
        texto("DescricaoProdutoPara", QString());
        campo("AplicacaoDireta").Clear();
        if (segunda)
            m_classificacao = 0;
    });
    passo(n, [this, &i, automatico] {
        texto("CfopDe", i.cfop);
        if (!automatico)
            texto("CfopPara", cfopPara(i.cfop).value_or(QString()));
    });
    passo(n, [this, icmsDe, icmsPara, automatico] {
        icmsDe();
        if (!automatico)
            texto("IcmsPara", icmsPara.value_or(QString()));
    });
    // Without a parameter a row is remembered under the IPI situation 053.
    passo(n, [this, automatico] {
        texto("IpiDe", kIpiDoFrete);
        if (automatico)
            return;
        const QString zero = QStringLiteral("0");
        m_resultado.ipi = TributoDoItem{kIpiDoFrete, zero, zero, zero};
        if (const auto ipi = AchaDepara(m_depara.ipi, kIpiDoFrete))
            texto("IpiPara", *ipi);
    });
    if (automatico) {
        passo(n, [this] { aplicaRegra(ImpostoDaRegra::Icms); });
        passo(n, [this] { aplicaRegra(ImpostoDaRegra::Ipi); });
        passo(n, [this] { aplicaRegra(ImpostoDaRegra::PisCofins); });
        passo(n, [this] {
            for (const char* c : {"BaseCalculoCofins", "ValorCofins", "BaseCalculoPIS", "ValorPIS"})
                decimal(c, Decimal());
            LimpaSituacao(m_resultado.pis);
            m_resultado.regrasVisiveis = true;
        });
    } else {
        passo(n, [this, &i, segunda] {
            LimpaSituacao(m_resultado.cofins);
            LimpaSituacao(m_resultado.pis);
            texto("CofinsDe", QString());
            texto("CofinsPara", QString());
            for (const char* c : {"AliquotaCofins", "AliquotaPis", "BaseCalculoCofins", "ValorCofins",
                                  "BaseCalculoPIS", "ValorPIS"})
                decimal(c, Decimal());
            decimal("AliquotaIcms", i.icms.aliquota);
            decimal("AliquotaIcmsST", i.icms.aliquotaST);
            decimal("BaseCalculoIcms", i.icms.base);
            decimal("BaseCalculoIcmsST", i.icms.baseST);
            decimal("ValorIcms", i.icms.valor);
            decimal("ValorIcmsST", i.icms.valorST);
            for (const char* c : {"AliquotaIPI", "BaseCalculoIPI", "ValorIPI"})
                decimal(c, Decimal());
            if (segunda)
                m_resultado.regrasVisiveis = false;
        });
    }
    passo(n, [this, &d] {
        for (const char* c : {"ValorFrete", "DescontoItem", "DespesasAcessorias"})
            decimal(c, Decimal());
        texto("UnidadeMedida", QString());
        d.Post();
    });
}

// --- the entry tax rules (second generation)

invoice_items::ChavesRegraEntrada MapeamentoAnterior::chavesRegras() const {
    return ChavesDaRegra(m_entrada.parte, m_categoria.codigo, m_categoria.devolucao == 1,
                         m_entrada.dataEntrada);
}

void MapeamentoAnterior::leRegras(const std::set<qint64>& classificacoes) {
    m_regras = m_fonte.Regras(chavesRegras(), classificacoes);
}

// A failed rule step: on screen the missing rule's warning (when one is missing), the error of the
// step, and the screen closes; on the batch road the error, naming the missing rule, is raised. The
// mapping stops either way.
void MapeamentoAnterior::falhaDaRegra(const char* imposto, const QString& aviso, const QString& falha) {
    xelpa::Perguntador& perguntas = m_contexto.Perguntas();
    if (m_contexto.lote)
        perguntas.Recusa(MensagemErroRegra(imposto, aviso.isEmpty() ? falha : aviso), ui::mtError);
    if (!aviso.isEmpty())
        perguntas.Avisa(aviso, ui::mtWarning);
    perguntas.Recusa(MensagemErroRegra(imposto, falha), ui::mtError);
    if (m_entrada.aoFechar)
        m_entrada.aoFechar();
    // The rest of the mapping would go with the closed screen.
    m_proximo = m_passos.size();
    core::Abort();
}

// A rule's step: the rule of the item's classification, its elements written to their fields (the
// supplier's retained ST is the newest generation's only); the rules' viewer shows.
void MapeamentoAnterior::aplicaRegra(ImpostoDaRegra imposto) {
    const RegraDoImposto& regra = RegraDe(imposto);
    const invoice_items::TRetornaRegra r = RegraDaClassificacao(m_regras.*regra.regras, m_classificacao);
    if (!invoice_items::RegraEncontrada(r)) {
        const FatosDaRegraXml f =
            FatosDaRegra(m_entrada.parte, m_classificacao, m_itensGrade, m_categoria, m_entrada.dataEntrada);
        falhaDaRegra(regra.nome, MensagemRegraNaoEncontrada(regra.nome, f), core::EAbort().Message());
    }
    try {
        for (const EscritaDaRegra& e : regra.escritas)
            if (!e.stRetido)
                campo(e.campo).SetValue(ElementoDaRegra(r, e.elemento));
    } catch (const core::Exception& e) {
        // A value the grid refused (its message shown already) fails the step as well.
        falhaDaRegra(regra.nome, QString(), e.Message());
    }
    m_resultado.regrasVisiveis = true;
}

} // namespace xml_import
