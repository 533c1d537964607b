#include "content/sealing/SealedTexts.h"

#include <optional>
#include <string>
#include <string_view>

#include "content/files/JSONCoding.h"
#include "content/package/PackageSettings.h"
#include "content/sealing/EncryptionKey.h"
#include "content/sealing/TextWalk.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

namespace {

using ui::ViewData;

// Opening cannot fail: what is not a box under the key comes back as it is.
struct Opening {
    static constexpr bool seals = false;

    const EncryptionKey& key;

    std::optional<std::string> text(std::string_view sealed) const { return key.decrypt(sealed); }
    bool failed() const { return false; }
};

} // namespace

void decryptTexts(PackageSettings& settings, const EncryptionKey& key)
{
    Opening opening{key};
    textwalk::walkSettings(settings, opening);
}

void decryptTexts(ui::ViewData& node, const EncryptionKey& key)
{
    Opening opening{key};
    textwalk::walkNode(node, opening);
}

void decryptAllTexts(ui::ViewData& node, const EncryptionKey& key)
{
    node.visitDescendants([&](ViewData& descendant) { decryptTexts(descendant, key); });
    decryptTexts(node, key);
}

} // namespace vitrane::core
