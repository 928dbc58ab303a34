// The window in simplified and traditional Chinese and in English: the same
// controls in each language, each Chinese screen in one script, switching
// on the settings page while the window is open (also what the pages show
// already), the language a run starts in, and translation tables that leave
// no text of the window's sources untranslated.
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QXmlStreamReader>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <variant>

#include "anim_page.h"
#include "animation.h"
#include "archive_messages.h"
#include "browse_page.h"
#include "save_dlg.h"
#include "save_progress.h"
#include "i18n/library_texts.h"
#include "i18n/window_language.h"
#include "kavelo_version.h"
#include "launch_options.h"
#include "widgets/picture_view.h"
#include "widgets/translate.h"
#include "sample_game.h"
#include "texts.h"
#include "small_game.h"
#include "ui_sheet_fixture.h"
#include "window_memory.h"

namespace kavelo::test {
namespace {

// The language choice is saved in a folder of the tests' own, never in the
// user's configuration: set before anything reads the settings.
struct OwnConfigurationFolder {
    OwnConfigurationFolder()
        : folder(std::filesystem::temp_directory_path() / ("kavelo-language-tests-" + std::to_string(QCoreApplication::applicationPid()))) {
        std::filesystem::create_directories(folder);
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(folder.string()));
    }
    ~OwnConfigurationFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
};
const OwnConfigurationFolder configuration;

// The three languages, by the column of a table of expected texts.
constexpr Language kLanguages[] = {Language::SimplifiedChinese, Language::TraditionalChinese, Language::English};
struct ThreeTexts {
    const char* simplified;
    const char* traditional;
    const char* english;
    std::string In(Language language) const {
        switch (language) {
            case Language::SimplifiedChinese: return simplified;
            case Language::TraditionalChinese: return traditional;
            case Language::English: break;
        }
        return english;
    }
};

// The texts a person sees on a widget and everything in it: labels,
// buttons, tabs, drop-down items, the fields' texts and placeholders, the
// rows of the lists, the picture views' status lines. The language choice
// is left out: each language is named there in its own script.
std::vector<std::string> VisibleTexts(QWidget& root) {
    std::vector<std::string> texts;
    const auto add = [&](const QString& text) {
        if (!text.trimmed().isEmpty()) texts.push_back(text.toStdString());
    };
    for (QLabel* label : root.findChildren<QLabel*>()) add(label->text());
    for (QAbstractButton* button : root.findChildren<QAbstractButton*>()) add(button->text());
    for (QTabBar* bar : root.findChildren<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i) add(bar->tabText(i));
    for (QComboBox* box : root.findChildren<QComboBox*>()) {
        if (box->objectName() == QLatin1String(ui::settings_names::kLanguage)) continue;
        for (int i = 0; i < box->count(); ++i) add(box->itemText(i));
    }
    for (QLineEdit* edit : root.findChildren<QLineEdit*>()) {
        add(edit->text());
        add(edit->placeholderText());
    }
    for (QAbstractItemView* view : root.findChildren<QAbstractItemView*>()) {
        QAbstractItemModel* model = view->model();
        if (model == nullptr || qobject_cast<QComboBox*>(view->parentWidget()) != nullptr) continue;
        for (int row = 0; row < std::min(model->rowCount(), 200); ++row)
            add(model->data(model->index(row, 0)).toString());
    }
    for (auto* view : root.findChildren<widgets::PictureView*>()) add(QString::fromStdString(view->StatusText()));
    return texts;
}

// The texts that OpenCC would write otherwise in the script of language
// (each with what it would make of it); empty when all are in that script.
// The original labels keep their characters byte for byte in the
// traditional form, also the two where OpenCC's Taiwan form writes 遊 for
// 游 and 後 for 后.
std::string NotInScript(const std::vector<std::string>& texts, Language language) {
    const QString config = language == Language::TraditionalChinese ? "s2tw.json" : "t2s.json";
    QStringList lines;
    for (const std::string& text : texts) lines << QString::fromStdString(text).replace('\n', ' ');
    QProcess opencc;
    opencc.start("opencc", {"-c", config});
    if (!opencc.waitForStarted()) return "cannot run opencc";
    opencc.write((lines.join('\n') + '\n').toUtf8());
    opencc.closeWriteChannel();
    if (!opencc.waitForFinished(60000)) return "opencc did not finish";
    const QStringList converted = QString::fromUtf8(opencc.readAllStandardOutput()).split('\n');
    const std::set<QString> kept = {QStringLiteral("游戲目錄"), QStringLiteral("樂園之卵以后的角色顏色在動畫模式才能正常顯示")};
    std::string wrong;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString other = i < converted.size() ? converted[i] : QString();
        if (other != lines[i] && !(language == Language::TraditionalChinese && kept.count(lines[i])))
            wrong += "  " + lines[i].toStdString() + " -> " + other.toStdString() + "\n";
    }
    return wrong;
}

