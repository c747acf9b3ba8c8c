// The page printer of the dot-matrix layouts, one layout of each family, to each destination the
// program delivers to: memory (the document composed and kept), text pages and PDF (each a file,
// written again at every run). Each run composes the layout's page as the layout does (the page's
// settings, Abrir, every Imp and ImpF, Novapagina, Fechar), so a figure is the page printer's whole
// cost of a print, the layout's database reads left out. The calls are the layouts' own, from the
// call lists of the printing tests' goldens; the families whose goldens are their pages only
// (self-numbering, products and services, Ismerad's) place each run of text of the golden page at
// its line and column, with the settings their layouts set. Needs no database.
//
// Beside the PDF, its peer: the same texts at the same places of a page of the same size,
// resolution and fonts as the painted page's, drawn by hand on a QPdfWriter (Qt's PDF writer, the
// font's subset embedded; the page printer writes its PDF itself, in the standard Courier fonts). Every run ends with a table of each family's
// figures and the ratio of the PDF to its peer; five repetitions, interleaved, medians.
#include "BenchStart.h"
#include "platform/pageprinter/RDprint.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <benchmark/benchmark.h>
#include <map>
#include <stdexcept>
#include <thread>
#include <utility>

namespace {

using pageprinter::Espacamento;
using pageprinter::Tamanho;

// One call to the page printer: a text placed, or the page's end.
struct Chamada {
    enum Tipo { Imp, Novapagina } tipo = Imp;
    int linha = 0, coluna = 0;
    QString texto;
    pageprinter::Fontes fontes = pageprinter::normal;

    static Chamada Texto(int linha, int coluna, const QString& texto,
                         pageprinter::Fontes fontes = pageprinter::normal) {
        return {Imp, linha, coluna, texto, fontes};
    }
    static Chamada FimDaPagina() { return {Novapagina, 0, 0, {}, pageprinter::normal}; }
};

// A layout's print: its page settings and its calls between Abrir and Fechar.
struct Impressao {
    Tamanho fonte = Tamanho::S10cpp;
    int colunas = 80, linhas = 66;
    Espacamento espacamento = Espacamento::Seis;
    std::vector<Chamada> chamadas;
};

QByteArray golden(const char* nome) {
    QFile f(QStringLiteral(XELPA_SOURCE_DIR "/tests/data/printing/") + QLatin1String(nome));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("no golden ") + nome);
    return f.readAll();
}

Tamanho tamanho(const QString& nome) {
    static const char* nomes[] = {"S05cpp", "S10cpp", "S12cpp", "S15cpp", "S17cpp", "S20cpp"};
    for (int i = 0; i < 6; ++i)
        if (nome == QLatin1String(nomes[i]))
            return Tamanho(i);
    throw std::runtime_error("unknown size " + nome.toStdString());
}

pageprinter::Fontes fontes(const QString& lista) {
    static const std::pair<const char*, unsigned> nomes[] = {
        {"negrito", pageprinter::negrito},       {"italico", pageprinter::italico},
        {"sublinhado", pageprinter::sublinhado}, {"expandido", pageprinter::expandido},
        {"comp12", pageprinter::comp12},         {"comp15", pageprinter::comp15},
        {"comp17", pageprinter::comp17},         {"comp20", pageprinter::comp20}};
    pageprinter::Fontes f = pageprinter::normal;
    for (const QString& n : lista.split(QLatin1Char(','), Qt::SkipEmptyParts))
        for (const auto& [nome, bit] : nomes)
            if (n == QLatin1String(nome))
                f |= bit;
    return f;
}

// A call list as the printing tests write it: the settings' line, then `Abrir`,
// `Imp(linha, coluna, "texto")`, `ImpF(linha, coluna, "texto", [fontes])`, `Novapagina`, `Fechar`.
Impressao daListaDeChamadas(const char* nome) {
    Impressao out;
    static const QRegularExpression imp(QStringLiteral(R"re(^Imp\((\d+), (\d+), "(.*)"\)$)re"));
    static const QRegularExpression impF(
        QStringLiteral(R"re(^ImpF\((\d+), (\d+), "(.*)", \[([a-z0-9,]*)\]\)$)re"));
    const QStringList linhas = QString::fromUtf8(golden(nome)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList ajustes = linhas.value(0).split(QLatin1Char(' '));
    if (ajustes.size() < 8)
        throw std::runtime_error(std::string("no settings in ") + nome);
    out.fonte = tamanho(ajustes[1]);
    out.colunas = ajustes[3].toInt();
    out.linhas = ajustes[5].toInt();
    out.espacamento = ajustes[7] == QLatin1String("Oito") ? Espacamento::Oito : Espacamento::Seis;
    for (const QString& l : linhas.mid(1)) {
        if (l == QLatin1String("Novapagina")) {
            out.chamadas.push_back(Chamada::FimDaPagina());
        } else if (const auto m = impF.match(l); m.hasMatch()) {
            out.chamadas.push_back(Chamada::Texto(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3),
                                                  fontes(m.captured(4))));
        } else if (const auto m = imp.match(l); m.hasMatch()) {
            out.chamadas.push_back(
                Chamada::Texto(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3)));
        }
    }
    return out;
}

