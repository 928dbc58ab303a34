#include "number_spin.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <algorithm>

namespace kavelo::widgets {

namespace {
// The digits of the largest 32-bit number: a longer number is out of every range.
constexpr int kMostDigits = 10;
}  // namespace

NumberSpin::NumberSpin(QWidget* parent) : QAbstractSpinBox(parent) {
    setWrapping(true);
    setAccelerated(false);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Enter belongs to the page: the box itself interprets nothing.
    setKeyboardTracking(false);
    lineEdit()->setText(QStringLiteral("0"));
    lineEdit()->setMaxLength(kMostDigits);
}

QSize NumberSpin::sizeHint() const {
    // The widest digits, the frame and the arrows.
    QSize size = QAbstractSpinBox::sizeHint();
    const int digits = fontMetrics().horizontalAdvance(QString(kMostDigits, QLatin1Char('8')));
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QSize room = style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(digits + 4, size.height()), this);
    size.setWidth(std::max(size.width(), room.width()));
    return size;
}

QSize NumberSpin::minimumSizeHint() const { return sizeHint(); }

void NumberSpin::SetRange(std::int32_t lowest, std::int32_t highest) {
    lowest_ = std::min(lowest, highest);
    highest_ = std::max(lowest, highest);
    value_ = std::clamp(value_, lowest_, highest_);
}

void NumberSpin::SetValue(std::int32_t value) {
    value_ = std::clamp(value, lowest_, highest_);
    lineEdit()->setText(QString::number(value_));
}

std::int32_t NumberSpin::value() const {
    // An empty box reads as 0; anything else must be a whole number in range.
    const QString shown = lineEdit()->text().trimmed();
    bool ok = true;
    const qlonglong number = shown.isEmpty() ? 0 : shown.toLongLong(&ok);
    if (!ok || number < lowest_ || number > highest_) return value_;
    return static_cast<std::int32_t>(number);
}

void NumberSpin::SetText(const QString& text) { lineEdit()->setText(text); }

void NumberSpin::stepBy(int steps) {
    if (steps == 0) return;
    const std::int64_t next = std::int64_t{value()} + steps;
    // Past an end arrives at the other end.
    if (next > highest_)
        value_ = lowest_;
    else if (next < lowest_)
        value_ = highest_;
    else
        value_ = static_cast<std::int32_t>(next);
    lineEdit()->setText(QString::number(value_));
    lineEdit()->selectAll();
    emit stepped(value_);
}

void NumberSpin::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        event->ignore();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

QAbstractSpinBox::StepEnabled NumberSpin::stepEnabled() const {
    return StepUpEnabled | StepDownEnabled;
}

QValidator::State NumberSpin::validate(QString& input, int&) const {
    for (const QChar c : input)
        if (!c.isDigit()) return QValidator::Invalid;
    return QValidator::Acceptable;
}

}  // namespace kavelo::widgets
