#include "viewengine/containers/SectionView.h"

#include <utility>

#include "platform/ui/description/Containers.h"
#include "viewengine/containers/SpacerView.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::ui {

SectionView::SectionView(std::shared_ptr<ViewData> data, std::shared_ptr<ViewData> header,
    std::shared_ptr<ViewData> footer, std::shared_ptr<ViewData> sectionContent,
    std::shared_ptr<ContentProvider> contentProvider, std::optional<platform::ui::GeometryProxy> geometry)
    : NodeView(std::move(data), std::move(contentProvider))
    , header_(header ? std::move(header) : std::make_shared<ViewData>())
    , footer_(footer ? std::move(footer) : std::make_shared<ViewData>())
    , sectionContent_(sectionContent ? std::move(sectionContent) : std::make_shared<ViewData>())
    , geometry_(std::move(geometry))
{
}

platform::ui::View SectionView::content(
    platform::ui::BodyContext& /*context*/, const std::shared_ptr<CompositeSettings>& /*settings*/) const
{
    platform::ui::View section = platform::ui::Section(viewFactory(header_, contentProvider_, geometry_),
        {viewFactory(sectionContent_, contentProvider_, geometry_)}, viewFactory(footer_, contentProvider_, geometry_));
    if (const auto color = resolvedNodeColor(*data_, *contentProvider_))
        section = section.background(platform::ui::View(*color), platform::ui::Alignment::center());
    return section;
}

} // namespace vitrane::ui
