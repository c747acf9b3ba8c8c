/*
 * Runs pdftotext on a file and turns its XML output into pages of words with boxes. Each page's
 * words are sorted into reading order before they are returned, and the text, find and after
 * lookups of a page depend on that order.
 */
#include "support/PdfText.h"

#include <QProcess>
#include <QXmlStreamReader>
#include <algorithm>
#include <gtest/gtest.h>

namespace testsupport {

QString PdfPage::text() const {
    QStringList list;
    for (const PdfWord& w : words)
        list << w.text;
    return list.join(QLatin1Char(' '));
}

// The pointer leads into words, so it holds only while that vector is unchanged. The match is on
// one whole word: a text with a blank in it is not found among words split at blanks.
const PdfWord* PdfPage::find(const QString& text) const {
    for (const PdfWord& w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

QString PdfPage::after(const QString& text) const {
    // Writing the bound as i + 1 keeps an empty page from wrapping around below zero. The next
    // word may be the first of the following line.
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i].text == text)
            return words[i + 1].text;
    return {};
}

namespace {

// Top to bottom by lines (words whose middles are less than 2 points apart share a line), each line
// left to right, whatever order the extractor found them in.
void sortByLines(std::vector<PdfWord>& words) {
    // Sorting by height first makes each line a contiguous run, which the search for the line's
    // end relies on.
    std::stable_sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
        return a.box.center().y() < b.box.center().y();
    });
    auto lineStart = words.begin();
    while (lineStart != words.end()) {
        // Each word is measured against the topmost word of its line, not its neighbour, so lines
        // do not chain together: middles at 100, 101.5 and 103 give one line with the first two
        // and a new one at 103. The first word is at distance 0, so every pass moves forward.
        const double middle = lineStart->box.center().y();
        auto lineEnd = std::find_if(lineStart, words.end(),
                                    [&](const PdfWord& w) { return w.box.center().y() - middle >= 2; });
        std::stable_sort(lineStart, lineEnd,
                         [](const PdfWord& a, const PdfWord& b) { return a.box.x() < b.box.x(); });
        lineStart = lineEnd;
    }
}

} // namespace

std::vector<PdfPage> ReadPdf(const QString& fileName) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), fileName, QStringLiteral("-")});
    // A program that cannot be started also makes waitForFinished return false, so a missing
    // pdftotext ends up here too.
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitStatus() != QProcess::NormalExit ||
        pdftotext.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext (poppler-utils, see scripts/deps.sh) could not read "
                      << fileName.toStdString() << ": " << pdftotext.errorString().toStdString()
                      << pdftotext.readAllStandardError().toStdString();
        return {};
    }
    std::vector<PdfPage> pages;
    QXmlStreamReader xml(pdftotext.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        // A missing or unreadable attribute counts as 0.
        const auto number = [&](const char* name) {
            return a.value(QLatin1String(name)).toDouble();
        };
        if (xml.name() == QLatin1String("page")) {
            pages.push_back({QSizeF(number("width"), number("height")), {}});
        } else if (xml.name() == QLatin1String("word") && !pages.empty()) {
            const QRectF box(QPointF(number("xMin"), number("yMin")),
                             QPointF(number("xMax"), number("yMax")));
            // Ligatures ("fi") read as their letters.
            pages.back().words.push_back(
                {xml.readElementText().normalized(QString::NormalizationForm_KC), box});
        }
    }
    // Broken XML fails the test, but the pages read up to that point are still sorted and
    // returned.
    if (xml.hasError())
        ADD_FAILURE() << "pdftotext output: " << xml.errorString().toStdString();
    for (PdfPage& page : pages)
        sortByLines(page.words);
    return pages;
}

} // namespace testsupport
