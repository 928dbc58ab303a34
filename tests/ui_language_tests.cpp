// The window in Chinese and in English: the same controls in each language,
// switching on the settings page while the window is open, the language a
// run starts in, and a translation table that leaves no text of the
// window's sources untranslated.
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QXmlStreamReader>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <variant>

#include "animation.h"
#include "i18n/library_texts.h"
#include "i18n/window_language.h"
#include "kavelo_version.h"
#include "launch_options.h"
#include "widgets/picture_view.h"
#include "widgets/translate.h"
#include "sample_game.h"
#include "texts.h"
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

// Every test starts and ends in Chinese with nothing saved, as the other
// window tests expect.
class LanguageTest : public SheetTest {
protected:
    void SetUp() override {
        ui::OpenWindowSettings()->clear();
        ui::SetWindowLanguage(Language::Chinese);
        DeliverPosted();
    }
    void TearDown() override {
        SheetTest::TearDown();
        ui::OpenWindowSettings()->clear();
        ui::SetWindowLanguage(Language::Chinese);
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
    void ExpectShown(bool english) {
        const struct {
            int page;  // 0 settings, 1 pictures, 2 animations
            const char* chinese;
            const char* english;
        } controls[] = {
            {0, "游戲目錄", "Game folder"},   {0, "選取", "Choose..."},
            {0, "全局調色板", "Palette"}, {0, "應用", "Apply"},
            {0, "语言", "Language"},          {0, "提示信息", "Messages"},
            {1, "物理編號", "Number"},        {1, "確定", "OK"},
            {1, "背景透明", "Transparent"},   {1, "保存", "Save"},
            {1, "佔地面積", "Footprint"},     {1, "地圖屬性", "Map attr."},
            {1, "樂園之卵以后的角色顏色在動畫模式才能正常顯示",
             "Egg of Paradise characters show true colours only as animations"},
            {2, "方向轉換", "Direction"},     {2, "動作選擇", "Action"},
            {2, "黑色背景", "Black"}, {2, "實際幀數", "Runs"},
        };
        QWidget* pages[] = {&sheet->settingsPage(), &sheet->picturePage(), &sheet->animationPage()};
        for (const auto& c : controls) {
            const std::string expected = english ? c.english : c.chinese;
            EXPECT_EQ(ControlTexts(*pages[c.page]).count(expected), 1u) << "page " << c.page << ": " << expected;
        }
        const std::vector<std::string> tabs = english ? std::vector<std::string>{"Settings", "Pictures", "Animations", "Browse"}
                                                      : std::vector<std::string>{"設置", "圖片", "動畫", "瀏覽"};
        EXPECT_EQ(TabTexts(), tabs);
        EXPECT_EQ(AboutItemText(), english ? "&About Kavelo..." : "关于 Kavelo(&A)...");

        // What the pages put together: the edition list and the fields of
        // the picture on show.
        ui::CGraphicPage& pictures = sheet->picturePage();
        EXPECT_EQ(Items(pictures, ui::picture_names::kDataSets).front(), english ? "Opener of Destiny" : "命运的开启者");
        EXPECT_EQ(TextOf(pictures, ui::picture_names::kFootprint), english ? "E1 S1" : "东1 南1");
        EXPECT_EQ(TextOf(pictures, ui::picture_names::kPassable), english ? "Passable" : "可穿越");
        EXPECT_EQ(TextOf(pictures, ui::picture_names::kPalette), english ? "Global" : "全局");
        auto* view = pictures.findChild<widgets::PictureView*>(ui::picture_names::kView);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->StatusText().rfind(english ? "Zoom " : "缩放 ", 0), 0u) << view->StatusText();
    }
};

TEST_F(LanguageTest, TheWindowOpensInEachLanguage) {
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Chinese");
        ui::SetWindowLanguage(english ? Language::English : Language::Chinese);
        OpenWithAPictureShown();
        ExpectShown(english);
        EXPECT_EQ(At<QComboBox>(SettingsPage(), ui::settings_names::kLanguage)->currentIndex(), english ? 1 : 0);

        // The About box, made when asked for.
        std::string caption;
        std::set<std::string> about;
        dialogs.onDialog = [&](QDialog& box) {
            caption = box.windowTitle().toStdString();
            about = ControlTexts(box);
        };
        sheet->findChild<QToolButton*>("aboutButton")->click();
        DeliverPosted();
        EXPECT_EQ(caption, english ? "About Kavelo" : "關於 Kavelo");
        EXPECT_EQ(about.count(english ? "OK" : "確定"), 1u);
        EXPECT_EQ(about.count(std::string("For ") + kavelo::kPlatformName + (english ? "" : "版本")), 1u);

        // Qt's own texts: the standard buttons of its dialogs. On Windows
        // Qt's translations are shipped beside kavelo.exe, not beside the
        // tests (the zip's check sees the window in Chinese).
#ifndef _WIN32
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove('&').toStdString(),
                  english ? "Cancel" : "取消");
