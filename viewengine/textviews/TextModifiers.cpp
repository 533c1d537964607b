#include "viewengine/textviews/TextModifiers.h"

#include <limits>

#include "platform/ui/description/Primitives.h"
#include "viewengine/layout/NodeBackground.h"
#include "viewengine/node/ViewDataBackground.h"
#include "viewengine/node/ViewDataText.h"
#include "viewengine/properties/BackgroundStyle.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/properties/GradientInfo.h"

namespace vitrane::ui {

using platform::ui::View;

std::optional<std::int64_t> LineLimitModifier::resolvedLimit() const
{
    const std::int64_t limit = resolvedValue(&ViewData::lineLimit);
    return limit >= 1 ? std::optional(limit) : std::nullopt;
}

bool LineLimitModifier::isApplicable() const
{
    // An absent limit differs from the blank node's -1 as much as any limit of 1 or more does.
    return resolvedLimit() != std::optional<std::int64_t>(ViewData::defaultNode().lineLimit());
}

View LineLimitModifier::body(const View& content) const
{
    if (!isApplicable())
        return content;
    const auto limit = resolvedLimit();
    if (!limit)
        return content.lineLimit(std::nullopt);
    return content.lineLimit(static_cast<int>(std::min<std::int64_t>(*limit, std::numeric_limits<int>::max())));
}

MultiLineModifier::MultiLineModifier(std::optional<platform::ui::ContentSizeCategory> sizeCategory,
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : QVModifier(std::move(data), std::move(contentProvider))
    , sizeCategory_(sizeCategory)
{
}

platform::ui::TextAlignment MultiLineModifier::resolvedAlignment() const
{
    return resolvedValue([this](const ViewData& node) { return effectiveMultilineTextAlignment(node, sizeCategory_); });
}

bool MultiLineModifier::isApplicable() const
{
    return resolvedAlignment() != effectiveMultilineTextAlignment(ViewData::defaultNode(), sizeCategory_);
}

View MultiLineModifier::body(const View& content) const
{
    if (!isApplicable())
        return content;
    return content.multilineTextAlignment(resolvedAlignment());
}

bool LineSpacingModifier::isApplicable() const
{
    return setsValue(&ViewData::lineSpacing);
}

View LineSpacingModifier::body(const View& content) const
{
    if (!isApplicable())
        return content;
    return content.lineSpacing(resolvedValue(&ViewData::lineSpacing));
}

bool TextColorModifier::isApplicable() const
{
    return setsValue(&ViewData::textColor) || setsValue(&ViewData::gradient);
}

View TextColorModifier::body(const View& content) const
{
    if (!isApplicable())
        return content;
    if (resolvedValue(&ViewData::foregroundStyle) == ForegroundStyle::linearGradient) {
        if (const auto gradient = nodeLinearGradient(data(), contentProvider()))
            return content.foregroundStyle(*gradient);
        return content;
    }
    // No colour: the default foreground colour, set explicitly.
    return content.foregroundColor(resolvedValue(&ViewData::textColor).color(contentProvider()));
}

bool TextBackgroundColorModifier::isApplicable() const
{
    return setsValue(&ViewData::color) || setsValue(&ViewData::gradient) || setsValue(&ViewData::backgroundStyle);
}

View TextBackgroundColorModifier::body(const View& content) const
{
    if (!isApplicable())
        return content;
    switch (resolvedValue(&ViewData::backgroundStyle)) {
    case BackgroundStyle::solid:
    case BackgroundStyle::capsule:
    case BackgroundStyle::circle:
        // A text's background is always its whole frame, whatever shape the style names.
        if (const auto colour = resolvedValue(&ViewData::color).color(contentProvider()))
            return content.background(View(*colour));
        return content;
    case BackgroundStyle::linearGradient:
        if (const auto gradient = nodeLinearGradient(data(), contentProvider()))
            return content.background(View(*gradient).ignoresSafeArea());
        return content;
    case BackgroundStyle::image:
        return content.background(backgroundImage(data(), contentProvider()));
    }
    return content;
}

bool MinimumScaleFactorModifier::isApplicable() const
{
    return setsValue(&ViewData::textMinimumScaleFactor);
}

View MinimumScaleFactorModifier::body(const View& content) const
{
    return content.minimumScaleFactor(resolvedValue(&ViewData::textMinimumScaleFactor));
}

} // namespace vitrane::ui
