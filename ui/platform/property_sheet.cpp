/*
 * Lays out a window of tabbed pages and moves the user between them. Tab clicks, keys and the
 * start page all end in SetActivePage, which asks the old page to give up its data, makes the new
 * page's window if needed and swaps the two. active_ is the page really shown; the tab bar follows
 * it, and switching_ marks the moments when the sheet itself moves the bar. Pages must be added
 * before the window is made, because OnInitDialog creates the tabs and sizes the sheet from them.
 */
#include "property_sheet.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionTabWidgetFrame>

#include "resources.h"
#include "translate.h"

namespace kavelo::platform {

namespace {
// Distance of the page from the bottom and right edges of the window.
constexpr int kPageEdge = 15;
constexpr int kFrameInset = 2;
}  // namespace

bool PropertyPage::OnSetActive() {
    // The first activation only clears the flag, since Create has just run OnInitDialog. Later
    // ones refresh the controls, so changes other pages made to shared members show up.
    if (firstActive_)
        firstActive_ = false;
    else
        UpdateData(false);
    return true;
}

bool PropertyPage::OnKillActive() {
    // A value that fails validation makes this false, and SetActivePage then stops before it has
    // changed anything.
    return UpdateData(true);
}

TabControl::TabControl(QWidget* parent) : QWidget(parent), bar_(new QTabBar(this)) {
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    bar_->setUsesScrollButtons(true);
}

// Also called again with the same widget to lay out the strip after its text, and so its width,
// has changed.
void TabControl::SetCorner(QWidget* corner) {
    corner_ = corner;
    corner_->setParent(this);
    corner_->show();
    Arrange();
}

void TabControl::Arrange() {
    const int barHeight = bar_->sizeHint().height();
    const int cornerWidth = corner_ != nullptr ? corner_->sizeHint().width() : 0;
    // The bar gets what the corner leaves over; the lower limit keeps its width from going
    // negative in a narrow window.
    bar_->setGeometry(0, 0, std::max(0, width() - cornerWidth - kFrameInset), barHeight);
    if (corner_ != nullptr) {
        const int cornerHeight = std::min(barHeight - kFrameInset, corner_->sizeHint().height());
        corner_->setGeometry(width() - cornerWidth, (barHeight - cornerHeight) / 2, cornerWidth, cornerHeight);
    }
}

QRect TabControl::DisplayRect() const {
    const int top = bar_->sizeHint().height();
    // A QRect built from two points includes both, hence the extra -1: at width 400 the area runs
    // from 4 to 395, which is 392 pixels.
    return QRect(QPoint(kPageInset, top + kPageInset), QPoint(width() - 1 - kPageInset, height() - 1 - kPageInset));
}

void TabControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    // The frame begins one pixel above the bar's lower edge, so the two overlap and no gap shows
    // between them.
    frame.rect = QRect(0, bar_->sizeHint().height() - 1, width(), height() - bar_->sizeHint().height() + 1);
    frame.shape = QTabBar::RoundedNorth;
    frame.tabBarSize = bar_->sizeHint();
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

void TabControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Arrange();
}

DialogTemplate PropertySheet::SheetTemplate(const std::string& caption) {
    DialogTemplate sheet;
    sheet.caption = caption;
    sheet.fontName = "MS Sans Serif";
    sheet.fontPoints = 8;
    sheet.controls = {
        {kIdOk, ControlKind::DefPushButton, kTabStop, QT_TRANSLATE_NOOP("kavelo", "确定"), 0, 0, 50, 14},
        {kIdCancel, ControlKind::PushButton, kTabStop, QT_TRANSLATE_NOOP("kavelo", "取消"), 54, 0, 50, 14},
    };
    return sheet;
}

PropertySheet::PropertySheet(const std::string& caption) : Dialog(SheetTemplate(caption)) {}

// Only the address is kept, so the page must stay alive as long as the sheet uses it. pages_ and
// icons_ grow together and share the tab's index.
void PropertySheet::AddPage(PropertyPage& page, int iconId) {
    pages_.push_back(&page);
    icons_.push_back(iconId);
}

PropertyPage* PropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

bool PropertySheet::OnInitDialog() {
    tabs_ = new TabControl(this);
    for (std::size_t i = 0; i < pages_.size(); ++i)
        tabs_->bar()->addTab(LoadIcon(icons_[i]), Translated(pages_[i]->caption()));
    // Behind its siblings, so that the frame does not cover the buttons or the pages.
    tabs_->lower();

    // As large as the largest page, with the tab strip and margins around it.
    QSize largest;
    for (const PropertyPage* page : pages_) largest = largest.expandedTo(page->TemplateSize());
    // A provisional size, needed only to learn where the page area starts; its top left corner
    // does not depend on the size. With a bar 24 high the area starts at (14, 38), so a largest
    // page of 300 by 200 gives a window of 329 by 253, or wider if the tabs need it.
    const QRect display = QRect(QPoint(0, 0), QSize(400, 300));
    tabs_->setGeometry(kSheetMargin, kSheetMargin, display.width(), display.height());
    const QRect area = tabs_->DisplayRect().translated(kSheetMargin, kSheetMargin);
    const int width = std::max(area.left() + largest.width() + kPageEdge, tabs_->bar()->sizeHint().width() + 2 * kSheetMargin);
    const int height = area.top() + largest.height() + kPageEdge;
    SetWindowSize(QSize(width, height));
    tabs_->setGeometry(kSheetMargin, kSheetMargin, width - 2 * kSheetMargin, height - 2 * kSheetMargin);
    for (PropertyPage* page : pages_)
        page->setGeometry(QRect(area.topLeft(), QPoint(width - kPageEdge - 1, height - kPageEdge - 1)));

    // Connected after the tabs are added, because adding the first tab already makes it current
    // and would report a change.
    QObject::connect(tabs_->bar(), &QTabBar::currentChanged, this, [this](int index) { OnTabChosen(index); });
    SetActivePage(startPage_);
    return Dialog::OnInitDialog();
}

