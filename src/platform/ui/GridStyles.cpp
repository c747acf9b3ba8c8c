/*
 * Holds grid styles and the style sheets that refer to them by index, and copies a chosen sheet's
 * fonts and colours onto a grid. Styles are added first, since a sheet stores the index AddStyle
 * returned. Apply finds the sheet by name, then resolves each part to a style.
 */
#include "platform/ui/GridStyles.h"

#include "platform/core/Exception.h"
#include "platform/ui/DBGrid.h"

#include <QHeaderView>

namespace ui {

StyleRepository::StyleRepository(QObject* parent)
    : QObject(parent) {}

int StyleRepository::AddStyle(const GridStyle& style) {
    // Styles are only appended, so an index handed out earlier stays valid.
    m_styles.push_back(style);
    return int(m_styles.size()) - 1;
}

void StyleRepository::AddStyleSheet(const GridStyleSheet& sheet) {
    m_sheets.push_back(sheet);
}

const GridStyleSheet* StyleRepository::StyleSheet(const QString& name) const {
    // With duplicate names the first sheet added wins. The pointer returned refers into the
    // vector, and a later AddStyleSheet may invalidate it.
    for (const GridStyleSheet& s : m_sheets)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const GridStyle* StyleRepository::StyleOf(const GridStyleSheet& sheet, GridPart part) const {
    const int i = sheet.styles.value(part, -1);
    // A part missing from the sheet gives -1; that and an index past the end both yield null.
    return i >= 0 && i < int(m_styles.size()) ? &m_styles[i] : nullptr;
}

void StyleRepository::Apply(const QString& sheetName, DBGrid& grid) const {
    const GridStyleSheet* sheet = StyleSheet(sheetName);
    // Raised before the grid is touched, so its look stays as it was.
    if (!sheet)
        throw core::Exception(QStringLiteral("Folha de estilos não encontrada: %1").arg(sheetName));
    // Starts from the grid's current palette, so parts without a style and colours left invalid
    // keep what they had.
    QPalette palette = grid.palette();
    const auto set = [&](GridPart part, QPalette::ColorGroup group, QPalette::ColorRole back,
                         QPalette::ColorRole text) {
        if (const GridStyle* s = StyleOf(*sheet, part)) {
            if (s->color.isValid())
                palette.setColor(group, back, s->color);
            if (s->textColor.isValid())
                palette.setColor(group, text, s->textColor);
        }
    };
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        set(GridPart::Content, g, QPalette::Base, QPalette::Text);
        set(GridPart::ContentOdd, g, QPalette::AlternateBase, QPalette::Text);
    }
    set(GridPart::Selection, QPalette::Active, QPalette::Highlight, QPalette::HighlightedText);
    set(GridPart::Inactive, QPalette::Inactive, QPalette::Highlight, QPalette::HighlightedText);
    grid.setPalette(palette);
    // Unlike the colours, the font is applied whenever the style exists.
    if (const GridStyle* content = StyleOf(*sheet, GridPart::Content))
        grid.setFont(content->font);
    if (const GridStyle* header = StyleOf(*sheet, GridPart::Header)) {
        QPalette hp = grid.horizontalHeader()->palette();
        if (header->color.isValid())
            hp.setColor(QPalette::Button, header->color);
        if (header->textColor.isValid())
            hp.setColor(QPalette::ButtonText, header->textColor);
        grid.horizontalHeader()->setPalette(hp);
        grid.horizontalHeader()->setFont(header->font);
    }
}

} // namespace ui
