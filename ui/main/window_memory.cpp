/*
 * Carries the window's state between a WindowMemory and a QSettings store. Load starts from a
 * default WindowMemory and takes over the stored values, with numbers that are missing, malformed
 * or out of range giving way to a default, so a damaged store still loads. Save goes the other
 * way, and given the earlier memory it writes only what differs. Both use the same keys, and the
 * selection travels as text that SelectionRanges builds and ParseSelectionRanges reads back.
 */
#include "window_memory.h"

#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <charconv>

#include "browse_model.h"
#include "picture_view_limits.h"

namespace kavelo::ui {

namespace {
// The settings keys; never translated.
constexpr const char* kGeometryKey = "window/geometry";
constexpr const char* kPageKey = "window/page";
constexpr const char* kFolderKey = "window/folder";
constexpr const char* kPaletteKey = "settings/palette";
constexpr const char* kRecentKey = "settings/recentFolders";
// Runs parallel to the list of folders: entry i here is the palette of folder i, so the two are
// written together.
constexpr const char* kRecentPalettesKey = "settings/recentPalettes";
constexpr const char* kPictureEditionKey = "pictures/edition";
constexpr const char* kPictureKey = "pictures/number";
constexpr const char* kZoomKey = "pictures/zoom";
constexpr const char* kTransparentKey = "pictures/transparent";
constexpr const char* kAnimationEditionKey = "animations/edition";
constexpr const char* kRecordKey = "animations/record";
constexpr const char* kDirectionKey = "animations/direction";
constexpr const char* kActionKey = "animations/action";
constexpr const char* kSpeedKey = "animations/speed";
constexpr const char* kBlackKey = "animations/blackBackground";
constexpr const char* kBrowseEditionKey = "browse/edition";
constexpr const char* kFilterKey = "browse/filter";
constexpr const char* kThumbSizeKey = "browse/thumbnailSize";
constexpr const char* kFirstVisibleKey = "browse/firstVisible";
constexpr const char* kSelectionKey = "browse/selection";
// The pages: settings, pictures, animations, browse.
constexpr int kHighestPage = 3;
// The most numbers a remembered selection may name: a damaged setting
// never makes a larger list.
constexpr std::size_t kMostSelected = std::size_t{1} << 22;

// A missing key reads as -1, which converts well but fails the range check, so it gives nullopt
// just as an unknown edition does.
std::optional<DataSet> EditionOf(QSettings& settings, const char* key) {
    bool ok = false;
    const int edition = settings.value(key, -1).toInt(&ok);
    if (ok && edition >= 0 && edition < kDataSetCount) return static_cast<DataSet>(edition);
    return std::nullopt;
}

// A whole number from 0 up, else fallback.
std::int32_t Count(QSettings& settings, const char* key, std::int32_t fallback) {
    // A missing key gives an invalid QVariant, whose toInt clears ok. There is no upper limit
    // here, so a caller may get a number larger than the game folder holds.
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    return ok && value >= 0 ? value : fallback;
}

// The edition is stored as its number in DataSet, so reordering that enum would change what stored
// settings mean. No edition becomes an invalid QVariant, on which Save removes the key.
QVariant EditionValue(const std::optional<DataSet>& edition) {
    return edition ? QVariant(static_cast<int>(*edition)) : QVariant();
}

QString Text(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

// Joins runs of consecutive numbers: 3, 4, 5, 9 becomes "3-5,9", and an empty list gives an empty
// text. Runs are found only between neighbours, so the list should be ascending to come out short.
std::string SelectionRanges(const std::vector<std::int32_t>& numbers) {
    std::string text;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
        if (!text.empty()) text += ',';
        text += std::to_string(numbers[i]);
        if (j > i) text += '-' + std::to_string(numbers[j]);
        i = j + 1;
    }
    return text;
}

// Parts that are not a number or an ascending range are skipped and the rest kept: "4,x,9-7,2-3"
// gives 2, 3, 4. Spaces are not accepted, as from_chars does not skip them.
std::vector<std::int32_t> ParseSelectionRanges(const std::string& text) {
    std::vector<std::int32_t> numbers;
    std::size_t start = 0;
    while (start < text.size() && numbers.size() < kMostSelected) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(start, end - start);
        // Moved on before the part is checked, so that each continue below goes to the next part
        // instead of looping on this one.
        start = end + 1;
        std::int32_t first = 0, last = 0;
        const char* p = part.data();
        const char* stop = part.data() + part.size();
        auto [next, error] = std::from_chars(p, stop, first);
        if (error != std::errc() || first < 0) continue;
        last = first;
        if (next != stop) {
            if (*next != '-') continue;
            auto [after, rangeError] = std::from_chars(next + 1, stop, last);
            if (rangeError != std::errc() || after != stop || last < first) continue;
        }
        // Counted in 64 bits: a range ending at the largest 32-bit number would otherwise overflow
        // the counter. The limit is tested for each number, so one huge range stops there too.
        for (std::int64_t n = first; n <= last && numbers.size() < kMostSelected; ++n)
            numbers.push_back(static_cast<std::int32_t>(n));
    }
    // Parts may overlap or be out of order: "5-7,6,2" gathers 5, 6, 7, 6, 2 and ends as 2, 5, 6,
    // 7. The sort must come first, as unique drops only neighbouring duplicates. Duplicates count
    // towards the limit until then.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

std::unique_ptr<QSettings> OpenWindowSettings() {
#ifdef _WIN32
    // Not kavelo.ini: Windows' names ignore case, and Kavelo.ini beside it
    // is the settings file with the game folder.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "kavelo", "window");
#else
    return std::make_unique<QSettings>("kavelo", "kavelo");
#endif
}

WindowMemory WindowMemory::Load(QSettings& settings) {
    WindowMemory memory;
    memory.geometry = settings.value(kGeometryKey).toByteArray();
    bool ok = false;
    const int page = settings.value(kPageKey).toInt(&ok);
    // Without ok, an unreadable value would pass as page 0, since a failed toInt gives 0.
    if (ok && page >= 0 && page <= kHighestPage) memory.page = page;
    memory.folder = settings.value(kFolderKey).toString().toStdString();
    memory.palette = settings.value(kPaletteKey).toString().toStdString();
    const QStringList folders = settings.value(kRecentKey).toStringList();
    const QStringList palettes = settings.value(kRecentPalettesKey).toStringList();
    // The folders decide the length: a folder without a matching palette gets an empty one, and
    // surplus palettes are ignored.
    for (qsizetype i = 0; i < folders.size(); ++i)
        memory.recentFolders.push_back(
            {folders[i].toStdString(), i < palettes.size() ? palettes[i].toStdString() : std::string()});

    Pictures& pictures = memory.pictures;
    pictures.edition = EditionOf(settings, kPictureEditionKey);
    pictures.number = Count(settings, kPictureKey, 0);
    const int zoom = settings.value(kZoomKey, 1).toInt(&ok);
    // Zero is accepted beside the range from kMinViewZoom to kMaxViewZoom; anything else leaves
    // the default.
    if (ok && (zoom == 0 || (zoom >= viewer::kMinViewZoom && zoom <= viewer::kMaxViewZoom))) pictures.zoom = zoom;
    pictures.transparent = settings.value(kTransparentKey, true).toBool();

    Animations& animations = memory.animations;
    animations.edition = EditionOf(settings, kAnimationEditionKey);
    animations.record = Count(settings, kRecordKey, 0);
    animations.direction = Count(settings, kDirectionKey, 0);
    animations.action = Count(settings, kActionKey, 0);
    animations.speed = Count(settings, kSpeedKey, animations.speed);
    animations.blackBackground = settings.value(kBlackKey, false).toBool();

    Browse& browse = memory.browse;
    browse.edition = EditionOf(settings, kBrowseEditionKey);
    browse.filter = settings.value(kFilterKey).toString().toStdString();
    const int size = settings.value(kThumbSizeKey, browse.thumbSize).toInt(&ok);
    if (ok && size >= viewer::kMinThumbSize && size <= viewer::kMaxThumbSize) browse.thumbSize = size;
    browse.firstVisible = Count(settings, kFirstVisibleKey, 0);
    browse.selected = ParseSelectionRanges(settings.value(kSelectionKey).toString().toStdString());
    return memory;
}

// Without before, everything is written. With it, a value equal to the earlier one is left alone,
// so what another window has stored under that key meanwhile survives. Returns whether the store
// reports no error.
bool WindowMemory::Save(QSettings& settings, const WindowMemory* before) const {
    // Each value only when this run changed it.
    const auto put = [&](const char* key, const auto& now, const auto& then, const QVariant& value) {
        if (before != nullptr && now == then) return;
        // Only an absent edition is invalid here. An empty text is a valid value and is stored as
        // such.
        if (value.isValid())
            settings.setValue(key, value);
        else
            settings.remove(key);
    };
    // Standing in *this when before is null gives the calls below something to refer to; put then
    // skips the comparison and writes.
    const WindowMemory& old = before != nullptr ? *before : *this;
    put(kGeometryKey, geometry, old.geometry, geometry);
    put(kPageKey, page, old.page, page);
    put(kFolderKey, folder, old.folder, Text(folder));
    put(kPaletteKey, palette, old.palette, Text(palette));
    // One changed palette rewrites both lists, because Load pairs them by position.
    if (before == nullptr || recentFolders != old.recentFolders) {
        QStringList folders, palettes;
        for (const RecentFolder& recent : recentFolders) {
            folders << Text(recent.folder);
            palettes << Text(recent.palette);
        }
        settings.setValue(kRecentKey, folders);
        settings.setValue(kRecentPalettesKey, palettes);
    }

    put(kPictureEditionKey, pictures.edition, old.pictures.edition, EditionValue(pictures.edition));
    put(kPictureKey, pictures.number, old.pictures.number, pictures.number);
    put(kZoomKey, pictures.zoom, old.pictures.zoom, pictures.zoom);
    put(kTransparentKey, pictures.transparent, old.pictures.transparent, pictures.transparent);

    put(kAnimationEditionKey, animations.edition, old.animations.edition, EditionValue(animations.edition));
    put(kRecordKey, animations.record, old.animations.record, animations.record);
    put(kDirectionKey, animations.direction, old.animations.direction, animations.direction);
    put(kActionKey, animations.action, old.animations.action, animations.action);
    put(kSpeedKey, animations.speed, old.animations.speed, animations.speed);
    put(kBlackKey, animations.blackBackground, old.animations.blackBackground, animations.blackBackground);

    put(kBrowseEditionKey, browse.edition, old.browse.edition, EditionValue(browse.edition));
    put(kFilterKey, browse.filter, old.browse.filter, Text(browse.filter));
    put(kThumbSizeKey, browse.thumbSize, old.browse.thumbSize, browse.thumbSize);
    put(kFirstVisibleKey, browse.firstVisible, old.browse.firstVisible, browse.firstVisible);
    // The lists themselves are compared, but the text is built before put is entered, even when
    // the selection is unchanged.
    put(kSelectionKey, browse.selected, old.browse.selected, Text(SelectionRanges(browse.selected)));
    // QSettings may hold changes back, so they are written out now; otherwise status could not yet
    // tell of a failed write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace kavelo::ui
