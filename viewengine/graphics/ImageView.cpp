#include "viewengine/graphics/ImageView.h"

#include "foundation/coding/RawValues.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/modifiers/MediaSelfSizingModifiers.h"
#include "viewengine/modifiers/SpacingModifiers.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataBackground.h"
#include "viewengine/node/ViewDataOptions.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

namespace {

platform::ui::ImageInterpolation platformInterpolation(ImageInterpolation interpolation)
{
    switch (interpolation) {
    case ImageInterpolation::none:
        return platform::ui::ImageInterpolation::none;
    case ImageInterpolation::low:
        return platform::ui::ImageInterpolation::low;
    case ImageInterpolation::medium:
        return platform::ui::ImageInterpolation::medium;
    case ImageInterpolation::high:
        return platform::ui::ImageInterpolation::high;
    }
    return platform::ui::ImageInterpolation::none;
}

} // namespace

bool ImageView::shouldShowImage() const
{
    const ImageClass wanted = resolvedValue(*this, &ViewData::showForImageClass);
    if (wanted == ImageClass::default_)
        return true;
    const auto declared = contentProvider().imageClass(data().content(), data());
    if (!declared)
        return true;
    const auto parsed = foundation::fromRawValue<ImageClass>(*declared);
    return !parsed || *parsed == wanted;
}

platform::ui::View ImageView::body(platform::ui::BodyContext& context) const
{
    const auto settings = observe(context);
    if (!shouldShowImage())
        return platform::ui::EmptyView();

    const auto binding = resolvedValue(*this, &ViewData::content);
    platform::ui::Image image
        = imageOf(contentProvider().image(binding, data(), settings ? settings->stateProperties : StateProperties{}))
              .resizable();
    if (resolvedValue(*this, [](const ViewData& node) { return isTemplateRenderingMode(node); }))
        image = image.renderingMode(platform::ui::ImageRenderingMode::templateImage);
    const auto interpolation = resolvedValue(*this, [](const ViewData& node) { return interpolationValue(node); });
    if (interpolation != interpolationValue(ViewData::defaultNode()))
        image = image.interpolation(platformInterpolation(interpolation));
    if (resolvedValue(*this, &ViewData::antialiased))
        image = image.antialiased(true);

    platform::ui::View view = applyModifiers(image, [&] {
        QVModifiers modifiers;
        modifiers.push_back(std::make_unique<AspectRatioModifier>(data_, contentProvider_));
        return modifiers;
    }());
    const Appearance appearance = environmentAppearance(context);
    if (const auto tint = resolvedColor(NodeColor::color, appearance))
        view = view.foregroundColor(*tint);
    view = view.layoutPriority(5);
    QVModifiers sizing;
    sizing.push_back(std::make_unique<ImageSelfSizingModifier>(data_, contentProvider_));
    return withCommonBehaviour(applyModifiers(view, sizing), settings);
}

} // namespace vitrane::ui
