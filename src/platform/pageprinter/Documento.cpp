/*
 * Turns a grid of lines and columns into plain text, ESC/P bytes or painted pages. The measures of
 * Documento convert grid places to inches, and both EscP and PintaPagina start from them, so a
 * text begins at the same distance from the left on either; PaginasTexto works on cells alone and
 * ignores pitch. All three skip texts whose line or column is below 1. PintaDocumento calls
 * PintaPagina for each page, while GravaPdf saves the bytes of PaginasPdf.
 */
#include "Documento.h"

#include "platform/core/Exception.h"

#include <QSaveFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pageprinter {

double CaracteresPorPolegada(Tamanho t) {
    switch (t) {
    case Tamanho::S05cpp:
        return 5;
    case Tamanho::S10cpp:
        return 10;
    case Tamanho::S12cpp:
        return 12;
    case Tamanho::S15cpp:
        return 15;
    case Tamanho::S17cpp:
        return 17;
    case Tamanho::S20cpp:
        return 20;
    }
    return 10;
}

double LinhasPorPolegada(Espacamento e) {
    return e == Espacamento::Oito ? 8 : 6;
}

double Documento::Inicio(const Texto& texto) const {
    // Columns count in the page's default pitch whatever the text's own: column 11 at 10 cpi
    // starts at 1 inch.
    return (texto.coluna - 1) / CaracteresPorPolegada(fonte);
}

double Documento::Fim(const Texto& texto) const {
    // The length counts in the text's own pitch: ten characters at 20 cpi from column 11 end at
    // 1.5 inches.
    return Inicio(texto) + texto.texto.size() / Pitch(texto.fontes);
}

double Documento::Largura() const {
    // With 80 columns at 10 cpi the base is 8 inches; ten default characters from column 76 widen
    // it to 8.5. The margin is added last because Fim measures from column 1.
    double largura = colunas / CaracteresPorPolegada(fonte);
    for (const Pagina& pagina : paginas)
        for (const Texto& t : pagina.textos)
            largura = std::max(largura, Fim(t));
    return margemEsquerda + largura;
}

double Documento::Altura() const {
    return linhas / LinhasPorPolegada(espacamento);
}

double Documento::Pitch(Fontes fontes) const {
    double cpi = CaracteresPorPolegada(fonte);
    // When several compressed pitches are set the first match wins, so comp12 with comp20 gives
    // 12.
    if (fontes & comp12)
        cpi = 12;
    else if (fontes & comp15)
        cpi = 15;
    else if (fontes & comp17)
        cpi = 17;
    else if (fontes & comp20)
        cpi = 20;
    return (fontes & expandido) ? cpi / 2 : cpi;
}

QByteArray PaginasTexto(const Documento& doc) {
    QString out;
    for (const Pagina& pagina : doc.paginas) {
        // A negative line count must not reach the vector, where it would convert to a huge size.
        std::vector<QString> linhas(std::max(doc.linhas, 0));
        for (const Texto& t : pagina.textos) {
            if (t.linha < 1 || t.coluna < 1)
                continue;
            // A text below the declared last line lengthens this page only. The reference below is
            // taken after the resize, which may move the strings.
            if (t.linha > int(linhas.size()))
                linhas.resize(t.linha);
            QString& linha = linhas[t.linha - 1];
            const int inicio = t.coluna - 1;
            // Padding first makes the replacement overwrite cells one for one: three characters at
            // column 5 need a line of at least 7, and what stands to their right stays in place.
            if (linha.size() < inicio + t.texto.size())
                linha = linha.leftJustified(inicio + t.texto.size(), u' ');
            linha.replace(inicio, t.texto.size(), t.texto);
        }
        for (QString& linha : linhas) {
            int fim = linha.size();
            while (fim > 0 && linha.at(fim - 1) == u' ')
                --fim;
            out += QStringView(linha).left(fim);
            out += u'\n';
        }
        out += u'\f';
    }
    return out.toUtf8();
}

