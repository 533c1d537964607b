#pragma once

#include <memory>

#include "content/sealing/SealingError.h"
#include "foundation/coding/CodingError.h"
#include "foundation/core/Result.h"

namespace vitrane::ui {
class ViewData;
}

namespace vitrane::core {

class EncryptionKey;
class PackageSettings;

// The text fields that saved package settings and view trees keep sealed, sealed and opened in
// place. The model always holds clear text: writers seal a copy just before writing, readers open
// right after reading. Each field is written back through its property as soon as it is done, so
// a seal that fails part-way leaves the fields before it sealed and the rest clear; a list, map,
// project or variation that fails keeps its previous value. Opening never fails: what is not a
// box under the key stays as it is. The pass-through key changes nothing.

// Name, description, sub-families, families (through their setter, so the sub-families on offer
// are derived again), project (a new object; the old one is left alone), product, content classes
// and the attract-loop keys. Opening takes the content classes before the project.
foundation::Result<bool, SealingError> encryptTexts(PackageSettings& settings, const EncryptionKey& key);
void decryptTexts(PackageSettings& settings, const EncryptionKey& key);

// One node: name, content, comments, placeholder binding, token keys (values stay), data
// binding, event-value bindings, colour bindings, action entry identifiers, and the variations'
// names and condition values. A variation's node is not entered. Opening takes the token keys
// after the event bindings; two keys that open to the same text become one entry.
foundation::Result<bool, SealingError> encryptTexts(ui::ViewData& node, const EncryptionKey& key);
void decryptTexts(ui::ViewData& node, const EncryptionKey& key);
// Every descendant the tree walks reach (depth first, each before its children), then the node.
// The builder seals a whole tree likewise (content/builder/BuilderSealing.h).
void decryptAllTexts(ui::ViewData& node, const EncryptionKey& key);

} // namespace vitrane::core
