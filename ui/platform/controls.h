#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cstdint>
#include <string>
#include <vector>

#include "dialog_template.h"

namespace kavelo::platform {

class Dialog;

// The controls of a dialog, addressed by their template ids. Each reports
// what the user does to it as a WM_COMMAND notification sent to its dialog.
// Texts are UTF-8.

class Edit : public QLineEdit {
public:
    Edit(Dialog& dialog, const ControlTemplate& control);
    std::string Text() const { return text().toStdString(); }
    void SetText(const std::string& value) { setText(QString::fromStdString(value)); }
};

class PushButton : public QPushButton {
public:
    PushButton(Dialog& dialog, const ControlTemplate& control);
};

class CheckBox : public QCheckBox {
public:
    CheckBox(Dialog& dialog, const ControlTemplate& control);
    bool GetCheck() const { return isChecked(); }
    void SetCheck(bool on) { setChecked(on); }
};

// Shared by the combo box and the list box: where a new item goes.
int SortedPosition(const std::vector<std::string>& items, const std::string& text);

// A drop-down list. Sorted boxes keep their items in byte order of the text
// (code-point order for UTF-8). A filled list may show no selection, as after
// it has been refilled. Choosing an item notifies CBN_SELCHANGE, also when
// the item was selected already.
class ComboBox : public QComboBox {
public:
    ComboBox(Dialog& dialog, const ControlTemplate& control);

    int AddString(const std::string& text, std::intptr_t itemData = 0);
    // An item whose text is written in the code: shown in the window's
    // language, and shown anew when the language changes. A sorted box
    // places it by the text shown when it is added.
    int AddTranslatedString(const std::string& source, std::intptr_t itemData = 0);
    void DeleteString(int index);
    void ResetContent();
    int GetCount() const { return count(); }
    int GetCurSel() const { return currentIndex(); }
    void SetCurSel(int index) { setCurrentIndex(index); }
    std::string GetLBText(int index) const { return itemText(index).toStdString(); }
    std::intptr_t GetItemData(int index) const;

    // What a user does when choosing an item from the drop-down list.
    void ChooseAsUser(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    static constexpr int kSourceTextRole = Qt::UserRole + 1;
    bool sorted_;
};

// A list of text lines; a sorted box keeps them in byte order of the text.
class ListBox : public QListWidget {
public:
    ListBox(Dialog& dialog, const ControlTemplate& control);

    int AddString(const std::string& text);
    void ResetContent() { clear(); }
    int GetCount() const { return count(); }
    std::string GetText(int index) const;
    std::vector<std::string> Lines() const;

private:
    bool sorted_;
};

class Static : public QLabel {
public:
    Static(Dialog& dialog, const ControlTemplate& control);
};

}  // namespace kavelo::platform
