// A 2,000-row grid listing printed to PDF through the report engine, beside a plain QPainter loop
// that draws the same texts at the same places on a QPdfWriter: the figure to read is the ratio.
// Peak memory is measured in a child run of this program for each side (its peak resident size
// less that of a child that only sets up), reported as the counter peak_MiB. Beside them, what
// opening the same listing's preview costs.
#include "BenchStart.h"
#include "framework/U_Listagem.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "platform/report/Render.h"
#include "platform/ui/DBGrid.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kRows = 2000;
// Rows a page of the listing holds (A4, its header, column header and footer).
constexpr int kRowsPerPage = 62;

struct Columns {
    const char* field;
    const char* caption;
    int width;
};
const Columns kColumns[] = {
    {"ID", "Código", 70}, {"NOME", "Nome", 220}, {"DATA", "Data", 90}, {"VALOR", "Valor", 110}};

// The rows and the browse grid over them.
struct Screen {
    Screen() {
        rows.AddField(QStringLiteral("ID"), db::FieldType::Integer);
        rows.AddField(QStringLiteral("NOME"), db::FieldType::String, 40);
        rows.AddField(QStringLiteral("DATA"), db::FieldType::Date);
        rows.AddField(QStringLiteral("VALOR"), db::FieldType::Float);
        rows.Open();
        for (int i = 1; i <= kRows; ++i) {
            rows.Append();
            rows.FieldByName(QStringLiteral("ID")).SetAsInteger(i);
            rows.FieldByName(QStringLiteral("NOME"))
                .SetAsString(QStringLiteral("Fornecedor de carnes %1").arg(i));
            rows.FieldByName(QStringLiteral("DATA")).SetAsDate(QDate(2024, 1, 1).addDays(i % 365));
            rows.FieldByName(QStringLiteral("VALOR")).SetAsFloat(i * 17.25);
            rows.Post();
        }
        rows.First();
        grid.SetDataSource(&source);
        for (const Columns& c : kColumns)
            grid.AddColumn({.fieldName = QString::fromLatin1(c.field),
                            .caption = QString::fromUtf8(c.caption),
                            .width = c.width});
    }
    db::MemDataSet rows;
    db::DataSource source{nullptr, &rows};
    ui::DBGrid grid;
};

// Made in main, after the application and destroyed before it.
Screen* g_screen = nullptr;

Screen& screen() {
    return *g_screen;
}

QString outputFile(const char* name) {
    return QDir::temp().filePath(QStringLiteral("bench_report_%1_%2")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QLatin1String(name)));
}

int listing() {
    xelpa::TF_Listagem listagem;
    listagem.CriaRelatorio(screen().grid);
    listagem.QRLabel1.Caption = QStringLiteral("Listagem Fornecedores");
    return report::PrintToPdf(listagem, outputFile("listagem.pdf"));
}

// What opening the listing's preview costs: every page laid out into the prepared pages (kept in
// a temporary file) and the first page drawn at 100 %.
int preview() {
    xelpa::TF_Listagem listagem;
    listagem.CriaRelatorio(screen().grid);
    listagem.QRLabel1.Caption = QStringLiteral("Listagem Fornecedores");
    report::PreparedReport pages(listagem);
    benchmark::DoNotOptimize(pages.PageImage(0, 96));
    return pages.PageCount();
}

// The same page: title, column captions, rows and footer, drawn by hand in screen pixels.
int plainPainter() {
    QFile file(outputFile("peer.pdf"));
    file.open(QIODevice::WriteOnly);
    QPdfWriter writer(&file);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    const qreal px = writer.resolution() / 96.0;
    const qreal margin = 10 / 25.4 * writer.resolution();
    const auto rect = [&](qreal left, qreal top, qreal width, qreal height) {
        return QRectF(margin + left * px, margin + top * px, width * px, height * px);
    };
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8);
    QFont bold = font;
    bold.setBold(true);
    QFont title = bold;
    title.setPointSizeF(14);
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    db::DataSet& rows = screen().rows;
    int pages = 0;
    int onPage = kRowsPerPage;
    const auto footer = [&] {
        painter.setFont(font);
        const qreal top = 1122.5 - 2 * 37.8 - 26 + 8;
        painter.drawText(rect(1, top, 250, 14), Qt::AlignLeft,
                         QStringLiteral("XELPA - Sistemas Corporativos"));
        painter.drawText(rect(430, top, 50, 14), Qt::AlignLeft, QStringLiteral("Emissão:"));
        painter.drawText(rect(484, top, 128, 14), Qt::AlignLeft, now);
        painter.drawText(rect(618, top, 46, 14), Qt::AlignLeft, QStringLiteral("Página:"));
        painter.drawText(rect(668, top, 48, 14), Qt::AlignLeft, QString::number(pages));
    };
    for (rows.First(); !rows.Eof(); rows.Next()) {
        if (onPage == kRowsPerPage) {
            if (pages > 0) {
                footer();
                writer.newPage();
            }
            ++pages;
            onPage = 0;
            painter.setFont(title);
            painter.drawText(rect(160, 14, 556, 30), Qt::AlignRight, QStringLiteral("Listagem Fornecedores"));
            painter.setFont(bold);
            qreal left = 1;
            for (const Columns& c : kColumns) {
                painter.drawText(rect(left, 64 + 2, c.width, 14), Qt::AlignCenter,
                                 QString::fromUtf8(c.caption));
                left += c.width + 10;
            }
            painter.setFont(font);
        }
        const qreal top = 64 + 18 + onPage * 15 + 1;
        qreal left = 1;
        for (const Columns& c : kColumns) {
            const db::Field& f = rows.FieldByName(QString::fromLatin1(c.field));
            painter.drawText(rect(left, top, c.width, 13), f.IsNumeric() ? Qt::AlignRight : Qt::AlignLeft,
                             f.DisplayText());
            left += c.width + 10;
        }
        ++onPage;
    }
    footer();
    painter.end();
    return pages;
}

// Peak resident memory of this process, in KiB.
long peakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Peak memory of one run in a child process, less the set-up alone.
double peakMiB(const char* what) {
    const auto child = [](const char* mode) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak=") + QLatin1String(mode)});
        p.waitForFinished(300000);
        return p.readAllStandardOutput().trimmed().toLong();
    };
    static const long baseline = child("setup");
    return (child(what) - baseline) / 1024.0;
}

// One run per iteration (to PDF, or the preview's pages); peakMode names the same run in a child
// process.
void Run(benchmark::State& state, int (*run)(), const char* peakMode) {
    int pages = 0;
    for (auto _ : state)
        pages = run();
    state.counters["pages"] = pages;
    state.counters["peak_MiB"] = peakMiB(peakMode);
}
BENCHMARK_CAPTURE(Run, ListingToPdf, listing, "listing")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, PlainPainterToPdf, plainPainter, "painter")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, ListingPreview, preview, "preview")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const auto app = bench::WidgetApplication(argc, argv, "bench_report");
    const auto owned = std::make_unique<Screen>();
    g_screen = owned.get();
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode.startsWith(QLatin1String("--peak="))) {
        if (mode.endsWith(QLatin1String("=listing")))
            listing();
        else if (mode.endsWith(QLatin1String("=painter")))
            plainPainter();
        else if (mode.endsWith(QLatin1String("=preview")))
            preview();
        std::printf("%ld\n", peakKiB());
    } else {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
    }
    QFile::remove(outputFile("listagem.pdf"));
    QFile::remove(outputFile("peer.pdf"));
    return 0;
}
