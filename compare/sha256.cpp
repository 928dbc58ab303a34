#include "sha256.h"

// The plain SHA-256 functions: the EVP interface looks its provider up under
// a lock at every message, which cost more than hashing a small picture.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <algorithm>

namespace kavelo {

struct Sha256::State {
    SHA256_CTX context;
};

Sha256::Sha256() : state_(std::make_unique<State>()) { SHA256_Init(&state_->context); }

Sha256::~Sha256() = default;

void Sha256::Add(const void* bytes, std::size_t size) {
    if (size > 0) SHA256_Update(&state_->context, bytes, size);
}

std::array<std::uint8_t, 32> Sha256::FinishFull() {
    std::array<std::uint8_t, 32> digest{};
    SHA256_Final(digest.data(), &state_->context);
    SHA256_Init(&state_->context);
    return digest;
}

}  // namespace kavelo