namespace {

// Plain ASCII for a printer whose character table is not known: accents dropped, anything else
// outside ASCII printed as a blank.
QByteArray ascii(const QString& texto) {
    QByteArray out;
    // Decomposition splits an accented letter into its base and a combining mark, and the loop
    // drops the mark.
    const QString decomposto = texto.normalized(QString::NormalizationForm_D);
    for (QChar c : decomposto) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        out += c.unicode() < 128 ? char(c.unicode()) : ' ';
    }
    return out;
}

// The pitch commands of ESC/P: 10, 12 or 15 characters an inch, condensed on top of 10 or 12
// (17 and 20), expanded doubling the width.
QByteArray comandosPitch(double cpi, bool expandido) {
    QByteArray out;
    // Pitch() has already halved an expanded text's cpi, so doubling recovers the base: 17
    // expanded arrives as 8.5 and selects the condensed 10. Each branch sets both the base pitch
    // and the condensed state, so nothing carries over from the previous text.
    double base = expandido ? cpi * 2 : cpi;
    if (base >= 19.5)
        out += "\x1bM\x0f"; // 12 condensed: 20 cpi
    else if (base >= 16.5)
        out += "\x1bP\x0f"; // 10 condensed: 17.14 cpi
    else if (base >= 14.5)
        out += "\x1bg\x12";
    else if (base >= 11.5)
        out += "\x1bM\x12";
    else
        out += "\x1bP\x12";
    out += "\x1bW";
    // Appended as a char because the value may be a zero byte, which would end a string literal.
    out += char(expandido ? 1 : 0);
    return out;
}

} // namespace

QByteArray EscP(const Documento& doc) {
    QByteArray out;
    out += "\x1b@";                                                        // reset
    out += doc.espacamento == Espacamento::Oito ? "\x1b\x30" : "\x1b\x32"; // 1/8 or 1/6 inch
    // The literal is split because C is a hex digit and would be read as part of the \x1b escape;
    // the bold and italic commands below are split for the same reason.
    out += "\x1b"
           "C";
    // The length travels as one byte, and zero would select the command's other form, which takes
    // inches.
    out += char(std::clamp(doc.linhas, 1, 127)); // page length in lines
    for (const Pagina& pagina : doc.paginas) {
        std::vector<const Texto*> textos;
        for (const Texto& t : pagina.textos)
            textos.push_back(&t);
        // The paper only moves forward, so texts go out by line, then column. The stable sort
        // keeps document order for texts at the same place, and sorting pointers leaves the
        // document untouched.
        std::stable_sort(textos.begin(), textos.end(), [](const Texto* a, const Texto* b) {
            return a->linha != b->linha ? a->linha < b->linha : a->coluna < b->coluna;
        });
        int linha = 1;
        for (const Texto* t : textos) {
            if (t->linha < 1 || t->coluna < 1)
                continue;
            while (linha < t->linha) {
                out += "\r\n";
                ++linha;
            }
            // Absolute head position in 1/60 inch.
            const int posicao = int(std::lround((doc.margemEsquerda + doc.Inicio(*t)) * 60.0));
            out += "\x1b$";
            // Low byte first: 5 inches is 300 units, sent as 44 and 1.
            out += char(posicao % 256);
            out += char(posicao / 256);
            out += comandosPitch(doc.Pitch(t->fontes), t->fontes & expandido);
            out += (t->fontes & negrito) ? "\x1b"
                                           "E"
                                         : "\x1b"
                                           "F";
            out += (t->fontes & italico) ? "\x1b"
                                           "4"
                                         : "\x1b"
                                           "5";
            out += "\x1b-";
            out += char((t->fontes & sublinhado) ? 1 : 0);
            out += ascii(t->texto);
        }
        // The form feed covers the remaining lines, using the page length set at the start.
        out += "\r\f";
    }
    out += "\x1b@";
    return out;
}

