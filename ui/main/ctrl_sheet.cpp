#include "ctrl_sheet.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <map>

#include "animation.h"
#include "recent_folders.h"
#include "widgets/colour_scheme.h"
#include "widgets/user_dialogs.h"
#include "res/icons.h"
#include "res/strings.h"

namespace kavelo::ui {

namespace {
QString Tr(const char* source) { return QCoreApplication::translate("kavelo", source); }

// The pages' captions as written in the code, in the order of the tabs.
const char* const kPageCaptions[] = {
    QT_TRANSLATE_NOOP("kavelo", "設置"),
    QT_TRANSLATE_NOOP("kavelo", "圖片"),
    QT_TRANSLATE_NOOP("kavelo", "動畫"),
    QT_TRANSLATE_NOOP("kavelo", "瀏覽"),
};
}  // namespace

CCtrlSheet::CCtrlSheet(const std::filesystem::path& settingsFile, std::optional<viewer::LaunchOptions> launch,
                       bool remember)
    : picturePage_(globalPalette_, batches_),
      animationPage_(globalPalette_, batches_),
      browsePage_(globalPalette_, batches_, [this](DataSet set, std::int32_t number) { OpenPicture(set, number); }),
      settingsPage_(globalPalette_, settingsFile),
      writer_(batches_, {[this] { return settingsPage_.gameFolder().Root(); }, [this] { return LetGoOfArchives(); },
                         [this] { OpenArchivesAgain(); }}),
      launch_(std::move(launch)),
      remember_(remember) {
    setWindowTitle(QString::fromStdString(SheetCaption()));
    setWindowIcon(MakeIcon(kProgramIcon));
    // A game folder dropped on the window opens.
    setAcceptDrops(true);

    if (remember_) {
        const auto settings = OpenWindowSettings();
        restore_ = WindowMemory::Load(*settings);
        RestoreBeforeWindow();
        // The colours chosen in an earlier run, else the desktop's (which
        // on Windows may ask for Kavelo's own dark look), and every choice
        // kept for the next run.
        const auto saved = widgets::ParseScheme(settings->value(kColourSchemeKey).toString().toStdString());
        widgets::ApplyColourScheme(saved.value_or(widgets::ColourScheme::System));
        widgets::SetColourSchemeChosenHandler([](widgets::ColourScheme chosen) {
            OpenWindowSettings()->setValue(kColourSchemeKey, QString::fromStdString(widgets::SchemeCode(chosen)));
        });
    }
    // A folder named relative to where Kavelo was started is shown, and
    // remembered, from the root.
    if (launch_ && launch_->gameFolder) settingsPage_.UseFolderForThisRun(viewer::AbsoluteFolder(*launch_->gameFolder));
    if (launch_ && launch_->zoom) {
        picturePage_.SetZoom(*launch_->zoom);
        animationPage_.SetZoom(*launch_->zoom);
    }

    tabs_ = new QTabWidget;
    tabs_->setDocumentMode(false);
    tabs_->setUsesScrollButtons(true);
    tabs_->addTab(&settingsPage_, MakeIcon(kSettingsTabIcon), QString());
    tabs_->addTab(&picturePage_, MakeIcon(kPictureTabIcon), QString());
    tabs_->addTab(&animationPage_, MakeIcon(kAnimationTabIcon), QString());
    tabs_->addTab(&browsePage_, MakeIcon(kPictureTabIcon), QString());
    about_ = new QToolButton;
    about_->setObjectName("aboutButton");
    about_->setAutoRaise(true);
    about_->setFocusPolicy(Qt::NoFocus);
    tabs_->setCornerWidget(about_, Qt::TopRightCorner);
    connect(about_, &QToolButton::clicked, this, [this] { ShowAbout(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);

    picturePage_.SetImporter(&writer_);
    browsePage_.SetImporter(&writer_);
    connect(&settingsPage_, &CConfigPage::archivesRebuilt, this, [this] { OnArchivesRebuilt(); });
    connect(&settingsPage_, &CConfigPage::globalPaletteChanged, this, [this] { OnGlobalPaletteChanged(); });
    // The browse page's comparison: its other folder is asked for the global
    // palette in use, and the picture page blinks what it found changed.
    browsePage_.SetPaletteNameOf([this] { return settingsPage_.paletteName(); });
    browsePage_.SetGameFolderOf([this] { return settingsPage_.gameFolder().folder(); });
    connect(&browsePage_, &CBrowsePage::comparisonChanged, &picturePage_, &CGraphicPage::SetComparison);
    Retranslate();
    tabs_->setCurrentIndex(0);
    settingsPage_.Start();

    // Every control stays visible: the layouts give the least size, the
    // views take whatever is added.
    resize(sizeHint().expandedTo(QSize(900, 640)));
    if (restore_ && !restore_->geometry.isEmpty()) restoreGeometry(restore_->geometry);
}

// A batch still running stops first: its end would be told to pages that
// are going.
CCtrlSheet::~CCtrlSheet() {
    batches_.Stop();
    if (remember_) widgets::SetColourSchemeChosenHandler(nullptr);
}

void CCtrlSheet::Retranslate() {
    for (int i = 0; i < tabs_->count(); ++i) tabs_->setTabText(i, Tr(kPageCaptions[i]));
    about_->setText(Tr(kAboutItemText));
}

int CCtrlSheet::pageCount() const { return tabs_->count(); }
int CCtrlSheet::activeIndex() const { return tabs_->currentIndex(); }
QWidget* CCtrlSheet::activePage() const { return tabs_->currentWidget(); }

void CCtrlSheet::SetActivePage(int index) {
    if (index >= 0 && index < tabs_->count()) tabs_->setCurrentIndex(index);
}

void CCtrlSheet::RestoreBeforeWindow() {
    const WindowMemory& memory = *restore_;
    std::vector<std::string> recent;
    std::map<std::string, std::string> palettes;
    for (const RecentFolder& entry : memory.recentFolders) {
        recent.push_back(entry.folder);
        palettes[entry.folder] = entry.palette;
    }
    if (!memory.folder.empty()) palettes[memory.folder] = memory.palette;
    settingsPage_.SetRecentFolders(recent);
    settingsPage_.SetFolderPalettes(palettes);
    // Without a folder from the command line or the settings file, the
    // folder used last, when it is still there.
    std::error_code error;
    if (!(launch_ && launch_->gameFolder) && settingsPage_.settingsFolder().empty() && !memory.folder.empty() &&
        std::filesystem::is_directory(memory.folder, error))
        settingsPage_.UseFolder(memory.folder);
    picturePage_.SetZoom(memory.pictures.zoom);
    picturePage_.SetTransparentBackground(memory.pictures.transparent);
    animationPage_.SetBlackBackground(memory.animations.blackBackground);
    animationPage_.SetSpeed(memory.animations.speed);
    browsePage_.grid()->SetThumbSize(memory.browse.thumbSize);
    // The command line names what to open; without it the window opens on
    // the page it showed last (an edition alone opens on that page too).
    const bool named = launch_ && (launch_->page || launch_->picture || launch_->animation);
    if (named) return;
    viewer::LaunchOptions options = launch_.value_or(viewer::LaunchOptions{});
    options.page = static_cast<viewer::StartPage>(memory.page);
    launch_ = options;
}

void CCtrlSheet::RestorePages() { RestorePagesFrom(*restore_); }

void CCtrlSheet::RestorePagesFrom(const WindowMemory& memory) {
    // Numbers of another installation mean nothing here.
    if (memory.folder.empty() ||
        NormaliseFolder(memory.folder) != viewer::AbsoluteFolder(settingsPage_.gameFolder().folder()))
        return;
    if (memory.pictures.edition) picturePage_.Restore(*memory.pictures.edition, memory.pictures.number);
    if (const auto& a = memory.animations; a.edition)
        animationPage_.Restore(*a.edition, a.record, a.direction, a.action);
    if (const auto& b = memory.browse; b.edition) browsePage_.Restore(*b.edition, b.filter, b.firstVisible, b.selected);
}

WindowMemory CCtrlSheet::Memory() const {
    WindowMemory memory = restore_.value_or(WindowMemory{});
    memory.geometry = saveGeometry();
    memory.page = activeIndex();
    // The folder used last, however it was chosen, when it holds a game;
    // the pages' items belong to it.
    const std::string inUse = viewer::AbsoluteFolder(settingsPage_.gameFolder().folder());
    if (settingsPage_.AnyEditionOpen() && inUse != memory.folder) {
        memory.folder = inUse;
        memory.pictures.edition.reset();
        memory.pictures.number = 0;
        memory.animations.edition.reset();
        memory.animations.record = memory.animations.direction = memory.animations.action = 0;
        memory.browse.edition.reset();
        memory.browse.filter.clear();
        memory.browse.firstVisible = 0;
        memory.browse.selected.clear();
    }
    if (inUse == memory.folder) memory.palette = settingsPage_.paletteName();
    memory.recentFolders.clear();
    const auto& palettes = settingsPage_.folderPalettes();
    for (const std::string& folder : settingsPage_.recentFolders()) {
        const auto palette = palettes.find(folder);
        memory.recentFolders.push_back({folder, palette != palettes.end() ? palette->second : std::string()});
    }

    WindowMemory::Pictures& pictures = memory.pictures;
    const viewer::PictureBrowser& browser = picturePage_.browser();
    if (const auto shown = browser.shown()) {
        pictures.edition = shown->set;
        pictures.number = shown->number;
    } else if (browser.edition() != -1) {
        pictures.edition = static_cast<DataSet>(browser.edition());
        pictures.number = 0;
    }
    if (const widgets::PictureView* view = picturePage_.view())
        pictures.zoom = view->fitting() ? 0 : static_cast<int>(view->scale() + 0.5);
    pictures.transparent = picturePage_.transparentBackground();

    WindowMemory::Animations& animations = memory.animations;
    if (const auto shown = animationPage_.player().shown()) {
        animations.edition = shown->set;
        animations.record = shown->record - RecordBase(shown->set);
        animations.direction = shown->direction;
        animations.action = shown->action;
    }
    animations.speed = animationPage_.player().speed();
    animations.blackBackground = animationPage_.blackBackground();

    WindowMemory::Browse& browse = memory.browse;
    const viewer::BrowseModel& list = browsePage_.model();
    if (list.edition() != -1) {
        browse.edition = static_cast<DataSet>(list.edition());
        browse.filter = list.appliedFilterText();
        browse.firstVisible = browsePage_.grid()->firstVisible();
        browse.selected = list.Selected();
    }
    browse.thumbSize = browsePage_.grid()->thumbSize();
    return memory;
}

void CCtrlSheet::closeEvent(QCloseEvent* event) {
    // The window closes in any case; what could not be written is said.
    QStringList problems;
    if (!settingsPage_.WriteSettings())
        problems << Tr(QT_TRANSLATE_NOOP("kavelo", "设置文件写入失败: %1")).arg(QString::fromStdString(settingsPage_.settingsFile()));
    if (remember_) {
        const auto settings = OpenWindowSettings();
        if (!Memory().Save(*settings, restore_ ? &*restore_ : nullptr))
            problems << Tr(QT_TRANSLATE_NOOP("kavelo", "窗口状态保存失败: %1")).arg(settings->fileName());
    }
    if (!problems.isEmpty()) widgets::CurrentDialogs().MessageBox(this, problems.join('\n').toStdString());
    event->accept();
    emit closed();
}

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
    OpenDroppedFolder(std::filesystem::path(path.toStdString()).lexically_normal().string());
}

void CCtrlSheet::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
    int step = 0;
    if (control && (key == Qt::Key_Tab || key == Qt::Key_PageDown)) step = +1;
    if (control && (key == Qt::Key_Backtab || key == Qt::Key_PageUp)) step = -1;
    if (key == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier) != 0) step = -step;
    if (step != 0) {
        SetActivePage((activeIndex() + step + pageCount()) % pageCount());
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        // Enter belongs to the page on show; neither key closes the window.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CCtrlSheet::PassArchivesOn() {
    const viewer::InstallationPtr& archives = settingsPage_.installation();
    picturePage_.ArchivesReopened(archives);
    animationPage_.ArchivesReopened(archives);
    browsePage_.ArchivesReopened(archives);
}

void CCtrlSheet::OnArchivesRebuilt() {
    PassArchivesOn();
    // The first time the archives are open, the pages show again what they
    // showed in the last run.
    if (restore_ && !pagesRestored_) RestorePages();
    pagesRestored_ = true;
    // The first time the archives are open, the command line's page and
    // item are opened, after the pages have taken the news.
    if (launch_) QMetaObject::invokeMethod(this, [this] { OpenLaunchItem(); }, Qt::QueuedConnection);
}

viewer::InstallationPtr CCtrlSheet::LetGoOfArchives() {
    beforeImport_ = Memory();
    comparedBeforeImport_ = browsePage_.comparedWith();
    viewer::InstallationPtr held = settingsPage_.LetGoOfArchives();
    PassArchivesOn();
    return held;
}

void CCtrlSheet::OpenArchivesAgain() {
    settingsPage_.OpenAgain();
    if (beforeImport_) RestorePagesFrom(*beforeImport_);
    beforeImport_.reset();
    // The same folder is open again: what it was compared with is compared
    // anew, the import among the differences.
    if (!comparedBeforeImport_.empty()) browsePage_.CompareWith(comparedBeforeImport_);
    comparedBeforeImport_.clear();
}

void CCtrlSheet::OnGlobalPaletteChanged() {
    picturePage_.GlobalPaletteChanged();
    animationPage_.GlobalPaletteChanged();
    browsePage_.GlobalPaletteChanged();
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
    if (page == viewer::StartPage::Browse && options.dataSet) browsePage_.OpenAt(set);
}

void CCtrlSheet::OpenPicture(DataSet set, std::int32_t number) {
    viewer::LaunchOptions options;
    options.page = viewer::StartPage::Pictures;
    options.dataSet = set;
    options.picture = number;
    launch_ = options;
    QMetaObject::invokeMethod(this, [this] { OpenLaunchItem(); }, Qt::QueuedConnection);
}

void CCtrlSheet::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QWidget::changeEvent(event);
}

void CCtrlSheet::ShowAbout() {
    // Made when the box opens: the platform line is in the window's
    // language of the moment.
    QDialog about(this);
    about.setObjectName("about");
    about.setWindowTitle(Tr(QT_TRANSLATE_NOOP("kavelo", "關於 Kavelo")));
    auto* icon = new QLabel;
    icon->setPixmap(MakeIcon(kProgramIcon).pixmap(32, 32));
    auto* version = new QLabel(QString::fromStdString(VersionLine()));
    auto* team = new QLabel(Tr(QT_TRANSLATE_NOOP("kavelo", "Kavelo 开发组 · Qt 6 版")));
    auto* platformLine = new QLabel(Tr(QT_TRANSLATE_NOOP("kavelo", "For %1版本")).arg(kPlatformName));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "確定")));
    connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
    auto* grid = new QGridLayout(&about);
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(version, 0, 1);
    grid->addWidget(team, 1, 1);
    grid->addWidget(platformLine, 2, 1);
    grid->addWidget(buttons, 0, 2, 3, 1, Qt::AlignTop);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    widgets::CurrentDialogs().RunModal(about);
}

}  // namespace kavelo::ui
