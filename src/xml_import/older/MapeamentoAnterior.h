#pragma once
// The item mapping of the older importer generations' category exit, without a screen: each `det` of
// an NF-e, or each component (`Comp`) of a CT-e's service value (one "FRETE" row without any), becomes
// a row of RxMemoryData, mapped to the company's material, CFOP and tax situations by the category's
// remembered mappings and the supplier's remembered product (both generations), the CT-e freight
// parameter of the component, or, in the second generation while automatic entry taxes apply, the
// entry tax rules. The grid's field rules (GradeItensAnterior) run on every value written.
//
// A service: it takes what it reads of the import as one value (EntradaMapeamentoAnterior: the
// document's items as read, the generation, the category, company, issuer, entry date and the party
// the rules are keyed by), the rows it writes (the item grid's and, in the second generation, the
// orders the items name) with the grid's rules, the road's context and its port, and gives what it
// decided besides the rows as a value of its own (ResultadoMapeamentoAnterior).
//
// Everything is read before the first row, for all items at once (FonteMapeamento, the grid's batch).
// The mapping is a list of steps, each a write the grid's rules may refuse: a refusal (shown and the
// silent abort on screen, raised on the batch road) stops it after the refused step, the row being
// mapped left in edit, and the next call (the next exit of the category) goes on from the next step,
// so that no item of the document is left out of the grid.

#include "framework/Perguntador.h"
#include "platform/core/Chave.h"
#include "xml_import/newest/MapeamentoItensXml.h"
#include "xml_import/reading/ImpostosAnterior.h"
#include "xml_import/reading/ItensXml.h"
#include "xml_import/shared/FonteMapeamento.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace db {
class Field;
class MemDataSet;
} // namespace db

namespace xml_import {

class GradeItensAnterior;

// What the mapping reads of the import, as the importer holds it when the category's first exit maps.
struct EntradaMapeamentoAnterior {
    Geracao geracao = Geracao::Primeira;
    std::vector<ItemXml> itens; // the document's items as read (the importer's ItensLidos())
    bool nfe = true;            // else a CT-e
    bool automatico = false;    // the second generation's automatic entry taxes apply
    core::Chave empresa;
    QString cnpjEmitente;
    QDate dataEntrada;
    ParteDaRegraXml parte;
    // The screen closing after a failed rule; unset: nothing closes.
    std::function<void()> aoFechar;
};

// What the mapping decided besides the rows, each value set once a step has decided it, so that a
// mapping that stopped gives what it decided before; kept across the calls that go on.
struct ResultadoMapeamentoAnterior {
    // The category's INFORMAR_QTDE_AUX_MOV_ESTOQUE (second generation).
    std::optional<double> calculaQtd;
    // Whether the entry tax rules' viewer shows (second generation).
    std::optional<bool> regrasVisiveis;
    // The item's working tax texts as the last step left them (the importer's per-item holders).
    std::optional<IcmsDoItem> icms;
    std::optional<TributoDoItem> ipi, cofins, pis;
};

class MapeamentoAnterior {
public:
    // `itens`: the rows written (the grid's dataset), `ordens`: the orders the items name (second
    // generation), `grade`: the grid's rules over the rows.
    MapeamentoAnterior(EntradaMapeamentoAnterior entrada, db::MemDataSet& itens, db::MemDataSet& ordens,
                       GradeItensAnterior& grade, const xelpa::ContextoRegras& contexto,
                       FonteMapeamento& fonte, CategoriaEntradaXml categoria);
    ~MapeamentoAnterior();

    // Maps the items of the bound document, or goes on where the last call stopped.
    void buscaDeParaCategoria();
    // The entry date and the automatic entry taxes as the clerk left them before a call that goes on.
    void DefineEntrada(const QDate& dataEntrada, bool automatico);
    // Every item of the document has its row, mapped.
    bool Completo() const { return m_preparado && m_proximo >= m_passos.size(); }
    // How many rows the document gives (its `det`, its components, or the one freight row).
    int ItensDoDocumento() const { return m_itens; }
    const CategoriaEntradaXml& Categoria() const { return m_categoria; }
    // What it decided, also after it raised.
    const ResultadoMapeamentoAnterior& Resultado() const { return m_resultado; }

private:
    // One item of the document as it writes it.
    struct ItemAnterior : ItemXml {
        std::optional<ParametroFreteXml> parametro; // CT-e: the component's freight parameter
    };
    struct Passo {
        int item;
        bool insere;
        std::function<void()> faz;
    };

    void prepara();
    void passosNFe(int n, const ItemAnterior& i);
    void passosCTe(int n, const ItemAnterior& i);
    void passo(int item, std::function<void()> faz, bool insere = false);
    // The row of the item being mapped, current and in edit.
    bool vaiParaLinha(const Passo& p);

    bool segunda() const;
    bool automatico() const;
    db::Field& campo(const char* nome);
    void texto(const char* campo, const QString& valor);
    void decimal(const char* campo, const core::Decimal& valor);
    void decimal(const char* campo, const std::optional<core::Decimal>& valor);
    void material(const QString& codigo);
    std::optional<QString> cfopPara(const QString& cfop) const;
    void icmsDoParametro();

    // The entry tax rules (second generation).
    invoice_items::ChavesRegraEntrada chavesRegras() const;
    void leRegras(const std::set<qint64>& classificacoes);
    void aplicaRegra(ImpostoDaRegra imposto);
    [[noreturn]] void falhaDaRegra(const char* imposto, const QString& aviso, const QString& falha);

    EntradaMapeamentoAnterior m_entrada;
    db::MemDataSet& m_itensGrade;
    db::MemDataSet& m_ordens;
    GradeItensAnterior& m_grade;
    const xelpa::ContextoRegras& m_contexto;
    FonteMapeamento& m_fonte;
    CategoriaEntradaXml m_categoria;
    RespostaDepara m_depara;
    invoice_items::RegrasEntradaLote m_regras;
    std::vector<ItemAnterior> m_documento;
    std::vector<Passo> m_passos;
    std::vector<size_t> m_inicioDoItem; // the first step of each item
    size_t m_proximo = 0;
    int m_itens = 0;
    bool m_preparado = false;
    quint64 m_linha = 0;        // the bookmark of the row being mapped
    qint64 m_classificacao = 0; // the fiscal classification of the row being mapped (second generation)
    ResultadoMapeamentoAnterior m_resultado;
};

} // namespace xml_import
