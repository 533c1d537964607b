#pragma once

#include <optional>

#include "platform/ui/description/View.h"
#include "platform/ui/graphics/Color.h"

namespace platform::ui {

class BodyContext;

// The colour controls draw their active parts in (a slider's track, a borderless button, a
// focused field's border, a chevron): the accent colour unless tint() set another.
struct TintKey {
    using Value = std::optional<Color>;
    static constexpr const char* name = "tint";
    static Value defaultValue() { return std::nullopt; }
};

View tint(const View& view, std::optional<Color> color);
// The tint in force for a control's body.
Color tintOf(const BodyContext& context);

} // namespace platform::ui
