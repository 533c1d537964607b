#include "content/complex/Carousel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "content/complex/CarouselContentViewModifier.h"
#include "content/complex/PageControl.h"
#include "content/complex/RotatedVStack.h"
#include "foundation/logging/SynchronizedTextOutputStream.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Transaction.h"
#include "viewengine/actions/Action.h"
#include "viewengine/device/DeviceProperties.h"
#include "viewengine/node/UserEvent.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/provider/ContentProvider.h"
#include "viewengine/text/StringTables.h"

namespace vitrane::core {

using platform::ui::View;

// ---- geometry

double CarouselGeometry::itemWidth() const
{
    if (zoomToFill && isWide)
        return width;
    const auto n = static_cast<double>(pagesOnScreen);
    if (peeksOnTheLeft)
        return (width - (n + 1) * spacing) / (2 * peek + n);
    return (width - n * spacing) / (n + peek);
}

double CarouselGeometry::pageStride() const
{
    return itemWidth() + spacing;
}

bool CarouselGeometry::isDrawable() const
{
    const double item = itemWidth();
    const double stride = pageStride();
    return std::isfinite(item) && item >= 0 && std::isfinite(stride) && stride != 0;
}

double CarouselGeometry::restingOffset() const
{
    if (count < 2 || !isDrawable())
        return 0;
    const double stride = pageStride();
    const auto at = static_cast<double>(index);
    if (isFullScreen && zoomToFill)
        return -at * stride;
    const double base = peeksOnTheLeft ? itemWidth() * peek + spacing : 0;
    return base - at * stride;
}

bool CarouselGeometry::isDragEnabled() const
{
    return count != 1 && (!isFullScreen || landscapeModal);
}

std::int64_t CarouselGeometry::targetPage(double translation) const
{
    // Without items or a usable stride there is no page to move to.
    if (count < 1 || !isDrawable())
        return index;
    const double x = std::round(static_cast<double>(index) - translation / pageStride());
    if (!std::isfinite(x))
        return index;
    const double clamped = std::min(std::max(x, 0.0), static_cast<double>(count - 1));
    return static_cast<std::int64_t>(clamped);
}

// ---- the view

struct Carousel::Parts {
    std::function<void(std::int64_t)> scrolledTo;
    CarouselData customData;
    std::shared_ptr<ui::ContentProvider> contentProvider;
    std::shared_ptr<ui::ViewData> viewData;
    std::shared_ptr<ui::ViewData> buttonData;
    ItemBuilder content;
    ItemBuilder button;
};

namespace {

std::shared_ptr<ui::DeviceProperties> sharedDeviceProperties()
{
    // The program's instance lives as long as the process.
    return std::shared_ptr<ui::DeviceProperties>(std::shared_ptr<void>(), &ui::DeviceProperties::shared());
}

// The view state kept in one slot, so that delayed steps can hold it weakly.
struct CarouselStateSlot {
    mutable std::shared_ptr<Carousel::ViewState> state;
};

// Changes the state and re-evaluates the carousel under the current transaction.
template <typename Change> void change(const std::shared_ptr<Carousel::ViewState>& state, Change&& apply)
{
    std::forward<Change>(apply)(*state);
    state->invalidate();
}

// Runs `step` on the main queue `seconds` from now, unless the carousel's view has gone by then.
template <typename Step> void schedule(double seconds, const std::shared_ptr<Carousel::ViewState>& state, Step step)
{
    std::weak_ptr<Carousel::ViewState> weak = state;
    platform::DispatchQueue::main().asyncAfter(seconds, [weak, step = std::move(step)] {
        const auto held = weak.lock();
        if (!held || !held->invalidate.isConnected())
            return;
        step(held);
    });
}

std::string decimalText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

platform::ui::Binding<bool> flagBinding(
    const std::shared_ptr<Carousel::ViewState>& state, bool Carousel::ViewState::*flag)
{
    return platform::ui::Binding<bool>([state, flag] { return (*state).*flag; },
        [state, flag](bool value) {
            if ((*state).*flag == value)
                return;
            change(state, [&](Carousel::ViewState& s) { s.*flag = value; });
        });
}

} // namespace

Carousel::Carousel(std::shared_ptr<ui::CompositeSettings> settings, std::int64_t index, bool isFullScreen, bool isWide,
    bool showButton, std::function<void(std::int64_t)> scrolledTo, CarouselData customData,
    std::shared_ptr<ui::ContentProvider> contentProvider, std::shared_ptr<ui::ViewData> viewData,
    std::shared_ptr<ui::ViewData> buttonData, std::shared_ptr<ui::DeviceProperties> deviceProperties,
    ItemBuilder content, ItemBuilder button)
    : initialIndex_(index)
    , initialIsFullScreen_(isFullScreen)
    , initialIsWide_(isWide)
    , initialShowButton_(showButton)
    , settings_(std::move(settings))
    , deviceProperties_(deviceProperties ? std::move(deviceProperties) : sharedDeviceProperties())
{
    auto parts = std::make_shared<Parts>();
    parts->scrolledTo = scrolledTo ? std::move(scrolledTo) : [](std::int64_t) {};
    parts->customData = std::move(customData);
    parts->contentProvider = std::move(contentProvider);
    parts->viewData = viewData ? std::move(viewData) : std::make_shared<ui::ViewData>();
    parts->buttonData = buttonData ? std::move(buttonData) : std::make_shared<ui::ViewData>();
    parts->content = std::move(content);
    parts->button = std::move(button);
    parts_ = std::move(parts);
}

const ui::ViewData& Carousel::viewData() const
{
    return *parts_->viewData;
}

const CarouselData& Carousel::customData() const
{
    return parts_->customData;
}

const ui::ContentProvider& Carousel::contentProvider() const
{
    return *parts_->contentProvider;
}

const Carousel::ItemBuilder& Carousel::content() const
{
    return parts_->content;
}

template <typename Read> auto Carousel::resolved(Read&& read) const
{
    return ui::resolvedValue(parts_->customData, std::forward<Read>(read), *parts_->contentProvider);
}

std::vector<BindingIdentifier> Carousel::visibleItems() const
{
    std::vector<BindingIdentifier> items;
    for (const auto& item : resolved(&CarouselData::bindingIdentifiers)) {
        const auto omitted = resolved(&CarouselData::omitList);
        if (std::find(omitted.begin(), omitted.end(), item.identifier) == omitted.end())
            items.push_back(item);
    }
    return items;
}

std::int64_t Carousel::effectivePagesOnScreen(const ViewState& state) const
{
    return state.isFullScreen ? 1 : resolved(&CarouselData::pagesOnScreen);
}

CarouselGeometry Carousel::geometry(const ViewState& state, double width) const
{
    CarouselGeometry g;
    g.count = static_cast<std::int64_t>(visibleItems().size());
    g.pagesOnScreen = effectivePagesOnScreen(state);
    g.width = width;
    g.zoomToFill = resolved([](const CarouselData& d) { return isZoomToFill(d.fullScreenStyle); });
    g.landscapeModal = resolved([](const CarouselData& d) { return isLandscapeModal(d.fullScreenStyle); });
    g.isWide = state.isWide;
    g.isFullScreen = state.isFullScreen;
    g.peeksOnTheLeft = resolved(&CarouselData::peeksOnTheLeft);
    g.peek = resolved(&CarouselData::peekSize);
    g.spacing = resolved(&CarouselData::spacing);
    g.index = state.index;
    return g;
}

double Carousel::topMargin(const ViewState& state) const
{
    if (state.isWide)
        return 0;
    if (deviceProperties_->orientation().get() == ui::DeviceOrientation::landscape) {
        if (const auto landscape = resolved(&CarouselData::topCollapsibleMarginLandscape))
            return *landscape;
    }
    return resolved(&CarouselData::topCollapsibleMargin);
}

double Carousel::bottomMargin(const ViewState& state) const
{
    if (state.isWide)
        return 0;
    if (deviceProperties_->orientation().get() == ui::DeviceOrientation::landscape) {
        if (const auto landscape = resolved(&CarouselData::bottomCollapsibleMarginLandscape))
            return *landscape;
    }
    return resolved(&CarouselData::bottomCollapsibleMargin);
}

void Carousel::expand(const std::shared_ptr<ViewState>& state, const std::string& item,
    const std::shared_ptr<ui::CompositeSettings>& settings) const
{
    const auto style = resolved(&CarouselData::fullScreenStyle);
    if (style == CarouselData::FullScreenStyle::landscapeModal && !state->isFullScreen)
        platform::ui::withAnimation([&] { change(state, [](ViewState& s) { s.shouldCoverFullScreen = true; }); });

    const auto items = visibleItems();
    const auto found = std::find_if(
        items.begin(), items.end(), [&](const BindingIdentifier& element) { return element.identifier == item; });
    const std::int64_t index = found == items.end() ? 0 : static_cast<std::int64_t>(found - items.begin());
    change(state, [index](ViewState& s) { s.index = index; });

    if (!state->isFullScreen && !state->isWide) {
        platform::ui::withAnimation(
            [&] { ui::performActions(resolved(&CarouselData::onExpandActions), settings, parts_->contentProvider); });
    }
    platform::ui::withAnimation([&] {
        change(state, [](ViewState& s) {
            s.isWide = true;
            s.showButton = true;
        });
    });
    schedule(resolved(&CarouselData::fullScreenAnimationDuration), state, [](const std::shared_ptr<ViewState>& held) {
        change(held, [](ViewState& s) {
            s.isFullScreen = true;
            s.isAnimatingToFullscreen = false;
        });
    });
    change(state, [](ViewState& s) { s.isAnimatingToFullscreen = true; });
}

void Carousel::collapse(
    const std::shared_ptr<ViewState>& state, const std::shared_ptr<ui::CompositeSettings>& settings) const
{
    platform::ui::withAnimation(std::nullopt, [&] {
        change(state, [](ViewState& s) { s.isFullScreen = false; });
        ui::performActions(resolved(&CarouselData::onCollapseActions), settings, parts_->contentProvider);
    });

    const auto animation = resolved(&CarouselData::fullScreenAnimation).animation();
    const auto narrow = [animation](const std::shared_ptr<ViewState>& held) {
        platform::ui::withAnimation(animation, [&] {
            change(held, [](ViewState& s) {
                s.isWide = false;
                s.showButton = false;
            });
        });
    };
    // The buffer lets the collapse actions show their effect before the items narrow.
    if (const double buffer = resolved(&CarouselData::collapseActionBuffer); buffer > 0)
        schedule(buffer, state, narrow);
    else
        narrow(state);
    schedule(resolved(&CarouselData::fullScreenAnimationDuration), state, [](const std::shared_ptr<ViewState>& held) {
        change(held, [](ViewState& s) { s.isAnimatingToFullscreen = false; });
    });
    change(state, [](ViewState& s) { s.isAnimatingToFullscreen = true; });
}

void Carousel::trackPageChange(std::int64_t from, std::int64_t to) const
{
    if (from == to)
        return;
    const auto events = resolved(&CarouselData::userEvents);
    const auto event = std::find_if(events.begin(), events.end(),
        [](const ui::UserEvent& e) { return e.eventTrigger == ui::UserEventTrigger::scrolledToPage; });
    if (event == events.end())
        return;
    trackUserEvent(*event, std::map<std::string, std::string>{{"Page", std::to_string(to + 1)}}, *parts_->viewData,
        *parts_->contentProvider);
}

View Carousel::itemStack(CarouselData::FullScreenStyle style, double spacing, std::function<View()> content)
{
    if (style == CarouselData::FullScreenStyle::landscapeModal)
        return platform::ui::makeView<RotatedVStack>(spacing, std::move(content));
    return platform::ui::HStack(platform::ui::VerticalAlignment::center, spacing, {content()});
}

View Carousel::body(platform::ui::BodyContext& context) const
{
    const auto slot = context.state<CarouselStateSlot>();
    if (!slot->state) {
        auto made = std::make_shared<ViewState>();
        made->index = initialIndex_;
        made->isFullScreen = initialIsFullScreen_;
        made->isWide = initialIsWide_;
        made->showButton = initialShowButton_;
        slot->state = std::move(made);
    }
    const auto state = slot->state;
    state->invalidate = context.invalidator();
    context.dependOn(*parts_->viewData);
    context.dependOn(*parts_->buttonData);
    context.dependOn(deviceProperties_->orientation());
    const auto settings = settings_ ? settings_ : context.environment<ui::CompositeSettingsKey>();

    const auto self = std::make_shared<const Carousel>(*this);
    View view = platform::ui::makeView<ModalTransition>(
        flagBinding(state, &ViewState::shouldCoverFullScreen),
        [self, state, settings] { return self->layeredStack(state, settings); },
        [self, state, settings] { return self->landscapeModalContent(state, settings); });
    view = view.accessibilityAction(platform::ui::AccessibilityActionKind::escape, [self, state, settings] {
        if (state->isFullScreen)
            self->collapse(state, settings);
    });
    if (state->isFullScreen && resolved(&CarouselData::ignoreSafeAreaOnFullScreen).value_or(false))
        view = view.ignoresSafeArea();
    if (state->isAnimatingToFullscreen)
        view = view.disabled();
    return view;
}

View Carousel::layeredStack(
    const std::shared_ptr<ViewState>& state, const std::shared_ptr<ui::CompositeSettings>& settings) const
{
    std::vector<View> layers;
    if (state->isFullScreen) {
        if (const auto color = resolved(&CarouselData::fullscreenBackgroundColor).color(*parts_->contentProvider))
            layers.push_back(View(*color).ignoresSafeArea());
    }
    std::vector<View> rows;
    rows.push_back(View(platform::ui::Color::clear()).frame(std::nullopt, topMargin(*state)));
    rows.push_back(pagingArea(state, settings));
    const auto count = visibleItems().size();
    if (resolved(&CarouselData::showsPageControl) && !state->isFullScreen && count >= 2) {
        const platform::ui::Binding<std::int64_t> index([state] { return state->index; },
            [state](std::int64_t value) { change(state, [value](ViewState& s) { s.index = value; }); });
        rows.push_back(platform::ui::makeView<PageControl>(static_cast<std::int64_t>(count), index));
    }
    rows.push_back(View(platform::ui::Color::clear()).frame(std::nullopt, bottomMargin(*state)));
    layers.push_back(platform::ui::VStack(platform::ui::HorizontalAlignment::center, 0, std::move(rows)));
    return platform::ui::ZStack(platform::ui::Alignment::center(), std::move(layers));
}

View Carousel::pagingArea(
    const std::shared_ptr<ViewState>& state, const std::shared_ptr<ui::CompositeSettings>& settings) const
{
    const auto self = std::make_shared<const Carousel>(*this);
    View reader = platform::ui::GeometryReader([self, state, settings](const platform::ui::GeometryProxy& proxy) {
        const double width = proxy.size.width;
        const auto geometry = self->geometry(*state, width);
        const auto items = self->visibleItems();
        const auto& parts = *self->parts_;

        std::vector<std::pair<platform::ui::ViewId, View>> views;
        if (geometry.isDrawable()) {
            for (const auto& item : items) {
                const auto identifier = item.identifier;
                View built = parts.content ? parts.content(parts.viewData, identifier).value_or(View()) : View();
                const CarouselContentViewModifier modifier{flagBinding(state, &ViewState::isWide), parts.customData,
                    geometry.itemWidth(), proxy.size, parts.contentProvider};
                std::vector<View> layers{platform::ui::VStack(
                    platform::ui::HorizontalAlignment::center, std::nullopt, {modifier.body(built)})};
                if (state->showButton) {
                    View button = parts.button ? parts.button(parts.buttonData, identifier).value_or(View()) : View();
                    layers.push_back(button.simultaneousTapGesture([self, state, settings] {
                        if (state->isFullScreen)
                            self->collapse(state, settings);
                    }));
                }
                View itemView = platform::ui::ZStack(platform::ui::Alignment::center(), std::move(layers));
                if (!state->isFullScreen) {
                    itemView = itemView.simultaneousTapGesture([self, state, settings, identifier] {
                        if (!state->isFullScreen && !state->isWide)
                            self->expand(state, identifier, settings);
                    });
                }
                itemView = itemView.cornerRadius(self->resolved(&CarouselData::itemCornerRadius), true);
                views.emplace_back(platform::ui::ViewId(identifier), std::move(itemView));
            }
        }

        const double spacing = geometry.spacing;
        View row;
        if (state->isFullScreen && geometry.landscapeModal) {
            auto rowViews = std::make_shared<std::vector<std::pair<platform::ui::ViewId, View>>>(std::move(views));
            row = itemStack(CarouselData::FullScreenStyle::landscapeModal, spacing,
                [rowViews] { return platform::ui::ForEach(*rowViews); });
        } else {
            row = platform::ui::HStack(
                platform::ui::VerticalAlignment::center, spacing, {platform::ui::ForEach(std::move(views))});
        }
        const std::optional<double> rowWidth = geometry.count == 1 ? std::optional<double>(width) : std::nullopt;
        return row.frame(rowWidth, std::nullopt, platform::ui::Alignment::center())
            .offset(geometry.restingOffset(), 0)
            .offset(state->translation, 0)
            .onDragGesture(
                [self, state](const platform::ui::DragValue& value) {
                    if (!self->isDragEnabled(*state))
                        return;
                    change(state, [&](ViewState& s) { s.translation = value.translation.x; });
                    foundation::logging::SynchronizedTextOutputStream::standardOutput()->write(
                        "Carousel Translation: " + decimalText(value.translation.x) + "\n");
                },
                [self, state, width](const platform::ui::DragValue& value) {
                    if (!self->isDragEnabled(*state)) {
                        change(state, [](ViewState& s) { s.translation = 0; });
                        return;
                    }
                    const auto old = state->index;
                    const auto target = self->targetPage(*state, width, value.translation.x);
                    // No animation: the row stands at its new resting offset at once.
                    platform::ui::withAnimation(std::nullopt, [&] {
                        change(state, [target](ViewState& s) {
                            s.index = target;
                            s.translation = 0;
                        });
                    });
                    self->parts_->scrolledTo(target);
                    self->trackPageChange(old, target);
                },
                10)
            .clipped(false);
    });
    return platform::ui::VStack(platform::ui::HorizontalAlignment::center, std::nullopt, {reader});
}

View Carousel::landscapeModalContent(
    const std::shared_ptr<ViewState>& state, const std::shared_ptr<ui::CompositeSettings>& settings) const
{
    const auto& tables = ui::StringTables::shared();
    const auto done = [state] {
        platform::ui::withAnimation(std::nullopt, [&] {
            change(state, [](ViewState& s) {
                s.shouldCoverFullScreen = false;
                s.isFullScreen = false;
                s.isWide = false;
                s.showButton = false;
            });
        });
    };
    View bar = platform::ui::HStack(platform::ui::VerticalAlignment::center, std::nullopt,
        {platform::ui::Text(tables.localized("  Behaves differently on device  "))
                .foregroundColor(platform::ui::Color::gray()),
            platform::ui::Spacer(),
            platform::ui::Button(
                platform::ui::Text(tables.localized("Done")).foregroundColor(platform::ui::Color::blue()), done)})
                   .frame(std::nullopt, 44);
    const auto& parts = *parts_;
    View modalCarousel = platform::ui::makeView<Carousel>(settings, state->index, true, false, false, parts.scrolledTo,
        parts.customData, parts.contentProvider, parts.viewData, parts.buttonData, sharedDeviceProperties(),
        parts.content, parts.button);
    return platform::ui::VStack(platform::ui::HorizontalAlignment::center, std::nullopt, {bar, modalCarousel});
}

} // namespace vitrane::core
