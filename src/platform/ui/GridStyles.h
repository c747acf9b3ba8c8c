#pragma once
// Shared grid looks: a repository of named styles (font and colours) and of style sheets, each
// naming the style that every part of a grid takes. A screen gives a grid a sheet by name.

#include <QColor>
#include <QFont>
#include <QMap>
#include <QObject>
#include <vector>

namespace ui {

class DBGrid;

// The parts of a grid a style sheet dresses.
enum class GridPart {
    Background,
    Content,
    ContentEven,
    ContentOdd,
    FilterBox,
    Footer,
    Group,
    GroupByBox,
    Header,
    Inactive,
    IncSearch,
    Indicator,
    Preview,
    Selection,
    BandBackground,
    BandHeader,
};

struct GridStyle {
    QString name;
    QFont font;
    QColor color;     // background
    QColor textColor; // text
};

struct GridStyleSheet {
    QString name;
    QString caption;
    // Index of the style in the repository for each part it dresses.
    QMap<GridPart, int> styles;
};

class StyleRepository : public QObject {
    Q_OBJECT
public:
    explicit StyleRepository(QObject* parent = nullptr);

    int AddStyle(const GridStyle& style);
    void AddStyleSheet(const GridStyleSheet& sheet);
    const std::vector<GridStyle>& Styles() const { return m_styles; }
    const std::vector<GridStyleSheet>& StyleSheets() const { return m_sheets; }
    // The sheet of that name (any case), or null.
    const GridStyleSheet* StyleSheet(const QString& name) const;
    // The style a sheet gives a part, or null when the sheet leaves the part alone.
    const GridStyle* StyleOf(const GridStyleSheet& sheet, GridPart part) const;

    // Dresses the grid with the sheet: font, content, alternate rows, selection (active and
    // inactive) and header. An unknown sheet raises.
    void Apply(const QString& sheetName, DBGrid& grid) const;

private:
    std::vector<GridStyle> m_styles;
    std::vector<GridStyleSheet> m_sheets;
};

} // namespace ui
