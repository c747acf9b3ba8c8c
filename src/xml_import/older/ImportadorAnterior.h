#pragma once
// The working state of the two older importer generations, without a screen: the bound document,
// the working rows its screen hands it (LinhasImportacaoAnterior), the state fields under their
// names, the binding (ExecutaWS, with the first generation's CT-e freight taker; the header and the
// items read once), the header load (CarregaDadosNotaFiscal), the tax-group readers of one item, the
// field searches and the purchase orders (OrdensCompraAnterior). The first generation takes NF-e
// 2.00 and CT-e 1.04 (and CT-e 2.0/2.00 handed to it by the batch), the second NF-e 3.10 and CT-e
// 2.00; one class serves both, the differences set by `Geracao`.
//
// The screens (TF_Nota_Entrada_DE_PARA_Produtos, TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo) show
// and edit this state. A caller that imports without a screen drives it alone, in this order:
// create it over its rows (LinhasImportacaoAnterior of its generation); set CodigoEmpresa,
// UfEmpresa, nChaveAcesso and nEspecie; ExecutaWS; optionally DefineFornecedor;
// CarregaDadosNotaFiscal; set dataEmissao and dataEntrada and call SaidaCategoria with the entry
// category; then the save; release it. On the batch road (`contexto.lote`) nothing is ever shown:
// each refusal raises with its own text.
//
// The header load reads the party, the carrier's rules and the company's own documents through
// FonteImportacao and FonteAnterior; the searches and the purchase orders read the shared connection
// directly, every value bound.

#include "platform/core/Decimal.h"
#include "platform/core/Event.h"
#include "platform/db/MemDataSet.h"
#include "xml_import/newest/GradeItensXml.h"
#include "xml_import/newest/ImportadorXml.h"
#include "xml_import/older/LinhasImportacaoAnterior.h"
#include "xml_import/reading/CabecalhoXml.h"
#include "xml_import/reading/DocumentoXml.h"
#include "xml_import/reading/ImpostosAnterior.h"
#include "xml_import/reading/ItensXml.h"
#include "xml_import/shared/FonteMapeamento.h"
#include "xml_import/shared/PortaImportacao.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace xml_import {

class GradeItensAnterior;
class PortaGradeAnterior;
class MapeamentoAnterior;
struct ResultadoMapeamentoAnterior;
class OrdensCompraAnterior;

// An electronic document of the company itself (xelpa_nfe.nota_fiscal), by its key.
struct NfePropria {
    QString dataEmissao; // dd/mm/yyyy
    QString serie;
    QVariant numeroDocumento;
};

// What the older generations read of the database beyond FonteImportacao.
class FonteAnterior {
public:
    virtual ~FonteAnterior() = default;
    // The company's own electronic document with the key; nothing when there is none.
    virtual std::optional<NfePropria> NfeDaEmpresa(const QString& chave, core::Chave codigoEmpresa) = 0;
    // The start date of automatic entry taxes; nothing when they are not configured.
    virtual std::optional<QDate> InicioImpostoEntradaAutomatico() = 0;
};

// The database's, on the shared connection, every value bound.
class FonteSqlAnterior : public FonteAnterior {
public:
    std::optional<NfePropria> NfeDaEmpresa(const QString& chave, core::Chave codigoEmpresa) override;
    std::optional<QDate> InicioImpostoEntradaAutomatico() override;
};

// The freight taker of a CT-e by its taker code (`ide/toma03/toma`, or `ide/toma3/toma` as later
// layouts name the group): "0" or no code the sender, "1" the dispatcher, "2" the receiver, "3" the
// recipient; its CNPJ and its role.
struct TomadorCTe {
    QString cnpj;
    QString papel; // "Remetente", "Expedidor", "Recebedor", "Destinatario"
};
TomadorCTe buscaCNPJTomador(const DocumentoXml& cte);

