/*
 * Builds the layouts of the program's dialogs and pages as data: an id, title, size and font, then
 * a list of controls with kind, style, text and place. The About layout is made anew on each call
 * because it holds translated text; the other five are function-local statics, built on the first
 * call and returned by reference. Their texts are source strings, since QT_TRANSLATE_NOOP only
 * marks a literal for translation. Dialog code such as CSaveDlg finds a control by id and expected
 * kind, so an entry must keep both even when it moves.
 */
#include "res/dialog_templates.h"

#include <QCoreApplication>

#include "platform/messages.h"
#include "res/icons.h"
#include "res/strings.h"
#include "texts.h"

namespace kavelo::ui {

namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;
using namespace platform;  // style bits

// Shared by all six layouts. In Win32 dialog templates the font also sets the unit of positions
// and sizes, so there a change of font rescales the whole layout.
constexpr const char* kFont = "MS Sans Serif";
constexpr int kFontPoints = 8;
// Labels and the About icon share this id, so it cannot single out a control. A static text that
// code has to change needs an id of its own, as kDirectionName and kFilterError have.
constexpr int kNoId = -1;
// The animation page grew by the playback row and the list of records.
constexpr int kAnimationWidth = 430;
// The playback row is the lowest: it starts at 222 and is 12 high, so it ends at 234 and leaves 6
// units below.
constexpr int kAnimationHeight = 240;

// Win32's automatic buddy is the control just before the up-down. Each up-down entry here directly
// follows its number edit, so keep the two together and put nothing between them.
constexpr std::uint32_t kSpinStyle = kWrap | kSetBuddyInt | kAlignBuddyRight | kArrowKeys | kAutoBuddy;
// Digits only keeps out a minus sign but does not limit the number. The save dialog's count, for
// one, is held to its range in CSaveDlg::DoDataExchange.
constexpr std::uint32_t kNumberEdit = kDigitsOnly | kBorder | kTabStop;
// Leaves out kTabStop, so these display boxes are no stops for the Tab key.
constexpr std::uint32_t kShowEdit = kReadOnly | kBorder;

// A style passed here replaces the default instead of adding to it: kStyleNone gives up the right
// alignment that puts a label's text against the box beside it.
ControlTemplate Label(const char* text, int x, int y, int cx, int cy, std::uint32_t style = kAlignRight) {
    return {kNoId, ControlKind::Static, style, text, x, y, cx, cy};
}

}  // namespace

// The platform name is put in after translation, so each language can place %1 where its sentence
// needs it. The result depends on the current language, which is why it must not be kept in a
// static as the other layouts are.
DialogTemplate AboutTemplate() {
    // Made when the box opens: the platform line is filled in, in the
    // window's language of the moment.
    const std::string platformLine =
        QCoreApplication::translate("kavelo", "For %1版本").arg(kPlatformName).toStdString();
    return DialogTemplate{
        kAboutDialog, QT_TRANSLATE_NOOP("kavelo", "關於 Kavelo"), 235, 55, kFont, kFontPoints,
        {
            {kNoId, ControlKind::Icon, kStyleNone, "", 11, 17, 20, 20, kProgramIcon},
            Label(VersionLine().c_str(), 40, 10, 132, 8, kStyleNone),
            Label(QT_TRANSLATE_NOOP("kavelo", "Kavelo 开发组 · Qt 6 版"), 40, 22, 119, 8, kStyleNone),
            {kIdOk, ControlKind::DefPushButton, kTabStop, QT_TRANSLATE_NOOP("kavelo", "確定"), 178, 7, 50, 16},
            Label(platformLine.c_str(), 38, 36, 109, 8, kStyleNone),
        }};
}

