/*
 * Steps a number by mouse, by a held arrow or by the arrow keys in the buddy, and keeps it in
 * range. Each of these inputs ends in Step, which takes in what was typed in the buddy, moves
 * position_, writes it back and then tells the dialog. With kSetBuddyInt the buddy's text and
 * position_ are two copies of one value, and the text wins whenever it is a valid number in range.
 */
#include "up_down.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>

#include "controls.h"
#include "dialog.h"

namespace kavelo::platform {

namespace {
// Holding an arrow steps once, then again after a pause, then steadily.
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 80;
}  // namespace

UpDown::UpDown(Dialog& dialog, const ControlTemplate& control)
    : QWidget(&dialog),
      dialog_(dialog),
      id_(control.id),
      wrap_((control.style & kWrap) != 0),
      setBuddyInt_((control.style & kSetBuddyInt) != 0),
      arrowKeys_((control.style & kArrowKeys) != 0) {
    setFocusPolicy(Qt::NoFocus);
    repeat_.setInterval(kRepeatIntervalMs);
    // The first timeout comes after the longer delay given to start; setting the interval here
    // makes the following ones come at the steady rate.
    QObject::connect(&repeat_, &QTimer::timeout, this, [this] {
        repeat_.setInterval(kRepeatIntervalMs);
        if (held_ != 0) Step(held_);
    });
}

void UpDown::SetBuddy(Edit* buddy) {
    // The old buddy must lose the filter, or its arrow keys would go on stepping this control.
    if (buddy_ != nullptr) buddy_->removeEventFilter(this);
    buddy_ = buddy;
    if (buddy_ != nullptr && arrowKeys_) buddy_->installEventFilter(this);
}

// lowest may be greater than highest, which reverses the direction of the arrows. The position is
// not adjusted here.
void UpDown::SetRange32(std::int32_t lowest, std::int32_t highest) {
    lowest_ = lowest;
    highest_ = highest;
}

bool UpDown::InRange(std::int64_t value) const {
    return value >= std::min(lowest_, highest_) && value <= std::max(lowest_, highest_);
}

void UpDown::SetPos32(std::int32_t position) {
    // std::clamp needs its limits in order, which a reversed range does not give.
    position_ = std::clamp(position, std::min(lowest_, highest_), std::max(lowest_, highest_));
    WriteBuddy();
}

std::int32_t UpDown::GetPos32() {
    TakeBuddyValue();
    return position_;
}

// On false position_ keeps its last good value: with a range of 0 to 59, a typed 75 is ignored and
// the next step starts from the old position.
bool UpDown::TakeBuddyValue() {
    if (buddy_ == nullptr || !setBuddyInt_) return false;
    bool ok = false;
    const qlonglong value = buddy_->text().toLongLong(&ok);
    // An empty box reads as 0; anything else must be a whole number in range.
    const std::int64_t number = buddy_->text().isEmpty() ? 0 : value;
    if ((!ok && !buddy_->text().isEmpty()) || !InRange(number)) return false;
    position_ = static_cast<std::int32_t>(number);
    return true;
}

void UpDown::WriteBuddy() {
    if (buddy_ != nullptr && setBuddyInt_) buddy_->setText(QString::number(position_));
}

void UpDown::Step(int direction) {
    // With a range from 10 to 0, up from 5 gives 4. Up from 0 gives -1, which is out of range, and
    // with wrapping arrives at 10.
    TakeBuddyValue();
    // Up moves towards the highest end of the range, wherever that lies.
    const int delta = highest_ >= lowest_ ? direction : -direction;
    // Computed in 64 bits, so a step past the largest 32-bit value is seen as out of range instead
    // of overflowing.
    const std::int64_t next = static_cast<std::int64_t>(position_) + delta;
    bool moved = true;
    if (InRange(next)) {
        position_ = static_cast<std::int32_t>(next);
    } else if (wrap_) {
        position_ = delta > 0 ? std::min(lowest_, highest_) : std::max(lowest_, highest_);
    } else {
        moved = false;
    }
    // The buddy is written before the message goes out, so a handler that reads it finds the new
    // value. The message carries 16 bits of the position: -1 travels as 0xFFFF and SignedHighWord
    // reads it back as -1.
    if (moved) WriteBuddy();
    // The dialog hears of every step, moved or not.
    dialog_.SendMessage(kWmVScroll, MakeWParam(kSbThumbPosition, position_), id_);
}

void UpDown::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int half = height() / 2;
    // An odd height gives its spare pixel to the lower arrow: 17 splits into 8 and 9.
    const QRect arrows[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    for (int i = 0; i < 2; ++i) {
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = arrows[i];
        const bool down = (i == 0 && pressed_ > 0) || (i == 1 && pressed_ < 0);
        button.state = QStyle::State_Enabled | (down ? QStyle::State_Sunken : QStyle::State_Raised);
        style()->drawControl(QStyle::CE_PushButtonBevel, &button, &painter, this);
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = arrows[i].adjusted(2, 1, -2, -1);
        style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow,
                               &painter, this);
    }
}

void UpDown::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    held_ = pressed_ = event->position().y() < height() / 2.0 ? +1 : -1;
    update();
    // The first step happens at once, and the timer then covers only the repeats.
    Step(held_);
    repeat_.start(kRepeatDelayMs);
}

void UpDown::mouseReleaseEvent(QMouseEvent*) {
    held_ = pressed_ = 0;
    repeat_.stop();
    update();
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    // The event type is tested first: the buddy also sends events while it is
    // being destroyed, when it is no longer an Edit to compare with.
    if (event->type() == QEvent::KeyPress && watched == buddy_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            Step(key->key() == Qt::Key_Up ? +1 : -1);
            // Consumes the key, so the edit does not act on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kavelo::platform
