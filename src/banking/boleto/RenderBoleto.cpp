// The slip's page: the payer's receipt above and the compensation form with the bar code below,
// drawn with QPainter on a QPdfWriter (A4, millimetres); the Interleaved 2 of 5 bars come from
// libzint's vector output, scaled to the FEBRABAN size (103 mm wide, 13 mm high).

#include "banking/boleto/CampoLivreBancos.h"
#include "banking/boleto/KitBoleto.h"

#include "framework/Rotinas.h"
#include "framework/U_XELPA_Arquivos.h"
#include "platform/core/Exception.h"
#include "platform/os/Folders.h"
#include "platform/text/CheckDigits.h"
#include "platform/text/Format.h"

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <memory>
#include <zint.h>

namespace boleto {

namespace {

// Pagina::Barras stretches the bars to exactly this width and height, whatever size libzint gave
// them.
constexpr double kLarguraCodigoMm = 103.0;
constexpr double kAlturaCodigoMm = 13.0;

// Lets unique_ptr release the symbol through the library's own function, also when BarrasI25
// leaves by an exception.
struct ZintSimbolo {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

// The bars of an Interleaved 2 of 5 code as rectangles in modules (narrow bar = 1).
std::vector<QRectF> BarrasI25(const QString& codigo) {
    std::unique_ptr<zint_symbol, ZintSimbolo> simbolo(ZBarcode_Create());
    if (!simbolo)
        throw core::Exception(QStringLiteral("Não foi possível criar o código de barras do boleto."));
    simbolo->symbology = BARCODE_C25INTER;
    // No text, quiet zone or border: the vector must hold the bars alone, since Barras takes their
    // right edge as the full width of the code and any margin would narrow the bars.
    simbolo->show_hrt = 0;
    simbolo->whitespace_width = 0;
    simbolo->border_width = 0;
    simbolo->scale = 0.5f; // one module per unit of the vector output
    // Kept in a named variable because the encoder receives a raw pointer into these bytes.
    const QByteArray dados = codigo.toLatin1();
    const int erro = ZBarcode_Encode(simbolo.get(), reinterpret_cast<const unsigned char*>(dados.constData()),
                                     int(dados.size()));
    // Codes below ZINT_ERROR are warnings and let the drawing go on. The order matters: the vector
    // is built only after the encoding succeeded, and its pointer is tested last.
    if (erro >= ZINT_ERROR || ZBarcode_Buffer_Vector(simbolo.get(), 0) >= ZINT_ERROR || !simbolo->vector)
        throw core::Exception(QStringLiteral("Erro ao gerar o código de barras do boleto: %1")
                                  .arg(QString::fromLatin1(simbolo->errtxt)));
    std::vector<QRectF> barras;
    // The rectangles are a linked list owned by the symbol, so they are copied before the symbol
    // is released on return.
    for (const zint_vector_rect* r = simbolo->vector->rectangles; r; r = r->next)
        barras.emplace_back(r->x, r->y, r->width, r->height);
    return barras;
}

// Zero becomes an empty text, which leaves the value of a box blank instead of printing 0,00.
QString Moeda(const core::Decimal& v) {
    return v.IsZero() ? QString() : text::FormatFloat(QStringLiteral(",0.00"), v);
}

QString Data(const QDate& d) {
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// A receipt leaves the switch and shares the final return with a value outside the enumeration, so
// both print RC.
QString TextoEspecie(TEspecieDocumento e) {
    switch (e) {
    case TEspecieDocumento::edDuplicataMercantil:
        return QStringLiteral("DM");
    case TEspecieDocumento::edDuplicataMercantialIndicacao:
        return QStringLiteral("DMI");
    case TEspecieDocumento::edFatura:
        return QStringLiteral("FAT");
    case TEspecieDocumento::edRecibo:
        break;
    }
    return QStringLiteral("RC");
}

// Page drawing in millimetres.
class Pagina {
public:
    // The scale is pixels per millimetre, taken once from the writer: at 600 dots per inch it is
    // 600 / 25.4, about 23.6, so 10 mm become about 236 pixels. The resolution must therefore be
    // set before the page is built.
    explicit Pagina(QPdfWriter& w)
        : m_p(&w)
        , m_escala(w.resolution() / 25.4) {}
    bool Ativa() const { return m_p.isActive(); }
    double Px(double mm) const { return mm * m_escala; }
    void Linha(double x1, double y1, double x2, double y2, double espessura = 0.2) {
        m_p.setPen(QPen(Qt::black, Px(espessura)));
        m_p.drawLine(QPointF(Px(x1), Px(y1)), QPointF(Px(x2), Px(y2)));
    }
    // A field box: its caption small at the top, its value below, left or right aligned.
    void Campo(double x, double y, double w, double h, const QString& rotulo, const QString& valor,
               bool direita = false, bool negrito = false) {
        // Draws the top and the two sides only. The bottom comes from the top of the next row or
        // from a separate Linha, so the last row of a block needs one.
        Linha(x, y, x + w, y);
        Linha(x, y, x, y + h);
        Linha(x + w, y, x + w, y + h);
        Texto(x + 0.8, y + 0.3, w - 1.6, 2.6, rotulo, 5.5);
        // The value is placed from the bottom of the box and the caption from the top. In a box 8
        // mm high the caption takes 0.3 to 2.9 mm and the value 4.0 to 7.8 mm; below about 7 mm of
        // height the two would overlap.
        Texto(x + 0.8, y + h - 4.0, w - 1.6, 3.8, valor, 8, direita, negrito);
    }
    void Texto(double x, double y, double w, double h, const QString& t, double pontos, bool direita = false,
               bool negrito = false) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(pontos);
        f.setBold(negrito);
        m_p.setFont(f);
        m_p.setPen(Qt::black);
        const QRectF caixa(Px(x), Px(y), Px(w), Px(h));
        // Text too wide for its box is cut with an ellipsis instead of running into the next one.
        // The metrics are taken for the PDF device, because screen metrics would measure the width
        // at another resolution.
        m_p.drawText(caixa, int(direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                     QFontMetricsF(f, m_p.device()).elidedText(t, Qt::ElideRight, caixa.width()));
    }
    // Maps the modules to millimetres: the horizontal positions are scaled, while each bar gets
    // the fixed height from y down and its own vertical position is ignored.
    void Barras(double x, double y, const std::vector<QRectF>& barras) {
        double largura = 0, topo = 1e9, base = -1e9;
        for (const QRectF& b : barras) {
            largura = std::max(largura, b.right());
            topo = std::min(topo, b.top());
            base = std::max(base, b.bottom());
        }
        // Without bars there is no width to divide by, so nothing is drawn.
        if (largura <= 0)
            return;
        // Millimetres per module. A code 405 modules wide, for instance, gives 103 / 405, about
        // 0.254 mm for a narrow bar.
        const double modulo = kLarguraCodigoMm / largura;
        for (const QRectF& b : barras)
            m_p.fillRect(
                QRectF(Px(x + b.left() * modulo), Px(y), Px(b.width() * modulo), Px(kAlturaCodigoMm)),
                Qt::black);
    }

private:
    QPainter m_p;
    double m_escala;
};

} // namespace

// Writes the slip to a PDF in the temporary folder and then opens or prints it as Operacao asks.
// Two arguments are results: arquivo receives the path, and MensagemInstrucao is emptied and
// refilled with the instruction lines that the page prints.
void TgbTitulo::GerarPDF(const QString& Operacao, const QString& OrigemGeracao, QString& arquivo,
                         QStringList& MensagemInstrucao) const {
    Q_UNUSED(OrigemGeracao);
    // Obtained before the output arguments are touched and the file is created, so an exception
    // raised here leaves neither changed.
    const TCodigoBarra codigo = CodigoBarra();
    const LeiauteBoleto leiaute = LeiautePorBanco(Cedente.ContaBancaria.Banco.Codigo, CobrancaRegistrada);

    // The date and time down to the second are part of the name, so issuing the same title again
    // later does not overwrite a PDF that may still be open in a viewer.
    const QString nome =
        QStringLiteral("Tit") + NossoNumero + NumeroDocumento +
        xelpa::SoNumeros(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))) +
        QStringLiteral(".pdf");
    arquivo = QDir(os::TempFolder()).filePath(NomeArquivoValido(nome));

