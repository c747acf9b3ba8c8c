#pragma once
// The item grid's rules of the newest importer, without a screen: the searches behind the grid's
// buttons and F3, the field rules that complete or refuse an item row (material, units and
// conversion factor, warehouse, CFOP narrowed by the document's own CFOP, tax situations and their
// rates, the ICMS base reduction) and the rate columns each situation leaves editable. The importer
// owns one; the screen shows its state and opens the searches it asks for, the Multi CT-e batch
// runs the same rules with every refusal raised. It reads the import through its port
// (PortaGradeXml), works on the import's rows and reaches the purchase orders and the cost
// distribution through what they give it (OrdensDaGradeXml, DistribuicaoDaGradeXml).

#include "framework/Perguntador.h"
#include <optional>
#include <vector>

#include "xml_import/shared/GradeItensBase.h"
#include "xml_import/shared/LoteConsultasXml.h"
#include "xml_import/shared/PesquisasXml.h"
#include "xml_import/shared/PortaImportacao.h"

namespace xml_import {

class LinhasImportacaoXml;
struct LinhaGradeXml;

// What the grid reads of the import it serves beside the common port, when it reads it.
class PortaGradeXml : public PortaImportacao {
public:
    // The document bound is an NF-e (else a CT-e).
    virtual bool Nfe() const = 0;
    // The company's state, as the header load read it.
    virtual QString UfDestinatario() const = 0;
};

// What the grid's rules ask of the purchase orders (OrdensCompraXml).
class OrdensDaGradeXml {
public:
    // Whether any order is listed; the value of :chave_ordens for CondicaoOrdemListada.
    virtual bool TemOrdens() const = 0;
    virtual QVariantMap ValorChave() = 0;
    // Whether the listed orders are direct; the current row's warehouse and direct application.
    virtual void verificaOrdemCompraDireta() = 0;
    virtual void AplicaDestino(const QVariant& material) = 0;
    // Every row's material applied again.
    virtual void aplicaMaterialItens() = 0;

protected:
    ~OrdensDaGradeXml() = default;
};

// What the grid's rules ask of the cost distribution (DistribuicaoCustoXml).
class DistribuicaoDaGradeXml {
public:
    virtual PesquisaXml PesquisaContas() = 0;
    virtual PesquisaXml PesquisaObjetosCusto() = 0;
    // The item's cost rows from the listed orders.
    virtual void distribuiCustoOrdemCompra(const QVariant& material) = 0;

protected:
    ~DistribuicaoDaGradeXml() = default;
};

// The entry CFOPs an item may take by the first digit of the document's CFOP: 5, 6 and 7 (same state,
// other state, foreign trade) allow the entries beginning with 1, 2 and 3; nothing for another digit.
std::optional<PesquisaXml> CfopsPeloPrimeiroDigito(const QString& cfopDe);

class GradeItensXml : public GradeItensBase {
public:
    // The rules ask, tell and refuse through `contexto`, the road the importer's caller handed it;
    // `confere`: true once the header load has finished.
    GradeItensXml(const PortaGradeXml& importacao, LinhasImportacaoXml& linhas, const bool& confere,
                  const xelpa::ContextoRegras& contexto);
    ~GradeItensXml();
    // The purchase orders and the cost distribution, made over this grid, handed back once made: the
    // grid's searches and material rules reach them through what they are given.
    void LigaServicos(OrdensDaGradeXml& ordens, DistribuicaoDaGradeXml& distribuicao) {
        m_ordens = &ordens;
        m_distribuicao = &distribuicao;
    }

    // The kinds of search.
    using TipoPesquisa = TiposPesquisaXml::TipoPesquisa;
    using enum TiposPesquisaXml::TipoPesquisa;
    // The statement of a search for the current item row; nothing for a kind this grid lacks.
    std::optional<PesquisaXml> Pesquisa(int tipo);
    // Opens the search through `escolhe` and returns column 1 of the chosen row as text; empty when
    // nothing was chosen or the kind has no search.
    QString retornaPesquisa(int tipo);
    // The screen's search dialog; unset (the batch road) nothing is ever chosen.
    std::function<QVariant(const PesquisaXml&)> escolhe;

