#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace vendrel::systempermissions {

// An application's Info.manifest as the checker needs it: every key of its
// top-level dictionary, with the value when it is text.
struct InfoDictionary {
    std::map<std::string, std::optional<std::string>> entries;
    bool operator==(const InfoDictionary&) const = default;
};

struct InfoManifestError {
    std::string text; // the error's own form
    std::string localizedDescription; // for people
};

// Parses a property list in the XML or binary form. A value that is not a
// dictionary (or a dictionary with keys that are not text, or a key or text
// with a NUL or that is no UTF-8) gives nothing; unparsable data gives the error.
std::variant<std::optional<InfoDictionary>, InfoManifestError> parseInfoManifest(
    const std::uint8_t* data, std::size_t size);

enum class PropertyListForm { xml, binary };

// The dictionary as a property list; a key without text gets an empty
// dictionary as its value (it reads back without text).
std::string writeInfoManifest(const InfoDictionary& dictionary, PropertyListForm form);

} // namespace vendrel::systempermissions
