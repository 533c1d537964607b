#pragma once

#include <string_view>

#include "foundation/coding/RawValues.h"

namespace vitrane::ui {

// Whether a scroll view bounces at its ends (vertically). The raw values are display words.
enum class QVUIScrollBounceBehavior { automatic, always, basedOnSize };

constexpr auto rawValues(QVUIScrollBounceBehavior)
{
    using B = QVUIScrollBounceBehavior;
    return foundation::rawValueTable<B>(
        {{B::automatic, "Automatic"}, {B::always, "Always"}, {B::basedOnSize, "Based on Size"}});
}

// Where scrolling comes to rest: freely, by pages, or aligned to the child views.
enum class ScrollViewTargetBehavior { normal, paging, viewAligned };

constexpr auto rawValues(ScrollViewTargetBehavior)
{
    using B = ScrollViewTargetBehavior;
    return foundation::rawValueTable<B>(
        {{B::normal, "normal"}, {B::paging, "paging"}, {B::viewAligned, "viewAligned"}});
}

std::string_view displayName(ScrollViewTargetBehavior behavior);

} // namespace vitrane::ui
