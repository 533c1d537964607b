// Sealed values kept as hex text: the lenient hex reader, and opening boxes of arbitrary bytes
// and text under a fixed key. Hex written from bytes reads back as those bytes; text that is no
// box comes back unchanged; whatever is sealed opens to itself.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "storefinder/core/EncryptionKey.h"
#include "storefinder/core/Hex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzz::text(data, size);
    const auto bytes = vendrel::hexBytes(text);
    const std::size_t digits = text.starts_with("0x") ? text.size() - 2 : text.size();
    fuzz::check(bytes.empty() || bytes.size() == (digits + 1) / 2, "one byte per two digits, one for an odd last");
    const auto written = vendrel::hexString({data, size});
    fuzz::check(written.size() == 2 * size, "two digits per byte");
    fuzz::check(vendrel::hexBytes(written) == vendrel::EncryptionKey::Bytes(data, data + size),
        "written hex reads back as the bytes");

    // A fixed test key: 32 bytes of 0x2A.
    const vendrel::EncryptionKey key(std::nullopt, "KioqKioqKioqKioqKioqKioqKioqKioqKioqKioqKio=");
    const auto decrypted = key.decrypt(text);
    if (decrypted.isSuccess() && bytes.size() < vendrel::EncryptionKey::boxOverhead)
        fuzz::check(decrypted.value() == text, "text that is no box comes back unchanged");
    const auto opened = key.open({data, size});
    if (size < vendrel::EncryptionKey::boxOverhead)
        fuzz::check(opened.isSuccess() && opened.value().size() == size, "bytes that are no box come back");

    const auto sealed = key.seal({data, size});
    fuzz::check(sealed.isSuccess() && sealed.value().size() == size + vendrel::EncryptionKey::boxOverhead,
        "a box is 28 bytes longer");
    const auto reopened = key.open(sealed.value());
    fuzz::check(reopened.isSuccess() && reopened.value() == vendrel::EncryptionKey::Bytes(data, data + size),
        "a sealed box opens to its bytes");
    return 0;
}