bool OpenCCInstalled() { return !QStandardPaths::findExecutable("opencc").isEmpty(); }

// Every test starts and ends in simplified Chinese with nothing saved, as
// the other window tests expect.
class LanguageTest : public SheetTest {
protected:
    void SetUp() override {
        ui::OpenWindowSettings()->clear();
        ui::SetWindowLanguage(Language::SimplifiedChinese);
        DeliverPosted();
    }
    void TearDown() override {
        SheetTest::TearDown();
        ui::OpenWindowSettings()->clear();
        ui::SetWindowLanguage(Language::SimplifiedChinese);
        DeliverPosted();
    }

    // The texts of a page's labels, buttons and check boxes.
    static std::set<std::string> ControlTexts(QWidget& page) {
        std::set<std::string> texts;
        for (QLabel* label : page.findChildren<QLabel*>()) texts.insert(label->text().toStdString());
        for (QAbstractButton* button : page.findChildren<QAbstractButton*>())
            texts.insert(button->text().toStdString());
        return texts;
    }
    std::vector<std::string> TabTexts() const {
        std::vector<std::string> texts;
        QTabBar* bar = sheet->tabs()->tabBar();
        for (int i = 0; i < bar->count(); ++i) texts.push_back(bar->tabText(i).toStdString());
        return texts;
    }
    std::string AboutItemText() const {
        auto* button = sheet->findChild<QToolButton*>("aboutButton");
        return button != nullptr ? button->text().toStdString() : std::string();
    }

    // The sample game open, picture 0 of the first edition shown and the
    // animation page made, back on the settings page.
    void OpenWithAPictureShown() {
        demo::WriteSampleGame(dir.path());
        Open(dir.folder());
        ui::CGraphicPage& pictures = PicturePage();
        Choose(pictures, ui::picture_names::kDataSets, 0);
        TypeAndEnter(pictures, ui::picture_names::kNumber, "0");
        ShowTab(2);
        ShowTab(0);
    }

