/*
 * Runs a dialog window from a template: Create sizes it, builds its controls and then initialises
 * it, and CreateControls records them by id for the item functions and by text for later
 * translation. Sent and posted messages, timer ticks, Enter, Escape and closing all meet in
 * WindowProc, which passes them to the On handlers. UpdateData moves values between variables and
 * controls, and OnOK ends the dialog only when saving them succeeds. A modal run waits in a local
 * event loop, which EndDialog stops through loop_; created_ holds back OnSize, painting and
 * posting until the controls exist.
 */
#include "dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QTimerEvent>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "controls.h"
#include "data_exchange.h"
#include "dialogs.h"
#include "resources.h"
#include "translate.h"
#include "up_down.h"

namespace kavelo::platform {

namespace {
// The shortest timer interval; shorter requests are raised to it.
constexpr unsigned kMinimumTimerMs = 10;

const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::registerEventType());

// Carries a message through Qt's event queue, which deletes it after delivery.
class PostedMessage : public QEvent {
public:
    PostedMessage(unsigned id, WParam first, LParam second)
        : QEvent(kPostedMessage), message(id), wParam(first), lParam(second) {}
    unsigned message;
    WParam wParam;
    LParam lParam;
};
}  // namespace

Dialog::Dialog(DialogTemplate dialogTemplate) : template_(std::move(dialogTemplate)) {
    setFont(DialogFont(template_.fontName, template_.fontPoints));
    // Measured from the font just set; template positions and sizes are converted to pixels with
    // these units.
    units_ = DialogBaseUnits(font());
    hide();
}

Dialog::~Dialog() {
    if (loop_ != nullptr) loop_->quit();
}

QSize Dialog::TemplateSize() const {
    return MapDialogRect(units_, 0, 0, template_.cx, template_.cy).size();
}

bool Dialog::Create(QWidget* parent, bool child) {
    // A second call changes nothing, so a repeated modal run reuses the controls and does not call
    // OnInitDialog again.
    if (created_) return true;
    if (child) {
        setParent(parent);
    } else {
        setParent(parent, Qt::Dialog);
        setWindowTitle(Translated(template_.caption));
    }
    setAutoFillBackground(true);
    if (OnCreate() == -1) return false;
    if (child)
        resize(TemplateSize());
    else
        SetWindowSize(TemplateSize());
    CreateControls();
    // Set only now, so the resizing above called no OnSize; from here on, handlers may post
    // messages and find the controls in place.
    created_ = true;
    // The window has its size before it is initialised.
    OnSize(width(), height());
    OnInitDialog();
    return true;
}

void Dialog::CreateControls() {
    // An up-down control attaches to the latest edit before it, so the order of the template's
    // controls matters.
    Edit* previousEdit = nullptr;
    for (const ControlTemplate& control : template_.controls) {
        QWidget* widget = nullptr;
        QRect area = MapDialogRect(units_, control.x, control.y, control.cx, control.cy);
        switch (control.kind) {
            case ControlKind::Static:
            case ControlKind::Icon:
                widget = new Static(*this, control);
                break;
            case ControlKind::Edit:
                widget = previousEdit = new Edit(*this, control);
                break;
            case ControlKind::PushButton:
            case ControlKind::DefPushButton:
                widget = new PushButton(*this, control);
                break;
            case ControlKind::CheckBox:
                widget = new CheckBox(*this, control);
                break;
            case ControlKind::ComboBox: {
                auto* combo = new ComboBox(*this, control);
                // The template's height is that of the dropped list; the
                // closed box is as high as its font needs.
                area.setHeight(combo->sizeHint().height());
                widget = combo;
                break;
            }
            case ControlKind::ListBox:
                widget = new ListBox(*this, control);
                break;
            case ControlKind::UpDown: {
                auto* upDown = new UpDown(*this, control);
                if ((control.style & kAutoBuddy) != 0 && previousEdit != nullptr) {
                    upDown->SetBuddy(previousEdit);
                    if ((control.style & kAlignBuddyRight) != 0) {
                        // Inside the buddy's right edge; the buddy gives up the room.
                        QRect buddy = previousEdit->geometry();
                        const int width = std::min(area.width(), buddy.width());
                        buddy.setWidth(buddy.width() - width);
                        previousEdit->setGeometry(buddy);
                        // right() is the last column inside the edit, hence the 1 added. An edit
                        // at x 10, 50 wide, with a 12-wide up-down shrinks to 38, ending at 47,
                        // and the up-down starts at 48.
                        area = QRect(buddy.right() + 1, buddy.top(), width, buddy.height());
                    }
                }
                widget = upDown;
                break;
            }
        }
        widget->setGeometry(area);
        widget->show();
        // A control with a negative id cannot be looked up; of two with the same id, the later is
        // found.
        if (control.id >= 0) items_[control.id] = widget;
        if (!control.text.empty() && control.kind != ControlKind::Icon)
            texts_.push_back({widget, control.text, Translated(control.text)});
    }
}

