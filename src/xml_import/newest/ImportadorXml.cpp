/*
 * Turns one fiscal XML, an NF-e or a CT-e, into the working rows and state fields that the screen
 * or the batch then saves. The calls build on each other: ExecutaWS binds the document and its
 * header, CarregaDadosNotaFiscal finds the issuer and fills payables and references, and
 * SaidaCategoria maps the items and applies the entry category. DataEntrada should be set before
 * the category exit, because the mapping and the date-driven rules read it there. The payable rows
 * are shared ground: advances go in first, and the instalments are computed on what is left of the
 * total. Item, order, cost and side rules sit in part services that the constructor wires together
 * over the same rows.
 */
#include "xml_import/newest/ImportadorXml.h"

#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Fiscal.h"
#include "invoice_items/U_MsgRegraNaoLocalizada.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "xml_import/newest/DistribuicaoCustoXml.h"
#include "xml_import/newest/GradeItensXml.h"
#include "xml_import/newest/LateraisImportacaoXml.h"
#include "xml_import/newest/MapeamentoItensXml.h"
#include "xml_import/newest/OrdensCompraXml.h"
#include "xml_import/shared/CamposImportador.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

namespace xml_import {
// The validator reports a bad key in `mensagem` and may also raise. Both outcomes end as one
// RecusaXml that quotes the key, so callers handle a single kind of refusal.
void VerificaChaveDoDocumento(const QString& chave) {
    QString mensagem;
    try {
        // Only the key itself is supplied; the zero and empty arguments stand for invoice data
        // that is not read yet at this point.
        xelpa::ValidaChaveAcesso(chave, 0, QString(), QDateTime(), 0, 0, 0, QString(), mensagem);
    } catch (const core::Exception&) {
        // A character that no key holds there.
        mensagem = QStringLiteral("Chave de Acesso Inválida!");
    }
    // An empty message is the only sign of a valid key.
    if (!mensagem.isEmpty())
        throw RecusaXml(
            QStringLiteral("A chave de acesso do XML (%1) não é válida: %2").arg(chave, mensagem.trimmed()));
}

namespace {

// The port over the importer's state, with what the item grid reads beside the common port.
class PortaImportadorXml final : public PortaDoImportador<ImportadorXml, PortaGradeXml> {
public:
    using PortaDoImportador::PortaDoImportador;
    // Read from the importer's field at each call, so the answer is false until
    // CarregaDadosNotaFiscal has set vTipoDocumentoXML, although the port exists from construction
    // on.
    bool Nfe() const override { return m_imp.vTipoDocumentoXML == QLatin1String("NFe"); }
    QString UfDestinatario() const override { return m_imp.UfDestinatario; }
};

} // namespace

// Binds each dataset reference to the caller's rows, then builds the part services in the order of
// their dependencies. The port comes first because every service is given it.
ImportadorXml::ImportadorXml(FonteImportacao& fonte, LinhasImportacaoXml& linhas, QObject* parent)
    : QObject(parent)
    , RxMemoryData(linhas.RxMemoryData)
    , RxMTitulos(linhas.RxMTitulos)
    , RxMDistribuicaoCusto(linhas.RxMDistribuicaoCusto)
    , RxMDistribuicaoCustoAux(linhas.RxMDistribuicaoCustoAux)
    , RxMemoryDocRelacionados(linhas.RxMemoryDocRelacionados)
    , RxMemoryOrdemCompra(linhas.RxMemoryOrdemCompra)
    , RxMemoryBO(linhas.RxMemoryBO)
    , RxMemoryOcAnimais(linhas.RxMemoryOcAnimais)
    , m_fonte(fonte)
    , m_linhas(linhas)
    , m_porta(std::make_unique<PortaImportadorXml>(*this)) {
    // A payable's supplier typed by the clerk brings its name; the rows may outlive the importer.
    m_fornecedorMuda = RxMTitulos.FieldByName(QStringLiteral("Fornecedor")).OnChange += [this](db::Field&) {
        // Runs whenever the Fornecedor field of a payable changes, including changes made by this
        // class; fornecedorChange tells the two apart by m_escrevendoTitulos.
        fornecedorChange();
    };
    // The grid has to exist before the orders, and both before the cost distribution, since each
    // constructor takes the earlier ones by reference.
    m_itens = std::make_unique<GradeItensXml>(*m_porta, linhas, Confere, contexto);
    m_mapeamento = fonte.Mapeamento();
    // A source without its own mapping reads gets the database's. m_mapeamento only points: the
    // fallback is owned by m_mapeamentoSql, a supplied one by the source. After this block it is
    // not null, so the other methods use it unchecked.
    if (!m_mapeamento) {
        m_mapeamentoSql = std::make_unique<FonteMapeamentoSql>();
        m_mapeamento = m_mapeamentoSql.get();
    }
    m_ordens = std::make_unique<OrdensCompraXml>(*m_porta, linhas, *m_itens, contexto);
    m_distribuicao = std::make_unique<DistribuicaoCustoXml>(*m_porta, linhas, *m_itens, *m_ordens, contexto);
    // A material of direct application applied by the order rules takes its cost rows from the orders.
    m_ordens->distribuiCusto = [this](const QVariant& material) {
        m_distribuicao->distribuiCustoOrdemCompra(material);
    };
    // Closes the circle: the grid was built before the orders and the distribution that need it,
    // so it can receive them only now.
    m_itens->LigaServicos(*m_ordens, *m_distribuicao);
    m_laterais = std::make_unique<LateraisImportacaoXml>(*m_porta, linhas, *m_itens, contexto);
}

// Defined here and not in the header, because the unique_ptr members hold types that the header
// only declares; destroying them needs the full classes.
ImportadorXml::~ImportadorXml() = default;

const PortaImportacao& ImportadorXml::Porta() const {
    return *m_porta;
}

// Everything that can refuse the document works on locals, and the members are assigned only once
// all of it has succeeded. Only the exact text "NFE" selects the NF-e reading.
void ImportadorXml::ExecutaWS(const QByteArray& xml, const QString& especie) {
    auto doc =
        std::make_unique<DocumentoXml>(xml, especie == QLatin1String("NFE") ? TipoXml::NFe : TipoXml::CTe);
    // The key is checked before the header and items are read, so a bad key is the refusal
    // reported even when other parts of the document would fail as well.
    VerificaChaveDoDocumento(doc->Chave());
    CabecalhoXml cab = LeCabecalho(*doc);
    std::vector<ItemXml> itens = LeItens(*doc);
    // Read whole before anything changes: a refused document leaves the importer as it was.
    m_doc = std::move(doc);
    m_cab = std::move(cab);
    m_itensLidos = std::move(itens);
    XMLDocument1 = xml;
    // Copied out of the header because the header load uses the issuer's tax id to look up the
    // party and the advance list.
    CNPJDestinatario = m_cab.cnpjDestinatario;
    CNPJEmitente = m_cab.cnpjEmitente;
}

// Walks the payable rows and adds those flagged as advances: rows of 300 and 200 flagged 1 and one
// of 500 flagged 0 give 500. The walk moves the dataset's cursor to the end, so a caller that
// relies on the current row must position it again.
core::Decimal ImportadorXml::somaAdiantamentos() {
    core::Decimal soma;
    for (RxMTitulos.First(); !RxMTitulos.Eof(); RxMTitulos.Next())
        if (RxMTitulos.FieldByName(QStringLiteral("Adiantamento")).AsInteger() == 1)
            soma = soma + RxMTitulos.FieldByName(QStringLiteral("Valor")).AsBCD();
    return soma;
}

// The single writer of payable rows for advances and instalments alike. `valor` is a QVariant so
// that an instalment without a value can stay null instead of becoming 0.
void ImportadorXml::insereTitulo(const QVariant& valor, const QString& numero, const QDate& vencimento,
                                 core::Chave fornecedor, const QString& razao, qint64 sequencial,
                                 core::Chave sequencialTitulo, int aprovado, int adiantamento) {
    // While the flag is up, setting Fornecedor does not trigger the name lookup of
    // fornecedorChange. The rollback restores it on every exit, also when a field assignment
    // raises.
    const QScopedValueRollback<bool> proprio(m_escrevendoTitulos, true);
    RxMTitulos.Append();
    RxMTitulos.FieldByName(QStringLiteral("Valor")).SetAsVariant(valor);
    RxMTitulos.FieldByName(QStringLiteral("NumeroDuplicata")).SetAsString(numero);
    // An invalid date leaves the due date unset.
    if (vencimento.isValid())
        RxMTitulos.FieldByName(QStringLiteral("DataVencimento")).SetAsDate(vencimento);
    RxMTitulos.FieldByName(QStringLiteral("Fornecedor")).SetAsChave(fornecedor);
    RxMTitulos.FieldByName(QStringLiteral("RazaoSocial")).SetAsString(razao);
    RxMTitulos.FieldByName(QStringLiteral("Sequencial")).SetAsInteger(sequencial);
    // Written only for advances. AdicionaAdiantamentos searches this field to avoid adding the
    // same title twice.
    if (sequencialTitulo.valida())
        RxMTitulos.FieldByName(QStringLiteral("SequencialTitulo")).SetAsChave(sequencialTitulo);
    RxMTitulos.FieldByName(QStringLiteral("Aprovado")).SetAsInteger(aprovado);
    RxMTitulos.FieldByName(QStringLiteral("Adiantamento")).SetAsInteger(adiantamento);
    RxMTitulos.Post();
}

// Resets the state of the previous document, finds the issuer's record and builds the payables
// and, for a CT-e, the references. It needs ExecutaWS first, and nEspecie set to the kind that was
// bound.
void ImportadorXml::CarregaDadosNotaFiscal() {
    if (!m_doc)
        throw core::Exception(QStringLiteral("Nenhum XML foi carregado para a importação."));
    const bool nfe = nEspecie == QLatin1String("NFE");
    // The kind the caller names must be the kind bound: the header would be read by the wrong map.
    if (nfe != (m_doc->Tipo() == TipoXml::NFe))
        throw core::Exception(QStringLiteral("O XML carregado não é %1.")
                                  .arg(nfe ? QStringLiteral("uma NF-e") : QStringLiteral("um CT-e")));
    // Instalment numbering starts again at 1 for each load; criaParcelas counts it up row by row.
    m_contador = 1;
    old_Categoria = core::Chave(); // a new document is mapped again
    deparaLido.reset();

    vTipoDocumentoXML = nfe ? QStringLiteral("NFe") : QStringLiteral("CTe");
    for (db::MemDataSet* ds : {&RxMemoryData, &RxMDistribuicaoCusto, &RxMDistribuicaoCustoAux,
                               &RxMemoryOrdemCompra, &RxMemoryBO, &RxMemoryOcAnimais})
        ds->EmptyTable();
    m_ordens->Limpa();

    // A supplier chosen beforehand through DefineFornecedor is still in m_parte here and steers
    // the lookup; the record found then replaces m_parte whole.
    const std::optional<ParteXml> parte = m_fonte.Parte(m_parte.codigoFornecedor, CNPJEmitente);
    // The refusal has to leave the method by raising, since the next lines read *parte without
    // another check.
    if (!parte)
        recusa(QStringLiteral("Entidade não cadastrada"), QStringLiteral("Importação XML"));
    m_parte = *parte;
    m_fornecedorDaCarga = parte->codigoFornecedor;
    m_classificacao = ClassificacaoParteXml::Da(*parte, m_classificacao);
    UfDestinatario = m_fonte.UfEmpresa(CodigoEmpresa);

    // The order matters from here: the payables are emptied, the advances inserted, and only then
    // the instalments made, because criaParcelas subtracts the advance rows it finds in
    // RxMTitulos.
    RxMTitulos.EmptyTable();
    RxMemoryDocRelacionados.EmptyTable();
    ofereceAdiantamentos();
    criaParcelas();
    if (!nfe)
        criaReferencias();

    RxMemoryData.SetIndexFieldNames(QStringLiteral("ProdutoPara"));
    // Set last, so a load that raises on the way does not reach it.
    Confere = true;
}

// Offers the supplier's open advances: none means no question, one is added directly after a Yes,
// several are left to the picker. On the batch road the answer is No, so no advance enters there.
void ImportadorXml::ofereceAdiantamentos() {
    // Titles taken by an earlier load are forgotten before the list is reopened; otherwise they
    // would still be left out of it and of the count below.
    m_fonte.LimpaAdiantamentosTomados();
    db::DataSet& titulos = m_fonte.Adiantamentos(CNPJEmitente, CodigoEmpresa);
    m_fonte.ReabreAdiantamentos();
    const int n = titulos.RecordCount();
    if (n == 1) {
        if (!pergunta(QStringLiteral(
                "Foi localizado um título de adiantamento lançado para esse fornecedor. Deseja "
                "adicionar esse título na Nota Entrada?")))
            return;
        titulos.First();
        const core::Decimal aberto = titulos.FieldByName(QStringLiteral("VALOR_ABERTO")).AsBCD();
        const core::Chave seq = titulos.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsChave();
        // The advance is worth its open value, capped at the invoice total: 1500 open on an
        // invoice of 1000 gives a row of 1000, while 400 open stays 400. The final argument 1
        // flags the row as an advance, which somaAdiantamentos relies on.
        insereTitulo(QVariant::fromValue(std::min(aberto, m_cab.valorTotal)),
                     titulos.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString(),
                     titulos.FieldByName(QStringLiteral("DATA_VENCIMENTO")).AsDate(),
                     m_parte.codigoFornecedor, m_parte.nome, seq.valor(), seq,
                     titulos.FieldByName(QStringLiteral("SITUACAO_APROVACAO")).AsInteger(), 1);
    } else if (n > 1) {
        if (!pergunta(QStringLiteral("Foram localizados adiantamentos lançados para esse fornecedor. Deseja "
                                     "selecionar os títulos para adicionar na Nota Entrada?")))
            return;
        // The picker gets the list and the cap; without one, a Yes adds nothing.
        if (escolheAdiantamentos)
            escolheAdiantamentos(titulos, m_cab.valorTotal);
    }
}

// Makes the instalment rows for what the advances leave open. A CT-e whose carrier has automatic
// instalments follows the freight rules; an NF-e and any other CT-e follow the instalments of the
// document.
void ImportadorXml::criaParcelas() {
    const core::Decimal adiantamento = somaAdiantamentos();
    const bool nfe = vTipoDocumentoXML == QLatin1String("NFe");
    if (!nfe) {
        const std::optional<RegrasFrete> frete =
            m_fonte.Frete(m_parte.codigoFornecedor, FSeqCategoriaEntrada);
        permiteEditarTitulos = true;
        if (frete && frete->geraTituloFreteAuto) {
            permiteEditarTitulos = false;
            // Advances that cover a non-zero total leave nothing to split: with 1000 against 1000
            // no instalment is made, with 300 against 1000 the rules split 700. A total of zero
            // still goes through the rules.
            if (!(m_cab.valorTotal.IsZero() || m_cab.valorTotal > adiantamento))
                return;
            const QDate emissao = DataDoTexto(m_cab.dataEmissao);
            // Due dates count in days from the issue date: a rule of 30 days on a document issued
            // on 10 March falls due on 9 April.
            for (const ParcelaFrete& p : ParcelasFrete(frete->regras, m_cab.valorTotal - adiantamento,
                                                       frete->criterio, frete->ultimaParcela))
                insereTitulo(QVariant::fromValue(p.valor), m_cab.numeroNota,
                             emissao.addDays(p.diasVencimento), m_parte.codigoFornecedor, m_parte.nome,
                             m_contador++, core::Chave(), p.aprovado ? 1 : 0, 0);
            return;
        }
    }
    for (const ValorParcela& p : ParcelasDoDocumento(m_cab.duplicatas, m_cab.valorTotal, adiantamento)) {
        // p.origem is a position in the list handed to ParcelasDoDocumento, so the lookup must use
        // that same list.
        const DuplicataXml& d = m_cab.duplicatas[p.origem];
        // An instalment without a value becomes a null variant, which keeps "no value" distinct
        // from 0 in the row.
        const QVariant valor = p.valor ? QVariant::fromValue(*p.valor) : QVariant();
        // An NF-e instalment has its own number and due date; for a CT-e every row takes the
        // invoice number and the issue date.
        if (nfe)
            insereTitulo(valor, d.numero, DataDoTexto(DataDoDocumento(d.vencimento)),
                         m_parte.codigoFornecedor, m_parte.nome, m_contador++, core::Chave(), 0, 0);
        else
            insereTitulo(valor, m_cab.numeroNota, DataDoTexto(m_cab.dataEmissao), m_parte.codigoFornecedor,
                         m_parte.nome, m_contador++, core::Chave(), 0, 0);
    }
}

// Writes one row per document the CT-e refers to. An invoice of the company found by the key
// supplies the details; otherwise the row holds what can be cut from the key itself.
void ImportadorXml::criaReferencias() {
    db::MemDataSet& r = RxMemoryDocRelacionados;
    for (const ReferenciaXml& ref : m_cab.referencias) {
        const std::optional<NotaReferenciada> nota = m_fonte.NotaDaChave(ref.chave, CodigoEmpresa);
        r.Append();
        r.FieldByName(QStringLiteral("chaveacesso")).SetAsString(ref.chave);
        if (nota) {
            r.FieldByName(QStringLiteral("DataEmissao")).SetAsString(nota->dataEmissao);
            r.FieldByName(QStringLiteral("serie")).SetAsString(nota->serie);
            r.FieldByName(QStringLiteral("Nota")).SetAsInteger(nota->nota);
            r.FieldByName(QStringLiteral("Mod")).SetAsString(nota->modelo);
            r.FieldByName(QStringLiteral("Valor")).SetAsString(nota->valor);
            r.FieldByName(QStringLiteral("especie")).SetAsString(nota->especie);
            r.FieldByName(QStringLiteral("sequencial_nota")).SetAsChave(nota->sequencialNota);
            r.FieldByName(QStringLiteral("NotaNaoEncontrada")).SetAsInteger(0);
            r.FieldByName(QStringLiteral("tipo_doc")).SetAsString(nota->tipoDoc);
            r.FieldByName(QStringLiteral("situacao")).SetAsString(nota->situacao);
        } else {
            // The series, number and model come out of the key. Issue date, value and situation
            // cannot be had from it and stay unset.
            const ReferenciaDaChave corte = CorteDaChave(ref.chave);
            r.FieldByName(QStringLiteral("NotaNaoEncontrada")).SetAsInteger(1);
            r.FieldByName(QStringLiteral("serie")).SetAsString(corte.serie);
            bool ok = false;
            // A piece that does not convert to a number leaves Nota unset instead of writing a
            // misleading 0.
            const qint64 numero = corte.numero.toLongLong(&ok);
            if (ok)
                r.FieldByName(QStringLiteral("Nota")).SetAsInteger(numero);
            r.FieldByName(QStringLiteral("Mod")).SetAsString(corte.modelo);
            r.FieldByName(QStringLiteral("especie")).SetAsString(ref.especie);
            r.FieldByName(QStringLiteral("sequencial_nota")).SetAsInteger(0);
            r.FieldByName(QStringLiteral("tipo_doc")).SetAsString(QStringLiteral("Não Encon."));
        }
        r.Post();
    }
}

// Works in two passes over the advance list: the first only sums and checks, so a refused choice
// adds no row; the second inserts in the order of the list, not of the choice.
bool ImportadorXml::AdicionaAdiantamentos(const std::set<core::Chave>& escolhidos,
                                          const core::Decimal& valorTotal) {
    db::DataSet& titulos = m_fonte.Adiantamentos(CNPJEmitente, CodigoEmpresa);
    if (escolhidos.empty()) {
        Perguntas().Recusa(QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Titulo(s) !"), ui::mtError);
        return false;
    }
    // A single title needs no sum check because its row is capped at the total further down.
    // Several are refused together: two of 600 against a total of 1000 make 1200.
    if (escolhidos.size() > 1) {
        core::Decimal soma;
        for (titulos.First(); !titulos.Eof(); titulos.Next())
            if (escolhidos.count(titulos.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsChave()))
                soma = soma + titulos.FieldByName(QStringLiteral("VALOR_ABERTO")).AsBCD();
        // Catches only the case where both are zero; a positive sum against a zero total falls to
        // the next test.
        if (soma.IsZero() && valorTotal.IsZero()) {
            Perguntas().Recusa(
                QStringLiteral("Atenção! Não é possível adicionar título, pois o valor total da nota é "
                               "igual a zero!"),
                ui::mtWarning);
            return false;
        }
        // An exact match is allowed: 600 and 400 against 1000 pass.
        if (soma > valorTotal) {
            Perguntas().Recusa(
                QStringLiteral("Atenção! Não é possível adicionar título, pois a somatória dos títulos é "
                               "superior ao valor total da nota!"),
                ui::mtWarning);
            return false;
        }
    }
    // Comes after the checks, so a refused choice leaves the earlier marks as they were.
    m_fonte.LimpaAdiantamentosTomados();
    bool completo = true;
    for (titulos.First(); !titulos.Eof(); titulos.Next()) {
        const core::Chave seq = titulos.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsChave();
        // Titles that were not chosen and those already among the payables are passed over; the
        // second test keeps a repeated click from doubling a row.
        if (!escolhidos.count(seq) || RxMTitulos.Locate(QStringLiteral("SequencialTitulo"), seq.valor()))
            continue;
        // A title without a settlement date stops the loop. The rows inserted before it stay, and
        // the false result tells the caller that the choice was not added in full.
        if (titulos.FieldByName(QStringLiteral("DATA_BAIXA")).IsNull()) {
            Perguntas().Recusa(
                QStringLiteral("O adiantamento não está liquidado! Efetue a liquidação deste título (%1) "
                               "para poder inclui-lo nos Vencimentos desta Nota!")
                    .arg(titulos.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString()),
                ui::mtError);
            completo = false;
            break;
        }
        const core::Decimal aberto = titulos.FieldByName(QStringLiteral("VALOR_ABERTO")).AsBCD();
        insereTitulo(QVariant::fromValue(std::min(aberto, valorTotal)),
                     titulos.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString(),
                     titulos.FieldByName(QStringLiteral("DATA_VENCIMENTO")).AsDate(),
                     titulos.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).AsChave(),
                     titulos.FieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).AsString(), seq.valor(),
                     seq, titulos.FieldByName(QStringLiteral("SITUACAO_APROVACAO")).AsInteger() == 1 ? 1 : 0,
                     1);
        m_fonte.TomaAdiantamento(seq);
    }
    // Also reached after the early stop, so the titles already added disappear from the list
    // offered next.
    m_fonte.ReabreAdiantamentos();
    return completo;
}

