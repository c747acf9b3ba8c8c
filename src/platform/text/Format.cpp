/*
 * Formats numbers and date-times by text masks, with Brazilian separators and Portuguese names.
 * For a number, formatNumber picks the mask section by sign, scanSection measures its
 * placeholders, the caller's function rounds the digits to that layout, and applySection copies
 * the literals while SectionWriter fills in the digits. Numbers that no section can show fall back
 * to a general format. For a date-time, DateWriter walks the mask run by run and calls itself for
 * the tokens that stand for a whole format. Both kinds of mask share the quote helpers.
 */
#include "platform/text/Format.h"

#include "platform/text/Numbers.h"

#include <array>
#include <cmath>

namespace text {

namespace {

// These are the output's characters. In a mask the roles are the other way round: '.' marks the
// decimal point and ',' asks for thousand separators.
const QChar kDecimalSeparator = QLatin1Char(',');
const QChar kThousandSeparator = QLatin1Char('.');
// Significant digits taken from a double; the Decimal overload does not use this limit.
constexpr int kMaskPrecision = 15;
// With more integer digits than this, a mask without an exponent gives way to the general format.
constexpr int kMaxIntegerDigits = 18;

bool isQuote(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// Index of the quote that closes the quoted text opening at `i`, or the end of the mask.
qsizetype closingQuote(const QString& mask, qsizetype i) {
    // Only the same kind of quote closes the text, so an apostrophe can stand inside double
    // quotes.
    const qsizetype j = mask.indexOf(mask[i], i + 1);
    return j < 0 ? mask.size() : j;
}

// Index just past the quoted text opening at `i`.
qsizetype skipQuoted(const QString& mask, qsizetype i) {
    // For an unclosed quote closingQuote already gives the mask's size, and the cap keeps the
    // index from going one past it.
    return std::min(closingQuote(mask, i) + 1, mask.size());
}

// Copies the quoted text opening at `i` to `out`; returns the index just past it.
qsizetype copyQuoted(const QString& mask, qsizetype i, QString& out) {
    const qsizetype j = closingQuote(mask, i);
    out += QStringView(mask).mid(i + 1, j - i - 1);
    return std::min(j + 1, mask.size());
}

// Start of section `section` (0 positive, 1 negative, 2 zero). A missing or empty section gives
// the first one; an empty first section gives -1 (general format).
qsizetype findSection(const QString& mask, int section) {
    // For "0.00;;zero", section 1 is empty and falls back to index 0, while section 2 starts at
    // the "z". Semicolons inside quotes do not separate sections.
    qsizetype i = 0;
    while (section > 0 && i < mask.size()) {
        const QChar c = mask[i];
        if (isQuote(c)) {
            i = skipQuoted(mask, i);
            continue;
        }
        ++i;
        if (c == QLatin1Char(';') && --section == 0) {
            if (i < mask.size() && mask[i] != QLatin1Char(';'))
                return i;
            break;
        }
    }
    if (mask.isEmpty() || mask[0] == QLatin1Char(';'))
        return -1;
    return 0;
}

// "E+" / "E-" (either case) at `i`.
bool isExponentMark(const QString& mask, qsizetype i) {
    // Without a sign after it, an "E" is plain text in the mask.
    return (mask[i] == QLatin1Char('E') || mask[i] == QLatin1Char('e')) && i + 1 < mask.size() &&
           (mask[i + 1] == QLatin1Char('+') || mask[i + 1] == QLatin1Char('-'));
}

// What one section of a number mask asks for.
struct SectionLayout {
    int digitCount = 0;    // placeholders
    int decimalIndex = -1; // placeholders before the decimal point
    int firstDigit = 0;    // integer positions always shown
    int lastDigit = 0;     // minus the decimal positions always shown
    bool thousandSep = false;
    bool scientific = false;
};

// Measures the section starting at `i` without writing anything. "#,##0.00" gives digitCount 6,
// decimalIndex 4, firstDigit 1, lastDigit -2 and thousandSep set: at least the units digit and two
// decimals are shown.
SectionLayout scanSection(const QString& mask, qsizetype i) {
    SectionLayout s;
    // Larger than the placeholder counts expected of a mask, so a section without any '0' ends
    // with firstDigit 0.
    int firstZero = 32767;
    int lastZero = 0;
    while (i < mask.size() && mask[i] != QLatin1Char(';')) {
        const QChar c = mask[i];
        if (isQuote(c)) {
            i = skipQuoted(mask, i);
            continue;
        }
        if (c == QLatin1Char('#')) {
            ++s.digitCount;
        } else if (c == QLatin1Char('0')) {
            // The leftmost '0' counts: the integer positions to its right are shown too, even
            // where the mask has '#'.
            firstZero = std::min(firstZero, s.digitCount);
            ++s.digitCount;
            lastZero = s.digitCount;
        } else if (c == QLatin1Char('.')) {
            // Only the first point of a section counts.
            if (s.decimalIndex == -1)
                s.decimalIndex = s.digitCount;
        } else if (c == QLatin1Char(',')) {
            s.thousandSep = true;
        } else if (isExponentMark(mask, i)) {
            s.scientific = true;
            i += 2;
            // The zeros after the mark set the exponent's width and must not be counted as
            // placeholders.
            while (i < mask.size() && mask[i] == QLatin1Char('0'))
                ++i;
            continue;
        }
        ++i;
    }
    if (s.decimalIndex == -1)
        s.decimalIndex = s.digitCount;
    s.lastDigit = std::min(0, s.decimalIndex - lastZero);
    s.firstDigit = std::max(0, s.decimalIndex - firstZero);
    return s;
}

// Writes the digits of a number into the placeholders of one section.
class SectionWriter {
public:
    // Keeps references to the layout and to the record's digits, so both must outlive the writer.
    // m_digitPlace is the position to be written next: 1 is the units, 0 the first decimal, -1 the
    // second. m_digitDelta is the number's integer digits minus the integer placeholders. 1234.5
    // in "#,##0.00" starts at place 4 with delta 0.
    SectionWriter(const SectionLayout& layout, const FloatRec& rec)
        : m_layout(layout)
        , m_digits(rec.Digits) {
        if (layout.scientific) {
            // With an exponent the digits start at the first placeholder whatever the number's
            // size; the exponent makes up for the shift.
            m_digitPlace = layout.decimalIndex;
            m_digitDelta = 0;
        } else {
            m_digitPlace = rec.Exponent;
            m_digitDelta = rec.Exponent - layout.decimalIndex;
            // A number shorter than the mask starts at the mask's leftmost place: 5 in "000"
            // starts at place 3 with delta -2, which gives two zeros and then the 5.
            m_digitPlace = std::max(m_digitPlace, layout.decimalIndex);
        }
    }

    void placeholder(QString& out) {
        if (m_digitDelta == 0) {
            put(out, true);
        } else if (m_digitDelta < 0) {
            // A position left of the number's first digit: a zero only where one is required.
            ++m_digitDelta;
            if (m_digitPlace <= m_layout.firstDigit)
                put(out, false);
            else
                --m_digitPlace;
        } else {
            // More integer digits than placeholders: they all go to the first placeholder.
            while (m_digitDelta > 0) {
                // 12345 in "0" has delta 4: four digits are written here and the fifth just below,
                // all for one placeholder.
                put(out, true);
                --m_digitDelta;
            }
            put(out, true);
        }
    }

private:
    // Writes one character at m_digitPlace and moves one place to the right. Once the digits run
    // out, required places and integer places get '0': 1234.5 in "#,##0.00" ends as "1.234,50".
    void put(QString& out, bool fromNumber) {
        QChar c = QLatin1Char('0');
        if (fromNumber) {
            if (m_next < m_digits.size()) {
                c = m_digits[m_next++];
            } else if (m_digitPlace <= m_layout.lastDigit) {
                // The place still moves on although nothing is written, so 5 in "0.##" gives "5"
                // without a comma.
                --m_digitPlace; // optional decimal position without a digit
                return;
            }
        }
        // The separator goes out together with the first decimal, so it never appears without one.
        if (m_digitPlace == 0) {
            out += kDecimalSeparator;
            out += c;
        } else {
            out += c;
            // True at places 4, 7, 10 and so on; the units at place 1 are left out, or a separator
            // would follow the last integer digit.
            if (m_layout.thousandSep && m_digitPlace > 1 && m_digitPlace % 3 == 1)
                out += kThousandSeparator;
        }
        --m_digitPlace;
    }

    const SectionLayout& m_layout;
    const QString& m_digits;
    qsizetype m_next = 0;
    int m_digitPlace = 0;
    int m_digitDelta = 0;
};

QString applySection(const QString& mask, qsizetype i, const SectionLayout& layout, const FloatRec& rec,
                     bool minusSign) {
    QString out;
    // The sign goes before everything in the section, including literal text that precedes the
    // first placeholder.
    if (minusSign)
        out += QLatin1Char('-');
    SectionWriter writer(layout, rec);
    while (i < mask.size() && mask[i] != QLatin1Char(';')) {
        const QChar c = mask[i];
        if (isQuote(c)) {
            i = copyQuoted(mask, i, out);
            continue;
        }
        if (c == QLatin1Char('#') || c == QLatin1Char('0')) {
            writer.placeholder(out);
        } else if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            // placed by the writer
        } else if (isExponentMark(mask, i)) {
            const bool plus = mask[i + 1] == QLatin1Char('+');
            out += c;
            i += 2;
            int expDigits = 0;
            while (i < mask.size() && mask[i] == QLatin1Char('0')) {
                ++expDigits;
                ++i;
            }
            // The power of ten left over once decimalIndex digits stand before the point. 1234.5
            // in "0.00E+00" has 4 - 1 = 3 and gives "1,23E+03". A number without digits counts as
            // 1, so the same mask shows zero with exponent 0.
            const int exponent = (rec.Digits.isEmpty() ? 1 : rec.Exponent) - layout.decimalIndex;
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (plus)
                out += QLatin1Char('+');
            // Pads to the number of zeros in the mask, at most four; a longer exponent is not cut.
            out +=
                QString::number(std::abs(exponent)).rightJustified(std::min(expDigits, 4), QLatin1Char('0'));
            continue;
        } else {
            out += c;
        }
        ++i;
    }
    return out;
}

} // namespace

namespace {

// The mask's sections over a number's sign (-1, 0, 1), its digits as a section asks for them
// (`digits(layout)`), and its general format for what no section can show.
template <typename Digits, typename General>
QString formatNumber(const QString& mask, int sign, Digits digits, General general) {
    // Sign 0 starts at the zero section. The loop below runs at most twice, because only a section
    // other than 2 can start it again.
    int section = sign > 0 ? 0 : (sign < 0 ? 1 : 2);
    for (;;) {
        const qsizetype start = findSection(mask, section);
        if (start < 0)
            return general();
        const SectionLayout layout = scanSection(mask, start);
        const FloatRec rec = digits(layout);
        if (!layout.scientific && rec.Exponent > kMaxIntegerDigits)
            return general();
        // The digits are asked for again after the switch, as the zero section may have a layout
        // of its own. With "0.00;(0.00)", -0.001 ends as "0,00".
        if (rec.Digits.isEmpty() && section != 2) {
            section = 2; // rounded to zero: the zero section, without a sign
            continue;
        }
        // Only a negative number shown by the first section gets a minus. A negative section of
        // its own starts past index 0 and brings its own marks: -5 gives "-5,00" with "0.00" but
        // "(5,00)" with "0.00;(0.00)".
        const bool minusSign = sign < 0 && section == 1 && start == 0;
        return applySection(mask, start, layout, rec, minusSign);
    }
}

} // namespace

QString FormatFloat(const QString& mask, double value) {
    // Must come before the sign is taken: NaN compares false both ways and would land in the zero
    // section.
    if (std::isnan(value) || std::isinf(value))
        return FloatToStrBR(value);
    const auto digits = [value](const SectionLayout& layout) {
        if (layout.scientific)
            return FloatToDecimal(value, std::clamp(layout.digitCount, 1, kMaskPrecision), kAnyDecimals);
        // The last argument is the count of placeholders after the point, so "0.0#" rounds to at
        // most two decimals.
        return FloatToDecimal(value, kMaskPrecision, layout.digitCount - layout.decimalIndex);
    };
    return formatNumber(mask, value > 0 ? 1 : (value < 0 ? -1 : 0), digits,
                        [value] { return FloatToStrBR(value); });
}

QString FormatFloat(const QString& mask, const core::Decimal& value) {
    // Every digit counts: no cut to 15 significant digits before the mask's rounding.
    const auto digits = [&value](const SectionLayout& layout) {
        // At least one digit is asked for, even if the section has no placeholder before its
        // exponent.
        if (layout.scientific)
            return DecimalToFloatRec(value, std::max(layout.digitCount, 1), kAnyDecimals);
        return DecimalToFloatRec(value, kAnyDecimals, layout.digitCount - layout.decimalIndex);
    };
    return formatNumber(mask, value.Sign(), digits, [&value] { return DecimalToStrBR(value); });
}

namespace {

const std::array<const char*, 12> kLongMonthNames = {"janeiro",  "fevereiro", "março",    "abril",
                                                     "maio",     "junho",     "julho",    "agosto",
                                                     "setembro", "outubro",   "novembro", "dezembro"};
const std::array<const char*, 12> kShortMonthNames = {"jan", "fev", "mar", "abr", "mai", "jun",
                                                      "jul", "ago", "set", "out", "nov", "dez"};
// Sunday first.
const std::array<const char*, 7> kLongDayNames = {
    "domingo", "segunda-feira", "terça-feira", "quarta-feira", "quinta-feira", "sexta-feira", "sábado"};
const std::array<const char*, 7> kShortDayNames = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};

const QString kShortDateFormat = QStringLiteral("dd/mm/yyyy");
// The " de " parts are quoted because an unquoted "d" would be read as the day.
const QString kLongDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
const QString kShortTimeFormat = QStringLiteral("hh:nn");
const QString kLongTimeFormat = QStringLiteral("hh:nn:ss");
const QString kTimeAM = QStringLiteral("AM");
const QString kTimePM = QStringLiteral("PM");

// Nested masks (c, ddddd, dddddd, t, tt) are expanded one level deep only.
constexpr int kMaxNesting = 2;

// The width is a minimum: 12 with width 1 stays "12".
QString number(int value, int width) {
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// Sunday 0 .. Saturday 6
int dayIndex(const QDate& d) {
    // QDate counts Monday as 1 and Sunday as 7, so the remainder moves Sunday to 0 and leaves the
    // other days as they are.
    return d.dayOfWeek() % 7;
}

// Writes one date-time by a mask. The date and time stay fixed, while the text grows in the
// caller's `out`, so nested formats add to the same string.
class DateWriter {
public:
    explicit DateWriter(const QDateTime& value)
        : m_date(value.date())
        , m_time(value.time()) {}

    // Level 0 is the caller's mask and level 1 a format that one of its tokens stands for.
    // lastToken and use12Hour belong to one call, so a nested format starts with its own.
    void append(const QString& mask, QString& out, int level) {
        if (level >= kMaxNesting)
            return;
        QChar lastToken = QLatin1Char(' ');
        bool use12Hour = false;
        qsizetype i = 0;
        while (i < mask.size()) {
            const QChar starter = mask[i];
            const qsizetype count = runLength(mask, i);
            QChar token = starter.toUpper();
            if (token.unicode() >= 'A' && token.unicode() <= 'Z') {
                // An "m" run is the minutes when the last letter token was an hour: "hh:mm" gives
                // minutes, "dd/mm" the month. Separators and quoted text in between do not break
                // the link.
                if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
                    token = QLatin1Char('N');
                lastToken = token;
            }
            switch (token.unicode()) {
            case 'Y':
                // One or two letters give the year's last two digits, three or more give four.
                out += count <= 2 ? number(m_date.year() % 100, 2) : number(m_date.year(), 4);
                i += count;
                break;
            case 'M':
                out += monthText(count);
                i += count;
                break;
            case 'D':
                dayText(count, out, level);
                i += count;
                break;
            case 'H': {
                // The marker usually stands after the hour, so it has to be looked for ahead. Once
                // found, the 12-hour clock holds for the rest of this mask.
                use12Hour = use12Hour || amPmFollows(mask, i + count);
                int hour = m_time.hour();
                if (use12Hour)
                    hour = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
                out += number(hour, count >= 2 ? 2 : 1);
                i += count;
                break;
            }
            case 'N':
                out += number(m_time.minute(), count >= 2 ? 2 : 1);
                i += count;
                break;
            case 'S':
                out += number(m_time.second(), count >= 2 ? 2 : 1);
                i += count;
                break;
            case 'Z':
                // Whole milliseconds, not a decimal fraction: 7 gives "7" for "z" and "007" for
                // "zzz".
                out += number(m_time.msec(), int(std::min<qsizetype>(count, 3)));
                i += count;
                break;
            case 'T':
                append(count == 1 ? kShortTimeFormat : kLongTimeFormat, out, level + 1);
                i += count;
                break;
            case 'C':
                append(kShortDateFormat, out, level + 1);
                // At midnight "c" writes the date alone; milliseconds do not count here.
                if (m_time.hour() != 0 || m_time.minute() != 0 || m_time.second() != 0) {
                    out += QLatin1Char(' ');
                    append(kLongTimeFormat, out, level + 1);
                }
                i += count;
                break;
            case 'A':
                // The markers are not runs of one letter, so amPm itself returns where the mask
                // goes on.
                i = amPm(mask, i, out, use12Hour);
                break;
            case '\'':
            case '"':
                i = copyQuoted(mask, i, out);
                break;
            default:
                out += starter; // '/', ':' and any other character stand for themselves
                ++i;
                break;
            }
        }
    }

private:
    static qsizetype runLength(const QString& mask, qsizetype i) {
        qsizetype n = 1;
        while (i + n < mask.size() && mask[i + n] == mask[i])
            ++n;
        return n;
    }

    static bool startsWithCi(const QString& mask, qsizetype i, QLatin1StringView what) {
        return QStringView(mask).mid(i).startsWith(what, Qt::CaseInsensitive);
    }

    // Whether an am/pm marker follows before the next hour, outside quotes.
    static bool amPmFollows(const QString& mask, qsizetype i) {
        // The first unquoted "a" decides: if it does not open a marker, as in "aaa", the answer is
        // false even if a marker comes later.
        bool quoted = false;
        for (; i < mask.size(); ++i) {
            const QChar c = mask[i];
            if (isQuote(c)) {
                quoted = !quoted;
            } else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('A'))) {
                return startsWithCi(mask, i, QLatin1StringView("am/pm")) ||
                       startsWithCi(mask, i, QLatin1StringView("a/p")) ||
                       startsWithCi(mask, i, QLatin1StringView("ampm"));
            } else if (!quoted && (c == QLatin1Char('h') || c == QLatin1Char('H'))) {
                return false;
            }
        }
        return false;
    }