namespace {
QString TextOf(const QWidget* control) {
    if (const auto* button = dynamic_cast<const QAbstractButton*>(control)) return button->text();
    if (const auto* label = dynamic_cast<const QLabel*>(control)) return label->text();
    return {};
}

void SetTextOf(QWidget* control, const QString& text) {
    if (auto* button = dynamic_cast<QAbstractButton*>(control)) button->setText(text);
    if (auto* label = dynamic_cast<QLabel*>(control)) label->setText(text);
}
}  // namespace

void Dialog::Retranslate() {
    if (isWindow()) setWindowTitle(Translated(template_.caption));
    for (ShownText& text : texts_) {
        // A text the program has replaced since is left alone: a label recorded as Ready that now
        // reads 5 files keeps 5 files.
        if (text.control == nullptr || TextOf(text.control) != text.shown) continue;
        text.shown = Translated(text.source);
        SetTextOf(text.control, text.shown);
    }
}

void Dialog::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange || !created_) return;
    Retranslate();
    OnLanguageChanged();
}

void Dialog::SetWindowSize(QSize size) {
    if (!isWindow() || resizable_) {
        resize(size);
    } else {
        setFixedSize(size);
    }
}

int Dialog::DoModal(QWidget* owner) {
    return CurrentDialogs().RunModal(*this, owner);
}

int Dialog::RunModalLoop(QWidget* owner) {
    // Cleared before Create, because OnInitDialog may already call EndDialog and that must not be
    // lost.
    ended_ = false;
    Create(owner, false);
    setWindowModality(Qt::ApplicationModal);
    // Over the middle of its owner, as the dialog manager places a dialog.
    if (owner != nullptr) {
        const QRect area = owner->window()->frameGeometry();
        // With the owner's centre at (500, 400), a 300 × 200 dialog is placed at (350, 300).
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
    // A dialog ended during initialisation or showing had no loop to stop; starting one now would
    // wait for an end that has already come.
    if (!ended_) {
        QEventLoop loop;
        loop_ = &loop;
        loop.exec(QEventLoop::DialogExec);
        loop_ = nullptr;
    }
    hide();
    return result_;
}

// Stores the result and lets the loop return; RunModalLoop then hides the window. Without a modal
// loop the window stays as it is.
void Dialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    if (loop_ != nullptr) loop_->quit();
}

// Returns before the message is handled, which happens when the event loop delivers it;
// SendMessage handles it at once.
bool Dialog::PostMessage(unsigned message, WParam wParam, LParam lParam) {
    if (!created_) return false;
    QCoreApplication::postEvent(this, new PostedMessage(message, wParam, lParam));
    return true;
}

LResult Dialog::SendMessage(unsigned message, WParam wParam, LParam lParam) {
    return WindowProc(message, wParam, lParam);
}

void Dialog::SetTimer(unsigned id, unsigned milliseconds) {
    // A timer with the same id is replaced, not doubled.
    KillTimer(id);
    const int qtId = startTimer(static_cast<int>(std::max(milliseconds, kMinimumTimerMs)), Qt::PreciseTimer);
    // Qt gives 0 when no timer could be started, and such an id is not recorded.
    if (qtId != 0) timers_[id] = qtId;
}

bool Dialog::KillTimer(unsigned id) {
    const auto found = timers_.find(id);
    if (found == timers_.end()) return false;
    killTimer(found->second);
    timers_.erase(found);
    return true;
}

Rect Dialog::ControlRect(int id) const {
    const QWidget* item = GetDlgItem(id);
    return item != nullptr ? Rect::FromQRect(item->geometry()) : Rect{};
}

void Dialog::InvalidateRect(const Rect& area) {
    update(area.ToQRect());
}

void Dialog::Invalidate() {
    update();
}

QWidget* Dialog::GetDlgItem(int id) const {
    const auto found = items_.find(id);
    return found != items_.end() ? found->second.data() : nullptr;
}

void Dialog::SetDlgItemText(int id, const std::string& text) {
    QWidget* item = GetDlgItem(id);
    const QString value = QString::fromStdString(text);
    if (auto* edit = dynamic_cast<QLineEdit*>(item)) {
        edit->setText(value);
        // Shows the beginning of a text longer than the field.
        edit->setCursorPosition(0);
    } else if (auto* button = dynamic_cast<QAbstractButton*>(item)) {
        button->setText(value);
    } else if (auto* label = dynamic_cast<QLabel*>(item)) {
        label->setText(value);
    }
}

