#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "dialog_template.h"

namespace kavelo::platform {

class Dialog;
class Edit;

// The up-down control: a pair of arrows that step a 32-bit value inside a
// range. It reports every step to its dialog as WM_VSCROLL with the thumb
// position code and the new value, sent in any case, also when the value
// could not move. With a buddy edit it takes a valid number typed there as
// its value before stepping and writes each new value back as plain
// digits.
class UpDown : public QWidget {
public:
    UpDown(Dialog& dialog, const ControlTemplate& control);

    void SetBuddy(Edit* buddy);
    Edit* buddy() const { return buddy_; }

    // The range may be inverted (lowest above highest); the up arrow then
    // steps downwards.
    void SetRange32(std::int32_t lowest, std::int32_t highest);
    std::int32_t lowest() const { return lowest_; }
    std::int32_t highest() const { return highest_; }
    // Keeps the value inside the range and shows it in the buddy.
    void SetPos32(std::int32_t position);
    // The value, taken from the buddy first when it holds a number in range.
    std::int32_t GetPos32();

    // One click of an arrow: +1 up, -1 down.
    void Step(int direction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool InRange(std::int64_t value) const;
    bool TakeBuddyValue();
    void WriteBuddy();

    Dialog& dialog_;
    int id_;
    bool wrap_;
    bool setBuddyInt_;
    bool arrowKeys_;
    QPointer<Edit> buddy_;
    std::int32_t lowest_ = 0;
    std::int32_t highest_ = 100;
    std::int32_t position_ = 0;
    int held_ = 0;      // arrow held down: +1, -1, or 0
    int pressed_ = 0;   // arrow drawn pressed
    QTimer repeat_;
};

}  // namespace kavelo::platform
