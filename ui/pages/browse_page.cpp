#include "browse_page.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

#include "archive_error.h"
#include "batch.h"
#include "edition_list.h"
#include "indexed_render.h"
#include "native_path.h"
#include "palette_files.h"
#include "picture_blink.h"
#include "widgets/colour_scheme.h"
#include "widgets/user_dialogs.h"
#include "widgets/translate.h"
#include "res/strings.h"
#include "save_progress.h"

namespace kavelo::ui {

namespace {
using namespace browse_names;

QString Tr(const char* source) { return QCoreApplication::translate("kavelo", source); }

// Typing in the filter box filters after this pause; Enter at once.
constexpr int kFilterPause = 250;

widgets::BadgeKind BadgeKindOf(PictureStatus status) {
    switch (status) {
        case PictureStatus::Pixels:
            return widgets::BadgeKind::Pixels;
        case PictureStatus::Palette:
            return widgets::BadgeKind::Palette;
        case PictureStatus::Fields:
            return widgets::BadgeKind::Fields;
        case PictureStatus::Damaged:
            return widgets::BadgeKind::Damaged;
        default:
            return widgets::BadgeKind::Added;
    }
}

// The filter's status over a finished comparison, which it keeps.
struct HeldStatus {
    viewer::ComparisonPtr comparison;
    ComparisonStatus status;
};
std::shared_ptr<const FilterStatus> StatusOver(const viewer::ComparisonPtr& comparison) {
    auto held = std::make_shared<const HeldStatus>(HeldStatus{comparison, ComparisonStatus(&comparison->result)});
    return std::shared_ptr<const FilterStatus>(held, &held->status);
}

}  // namespace

QImage MakeThumbnail(const PictureImage& picture, const Palette& palette, int logicalSize, double ratio) {
    const int width = picture.info.width, height = picture.info.height;
    if (width <= 0 || height <= 0 || logicalSize <= 0 || !(ratio > 0)) return {};
    // Made in the screen's own pixels.
    const int size = std::max(1, static_cast<int>(std::lround(logicalSize * ratio)));
    if (picture.pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return {};
    // A picture many times larger than the square is first thinned out to
    // about twice its size, so that the colour image made of it stays small.
    const int step = std::max(1, std::max(width, height) / (2 * size));
    const int columns = std::max(1, width / step), rows = std::max(1, height / step);
    QImage indexed(columns, rows, QImage::Format_Indexed8);
    if (indexed.isNull()) return {};
    // The rows are stored bottom row first.
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* source =
            picture.pixels.data() + static_cast<std::size_t>(height - 1 - y * step) * static_cast<std::size_t>(width);
        uchar* line = indexed.scanLine(y);
        for (int x = 0; x < columns; ++x) line[x] = source[static_cast<std::size_t>(x) * static_cast<std::size_t>(step)];
    }
    const auto colours = FullColourTable(palette);
    indexed.setColorTable(widgets::ColourTable(colours, true));
    QImage image = indexed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (width > size || height > size) {
        // Larger than the square at 1:1: shrunk to fit, aspect kept, and
        // never thinner than one pixel.
        const int longest = std::max(width, height);
        image = image.scaled(std::max(1, static_cast<int>(std::int64_t{width} * size / longest)),
                             std::max(1, static_cast<int>(std::int64_t{height} * size / longest)),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        // The grid's one scale, as the nearest whole number of the screen's
        // pixels, or the largest whole one below it that fits.
        const int scale = std::max(1, static_cast<int>(std::lround(viewer::ThumbScale(logicalSize) * ratio)));
        const int steps = std::min({scale, size / width, size / height});
        if (steps >= 2) image = image.scaled(width * steps, height * steps, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

CBrowsePage::CBrowsePage(Palette& globalPalette, BatchRunner& batches, OpenPicture openPicture)
    : globalPalette_(globalPalette),
      batches_(batches),
      openPicture_(std::move(openPicture)),
      model_(archives_->table()) {
    // Filters that read the data headers are scanned off the GUI thread.
    model_.DeferHeaderScans(true);
    dataSets_ = new QComboBox;
    dataSets_->setObjectName(kDataSets);
    dataSets_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    filterLabel_ = new QLabel;
    filter_ = new QLineEdit;
    filter_->setObjectName(kFilter);
    filterLabel_->setBuddy(filter_);
    filterError_ = new QLabel;
    filterError_->setObjectName(kFilterError);
    // A line of its own under the filter, wrapped when long.
    filterError_->setWordWrap(true);
    filterError_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ColourFilterError();
    save_ = new QPushButton;
    save_->setObjectName(kSave);
    import_ = new QPushButton;
    import_->setObjectName(kImport);
    countLabel_ = new QLabel;
    count_ = new QLabel;
    count_->setObjectName(kCount);
    selection_ = new QLabel;
    selection_->setObjectName(kSelection);
    saveNote_ = new QLabel;
    saveNote_->setObjectName(kSaveNote);
    saveNote_->setTextFormat(Qt::RichText);
    saveNote_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(saveNote_, &QLabel::linkActivated, this,
            [this] { widgets::CurrentDialogs().OpenFolder(savedFolder_); });
    grid_ = new widgets::ThumbnailGrid(model_);
    grid_->setObjectName(kGrid);
    compare_ = new QPushButton;
    compare_->setObjectName(kCompare);
    auto* compareMenu = new QMenu(compare_);
    compareFolder_ = compareMenu->addAction(QString(), this, [this] { ChooseOther(false); });
    compareFolder_->setObjectName(kCompareFolder);
    compareSnapshot_ = compareMenu->addAction(QString(), this, [this] { ChooseOther(true); });
    compareSnapshot_->setObjectName(kCompareSnapshot);
    compareMenu->addSeparator();
    endComparison_ = compareMenu->addAction(QString(), this, [this] { EndComparison(); });
    endComparison_->setObjectName(kEndComparison);
    compare_->setMenu(compareMenu);
    comparisonLine_ = new QLabel;
    comparisonLine_->setObjectName(kComparison);
    comparisonLine_->setWordWrap(true);
    comparisonLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The edition and the filter over the tool row; the grid fills the rest.
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(dataSets_);
    filterRow->addWidget(filterLabel_);
    filterRow->addWidget(filter_, 1);
    toolRow_ = new QHBoxLayout;
    toolRow_->addWidget(save_);
    toolRow_->addWidget(import_);
    toolRow_->addWidget(compare_);
    toolRow_->addWidget(countLabel_);
    toolRow_->addWidget(count_);
    toolRow_->addSpacing(12);
    toolRow_->addWidget(selection_);
    toolRow_->addStretch(1);
    toolRow_->addWidget(saveNote_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(filterError_);
    layout->addLayout(toolRow_);
    layout->addWidget(comparisonLine_);
    layout->addWidget(grid_, 1);
    setTabOrder(dataSets_, filter_);
    setTabOrder(filter_, save_);
    setTabOrder(save_, import_);
    setTabOrder(import_, grid_);

    filterPause_.setSingleShot(true);
    filterPause_.setInterval(kFilterPause);
    connect(&filterPause_, &QTimer::timeout, this, [this] { ApplyFilter(); });
    connect(filter_, &QLineEdit::textEdited, this, [this] { filterPause_.start(); });
    connect(dataSets_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) ChooseEdition(static_cast<DataSet>(dataSets_->itemData(index).toInt()));
    });
    connect(save_, &QPushButton::clicked, this, [this] { SaveSelection(); });
    // One batch at a time, from whichever page.
    connect(&batches_, &BatchRunner::runningChanged, save_, [this](bool running) {
        save_->setEnabled(!running);
        UpdateImport();
    });
    connect(import_, &QPushButton::clicked, this, [this] { ImportFolder(); });
    UpdateImport();
    connect(grid_, &widgets::ThumbnailGrid::selectionChanged, this,
            [this] { selection_->setText(QString::fromStdString(model_.SelectionText())); });
    connect(grid_, &widgets::ThumbnailGrid::opened, this, [this](std::int32_t position) {
        if (openPicture_ && position >= 0 && model_.edition() != -1)
            openPicture_(static_cast<DataSet>(model_.edition()), model_.NumberAt(position));
    });
    Retranslate();
    ShowTexts();
    ShowComparison();
}

// The grid and its workers go before the model they show.
CBrowsePage::~CBrowsePage() {
    StopListing();
    StopComparing();
    delete grid_;
}

void CBrowsePage::StopListing() {
    if (listerStop_ != nullptr) listerStop_->store(true);
    if (lister_.joinable()) lister_.join();
    listerStop_.reset();
}

void CBrowsePage::StartListing() {
    const auto job = model_.TakeListingJob();
    if (!job) return;
    StopListing();
    listerStop_ = std::make_shared<std::atomic<bool>>(false);
    // The result comes back as a queued call, which Qt drops if the page is
    // gone; the page waits for the thread before it goes.
    lister_ = std::thread([this, archives = archives_, job = *job, stop = listerStop_] {
        viewer::ListingResult result = viewer::MakeListing(archives->table(), job, stop.get());
        if (result.stopped) return;
        QMetaObject::invokeMethod(
            this,
            [this, result = std::move(result)]() mutable {
                // A result for an older filter or edition is dropped.
                if (!model_.TakeListing(std::move(result))) return;
                grid_->Reset();
                ShowTexts();
            },
            Qt::QueuedConnection);
    });
}

void CBrowsePage::Retranslate() {
    filterLabel_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "筛选")));
    filter_->setPlaceholderText(Tr(QT_TRANSLATE_NOOP("kavelo", "例如 mapNumber=12000 或 width>=64 and height<32")));
    // The whole example stays readable.
    filter_->setMinimumWidth(filter_->fontMetrics().horizontalAdvance(filter_->placeholderText()) + 16);
    save_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "保存")));
    import_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "导入文件夹…")));
    import_->setToolTip(Tr(QT_TRANSLATE_NOOP("kavelo", "把编辑过的 PNG 或 BMP 图片(文件名与保存时相同)导入回当前版本")));
    compare_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "对比…")));
    compare_->setToolTip(Tr(QT_TRANSLATE_NOOP("kavelo", "与另一个游戏文件夹或快照对比，标出新增和改变的图片")));
    compareFolder_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "与游戏文件夹对比…")));
    compareSnapshot_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "与快照文件对比…")));
    endComparison_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "结束对比")));
    countLabel_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "图片")));
    RetranslateEditions(*dataSets_);
}

