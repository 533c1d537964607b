#include "viewengine/containers/VitraneScrollView.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "viewengine/containers/PageTabView.h"
#include "viewengine/containers/VitraneTabView.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/modifiers/NavigationModifiers.h"
#include "viewengine/modifiers/ScrollModifiers.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataLayout.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/properties/ColorInfo.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

namespace {

using platform::ui::Point;
using platform::ui::View;

// Above this y the content counts as resting at its start.
constexpr double scrollOriginThreshold = -10;

// A child's identity is its node object, so a child keeps its view while the list around it
// changes.
platform::ui::ViewId scrollChildIdentity(const std::shared_ptr<ViewData>& node)
{
    return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(node.get()));
}

// The node's children one below the other, each built by the factory with the provider.
std::vector<std::pair<platform::ui::ViewId, View>> scrollChildViews(const ViewData& node,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::function<View(View)>& wrap = {})
{
    std::vector<std::pair<platform::ui::ViewId, View>> children;
    for (const auto& child : node.views()) {
        if (!child)
            continue;
        View view = viewFactory(child, contentProvider);
        children.emplace_back(scrollChildIdentity(child), wrap ? wrap(std::move(view)) : std::move(view));
    }
    return children;
}

View withScrollBackground(const View& content, const std::optional<platform::ui::Color>& color)
{
    return color ? content.background(View(*color)) : content;
}

StateProperties scrollStateProperties(const std::shared_ptr<CompositeSettings>& settings)
{
    return settings ? settings->stateProperties : StateProperties{};
}

// Where the offset reader and the scroll container lie in the window after a layout. The reader
// is a zero-size view at the top of the content, centred across it; its place relative to the
// container is the origin the offset tracking follows.
struct ScrollOriginReading {
    std::optional<platform::ui::Rect> reader;
    std::optional<platform::ui::Rect> container;

    friend bool operator==(const ScrollOriginReading&, const ScrollOriginReading&) = default;
};

struct ScrollOriginKey {
    using Value = ScrollOriginReading;
    static constexpr const char* name = "scrollOrigin";
    static Value defaultValue() { return {}; }
    // The first report of each kind wins: the container's own, then its content's first reader.
    static void reduce(Value& value, Value next)
    {
        if (!value.reader)
            value.reader = next.reader;
        if (!value.container)
            value.container = next.container;
    }
};

View offsetReader()
{
    return View(platform::ui::Color::clear())
        .frame(0, 0)
        .anchorPreference<ScrollOriginKey>([](const platform::ui::Rect& frame) {
            return ScrollOriginReading{frame, {}};
        });
}

// The scroll container reporting the origin of its content's reader after each layout that moved
// either. What it reads stays with it: an enclosing scroll view reads its own reader only.
View trackingContentOrigin(const View& scrollContainer, std::function<void(Point)> track)
{
    const auto container = platform::ui::PreferenceModifier{platform::ui::PreferenceOps::of<ScrollOriginKey>(), {},
        [](const platform::ui::Rect& frame) {
            return platform::ui::ErasedValue::make<ScrollOriginReading>(ScrollOriginReading{{}, frame});
        },
        true};
    return scrollContainer.modifier(container)
        .onPreferenceChange<ScrollOriginKey>([track = std::move(track)](const ScrollOriginReading& reading) {
            if (reading.reader && reading.container)
                track({reading.reader->minX() - reading.container->minX(),
                    reading.reader->minY() - reading.container->minY()});
        })
        .preference<ScrollOriginKey>({});
}

} // namespace

std::vector<Action> VitraneScrollView::Model::updateScrollOffset(Point origin)
{
    updateVerticalDirection(origin.y);
    if (origin == localScrollOffset)
        return {};
    // The actions as they are now: a later load does not change what this move triggers.
    std::vector<Action> triggered;
    for (const Action& action : scrollActions) {
        if (isCrossed(action, localScrollOffset, origin))
            triggered.push_back(action);
    }
    localScrollOffset = origin;
    return triggered;
}

void VitraneScrollView::Model::updateVerticalDirection(double y)
{
    const double previous = localScrollOffset.y;
    std::optional<ParentVerticalScrollDirection> direction;
    if (y > scrollOriginThreshold)
        direction = ParentVerticalScrollDirection::origin;
    else if (y < previous)
        direction = ParentVerticalScrollDirection::up;
    else if (y > previous)
        direction = ParentVerticalScrollDirection::down;
    if (direction && *direction != currentVerticalScrollDirection.get())
        currentVerticalScrollDirection.set(*direction);
}

platform::ui::Binding<ParentVerticalScrollDirection> VitraneScrollView::Model::directionBinding(
    const std::shared_ptr<Model>& model)
{
    return platform::ui::Binding<ParentVerticalScrollDirection>(
        [model] { return model->currentVerticalScrollDirection.get(); },
        [model](ParentVerticalScrollDirection direction) {
            if (direction != model->currentVerticalScrollDirection.get())
                model->currentVerticalScrollDirection.set(direction);
        },
        [model](std::function<void()> invalidate) {
            return platform::ui::observing(model->currentVerticalScrollDirection)(std::move(invalidate));
        });
}

