#include "viewengine/containers/ContextView.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/ui/description/Containers.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/containers/ViewContextAdapter.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::ui {

platform::ui::View ContextView::content(
    platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& /*settings*/) const
{
    if (const auto parent = context.environment<ViewContextAdapterKey>())
        context.dependOn(*parent);
    auto adapter
        = std::make_shared<ViewContextAdapter>(resolvedValue(*data_, &ViewData::viewContext, *contentProvider_));

    // The environment goes on each child: a component's body joins its container only as a bare group.
    std::vector<std::pair<platform::ui::ViewId, platform::ui::View>> children;
    children.reserve(data_->views().size());
    for (const auto& child : data_->views()) {
        const auto id = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(child.get()));
        children.emplace_back(platform::ui::ViewId(id),
            viewFactory(child ? child : std::make_shared<ViewData>(), contentProvider_)
                .environment<ViewContextAdapterKey>(adapter));
    }
    return platform::ui::Group({platform::ui::ForEach(std::move(children))});
}

} // namespace vitrane::ui