// A golden page text with the settings its layout sets: each run of text (words apart by one blank)
// at its line and column, a form feed ending each page.
Impressao daPagina(const char* nome, Tamanho fonte, int colunas, int linhas, Espacamento espacamento) {
    Impressao out{fonte, colunas, linhas, espacamento, {}};
    static const QRegularExpression trecho(QStringLiteral(R"(\S+(?: \S+)*)"));
    const QStringList paginas = QString::fromUtf8(golden(nome)).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    for (const QString& pagina : paginas) {
        if (pagina.trimmed().isEmpty())
            continue;
        const QStringList ls = pagina.split(QLatin1Char('\n'));
        for (int l = 0; l < ls.size() && l < linhas; ++l)
            for (auto it = trecho.globalMatch(ls[l]); it.hasNext();) {
                const auto m = it.next();
                out.chamadas.push_back(Chamada::Texto(l + 1, int(m.capturedStart()) + 1, m.captured()));
            }
        out.chamadas.push_back(Chamada::FimDaPagina());
    }
    return out;
}

// The layouts, one of each family.
struct Familia {
    const char* nome;
    Impressao impressao;
};
std::vector<Familia>& familias() {
    static std::vector<Familia> f;
    return f;
}

QString arquivo(const char* extensao) {
    return QDir::temp().filePath(QStringLiteral("bench_pageprinter_%1.%2")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QLatin1String(extensao)));
}

// One print of `impressao` to `destino`; its number of pages.
int imprime(const Impressao& impressao, pageprinter::TRDprint::Saida destino) {
    pageprinter::TRDprint p;
    p.FonteTamanhoPadrao = impressao.fonte;
    p.TamanhoQteColunas = impressao.colunas;
    p.TamanhoQteLinhas = impressao.linhas;
    p.TamanhoQteLPP = impressao.espacamento;
    p.Destino = destino;
    p.Arquivo = destino == pageprinter::TRDprint::Saida::Pdf ? arquivo("pdf") : arquivo("txt");
    p.Abrir();
    for (const Chamada& c : impressao.chamadas) {
        if (c.tipo == Chamada::Novapagina)
            p.Novapagina();
        else
            p.ImpF(c.linha, c.coluna, c.texto, c.fontes);
    }
    if (!p.Fechar())
        throw std::runtime_error("the print was not delivered");
    return int(p.UltimoDocumento()->paginas.size());
}

