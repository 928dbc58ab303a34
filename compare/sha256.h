#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kavelo {

// A fingerprint: the first 16 bytes of a SHA-256 digest. 128 bits keep
// accidental collisions out of reach for any number of pictures a game has,
// at half the room in memory and in snapshots.
using Digest = std::array<std::uint8_t, 16>;

// SHA-256 (FIPS 180-4) through libcrypto, which uses the processor's SHA
// instructions where it has them (our own code where a build has no
// libcrypto). One object hashes one message after
// another: Finish() makes it ready for the next.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Add(const void* bytes, std::size_t size);
    template <class T>
    void AddValue(const T& value) {
        Add(&value, sizeof value);
    }
    std::array<std::uint8_t, 32> FinishFull();
    // The first bytes of the digest, as fingerprints keep it.
    Digest Finish() {
        const auto full = FinishFull();
        Digest digest{};
        std::copy_n(full.begin(), digest.size(), digest.begin());
        return digest;
    }

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kavelo
