#pragma once

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ctrl_sheet.h"
#include "platform/controls.h"
#include "platform/up_down.h"
#include "res/dialog_templates.h"
#include "test_support.h"
#include "ui_fakes.h"

namespace kavelo::test {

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
        sheet->Create(nullptr, false);
        sheet->show();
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
        QTabBar* bar = sheet->GetTabControl()->bar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        DeliverPosted();
    }
    ui::CConfigPage& SettingsPage() { return sheet->settingsPage(); }
    ui::CGraphicPage& PicturePage() {
        ShowTab(1);
        return sheet->picturePage();
    }

    template <class Control>
    static Control* At(platform::Dialog& page, int id) {
        auto* control = page.Item<Control>(id);
        EXPECT_NE(control, nullptr) << "control " << id;
        return control;
    }
    static std::string TextOf(platform::Dialog& page, int id) { return page.GetDlgItemText(id); }

    // Replaces an edit's text by typing, then presses Enter in it.
    static void TypeAndEnter(platform::Dialog& page, int id, const std::string& text) {
        Type(page, id, text);
        QTest::keyClick(page.GetDlgItem(id), Qt::Key_Return);
        DeliverPosted();
    }
    static void Type(platform::Dialog& page, int id, const std::string& text) {
        auto* edit = At<platform::Edit>(page, id);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromStdString(text));
    }
    static void Click(platform::Dialog& page, int id) {
        QWidget* button = page.GetDlgItem(id);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        DeliverPosted();
    }
    static void Choose(platform::Dialog& page, int id, int index) {
        At<platform::ComboBox>(page, id)->ChooseAsUser(index);
        DeliverPosted();
    }
    static std::vector<std::string> Items(platform::Dialog& page, int id) {
        std::vector<std::string> items;
        auto* combo = At<platform::ComboBox>(page, id);
        for (int i = 0; i < combo->GetCount(); ++i) items.push_back(combo->GetLBText(i));
        return items;
    }
    // The page as it is drawn.
    static QImage Render(platform::Dialog& page) { return page.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    TempDir dir;
    std::filesystem::path ini = dir.path() / "Kavelo.ini";
    FakeDialogs dialogs;
    platform::ScopedDialogs scoped{dialogs};
    std::unique_ptr<ui::CCtrlSheet> sheet;
};

}  // namespace kavelo::test
