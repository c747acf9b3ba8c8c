/*
 * Fixes the settings of a ReportFrameBase report and hooks the logo step to BeforePrint; the line
 * references come from the base's accessors, so they rely on the base being built first.
 */
#include "framework/U_Relatorio_Default.h"

namespace xelpa {

TF_Relatorio_Default::TF_Relatorio_Default()
    : ReportFrameBase({QStringLiteral("QRShape1"), QStringLiteral("QRShape2"),
                       QStringLiteral("XELPA - Sistemas Corporativos")})
    , QRShape1(linhaCabecalho())
    , QRShape2(linhaRodape()) {
    Name = QStringLiteral("F_Relatorio_Default");
    PrintIfEmpty = false;
    BeforePrint += [this](report::Report&) {
        F_Relatorio_DefaultBeforePrint();
    };
}

void TF_Relatorio_Default::F_Relatorio_DefaultBeforePrint() {
    CarregaLogotipo();
}

} // namespace xelpa
