#pragma once
// A printed document as it reaches the paper: written as a PDF and read back, every word with its
// page and box (points, one decimal), one a line. Compared with a golden file, it catches a field
// moved to another line or column, a changed pitch or expansion (a word's width) and a text lost
// or added, on every page of the print.

#include "Golden.h"
#include "platform/pageprinter/Documento.h"
#include "support/PdfText.h"
#include "support/TestOutput.h"

#include <QFile>
#include <gtest/gtest.h>

namespace notateste {

inline QByteArray PalavrasPdf(const pageprinter::Documento& doc, const QString& nome) {
    const QString arquivo =
        testsupport::TestOutputPath(QStringLiteral("printing"), nome + QStringLiteral(".pdf"));
    QFile::remove(arquivo);
    pageprinter::GravaPdf(doc, arquivo);
    QByteArray out;
    int pagina = 0;
    for (const testsupport::PdfPage& p : testsupport::ReadPdf(arquivo)) {
        ++pagina;
        out += QStringLiteral("página %1 %2 x %3\n")
                   .arg(pagina)
                   .arg(p.size.width(), 0, 'f', 1)
                   .arg(p.size.height(), 0, 'f', 1)
                   .toUtf8();
        for (const testsupport::PdfWord& w : p.words)
            out += QStringLiteral("%1 %2 %3 %4\n")
                       .arg(w.box.left(), 0, 'f', 1)
                       .arg(w.box.top(), 0, 'f', 1)
                       .arg(w.box.width(), 0, 'f', 1)
                       .arg(w.text)
                       .toUtf8();
    }
    return out;
}

// The last print's words against tests/data/printing/<nome>.pdf.txt; XELPA_GRAVA_GOLDEN writes it.
inline void ComparaPdf(const pageprinter::Documento& doc, const QString& nome) {
    ComparaComGolden(nome + QStringLiteral(".pdf.txt"), PalavrasPdf(doc, nome));
}

} // namespace notateste
