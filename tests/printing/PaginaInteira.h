#pragma once
// Checks of a composed document: every text lies whole on its painted page (PDF, preview,
// spooler), from its column in the page's default pitch, its characters in its own pitch, up to the
// page's width, and on one of the page's lines (a form whose fields run past its declared columns
// must not lose them); and no text is printed over another. And the text page of a page worked out
// by hand from a layout's page map (`Folha`).

#include "platform/pageprinter/Documento.h"

#include <gtest/gtest.h>
#include <vector>

namespace notateste {

inline void EsperaTextosDentroDaPagina(const pageprinter::Documento& d) {
    const double largura = d.Largura();
    const double cpi = pageprinter::CaracteresPorPolegada(d.fonte);
    for (std::size_t p = 0; p < d.paginas.size(); ++p)
        for (const pageprinter::Texto& t : d.paginas[p].textos) {
            const double fim = d.margemEsquerda + (t.coluna - 1) / cpi + t.texto.size() / d.Pitch(t.fontes);
            EXPECT_LE(fim, largura + 1e-9) << "page " << p + 1 << ", line " << t.linha << ", column "
                                           << t.coluna << ": \"" << t.texto.toStdString() << "\"";
            EXPECT_GE(t.linha, 1);
            EXPECT_LE(t.linha, d.linhas);
        }
}

// No text is printed over another: on every line of every page the texts' spans (from the start of
// the first character to the end of the last, each in its own pitch) do not meet.
inline void EsperaNadaSobreposto(const pageprinter::Documento& d) {
    const double cpi = pageprinter::CaracteresPorPolegada(d.fonte);
    for (std::size_t p = 0; p < d.paginas.size(); ++p) {
        const auto& textos = d.paginas[p].textos;
        for (std::size_t i = 0; i < textos.size(); ++i)
            for (std::size_t j = i + 1; j < textos.size(); ++j) {
                const pageprinter::Texto &a = textos[i], &b = textos[j];
                if (a.linha != b.linha)
                    continue;
                const double ia = (a.coluna - 1) / cpi, fa = ia + a.texto.size() / d.Pitch(a.fontes);
                const double ib = (b.coluna - 1) / cpi, fb = ib + b.texto.size() / d.Pitch(b.fontes);
                EXPECT_FALSE(ia < fb - 1e-9 && ib < fa - 1e-9)
                    << "page " << p + 1 << ", line " << a.linha << ": \"" << a.texto.toStdString()
                    << "\" at column " << a.coluna << " and \"" << b.texto.toStdString() << "\" at column "
                    << b.coluna;
            }
    }
}

struct Casa {
    int linha;
    int coluna;
    QString texto;
};

// The text page of `linhas` lines with each cell's text from its column (a later cell covers an
// earlier one), blanks at a line's end dropped, "\n" after each line, "\f" after the page.
inline QString Folha(int linhas, const std::vector<Casa>& casas) {
    std::vector<QString> l(linhas);
    for (const Casa& c : casas) {
        QString& linha = l.at(c.linha - 1);
        linha = linha.leftJustified(c.coluna - 1 + c.texto.size(), u' ');
        linha.replace(c.coluna - 1, c.texto.size(), c.texto);
    }
    QString out;
    for (QString& linha : l) {
        while (linha.endsWith(u' '))
            linha.chop(1);
        out += linha + u'\n';
    }
    return out + u'\f';
}

// The document's text pages are exactly the page worked out by hand.
inline void EsperaPagina(const pageprinter::Documento& d, const QString& esperada) {
    EXPECT_EQ(QString::fromUtf8(pageprinter::PaginasTexto(d)).toStdString(), esperada.toStdString());
}

} // namespace notateste