// A code of zero or less only clears the description and the two values below and refreshes the
// column states; the category already in force stays in FSeqCategoriaEntrada.
void ImportadorXml::SaidaCategoria(core::Chave categoria) {
    vRealizaApontamentoRetornoNotaRemessa = 0;
    vIdModalidadeTransporte = 0;
    const std::optional<CategoriaEntradaXml> lida = m_mapeamento->Categoria(categoria);
    DescricaoCategoria = lida ? lida->descricao : QString();
    if (categoria.valor() > 0) {
        if (categoria != old_Categoria)
            m_itens->permiteAlterarAliqPISCOFINS = false;
        // Stored before the existence check, so after an unknown code q_CategoriaEntrada is empty
        // while FSeqCategoriaEntrada keeps its former value.
        q_CategoriaEntrada = lida;
        colunaQtdeCxPcVisivel = lida && lida->utilizaQuantidadeCaixa == 1;
        if (!lida)
            throw core::Exception(QStringLiteral("Categoria de entrada não cadastrada"));
        FSeqCategoriaEntrada = categoria;
        // old_Categoria is invalid only until the first mapping, which sets it; a new header load
        // clears it again. The orders are refreshed after the mapping because they work on the
        // item rows it fills.
        if (!old_Categoria.valida()) {
            buscaDeParaCategoria();
            m_ordens->atualizaOrdensCompra();
        }
        // A later category leaves the rates of the rows as they are, but no longer open to edits.
        if (!m_itens->permiteAlterarAliqPISCOFINS && vTipoDocumentoXML == QLatin1String("NFe"))
            m_itens->BloqueiaAliquotasPisCofins();
        const CategoriaEntradaXml& c = *q_CategoriaEntrada;
        vRealizaApontamentoRetornoNotaRemessa = c.realizarApontamentoRetRem;
        vCategoriaServico = c.servicos;
        vIdModalidadeTransporte = c.idModalidadeTransporte;
        m_itens->vPermiteTrasporteInterestadual = c.permitirTranspInterestadual == 1;
        quantidadesEditaveis = c.devolucao == 1 || c.notaComplemento == 1;
        // Needs FSeqCategoriaEntrada already set, since the freight rules are looked up by
        // supplier and category.
        geraTitulosAutomaticos();
    }
    configuraColunaNotaRemessa();
    if (!RxMemoryData.IsEmpty()) {
        // Taken from the current item row; an empty code is looked up as "0".
        const QString de = RxMemoryData.FieldByName(QStringLiteral("IcmsDe")).AsString();
        const std::optional<SituacaoIcmsXml> s =
            m_mapeamento->SituacaoIcms(de.isEmpty() ? QStringLiteral("0") : de);
        // The reduction column shows only when the situation exists, its tipoTributacao is 1 and
        // its tipoReducao is not 0: 1 with 2 shows it, 1 with 0 hides it.
        const bool tributada = s && s->tipoTributacao == 1;
        colunaReducaoIcmsVisivel = tributada && s->tipoReducao != 0;
        limpaDadosCategoria();
        configuraGruposCategoria();
    }
    // Runs last and so has the final word on btnVisualizaRegrasImpostosVisivel, which the item
    // mapping may also have set.
    HabilitaDesabilitaImpostoEntradaAutomatico();
}

