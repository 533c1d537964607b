#include "viewengine/node/ViewDataBackground.h"

#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/description/View.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/BackgroundImageInfo.h"
#include "viewengine/properties/BackgroundStyle.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/properties/GradientInfo.h"
#include "viewengine/provider/ContentImage.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

using platform::ui::Color;
using platform::ui::Image;
using platform::ui::Shape;
using platform::ui::ShapeView;
using platform::ui::View;

View backgroundView(const ViewData& node, const ContentProvider& contentProvider, Appearance appearance)
{
    const auto color
        = [&] { return resolvedValue(node, &ViewData::color, contentProvider).color(contentProvider, appearance); };
    switch (resolvedValue(node, &ViewData::backgroundStyle, contentProvider)) {
    case BackgroundStyle::solid:
        if (const auto fill = color())
            return View(*fill);
        return View();
    case BackgroundStyle::linearGradient:
        return View(
            resolvedValue(node, &ViewData::gradient, contentProvider).linearGradient(contentProvider, appearance));
    case BackgroundStyle::capsule:
        return ShapeView(Shape::capsule(platform::ui::RoundedCornerStyle::continuous))
            .fill(color().value_or(Color::black()));
    case BackgroundStyle::circle:
        return ShapeView(Shape::circle()).fill(color().value_or(Color::black()));
    case BackgroundStyle::image:
        return backgroundImage(node, contentProvider);
    }
    return View();
}

View backgroundImage(const ViewData& node, const ContentProvider& contentProvider)
{
    const auto info = resolvedValue(node, &ViewData::backgroundImageInfo, contentProvider);
    if (info.imageBinding.empty())
        return View();
    auto image = imageOf(contentProvider.image(info.imageBinding, node, StateProperties{}));
    const View view = imageWithAspectRatio(info.isResizable ? image.resizable() : image,
        info.aspectRatioContentMode.has_value(), info.aspectRatioContentMode);
    return view.clipped(false)
        .accessibilityIgnoresInvertColors(info.ignoreAccessibilityInvertColor)
        .accessibilityHidden(true)
        .environment<platform::ui::AccessibilityEnabledKey>(false);
}

View imageWithAspectRatio(const View& image, bool applies, std::optional<ContentMode> contentMode)
{
    if (!applies)
        return image;
    return image.aspectRatio(std::nullopt,
        contentMode == ContentMode::fit ? platform::ui::ContentMode::fit : platform::ui::ContentMode::fill);
}

Image imageOf(const ContentImage& image)
{
    switch (image.kind) {
    case ContentImage::Kind::file:
        return Image::file(image.path.string());
    case ContentImage::Kind::data:
        return Image::data(image.bytes ? *image.bytes : std::vector<std::uint8_t>{});
    case ContentImage::Kind::empty:
        return Image::data({}, "empty");
    case ContentImage::Kind::named:
        if (auto bytes = ContentImage::assetBytes(image.name))
            return Image::data(*bytes, image.name);
        break;
    }
    return Image::placeholder();
}

} // namespace vitrane::ui
