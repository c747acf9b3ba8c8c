/*
 * Turns the classification numbers of an issuing party into texts and bundles both for the tax
 * rules. Numbers are always taken from the new party; only a missing text can come from the
 * earlier classification.
 */
#include "xml_import/newest/ParteXml.h"

#include "invoice_items/U_MsgRegraNaoLocalizada.h"

namespace xml_import {

QString DescricaoNaturezaEstabelecimento(int natureza) {
    return natureza == 0 ? QStringLiteral("Nulo") : invoice_items::DescricaoNatureza(natureza);
}

QString DescricaoEnquadramento(int enquadramento) {
    return enquadramento == 0 ? QStringLiteral("Nulo") : invoice_items::DescricaoEnquadramento(enquadramento);
}

ClassificacaoParteXml ClassificacaoParteXml::Da(const ParteXml& parte,
                                                const ClassificacaoParteXml& anterior) {
    // Zero gives "Nulo", which is not empty and so replaces the earlier text; a number without a
    // text keeps it.
    const auto ou = [](QString descricao, const QString& antes) {
        return descricao.isEmpty() ? antes : descricao;
    };
    return {
        parte.naturezaEstabelecimento,
        parte.enquadramentoCliente,
        parte.enquadramentoFornecedor,
        ou(DescricaoNaturezaEstabelecimento(parte.naturezaEstabelecimento), anterior.naturezaDescricao),
        ou(DescricaoEnquadramento(parte.enquadramentoCliente), anterior.enquadramentoClienteDescricao),
        ou(DescricaoEnquadramento(parte.enquadramentoFornecedor), anterior.enquadramentoFornecedorDescricao)};
}

} // namespace xml_import
