#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace vitrane::ui {

// The value listed under a name, matched exactly (case-sensitive); none for any other text.
template <typename Value, std::size_t N>
constexpr std::optional<Value> valueNamed(const std::pair<std::string_view, Value> (&names)[N], std::string_view name)
{
    for (const auto& [text, value] : names) {
        if (text == name)
            return value;
    }
    return std::nullopt;
}

} // namespace vitrane::ui
