// The snapshot reader on fuzzed files: it accepts or refuses with a
// CompareError, never crashes or allocates beyond what the bytes back; what
// it accepts writes back to a snapshot that reads as the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "compare_error.h"
#include "snapshot.h"

namespace {

// Decodes the input, encodes what was accepted, decodes that again and traps if Same finds a
// difference. Same covers selected fields: of a picture's info only mapNumber, of an animation
// only its error and number of sequences. A CompareError counts as a refusal only in the first
// decode; the second runs outside the try block, so an exception there ends the run as a finding.
bool Same(const kavelo::Snapshot& a, const kavelo::Snapshot& b) {
    // Sizes are compared before any element, because the loops index b with bounds taken from a.
    if (a.palette != b.palette || a.editions.size() != b.editions.size() || a.pictures.size() != b.pictures.size())
        return false;
    for (std::size_t e = 0; e < a.editions.size(); ++e) {
        const auto& x = a.editions[e];
        const auto& y = b.editions[e];
        if (x.present != y.present || x.recordHash != y.recordHash || x.pictures.size() != y.pictures.size() || x.animations.size() != y.animations.size())
            return false;
        for (std::size_t p = 0; p < x.pictures.size(); ++p)
            if (x.pictures[p].pixels != y.pictures[p].pixels || x.pictures[p].palette != y.pictures[p].palette ||
                x.pictures[p].error != y.pictures[p].error || x.pictures[p].info.mapNumber != y.pictures[p].info.mapNumber)
                return false;
        // The edition index also selects the entry in pictures, so both vectors must run in
        // parallel.
        const auto& kx = a.pictures[e];
        const auto& ky = b.pictures[e];
        if (kx.kept != ky.kept || kx.global != ky.global || kx.records.size() != ky.records.size() ||
            kx.recordOf != ky.recordOf)
            return false;
        // Records are compared by content, as the two snapshots come from different buffers.
        for (std::size_t r = 0; r < kx.records.size(); ++r)
            if (!std::ranges::equal(kx.records[r], ky.records[r])) return false;
        for (std::size_t k = 0; k < x.animations.size(); ++k)
            if (x.animations[k].sequences.size() != y.animations[k].sequences.size() ||
                x.animations[k].error != y.animations[k].error)
                return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kavelo::Snapshot snapshot;
    try {
        snapshot = kavelo::DecodeSnapshot(std::span<const std::uint8_t>(data, size), "fuzz.snap");
    } catch (const kavelo::CompareError&) {
        return 0;
    }
    const auto bytes = kavelo::EncodeSnapshot(snapshot);
    if (!Same(kavelo::DecodeSnapshot(bytes, "again.snap"), snapshot)) __builtin_trap();
    return 0;
}
