#include "xml_import/older/MapeamentoAnterior.h"

#include "framework/U_XELPA_Fiscal.h"
#include "invoice_items/U_RegraImpostoEntrada.h"
#include "platform/core/Exception.h"
#include "platform/db/MemDataSet.h"
#include "platform/ui/Dialogs.h"
#include "xml_import/newest/MapeamentoItensXml.h"
#include "xml_import/older/GradeItensAnterior.h"
#include "xml_import/older/ImportadorAnterior.h"
#include "xml_import/reading/DocumentoXml.h"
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

} // namespace

MapeamentoAnterior::MapeamentoAnterior(ImportadorAnterior& importador, const xelpa::ContextoRegras& contexto,
                                       FonteMapeamento& fonte, CategoriaEntradaXml categoria)
    : m_imp(importador)
    , m_contexto(contexto)
    , m_fonte(fonte)
    , m_categoria(std::move(categoria)) {}

MapeamentoAnterior::~MapeamentoAnterior() = default;

bool MapeamentoAnterior::segunda() const {
    return m_imp.geracao() == Geracao::Segunda;
}

bool MapeamentoAnterior::automatico() const {
    return segunda() && m_imp.vImpostoEntradaAutomatico;
}

// --- writing the row

db::Field& MapeamentoAnterior::campo(const char* nome) {
    return m_imp.RxMemoryData.FieldByName(QLatin1String(nome));
}

void MapeamentoAnterior::texto(const char* nome, const QString& valor) {
    campo(nome).SetAsString(valor);
}

// A number of the document ('.' its separator) goes into its field only when it was written.
void MapeamentoAnterior::numero(const char* nome, const QString& texto) {
    if (!texto.isEmpty())
        decimal(nome, Decimal::FromString(texto));
}

void MapeamentoAnterior::decimal(const char* nome, const Decimal& valor) {
    campo(nome).SetAsBCD(valor);
}

// The product runs the grid's product resolution; the row stays in edit.
void MapeamentoAnterior::material(const QString& codigo) {
    texto("ProdutoPara", codigo);
    if (m_imp.RxMemoryData.State() == db::DataSetState::Browse)
        m_imp.RxMemoryData.Edit();
}

std::optional<QString> MapeamentoAnterior::cfopPara(const QString& cfop) const {
    const QVariant c = CfopDepara(cfop);
    return c.isValid() ? AchaDepara(m_depara.cfops, c.toLongLong()) : std::nullopt;
}

// A row of a freight parameter carries the ICMS its situation credits: the row's value at the row's
// rate, in cents with halves to the even neighbour (as the item editor rounds an ICMS value), so the
// components add up to the document's ICMS; without credit none. The save takes it as the item's ICMS.
void MapeamentoAnterior::icmsDoParametro() {
    const bool creditado = m_imp.Itens().IcmsCreditado(campo("IcmsPara").AsString());
    decimal("ValorIcms", creditado
                             ? xelpa::PorCento(campo("ProdutoValor").AsBCD(), campo("AliquotaIcms").AsBCD())
                                   .Round(2, core::RoundingMode::HalfEven)
                             : Decimal());
}

// --- the document's items

std::vector<MapeamentoAnterior::ItemAnterior> MapeamentoAnterior::itensNFe() const {
    std::vector<ItemAnterior> itens;
    const pugi::xml_node info = m_imp.Documento()->Info();
    for (pugi::xml_node det = Filho(info, "det"); det; det = ProximoIrmao(det, "det")) {
        const pugi::xml_node imposto = Filho(det, "imposto");
        ItemAnterior i;
        static_cast<ProdutoDoItemXml&>(i) = LeProdutoDoItem(det);
        i.icms = retornaIcms(Filho(imposto, "ICMS"), m_imp.geracao());
        i.ipi = retornaIpi(Filho(imposto, "IPI"));
        i.cofins = retornaCofins(Filho(imposto, "COFINS"));
        i.pis = retornaPis(Filho(imposto, "PIS"));
        itens.push_back(std::move(i));
    }
    return itens;
}

// The components of the service value, each with its freight parameter; one "FRETE" row of the
// whole value without any.
std::vector<MapeamentoAnterior::ItemAnterior> MapeamentoAnterior::itensCTe() const {
    const pugi::xml_node info = m_imp.Documento()->Info();
    const pugi::xml_node prest = Filho(info, "vPrest");
    const QString cfop = Texto(info, {"ide", "CFOP"});
    const IcmsDoItem icms = retornaIcmsCTe(Filho(info, "imp"));
    std::vector<ItemAnterior> itens;
    auto item = [&](const QString& nome, const QString& valor) {
        ItemAnterior i;
        i.xProd = nome;
        i.vUnCom = i.vProd = valor;
        i.cfop = cfop;
        i.icms = icms;
        i.parametro = m_fonte.ParametroFrete(core::Chave(qint64(m_categoria.codigo)), nome);
        itens.push_back(std::move(i));
    };
    for (pugi::xml_node c = Filho(prest, "Comp"); c; c = ProximoIrmao(c, "Comp"))
        item(Texto(c, {"xNome"}), Texto(c, {"vComp"}));
    if (itens.empty())
        item(QStringLiteral("FRETE"), Texto(prest, {"vTPrest"}));
    return itens;
}

