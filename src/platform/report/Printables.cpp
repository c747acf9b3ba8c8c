/*
 * Works out what a band's printables show. A text takes its starting font from the band's report
 * when it is built; Content then makes the string from the PrintState passed in, so one object can
 * give a different text for each row or page. Nothing is measured or drawn here.
 */
#include "platform/report/Printables.h"

#include "platform/db/DataSet.h"
#include "platform/report/Page.h"
#include "platform/report/Report.h"
#include "platform/text/Format.h"

namespace report {

Printable::Printable(Band& band, QString name)
    : Name(std::move(name))
    , m_band(&band) {}

Printable::~Printable() = default;

void Printable::SetBounds(qreal left, qreal top, qreal width, qreal height) {
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

TextPrintable::TextPrintable(Band& band, QString name)
    : Printable(band, std::move(name))
    , Font(band.Owner().Font) {}

Label::Label(Band& band, QString name)
    : TextPrintable(band, std::move(name)) {}

QString Label::Content(const PrintState&) const {
    return Caption;
}

Memo::Memo(Band& band, QString name)
    : TextPrintable(band, std::move(name)) {
    WordWrap = true;
    Stretch = true;
}

QString Memo::Content(const PrintState&) const {
    return Lines.join(QLatin1Char('\n'));
}

DBText::DBText(Band& band, QString name)
    : TextPrintable(band, std::move(name)) {}

QString DBText::Content(const PrintState& state) const {
    // The printable's own dataset wins over the band's rows; a closed or empty one prints as an
    // empty text, and the field is then not looked up.
    const db::DataSet* rows = DataSet ? DataSet : state.Rows;
    if (!rows || !rows->Active() || rows->IsEmpty())
        return {};
    const db::Field& field = rows->FieldByName(DataField);
    // A null value skips the mask, so it is not formatted as a number or a date.
    if (DisplayFormat.isEmpty() || field.IsNull())
        return field.DisplayText();
    if (field.IsNumeric())
        return db::FormatNumber(DisplayFormat, field.Value());
    if (field.DataType() == db::FieldType::Date || field.DataType() == db::FieldType::DateTime)
        return text::FormatDateTime(DisplayFormat, field.AsDateTime());
    return field.DisplayText();
}

SysData::SysData(Band& band, QString name)
    : TextPrintable(band, std::move(name)) {}

QString SysData::Content(const PrintState& state) const {
    switch (Data) {
    case SysDataKind::PageNumber:
        return Text + QString::number(state.Page);
    case SysDataKind::PageCount:
        // The total is unknown while pages are built, so a placeholder character goes into the
        // text.
        return Text + detail::kPageTotal;
    case SysDataKind::Date:
        return Text + text::FormatDateTime(QStringLiteral("dd/mm/yyyy"), state.Started);
    case SysDataKind::Time:
        return Text + text::FormatDateTime(QStringLiteral("hh:nn:ss"), state.Started);
    case SysDataKind::DateTime:
        return Text + text::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), state.Started);
    }
    return Text;
}

Image::Image(Band& band, QString name)
    : Printable(band, std::move(name)) {}

bool Image::LoadFromData(const QByteArray& bytes) {
    // Replaces the picture held before, even when the bytes cannot be read.
    Picture = QImage::fromData(bytes);
    return !Picture.isNull();
}

Shape::Shape(Band& band, QString name)
    : Printable(band, std::move(name)) {}

} // namespace report
