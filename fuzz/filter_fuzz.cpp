// The filter parser on fuzzed text, and the evaluation of what it accepts
// on fields taken from the same bytes.
#include <cstring>
#include <string_view>

#include "fuzz_input.h"
#include "picture_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kavelo;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Fields from the input's first bytes, so that comparisons go both ways;
    // the header fields read or not by its parity.
    PictureFields fields;
    for (std::size_t f = 0; f < fields.values.size(); ++f) {
        std::int64_t value = 0;
        const std::size_t at = f * 2;
        if (at + 2 <= size) value = static_cast<std::int64_t>(data[at]) - static_cast<std::int64_t>(data[at + 1]) * 3;
        fields.values[f] = value;
    }
    fields.headerRead = size % 2 == 0;
    try {
        const PictureFilter filter = PictureFilter::Parse(text);
        const bool matches = filter.Matches(fields);
        // A second parse of the same text is the same filter.
        if (PictureFilter::Parse(text).Matches(fields) != matches) __builtin_trap();
        // "not" of an accepted filter is accepted and means the opposite,
        // unless it now nests too deeply.
        try {
            if (PictureFilter::Parse("not (" + std::string(text) + ")").Matches(fields) == matches) __builtin_trap();
        } catch (const FilterError&) {
        }
    } catch (const FilterError& error) {
        // The place of a mistake lies within the text, or just after it.
        if (error.position() > size || error.column() < 1 || error.column() > error.position() + 1) __builtin_trap();
        if (error.message().empty()) __builtin_trap();
    }
    return 0;
}
