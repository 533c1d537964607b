#include "viewengine/navigation/FauxToolbarView.h"

#include <utility>

#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Appearance.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/NavigationInfo.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

namespace {

using platform::ui::ContentSizeCategory;
using platform::ui::Edge;
using platform::ui::EdgeSet;
using platform::ui::View;

// Items keep their size before the title when the bar runs short; a placeholder gives way first.
constexpr double barItemPriority = 10;
constexpr double barTitlePriority = 5;
constexpr double barPlaceholderHeight = 2;

// Bar texts grow with the reader's size up to extra large and no further; the large-content
// viewer shows them bigger on demand.
View withBarTextLimits(const View& view)
{
    return view.lineLimit(1)
        .dynamicTypeSize(ContentSizeCategory::extraSmall, ContentSizeCategory::extraLarge)
        .accessibilityShowsLargeContentViewer();
}

} // namespace

FauxToolbarView::FauxToolbarView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : data_(std::move(data))
    , contentProvider_(std::move(contentProvider))
{
}

std::shared_ptr<ViewData> FauxToolbarView::toolbarItem(const std::vector<std::shared_ptr<ViewData>>& content)
{
    if (content.empty() || !content.front() || content.front()->views().empty())
        return nullptr;
    return content.front()->views().front();
}

View FauxToolbarView::itemView(const std::shared_ptr<ViewData>& item) const
{
    if (!item)
        return platform::ui::EmptyView();
    return withBarTextLimits(viewFactory(item, contentProvider_));
}

View FauxToolbarView::titleView() const
{
    const auto font = platform::ui::Font::body().withWeight(platform::ui::FontWeight::semibold);
    return withBarTextLimits(platform::ui::Text(data_->navigationInfo().title(*contentProvider_)).font(font));
}

View FauxToolbarView::barBackground()
{
    const View fill = View(platform::ui::Color::clear())
                          .background(View(platform::ui::Color::material(platform::ui::Material::regular))
                                          .ignoresSafeArea(EdgeSet::of(Edge::top)));
    return platform::ui::VStack(platform::ui::HorizontalAlignment::center, 0,
        {fill, platform::ui::Divider().foregroundColor(platform::ui::Color::secondary())});
}

View FauxToolbarView::body(platform::ui::BodyContext& context) const
{
    if (!data_ || !contentProvider_)
        return platform::ui::EmptyView();
    context.dependOn(*data_);
    const auto leading = toolbarItem(data_->navigationToolbarLeadingContent());
    const auto trailing = toolbarItem(data_->navigationToolbarTrailingContent());
    // The copy of the other side's item: as wide as it, invisible, and no taller than 2 points.
    const auto placeholder = [this](const std::shared_ptr<ViewData>& item) {
        return itemView(item).opacity(0).accessibilityHidden(true).layoutPriority(0).frame(
            std::nullopt, barPlaceholderHeight);
    };
    const auto slot = [&](const std::shared_ptr<ViewData>& item, const std::shared_ptr<ViewData>& other) {
        if (item)
            return itemView(item).layoutPriority(barItemPriority);
        return other ? placeholder(other) : View(platform::ui::EmptyView());
    };

    const View bar
        = platform::ui::HStack(platform::ui::VerticalAlignment::center, 0,
            {slot(leading, trailing), platform::ui::Spacer(), titleView().layoutPriority(barTitlePriority),
                platform::ui::Spacer(), slot(trailing, leading)})
              .frame(platform::ui::FrameBounds{.maxWidth = platform::ui::infinity})
              .padding(EdgeSet::of(Edge::leading) | EdgeSet::of(Edge::trailing) | EdgeSet::of(Edge::bottom), 12)
              .padding(EdgeSet::of(Edge::top), 8)
              .background(barBackground())
              .zIndex(100);
    return platform::ui::ZStack(platform::ui::Alignment::center(), {bar});
}

} // namespace vitrane::ui