void MapeamentoAnterior::prepara() {
    const bool nfe = m_imp.TipoDocumentoImportacao == QLatin1String("NFe");
    if (segunda())
        m_imp.calcula_qtd = m_categoria.informarQtdeAuxMovEstoque;
    m_documento = nfe ? itensNFe() : itensCTe();
    m_itens = int(m_documento.size());

    // Every item's remembered mappings, read before the first row.
    PedidoDepara pedido;
    pedido.cnpjEmitente = m_imp.CNPJEmitente;
    pedido.categoria = core::Chave(qint64(m_categoria.codigo));
    pedido.codigoEmpresa = core::Chave(qint64(m_imp.CodigoEmpresa));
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
    db::MemDataSet& d = m_imp.RxMemoryData;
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
    GradeItensAnterior& grade = m_imp.Itens();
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
    db::MemDataSet& d = m_imp.RxMemoryData;
    passo(
        n,
        [this, &i, segunda, &d] {
            d.Append();
            texto("ProdutoDe", i.cProd);
            texto("ProdutoDescricao", i.xProd);
            if (segunda)
                campo("id_item").SetAsInteger(i.nItem.toInt());
            numero("ProdutoQtde", i.qCom);
            texto("UnidadeMedida", i.uCom);
            numero("ProdutoUnitario", i.vUnCom);
            numero("ProdutoValor", i.vProd);
            if (segunda) {
                numero("ValorFrete", i.vFrete);
                numero("DescontoItem", i.vDesc);
                numero("DespesasAcessorias", i.vOutro);
                // The net value: less the discount, plus the other expenses.
                Decimal liquido = campo("ProdutoValor").AsBCD();
                if (campo("DescontoItem").AsBCD() > Decimal())
                    liquido -= campo("DescontoItem").AsBCD();
                if (campo("DespesasAcessorias").AsBCD() > Decimal())
                    liquido += campo("DespesasAcessorias").AsBCD();
                decimal("ProdutoValorLiquido", liquido);
                if (!i.xPed.isEmpty()) {
                    m_imp.RxMemoryOrdemCompra.Append();
                    m_imp.RxMemoryOrdemCompra.FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))
                        .SetAsString(i.xPed);
                    m_imp.RxMemoryOrdemCompra.Post();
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
                m_imp.IdClassificacaoFiscal = int(p->idClassificacaoFiscal);
            material(p->codigoMaterial);
            return;
        }
        if (segunda)
            m_imp.IdClassificacaoFiscal = 0;
        texto("ProdutoPara", QString());
        texto("DescricaoProdutoPara", QString());
        campo("CodigoAlmoxarifado").Clear();
        campo("AplicacaoDireta").Clear();
    });
    if (!automatico)
        passo(n, [this, &i] { texto("CfopPara", cfopPara(i.cfop).value_or(QString())); });

    passo(n, [this, &i, automatico] {
        m_imp.guardaIcms(i.icms);
        texto("IcmsDe", SituacaoDe(i.icms.cst));
        if (automatico)
            aplicaRegra(ImpostoDaRegra::Icms);
        else
            texto("IcmsPara", AchaDepara(m_depara.icms, SituacaoIcmsDepara(i.icms.cst)).value_or(QString()));
    });
    passo(n, [this, &i, automatico] {
        std::tie(m_imp.CstIPI, m_imp.AliquotaIPI, m_imp.BaseIPI, m_imp.ValorIPI) = TextosDoTributo(i.ipi);
        texto("IpiDe", SituacaoDe(i.ipi.cst));
        if (automatico)
            aplicaRegra(ImpostoDaRegra::Ipi);
        else
            texto("IpiPara", AchaDepara(m_depara.ipi, SituacaoIpiDepara(i.ipi.cst)).value_or(QString()));
    });
    // PIS/COFINS: the column shows the PIS situation, the mapping is the COFINS one's.
    passo(n, [this, &i, automatico] {
        std::tie(m_imp.CstCOFINS, m_imp.AliquotaCOFINS, m_imp.BaseCOFINS, m_imp.ValorCOFINS) =
            TextosDoTributo(i.cofins);
        texto("CofinsDe", SituacaoDe(i.cofins.cst));
        std::tie(m_imp.CstPIS, m_imp.AliquotaPIS, m_imp.BasePIS, m_imp.ValorPIS) = TextosDoTributo(i.pis);
        texto("CofinsDe", SituacaoDe(i.pis.cst));
        if (automatico) {
            aplicaRegra(ImpostoDaRegra::PisCofins);
            return;
        }
        numero("AliquotaCofins", i.cofins.aliquota);
        numero("BaseCalculoCofins", i.cofins.base);
        numero("ValorCofins", i.cofins.valor);
        numero("AliquotaPis", i.pis.aliquota);
        numero("BaseCalculoPIS", i.pis.base);
        numero("ValorPIS", i.pis.valor);
        const auto pc = AchaDepara(m_depara.pisCofins, SituacaoPisCofinsDepara(i.cofins.cst));
        texto("CofinsPara", pc ? pc->para : QString());
    });
    passo(n, [this, &i, segunda, automatico] {
        if (!automatico) {
            numero("AliquotaIcms", i.icms.aliquota);
            numero("AliquotaIcmsST", i.icms.aliquotaST);
            numero("AliquotaIPI", i.ipi.aliquota);
            numero("BaseCalculoIcms", i.icms.base);
            numero("BaseCalculoIcmsST", i.icms.baseST);
            numero("BaseCalculoIPI", i.ipi.base);
            numero("ValorIcms", i.icms.valor);
            numero("ValorIcmsST", i.icms.valorST);
            numero("ValorIPI", i.ipi.valor);
        }
        if (segunda)
            m_imp.btnVisualizaRegrasImpostosVisivel = automatico;
        else {
            numero("ValorFrete", i.vFrete);
            numero("DescontoItem", i.vDesc);
            numero("DespesasAcessorias", i.vOutro);
            texto("UnidadeMedida", i.uCom);
        }
    });
    passo(n, [&d] { d.Post(); });
}

