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

foundation::Result<std::shared_ptr<ui::ViewData>, foundation::coding::CodingError> deepCopy(const ui::ViewData& node)
{
    using Outcome = foundation::Result<std::shared_ptr<ui::ViewData>, foundation::coding::CodingError>;
    auto text = encodeOnLargeStack(node);
    if (text.isFailure())
        return Outcome::failure(text.error());
    return decodeViewDataOnLargeStack(text.value());
}

void removeChildrenIfViewKind(ui::ViewData& node)
{
    if (node.viewType() == ui::ViewType::view)
        node.setViews({});
}

} // namespace vitrane::core
