#pragma once
// The item mapping of the entry category's first exit, without a screen: every `det` of an NF-e (or
// the single freight service of a CT-e) becomes one row of the importer's item grid, mapped to the
// company's material, units, CFOP and tax situations. What wins, field by field: with automatic entry
// taxes the entry tax rules (a missing rule stops the mapping with its message); otherwise the
// remembered mappings of the category (CFOP, ICMS, IPI, PIS/COFINS), the remembered product of the
// supplier, an earlier entry's IPI situation and, for a CT-e, the category's freight parameter, with
// the document's rates, bases and values.
//
// A service: it takes what it reads of the import as one value (EntradaMapeamentoXml), the rows it
// writes (the item grid's dataset, which the screen or the batch owns) with the grid's rules, the
// road's context and its port (FonteMapeamento), and gives what it decided besides the rows as a
// value of its own (ResultadoMapeamentoXml). Everything is read before the first row is written, for
// all items at once, and the grid's field rules run on every value written, as when the user types
// it.

#include "framework/Perguntador.h"
#include "platform/core/Chave.h"
#include "platform/db/DataSet.h"
#include "xml_import/newest/ParteXml.h"
#include "xml_import/reading/ItensXml.h"
#include "xml_import/shared/FonteMapeamento.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

namespace db {
class Field;
class MemDataSet;
} // namespace db

namespace xml_import {

class GradeItensXml;

// What the message of a missing entry tax rule names.
struct FatosDaRegraXml {
    QString produto, descricaoProduto;
    core::Chave categoria;
    QString descricaoCategoria, ufOrigem, ufDestino;
    int natureza = 0;
    QString enquadramento; // the framing's description
    QDate dataEntrada;
    core::Chave entidade;
    QString fornecedor;
    qint64 classificacao = 0;
};
// "Não foi encontrado uma Regra de impostos de <imposto> para entrada desse produto: " and the rule's
// keys, a line each (CR): ICMS and PISCOFINS by states, nature and framing (ICMS with the entry date),
// IPI by supplier, entry date and fiscal classification.
QString MensagemRegraNaoEncontrada(const char* imposto, const FatosDaRegraXml& fatos);

// The party the entry tax rules are keyed by, as the header load found it, and the company's state.
struct ParteDaRegraXml {
    QString uf, ufEmpresa, nome;
    core::Chave entidade;
    ClassificacaoParteXml classificacao;
    // An importer of any generation: its party, the company's state and its classification value.
    template <class Importador> static ParteDaRegraXml De(const Importador& imp) {
        return {imp.Parte().uf, imp.UfEmpresa, imp.Parte().nome, imp.Parte().idEntidade, imp.Classificacao()};
    }
};
// The keys the entry tax rules are read by: the category, the party's states, nature and framing
// (the customer's for a return), its entity and the entry date.
invoice_items::ChavesRegraEntrada ChavesDaRegra(const ParteDaRegraXml& parte, core::Chave categoria,
                                                bool devolucao, const QDate& dataEntrada);
// The facts of the item row (its material and description) of the fiscal classification
// `classificacao`, with the category, the party and the entry date.
FatosDaRegraXml FatosDaRegra(const ParteDaRegraXml& parte, qint64 classificacao, const db::DataSet& itens,
                             const CategoriaEntradaXml& categoria, const QDate& dataEntrada);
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

// An amount of a document's item and the row's field it is written to.
struct QuantiaDoItemXml {
    const char* campo;
    const std::optional<core::Decimal>& valor;
};
// The amounts of an item's COFINS and PIS groups, as every generation's mapping writes them without
// the entry tax rules.
std::array<QuantiaDoItemXml, 6> QuantiasPisCofins(const ItemXml& item);

// What the mapping reads of the import, as the importer holds it when the mapping starts.
struct EntradaMapeamentoXml {
    std::vector<ItemXml> itens; // the document's items as read (the importer's ItensLidos())
    bool nfe = true;            // else a CT-e
    core::Chave categoria;      // the entry category being mapped
    core::Chave empresa;
    QString cnpjEmitente;
    QDate dataEntrada; // invalid while empty
    ParteDaRegraXml parte;
};

// What the mapping decided besides the rows. Each value is set once the mapping has decided it, so
// that a mapping that stopped part-way gives what it decided before (the rows mapped stay too).
struct ResultadoMapeamentoXml {
    // The remembered mappings read for the category (the save writes one only where a row no longer
    // holds what was read).
    std::optional<RespostaDepara> deparaLido;
    // The category's INFORMAR_QTDE_AUX_MOV_ESTOQUE (an NF-e's mapping).
    std::optional<double> calculaQtd;
    // Whether the entry tax rules' button shows: the automatic taxes applied to a row.
    std::optional<bool> regrasVisiveis;
};

class MapeamentoItensXml {
public:
    // `itens`: the rows written (the grid's dataset), `grade`: the grid's rules over them.
    MapeamentoItensXml(const EntradaMapeamentoXml& entrada, db::MemDataSet& itens, GradeItensXml& grade,
                       const xelpa::ContextoRegras& contexto, FonteMapeamento& fonte,
                       const CategoriaEntradaXml& categoria);
    // Maps the items of the document into the rows. Raises (on screen: tells the user and aborts
    // silently) when a rule is missing or a field rule refuses a value; the rows mapped before stay,
    // the row being mapped stays unposted.
    void buscaDeParaCategoria();
    // What it decided, also after it raised.
    const ResultadoMapeamentoXml& Resultado() const { return m_resultado; }

private:
    void mapeiaNFe();
    void mapeiaCTe();

    // Section steps shared by both kinds.
    invoice_items::ChavesRegraEntrada chavesRegras() const;
    void leRegras(const std::set<qint64>& classificacoes);
    template <typename Passo> void passoDaRegra(const char* imposto, Passo passo);
    FatosDaRegraXml fatosDaRegra();
    void aplicaRegra(ImpostoDaRegra imposto);

    db::Field& campo(const char* nome);
    void texto(const char* campo, const QString& valor);
    void decimal(const char* campo, const core::Decimal& valor);
    void decimal(const char* campo, const std::optional<core::Decimal>& valor);
    void material(const QString& codigo);
    core::Decimal valor(const char* campo);

    const EntradaMapeamentoXml& m_entrada;
    db::MemDataSet& m_itens;
    GradeItensXml& m_grade;
    const xelpa::ContextoRegras& m_contexto;
    FonteMapeamento& m_fonte;
    const CategoriaEntradaXml& m_categoria;
    RespostaDepara m_depara;
    invoice_items::RegrasEntradaLote m_regras;
    std::unordered_map<const char*, db::Field*> m_campos;
    qint64 m_classificacao = 0; // the fiscal classification of the row being mapped
    ResultadoMapeamentoXml m_resultado;
};

} // namespace xml_import