void ImportadorXml::configuraColunaNotaRemessa() {
    colunaNotaRemessaVisivel = vRealizaApontamentoRetornoNotaRemessa == 1;
}

// The start day itself counts: with a start of 1 March, an entry on 1 March is automatic and one
// on 28 February is not. Without a configured start the stored date is null and the switch is off.
void ImportadorXml::HabilitaDesabilitaImpostoEntradaAutomatico() {
    const std::optional<QDate> inicio = m_mapeamento->InicioImpostoEntradaAutomatico();
    bool automatico = false;
    vDataImpostoEntradaAutomatico = inicio ? QVariant(QDateTime(*inicio, QTime(0, 0))) : QVariant();
    if (inicio)
        automatico = DataEntrada.isValid() && DataEntrada >= *inicio;
    m_itens->vImpostoEntradaAutomatico = automatico;
    btnVisualizaRegrasImpostosVisivel = automatico;
    // Has to follow the assignment of the grid's flag, from which the column state is derived.
    HabilitaDesabilitaColunasImpostoAuto();
}

void ImportadorXml::HabilitaDesabilitaColunasImpostoAuto() {
    colunasImpostoFocaveis = !m_itens->vImpostoEntradaAutomatico;
}

// Gathers the document's items, the parties and the category into one input and lets
// MapeamentoItensXml fill the item rows. Without a positive, existing category it does nothing and
// the mapping stays pending.
void ImportadorXml::buscaDeParaCategoria() {
    if (FSeqCategoriaEntrada.valor() <= 0 || !q_CategoriaEntrada)
        return;
    // Done once, even when it stops part-way.
    old_Categoria = FSeqCategoriaEntrada;
    EntradaMapeamentoXml entrada;
    entrada.itens = m_itensLidos;
    entrada.nfe = vTipoDocumentoXML == QLatin1String("NFe");
    entrada.categoria = FSeqCategoriaEntrada;
    entrada.empresa = CodigoEmpresa;
    entrada.cnpjEmitente = CNPJEmitente;
    entrada.dataEntrada = DataEntrada;
    entrada.parte = ParteDaRegraXml::De(*this);
    MapeamentoItensXml mapeamento(entrada, RxMemoryData, *m_itens, contexto, *m_mapeamento,
                                  *q_CategoriaEntrada);
    // What the mapping decided is the import's also when it stopped part-way.
    const auto aplica = qScopeGuard([&] {
        // The guard is declared after `mapeamento` and therefore runs before that object is
        // destroyed, on a normal return and on an exception alike. Each result is optional, and an
        // unset one leaves the importer's field as it was.
        const ResultadoMapeamentoXml& r = mapeamento.Resultado();
        if (r.deparaLido) {
            deparaLido = r.deparaLido;
            deparaLidoCategoria = FSeqCategoriaEntrada;
        }
        if (r.calculaQtd)
            calcula_qtd = *r.calculaQtd;
        if (r.regrasVisiveis)
            btnVisualizaRegrasImpostosVisivel = *r.regrasVisiveis;
    });
    mapeamento.buscaDeParaCategoria();
}

