#pragma once
// Twin of TF_Relatorio_Default: the same page frame, printed also without rows, with the title
// "Visualização" and the product name after a blank; the logo is loaded before the report and
// before the page header print (once, as the step itself ensures).

#include "framework/ReportFrameBase.h"

namespace xelpa {

class TF_Relatorio_Default5 : public ReportFrameBase {
public:
    TF_Relatorio_Default5();

    // Header line and footer line.
    report::Shape& QRShape2;
    report::Shape& ShapeRodape;

    // The logo step, before the report and before the page header band.
    void QuickRepBeforePrint();
    void QRBand2BeforePrint(bool& PrintBand);
};

} // namespace xelpa