    // What the window shows, checked against one column of the table.
    void ExpectShown(Language language) {
        const struct {
            int page;  // 0 settings, 1 pictures, 2 animations
            ThreeTexts text;
        } controls[] = {
            {0, {"游戏目录", "游戲目錄", "Game folder"}},
            {0, {"选取", "選取", "Choose..."}},
            {0, {"全局调色板", "全局調色板", "Palette"}},
            {0, {"应用", "應用", "Apply"}},
            {0, {"语言", "語言", "Language"}},
            {0, {"提示信息", "提示信息", "Messages"}},
            {1, {"物理编号", "物理編號", "Number"}},
            {1, {"确定", "確定", "OK"}},
            {1, {"背景透明", "背景透明", "Transparent"}},
            {1, {"保存", "保存", "Save"}},
            {1, {"占地面积", "佔地面積", "Footprint"}},
            {1, {"地图属性", "地圖屬性", "Map attr."}},
            {1,
             {"乐园之卵以后的角色颜色在动画模式才能正常显示", "樂園之卵以后的角色顏色在動畫模式才能正常顯示",
              "Egg of Paradise characters show true colours only as animations"}},
            {2, {"方向转换", "方向轉換", "Direction"}},
            {2, {"动作选择", "動作選擇", "Action"}},
            {2, {"黑色背景", "黑色背景", "Black"}},
            {2, {"实际帧数", "實際幀數", "Runs"}},
        };
        QWidget* pages[] = {&sheet->settingsPage(), &sheet->picturePage(), &sheet->animationPage()};
        for (const auto& c : controls) {
            const std::string expected = c.text.In(language);
            EXPECT_EQ(ControlTexts(*pages[c.page]).count(expected), 1u) << "page " << c.page << ": " << expected;
        }
        const ThreeTexts tabs[] = {{"设置", "設置", "Settings"},
                                   {"图片", "圖片", "Pictures"},
                                   {"动画", "動畫", "Animations"},
                                   {"浏览", "瀏覽", "Browse"}};
        std::vector<std::string> expectedTabs;
        for (const auto& tab : tabs) expectedTabs.push_back(tab.In(language));
        EXPECT_EQ(TabTexts(), expectedTabs);
        EXPECT_EQ(AboutItemText(), (ThreeTexts{"关于 Kavelo(&A)...", "關於 Kavelo(&A)...", "&About Kavelo..."}.In(language)));

        // What the pages put together: the edition list and the fields of
        // the picture on show.
        ui::CGraphicPage& pictures = sheet->picturePage();
        EXPECT_EQ(Items(pictures, ui::picture_names::kDataSets).front(),
                  (ThreeTexts{"命运的开启者", "命運的開啟者", "Opener of Destiny"}.In(language)));
        EXPECT_EQ(TextOf(pictures, ui::picture_names::kFootprint), (ThreeTexts{"东1 南1", "東1 南1", "E1 S1"}.In(language)));
        EXPECT_EQ(TextOf(pictures, ui::picture_names::kPassable), (ThreeTexts{"可穿越", "可穿越", "Passable"}.In(language)));
        EXPECT_EQ(TextOf(pictures, ui::picture_names::kPalette), (ThreeTexts{"全局", "全局", "Global"}.In(language)));
        auto* view = pictures.findChild<widgets::PictureView*>(ui::picture_names::kView);
        ASSERT_NE(view, nullptr);
        const std::string zoom = ThreeTexts{"缩放 ", "縮放 ", "Zoom "}.In(language);
        EXPECT_EQ(view->StatusText().rfind(zoom, 0), 0u) << view->StatusText();
    }

    // No screen of the window mixes the scripts: each page's visible texts
    // are all in the script of the Chinese form shown.
    void ExpectEveryScreenInOneScript(Language language) {
        if (!IsChinese(language)) return;
        if (!OpenCCInstalled()) {
            std::cout << "opencc is not installed: the scripts of the screens are not checked\n";
            return;
        }
        for (int tab = 0; tab < sheet->tabs()->count(); ++tab) {
            ShowTab(tab);
            std::vector<std::string> texts = VisibleTexts(*sheet->tabs()->widget(tab));
            for (const std::string& text : TabTexts()) texts.push_back(text);
            texts.push_back(AboutItemText());
            EXPECT_EQ(NotInScript(texts, language), "") << "tab " << tab << " in " << LanguageCode(language);
        }
        ShowTab(0);
    }
};

TEST_F(LanguageTest, TheWindowOpensInEachLanguage) {
    for (const Language language : kLanguages) {
        SCOPED_TRACE(LanguageCode(language));
        ui::SetWindowLanguage(language);
        OpenWithAPictureShown();
        ExpectShown(language);
        ExpectEveryScreenInOneScript(language);
        EXPECT_EQ(At<QComboBox>(SettingsPage(), ui::settings_names::kLanguage)->currentData().toInt(),
                  static_cast<int>(language));

        // The About box, made when asked for.
        std::string caption;
        std::set<std::string> about;
        dialogs.onDialog = [&](QDialog& box) {
            caption = box.windowTitle().toStdString();
            about = ControlTexts(box);
        };
        sheet->findChild<QToolButton*>("aboutButton")->click();
        DeliverPosted();
        EXPECT_EQ(caption, (ThreeTexts{"关于 Kavelo", "關於 Kavelo", "About Kavelo"}.In(language)));
        EXPECT_EQ(about.count(ThreeTexts{"确定", "確定", "OK"}.In(language)), 1u);
        EXPECT_EQ(about.count(std::string("For ") + kavelo::kPlatformName + (IsChinese(language) ? "版本" : "")), 1u);

        // Qt's own texts: the standard buttons of its dialogs. On Windows
        // Qt's translations are shipped beside kavelo.exe, not beside the
        // tests (the zip's check sees the window in Chinese).
#ifndef _WIN32
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove('&').toStdString(),
                  IsChinese(language) ? "取消" : "Cancel");
#endif
        sheet.reset();
    }
}