#endif
        sheet.reset();
    }
}

TEST_F(LanguageTest, ChoosingALanguageRetranslatesTheOpenWindowAndIsRemembered) {
    OpenWithAPictureShown();
    for (const bool english : {true, false}) {
        SCOPED_TRACE(english ? "to English" : "back to Chinese");
        Choose(SettingsPage(), ui::settings_names::kLanguage, english ? 1 : 0);
        ExpectShown(english);
        EXPECT_EQ(ui::OpenWindowSettings()->value(ui::kLanguageSettingsKey).toString(), english ? "en" : "zh");
        // The libraries and the page models follow.
        EXPECT_EQ(CurrentLanguage(), english ? Language::English : Language::Chinese);
        EXPECT_EQ(model::Tr("可穿越"), english ? "Passable" : "可穿越");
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
        {std::nullopt, std::nullopt, "zh_CN.UTF-8", Language::Chinese},
        {std::nullopt, std::nullopt, "en_US.UTF-8", Language::English},
        {std::nullopt, std::nullopt, "de_DE.UTF-8", Language::English},
        {std::nullopt, Language::English, "zh_TW.UTF-8", Language::English},
        {std::nullopt, Language::Chinese, "en_US.UTF-8", Language::Chinese},
        {Language::English, Language::Chinese, "zh_CN.UTF-8", Language::English},
        {Language::Chinese, Language::English, "en_US.UTF-8", Language::Chinese},
    };
    for (const auto& c : cases) {
        ui::OpenWindowSettings()->clear();
        if (c.saved) ui::SaveWindowLanguage(*c.saved);
        qputenv("LANG", QByteArray(c.locale));
        EXPECT_EQ(ui::StartLanguage(c.asked), c.expected) << c.locale;
    }
    // A saved value that is no language is ignored.
    ui::OpenWindowSettings()->setValue(ui::kLanguageSettingsKey, "fr");
    qputenv("LANG", QByteArray("zh_CN.UTF-8"));
    EXPECT_EQ(ui::StartLanguage(std::nullopt), Language::Chinese);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i])
            qputenv(kVariables[i], QByteArray::fromStdString(*kept[i]));
        else
            qunsetenv(kVariables[i]);
    }
}

TEST(WindowCommandLine, LangTakesZhOrEn) {
    const struct {
        std::vector<std::string> arguments;
        std::optional<Language> language;  // nullopt: refused
    } cases[] = {
        {{"--lang", "en"}, Language::English},
        {{"--lang=zh"}, Language::Chinese},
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
TEST(Translations, EveryLibraryNameTheWindowShowsHasItsEnglish) {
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
    ui::SetWindowLanguage(Language::Chinese);
}

// The placeholders %1..%9 of a text.
std::set<QString> Placeholders(const QString& text) {
    std::set<QString> found;
    auto matches = QRegularExpression("%[1-9]").globalMatch(text);
    while (matches.hasNext()) found.insert(matches.next().captured());
    return found;
}

// lupdate collects the texts of the window's sources into a copy of the
// table: every text must have a finished translation with the same
// placeholders. The failure lists the texts still to translate.
TEST(Translations, EveryTextOfTheWindowHasAFinishedEnglishTranslation) {
    KAVELO_SKIP_ON_WINDOWS("lupdate is a tool of the build machine");
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString table = work.filePath("kavelo_en.ts");
    ASSERT_TRUE(QFile::copy(KAVELO_TS_FILE, table));
    QFile::setPermissions(table, QFile::ReadOwner | QFile::WriteOwner);
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(KAVELO_LUPDATE, {KAVELO_UI_SOURCE_DIR, "-extensions", "cpp,h", "-no-obsolete", "-locations", "none",
                                   "-source-language", "zh_CN", "-target-language", "en", "-ts", table});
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
    EXPECT_TRUE(untranslated.empty()) << "texts without an English translation in ui/i18n/kavelo_en.ts "
                                         "(run the kavelo_lupdate target, then translate them):\n"
                                      << untranslated;
    EXPECT_TRUE(mismatched.empty()) << "translations whose placeholders differ from their source:\n" << mismatched;
}

}  // namespace
}  // namespace kavelo::test
