#include "viewengine/graphics/SystemImageView.h"

#include "platform/ui/description/Primitives.h"
#include "platform/ui/layout/SymbolCatalogue.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/modifiers/FontModifiers.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataLayout.h"
#include "viewengine/provider/SystemImage.h"

namespace vitrane::ui {

bool SystemImageView::isResizable() const
{
    return resolvedValue(*this, [](const ViewData& node) {
        const ViewData& blank = ViewData::defaultNode();
        return effectiveFrameWidth(node, nullptr) != effectiveFrameWidth(blank, nullptr)
            || effectiveFrameHeight(node, nullptr) != effectiveFrameHeight(blank, nullptr);
    });
}

std::optional<platform::ui::Color> SystemImageView::symbolColor(Appearance appearance) const
{
    return resolvedColor(NodeColor::color, appearance);
}

platform::ui::View SystemImageView::body(platform::ui::BodyContext& context) const
{
    const auto settings = observe(context);
    platform::ui::installSymbolCatalogue();
    platform::ui::Image symbol = systemImage(std::nullopt, data(), contentProvider());
    if (isResizable())
        symbol = symbol.resizable();
    platform::ui::View view = symbol;
    if (const auto color = symbolColor(environmentAppearance(context)))
        view = view.foregroundColor(*color);
    QVModifiers modifiers;
    modifiers.push_back(std::make_unique<FontModifier>(data_, contentProvider_));
    modifiers.push_back(std::make_unique<ImageScaleModifier>(data_, contentProvider_));
    return withCommonBehaviour(applyModifiers(view, modifiers), settings);
}

} // namespace vitrane::ui
