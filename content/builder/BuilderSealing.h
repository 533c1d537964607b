#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "content/sealing/SealingError.h"
#include "foundation/core/Result.h"
#include "foundation/crypto/Data.h"

namespace vitrane::ui {
class ViewData;
}

namespace vitrane::core {

class EncryptionKey;
class PackageSettings;

// The sealing only the builder does: texts, a package's settings and view trees sealed before its
// folder is written, and one sealed box of arbitrary bytes opened when an earlier folder is read. The
// player opens the texts it reads (content/sealing/SealedTexts.h) and its content files through the
// archive reader. Each field is written back through its property as soon as it is sealed, so a
// seal that fails part-way leaves the fields before it sealed and the rest clear; a list, map,
// project or variation that fails keeps its previous value. The pass-through key changes nothing.

// The sealed box of the text's UTF-8 bytes, under a fresh nonce; the empty text, and any text under
// the pass-through key, as its plain bytes.
foundation::Result<foundation::Data, SealingError> sealBox(const EncryptionKey& key, std::string_view text);
// The sealed box of the text (sealBox()) as upper-case hexadecimal, which
// EncryptionKey::decrypt() opens; the empty text, and any text under the pass-through key, as it is.
foundation::Result<std::string, SealingError> sealText(const EncryptionKey& key, std::string_view text);

// The settings' fields that decryptTexts() opens, with the content classes after the product.
foundation::Result<bool, SealingError> encryptTexts(PackageSettings& settings, const EncryptionKey& key);
// The node's fields that decryptTexts() opens, with the token keys before the data binding.
foundation::Result<bool, SealingError> encryptTexts(ui::ViewData& node, const EncryptionKey& key);
// Every descendant the tree walks reach (depth first, each before its children), then the node,
// each through encryptTexts. Sealing stops at the first failure; the node itself is then left clear.
foundation::Result<bool, SealingError> encryptAllTexts(ui::ViewData& node, const EncryptionKey& key);

// The plaintext of a box; anything else comes back unchanged, as EncryptionKey::decrypt() does (a
// box that does not verify is logged, never the key or the value).
foundation::Data openBox(const EncryptionKey& key, std::span<const std::uint8_t> bytes);
// The plaintext of a box, or why it is not one. The pass-through key gives the bytes unchanged.
foundation::Result<foundation::Data, SealingError> openBoxChecked(
    const EncryptionKey& key, std::span<const std::uint8_t> bytes);

} // namespace vitrane::core
