#pragma once

#include <string>
#include <string_view>

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include "foundation/coding/Coding.h"

namespace testsupport {

// A T read from JSON text; a failure fails the test and gives a default-made T.
template <typename T> T decoded(const std::string& json)
{
    auto result = foundation::coding::decode<T>(json);
    EXPECT_TRUE(result.isSuccess()) << json << ": " << (result.isFailure() ? result.error().description() : "");
    return result.isSuccess() ? result.value() : T{};
}

// Whether JSON text fails to read as a T.
template <typename T> bool failsToDecode(const std::string& json)
{
    return foundation::coding::decode<T>(json).isFailure();
}

// A value written as JSON; a failure fails the test and gives null.
template <typename T> boost::json::value encoded(const T& value)
{
    auto result = foundation::coding::encodeValue(value);
    EXPECT_TRUE(result.isSuccess()) << (result.isFailure() ? result.error().description() : "");
    return result.isSuccess() ? result.value() : boost::json::value{};
}

// A value written and read back.
template <typename T> T roundTripped(const T& value)
{
    return decoded<T>(boost::json::serialize(encoded(value)));
}

// Expects a value to read back equal (and to hash alike, for records that hash).
template <typename T> void expectRoundTrip(const T& value)
{
    const auto back = roundTripped(value);
    EXPECT_EQ(back, value) << boost::json::serialize(encoded(value));
    if constexpr (requires { value.hashValue(); }) {
        EXPECT_EQ(back.hashValue(), value.hashValue());
    }
}

inline boost::json::value parsedJson(std::string_view text)
{
    return boost::json::parse(text);
}

} // namespace testsupport
