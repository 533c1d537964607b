// Sealed settings texts and content files, under a key of the fuzzer's own: hexadecimal text
// reads as the bytes it spells and writes back as the same digits; decrypt() gives back anything
// that does not open, and what opens seals and opens again to the same text; the checked open
// verifies, or says why not.
#include <string>

#include "content/builder/BuilderSealing.h"
#include "content/sealing/EncryptionKey.h"
#include "content/sealing/HexText.h"
#include "foundation/crypto/ChaChaPoly.h"
#include "fuzz/FuzzSupport.h"
#include "platform/support/UTF8.h"

namespace {

namespace chachapoly = foundation::chachapoly;

const vitrane::core::EncryptionKey& fuzzKey()
{
    // 32 bytes 0x00 ... 0x1F.
    static const auto key = vitrane::core::EncryptionKey::make("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=");
    fuzz::check(key.isSuccess(), "the fuzz key is a key");
    return key.value();
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

char upper(char c)
{
    return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vitrane::core;
    const auto text = fuzz::text(data, size);
    const auto& key = fuzzKey();

    // Hexadecimal text.
    const auto bytes = hexBytes(text);
    auto digits = text.starts_with("0x") ? text.substr(2) : text;
    bool allDigits = true;
    for (const char c : digits)
        allDigits = allDigits && isHexDigit(c);
    fuzz::check(bytes.size() == (allDigits ? (digits.size() + 1) / 2 : 0), "hex text gives a byte per pair of digits");
    if (allDigits && digits.size() % 2 == 0) {
        std::string expected;
        for (const char c : digits)
            expected.push_back(upper(c));
        fuzz::check(hexString(bytes) == expected, "bytes write back as the digits they were read from");
    }
    fuzz::check(hexBytes(hexString(bytes)) == bytes, "written bytes read back the same");

    // Opening sealed text.
    const auto opened = key.decrypt(text);
    if (opened != text) {
        fuzz::check(bytes.size() >= chachapoly::boxOverhead, "only a box opens");
        fuzz::check(platform::isValidUTF8(opened), "an opened text is UTF-8");
        fuzz::check(openBoxChecked(key, bytes).isSuccess(), "what decrypt opened verifies");
    }
    const auto checked = openBoxChecked(key, foundation::bytesOf(text));
    const auto inPlace = key.openChecked(foundation::dataOf(text));
    fuzz::check(checked.isSuccess() == inPlace.isSuccess()
            && (checked.isSuccess() ? checked.value() == inPlace.value() : checked.error() == inPlace.error()),
        "opening in the box's own buffer gives the same");
    if (checked.isSuccess())
        fuzz::check(checked.value().size() + chachapoly::boxOverhead == size, "a box is 28 bytes longer");
    else
        fuzz::check(openBox(key, foundation::bytesOf(text)) == foundation::dataOf(text), "what does not open is kept");

    // Sealing: any UTF-8 text opens to itself.
    if (platform::isValidUTF8(text)) {
        const auto sealed = sealText(key, text);
        fuzz::check(sealed.isSuccess(), "a text seals");
        fuzz::check(sealed.value().size() == (text.empty() ? 0 : 2 * (size + chachapoly::boxOverhead)),
            "a sealed text has two digits per byte of its box");
        fuzz::check(key.decrypt(sealed.value()) == text, "a sealed text opens to the text");
    }
    fuzz::check(EncryptionKey::shared().decrypt(text) == text, "the pass-through key keeps every text");
    return 0;
}
