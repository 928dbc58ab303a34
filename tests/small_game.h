#pragma once

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <vector>

#include "animation.h"
#include "animation_writer.h"
#include "canvas.h"
#include "picture_writer.h"
#include "sample_game.h"

namespace kavelo::test {

// Colour indices of the small game's pictures: entries 16 to 19 of its one
// palette file.
constexpr std::uint8_t kRedIndex = 16, kGreenIndex = 17, kBlueIndex = 18, kBlackIndex = 19;

// A game with Base pictures and Base animations only. The pictures 0 to 9
// are 4 × 3; picture 7 is red with a green and a black pixel at offsets
// (-2, -3), picture 9 blue with offsets (-1, -1). The animation index
// starts with the leading records Base never offers; `animations` follow,
// numbered 500, 501, ….
inline void WriteSmallGame(const std::filesystem::path& root,
                           const std::vector<std::vector<demo::SequenceSpec>>& animations,
                           std::int32_t leadingRecords = RecordBase(DataSet::Base)) {
    demo::PictureArchiveWriter pictures;
    for (int k = 0; k < 10; ++k) {
        demo::Canvas canvas(4, 3);
        const std::uint8_t fill = k == 9 ? kBlueIndex : kRedIndex;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) canvas.Set(x, y, fill);
        if (k == 7) {
            canvas.Set(1, 0, kGreenIndex);
            canvas.Set(3, 2, kBlackIndex);
        }
        const int offsetX = k == 9 ? -1 : -2, offsetY = k == 9 ? -1 : -3;
        pictures.Add(demo::MakeInfo(k, 4, 3, offsetX, offsetY), demo::MakePictureRecord(1, canvas.Pixels()));
    }
    pictures.Save(root / demo::kSampleArchiveNames[0], root / demo::kSampleArchiveNames[1]);

    demo::AnimationArchiveWriter writer(SequenceHeaderSize(DataSet::Base));
    for (std::int32_t i = 0; i < leadingRecords; ++i) writer.AddIndexOnly(i, 0, 0);
    for (std::size_t k = 0; k < animations.size(); ++k)
        writer.Add(500 + static_cast<std::int32_t>(k), animations[k]);
    writer.Save(root / demo::kSampleArchiveNames[2], root / demo::kSampleArchiveNames[3]);

    // File colours 0 to 3 are palette entries 16 to 19.
    std::vector<std::uint8_t> palette(672, 128);
    const std::uint8_t firsts[] = {0, 0, 255, /* green */ 0, 255, 0, /* blue */ 255, 0, 0, /* black */ 0, 0, 0};
    std::copy(std::begin(firsts), std::end(firsts), palette.begin());
    demo::WriteFile(root / "BIN" / "PAL" / "only.cgp", palette);
}

// Three Base animations. The first has, in this order: frames showing the
// pictures 7, 7, 9, 7 (three runs); eight frames of one picture at cycle
// 800; cycle 7 over eight frames; a negative cycle; an action the name
// table does not know; and a sequence without frames. The second has one
// direction and one run; the third shows a picture that does not exist.
inline std::vector<std::vector<demo::SequenceSpec>> SmallAnimations() {
    return {
        {demo::MakeSequence(0, 0, 800, {7, 7, 9, 7}), demo::MakeSequence(0, 1, 800, {7, 7, 7, 7, 7, 7, 7, 7}),
         demo::MakeSequence(0, 5, 7, {7, 7, 7, 7, 9, 9, 9, 9}), demo::MakeSequence(3, 0, -100, {9, 7}),
         demo::MakeSequence(1, 25, 400, {9, 9}), demo::MakeSequence(2, 0, 100, {})},
        {demo::MakeSequence(0, 0, 300, {9})},
        {demo::MakeSequence(0, 0, 300, {999})},
    };
}

// Three Base animations that each have a few of the pairs, as most real
// records do. The first has direction 3 actions 5 and 1, in this order; the
// second direction 4 action 0, direction 0 actions 6, 1 and 0, and
// direction 2 action 1; the third direction 0 action 1 and direction 2
// action 1.
inline std::vector<std::vector<demo::SequenceSpec>> SparseAnimations() {
    const auto one = [](std::int16_t direction, std::int16_t action) {
        return demo::MakeSequence(direction, action, 400, {7, 9});
    };
    return {
        {one(3, 5), one(3, 1)},
        {one(4, 0), one(0, 6), one(0, 1), one(0, 0), one(2, 1)},
        {one(0, 1), one(2, 1)},
    };
}

}  // namespace kavelo::test
