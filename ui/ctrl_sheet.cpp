#include "ctrl_sheet.h"

#include "page_messages.h"
#include "platform/resources.h"
#include "res/dialog_templates.h"
#include "res/icons.h"
#include "res/strings.h"

namespace kavelo::ui {

namespace {
// The tab control keeps this distance from the window's edges, the active
// page this distance from the right and bottom ones.
constexpr int kTabMargin = 10;
constexpr int kPageMargin = 15;
}  // namespace

CCtrlSheet::CCtrlSheet(const std::filesystem::path& settingsFile, std::optional<viewer::LaunchOptions> launch)
    : PropertySheet(SheetCaption()),
      picturePage_(archiveTable_, globalPalette_),
      animationPage_(archiveTable_, globalPalette_, picturePage_),
      settingsPage_(archiveTable_, globalPalette_, settingsFile),
      launch_(std::move(launch)) {
    if (launch_ && launch_->gameFolder) settingsPage_.UseFolderForThisRun(*launch_->gameFolder);
    if (launch_ && launch_->zoom) {
        picturePage_.SetZoom(*launch_->zoom);
        animationPage_.SetZoom(*launch_->zoom);
    }
    platform::SetIconLoader(&MakeIcon);
    platform::SetApplicationName(kApplicationName);
    AddPage(settingsPage_, kSettingsTabIcon);
    AddPage(picturePage_, kPictureTabIcon);
    AddPage(animationPage_, kAnimationTabIcon);
    SetStartPage(0);
}

CCtrlSheet::~CCtrlSheet() = default;

int CCtrlSheet::OnCreate() {
    // Resizable, with minimise and maximise buttons.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    SetResizable(true);
    return 0;
}

bool CCtrlSheet::OnInitDialog() {
    const bool result = PropertySheet::OnInitDialog();
    for (int id : {platform::kIdOk, platform::kIdCancel}) {
        if (QWidget* button = GetDlgItem(id)) button->hide();
    }
    if (QWidget* cancel = GetDlgItem(platform::kIdCancel)) cancel->setEnabled(false);
    if (std::string(kAboutItemText).size() > 0) AddSystemCommand(kAboutCommand, kAboutItemText);
    setWindowIcon(platform::LoadIcon(kProgramIcon));
    return result;
}

bool CCtrlSheet::OnCommand(platform::WParam wParam, platform::LParam lParam) {
    if (wParam == static_cast<platform::WParam>(platform::kIdOk)) {
        // Enter belongs to the page on show; the sheet stays open.
        if (platform::PropertyPage* page = GetActivePage())
            page->SendMessage(platform::kWmCommand, platform::MakeWParam(platform::kIdOk, platform::kBnClicked), 0);
        return true;
    }
    return PropertySheet::OnCommand(wParam, lParam);
}

platform::LResult CCtrlSheet::WindowProc(unsigned message, platform::WParam wParam, platform::LParam lParam) {
    if (message == kArchivesRebuilt) {
        // Pages not shown yet have no window and fill their lists when made.
        picturePage_.PostMessage(kArchivesRebuilt);
        animationPage_.PostMessage(kArchivesRebuilt);
        // The first time the archives are open, the command line's page and
        // item are opened, after the pages have taken the news.
        if (launch_) PostMessage(kOpenLaunchItem);
        return 0;
    }
    if (message == kGlobalPaletteChanged) {
        picturePage_.PostMessage(kGlobalPaletteChanged);
        animationPage_.PostMessage(kGlobalPaletteChanged);
        return 0;
    }
    if (message == kOpenLaunchItem) {
        OpenLaunchItem();
        return 0;
    }
    if (message == platform::kWmSysCommand && (wParam & 0xFFF0) == kAboutCommand) {
        ShowAbout();
        return 0;
    }
    return PropertySheet::WindowProc(message, wParam, lParam);
}

void CCtrlSheet::OpenLaunchItem() {
    if (!launch_) return;
    const viewer::LaunchOptions options = *launch_;
    launch_.reset();
    const viewer::StartPage page = options.StartingPage();
    SetActivePage(static_cast<int>(page));
    const DataSet set = options.dataSet.value_or(DataSet::Base);
    if (page == viewer::StartPage::Pictures && (options.picture || options.dataSet))
        picturePage_.OpenAt(set, options.picture.value_or(0));
    if (page == viewer::StartPage::Animations && (options.animation || options.dataSet))
        animationPage_.OpenAt(set, options.animation.value_or(0), options.direction.value_or(0),
                              options.action.value_or(0));
}

void CCtrlSheet::OnLanguageChanged() {
    PropertySheet::OnLanguageChanged();
    // Pages not made yet show the new language when they are.
    picturePage_.PostMessage(kLanguageChanged);
    animationPage_.PostMessage(kLanguageChanged);
}

void CCtrlSheet::ShowAbout() {
    platform::Dialog about(AboutTemplate());
    about.DoModal(this);
}

void CCtrlSheet::OnSize(int cx, int cy) {
    PropertySheet::OnSize(cx, cy);
    platform::TabControl* tabs = GetTabControl();
    if (tabs == nullptr) return;
    tabs->setGeometry(kTabMargin, kTabMargin, cx - 2 * kTabMargin, cy - 2 * kTabMargin);
    if (platform::PropertyPage* page = GetActivePage()) {
        platform::Rect place = platform::Rect::FromQRect(page->geometry());
        place.right = cx - kPageMargin;
        place.bottom = cy - kPageMargin;
        page->setGeometry(place.ToQRect());
    }
}

}  // namespace kavelo::ui
