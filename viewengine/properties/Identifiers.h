#pragma once

#include <concepts>
#include <string_view>

#include "foundation/coding/RawValues.h"

namespace vitrane::ui {

// The builder's identifier of a case of an enumeration with text raw values: its raw value.
template <foundation::RawRepresentable E>
requires std::same_as<typename decltype(rawValues(E{}))::RawValue, std::string_view>
constexpr std::string_view identifier(E value)
{
    return foundation::rawValue(value);
}

} // namespace vitrane::ui
