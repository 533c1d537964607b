#include "app/settings/TrailingIconLabelStyle.h"

#include <string>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"

namespace vitrane::app {

namespace ui = platform::ui;

ui::View TrailingIconLabelStyle::makeBody(const LabelConfiguration& configuration) const
{
    return ui::HStack(ui::VerticalAlignment::center, std::nullopt, {configuration.title, configuration.icon});
}

ui::View statusDot(StatusDot dot)
{
    const ui::Color color = dot == StatusDot::green ? ui::Color::green()
        : dot == StatusDot::red                     ? ui::Color::red()
                                                    : ui::Color::black();
    const char* name = dot == StatusDot::green ? "green" : dot == StatusDot::red ? "red" : "black";
    return ui::Image::symbol("circle.fill").foregroundColor(color).accessibilityLabel(name);
}

ui::View statusLabel(const std::string& text, StatusDot dot)
{
    return TrailingIconLabelStyle().makeBody({ui::Text(text), statusDot(dot)});
}

} // namespace vitrane::app
