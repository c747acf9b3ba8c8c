#pragma once
// The item grid's rules of the two older importer generations, without a screen: the checks of the
// "para" codes (CFOP among the entry codes the parties' states or the document's CFOP allow, ICMS,
// IPI and PIS/COFINS situations), the rate columns the second generation's situations leave editable,
// the product resolution (the material active, its name and units, the warehouse and direct
// application by the listed orders or the registry, the conversion factor and the converted
// quantity), the grid's search buttons and F3, the two checks the saves make per item (warehouse
// allowed for the material, unit registered) and the unit-cost refresh after a save.
//
// The importer owns one (ImportadorAnterior::Itens()) and gives it its port (PortaGradeAnterior);
// its field rules listen on the item rows from the start. The checks act once the header load has finished
// (Confere); the product resolution, the factor and the second generation's ICMS and PIS/COFINS rules always.
// No field rule posts the row: the buttons post where the search stores a code, the mapping posts each row it
// writes, the grid posts when the clerk leaves the row. Reads go through `le`, which answers from the
// mapping's batch while one is prepared (PreparaLote), every value bound.

#include "framework/Perguntador.h"
#include <optional>
#include <vector>

#include "xml_import/shared/GradeItensBase.h"
#include "xml_import/shared/PesquisasXml.h"
#include "xml_import/shared/PortaImportacao.h"

namespace xml_import {

class LinhasImportacaoAnterior;
class OrdensCompraAnterior;
struct LinhaGradeXml;

// What the grid reads of the import it serves beside the common port, when it reads it, and the
// import's searches and distribution filter it opens.
class PortaGradeAnterior : public PortaImportacao {
public:
    // The document bound is an NF-e (else a CT-e).
    virtual bool Nfe() const = 0;
    // The document's number (the second generation's messages begin with it).
    virtual QString NumeroDocumento() const = 0;
    // The entry tax rules write the tax codes (the second generation).
    virtual bool ImpostoEntradaAutomatico() const = 0;
    // The save took a tax credit: the unit costs are refreshed after it.
    virtual bool GeraCustoMedio() const = 0;
    // The import's field searches by kind (ImportadorAnterior::Pesquisa, pesquisaCampo).
    virtual std::optional<PesquisaXml> Pesquisa(int tipo) = 0;
    virtual QString PesquisaCampo(int tipo) = 0;
    // The cost distribution shows only the rows of `material`.
    virtual void FiltraDistribuicao(const QString& material) = 0;
};

class GradeItensAnterior : public GradeItensBase {
public:
    // The rules ask, tell and refuse through `contexto`, the road the importer's caller handed it; the
    // material rules and the distribution from the orders are those of `ordens`. `linhas`: the
    // import's rows, of its generation; `confere`: true once the header load has finished.
    GradeItensAnterior(PortaGradeAnterior& importacao, LinhasImportacaoAnterior& linhas, const bool& confere,
                       OrdensCompraAnterior& ordens, const xelpa::ContextoRegras& contexto);
    ~GradeItensAnterior();

    // The search button of the column showing `campo` (the columns GradeItensXml::TemBotao names): the
    // search, and the chosen value stored in the current row. False when the column has none.
    bool BotaoDaColuna(const QString& campo);
    // F3 in a cell of the column: its button's action, on an NF-e (second generation: without
    // automatic entry taxes).
    bool TeclaF3(const QString& campo);
    // A product typed into the grid's material column was stored: the second generation resolves
    // every row's product again (the first resolved the row as it was stored).
    void MaterialDigitado();

    // Whether the material has stock rows in the warehouse; otherwise the message naming both and
    // false (raised on the batch road).
    bool validaAlmoxarifadoMaterial(core::Chave almoxarifado, core::Chave material);
    // A unit that is not registered: the message and the silent abort (raised on the batch road).
    void validaUnidadeMedida(const QString& unidade);

    // Second generation: the CFOPs the current row may take by the first digit of its document's
    // CFOP (ExisteRegraNFE, SQLRegraCFOPNFE).
    void defineRegraCfopNFe();
    bool ExisteRegraNFE = false;
    PesquisaXml SQLRegraCFOPNFE;
    // Second generation: a "para" CFOP of another state kind than the document's CFOP asks for is
    // refused with its own message; otherwise nothing.
    void validaPrimeiroDigitoCfop();

    // The product resolution of the current row (first generation atualizaDadosMaterial, second
    // rxmDataProdutoChange): nothing for an empty product; a product that is not an active material
    // shows "Material não existe ou está bloqueado!" and empties the product and its name.
    void atualizaDadosMaterial();
    // Second generation: every row's product resolved again, from the first; a row of direct
    // application takes its cost distribution from the document's orders. Nothing when the current
    // row has no product; the current row is current again at the end.
    void atualizaMateriaisGrade();
    // The factor of the material's unit, when the material converts into it; otherwise nothing
    // changes.
    void AtualizaFatorConversao(const QString& material, const QString& unidade);

    // Whether the save credits the ICMS of a situation code: a situation of tax type 1, or one the
    // register does not hold (looked up as written, else left-padded to three, as the save does).
    bool IcmsCreditado(const QString& codigo);

    // Second generation: whether the tax columns are edited at all (not while the entry tax rules
    // write them). Its situation codes leave rate fields read-only (AliquotasSomenteLeitura) and a
    // material of direct application chosen in the search shows its cost distribution
    // (DistribuicaoVisivel).
    bool ColunasImpostoEditaveis() const;
    // The cost distribution of the current row's material shown (filtered to it), or hidden.
    void mostraDistribuicao(bool visivel);

    // The unit-cost refresh after a save that took a tax credit (geraCustoMedio): every item of the
    // invoice costed again by the generation's unit-cost routine (the first generation the older item
    // editor's, the second the current one's) and stored, in one unit of work.
    void atualizaDadosCustoMedioUnitario(core::Chave SQ_NotaEntrada);

    // The mapping's rows about to be written: what the field rules read for them is read for all rows
    // at once, and until EncerraLote each lookup is answered once per value.
    void PreparaLote(const std::vector<LinhaGradeXml>& linhas);

private:
    bool segunda() const;
    bool nfe() const;
    QString prefixo() const;
    void armazena(const char* nome, const QString& valor, bool grava);
    void ligaCampos();
    QVariant tipoTributacao(const QString& sql, const QString& codigo);

    void cfopParaValidate();
    void icmsParaValidate();
    void icmsParaChange();
    void ipiParaValidate();
    void ipiParaChange();
    void cofinsParaValidate();
    void cofinsParaChange();
    void fatorConversaoChange();
    void aplicaDestino(const QVariant& material);
    void produtoEscolhido(const QString& codigo);

    PortaGradeAnterior& m_importacao;
    LinhasImportacaoAnterior& m_linhas;
    OrdensCompraAnterior& m_ordens;
    const xelpa::ContextoRegras& m_contexto;
};

} // namespace xml_import
