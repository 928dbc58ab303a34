#include "browse_page.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "archive_error.h"
#include "batch.h"
#include "edition_list.h"
#include "palette_files.h"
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

}  // namespace

QImage MakeThumbnail(const PictureImage& picture, const Palette& palette, int size) {
    const int width = picture.info.width, height = picture.info.height;
    if (width <= 0 || height <= 0 || size <= 0) return {};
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
    QList<QRgb> table(static_cast<qsizetype>(colours.size()));
    for (std::size_t k = 0; k < colours.size(); ++k) table[static_cast<qsizetype>(k)] = 0xFF000000u | colours[k];
    table[0] = 0;  // index 0 is transparent
    indexed.setColorTable(table);
    QImage image = indexed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (columns > size || rows > size) {
        // Aspect kept, and never thinner than one pixel.
        const int longest = std::max(columns, rows);
        return image.scaled(std::max(1, columns * size / longest), std::max(1, rows * size / longest),
                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const int steps = std::min(size / columns, size / rows);
    if (steps >= 2) return image.scaled(columns * steps, rows * steps, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image;
}

CBrowsePage::CBrowsePage(ArchiveTable& table, Palette& globalPalette, OpenPicture openPicture)
    : table_(table), globalPalette_(globalPalette), openPicture_(std::move(openPicture)), model_(table) {
    dataSets_ = new QComboBox;
    dataSets_->setObjectName(kDataSets);
    dataSets_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    filterLabel_ = new QLabel;
    filter_ = new QLineEdit;
    filter_->setObjectName(kFilter);
    filterLabel_->setBuddy(filter_);
    filterError_ = new QLabel;
    filterError_->setObjectName(kFilterError);
    // A long text may not fit beside the box: all of it under the pointer.
    filterError_->setMinimumWidth(0);
    filterError_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette colours = filterError_->palette();
    colours.setColor(QPalette::WindowText, QColor(192, 0, 0));
    filterError_->setPalette(colours);
    save_ = new QPushButton;
    save_->setObjectName(kSave);
    countLabel_ = new QLabel;
    count_ = new QLabel;
    count_->setObjectName(kCount);
    selection_ = new QLabel;
    selection_->setObjectName(kSelection);
    grid_ = new widgets::ThumbnailGrid(model_);
    grid_->setObjectName(kGrid);

    // The edition and the filter over the tool row; the grid fills the rest.
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(dataSets_);
    filterRow->addWidget(filterLabel_);
    filter_->setMinimumWidth(filter_->fontMetrics().averageCharWidth() * 32);
    filterRow->addWidget(filter_, 3);
    filterRow->addWidget(filterError_, 2);
    toolRow_ = new QHBoxLayout;
    toolRow_->addWidget(save_);
    toolRow_->addWidget(countLabel_);
    toolRow_->addWidget(count_);
    toolRow_->addSpacing(12);
    toolRow_->addWidget(selection_);
    toolRow_->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addLayout(toolRow_);
    layout->addWidget(grid_, 1);
    setTabOrder(dataSets_, filter_);
    setTabOrder(filter_, save_);
    setTabOrder(save_, grid_);

    filterPause_.setSingleShot(true);
    filterPause_.setInterval(kFilterPause);
    connect(&filterPause_, &QTimer::timeout, this, [this] { ApplyFilter(); });
    connect(filter_, &QLineEdit::textEdited, this, [this] { filterPause_.start(); });
    connect(dataSets_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) ChooseEdition(static_cast<DataSet>(dataSets_->itemData(index).toInt()));
    });
    connect(save_, &QPushButton::clicked, this, [this] { SaveSelection(); });
    connect(grid_, &widgets::ThumbnailGrid::selectionChanged, this,
            [this] { selection_->setText(QString::fromStdString(model_.SelectionText())); });
    connect(grid_, &widgets::ThumbnailGrid::opened, this, [this](std::int32_t position) {
        if (openPicture_ && position >= 0 && model_.edition() != -1)
            openPicture_(static_cast<DataSet>(model_.edition()), model_.NumberAt(position));
    });
    Retranslate();
    ShowTexts();
}

// The grid and its workers go before the model they show.
CBrowsePage::~CBrowsePage() { delete grid_; }

void CBrowsePage::Retranslate() {
    filterLabel_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "筛选")));
    filter_->setPlaceholderText(Tr(QT_TRANSLATE_NOOP("kavelo", "例如 mapNumber=12000 或 width>=64 and height<32")));
    save_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "保存")));
    countLabel_->setText(Tr(QT_TRANSLATE_NOOP("kavelo", "图片")));
    RetranslateEditions(*dataSets_);
}

