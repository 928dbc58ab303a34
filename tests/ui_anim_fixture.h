#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "anim_page.h"
#include "animation_writer.h"
#include "canvas.h"
#include "picture_writer.h"
#include "platform/device_context.h"
#include "sample_game.h"
#include "ui_sheet_fixture.h"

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

// A colour as drawing operations take it, as Qt's images hold it.
inline QRgb AsQRgb(platform::ColorRef colour) {
    return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF)) &
           0xFFFFFF;
}

class AnimSheetTest : public SheetTest {
protected:
    ui::CAnimPage& AnimationPage() {
        ShowTab(2);
        return sheet->animationPage();
    }

    // Types number, direction and action and presses Enter, as a user asks
    // for an animation.
    void Ask(int number, int direction, int action) {
        ui::CAnimPage& page = sheet->animationPage();
        Type(page, ui::animation_ids::kNumber, std::to_string(number));
        Type(page, ui::animation_ids::kDirection, std::to_string(direction));
        TypeAndEnter(page, ui::animation_ids::kAction, std::to_string(action));
    }
};

}  // namespace kavelo::test
