#include "config_page.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <system_error>
#include <utility>

#include "i18n/window_language.h"
#include "palette_files.h"
#include "path_match.h"
#include "widgets/translate.h"
#include "widgets/user_dialogs.h"
#include "recent_folders.h"

namespace kavelo::ui {

namespace {
using namespace settings_names;

QString Tr(const char* source) { return QCoreApplication::translate("kavelo", source); }

// The settings file stays where it was when the program started, whatever
// the current directory becomes.
std::filesystem::path Anchored(const std::filesystem::path& file) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(file, error);
    return error ? file : absolute;
}

// Lists keep their lines in byte order of the UTF-8 text, which is the
// order of the code points.
void FillSorted(QListWidget& list, std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    list.clear();
    for (const std::string& line : lines) list.addItem(QString::fromStdString(line));
}
}  // namespace

CConfigPage::CConfigPage(Palette& globalPalette, const std::filesystem::path& settingsFile)
    : globalPalette_(globalPalette), game_(opening_), settingsFile_(Anchored(settingsFile)) {
    game_.ReadSettings(settingsFile_);
    savedFolder_ = game_.folder();

    folderLabel_ = new QLabel;
    folder_ = new QLineEdit(QString::fromStdString(game_.folder()));
    folder_->setObjectName(kFolder);
    chooseFolder_ = new QPushButton;
    chooseFolder_->setObjectName(kChooseFolder);
    palettesLabel_ = new QLabel;
    palettes_ = new QComboBox;
    palettes_->setObjectName(kPalettes);
    palettes_->setMinimumContentsLength(16);
    apply_ = new QPushButton;
    apply_->setObjectName(kApply);
    languageLabel_ = new QLabel;
    language_ = new QComboBox;
    language_->setObjectName(kLanguage);
    hintsLabel_ = new QLabel;
    hints_ = new QListWidget;
    hints_->setObjectName(kHints);
    // Long lines wrap in the list's width instead of hiding behind a scroll bar.
    hints_->setWordWrap(true);
    hints_->setResizeMode(QListView::Adjust);
    hints_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    recentLabel_ = new QLabel;
    recentFolders_ = new QComboBox;
    recentFolders_->setObjectName(kRecentFolders);
    recentFolders_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    recentFolders_->setMinimumContentsLength(30);
    for (QLabel* label : {folderLabel_, palettesLabel_, languageLabel_, recentLabel_})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hintsLabel_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    folderLabel_->setBuddy(folder_);
    palettesLabel_->setBuddy(palettes_);
    languageLabel_->setBuddy(language_);
    hintsLabel_->setBuddy(hints_);
    recentLabel_->setBuddy(recentFolders_);

    // Labels left, the boxes in the middle taking the width, the buttons
    // right; the hint list takes the height.
    auto* grid = new QGridLayout(this);
    grid->addWidget(folderLabel_, 0, 0);
    grid->addWidget(folder_, 0, 1, 1, 2);
    grid->addWidget(chooseFolder_, 0, 3);
    grid->addWidget(palettesLabel_, 1, 0);
    grid->addWidget(palettes_, 1, 1);
    grid->addWidget(apply_, 1, 3);
    grid->addWidget(languageLabel_, 2, 0);
    grid->addWidget(language_, 2, 1);
    grid->addWidget(hintsLabel_, 3, 0);
    grid->addWidget(hints_, 3, 1, 1, 2);
    grid->addWidget(recentLabel_, 4, 0);
    grid->addWidget(recentFolders_, 4, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);
    setTabOrder(folder_, chooseFolder_);
    setTabOrder(chooseFolder_, palettes_);
    setTabOrder(palettes_, apply_);
    setTabOrder(apply_, language_);
    setTabOrder(language_, hints_);
    setTabOrder(hints_, recentFolders_);

    connect(chooseFolder_, &QPushButton::clicked, this, [this] { ChooseFolder(); });
    connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });
    connect(palettes_, &QComboBox::activated, this, [this](int) { ChoosePalette(); });
    connect(recentFolders_, &QComboBox::activated, this, [this](int index) { ChooseRecentFolder(index); });
    connect(language_, &QComboBox::activated, this, [this](int index) { ChooseLanguage(index); });
    Retranslate();
}

CConfigPage::~CConfigPage() { WriteSettings(); }

bool CConfigPage::WriteSettings() {
    // The folder in use, never a text that was typed and not applied; a
    // folder given for this run only is not remembered.
    GameFolder kept = game_;
    if (runFolder_ && game_.folder() == *runFolder_) kept.set_folder(savedFolder_);
    // The file in the user's configuration folder may be the first there.
    std::error_code error;
    std::filesystem::create_directories(settingsFile_.parent_path(), error);
    return kept.WriteSettings(settingsFile_);
}

