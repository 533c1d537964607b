#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/coding/Codable.h"
#include "viewengine/properties/StringTokenBinding.h"
#include "viewengine/properties/ViewType.h"

namespace platform::ui {
enum class AccessibilityChildBehavior : std::uint8_t;
}

namespace vitrane::ui {

// The one trait a node can declare to the screen reader.
enum class QVUIAccessibilityTrait {
    button,
    link,
    image,
    staticText,
    summaryElement,
    allowsDirectInteraction,
    causesPageTurn,
    header,
    modal,
    selected,
};

constexpr auto rawValues(QVUIAccessibilityTrait)
{
    using T = QVUIAccessibilityTrait;
    return foundation::rawValueTable<T>({{T::button, "button"}, {T::link, "link"}, {T::image, "image"},
        {T::staticText, "staticText"}, {T::summaryElement, "summaryElement"},
        {T::allowsDirectInteraction, "allowsDirectInteraction"}, {T::causesPageTurn, "causesPageTurn"},
        {T::header, "header"}, {T::modal, "modal"}, {T::selected, "selected"}});
}

std::string_view displayName(QVUIAccessibilityTrait trait);
// The UI runtime's accessibility trait of a trait (the word that accessibilityAddTraits takes):
// "isButton", "isLink", "isImage", "isStaticText", "isSummaryElement", "allowsDirectInteraction",
// "causesPageTurn", "isHeader", "isModal", "isSelected".
std::string_view accessibilityTraits(QVUIAccessibilityTrait trait);
// The runtime trait a view of a kind has by default, in the same words: "isImage" for images and
// system images, "isStaticText" for texts, "isButton" for buttons; empty for every other kind.
std::string_view defaultAccessibilityTraits(ViewType viewType);

// How the accessibility elements of a node's children are combined.
enum class QVUIAccessibilityChildBehaviour { ignore, contain, combine };

constexpr auto rawValues(QVUIAccessibilityChildBehaviour)
{
    using B = QVUIAccessibilityChildBehaviour;
    return foundation::rawValueTable<B>({{B::ignore, "ignore"}, {B::contain, "contain"}, {B::combine, "combine"}});
}

std::string_view displayName(QVUIAccessibilityChildBehaviour behaviour);
// The UI runtime's child behaviour of the same name.
platform::ui::AccessibilityChildBehavior accessibilityChildBehavior(QVUIAccessibilityChildBehaviour behaviour);

// Whether a node is exposed to accessibility.
enum class AccessibilityVisibility { inherited, enabled, disabled };

constexpr auto rawValues(AccessibilityVisibility)
{
    using V = AccessibilityVisibility;
    return foundation::rawValueTable<V>(
        {{V::inherited, "inherited"}, {V::enabled, "enabled"}, {V::disabled, "disabled"}});
}

std::string_view displayName(AccessibilityVisibility visibility);

// How a node presents itself to the screen reader. Label and hint are binding identifiers,
// resolved through the content provider, with their tokens replaced by bound values.
struct AccessibilityInfo {
    std::optional<std::string> accessibilityLabel;
    std::optional<std::string> accessibilityHint;
    std::optional<std::string> accessibilityName;
    std::optional<std::string> accessibilityID;
    std::optional<QVUIAccessibilityTrait> accessibilityTrait;
    std::optional<QVUIAccessibilityChildBehaviour> accessibilityChildBehaviour;
    // The node keeps its colours when the system inverts colours.
    bool accessibilityIgnoresInvertColors = false;
    // Reading-order priority.
    double accessibilitySortPriority = 0;
    std::vector<StringTokenBinding> accessibilityLabelTokens;
    std::vector<StringTokenBinding> accessibilityHintTokens;

    bool operator==(const AccessibilityInfo&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<AccessibilityInfo>& coding();
};

} // namespace vitrane::ui
