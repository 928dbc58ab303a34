/*
 * Hosts the four pages of the program and carries messages between them. The settings page reports
 * closing and rebuilt archives and a changed palette to the sheet, which passes them on to the
 * viewing pages. What to open is held in launch_, filled from the command line, the remembered
 * state or a request of the browse page, and used up by OpenLaunchItem once a posted message
 * arrives. The remembered state is loaded in the constructor, applied partly before and partly
 * after the window exists, and saved on closing.
 */
#include "ctrl_sheet.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QSettings>
#include <QUrl>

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

// The remembered state is applied before the command line's folder and zoom, so the command line
// wins. Both come before the window is made, as UseFolderForThisRun requires.
CCtrlSheet::CCtrlSheet(const std::filesystem::path& settingsFile, std::optional<viewer::LaunchOptions> launch,
                       bool remember)
    : PropertySheet(SheetCaption()),
      picturePage_(archiveTable_, globalPalette_),
      animationPage_(archiveTable_, globalPalette_, picturePage_),
      browsePage_(archiveTable_, globalPalette_, [this](DataSet set, std::int32_t number) { OpenPicture(set, number); }),
      settingsPage_(archiveTable_, globalPalette_, settingsFile),
      launch_(std::move(launch)),
      remember_(remember) {
    if (remember_) {
        QSettings settings("kavelo", "kavelo");
        restore_ = WindowMemory::Load(settings);
        RestoreBeforeWindow();
    }
    if (launch_ && launch_->gameFolder) settingsPage_.UseFolderForThisRun(*launch_->gameFolder);
    if (launch_ && launch_->zoom) {
        picturePage_.SetZoom(*launch_->zoom);
        animationPage_.SetZoom(*launch_->zoom);
    }
    platform::SetIconLoader(&MakeIcon);
    platform::SetApplicationName(kApplicationName);
    // The order of these calls fixes the page indices: settings 0, pictures 1, animations 2,
    // browse 3. OpenLaunchItem casts StartPage to such an index and Memory stores one. The sheet
    // starts on page 0 because the settings page opens the archives when its window is made.
    AddPage(settingsPage_, kSettingsTabIcon);
    AddPage(picturePage_, kPictureTabIcon);
    AddPage(animationPage_, kAnimationTabIcon);
    AddPage(browsePage_, kPictureTabIcon);
    SetStartPage(0);
}

CCtrlSheet::~CCtrlSheet() = default;

// Expects restore_ to be set. Zoom and backgrounds are restored even when the command line names
// an item; page and picture are not.
void CCtrlSheet::RestoreBeforeWindow() {
    const WindowMemory& memory = *restore_;
    settingsPage_.SetRecentFolders(memory.recentFolders);
    picturePage_.SetZoom(memory.zoom);
    picturePage_.SetTransparentBackground(memory.transparent);
    animationPage_.SetBlackBackground(memory.blackBackground);
    // The command line names what to open; without it the window opens on
    // what it showed last.
    const bool named = launch_ && (launch_->page || launch_->dataSet || launch_->picture || launch_->animation);
    if (named) return;
    // Starts from the given options, so that a folder or zoom from the command line is kept.
    viewer::LaunchOptions options = launch_.value_or(viewer::LaunchOptions{});
    // A remembered index outside 0 to Animations leaves options.page unset, and StartingPage()
    // decides later.
    if (memory.page >= 0 && memory.page <= static_cast<int>(viewer::StartPage::Animations))
        options.page = static_cast<viewer::StartPage>(memory.page);
    if (options.page == viewer::StartPage::Pictures && memory.edition) {
        options.dataSet = memory.edition;
        options.picture = memory.picture;
    }
    launch_ = options;
}

// Starts from the state loaded at the start, so a value that cannot be read now, such as the
// geometry without a window, keeps its former one. An edition without a shown picture is stored
// with number 0.
WindowMemory CCtrlSheet::Memory() const {
    WindowMemory memory = restore_.value_or(WindowMemory{});
    if (HasWindow()) {
        memory.geometry = saveGeometry();
        memory.page = GetActiveIndex();
    }
    const viewer::PictureBrowser& browser = picturePage_.browser();
    if (const auto shown = browser.shown()) {
        memory.edition = shown->set;
        memory.picture = shown->number;
    } else if (browser.edition() != -1) {
        memory.edition = static_cast<DataSet>(browser.edition());
        memory.picture = 0;
    }
    // 0 stands for fitting the window; otherwise adding a half before the cast rounds to the
    // nearest whole scale, so 2.6 is stored as 3.
    if (const platform::PictureView* view = picturePage_.view())
        memory.zoom = view->fitting() ? 0 : static_cast<int>(view->scale() + 0.5);
    memory.transparent = picturePage_.transparentBackground();
    memory.blackBackground = animationPage_.blackBackground();
    if (settingsPage_.HasWindow()) memory.palette = settingsPage_.paletteName();
    memory.recentFolders = settingsPage_.recentFolders();
    return memory;
}

void CCtrlSheet::OnClose() {
    if (remember_) {
        QSettings settings("kavelo", "kavelo");
        // Memory() reads the live window and pages, so it runs before the base class handles the
        // close.
        Memory().Save(settings);
    }
    PropertySheet::OnClose();
}

// ApplyFolder opens the archives before it returns, so the test below already speaks of the new
// folder.
void CCtrlSheet::OpenDroppedFolder(const std::string& folder) {
    settingsPage_.ApplyFolder(folder);
    // A folder without a game: its hints say why.
    if (!settingsPage_.AnyEditionOpen()) SetActivePage(0);
}