void ImportadorXml::limpaDadosCategoria() {
    m_laterais->Limpa();
    m_ordens->Limpa();
    RxMemoryBO.EmptyTable();
    RxMemoryOcAnimais.EmptyTable();
    m_itens->solicita_boletim_ocorrencia = 0;
    contrato_despesa = 0;
    ordem_compra_animais = 0;
}

// Translates the category's demands into the side groups and their 0 or 1 flags. It must follow
// limpaDadosCategoria, which sets the same flags to 0.
void ImportadorXml::configuraGruposCategoria() {
    // With no category read, `c` keeps its defaults and goes to the rule that way.
    CategoriaGravacao c;
    if (q_CategoriaEntrada) {
        c.existe = true;
        c.solicitarBoletim = q_CategoriaEntrada->solicitarBoletimOcorrencia;
        c.contratoDespesa = q_CategoriaEntrada->contratoDespesa;
        c.exigeOrdemCompraAnimais = q_CategoriaEntrada->exigeOrdemCompraAnimais;
    }
    const std::optional<QDate> inicio = m_mapeamento->InicioNovaDevFinanceira();
    // The save decides the groups by the same rule, so what the clerk was asked for is what it checks.
    grupos = GruposGravacao::Da(c, vTipoDocumentoXML == QLatin1String("NFe"), DataEntrada,
                                inicio ? QVariant(*inicio) : QVariant());
    m_itens->solicita_boletim_ocorrencia = grupos.boletim ? 1 : 0;
    contrato_despesa = grupos.contrato ? 1 : 0;
    ordem_compra_animais = grupos.ordemCompraAnimais ? 1 : 0;
}