std::string CConfigPage::settingsFile() const { return settingsFile_.string(); }

const char* CConfigPage::Caption() { return QT_TRANSLATE_NOOP("kavelo", "設置"); }

void CConfigPage::Retranslate() {
    folderLabel_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "游戲目錄")));
    chooseFolder_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "選取")));
    palettesLabel_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "全局調色板")));
    apply_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "應用")));
    languageLabel_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "语言")));
    hintsLabel_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "提示信息")));
    recentLabel_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "最近目录")));
}

void CConfigPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        Retranslate();
        // The hint log renders its lines in the language of the moment.
        if (started_) ShowHints();
    }
    QWidget::changeEvent(event);
}

void CConfigPage::keyPressEvent(QKeyEvent* event) {
    // Enter anywhere on the page applies the folder.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Apply();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CConfigPage::UseFolderForThisRun(const std::string& folder) {
    savedFolder_ = game_.folder();
    runFolder_ = NormaliseFolder(folder);
    game_.set_folder(*runFolder_);
    folder_->setText(QString::fromStdString(*runFolder_));
}

void CConfigPage::UseFolder(const std::string& folder) {
    game_.set_folder(NormaliseFolder(folder));
    folder_->setText(QString::fromStdString(game_.folder()));
}

void CConfigPage::Start() {
    if (started_) return;
    started_ = true;
    FillLanguages();
    Resolve();
}

void CConfigPage::Apply() {
    // Compared with the folder in use: the same folder with or without its
    // trailing separator is the same folder, and one already open is not
    // opened again.
    const std::string typed = NormaliseFolder(folder_->text().toStdString());
    if (typed == game_.folder()) return;
    game_.set_folder(typed);
    Resolve();
}

void CConfigPage::Resolve() {
    // A new table each time: readers of the old files keep them until they
    // are done.
    game_.Open(game_.folder());
    installation_ = std::make_shared<const viewer::Installation>(std::move(opening_));
    opening_ = ArchiveTable();
    // Only folders that hold a game are worth offering again.
    if (AnyEditionOpen()) {
        recent_ = viewer::WithRecentFolder(recent_, game_.folder());
        ShowRecentFolders();
    }
    std::vector<std::string> names = ListPalettes(game_, globalPalette_);
    std::sort(names.begin(), names.end());
    palettes_->clear();
    for (const std::string& name : names) palettes_->addItem(QString::fromStdString(name));
    palettes_->setCurrentIndex(names.empty() ? -1 : 0);
    // The palette the folder was used with last time, when it is still there.
    if (const auto kept = folderPalettes_.find(viewer::AbsoluteFolder(game_.folder())); kept != folderPalettes_.end()) {
        const int index = palettes_->findText(QString::fromStdString(kept->second), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index > 0) {
            palettes_->setCurrentIndex(index);
            LoadChosenPalette();
        }
    }
    ShowHints();
    emit archivesRebuilt();
}

bool CConfigPage::AnyEditionOpen() const {
    for (int d = 0; d < kDataSetCount; ++d) {
        const auto set = static_cast<DataSet>(d);
        const ArchiveTable& table = installation_->table();
        if (table.count() >= 4u * static_cast<unsigned>(d + 1) && table.IsOpen(set, ArchiveKind::PictureIndex) &&
            table.IsOpen(set, ArchiveKind::PictureData))
            return true;
    }
    return false;
}

viewer::InstallationPtr CConfigPage::LetGoOfArchives() {
    return std::exchange(installation_, viewer::NoInstallation());
}

void CConfigPage::ApplyFolder(const std::string& folder) {
    folder_->setText(QString::fromStdString(NormaliseFolder(folder)));
    Apply();
}

void CConfigPage::SetRecentFolders(std::vector<std::string> folders) {
    recent_ = viewer::WithRecentFolder(std::move(folders), "");
    // The folder in use heads the list when it holds a game.
    if (started_ && AnyEditionOpen()) recent_ = viewer::WithRecentFolder(recent_, game_.folder());
    ShowRecentFolders();
}

void CConfigPage::ShowRecentFolders() {
    recentFolders_->clear();
    for (const std::string& folder : recent_) recentFolders_->addItem(QString::fromStdString(folder));
    recentFolders_->setCurrentIndex(-1);
}

void CConfigPage::ChooseRecentFolder(int index) {
    if (index < 0 || index >= recentFolders_->count()) return;
    ApplyFolder(recentFolders_->itemText(index).toStdString());
}

std::string CConfigPage::paletteName() const {
    if (palettes_->currentIndex() < 0) return {};
    return palettes_->currentText().toStdString();
}

