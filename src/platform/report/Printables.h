#pragma once
// What a band holds: texts (labels, memos, data fields, system data), pictures and shapes. A
// printable is placed by its left, top, width and height in the report's unit, relative to the
// band's top left corner; its settings are plain members that a layout sets when it is built or
// in a band's BeforePrint handler.

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

namespace db {
class DataSet;
}

namespace report {

class Band;

// What a printable reads while it prints.
struct PrintState {
    // 1-based number of the page being built.
    int Page = 0;
    // The moment the run started: every page shows the same print date and time.
    QDateTime Started;
    // The rows of the band being printed (its own dataset, else the report's).
    db::DataSet* Rows = nullptr;
};

class Printable {
public:
    Printable(Band& band, QString name);
    virtual ~Printable();
    Printable(const Printable&) = delete;
    Printable& operator=(const Printable&) = delete;

    Band& Parent() const { return *m_band; }

    QString Name;
    qreal Left = 0;
    qreal Top = 0;
    qreal Width = 0;
    qreal Height = 0;
    // A disabled printable is not printed (and takes no room).
    bool Enabled = true;
    // Free for the layout's own use (for example, "picture already loaded").
    int Tag = 0;

    qreal Right() const { return Left + Width; }
    void SetBounds(qreal left, qreal top, qreal width, qreal height);

private:
    Band* m_band;
};

// A text in a font, aligned in its rectangle and cut at its edges.
class TextPrintable : public Printable {
public:
    TextPrintable(Band& band, QString name);

    QFont Font;
    QColor Color = Qt::black;
    // Horizontal and vertical alignment in the rectangle.
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignTop;
    // The width follows the text (the left edge stays).
    bool AutoSize = false;
    // Long lines break at word boundaries to the width.
    bool WordWrap = false;
    // The height grows to hold every line, and the band grows with it.
    bool Stretch = false;

    // The text printed now.
    virtual QString Content(const PrintState& state) const = 0;
};

// A fixed text.
class Label : public TextPrintable {
public:
    Label(Band& band, QString name);
    QString Caption;
    QString Content(const PrintState& state) const override;
};

// Fixed lines of text, wrapped to the width, growing downwards.
class Memo : public TextPrintable {
public:
    Memo(Band& band, QString name);
    QStringList Lines;
    QString Content(const PrintState& state) const override;
};

// The value of a field of the current row, as the field shows it, or with a display format (a
// number mask such as "###,###,##0.00" or a date mask such as "dd/mm/yyyy").
class DBText : public TextPrintable {
public:
    DBText(Band& band, QString name);
    // Null: the band's rows.
    db::DataSet* DataSet = nullptr;
    QString DataField;
    QString DisplayFormat;
    // A field that the dataset does not have raises the dataset's error.
    QString Content(const PrintState& state) const override;
};

enum class SysDataKind {
    PageNumber,
    // The number of pages of the run: the whole run is built before the first page goes out.
    PageCount,
    Date,     // dd/mm/yyyy
    Time,     // hh:nn:ss
    DateTime, // dd/mm/yyyy hh:nn:ss
};

// A value of the run, after an optional leading text.
class SysData : public TextPrintable {
public:
    SysData(Band& band, QString name);
    SysDataKind Data = SysDataKind::DateTime;
    QString Text;
    QString Content(const PrintState& state) const override;
};

// A picture. Without Stretch it keeps its own size (from its resolution, 96 dpi when it has none),
// cut at the rectangle; KeepAspect scales it to fit without distortion.
class Image : public Printable {
public:
    Image(Band& band, QString name);
    QImage Picture;
    bool Stretch = false;
    bool KeepAspect = false;
    bool Center = false;
    // Reads a picture from the bytes of an image file (PNG, JPEG, BMP...); false when they are
    // not one, and the picture is then empty.
    bool LoadFromData(const QByteArray& bytes);
};

enum class ShapeKind {
    // Across the middle of the rectangle.
    HorizontalLine,
    VerticalLine,
    Rectangle,
};

class Shape : public Printable {
public:
    Shape(Band& band, QString name);
    ShapeKind Kind = ShapeKind::HorizontalLine;
    // Points (1/72 inch).
    qreal PenWidth = 0.75;
    QColor PenColor = Qt::black;
    // Fill of a rectangle; invalid: not filled.
    QColor BrushColor;
};

} // namespace report
