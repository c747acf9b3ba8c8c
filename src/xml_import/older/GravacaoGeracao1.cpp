/*
 * Saves a bound import as one inbound invoice in three stages. `verifica` runs the checks and
 * leaves the category, party, merged items and cost rows in members; one unit of work then writes
 * from them; the closing step stores the XML, tells the clerk and refreshes costs. The order
 * matters, since later checks and the writers read what earlier ones stored. A refusal leaves by
 * exception, so code after `para` or `recusa` relies on their not returning.
 */
#include "xml_import/older/GravacaoGeracao1.h"

#include "framework/C_Global_Form.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Dialogs.h"
#include "xml_import/older/DocumentosReferenciadosAnterior.h"
#include "xml_import/older/GradeItensAnterior.h"
#include "xml_import/older/ImportadorAnterior.h"
#include "xml_import/older/OrdensCompraAnterior.h"
#include "xml_import/shared/CamposImportador.h"
#include "xml_import/shared/ImportacaoGravada.h"
#include "xml_import/shared/OrdensListadas.h"

namespace xml_import {
namespace {

using core::Decimal;
using core::RoundingMode;

const QString kTituloInformacao = QStringLiteral("Informação");
// Shared by the check of the issuing entity and the one of the payables' suppliers, so the text
// does not tell which of them is inactive.
const QString kInativo = QStringLiteral(
    "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
// The IN-list key the listed orders are written under.
constexpr int kChaveOrdensGravacao = kChaveOrdensAnteriores;

} // namespace

// The rules are built once here and serve each save this object makes.
GravacaoGeracao1::GravacaoGeracao1(ImportadorAnterior& importador)
    : m_imp(importador)
    , m_regras(Regras()) {}

RegrasGravacao GravacaoGeracao1::Regras() {
    // Fields not set here keep the defaults of `RegrasGravacao`. The second generation also hands
    // over callbacks for references and the closing step; here `B_GravaClick` does that work
    // itself.
    RegrasGravacao r;
    r.porMaterialPrimeiraLinha = true;
    r.impostosDoDocumento = true;
    r.impostoEntradaAutomatico = false;
    r.semProdutosEmDevolucao = true;
    r.ipiNoValorTotal = false;
    r.situacaoIcmsNasDuasColunas = true;
    r.destacaIpiDoMaterial = false;
    r.quantidadeSemConversao = true;
    r.ipiSoSemCredito = true;
    r.pisCofinsLiberados = true;
    r.parametroCtePorItem = true;
    r.localCobrancaDosParametros = true;
    r.distribuicaoDoImportador = false;
    return r;
}

GravacaoGeracao1::~GravacaoGeracao1() = default;

void GravacaoGeracao1::para(const QString& mensagem, const QString& titulo, const QString& controle) {
    // The focus moves before the refusal because `recusa` does not come back. Without a screen, a
    // handler or a control name, only the refusal remains.
    if (m_imp.contexto.NaTela() && foca && !controle.isEmpty())
        foca(controle);
    m_imp.recusa(mensagem, titulo);
}

// ------------------------------------------------------------------ the checks

void GravacaoGeracao1::verifica(const TelaGravacao& tela) {
    // Cleared before the first check, so that a refused save does not keep the credit flag of an
    // earlier one.
    m_imp.geraCustoMedio = false;
    if (const QString semDireito = GravacaoImportacaoXml::SemDireitoDeInclusao(); !semDireito.isEmpty())
        para(semDireito, kTituloInformacao);
    if (tela.categoria.valida())
        m_imp.SetSeqCategoriaEntrada(tela.categoria);
    // The shared header check reports through this callback, which gives its refusals their own
    // title and the control to focus.
    GravacaoImportacaoXml::VerificaCabecalho(tela, m_imp.CodigoEmpresa, m_imp.Cabecalho().valorTotal,
                                             [this](const QString& m, const QString& controle) {
                                                 para(m, QStringLiteral(".:: Informação ::."), controle);
                                             });
    m_nfe = m_imp.TipoDocumentoImportacao == QLatin1String("NFe");
    // Read before `resolveParte`, which chooses between supplier and customer by the category's
    // return flag.
    m_categoria = CategoriaGravacao::Le(tela.categoria);
    verificaParas();
    verificaTitulos();
    resolveParte();
    verificaFornecedoresTitulos();

    // The items merged, checked and their credits decided before the unit opens: no dialog shows
    // while the unit holds writes.
    m_importacao = std::make_unique<ImportacaoGravada>(m_imp);
    m_itens = std::make_unique<GravacaoItensXml>(*m_importacao, m_categoria, m_nfe, m_regras);
    try {
        m_itens->Prepara(tela.dataEntrada);
    } catch (const core::EAbort&) {
        // A silent abort has already shown its message, so it passes on untouched instead of being
        // told a second time below.
        throw;
    } catch (const core::Exception& e) {
        // The title depends on how the message begins: rewording the unit-of-measure text where it
        // is raised would change the title shown here.
        const bool unidade = e.Message().startsWith(QLatin1String("Unidade de Medida"));
        para(e.Message(), unidade ? QStringLiteral("Nota Entrada") : kTituloInformacao);
    }
    // One item with one of these credits is enough. The flag is set before the unit opens and
    // serves the cost refresh that ends the save.
    for (const ItemGravacao& i : m_itens->Itens())
        if (i.creditaIpi == 1 || i.creditaIcms == 1 || i.creditaIcmsSt == 1 || i.creditaPis == 1)
            m_imp.geraCustoMedio = true;
    // Must stay ahead of `custosDasOrdens`, which reads `ordemCompraDireta` to choose where the
    // cost groups come from.
    m_imp.Ordens().verificaOrdemCompraDireta();
    m_itens->DefineCustos(custosDasOrdens());
}

// Every row has its own codes, in this order of the codes.
void GravacaoGeracao1::verificaParas() {
    db::MemDataSet& itens = m_imp.RxMemoryData;
    // A row still being edited is posted first, so the scans below read what the clerk typed last.
    if (itens.State() != db::DataSetState::Browse)
        itens.Post();
    const struct {
        const char* campo;
        const char* mensagem;
        const char* titulo;
    } exigidos[] = {
        {"ProdutoPara", "Existe campo Para do produto que deve ser informado.", "informação"},
        {"CfopPara", "Existe campo Para do CFOP que deve ser informado.", "Informação"},
        {"IcmsPara", "Existe campo Para do ICMS que deve ser informado.", "Informação"},
        {"IpiPara", "Existe campo Para do IPI que deve ser informado.", "Informação"},
        {"CofinsPara", "Existe campo Para do Pis/Cofins que deve ser informado.", "Informação"},
    };
    // An item of the document without its row has no own product either.
    if (!m_imp.MapeamentoCompleto() || itens.IsEmpty())
        para(QString::fromUtf8(exigidos[0].mensagem), QString::fromUtf8(exigidos[0].titulo));
    // Codes form the outer loop and rows the inner one. If row 1 lacks its CFOP and row 2 its
    // product, the product message comes first. A code made of blanks counts as missing.
    for (const auto& e : exigidos) {
        const db::Field& f = itens.FieldByName(QLatin1String(e.campo));
        for (itens.First(); !itens.Eof(); itens.Next())
            if (f.AsString().trimmed().isEmpty())
                para(QString::fromUtf8(e.mensagem), QString::fromUtf8(e.titulo));
    }
}

// The payables add up to the items, in cents.
void GravacaoGeracao1::verificaTitulos() {
    db::MemDataSet& titulos = m_imp.RxMTitulos;
    // An import without payables has nothing to compare and passes.
    if (titulos.IsEmpty())
        return;
    if (titulos.State() != db::DataSetState::Browse)
        titulos.Post();
    Decimal somaTitulos, somaItens;
    for (titulos.First(); !titulos.Eof(); titulos.Next())
        somaTitulos += titulos.FieldByName(QStringLiteral("Valor")).AsBCD();
    // These rows need no Post here, because `verificaParas` ran earlier and left them posted.
    db::MemDataSet& itens = m_imp.RxMemoryData;
    for (itens.First(); !itens.Eof(); itens.Next())
        somaItens += itens.FieldByName(QStringLiteral("ProdutoValor")).AsBCD();
    // Only the totals are brought to cents, not each row. Two items of 10.005 add up to 20.01 and
    // match a payable of 20.01; brought to cents one by one they could not.
    if (Centavos(somaTitulos) != Centavos(somaItens))
        para(QStringLiteral("Valor dos Títulos não confere com os itens da nota."), kTituloInformacao);
}

// The issuing entity: a supplier, or the customer of a return; active.
void GravacaoGeracao1::resolveParte() {
    // The emitter's entity, as the header load found it.
    m_idEntidade = m_imp.Parte().idEntidade;
    // Emptied so that a customer found by an earlier save does not reach this invoice; outside a
    // return it stays empty.
    m_codigoCliente = core::Chave();
    const std::optional<core::Chave> codigo =
        GravacaoImportacaoXml::CodigoDaParte(m_idEntidade, m_categoria.devolucao == 1);
    if (m_categoria.devolucao != 1) {
        if (!codigo) {
            // The importer's supplier is emptied before the refusal, so it does not keep one from
            // an earlier attempt.
            m_imp.DefineFornecedor(core::Chave());
            para(QStringLiteral(
                     "Atenção! Para notas de entrada a entidade cadastrada deve ser um Fornecedor."),
                 kTituloInformacao);
        }
        m_imp.DefineFornecedor(*codigo);
    } else {
        if (!codigo)
            para(
                QStringLiteral("Atenção! Para notas de devolução a entidade cadastrada deve ser um Cliente."),
                kTituloInformacao);
        m_codigoCliente = *codigo;
    }
    // Applies to suppliers and customers alike, once the role has been settled.
    if (xelpa::EntidadeAtiva(m_idEntidade) == 0)
        m_imp.recusa(kInativo, ui::mtError);
}

// Each payable's supplier is an active entity (an unknown supplier has none).
void GravacaoGeracao1::verificaFornecedoresTitulos() {
    db::MemDataSet& titulos = m_imp.RxMTitulos;
    for (titulos.First(); !titulos.Eof(); titulos.Next()) {
        auto q = xelpa::AbreConsulta(
            QStringLiteral(
                "SELECT coalesce(e.ativa, 0) FROM xelpa_mat.fornecedor f JOIN xelpa_ven.entidade e "
                "ON e.id_entidade = f.id_entidade WHERE f.codigo_fornecedor = :fornecedor"),
            {{QStringLiteral("fornecedor"), titulos.FieldByName(QStringLiteral("Fornecedor")).Value()}});
        // No row, a null flag and a zero flag all end in the same refusal.
        if (q->Eof() || q->Fields(0).AsInteger() == 0)
            m_imp.recusa(kInativo, ui::mtError);
    }
}

// The cost rows of each direct-application item from the listed orders: the orders' own cost lines
// when they are direct, else their items' requisitions; each group's share of the item's value less
// its discount, each part in cents, halves to even. No listed order: no rows.
std::vector<CustoGravacao> GravacaoGeracao1::custosDasOrdens() const {
    std::vector<CustoGravacao> custos;
    const QStringList memo = m_imp.Ordens().Memo_OrdemCompra();
    // Direct-application items then get no cost rows from here, and the closing message asks the
    // clerk for their distribution.
    if (!TemOrdensListadas(memo))
        return custos;
    // Tells whether the orders are direct; `diretas` in `B_GravaClick` is about the items instead.
    const bool diretas = m_imp.Ordens().ordemCompraDireta == 1;
    std::optional<QVariantMap> chave;
    for (const ItemGravacao& i : m_itens->Itens()) {
        if (db::IsNull(i.aplicacaoDireta) || i.aplicacaoDireta.toInt() != 1)
            continue;
        // The list is written when the first direct-application item turns up and its key is
        // reused for the others; without such an item nothing is written.
        if (!chave)
            chave = EscreveOrdensListadas(kChaveOrdensGravacao, memo);
        for (const GrupoDasOrdens& g : GruposDasOrdens(i.material, diretas, *chave)) {
            CustoGravacao c;
            c.material = i.material;
            c.almoxarifado = i.almoxarifado;
            // A group without a valid object key gives a null, not an invalid key.
            c.objeto = ChaveDoCampo(g.objeto).valida() ? g.objeto : QVariant();
            c.empenho = g.conta;
            // Expenses and freight are shared out too. For a group of 30 in a total of 100, an
            // item of 200.00 with discount 20.00, expenses 10.00 and freight 5.00 gives 60.00 -
            // 6.00 + 3.00 + 1.50 = 58.50.
            c.valor = ParteProporcional(i.valor, g.valor, g.total) -
                      ParteProporcional(i.desconto, g.valor, g.total) +
                      ParteProporcional(i.despesas, g.valor, g.total) +
                      ParteProporcional(i.frete, g.valor, g.total);
            custos.push_back(c);
        }
    }
    return custos;
}

// ------------------------------------------------------------------ the unit of work

core::Chave GravacaoGeracao1::insereNotaEntrada(const TelaGravacao& tela) {
    ImportadorAnterior& i = m_imp;
    // The key is drawn before the insert because the items, tax rows and references written later
    // all refer to it.
    const core::Chave nota = xelpa::ProximaSequencia(QStringLiteral("XELPA_MAT.SQ_NOTA_ENTRADA"));
    const bool devolucao = m_categoria.devolucao != 0;
    QVariantMap v = GravacaoImportacaoXml::ValoresNotaEntrada(*m_importacao, tela, nota, m_nfe, !m_nfe,
                                                              devolucao, m_codigoCliente);
    // Without a model row the invoice's model is 0.
    if (db::IsNull(v.value(QStringLiteral("ID_MODELO_DOCUMENTO_EFD"))))
        v.insert(QStringLiteral("ID_MODELO_DOCUMENTO_EFD"), 0);
    GravacaoImportacaoXml::InsereNotaEntrada(v, i.Cabecalho().numeroNota);
    return nota;
}

void GravacaoGeracao1::gravaXMLNotaEntrada(core::Chave nota) {
    GravacaoImportacaoXml::GravaXml(nota, m_imp.XMLDocument1);
}

// ------------------------------------------------------------------ the save

core::Chave GravacaoGeracao1::B_GravaClick(const TelaGravacao& tela) {
    // `verifica` and the writers read the bound document, so its absence ends the save before any
    // check.
    if (!m_imp.Documento())
        throw core::Exception(QStringLiteral("Nenhum XML foi carregado para a importação."));
    verifica(tela);

    core::Chave nota;
    bool outermost = false;
    bool diretas = false;
    for (const ItemGravacao& i : m_itens->Itens())
        diretas = diretas || (!db::IsNull(i.aplicacaoDireta) && i.aplicacaoDireta.toInt() == 1);
    // `diretas` is copied because this may run after the method has returned. `this` is only a
    // pointer, so in a caller's transaction this object and its importer must live until that
    // commit.
    auto depois = [this, diretas](core::Chave n) {
        gravaXMLNotaEntrada(n);
        xelpa::Perguntador& perguntas = m_imp.Perguntas();
        perguntas.Informa(QStringLiteral("Dados Importados com sucesso."), kTituloInformacao,
                          ui::MB_ICONINFORMATION);
        if (diretas)
            perguntas.Informa(QStringLiteral("No documento importado existem itens de aplicação direta.\r"
                                             "Antes de fechar esta nota de entrada deverá ser informado a "
                                             "distribuição de custos do item."),
                              QStringLiteral("Importação XML"), ui::MB_ICONINFORMATION);
        if (aposGravar)
            aposGravar();
        m_imp.Itens().atualizaDadosCustoMedioUnitario(n);
    };
    {
        db::UnitOfWork unit;
        outermost = unit.Outermost();
        nota = insereNotaEntrada(tela);
        m_itens->Grava(nota);
        // Runs after `Grava`, since the function generates the taxes from the invoice's items
        // already written.
        xelpa::ExecutaSql(
            QStringLiteral("SELECT xelpa_mat_pkg_tributacao_entrada.gera_tributacao_item(:nota)"),
            {{QStringLiteral("nota"), nota.valor()}});
        gravaDocumentosReferenciados(m_imp, nota);
        // Here the key is returned while the closing step still waits. A caller that rolls back
        // gets no success message and no stored XML.
        if (!outermost)
            // Inside the caller's transaction: what follows the commit waits for the caller's.
            unit.AfterCommit([depois, nota] { depois(nota); });
        unit.Commit();
    }
    // Placed outside the block so that the unit has ended before a dialog waits for the clerk.
    if (outermost)
        depois(nota);
    return nota;
}

} // namespace xml_import
