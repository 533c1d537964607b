#pragma once

// Shared by the fuzz targets: each defines LLVMFuzzerTestOneInput in its own
// <Name>Fuzz.cpp, built by scripts/fuzz.sh for libFuzzer and, in the normal
// build, by CorpusTests.cpp for its corpus (fuzz/corpus/<name>/).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <boost/json/value.hpp>

namespace fuzz {

// A property every input must keep. A broken one stops the run: libFuzzer
// keeps the input as a finding, and the corpus test fails.
inline void check(bool holds, const char* property)
{
    if (!holds) {
        std::fprintf(stderr, "Fuzz property broken: %s\n", property);
        std::abort();
    }
}

inline std::string_view text(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// Equal as JSON: numbers by value whatever their kind (a whole double is
// written as an integer), with the sign of zero.
inline bool sameJSON(const boost::json::value& a, const boost::json::value& b)
{
    if (a.is_number() && b.is_number()) {
        if (a.is_double() || b.is_double()) {
            const double x = a.to_number<double>();
            const double y = b.to_number<double>();
            return x == y && std::signbit(x) == std::signbit(y);
        }
        return a == b;
    }
    if (a.kind() != b.kind())
        return false;
    if (const auto* array = a.if_array()) {
        const auto& other = b.get_array();
        if (array->size() != other.size())
            return false;
        for (std::size_t i = 0; i < array->size(); ++i) {
            if (!sameJSON((*array)[i], other[i]))
                return false;
        }
        return true;
    }
    if (const auto* object = a.if_object()) {
        const auto& other = b.get_object();
        if (object->size() != other.size())
            return false;
        for (const auto& member : *object) {
            const auto* found = other.if_contains(member.key());
            if (!found || !sameJSON(member.value(), *found))
                return false;
        }
        return true;
    }
    return a == b;
}

} // namespace fuzz
