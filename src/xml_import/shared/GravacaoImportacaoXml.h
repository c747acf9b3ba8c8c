#pragma once
// The import save ("&Importar") of the newest importer, without a screen: the checks of the screen,
// the items, the cost distribution and the payables first, then one unit of work that writes the
// invoice row with its cattle orders, occurrence reports and financial rule, the items, costs,
// deliveries and payables (the step `etapaItens`) and the referenced documents; after the commit
// the XML stored whole, the invoice closed, the outcome told and the invoice opened.
//
// Inside a caller's unit of work the save's unit is nested (a savepoint) and never commits or rolls
// it back; what follows the commit runs after the caller's commit. Inside a transaction that no
// unit began the save refuses to run (nothing would tell it when that transaction commits). A
// refusal before the unit shows its message and ends silently on screen; on the batch road it
// raises its own text. A failure inside the unit raises "Erro ao importar nota N - " and the
// failure's text, with nothing of the import left in the database. A failure after the commit (the
// XML, the close, opening the editor) is told as what was saved and what was not, never as a
// failed import: on screen a warning, on the batch road raised; the invoice stays open.

#include "platform/core/Chave.h"
#include "platform/core/Decimal.h"
#include "xml_import/shared/ImportacaoGravada.h"
#include "xml_import/shared/RegrasGravacao.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace xml_import {

class DocumentoXml;
class GravacaoItensXml;
class ImportadorXml;

// Money as compared between the document and the save: in cents, halves to even.
core::Decimal Centavos(const core::Decimal& v);

// An item's own CFOP `para` against its document's CFOP `de` (NF-e: the document CFOP's first digit)
// or, on a CT-e, the party's state against the company's (`ufDestinatario`), with the state
// exceptions of the entry category `categoria`. Raises " - O CFOP informado ...".
void VerificaCfopEntrada(const QString& de, const QString& para, bool nfe, core::Chave categoria,
                         const QString& ufDestinatario, const QString& ufParte);

// What the save reads of the screen; the Multi CT-e batch gives it from its row.
struct TelaGravacao {
    QDate dataEntrada;       // edt_Data; invalid when empty
    QDate dataEmissao;       // edt_DataEmi; invalid when empty
    core::Chave categoria;   // edt_CategoriaEntrada as a key; 0 when empty or not a number
    QString contrato;        // edtContrato as typed
    QDate vencimentoParcela; // edtDataVencimento; invalid when empty
};

// What the invoice row takes of the document's kind, alike in every generation.
struct ModeloGravacao {
    QVariant idModelo;                 // ID_MODELO_DOCUMENTO_EFD of the kind's code; Null when none
    QVariant tipoLigacao, grupoTensao; // the company's, only for the models "06", "28" and "29"
    QString especie;                   // ESPECIE: "NFe" (55), "CTe" (57), else "NF"
    static ModeloGravacao Do(const QString& especie, core::Chave empresa);
    // TIPO_FRETE: an NF-e's "C" when its modFrete is "0", else "F"; a CT-e's "C".
    static QString TipoFrete(bool nfe, const DocumentoXml& documento);
};

// The session's replication mode, on while the object lives (the approvals of an import's payables
// run inside it) and off again however the block is left.
class ModoReplicacao {
public:
    ModoReplicacao();
    ~ModoReplicacao();
    ModoReplicacao(const ModoReplicacao&) = delete;
    ModoReplicacao& operator=(const ModoReplicacao&) = delete;
};

class GravacaoImportacaoXml {
public:
    explicit GravacaoImportacaoXml(ImportadorXml& importador);
    // Any generation's save over its importer's view, with the generation's rules; the steps of the
    // importer's other parts (`geraDistribuicoes`) are the caller's to set.
    GravacaoImportacaoXml(const ImportacaoGravada& importacao, RegrasGravacao regras);
    ~GravacaoImportacaoXml();

    // The whole save. Returns only after the commit and what follows it (the caller's commit when
    // it began a transaction); raises as the class comment says.
    ResultadoGravacao B_GravaClick(const TelaGravacao& tela);

