/*
 * Builds the item grid's searches as plain data and runs any of them through the search dialog.
 * PesquisaDeCadastro and PesquisaCategoriasEntrada only fill a PesquisaXml with a statement and
 * its bound values; EscolheNaPesquisa is the one that hands such a value to the dialog and gives
 * back the choice. A new register search therefore needs only a statement, as long as its columns
 * keep the order the struct's defaults count on.
 */
#include "xml_import/shared/PesquisasXml.h"

#include "framework/U_PesquisaGlobal5.h"

#include <memory>

namespace xml_import {

// Each case sets only the statement and its values, so the other fields keep their defaults: the
// search starts on column 2 and column 1 is the answer. The key must stay first in each select
// list and the text second; swapping them would return the description as the key.
std::optional<PesquisaXml> PesquisaDeCadastro(int tipo, core::Chave empresa, const QVariant& material) {
    switch (tipo) {
    case TiposPesquisaXml::kIcms:
        return PesquisaXml{QStringLiteral("select codigo_situacao_tributaria as \"Código\", descricao as "
                                          "\"Descrição\" from xelpa_fis.situacao_tributaria order by 1"),
                           {}};
    case TiposPesquisaXml::kIpi:
        return PesquisaXml{
            QStringLiteral("select codigo_situacao_ipi as \"Código\", descricao as \"Descrição\" "
                           "from xelpa_fis.situacao_tributaria_ipi where operacao = 'E' order by 1"),
            {}};
    case TiposPesquisaXml::kPisCofins:
        return PesquisaXml{QStringLiteral("select codigo_situacao_pis_cofins as \"Código\", descricao as "
                                          "\"Descrição\" from xelpa_fis.situacao_tributaria_pis_cofins "
                                          "where operacao = 'E' order by 1"),
                           {}};
    // The exists test lists a warehouse once however many stock rows it has for the material. With
    // a Null material the comparison is never true, so the list comes out empty.
    case TiposPesquisaXml::kAlmoxarifado:
        return PesquisaXml{
            QStringLiteral("select a.codigo_almoxarifado as \"Código\", a.nome as \"Descrição\" "
                           "from xelpa_mat.v_almoxarifado a where a.codigo_empresa = :empresa "
                           "and exists (select 1 from xelpa_mat.estoque e where e.codigo_almoxarifado = "
                           "a.codigo_almoxarifado and e.codigo_material = :material) order by 1"),
            {{QStringLiteral("empresa"), empresa.valor()}, {QStringLiteral("material"), material}}};
    case TiposPesquisaXml::kFornecedor:
        return PesquisaXml{QStringLiteral("select codigo_fornecedor as \"Código\", razao_social as "
                                          "\"Razão Social\" from xelpa_mat.fornecedor order by 1"),
                           {}};
    case TiposPesquisaXml::kUnidade:
        // Each unit once, however many conversion rows name it.
        return PesquisaXml{
            QStringLiteral("select u.codigo_unidade_medida as \"Código\", u.descricao as \"Descrição\" "
                           "from xelpa_mat.unidade_medida u where exists (select 1 from "
                           "xelpa_mat.conversao_unidade c where c.unidade_medida_conversao = "
                           "u.codigo_unidade_medida and c.codigo_material = :material) order by 1"),
            {{QStringLiteral("material"), material}}};
    // Material, CFOP, ledger account, cost object and shipment invoice searches end here too, so
    // the caller must test the result before using it.
    default:
        return std::nullopt;
    }
}

PesquisaXml PesquisaCategoriasEntrada() {
    return {QStringLiteral("select sequencial_categoria_entrada as \"Código\", descricao as \"Descrição\" "
                           "from xelpa_mat.categoria_nota_entrada order by descricao"),
            {}};
}

QVariant EscolheNaPesquisa(const PesquisaXml& p) {
    // Owns the dialog only when no shared one exists; it is then destroyed on return, and the
    // shared pointer is left as it was.
    std::unique_ptr<xelpa::TF_PesquisaGlobal5> proprio;
    xelpa::TF_PesquisaGlobal5* dialogo = xelpa::F_PesquisaGlobal5;
    if (!dialogo) {
        proprio = std::make_unique<xelpa::TF_PesquisaGlobal5>();
        dialogo = proprio.get();
    }
    // The shared dialog outlives this call, so its width is noted here and put back after the
    // choice; otherwise the next search would inherit this one's.
    const int largura = dialogo->width();
    if (p.largura > 0)
        dialogo->resize(p.largura, dialogo->height());
    const QVariant v = dialogo->Open(p.sql, p.valores, p.resultado, p.campoPadrao, p.operador,
                                     p.porPalavra ? xelpa::pgWordSearch : xelpa::pgSingle);
    if (p.largura > 0)
        dialogo->resize(largura, dialogo->height());
    return v;
}

} // namespace xml_import
