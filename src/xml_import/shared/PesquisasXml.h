#pragma once
// What every importer generation's searches share: the statements of the register searches of the
// item grid (the ICMS, IPI and PIS/COFINS situations, the warehouses holding the row's material, the
// suppliers, the units the material converts into), the entry category search, and the screens' way
// of asking the user (the shared search dialog). The batch road chooses nothing: it never opens one.

#include "platform/core/Chave.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace xml_import {

// A search an item grid offers: the statement, its bound values and the column (1-based) the search
// starts on; column `resultado` of the chosen row is the answer. `porPalavra`: the dialog offers its
// word search; `largura`: the dialog's width in pixels (0: its own).
struct PesquisaXml {
    QString sql;
    QVariantMap valores;
    int campoPadrao = 2;
    int resultado = 1;
    bool porPalavra = true;
    int largura = 0;
    int operador = 3; // the search dialog's operator the search starts with
};

// The kinds of search of the item grids (each grid names them as its own).
struct TiposPesquisaXml {
    enum TipoPesquisa {
        kMaterial = 0,
        kCfop = 1,
        kIcms = 2,
        kIpi = 3,
        kPisCofins = 4,
        kAlmoxarifado = 5,
        kFornecedor = 6,
        kUnidade = 7,
        kContaContabil = 8,
        kObjetoCusto = 9,
        kNotaRemessa = 10,
    };
};

// The search of a register kind (TiposPesquisaXml::kIcms to kUnidade) for the company and the row's
// material (Null: none); nothing for another kind. Every value bound.
std::optional<PesquisaXml> PesquisaDeCadastro(int tipo, core::Chave empresa, const QVariant& material);

// Every entry category ("Código", "Descrição") by description.
PesquisaXml PesquisaCategoriasEntrada();

// Opens the shared search dialog (the open one, else one of its own) over the search, at its width
// when it names one; the chosen row's result column, Null when nothing was chosen.
QVariant EscolheNaPesquisa(const PesquisaXml& pesquisa);

} // namespace xml_import
