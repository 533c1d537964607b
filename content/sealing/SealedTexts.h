#pragma once

#include <memory>

#include "foundation/coding/CodingError.h"
#include "foundation/core/Result.h"

namespace vitrane::ui {
class ViewData;
}

namespace vitrane::core {

class EncryptionKey;
class PackageSettings;

// The text fields that saved package settings and view trees keep sealed, opened in place. The
// model always holds clear text: readers open right after reading, and the builder's writers seal a
// copy just before writing (content/builder/BuilderSealing.h, through the same walk,
// content/sealing/TextWalk.h). Opening never fails: what is not a box under the key stays as it
// is. The pass-through key changes nothing.

// Name, description, sub-families, families (through their setter, so the sub-families on offer
// are derived again), content classes, project (a new object; the old one is left alone), product
// and the attract-loop keys.
void decryptTexts(PackageSettings& settings, const EncryptionKey& key);

// One node: name, content, comments, placeholder binding, data binding, event-value bindings,
// token keys (values stay), colour bindings, action entry identifiers, and the variations' names
// and condition values. A variation's node is not entered. Two keys that open to the same text
// become one entry.
void decryptTexts(ui::ViewData& node, const EncryptionKey& key);
// Every descendant the tree walks reach (depth first, each before its children), then the node.
// The builder seals a whole tree likewise (content/builder/BuilderSealing.h).
void decryptAllTexts(ui::ViewData& node, const EncryptionKey& key);

} // namespace vitrane::core
