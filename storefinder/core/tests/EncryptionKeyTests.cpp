#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>

#include "storefinder/core/ArrayHelpers.h"
#include "storefinder/core/EncryptionKey.h"
#include "storefinder/core/Hex.h"

using vendrel::EncryptionKey;
using Bytes = EncryptionKey::Bytes;

namespace {

std::string base64(const Bytes& bytes)
{
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int length
        = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

Bytes keyBytes(std::uint8_t first, std::size_t size = 32)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

Bytes textBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

bool isUpperHex(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(c) || (c >= 'A' && c <= 'F'); });
}

// A box made by OpenSSL directly, without the key type.
Bytes sealedByOpenSSL(const Bytes& key, const Bytes& nonce, const Bytes& plaintext)
{
    Bytes box(nonce);
    box.resize(nonce.size() + plaintext.size() + 16);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int length = 0;
    EVP_EncryptInit_ex(context, EVP_chacha20_poly1305(), nullptr, key.data(), nonce.data());
    EVP_EncryptUpdate(context, box.data() + 12, &length, plaintext.data(), static_cast<int>(plaintext.size()));
    EVP_EncryptFinal_ex(context, box.data() + 12 + length, &length);
    EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_AEAD_GET_TAG, 16, box.data() + 12 + plaintext.size());
    EVP_CIPHER_CTX_free(context);
    return box;
}

const std::string kKeyText = base64(keyBytes(1));

} // namespace

TEST(EncryptionKeySealing, HexBoxesOfFreshNonces)
{
    EncryptionKey key(std::nullopt, kKeyText);
    for (std::string text :
        {std::string("a"), std::string("hello"), std::string(100, 'x'), std::string("caf\xC3\xA9")}) {
        SCOPED_TRACE(text);
        auto first = key.encrypt(text);
        auto second = key.encrypt(text);
        ASSERT_TRUE(first.isSuccess());
        ASSERT_TRUE(second.isSuccess());
        EXPECT_EQ(first.value().size(), 2 * (text.size() + 28));
        EXPECT_TRUE(isUpperHex(first.value()));
        EXPECT_NE(first.value(), second.value());
        EXPECT_EQ(key.decrypt(first.value()).value(), text);
        EXPECT_EQ(key.decrypt(second.value()).value(), text);
        // Lower case and a leading "0x" read as well.
        std::string lower = first.value();
        std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return std::tolower(c); });
        EXPECT_EQ(key.decrypt(lower).value(), text);
        EXPECT_EQ(key.decrypt("0x" + first.value()).value(), text);
    }
    EXPECT_EQ(key.encrypt("").value(), "");
    // Bytes too: an empty payload still makes a box.
    auto box = key.seal(Bytes{});
    ASSERT_TRUE(box.isSuccess());
    EXPECT_EQ(box.value().size(), 28u);
    EXPECT_EQ(key.open(box.value()).value(), Bytes{});
}

TEST(EncryptionKeySealing, SetNonceIsNeverReused)
{
    EncryptionKey::Nonce nonce{};
    nonce.fill(7);
    EncryptionKey key(nonce, kKeyText);
    auto first = key.seal(textBytes("same text"));
    auto second = key.seal(textBytes("same text"));
    ASSERT_TRUE(first.isSuccess());
    ASSERT_TRUE(second.isSuccess());
    EXPECT_NE(first.value(), second.value());
    EXPECT_FALSE(std::equal(nonce.begin(), nonce.end(), first.value().begin()));
    EXPECT_EQ(key.open(second.value()).value(), textBytes("same text"));
}

TEST(EncryptionKeySealing, TextThatIsNoBoxComesBackAndAlteredBoxesFail)
{
    EncryptionKey key(std::nullopt, kKeyText);
    auto box = key.encrypt("secret").value();
    for (std::string text :
        {box.substr(0, 10) + " " + box.substr(10), "0X" + box, std::string(54, 'A'), std::string("plain words")}) {
        EXPECT_EQ(key.decrypt(text).value(), text);
    }
    // Each part of the box (nonce, ciphertext, tag) is authenticated.
    for (std::size_t digit : {std::size_t{0}, std::size_t{30}, box.size() - 1}) {
        std::string altered = box;
        altered[digit] = altered[digit] == '0' ? '1' : '0';
        auto result = key.decrypt(altered);
        ASSERT_TRUE(result.isFailure()) << "digit " << digit;
        EXPECT_EQ(result.error(), EncryptionKey::Error::openingFailed);
    }
    EncryptionKey other(std::nullopt, base64(keyBytes(2)));
    EXPECT_TRUE(other.decrypt(box).isFailure());
    EXPECT_TRUE(other.open(vendrel::hexBytes(box)).isFailure());
    // Too short to be a box: unchanged.
    EXPECT_EQ(key.open(Bytes(27, 1)).value(), Bytes(27, 1));
}

