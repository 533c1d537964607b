#include "foundation/certificates/ASN1Tag.h"

namespace foundation {

std::optional<ASN1Tag::UniversalTag> ASN1Tag::universalTag() const
{
    switch (number()) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 12:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 22:
    case 23:
    case 24:
    case 26:
    case 27:
    case 30:
        return static_cast<UniversalTag>(number());
    default:
        return std::nullopt;
    }
}

std::optional<ASN1Tag::TagClass> ASN1Tag::tagClass(std::uint8_t raw)
{
    switch (raw) {
    case 0x00:
    case 0x40:
    case 0x80:
    case 0xC0:
        return static_cast<TagClass>(raw);
    default:
        return std::nullopt;
    }
}

} // namespace foundation