    // --- the save's rules, also used by the item grid and the tests
    // The current item row's own CFOP against the document (VerificaCfopEntrada).
    void validaCfopEntrada();
    // The party's code of an entity: its supplier code, or for a return its customer code; nothing when
    // the entity is none.
    static std::optional<core::Chave> CodigoDaParte(core::Chave idEntidade, bool devolucao);
    // OBRIGATORIO_ORDEM_COMPRA of the category is 1.
    static bool verificaCategoriaObrigaOrdemCompra(core::Chave categoria);
    // The whole XML text of the document stored with the invoice, in a unit of its own.
    void gravaArquivoXML(core::Chave nota);
    // The same for any generation's document text.
    static void GravaXml(core::Chave nota, const QByteArray& xml);
    // The refusal of a user without the right to insert inbound invoices; empty when the user has it.
    static QString SemDireitoDeInclusao();
    // What every generation's save checks first of the invoice's header: the company (one the
    // session's user may use) and the document's total (never negative), the header's checks of
    // every road (inbound_invoice/VerificacaoCabecalho.h); the entry and issue dates (neither empty
    // nor after today) and the category (not 0). `para` shows the refusal, focusing the control
    // named, and ends the save.
    static void
    VerificaCabecalho(const TelaGravacao& tela, core::Chave empresa, const core::Decimal& valorTotal,
                      const std::function<void(const QString& mensagem, const QString& controle)>& para);
    // The invoice row's values every generation writes alike (all but NOTA_ENTRADA): the parties
    // (the client's code for a return, else the supplier's), the company, series, species, dates,
    // totals (a service's in VALOR_SERVICO), the password, category, user, freight kind, weights,
    // volumes, states, plate, key and the document model's columns.
    static QVariantMap ValoresNotaEntrada(const ImportacaoGravada& importacao, const TelaGravacao& tela,
                                          core::Chave nota, bool nfe, bool servico, bool devolucao,
                                          core::Chave cliente);
    // The invoice row of any generation, from those values and the document's number (a number, else
    // refused), in a savepoint of its own: a key a live invoice of the company already holds is
    // refused with the message that names that invoice (document, entry date, key).
    static void InsereNotaEntrada(QVariantMap valores, const QString& numeroNota);
    // The referenced documents of a CT-e (category relacionar_documentos = 1), each with its key;
    // the invoice's kind of relation from the last one matched ("NE" inbound, "NS" outbound).
    void gravaDocumentosReferenciados(core::Chave nota);
    // An occurrence report of the invoice belongs to a sales order charged by card ('CT').
    static bool verificaBOPedidoCartao(core::Chave nota);

    // --- steps of the importer's other parts (each set by the constructor; a test may replace one)
    // Before the checks of the cost distribution: whether the listed orders are direct, then the cost
    // rows made from the purchase orders, the Multi CT-e row and the freight rows.
    std::function<void()> geraDistribuicoes;
    // Inside the unit, after the invoice row and its links: the supplier links, the remembered
    // mappings, the item rows, the cost rows, the purchase-order deliveries and the payables of the
    // invoice `nota` (GravacaoItensXml, prepared before the unit).
    std::function<void(core::Chave nota)> etapaItens;

    // --- the screen
    // Focuses a control by its name after a refusal (screen road only).
    std::function<void(const QString& controle)> foca;
    // Shows (true) or hides the busy panel after the commit (screen road only).
    std::function<void(bool)> aguarde;
    // Opens the editor on the new invoice when the outcome told nothing wrong (screen road only).
    std::function<void(const ResultadoGravacao&)> abreNota;
    // The editor's imported-invoice switch, which the screen hands in (screen road only): on from
    // the commit (back as it was when the unit rolls back), off once what follows the commit is over.
    bool* notaImportada = nullptr;

    // The values the save kept (read by the tests and the screen).
    core::Chave codigoParte() const { return m_codigoParte; }
    // The item steps of the last save that passed its checks; null before.
    const GravacaoItensXml* Itens() const { return m_itens.get(); }

private:
    void verifica(const TelaGravacao& tela);
    void verificaItens();
    void verificaDistribuicao();
    void verificaTitulos();
    void resolveParte();
    core::Chave insereNotaEntrada(const TelaGravacao& tela);
    void gravaOrdensCompraAnimais(core::Chave nota);
    void gravaBoletins(core::Chave nota);
    void aposCommit(ResultadoGravacao& r);
    // "Documento N - A nota de entrada foi gravada (sequencial S), mas:" and each step after the
    // commit that failed, with its reason; the clerk completes the invoice in the editor.
    QString TextoGravadaMas(const ResultadoGravacao& r) const;
    void fechaNota(ResultadoGravacao& r);
    void para(const QString& mensagem, const QString& controle = {});
    [[noreturn]] void falha(const QString& texto) const;

    ImportacaoGravada m_imp;
    RegrasGravacao m_regras;
    CategoriaGravacao m_categoria;
    GruposGravacao m_grupos;
    bool m_nfe = true;
    core::Chave m_codigoParte;
    core::Chave m_codigoCliente;
    std::unique_ptr<GravacaoItensXml> m_itens;
};

} // namespace xml_import
