#pragma once
// Reads a PDF file back for tests: the size of each page and its words with their boxes, through
// pdftotext (poppler-utils, installed by scripts/deps.sh).

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace testsupport {

struct PdfWord {
    QString text;
    // Points from the page's top left corner.
    QRectF box;
};

struct PdfPage {
    // Points.
    QSizeF size;
    std::vector<PdfWord> words;

    bool landscape() const { return size.width() > size.height(); }
    // The words in reading order, separated by blanks.
    QString text() const;
    // The first word equal to text, or null.
    const PdfWord* find(const QString& text) const;
    // The word right after the first occurrence of text, or "" when there is none.
    QString after(const QString& text) const;
};

// Every page of the file; fails the calling test (and returns nothing) when the file cannot be read.
std::vector<PdfPage> ReadPdf(const QString& fileName);

// Points per millimetre.
constexpr double kPointsPerMm = 72.0 / 25.4;

} // namespace testsupport
