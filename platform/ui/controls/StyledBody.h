#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/ui/description/Component.h"
#include "platform/ui/runtime/BodyContext.h"

namespace platform::ui {

// Runs a style's makeBody as a view of its own, so that the state a style keeps lasts as long
// as the control it draws keeps its identity. Internal to platform/ui's controls.
template <typename Style, typename Configuration> struct StyledBody : Component {
    std::shared_ptr<const Style> style;
    Configuration configuration;
    std::string shownArguments;

    StyledBody(std::shared_ptr<const Style> s, Configuration c, std::string arguments = {})
        : style(std::move(s))
        , configuration(std::move(c))
        , shownArguments(std::move(arguments))
    {
    }
    View body(BodyContext& context) const override { return style->makeBody(configuration, context); }
    std::string name() const override { return style->name(); }
    std::string arguments() const override { return shownArguments; }
};

} // namespace platform::ui
