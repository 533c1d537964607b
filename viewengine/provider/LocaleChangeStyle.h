#pragma once

#include <string_view>

#include "foundation/coding/RawValues.h"

namespace vitrane::ui {

// How a change-locale action picks the new locale.
enum class LocaleChangeStyle {
    toggle, // on to the package's next locale
    set, // the locale named by a bound content value
};

constexpr auto rawValues(LocaleChangeStyle)
{
    return foundation::rawValueTable<LocaleChangeStyle>(
        {{LocaleChangeStyle::toggle, "Toggle"}, {LocaleChangeStyle::set, "Set"}});
}

// The raw value doubles as the builder's label.
constexpr std::string_view displayName(LocaleChangeStyle style)
{
    return foundation::rawValue(style);
}

} // namespace vitrane::ui
