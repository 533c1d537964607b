#pragma once

// Shared by the fuzz targets: each defines LLVMFuzzerTestOneInput in its own
// <Name>Fuzz.cpp, built by scripts/fuzz.sh for libFuzzer and, in the normal
// build, by CorpusTests.cpp for its corpus (fuzz/corpus/<name>/).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <boost/json/value.hpp>

#include "foundation/coding/Coding.h"

#include <unistd.h>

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

// An input taken apart front to back: bytes, fixed-size values, lines. What is missing once
// the input runs out reads as zero bytes, so every input gives every piece.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : rest_(text(data, size))
    {
    }

    std::uint8_t byte() { return value<std::uint8_t>(); }

    template <typename T> T value()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof(T)] = {};
        const auto count = std::min(sizeof(T), rest_.size());
        std::memcpy(bytes, rest_.data(), count);
        rest_.remove_prefix(count);
        T made;
        std::memcpy(&made, bytes, sizeof(T));
        return made;
    }

    // Up to the next line feed, which is taken but not returned; the rest without one.
    std::string_view line()
    {
        const auto end = rest_.find('\n');
        const auto taken = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        return taken;
    }

    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

// Whatever decodes as a T encodes, decodes again to an equal value and encodes again to the
// same text. Gives the decoded value, when the text decodes.
template <foundation::coding::Codable T, typename Equal = std::equal_to<>>
std::optional<T> checkRoundTrip(std::string_view text,
    foundation::coding::DateStrategy dates = foundation::coding::DateStrategy::iso8601, Equal equal = {})
{
    using namespace foundation::coding;
    auto first = decode<T>(text, {.dates = dates});
    if (first.isFailure())
        return std::nullopt;
    const auto written = encode(first.value(), {.dates = dates});
    // Fields written always (lenient ones) may add levels of their own to a value read at the
    // nesting limit; that alone may keep it from writing.
    if (written.isFailure() && written.error().debugDescription.find("nested deeper") != std::string::npos)
        return std::nullopt;
    check(written.isSuccess(), "a decoded value encodes");
    const auto second = decode<T>(written.value(), {.dates = dates});
    check(second.isSuccess(), "an encoded value decodes");
    check(equal(second.value(), first.value()), "decode, encode, decode gives an equal value");
    const auto rewritten = encode(second.value(), {.dates = dates});
    check(rewritten.isSuccess() && rewritten.value() == written.value(), "encoding again gives the same text");
    return std::move(first).value();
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

// A folder of the run's own under the temporary folder ("<name>-<process>"), made at the first
// call and removed with everything in it when the process ends; one per process (the first name).
inline const std::filesystem::path& processFolder(std::string_view name)
{
    static const std::filesystem::path folder = [name] {
        auto path = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    // Registered after the folder's path was made, so it runs before the path is destroyed.
    static const bool cleanup = (std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }),
        true);
    (void)cleanup;
    return folder;
}

} // namespace fuzz
