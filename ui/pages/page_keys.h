#pragma once

#include <QObject>
#include <QWidget>
#include <functional>
#include <vector>

class QKeyEvent;

namespace kavelo::ui {

// Gives a page the keys pressed anywhere in its window while it is the page
// on show, before the control with the focus sees them, except inside a
// text field, where every key keeps its editing meaning. The handler
// returns true for the keys it used; the others go on to the focus.
class PageKeys : public QObject {
public:
    using Handler = std::function<bool(QKeyEvent&)>;
    // everywhere: the keys that reach the handler also inside a text field
    // (shortcuts a text field has no use for).
    PageKeys(QWidget& page, Handler handler, std::vector<QKeyCombination> everywhere = {});
    ~PageKeys() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& page_;
    Handler handler_;
    std::vector<QKeyCombination> everywhere_;
};

}  // namespace kavelo::ui
