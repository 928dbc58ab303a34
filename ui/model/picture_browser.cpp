#include "picture_browser.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>

#include "archive_error.h"
#include "palette_files.h"
#include "texts.h"

namespace kavelo::viewer {

std::int64_t ParseTypedNumber(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(start, &end, 10);
    if (end == start) return 0;
    while (*end == ' ') ++end;
    if (*end != '\0') return 0;
    // Beyond even 64 bits: as far out as can be said, which no range holds.
    if (errno == ERANGE) value = value < 0 ? LLONG_MIN : LLONG_MAX;
    return value;
}

PictureBrowser::PictureBrowser(const ArchiveTable& table, const Palette& globalPalette)
    : table_(&table), globalPalette_(globalPalette) {}

std::vector<DataSet> PictureEditions(const ArchiveTable& table) {
    std::vector<DataSet> editions;
    for (int d = 0; d < kDataSetCount; ++d) {
        const auto set = static_cast<DataSet>(d);
        if (table.IsOpen(set, ArchiveKind::PictureIndex) && table.IsOpen(set, ArchiveKind::PictureData))
            editions.push_back(set);
    }
    return editions;
}

std::vector<DataSet> PictureBrowser::Editions() const { return PictureEditions(*table_); }

void PictureBrowser::UseArchives(const ArchiveTable& table) {
    table_ = &table;
    ArchivesReopened();
}

void PictureBrowser::ArchivesReopened() {
    edition_ = -1;
    count_ = 0;
    asked_ = -1;
    current_ = {};
    shown_.reset();
    error_ = nullptr;
}

bool PictureBrowser::ChooseEdition(DataSet set) {
    const int d = static_cast<int>(set);
    if (d == edition_) return false;
    edition_ = d;
    count_ = PictureCount(*table_, set);
    // A number asked for in another edition is no picture of this one.
    asked_ = -1;
    return true;
}

bool PictureBrowser::Ask(std::int64_t number) {
    if (edition_ == -1 || number == asked_) return false;
    asked_ = number;
    return true;
}

bool PictureBrowser::Step(std::int64_t number) {
    if (edition_ == -1) return false;
    asked_ = number;
    return true;
}

void PictureBrowser::Fail(std::int64_t number, std::function<std::string()> reason) {
    error_ = [number, reason = std::move(reason)] {
        return model::FillIn(model::Tr(QT_TRANSLATE_NOOP("kavelo", "读取编号[%1]时错误: %2")), {std::to_string(number), reason()});
    };
    asked_ = -1;
    // The reader may have replaced the record and emptied the pixels:
    // nothing of it is shown or saved.
    shown_.reset();
}

bool PictureBrowser::Load() {
    if (edition_ == -1) return false;
    const auto set = static_cast<DataSet>(edition_);
    const std::int64_t number = asked_;
    error_ = nullptr;
    try {
        // A number no 32-bit field can hold is out of every range: the
        // reader is asked for -1, which it refuses with the range text
        // (or the not-open text, which goes first).
        const bool fits = number >= INT32_MIN && number <= INT32_MAX;
        ReadPicture(*table_, set, fits ? static_cast<std::int32_t>(number) : -1, current_, true);
    } catch (const ArchiveError& failure) {
        Fail(number, [failure] { return failure.Text(CurrentLanguage()); });
        return false;
    } catch (const std::exception& failure) {
        Fail(number, [text = std::string(failure.what())] { return text; });
        return false;
    }
    // A record cut off by the end of its data file (a truncated copy) reads
    // as zeros there and is shown so, but the user is told it is no true
    // picture.
    const PictureInfo& info = current_.info;
    if (info.dataLength > 0 &&
        std::uint64_t{info.dataOffset} + info.dataLength > table_->entry(set, ArchiveKind::PictureData).Length())
        error_ = [number, offset = info.dataOffset, length = info.dataLength] {
            return model::FillIn(model::Tr(QT_TRANSLATE_NOOP("kavelo", "读取编号[%1]时错误: %2")),
                                 {std::to_string(number),
                                  model::FillIn(model::Tr(QT_TRANSLATE_NOOP("kavelo", "数据超出文件末尾（偏移 %1，长度 %2）")),
                                                {std::to_string(offset), std::to_string(length)})});
        };
    shown_ = ShownPicture{set, static_cast<std::int32_t>(number)};
    return true;
}

const Palette& PictureBrowser::DisplayPalette() const { return ChoosePalette(current_.ownPalette, globalPalette_); }

PictureFields PictureBrowser::Fields() const {
    if (!shown_) return {};
    const PictureInfo& info = current_.info;
    return {std::to_string(info.number),
            std::to_string(info.width),
            std::to_string(info.height),
            model::FillIn(model::Tr(QT_TRANSLATE_NOOP("kavelo", "东%1 南%2")),
                          {std::to_string(info.footprintEast), std::to_string(info.footprintSouth)}),
            std::to_string(info.offsetX),
            std::to_string(info.offsetY),
            std::to_string(info.mapNumber),
            model::Tr(info.passable != 0 ? QT_TRANSLATE_NOOP("kavelo", "可穿越") : QT_TRANSLATE_NOOP("kavelo", "不可穿越")),
            model::Tr(current_.ownPalette.empty() ? QT_TRANSLATE_NOOP("kavelo", "全局") : QT_TRANSLATE_NOOP("kavelo", "局部"))};
}

std::string PictureBrowser::CountText() const { return edition_ == -1 ? std::string() : std::to_string(count_); }

}  // namespace kavelo::viewer
