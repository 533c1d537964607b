#pragma once

#include "foundation/coding/RawValues.h"

namespace vitrane::ui {

// How a node's modal button shows its modal content.
enum class ModalPresentationStyle { fullScreen, pageSheet, custom };

constexpr auto rawValues(ModalPresentationStyle)
{
    using M = ModalPresentationStyle;
    return foundation::rawValueTable<M>(
        {{M::fullScreen, "fullScreen"}, {M::pageSheet, "pageSheet"}, {M::custom, "custom"}});
}

} // namespace vitrane::ui
