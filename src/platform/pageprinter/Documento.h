#pragma once
// A character-grid document for the dot-matrix layouts: pages of texts placed at a line and a
// column, each in the page's default pitch or in a set of font attributes, and the three ways it
// leaves the program: text pages, a painted page in a fixed-pitch font (PDF, preview, a printer
// through the spooler) and raw ESC/P bytes for a dot-matrix printer on a raw queue.

#include <QByteArray>
#include <QString>
#include <vector>

class QFont;
class QPagedPaintDevice;
class QPainter;

namespace pageprinter {

// Characters an inch of the page's default size.
enum class Tamanho { S05cpp, S10cpp, S12cpp, S15cpp, S17cpp, S20cpp };
// Lines an inch.
enum class Espacamento { Seis, Oito };

// Font attributes of a text (a set: combine with |). A compressed pitch replaces the page's
// default size for that text; `expandido` doubles the width of its characters.
enum Fonte : unsigned {
    normal = 0,
    negrito = 1u << 0,
    italico = 1u << 1,
    sublinhado = 1u << 2,
    expandido = 1u << 3,
    comp12 = 1u << 4,
    comp15 = 1u << 5,
    comp17 = 1u << 6,
    comp20 = 1u << 7,
};
using Fontes = unsigned;

double CaracteresPorPolegada(Tamanho t);
double LinhasPorPolegada(Espacamento e);

struct Texto {
    int linha = 1;  // 1 is the top line
    int coluna = 1; // 1 is the left column, in characters of the page's default size
    QString texto;
    Fontes fontes = normal;
};

struct Pagina {
    std::vector<Texto> textos;
};

struct Documento {
    Tamanho fonte = Tamanho::S10cpp;
    int colunas = 80;
    int linhas = 66;
    Espacamento espacamento = Espacamento::Seis;
    // Inches of blank paper left of column 1 on painted and raw pages, so that no column falls in
    // the printer's unprintable margin.
    double margemEsquerda = 0;
    std::vector<Pagina> paginas;

    // The painted page's width in inches: the left margin and the declared columns, or further when
    // a placed text runs past them (a form's fields may reach beyond its declared width), so that
    // every text is on the page whole.
    double Largura() const;
    // The page's height in inches.
    double Altura() const;
    // Characters an inch of a text in these attributes.
    double Pitch(Fontes fontes) const;
    // Inches from column 1 to the start and to the end of a text.
    double Inicio(const Texto& texto) const;
    double Fim(const Texto& texto) const;
};

// The pages as text: every page has its `linhas` lines, each with its characters at their columns
// (a later text covers an earlier one on the same cells), blanks at the end of a line dropped, each
// line ended by "\n" and each page by a form feed ("\f"). UTF-8.
QByteArray PaginasTexto(const Documento& doc);

// The pages for a dot-matrix printer on a raw queue (ESC/P): printer reset, line spacing and page
// length, then each text at its absolute head position in its pitch and attributes; lines end in
// CR LF, pages in a form feed; the left margin moves every head position. Accented letters are sent without
// their accents (printers differ in their character tables; every one prints plain ASCII).
QByteArray EscP(const Documento& doc);

// The painted pages' fixed-pitch font (DejaVu Sans Mono) for a text in these attributes, `pixels` high.
QFont FontePintada(Fontes fontes, int pixels);
// Its size on a page painted at `dpi` device units an inch: a glyph that fills a cell of the page's
// default pitch, never taller than the line; every pitch keeps it.
int TamanhoFontePintada(const Documento& doc, double dpi);

// Paints one page in a fixed-pitch font, each character in its cell, the page's top left corner at
// the painter's origin and `dpi` device units an inch. Every text has the height of the page's
// default size (as on a dot-matrix printer); a compressed or expanded text is that font scaled in
// width to its pitch, so its characters are narrower or wider, not spaced apart.
void PintaPagina(QPainter& painter, const Documento& doc, const Pagina& pagina, double dpi);
// Paints every page on a paged device (a PDF writer, a printer), one device page each.
void PintaDocumento(QPagedPaintDevice& device, const Documento& doc);
// The document as a PDF, one page of the form's size (in whole points) per page, a document without
// pages one blank page; empty when the size is no page's. Each text is where a page painted at 300
// dots an inch has it (its cells, the painted font's size and baseline), in the standard fixed-pitch
// fonts (Courier, bold, oblique, bold oblique: not embedded) scaled in width to its pitch; underlined
// texts get a line below. Characters outside WinAnsi (Latin-1 and a few signs) are '?'.
QByteArray PaginasPdf(const Documento& doc);
// Writes the document as a PDF file (`PaginasPdf`). Raises on failure, leaving no file.
void GravaPdf(const Documento& doc, const QString& arquivo);

} // namespace pageprinter
