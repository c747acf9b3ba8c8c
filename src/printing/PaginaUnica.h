#pragma once
// What the single-page layouts share beyond the family mechanism: a page map as a table of cells
// (line, column, column of the row, format, font set), the page settings, the item and counted
// lines, the payables that have no place of their own on a form, the client-party header and the
// end of a print (page, set-up once, delivery, mark).

#include "LayoutNotaEntrada.h"
#include "platform/core/Chave.h"

#include <optional>
#include <span>
#include <vector>

namespace db {
class Query;
}

namespace printing {

// How a cell writes its value.
enum class Formato {
    Texto,        // as read
    Fixo,         // the cell's own text (`campo` holds it)
    Corta,        // the first `largura` characters
    SemAcentos,   // accents removed
    CpfCnpj,      // the tax-id mask
    NumeroNota,   // "000000"
    Simples,      // a number's plain text; Null prints nothing
    Mascara,      // a number in `mascara`, right-aligned in `largura` columns when it is not 0
    SePositivo,   // the same, only when the value is greater than zero (else an empty text)
    TextoDireita, // the text right-aligned in `largura` columns
    DataHora,     // a date-time as "dd/mm/yyyy", with " hh:mm:ss" when it carries a time of day
    Data,         // the date part of the same ("dd/mm/yyyy")
    Hora,         // the rest of the same after the date (" hh:mm:ss", or nothing)
    SemNull,      // the text, nothing when a column left without a value reads "null"
    Taxa,         // a rate as a whole number and "%" ("%" alone for Null), right-aligned in `largura`
};

struct Celula {
    int linha = 0; // 0 in an item's cells: the item's line
    int coluna = 1;
    const char* campo = "";
    Formato formato = Formato::Texto;
    int largura = 0;
    const char* mascara = "";
    pageprinter::Fontes fontes = pageprinter::normal;
};

inline constexpr const char* kMascaraDinheiro = "###,###,##0.00";

// Cell builders, so that a page map reads as its table.
constexpr Celula CTexto(int l, int c, const char* campo, pageprinter::Fontes f = pageprinter::normal) {
    return {l, c, campo, Formato::Texto, 0, "", f};
}
constexpr Celula CFixo(int l, int c, const char* texto) {
    return {l, c, texto, Formato::Fixo};
}
constexpr Celula CCorta(int l, int c, const char* campo, int n, pageprinter::Fontes f = pageprinter::normal) {
    return {l, c, campo, Formato::Corta, n, "", f};
}
constexpr Celula CSemAcentos(int l, int c, const char* campo) {
    return {l, c, campo, Formato::SemAcentos};
}
constexpr Celula CCpfCnpj(int l, int c, const char* campo) {
    return {l, c, campo, Formato::CpfCnpj};
}
constexpr Celula CNota(int l, int c, const char* campo, pageprinter::Fontes f = pageprinter::normal) {
    return {l, c, campo, Formato::NumeroNota, 0, "", f};
}
constexpr Celula CSimples(int l, int c, const char* campo) {
    return {l, c, campo, Formato::Simples};
}
// Money, "###,###,##0.00"; right-aligned in `largura` columns when it is not 0.
constexpr Celula CDinheiro(int l, int c, const char* campo, int largura = 0) {
    return {l, c, campo, Formato::Mascara, largura, kMascaraDinheiro};
}
constexpr Celula CMascara(int l, int c, const char* campo, const char* mascara, int largura = 0,
                          pageprinter::Fontes f = pageprinter::normal) {
    return {l, c, campo, Formato::Mascara, largura, mascara, f};
}
// Only when the value is greater than zero.
constexpr Celula CPositivo(int l, int c, const char* campo, const char* mascara, int largura = 0,
                           pageprinter::Fontes f = pageprinter::normal) {
    return {l, c, campo, Formato::SePositivo, largura, mascara, f};
}
constexpr Celula CDireita(int l, int c, const char* campo, int largura,
                          pageprinter::Fontes f = pageprinter::normal) {
    return {l, c, campo, Formato::TextoDireita, largura, "", f};
}

constexpr Celula CDataHora(int l, int c, const char* campo) {
    return {l, c, campo, Formato::DataHora};
}
constexpr Celula CData(int l, int c, const char* campo) {
    return {l, c, campo, Formato::Data};
}
constexpr Celula CHora(int l, int c, const char* campo) {
    return {l, c, campo, Formato::Hora};
}
constexpr Celula CSemNull(int l, int c, const char* campo) {
    return {l, c, campo, Formato::SemNull};
}
constexpr Celula CTaxa(int l, int c, const char* campo, int largura) {
    return {l, c, campo, Formato::Taxa, largura};
}

// The text of a cell on the row's current record.
QString TextoCelula(const db::Query& linha, const Celula& celula);
// Places every cell; item cells (line 0) go on `linhaItem`.
void ImprimeCelulas(pageprinter::ImpressoraPaginas& p, const db::Query& linha,
                    std::span<const Celula> celulas, int linhaItem = 0);

// Page settings; a setting without a value stays as the caller's object has it.
struct Pagina {
    pageprinter::Tamanho fonte;
    int colunas;
    int linhas;
    pageprinter::Espacamento lpp;
    std::optional<bool> spooler;
    std::optional<bool> preview;
};
void ConfiguraPagina(pageprinter::ImpressoraPaginas& p, const Pagina& pagina);

// Items one a line from the line after `linha`, each counted into `contador`. Lines past `limite`
// are composed no further (the print is refused after them). Returns the last item line.
int ImprimeItens(pageprinter::ImpressoraPaginas& p, db::Query& itens, std::span<const Celula> celulas,
                 int linha, int& contador, int limite);
// Texts one a line from `linha` at `coluna`, each counted; returns the line after the last.
int ImprimeLinhasContadas(pageprinter::ImpressoraPaginas& p, const QStringList& textos, int linha, int coluna,
                          int& contador, int limite);

// The item area of the layouts that count items and observation pieces together: the items from
// the line after `linhaAntes`, `linhasEmBranco` lines left empty, the observation pieces, then
// the lines of the payables that have no place of their own; over `limite` lines the print is
// refused ("A nota possui mais itens que o permitido!" and the silent abort).
struct AreaItens {
    int linhaAntes;
    std::span<const Celula> celulas;
    int limite;
    int tamanhoObservacao;
    int colunaObservacao;
    int linhasEmBranco = 0;
};
void ImprimeAreaItens(pageprinter::ImpressoraPaginas& p, db::Query& itens, const QString& observacoes,
                      const QStringList& outrasLinhas, const AreaItens& area);

// One payable as the payables query gives it.
struct Titulo {
    QString numero;
    QString vencimento;
    core::Decimal valor;
};
std::vector<Titulo> LeTitulos(db::Query& titulos);
// The payables from `primeiro` (0-based) on, which the form has no place for, as lines of at most
// `largura` characters: "DEMAIS TITULOS: 4567/5  01/08/2026  650,00; 4567/6 ...". A book never
// misses an instalment without a word: the layouts print these lines with the observations, where
// they count towards the item limit.
QStringList TitulosSemLugar(const std::vector<Titulo>& titulos, std::size_t primeiro, int largura);

// The invoice's total in words, in capitals without accents, cut in pieces of `tamanho`
// characters (only the pieces that are not empty).
QStringList ValorPorExtenso(const core::Decimal& valor, int tamanho, int pecas);

// The client-party header (Wendrix, Tolvane): the invoice by key with the client of :CODIGO_CLIENTE
// and the invoice's carrier, or the carrier of :TRANSPORTADORA when it has none.
QString SqlCabecalhoCliente(const QString& tag);
// The client and carrier of the print: the calling list's current invoice row (a ListaEmImpressao
// caller, the register) when it is the invoice of the key, else the invoice's own; an empty value
// is 0.
struct ClienteTransportadora {
    core::Chave cliente;
    core::Chave transportadora;
};
ClienteTransportadora ClienteDaChamada(QObject* dono, core::Chave sequencial);
// Without a carrier row the clerk is told why nothing prints (VerificaTransportadora).
std::unique_ptr<db::Query> AbreCabecalhoCliente(const QString& tag, QObject* dono, core::Chave sequencial);

// The end of a composed page: Novapagina, the set-up dialog once per printer object, delivery,
// then the printed mark with the layout's tag when the document was delivered.
void ConcluiImpressao(pageprinter::ImpressoraPaginas& p, DocumentoImpressao& documento,
                      core::Chave sequencial, const QString& tag);

} // namespace printing
