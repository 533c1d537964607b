#include "content/sealing/EncryptionKey.h"

#include <string.h>

#include "content/sealing/HexText.h"
#include "foundation/crypto/ChaChaPoly.h"
#include "foundation/extensions/Base64.h"
#include "foundation/extensions/Characters.h"
#include "foundation/logging/Log.h"
#include "platform/support/UTF8.h"

namespace vitrane::core {

using foundation::Data;
namespace chachapoly = foundation::chachapoly;
using foundation::logging::Log;

namespace {

using DataResult = foundation::Result<Data, SealingError>;

const std::span<const std::uint8_t> noAssociatedData;

// A value that has the form of a box but does not verify is worth knowing about (another key,
// damage, forgery); what it holds is not.
void logFailedOpen()
{
    Log::warning("A sealed value did not verify and was left as it is");
}

std::string utf8Repaired(std::string text)
{
    if (platform::isValidUTF8(text))
        return text;
    std::string repaired;
    repaired.reserve(text.size());
    for (const char32_t scalar : foundation::scalars(text))
        foundation::appendUTF8(repaired, scalar);
    return repaired;
}

} // namespace

EncryptionKey::~EncryptionKey()
{
    explicit_bzero(key_.data(), key_.size());
}

const EncryptionKey& EncryptionKey::shared()
{
    static const EncryptionKey passThrough;
    return passThrough;
}

foundation::Result<EncryptionKey, SealingError> EncryptionKey::make(std::string_view rawKeyBase64Encoded)
{
    using Made = foundation::Result<EncryptionKey, SealingError>;
    if (rawKeyBase64Encoded.empty())
        return Made::success(EncryptionKey());
    auto bytes = foundation::base64Decoded(rawKeyBase64Encoded);
    if (!bytes || bytes->size() != chachapoly::keySize) {
        if (bytes)
            explicit_bzero(bytes->data(), bytes->size());
        return Made::failure({SealingError::Kind::invalidKey});
    }
    EncryptionKey key;
    key.passThrough_ = false;
    std::copy(bytes->begin(), bytes->end(), key.key_.begin());
    explicit_bzero(bytes->data(), bytes->size());
    return Made::success(std::move(key));
}

foundation::Result<Data, SealingError> EncryptionKey::openChecked(Data&& box) const
{
    auto opened = openInPlace(box);
    if (opened.isFailure())
        return DataResult::failure(opened.error());
    if (passThrough_)
        return DataResult::success(std::move(box));
    const auto size = opened.value().size();
    box.erase(box.begin(), box.begin() + chachapoly::nonceSize);
    box.resize(size);
    return DataResult::success(std::move(box));
}

foundation::Result<std::span<const std::uint8_t>, SealingError> EncryptionKey::openInPlace(
    std::span<std::uint8_t> box) const
{
    using Opened = foundation::Result<std::span<const std::uint8_t>, SealingError>;
    if (passThrough_)
        return Opened::success(box);
    if (box.size() < chachapoly::boxOverhead)
        return Opened::failure({SealingError::Kind::notABox});
    // The cipher may write over the ciphertext it reads; the nonce before it and the tag after
    // it stay as they are until it is done.
    const auto plaintext = box.subspan(chachapoly::nonceSize, box.size() - chachapoly::boxOverhead);
    if (!chachapoly::open(key_, box, noAssociatedData, plaintext))
        return Opened::failure({SealingError::Kind::authenticationFailed});
    return Opened::success(plaintext);
}

std::string EncryptionKey::decrypt(std::string_view text) const
{
    if (passThrough_ || text.empty())
        return std::string(text);
    auto box = hexBytes(text);
    // Plain values stored without a key are not boxes: they come back quietly.
    if (box.size() < chachapoly::boxOverhead)
        return std::string(text);
    auto opened = openChecked(std::move(box));
    if (opened.isFailure()) {
        logFailedOpen();
        return std::string(text);
    }
    const auto& plaintext = opened.value();
    return utf8Repaired(std::string(plaintext.begin(), plaintext.end()));
}

std::string EncryptionKey::description() const
{
    return passThrough_ ? "EncryptionKey(pass-through)" : "EncryptionKey(256-bit)";
}

} // namespace vitrane::core
