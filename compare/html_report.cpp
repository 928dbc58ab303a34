/*
 * Turns finished edition comparisons into a folder of static HTML pages and PNG images.
 * WriteHtmlReport makes the folders first, then goes edition by edition: it adds a summary to an
 * index held in memory and writes the edition's pages as it goes, with the index saved last. For
 * each difference Entry reads the picture again from both sides, so these must still be readable
 * while the report is written. Images saves each picture and hands back its tag, and
 * MakeDifferenceMap supplies the third image where both sides could be read. A file that cannot be
 * written ends the report with a CompareError.
 */
#include "html_report.h"

#include <algorithm>
#include <array>
#include <span>
#include <sstream>

#include "compare_error.h"
#include "export_error.h"
#include "native_path.h"
#include "output_file.h"
#include "palette_files.h"
#include "png_writer.h"

namespace kavelo {

namespace {

// Palette index of the mark. The greys made from old pixels end at 254, so an unchanged pixel
// never takes this value.
constexpr std::uint8_t kChanged = 255;
constexpr std::uint32_t kHighlight = PaletteEntry(255, 0, 255);
// The pictures are shown at most this large (CSS pixels), at whole zoom steps.
constexpr std::int32_t kShownSize = 192;

// The wording of the report in one language. Most strings go into the HTML as they stand, without
// Escape, so they must not contain markup characters.
struct Texts {
    const char* title;
    const char* oldSide;
    const char* newSide;
    const char* edition;
    const char* page;
    const char* pictures;
    const char* animations;
    const char* difference;
    const char* noOld;
    const char* nothing;
    const char* sameAs;
    const char* changedPixels;
    // Indexed by the enum's number, so the order here must follow PictureStatus. An entry left out
    // of a table below would be a null pointer.
    std::array<const char*, kPictureStatusCount> status;  // by PictureStatus
    const char* moved;
    std::array<const char*, 3> animationStatus;  // by AnimationStatus
};

// The initializers are positional: a new field in Texts needs its string at the same place in all
// three tables.
constexpr Texts kEnglish = {"What changed", "old", "new", "Edition", "Page", "Pictures", "Animations",
                            "difference", "(the old side is a snapshot without pictures; one taken with snapshot --pictures shows them)", "Nothing differs.",
                            "same as old", "pixels changed",
                            {"same", "fields only", "palette only", "pixels changed", "added", "damaged", "removed"},
                            "moved", {"added", "removed", "changed"}};
constexpr Texts kSimplified = {"改变了什么", "旧", "新", "版本", "页", "图片", "动画", "差异", "(旧的一方是不含图片的快照; 用 snapshot --pictures 制作的快照才显示旧图片)",
                               "没有差异。", "同旧版", "个像素改变",
                               {"相同", "仅字段改变", "仅调色板改变", "像素改变", "新增", "损坏", "删除"},
                               "移动", {"新增", "删除", "改变"}};
constexpr Texts kTraditional = {"改變了什麼", "舊", "新", "版本", "頁", "圖片", "動畫", "差異", "(舊的一方是不含圖片的快照; 用 snapshot --pictures 製作的快照才顯示舊圖片)",
                                "沒有差異。", "同舊版", "個像素改變",
                                {"相同", "僅字段改變", "僅調色板改變", "像素改變", "新增", "損壞", "刪除"},
                                "移動", {"新增", "刪除", "改變"}};

// Works in one pass over the input, so the & of an entity it has just written is not escaped
// again. Bytes of multi-byte UTF-8 characters match no case and pass through unchanged.
std::string Escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

void WriteBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    try {
        OutputFile out(Utf8FromPath(file));
        out.Write(bytes.data(), bytes.size());
        // Closed inside the try so that an ExportError raised while finishing the file is also
        // reported as a CompareError.
        out.Close();
    } catch (const ExportError& error) {
        throw CompareError(CompareMessage::ReportWriteFailed, {Utf8FromPath(file), error.reason()});
    }
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    WriteBytes(file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The whole-number factor that brings the longer side up to kShownSize, between 1 and 8. 64 × 48
// gives 192 / 64 = 3 and is shown at 192 × 144; 10 × 10 gives 19, cut to 8. A side over 192 gives
// 0, raised to 1, so such a picture keeps its own size. The 1 in the max prevents a division by
// zero for an empty picture.
std::int32_t Zoom(std::int32_t width, std::int32_t height) {
    const std::int32_t size = std::max({width, height, 1});
    return std::clamp(kShownSize / size, 1, 8);
}

const char* kStyle =
    "body{font-family:sans-serif;background:#f4f4f4;margin:1em}"
    "table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:2px 8px;text-align:right}"
    ".e{display:inline-block;vertical-align:top;margin:6px;padding:6px;background:#fff;border:1px solid #ddd}"
    ".e figure{display:inline-block;margin:2px 4px;text-align:center}"
    ".e img{image-rendering:pixelated;image-rendering:crisp-edges;"
    "background:repeating-conic-gradient(#ccc 0 25%,#fff 0 50%) 0 0/16px 16px}"
    "figcaption{font-size:80%;color:#555}";

// An image of the report: written as a PNG, and its tag.
class Images {
public:
    // The folder is the report's own, and its img/ must exist before the first Add.
    Images(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // The PNG keeps the picture's real size; only the tag's width and height are zoomed. The name
    // serves both as file name and, unescaped, as part of the URL, so it must be plain in both.
    // The caption is escaped here, so callers pass it raw.
    std::string Add(const std::string& name, std::int32_t width, std::int32_t height,
                    std::span<const std::uint8_t> pixels, const Palette& palette, const std::string& caption) {
        WriteBytes(folder_ / "img" / PathFromUtf8(name), EncodePng({width, height, pixels}, palette));
        const std::int32_t zoom = Zoom(width, height);
        return "<figure><img loading=\"lazy\" src=\"img/" + name + "\" width=\"" + std::to_string(width * zoom) +
               "\" height=\"" + std::to_string(height * zoom) + "\" alt=\"\"><figcaption>" + Escape(caption) +
               "</figcaption></figure>";
    }

private:
    std::filesystem::path folder_;
};

// Builds the block for one difference: status, changed fields and errors as text, then up to three
// images. The images are written to disk along the way, before the page that refers to them.
std::string Entry(const PictureDifference& d, DataSet set, const ComparisonSide& before, const ComparisonSide& after,
                  Images& images, const Texts& t) {
    // The edition number keeps images of different editions apart in the shared img/ folder:
    // picture 17 of edition 2 becomes e2-17-old.png. The id below needs only the index, as a page
    // holds a single edition.
    const std::string stem = "e" + std::to_string(static_cast<int>(set)) + "-" + std::to_string(d.index);
    std::string html = "<div class=\"e\" id=\"p" + std::to_string(d.index) + "\"><b>" + std::to_string(d.index) + "</b> " +
                       t.status[static_cast<std::size_t>(d.status)];
    if (d.sameAs) html += " (" + std::string(t.sameAs) + " " + std::to_string(*d.sameAs) + ")";
    for (const auto& f : d.fields)
        html += " " + std::string(kPictureFieldNames[static_cast<std::size_t>(f.field)]) + " " + std::to_string(f.before) +
                "→" + std::to_string(f.after);
    if (!d.oldError.empty()) html += " — " + std::string(t.oldSide) + ": " + Escape(d.oldError);
    if (!d.newError.empty()) html += " — " + std::string(t.newSide) + ": " + Escape(d.newError);
    html += "<br>";
    PictureImage oldImage, newImage;
    Palette oldPalette, newPalette;
    // An added picture has no old side and a removed one no new side, so the status is tested
    // first and that read is skipped. When a read returns false, the entry simply lacks that
    // image.
    const bool hasOld = d.status != PictureStatus::Added && before.ReadPicture(set, d.index, oldImage, oldPalette);
    const bool hasNew = d.status != PictureStatus::Removed && after.ReadPicture(set, d.index, newImage, newPalette);
    // The length comes from the info fields, not from the vector, so pixels must hold at least
    // width × height bytes.
    auto grid = [](const PictureImage& image) {
        return std::span<const std::uint8_t>(image.pixels.data(),
                                             static_cast<std::size_t>(image.info.width) * static_cast<std::size_t>(image.info.height));
    };
    if (hasOld)
        html += images.Add(stem + "-old.png", oldImage.info.width, oldImage.info.height, grid(oldImage), oldPalette, t.oldSide);
    else if (d.status != PictureStatus::Added && before.IsSnapshot())
        html += "<figure><figcaption>" + std::string(t.noOld) + "</figcaption></figure>";
    if (hasNew)
        html += images.Add(stem + "-new.png", newImage.info.width, newImage.info.height, grid(newImage), newPalette, t.newSide);
    // With status Fields there is no map, as the pictures themselves are alike. A map needs both
    // images, so it is also left out when either side could not be read.
    if (hasOld && hasNew && d.status != PictureStatus::Fields) {
        const DifferenceMap map = MakeDifferenceMap(oldImage, oldPalette, newImage);
        html += images.Add(stem + "-diff.png", map.width, map.height, map.pixels, map.palette,
                           std::string(t.difference) + ": " + std::to_string(map.changed) + " " + t.changedPixels);
    }
    return html + "</div>\n";
}

// Pages count from 0 in the code and from 1 in the name: page 0 of edition 2 is page-2-1.html.
// Links and files both get their names here, which keeps them in step.
std::string PageName(DataSet set, std::size_t page) {
    return "page-" + std::to_string(static_cast<int>(set)) + "-" + std::to_string(page + 1) + ".html";
}

std::string Head(const std::string& title, Language language) {
    return std::string("<!DOCTYPE html>\n<html lang=\"") + LanguageCode(language) +
           "\"><head><meta charset=\"utf-8\"><title>" + Escape(title) + "</title><style>" + kStyle + "</style></head><body>\n";
}

}  // namespace

// Compares colour indices, not colours: a pixel with the same index under another palette counts
// as unchanged. The new picture's palette is therefore not needed.
DifferenceMap MakeDifferenceMap(const PictureImage& before, const Palette& beforePalette, const PictureImage& after) {
    DifferenceMap map;
    // Negative sizes count as 0, which keeps the allocation and the loops below valid.
    const std::int32_t ow = std::max(before.info.width, 0), oh = std::max(before.info.height, 0);
    const std::int32_t nw = std::max(after.info.width, 0), nh = std::max(after.info.height, 0);
    map.width = std::max(ow, nw);
    map.height = std::max(oh, nh);
    // Index 0 transparent, 1 … 254 greys from dark to a dimmed white, 255 the mark.
    map.palette.resize(256);
    for (std::uint32_t i = 0; i < 255; ++i) {
        // Runs from 40 at index 1 to 190 at index 254, so even old white stays duller than the
        // mark.
        const auto grey = static_cast<std::uint8_t>(40 + i * 150 / 254);
        map.palette[i] = PaletteEntry(grey, grey, grey);
    }
    map.palette[kChanged] = kHighlight;
    const auto colours = FullColourTable(beforePalette);
    map.pixels.assign(static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height), 0);
    // Rows are laid top-left on top-left: rows are stored bottom first, so
    // row y from the top is stored at height - 1 - y.
    auto at = [](const PictureImage& image, std::int32_t w, std::int32_t h, std::int32_t x, std::int32_t y) -> int {
        // -1 means the picture does not cover this place. It differs from every index, so a pixel
        // that only one picture has counts as changed, even if its index is 0. Where neither
        // reaches, as at (8, 8) for 10 × 4 against 4 × 10, both give -1 and the pixel stays
        // transparent.
        if (x >= w || y >= h) return -1;
        // In a picture 4 wide and 3 high, x = 1 in the top row is at (3 - 1 - 0) × 4 + 1 = 9.
        const std::size_t i = static_cast<std::size_t>(h - 1 - y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
        return i < image.pixels.size() ? image.pixels[i] : -1;
    };
    for (std::int32_t y = 0; y < map.height; ++y) {
        for (std::int32_t x = 0; x < map.width; ++x) {
            const int o = at(before, ow, oh, x, y);
            const int n = at(after, nw, nh, x, y);
            std::uint8_t value = 0;
            if (o != n) {
                value = kChanged;
                ++map.changed;
            } else if (o > 0) {
                const std::uint32_t c = colours[static_cast<std::size_t>(o)];
                // Weights of 3, 6 and 1 tenths approximate brightness. For 0xFF8000 this is (765 +
                // 768 + 0) / 10 = 153, which the next line maps to 1 + 151 = 152. The result lies
                // in 1 … 254, clear of the transparent index and the mark.
                const std::uint32_t luma = (((c >> 16) & 0xFF) * 3 + ((c >> 8) & 0xFF) * 6 + (c & 0xFF)) / 10;
                value = static_cast<std::uint8_t>(1 + luma * 253 / 255);
            }
            map.pixels[static_cast<std::size_t>(map.height - 1 - y) * static_cast<std::size_t>(map.width) +
                       static_cast<std::size_t>(x)] = value;
        }
    }
    return map;
}

void MakeReportFolder(const std::filesystem::path& folder) {
    const std::filesystem::path pictures = folder / "img";
    if (const std::error_code error = MakeFolders(pictures))
        throw CompareError(CompareMessage::ReportWriteFailed, {Utf8FromPath(pictures), error.message()});
}

void WriteHtmlReport(const std::filesystem::path& folder, const std::vector<EditionComparison>& comparisons,
                     const ComparisonSide& before, const ComparisonSide& after, const ReportOptions& options) {
    const Texts& t = options.language == Language::SimplifiedChinese    ? kSimplified
                     : options.language == Language::TraditionalChinese ? kTraditional
                                                                        : kEnglish;
    MakeReportFolder(folder);
    Images images(folder);

    std::ostringstream index;
    index << Head(t.title, options.language) << "<h1>" << t.title << "</h1>\n<p>" << t.oldSide << ": "
          << Escape(options.oldName) << "<br>" << t.newSide << ": " << Escape(options.newName) << "</p>\n";
    bool any = false;
    for (const auto& c : comparisons) {
        const int set = static_cast<int>(c.set);
        index << "<h2>" << t.edition << " " << set << "</h2>\n<table><tr><th>" << t.pictures << "</th>";
        // Starts at 1 to leave out status 0, the unchanged pictures. The loop over the counts
        // below must have the same bounds, or the columns no longer line up.
        for (int s = 1; s < kPictureStatusCount; ++s) index << "<th>" << t.status[static_cast<std::size_t>(s)] << "</th>";
        index << "<th>" << t.moved << "</th></tr>\n<tr><td>" << c.oldPictures << " → " << c.newPictures << "</td>";
        for (int s = 1; s < kPictureStatusCount; ++s) index << "<td>" << c.Count(static_cast<PictureStatus>(s)) << "</td>";
        index << "<td>" << c.moved << "</td></tr></table>\n<p>" << t.animations << ": " << c.oldAnimations << " → "
              << c.newAnimations;
        for (const auto& a : c.animations) {
            index << "<br>" << a.record << " " << t.animationStatus[static_cast<std::size_t>(a.status)];
            for (const auto& s : a.sequences) index << " " << s.direction << "/" << s.action;
        }
        index << "</p>\n";
        any = any || c.Differs();
        // Rounds up: 250 pictures at 100 a page make 3 pages, the last one holding 250 … 299 cut
        // off at 249. Without pictures there are 0 pages, and neither links nor files are made.
        const std::size_t pages = (c.pictures.size() + kReportEntriesPerPage - 1) / kReportEntriesPerPage;
        if (pages > 0) {
            index << "<p>";
            for (std::size_t p = 0; p < pages; ++p) {
                const std::size_t first = p * kReportEntriesPerPage;
                const std::size_t last = std::min(first + kReportEntriesPerPage, c.pictures.size()) - 1;
                index << "<a href=\"" << PageName(c.set, p) << "\">" << c.pictures[first].index << "–"
                      << c.pictures[last].index << "</a> ";
            }
            index << "</p>\n";
        }
        for (std::size_t p = 0; p < pages; ++p) {
            std::string page = Head(std::string(t.title) + " — " + t.edition + " " + std::to_string(set), options.language);
            std::string nav = "<p><a href=\"index.html\">" + std::string(t.title) + "</a> · " + t.edition + " " +
                              std::to_string(set) + " · " + t.page + " " + std::to_string(p + 1) + "/" + std::to_string(pages);
            if (p > 0) nav += " · <a href=\"" + PageName(c.set, p - 1) + "\">←</a>";
            if (p + 1 < pages) nav += " · <a href=\"" + PageName(c.set, p + 1) + "\">→</a>";
            nav += "</p>\n";
            page += nav;
            const std::size_t first = p * kReportEntriesPerPage;
            // Pictures are read and their images written one entry at a time, so only the text of
            // the current page builds up in memory.
            for (std::size_t i = first; i < std::min(first + kReportEntriesPerPage, c.pictures.size()); ++i)
                page += Entry(c.pictures[i], c.set, before, after, images, t);
            page += nav + "</body></html>\n";
            WriteText(folder / PageName(c.set, p), page);
        }
    }
    // Also shown when there are no comparisons at all.
    if (!any) index << "<p>" << t.nothing << "</p>\n";
    index << "</body></html>\n";
    // Written last, so that every page it links to is already there; an earlier failure throws
    // before this point.
    WriteText(folder / "index.html", index.str());
}

}  // namespace kavelo
