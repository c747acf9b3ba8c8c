#pragma once
// The issuing party the header load finds, and its classification for the entry tax rules: values
// the importers hold and the mapping reads, never changed after the load.

#include "platform/core/Chave.h"

#include <QString>

namespace xml_import {

// The issuing party as the party query finds it.
struct ParteXml {
    core::Chave idEntidade;
    QString nome;
    QString uf;
    core::Chave codigoEntidade;
    core::Chave codigoFornecedor; // 0 when the entity is no supplier
    int naturezaEstabelecimento = 0;
    int enquadramentoCliente = 0;
    int enquadramentoFornecedor = 0;
};

// The description of a party's classification for the entry tax rules: "Nulo" for 0, else the item
// rules' text (empty for a value that has none).
QString DescricaoNaturezaEstabelecimento(int natureza);
QString DescricaoEnquadramento(int enquadramento);

// The party's classification the entry tax rules are keyed by, with the texts of their messages, as
// the header load found it. The first generation keys no rule by it and keeps the empty one.
struct ClassificacaoParteXml {
    int natureza = 0, enquadramentoCliente = 0, enquadramentoFornecedor = 0;
    QString naturezaDescricao, enquadramentoClienteDescricao, enquadramentoFornecedorDescricao;

    // The classification of `parte`; a value that has no text keeps the description `anterior`
    // (the importer's earlier load) gave it.
    static ClassificacaoParteXml Da(const ParteXml& parte, const ClassificacaoParteXml& anterior);
};

} // namespace xml_import
