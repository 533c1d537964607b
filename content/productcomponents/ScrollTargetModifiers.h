#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "platform/ui/description/View.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/ScrollBehaviors.h"

namespace vitrane::ui {
class ContentProvider;
}

namespace vitrane::core {

class PackageContentProvider;

namespace detail {
// The face through which a provider of either kind resolves a node's variations.
const ui::ContentProvider& variationFace(const PackageContentProvider& provider);
inline const ui::ContentProvider& variationFace(const ui::ContentProvider& provider)
{
    return provider;
}
platform::ui::View applyingScrollTarget(const platform::ui::View& content, ui::ScrollViewTargetBehavior behavior);
platform::ui::View applyingScrollTargetLayout(const platform::ui::View& content, ui::ScrollViewTargetBehavior behavior);
} // namespace detail

// Where a drag lets a scroll view come to rest, by the node's scroll-target behaviour (variations
// applied through the provider): freely, on pages of its visible size, or on the children of its
// scroll-target layout. The same outcome as the view engine's modifier of this name, in a form
// that takes any provider type and no modifier chain.
template <typename Provider> class ScrollTargetModifier {
public:
    ScrollTargetModifier(std::shared_ptr<ui::ViewData> data, std::shared_ptr<Provider> contentProvider)
        : data_(std::move(data))
        , contentProvider_(std::move(contentProvider))
    {
    }

    platform::ui::View body(const platform::ui::View& content) const
    {
        if (!data_ || !contentProvider_)
            return content;
        return detail::applyingScrollTarget(content,
            ui::resolvedValue(*data_, &ui::ViewData::scrollTargetBehavior, detail::variationFace(*contentProvider_)));
    }

private:
    std::shared_ptr<ui::ViewData> data_;
    std::shared_ptr<Provider> contentProvider_;
};

// Marks the scrolled stack as the layout whose children are the targets, while the node's
// behaviour is view-aligned.
template <typename Provider> class ScrollTargetLayoutModifier {
public:
    ScrollTargetLayoutModifier(std::shared_ptr<ui::ViewData> data, std::shared_ptr<Provider> contentProvider)
        : data_(std::move(data))
        , contentProvider_(std::move(contentProvider))
    {
    }

    platform::ui::View body(const platform::ui::View& content) const
    {
        if (!data_ || !contentProvider_)
            return content;
        return detail::applyingScrollTargetLayout(content,
            ui::resolvedValue(*data_, &ui::ViewData::scrollTargetBehavior, detail::variationFace(*contentProvider_)));
    }

private:
    std::shared_ptr<ui::ViewData> data_;
    std::shared_ptr<Provider> contentProvider_;
};

} // namespace vitrane::core
