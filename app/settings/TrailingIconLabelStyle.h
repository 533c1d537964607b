#pragma once

#include <cstdint>

#include "platform/ui/description/View.h"

namespace vitrane::app {

// What a label is made of: its title and its icon.
struct LabelConfiguration {
    platform::ui::View title;
    platform::ui::View icon;
};

// Lays a label out as its title followed by its icon, in a row centred vertically with the
// default spacing: the status rows of the settings window put their coloured dot after the text.
struct TrailingIconLabelStyle {
    platform::ui::View makeBody(const LabelConfiguration& configuration) const;
};

// The colour of a status dot: good, bad or not known.
enum class StatusDot : std::uint8_t { green, red, black };

// The symbol "circle.fill" in the dot's colour.
platform::ui::View statusDot(StatusDot dot);
// A status text with its dot after it (TrailingIconLabelStyle).
platform::ui::View statusLabel(const std::string& text, StatusDot dot);

} // namespace vitrane::app
