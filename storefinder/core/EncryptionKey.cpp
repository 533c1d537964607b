#include "storefinder/core/EncryptionKey.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "storefinder/core/Hex.h"

namespace vendrel {
namespace {

using Bytes = EncryptionKey::Bytes;
using Error = EncryptionKey::Error;

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Standard padded base64 and nothing else: no blanks, no line breaks, no
// missing padding.
std::optional<Bytes> strictBase64(std::string_view text)
{
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    Bytes bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int values[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            if (c == '=' && last && k >= 2) {
                values[k] = 0;
                ++padding;
                continue;
            }
            if (padding > 0) {
                return std::nullopt; // a digit after padding
            }
            values[k] = base64Value(c);
            if (values[k] < 0) {
                return std::nullopt;
            }
        }
        std::uint32_t group
            = static_cast<std::uint32_t>(values[0] << 18 | values[1] << 12 | values[2] << 6 | values[3]);
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (padding < 2)
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        if (padding < 1)
            bytes.push_back(static_cast<std::uint8_t>(group));
    }
    return bytes;
}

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
    auto decoded = strictBase64(this->rawKeyBase64Encoded);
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
    Bytes box(boxOverhead + bytes.size());
    if (RAND_bytes(box.data(), static_cast<int>(nonceSize)) != 1) {
        return R::failure(Error::sealingFailed);
    }
    CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    std::uint8_t* ciphertext = box.data() + nonceSize;
    // EVP wants a pointer even for no bytes.
    static const std::uint8_t kNothing = 0;
    const std::uint8_t* plaintext = bytes.empty() ? &kNothing : bytes.data();
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_chacha20_poly1305(), nullptr, key256_.data(), box.data()) != 1
        || EVP_EncryptUpdate(context.get(), ciphertext, &length, plaintext, static_cast<int>(bytes.size())) != 1
        || EVP_EncryptFinal_ex(context.get(), ciphertext + length, &length) != 1
        || EVP_CIPHER_CTX_ctrl(
               context.get(), EVP_CTRL_AEAD_GET_TAG, static_cast<int>(tagSize), box.data() + nonceSize + bytes.size())
            != 1) {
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
    const std::size_t length = box.size() - boxOverhead;
    Bytes plaintext(length);
    CipherContext context(EVP_CIPHER_CTX_new());
    int written = 0;
    std::uint8_t scratch = 0;
    std::uint8_t* out = length == 0 ? &scratch : plaintext.data();
    // The tag control takes a non-const pointer; it only reads from it.
    Bytes tag(box.end() - tagSize, box.end());
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_chacha20_poly1305(), nullptr, key256_.data(), box.data()) != 1
        || EVP_DecryptUpdate(context.get(), out, &written, box.data() + nonceSize, static_cast<int>(length)) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_SET_TAG, static_cast<int>(tagSize), tag.data()) != 1
        || EVP_DecryptFinal_ex(context.get(), out + written, &written) != 1) {
        OPENSSL_cleanse(plaintext.data(), plaintext.size());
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
