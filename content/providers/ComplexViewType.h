#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/coding/RawValues.h"

namespace vitrane::ui {
class ViewData;
}

namespace vitrane::core {

// The kinds of complex view: a custom node whose content is one of these raw values (matched
// exactly) gets its view, and possibly a custom content provider, from the package content
// provider. The raw value travels in the node's content; the kind itself is never coded.
enum class ComplexViewType {
    carousel,
    textCollection,
    collectionPicker,
    revealer,
    qr,
    selfCheckout,
    personalizedCompare,
    pluralView,
    localeToggle,
    localeOverlay,
    offersProvider,
    offersFilter,
    offersDisplay,
    currentProductProvider,
    tradeInPicker,
    syncedAccessoriesProvider,
    resetCountdown,
    runtimeURLGenerator,
};

constexpr auto rawValues(ComplexViewType)
{
    using T = ComplexViewType;
    return foundation::rawValueTable<T>({
        {T::carousel, "carousel"},
        {T::textCollection, "textCollection"},
        {T::collectionPicker, "collectionPicker"},
        {T::revealer, "revealer"},
        {T::qr, "qr"},
        {T::selfCheckout, "selfCheckout"},
        {T::personalizedCompare, "personalizedCompare"},
        {T::pluralView, "pluralView"},
        {T::localeToggle, "localeToggle"},
        {T::localeOverlay, "localeOverlay"},
        {T::offersProvider, "offersProvider"},
        {T::offersFilter, "offersFilter"},
        {T::offersDisplay, "offersDisplay"},
        {T::currentProductProvider, "currentProductProvider"},
        {T::tradeInPicker, "tradeInPicker"},
        {T::syncedAccessoriesProvider, "syncedAccessoriesProvider"},
        {T::resetCountdown, "resetCountdown"},
        {T::runtimeURLGenerator, "runtimeURLGenerator"},
    });
}

// The kind of a raw value; none for any other text (no case folding, no trimming).
std::optional<ComplexViewType> complexViewType(std::string_view rawValue);
std::string_view rawValue(ComplexViewType type);
// Every kind, in declaration order.
std::array<ComplexViewType, 18> allComplexViewTypes();
// The kind of a node: none unless its view kind is custom, else the kind its content names.
std::optional<ComplexViewType> complexViewType(const ui::ViewData& viewData);

} // namespace vitrane::core