// The configured start is read at each call. An entry on the start day counts; a missing start or
// an invalid entry date gives false.
bool ImportadorXml::verificaRegraFinanceira() {
    const std::optional<QDate> inicio = m_mapeamento->InicioNovaDevFinanceira();
    return inicio && DataEntrada.isValid() && DataEntrada >= *inicio;
}

// Repeats the CT-e part of criaParcelas now that the category is known, replacing the rows made at
// the header load.
void ImportadorXml::geraTitulosAutomaticos() {
    if (vTipoDocumentoXML != QLatin1String("CTe"))
        return;
    const std::optional<RegrasFrete> frete = m_fonte.Frete(m_parte.codigoFornecedor, FSeqCategoriaEntrada);
    permiteEditarTitulos = true;
    // The advances the header load took in stay; every other row is made again.
    RxMTitulos.Cancel();
    // Delete already brings the following row under the cursor, so Next is called only for rows
    // that are kept; calling it after a Delete too would skip rows.
    for (RxMTitulos.First(); !RxMTitulos.Eof();) {
        if (RxMTitulos.FieldByName(QStringLiteral("Adiantamento")).AsInteger() == 1)
            RxMTitulos.Next();
        else
            RxMTitulos.Delete();
    }
    // Summed after the clean-up, when only advance rows are left.
    const core::Decimal adiantamento = somaAdiantamentos();
    const QString razao = frete ? frete->razaoSocial : QString();
    const QDate emissao = DataDoTexto(m_cab.dataEmissao);
    // Rows are numbered from 0 here, whereas the header load starts at 1.
    int sequencial = 0;
    if (frete && frete->geraTituloFreteAuto) {
        permiteEditarTitulos = false;
        // When the advances cover a non-zero total the method ends with only the advance rows
        // left, and they stay closed to edits.
        if (!(m_cab.valorTotal.IsZero() || m_cab.valorTotal > adiantamento))
            return;
        // A rule set without instalments is one instalment holding the whole value, due on issue.
        std::vector<RegraParcelaFrete> regras = frete->regras;
        if (regras.empty())
            regras.push_back({});
        for (const ParcelaFrete& p : ParcelasFrete(regras, m_cab.valorTotal - adiantamento,
                                                   QStringLiteral("S"), frete->ultimaParcela))
            insereTitulo(QVariant::fromValue(p.valor), m_cab.numeroNota, emissao.addDays(p.diasVencimento),
                         m_parte.codigoFornecedor, razao, sequencial++, core::Chave(), p.aprovado ? 1 : 0, 0);
        return;
    }
    // The `fat` (the first) keeps the header's value, its vOrig or else the total, which the
    // payable check then holds; each element after it only its own vOrig.
    std::vector<DuplicataXml> proprias = m_cab.duplicatas;
    // Starts at 1 to leave the first element alone. The `at` call needs valoresOriginais to be as
    // long as the instalment list and raises if it is shorter.
    for (size_t i = 1; i < proprias.size(); ++i)
        proprias[i].valor = m_cab.valoresOriginais.at(i);
    for (const ValorParcela& p : ParcelasDoDocumento(proprias, m_cab.valorTotal, adiantamento))
        insereTitulo(p.valor ? QVariant::fromValue(*p.valor) : QVariant(), m_cab.numeroNota, emissao,
                     m_parte.codigoFornecedor, razao, sequencial++, core::Chave(), 0, 0);
}

