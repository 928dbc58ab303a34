/*
 * Turns control events and window messages into calls on a browse model and shows its pictures as
 * a grid of thumbnails. A new edition or filter goes to the model first; when the model accepts
 * it, the grid is reset and the texts are written again. The grid gets its images from a maker
 * function that runs on worker threads and captures no page member. Hence the workers are stopped
 * before the archives close, and the maker is dropped when the table is rebuilt and replaced when
 * the palette changes.
 */
#include "browse_page.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "archive_error.h"
#include "batch.h"
#include "page_messages.h"
#include "palette_files.h"
#include "platform/controls.h"
#include "platform/translate.h"
#include "res/dialog_templates.h"
#include "res/strings.h"
#include "save_progress.h"

namespace kavelo::ui {

namespace {
using namespace browse_ids;

// Typing in the filter box filters after this pause; Enter at once.
constexpr unsigned kFilterTimer = 1;
constexpr unsigned kFilterPause = 250;
// The grid keeps this distance from the page's edges.
constexpr int kGridMargin = 7;

// The save dialog of the browse page: the selection says how many pictures
// are written, so the row that asks for a count tells it instead.
class SelectionSaveDlg : public CSaveDlg {
public:
    explicit SelectionSaveDlg(std::int32_t selected) : CSaveDlg(SaveItems::Pictures), selected_(selected) {}

protected:
    // The base class builds the controls first, because the row is found by geometry: a label
    // belongs to it when its vertical middle lies within the count box. With a box from 100 to
    // 120, a label from 103 to 117 has its middle at 110 and is taken.
    bool OnInitDialog() override {
        const bool result = CSaveDlg::OnInitDialog();
        QWidget* countBox = GetDlgItem(save_ids::kCount);
        if (countBox == nullptr) return result;
        countBox->hide();
        std::vector<QLabel*> row;
        for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            const int middle = label->geometry().center().y();
            if (middle >= countBox->geometry().top() && middle <= countBox->geometry().bottom()) row.push_back(label);
        }
        // Sorted by x, the leftmost label comes first; it takes the new text and the others are
        // hidden.
        std::sort(row.begin(), row.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
        for (std::size_t k = 0; k < row.size(); ++k) {
            if (k > 0) {
                row[k]->hide();
                continue;
            }
            row[k]->setText(QCoreApplication::translate("kavelo", "保存选中的 %1 幅图片").arg(selected_));
            row[k]->adjustSize();
        }
        return result;
    }

private:
    std::int32_t selected_;
};

}  // namespace

// Samples the picture into an indexed image, colours it, then scales it at most once. For 640 by
// 480 and a size of 64 the step is 640 / 128 = 5, so 128 by 96 pixels are sampled and then shrunk
// to 64 by 48. Input that cannot be drawn gives a null image.
QImage MakeThumbnail(const PictureImage& picture, const Palette& palette, int size) {
    const int width = picture.info.width, height = picture.info.height;
    if (width <= 0 || height <= 0 || size <= 0) return {};
    // The loops below index the pixels without further checks, so short data is turned away here.
    // Widening to size_t before multiplying keeps large sides from overflowing an int.
    if (picture.pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return {};
    // A picture many times larger than the square is first thinned out to
    // about twice its size, so that the colour image made of it stays small.
    const int step = std::max(1, std::max(width, height) / (2 * size));
    // The divisions round down, so the last sampled column, (columns - 1) * step, stays below
    // width; the same holds for rows.
    const int columns = std::max(1, width / step), rows = std::max(1, height / step);
    QImage indexed(columns, rows, QImage::Format_Indexed8);
    if (indexed.isNull()) return {};
    // The rows are stored bottom row first.
    for (int y = 0; y < rows; ++y) {
        // With a height of 480 and a step of 5, y = 0 reads stored row 479 and y = 95 reads row 4.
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
    // Scaling has to blend colours, not indices. With premultiplied alpha a transparent pixel adds
    // no colour to the edges around it.
    QImage image = indexed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (columns > size || rows > size) {
        // Aspect kept, and never thinner than one pixel.
        const int longest = std::max(columns, rows);
        return image.scaled(std::max(1, columns * size / longest), std::max(1, rows * size / longest),
                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // 20 by 30 in a square of 64 gives min(3, 2) = 2 and so 40 by 60; 40 by 30 gives 1 and keeps
    // its size.
    const int steps = std::min(size / columns, size / rows);
    if (steps >= 2) return image.scaled(columns * steps, rows * steps, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image;
}

CBrowsePage::CBrowsePage(ArchiveTable& table, Palette& globalPalette, OpenPicture openPicture)
    : PropertyPage(BrowseTemplate()),
      table_(table),
      globalPalette_(globalPalette),
      openPicture_(std::move(openPicture)),
      model_(table) {}

// The grid and its workers go before the model they show.
CBrowsePage::~CBrowsePage() { delete grid_; }

bool CBrowsePage::OnInitDialog() {
    PropertyPage::OnInitDialog();
    // Set before OnSize is called below, which places the grid by it.
    gridTop_ = ControlRect(kSave).bottom + kGridMargin;
    grid_ = new platform::ThumbnailGrid(*this, kGrid, model_);
    AddItem(kGrid, grid_);
    const platform::Rect page = ClientRect();
    OnSize(page.right - page.left, page.bottom - page.top);
    grid_->show();
    if (QWidget* error = GetDlgItem(kFilterError)) {
        QPalette colours = error->palette();
        colours.setColor(QPalette::WindowText, QColor(192, 0, 0));
        error->setPalette(colours);
    }
    if (auto* filter = Item<QLineEdit>(kFilter)) {
        filter->setPlaceholderText(QCoreApplication::translate("kavelo", "例如 mapNumber=12000 或 width>=64 and height<32"));
        QObject::connect(filter, &QLineEdit::textEdited, this, [this] { SetTimer(kFilterTimer, kFilterPause); });
    }
    FillDataSetList();
    ShowTexts();
    return true;
}

// Each entry carries its DataSet as item data, because its position in the list need not equal the
// enum value. OnCommand and OpenAt read it back.
void CBrowsePage::FillDataSetList() {
    auto* list = Item<platform::ComboBox>(kDataSets);
    list->ResetContent();
    for (const DataSet set : model_.Editions())
        list->AddTranslatedString(EditionLabels[static_cast<std::size_t>(set)], static_cast<int>(set));
}

// When the model declines, grid and texts stay as they were. Otherwise the new maker is set before
// Reset, so that the grid does not ask the old one for pictures of the new edition.
void CBrowsePage::ChooseEdition(DataSet set) {
    if (!model_.ChooseEdition(set)) return;
    UseThumbnailsOf(set);
    grid_->Reset();
    ShowTexts();
}

// Thumbnails of the edition in the global palette of now; the workers read
// the archives with reads of their own and keep a copy of the palette.
void CBrowsePage::UseThumbnailsOf(DataSet set) {
    // Captured in place of the page, so that a worker touches no page member; the table must
    // outlive the workers' reads.
    const ArchiveTable* table = &table_;
    auto global = std::make_shared<const Palette>(globalPalette_);
    grid_->SetMaker([table, set, global](std::int32_t number, int size) -> QImage {
        PictureImage picture;
        try {
            ReadPicture(*table, set, number, picture, true);
        } catch (const std::exception&) {
            // A picture that cannot be read becomes a null image, so the exception does not leave
            // the maker on a worker thread.
            return {};
        }
        return MakeThumbnail(picture, picture.ownPalette.empty() ? *global : picture.ownPalette, size);
    });
}

// Needs the page's window, as the list is used without a null test. ChooseEdition returns nothing,
// so success is read back from the model. The message comes last because ShowTexts would overwrite
// it.
void CBrowsePage::OpenAt(DataSet set) {
    auto* list = Item<platform::ComboBox>(kDataSets);
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetItemData(i) == static_cast<int>(set)) list->SetCurSel(i);
    ChooseEdition(set);
    if (model_.edition() != static_cast<int>(set))
        SetDlgItemText(kFilterError, platform::Translated(EditionLabels[static_cast<std::size_t>(set)]).toStdString() + ": " +
                                         MessageText(ArchiveMessage::NotOpen));
}

// Killing the timer first makes it act once per pause and keeps Enter from being followed by a
// second run. Unchanged text is skipped unless it left a filter error. A filter the model declines
// leaves the grid alone, but the texts are still written.
void CBrowsePage::ApplyFilter() {
    KillTimer(kFilterTimer);
    const std::string text = GetDlgItemText(kFilter);
    if (text == model_.filterText() && model_.filterError().empty()) return;
    if (model_.SetFilter(text) && grid_ != nullptr) grid_->Reset();
    ShowTexts();
}

void CBrowsePage::ShowTexts() {
    // A filter error goes before the model's own error; when both are empty, the label is cleared.
    const std::string& problem = model_.filterError().empty() ? model_.error() : model_.filterError();
    SetDlgItemText(kFilterError, problem);
    // A long text may not fit beside the box: all of it under the pointer.
    if (QWidget* label = GetDlgItem(kFilterError)) label->setToolTip(QString::fromStdString(problem));
    SetDlgItemText(kCount, model_.CountText());
    SetDlgItemText(kSelection, model_.SelectionText());
}

void CBrowsePage::OnOK() { ApplyFilter(); }

void CBrowsePage::OnTimer(unsigned id) {
    if (id == kFilterTimer) ApplyFilter();
}

void CBrowsePage::SaveSelection() {
    if (model_.selectedCount() == 0) {
        MessageBox(platform::Translated(QT_TRANSLATE_NOOP("kavelo", "没有选中的图片")).toStdString(), kApplicationName);
        return;
    }
    SelectionSaveDlg dialog(model_.selectedCount());
    dialog.folder = saveSettings_.folder;
    dialog.prefix = saveSettings_.prefix;
    dialog.gif = saveSettings_.gif;
    dialog.format = saveSettings_.format;
    // Cancel leaves saveSettings_ untouched; OK stores the choices, which fill the dialog the next
    // time.
    if (dialog.DoModal() != platform::kIdOk) return;
    saveSettings_ = {dialog.folder, dialog.prefix, dialog.gif, dialog.format};
    const auto batch = model_.SelectionBatch(TargetOf(saveSettings_, SaveItems::Pictures));
    if (!batch) return;
    BatchResult result;
    {
        SaveProgress progress(this, platform::Translated(QT_TRANSLATE_NOOP("kavelo", "正在保存图片...")).toStdString(), batch->count);
        result = ExportPictures(*batch, nullptr, table_, globalPalette_, progress.get());
    }
    // The progress window is closed before a failure is told.
    if (!result.failure.empty()) MessageBox(result.failure, kApplicationName);
}

platform::LResult CBrowsePage::WindowProc(unsigned message, platform::WParam wParam, platform::LParam lParam) {
    switch (message) {
        case kArchivesClosing:
            // A folder dropped while this page is on show: no worker may
            // still read from the files about to close.
            if (grid_ != nullptr) grid_->StopLoading();
            return 0;
        case kArchivesRebuilt:
            // Nothing read from the old archives stays on show.
            if (grid_ != nullptr) {
                grid_->StopLoading();
                // The workers are stopped first because they may be running this maker. Without it
                // the grid has nothing to read the archives with until UseThumbnailsOf sets
                // another.
                grid_->SetMaker(nullptr);
            }
            model_.ArchivesReopened();
            FillDataSetList();
            if (grid_ != nullptr) grid_->Reset();
            ShowTexts();
            return 0;
        case kLanguageChanged:
            ShowTexts();
            return 0;
        case kGlobalPaletteChanged:
            // The old maker holds a copy of the former palette, so a new one is made. An edition
            // of -1 means none is chosen.
            if (model_.edition() != -1 && grid_ != nullptr) UseThumbnailsOf(static_cast<DataSet>(model_.edition()));
            return 0;
        default:
            return PropertyPage::WindowProc(message, wParam, lParam);
    }
}

bool CBrowsePage::OnCommand(platform::WParam wParam, platform::LParam lParam) {
    const int id = platform::LowWord(wParam);
    const int code = platform::HighWord(wParam);
    if (id == kDataSets && code == platform::kCbnSelChange) {
        auto* list = Item<platform::ComboBox>(kDataSets);
        if (list->GetCurSel() >= 0) ChooseEdition(static_cast<DataSet>(list->GetItemData(list->GetCurSel())));
        return true;
    }
    if (id == kSave && code == platform::kBnClicked) {
        SaveSelection();
        return true;
    }
    if (id == kGrid) {
        if (code == platform::kTgnSelChange) SetDlgItemText(kSelection, model_.SelectionText());
        if (code == platform::kTgnOpen && openPicture_ && grid_->openPosition() >= 0 && model_.edition() != -1)
            openPicture_(static_cast<DataSet>(model_.edition()), model_.NumberAt(grid_->openPosition()));
        return true;
    }
    return PropertyPage::OnCommand(wParam, lParam);
}

// With cx 500, cy 400 and gridTop_ 40 the grid becomes 486 by 353. The max keeps a tiny window
// from giving negative sizes.
void CBrowsePage::OnSize(int cx, int cy) {
    if (grid_ != nullptr)
        grid_->setGeometry(kGridMargin, gridTop_, std::max(0, cx - 2 * kGridMargin), std::max(0, cy - gridTop_ - kGridMargin));
    if (QWidget* error = GetDlgItem(kFilterError)) error->resize(std::max(0, cx - error->x() - kGridMargin), error->height());
}

}  // namespace kavelo::ui