void PropertySheet::OnTabChosen(int index) {
    // By the time this runs the bar has already moved to the clicked tab. If the page refuses to
    // be left, the bar is put back, and switching_ keeps that move from being taken for another
    // choice.
    if (switching_ || index == active_) return;
    if (!SetActivePage(index)) {
        switching_ = true;
        tabs_->bar()->setCurrentIndex(active_);
        switching_ = false;
    }
}

bool PropertySheet::SetActivePage(int index) {
    PropertyPage* next = GetPage(index);
    if (next == nullptr) return false;
    if (index == active_) return true;
    PropertyPage* previous = GetActivePage();
    // The old page is asked first, while nothing has changed yet, so a refusal leaves the sheet as
    // it was.
    if (previous != nullptr && !previous->OnKillActive()) return false;
    if (previous != nullptr) next->setGeometry(previous->geometry());
    if (!next->HasWindow()) {
        // The place is set again after Create, so the page keeps it whatever size Create gives the
        // window.
        const QRect place = next->geometry();
        next->Create(this, true);
        next->setGeometry(place);
    }
    // Set before OnSetActive, so that a page asking for the active page there finds itself. The
    // new page is shown before the old one is hidden, which leaves no moment without a page.
    active_ = index;
    next->OnSetActive();
    next->show();
    next->raise();
    if (previous != nullptr) previous->hide();
    switching_ = true;
    tabs_->bar()->setCurrentIndex(index);
    switching_ = false;
    return true;
}

// Needs tabs_, so it can be called only once OnInitDialog has made the tab control.
void PropertySheet::AddSystemCommand(unsigned command, const std::string& text) {
    auto* button = new QToolButton;
    button->setText(Translated(text));
    systemCommand_ = button;
    systemCommandText_ = text;
    button->setAutoRaise(true);
    // Without focus of its own, the button leaves the keyboard in the page's control when clicked.
    button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button, &QToolButton::clicked, this, [this, command] { SendMessage(kWmSysCommand, command, 0); });
    tabs_->SetCorner(button);
}

void PropertySheet::OnLanguageChanged() {
    Dialog::OnLanguageChanged();
    if (tabs_ != nullptr) {
        for (std::size_t i = 0; i < pages_.size(); ++i)
            tabs_->bar()->setTabText(static_cast<int>(i), Translated(pages_[i]->caption()));
        if (systemCommand_ != nullptr) {
            systemCommand_->setText(Translated(systemCommandText_));
            // The corner's width follows its text.
            tabs_->SetCorner(systemCommand_);
        }
    }
}

bool PropertySheet::OnCommand(WParam wParam, LParam lParam) {
    if (LowWord(wParam) == kIdCancel && HighWord(wParam) == kBnClicked) {
        // Escape and the Cancel button do nothing while Cancel is disabled.
        QWidget* cancel = GetDlgItem(kIdCancel);
        if (cancel != nullptr && cancel->isEnabled()) EndDialog(kIdCancel);
        // Handled even when Cancel is disabled; otherwise the default would go on to run OnCancel.
        return true;
    }
    return Dialog::OnCommand(wParam, lParam);
}

void PropertySheet::keyPressEvent(QKeyEvent* event) {
    const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
    int step = 0;
    if (control && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_PageDown)) step = +1;
    if (control && (event->key() == Qt::Key_Backtab || event->key() == Qt::Key_PageUp)) step = -1;
    // Covers systems that report Shift+Tab as Tab with the Shift modifier instead of Backtab.
    if (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier) != 0) step = -step;
    if (step == 0 || GetPageCount() == 0) {
        Dialog::keyPressEvent(event);
        return;
    }
    // Adding the count keeps the remainder from going negative: with 3 pages, back from 0 gives (0
    // - 1 + 3) % 3 = 2, and forward from 2 gives 6 % 3 = 0.
    SetActivePage((active_ + step + GetPageCount()) % GetPageCount());
    event->accept();
}

// Ends the sheet directly instead of through OnCommand, so the title bar's button works even while
// Cancel is disabled.
void PropertySheet::OnClose() {
    EndDialog(kIdCancel);
}

}  // namespace kavelo::platform
