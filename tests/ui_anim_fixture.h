#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "anim_page.h"
#include "animation_writer.h"
#include "canvas.h"
#include "picture_writer.h"
#include "sample_game.h"
#include "small_game.h"
#include "ui_sheet_fixture.h"

namespace kavelo::test {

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
        Type(page, ui::animation_names::kNumber, std::to_string(number));
        Type(page, ui::animation_names::kDirection, std::to_string(direction));
        TypeAndEnter(page, ui::animation_names::kAction, std::to_string(action));
    }
};

}  // namespace kavelo::test
