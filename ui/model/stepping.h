#pragma once

#include <cstdint>

namespace kavelo::viewer {

// A step through numbered items, as the keys and the wheel ask for it.
enum class Step { Next, Previous, First, Last };

// The number a step leads to from `from` among 0 .. count - 1, wrapping at
// both ends as the spin control does; a number outside the range steps from
// the nearer end. -1 when there is nothing to step through.
std::int64_t StepFrom(std::int64_t from, std::int64_t count, Step step);

// Turns the wheel's eighths of a degree into whole steps: one step per
// notch (120), the remainder kept for the next turn so that fine-grained
// wheels and touchpads step as far as a notched wheel does.
class WheelSteps {
public:
    // Positive: steps forward (the wheel turned towards the user).
    int Turn(int angleDelta);

private:
    int remainder_ = 0;
};

}  // namespace kavelo::viewer
