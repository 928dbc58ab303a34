#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ctrl_sheet.h"
#include "test_support.h"
#include "ui_fakes.h"
#include "widgets/number_spin.h"

namespace kavelo::test {

// Closes a window as its title bar does: the platform's close goes to the
// window, which asks the widget. (QWidget::close() is not used: under wine
// the offscreen platform drops it.)
inline void CloseAsTheTitleBarDoes(QWidget* window) {
    QCloseEvent close;
    QCoreApplication::sendEvent(window->windowHandle(), &close);
}

// The main window on a settings file in a temporary folder, shown on the
// offscreen platform, with every question to the user answered by fakes.
class SheetTest : public ::testing::Test {
protected:
    void TearDown() override { sheet.reset(); }

    // Starts the window with the settings file naming folder.
    void Open(const std::string& folder) {
        WriteText(ini, folder + "\r\n");
        OpenAsIs();
    }
    void OpenAsIs() {
        sheet = std::make_unique<ui::CCtrlSheet>(ini);
        sheet->show();
        DeliverPosted();
    }
    // Lets the batch export a page started run to its end and tell it.
    void FinishBatch() {
        sheet->batches().WaitUntilIdle();
        DeliverPosted();
    }
    // Ends the program's sheet, which writes the settings file.
    std::string CloseAndReadSettings() {
        sheet.reset();
        const auto bytes = ReadBytes(ini);
        return std::string(bytes.begin(), bytes.end());
    }

    // Clicks a tab as the user does.
    void ShowTab(int index) {
        QTabBar* bar = sheet->tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        DeliverPosted();
    }
    ui::CConfigPage& SettingsPage() { return sheet->settingsPage(); }
    ui::CGraphicPage& PicturePage() {
        ShowTab(1);
        return sheet->picturePage();
    }

    // The controls of a page or dialog, by object name.
    template <class Control>
    static Control* At(QWidget& page, const char* name) {
        auto* control = page.findChild<Control*>(name);
        EXPECT_NE(control, nullptr) << "control " << name;
        return control;
    }
    static QWidget* Control(QWidget& page, const char* name) { return At<QWidget>(page, name); }
    // The text box of a control: itself, or a spin box's.
    static QLineEdit* EditOf(QWidget& page, const char* name) {
        QWidget* control = At<QWidget>(page, name);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit;
        return control != nullptr ? control->findChild<QLineEdit*>() : nullptr;
    }
    static std::string TextOf(QWidget& page, const char* name) {
        QWidget* control = At<QWidget>(page, name);
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) return spin->text().toStdString();
        if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text().toStdString();
        if (auto* label = qobject_cast<QLabel*>(control)) return label->text().toStdString();
        if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text().toStdString();
        if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentText().toStdString();
        ADD_FAILURE() << name << " has no text";
        return {};
    }
    static void TypeAndEnter(QWidget& page, const char* name, const std::string& text) {
        Type(page, name, text);
        QTest::keyClick(EditOf(page, name), Qt::Key_Return);
        DeliverPosted();
    }
    static void Type(QWidget& page, const char* name, const std::string& text) {
        QLineEdit* edit = EditOf(page, name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromStdString(text));
    }
    static void Click(QWidget& page, const char* name) {
        auto* button = At<QAbstractButton>(page, name);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        DeliverPosted();
    }
    // What a user does when choosing an item from the drop-down list.
    static void Choose(QWidget& page, const char* name, int index) {
        auto* combo = At<QComboBox>(page, name);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        DeliverPosted();
    }
    // Sets a text box's text as a program does.
    static void SetText(QWidget& page, const char* name, const std::string& text) {
        EditOf(page, name)->setText(QString::fromStdString(text));
    }
    static std::vector<std::string> Items(QWidget& page, const char* name) {
        std::vector<std::string> items;
        auto* combo = At<QComboBox>(page, name);
        for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
        return items;
    }
    static std::vector<std::string> Lines(QWidget& page, const char* name) {
        std::vector<std::string> lines;
        auto* list = At<QListWidget>(page, name);
        for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
        return lines;
    }

    // The page as it is drawn.
    static QImage Render(QWidget& page) { return page.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    TempDir dir;
    std::filesystem::path ini = dir.path() / "Kavelo.ini";
    FakeDialogs dialogs;
    widgets::ScopedDialogs scoped{dialogs};
    std::unique_ptr<ui::CCtrlSheet> sheet;
};

}  // namespace kavelo::test