    // The CFOPs an NF-e item may take by its own CFOP's first digit (5, 6, 7: entries beginning with
    // 1, 2, 3); ExisteRegraNFE false for any other digit and on a CT-e.
    void montaRegraCfop();
    bool ExisteRegraNFE = false;
    PesquisaXml SQLRegraCFOPNFE;

    // The conversion factor of the material's unit, when the material has that unit.
    void AtualizaFatorConversao(const QString& material, const QString& unidade);
    // Completes the current row after its material changed; raises when the material is not active.
    void rxmDataProdutoChange();
    // An active material (on the occurrence report `boletim` when it is not Null): its name, main
    // unit and the unit of the entry (the supplier's unit, upper case, when the material converts
    // it, else the main unit). `existe` false when there is no such material.
    struct MaterialAtivo {
        bool existe = false;
        QString nome, unidadePrincipal, unidadeMaterial;
    };
    MaterialAtivo LeMaterial(const QVariant& codigo, const QString& unidade, const QVariant& boletim = {});

    // Whether the grid's column showing `campo` has a search button.
    static bool TemBotao(const QString& campo);
    // The search button of the column showing `campo`, which F3 in the cell also runs on every row
    // (a CT-e's too): the search, and the chosen value stored in the current row. False when the
    // column has none.
    bool BotaoDaColuna(const QString& campo);

    // The category's switches (set by the category exit).
    bool vImpostoEntradaAutomatico = false;
    bool vPermiteTrasporteInterestadual = false;
    bool permiteAlterarAliqPISCOFINS = false;
    // The category asks for occurrence reports: materials must be on the current report's items.
    int solicita_boletim_ocorrencia = 0;
    // The id of the current occurrence report when the category asks for one and it is above 0;
    // Null otherwise.
    QVariant BoletimExigido();

    // A material typed into the grid's material column was stored: every row's material is applied
    // again (OrdensDaGradeXml::aplicaMaterialItens).
    void MaterialDigitado();

    // The retained-ST formats the "Formato" column offers: Null (no text) first, then 1 and 2.
    struct FormatoST {
        QVariant id;
        QString descricao;
    };
    static const std::vector<FormatoST>& FormatosST();

    // The PIS/COFINS rates read-only again (a later category no longer lets them be edited).
    void BloqueiaAliquotasPisCofins();
    // Shows the current item's cost distribution (its material's rows) or hides it.
    void MostraDistribuicao(bool visivel);
    // The screen follows: a column to focus after a refusal.
    std::function<void(const QString& campo)> focaColuna;

    // The item mapping's rows about to be written: what the field rules will read for them is read
    // for all rows at once, and until EncerraLote each rule's lookup is answered once per value.
    // `outras` go in the first round trip (not sent when no row has a material).
    void PreparaLote(const std::vector<LinhaGradeXml>& linhas,
                     LoteConsultasXml::OutrasLeituras* outras = nullptr);

private:
    QVariant tipoTributacao(const QString& sql, const QString& codigo);
    void ligaCampos();
    bool nfe() const;
    PesquisaXml cfopsDeEntrada();
    void mostraDistribuicao(const QString& material);
    void armazena(const char* nome, const QString& valor, bool grava);

    void produtoParaValidate();
    void cfopParaValidate();
    void icmsParaValidate();
    void icmsParaChange();
    void ipiParaValidate();
    void ipiParaChange();
    void cofinsParaValidate();
    void cofinsParaChange();
    void unidadeMaterialValidate();
    void fatorConversaoChange();
    void reducaoIcmsTyped(const QString& texto);
    void notaRemessaValidate();
    int aplicacaoDiretaDoMaterial(const QString& codigo);
    PesquisaXml notasRemessa();
    PesquisaXml materiais();
    void materialEscolhido(const QString& codigo);

    const PortaGradeXml& m_importacao;
    LinhasImportacaoXml& m_linhas;
    const xelpa::ContextoRegras& m_contexto;
    OrdensDaGradeXml* m_ordens = nullptr;
    DistribuicaoDaGradeXml* m_distribuicao = nullptr;
};

} // namespace xml_import
