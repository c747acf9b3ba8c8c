#pragma once
// What the self-numbering layouts share: the calling invoice list, the numbering of an invoice
// from the company's own invoice series, the printed number text and the dates as text.
//
// Numbering runs in a unit of work of its own on the list's connection: the company's counter
// rows are locked (FOR UPDATE) and whether the invoice is already numbered is read again under
// that lock, so two stations never number one invoice twice nor give two invoices one number. It
// commits only itself; inside a caller's unit it is that unit's savepoint. The list row shows the
// new number only after the commit.

#include "LayoutNotaEntrada.h"
#include "U_Nota_Entrada_Impressao.h"
#include "platform/core/Chave.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>

namespace db {
class Connection;
class DataSet;
class Query;
} // namespace db

namespace printing {

// The caller that the self-numbering layouts need: the invoice list, positioned on the invoice
// being printed, with the property chosen in the pre-print dialog. Any other owner is refused.
class ListaEmImpressao {
public:
    virtual ~ListaEmImpressao() = default;
    virtual NotaEmImpressao& NotaImpressa() = 0;
};

// The calling list's invoice, refused (core::Exception) when the owner is no invoice list, has no
// open invoice row, or its current row is not the invoice of the key.
NotaEmImpressao& NotaDoChamador(QObject* dono, core::Chave sequencial);

struct PedidoNumeracao {
    core::Chave sequencial;       // SEQUENCIAL_NOTA_ENTRADA
    QVariant empresa;             // the invoice's CODIGO_EMPRESA
    QVariant propriedade;         // ID_PROPRIEDADE_RURAL to store with the number; Null keeps the stored one
    QString tag;                  // the layout's program tag, put after UPDATE of the invoice
    db::DataSet* lista = nullptr; // the list whose current row shows the number; may be null
};

// Numbers the invoice when it is not numbered yet and returns its number (the stored one when
// another print numbered it first). Refuses, before anything is written, a list with unsaved
// changes and a company without a counter row (message and silent abort). On a failure nothing
// of the numbering remains, the list row included, and the error passes on.
qint64 NumeraNota(db::Connection& conexao, const PedidoNumeracao& pedido);

// Locks the company's counter rows (FOR UPDATE) in the caller's unit of work on `conexao`: every
// layout that gives an invoice a number of the company takes this lock first, then the invoice row.
// Returns the rows' count (LINHAS) and highest number (ULTIMA).
std::unique_ptr<db::Query> TravaSequencias(db::Connection& conexao, const QVariant& empresa);

// The next number after `ultimo`: a number of more than six digits whose last six are zeros is
// skipped, because it would print as "000000".
qint64 ProximoNumero(qint64 ultimo);

// The number as printed: its digits, only the last six of a longer number.
QString TextoNumero(const QVariant& numero);

// A date-time as the short date "dd/mm/yyyy", followed by a blank and "hh:mm:ss" when it carries
// a time of day; Null gives an empty text.
QString DataHoraTexto(const QVariant& valor);

// Items over continued pages with a carried total: a page holds `porPagina` items, one less once
// a brought-forward line has taken an item line; that line is printed before the first item of a
// continued page whose carried total is not zero.
class ItensTransportados {
public:
    ItensTransportados(pageprinter::ImpressoraPaginas& impressora, int linhaAntesDoPrimeiro, int porPagina,
                       int colunaDeTransporte, int colunaATransportar);
    // The line of the next item (below the brought-forward line when one is due).
    int ProximaLinha();
    void Soma(const core::Decimal& valor) { m_total.Soma(valor); }
    bool PaginaCheia() const { return m_naPagina >= m_porPagina - m_marca; }
    // The next line will first take the brought-forward line.
    bool TransporteDevido() const { return m_continua && !m_total.Total().IsZero(); }
    // The carry-forward line below the page's last item.
    void ATransportar();
    // The next page's items follow the line `linhaAntesDoPrimeiro`.
    void NovaPagina(int linhaAntesDoPrimeiro);
    int Linha() const { return m_linha; }

private:
    pageprinter::ImpressoraPaginas& m_impressora;
    TotalTransportado m_total;
    int m_linha, m_porPagina, m_colunaDeTransporte, m_colunaATransportar;
    int m_naPagina = 0;
    int m_marca = 0;         // 1 once a brought-forward line took an item line
    bool m_continua = false; // a page ended with a carried total not yet brought forward
};

// Line breaks of a stored text as blanks, so that a cut of its characters never sends a line feed
// to the printer.
QString SemQuebras(const QString& texto);

} // namespace printing
