#pragma once

#include <cstddef>

#include "foundation/coding/Codable.h"

namespace vitrane::ui {

// The look of a menu node.
struct MenuConfiguration {
    enum class Style { default_, button, borderlessButton };
    friend constexpr auto rawValues(Style)
    {
        return foundation::rawValueTable<Style>(
            {{Style::default_, "Default"}, {Style::button, "Button"}, {Style::borderlessButton, "BorderlessButton"}});
    }

    enum class IndicatorVisibility { automatic, visible, hidden };
    friend constexpr auto rawValues(IndicatorVisibility)
    {
        using V = IndicatorVisibility;
        return foundation::rawValueTable<V>(
            {{V::automatic, "Automatic"}, {V::visible, "Visible"}, {V::hidden, "Hidden"}});
    }

    Style menuStyle = Style::default_;
    IndicatorVisibility indicatorVisibility = IndicatorVisibility::automatic;

    bool operator==(const MenuConfiguration&) const = default;
    std::size_t hashValue() const;

    // Lenient per key; both always written.
    static const foundation::coding::RecordCoding<MenuConfiguration>& coding();
};

} // namespace vitrane::ui
