// The window's command line: arguments split at NUL bytes. Whatever they
// hold, the parser answers with options that keep its rules, or a reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "launch_options.h"
#include "picture_view_limits.h"

// Builds an argument list from the raw bytes, parses it once and traps if the outcome breaks a
// rule. A refusal must carry a non-empty reason. Accepted options must not combine picture with
// animation, give a direction or action without an animation, or hold a negative number.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kavelo::viewer;
    // One empty argument exists from the start, so back() is valid at the first byte; a trailing
    // NUL leaves an empty last argument.
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            arguments.emplace_back();
        else
            arguments.back().push_back(static_cast<char>(data[i]));
    }
    const auto parsed = ParseLaunchOptions(arguments);
    if (const auto* reason = std::get_if<std::string>(&parsed)) {
        if (reason->empty()) __builtin_trap();
        return 0;
    }
    const auto& options = std::get<LaunchOptions>(parsed);
    if (options.picture && options.animation) __builtin_trap();
    if ((options.direction || options.action) && !options.animation) __builtin_trap();
    // Zero is let through separately from the kMinViewZoom to kMaxViewZoom range.
    if (options.zoom && *options.zoom != 0 && (*options.zoom < kMinViewZoom || *options.zoom > kMaxViewZoom))
        __builtin_trap();
    for (const auto& number : {options.picture, options.animation, options.direction, options.action})
        if (number && *number < 0) __builtin_trap();
    if (options.page == StartPage::Settings && (options.picture || options.animation)) __builtin_trap();
    return 0;
}
