/*
 * Sets up a ReportFrameBase report that also prints without rows, and hooks the logo step both to
 * the report and to its QRBand2 band.
 */
#include "framework/U_Relatorio_Default5.h"

namespace xelpa {

TF_Relatorio_Default5::TF_Relatorio_Default5()
    : ReportFrameBase({QStringLiteral("QRShape2"), QStringLiteral("ShapeRodape"),
                       QStringLiteral(" XELPA - Sistemas Corporativos")})
    , QRShape2(linhaCabecalho())
    , ShapeRodape(linhaRodape()) {
    Name = QStringLiteral("QuickRep");
    Title = QStringLiteral("Visualização");
    PrintIfEmpty = true;
    BeforePrint += [this](report::Report&) {
        QuickRepBeforePrint();
    };
    QRBand2.BeforePrint += [this](report::Band&, bool& print) {
        QRBand2BeforePrint(print);
    };
}

void TF_Relatorio_Default5::QuickRepBeforePrint() {
    CarregaLogotipo();
}

// Leaves the print flag alone, so this step has no say in whether the band prints.
void TF_Relatorio_Default5::QRBand2BeforePrint(bool&) {
    CarregaLogotipo();
}

} // namespace xelpa
