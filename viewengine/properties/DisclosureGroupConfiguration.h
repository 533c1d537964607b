#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "foundation/coding/Codable.h"
#include "viewengine/properties/Identifiers.h"

namespace vitrane::ui {

// The platform's disclosure group, or one drawn with the node's own accessory view.
enum class DisclosureGroupViewStyle { default_, custom };

constexpr auto rawValues(DisclosureGroupViewStyle)
{
    return foundation::rawValueTable<DisclosureGroupViewStyle>(
        {{DisclosureGroupViewStyle::default_, "default"}, {DisclosureGroupViewStyle::custom, "custom"}});
}

// On which side of the label the content opens.
enum class DisclosureGroupExpansionLayout { bottom, top, leading, trailing };

constexpr auto rawValues(DisclosureGroupExpansionLayout)
{
    using L = DisclosureGroupExpansionLayout;
    return foundation::rawValueTable<L>(
        {{L::bottom, "bottom"}, {L::top, "top"}, {L::leading, "leading"}, {L::trailing, "trailing"}});
}

// On which side of the accessory the label sits.
enum class DisclosureGroupLabelPosition { trailing, leading, top, bottom };

constexpr auto rawValues(DisclosureGroupLabelPosition)
{
    using P = DisclosureGroupLabelPosition;
    return foundation::rawValueTable<P>(
        {{P::trailing, "trailing"}, {P::leading, "leading"}, {P::top, "top"}, {P::bottom, "bottom"}});
}

std::string_view displayName(DisclosureGroupViewStyle style);
std::string_view displayName(DisclosureGroupExpansionLayout layout);
std::string_view displayName(DisclosureGroupLabelPosition position);
// The look of a disclosure group node.
struct DisclosureGroupConfiguration {
    DisclosureGroupViewStyle style = DisclosureGroupViewStyle::default_;
    // Degrees the accessory turns while the group is open.
    double accessoryViewRotationAngle = 90;
    DisclosureGroupExpansionLayout expansionLayout = DisclosureGroupExpansionLayout::bottom;
    DisclosureGroupLabelPosition labelPosition = DisclosureGroupLabelPosition::trailing;

    // The configuration a node takes when it is made, so also a decoded node whose JSON has no
    // usable one. It can be changed (from any thread); a change reaches the nodes made or decoded
    // afterwards, never a node that exists.
    static DisclosureGroupConfiguration defaultValue();
    static void setDefaultValue(const DisclosureGroupConfiguration& configuration);
    // The shared default while it is not the starting one (the fixed values above); nothing,
    // without taking a lock, while it is.
    static std::optional<DisclosureGroupConfiguration> changedDefaultValue();

    bool operator==(const DisclosureGroupConfiguration&) const = default;
    std::size_t hashValue() const;

    // Lenient per key, each unreadable key falling back to the fixed values above (not to the
    // changeable default); all four always written.
    static const foundation::coding::RecordCoding<DisclosureGroupConfiguration>& coding();
};

} // namespace vitrane::ui