void CCtrlSheet::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile() && QFileInfo(urls.front().toLocalFile()).isDir())
        event->acceptProposedAction();
}

void CCtrlSheet::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return;
    const QString path = urls.front().toLocalFile();
    if (!QFileInfo(path).isDir()) return;
    event->acceptProposedAction();
    // Normalising works on the text alone: /games/a/../b becomes /games/b.
    OpenDroppedFolder(std::filesystem::path(path.toStdString()).lexically_normal().string());
}

int CCtrlSheet::OnCreate() {
    // Resizable, with minimise and maximise buttons.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    SetResizable(true);
    // A game folder dropped on the window opens.
    setAcceptDrops(true);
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
    // Every control stays visible: never smaller than the largest page
    // needs; the views take whatever is added.
    setMinimumSize(size());
    // Comes after the minimum size is taken from size(); the other way round, the remembered size
    // would become the minimum.
    if (restore_ && !restore_->geometry.isEmpty()) restoreGeometry(restore_->geometry);
    return result;
}

bool CCtrlSheet::OnCommand(platform::WParam wParam, platform::LParam lParam) {
    // The whole wParam is compared, so the high word must be zero too.
    if (wParam == static_cast<platform::WParam>(platform::kIdOk)) {
        // Enter belongs to the page on show; the sheet stays open.
        if (platform::PropertyPage* page = GetActivePage())
            page->SendMessage(platform::kWmCommand, platform::MakeWParam(platform::kIdOk, platform::kBnClicked), 0);
        return true;
    }
    return PropertySheet::OnCommand(wParam, lParam);
}

platform::LResult CCtrlSheet::WindowProc(unsigned message, platform::WParam wParam, platform::LParam lParam) {
    // Passed on by sending, not posting: the settings page reopens the archives as soon as its own
    // send returns, and the workers must have stopped by then.
    if (message == kArchivesClosing) {
        animationPage_.SendMessage(kArchivesClosing);
        browsePage_.SendMessage(kArchivesClosing);
        return 0;
    }
    if (message == kArchivesRebuilt) {
        // The palette of the last run, once its list is there.
        if (restore_ && !restore_->palette.empty()) {
            settingsPage_.ChoosePaletteNamed(restore_->palette);
            // Cleared after one use, so that a later change of folder does not bring the old
            // palette back.
            restore_->palette.clear();
        }
        // Pages not shown yet have no window and fill their lists when made.
        picturePage_.PostMessage(kArchivesRebuilt);
        animationPage_.PostMessage(kArchivesRebuilt);
        browsePage_.PostMessage(kArchivesRebuilt);
        // The first time the archives are open, the command line's page and
        // item are opened, after the pages have taken the news.
        if (launch_) PostMessage(kOpenLaunchItem);
        return 0;
    }
    if (message == kGlobalPaletteChanged) {
        picturePage_.PostMessage(kGlobalPaletteChanged);
        animationPage_.PostMessage(kGlobalPaletteChanged);
        browsePage_.PostMessage(kGlobalPaletteChanged);
        return 0;
    }
    if (message == kOpenLaunchItem) {
        OpenLaunchItem();
        return 0;
    }
    // In a system command the low four bits belong to the system, so they are masked off before
    // the comparison.
    if (message == platform::kWmSysCommand && (wParam & 0xFFF0) == kAboutCommand) {
        ShowAbout();
        return 0;
    }
    return PropertySheet::WindowProc(message, wParam, lParam);
}

void CCtrlSheet::OpenLaunchItem() {
    if (!launch_) return;
    const viewer::LaunchOptions options = *launch_;
    // Emptied before acting, so that a second kOpenLaunchItem in the queue finds nothing to do.
    launch_.reset();
    const viewer::StartPage page = options.StartingPage();
    // The page is shown first, since a page gets its window when first shown and OpenAt works on
    // its controls.
    SetActivePage(static_cast<int>(page));
    // A picture given without an edition is looked up in Base; an edition without a picture opens
    // number 0.
    const DataSet set = options.dataSet.value_or(DataSet::Base);
    if (page == viewer::StartPage::Pictures && (options.picture || options.dataSet))
        picturePage_.OpenAt(set, options.picture.value_or(0));
    if (page == viewer::StartPage::Animations && (options.animation || options.dataSet))
        animationPage_.OpenAt(set, options.animation.value_or(0), options.direction.value_or(0),
                              options.action.value_or(0));
    if (page == viewer::StartPage::Browse && options.dataSet) browsePage_.OpenAt(set);
}

// Called from within the browse page's OnCommand. Posting lets that handler finish before the page
// is switched. It replaces a launch item still waiting.
void CCtrlSheet::OpenPicture(DataSet set, std::int32_t number) {
    viewer::LaunchOptions options;
    options.page = viewer::StartPage::Pictures;
    options.dataSet = set;
    options.picture = number;
    launch_ = options;
    PostMessage(kOpenLaunchItem);
}

void CCtrlSheet::OnLanguageChanged() {
    PropertySheet::OnLanguageChanged();
    // Pages not made yet show the new language when they are.
    picturePage_.PostMessage(kLanguageChanged);
    animationPage_.PostMessage(kLanguageChanged);
    browsePage_.PostMessage(kLanguageChanged);
}

void CCtrlSheet::ShowAbout() {
    platform::Dialog about(AboutTemplate());
    about.DoModal(this);
}

// For 800 by 600 the tab control covers 10 to 790 by 10 to 590, and the active page ends at 785
// and 585, 5 inside it. The page keeps its left and top edge.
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
