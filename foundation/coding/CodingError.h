#pragma once

#include <string>

namespace foundation::coding {

// Why a value could not be read from or written to JSON, and where.
struct CodingError {
    enum class Kind {
        typeMismatch, // the JSON value has another type than the one expected
        valueNotFound, // null where a value is required
        keyNotFound, // a required key is missing
        dataCorrupted, // the right type but an unusable value (unknown raw value, bad date, not JSON)
        invalidValue, // writing: a value JSON cannot represent (a non-finite number)
    };

    Kind kind = Kind::dataCorrupted;
    // Keys and list positions from the top value down to the failing one, as in "items[2].color.red";
    // empty for the top value itself.
    std::string codingPath;
    std::string debugDescription;

    // "items[2].color.red: Expected a number but found a string."
    std::string description() const
    {
        return codingPath.empty() ? debugDescription : codingPath + ": " + debugDescription;
    }

    bool operator==(const CodingError&) const = default;
};

} // namespace foundation::coding
