#pragma once
// Enter as next field. Installed on a form, it looks at every Enter pressed in that form before
// the focused control does (the form's key preview):
//   - in a grid, with `gridColumns`, Enter moves the grid's current column one to the right,
//     wrapping to the first, and the grid still sees the key;
//   - in a memo, with `memoKeepsEnter`, Enter is left to the memo (a new line);
//   - on a focused button, Enter clicks it;
//   - anywhere else Enter is consumed and the focus moves to the next control in tab order.
// The editor open inside a grid cell keeps its own Enter (it commits the cell).

#include <QObject>
#include <QPointer>

class QWidget;

namespace ui {

struct EnterRule {
    bool gridColumns = true;
    bool memoKeepsEnter = false;
};

// The rules of the base forms.
namespace EnterRules {
inline constexpr EnterRule SingleForm{true, false};
inline constexpr EnterRule SingleForm5{true, true};
inline constexpr EnterRule Filter{true, true};
inline constexpr EnterRule Filter5{true, false};
inline constexpr EnterRule EntryGrid2{false, false};
inline constexpr EnterRule EntryGrid5{true, false};
inline constexpr EnterRule DetailGrid{true, true};
inline constexpr EnterRule PrintForm5{true, true};
} // namespace EnterRules

class EnterAsTab : public QObject {
    Q_OBJECT
public:
    // Installs the rule on the form (owned by the form); replaces an earlier one.
    static EnterAsTab* Install(QWidget* form, EnterRule rule);

    EnterRule Rule() const { return m_rule; }
    void SetRule(EnterRule rule) { m_rule = rule; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EnterAsTab(QWidget* form, EnterRule rule);
    bool handleEnter(QWidget* focus);

    QPointer<QWidget> m_form;
    EnterRule m_rule;
};

// Moves the focus from the form's focused control to the next one in tab order.
void FocusNextControl(QWidget* form);

} // namespace ui
