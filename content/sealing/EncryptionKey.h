#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "content/sealing/SealingError.h"
#include "foundation/core/Result.h"
#include "foundation/crypto/Data.h"

namespace vitrane::core {

// The 256-bit key that opens text fields of saved package data, sealed as upper-case hexadecimal
// text (the builder seals them, content/builder/BuilderSealing.h), and the sealed content files
// of downloaded packages. A sealed box is the 12-byte nonce, the ChaCha20-Poly1305 ciphertext
// and the 16-byte tag; every seal draws a fresh nonce, and a box opens under the nonce it carries.
//
// A key made from an empty text passes everything through unchanged: a device that never
// received a key reads and writes plain values, and one that has a key still reads plain
// values stored without one. The key is a secret: nothing here logs, describes or reports it.
class EncryptionKey {
public:
    // The pass-through key.
    EncryptionKey() = default;
    EncryptionKey(const EncryptionKey&) = default;
    EncryptionKey& operator=(const EncryptionKey&) = default;
    ~EncryptionKey();

    // The process-wide pass-through key.
    static const EncryptionKey& shared();

    // The key delivered as strict Base64 text of 32 bytes; the empty text gives the pass-through
    // key. Any other text fails: a key that nobody else holds would seal values for good.
    static foundation::Result<EncryptionKey, SealingError> make(std::string_view rawKeyBase64Encoded);

    bool isPassThrough() const { return passThrough_; }

    // The text of a sealed hexadecimal text ("0x" and lower case accepted); anything that is not
    // one (a plain value, a value with spaces or a line break) comes back unchanged. A box that
    // does not verify comes back unchanged too, and is logged (never the key or the value).
    std::string decrypt(std::string_view text) const;

    // The plaintext of a box, or why it is not one: for content that must not be used unless it
    // verifies (downloaded archives). The pass-through key gives the bytes unchanged. Opened in the
    // box's own buffer: a content file of tens of megabytes is held once, not twice
    // (`key.openChecked(hexBytes(text))`).
    foundation::Result<foundation::Data, SealingError> openChecked(foundation::Data&& box) const;
    // The same, where the box lies: the plaintext is the part of `box` the answer names. A box that
    // does not verify leaves zeros where its plaintext would be. The pass-through key names all of it.
    foundation::Result<std::span<const std::uint8_t>, SealingError> openInPlace(std::span<std::uint8_t> box) const;

    // "EncryptionKey(pass-through)" or "EncryptionKey(256-bit)", for logs and test output.
    std::string description() const;

private:
    // The builder seals with the key (content/builder/BuilderSealing.h).
    friend foundation::Result<foundation::Data, SealingError> sealBox(const EncryptionKey& key, std::string_view text);

    bool passThrough_ = true;
    std::array<std::uint8_t, 32> key_{};
};

} // namespace vitrane::core
