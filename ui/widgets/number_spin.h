#pragma once

#include <QAbstractSpinBox>
#include <cstdint>

namespace kavelo::widgets {

// A number box with arrows for a physical number, a direction or an action.
// The text is free to hold any number, also one out of range or too large
// for 32 bits: what it means is the page's to say when Enter is pressed.
// The arrows, Up and Down and the wheel step within [lowest, highest],
// wrapping past either end, from the number in the box when it is one in
// range; each new value is written back as plain digits. Every step is
// reported, also one that could not move.
class NumberSpin : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit NumberSpin(QWidget* parent = nullptr);

    void SetRange(std::int32_t lowest, std::int32_t highest);
    std::int32_t lowest() const { return lowest_; }
    std::int32_t highest() const { return highest_; }
    // Kept inside the range and shown.
    void SetValue(std::int32_t value);
    // The number in the box when it is one in range (an empty box reads as
    // 0), else the value last set or stepped to.
    std::int32_t value() const;
    // Replaces the text as a program does, without stepping.
    void SetText(const QString& text);

    void stepBy(int steps) override;

    // Wide enough for every digit the box takes.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void stepped(std::int32_t value);

protected:
    // Page Up and Page Down are not the box's: they travel on to the page
    // and the window.
    void keyPressEvent(QKeyEvent* event) override;
    StepEnabled stepEnabled() const override;
    // Typing accepts digits only, as many as the largest 32-bit number has.
    QValidator::State validate(QString& input, int& position) const override;

private:
    std::int32_t lowest_ = 0;
    std::int32_t highest_ = 0;
    std::int32_t value_ = 0;
};

}  // namespace kavelo::widgets
