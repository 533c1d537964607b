#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// A 128-bit universally unique identifier. Its text form is the usual 8-4-4-4-12 groups of
// hexadecimal digits, written in upper case and read in either case.
class UUID {
public:
    // The nil identifier (all zero); use random() for a new identity.
    constexpr UUID() = default;
    explicit constexpr UUID(const std::array<std::uint8_t, 16>& bytes)
        : bytes_(bytes)
    {
    }

    // A new random (version 4) identifier.
    static UUID random();
    // Absent unless the text is exactly the 36-character form.
    static std::optional<UUID> fromString(std::string_view text);

    std::string uuidString() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    auto operator<=>(const UUID&) const = default;
    std::size_t hash() const;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

// Coded as its text form.
std::string toCodingString(const UUID& uuid);
bool fromCodingString(std::string_view text, UUID& uuid);

} // namespace foundation

template <> struct std::hash<foundation::UUID> {
    std::size_t operator()(const foundation::UUID& uuid) const { return uuid.hash(); }
};
