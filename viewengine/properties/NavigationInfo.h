#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/coding/Codable.h"

namespace vitrane::ui {

class ContentProvider;

// The raw values of the navigation enumerations are stored data and not uniform in case.
// Cases named after a keyword carry a trailing underscore.
enum class NavigationBarTitleDisplayMode { automatic, inline_, large };

constexpr auto rawValues(NavigationBarTitleDisplayMode)
{
    using M = NavigationBarTitleDisplayMode;
    return foundation::rawValueTable<M>({{M::automatic, "Automatic"}, {M::inline_, "Inline"}, {M::large, "large"}});
}

enum class NavigationStyle { default_, stack, doubleColumn };

constexpr auto rawValues(NavigationStyle)
{
    using S = NavigationStyle;
    return foundation::rawValueTable<S>(
        {{S::default_, "Default"}, {S::stack, "Stack (Tavos)"}, {S::doubleColumn, "Double Column"}});
}

enum class NavigationBarBackgroundVisibility { automatic, visible, hidden };

constexpr auto rawValues(NavigationBarBackgroundVisibility)
{
    using V = NavigationBarBackgroundVisibility;
    return foundation::rawValueTable<V>({{V::automatic, "automatic"}, {V::visible, "visible"}, {V::hidden, "hidden"}});
}

std::string_view displayName(NavigationBarBackgroundVisibility visibility);

// A node's navigation-bar settings. An empty title binding means the node has no title.
struct NavigationInfo {
    bool barBackButtonHidden = false;
    bool barHidden = false;
    NavigationBarTitleDisplayMode barTitleDisplayMode = NavigationBarTitleDisplayMode::automatic;
    std::string titleBindingIdentifier;
    NavigationStyle viewStyle = NavigationStyle::default_;
    NavigationBarBackgroundVisibility barBackgroundVisibility = NavigationBarBackgroundVisibility::automatic;

    // The text bound to the title binding, as the provider holds it (markup and tokens stay),
    // resolved for the blank node without state; empty without a title binding (the provider is
    // not asked).
    std::string title(const ContentProvider& contentProvider) const;

    bool operator==(const NavigationInfo&) const = default;
    std::size_t hashValue() const;

    // Lenient per key, written in full.
    static const foundation::coding::RecordCoding<NavigationInfo>& coding();
};

} // namespace vitrane::ui
