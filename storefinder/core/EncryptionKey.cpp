#include "storefinder/core/EncryptionKey.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <memory>

#include "foundation/crypto/ChaChaPoly.h"
#include "foundation/extensions/Base64.h"
#include "storefinder/core/Hex.h"

namespace vendrel {
namespace {

using Bytes = EncryptionKey::Bytes;
using Error = EncryptionKey::Error;

} // namespace

std::string EncryptionKey::description(Error error)
{
    switch (error) {
    case Error::invalidKey:
        return "invalid key";
    case Error::noKeyConfigured:
        return "no key configured";
    case Error::sealingFailed:
        return "sealing failed";
    case Error::openingFailed:
        return "the sealed box does not open";
    }
    return "";
}

EncryptionKey::EncryptionKey(std::optional<Nonce> nonce, std::string rawKeyBase64Encoded)
    : nonce(nonce)
    , rawKeyBase64Encoded(std::move(rawKeyBase64Encoded))
{
    if (this->rawKeyBase64Encoded.empty()) {
        return;
    }
    auto decoded = foundation::base64Decoded(this->rawKeyBase64Encoded);
    if (!decoded || decoded->size() != key256_.size()) {
        keyState_ = KeyState::invalid;
        if (decoded) {
            OPENSSL_cleanse(decoded->data(), decoded->size());
        }
        return;
    }
    std::copy(decoded->begin(), decoded->end(), key256_.begin());
    OPENSSL_cleanse(decoded->data(), decoded->size());
    keyState_ = KeyState::valid;
}

EncryptionKey EncryptionKey::shared()
{
    static const EncryptionKey instance;
    return instance;
}

foundation::Result<Bytes, Error> EncryptionKey::seal(std::span<const std::uint8_t> bytes) const
{
    using R = foundation::Result<Bytes, Error>;
    if (rawKeyBase64Encoded.empty()) {
        return R::success(Bytes(bytes.begin(), bytes.end()));
    }
    if (keyState_ == KeyState::none) {
        return R::failure(Error::noKeyConfigured);
    }
    if (keyState_ == KeyState::invalid) {
        return R::failure(Error::invalidKey);
    }
    std::array<std::uint8_t, nonceSize> nonce;
    Bytes box(boxOverhead + bytes.size());
    if (RAND_bytes(nonce.data(), static_cast<int>(nonceSize)) != 1
        || !foundation::chachapoly::seal(key256_, nonce, bytes, {}, box)) {
        return R::failure(Error::sealingFailed);
    }
    return R::success(std::move(box));
}

foundation::Result<Bytes, Error> EncryptionKey::open(std::span<const std::uint8_t> box) const
{
    using R = foundation::Result<Bytes, Error>;
    if (rawKeyBase64Encoded.empty() || box.size() < boxOverhead) {
        return R::success(Bytes(box.begin(), box.end()));
    }
    if (keyState_ != KeyState::valid) {
        return R::failure(Error::openingFailed);
    }
    Bytes plaintext(box.size() - boxOverhead);
    if (!foundation::chachapoly::open(key256_, box, {}, plaintext)) {
        return R::failure(Error::openingFailed);
    }
    return R::success(std::move(plaintext));
}

foundation::Result<Bytes, Error> EncryptionKey::sealText(std::string_view text) const
{
    Bytes bytes(text.begin(), text.end());
    if (rawKeyBase64Encoded.empty() || text.empty()) {
        return foundation::Result<Bytes, Error>::success(std::move(bytes));
    }
    return seal(bytes);
}

foundation::Result<std::string, Error> EncryptionKey::encrypt(std::string_view text) const
{
    using R = foundation::Result<std::string, Error>;
    if (rawKeyBase64Encoded.empty() || text.empty()) {
        return R::success(std::string(text));
    }
    auto box = sealText(text);
    if (box.isFailure()) {
        return R::failure(box.error());
    }
    return R::success(hexString(box.value()));
}

foundation::Result<std::string, Error> EncryptionKey::decrypt(std::string_view text) const
{
    using R = foundation::Result<std::string, Error>;
    if (rawKeyBase64Encoded.empty() || text.empty()) {
        return R::success(std::string(text));
    }
    auto box = hexBytes(text);
    if (box.size() < boxOverhead) {
        return R::success(std::string(text));
    }
    auto opened = open(box);
    if (opened.isFailure()) {
        return R::failure(opened.error());
    }
    const auto& bytes = opened.value();
    // ICU replaces each ill-formed sequence with U+FFFD.
    auto unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(reinterpret_cast<const char*>(bytes.data()), static_cast<std::int32_t>(bytes.size())));
    std::string plaintext;
    unicode.toUTF8String(plaintext);
    return R::success(std::move(plaintext));
}

} // namespace vendrel