// The save dialog names what it saves on each page and shows the prefix the
// files get; the line after a save counts its files in words that fit.
TEST_F(LanguageTest, SaveTextsNameWhatIsSavedAndFitTheCount) {
    for (const Language language : kLanguages) {
        SCOPED_TRACE(LanguageCode(language));
        ui::SetWindowLanguage(language);
        const struct {
            ui::SaveItems items;
            ThreeTexts words;
        } kinds[] = {{ui::SaveItems::Pictures, {"幅图片/动画", "幅圖片/動畫", "pictures"}},
                     {ui::SaveItems::Animations, {"幅图片/动画", "幅圖片/動畫", "animations"}}};
        for (const auto& kind : kinds) {
            ui::CSaveDlg dialog(kind.items);
            dialog.show();
            const std::set<std::string> texts = ControlTexts(dialog);
            EXPECT_EQ(texts.count(kind.words.In(language)), 1u);
            EXPECT_EQ(texts.count(ThreeTexts{"(后面会自动加上数字)", "(後面會自動加上數字)", "(numbers are appended automatically)"}
                                      .In(language)),
                      1u);
            EXPECT_EQ(TextOf(dialog, ui::save_names::kPrefix), "KV");
        }
        const struct {
            int files;
            bool cancelled;
            ThreeTexts text;
            std::vector<std::int32_t> cutShort{};
        } summaries[] = {
            {1, false, {"已向out/写入1个文件", "已向out/寫入1個文件", "1 file written to out/"}},
            {3, false,
             {"已向out/写入3个文件；2幅图片的数据超出数据文件的末尾，缺少的部分按0写入",
              "已向out/寫入3個文件；2幅圖片的數據超出數據文件的末尾，缺少的部分按0寫入",
              "3 files written to out/; the data of 2 pictures runs past the end of the data file: what is missing was "
              "written as zeros"},
             {10, 13}},
            {3, false, {"已向out/写入3个文件", "已向out/寫入3個文件", "3 files written to out/"}},
            {1, true, {"已取消: 已向out/写入1个文件", "已取消: 已向out/寫入1個文件", "Cancelled: 1 file written to out/"}},
            {0, true, {"已取消: 已向out/写入0个文件", "已取消: 已向out/寫入0個文件", "Cancelled: 0 files written to out/"}},
        };
        for (const auto& summary : summaries) {
            BatchResult result;
            result.filesWritten = summary.files;
            result.cancelled = summary.cancelled;
            result.cutShort = summary.cutShort;
            EXPECT_EQ(ui::SummaryText(result, ExportTarget{"out/", "KV", ExportFormat::Bmp}),
                      summary.text.In(language));
        }
    }
}

TEST_F(LanguageTest, ChoosingALanguageRetranslatesTheOpenWindowAndIsRemembered) {
    OpenWithAPictureShown();
    for (const Language language : {Language::English, Language::TraditionalChinese, Language::SimplifiedChinese}) {
        SCOPED_TRACE(std::string("to ") + LanguageCode(language));
        Choose(SettingsPage(), ui::settings_names::kLanguage,
               At<QComboBox>(SettingsPage(), ui::settings_names::kLanguage)->findData(static_cast<int>(language)));
        ExpectShown(language);
        ExpectEveryScreenInOneScript(language);
        EXPECT_EQ(ui::OpenWindowSettings()->value(ui::kLanguageSettingsKey).toString().toStdString(),
                  LanguageCode(language));
        // The libraries and the page models follow.
        EXPECT_EQ(CurrentLanguage(), language);
        EXPECT_EQ(model::Tr("隐藏"), (ThreeTexts{"隐藏", "隱藏", "Hidden"}.In(language)));
        EXPECT_EQ(MessageText(ArchiveMessage::DecodeFailed), (ThreeTexts{"解码失败", "解碼失敗", "Decoding failed"}.In(language)));
    }
}