    // am/pm, a/p (keeping the mask's case), ampm, aaa and aaaa (day names); a lone "a" is text.
    qsizetype amPm(const QString& mask, qsizetype i, QString& out, bool& use12Hour) const {
        const bool pm = m_time.hour() >= 12;
        if (startsWithCi(mask, i, QLatin1StringView("am/pm"))) {
            // Copied from the mask to keep its case: "AM/PM" gives "AM" or "PM", "am/pm" gives
            // "am" or "pm".
            out += mask.mid(pm ? i + 3 : i, 2);
            use12Hour = true;
            return i + 5;
        }
        if (startsWithCi(mask, i, QLatin1StringView("a/p"))) {
            out += mask[pm ? i + 2 : i];
            use12Hour = true;
            return i + 3;
        }
        if (startsWithCi(mask, i, QLatin1StringView("ampm"))) {
            out += pm ? kTimePM : kTimeAM;
            use12Hour = true;
            return i + 4;
        }
        // Tested before "aaa", which would also match here and leave a stray "a" in the text.
        if (startsWithCi(mask, i, QLatin1StringView("aaaa"))) {
            out += QString::fromUtf8(kLongDayNames[dayIndex(m_date)]);
            return i + 4;
        }
        if (startsWithCi(mask, i, QLatin1StringView("aaa"))) {
            out += QString::fromUtf8(kShortDayNames[dayIndex(m_date)]);
            return i + 3;
        }
        out += mask[i];
        return i + 1;
    }