std::string Dialog::GetDlgItemText(int id) const {
    QWidget* item = GetDlgItem(id);
    if (auto* edit = dynamic_cast<QLineEdit*>(item)) return edit->text().toStdString();
    if (auto* button = dynamic_cast<QAbstractButton*>(item)) return button->text().toStdString();
    if (auto* label = dynamic_cast<QLabel*>(item)) return label->text().toStdString();
    if (auto* combo = dynamic_cast<QComboBox*>(item)) return combo->currentText().toStdString();
    return {};
}

void Dialog::SetDlgItemInt(int id, int value) {
    SetDlgItemText(id, std::to_string(value));
}

// A return of 0 may be a real zero or a failure; translated tells them apart. Leading whitespace
// and trailing spaces are accepted, while empty text and 12a are refused.
int Dialog::GetDlgItemInt(int id, bool* translated) const {
    if (translated != nullptr) *translated = false;
    const std::string text = GetDlgItemText(id);
    const char* start = text.c_str();
    char* end = nullptr;
    // strtoll sets errno only on failure, so an old ERANGE would spoil the test below.
    errno = 0;
    const long long value = std::strtoll(start, &end, 10);
    // Parsing in a wider type lets 3000000000 be read whole and then refused as beyond int.
    if (end == start || errno == ERANGE || value < INT_MIN || value > INT_MAX) return 0;
    while (*end == ' ') ++end;
    if (*end != '\0') return 0;
    if (translated != nullptr) *translated = true;
    return static_cast<int>(value);
}

// When a check fails, values saved before it remain in their variables.
bool Dialog::UpdateData(bool saveAndValidate) {
    DataExchange exchange(*this, saveAndValidate);
    try {
        DoDataExchange(exchange);
    } catch (const DataExchangeFailure&) {
        return false;
    }
    return true;
}

int Dialog::MessageBox(const std::string& text, const std::string& caption, unsigned type) {
    return CurrentDialogs().MessageBox(this, text, caption, type);
}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::OnOK() {
    if (UpdateData(true)) EndDialog(kIdOk);
}

void Dialog::OnCancel() {
    EndDialog(kIdCancel);
}

LResult Dialog::WindowProc(unsigned message, WParam wParam, LParam lParam) {
    switch (message) {
        case kWmCommand:
            return OnCommand(wParam, lParam) ? 1 : 0;
        case kWmTimer:
            OnTimer(static_cast<unsigned>(wParam));
            return 0;
        case kWmVScroll:
            OnVScroll(LowWord(wParam), SignedHighWord(wParam), static_cast<int>(lParam));
            return 0;
        default:
            return 0;
    }
}

bool Dialog::OnCommand(WParam wParam, LParam) {
    // The high word is the notification code, so a combo box's selection change stops here
    // unhandled.
    if (HighWord(wParam) != kBnClicked) return false;
    switch (LowWord(wParam)) {
        case kIdOk:
            OnOK();
            return true;
        case kIdCancel:
            OnCancel();
            return true;
        default:
            return false;
    }
}

bool Dialog::event(QEvent* event) {
    if (event->type() == kPostedMessage) {
        const auto* posted = static_cast<PostedMessage*>(event);
        WindowProc(posted->message, posted->wParam, posted->lParam);
        return true;
    }
    return QWidget::event(event);
}

void Dialog::paintEvent(QPaintEvent*) {
    if (!created_) return;
    // Lives only within this call, since Qt permits painting on a widget only during its paint
    // event.
    DeviceContext context(this);
    OnPaint(context);
}

void Dialog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (created_) OnSize(event->size().width(), event->size().height());
}

void Dialog::timerEvent(QTimerEvent* event) {
    for (const auto& [id, qtId] : timers_) {
        if (qtId == event->timerId()) {
            SendMessage(kWmTimer, id, 0);
            // Leaves the loop at once, because OnTimer may have set or killed a timer and so
            // changed the map being walked.
            return;
        }
    }
    QWidget::timerEvent(event);
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    // The dialog manager's keys: Enter is IDOK, Escape IDCANCEL, both sent
    // to the window that holds the focus's page or dialog.
    const int key = event->key();
    if (isWindow() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
        const int id = key == Qt::Key_Escape ? kIdCancel : kIdOk;
        SendMessage(kWmCommand, MakeWParam(id, kBnClicked), 0);
        event->accept();
        return;
    }
    // Ignored keys go on to the parent widget, so Enter or Escape on an embedded page reaches the
    // window around it.
    event->ignore();
}

void Dialog::OnClose() {
    SendMessage(kWmCommand, MakeWParam(kIdCancel, kBnClicked), 0);
}

void Dialog::closeEvent(QCloseEvent* event) {
    OnClose();
    // While a modal loop runs, the window closes only if the cancel command ended the dialog;
    // otherwise it stays open.
    if (ended_ || loop_ == nullptr)
        event->accept();
    else
        event->ignore();
}

}  // namespace kavelo::platform
