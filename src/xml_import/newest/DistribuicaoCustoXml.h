#pragma once
// The cost distribution of an import, without a screen: the rows of RxMDistribuicaoCusto that split
// the value of items of direct application over accounts and cost objects. A row belongs to an item
// by material (the rows shown are those of the current item's material); the account and the cost
// object are checked against the company's chart and their descriptions filled; a row with an
// account needs a value. The rows are made by hand, from the listed purchase orders (per material,
// when a material of direct application is applied, and for every such item before the save), as
// the one row of the Multi CT-e batch, and from a freight category. The importer owns one
// (ImportadorXml::Distribuicao()). What it reads of the import comes through its port (the company,
// the category), the rows are the caller's (`LinhasImportacaoXml`), the listed orders are the
// orders service's and the searches and the group's visibility the item grid's.

#include "framework/Perguntador.h"
#include "platform/core/Chave.h"
#include "platform/core/Decimal.h"
#include "platform/core/Event.h"
#include "xml_import/newest/GradeItensXml.h"
#include "xml_import/newest/LinhasImportacaoXml.h"
#include "xml_import/newest/OrdensCompraXml.h"
#include "xml_import/shared/OrdensListadas.h"
#include "xml_import/shared/PortaImportacao.h"

#include <QColor>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace xml_import {

// How the referenced-documents grid of a CT-e shows a row, and the warning it raises.
struct AvisoDocumentoReferenciado {
    enum Painel { Nenhum, NaoEncontrado, SaidaNaoAutorizada };
    std::optional<QColor> cor; // the row's font; none: the grid's own
    Painel painel = Nenhum;
    QString texto; // the text of the "not found" panel
};
// The row: not found (red, "not found" panel with the text by its kind), an inbound invoice that is
// not closed (red, the same panel), an outbound invoice that is not authorised (blue, its panel).
AvisoDocumentoReferenciado AvisoDoDocumento(int notaNaoEncontrada, const QString& tipoDoc,
                                            const QString& situacao);

// The rules of a distribution dataset and of its save-time copy that every generation binds: an
// account set is checked in the company's chart (its own or its head office's) and described; a cost
// object set is checked (in the copy too) and described in the distribution; a row with an account
// and no value is not posted. `recusa` refuses a code the register does not hold ("Conta Contábil não
// existe!", "Objeto de Custo não existe!"), `semValor` the row without value ("É necessário informar o
// Valor! "); each raises (or shows and ends silently), the code left in the row. The rules stay
// bound while the handles returned live.
[[nodiscard]] std::vector<core::ScopedEventHandle>
LigaRegrasDistribuicao(db::MemDataSet& distribuicao, db::MemDataSet& copia,
                       std::function<core::Chave()> empresa, std::function<void(const QString&)> recusa,
                       std::function<void(const QString&)> semValor);

class DistribuicaoCustoXml final : public DistribuicaoDaGradeXml {
public:
    // The rules ask, tell and refuse through `contexto`, the road the importer's caller handed it.
    DistribuicaoCustoXml(const PortaImportacao& importacao, LinhasImportacaoXml& linhas, GradeItensXml& itens,
                         OrdensCompraXml& ordens, const xelpa::ContextoRegras& contexto);

    // "Inclui Distribuição Financeira": a row of value 0 for the current item; false without items.
    bool BIncluirDistribuicaoClick();
    // "Exclui Distribuição Financeira": the current row goes, without asking; false when none.
    bool BExcluirDistribuicaoClick();
    // The account's and the cost object's search buttons (F3): the chosen code goes into the
    // current row. False when nothing was chosen.
    bool BotaoContaContabil();
    bool BotaoObjetoCusto();
    // The statements of the account search (the current item's material) and of the cost object
    // search (the user's cost objects; those of the current row's account when it has several).
    PesquisaXml PesquisaContas() override;
    PesquisaXml PesquisaObjetosCusto() override;

    // The item's rows from the listed orders, when its material has none yet: one row per account
    // and cost object of the orders' lines of the material, each worth the group's share of the
    // item's value.
    void distribuiCustoOrdemCompra(const QVariant& material) override;
    // Before the save: with orders listed and no row at all, the rows from the orders of every item
    // of direct application.
    void geraDistribuicaoOrdemCompra();
    // Before the save, on the batch road: one row of the first item's gross value with the batch's
    // account and cost object.
    void geraDistribuicaoMultiCte();
    // Before the save, for a freight category and no row yet: the net value of the items, on the
    // stock accounts of the referenced inbound invoice's items (in their shares of that invoice)
    // when the category takes the account from it, else on the category's freight account.
    void geraDistribuicaoFrete();

    // The save's scratch filter: the copy's rows of this material.
    core::Chave CodigoProdutoAux;

    // The batch's account and cost object (with their descriptions).
    core::Chave MultiCte_CONTA;
    core::Chave MultiCte_OBJETO_CUSTO;
    QString MultiCte_DESCR_CONTA_CONTABIL_MC;
    QString MultiCte_DESCR_OBJETO_CUSTO_MC;

private:
    void ligaEventos();
    // The search of `tipo`; the chosen code goes into the current row's `campo`.
    bool botao(int tipo, const char* campo);
    std::vector<GrupoDasOrdens> gruposDasOrdens(const QVariant& material);
    void insereGrupos(const std::vector<GrupoDasOrdens>& grupos);
    // A row of the current item: the account and the cost object (Null: none) go through their
    // rules, then the descriptions given (invalid: the rules' own) and the value.
    struct Linha {
        QVariant conta, descricaoConta, objeto, descricaoObjeto;
        core::Decimal valor;
    };
    void novaLinha(const Linha& linha);

    const PortaImportacao& m_importacao;
    LinhasImportacaoXml& m_linhas;
    GradeItensXml& m_itens;
    OrdensCompraXml& m_ordens;
    const xelpa::ContextoRegras& m_contexto;
    std::vector<core::ScopedEventHandle> m_ligacoes; // on the caller's rows, which may outlive this
};

} // namespace xml_import
