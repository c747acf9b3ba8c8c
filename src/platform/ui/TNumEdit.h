#pragma once
// The numeric edit box: keeps its number as text with a fixed count of decimals, filters the keys
// typed, shows thousand separators while it does not have the focus, checks an optional range
// when the focus leaves, and hands the value over as a double, or exactly as a decimal. The
// decimal separator is the system's (',' by default, Brazilian number format).

#include "platform/core/Decimal.h"

#include <QLineEdit>
#include <functional>
#include <optional>

namespace ui {

class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent = nullptr);

    Qt::Alignment Alignment() const { return alignment(); }
    void SetAlignment(Qt::Alignment a);
    int Decimals() const { return m_decimals; }
    void SetDecimals(int decimals);
    double MaxValue() const { return m_maxValue; }
    void SetMaxValue(double v) { m_maxValue = v; }
    double MinValue() const { return m_minValue; }
    void SetMinValue(double v) { m_minValue = v; }
    bool ShowSeparator() const { return m_showSeparator; }
    void SetShowSeparator(bool on);

    double Value() const;
    // The value exactly as typed; more than 38 digits raise core::DecimalError.
    core::Decimal DecimalValue() const;
    // The text becomes the value with Decimals() decimals, halves rounded away from zero.
    void SetValue(double v);
    void SetValue(const core::Decimal& v);

    // Called when the focus leaves with a value out of range; without it the machine beeps.
    std::function<void(TNumEdit&)> OnOutOfRange;

    // The text read as a number: the digits and the first decimal separator, negative when the
    // text begins with "-".
    static double TextoParaValor(const QString& text);
    // The text shown without the focus.
    QString DisplayText() const;
    // Whether the value passes the range check.
    bool InRange() const;

    static QChar DecimalSeparator();
    static void SetDecimalSeparator(QChar c);
    static QChar ThousandSeparator();

signals:
    // The focus left with a value in range (the control's exit event).
    void Exit();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // The typed number: the digits and the first decimal separator, negative when the text
    // begins with "-"; nothing when it does not fit in a decimal.
    static std::optional<core::Decimal> typedDecimal(const QString& text);
    // The value (0 for the design-time placeholder), as typedDecimal.
    std::optional<core::Decimal> currentDecimal() const;
    QString fixedText(const core::Decimal& v) const;
    // The text with fixed decimals, or the text as it stands when it holds no decimal that fits.
    QString fixedTextOrTyped() const;
    void refuse(QKeyEvent* e);
    bool allSelected() const;

    int m_decimals = 2;
    double m_maxValue = 0;
    double m_minValue = 0;
    bool m_showSeparator = true;
    bool m_refocusing = false;
    // The focus came with a mouse press that the box has not handled yet.
    bool m_focusByClick = false;
};

} // namespace ui
