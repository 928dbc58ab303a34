/*
 * An event filter on the whole application offers key presses to a page's handler before the
 * target widget gets them. A press must come from the page's window while the page is visible; the
 * listed combinations then go straight to the handler, the others only outside text fields. The
 * handler's result becomes the filter's: true ends the event there.
 */
#include "page_keys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>
#include <algorithm>

namespace kavelo::ui {

namespace {
bool IsTextField(const QWidget* widget) {
    if (qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QTextEdit*>(widget) != nullptr ||
        qobject_cast<const QAbstractSpinBox*>(widget) != nullptr)
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo != nullptr && combo->isEditable();
}
}  // namespace

PageKeys::PageKeys(QWidget& page, Handler handler, std::vector<QKeyCombination> everywhere)
    : page_(page), handler_(std::move(handler)), everywhere_(std::move(everywhere)) {
    qApp->installEventFilter(this);
}

PageKeys::~PageKeys() {
    // qApp is null once the application object is gone, and the filter list went with it.
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool PageKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* target = qobject_cast<QWidget*>(watched);
    // The filter also sees events for objects that are not widgets, such as the native window;
    // those pass untouched.
    if (target == nullptr || !page_.isVisible() || target->window() != page_.window()) return false;
    auto& key = static_cast<QKeyEvent&>(*event);
    // Without the keypad flag, Ctrl with keypad 0 equals a listed Ctrl+0.
    const QKeyCombination combination(key.modifiers() & ~Qt::KeypadModifier, static_cast<Qt::Key>(key.key()));
    if (std::find(everywhere_.begin(), everywhere_.end(), combination) != everywhere_.end()) return handler_(key);
    if (IsTextField(target)) return false;
    // A key a text field left alone travels on to its parents: it is still
    // the text field's.
    const QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && focus->window() == page_.window() && IsTextField(focus)) return false;
    return handler_(key);
}

}  // namespace kavelo::ui
