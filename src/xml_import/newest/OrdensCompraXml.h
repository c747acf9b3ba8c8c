#pragma once
// The purchase orders of an import, without a screen: the receivable orders of the issuing supplier
// picked into the order list, the text list of the listed orders (one "year/number" line each) that
// every order query of the import is restricted to, whether the listed orders are direct ones, and
// the re-application of every item row's material, units, warehouse and direct application by the
// order rules. The importer owns one (ImportadorXml::Ordens()); the screen opens the order search
// through the item grid's `escolhe` and shows the list. What it reads of the import comes through its
// port (the company, the issuer), the rows it reads and writes are the caller's (the orders and the
// items of `LinhasImportacaoXml`), the material rules are the item grid's, and the cost rows of an
// item of direct application are made through `distribuiCusto`.
//
// The listed orders reach the database through the session's IN-list (xelpa.clausula_in) under
// kChaveOrdensListadas, written again whenever the list of lines changed; no order key is ever put
// into a statement's text.

#include "framework/Perguntador.h"
#include "platform/core/Decimal.h"
#include "platform/core/Event.h"
#include "xml_import/newest/GradeItensXml.h"
#include "xml_import/newest/LinhasImportacaoXml.h"
#include "xml_import/shared/PortaImportacao.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace xml_import {

// IN-list key of the listed orders' lines: its own, apart from the older generations' key 0 (their
// first screen's page reads it), so that the two lists never mix. The refresh after the item mapping
// uses keys 98 and 99 (OrdensListadas.h).
constexpr int kChaveOrdensListadas = 97;

// The warehouse and direct application a material takes by the order rules. `almoxarifado` is Null
// when no rule gives one; `mantemAlmoxarifado`: the row keeps the warehouse it has (a direct order's
// material whose warehouse belongs to another company, or that is on none of the direct orders).
struct DestinoMaterial {
    QVariant almoxarifado;
    int aplicacaoDireta = 0;
    bool mantemAlmoxarifado = false;
};

class OrdensCompraXml final : public OrdensDaGradeXml {
public:
    // The rules ask, tell and refuse through `contexto`, the road the importer's caller handed it.
    OrdensCompraXml(const PortaImportacao& importacao, LinhasImportacaoXml& linhas, GradeItensXml& itens,
                    const xelpa::ContextoRegras& contexto);

    // The hidden text list of the listed orders, one "year/number" line per order row.
    const QStringList& Memo_OrdemCompra() const { return m_memo; }
    // Whether any order is listed (the list of lines, trimmed, is not empty).
    bool TemOrdens() const override;
    // The condition, for an SQL expression giving an order's "year/number" text, that the order is
    // one of the listed ones; the statement then needs the value of :chave_ordens, which
    // `ValorChave` gives after writing the lines into the IN-list (once for a whole walk over the
    // items).
    static QString CondicaoListada(const QString& expressaoOrdem);
    QVariantMap ValorChave() override;

    // The search of the orders that can still be received from the issuer (by tax id, related
    // suppliers included) by the company, valued on the entry date.
    PesquisaXml PesquisaOrdens(const QDate& dataEntrada) const;
    // "Adiciona registro ": the search; the chosen order is added to the list (when it exists) and
    // the materials are applied again. Returns false when nothing was chosen (then nothing changes).
    bool b_add_ordemClick(const QDate& dataEntrada);
    // Adds the order of the "year/number" text; false when there is no such order.
    bool AdicionaOrdem(const QString& ordem);
    // "Exclui registro ": the current order goes once the user confirms; the materials stay as they
    // are. False when nothing was removed.
    bool b_exclui_ordemClick();
    // Rewrites the lines from the order list, in list order.
    void atualizaMemoOrdemCompra();
    // After the item mapping: the lines become the distinct texts of the orders' lines and document
    // numbers, and the materials are applied again. Nothing when no order is listed.
    void atualizaOrdensCompra();
    // Empties the order list and its lines (the category's data cleared).
    void Limpa();
    // The document number of the order of a "year/number" text; empty when there is none.
    QString retornaNumeroOrdem(const QString& ordem) const;
    // Sets ordemCompraDireta from the first listed order (by year and number): 1 when it is direct.
    void verificaOrdemCompraDireta() override;
    int ordemCompraDireta = 0;

    // The warehouse and direct application of a material by the listed orders (direct or not), or
    // without orders by the material and the company's warehouses. verificaOrdemCompraDireta first.
    DestinoMaterial Destino(const QVariant& material);
    // Without listed orders Destino reads SqlDestinoSemOrdens.
    // Writes them into the current item row (in edit); the row is not posted.
    void AplicaDestino(const QVariant& material) override;
    // Applies every item row's material again (from the first row; rows without material skipped):
    // name and units, the conversion factors, warehouse and direct application, the cost rows from
    // the orders of a row of direct application. Nothing when the current row has no material. A
    // material that is not active (or, with an occurrence report required, not on the report) is
    // emptied on its row with a message (raised on the batch road).
    void aplicaMaterialItens() override;
    // The purchase quantity: the material's purchase conversion factor for the unit times the
    // quantity.
    core::Decimal retornaQtd(const QVariant& codigoMaterial, const core::Decimal& produtoQtde,
                             const QString& unidade) const;

    // The screen follows the lines (its hidden memo).
    std::function<void()> aoMudarMemo;
    // The cost rows of the current item's material, of direct application, from the listed orders
    // (the cost distribution's distribuiCustoOrdemCompra); unset, none are made.
    std::function<void(const QVariant& material)> distribuiCusto;

private:
    void ligaEventos();
    void defineMemo(QStringList linhas);
    void aplicaMaterial(const QVariant& boletim);

    const PortaImportacao& m_importacao;
    LinhasImportacaoXml& m_linhas;
    GradeItensXml& m_itens;
    const xelpa::ContextoRegras& m_contexto;
    QStringList m_memo;
    bool m_chaveEscrita = false;                     // during a walk: the IN-list holds the lines already
    std::vector<core::ScopedEventHandle> m_ligacoes; // on the caller's rows, which may outlive this
};

} // namespace xml_import
