#pragma once

#include <optional>
#include <string>

#include "foundation/coding/Codable.h"

namespace foundation {

// The header of a signed token. Only "alg" is used when a token is read.
struct JOSEHeader {
    std::optional<std::string> algorithm; // "alg"
    std::optional<std::string> keyID; // "kid"
    std::optional<std::string> type; // "typ"
    std::optional<std::string> contentType; // "cty"

    enum class CodingKeys { algorithm, keyID, type, contentType };
    friend constexpr auto rawValues(CodingKeys)
    {
        return rawValueTable<CodingKeys>({{CodingKeys::algorithm, "alg"}, {CodingKeys::keyID, "kid"},
            {CodingKeys::type, "typ"}, {CodingKeys::contentType, "cty"}});
    }

    bool operator==(const JOSEHeader&) const = default;
    static const coding::RecordCoding<JOSEHeader>& coding();
};

} // namespace foundation