// The "應用" button carries kIdOk, so a press arrives as the OK command under another caption. The
// palettes and hints are marked kSorted; the languages and recent folders are not, so the order in
// which code adds them matters.
const DialogTemplate& SettingsTemplate() {
    // As in Win32 templates, a combo box's height counts its opened list. The palette box
    // therefore spans 27 to 157 here, across the rows below it, without colliding with them while
    // closed.
    static const DialogTemplate settings{
        kSettingsDialog, QT_TRANSLATE_NOOP("kavelo", "設置"), 299, 179, kFont, kFontPoints,
        {
            Label(QT_TRANSLATE_NOOP("kavelo", "游戲目錄"), 10, 12, 42, 8),
            {settings_ids::kFolder, ControlKind::Edit, kBorder | kTabStop, "", 58, 8, 174, 14},
            {settings_ids::kChooseFolder, ControlKind::PushButton, kTabStop, QT_TRANSLATE_NOOP("kavelo", "選取"), 238, 8,
             31, 14},
            Label(QT_TRANSLATE_NOOP("kavelo", "全局調色板"), 10, 29, 42, 8),
            {settings_ids::kPalettes, ControlKind::ComboBox, kSorted | kTabStop, "", 58, 27, 89, 130},
            {kIdOk, ControlKind::DefPushButton, kTabStop, QT_TRANSLATE_NOOP("kavelo", "應用"), 238, 27, 31, 14},
            Label(QT_TRANSLATE_NOOP("kavelo", "语言"), 10, 48, 42, 8),
            {settings_ids::kLanguage, ControlKind::ComboBox, kTabStop, "", 58, 46, 89, 40},
            {settings_ids::kHints, ControlKind::ListBox, kSorted | kBorder | kTabStop, "", 58, 66, 174, 62},
            Label(QT_TRANSLATE_NOOP("kavelo", "提示信息"), 15, 66, 37, 8),
            // Recently used game folders.
            Label(QT_TRANSLATE_NOOP("kavelo", "最近目录"), 10, 138, 42, 8),
            {settings_ids::kRecentFolders, ControlKind::ComboBox, kTabStop, "", 58, 136, 174, 100},
        }};
    return settings;
}

// The ids are brought in inside the function because several pages have names such as kDataSets,
// kCount and kSave of their own. At file level those names would be ambiguous.
const DialogTemplate& PictureTemplate() {
    using namespace picture_ids;
    // The lambda lets the list be extended by a loop before it becomes const. It runs once, on the
    // first call.
    static const DialogTemplate picture = [] {
        DialogTemplate t{kPictureDialog, QT_TRANSLATE_NOOP("kavelo", "圖片"), 416, 278, kFont, kFontPoints,
                         {
                             {kDataSets, ControlKind::ComboBox, kTabStop, "", 11, 11, 76, 69},
                             Label(QT_TRANSLATE_NOOP("kavelo", "物理編號"), 5, 31, 39, 9),
                             {kNumber, ControlKind::Edit, kNumberEdit, "", 48, 28, 39, 12},
                             {kNumberSpin, ControlKind::UpDown, kSpinStyle, "", 87, 28, 9, 12},
                             {kIdOk, ControlKind::DefPushButton, kTabStop, QT_TRANSLATE_NOOP("kavelo", "確定"), 48, 61, 39, 12},
                             {kTransparent, ControlKind::CheckBox, kLeftText | kTabStop, QT_TRANSLATE_NOOP("kavelo", "背景透明"), 6, 45, 50, 12},
                             {kSave, ControlKind::PushButton, kTabStop, QT_TRANSLATE_NOOP("kavelo", "保存"), 5, 61, 39, 12},
                         }};
        // The order here is the order on the page from top to bottom. A new entry needs only an id
        // and a label, as the loop gives it its place.
        const struct {
            int id;
            const char* label;
        } fields[] = {
            {kCount, QT_TRANSLATE_NOOP("kavelo", "圖片總數")},
            {kPictureNumber, QT_TRANSLATE_NOOP("kavelo", "圖片編號")},
            {kWidth, QT_TRANSLATE_NOOP("kavelo", "圖片寬度")},
            {kHeight, QT_TRANSLATE_NOOP("kavelo", "圖片高度")},
            {kFootprint, QT_TRANSLATE_NOOP("kavelo", "佔地面積")},
            {kOffsetX, QT_TRANSLATE_NOOP("kavelo", "X偏移")},
            {kOffsetY, QT_TRANSLATE_NOOP("kavelo", "Y偏移")},
            {kMapNumber, QT_TRANSLATE_NOOP("kavelo", "地圖編號")},
            {kPassable, QT_TRANSLATE_NOOP("kavelo", "地圖屬性")},
            {kPalette, QT_TRANSLATE_NOOP("kavelo", "調色板")},
        };
        // Rows are 16 apart with boxes 12 high, which leaves a gap of 4. The first box spans 77 to
        // 89, below the buttons that end at 73; its label starts 2 lower to line up with the text
        // in the box.
        int y = 77;
        for (const auto& field : fields) {
            t.controls.push_back(Label(field.label, 5, y + 2, 39, 9));
            t.controls.push_back({field.id, ControlKind::Edit, kShowEdit, "", 48, y, 39, 12});
            y += 16;
        }
        // The tenth and last row starts at 77 + 9 * 16 = 221 and ends at 233, so the note at 239
        // clears it. An eleventh row would start at 237 and run into the note, whose place is
        // fixed.
        t.controls.push_back(
            Label(QT_TRANSLATE_NOOP("kavelo", "樂園之卵以后的角色顏色在動畫模式才能正常顯示"), 5, 239, 82, 28, kStyleNone));
        return t;
    }();
    return picture;
}

