#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <boost/json/fwd.hpp>

namespace foundation {

// Turns a JSON value into text. Numbers are written in their shortest form
// that reads back to the same value (integral doubles without a fraction, but
// -0.0 as such), so the files stay readable; a number JSON cannot hold (NaN,
// infinities) makes the write fail instead of producing text no reader
// accepts, and so do lists and objects nested deeper than readers accept
// (512 levels). Text that is not UTF-8 is written with U+FFFD in place of
// each broken sequence.
class JSONWriter {
public:
    static constexpr std::size_t maxDepth = 512;

    // What keeps a value from being written, found by a walk that goes no
    // deeper than `depth` levels of lists and objects; the first non-finite
    // number met is kept in `number` when asked for.
    enum class Problem { none, nonFiniteNumber, tooDeep };
    static Problem problem(const boost::json::value& value, std::size_t depth = maxDepth, double* number = nullptr);

    struct Options {
        // Two-space indentation, one member or element per line, " : " between key and value.
        bool prettyPrinted = false;
        // Object members in ascending byte order of their keys, at every depth.
        bool sortedKeys = false;
    };

    static std::optional<std::string> write(const boost::json::value& value, Options options);
    static std::optional<std::string> write(const boost::json::value& value) { return write(value, Options{}); }

    // Appends to out; false (with out partly written) when a non-finite number
    // or too deep a nesting is met.
    static bool append(std::string& out, const boost::json::value& value, Options options);
};

} // namespace foundation
