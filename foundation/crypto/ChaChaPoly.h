#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace foundation::chachapoly {

// ChaCha20-Poly1305 (RFC 8439) in the combined form of a sealed box: the 12-byte nonce, the
// ciphertext (as long as the plaintext), then the 16-byte tag.
inline constexpr std::size_t keySize = 32;
inline constexpr std::size_t nonceSize = 12;
inline constexpr std::size_t tagSize = 16;
inline constexpr std::size_t boxOverhead = nonceSize + tagSize;

// Seals into `box`, which holds plaintext.size() + boxOverhead bytes. False when the key or the
// nonce has the wrong length or the cipher fails.
bool seal(std::span<const std::uint8_t> key, std::span<const std::uint8_t> nonce,
    std::span<const std::uint8_t> plaintext, std::span<const std::uint8_t> associatedData, std::span<std::uint8_t> box);

// Opens a combined box into `plaintext`, which holds box.size() - boxOverhead bytes. False when
// the box is too short, the key has the wrong length or the tag does not verify; `plaintext`
// is then cleared to zeros, so nothing unauthenticated is left in it.
bool open(std::span<const std::uint8_t> key, std::span<const std::uint8_t> box,
    std::span<const std::uint8_t> associatedData, std::span<std::uint8_t> plaintext);

} // namespace foundation::chachapoly
