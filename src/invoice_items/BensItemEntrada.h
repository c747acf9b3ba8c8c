#pragma once
// The fixed assets an inbound item registers (XELPA_FIS.BEM, one per unit, with the unit rows of
// XELPA_MAT.ITEM_ENTRADA_BEM): the category's asset control, asset codes, the generation on a new
// item's save, the update on a changed item's save, the depreciation base and life, and the
// lookups of the asset tab. Headless; the item is the invoice editor's item row. Every value is
// bound; the writes join the caller's transaction (the item save's) when one is active.

#include "platform/core/Chave.h"
#include "platform/core/Decimal.h"

#include <QString>
#include <QVariant>
#include <optional>

class QObject;

namespace db {
class DataSet;
class Query;
} // namespace db

namespace invoice_items {

// The entry category's asset control: CONTROLE_PATRIMONIAL and the first character of
// OPERACAO_CONTROLE_PATRIMONIAL ("A" acquisition, "T" transfer, "R" existing asset; empty when
// the category controls no assets).
struct ControlePatrimonial {
    int controle = 0;
    QString operacao;
    // Acquisition or transfer of new assets.
    bool GeraBens() const { return controle == 1 && (operacao == u"A" || operacao == u"T"); }
};
ControlePatrimonial LeControlePatrimonial(const QVariant& sequencialCategoriaEntrada);

// The next asset code over every company's assets (1 when there is none).
core::Decimal ProximoCodigoBem();
// ID_BEM of the company's asset with that code, 0 when none.
core::Chave BuscaIdBem(const QVariant& codigoBem, const QVariant& codigoEmpresa);
// An asset of that code that another item (or none) created; of `codigoEmpresa` only when given.
bool CodigoBemUsado(const QVariant& codigoBem, const QVariant& sequencialItemEntrada,
                    const QVariant& codigoEmpresa = {});

// The useful life in years of an annual depreciation rate: 100 / rate, 0 for a rate of 0.
core::Decimal VidaUtil(const core::Decimal& taxa);

// The assets of a new item. Nothing unless the category generates assets and the item has asset
// data (description, category, brand or model) or generates CIAP; then the unit rows, the removal
// of the item's former assets and, only when the initial code `codBemNew` is already taken by
// another item's asset, the assets under the next free code, written back into the item's
// CODIGO_BEM_INICIAL. Returns the code in use.
QString GerarBem(db::DataSet& item, const ControlePatrimonial& controle, const QString& codBemNew);
// A changed item's asset data written onto its asset (the company's asset of its initial code).
void atualizaDadosBemPatrimonio(const db::DataSet& item, const QVariant& codigoEmpresa);
// With asset control: VALOR_BASE_DEPRECIACAO_BEM becomes VALOR_UNITARIO − VALOR_BASE_CIAP_BEM,
// unless it holds a value and `valoresInalterados` (unit value, quantity, CIAP base and stock
// unit cost as they were).
void Base_Depreciacao_Bem(db::DataSet& item, const ControlePatrimonial& controle, bool valoresInalterados);

// The existing asset of the item's CODIGO_BEM copied onto the item ("R" categories), in edit or
// insert state; false when no asset has that code, which unlinks the item from any asset (ID_BEM).
bool CopiaBemExistente(db::DataSet& item);
// The asset the item is aggregated to (CODIGO_AGREGADO): ID_AGREGADO and DESC_AGREGADO, both
// cleared for an empty or unknown code.
void AtualizaAgregado(db::DataSet& item);
// How the depreciation page shows after the item's asset category was typed: shown when the
// category computes depreciation, its life and rate edits locked when the category fixes the rate.
struct DepreciacaoCategoria {
    bool mostra = false;
    bool travada = false;
};
// The category's description, depreciation switch and, for a fixed rate, the rate and the life it
// gives written onto the item (in edit or insert state).
DepreciacaoCategoria AtualizaCategoriaBem(db::DataSet& item);
// The cost-object locations may hold at most the item's purchase quantity: the refusal's text.
std::optional<QString> VerificaQuantidadeLocalizacoes(const core::Decimal& soma,
                                                      const core::Decimal& quantidadeCompra);

// The item's assets spread over its cost-object locations in order: each location, by id, takes the
// next assets, by id, as many as its whole quantity; assets beyond the locations keep their cost
// object. One statement, in the caller's transaction when one is active.
void DistribuiBensLocalizacoes(const QVariant& sequencialItemEntrada);

// The brand of a code: ID_MARCA_BEM and DESC_MARCA_BEM set (both Null for an unknown code).
void AtualizaMarcaBem(db::DataSet& item);
// The model of a code within the item's brand: ID_MODELO_BEM and DESC_MODELO_BEM, when both are
// given.
void AtualizaModeloBem(db::DataSet& item);
// The model search (parameter ID_MARCA_BEM: no brand lists no model).
QString SqlPesquisaModeloBem();
// The place search: the places of the cost object (`porObjetoCusto`, parameter OBJETO) or of the
// item's locations (parameter SEQUENCIAL_ITEM_ENTRADA), and places without cost object.
QString SqlPesquisaLocalBem(bool porObjetoCusto);

// The searches of the asset tab: assets not written off ("Descrição", "Código"), active cost
// objects ("Objeto Custo", "Código") and employees ("Código", "Nome").
QString SqlPesquisaBemAtivo();
QString SqlPesquisaObjetoCustoAtivo();
QString SqlPesquisaFuncionario();
// The descriptions of the item's asset cost object (active ones only), place and responsible
// employee; empty for an empty or unknown code.
struct DescricoesLocalBem {
    QString objetoCusto, local, responsavel;
};
DescricoesLocalBem LeDescricoesLocalBem(const db::DataSet& item);

// Q_SeriePlaca: the item's unit rows, series and plates writable. Owned by `dono`.
db::Query* CriaSeriePlaca(QObject* dono);
void AbreSeriePlaca(db::Query& q, const QVariant& sequencialItemEntrada);
// Q_Localizacao_Bem: the item's cost-object locations. Owned by `dono`.
db::Query* CriaLocalizacaoBem(QObject* dono);
void AbreLocalizacaoBem(db::Query& q, const QVariant& sequencialItemEntrada);

} // namespace invoice_items