// What the pages made of the game before the switch follows it too: the
// animation page's record names, action list, direction name, play button,
// search placeholder and status line, the picture page's status line and
// the browse page's filter error.
TEST_F(LanguageTest, ASwitchReachesWhatThePagesShowAlready) {
    WriteSmallGame(dir.path(), SmallAnimations());
    Open(dir.folder());
    namespace anim = ui::animation_names;
    ui::CAnimPage& animations = sheet->animationPage();
    ShowTab(2);
    Choose(animations, anim::kDataSets, 0);
    DeliverPosted();
    Type(animations, anim::kNumber, "0");
    Type(animations, anim::kDirection, "3");
    TypeAndEnter(animations, anim::kAction, "1");  // a pair record 0 lacks
    auto* list = At<QAbstractItemView>(animations, anim::kRecordList);
    for (int i = 0; i < 200 && !list->model()->data(list->model()->index(0, 0)).toString().contains(' '); ++i)
        QTest::qWait(10);
    ShowTab(1);
    ui::CGraphicPage& pictures = sheet->picturePage();
    Choose(pictures, ui::picture_names::kDataSets, 0);
    TypeAndEnter(pictures, ui::picture_names::kNumber, "99999");
    auto* pictureView = pictures.findChild<widgets::PictureView*>(ui::picture_names::kView);
    ASSERT_NE(pictureView, nullptr);
    ShowTab(3);
    ui::CBrowsePage& browse = sheet->browsePage();
    Choose(browse, ui::browse_names::kDataSets, 0);
    TypeAndEnter(browse, ui::browse_names::kFilter, "width >");

    for (const Language language : {Language::TraditionalChinese, Language::English, Language::SimplifiedChinese}) {
        SCOPED_TRACE(LanguageCode(language));
        ui::SetWindowLanguage(language);
        DeliverPosted();
        const auto row = [&](int r) { return list->model()->data(list->model()->index(r, 0)).toString().toStdString(); };
        EXPECT_EQ(row(0), (ThreeTexts{"0  站立 走路 攻击 25", "0  站立 走路 攻擊 25", "0  Stand Walk Attack 25"}.In(language)));
        EXPECT_EQ(Items(animations, anim::kActionChoice), (std::vector<std::string>{
                      ThreeTexts{"0 站立", "0 站立", "0 Stand"}.In(language)}));
        EXPECT_EQ(TextOf(animations, anim::kDirectionName), (ThreeTexts{"↘ 东南", "↘ 東南", "↘ SE"}.In(language)));
        EXPECT_EQ(At<QAbstractButton>(animations, anim::kPlayPause)->text().toStdString(),
                  (ThreeTexts{"暂停", "暫停", "Pause"}.In(language)));
        EXPECT_EQ(EditOf(animations, anim::kListFilter)->placeholderText().toStdString(),
                  (ThreeTexts{"搜索编号或动作名", "搜索編號或動作名", "Search number or action"}.In(language)));
        EXPECT_EQ(TextOf(animations, anim::kPlaybackStatus),
                  (ThreeTexts{"动画 0 没有方向 ↘ 东南 的动作 1（走路）", "動畫 0 沒有方向 ↘ 東南 的動作 1（走路）",
                              "Animation 0 has no action 1 (Walk) in direction ↘ SE"}.In(language)));
        // The mistake, then whose results the grid still shows.
        EXPECT_EQ(TextOf(browse, ui::browse_names::kFilterError),
                  (ThreeTexts{"第 8 列：'>' 之后应为数字，却是筛选条件的结尾；显示的是全部图片",
                              "第 8 列：'>' 之後應為數字，卻是篩選條件的結尾；顯示的是全部圖片",
                              "Column 8: expected a number after '>' but found the end of the filter; showing every picture"}
                       .In(language)));
        const std::string reading = ThreeTexts{"读取编号[99999]时错误: 编号超出范围", "讀取編號[99999]時錯誤: 編號超出範圍",
                                               "Error reading number [99999]: Number out of range"}.In(language);
        EXPECT_EQ(pictureView->StatusText().rfind(reading, 0), 0u) << pictureView->StatusText();
        ExpectEveryScreenInOneScript(language);
    }
}