// The read-only rows also step by 16, from 108 to 204, but their labels sit 2 below the box top in
// the first two rows and 3 in the other five, so the picture page's y + 2 would not reproduce
// them.
const DialogTemplate& AnimationTemplate() {
    using namespace animation_ids;
    // Entry order differs from screen order: the action at 60 is listed before the direction at
    // 44, and the "確定" button at 92 before both. Where Tab follows entry order, as in Win32
    // dialogs, sorting the entries by position would change the way through the page.
    static const DialogTemplate animation{
        kAnimationDialog, QT_TRANSLATE_NOOP("kavelo", "動畫"), kAnimationWidth, kAnimationHeight, kFont, kFontPoints,
        {
            {kDataSets, ControlKind::ComboBox, kTabStop, "", 11, 11, 76, 96},
            Label(QT_TRANSLATE_NOOP("kavelo", "物理編號"), 5, 31, 39, 9),
            {kNumber, ControlKind::Edit, kNumberEdit, "", 48, 28, 39, 12},
            {kNumberSpin, ControlKind::UpDown, kSpinStyle, "", 87, 28, 9, 12},
            {kIdOk, ControlKind::DefPushButton, kTabStop, QT_TRANSLATE_NOOP("kavelo", "確定"), 48, 92, 39, 12},
            Label(QT_TRANSLATE_NOOP("kavelo", "動作選擇"), 5, 62, 39, 9),
            {kAction, ControlKind::Edit, kNumberEdit, "", 47, 60, 39, 12},
            {kActionSpin, ControlKind::UpDown, kSpinStyle, "", 87, 60, 9, 12},
            Label(QT_TRANSLATE_NOOP("kavelo", "方向轉換"), 5, 46, 39, 9),
            {kDirection, ControlKind::Edit, kNumberEdit, "", 47, 44, 39, 12},
            {kDirectionSpin, ControlKind::UpDown, kSpinStyle, "", 87, 44, 9, 12},
            {kBlackBackground, ControlKind::CheckBox, kLeftText | kTabStop, QT_TRANSLATE_NOOP("kavelo", "黑色背景"), 6, 76, 50, 12},
            {kSave, ControlKind::PushButton, kTabStop, QT_TRANSLATE_NOOP("kavelo", "保存"), 5, 92, 39, 12},
            Label(QT_TRANSLATE_NOOP("kavelo", "圖片總數"), 5, 110, 39, 9),
            {kCount, ControlKind::Edit, kShowEdit, "", 48, 108, 39, 12},
            Label(QT_TRANSLATE_NOOP("kavelo", "圖片編號"), 5, 126, 39, 9),
            {kAnimationNumber, ControlKind::Edit, kShowEdit, "", 48, 124, 39, 12},
            Label(QT_TRANSLATE_NOOP("kavelo", "動作名"), 5, 143, 39, 9),
            {kActionName, ControlKind::Edit, kShowEdit, "", 48, 140, 39, 12},
            Label(QT_TRANSLATE_NOOP("kavelo", "週期"), 5, 159, 39, 9),
            {kCycle, ControlKind::Edit, kShowEdit, "", 48, 156, 39, 12},
            Label(QT_TRANSLATE_NOOP("kavelo", "總幀數"), 5, 175, 39, 9),
            {kFrameCount, ControlKind::Edit, kShowEdit, "", 48, 172, 39, 12},
            Label(QT_TRANSLATE_NOOP("kavelo", "實際幀數"), 5, 191, 39, 9),
            {kRunCount, ControlKind::Edit, kShowEdit, "", 48, 188, 39, 12},
            Label(QT_TRANSLATE_NOOP("kavelo", "調色板"), 5, 207, 39, 9),
            {kPalette, ControlKind::Edit, kShowEdit, "", 48, 204, 39, 12},
            // Names beside the numbers.
            {kDirectionName, ControlKind::Static, kStyleNone, "", 99, 46, 50, 9},
            {kActionChoice, ControlKind::ComboBox, kTabStop, "", 99, 60, 50, 100},
            // Playback control.
            {kStepBack, ControlKind::PushButton, kTabStop, "◀", 5, 222, 18, 12},
            {kPlayPause, ControlKind::PushButton, kTabStop, QT_TRANSLATE_NOOP("kavelo", "暂停"), 25, 222, 40, 12},
            {kStepForward, ControlKind::PushButton, kTabStop, "▶", 67, 222, 18, 12},
            {kSpeed, ControlKind::ComboBox, kTabStop, "", 99, 222, 50, 80},
            // The list of records.
            {kListFilter, ControlKind::Edit, kBorder | kTabStop, "", 155, 11, 95, 12},
        }};
    return animation;
}

