#pragma once
// The pieces the console's own reports are drawn with (the conference DANFE and DACTE, the
// delivery receipts): A4 portrait, margins 6.35 mm, bands 197.3 mm wide, positions in millimetres
// from the band's top left. Boxes with a small caption above their value, the grey stamp across a
// document, the company's logo loaded once per report, and instalments three to a line.

#include <QString>
#include <QStringList>

namespace db {
class DataSet;
class Query;
} // namespace db

namespace report {
class Band;
class DBText;
class Image;
class Label;
class Report;
} // namespace report

namespace edocs::conferencia {

constexpr qreal kMargem = 6.35;
constexpr qreal kLargura = 197.3;
inline const QString kValor = QStringLiteral("#,0.00;-#,0.00");
inline const QString kQuantidade = QStringLiteral("#,0.0000;-#,0.0000");
inline const QString kPeso = QStringLiteral("#,0.000;-#,0.000");
inline const QString kData = QStringLiteral("dd/mm/yyyy");

// A query a report reopens as it prints, by its name and text.
void Consulta(db::Query& q, const char* nome, const char* sql);

// The page set-up and font of a console report; an empty run prints no page.
void Moldura(report::Report& r, qreal pontos);

// A small caption.
report::Label& Rotulo(report::Band& b, qreal x, qreal y, qreal largura, const QString& texto);
// A field of the band's rows; a number with a mask stands at the right of its place.
report::DBText& CampoTexto(report::Band& b, qreal x, qreal y, qreal largura, const QString& nome,
                           const QString& mascara = {}, qreal pontos = 7.5);
void Caixa(report::Band& b, qreal x, qreal y, qreal largura, qreal altura);
// A box 7 mm high with its caption above the field's value.
report::DBText& Quadro(report::Band& b, qreal x, qreal y, qreal largura, const QString& texto,
                       const QString& nome, const QString& mascara = {});
// A block's title in bold, across the band.
void Titulo(report::Band& b, qreal y, const QString& texto);
// A line across the band.
void Linha(report::Band& b, qreal y);

// The three lines of large grey letters across a document ("Documento" "para" "Conferência"),
// named ppLabel75, ppLabel76, ppLabel77; an empty text leaves its line blank.
class Tarja {
public:
    void Adiciona(report::Band& b, qreal topo);
    void Preenche(const QStringList& linhas);

private:
    report::Label* m_linhas[3] = {};
};

// The company's logo, fitted into its place; loaded at the first print of each report (its tag
// marks it loaded), and left empty when the company has none.
report::Image& Logotipo(report::Band& b, const QString& nome, qreal x, qreal y, qreal largura, qreal altura);
void CarregaLogotipo(report::Image& logo);

// Texts of a fixed-pitch memo, `porLinha` to a line.
QStringList PorLinha(const QStringList& entradas, int porLinha);

// The rows of `parcelas` as "number  due date  value", three to a line, in a fixed-pitch memo.
QStringList LinhasDeParcelas(db::DataSet& parcelas, const QString& numero, const QString& vencimento,
                             const QString& valor);

} // namespace edocs::conferencia
