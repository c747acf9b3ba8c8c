#pragma once
// The item mapping of the entry category's first exit, without a screen: every `det` of an NF-e (or
// the single freight service of a CT-e) becomes one row of the importer's item grid, mapped to the
// company's material, units, CFOP and tax situations. What wins, field by field: with automatic entry
// taxes the entry tax rules (a missing rule stops the mapping with its message); otherwise the
// remembered mappings of the category (CFOP, ICMS, IPI, PIS/COFINS), the remembered product of the
// supplier, an earlier entry's IPI situation and, for a CT-e, the category's freight parameter, with
// the document's rates, bases and values.
//
// Everything is read before the first row is written, for all items at once (FonteMapeamento), and
// the grid's field rules run on every value written, as when the user types it.

#include "framework/Perguntador.h"
#include "platform/db/DataSet.h"
#include "xml_import/reading/ImpostosXml.h"
#include "xml_import/shared/FonteMapeamento.h"

#include <QDate>
#include <QString>
#include <pugixml.hpp>
#include <unordered_map>
#include <vector>

namespace db {
class Field;
}

namespace xml_import {

class ImportadorXml;

// What every generation's mapping reads of an NF-e item's `prod` (and its `nItem`), as the document
// writes it.
struct ProdutoDoItemXml {
    QString cProd, xProd, nItem, qCom, uCom, vUnCom, vProd, vFrete, vDesc, vOutro, cfop, xPed;
};
ProdutoDoItemXml LeProdutoDoItem(pugi::xml_node det);
ProdutoDoItemXml LeProdutoDoItem(const FilhosXml& det);

// What the message of a missing entry tax rule names.
struct FatosDaRegraXml {
    QString produto, descricaoProduto;
    double categoria = 0;
    QString descricaoCategoria, ufOrigem, ufDestino;
    int natureza = 0;
    QString enquadramento; // the framing's description
    QDate dataEntrada;
    double entidade = 0;
    QString fornecedor;
    qint64 classificacao = 0;
};
// "Não foi encontrado uma Regra de impostos de <imposto> para entrada desse produto: " and the rule's
// keys, a line each (CR): ICMS and PISCOFINS by states, nature and framing (ICMS with the entry date),
// IPI by supplier, entry date and fiscal classification.
QString MensagemRegraNaoEncontrada(const char* imposto, const FatosDaRegraXml& fatos);
// The facts of an importer of any generation: the item row's material and description, the category,
// the parties, the entry date.
template <class Importador>
FatosDaRegraXml FatosDaRegra(const Importador& imp, const db::DataSet& itens,
                             const CategoriaEntradaXml& categoria, const QDate& dataEntrada) {
    FatosDaRegraXml f;
    f.produto = itens.FieldByName(QStringLiteral("ProdutoPara")).AsString();
    f.descricaoProduto = itens.FieldByName(QStringLiteral("ProdutoDescricao")).AsString();
    f.categoria = categoria.codigo;
    f.descricaoCategoria = categoria.descricao;
    f.ufOrigem = imp.UF;
    f.ufDestino = imp.UfEmpresa;
    f.natureza = imp.NaturezaEstabelecimento;
    f.enquadramento =
        categoria.devolucao == 1 ? imp.EnquadramentoClienteDescricao : imp.EnquadramentoFornecedorDescricao;
    f.dataEntrada = dataEntrada;
    f.entidade = imp.IdEntidade;
    f.fornecedor = imp.NomeRemetente;
    f.classificacao = imp.IdClassificacaoFiscal;
    return f;
}
// "Ocorreu um erro ao buscar as Regras de Impostos de <imposto>: ", CR and the failure's text.
QString MensagemErroRegra(const char* imposto, const QString& falha);

// The entry tax rules' step of the mapping, by tax. Every generation's mapping runs one function over
// this table: the rule of the item's classification among the tax's rules read, each element of its
// row written to its field in order (the grid's field rules run on each), the tax's name in the
// messages of a missing or failed rule.
enum class ImpostoDaRegra { Icms, Ipi, PisCofins };
struct EscritaDaRegra {
    const char* campo;
    int elemento;          // the element's index in the rule's row
    bool stRetido = false; // the supplier's retained ST: written by the newest generation only
};
struct RegraDoImposto {
    const char* nome; // "ICMS", "IPI", "PISCOFINS"
    invoice_items::RegrasPorClassificacao invoice_items::RegrasEntradaLote::*regras;
    std::vector<EscritaDaRegra> escritas;
};
const RegraDoImposto& RegraDe(ImpostoDaRegra imposto);
// The rule of a classification among the rules; an empty one (not found) when it has none.
invoice_items::TRetornaRegra RegraDaClassificacao(const invoice_items::RegrasPorClassificacao& regras,
                                                  qint64 classificacao);
// The element of a rule's row, Null when the row is shorter.
QVariant ElementoDaRegra(const invoice_items::TRetornaRegra& regra, int elemento);

class MapeamentoItensXml {
public:
    MapeamentoItensXml(ImportadorXml& importador, const xelpa::ContextoRegras& contexto,
                       FonteMapeamento& fonte, const CategoriaEntradaXml& categoria);
    // Maps the items of the bound document into RxMemoryData. Raises (on screen: tells the user and
    // aborts silently) when a rule is missing or a field rule refuses a value; the rows mapped before
    // stay, the row being mapped stays unposted.
    void buscaDeParaCategoria();

private:
    // One NF-e item as the document writes it.
    struct ItemXml : ProdutoDoItemXml {
        IcmsXml icms;
        TributoXml ipi, cofins, pis;
    };
    std::vector<ItemXml> itensNFe() const;
    void mapeiaNFe();
    void mapeiaCTe();

    // Section steps shared by both kinds.
    invoice_items::ChavesRegraEntrada chavesRegras() const;
    qint64 enquadramento() const;
    void leRegras(const std::set<qint64>& classificacoes);
    template <typename Passo> void passoDaRegra(const char* imposto, Passo passo);
    FatosDaRegraXml fatosDaRegra();
    void aplicaRegra(ImpostoDaRegra imposto);

    db::Field& campo(const char* nome);
    void texto(const char* campo, const QString& valor);
    void numero(const char* campo, const QString& texto);
    void decimal(const char* campo, const core::Decimal& valor);
    void material(const QString& codigo);
    core::Decimal valor(const char* campo);

    ImportadorXml& m_imp;
    const xelpa::ContextoRegras& m_contexto;
    FonteMapeamento& m_fonte;
    const CategoriaEntradaXml& m_categoria;
    RespostaDepara m_depara;
    invoice_items::RegrasEntradaLote m_regras;
    std::unordered_map<const char*, db::Field*> m_campos;
};

} // namespace xml_import
