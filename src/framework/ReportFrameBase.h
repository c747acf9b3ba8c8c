#pragma once
// The page frame that the twin default reports (TF_Relatorio_Default and TF_Relatorio_Default5)
// share, and the listing built on it from a grid's columns (TF_Listagem, TF_Listagem5): company
// logo and title at the top of every page; product name, issue date-time and page number at the
// bottom. Positions are screen pixels on an A4 page; a twin keeps only what differs (texts, the
// lines' names, printing without rows, when the logo is loaded).

#include "platform/report/Report.h"

#include <vector>

namespace ui {
class DBGrid;
}

namespace xelpa {

// One column of a listing, as a grid column gives it.
struct ColunaListagem {
    QString caption;
    // Screen pixels.
    int width = 0;
    QString fieldName;
    Qt::Alignment headerAlignment;
    Qt::Alignment dataAlignment;
    // The grid column's number or date mask; empty: the field's own text.
    QString displayFormat{};
    // A check-box column prints "Sim" for the value it shows checked, else "Não".
    bool checkBox = false;
    QString valueChecked{};
};

class ReportFrameBase : public report::Report {
public:
    ~ReportFrameBase() override;

    // Page header: logo, title and a line.
    report::Band& QRBand2;
    report::Image& QRImage1;
    report::Label& QRLabel1;
    // Page footer: a line, the product, "Emissão:" with the date and time, "Página:" with the number.
    report::Band& QRBand4;
    report::Label& QRLabel4;
    report::Label& QRLabel5;
    report::SysData& QRSysData1;
    report::Label& QRLabel6;
    report::SysData& QRSysData2;

    // The logo step: while QRImage1 is enabled and its tag is still 0, the tag becomes 1 and the
    // picture the current company's logo. A failure leaves the picture empty and is not reported:
    // the report prints without logo. The logo is thus read once per report object.
    void CarregaLogotipo();

protected:
    // What the twins' frames differ in.
    struct Variante {
        QString linhaCabecalho; // name of the header line
        QString linhaRodape;    // name of the footer line
        QString produto;        // caption of QRLabel4
    };
    explicit ReportFrameBase(const Variante& variante);

    report::Shape& linhaCabecalho() const { return m_linhaCabecalho; }
    // Turns the page to landscape, the footer's date and page items moved to its right edge.
    void viraPaisagem();
    report::Shape& linhaRodape() const { return m_linhaRodape; }

    // --- listings
    // The bands a listing adds; the listing prints neither line of the frame.
    report::Band& adicionaCabecalhoColunas();
    report::Band& adicionaDetalhe();
    void ocultaLinhas();
    // A grid column with its caption, width on screen, field, mask and check box.
    static ColunaListagem colunaDaGrade(const ui::DBGrid& grid, int column, Qt::Alignment header,
                                        Qt::Alignment data);
    // Builds the listing over rows: per column a bold caption in header and the field in detail as
    // the grid shows it (its mask; a check box or a Boolean as "Sim"/"Não"), side by side; the page turns to
    // landscape at the first column that does not fit in portrait, and a column that does not fit even then
    // is left out.
    void montaListagem(report::Band& header, report::Band& detail, db::DataSet& rows,
                       const std::vector<ColunaListagem>& columns);

private:
    void deslocaRodapeParaPaisagem();

    report::Shape& m_linhaCabecalho;
    report::Shape& m_linhaRodape;
};

} // namespace xelpa
