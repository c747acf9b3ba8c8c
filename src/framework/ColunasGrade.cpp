/*
 * Turns a compact list of column descriptions into grid columns through one shared loop, either
 * leaving each column in the band its description gives or placing the whole list under a newly
 * added band.
 */
#include "framework/ColunasGrade.h"

#include "platform/ui/DBGrid.h"

namespace xelpa {

namespace {

void adiciona(ui::DBGrid& grade, std::initializer_list<ColunaGrade> colunas, int banda) {
    bool rodape = false;
    for (const ColunaGrade& c : colunas) {
        // A summed or compared footer without a mask of its own shows the column's mask.
        const bool mascaraDaColuna =
            !*c.formatoRodape && c.rodape != ui::SummaryKind::None && c.rodape != ui::SummaryKind::Count;
        // With formato "0.00" and an empty formatoRodape, a summed column gets the footer mask
        // "0.00", while a counted one keeps the empty mask. A negative banda means that the
        // column's own band applies.
        grade.AddColumn({.fieldName = QLatin1String(c.campo),
                         .caption = QString::fromUtf8(c.titulo),
                         .width = c.largura,
                         .visible = c.visivel,
                         .displayFormat = QString::fromUtf8(c.formato),
                         .readOnly = c.somenteLeitura,
                         .checkBox = c.caixa,
                         .footerKind = c.rodape,
                         .footerFormat = QString::fromUtf8(mascaraDaColuna ? c.formato : c.formatoRodape),
                         .band = banda < 0 ? c.banda : banda});
        rodape = rodape || c.rodape != ui::SummaryKind::None;
    }
    // The footer is switched on here but not off, so a list without footers leaves the grid's
    // setting alone.
    if (rodape)
        grade.SetFooterVisible(true);
}

} // namespace

void ColunasGrade(ui::DBGrid& grade, std::initializer_list<ColunaGrade> colunas) {
    adiciona(grade, colunas, -1);
}

void ColunasGrade(ui::DBGrid& grade, const char* banda, std::initializer_list<ColunaGrade> colunas) {
    adiciona(grade, colunas, grade.AddBand(QString::fromUtf8(banda)));
}

} // namespace xelpa
