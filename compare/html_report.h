#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "comparison.h"
#include "comparison_side.h"
#include "language.h"

namespace kavelo {

struct ReportOptions {
    std::string oldName;   // how the page names the two sides
    std::string newName;
    Language language = Language::English;
};

// Entries (changed, added or removed pictures) on one page of the report:
// a report of 20 000 changes opens at once and loads its pictures as they
// scroll into view.
inline constexpr std::size_t kReportEntriesPerPage = 100;

// Makes the report's folder and its img/ folder, with their parents; a
// CompareError (ReportWriteFailed, with the system's reason) when they
// cannot be made.
void MakeReportFolder(const std::filesystem::path& folder);

// Writes a report that any browser opens offline: index.html with the
// summary of every edition and links to the pages, page-E-N.html with the
// pictures (old | new | difference map for a changed picture, one side for
// an added or removed one), and every image as a PNG under img/. The old
// side's pictures are there only when it is a folder: a snapshot keeps no
// pictures. Throws CompareError when a file cannot be written.
void WriteHtmlReport(const std::filesystem::path& folder, const std::vector<EditionComparison>& comparisons,
                     const ComparisonSide& before, const ComparisonSide& after, const ReportOptions& options);

// The difference map of two pictures, as an 8-bit picture on the larger of
// their sizes with its palette: the old picture dimmed to grey (index 0
// stays transparent), every pixel whose colour index differs (or that only
// one of them covers) in bright magenta.
struct DifferenceMap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;  // bottom row first, as the archives store them
    Palette palette;
    std::size_t changed = 0;
};
DifferenceMap MakeDifferenceMap(const PictureImage& before, const Palette& beforePalette, const PictureImage& after);

}  // namespace kavelo