// Refused for an NF-e and for payables made by the carrier's rules, so those rows change only
// through the rules.
bool ImportadorXml::sbInserirTituloClick() {
    if (vTipoDocumentoXML != QLatin1String("CTe") || !permiteEditarTitulos)
        return false;
    // The supplier's name is written a few lines below, so the lookup on the Fornecedor change is
    // held off meanwhile.
    const QScopedValueRollback<bool> proprio(m_escrevendoTitulos, true);
    RxMTitulos.Append();
    RxMTitulos.FieldByName(QStringLiteral("Valor")).SetAsBCD(core::Decimal());
    RxMTitulos.FieldByName(QStringLiteral("NumeroDuplicata")).SetAsString(QStringLiteral("0"));
    const QDate emissao = DataDoTexto(m_cab.dataEmissao);
    if (emissao.isValid())
        RxMTitulos.FieldByName(QStringLiteral("DataVencimento")).SetAsDate(emissao);
    RxMTitulos.FieldByName(QStringLiteral("Fornecedor")).SetAsChave(m_parte.codigoFornecedor);
    RxMTitulos.FieldByName(QStringLiteral("RazaoSocial")).SetAsString(m_parte.nome);
    RxMTitulos.Post();
    return true;
}

// The empty check comes first because Delete needs a current row to act on.
bool ImportadorXml::sbExcluirTituloClick() {
    if (vTipoDocumentoXML != QLatin1String("CTe") || !permiteEditarTitulos || RxMTitulos.IsEmpty())
        return false;
    RxMTitulos.Delete();
    return true;
}

// Completes a payable when the clerk types a supplier code, by fetching the supplier's name. An
// emptied code is ignored and leaves the name as it is.
void ImportadorXml::fornecedorChange() {
    const db::Field& fornecedor = RxMTitulos.FieldByName(QStringLiteral("Fornecedor"));
    // Rows the importer writes carry their name already.
    if (m_escrevendoTitulos || fornecedor.IsNull())
        return;
    const std::optional<QString> razao = m_fonte.RazaoSocialFornecedor(fornecedor.AsChave());
    // The code stays in the row; the message says it is no supplier.
    if (!razao)
        throw core::Exception(QStringLiteral("Fornecedor não existe!"));
    // The change can arrive while the row is not open for editing, and a field can be written only
    // in an edit or insert state. Writing RazaoSocial does not call this method again, as it
    // listens to Fornecedor alone.
    if (RxMTitulos.State() == db::DataSetState::Browse)
        RxMTitulos.Edit();
    RxMTitulos.FieldByName(QStringLiteral("RazaoSocial")).SetAsString(*razao);
}

} // namespace xml_import
