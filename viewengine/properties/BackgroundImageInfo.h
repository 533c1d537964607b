#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/coding/Codable.h"

namespace vitrane::ui {

// How an image keeps its aspect ratio in the space it is given.
enum class ContentMode { fit, fill };

constexpr auto rawValues(ContentMode)
{
    return foundation::rawValueTable<ContentMode>({{ContentMode::fit, "fit"}, {ContentMode::fill, "fill"}});
}

std::string_view displayName(ContentMode mode);

// The bound image drawn behind a node whose background style is an image.
struct BackgroundImageInfo {
    // Empty: no background image.
    std::string imageBinding;
    // The image stretches to the node's size.
    bool isResizable = true;
    // When set, the image keeps its aspect ratio and fits into or fills the node.
    std::optional<ContentMode> aspectRatioContentMode;
    // The image keeps its colours when the system inverts colours.
    bool ignoreAccessibilityInvertColor = true;

    // The shared default description, the reference of sparse writing.
    static const BackgroundImageInfo& defaultValue();

    bool operator==(const BackgroundImageInfo&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<BackgroundImageInfo>& coding();
};

} // namespace vitrane::ui
