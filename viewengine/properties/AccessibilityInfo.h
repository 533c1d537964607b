#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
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

// An accessibility trait of the UI runtime; the raw value is the word its accessibility modifiers
// take (View::accessibilityAddTraits, accessibilityRemoveTraits).
enum class AccessibilityTrait : std::uint8_t {
    isButton,
    isLink,
    isImage,
    isStaticText,
    isSummaryElement,
    allowsDirectInteraction,
    causesPageTurn,
    isHeader,
    isModal,
    isSelected,
};

constexpr auto rawValues(AccessibilityTrait)
{
    using T = AccessibilityTrait;
    return foundation::rawValueTable<T>({{T::isButton, "isButton"}, {T::isLink, "isLink"}, {T::isImage, "isImage"},
        {T::isStaticText, "isStaticText"}, {T::isSummaryElement, "isSummaryElement"},
        {T::allowsDirectInteraction, "allowsDirectInteraction"}, {T::causesPageTurn, "causesPageTurn"},
        {T::isHeader, "isHeader"}, {T::isModal, "isModal"}, {T::isSelected, "isSelected"}});
}

// A set of the UI runtime's accessibility traits.
class AccessibilityTraits {
public:
    constexpr AccessibilityTraits() = default;
    constexpr AccessibilityTraits(std::initializer_list<AccessibilityTrait> traits)
    {
        for (const auto trait : traits)
            insert(trait);
    }

    constexpr void insert(AccessibilityTrait trait) { bits_ |= bit(trait); }
    constexpr bool contains(AccessibilityTrait trait) const { return (bits_ & bit(trait)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    bool operator==(const AccessibilityTraits&) const = default;

    // The traits' words in case order, separated by spaces, as the accessibility modifiers take
    // them; empty for no trait.
    std::string text() const;

private:
    static constexpr std::uint16_t bit(AccessibilityTrait trait)
    {
        return static_cast<std::uint16_t>(1U << static_cast<unsigned>(trait));
    }
    std::uint16_t bits_ = 0;
};

// The one runtime trait that stands for a declared trait.
AccessibilityTraits accessibilityTraits(QVUIAccessibilityTrait trait);
// The traits a view of a kind has by default: images and system images are images, texts static
// texts, buttons buttons; nothing else has any.
AccessibilityTraits defaultAccessibilityTraits(ViewType viewType);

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
