#pragma once

#include <string_view>

#include "platform/ui/graphics/Alignment.h"

namespace vitrane::ui {

// Alignments that nodes name with plain texts, matched exactly; "center", the empty text and any
// other text give center.
// "top", "bottom", "leading", "trailing", "topLeading", "bottomLeading", "topTrailing", "bottomTrailing".
platform::ui::Alignment alignmentFromName(std::string_view name);
// "leading", "trailing".
platform::ui::HorizontalAlignment horizontalAlignmentFromName(std::string_view name);
// "top", "bottom", "firstTextBaseline", "lastTextBaseline".
platform::ui::VerticalAlignment verticalAlignmentFromName(std::string_view name);

} // namespace vitrane::ui
