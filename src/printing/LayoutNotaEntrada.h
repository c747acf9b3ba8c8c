#pragma once
// What the dot-matrix layouts of inbound invoices share: the page printer's document held for one
// print, the header, payables and items queries, the number and tax-id masks, the observation
// pieces, the item limit, the payables running line, the carried totals of continued pages, the
// set-up dialog once per printer object, the company dispatch and the printed mark.

#include "platform/core/Chave.h"
#include "platform/core/Decimal.h"
#include "platform/pageprinter/RDprint.h"

#include <QString>
#include <QStringList>
#include <map>

namespace db {
class Field;
class Query;
} // namespace db

namespace printing {

// A layout routine: (the calling form, the caller's page printer, SEQUENCIAL_NOTA_ENTRADA).
using RotinaImpressao = void (*)(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                                 core::Chave sequencial);

// The document of one print: Abrir on creation; Fecha hands it to the printer. Left in any other
// way (the item limit, no header row, a database error) the document is discarded, so nothing of
// it reaches the paper or the next print through the same printer.
class DocumentoImpressao {
public:
    explicit DocumentoImpressao(pageprinter::ImpressoraPaginas& impressora);
    ~DocumentoImpressao();
    DocumentoImpressao(const DocumentoImpressao&) = delete;
    DocumentoImpressao& operator=(const DocumentoImpressao&) = delete;

    // Hands the document to the printer; false when nothing was delivered (the user closed the
    // preview without printing).
    bool Fecha();

private:
    pageprinter::ImpressoraPaginas& m_impressora;
    bool m_fechado = false;
};

// --- Queries (the key bound as :SEQUENCIAL_NOTA_ENTRADA). `tag` is the layout's program tag,
// a constant of the code.
enum class Parte { Fornecedor, Cliente };
// The header row: the invoice, its party (supplier or client), rural property, carrier, operation
// nature and tax totals, with the columns every layout reads.
QString SqlCabecalho(const QString& tag, Parte parte);
// The invoice's payables of species TIT, by due date.
QString SqlTitulos();
// The invoice's items by material name. Options of some layouts: the fiscal classification through
// the material's product (client-party layouts; else through the material), and the item's stored
// VALOR_UNITARIO as VALOR_UNITARIO (else VALOR_UNITARIO_ITEM).
// The continuous forms also read QTD_ITENS, the invoice's number of items, on every row.
struct OpcoesItens {
    bool classificacaoDoProduto = false;
    bool valorUnitarioGuardado = false;
    bool quantidadeDeItens = false;
};
QString SqlItens(const QString& tag, OpcoesItens opcoes = {});
// Opens a statement with the key bound; the caller owns the query.
std::unique_ptr<db::Query> AbreComChave(const QString& sql, core::Chave sequencial);

// --- Formats (Brazilian separators whatever the machine's locale).
QString NumeroNota(const QVariant& numero);   // "000000"
QString Dinheiro(const core::Decimal& valor); // "###,###,##0.00"
QString DinheiroDireita(const core::Decimal& valor, int largura = 10);
// `valor` in `mascara`, right-aligned in `largura` columns.
QString MascaraDireita(const QString& mascara, const core::Decimal& valor, int largura);
// A number's own digits with the decimal comma; Null prints nothing.
QString NumeroSimples(const db::Field& campo);
QString Quantidade(const core::Decimal& quantidade); // "00#.###"
QString Aliquota(const core::Decimal& aliquota);     // "#0.0"
// Printed only when greater than zero, else empty.
QString SePositivo(const core::Decimal& valor, QString (*formato)(const core::Decimal&));
// A company tax id (more than 11 characters) as 99.999.999/9999-99, else a person's as
// 999.999.999-99, by character positions: missing characters print as nothing, so an empty text
// gives the punctuation alone.
QString MascaraCpfCnpj(const QString& documento);
// The first n characters.
QString Corta(const QString& texto, int n);
// The observation text's lines joined by one blank, cut into `pecas` pieces of `tamanho`
// characters; only the pieces that are not empty.
QStringList PecasObservacao(const QString& observacoes, int tamanho, int pecas);

// --- Page parts.
// The payables in one running line from (linha, 1): "numero  vencimento  valor", nine blanks
// between two; a payable that would pass `limite` starts the next line at column 1.
// Returns the last line used (linha when there is none).
int ImprimeTitulosEmLinha(pageprinter::ImpressoraPaginas& impressora, db::Query& titulos, int linha,
                          int limite = 146);
// Over the limit: "A nota possui mais itens que o permitido!" and the silent abort.
void VerificaLimiteItens(int contados, int limite);
// The printer's set-up dialog when the object has not shown it yet (Tag 0), then Tag 1. Cancelled,
// the print ends with the silent abort: nothing is delivered or marked, and Tag stays 0, so the
// next print asks again.
void SetupUmaVez(pageprinter::ImpressoraPaginas& impressora);
// The printer's set-up dialog now; cancelled, the silent abort.
void SetupOuAborta(pageprinter::ImpressoraPaginas& impressora);
// The client-party headers join the invoice's carrier, or else the carrier row of the caller's key
// (`transportadora`, 0 for none). When neither exists the header has no row: the clerk is told why
// ("... não possui transportadora ...") and the print ends with the silent abort. Returns when the
// invoice has a carrier to print, or is no invoice at all.
void VerificaTransportadora(core::Chave sequencial, core::Chave transportadora);
// USO_INTERNO := 'I' on the invoice, in a unit of work of its own: it commits only itself (a
// caller's pending work is no part of it; inside a caller's unit it is a savepoint of that unit).
void MarcaImpressa(core::Chave sequencial, const QString& tag);
// Delivers the document, then marks the invoice printed only when it was delivered: a closed
// preview, like a failure, leaves the invoice unmarked.
void EntregaEMarca(DocumentoImpressao& documento, core::Chave sequencial, const QString& tag);

// The running total of continued pages: the carry-forward line at the foot of a full page and
// the brought-forward line at the head of the next.
class TotalTransportado {
public:
    TotalTransportado(QString rotuloATransportar, QString rotuloDeTransporte, QString mascara);
    void Soma(const core::Decimal& valor) { m_total += valor; }
    const core::Decimal& Total() const { return m_total; }
    void ImprimeATransportar(pageprinter::ImpressoraPaginas& impressora, int linha, int coluna) const;
    void ImprimeDeTransporte(pageprinter::ImpressoraPaginas& impressora, int linha, int coluna) const;

    // Labels of the continuous-form layouts (28 characters each).
    static const QString kATransportar;
    static const QString kDeTransporte;

private:
    QString m_aTransportar, m_deTransporte, m_mascara;
    core::Decimal m_total;
};

// How a layout reads the invoice's company before it prints: a failed read passes on (Direta), or
// shows "Nota Fiscal não encontrada para impressão." (caption ".:: Advertência ::.") and the print
// goes on without a company (ComAviso, the continuous forms).
enum class LeituraEmpresa { Direta, ComAviso };
// The invoice's CODIGO_EMPRESA; Null without such an invoice or after a warned failure.
QVariant EmpresaDaNota(core::Chave sequencial, LeituraEmpresa leitura);

// Company dispatch: when the invoice's company has a routine in `rotinas`, that routine prints it
// with the same arguments and the print ends with the silent abort; otherwise returns.
void DespachaPorEmpresa(QObject* dono, pageprinter::ImpressoraPaginas& impressora, core::Chave sequencial,
                        const std::map<int, RotinaImpressao>& rotinas,
                        LeituraEmpresa leitura = LeituraEmpresa::Direta);

} // namespace printing
