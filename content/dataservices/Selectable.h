#pragma once

#include <concepts>
#include <string>

namespace vitrane::core {

// An item offered for selection in a picker: a key that identifies it, the text shown for it, and
// a way to make one from a typed-in value and a title.
template <typename T>
concept Selectable = requires(const T& item, std::string text)
{
    {
        item.selectionKey()
        } -> std::convertible_to<std::string>;
    {
        item.selectionValue()
        } -> std::convertible_to<std::string>;
    {
        T::fromSelection(text, text)
        } -> std::same_as<T>;
};

} // namespace vitrane::core