    MensagemInstrucao.clear();
    for (const QString& linha : Instrucoes)
        MensagemInstrucao << linha.trimmed();
    // Only blank lines at the start are removed; those in between stay and print as spacing.
    while (!MensagemInstrucao.isEmpty() && MensagemInstrucao.constFirst().isEmpty())
        MensagemInstrucao.removeFirst();

    {
        // This block bounds the life of the writer and the painter. Both must be gone before the
        // file is checked, opened or printed, because the PDF is completed only when they end; the
        // page is declared after the writer and so is destroyed before it.
        QPdfWriter escritor(arquivo);
        escritor.setPageSize(QPageSize(QPageSize::A4));
        // With no margins the coordinates count from the edge of the sheet, as the fixed positions
        // below assume.
        escritor.setPageMargins(QMarginsF(0, 0, 0, 0));
        escritor.setResolution(600);
        escritor.setTitle(QStringLiteral("Boleto ") + NumeroDocumento);
        Pagina p(escritor);
        // The painter is inactive when it could not begin on the writer, for example because the
        // path cannot be written.
        if (!p.Ativa())
            throw core::Exception(QStringLiteral("Não foi possível gravar o boleto em ") + arquivo);

        const QString banco = Direita(Cedente.ContaBancaria.Banco.Codigo, 3);
        const QString bancoComDigito = banco + u'-' + text::Modulus11(banco, 9, false);
        const TContaBancaria& c = Cedente.ContaBancaria;
        // Each check digit brings its hyphen only when it exists: agency 1234 with digit 5 and
        // code 6789 without one print as 1234-5/6789.
        const QString agenciaCodigo =
            c.CodigoAgencia + (c.DigitoAgencia.isEmpty() ? QString() : u'-' + c.DigitoAgencia) + u'/' +
            Cedente.CodigoCedente +
            (Cedente.DigitoCodigoCedente.isEmpty() ? QString() : u'-' + Cedente.DigitoCodigoCedente);
        // The layout changes only the caption; the value beside it is agenciaCodigo in all three
        // cases.
        const QString rotuloCodigo = leiaute == LeiauteBoleto::Caixa104
                                         ? QStringLiteral("Agência / Código do Beneficiário (SIGCB)")
                                     : leiaute == LeiauteBoleto::HsbcSemRegistro399
                                         ? QStringLiteral("Código do Beneficiário (CNR)")
                                         : QStringLiteral("Agência / Código do Beneficiário");
        const QString beneficiario =
            Cedente.Nome +
            (Cedente.NumeroCPFCGC.isEmpty() ? QString() : QStringLiteral(" - CNPJ ") + Cedente.NumeroCPFCGC);
        // Formatted once and used in every part of the page, so the receipt and the form cannot
        // show different numbers.
        const QString nossoNumero = NossoNumeroImpresso(*this);
        const QString pagador =
            Sacado.Nome + QStringLiteral(" - ") +
            (Sacado.TipoInscricao == TTipoInscricao::tiPessoaFisica ? QStringLiteral("CPF ")
                                                                    : QStringLiteral("CNPJ ")) +
            Sacado.NumeroCPFCGC;
        const QString enderecoPagador = Sacado.Endereco.Rua + QStringLiteral(" - ") + Sacado.Endereco.Bairro +
                                        QStringLiteral(" - ") + Sacado.Endereco.CEP + QStringLiteral(" - ") +
                                        Sacado.Endereco.Cidade + u'/' + Sacado.Endereco.Estado;
        // A4 is 210 mm wide, so a left edge of 10 and a width of 190 leave 10 mm on each side. The
        // boxes of a row must add up to 190, as in 120 + 35 + 35. From here y is the top of the
        // current row and grows by the height of the row just drawn.
        const double x = 10, w = 190;

        // The payer's receipt.
        double y = 12;
        p.Texto(x, y, 40, 7, bancoComDigito, 14, false, true);
        p.Texto(x + 45, y, w - 45, 7, QStringLiteral("Recibo do Pagador"), 9, true, true);
        y += 8;
        p.Campo(x, y, 120, 8, QStringLiteral("Beneficiário"), beneficiario);
        p.Campo(x + 120, y, 70, 8, rotuloCodigo, agenciaCodigo, true);
        y += 8;
        p.Campo(x, y, 120, 8, QStringLiteral("Pagador"), pagador);
        p.Campo(x + 120, y, 35, 8, QStringLiteral("Nosso Número"), nossoNumero, true);
        p.Campo(x + 155, y, 35, 8, QStringLiteral("Vencimento"), Data(DataVencimento), true, true);
        y += 8;
        p.Campo(x, y, 50, 8, QStringLiteral("Número do Documento"), NumeroDocumento);
        p.Campo(x + 50, y, 35, 8, QStringLiteral("Data do Documento"), Data(DataDocumento));
        p.Campo(x + 85, y, 35, 8, QStringLiteral("Parcela"), Parcela);
        p.Campo(x + 120, y, 70, 8, QStringLiteral("(=) Valor do Documento"), Moeda(ValorDocumento), true,
                true);
        y += 8;
        // Closes the bottom of the last row of boxes.
        p.Linha(x, y, x + w, y);
        p.Texto(x, y + 1, w, 4, QStringLiteral("Linha digitável: ") + codigo.LinhaDigitavel, 8);
        y += 10;
        // The cut line is made of dashes of 1.5 mm, one every 3 mm.
        for (double xx = x; xx < x + w; xx += 3)
            p.Linha(xx, y, xx + 1.5, y, 0.15);
        p.Texto(x + w - 40, y + 0.5, 40, 3, QStringLiteral("Corte na linha pontilhada"), 5.5, true);

        // The compensation form.
        y += 8;
        p.Texto(x, y, 40, 8, bancoComDigito, 14, false, true);
        p.Linha(x + 38, y, x + 38, y + 8, 0.5);
        p.Texto(x + 40, y + 1, w - 40, 7, codigo.LinhaDigitavel, 11, true, true);
        y += 8;
        p.Campo(x, y, 150, 9, QStringLiteral("Local de Pagamento"), LocalPagamento);
        p.Campo(x + 150, y, 40, 9, QStringLiteral("Vencimento"), Data(DataVencimento), true, true);
        y += 9;
        p.Campo(x, y, 150, 9, QStringLiteral("Beneficiário"), beneficiario);
        p.Campo(x + 150, y, 40, 9, rotuloCodigo, agenciaCodigo, true);
        y += 9;
        p.Campo(x, y, 30, 9, QStringLiteral("Data do Documento"), Data(DataDocumento));
        p.Campo(x + 30, y, 40, 9, QStringLiteral("Nº do Documento"), NumeroDocumento);
        p.Campo(x + 70, y, 25, 9, QStringLiteral("Espécie Doc."), TextoEspecie(EspecieDocumento));
        p.Campo(x + 95, y, 20, 9, QStringLiteral("Aceite"),
                AceiteDocumento == TAceite::adSim ? QStringLiteral("S") : QStringLiteral("N"));
        p.Campo(x + 115, y, 35, 9, QStringLiteral("Data Processamento"),
                DataProcessamento.date().toString(QStringLiteral("dd/MM/yyyy")));
        p.Campo(x + 150, y, 40, 9, QStringLiteral("Nosso Número"), nossoNumero, true);
        y += 9;
        p.Campo(x, y, 30, 9, QStringLiteral("Uso do Banco"), c.UsoBanco);
        p.Campo(x + 30, y, 25, 9, QStringLiteral("Carteira"), Carteira);
        p.Campo(x + 55, y, 15, 9, QStringLiteral("Espécie"), QStringLiteral("R$"));
        p.Campo(x + 70, y, 45, 9, QStringLiteral("Quantidade"), QString());
        p.Campo(x + 115, y, 35, 9, QStringLiteral("Valor"), QString());
        p.Campo(x + 150, y, 40, 9, QStringLiteral("(=) Valor do Documento"), Moeda(ValorDocumento), true,
                true);
        y += 9;
        // The instructions on the left and the amounts on the right share this top edge but
        // advance separately, yl for the lines and y for the boxes. The five boxes of 9 mm make
        // the area 45 mm high.
        const double yInstrucoes = y;
        p.Linha(x, y, x + 150, y);
        p.Texto(x + 0.8, y + 0.3, 148, 2.6,
                QStringLiteral("Instruções (Texto de responsabilidade do beneficiário)"), 5.5);
        double yl = y + 3.5;
        for (const QString& linha : MensagemInstrucao) {
            // Lines start at 3.5 mm and advance by 3.7, so the eleventh starts at 40.5 and ends at
            // 44.1, still inside the 45 mm. A twelfth would start at 44.2 and is not printed,
            // though it remains in MensagemInstrucao for the caller.
            if (yl > yInstrucoes + 42)
                break;
            p.Texto(x + 0.8, yl, 148, 3.6, linha, 7.5);
            yl += 3.7;
        }
        // Only the discount row carries an amount, the sum of discount and rebate. The others
        // print their caption with an empty value, since Moeda turns zero into nothing.
        const struct {
            const char* rotulo;
            core::Decimal valor;
        } direita[] = {{"(-) Desconto / Abatimento", ValorDescontoAbatimento + ValorAbatimento},
                       {"(-) Outras Deduções", core::Decimal()},
                       {"(+) Mora / Multa", core::Decimal()},
                       {"(+) Outros Acréscimos", core::Decimal()},
                       {"(=) Valor Cobrado", core::Decimal()}};
        for (const auto& d : direita) {
            p.Campo(x + 150, y, 40, 9, QString::fromUtf8(d.rotulo), Moeda(d.valor), true);
            y += 9;
        }
        // The instruction area had only its top drawn, so its left side and the bottom of the
        // whole block are added once the right column has fixed the final y.
        p.Linha(x, yInstrucoes, x, y);
        p.Linha(x + w, yInstrucoes, x + w, y);
        p.Linha(x, y, x + w, y);
        p.Texto(x + 0.8, y + 0.3, 30, 2.6, QStringLiteral("Pagador"), 5.5);
        p.Texto(x + 12, y + 0.5, w - 13, 3.8, pagador, 8);
        p.Texto(x + 12, y + 4.3, w - 13, 3.8, enderecoPagador, 8);
        y += 9;
        p.Texto(x + 0.8, y, 40, 3.8, QStringLiteral("Sacador / Avalista"), 5.5);
        // The caption is printed in any case; the name and document number follow only when there
        // is a guarantor.
        if (!SacadoAvalista.Nome.isEmpty())
            p.Texto(x + 25, y, w - 26, 3.8,
                    SacadoAvalista.Nome + QStringLiteral(" - ") + SacadoAvalista.NumeroCPFCGC, 8);
        y += 4;
        p.Linha(x, y, x + w, y);
        p.Texto(x + w - 70, y + 0.5, 70, 3, QStringLiteral("Autenticação Mecânica - Ficha de Compensação"),
                5.5, true);
        y += 4;
        // The bars encode the bar code itself, not the typed line. By the steps above y is 168
        // here, so they run from 168 to 181 mm down the page.
        p.Barras(x, y, BarrasI25(codigo.Codigo));
        if (ImprimeComprovanteEntrega == TComprovante::aSim) {
            // Moves past the bars and 8 mm more. The delivery receipt then runs from 189 to 216
            // mm, which fits in the 297 mm of the sheet.
            y += kAlturaCodigoMm + 8;
            for (double xx = x; xx < x + w; xx += 3)
                p.Linha(xx, y, xx + 1.5, y, 0.15);
            y += 4;
            p.Texto(x, y, w, 4, QStringLiteral("Comprovante de Entrega"), 9, false, true);
            y += 5;
            p.Campo(x, y, 120, 8, QStringLiteral("Pagador"), pagador);
            p.Campo(x + 120, y, 35, 8, QStringLiteral("Nosso Número"), nossoNumero, true);
            p.Campo(x + 155, y, 35, 8, QStringLiteral("Vencimento"), Data(DataVencimento), true);
            y += 8;
            p.Campo(x, y, 120, 10, QStringLiteral("Recebi(emos) o bloqueto com as características acima"),
                    QStringLiteral("Data ____/____/______   Assinatura"));
            p.Campo(x + 120, y, 70, 10, QStringLiteral("(=) Valor do Documento"), Moeda(ValorDocumento),
                    true);
            // The boxes have no bottom edge of their own, and no row follows to supply it.
            p.Linha(x, y + 10, x + w, y + 10);
        }
    }
    // Tested after the writer is closed, since a failure while writing does not raise an exception
    // by itself.
    if (!QFile::exists(arquivo))
        throw core::Exception(QStringLiteral("Não foi possível gravar o boleto em ") + arquivo);

    if (Operacao == QLatin1String("V"))
        AbreArquivo(arquivo);
    else if (Operacao == QLatin1String("I"))
        ImprimeArquivo(arquivo);
}

} // namespace boleto