void CBrowsePage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        Retranslate();
        model_.Retranslate();
        ShowTexts();
        ShowComparison();
        grid_->viewport()->update();
    }
    if (event->type() == QEvent::PaletteChange) {
        ColourFilterError();
        ShowComparison();
    }
    QWidget::changeEvent(event);
}

// Red that reads on the window, light or dark.
void CBrowsePage::ColourFilterError() {
    QPalette colours = filterError_->palette();
    colours.setColor(QPalette::WindowText, widgets::ErrorTextColour(palette()));
    filterError_->setPalette(colours);
}

void CBrowsePage::keyPressEvent(QKeyEvent* event) {
    // Enter filters at once.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ApplyFilter();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CBrowsePage::FillDataSetList() { FillEditions(*dataSets_, model_.Editions()); }

void CBrowsePage::ChooseEdition(DataSet set) {
    const auto editions = model_.Editions();
    if (model_.edition() == static_cast<int>(set) || std::find(editions.begin(), editions.end(), set) == editions.end())
        return;
    // The comparison of the edition shown before is no longer the one shown.
    DropComparison();
    model_.ChooseEdition(set);
    UseThumbnailsOf(set);
    StartListing();
    grid_->Reset();
    ShowTexts();
    UpdateImport();
    Recompare();
}

// Thumbnails of the edition in the global palette of now; the workers read
// the archives they hold with reads of their own and keep a copy of the
// palette.
void CBrowsePage::UseThumbnailsOf(DataSet set) {
    auto global = std::make_shared<const Palette>(globalPalette_);
    grid_->SetMaker([archives = archives_, set, global](std::int32_t number, int size, double ratio) -> QImage {
        PictureImage picture;
        try {
            ReadPicture(archives->table(), set, number, picture, true);
        } catch (const std::exception&) {
            return {};
        }
        return MakeThumbnail(picture, picture.ownPalette.empty() ? *global : picture.ownPalette, size, ratio);
    });
}

void CBrowsePage::OpenAt(DataSet set) {
    SelectEdition(*dataSets_, set);
    ChooseEdition(set);
    if (model_.edition() != static_cast<int>(set)) {
        filterError_->setText(widgets::Translated(EditionLabels[static_cast<std::size_t>(set)]) + ": " +
                              QString::fromStdString(MessageText(ArchiveMessage::NotOpen)));
        filterError_->setVisible(true);
    }
}

void CBrowsePage::Restore(DataSet set, const std::string& filter, std::int32_t firstVisible,
                          const std::vector<std::int32_t>& selected) {
    if (SelectEdition(*dataSets_, set)) ChooseEdition(set);
    filter_->setText(QString::fromStdString(filter));
    ApplyFilter();
    if (!model_.filterError().empty()) {
        // Not a filter (any more): none, and nothing said.
        filter_->clear();
        ApplyFilter();
    }
    model_.SelectNumbers(selected);
    grid_->ShowFrom(firstVisible);
    ShowTexts();
}

void CBrowsePage::ApplyFilter() {
    filterPause_.stop();
    const std::string text = filter_->text().toStdString();
    if (text == model_.filterText() && model_.filterError().empty()) return;
    if (model_.SetFilter(text)) {
        StartListing();
        grid_->Reset();
    }
    ShowTexts();
}

void CBrowsePage::ShowTexts() {
    QString problem = QString::fromStdString(model_.filterError().empty() ? model_.error() : model_.filterError());
    // A filter with a mistake changes nothing: the grid still shows what
    // the last good filter let through, and says so.
    if (!model_.filterError().empty()) {
        problem += model_.appliedFilterText().find_first_not_of(" \t\r\n") == std::string::npos
                       ? Tr(QT_TRANSLATE_NOOP("kavelo", "；显示的是全部图片"))
                       : Tr(QT_TRANSLATE_NOOP("kavelo", "；显示的是上一个有效筛选“%1”的结果"))
                             .arg(QString::fromStdString(model_.appliedFilterText()));
    }
    filterError_->setText(problem);
    filterError_->setVisible(!problem.isEmpty());
    filterError_->setToolTip(problem);
    count_->setText(QString::fromStdString(model_.CountText()));
    selection_->setText(QString::fromStdString(model_.SelectionText()));
}

void CBrowsePage::Tell(const std::string& text) {
    widgets::CurrentDialogs().MessageBox(this, text);
}

void CBrowsePage::SaveSelection() {
    if (batches_.running()) return;
    if (model_.selectedCount() == 0) {
        Tell(Tr(QT_TRANSLATE_NOOP("kavelo", "没有选中的图片")).toStdString());
        return;
    }
    CSaveDlg dialog(SaveItems::Pictures, this);
    dialog.ShowSelectedCount(model_.selectedCount());
    dialog.folder = saveSettings_.folder;
    dialog.prefix = saveSettings_.prefix;
    dialog.gif = saveSettings_.gif;
    dialog.format = saveSettings_.format;
    if (!dialog.Run()) return;
    saveSettings_ = {dialog.folder, dialog.prefix, dialog.gif, dialog.format};
    ExportSelection(saveSettings_);
}

void CBrowsePage::ExportSelection(const SaveSettings& settings) {
    if (batches_.running()) return;
    ExportTarget target = TargetOf(settings, SaveItems::Pictures);
    target.jobs = DefaultBatchJobs();
    const auto selection = model_.SelectionBatch(target);
    if (!selection) return;
    // The batch keeps copies of the global palette and of the selection
    // (its filter), and holds the archives it reads from.
    const PictureBatch batch = *selection;
    auto global = std::make_shared<const Palette>(globalPalette_);
    batches_.Start(
        this, widgets::Translated(QT_TRANSLATE_NOOP("kavelo", "正在保存图片...")).toStdString(), batch.count,
        [batch, global, archives = archives_](BatchProgress& progress) {
            return ExportPictures(batch, nullptr, archives->table(), *global, &progress);
        },
        [this, batch](const BatchResult& result) {
            // A failure is told in a box (the progress window is closed
            // first), with how many files were written before it; a batch
            // that ran to its end or was cancelled says so beside the
            // selection, with a link to the folder.
            if (!result.failure.empty()) {
                saveNote_->clear();
                Tell(StopText(batch, result));
                return;
            }
            ShowSaveNote(SummaryText(result, batch.target), batch.target.folder);
        });
}

void CBrowsePage::ShowSaveNote(const std::string& text, const std::string& folder) {
    savedFolder_ = folder;
    saveNote_->setText(QString::fromStdString(text).toHtmlEscaped() + QStringLiteral(" <a href=\"folder\">") +
                       Tr(QT_TRANSLATE_NOOP("kavelo", "打开文件夹")).toHtmlEscaped() + QStringLiteral("</a>"));
}

void CBrowsePage::ArchivesReopened(viewer::InstallationPtr archives) {
    // Nothing read from the old archives stays on show; a comparison made of
    // them ends (another folder is another question).
    EndComparison();
    StopListing();
    grid_->StopLoading();
    grid_->SetMaker(nullptr);
    archives_ = std::move(archives);
    model_.UseArchives(archives_->table());
    FillDataSetList();
    grid_->Reset();
    ShowTexts();
    UpdateImport();
    // The first edition on offer.
    if (dataSets_->count() > 0) {
        dataSets_->setCurrentIndex(0);
        ChooseEdition(static_cast<DataSet>(dataSets_->itemData(0).toInt()));
    }
}

void CBrowsePage::GlobalPaletteChanged() {
    if (model_.edition() != -1) UseThumbnailsOf(static_cast<DataSet>(model_.edition()));
    // Pictures without their own palette look otherwise now.
    if (!compareWith_.empty()) {
        DropComparison();
        Recompare();
    }
}

void CBrowsePage::ChooseOther(bool snapshot) {
    auto& dialogs = widgets::CurrentDialogs();
    std::string start = compareWith_;
    if (start.empty() && gameFolder_) {
        // The folder that holds the game folder (which ends with its separator).
        const std::filesystem::path game = PathFromUtf8(gameFolder_());
        if (!game.empty()) start = Utf8FromPath(game.parent_path().parent_path());
    }
    const auto chosen = snapshot ? dialogs.ChooseFile(this, start) : dialogs.ChooseFolder(this, start);
    if (chosen && !chosen->empty()) CompareWith(*chosen);
}

void CBrowsePage::CompareWith(const std::string& other) {
    compareWith_ = other;
    DropComparison();
    Recompare();
}

void CBrowsePage::EndComparison() {
    compareWith_.clear();
    StopComparing();
    DropComparison();
    compareFailure_ = nullptr;
    ShowComparison();
}

void CBrowsePage::StopComparing() {
    if (comparerStop_ != nullptr) comparerStop_->store(true);
    if (comparer_.joinable()) comparer_.join();
    comparerStop_.reset();
    comparingNow_ = false;
    ++compareGeneration_;
}

void CBrowsePage::DropComparison() {
    if (comparison_ == nullptr) return;
    comparison_ = nullptr;
    grid_->SetBadges(nullptr);
    model_.SetStatus(nullptr);
    StartListing();
    grid_->Reset();
    ShowTexts();
    emit comparisonChanged(nullptr);
}

void CBrowsePage::Recompare() {
    StopComparing();
    compareFailure_ = nullptr;
    if (compareWith_.empty() || model_.edition() == -1) {
        ShowComparison();
        return;
    }
    viewer::ComparisonJob job;
    job.installation = archives_;
    job.set = static_cast<DataSet>(model_.edition());
    job.other = compareWith_;
    job.global = std::make_shared<const Palette>(globalPalette_);
    job.paletteName = paletteName_ ? paletteName_() : std::string();
    job.jobs = DefaultBatchJobs();
    job.generation = compareGeneration_;
    comparerStop_ = std::make_shared<std::atomic<bool>>(false);
    comparingNow_ = true;
    // The worker holds the installation it compares and its own copy of the
    // palette; the result comes back as a queued call, which Qt drops if the
    // page is gone (the page waits for the thread before it goes).
    comparer_ = std::thread([this, job = std::move(job), stop = comparerStop_] {
        viewer::ComparisonOutcome outcome = viewer::RunComparison(job, stop.get());
        if (outcome.stopped) return;
        QMetaObject::invokeMethod(
            this, [this, outcome = std::move(outcome)]() mutable { TakeComparison(std::move(outcome)); },
            Qt::QueuedConnection);
    });
    ShowComparison();
}

void CBrowsePage::TakeComparison(viewer::ComparisonOutcome outcome) {
    // One for another edition, folder or other side is dropped.
    if (outcome.generation != compareGeneration_ || !comparingNow_) return;
    comparingNow_ = false;
    compareFailure_ = outcome.failure;
    comparison_ = std::move(outcome.comparison);
    if (comparison_ != nullptr) {
        const viewer::ComparisonPtr comparison = comparison_;
        grid_->SetBadges([comparison](std::int32_t number) -> std::optional<widgets::ThumbnailBadge> {
            const PictureStatus status = comparison->result.StatusOf(number);
            if (status == PictureStatus::Same || status == PictureStatus::Removed) return std::nullopt;
            return widgets::ThumbnailBadge{QString::fromStdString(viewer::BadgeText(status)), BadgeKindOf(status)};
        },
        [comparison](std::int32_t number) {
            const PictureDifference* difference = comparison->result.Find(number);
            return difference != nullptr ? QString::fromStdString(viewer::DifferenceText(*difference)) : QString();
        });
        model_.SetStatus(StatusOver(comparison_));
        StartListing();
        grid_->Reset();
        ShowTexts();
    }
    ShowComparison();
    if (comparison_ != nullptr) emit comparisonChanged(comparison_);
}

// The line under the tool row: what is compared, and what was found or why not.
void CBrowsePage::ShowComparison() {
    compare_->setEnabled(model_.edition() != -1);
    endComparison_->setEnabled(!compareWith_.empty());
    QString text;
    bool failed = false;
    if (comparingNow_) {
        text = QString::fromStdString(viewer::ComparingText(compareWith_));
    } else if (comparison_ != nullptr) {
        text = QString::fromStdString(viewer::ComparisonText(*comparison_));
    } else if (compareFailure_ != nullptr) {
        text = QString::fromStdString(viewer::ComparisonFailedText(compareWith_, compareFailure_));
        failed = true;
    }
    QPalette colours = comparisonLine_->palette();
    colours.setColor(QPalette::WindowText,
                     failed ? widgets::ErrorTextColour(palette()) : palette().color(QPalette::WindowText));
    comparisonLine_->setPalette(colours);
    comparisonLine_->setText(text);
    comparisonLine_->setToolTip(text);
    comparisonLine_->setVisible(!text.isEmpty());
}

}  // namespace kavelo::ui
