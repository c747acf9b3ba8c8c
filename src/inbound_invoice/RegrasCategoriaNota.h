#pragma once
// The rules of the entry category's exit, without a screen: what the category row (the category
// with its document model, CATEGORIA_NOTA_ENTRADA) decides of the invoice being edited: the
// switches the editor keeps, the header fields a new invoice takes, the tabs and groups it shows,
// its order group, whether it carries transport, its party kind and its numbering. Each rule is a
// value from the row and the few facts of the invoice it needs; the editor's exit runs them as its
// steps, in order, and applies each to its record and controls.

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace db {
class DataSet;
}

namespace xelpa {

// The category row as the exit reads it: a column that is not there (an unknown category) is
// Null, 0 and not set.
class LinhaCategoria {
public:
    // `linha` positioned on the category's row; null or empty: no such category.
    explicit LinhaCategoria(const db::DataSet* linha);
    bool Existe() const { return m_existe; }
    QVariant Valor(const char* coluna) const;
    int Numero(const char* coluna) const;
    // The column is 1.
    bool Sim(const char* coluna) const { return Numero(coluna) == 1; }

private:
    const db::DataSet* m_linha;
    bool m_existe;
};

// The switches the editor keeps from a known category.
struct ChavesCategoria {
    int produtorRural = 0;              // NFE_PRODUTOR_RURAL
    int registroC100 = 0;               // EFD_REGISTROC100
    int tituloObrigatorio = 0;          // OBRIGATORIO_TITULO_PAGAR
    int apontamentoRetorno = 0;         // REALIZAR_APONTAMENTO_RET_REM
    int quantidadeCaixa = 0;            // UTILIZA_QUANTIDADE_CAIXA
    bool validaComissao = false;        // VALIDA_COMISSAO
    bool validaComissaoCompra = false;  // VALIDA_COMISSAO_COMPRA
    bool validaFechamentoFrete = false; // VALIDA_FECHAMENTO_FRETE_COMPRA
    int frete = 0;                      // FRETE
    int solicitarBoletim = 0;           // SOLICITAR_BOLETIM_OCORRENCIA
    static ChavesCategoria Da(const LinhaCategoria& c);
};

// Header fields written in order: a column of the invoice and its value.
using EscritasCabecalho = std::vector<std::pair<const char*, QVariant>>;

// What a new invoice takes of its category: its freight, CIAP and maintenance-order flags.
EscritasCabecalho FlagsDaNotaNova(const LinhaCategoria& c);
// What a new invoice takes of the category's document model: model, its description and id, the
// default series.
EscritasCabecalho ModeloDaNotaNova(const LinhaCategoria& c);

// The auxiliary stock quantity is asked only under the M billing method.
int QuantidadeAuxiliar(const LinhaCategoria& c, bool metodoM);

// The tabs and groups of the invoice a known category shows.
struct AbasCategoria {
    bool notasDoFisco = false;           // ICMS transfer invoices
    bool numeroRecepcao = false;         // SOLICITA_NUMERO_RECEPCAO
    bool impostos = false;               // the taxes tab: the tax book or a debit account
    bool icmsIpi = false;                // within it: the tax book or the PIS/COFINS bookkeeping
    bool outrosImpostos = false;         // within it: a debit account
    bool equipamento = false;            // INFORMAR_EQUIPAMENTO_ITEM
    bool invoice = false;                // UTILIZA_INVOICE
    bool documentosRelacionados = false; // RELACIONAR_DOCUMENTOS
    bool recepcaoFisica = false;         // the conference's physical-reception group
    static AbasCategoria Da(const LinhaCategoria& c);
};

// The order group of the header, the first match winning: the occurrence report, the supply
// order, the expense contract, else the purchase order.
enum class GrupoPedido { Boletim, Abastecimento, Contrato, OrdemCompra };
GrupoPedido GrupoPedidoDa(const LinhaCategoria& c);

// Freight-document models, imports, reversals and the 88 register carry transport.
bool SemTransporte(const LinhaCategoria& c, bool modeloDeTransporte, int estorno);

// The party of the invoice: a client for returns, a supplier otherwise.
bool ParteCliente(const LinhaCategoria& c);

// An NF-e the company issues itself (the company uses NF-e and the category prints the invoice):
// its number is drawn by the save, its species and series come from the parameters, the
// numbering fields are locked.
bool NumeracaoPropria(const LinhaCategoria& c, int utilizaNfe);
// The parameters' columns of a self-numbered invoice's series and species.
std::pair<QString, QString> SerieEspecieDaNumeracaoPropria(const LinhaCategoria& c);

// An import under CAT 108/2013: its total is not the sum of its parts.
bool ImportacaoCat108(const LinhaCategoria& c);

} // namespace xelpa