// --- CT-e

void MapeamentoAnterior::passosCTe(int n, const ItemAnterior& i) {
    const bool segunda = this->segunda();
    const bool automatico = this->automatico();
    db::MemDataSet& d = m_imp.RxMemoryData;
    passo(
        n,
        [this, &i, n, segunda, &d] {
            d.Append();
            texto("ProdutoDe", QString());
            if (segunda)
                campo("id_item").SetAsInteger(n);
            texto("ProdutoDescricao", i.xProd);
            numero("ProdutoUnitario", i.vUnCom);
            numero("ProdutoValor", i.vProd);
            if (segunda)
                decimal("ProdutoValorLiquido", campo("ProdutoValor").AsBCD());
            decimal("ProdutoQtde", Decimal(1));
            d.Post();
            m_linha = d.GetBookmark();
            d.Edit();
        },
        true);
    const std::optional<QString> icmsPara = AchaDepara(m_depara.icms, SituacaoIcmsDepara(i.icms.cst));
    auto icmsDe = [this, &i] {
        m_imp.guardaIcms(i.icms);
        texto("IcmsDe", SituacaoDe(i.icms.cst));
    };

    if (const std::optional<ParametroFreteXml>& p = i.parametro) {
        passo(n, [this, &p, segunda] {
            if (segunda)
                m_imp.IdClassificacaoFiscal = int(p->idClassificacaoFiscal);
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
                m_imp.btnVisualizaRegrasImpostosVisivel = automatico;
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
            m_imp.IdClassificacaoFiscal = 0;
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
        m_imp.CstIPI = kIpiDoFrete;
        m_imp.AliquotaIPI = m_imp.BaseIPI = m_imp.ValorIPI = QStringLiteral("0");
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
            m_imp.CstPIS.clear();
            m_imp.btnVisualizaRegrasImpostosVisivel = true;
        });
    } else {
        passo(n, [this, &i, segunda] {
            m_imp.CstCOFINS.clear();
            m_imp.CstPIS.clear();
            texto("CofinsDe", QString());
            texto("CofinsPara", QString());
            for (const char* c : {"AliquotaCofins", "AliquotaPis", "BaseCalculoCofins", "ValorCofins",
                                  "BaseCalculoPIS", "ValorPIS"})
                decimal(c, Decimal());
            numero("AliquotaIcms", i.icms.aliquota);
            numero("AliquotaIcmsST", i.icms.aliquotaST);
            numero("BaseCalculoIcms", i.icms.base);
            numero("BaseCalculoIcmsST", i.icms.baseST);
            numero("ValorIcms", i.icms.valor);
            numero("ValorIcmsST", i.icms.valorST);
            for (const char* c : {"AliquotaIPI", "BaseCalculoIPI", "ValorIPI"})
                decimal(c, Decimal());
            if (segunda)
                m_imp.btnVisualizaRegrasImpostosVisivel = false;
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
    return ChavesDaRegra(ParteDaRegraXml::De(m_imp), core::Chave(qint64(m_categoria.codigo)),
                         m_categoria.devolucao == 1, m_imp.dataEntrada);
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
    if (m_imp.aoFechar)
        m_imp.aoFechar();
    // The rest of the mapping would go with the closed screen.
    m_proximo = m_passos.size();
    core::Abort();
}

// A rule's step: the rule of the item's classification, its elements written to their fields (the
// supplier's retained ST is the newest generation's only); the rules' viewer shows.
void MapeamentoAnterior::aplicaRegra(ImpostoDaRegra imposto) {
    const RegraDoImposto& regra = RegraDe(imposto);
    const invoice_items::TRetornaRegra r =
        RegraDaClassificacao(m_regras.*regra.regras, m_imp.IdClassificacaoFiscal);
    if (!invoice_items::RegraEncontrada(r)) {
        const FatosDaRegraXml f = FatosDaRegra(m_imp, m_imp.RxMemoryData, m_categoria, m_imp.dataEntrada);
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
    m_imp.btnVisualizaRegrasImpostosVisivel = true;
}

} // namespace xml_import
