#pragma once

namespace kavelo::viewer {

// The whole zoom steps a picture view offers.
inline constexpr int kMinViewZoom = 1;
inline constexpr int kMaxViewZoom = 16;

}  // namespace kavelo::viewer
