#pragma once
// The social-security withholding of a service item: the principal withholding (base x rate,
// less subcontractors' withholdings and the amounts a process kept from being withheld) and the
// additional one for special retirement. The arithmetic is over plain values; the adapters read
// and write the item row of a dataset (the invoice editor's item dataset).

#include "platform/core/Decimal.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace db {
class DataSet;
}

namespace invoice_items {

struct RetencaoPrevidencia {
    core::Decimal base, aliquota, retencaoPrincipal, retencaoSubcontratado, valorProcessoPrincipal;
    core::Decimal totalPrincipal;
    core::Decimal base15, aliquota15, base20, aliquota20, base25, aliquota25;
    core::Decimal retencaoAdicional, valorProcessoAdicional, totalAdicional;
    core::Decimal totalGeral;
    // A released withholding keeps its typed value.
    bool liberaPrincipal = false;
    bool liberaAdicional = false;
};

// The two withholdings the database computes from the bases and rates.
struct RetencaoCalculada {
    core::Decimal principal, adicional;
};

// Principal total = principal − subcontractors − processes; additional total = additional −
// processes; the general total is their sum.
void TotalizaRetencaoPrevidencia(RetencaoPrevidencia& r);
// Takes the computed withholdings that are not released, then the totals.
void AplicaRetencaoCalculada(RetencaoPrevidencia& r, const RetencaoCalculada& calculada);
// xelpa_mat.pkg_item_entrada.calcular_impostos_previdencia over the bases and rates.
RetencaoCalculada CalculaRetencaoNoBanco(const RetencaoPrevidencia& r);

// The base proposed when the item is marked as withheld: a non-zero base stays; a zero one
// becomes goods + accessory expenses, less the invoice discount share unless discounts are
// left out of the taxes.
core::Decimal BasePropostaPrevidencia(const core::Decimal& baseAtual, const core::Decimal& mercadoria,
                                      const core::Decimal& despesas, const core::Decimal& descontoNota,
                                      bool naoConsideraDesconto);

// A tax type of the withholding returns allowed for an entry category.
struct TipoImpostoPrevidencia {
    QString descricao;
    core::Decimal aliquotaPrincipal, aliquotaCprb, aliquota15, aliquota20, aliquota25;
    bool permitirAliquotasDiversas = false;
};
// The search of those types (columns "Código", "Nome"), with the bound :SEQUENCIAL_CATEGORIA_ENTRADA.
QString SqlPesquisaTipoImposto();
// The type of that code, when it is one of them.
std::optional<TipoImpostoPrevidencia> LeTipoImpostoPrevidencia(const QVariant& codigo,
                                                               const QVariant& categoria);
// The supplier pays its contribution on gross revenue (PREVIDENCIA_SOBRE_RECEITA_BRU = 1).
bool FornecedorSobreReceitaBruta(const QVariant& codigoFornecedor);
// The principal rate: the gross-revenue (CPRB) rate for such a supplier, else the type's principal rate.
core::Decimal AliquotaPrincipal(const TipoImpostoPrevidencia& tipo, bool sobreReceitaBruta);

// The service classifications (columns "Código", "Descrição") and the description of one; Null when
// there is none.
QString SqlPesquisaTipoServico();
QVariant DescricaoTipoServico(const QVariant& codigo);

// The process type letter of a withholding: principal "P", additional "A".
enum class TipoRetencao { Principal, Adicional };
QString SiglaTipoRetencao(TipoRetencao tipo);

// --- over the item row (fields named as the item dataset names them; Null reads as 0)
RetencaoPrevidencia LeRetencao(const db::DataSet& item);
// Writes the two withholdings and the three totals.
void GravaRetencao(db::DataSet& item, const RetencaoPrevidencia& r);
// The totals of the row (it must be in edit or insert state).
void TotalizaRetencaoPrevidencia(db::DataSet& item);
// The database computation; the row takes it only in edit or insert state.
void CalculaRetencaoPrevidencia(db::DataSet& item);
// A tax type chosen for the row: its description and rates, null bases and withholdings as 0,
// then the computation.
void AplicaTipoImposto(db::DataSet& item, const TipoImpostoPrevidencia& tipo, bool sobreReceitaBruta);

} // namespace invoice_items
