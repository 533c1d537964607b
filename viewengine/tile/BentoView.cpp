#include "viewengine/tile/BentoView.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/description/ScrollBehavior.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Observation.h"
#include "platform/ui/runtime/Transaction.h"
#include "viewengine/containers/ContainerSupport.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/layout/NodeBackground.h"
#include "viewengine/modifiers/ButtonStyles.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/modifiers/DynamicTypeModifiers.h"
#include "viewengine/modifiers/ModifierShortcuts.h"
#include "viewengine/modifiers/StateReactionModifiers.h"
#include "viewengine/node/DefaultSubviews.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/AnimationInfo.h"
#include "viewengine/properties/BentoViewConfiguration.h"
#include "viewengine/tile/BentoViewModel.h"

namespace vitrane::ui {

namespace pui = platform::ui;
using pui::View;
using UUID = foundation::UUID;

namespace {

// The model and the matched-geometry namespace live as long as the view's identity (and node).
struct Kept {
    std::shared_ptr<BentoViewModel> model;
    pui::Namespace ns;
};

// A two-way binding to a property of the model that does not keep the model alive: frame reports
// arrive on a later turn of the main queue, possibly after the view went away.
template <typename T>
pui::Binding<T> modelBinding(
    const std::shared_ptr<BentoViewModel>& model, platform::Published<T> BentoViewModel::*property)
{
    const std::weak_ptr<BentoViewModel> weak = model;
    return pui::Binding<T>(
        [weak, property] {
            const auto alive = weak.lock();
            return alive ? ((*alive).*property).get() : T{};
        },
        [weak, property](T value) {
            if (const auto alive = weak.lock())
                ((*alive).*property).set(std::move(value));
        });
}

// The overlay's presentation flag as the view watches it: of one model.
struct OverlayFlag {
    const BentoViewModel* model = nullptr;
    bool isPresented = false;

    bool operator==(const OverlayFlag&) const = default;
};

// Every expansion and collapse the view starts: the model's, inside one animation of the node's
// expansion animation as it resolves at that moment (none and inherited: at once).
struct Expansion {
    std::shared_ptr<BentoViewModel> model;
    std::shared_ptr<CompositeSettings> settings;
    pui::LayoutDirection layoutDirection = pui::LayoutDirection::leftToRight;

    std::optional<pui::Animation> animation() const
    {
        return resolvedValue(model->data(), &ViewData::expansionAnimationInfo, model->contentProvider()).animation();
    }
    void expand(const UUID& tile) const
    {
        pui::withAnimation(animation(), [&] { model->expand(tile, layoutDirection, settings); });
    }
    void collapse() const
    {
        pui::withAnimation(animation(), [&] { model->collapse(layoutDirection, settings); });
    }
    // After the pressed look's time, on the main queue; never cancelled, so quick taps on two
    // tiles expand both in tap order.
    void handleTap(const UUID& tile) const
    {
        const double delay = model->configuration().tileTapStateMinDuration;
        if (delay > 0)
            platform::DispatchQueue::main().asyncAfter(delay, [expansion = *this, tile] { expansion.expand(tile); });
        else
            expand(tile);
    }
};

// The model's displacements are those of a toolkit that mirrors horizontal offsets in
// right-to-left layouts; this one does not, so the view mirrors them.
View displaced(const View& view, const pui::Size& offset, pui::LayoutDirection layoutDirection)
{
    const double x = layoutDirection == pui::LayoutDirection::rightToLeft ? -offset.width : offset.width;
    return view.offset(x, offset.height);
}

pui::Shape tileShape(double radius)
{
    return pui::Shape::roundedRectangle(radius, pui::RoundedCornerStyle::continuous);
}

// The text size is large when it lies beyond the configured cut-off (nothing is beyond
// accessibility5, the cut-off when none is set).
bool isLargeContentSize(const BentoViewConfiguration& configuration, DynamicTypeSize dynamicTypeSize)
{
    return dynamicTypeSize > configuration.largeContentSizeTreatmentCutOff.value_or(DynamicTypeSize::accessibility5);
}

// What one evaluation of the view builds its parts from: the node, the kept model and what was
// read of it and of the environment.
struct BentoParts {
    using SubView = BentoViewDataConfigurator::SubView;
    using Frame = platform::Published<pui::Rect> BentoViewModel::*;