class ImportadorAnterior : public QObject {
    Q_OBJECT
public:
    // The rows are the caller's (the screen's), made for the generation this importer serves, and
    // outlive the importer.
    ImportadorAnterior(FonteImportacao& fonte, FonteAnterior& fonteAnterior, LinhasImportacaoAnterior& linhas,
                       QObject* parent = nullptr);
    ~ImportadorAnterior() override;

    Geracao geracao() const { return m_geracao; }
    // The layout versions a generation takes for a kind of document.
    static QStringList Versoes(Geracao geracao, TipoXml tipo);

    // Binds the document ("NFE" for an NF-e, anything else a CT-e) and reads the parties' tax ids
    // (the first generation also the CT-e's freight taker); raises RecusaXml for a document this
    // generation does not take, changing nothing: among them a key whose check digit fails
    // (VerificaChaveDoDocumento, the newest importer's check).
    void ExecutaWS(const QByteArray& xml, const QString& especie);
    // The header load. When the party is not registered: "Entidade não cadastrada" and the silent
    // abort (on the batch road the message is raised); the header values stay read, the grids empty.
    void CarregaDadosNotaFiscal();
    // The issue date the header load read; invalid when the document gives none ("//").
    QDate DataEmissaoLida() const;

    // Automatic entry taxes (second generation): on when configured and the entry date is on or
    // after their start (an invalid date is before it).
    void ConfiguraImpostoEntradaAutomatico(const QDate& dataEntrada);

    // The exit of the entry category: the category's description (DescricaoCategoria); a positive
    // one becomes the import's category and, on the first exit, fills and maps the item grid
    // (MapeamentoAnterior), then the second generation lists the orders the items name and resolves
    // the products again. A later category never maps again, except that a mapping a refused code
    // stopped goes on where it stopped (with the first category's mappings). An unknown category on
    // the first exit: "Categoria de entrada não cadastrada" and the silent abort (raised on the batch
    // road), nothing mapped. A missing entry tax rule (second generation) closes the screen
    // (`aoFechar`). Every exit with a positive category ends by making a CT-e's payables again
    // (geraTitulosAutomaticos).
    void SaidaCategoria(core::Chave categoria);
    // A CT-e's payables made again for the import's category (every exit with a positive category):
    // the carrier's automatic instalments, which cannot be edited, else the document's invoice and
    // the elements after it; rows changed or added by hand are dropped. Nothing for an NF-e.
    void geraTitulosAutomaticos();
    // "Inclui Titulo" (a CT-e whose payables may be edited): a row of value 0 due on the issue date,
    // of the issuer's supplier; "Exclui Titulo" the current row. False when nothing changed.
    bool sbInserirTituloClick();
    bool sbExcluirTituloClick();
    // The payable row's supplier search (F3): the chosen code goes into the current row.
    bool BotaoFornecedorTitulo();
    // The cost distribution (second generation): "Inclui Distribuição Financeira" adds a row of value
    // 0 for the current item (its item, material and warehouse); "Exclui Distribuição Financeira"
    // deletes the current row, without asking; the search of the account's or the cost object's
    // column (`campo`; F3) puts the chosen code into the current row, where it is checked and
    // described. False when nothing changed.
    bool BIncluirDistribuicaoClick();
    bool BExcluirDistribuicaoClick();
    bool BotaoDistribuicao(const QString& campo);
    // The cost distribution shows only the rows of `material`, compared with each row's product as
    // a value (a typed code is data, never read as a filter text), or every row again.
    void FiltraDistribuicao(const QString& material);
    void MostraTodaDistribuicao();
    QString DescricaoCategoria;
    // Every item of the document has its mapped row (the save refuses an import without).
    bool MapeamentoCompleto() const;
    // How many rows the document gives; 0 before the first mapping.
    int ItensDoDocumento() const;
    // The screen: focus on the category before its refusal shows; closing after a failed rule.
    std::function<void()> aoRecusarCategoria;
    std::function<void()> aoFechar;
    // The rule viewer's button (second generation), as the last mapping step left it.
    bool btnVisualizaRegrasImpostosVisivel = false;

