#include "content/builder/BuilderSealing.h"

#include <array>
#include <optional>
#include <utility>

#include <openssl/rand.h>

#include "content/package/PackageSettings.h"
#include "content/sealing/EncryptionKey.h"
#include "content/sealing/HexText.h"
#include "content/sealing/TextWalk.h"
#include "foundation/crypto/ChaChaPoly.h"
#include "foundation/logging/Log.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

using foundation::Data;
using ui::ViewData;
namespace chachapoly = foundation::chachapoly;

namespace {

const std::span<const std::uint8_t> noAssociatedData;

// Sealing keeps its first failure; the walk stops there.
struct Sealing {
    static constexpr bool seals = true;

    explicit Sealing(const EncryptionKey& key)
        : key(key)
    {
    }

    const EncryptionKey& key;
    std::optional<SealingError> error;

    std::optional<std::string> text(std::string_view clear)
    {
        auto sealed = sealText(key, clear);
        if (sealed.isFailure()) {
            error = sealed.error();
            return std::nullopt;
        }
        return std::move(sealed).value();
    }
    bool failed() const { return error.has_value(); }

    foundation::Result<bool, SealingError> outcome() const
    {
        using Outcome = foundation::Result<bool, SealingError>;
        return error ? Outcome::failure(*error) : Outcome::success(true);
    }
};

} // namespace

foundation::Result<Data, SealingError> sealBox(const EncryptionKey& key, std::string_view text)
{
    using Sealed = foundation::Result<Data, SealingError>;
    const auto plaintext = foundation::bytesOf(text);
    if (key.passThrough_ || text.empty())
        return Sealed::success(Data(plaintext.begin(), plaintext.end()));
    // A nonce used twice under one key gives away the XOR of the two texts and lets anyone
    // forge boxes, so every seal draws its own.
    std::array<std::uint8_t, chachapoly::nonceSize> nonce;
    if (RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1)
        return Sealed::failure({SealingError::Kind::sealingFailed});
    Data box(plaintext.size() + chachapoly::boxOverhead);
    if (!chachapoly::seal(key.key_, nonce, plaintext, noAssociatedData, box))
        return Sealed::failure({SealingError::Kind::sealingFailed});
    return Sealed::success(std::move(box));
}

foundation::Result<std::string, SealingError> sealText(const EncryptionKey& key, std::string_view text)
{
    using Sealed = foundation::Result<std::string, SealingError>;
    if (key.isPassThrough() || text.empty())
        return Sealed::success(std::string(text));
    auto box = sealBox(key, text);
    if (box.isFailure())
        return Sealed::failure(box.error());
    return Sealed::success(hexString(box.value()));
}

foundation::Result<bool, SealingError> encryptTexts(PackageSettings& settings, const EncryptionKey& key)
{
    Sealing sealing(key);
    textwalk::walkSettings(settings, sealing);
    return sealing.outcome();
}

foundation::Result<bool, SealingError> encryptTexts(ViewData& node, const EncryptionKey& key)
{
    Sealing sealing(key);
    textwalk::walkNode(node, sealing);
    return sealing.outcome();
}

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
