#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/builder/BuilderSealing.h"
#include "content/sealing/EncryptionKey.h"
#include "content/sealing/HexText.h"
#include "foundation/crypto/ChaChaPoly.h"
#include "foundation/extensions/Base64.h"
#include "testsupport/logging/LogRecorder.h"

using namespace vitrane::core;
using foundation::Data;
namespace chachapoly = foundation::chachapoly;

namespace {

std::vector<std::uint8_t> counting(std::uint8_t first, std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

// Bytes 0x80 ... 0x9F, the key of RFC 8439's AEAD example.
const std::string keyText = foundation::base64Encoded(std::span<const std::uint8_t>(counting(0x80, 32)));

EncryptionKey testKey()
{
    auto key = EncryptionKey::make(keyText);
    EXPECT_TRUE(key.isSuccess());
    return key.value();
}

bool isUpperHex(const std::string& text)
{
    return std::all_of(
        text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

TEST(ChaChaPoly, PassesTheAEADExampleOfRFC8439)
{
    const std::string text = "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the "
                             "future, sunscreen would be it.";
    const auto plaintext = foundation::bytesOf(text);
    const auto key = counting(0x80, 32);
    const std::vector<std::uint8_t> nonce = {0x07, 0x00, 0x00, 0x00, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47};
    const std::vector<std::uint8_t> aad = {0x50, 0x51, 0x52, 0x53, 0xc0, 0xc1, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7};
    const std::string expected = "d31a8d34648e60db7b86afbc53ef7ec2a4aded51296e08fea9e2b5a736ee62d63dbea45e8ca967128"
                                 "2fafb69da92728b1a71de0a9e060b2905d6a5b67ecd3b3692ddbd7f2d778b8c9803aee328091b58fab3"
                                 "24e4fad675945585808b4831d7bc3ff4def08e4b7a9de576d26586cec64b6116"
                                 "1ae10b594f09e26a7e902ecbd0600691";

    Data box(plaintext.size() + chachapoly::boxOverhead);
    ASSERT_TRUE(chachapoly::seal(key, nonce, plaintext, aad, box));
    EXPECT_EQ(hexString(std::span(box).first(12)), hexString(nonce));
    EXPECT_EQ(lowercase(hexString(std::span(box).subspan(12))), expected);

    Data opened(plaintext.size());
    ASSERT_TRUE(chachapoly::open(key, box, aad, opened));
    EXPECT_EQ(std::string(opened.begin(), opened.end()), text);
    box[20] ^= 1;
    EXPECT_FALSE(chachapoly::open(key, box, aad, opened));
    EXPECT_TRUE(std::all_of(opened.begin(), opened.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(EncryptionKey, SealedTextsOpenToTheirText)
{
    const auto key = testKey();
    const std::string texts[] = {"", "a", "Grüße aus Köln — 東京 🍣", std::string(1 << 20, 'x'), "line\nbreak\0zero"};
    for (const auto& text : texts) {
        const auto sealed = sealText(key, text);
        ASSERT_TRUE(sealed.isSuccess());
        if (text.empty()) {
            EXPECT_EQ(sealed.value(), "");
        } else {
            EXPECT_EQ(sealed.value().size(), 2 * (text.size() + 28));
            EXPECT_TRUE(isUpperHex(sealed.value()));
        }
        EXPECT_EQ(key.decrypt(sealed.value()), text);
        // Another key made from the same text opens it too.
        EXPECT_EQ(testKey().decrypt(sealed.value()), text);
    }
}

TEST(EncryptionKey, EverySealDrawsItsOwnNonce)
{
    const auto key = testKey();
    const auto first = sealText(key, "the same text").value();
    const auto second = sealText(key, "the same text").value();
    EXPECT_NE(first.substr(0, 24), second.substr(0, 24));
    EXPECT_NE(first, second);
    EXPECT_EQ(key.decrypt(first), "the same text");
    EXPECT_EQ(key.decrypt(second), "the same text");
}

TEST(EncryptionKey, AcceptsOnlyTheExactFormsOfASealedText)
{
    const auto key = testKey();
    const auto sealed = sealText(key, "Vitrane").value();
    auto changed = sealed;
    changed[60] = changed[60] == '0' ? '1' : '0';
    const auto emptyBox = [&] {
        Data box(chachapoly::boxOverhead);
        const auto nonce = counting(1, 12);
        EXPECT_TRUE(chachapoly::seal(counting(0x80, 32), nonce, {}, {}, box));
        return hexString(box);
    }();
    const std::pair<std::string, std::string> cases[] = {
        {lowercase(sealed), "Vitrane"},
        {"0x" + sealed, "Vitrane"},
        {"0x" + lowercase(sealed), "Vitrane"},
        {"0X" + sealed, "0X" + sealed},
        {sealed + "\n", sealed + "\n"},
        {" " + sealed, " " + sealed},
        {changed, changed},
        {"0x", "0x"},
        {"plain value", "plain value"},
        {"ABCD", "ABCD"},
        {emptyBox, ""},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(key.decrypt(input), expected) << input;
}

TEST(EncryptionKey, FailedBoxIsLoggedWithoutKeyOrValueAndReportedByTheCheckedOpen)
{
    const auto key = testKey();
    auto box = sealBox(key, "secret value").value();
    box.back() ^= 0x80;
    std::vector<std::string> messages;
    {
        testsupport::LogRecorder capture;
        EXPECT_EQ(openBox(key, box), box);
        EXPECT_EQ(key.decrypt(hexString(box)), hexString(box));
        // A value that is no box is not worth a line.
        EXPECT_EQ(key.decrypt("plain"), "plain");
        messages = capture.messages();
    }
    ASSERT_EQ(messages.size(), 2U);
    for (const auto& message : messages) {
        EXPECT_EQ(message.find("secret"), std::string::npos);
        EXPECT_EQ(message.find(keyText), std::string::npos);
        EXPECT_EQ(message.find(hexString(box).substr(0, 24)), std::string::npos);
    }

    const auto forged = openBoxChecked(key, box);
    ASSERT_TRUE(forged.isFailure());
    EXPECT_EQ(forged.error().kind, SealingError::Kind::authenticationFailed);
    const auto shortBox = openBoxChecked(key, std::span(box).first(27));
    ASSERT_TRUE(shortBox.isFailure());
    EXPECT_EQ(shortBox.error().kind, SealingError::Kind::notABox);
    EXPECT_EQ(key.openChecked(Data(box)).error().kind, SealingError::Kind::authenticationFailed);
    EXPECT_EQ(key.openChecked(Data(box.begin(), box.begin() + 27)).error().kind, SealingError::Kind::notABox);
    box.back() ^= 0x80;
    const auto opened = openBoxChecked(key, box);
    ASSERT_TRUE(opened.isSuccess());
    EXPECT_EQ(std::string(opened.value().begin(), opened.value().end()), "secret value");
    EXPECT_EQ(openBox(key, box), opened.value());
    // Opened in its own buffer, as content files are.
    const auto inPlace = key.openChecked(hexBytes(hexString(box)));
    ASSERT_TRUE(inPlace.isSuccess());
    EXPECT_EQ(inPlace.value(), opened.value());
    // Where the box lies: the plaintext is the part between nonce and tag; a forged box leaves
    // zeros there, never unverified plaintext.
    Data lying = box;
    const auto span = key.openInPlace(lying);
    ASSERT_TRUE(span.isSuccess());
    EXPECT_EQ(span.value().data(), lying.data() + 12);
    EXPECT_EQ(Data(span.value().begin(), span.value().end()), opened.value());
    Data forgedLying = box;
    forgedLying[13] ^= 0x01;
    EXPECT_EQ(key.openInPlace(forgedLying).error().kind, SealingError::Kind::authenticationFailed);
    EXPECT_EQ(Data(forgedLying.begin() + 12, forgedLying.end() - 16), Data(opened.value().size(), 0));
    EXPECT_EQ(key.openInPlace(std::span(lying).first(27)).error().kind, SealingError::Kind::notABox);
    EXPECT_EQ(EncryptionKey::shared().openInPlace(lying).value().size(), lying.size());
}

TEST(EncryptionKey, MadeOnlyFromStrictBase64OfThirtyTwoBytes)
{
    const std::string invalid[] = {
        keyText + "\n",
        " " + keyText,
        keyText.substr(0, keyText.size() - 4),
        foundation::base64Encoded(std::span<const std::uint8_t>(counting(0, 31))),
        foundation::base64Encoded(std::span<const std::uint8_t>(counting(0, 33))),
        "not a key",
        std::string(44, '*'),
    };
    for (const auto& text : invalid) {
        const auto made = EncryptionKey::make(text);
        ASSERT_TRUE(made.isFailure()) << text;
        EXPECT_EQ(made.error().kind, SealingError::Kind::invalidKey);
        EXPECT_EQ(made.error().description().find(text), std::string::npos);
    }
    const auto other = EncryptionKey::make(foundation::base64Encoded(std::span<const std::uint8_t>(counting(0, 32))));
    ASSERT_TRUE(other.isSuccess());
    const auto sealed = sealText(testKey(), "for one key").value();
    EXPECT_EQ(other.value().decrypt(sealed), sealed);

    EXPECT_EQ(testKey().description(), "EncryptionKey(256-bit)");
    EXPECT_EQ(EncryptionKey::shared().description(), "EncryptionKey(pass-through)");
}

TEST(EncryptionKey, PassThroughKeyReturnsEveryInputUnchanged)
{
    const auto empty = EncryptionKey::make("");
    ASSERT_TRUE(empty.isSuccess());
    const auto sealedElsewhere = sealText(testKey(), "sealed").value();
    for (const EncryptionKey* key : {&EncryptionKey::shared(), &empty.value()}) {
        EXPECT_TRUE(key->isPassThrough());
        for (const std::string text : {"", "plain", "0xABCD", "Grüße", sealedElsewhere.c_str()}) {
            EXPECT_EQ(sealText(*key, text).value(), text);
            EXPECT_EQ(key->decrypt(text), text);
            const auto bytes = foundation::dataOf(text);
            EXPECT_EQ(sealBox(*key, text).value(), bytes);
            EXPECT_EQ(openBox(*key, bytes), bytes);
            EXPECT_EQ(openBoxChecked(*key, bytes).value(), bytes);
        }
    }
}

TEST(EncryptionKey, OpenedBytesThatAreNotUTF8ReadWithReplacementCharacters)
{
    const auto key = testKey();
    const auto sealed = sealText(key,
        std::string("a\xFF"
                    "b\xC3",
            4))
                            .value();
    EXPECT_EQ(key.decrypt(sealed),
        "a\xEF\xBF\xBD"
        "b\xEF\xBF\xBD");
}
