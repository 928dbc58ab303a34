#pragma once

#include <cstdint>
#include <string>

#include "batch.h"

namespace kavelo::ui {

// Batches of more than this many items show a progress window with a
// cancel button; shorter ones finish before a window would be read.
inline constexpr std::int32_t kProgressThreshold = 10;

// What a batch that was not stopped by a failure wrote, and where: "wrote
// N files to folder", or that it was cancelled after N files.
std::string SummaryText(const BatchResult& result, const ExportTarget& target);

}  // namespace kavelo::ui