    const std::shared_ptr<ViewData>& data;
    const std::shared_ptr<ContentProvider>& contentProvider;
    const Kept& kept;
    const BentoViewConfiguration configuration;
    const std::optional<UUID> selected;
    const pui::LayoutDirection layoutDirection;
    const Expansion expansion;

    const std::shared_ptr<BentoViewModel>& model() const { return kept.model; }
    bool expanded() const { return selected.has_value(); }
    const CodableEdgeInsets& margin() const { return configuration.contentMargin; }

    // A left-out accessory keeps its place in the stack as an empty view, so that the views after
    // it keep theirs.
    View accessory(SubView part, const pui::Size& offset, Frame frame, bool fades) const
    {
        if (expanded() && configuration.hidesAccessoriesOnExpand)
            return pui::EmptyView();
        View view = displaced(
            childView(BentoViewDataConfigurator::node(part, *data), contentProvider), offset, layoutDirection)
                        .opacity(expanded() && fades ? 0 : 1);
        return globalFrame(view, modelBinding(model(), frame))
            .padding(pui::EdgeInsets{0, margin().leading, 0, margin().trailing});
    }

    View tileButton(const UUID& tile) const
    {
        const bool isSelected = selected == tile;
        const double radius = configuration.tileCornerRadius;
        View content = childView(model()->tileNode(tile), contentProvider);
        if (radius > 0)
            content = content.clipShape(tileShape(isSelected ? 0 : radius));
        content = content.contentShape(pui::Shape::rectangle())
                      .opacity(isSelected && configuration.fadeOutSelectedTilesOnExpand ? 0 : 1);
        View button
            = pui::buttonStyle(pui::Button(content, [expansion = expansion, tile] { expansion.handleTap(tile); }),
                std::make_shared<ScalingButtonStyle>(0.95, configuration.tileTapStateMinDuration));
        if (configuration.autoMatchTileOverlayGeometry)
            button = button.matchedGeometryEffect(
                tile.uuidString(), kept.ns, pui::MatchedGeometryProperties::frame, pui::UnitPoint::center(), true);
        return button.zIndex(model()->zIndex(tile));
    }

    View slot(std::size_t position, const pui::Size& offset, Frame frame) const
    {
        return globalFrame(displaced(tileButton(model()->tileIdentifier(position)), offset, layoutDirection),
            modelBinding(model(), frame));
    }

    // The three tiles: a scrolling row at large text sizes, else two over one.
    View tileArea(DynamicTypeSize dynamicTypeSize) const
    {
        const auto& tiles = *model();
        std::vector<View> slots{slot(0, tiles.tile1Offset, &BentoViewModel::tile1Frame),
            slot(1, tiles.tile2Offset, &BentoViewModel::tile2Frame),
            slot(2, tiles.tile3Offset, &BentoViewModel::tile3Frame)};
        const double spacing = configuration.tileSpacing;
        if (isLargeContentSize(configuration, dynamicTypeSize)) {
            // The row scrolls through the side margins rather than being inset by them.
            View row = scrollTargetLayoutModifier(
                pui::HStack(pui::VerticalAlignment::center, spacing, std::move(slots)), data, contentProvider);
            View scroll = pui::ScrollView(row, pui::AxisSet::onlyHorizontal(), !configuration.hidesScrollIndicator);
            if (!configuration.scrollClipsContent)
                scroll = pui::scrollClipDisabled(scroll);
            scroll = pui::contentMargins(scroll, pui::EdgeInsets{0, margin().leading, 0, margin().trailing});
            return scrollTargetModifier(scroll, data, contentProvider);
        }
        View upperRow = pui::HStack(pui::VerticalAlignment::center, spacing, {slots[0], slots[1]})
                            .zIndex(std::max(tiles.tile1ZIndex.get(), tiles.tile2ZIndex.get()));
        View grid = pui::VStack(pui::HorizontalAlignment::center, spacing, {upperRow, slots[2]})
                        .padding(pui::EdgeInsets{0, margin().leading, 0, margin().trailing});
        return pui::ZStack(pui::Alignment::center(), {grid});
    }