    QString monthText(qsizetype count) const {
        const int month = m_date.month();
        // "m" gives "3" for March and "mm" gives "03"; three letters give the short name and four
        // or more the long one.
        if (count <= 2)
            return number(month, int(count));
        if (count == 3)
            return QString::fromUtf8(kShortMonthNames[month - 1]);
        return QString::fromUtf8(kLongMonthNames[month - 1]);
    }

    // Takes `out` and the level, unlike monthText, because five or more letters expand to a whole
    // date format through append.
    void dayText(qsizetype count, QString& out, int level) {
        switch (count) {
        case 1:
        case 2:
            out += number(m_date.day(), int(count));
            break;
        case 3:
            out += QString::fromUtf8(kShortDayNames[dayIndex(m_date)]);
            break;
        case 4:
            out += QString::fromUtf8(kLongDayNames[dayIndex(m_date)]);
            break;
        case 5:
            append(kShortDateFormat, out, level + 1);
            break;
        default:
            append(kLongDateFormat, out, level + 1);
            break;
        }
    }

    QDate m_date;
    QTime m_time;
};

} // namespace

QString FormatDateTime(const QString& mask, const QDateTime& value) {
    // Past this test the month and weekday are in range, which the name tables rely on when they
    // are indexed.
    if (!value.isValid())
        return QString();
    QString out;
    DateWriter(value).append(mask, out, 0);
    return out;
}

} // namespace text
