#pragma once

#include <array>
#include <cstdint>

namespace kavelo {

// The edition of the game data.
enum class DataSet : int { Base = 0, Ex = 1, V3 = 2, Puk2 = 3 };
inline constexpr int kDataSetCount = 4;

// Which of the four archive files of a DataSet.
enum class ArchiveKind : int { PictureIndex = 0, PictureData = 1, AnimationIndex = 2, AnimationData = 3 };
inline constexpr int kArchiveKindCount = 4;

inline constexpr std::uint32_t EntryIndex(DataSet set, ArchiveKind kind) {
    return static_cast<std::uint32_t>(4 * static_cast<int>(set) + static_cast<int>(kind));
}

inline constexpr bool IsValidDataSet(int value) { return value >= 0 && value < kDataSetCount; }

// Edition labels shown by the viewer pages, indexed by DataSet. The
// parenthesised label belongs to V3, the plain one to Puk2.
inline constexpr std::array<const char*, kDataSetCount> EditionLabels = {
    "命运的开启者",
    "龙之沙时计",
    "乐园之卵(精灵)",
    "乐园之卵",
};

}  // namespace kavelo
