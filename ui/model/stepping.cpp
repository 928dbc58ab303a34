#include "stepping.h"

namespace kavelo::viewer {

namespace {
// One notch of a mouse wheel, in eighths of a degree.
constexpr int kWheelNotch = 120;
}  // namespace

std::int64_t StepFrom(std::int64_t from, std::int64_t count, Step step) {
    if (count <= 0) return -1;
    const std::int64_t last = count - 1;
    switch (step) {
        case Step::First:
            return 0;
        case Step::Last:
            return last;
        case Step::Next:
            return from < 0 || from >= last ? 0 : from + 1;
        case Step::Previous:
            return from <= 0 || from > last ? last : from - 1;
    }
    return -1;
}

int WheelSteps::Turn(int angleDelta) {
    // Turning away from the user (positive delta) goes back.
    remainder_ -= angleDelta;
    const int steps = remainder_ / kWheelNotch;
    remainder_ -= steps * kWheelNotch;
    return steps;
}

}  // namespace kavelo::viewer
