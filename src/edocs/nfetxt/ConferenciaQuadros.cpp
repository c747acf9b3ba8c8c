/*
 * Draws the shared pieces of printed forms onto report bands and prepares the texts that go into
 * them. The caption and field builders hand back the new element, which its band holds, so that
 * the caller can still adjust it. The stamp and the logo work in two steps: laid out once while
 * the report is built, then filled as it prints. The instalment text turns dataset rows into
 * padded entries and joins them three to a line.
 */
#include "edocs/nfetxt/ConferenciaQuadros.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Layout.h"
#include "platform/text/Format.h"

namespace edocs::conferencia {

void Consulta(db::Query& q, const char* nome, const char* sql) {
    q.setObjectName(QString::fromLatin1(nome));
    q.SQL().SetText(QString::fromUtf8(sql));
}

void Moldura(report::Report& r, qreal pontos) {
    r.Font = report::DefaultFont();
    r.Font.setPointSizeF(pontos);
    r.PrintIfEmpty = false;
    r.Page.Margins = QMarginsF(kMargem, kMargem, kMargem, kMargem);
}

report::Label& Rotulo(report::Band& b, qreal x, qreal y, qreal largura, const QString& texto) {
    return report::AddLabel(b, x, y, largura, texto, 5.5);
}

report::DBText& CampoTexto(report::Band& b, qreal x, qreal y, qreal largura, const QString& nome,
                           const QString& mascara, qreal pontos) {
    auto& t = report::AddDBText(b, x, y, largura, nome, pontos, false, mascara);
    // A date has a mask too but stays at the left like text, so kData is excepted here.
    if (!mascara.isEmpty() && mascara != kData)
        t.Alignment = Qt::AlignRight | Qt::AlignTop;
    return t;
}

void Caixa(report::Band& b, qreal x, qreal y, qreal largura, qreal altura) {
    auto& s = b.Add<report::Shape>();
    s.Kind = report::ShapeKind::Rectangle;
    s.SetBounds(x, y, largura, altura);
}

report::DBText& Quadro(report::Band& b, qreal x, qreal y, qreal largura, const QString& texto,
                       const QString& nome, const QString& mascara) {
    // Caption and value keep 0.8 mm from both sides of the box, hence the width less 1.6.
    Caixa(b, x, y, largura, 7);
    Rotulo(b, x + 0.8, y + 0.5, largura - 1.6, texto);
    return CampoTexto(b, x + 0.8, y + 3.2, largura - 1.6, nome, mascara);
}

void Titulo(report::Band& b, qreal y, const QString& texto) {
    report::AddLabel(b, 0, y, kLargura, texto, 6.5, true);
}

void Linha(report::Band& b, qreal y) {
    auto& s = b.Add<report::Shape>();
    s.Kind = report::ShapeKind::HorizontalLine;
    s.SetBounds(0, y, kLargura, 0.5);
}

void Tarja::Adiciona(report::Band& b, qreal topo) {
    const char* nomes[] = {"ppLabel75", "ppLabel76", "ppLabel77"};
    for (int i = 0; i < 3; ++i) {
        auto& l = b.Add<report::Label>(QString::fromLatin1(nomes[i]));
        l.SetBounds(0, topo + 14 * i, kLargura, 13);
        l.Font = report::DefaultFont();
        l.Font.setPointSizeF(30);
        l.Font.setBold(true);
        l.Color = QColor(185, 185, 185);
        l.Alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        // Kept for Preenche, which has no label to write to until Adiciona has run.
        m_linhas[i] = &l;
    }
}

void Tarja::Preenche(const QStringList& linhas) {
    // value(i) gives an empty text past the end of the list, so a short or empty list blanks the
    // remaining lines.
    for (int i = 0; i < 3; ++i)
        m_linhas[i]->Caption = linhas.value(i);
}

report::Image& Logotipo(report::Band& b, const QString& nome, qreal x, qreal y, qreal largura, qreal altura) {
    auto& logo = b.Add<report::Image>(nome);
    logo.SetBounds(x, y, largura, altura);
    logo.Stretch = logo.KeepAspect = logo.Center = true;
    return logo;
}

void CarregaLogotipo(report::Image& logo) {
    if (logo.Tag != 0)
        return;
    // Marked before the load, so that a load that raises or finds nothing is not tried again at
    // the next print.
    logo.Tag = 1;
    logo.Picture = xelpa::LogotipoEmpresa();
}

QStringList PorLinha(const QStringList& entradas, int porLinha) {
    QStringList linhas;
    // porLinha is the loop's step and must be above zero; seven entries at three to a line give
    // lines of 3, 3 and 1.
    for (qsizetype i = 0; i < entradas.size(); i += porLinha)
        linhas << entradas.mid(i, porLinha).join(QString());
    return linhas;
}

QStringList LinhasDeParcelas(db::DataSet& parcelas, const QString& numero, const QString& vencimento,
                             const QString& valor) {
    QStringList entradas;
    // An entry is 5 + 2 + 10 + 2 + 14 + 4 = 37 characters: number padded to the left, date, value
    // padded to the right. A longer number or value is not cut and pushes the rest of its line
    // along.
    for (parcelas.First(); !parcelas.Eof(); parcelas.Next())
        entradas
            << QStringLiteral("%1  %2  %3    ")
                   .arg(parcelas.FieldByName(numero).AsString(), -5)
                   .arg(parcelas.FieldByName(vencimento).AsDateTime().toString(QStringLiteral("dd/MM/yyyy")))
                   .arg(text::FormatFloat(kValor, parcelas.FieldByName(valor).AsBCD()), 14);
    return PorLinha(entradas, 3);
}

} // namespace edocs::conferencia
