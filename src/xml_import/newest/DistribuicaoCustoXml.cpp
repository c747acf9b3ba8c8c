/*
 * Builds and edits the rows that split an imported document's cost among accounts and cost
 * objects. Whatever their source (the user's button, purchase orders, the Multi CT-e or the
 * freight category), the rows are made by novaLinha, which copies the product and warehouse from
 * the item grid's current row, so the item cursor must be placed first. Field and post rules
 * connected in the constructor check accounts, cost objects and values on the way in. The
 * distribution dataset is filtered by the current item's material, so the generators lift that
 * filter before looking for existing rows.
 */
#include "xml_import/newest/DistribuicaoCustoXml.h"

#include "framework/U_XELPA_Banco.h"
#include "invoice_items/DistribuicaoItemEntrada.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"

namespace xml_import {

using core::Decimal;
using core::RoundingMode;

namespace {

const QString kInformarValor = QStringLiteral("É necessário informar o Valor! ");

// A material code as the filter compares it: its number, 0 when it is none.
qint64 Inteiro(const QString& texto) {
    const QVariant v = CodigoDoTexto(texto);
    return v.isValid() ? v.toLongLong() : 0;
}

// The item values the distribution from the orders shares out.
constexpr std::initializer_list<ValorDoItem> kValoresDistribuidos = {
    {"ProdutoValor"}, {"DescontoItem", true}, {"DespesasAcessorias"},
    {"ValorFrete"},   {"ValorIPI"},           {"VALOR_ICMS_ST_RETIDO"}};

// The account of a commitment code in the company's chart (its own or a company it is a branch of).
const char* const kSqlConta =
    "select c.descricao from xelpa_fis.conta_contabil c where c.conta = cast(:conta as varchar) and %1 "
    "order by c.codigo_conta_contabil limit 1";

} // namespace

// The not-found flag wins over the document type, which then only chooses the text. Without the
// flag, a type starting with E needs status F and one starting with S needs status I: an E
// document with status F gets the default, empty notice, while an S document with status F gets
// the blue panel and no text.
AvisoDocumentoReferenciado AvisoDoDocumento(int notaNaoEncontrada, const QString& tipoDoc,
                                            const QString& situacao) {
    const QString naoFechada = QStringLiteral(
        "Documento referenciado não encontrado em Notas Entrada ou a Nota de Entrada não está fechada");
    AvisoDocumentoReferenciado a;
    if (notaNaoEncontrada == 1) {
        a.cor = QColor(Qt::red);
        a.painel = AvisoDocumentoReferenciado::NaoEncontrado;
        a.texto = tipoDoc == QStringLiteral("Não Encon.")
                      ? QStringLiteral("Documento Referenciado não encontrado")
                      : naoFechada;
    } else if (tipoDoc.startsWith(QLatin1Char('E')) && situacao != QLatin1String("F")) {
        a.cor = QColor(Qt::red);
        a.painel = AvisoDocumentoReferenciado::NaoEncontrado;
        a.texto = naoFechada;
    } else if (tipoDoc.startsWith(QLatin1Char('S')) && situacao != QLatin1String("I")) {
        a.cor = QColor(Qt::blue);
        a.painel = AvisoDocumentoReferenciado::SaidaNaoAutorizada;
    }
    return a;
}

// Connects the rules to both datasets and hands the connections to the caller, who must keep them.
// The handlers hold a plain pointer to distribuicao, so that dataset has to outlive them. The
// company comes as a function because it is asked for at each validation, not fixed when the rules
// are connected.
std::vector<core::ScopedEventHandle> LigaRegrasDistribuicao(db::MemDataSet& distribuicao,
                                                            db::MemDataSet& copia,
                                                            std::function<core::Chave()> empresa,
                                                            std::function<void(const QString&)> recusa,
                                                            std::function<void(const QString&)> semValor) {
    std::vector<core::ScopedEventHandle> ligacoes;
    db::MemDataSet* c = &distribuicao;
    ligacoes.emplace_back(
        c->FieldByName(QStringLiteral("CodigoContaContabil")).OnValidate +=
        [c, empresa, recusa](db::Field& f) {
            db::Field& descricao = c->FieldByName(QStringLiteral("ContaContabil"));
            // An emptied account is accepted and takes its description with it, so no old name is
            // left beside a blank code.
            if (f.IsNull()) {
                descricao.Clear();
                return;
            }
            // When several chart entries share the same account, the query's order and limit keep
            // the one with the lowest codigo_conta_contabil.
            auto q = xelpa::AbreConsulta(
                QString::fromUtf8(kSqlConta).arg(invoice_items::EmpresaDaConta()),
                {{QStringLiteral("conta"), f.AsString()}, {QStringLiteral("EMPRESA"), empresa().valor()}});
            if (q->Eof()) {
                // A recusa that throws ends the validation here with its own exception; for one
                // that merely shows the text and returns, Abort is what stops the bad code from
                // being accepted.
                recusa(QStringLiteral("Conta Contábil não existe!"));
                core::Abort();
            }
            descricao.SetAsString(q->Fields(0).AsString());
        });
    // Both datasets share one handler. The owner of the field being validated tells them apart,
    // because the description is written to the main distribution alone.
    for (db::MemDataSet* ds : {c, &copia})
        ligacoes.emplace_back(
            ds->FieldByName(QStringLiteral("CodigoObjetoCusto")).OnValidate += [c, recusa](db::Field& f) {
                const QString codigo = f.AsString().trimmed();
                const bool principal = f.Owner() == c;
                // A blank cost object is valid in both datasets, so the lookup is skipped and just
                // the main row's description is cleared.
                if (codigo.isEmpty()) {
                    if (principal)
                        c->FieldByName(QStringLiteral("ObjetoCusto")).Clear();
                    return;
                }
                auto q =
                    xelpa::AbreConsulta(QStringLiteral("select descricao from xelpa_ger.objeto_custo where "
                                                       "codigo_objeto_custo = :codigo_objeto_custo"),
                                        {{QStringLiteral("codigo_objeto_custo"), CodigoDoTexto(codigo)}});
                if (q->Eof()) {
                    recusa(QStringLiteral("Objeto de Custo não existe!"));
                    core::Abort();
                }
                // The save's copy only checks: its source row already carries the description.
                if (principal)
                    c->FieldByName(QStringLiteral("ObjetoCusto")).SetAsString(q->Fields(0).AsString());
            });
    // A row with an account needs a value; one without may be worth nothing.
    ligacoes.emplace_back(c->BeforePost += [c, semValor](db::DataSet&) {
        const db::Field& conta = c->FieldByName(QStringLiteral("CodigoContaContabil"));
        if (c->FieldByName(QStringLiteral("Valor")).AsBCD().IsZero() && conta.AsChave().valor() > 0) {
            semValor(kInformarValor);
            core::Abort();
        }
    });
    return ligacoes;
}

DistribuicaoCustoXml::DistribuicaoCustoXml(const PortaImportacao& importacao, LinhasImportacaoXml& linhas,
                                           GradeItensXml& itens, OrdensCompraXml& ordens,
                                           const xelpa::ContextoRegras& contexto)
    : m_importacao(importacao)
    , m_linhas(linhas)
    , m_itens(itens)
    , m_ordens(ordens)
    , m_contexto(contexto) {
    ligaEventos();
}

// The handlers capture references to the datasets inside m_linhas and this object itself, so
// m_linhas must live at least as long as the connections kept in m_ligacoes.
void DistribuicaoCustoXml::ligaEventos() {
    db::MemDataSet& c = m_linhas.RxMDistribuicaoCusto;
    db::MemDataSet& aux = m_linhas.RxMDistribuicaoCustoAux;
    db::MemDataSet& itens = m_linhas.RxMemoryData;
    // The rows shown are those of the current item's material (both read as numbers).
    auto levanta = [](const QString& texto) {
        throw core::Exception(texto);
    };
    // Both refusals throw here, so a caller of novaLinha or of the search buttons gets a
    // core::Exception carrying the text instead of a silent abort.
    m_ligacoes = LigaRegrasDistribuicao(
        c, aux, [this] { return m_importacao.Empresa(); }, levanta, levanta);
    // Text that holds no number counts as 0 on both sides, so rows without a material show up
    // under an item that has none either.
    m_ligacoes.emplace_back(c.OnFilterRecord += [&c, &itens](db::DataSet&) {
        return Inteiro(c.FieldByName(QStringLiteral("ProdutoPara")).AsString()) ==
               Inteiro(itens.FieldByName(QStringLiteral("ProdutoPara")).AsString());
    });
    // The copy is filtered by CodigoProdutoAux and not by the item grid, so it can show one
    // material's rows wherever the item cursor stands.
    m_ligacoes.emplace_back(aux.OnFilterRecord += [this, &aux](db::DataSet&) {
        return core::Chave(Inteiro(aux.FieldByName(QStringLiteral("ProdutoPara")).AsString())) ==
               CodigoProdutoAux;
    });
    // The item grid moved: the distribution of an item of direct application is shown.
    m_ligacoes.emplace_back(itens.AfterScroll += [this, &itens](db::DataSet&) {
        m_itens.MostraDistribuicao(itens.FieldByName(QStringLiteral("AplicacaoDireta")).AsInteger() == 1);
    });
}

// Adds one posted row tied to the current item. Null codes and invalid descriptions in the Linha
// leave their fields untouched, which also keeps the lookup rules from running for a code that was
// not given.
void DistribuicaoCustoXml::novaLinha(const Linha& l) {
    db::MemDataSet& c = m_linhas.RxMDistribuicaoCusto;
    const db::MemDataSet& item = m_linhas.RxMemoryData;
    auto campo = [&c](const char* nome) -> db::Field& {
        return c.FieldByName(QLatin1String(nome));
    };
    c.Append();
    try {
        campo("Valor").SetAsBCD(Decimal());
        campo("id_item").SetValue(item.FieldByName(QStringLiteral("id_item")).Value());
        campo("ProdutoPara").SetAsString(item.FieldByName(QStringLiteral("ProdutoPara")).AsString());
        campo("CodigoAlmoxarifado").SetValue(item.FieldByName(QStringLiteral("CodigoAlmoxarifado")).Value());
        if (!l.conta.isNull())
            campo("CodigoContaContabil").SetAsString(l.conta.toString());
        // Written after the code, because validating the code fills the description from the
        // chart; a description supplied by the caller thus replaces the looked-up one. The cost
        // object below follows the same order.
        if (l.descricaoConta.isValid())
            campo("ContaContabil").SetValue(l.descricaoConta);
        if (!l.objeto.isNull())
            campo("CodigoObjetoCusto").SetAsString(l.objeto.toString());
        if (l.descricaoObjeto.isValid())
            campo("ObjetoCusto").SetValue(l.descricaoObjeto);
        // The final amount must be in place before Post, whose rule refuses a zero value on a row
        // with an account.
        campo("Valor").SetAsBCD(l.valor);
        c.Post();
    } catch (...) {
        // A refused code or value would otherwise leave the half-filled row pending in the
        // dataset. It is dropped, and the caller still gets the original exception.
        c.Cancel();
        throw;
    }
}

bool DistribuicaoCustoXml::BIncluirDistribuicaoClick() {
    // The new row takes its product and warehouse from an item, so there is nothing to attach it
    // to when the grid is empty.
    if (m_linhas.RxMemoryData.IsEmpty())
        return false;
    // Posting this blank row works because the value rule applies just to rows with an account;
    // the user fills in the rest afterwards.
    novaLinha({});
    return true;
}

bool DistribuicaoCustoXml::BExcluirDistribuicaoClick() {
    db::MemDataSet& c = m_linhas.RxMDistribuicaoCusto;
    if (c.IsEmpty())
        return false;
    c.Delete();
    return true;
}

// The three parts of the union exclude one another. A group flagged to allow all accounts gets the
// full list even if it has an account of its own, and a null flag counts as 0. The material is
// read from the current item when the search is built, and one that is not registered matches no
// part, giving an empty list.
PesquisaXml DistribuicaoCustoXml::PesquisaContas() {
    // The material group's own account, else the accounts listed for its family and group, or every
    // account when the group allows them all; only active accounts of a direct or indirect group.
    return {QStringLiteral(R"(
select p.codigo_empenho as "Conta Contábil", p.descricao as "Descrição"
  from xelpa_ger.empenho p
  join xelpa_ger.grupo_empenho ge on ge.codigo_grupo_empenho = p.codigo_grupo_empenho and ge.tipo in ('D', 'I')
 where p.ativo = 1
   and p.codigo_empenho in (
       select g.codigo_empenho
         from xelpa_mat.material m
         join xelpa_mat.grupo g on g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo
        where m.codigo_material = :material and g.codigo_empenho is not null
          and coalesce(g.permite_todas_contas_consumo, 0) = 0
       union
       select x.codigo_empenho
         from xelpa_mat.material m
         join xelpa_mat.grupo g on g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo
         join xelpa_mat.grupo_objeto_empenho x on x.codigo_familia = g.codigo_familia and x.codigo_grupo = g.codigo_grupo
        where m.codigo_material = :material and g.codigo_empenho is null
          and coalesce(g.permite_todas_contas_consumo, 0) = 0
       union
       select t.codigo_empenho
         from xelpa_ger.empenho t
        where exists (select 1 from xelpa_mat.material m
                        join xelpa_mat.grupo g on g.codigo_familia = m.codigo_familia and g.codigo_grupo = m.codigo_grupo
                       where m.codigo_material = :material and g.permite_todas_contas_consumo = 1))
 order by 1)"),
            {{QStringLiteral("material"),
              CodigoDoTexto(m_linhas.RxMemoryData.FieldByName(QStringLiteral("ProdutoPara")).AsString())}},
            2};
}

PesquisaXml DistribuicaoCustoXml::PesquisaObjetosCusto() {
    // The user's active cost objects; those linked to the row's account when it has several.
    PesquisaXml p{QStringLiteral("select o.codigo_objeto_custo as \"Código\", o.descricao as \"Descrição\" "
                                 "from xelpa_ger.objeto_custo o where o.ativo = 1 and %1")
                      .arg(invoice_items::CondicaoObjetoDoUsuario(QStringLiteral("o.codigo_objeto_custo"))),
                  {},
                  2};
    const db::Field& conta = m_linhas.RxMDistribuicaoCusto.FieldByName(QStringLiteral("CodigoContaContabil"));
    if (!m_linhas.RxMDistribuicaoCusto.IsEmpty() && !conta.IsNull()) {
        const invoice_items::ContaContabilEmpenho c =
            invoice_items::LeContaContabil(conta.Value(), m_importacao.Empresa().valor());
        // With one linked cost object or none, the user's whole list is offered. The conta
        // parameter is added together with the clause that uses it, so the SQL and its values stay
        // in step.
        if (c.existe && c.possuiObjetoCusto > 1) {
            p.sql +=
                QStringLiteral(" and exists (select 1 from xelpa_fis.conta_contabil_objeto_custo k where "
                               "k.codigo_conta_contabil = :conta and k.codigo_objeto_custo = "
                               "o.codigo_objeto_custo)");
            p.valores.insert(QStringLiteral("conta"), c.codigoContaContabil);
        }
    }
    // The ordering goes last because the account condition above still extends the where clause.
    p.sql += QStringLiteral(" order by 1");
    return p;
}

// Puts the code chosen in the search into the current distribution row. It returns false, with the
// row unchanged, when there is no row or no choice. The row is not posted here, and the field's
// rule can still refuse the code by throwing.
bool DistribuicaoCustoXml::botao(int tipo, const char* campo) {
    db::MemDataSet& c = m_linhas.RxMDistribuicaoCusto;
    if (c.IsEmpty())
        return false;
    const QString codigo = m_itens.retornaPesquisa(tipo);
    if (codigo.isEmpty())
        return false;
    // A row already being inserted or edited accepts the value as it is; just one at rest has to
    // be opened for editing first.
    if (c.State() == db::DataSetState::Browse)
        c.Edit();
    c.FieldByName(QLatin1String(campo)).SetAsString(codigo);
    return true;
}

bool DistribuicaoCustoXml::BotaoContaContabil() {
    return botao(GradeItensXml::kContaContabil, "CodigoContaContabil");
}

bool DistribuicaoCustoXml::BotaoObjetoCusto() {
    return botao(GradeItensXml::kObjetoCusto, "CodigoObjetoCusto");
}

// Reads ordemCompraDireta as it stands, so a caller that needs it up to date must run
// verificaOrdemCompraDireta beforehand. No orders or a null material gives an empty list, and so
// no rows.
std::vector<GrupoDasOrdens> DistribuicaoCustoXml::gruposDasOrdens(const QVariant& material) {
    OrdensCompraXml& ordens = m_ordens;
    if (!ordens.TemOrdens() || material.isNull())
        return {};
    return GruposDasOrdens(material, ordens.ordemCompraDireta == 1, ordens.ValorChave());
}

void DistribuicaoCustoXml::insereGrupos(const std::vector<GrupoDasOrdens>& grupos) {
    for (const GrupoDasOrdens& g : grupos) {
        const Decimal v = ValorDoGrupo(m_linhas.RxMemoryData, g, kValoresDistribuidos);
        // An object code of zero or less means no cost object. It is passed as an invalid value so
        // that novaLinha skips the field instead of looking up a code 0.
        const bool comObjeto = ChaveDoCampo(g.objeto).valor() > 0;
        // A null account description is turned into an invalid one, since novaLinha would write a
        // merely null value over the description found by the account's validation.
        novaLinha({g.conta, g.descricaoConta.isNull() ? QVariant() : g.descricaoConta,
                   comObjeto ? g.objeto : QVariant(), comObjeto ? g.descricaoObjeto : QVariant(), v});
    }
}

// Makes the order rows for one material unless it already has some. The new rows copy their
// product from the current item, not from the argument, so the item grid must stand on an item
// with this material.
void DistribuicaoCustoXml::distribuiCustoOrdemCompra(const QVariant& material) {
    db::MemDataSet& c = m_linhas.RxMDistribuicaoCusto;
    const qint64 codigo = material.isNull() ? 0 : material.toLongLong();
    // The search has to see the rows of all materials, not just those the filter shows for the
    // current item.
    c.SetFiltered(false);
    bool temLinhas = false;
    for (c.First(); !c.Eof() && !temLinhas; c.Next())
        temLinhas = Inteiro(c.FieldByName(QStringLiteral("ProdutoPara")).AsString()) == codigo;
    // The rows already made for the material stay.
    if (!temLinhas)
        insereGrupos(gruposDasOrdens(material));
    c.SetFiltered(true);
}

void DistribuicaoCustoXml::geraDistribuicaoOrdemCompra() {
    db::MemDataSet& c = m_linhas.RxMDistribuicaoCusto;
    db::MemDataSet& itens = m_linhas.RxMemoryData;
    // Lifted before the emptiness test: with the filter on, rows belonging to other items would be
    // missed and the generation would run over them.
    c.SetFiltered(false);
    OrdensCompraXml& ordens = m_ordens;
    if (!c.IsEmpty() || !ordens.TemOrdens())
        return;
    // Must come before the loop, because gruposDasOrdens passes ordemCompraDireta on for each
    // item's lookup.
    ordens.verificaOrdemCompraDireta();
    // Walking the item grid itself, rather than a copy, is what makes each new row take the
    // product and warehouse of the item being handled.
    for (itens.First(); !itens.Eof(); itens.Next())
        if (itens.FieldByName(QStringLiteral("AplicacaoDireta")).AsInteger() == 1)
            insereGrupos(
                gruposDasOrdens(CodigoDoTexto(itens.FieldByName(QStringLiteral("ProdutoPara")).AsString())));
    c.SetFiltered(false);
}

// Does its work only when there is no screen. It adds a single row, attached to the first item,
// with the account and cost object set beforehand in the MultiCte_ members; a cost object of zero
// is left out. The value is rounded to cents with ties going to the even digit, so 10.125 becomes
// 10.12 and 10.135 becomes 10.14.
void DistribuicaoCustoXml::geraDistribuicaoMultiCte() {
    if (m_contexto.NaTela())
        return;
    db::MemDataSet& c = m_linhas.RxMDistribuicaoCusto;
    db::MemDataSet& itens = m_linhas.RxMemoryData;
    c.SetFiltered(false);
    itens.First();
    if (itens.IsEmpty())
        return;
    // The CT-e's gross value.
    novaLinha({MultiCte_CONTA.valida() ? QVariant(MultiCte_CONTA.valor()) : QVariant(),
               MultiCte_DESCR_CONTA_CONTABIL_MC,
               MultiCte_OBJETO_CUSTO.valor() > 0 ? QVariant(MultiCte_OBJETO_CUSTO.valor()) : QVariant(),
               MultiCte_DESCR_OBJETO_CUSTO_MC,
               itens.FieldByName(QStringLiteral("ProdutoValor")).AsBCD().Round(2, RoundingMode::HalfEven)});
}

// Splits the document's net value when the category is marked as freight. The category either
// names one account for the whole amount or asks for the accounts of the referenced invoice's
// items. A category that is not found, or not marked, adds nothing.
void DistribuicaoCustoXml::geraDistribuicaoFrete() {
    auto categoria = xelpa::AbreConsulta(
        QStringLiteral("select coalesce(frete, 0) as frete, coalesce(obter_conta_doc_referenciado, 0) as "
                       "obter_conta, empenho_frete, objeto_custo_frete from xelpa_mat.categoria_nota_entrada "
                       "where sequencial_categoria_entrada = :categoria"),
        {{QStringLiteral("categoria"), m_importacao.Categoria().valor()}});
    if (categoria->Eof() || categoria->FieldByName(QStringLiteral("FRETE")).AsInteger() != 1)
        return;
    db::MemDataSet& c = m_linhas.RxMDistribuicaoCusto;
    db::MemDataSet& itens = m_linhas.RxMemoryData;
    c.SetFiltered(false);
    // Freight rows split what no other rows split yet: on top of rows already made (the Multi CT-e
    // row) the distribution would count the freight twice.
    if (!c.IsEmpty() || itens.IsEmpty())
        return;
    Decimal total;
    for (itens.First(); !itens.Eof(); itens.Next())
        total = total + itens.FieldByName(QStringLiteral("ProdutoValorLiquido")).AsBCD();
    // The sum leaves the cursor past the last item. Going back to the first gives novaLinha a row
    // to copy from, so all freight rows belong to the first item.
    itens.First();
    const QVariant objeto = categoria->FieldByName(QStringLiteral("OBJETO_CUSTO_FRETE")).Value();
    // The category's own account takes the entire total in one row: items of 60.00 and 40.00 give
    // a single row of 100.00.
    if (categoria->FieldByName(QStringLiteral("OBTER_CONTA")).AsInteger() == 0) {
        novaLinha({categoria->FieldByName(QStringLiteral("EMPENHO_FRETE")).Value(),
                   {},
                   objeto,
                   {},
                   total.Round(2, RoundingMode::HalfEven)});
        return;
    }
    // The stock accounts of the referenced inbound invoice's items, each in its item's share of that
    // invoice; a reference that is no inbound invoice gives no row.
    const db::MemDataSet& docs = m_linhas.RxMemoryDocRelacionados;
    // Looks at the row where the referenced documents stand now, so one reference supplies the
    // accounts even if the document lists several.
    if (docs.IsEmpty() ||
        !docs.FieldByName(QStringLiteral("tipo_doc")).AsString().startsWith(QLatin1Char('E')))
        return;
    // The inner joins leave out an item whose material group has no stock account in this company,
    // and an invoice of another company returns no rows at all.
    auto contas = xelpa::AbreConsulta(
        QStringLiteral(
            "select cc.conta, coalesce(i.valor_total, 0) as valor_item, coalesce(n.valor_total, 0) as "
            "valor_nota from xelpa_mat.nota_entrada n join xelpa_mat.item_entrada i on "
            "i.sequencial_nota_entrada = n.sequencial_nota_entrada join xelpa_mat.material m on "
            "m.codigo_material = i.codigo_material join xelpa_mat.grupo_conta_contabil g on "
            "g.codigo_empresa = n.codigo_empresa and g.codigo_familia = m.codigo_familia and g.codigo_grupo "
            "= "
            "m.codigo_grupo join xelpa_fis.conta_contabil cc on cc.codigo_conta_contabil = g.conta_estoque "
            "where n.sequencial_nota_entrada = :nota and n.codigo_empresa = :empresa order by "
            "i.sequencial_item_entrada"),
        {{QStringLiteral("nota"), docs.FieldByName(QStringLiteral("sequencial_nota")).Value()},
         {QStringLiteral("empresa"), m_importacao.Empresa().valor()}});
    // One row is made per invoice item, even when two items share an account. With freight of
    // 100.00, an item worth 50.00 on an invoice of 200.00 carries 25.00.
    for (; !contas->Eof(); contas->Next())
        novaLinha({contas->FieldByName(QStringLiteral("CONTA")).Value(),
                   {},
                   objeto,
                   {},
                   ParteProporcional(total, contas->FieldByName(QStringLiteral("VALOR_ITEM")).AsBCD(),
                                     contas->FieldByName(QStringLiteral("VALOR_NOTA")).AsBCD())});
}

} // namespace xml_import
