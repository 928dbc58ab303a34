#include "page_keys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>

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

PageKeys::PageKeys(QWidget& page, Handler handler) : page_(page), handler_(std::move(handler)) {
    qApp->installEventFilter(this);
}

PageKeys::~PageKeys() {
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool PageKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (target == nullptr || !page_.isVisible() || target->window() != page_.window() || IsTextField(target))
        return false;
    // A key a text field left alone travels on to its parents: it is still
    // the text field's.
    const QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && focus->window() == page_.window() && IsTextField(focus)) return false;
    return handler_(static_cast<QKeyEvent&>(*event));
}

}  // namespace kavelo::ui