TEST(EncryptionKeySealing, EmptyKeyTextPassesEverythingThrough)
{
    for (const EncryptionKey& key : {EncryptionKey(), EncryptionKey::shared()}) {
        EXPECT_EQ(key.encrypt("text").value(), "text");
        EXPECT_EQ(key.decrypt("ABCDEF").value(), "ABCDEF");
        EXPECT_EQ(key.seal(textBytes("b")).value(), textBytes("b"));
        EXPECT_EQ(key.open(Bytes(40, 3)).value(), Bytes(40, 3));
        EXPECT_EQ(key.sealText("plain").value(), textBytes("plain"));
    }
}

TEST(EncryptionKeySealing, MalformedKeyTextRefusesToSeal)
{
    const std::string valid = kKeyText;
    for (std::string text :
        {base64(keyBytes(1, 16)), std::string("not base64 at all"), valid.substr(0, valid.size() - 1),
            valid.substr(0, 20) + "\n" + valid.substr(20), "=" + valid.substr(1), base64(keyBytes(1, 33))}) {
        SCOPED_TRACE(text);
        EncryptionKey key(std::nullopt, text);
        auto sealed = key.encrypt("data");
        ASSERT_TRUE(sealed.isFailure());
        EXPECT_EQ(sealed.error(), EncryptionKey::Error::invalidKey);
        EXPECT_EQ(EncryptionKey::description(sealed.error()), "invalid key");
        EXPECT_TRUE(key.seal(textBytes("x")).isFailure());
        EXPECT_TRUE(key.sealText("x").isFailure());
    }
}

TEST(EncryptionKeySealing, KeyIsTakenAtConstructionOnly)
{
    EncryptionKey key(std::nullopt, kKeyText);
    key.rawKeyBase64Encoded = base64(keyBytes(9));
    auto box = key.encrypt("kept").value();
    EXPECT_EQ(EncryptionKey(std::nullopt, kKeyText).decrypt(box).value(), "kept");

    EncryptionKey unconfigured;
    unconfigured.rawKeyBase64Encoded = kKeyText;
    auto sealed = unconfigured.encrypt("x");
    ASSERT_TRUE(sealed.isFailure());
    EXPECT_EQ(EncryptionKey::description(sealed.error()), "no key configured");
}

TEST(EncryptionKeySealing, OpensBoxesSealedByOpenSSL)
{
    const Bytes nonce{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    auto box = sealedByOpenSSL(keyBytes(1), nonce, textBytes("from elsewhere"));
    EncryptionKey key(std::nullopt, kKeyText);
    EXPECT_EQ(key.open(box).value(), textBytes("from elsewhere"));
    EXPECT_EQ(key.decrypt(vendrel::hexString(box)).value(), "from elsewhere");
    // Plaintext that is not UTF-8 reads with replacement characters.
    auto broken = sealedByOpenSSL(keyBytes(1), nonce, Bytes{'a', 0xFF, 'b'});
    EXPECT_EQ(key.decrypt(vendrel::hexString(broken)).value(),
        "a\xEF\xBF\xBD"
        "b");
}

TEST(EncryptionKeyHex, LenientReading)
{
    struct Row {
        const char* text;
        Bytes bytes;
    };
    for (const Row& row : {
             Row{"", {}},
             Row{"ABC", {0xAB, 0x0C}},
             Row{"0x0a", {0x0A}},
             Row{"0x", {}},
             Row{"aBcD", {0xAB, 0xCD}},
             Row{"0X0a", {}},
             Row{"12 34", {}},
             Row{"12\n", {}},
             Row{"-1", {}},
             Row{"F", {0x0F}},
         }) {
        EXPECT_EQ(vendrel::hexBytes(row.text), row.bytes) << row.text;
        EXPECT_EQ(vendrel::hexData(row.text), row.bytes) << row.text;
    }
    EXPECT_EQ(vendrel::hexString(Bytes{0x00, 0x0F, 0xA0, 0xFF}), "000FA0FF");
}

TEST(EncryptionKeyHex, ArrayHelpers)
{
    std::vector<int> values{4, 5, 6};
    EXPECT_EQ(vendrel::safeElement(values, 0), 4);
    EXPECT_EQ(vendrel::safeElement(values, 2), 6);
    EXPECT_FALSE(vendrel::safeElement(values, 3));
    EXPECT_FALSE(vendrel::safeElement(values, -1));
    EXPECT_EQ(vendrel::wholeSlice(values).size(), 3u);
    auto reserved = vendrel::reservedArray<int>(16);
    EXPECT_TRUE(reserved.empty());
    EXPECT_GE(reserved.capacity(), 16u);
}
