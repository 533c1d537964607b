#include "content/builder/BuilderSealing.h"

#include <optional>
#include <utility>

#include "content/sealing/EncryptionKey.h"
#include "content/sealing/SealedTexts.h"
#include "foundation/logging/Log.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

using foundation::Data;
using ui::ViewData;

foundation::Result<bool, SealingError> encryptAllTexts(ViewData& node, const EncryptionKey& key)
{
    std::optional<SealingError> failure;
    node.visitDescendantsThrowing([&](ViewData& descendant) -> ViewData::Failable {
        auto sealed = encryptTexts(descendant, key);
        if (sealed.isSuccess())
            return std::nullopt;
        failure = sealed.error();
        return foundation::AnyError(sealed.error());
    });
    if (failure)
        return foundation::Result<bool, SealingError>::failure(*failure);
    return encryptTexts(node, key);
}

foundation::Result<Data, SealingError> openBoxChecked(const EncryptionKey& key, std::span<const std::uint8_t> bytes)
{
    // Opened in a copy of its own: the caller's bytes stay as they are.
    return key.openChecked(Data(bytes.begin(), bytes.end()));
}

Data openBox(const EncryptionKey& key, std::span<const std::uint8_t> bytes)
{
    auto opened = openBoxChecked(key, bytes);
    if (opened.isSuccess())
        return std::move(opened).value();
    // A value that has the form of a box but does not verify is worth knowing about (another key,
    // damage, forgery); what it holds is not.
    if (opened.error().kind == SealingError::Kind::authenticationFailed)
        foundation::logging::Log::warning("A sealed value did not verify and was left as it is");
    return Data(bytes.begin(), bytes.end());
}

} // namespace vitrane::core
