#include "animation.h"

#include <algorithm>
#include <limits>

#include "archive_error.h"

namespace kavelo {

const std::array<const char*, kActionCount> ActionNames = {
    "站立",  // 0 stand
    "走路",  // 1 walk
    "跑步准备",
    "跑步",
    "跑步结束",
    "攻击",  // 5 attack
    "魔法",
    "投掷",
    "受伤",
    "防御",
    "倒下",  // 10 fall down
    "坐下",
    "招手",
    "高兴",
    "生气",
    "悲伤",  // 15 be sad
    "点头",
    "拳",    // rock, scissors, paper
    "剪",
    "包",
    "钓鱼",  // 20 fish
};

const char* ActionName(std::int32_t action) {
    if (action < 0 || action >= kActionCount) return nullptr;
    return ActionNames[static_cast<std::size_t>(action)];
}

namespace {

// The Base index begins with records that are never offered to the user.
constexpr std::int32_t kBaseRecordBase = 2375;
constexpr std::size_t kShortSequenceHeaderSize = 12;  // Base and Ex: no flags
constexpr std::size_t kLongSequenceHeaderSize = 20;   // V3 and Puk2

std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::int32_t RecordBase(DataSet set) { return set == DataSet::Base ? kBaseRecordBase : 0; }

std::size_t SequenceHeaderSize(DataSet set) {
    return set == DataSet::V3 || set == DataSet::Puk2 ? kLongSequenceHeaderSize : kShortSequenceHeaderSize;
}

std::int32_t AnimationCount(const ArchiveTable& table, DataSet set) {
    // Nothing can be loaded while either file is closed, so nothing is offered.
    if (!table.IsOpen(set, ArchiveKind::AnimationIndex) || !table.IsOpen(set, ArchiveKind::AnimationData)) return 0;
    const std::uint64_t records = table.entry(set, ArchiveKind::AnimationIndex).Length() / kAnimationInfoSize;
    // Base counts below zero while its index holds fewer than 2375 records.
    return ClampToInt32(static_cast<std::int64_t>(std::min<std::uint64_t>(records, INT32_MAX)) - RecordBase(set));
}

void NormaliseRunOffsets(std::vector<AnimationRun>& runs) {
    // The minima start at 0, so runs that are already placed at or right of
    // and below the anchor stay where they are.
    std::int64_t minX = 0, minY = 0;
    for (const AnimationRun& run : runs) {
        minX = std::min<std::int64_t>(minX, run.image.info.offsetX);
        minY = std::min<std::int64_t>(minY, run.image.info.offsetY);
    }
    // Damaged offsets near the ends of the range saturate instead of wrapping.
    for (AnimationRun& run : runs) {
        run.image.info.offsetX = ClampToInt32(run.image.info.offsetX - minX);
        run.image.info.offsetY = ClampToInt32(run.image.info.offsetY - minY);
    }
}

std::vector<std::uint8_t> ComposeRunOnCanvas(std::int32_t width, std::int32_t height, const AnimationRun& run) {
    if (width <= 0 || height <= 0) return {};
    const std::uint64_t canvasSize = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (canvasSize > kMaxCanvasSize)
        throw ArchiveError(ArchiveMessage::CanvasTooLarge, {std::to_string(width), std::to_string(height)});
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(canvasSize), 0);

    const PictureInfo& info = run.image.info;
    const std::int64_t w = info.width, h = info.height, x = info.offsetX, y = info.offsetY;
    if (w <= 0 || h <= 0) return canvas;
    // Only rows the pixel buffer really holds are copied.
    const std::int64_t rows = std::min<std::int64_t>(h, static_cast<std::int64_t>(run.image.pixels.size()) / w);
    // Columns of the picture that fall inside the canvas.
    const std::int64_t firstColumn = std::max<std::int64_t>(0, -x);
    const std::int64_t endColumn = std::min<std::int64_t>(w, width - x);
    if (firstColumn >= endColumn) return canvas;
    for (std::int64_t r = 0; r < rows; ++r) {
        // Both are stored bottom row first: picture row r lands on canvas row
        // H - y - h + r, so that seen from the top the picture starts at row y.
        const std::int64_t canvasRow = height - y - h + r;
        if (canvasRow < 0 || canvasRow >= height) continue;
        const auto source = run.image.pixels.begin() + static_cast<std::ptrdiff_t>(r * w + firstColumn);
        const auto target = canvas.begin() + static_cast<std::ptrdiff_t>(canvasRow * width + x + firstColumn);
        std::copy(source, source + static_cast<std::ptrdiff_t>(endColumn - firstColumn), target);
    }
    return canvas;
}

}  // namespace kavelo