    // The tax-group readers: each fills the per-item holders below from one item's group.
    void guardaIcms(const IcmsDoItem& icms);
    void retornaIcms(pugi::xml_node icms);
    void retornaIcmsCTe(pugi::xml_node imp);
    void retornaIpi(pugi::xml_node ipi);
    void retornaCofins(pugi::xml_node cofins);
    void retornaPis(pugi::xml_node pis);

    // The field searches by index (0 product, 1 entry CFOP, 2 ICMS, 3 IPI, 4 PIS/COFINS, 5 warehouse,
    // 6 supplier, 7 unit; second generation 8 account, 9 cost object); nothing for another index.
    std::optional<PesquisaXml> Pesquisa(int indice);
    // The search opened through `escolhe`; the chosen code as text, empty when cancelled.
    QString pesquisaCampo(int indice);
    QString abrePesquisa(const PesquisaXml& pesquisa);
    // The screen's grid search; unset (the batch road) nothing is ever chosen.
    std::function<QVariant(const PesquisaXml&)> escolhe;

    OrdensCompraAnterior& Ordens() { return *m_ordens; }
    // What the part services read of this import.
    const PortaImportacao& Porta() const;
    // The item grid's rules.
    GradeItensAnterior& Itens() { return *m_itens; }
    // The category exit's reads (the database's unless the source gives its own).
    FonteMapeamento& Mapeamento() { return *m_mapeamento; }

    // Every message of the import goes to the asker of its road (`contexto`): without a screen a
    // refusal raises with its own text.
    [[noreturn]] void recusa(const QString& mensagem, const QString& titulo) {
        contexto.Recusa(mensagem, titulo);
    }
    [[noreturn]] void recusa(const QString& mensagem, ui::MsgDlgType tipo) {
        contexto.Recusa(mensagem, tipo);
    }
    xelpa::Perguntador& Perguntas() { return contexto.Perguntas(); }

    // The road the caller hands the import's rules; every part service reads it from here.
    xelpa::ContextoRegras contexto;
    // Set while the save runs: moving through the items no longer filters the distribution.
    bool gravando = false;

    // Published properties: plain stores that nothing in the import reads.
    QString ChaveNFe;
    QString UrlWebService;
    // The entry category the header load, the mapping and the save read.
    void SetSeqCategoriaEntrada(core::Chave categoria);
    core::Chave SeqCategoriaEntrada() const { return FSeqCategoriaEntrada; }

    // Caller's values (the first generation's come from the fetch dialog that creates it).
    core::Chave CodigoEmpresa;
    QString UfEmpresa;
    QString nChaveAcesso;
    QString nEspecie; // "NFE" for an NF-e, anything else a CT-e
    // The dates of the screen's edits (edt_DataEmi, edt_Data); the headless caller sets them.
    QDate dataEmissao, dataEntrada;

    // Bound by ExecutaWS.
    QByteArray XMLDocument1; // the document's text as the caller handed it (the save stores it)
    QString CNPJEmitente, CNPJDestinatario;
    QString CNPJEmitenteCTe, CNPJTipoCTe; // first generation
    const DocumentoXml* Documento() const { return m_doc.get(); }
    // The document's header as read, never changed by the import's parts.
    const CabecalhoXml& Cabecalho() const { return m_cab; }
    // The header replaced whole (a caller that gives the document's values without its text: tests).
    void DefineCabecalho(CabecalhoXml cabecalho) { m_cab = std::move(cabecalho); }
    // The document's items as read with the header by this generation's readers, never changed by
    // the import's parts.
    const std::vector<ItemXml>& ItensLidos() const { return m_itensLidos; }
    // The party the header load found (before it: only the supplier the caller chose), set by the
    // load only. The first generation's party is its entity; its supplier code goes on the payables.
    const ParteXml& Parte() const { return m_parte; }
    // The party's supplier code: before the header load the supplier the caller chose (the load looks
    // the party up by it; 0: by the tax id alone); the save sets the code it resolved for the entity.
    void DefineFornecedor(core::Chave codigo) { m_parte.codigoFornecedor = codigo; }
    // The party's classification, set by the second generation's header load only.
    const ClassificacaoParteXml& Classificacao() const { return m_classificacao; }

