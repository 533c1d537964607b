#pragma once

#include <cstdint>
#include <optional>

namespace foundation {

// One identifier octet: class in bits 8-7, constructed flag in bit 6, tag number in bits 5-1.
// Tags are always one byte (the high-tag-number form is not read).
struct ASN1Tag {
    enum class TagClass : std::uint8_t {
        universal = 0x00,
        application = 0x40,
        contextSpecific = 0x80,
        privateClass = 0xC0
    };

    // The universal types the reader knows, by their tag numbers.
    enum class UniversalTag : std::uint8_t {
        endOfContent = 0,
        boolean = 1,
        integer = 2,
        bitString = 3,
        octetString = 4,
        null = 5,
        objectIdentifier = 6,
        utf8String = 12,
        sequence = 16,
        set = 17,
        numericString = 18,
        printableString = 19,
        t61String = 20,
        ia5String = 22,
        utcTime = 23,
        generalizedTime = 24,
        visibleString = 26,
        generalString = 27,
        bmpString = 30,
    };

    std::uint8_t rawValue = 0;

    TagClass tagClass() const { return static_cast<TagClass>(rawValue & 0xC0); }
    bool isConstructed() const { return (rawValue & 0x20) != 0; }
    std::uint8_t number() const { return rawValue & 0x1F; }
    // Absent for numbers the reader does not know (ENUMERATED, REAL, 31, ...).
    std::optional<UniversalTag> universalTag() const;

    // Only the four class values make a class.
    static std::optional<TagClass> tagClass(std::uint8_t raw);

    bool operator==(const ASN1Tag&) const = default;
};

} // namespace foundation
