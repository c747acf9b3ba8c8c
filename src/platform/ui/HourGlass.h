#pragma once
// The wait cursor for the length of a scope; restored also when the scope ends by an exception.

namespace ui {

class HourGlass {
public:
    HourGlass();
    ~HourGlass();
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;

    // Restores the cursor before the scope ends (idempotent).
    void Restore();

private:
    bool m_active = false;
};

} // namespace ui
