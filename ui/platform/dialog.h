#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "device_context.h"
#include "dialog_template.h"
#include "dialog_units.h"
#include "geometry.h"
#include "messages.h"

class QEventLoop;

namespace kavelo::platform {

class DataExchange;

// A window built from a dialog template. The object exists before its
// window: Create makes the controls (positions converted from dialog units
// with the font's base units) and runs OnInitDialog. Messages are either
// sent (handled at once, inside the caller) or posted (handled after the
// current handler has returned, all posted messages in the order of
// posting). Controls are reached by their template ids.
class Dialog : public QWidget {
public:
    explicit Dialog(DialogTemplate dialogTemplate);
    ~Dialog() override;

    // As a child inside parent (a page of a sheet), or as a window of its own
    // owned by parent (which may be null).
    bool Create(QWidget* parent, bool child);
    bool HasWindow() const { return created_; }
    // The dialog this one is a child of (a page's sheet), or null.
    Dialog* ParentDialog() const { return dynamic_cast<Dialog*>(parentWidget()); }

    // Runs the dialog modally through the current Dialogs.
    int DoModal(QWidget* owner = nullptr);
    // The modal loop itself: creates the window if needed, shows it and
    // returns when EndDialog is called.
    int RunModalLoop(QWidget* owner);
    void EndDialog(int result);
    bool ended() const { return ended_; }
    int result() const { return result_; }

    // False when there is no window yet: the message is lost.
    bool PostMessage(unsigned message, WParam wParam = 0, LParam lParam = 0);
    LResult SendMessage(unsigned message, WParam wParam = 0, LParam lParam = 0);

    // Window timers by id. An id set again restarts with the new interval;
    // 0 ms means the shortest interval the platform offers.
    void SetTimer(unsigned id, unsigned milliseconds);
    bool KillTimer(unsigned id);
    bool HasTimer(unsigned id) const { return timers_.count(id) != 0; }

    Rect ClientRect() const { return Rect::FromQRect(rect()); }
    // A control's client area in this window's client coordinates.
    Rect ControlRect(int id) const;
    void InvalidateRect(const Rect& area);
    void Invalidate();

    QWidget* GetDlgItem(int id) const;
    // Makes a control created in code reachable by its id, as the template's
    // controls are.
    void AddItem(int id, QWidget* control) { items_[id] = control; }
    template <class Control>
    Control* Item(int id) const {
        return dynamic_cast<Control*>(GetDlgItem(id));
    }
    void SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id) const;
    void SetDlgItemInt(int id, int value);
    // A signed number; text that is not one reads as 0 with *translated false.
    int GetDlgItemInt(int id, bool* translated = nullptr) const;

    // Exchanges the members and the controls: from the controls when
    // saveAndValidate, else towards them. False when a value failed
    // validation (the user has been told).
    bool UpdateData(bool saveAndValidate = true);

    int MessageBox(const std::string& text, const std::string& caption, unsigned type = kMbOk);

    const DialogTemplate& dialogTemplate() const { return template_; }
    const BaseUnits& baseUnits() const { return units_; }
    // The template's size in pixels.
    QSize TemplateSize() const;

protected:
    // Runs first when the window is made, before the controls; -1 refuses.
    virtual int OnCreate() { return 0; }
    virtual bool OnInitDialog();
    // Windows of their own keep the template's size unless made resizable.
    void SetResizable(bool resizable) { resizable_ = resizable; }
    bool resizable() const { return resizable_; }
    // Gives a window of its own a new size, fixed unless resizable.
    void SetWindowSize(QSize size);
    virtual void DoDataExchange(DataExchange&) {}
    virtual void OnOK();
    virtual void OnCancel();

    // Every sent and posted message comes here. The default hands WM_COMMAND
    // to OnCommand, WM_TIMER to OnTimer and WM_VSCROLL to OnVScroll.
    virtual LResult WindowProc(unsigned message, WParam wParam, LParam lParam);
    // True when handled. The default runs OnOK for IDOK and OnCancel for
    // IDCANCEL.
    virtual bool OnCommand(WParam wParam, LParam lParam);
    virtual void OnTimer(unsigned) {}
    virtual void OnVScroll(int /*code*/, int /*position*/, int /*controlId*/) {}
    virtual void OnPaint(DeviceContext&) {}
    virtual void OnSize(int /*cx*/, int /*cy*/) {}
    // The title bar's close button; the default is IDCANCEL.
    virtual void OnClose();
    // The window's language has changed; the caption and the template's
    // texts have been shown anew. Texts the dialog put together itself are
    // its own to show again.
    virtual void OnLanguageChanged() {}

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateControls();
    void Retranslate();

    DialogTemplate template_;
    BaseUnits units_;
    bool created_ = false;
    bool resizable_ = false;
    bool ended_ = false;
    int result_ = 0;
    QEventLoop* loop_ = nullptr;
    std::map<int, QPointer<QWidget>> items_;
    std::map<unsigned, int> timers_;  // our id -> Qt's timer id
    // The template's texts as written and as last shown, for a language
    // change; a text the dialog has replaced since is left alone.
    struct ShownText {
        QPointer<QWidget> control;
        std::string source;
        QString shown;
    };
    std::vector<ShownText> texts_;
};

}  // namespace kavelo::platform
