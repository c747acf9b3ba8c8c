#pragma once
// What every importer generation's searches share: the statements of the register searches of the
// item grid (the ICMS, IPI and PIS/COFINS situations, the warehouses holding the row's material, the
// suppliers, the units the material converts into), the entry category search, and the screens' way
// of asking the user (the shared search dialog). The batch road chooses nothing: it never opens one.

#include "xml_import/newest/GradeItensXml.h"

#include <QVariant>
#include <optional>

namespace xml_import {

// The search of a register kind (GradeItensXml::kIcms to kUnidade) for the company and the row's
// material (Null: none); nothing for another kind. Every value bound.
std::optional<PesquisaXml> PesquisaDeCadastro(int tipo, const QVariant& empresa, const QVariant& material);

// Every entry category ("Código", "Descrição") by description.
PesquisaXml PesquisaCategoriasEntrada();

// Opens the shared search dialog (the open one, else one of its own) over the search, at its width
// when it names one; the chosen row's result column, Null when nothing was chosen.
QVariant EscolheNaPesquisa(const PesquisaXml& pesquisa);

} // namespace xml_import