// At 300 dpi, 6 lines and 10 cpi, the line allows 45 pixels and the cell 50, so the result is 45;
// at 12 cpi the cell allows 41 and decides.
int TamanhoFontePintada(const Documento& doc, double dpi) {
    const double alturaLinha = dpi / LinhasPorPolegada(doc.espacamento);
    const double celulaPadrao = dpi / CaracteresPorPolegada(doc.fonte);
    // A glyph of a monospaced font is about 0.6 of its size wide: the size that fills a cell of the
    // page's default pitch, never taller than the line. Every pitch keeps this height.
    return std::max(1, int(std::min(alturaLinha * 0.9, celulaPadrao / 0.6)));
}

QFont FontePintada(Fontes fontes, int pixels) {
    QFont fonte(QStringLiteral("DejaVu Sans Mono"));
    // The hint and fixed pitch steer a substitute font towards equal advances, which PintaPagina
    // relies on when it scales by the width of one M.
    fonte.setStyleHint(QFont::Monospace);
    fonte.setFixedPitch(true);
    fonte.setBold(fontes & negrito);
    fonte.setItalic(fontes & italico);
    fonte.setUnderline(fontes & sublinhado);
    fonte.setPixelSize(pixels);
    return fonte;
}

void PintaPagina(QPainter& painter, const Documento& doc, const Pagina& pagina, double dpi) {
    const double alturaLinha = dpi / LinhasPorPolegada(doc.espacamento);
    const int tamanho = TamanhoFontePintada(doc, dpi);
    for (const Texto& t : pagina.textos) {
        if (t.linha < 1 || t.coluna < 1 || t.texto.isEmpty())
            continue;
        const QFont fonte = FontePintada(t.fontes, tamanho);
        const QFontMetricsF metricas(fonte, painter.device());
        // The font scaled in width so that one character's advance is one cell of the text's pitch.
        const double escala = dpi / doc.Pitch(t.fontes) / metricas.horizontalAdvance(QLatin1Char('M'));
        const double x = (doc.margemEsquerda + doc.Inicio(t)) * dpi;
        // Centres the font's height in the line: with a line of 50, ascent 36 and descent 8, the
        // baseline is 39 down, leaving 3 above and below.
        const double y =
            (t.linha - 1) * alturaLinha + (alturaLinha + metricas.ascent() - metricas.descent()) / 2;
        painter.save();
        painter.setFont(fonte);
        // Moving before scaling keeps x in page units; the saved state stops one text's scale from
        // reaching the next.
        painter.translate(x, y);
        painter.scale(escala, 1);
        painter.drawText(QPointF(0, 0), t.texto);
        painter.restore();
    }
}

void PintaDocumento(QPagedPaintDevice& device, const Documento& doc) {
    QPainter painter;
    if (!painter.begin(&device))
        throw core::Exception(QStringLiteral("Não foi possível iniciar a impressão do documento."));
    const double dpi = device.logicalDpiY();
    bool primeira = true;
    for (const Pagina& pagina : doc.paginas) {
        // Beginning the painter already opens the first page, so only later ones ask for a new
        // page.
        if (!primeira)
            device.newPage();
        primeira = false;
        PintaPagina(painter, doc, pagina, dpi);
    }
    painter.end();
}

void GravaPdf(const Documento& doc, const QString& arquivo) {
    // The PDF is built in memory before the file is opened, so an invalid page size leaves the
    // target untouched.
    const QByteArray pdf = PaginasPdf(doc);
    if (pdf.isEmpty())
        throw core::Exception(QStringLiteral("Tamanho de página inválido para o PDF."));
    // The file is replaced only once every byte reached the disk (a failed close included).
    QSaveFile f(arquivo);
    // The tests run in order, so commit comes only after a complete write; otherwise QSaveFile
    // discards its temporary file.
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size() || !f.commit())
        throw core::Exception(QStringLiteral("Não foi possível gravar o PDF %1.").arg(arquivo));
}

} // namespace pageprinter
