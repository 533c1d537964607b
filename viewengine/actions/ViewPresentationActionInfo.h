#pragma once

#include "foundation/coding/Codable.h"
#include <cstddef>

namespace vitrane::ui {

// Presents (true) or dismisses (false) what the addressed view presents: a modal, a popover,
// a navigation destination.
struct ViewPresentationActionInfo {
    bool isPresented = false;

    bool operator==(const ViewPresentationActionInfo&) const = default;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<ViewPresentationActionInfo>& coding();
};

} // namespace vitrane::ui
