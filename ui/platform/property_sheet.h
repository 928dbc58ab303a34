#pragma once

#include <QTabBar>
#include <QToolButton>
#include <string>
#include <vector>

#include "dialog.h"

namespace kavelo::platform {

// A page of a property sheet. Its window is made the first time the sheet
// shows it. Leaving the page exchanges data from the controls into the
// members; returning to it, on every activation but the first, exchanges
// them back.
class PropertyPage : public Dialog {
public:
    explicit PropertyPage(DialogTemplate dialogTemplate) : Dialog(std::move(dialogTemplate)) {}

    const std::string& caption() const { return dialogTemplate().caption; }

    virtual bool OnSetActive();
    // False keeps the user on the page.
    virtual bool OnKillActive();

protected:
    // A page never closes its sheet by itself.
    void OnOK() override {}
    void OnCancel() override {}

private:
    bool firstActive_ = true;
};

// The tab strip with a frame around the pages' area and room at the right
// end of the strip for a small control of the sheet's own.
class TabControl : public QWidget {
public:
    explicit TabControl(QWidget* parent);

    QTabBar* bar() const { return bar_; }
    void SetCorner(QWidget* corner);
    // Where the pages go, in the tab control's coordinates.
    QRect DisplayRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Arrange();

    QTabBar* bar_;
    QWidget* corner_ = nullptr;
};

// A window of tabbed pages with OK and Cancel buttons. It is as large as
// its largest page; pages are created when first chosen, and a page shown
// takes the place of the page it replaces.
class PropertySheet : public Dialog {
public:
    explicit PropertySheet(const std::string& caption);

    void AddPage(PropertyPage& page, int iconId);
    void SetStartPage(int index) { startPage_ = index; }

    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    PropertyPage* GetPage(int index) const;
    int GetActiveIndex() const { return active_; }
    PropertyPage* GetActivePage() const { return GetPage(active_); }
    // Shows a page as choosing its tab does; false when the page being left
    // refuses.
    bool SetActivePage(int index);

    TabControl* GetTabControl() const { return tabs_; }

    // The platform has no system menu: a system command the user can reach
    // is a small button at the end of the tab strip. It sends WM_SYSCOMMAND
    // with the command id to the sheet.
    // text is written in the code and shown in the window's language.
    void AddSystemCommand(unsigned command, const std::string& text);

protected:
    bool OnInitDialog() override;
    // The tabs and the system command show their texts anew.
    void OnLanguageChanged() override;
    bool OnCommand(WParam wParam, LParam lParam) override;
    void OnClose() override;
    // Ctrl+Tab and Ctrl+Page Down show the next page, with Shift or Page Up
    // the previous one.
    void keyPressEvent(QKeyEvent* event) override;

private:
    static DialogTemplate SheetTemplate(const std::string& caption);
    void OnTabChosen(int index);

    std::vector<PropertyPage*> pages_;
    std::vector<int> icons_;
    TabControl* tabs_ = nullptr;
    QToolButton* systemCommand_ = nullptr;
    std::string systemCommandText_;
    int startPage_ = 0;
    int active_ = -1;
    bool switching_ = false;
};

// Spacing of the sheet's layout in pixels.
inline constexpr int kSheetMargin = 10;
inline constexpr int kPageInset = 4;

}  // namespace kavelo::platform
