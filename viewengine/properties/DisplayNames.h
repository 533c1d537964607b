#pragma once

#include <cstddef>
#include <string_view>

namespace vitrane::ui {

// The builder's label of a case, from labels listed in the enumeration's declaration order.
template <typename E, std::size_t N>
constexpr std::string_view displayNameIn(const std::string_view (&names)[N], E value)
{
    const auto index = static_cast<std::size_t>(value);
    return index < N ? names[index] : std::string_view();
}

} // namespace vitrane::ui
