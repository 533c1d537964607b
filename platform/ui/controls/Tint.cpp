#include "platform/ui/controls/Tint.h"

#include "platform/ui/runtime/BodyContext.h"

namespace platform::ui {

View tint(const View& view, std::optional<Color> color)
{
    return view.environment<TintKey>(color);
}

Color tintOf(const BodyContext& context)
{
    return context.environment<TintKey>().value_or(Color::accentColor());
}

} // namespace platform::ui
