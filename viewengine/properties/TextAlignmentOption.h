#pragma once

#include <cstdint>
#include <optional>

#include "foundation/coding/RawValues.h"

namespace platform::ui {
enum class TextAlignment : std::uint8_t;
enum class ContentSizeCategory : std::uint8_t;
} // namespace platform::ui

namespace vitrane::ui {

// How the lines of a multi-line text line up.
enum class TextAlignmentOption { center, trailing, leading };

constexpr auto rawValues(TextAlignmentOption)
{
    using T = TextAlignmentOption;
    return foundation::rawValueTable<T>({{T::center, "center"}, {T::trailing, "trailing"}, {T::leading, "leading"}});
}

platform::ui::TextAlignment textAlignment(TextAlignmentOption option);

// The alignment a node's text takes at the reader's text size: the accessibility alignment once
// the size is larger than the node's threshold, else the ordinary one. Without a threshold or a
// size the ordinary one.
platform::ui::TextAlignment effectiveMultilineTextAlignment(TextAlignmentOption alignment,
    TextAlignmentOption accessibilityAlignment, std::optional<platform::ui::ContentSizeCategory> threshold,
    std::optional<platform::ui::ContentSizeCategory> sizeCategory);

} // namespace vitrane::ui
