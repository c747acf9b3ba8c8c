#pragma once
// The purchase orders of an import in the older importer generations, without a screen: the list
// of orders the invoice delivers (the header's memo, one order per line, each line compared with
// the order's "year/number"), the search of the supplier's open orders, whether the listed orders
// are direct, the ordered items (first generation's page "Itens Compra"), the second generation's
// merge of the orders its items name and the cost distribution it takes from the orders. What it
// reads of the import comes through its port (the company, the issuer, the party's supplier), the
// rows are the caller's (`LinhasImportacaoAnterior`, whose generation it follows), and the filter of
// the distribution is the importer's, reached through `filtraDistribuicao` / `mostraTodaDistribuicao`.
//
// The lines reach the database only through the session's IN-list (xelpa.clausula_in): written
// under kChaveOrdensAnteriores before each statement that reads them, never put into its text.

#include "framework/Perguntador.h"
#include "platform/core/Decimal.h"
#include "xml_import/newest/GradeItensXml.h"
#include "xml_import/newest/OrdensCompraXml.h"
#include "xml_import/older/LinhasImportacaoAnterior.h"
#include "xml_import/shared/PortaImportacao.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace db {
class Query;
}

namespace xml_import {

class GradeItensBase;

// IN-list key of the listed orders' lines: the first generation's page "Itens Compra" reads it too
// (qryItensCompra). The second generation's merge uses keys 98 and 99 (OrdensListadas.h).
constexpr int kChaveOrdensAnteriores = 0;

class OrdensCompraAnterior {
public:
    // The rules ask, tell and refuse through `contexto`, the road the importer's caller handed it.
    OrdensCompraAnterior(const PortaImportacao& importacao, LinhasImportacaoAnterior& linhas,
                         const xelpa::ContextoRegras& contexto);
    ~OrdensCompraAnterior();

    // The memo's lines.
    const QStringList& Memo_OrdemCompra() const { return m_memo; }
    void DefineMemo(const QStringList& linhas);
    // The screen follows the lines.
    std::function<void()> aoMudarMemo;
    // The product resolution of the item rows (the current one, or all of them), run after the list
    // changed; set by the item mapping.
    std::function<void(bool todas)> resolveProdutos;
    // The distribution shows one material's rows (as its product field holds the code), or all rows.
    std::function<void(const QString& material)> filtraDistribuicao;
    std::function<void()> mostraTodaDistribuicao;

    // The open orders of the issuer (by its tax id, its head office's, or any branch of the same
    // head office) that the company can still receive, valued by their index on the entry date.
    // Column 2 is the order's document number.
    PesquisaXml PesquisaOrdens(const QDate& dataEntrada) const;
    // The order search through `escolhe` (column 2 of the chosen row, Null when cancelled); the chosen
    // order is appended to the list (the same order may be listed twice) and the products resolved
    // again (the first generation: the current row, then the page "Itens Compra"; the second: every
    // row). False when nothing was chosen.
    bool B_OrdemCompraClick(const QDate& dataEntrada);
    std::function<QVariant(const PesquisaXml&)> escolhe;
    // Empties the list (the first generation's page too).
    void B_LimpaOCClick();
    // ordemCompraDireta from the first listed order by year and number: 1 when it is direct.
    void verificaOrdemCompraDireta();
    int ordemCompraDireta = 0;

    // The warehouse and direct application of a material: with orders listed, a direct order's item
    // application type ('A' direct, 'E' stock, else the material's) with the material's warehouse when
    // it is the company's (no answer otherwise), or the order item's request (type 2 direct, its
    // warehouse) over the material's own values; without orders the material's warehouse when it is
    // the company's, else the company's smallest warehouse holding the material, else the material's.
    // verificaOrdemCompraDireta first. Without orders the grid's reader answers (the mapping's batch).
    DestinoMaterial Destino(const QVariant& material, GradeItensBase& grade);
    // Whether a request of type 2 (direct application) for the material stands behind one of the
    // listed orders of the import's supplier.
    bool SolicitacaoDiretaListada(const QVariant& material);

    // The product search with the listed orders' products first.
    PesquisaXml PesquisaMateriais();

    // First generation: the ordered items of the listed orders (qryItensCompra), read again.
    void atualizaItensCompra();
    db::Query& qryItensCompra() { return *m_itensCompra; }

    // Second generation: after the item mapping the list becomes the listed lines and the document
    // numbers of the orders the items name (RxMemoryOrdemCompra), each once; then every row's
    // product is resolved again. Nothing when the items name no order.
    void carregaOrdensCompraItens();
    // The document number of the order of a "year/number" text; empty when there is none.
    QString retornaNumeroOrdem(const QString& ordem) const;
    // The cost distribution of one product from the listed orders, for the current item row; a
    // product that has rows keeps them (the distribution stays filtered to it).
    void geraDistribuicaoCustoItem(core::Chave codigoMaterial);
    // The cost distribution of every item of direct application, when none has any yet and orders
    // are listed (from the orders' own cost split when they are direct).
    void geraDistribuicaoCustoOrdens();

private:
    // Writes the lines into the IN-list; the value of :chave_ordens.
    QVariantMap escreveLinhas() const;
    void distribui(const QVariant& material, bool diretas);
    void mudou();

    bool primeira() const { return m_linhas.GeracaoDasLinhas() == Geracao::Primeira; }

    const PortaImportacao& m_importacao;
    LinhasImportacaoAnterior& m_linhas;
    const xelpa::ContextoRegras& m_contexto;
    QStringList m_memo;
    std::unique_ptr<db::Query> m_itensCompra;
};

} // namespace xml_import