void CBrowsePage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        Retranslate();
        model_.Retranslate();
        ShowTexts();
    }
    QWidget::changeEvent(event);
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
    if (!model_.ChooseEdition(set)) return;
    UseThumbnailsOf(set);
    grid_->Reset();
    ShowTexts();
}

// Thumbnails of the edition in the global palette of now; the workers read
// the archives with reads of their own and keep a copy of the palette.
void CBrowsePage::UseThumbnailsOf(DataSet set) {
    const ArchiveTable* table = &table_;
    auto global = std::make_shared<const Palette>(globalPalette_);
    grid_->SetMaker([table, set, global](std::int32_t number, int size) -> QImage {
        PictureImage picture;
        try {
            ReadPicture(*table, set, number, picture, true);
        } catch (const std::exception&) {
            return {};
        }
        return MakeThumbnail(picture, picture.ownPalette.empty() ? *global : picture.ownPalette, size);
    });
}

void CBrowsePage::OpenAt(DataSet set) {
    SelectEdition(*dataSets_, set);
    ChooseEdition(set);
    if (model_.edition() != static_cast<int>(set))
        filterError_->setText(widgets::Translated(EditionLabels[static_cast<std::size_t>(set)]) + ": " +
                              QString::fromStdString(MessageText(ArchiveMessage::NotOpen)));
}

void CBrowsePage::ApplyFilter() {
    filterPause_.stop();
    const std::string text = filter_->text().toStdString();
    if (text == model_.filterText() && model_.filterError().empty()) return;
    if (model_.SetFilter(text)) grid_->Reset();
    ShowTexts();
}

void CBrowsePage::ShowTexts() {
    const std::string& problem = model_.filterError().empty() ? model_.error() : model_.filterError();
    filterError_->setText(QString::fromStdString(problem));
    filterError_->setToolTip(QString::fromStdString(problem));
    count_->setText(QString::fromStdString(model_.CountText()));
    selection_->setText(QString::fromStdString(model_.SelectionText()));
}

void CBrowsePage::Tell(const std::string& text) {
    widgets::CurrentDialogs().MessageBox(this, text);
}

void CBrowsePage::SaveSelection() {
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
    const auto batch = model_.SelectionBatch(TargetOf(saveSettings_, SaveItems::Pictures));
    if (!batch) return;
    BatchResult result;
    {
        SaveProgress progress(this, widgets::Translated(QT_TRANSLATE_NOOP("kavelo", "正在保存图片...")).toStdString(), batch->count);
        result = ExportPictures(*batch, nullptr, table_, globalPalette_, progress.get());
    }
    // The progress window is closed before a failure is told.
    if (!result.failure.empty()) Tell(result.failure);
}

void CBrowsePage::ArchivesClosing() {
    // No worker may still read from the files about to close.
    grid_->StopLoading();
}

void CBrowsePage::ArchivesReopened() {
    // Nothing read from the old archives stays on show.
    grid_->StopLoading();
    grid_->SetMaker(nullptr);
    model_.ArchivesReopened();
    FillDataSetList();
    grid_->Reset();
    ShowTexts();
}

void CBrowsePage::GlobalPaletteChanged() {
    if (model_.edition() != -1) UseThumbnailsOf(static_cast<DataSet>(model_.edition()));
}

}  // namespace kavelo::ui
