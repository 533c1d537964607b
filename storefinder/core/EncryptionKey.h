#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/core/Result.h"

namespace vendrel {

// The package's symmetric sealing key: ChaCha20-Poly1305 under a 256-bit key
// given as padded base64 text. A sealed box is nonce (12 bytes), ciphertext
// and tag (16 bytes), with upper-case hex as its text form. A key whose text
// is empty passes everything through unchanged, so an unconfigured key (such
// as the shared one) is harmless.
class EncryptionKey {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Nonce = std::array<std::uint8_t, 12>;

    static constexpr std::size_t nonceSize = 12;
    static constexpr std::size_t tagSize = 16;
    static constexpr std::size_t boxOverhead = nonceSize + tagSize;

    enum class Error {
        invalidKey, // the key text is not padded base64 of 32 bytes
        noKeyConfigured, // made from empty text, given a key text later
        sealingFailed, // the cipher failed
        openingFailed, // a box that does not open: another key, or altered bytes
    };
    static std::string description(Error error);

    // The key is taken from the text here, once; a later change of the text
    // only switches the pass-through on (empty) or off.
    explicit EncryptionKey(std::optional<Nonce> nonce = std::nullopt, std::string rawKeyBase64Encoded = {});

    // A process-wide pass-through key (no key text); a copy.
    static EncryptionKey shared();

    // Kept for callers that set it; sealing never uses it: a nonce used twice
    // under one key would expose the plaintexts and allow forgeries.
    std::optional<Nonce> nonce;
    std::string rawKeyBase64Encoded;

    // The box of the bytes under a fresh random nonce, or the bytes when the
    // key text is empty.
    foundation::Result<Bytes, Error> seal(std::span<const std::uint8_t> bytes) const;
    // The plaintext of a box. Bytes too short to be a box, or any bytes when
    // the key text is empty, come back unchanged; a box that does not open
    // fails, so altered text never passes for plaintext.
    foundation::Result<Bytes, Error> open(std::span<const std::uint8_t> box) const;
    // The text's bytes, sealed unless the key text or the text is empty.
    foundation::Result<Bytes, Error> sealText(std::string_view text) const;
    // The hex text of the sealed text, or the text when the key text or the text is empty.
    foundation::Result<std::string, Error> encrypt(std::string_view text) const;
    // The plaintext of a hex box (invalid UTF-8 repaired with U+FFFD). Text that
    // is no box (not hex, under 28 bytes) comes back unchanged; a box that does
    // not open fails.
    foundation::Result<std::string, Error> decrypt(std::string_view text) const;

private:
    enum class KeyState { none, invalid, valid };

    KeyState keyState_ = KeyState::none;
    std::array<std::uint8_t, 32> key256_{};
};

} // namespace vendrel