    // The accessories above and below the tiles, scrolling as the node says.
    View tileStack(DynamicTypeSize dynamicTypeSize) const
    {
        // Displaced tiles are drawn over the accessories.
        View tiles = tileArea(dynamicTypeSize).zIndex(5);
        View stack = pui::VStack(pui::HorizontalAlignment::center, 0,
            {accessory(SubView::topAccessory(), model()->topAccessoryOffset, &BentoViewModel::topAccessoryFrame,
                 configuration.fadeOutTopAccessoryViewOnExpand),
                tiles,
                accessory(SubView::bottomAccessory(), model()->bottomAccessoryOffset,
                    &BentoViewModel::bottomAccessoryFrame, configuration.fadeOutBottomAccessoryViewOnExpand)})
                         .padding(pui::EdgeInsets{margin().top, 0, margin().bottom, 0});
        return dynamicScrolling(stack, data, pui::AxisSet::onlyVertical(), contentProvider)
            .accessibilityHidden(expanded());
    }

    // The selected tile's overlay, a modal page over everything (an empty view while collapsed).
    View overlay() const
    {
        View overlay = pui::EmptyView();
        if (selected) {
            const double radius = configuration.tileCornerRadius;
            auto node = model()->overlayNode(selected);
            overlay = childView(node ? std::move(node) : std::make_shared<ViewData>(), contentProvider);
            if (radius > 0)
                overlay = overlay.clipShape(tileShape(radius));
            if (configuration.autoMatchTileOverlayGeometry)
                overlay = overlay.matchedGeometryEffect(selected->uuidString(), kept.ns,
                    pui::MatchedGeometryProperties::frame, pui::UnitPoint::center(), true);
        }
        return overlay.zIndex(20).accessibilityAddTraits("isModal").environment<ViewPresentationBindingKey>(
            modelBinding(model(), &BentoViewModel::overlayPresentedEnvironmentValue));
    }
};

} // namespace

BentoView::BentoView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : data_(std::move(data))
    , contentProvider_(std::move(contentProvider))
{
}

View BentoView::body(pui::BodyContext& context) const
{
    context.dependOn(*data_);
    const auto kept = context.state<std::shared_ptr<Kept>>(std::make_shared<Kept>()).get();
    // A view handed another node object starts afresh, like a view of a new identity.
    if (!kept->model || kept->model->node() != data_) {
        kept->model = std::make_shared<BentoViewModel>(data_, contentProvider_);
        kept->ns = pui::Namespace::make();
    }
    const auto settings = pageSettings(context, *data_);
    if (!settings)
        return pui::EmptyView();
    const auto& model = kept->model;
    // Frames are written by the view and read only by the model: the view follows the rest.
    context.dependOn(model->selectedTile);
    context.dependOn(model->overlayPresentedEnvironmentValue);
    for (const auto* offset : {&model->tile1Offset, &model->tile2Offset, &model->tile3Offset,
             &model->topAccessoryOffset, &model->bottomAccessoryOffset})
        context.dependOn(*offset);
    for (const auto* zIndex : {&model->tile1ZIndex, &model->tile2ZIndex, &model->tile3ZIndex})
        context.dependOn(*zIndex);

    const auto layoutDirection = context.environment<pui::LayoutDirectionKey>();
    const auto dynamicTypeSize = environmentDynamicTypeSize(context.environment<pui::SizeCategoryKey>());
    const Expansion expansion{model, settings, layoutDirection};
    const BentoParts parts{
        data_, contentProvider_, *kept, model->configuration(), model->selectedTile.get(), layoutDirection, expansion};

    View view = pui::ZStack(pui::Alignment::center(), {parts.tileStack(dynamicTypeSize), parts.overlay()});
    view = applyCommonViewBehaviour(view, data_, contentProvider_, settings);
    view = globalFrame(view, modelBinding(model, &BentoViewModel::containerFrame));
    // Content in the overlay that dismisses itself collapses the view; the flag turning true is
    // the model's own expansion, and a model made afresh for another node changes nothing.
    view = view.onChange<OverlayFlag>({model.get(), model->overlayPresentedEnvironmentValue.get()},
        [expansion](const OverlayFlag& old, const OverlayFlag& now) {
            if (now.model == old.model && !now.isPresented)
                expansion.collapse();
        });
    return viewPresentation(view, data_, [expansion](bool isPresented) {
        if (isPresented)
            expansion.expand(expansion.model->tileIdentifier(0));
        else
            expansion.collapse();
    });
}

} // namespace vitrane::ui
