#pragma once

#include <cstddef>

#include "foundation/coding/Codable.h"
#include "viewengine/properties/ColorInfo.h"

namespace vitrane::ui {

enum class PageTabIndicatorColorScheme { default_, light, dark };

constexpr auto rawValues(PageTabIndicatorColorScheme)
{
    using S = PageTabIndicatorColorScheme;
    return foundation::rawValueTable<S>({{S::default_, "Default"}, {S::light, "Light"}, {S::dark, "Dark"}});
}

enum class PageTabIndicatorBackgroundStyle { automatic, minimal, prominent };

constexpr auto rawValues(PageTabIndicatorBackgroundStyle)
{
    using S = PageTabIndicatorBackgroundStyle;
    return foundation::rawValueTable<S>(
        {{S::automatic, "Automatic"}, {S::minimal, "Minimal"}, {S::prominent, "Prominent"}});
}

// The look of a paged tab view's page indicator. Nothing on this platform draws it; it is read,
// compared and written back with the node.
struct PageTabInfo {
    ColorInfo indicatorTintColor = ColorInfo("white", 0, 0, 0, 1, "", ColorSelection::system);
    double pageControlBottomPadding = 16;
    PageTabIndicatorColorScheme colorScheme = PageTabIndicatorColorScheme::default_;
    PageTabIndicatorBackgroundStyle backgroundStyle = PageTabIndicatorBackgroundStyle::automatic;

    bool operator==(const PageTabInfo&) const = default;
    std::size_t hashValue() const;

    // Lenient per key, written in full. The older key "pageControlOffset" is read, wins over
    // "pageControlBottomPadding" and is never written.
    static const foundation::coding::RecordCoding<PageTabInfo>& coding();
};

} // namespace vitrane::ui
