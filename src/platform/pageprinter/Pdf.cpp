// The pages as a PDF of our own: PDF 1.4, one uncompressed content stream a page, the texts in the
// standard Courier fonts (not embedded: every reader has them), encoded in WinAnsi.

#include "Documento.h"

#include <QFont>
#include <QFontMetricsF>
#include <charconv>
#include <cmath>
#include <vector>

namespace pageprinter {

namespace {

// Courier's metrics, in ems: every glyph's advance, the underline's distance below the baseline and
// its thickness.
constexpr double kAvancoCourier = 0.6;
constexpr double kPosicaoSublinhado = 0.1;
constexpr double kEspessuraSublinhado = 0.05;

// The resolution of the painted pages whose places the PDF takes (the painted font's size is whole
// device pixels, so its height depends on it).
constexpr double kDpiPintado = 300;

// The fonts' objects, by negrito (1) and italico (2).
constexpr const char* kCourier[4] = {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"};

// The characters of WinAnsi's codes 0x80 to 0x9f (0: no character); 0x20 to 0x7e are ASCII's and
// 0xa0 to 0xff Latin-1's.
constexpr char16_t kWinAnsi80[32] = {0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
                                     0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017d, 0,
                                     0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
                                     0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178};

// The WinAnsi code of a character, or 0 when it has none.
char codigoWinAnsi(char32_t c) {
    if ((c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c <= 0xff))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (kWinAnsi80[i] != 0 && kWinAnsi80[i] == c)
            return char(0x80 + i);
    return 0;
}

// Appends the text's WinAnsi codes, escaped for a literal string. A character without a code is
// '?' when `substitui`; otherwise the first one stops it, false.
bool codifica(QByteArray& out, QStringView texto, bool substitui) {
    for (qsizetype i = 0; i < texto.size(); ++i) {
        char32_t c = texto[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), texto[++i].unicode());
        const char codigo = codigoWinAnsi(c);
        if (codigo == 0) {
            if (!substitui)
                return false;
            out += '?';
            continue;
        }
        if (codigo == '(' || codigo == ')' || codigo == '\\')
            out += '\\';
        out += codigo;
    }
    return true;
}

// The text as a literal string. A letter whose accent comes as a character of its own is first
// composed ("a" and an acute accent are "á").
void literal(QByteArray& out, const QString& texto) {
    out += '(';
    const qsizetype inicio = out.size();
    if (!codifica(out, texto, false)) {
        out.truncate(inicio);
        codifica(out, texto.normalized(QString::NormalizationForm_C), true);
    }
    out += ')';
}

// A number with at most four decimals, no trailing zeros.
void numero(QByteArray& out, double valor) {
    char buffer[40];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, valor, std::chars_format::fixed, 4);
    const char* fim = r.ptr;
    while (fim > buffer && fim[-1] == '0')
        --fim;
    if (fim > buffer && fim[-1] == '.')
        --fim;
    if (fim == buffer || (fim - buffer == 2 && buffer[0] == '-' && buffer[1] == '0'))
        out += '0';
    else
        out.append(buffer, fim - buffer);
}

// Where the texts of a page go, in points from the page's top left corner: Courier at the painted
// font's size, on the painted text's baseline.
struct Geometria {
    double alturaLinha;
    double tamanho;
    // From a line's top to its texts' baseline.
    double base;