bool VitraneScrollView::isCrossed(const Action& action, Point from, Point to)
{
    bool horizontal = true;
    if (action.scrollOffsetX) {
        const double threshold = *action.scrollOffsetX;
        horizontal = to.x >= threshold ? from.x <= threshold : from.x > threshold;
    }
    bool vertical = true;
    if (action.scrollOffsetY) {
        const double threshold = *action.scrollOffsetY;
        vertical = std::min(from.y, to.y) <= threshold && threshold <= std::max(from.y, to.y);
    }
    return horizontal && vertical;
}

VitraneScrollView::VitraneScrollView(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
    : data_(std::move(data))
    , contentProvider_(std::move(contentProvider))
{
}

View VitraneScrollView::body(platform::ui::BodyContext& context) const
{
    if (!data_ || !contentProvider_)
        return platform::ui::EmptyView();
    context.dependOn(*data_);
    const auto model = *context.state<std::shared_ptr<Model>>(std::make_shared<Model>());
    const auto settings = context.environment<CompositeSettingsKey>();
    const StateProperties stateProperties = scrollStateProperties(settings);
    const ContentProvider& provider = *contentProvider_;

    if (data_->isLegacyScroll()) {
        View stack = platform::ui::VStack(platform::ui::HorizontalAlignment::center, std::nullopt,
            {platform::ui::ForEach(scrollChildViews(*data_, contentProvider_))});
        View view = platform::ui::makeView<LegacyScrollView>(effectiveScrollAxes(*data_, stateProperties), stack);
        view = withScrollBackground(view, data_->color().color(provider));
        return applyCommonViewBehaviour(view, data_, contentProvider_, settings);
    }

    // The children see the node's product and nothing else of the scroll view's scope.
    ContentProviderConfiguration scope;
    scope.productIdentifier = provider.productIdentifier(*data_);
    const auto childProvider = provider.contentProvider(scope, contentProvider_);
    const auto direction = Model::directionBinding(model);
    View children = platform::ui::VStack(platform::ui::HorizontalAlignment::center, 0,
        {platform::ui::ForEach(scrollChildViews(*data_, childProvider ? childProvider : contentProvider_,
            [&direction](View child) { return child.environment<ParentVerticalScrollDirectionKey>(direction); }))});
    children = ScrollTargetLayoutModifier(data_, contentProvider_).body(children);
    const View content = platform::ui::VStack(platform::ui::HorizontalAlignment::center, 0, {offsetReader(), children});

    const auto axes = resolvedValue(
        *data_, [&stateProperties](const ViewData& node) { return effectiveScrollAxes(node, stateProperties); },
        provider);
    // The origin is the reader's place: at rest x is half the content's width and y its top. The
    // crossing tests run here, in scroll order, on the actions as they are at this move; the
    // actions they trigger run on a later turn of the main queue, outside layout, in that order.
    View view = trackingContentOrigin(
        platform::ui::ScrollView(content, axes, true), [model, settings, provider = contentProvider_](Point origin) {
            auto triggered = model->updateScrollOffset(origin);
            if (triggered.empty() || !settings)
                return;
            platform::DispatchQueue::main().async([triggered = std::move(triggered), settings, provider] {
                for (const Action& action : triggered)
                    action.perform(settings, provider);
            });
        });
    view = autoScrolling(view, data_, settings, contentProvider_);
    view = scrollViewModifiers(view, data_, contentProvider_);
    view = withScrollBackground(view,
        resolvedValue(
            *data_, [&provider](const ViewData& node) { return node.color().color(provider); }, provider));
    if (NavigationTitleModifier title(data_, settings, contentProvider_); title.isApplicable())
        view = title.body(view);
    view = applyCommonViewBehaviour(view, data_, contentProvider_, settings);
    return view.onAppear([model, data = data_, provider = contentProvider_] {
        model->scrollActions = resolvedValue(*data, &ViewData::scrollActions, *provider);
    });
}

LegacyScrollView::LegacyScrollView(platform::ui::AxisSet axis, View content)
    : axis_(axis)
    , content_(std::move(content))
{
}

View LegacyScrollView::body(platform::ui::BodyContext&) const
{
    return platform::ui::ScrollView(content_, axis_, true);
}

void registerScrollAndTabViews(ViewBuilders& builders)
{
    builders.set(FactoryView::scrollView, [](const ViewArguments& arguments) {
        return platform::ui::makeView<VitraneScrollView>(arguments.data, arguments.contentProvider);
    });
    builders.set(FactoryView::tabView, [](const ViewArguments& arguments) {
        return platform::ui::makeView<VitraneTabView>(arguments.data, arguments.contentProvider);
    });
    builders.set(FactoryView::pageTabView, [](const ViewArguments& arguments) {
        return platform::ui::makeView<PageTabView>(arguments.data, arguments.contentProvider, arguments.initialPage);
    });
}

} // namespace vitrane::ui
