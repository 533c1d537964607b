#include "viewengine/textviews/TextGeneratorView.h"

#include <utility>

#include "platform/ui/description/Primitives.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"

namespace vitrane::ui {

TextGeneratorView::TextGeneratorView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::shared_ptr<CompositeSettings> settings)
    : settings_(std::move(settings))
    , data_(std::move(data))
    , contentProvider_(std::move(contentProvider))
    , manager_(data_, contentProvider_)
{
    if (settings_)
        manager_.generate(*settings_);
}

platform::ui::View TextGeneratorView::body(platform::ui::BodyContext&) const
{
    return applyCommonViewBehaviour(platform::ui::EmptyView(), data_, contentProvider_, settings_);
}

} // namespace vitrane::ui