// One layout serves pictures and animations. The format list is empty here because
// CSaveDlg::OnInitDialog fills it with the choices for the items being saved.
const DialogTemplate& SaveTemplate() {
    using namespace save_ids;
    // "保存" must keep kIdOk: AskSaveSettings takes over the settings only when DoModal returns that
    // id, and treats any other result as cancelled.
    static const DialogTemplate save{
        kSaveDialog, QT_TRANSLATE_NOOP("kavelo", "保存"), 198, 97, kFont, kFontPoints,
        {
            {kChooseFolder, ControlKind::PushButton, kTabStop, QT_TRANSLATE_NOOP("kavelo", "保存到..."), 6, 4, 43, 15},
            {kFolder, ControlKind::Edit, kBorder | kTabStop, "", 53, 7, 139, 12},
            Label(QT_TRANSLATE_NOOP("kavelo", "文件名前綴"), 6, 26, 43, 8, kStyleNone),
            {kPrefix, ControlKind::Edit, kBorder | kTabStop, "", 53, 23, 30, 12},
            Label(QT_TRANSLATE_NOOP("kavelo", "(后面会自动加上数字)"), 87, 26, 95, 8, kStyleNone),
            Label(QT_TRANSLATE_NOOP("kavelo", "從當前位置開始保存"), 6, 41, 73, 8, kStyleNone),
            {kCount, ControlKind::Edit, kNumberEdit, "", 83, 38, 22, 12},
            Label(QT_TRANSLATE_NOOP("kavelo", "幅圖片/動畫"), 110, 41, 44, 8, kStyleNone),
            {kGif, ControlKind::CheckBox, kTabStop, QT_TRANSLATE_NOOP("kavelo", "保存為GIF"), 6, 57, 51, 10},
            Label(QT_TRANSLATE_NOOP("kavelo", "或保存為"), 62, 57, 34, 8, kStyleNone),
            {kFormat, ControlKind::ComboBox, kTabStop, "", 98, 55, 94, 60},
            {kIdOk, ControlKind::DefPushButton, kTabStop, QT_TRANSLATE_NOOP("kavelo", "保存"), 6, 75, 43, 15},
            {kIdCancel, ControlKind::PushButton, kTabStop, QT_TRANSLATE_NOOP("kavelo", "取消"), 149, 75, 43, 15},
        }};
    return save;
}

// The browse page: the edition and the filter over the thumbnail grid,
// which fills the rest of the page.
const DialogTemplate& BrowseTemplate() {
    using namespace browse_ids;
    // The three statics with ids start empty and are there for code to fill. The controls take two
    // rows and end at 33 of the 278 units, so a third row would have to come out of the grid's
    // space.
    static const DialogTemplate browse{
        kBrowseDialog, QT_TRANSLATE_NOOP("kavelo", "瀏覽"), 416, 278, kFont, kFontPoints,
        {
            {kDataSets, ControlKind::ComboBox, kTabStop, "", 5, 5, 76, 69},
            Label(QT_TRANSLATE_NOOP("kavelo", "筛选"), 86, 7, 22, 9),
            {kFilter, ControlKind::Edit, kBorder | kTabStop, "", 111, 5, 150, 12},
            {kFilterError, ControlKind::Static, kStyleNone, "", 266, 7, 145, 9},
            {kSave, ControlKind::PushButton, kTabStop, QT_TRANSLATE_NOOP("kavelo", "保存"), 5, 21, 39, 12},
            Label(QT_TRANSLATE_NOOP("kavelo", "图片"), 48, 23, 36, 9),
            {kCount, ControlKind::Static, kStyleNone, "", 87, 23, 70, 9},
            {kSelection, ControlKind::Static, kStyleNone, "", 160, 23, 100, 9},
        }};
    return browse;
}

}  // namespace kavelo::ui
