#include "app/shell/ViewSelectionModifier.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "app/shell/DocumentViewDisplayModel.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/graphics/Font.h"
#include "platform/ui/graphics/Shape.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/modifiers/ViewBoundsPreference.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::app {

using platform::ui::Color;
using platform::ui::View;

namespace {

// What a node's report says of where it is. The reports are made again at every layout with a
// new time, so only the place is kept: an unchanged place does not render the overlay again.
struct ReportedBounds {
    platform::ui::Rect bounds;
    platform::ui::Point offset;
    bool operator==(const ReportedBounds& other) const
    {
        return bounds.origin == other.bounds.origin && bounds.size == other.bounds.size && offset == other.offset;
    }
};
using ReportedBoundsMap = std::map<foundation::UUID, ReportedBounds>;

View selectionContent(const DocumentViewDisplayModel& model, const foundation::UUID& selected,
    const ReportedBoundsMap& reports, const platform::ui::GeometryProxy& proxy)
{
    const auto& settings = model.settings();
    if (settings && settings->pagePresentationState().pages().size() >= 2)
        return platform::ui::EmptyView();
    const auto found = reports.find(selected);
    if (found == reports.end())
        return platform::ui::EmptyView();
    // The reports are in window coordinates; the overlay draws in the reader's.
    const auto& bounds = found->second.bounds;
    SelectionOverlay overlay;
    overlay.size = bounds.size;
    overlay.origin = bounds.origin - proxy.globalFrame.origin;
    overlay.offset = found->second.offset;
    overlay.name = selectionLabel(model);
    return overlay.body().frame(platform::ui::FrameBounds{.maxWidth = std::numeric_limits<double>::infinity(),
                                    .maxHeight = std::numeric_limits<double>::infinity()},
        platform::ui::Alignment::topLeading());
}

class ViewSelectionComponent final : public platform::ui::Component {
public:
    ViewSelectionComponent(View content, std::shared_ptr<DocumentViewDisplayModel> model)
        : content_(std::move(content))
        , model_(std::move(model))
    {
    }

    View body(platform::ui::BodyContext& context) const override
    {
        auto reports = context.state<ReportedBoundsMap>();
        if (!model_)
            return content_;
        context.dependOn(*model_);
        const auto selected = model_->selectedViewDataId.get();
        if (!selected)
            return content_;
        const auto reader = platform::ui::GeometryReader(
            [model = model_, selected = *selected, reports](const platform::ui::GeometryProxy& proxy) {
                return selectionContent(*model, selected, reports.get(), proxy);
            }).allowsHitTesting(false);
        return content_
            .onPreferenceChange<ui::ViewBoundsPreferenceKey>(
                [reports](const ui::ViewBoundsPreferenceKey::Value& value) {
                    ReportedBoundsMap places;
                    for (const auto& [id, record] : value)
                        places.emplace(id, ReportedBounds{record.bounds, {record.offset.x, record.offset.y}});
                    reports.set(std::move(places));
                })
            .overlay(reader);
    }

    std::string name() const override { return "ViewSelectionModifier"; }

private:
    View content_;
    std::shared_ptr<DocumentViewDisplayModel> model_;
};

} // namespace

View SelectionOverlay::body() const
{
    using platform::ui::FrameBounds;
    const View label = platform::ui::Text(name)
                           .foregroundColor(Color::white())
                           .font(platform::ui::Font::footnote())
                           .padding(platform::ui::EdgeInsets{4, 8, 4, 8})
                           .frame(std::nullopt, titleBoxHeight)
                           .background(View(borderColor).padding(platform::ui::EdgeInsets{1, 0, 0, 0}))
                           .frame(FrameBounds{.maxWidth = std::max(size.width, 0.0)}, platform::ui::Alignment::leading())
                           .id("selectionLabel");
    const View box = View(borderColor.opacity(0.01))
                         .overlay(platform::ui::ShapeView(platform::ui::Shape::rectangle())
                                      .strokeBorder(borderColor.opacity(opacity), minSize))
                         .frame(std::max(size.width, minSize), std::max(size.height, minSize))
                         .id("selectionBox");
    return platform::ui::VStack(platform::ui::HorizontalAlignment::leading, 0, {label, box})
        .offset(origin.x + offset.x, origin.y + offset.y - titleBoxHeight);
}

View viewSelectionModifier(View content, std::shared_ptr<DocumentViewDisplayModel> displayModel)
{
    return platform::ui::makeView<ViewSelectionComponent>(std::move(content), std::move(displayModel));
}

std::string selectionLabel(const DocumentViewDisplayModel& displayModel)
{
    const auto selected = displayModel.selectedViewDataId.get();
    const auto page = displayModel.pageViewData.get();
    if (!selected || !page)
        return {};
    std::shared_ptr<ui::ViewData> node;
    if (page->identifier() == *selected)
        node = page;
    else if (const auto match = page->descendant(selected->uuidString()))
        node = match->match;
    if (!node)
        return {};
    std::string displayName = node->displayName();
    return displayName.empty() ? std::string(node->name()) : displayName;
}

} // namespace vitrane::app