TEST_F(LanguageTest, ARunStartsInTheAskedTheSavedOrTheLocalesLanguage) {
    const char* const kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> kept;
    for (const char* name : kVariables) {
        const char* value = std::getenv(name);
        kept.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        qunsetenv(name);
    }
    const struct {
        std::optional<Language> asked;
        std::optional<Language> saved;
        const char* locale;
        Language expected;
    } cases[] = {
        {std::nullopt, std::nullopt, "zh_CN.UTF-8", Language::SimplifiedChinese},
        {std::nullopt, std::nullopt, "zh_TW.UTF-8", Language::TraditionalChinese},
        {std::nullopt, std::nullopt, "zh_HK.UTF-8", Language::TraditionalChinese},
        {std::nullopt, std::nullopt, "en_US.UTF-8", Language::English},
        {std::nullopt, std::nullopt, "de_DE.UTF-8", Language::English},
        {std::nullopt, Language::English, "zh_TW.UTF-8", Language::English},
        {std::nullopt, Language::TraditionalChinese, "zh_CN.UTF-8", Language::TraditionalChinese},
        {std::nullopt, Language::SimplifiedChinese, "en_US.UTF-8", Language::SimplifiedChinese},
        {Language::English, Language::SimplifiedChinese, "zh_CN.UTF-8", Language::English},
        {Language::TraditionalChinese, Language::English, "en_US.UTF-8", Language::TraditionalChinese},
    };
    for (const auto& c : cases) {
        ui::OpenWindowSettings()->clear();
        if (c.saved) ui::SaveWindowLanguage(*c.saved);
        qputenv("LANG", QByteArray(c.locale));
        EXPECT_EQ(ui::StartLanguage(c.asked), c.expected) << c.locale;
    }
    // A saved value that is no language is ignored; the "zh" of earlier
    // versions is the locale's form.
    ui::OpenWindowSettings()->setValue(ui::kLanguageSettingsKey, "fr");
    qputenv("LANG", QByteArray("zh_CN.UTF-8"));
    EXPECT_EQ(ui::StartLanguage(std::nullopt), Language::SimplifiedChinese);
    ui::OpenWindowSettings()->setValue(ui::kLanguageSettingsKey, "zh");
    qputenv("LANG", QByteArray("zh_HK.UTF-8"));
    EXPECT_EQ(ui::StartLanguage(std::nullopt), Language::TraditionalChinese);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i])
            qputenv(kVariables[i], QByteArray::fromStdString(*kept[i]));
        else
            qunsetenv(kVariables[i]);
    }
}

