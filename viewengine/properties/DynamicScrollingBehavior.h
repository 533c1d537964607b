#pragma once

#include <optional>
#include <string_view>

#include "foundation/coding/Codable.h"
#include "viewengine/properties/Identifiers.h"
#include "viewengine/properties/SizeCategories.h"

namespace vitrane::ui {

// Whether a node's content goes into a scroll view when it would not fit: whenever it does not fit
// along its axis, or when the user's text size is above a threshold.
struct DynamicScrollingBehavior {
    enum class TriggerType { automatic, dynamicType };
    friend constexpr auto rawValues(TriggerType)
    {
        return foundation::rawValueTable<TriggerType>(
            {{TriggerType::automatic, "Automatic"}, {TriggerType::dynamicType, "Dynamic Type"}});
    }

    bool isEnabled = false;
    TriggerType triggerType = TriggerType::automatic;
    // The threshold of the dynamic-type trigger: scrolling starts above it.
    std::optional<DynamicTypeSize> scrollForSizeCategoryLargerThan;

    // The shared default: off, automatic, no threshold.
    static const DynamicScrollingBehavior& defaultValue();

    // How the content is shown at the environment's text size.
    enum class Scrolling {
        none, // unchanged
        ifNeeded, // the content itself when it fits along the axis, else inside a scroll view
        always, // inside a scroll view
    };
    Scrolling scrolling(DynamicTypeSize environmentSize) const;

    bool operator==(const DynamicScrollingBehavior&) const = default;

    // Lenient per key; each field written only when it differs from the default.
    static const foundation::coding::RecordCoding<DynamicScrollingBehavior>& coding();
};

// The older form of the threshold, a node's own size category: it turns a default behaviour into
// scrolling above the dynamic type size of that category. A behaviour of the node's own is kept.
DynamicScrollingBehavior withLegacyScrollThreshold(
    const DynamicScrollingBehavior& behavior, std::optional<ContentSizeCategory> legacyThreshold);

} // namespace vitrane::ui
