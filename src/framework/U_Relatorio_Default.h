#pragma once
// Base of the module's simple banded reports (the grid listing, the receipt, the single-invoice
// report): the page frame of ReportFrameBase on A4 portrait, not printed without rows. The logo
// is loaded before the report prints.

#include "framework/ReportFrameBase.h"

namespace xelpa {

class TF_Relatorio_Default : public ReportFrameBase {
public:
    TF_Relatorio_Default();

    // Header line and footer line.
    report::Shape& QRShape1;
    report::Shape& QRShape2;

    // Before the report prints: the logo step.
    void F_Relatorio_DefaultBeforePrint();
};

} // namespace xelpa