    explicit Geometria(const Documento& doc) {
        constexpr double kPontos = 72 / kDpiPintado;
        const double linha = kDpiPintado / LinhasPorPolegada(doc.espacamento);
        const int pixels = TamanhoFontePintada(doc, kDpiPintado);
        // Every style of the painted font has the same ascent and descent.
        const QFontMetricsF pintada(FontePintada(normal, pixels));
        alturaLinha = linha * kPontos;
        tamanho = pixels * kPontos;
        base = (linha + pintada.ascent() - pintada.descent()) / 2 * kPontos;
    }
};

// The content stream of a page `altura` points high.
QByteArray conteudo(const Documento& doc, const Pagina& pagina, const Geometria& g, int altura) {
    QByteArray out;
    QByteArray sublinhados;
    out.reserve(64 + 48 * qsizetype(pagina.textos.size()));
    out += "BT\n";
    int fonte = -1;
    double escala = -1;
    for (const Texto& t : pagina.textos) {
        if (t.linha < 1 || t.coluna < 1 || t.texto.isEmpty())
            continue;
        const int f = ((t.fontes & negrito) ? 1 : 0) | ((t.fontes & italico) ? 2 : 0);
        if (f != fonte) {
            fonte = f;
            out += "/F";
            out += char('1' + f);
            out += ' ';
            numero(out, g.tamanho);
            out += " Tf\n";
        }
        // The font scaled in width so that one character's advance is one cell of the text's pitch.
        const double celula = 72 / doc.Pitch(t.fontes);
        const double e = 100 * celula / (kAvancoCourier * g.tamanho);
        if (e != escala) {
            escala = e;
            numero(out, e);
            out += " Tz\n";
        }
        const double x = (doc.margemEsquerda + doc.Inicio(t)) * 72;
        const double y = altura - ((t.linha - 1) * g.alturaLinha + g.base);
        out += "1 0 0 1 ";
        numero(out, x);
        out += ' ';
        numero(out, y);
        out += " Tm ";
        literal(out, t.texto);
        out += " Tj\n";
        if (t.fontes & sublinhado) {
            const double ys = y - kPosicaoSublinhado * g.tamanho;
            numero(sublinhados, x);
            sublinhados += ' ';
            numero(sublinhados, ys);
            sublinhados += " m ";
            numero(sublinhados, x + t.texto.size() * celula);
            sublinhados += ' ';
            numero(sublinhados, ys);
            sublinhados += " l S\n";
        }
    }
    out += "ET\n";
    if (!sublinhados.isEmpty()) {
        numero(out, kEspessuraSublinhado * g.tamanho);
        out += " w\n";
        out += sublinhados;
    }
    return out;
}

// The file being written: its bytes and where each object starts.
class Escritor {
public:
    explicit Escritor(int objetos)
        : m_inicio(objetos + 1, 0) {
        m_out += "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    }
    QByteArray& Objeto(int numero) {
        m_inicio[numero] = m_out.size();
        m_out += QByteArray::number(numero);
        m_out += " 0 obj\n";
        return m_out;
    }
    void Fim() { m_out += "\nendobj\n"; }
    void Stream(int numero, const QByteArray& dados) {
        Objeto(numero) += "<< /Length ";
        m_out += QByteArray::number(dados.size());
        m_out += " >>\nstream\n";
        m_out += dados;
        m_out += "\nendstream";
        Fim();
    }
    // The cross-reference table and the trailer; the whole file.
    QByteArray Termina(int raiz, int info) {
        const qsizetype xref = m_out.size();
        m_out += "xref\n0 ";
        m_out += QByteArray::number(qsizetype(m_inicio.size()));
        m_out += "\n0000000000 65535 f \n";
        char entrada[24];
        for (std::size_t i = 1; i < m_inicio.size(); ++i) {
            std::snprintf(entrada, sizeof entrada, "%010lld 00000 n \n", static_cast<long long>(m_inicio[i]));
            m_out += entrada;
        }
        m_out += "trailer\n<< /Size " + QByteArray::number(qsizetype(m_inicio.size())) + " /Root " +
                 QByteArray::number(raiz) + " 0 R /Info " + QByteArray::number(info) +
                 " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        return std::move(m_out);
    }

private:
    QByteArray m_out;
    std::vector<qsizetype> m_inicio;
};

} // namespace

QByteArray PaginasPdf(const Documento& doc) {
    const double largura = std::round(doc.Largura() * 72), altura = std::round(doc.Altura() * 72);
    if (!(largura >= 1 && altura >= 1 && largura < 1e9 && altura < 1e9))
        return {};
    const Geometria g(doc);
    // A document without pages is one blank page.
    static const Pagina kEmBranco;
    std::vector<const Pagina*> paginas;
    for (const Pagina& p : doc.paginas)
        paginas.push_back(&p);
    if (paginas.empty())
        paginas.push_back(&kEmBranco);

    // 1 the catalog, 2 the page tree, 3 the information, 4 to 7 the fonts, 8 the pages' resources,
    // then each page and its content stream.
    constexpr int kCatalogo = 1, kArvore = 2, kInfo = 3, kFonte = 4, kRecursos = 8, kPrimeira = 9;
    const int n = int(paginas.size());
    Escritor pdf(kPrimeira + 2 * n - 1);
    pdf.Objeto(kCatalogo) += "<< /Type /Catalog /Pages 2 0 R >>";
    pdf.Fim();
    QByteArray& arvore = pdf.Objeto(kArvore);
    arvore += "<< /Type /Pages /Kids [";
    for (int i = 0; i < n; ++i)
        arvore += ' ' + QByteArray::number(kPrimeira + 2 * i) + " 0 R";
    arvore += " ] /Count " + QByteArray::number(n) + " >>";
    pdf.Fim();
    pdf.Objeto(kInfo) += "<< /Creator (xelpa) /Producer (xelpa) >>";
    pdf.Fim();
    for (int f = 0; f < 4; ++f) {
        pdf.Objeto(kFonte + f) += QByteArray("<< /Type /Font /Subtype /Type1 /BaseFont /") + kCourier[f] +
                                  " /Encoding /WinAnsiEncoding >>";
        pdf.Fim();
    }
    pdf.Objeto(kRecursos) +=
        "<< /Font << /F1 4 0 R /F2 5 0 R /F3 6 0 R /F4 7 0 R >> /ProcSet [/PDF /Text] >>";
    pdf.Fim();
    const QByteArray caixa =
        "[0 0 " + QByteArray::number(int(largura)) + ' ' + QByteArray::number(int(altura)) + ']';
    for (int i = 0; i < n; ++i) {
        const int pagina = kPrimeira + 2 * i;
        pdf.Objeto(pagina) += "<< /Type /Page /Parent 2 0 R /MediaBox " + caixa +
                              " /Resources 8 0 R /Contents " + QByteArray::number(pagina + 1) + " 0 R >>";
        pdf.Fim();
        pdf.Stream(pagina + 1, conteudo(doc, *paginas[i], g, int(altura)));
    }
    return pdf.Termina(kCatalogo, kInfo);
}

} // namespace pageprinter