    // Filled by the header load, as the document writes them.
    QString TipoDocumentoImportacao; // "NFe" or "CTe"
    bool Confere = false;
    core::Chave FSeqCategoriaEntrada;
    core::Chave old_Categoria;
    bool geraCustoMedio = false;
    bool permiteEditarTitulos = true; // sbInserirTitulo / sbExcluirTitulo
    // Per item, filled by the tax-group readers and, as its last step left them, by the item mapping.
    QString CstICMS, CstIPI, CstCOFINS, CstPIS;
    QString ValorICMS, ValorICMSST, ValorIPI, ValorCOFINS, ValorPIS;
    QString AliquotaICMS, AliquotaICMSST, AliquotaIPI, AliquotaCOFINS, AliquotaPIS;
    QString BaseICMS, BaseICMSST, BaseIPI, BaseCOFINS, BasePIS;
    // Second generation.
    QString nNF;
    bool vImpostoEntradaAutomatico = false;
    QVariant vDataImpostoEntradaAutomatico;
    double calcula_qtd = 0;
    // The CT-e's CFOP rule; the NF-e's is the item grid's (Itens().ExisteRegraNFE).
    bool ExisteRegraCTE = false;
    QString SQLRegraCFOPCTE;

    // The working rows the caller handed, and each of them under its name; the distribution and
    // order rows belong to the second generation (in the first they have no fields and stay closed).
    LinhasImportacaoAnterior& Linhas() { return m_linhas; }
    db::MemDataSet& RxMemoryData;
    db::MemDataSet& RxMTitulos;
    db::MemDataSet& RxMemoryDocRelacionados;
    db::MemDataSet& RxMDistribuicaoCusto;
    db::MemDataSet& RxMDistribuicaoCustoAux;
    db::MemDataSet& RxMemoryOrdemCompra;

private:
    bool primeira() const { return m_geracao == Geracao::Primeira; }
    // What the item mapping decided, taken over after each of its calls.
    void aplicaMapeamento(const ResultadoMapeamentoAnterior& resultado);
    // The importer's rules on the rows (the payable's supplier, the distribution's checks and filter).
    void ligaLinhas();
    void criaTitulos();
    void criaReferencias();
    void insereTitulo(const std::optional<core::Decimal>& valor, const QString& numero,
                      const QDate& vencimento, int aprovado);
    // A supplier code written into a payable row looks its name up; an unknown one stays in the row
    // and is refused ("Fornecedor não existe!").
    void fornecedorTituloChange();

    Geracao m_geracao;
    FonteImportacao& m_fonte;
    FonteAnterior& m_fonteAnterior;
    LinhasImportacaoAnterior& m_linhas;
    std::unique_ptr<PortaGradeAnterior> m_porta;     // the item grid's, which reads more
    std::vector<core::ScopedEventHandle> m_ligacoes; // on the caller's rows, which may outlive this
    std::unique_ptr<DocumentoXml> m_doc;
    CabecalhoXml m_cab;
    std::vector<ItemXml> m_itensLidos;
    ParteXml m_parte;
    ClassificacaoParteXml m_classificacao;
    int m_contador = 1;
    bool m_escrevendoTitulos = false; // the importer's own payable rows carry their names
    // The material the distribution shows, as its product field holds it; unset: every row.
    std::optional<QVariant> m_materialDistribuicao;
    std::unique_ptr<OrdensCompraAnterior> m_ordens;
    std::unique_ptr<FonteMapeamentoSql> m_mapeamentoSql;
    FonteMapeamento* m_mapeamento = nullptr;
    std::unique_ptr<GradeItensAnterior> m_itens;
    std::unique_ptr<MapeamentoAnterior> m_mapeamentoItens;
};

} // namespace xml_import
