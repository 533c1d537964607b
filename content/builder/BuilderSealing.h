#pragma once

#include <cstdint>
#include <span>

#include "content/sealing/SealingError.h"
#include "foundation/core/Result.h"
#include "foundation/crypto/Data.h"

namespace vitrane::ui {
class ViewData;
}

namespace vitrane::core {

class EncryptionKey;

// The sealing only the builder does: a whole view tree's texts sealed before its folder is written,
// and one sealed box of arbitrary bytes opened when an earlier folder is read. The player opens the
// texts it reads (content/sealing/SealedTexts.h) and its content files through the archive reader.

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