void CConfigPage::ChoosePaletteNamed(const std::string& name) {
    const int index = palettes_->findText(QString::fromStdString(name), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0 || index == palettes_->currentIndex()) return;
    palettes_->setCurrentIndex(index);
    ChoosePalette();
}

void CConfigPage::SetFolderPalettes(std::map<std::string, std::string> palettes) {
    folderPalettes_.clear();
    for (auto& [folder, palette] : palettes)
        if (!folder.empty() && !palette.empty()) folderPalettes_[NormaliseFolder(folder)] = std::move(palette);
}

void CConfigPage::ShowHints() {
    // The archives' lines, told so that a new user knows what to do: which
    // folder is wanted, and which edition a missing file closes.
    std::vector<std::string> lines;
    const bool any = AnyEditionOpen();
    if (const QString problem = any ? QString() : FolderProblem(); !problem.isEmpty()) {
        lines.push_back(problem.toStdString());
    } else {
        for (const HintLog::Entry& entry : game_.hints().entries()) {
            std::string line = MessageText(entry.code, entry.args);
            if (entry.code == ArchiveMessage::ArchiveMissing && entry.archive) {
                const auto set = static_cast<std::size_t>(*entry.archive / kArchiveKindCount);
                const QString edition = widgets::Translated(EditionLabels[std::min<std::size_t>(set, kDataSetCount - 1)]);
                line = (any ? Tr(QT_TRANSLATE_NOOP("kavelo", "%1（因此未打开 %2）")).arg(QString::fromStdString(line), edition)
                            : Tr(QT_TRANSLATE_NOOP("kavelo", "%1（没有可打开的版本）")).arg(QString::fromStdString(line)))
                           .toStdString();
            }
            lines.push_back(std::move(line));
        }
    }
    FillSorted(*hints_, std::move(lines));
}

QString CConfigPage::FolderProblem() const {
    const QString wanted = Tr(QT_TRANSLATE_NOOP("kavelo", "请选择游戏的安装目录（含有 BIN 的目录）"));
    if (game_.folder().empty()) return wanted;
    const QString folder = QString::fromStdString(game_.folder());
    std::error_code error;
    if (!std::filesystem::is_directory(game_.Root(), error))
        return Tr(QT_TRANSLATE_NOOP("kavelo", "目录 %1 不存在：%2")).arg(folder, wanted);
    const auto bin = ResolveNoCase(game_.Root(), kBinFolder);
    if (!bin || !std::filesystem::is_directory(*bin, error))
        return Tr(QT_TRANSLATE_NOOP("kavelo", "%1 中没有 BIN 目录：%2")).arg(folder, wanted);
    return {};
}

std::vector<std::string> CConfigPage::hintLines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < hints_->count(); ++i) lines.push_back(hints_->item(i)->text().toStdString());
    return lines;
}

void CConfigPage::ChooseFolder() {
    // Starts in the folder of the setting; a chosen folder goes into the box
    // with its trailing separator and takes effect only when applied.
    std::string start = NormaliseFolder(folder_->text().toStdString());
    std::error_code error;
    if (start.empty()) start = std::filesystem::current_path(error).string();
    const auto chosen = widgets::CurrentDialogs().ChooseFolder(this, start);
    if (chosen) folder_->setText(QString::fromStdString(NormaliseFolder(*chosen)));
}

bool CConfigPage::LoadChosenPalette() {
    if (palettes_->currentIndex() < 0) return false;
    const std::string name = palettes_->currentText().toStdString();
    const bool loaded = LoadPalette(game_, name, globalPalette_);
    // The folder keeps the palette it is used with.
    if (loaded && !game_.folder().empty()) folderPalettes_[viewer::AbsoluteFolder(game_.folder())] = name;
    return loaded;
}

void CConfigPage::ChoosePalette() {
    if (palettes_->currentIndex() < 0) return;
    const bool loaded = LoadChosenPalette();
    ShowHints();
    // The viewer pages recolour what they show at once.
    if (loaded) emit globalPaletteChanged();
}

// The language choice. Each language is named in its own language and
// script, as language lists do, so that a reader finds their own.
void CConfigPage::FillLanguages() {
    language_->clear();
    language_->addItem(QStringLiteral("简体中文"), static_cast<int>(Language::SimplifiedChinese));
    language_->addItem(QStringLiteral("繁體中文"), static_cast<int>(Language::TraditionalChinese));
    language_->addItem(QStringLiteral("English"), static_cast<int>(Language::English));
    language_->setCurrentIndex(language_->findData(static_cast<int>(WindowLanguage())));
}

void CConfigPage::ChooseLanguage(int index) {
    if (index < 0) return;
    const auto language = static_cast<Language>(language_->itemData(index).toInt());
    SaveWindowLanguage(language);
    if (language != WindowLanguage()) SetWindowLanguage(language);
}

}  // namespace kavelo::ui