TEST(WindowCommandLine, LangTakesAChineseFormOrEnglish) {
    const struct {
        std::vector<std::string> arguments;
        std::optional<Language> language;  // nullopt: refused
    } cases[] = {
        {{"--lang", "en"}, Language::English},
        {{"--lang=zh-Hant"}, Language::TraditionalChinese},
        {{"--lang", "zh-hans"}, Language::SimplifiedChinese},
        {{"/games/cg", "--lang", "EN", "--page", "pictures"}, Language::English},
        {{"--lang", "fr"}, std::nullopt},
        {{"--lang="}, std::nullopt},
        {{"--lang"}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = viewer::ParseLaunchOptions(c.arguments);
        if (c.language) {
            ASSERT_TRUE(std::holds_alternative<viewer::LaunchOptions>(parsed)) << c.arguments.front();
            EXPECT_EQ(std::get<viewer::LaunchOptions>(parsed).language, c.language);
        } else {
            EXPECT_TRUE(std::holds_alternative<std::string>(parsed)) << c.arguments.back();
        }
    }
    const auto none = viewer::ParseLaunchOptions({});
    EXPECT_FALSE(std::get<viewer::LaunchOptions>(none).language);
}

// The libraries' names the window shows are collected for translation, and
// all of them are translated.
TEST(Translations, EveryLibraryNameTheWindowShowsHasItsEnglishAndTraditionalForm) {
    const auto listed = ui::LibraryTextsShown();
    std::vector<const char*> shown(EditionLabels.begin(), EditionLabels.end());
    shown.insert(shown.end(), ActionNames.begin(), ActionNames.end());
    ui::SetWindowLanguage(Language::English);
    for (const char* name : shown) {
        EXPECT_NE(std::find_if(listed.begin(), listed.end(), [&](const char* t) { return std::string(t) == name; }),
                  listed.end())
            << name << " is not listed for translation";
        EXPECT_NE(widgets::Translated(name).toStdString(), name) << name << " has no English";
    }
    // The libraries write them in simplified characters, and every one of
    // them has a character the traditional form writes otherwise.
    ui::SetWindowLanguage(Language::TraditionalChinese);
    for (const char* name : EditionLabels)
        EXPECT_NE(widgets::Translated(name).toStdString(), name) << name << " has no traditional form";
    ui::SetWindowLanguage(Language::SimplifiedChinese);
}

// The placeholders %1..%9 of a text.
std::set<QString> Placeholders(const QString& text) {
    std::set<QString> found;
    auto matches = QRegularExpression("%[1-9]").globalMatch(text);
    while (matches.hasNext()) found.insert(matches.next().captured());
    return found;
}

// lupdate collects the texts of the window's sources into a copy of each
// language's table: every text must have a finished translation with the
// same placeholders, in the Chinese forms too (a text the code holds in
// its form already is translated by itself). The failure lists the texts
// still to translate.
TEST(Translations, EveryTextOfTheWindowHasAFinishedTranslationInEveryLanguage) {
    KAVELO_SKIP_ON_WINDOWS("lupdate is a tool of the build machine");
    for (const char* language : {"en", "zh_Hans", "zh_Hant"}) {
        SCOPED_TRACE(language);
        const QString name = QStringLiteral("kavelo_%1.ts").arg(QLatin1String(language));
        QTemporaryDir work;
        ASSERT_TRUE(work.isValid());
        const QString table = work.filePath(name);
        ASSERT_TRUE(QFile::copy(QStringLiteral(KAVELO_TS_FOLDER "/") + name, table));
        QFile::setPermissions(table, QFile::ReadOwner | QFile::WriteOwner);
        QProcess lupdate;
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(KAVELO_LUPDATE, {KAVELO_UI_SOURCE_DIR, "-extensions", "cpp,h", "-no-obsolete", "-locations", "none",
                                       "-source-language", "zh_CN", "-target-language", language, "-ts", table});
        ASSERT_TRUE(lupdate.waitForFinished(120000));
        ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAll().toStdString();

        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        int messages = 0;
        std::string untranslated;
        std::string mismatched;
        QString source;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                ++messages;
                const bool unfinished = xml.attributes().value("type") == QLatin1String("unfinished");
                const QString translation = xml.readElementText();
                if (unfinished || translation.isEmpty())
                    untranslated += "  " + source.toStdString() + "\n";
                else if (Placeholders(source) != Placeholders(translation))
                    mismatched += "  " + source.toStdString() + " -> " + translation.toStdString() + "\n";
            }
        }
        ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        EXPECT_GT(messages, 0);
        EXPECT_TRUE(untranslated.empty()) << "texts without a translation in ui/i18n/" << name.toStdString()
                                          << " (run the kavelo_lupdate target, then translate them):\n"
                                          << untranslated;
        EXPECT_TRUE(mismatched.empty()) << "translations whose placeholders differ from their source:\n" << mismatched;
    }
}

}  // namespace
}  // namespace kavelo::test
