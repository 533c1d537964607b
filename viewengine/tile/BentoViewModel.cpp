#include "viewengine/tile/BentoViewModel.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "viewengine/actions/Action.h"
#include "viewengine/node/DefaultSubviews.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/PublishedValuesManager.h"
#include "viewengine/properties/BentoViewConfiguration.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

namespace {

using SubView = BentoViewDataConfigurator::SubView;
constexpr std::size_t tileCount = 3;

} // namespace

BentoViewModel::BentoViewModel(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : data_(std::move(data))
    , contentProvider_(std::move(contentProvider))
{
    // A missing tile is a fresh blank node, so it brings a new random identifier.
    for (std::size_t position = 0; position < tileCount; ++position) {
        const auto tile = BentoViewDataConfigurator::node(SubView::tile(static_cast<std::ptrdiff_t>(position)), *data_);
        tileIdentifiers_.push_back(tile->identifier());
    }
}

BentoViewConfiguration BentoViewModel::configuration() const
{
    return resolvedValue(*data_, &ViewData::bentoViewConfiguration, *contentProvider_);
}

BentoViewModel::UUID BentoViewModel::tileIdentifier(std::size_t position) const
{
    return position < tileIdentifiers_.size() ? tileIdentifiers_[position] : UUID::random();
}

std::optional<std::size_t> BentoViewModel::position(const UUID& tile) const
{
    const auto found = std::find(tileIdentifiers_.begin(), tileIdentifiers_.end(), tile);
    if (found == tileIdentifiers_.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - tileIdentifiers_.begin());
}

std::shared_ptr<ViewData> BentoViewModel::tileNode(const UUID& tile) const
{
    const auto found = position(tile);
    if (!found)
        return std::make_shared<ViewData>();
    return BentoViewDataConfigurator::node(SubView::tile(static_cast<std::ptrdiff_t>(*found)), *data_);
}

std::shared_ptr<ViewData> BentoViewModel::overlayNode(const std::optional<UUID>& tile) const
{
    const auto found = tile ? position(*tile) : std::nullopt;
    if (!found)
        return nullptr;
    return BentoViewDataConfigurator::node(SubView::overlay(static_cast<std::ptrdiff_t>(*found)), *data_);
}

double BentoViewModel::zIndex(const UUID& tile) const
{
    const std::array<const platform::Published<double>*, tileCount> indices{&tile1ZIndex, &tile2ZIndex, &tile3ZIndex};
    const auto found = position(tile);
    return found ? indices[*found]->get() : 0;
}

platform::Published<BentoViewModel::Rect>& BentoViewModel::tileFrame(std::size_t position)
{
    return position == 0 ? tile1Frame : position == 1 ? tile2Frame : tile3Frame;
}

const platform::Published<BentoViewModel::Rect>& BentoViewModel::tileFrame(std::size_t position) const
{
    return position == 0 ? tile1Frame : position == 1 ? tile2Frame : tile3Frame;
}

void BentoViewModel::expand(
    const UUID& tile, LayoutDirection layoutDirection, const std::shared_ptr<CompositeSettings>& settings)
{
    tileOnTop = tile;
    updateZIndices();
    selectedTile = tile;
    overlayPresentedEnvironmentValue = true;
    updateTileOffsets(tile, layoutDirection);
    updateAccessoryOffsets();
    updatePagePresentation(tile, *settings);
    publishSelectedTile(*settings);
    performActions(configuration().onExpandActions, settings, contentProvider_);
    trackExpansionEvent();
}

void BentoViewModel::collapse(LayoutDirection layoutDirection, const std::shared_ptr<CompositeSettings>& settings)
{
    const auto previous = selectedTile.get();
    selectedTile = std::nullopt;
    updateTileOffsets(std::nullopt, layoutDirection);
    updateAccessoryOffsets();
    if (previous)
        updatePagePresentation(*previous, *settings);
    publishSelectedTile(*settings);
    performActions(configuration().onCollapseActions, settings, contentProvider_);
    trackExpansionEvent();
}

void BentoViewModel::updateZIndices()
{
    const std::array<platform::Published<double>*, tileCount> indices{&tile1ZIndex, &tile2ZIndex, &tile3ZIndex};
    for (std::size_t position = 0; position < tileCount; ++position)
        indices[position]->set(tileOnTop.get() == tileIdentifier(position) ? topZIndex : 0);
}

void BentoViewModel::updateTileOffsets(const std::optional<UUID>& selection, LayoutDirection layoutDirection)
{
    const Size containerSize = containerFrame->size;
    tile1Offset = offset(0, selection, layoutDirection, containerSize);
    tile2Offset = offset(1, selection, layoutDirection, containerSize);
    tile3Offset = offset(2, selection, layoutDirection, containerSize);
}

BentoViewModel::Size BentoViewModel::offset(std::size_t tilePosition, const std::optional<UUID>& selection,
    LayoutDirection layoutDirection, Size containerSize) const
{
    const auto selected = selection ? position(*selection) : std::nullopt;
    if (!selected || tilePosition >= tileCount)
        return {};
    const auto settings = configuration();
    // The selected tile stays where it is whatever its measured frame (before the first layout
    // every frame is empty and would seem to lie beside itself).
    if (!settings.moveOtherTilesOnExpand || tilePosition == *selected)
        return {};
    const auto origin = containerFrame->origin;
    const Rect s{tileFrame(*selected)->origin - origin, tileFrame(*selected)->size};
    const Rect o{tileFrame(tilePosition)->origin - origin, tileFrame(tilePosition)->size};
    const double spacing = settings.tileSpacing;
    const double mirrored = layoutDirection == LayoutDirection::rightToLeft ? -1 : 1;
    if (s.minX() >= o.maxX())
        return {-mirrored * (o.maxX() + spacing), 0};
    if (o.minX() >= s.maxX())
        return {mirrored * (containerSize.width - o.minX() + spacing), 0};
    if (o.minY() >= s.maxY())
        return {0, containerSize.height - o.minY() + spacing};
    if (s.minY() >= o.maxY())
        return {0, -(o.maxY() + spacing)};
    return {};
}

void BentoViewModel::updateAccessoryOffsets()
{
    const auto settings = configuration();
    const bool expanded = selectedTile->has_value();
    topAccessoryOffset = Size{0, expanded && settings.moveTopAccessoryViewOnExpand ? -topAccessoryFrame->height() : 0};
    bottomAccessoryOffset
        = Size{0, expanded && settings.moveBottomAccessoryViewOnExpand ? bottomAccessoryFrame->height() : 0};
}

void BentoViewModel::updatePagePresentation(const UUID& tile, CompositeSettings& settings)
{
    const auto overlay = overlayNode(tile);
    if (!overlay)
        return;
    PagePresentationState::Page page(overlay->identifier(), overlay->displayName(), false);
    auto& presentation = settings.pagePresentationState();
    if (!selectedTile->has_value()) {
        // The page as it was presented, even when the overlay node was renamed or replaced since.
        presentation.dismissModal(presentedOverlayPage_.value_or(std::move(page)));
        presentedOverlayPage_.reset();
    } else {
        // A tile expanded while another is open takes its place on the page stack: the earlier
        // overlay page goes first, without a page load of its own.
        if (presentedOverlayPage_)
            presentation.dismissModal(*presentedOverlayPage_);
        presentation.presentModal(page);
        presentedOverlayPage_ = std::move(page);
    }
    trackPageLoad(presentation.previousPageName(), *data_, *contentProvider_);
}

void BentoViewModel::publishSelectedTile(CompositeSettings& settings) const
{
    std::string value;
    if (const auto& selection = selectedTile.get()) {
        const auto tile = tileNode(*selection);
        const auto binding = resolvedValue(*tile, &ViewData::viewTagBinding, *contentProvider_);
        value = binding.empty() ? tile->displayName() : contentProvider_->text(binding, *tile, {});
    }
    const std::string identifier = "bentoView-" + data_->identifier().uuidString() + ".selectedTile";
    PublishedValueDescriptor descriptor;
    descriptor.destination = PublishDestination::environment;
    descriptor.identifier = identifier;
    descriptor.displayName = identifier;
    descriptor.value = StringPublishedValue{std::move(value)};
    descriptor.sourceViewIdentifier = data_->identifier().uuidString();
    settings.publishedValuesManager().publish(descriptor, contentProvider_.get(), true);
}

void BentoViewModel::trackExpansionEvent() const
{
    const auto trigger = selectedTile->has_value() ? UserEventTrigger::expanded : UserEventTrigger::collapsed;
    const auto events = resolvedValue(*data_, &ViewData::userEvents, *contentProvider_);
    const auto first = std::find_if(
        events.begin(), events.end(), [trigger](const UserEvent& event) { return event.eventTrigger == trigger; });
    if (first != events.end())
        trackUserEvent(*first, *data_, *contentProvider_);
}

} // namespace vitrane::ui
