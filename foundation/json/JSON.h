#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

namespace foundation {

// Operations on generic JSON values (boost::json::value). Nothing here throws:
// every failure gives an absent result.
class JSON {
public:
    // Reads JSON bytes or text; a bare number, string, Bool or null at the top is accepted.
    // Numbers read to the nearest double. Absent when the input is not JSON (invalid UTF-8
    // inside strings and lone surrogate escapes included), nests deeper than 512 levels, or
    // holds a number too large for a double.
    static std::optional<boost::json::value> object(std::span<const std::uint8_t> bytes);
    static std::optional<boost::json::value> object(std::string_view text);

    // Compact or pretty-printed text of a list or an object; absent for any other top-level
    // value and for values holding numbers JSON cannot represent.
    static std::optional<std::string> string(const boost::json::value& value);
    static std::optional<std::string> prettyString(const boost::json::value& value);

    // True for a list or an object whose numbers are all finite, nested at most 512 levels.
    static bool isValidJSONObject(const boost::json::value& value);

    // A copy without the given keys, at every depth (keys compared exactly).
    static boost::json::value removing(const std::vector<std::string>& keys, const boost::json::value& value);
    // A copy in which the value of every given key, at every depth, is the replacement text.
    static boost::json::value redacting(
        const std::vector<std::string>& keys, const boost::json::value& value, std::string_view replacement);

    // Follows a dotted path ("a.b.c") through nested objects. A value that is not an object
    // ends the walk early and is the result even when components remain.
    static const boost::json::value* value(const boost::json::object& object, std::string_view keyPath);
};

} // namespace foundation