// The peer of the PDF: the same texts at the same places of a page of the same size, resolution and
// fonts, drawn by hand on a QPdfWriter, each font set made once.
int pdfAMao(const Impressao& impressao) {
    pageprinter::Documento doc;
    doc.fonte = impressao.fonte;
    doc.colunas = impressao.colunas;
    doc.linhas = impressao.linhas;
    doc.espacamento = impressao.espacamento;
    QPdfWriter pdf(arquivo("par.pdf"));
    pdf.setPageSize(QPageSize(QSizeF(doc.Largura(), doc.Altura()), QPageSize::Inch,
                              QStringLiteral("Formulário"), QPageSize::ExactMatch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(300);
    pdf.setCreator(QStringLiteral("xelpa"));
    QPainter painter(&pdf);
    const double dpi = pdf.logicalDpiY();
    const double alturaLinha = dpi / pageprinter::LinhasPorPolegada(doc.espacamento);
    const double larguraColuna = dpi / pageprinter::CaracteresPorPolegada(doc.fonte);
    struct Fonte {
        QFont fonte;
        double deslocamento;
    };
    std::map<pageprinter::Fontes, Fonte> fontes;
    int paginas = 1;
    bool novaPagina = false;
    for (const Chamada& c : impressao.chamadas) {
        if (c.tipo == Chamada::Novapagina) {
            novaPagina = true;
            continue;
        }
        if (std::exchange(novaPagina, false)) {
            pdf.newPage();
            ++paginas;
        }
        auto f = fontes.find(c.fontes);
        if (f == fontes.end()) {
            const double celula = dpi / doc.Pitch(c.fontes);
            QFont fonte(QStringLiteral("DejaVu Sans Mono"));
            fonte.setStyleHint(QFont::Monospace);
            fonte.setFixedPitch(true);
            fonte.setBold(c.fontes & pageprinter::negrito);
            fonte.setItalic(c.fontes & pageprinter::italico);
            fonte.setUnderline(c.fontes & pageprinter::sublinhado);
            fonte.setPixelSize(std::max(1, int(std::min(alturaLinha * 0.9, celula / 0.6))));
            const QFontMetricsF m(fonte, &pdf);
            fonte.setLetterSpacing(QFont::AbsoluteSpacing, celula - m.horizontalAdvance(QLatin1Char('M')));
            f = fontes.emplace(c.fontes, Fonte{fonte, (alturaLinha + m.ascent() - m.descent()) / 2}).first;
        }
        painter.setFont(f->second.fonte);
        painter.drawText(
            QPointF((c.coluna - 1) * larguraColuna, (c.linha - 1) * alturaLinha + f->second.deslocamento),
            c.texto);
    }
    painter.end();
    return paginas;
}

void PdfByHand(benchmark::State& state, const Impressao* impressao) {
    int paginas = 0;
    for (auto _ : state)
        paginas = pdfAMao(*impressao);
    state.counters["pages"] = paginas;
}

const std::pair<const char*, pageprinter::TRDprint::Saida> kDestinos[] = {
    {"Memory", pageprinter::TRDprint::Saida::Memoria},
    {"Text", pageprinter::TRDprint::Saida::Texto},
    {"Pdf", pageprinter::TRDprint::Saida::Pdf}};

void PagePrint(benchmark::State& state, const Impressao* impressao, pageprinter::TRDprint::Saida destino) {
    int paginas = 0;
    for (auto _ : state)
        paginas = imprime(*impressao, destino);
    state.counters["pages"] = paginas;
    state.counters["calls"] = double(impressao->chamadas.size());
}

class RatioReporter : public bench::RatioReporterBase {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median") {
                const auto p = r.counters.find("pages");
                if (p != r.counters.end())
                    m_paginas[r.run_name.str()] = p->second.value;
            }
        RatioReporterBase::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf(
            "\nPrint of each family's layout, real time (ms): memory, text, PDF, the PDF by hand, and PDF / "
            "by hand; %u cores, load average %s\n",
            std::thread::hardware_concurrency(), bench::LoadAverage().c_str());
        for (const Familia& f : familias()) {
            const std::string base = std::string("PagePrint/") + f.nome + "/";
            const double pdf = tempo(base + "Pdf/real_time"), mao = tempo(base + "PdfByHand/real_time");
            std::printf("  %-34s %3.0f page(s) %8.3f %8.2f %8.2f %8.2f %6.2f\n", f.nome,
                        paginas(base + "Pdf/real_time"), tempo(base + "Memory/real_time"),
                        tempo(base + "Text/real_time"), pdf, mao, mao > 0 ? pdf / mao : 0.0);
        }
    }

private:
    double tempo(const std::string& nome) const {
        const auto t = m_time.find(nome);
        return t == m_time.end() ? 0.0 : t->second;
    }
    double paginas(const std::string& nome) const {
        const auto p = m_paginas.find(nome);
        return p == m_paginas.end() ? 0.0 : p->second;
    }
    std::map<std::string, double> m_paginas;
};

} // namespace

int main(int argc, char** argv) {
    const auto app = bench::WidgetApplication(argc, argv, "bench_pageprinter");
    try {
        familias() = {
            {"SinglePage_Cordaine", daListaDeChamadas("cordaine.chamadas.txt")},
            {"ContinuousForm_OndraselKettimar", daListaDeChamadas("ondrasel_kettimar.chamadas.txt")},
            {"SelfNumbering_Yselmor", daPagina("yselmor.txt", Tamanho::S17cpp, 80, 68, Espacamento::Oito)},
            {"ProductsServices_Pollenar",
             daPagina("pollenar.txt", Tamanho::S12cpp, 166, 88, Espacamento::Oito)},
            {"Ismerad", daPagina("ismerad.txt", Tamanho::S20cpp, 160, 66, Espacamento::Seis)},
        };
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_pageprinter: %s\n", e.what());
        return 1;
    }
    for (const Familia& f : familias()) {
        const std::string base = std::string("PagePrint/") + f.nome + "/";
        for (const auto& [destino, saida] : kDestinos)
            benchmark::RegisterBenchmark((base + destino).c_str(), PagePrint, &f.impressao, saida)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        benchmark::RegisterBenchmark((base + "PdfByHand").c_str(), PdfByHand, &f.impressao)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    RatioReporter reporter;
    int status = 0;
    try {
        bench::RunWithMedians(argc, argv, reporter);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_pageprinter: %s\n", e.what());
        status = 1;
    }
    for (const char* extensao : {"pdf", "txt", "par.pdf"})
        QFile::remove(arquivo(extensao));
    return status;
}
