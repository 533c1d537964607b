#include "viewengine/modifiers/ScrollModifiers.h"

#include <any>

#include "platform/ui/description/ScrollBehavior.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/Observation.h"
#include "platform/ui/runtime/ScrollViewReader.h"
#include "platform/ui/runtime/Transaction.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/modifiers/ContentMarginsModifier.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/NavigationStackState.h"
#include "viewengine/properties/AnimationInfo.h"
#include "viewengine/properties/UnitPointInfo.h"

namespace vitrane::ui {

namespace {

platform::ui::ScrollBounceBehavior bounceBehavior(QVUIScrollBounceBehavior behavior)
{
    switch (behavior) {
    case QVUIScrollBounceBehavior::automatic:
        break;
    case QVUIScrollBounceBehavior::always:
        return platform::ui::ScrollBounceBehavior::always;
    case QVUIScrollBounceBehavior::basedOnSize:
        return platform::ui::ScrollBounceBehavior::basedOnSize;
    }
    return platform::ui::ScrollBounceBehavior::automatic;
}

} // namespace

platform::ui::View QVScrollViewModifiers::body(const platform::ui::View& content) const
{
    // The bounce is for the vertical axis only, whatever the scroll view's own axes.
    platform::ui::View view = platform::ui::scrollBounceBehavior(
        content, bounceBehavior(resolvedValue(&ViewData::scrollBounceBehavior)), platform::ui::AxisSet::onlyVertical());
    view = ContentMarginsModifier(node(), provider()).body(view);
    view = ScrollClipModifier(node(), provider()).body(view);
    return ScrollTargetModifier(node(), provider()).body(view);
}

platform::ui::View ScrollClipModifier::body(const platform::ui::View& content) const
{
    return platform::ui::scrollClipDisabled(content, !resolvedValue(&ViewData::scrollClipsContent));
}

platform::ui::View ScrollTargetModifier::body(const platform::ui::View& content) const
{
    switch (resolvedValue(&ViewData::scrollTargetBehavior)) {
    case ScrollViewTargetBehavior::normal:
        break;
    case ScrollViewTargetBehavior::paging:
        return platform::ui::scrollTargetBehavior(content, platform::ui::ScrollTargetBehavior::paging());
    case ScrollViewTargetBehavior::viewAligned:
        return platform::ui::scrollTargetBehavior(content, platform::ui::ScrollTargetBehavior::viewAligned());
    }
    return content;
}

platform::ui::View ScrollTargetLayoutModifier::body(const platform::ui::View& content) const
{
    if (resolvedValue(&ViewData::scrollTargetBehavior) == ScrollViewTargetBehavior::viewAligned)
        return platform::ui::scrollTargetLayout(content, true);
    return content;
}

platform::ui::View scrollViewModifiers(
    const platform::ui::View& content, std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider)
{
    return modifierView("QVScrollViewModifiers", content,
        [data = std::move(data), contentProvider = std::move(contentProvider)](
            platform::ui::BodyContext& context, const platform::ui::View& inner) {
            context.dependOn(*data);
            return QVScrollViewModifiers(context.environment<CompositeSettingsKey>(), data, contentProvider)
                .body(inner);
        });
}

platform::ui::View autoScrolling(const platform::ui::View& scrollView, std::shared_ptr<ViewData> data,
    std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ContentProvider> contentProvider)
{
    if (!settings || !data || !contentProvider || !resolvedValue(*data, &ViewData::isAutoScrollable, *contentProvider))
        return scrollView;
    using Message = CompositeSettings::ScrollToViewMessage;
    // The publisher the store holds now; the subscription lasts while the scroll view is shown.
    platform::ui::SubscriptionHook requests = [settings](platform::ui::ValueSink sink) {
        auto token = std::make_shared<platform::AnyCancellable>(
            settings->scrollToViewPublisher.sink([sink = std::move(sink)](const Message& message) { sink(message); }));
        return platform::ui::Subscription([token] { token->cancel(); });
    };
    return platform::ui::ScrollViewReader([scrollView, data, requests](const platform::ui::ScrollViewProxy& proxy) {
        return scrollView.onReceive("scrollToViewPublisher", requests, [data, proxy](const std::any& value) {
            const auto* message = std::any_cast<Message>(&value);
            if (!message || message->scrollViewKey != data->statePropertyKey() || message->info.scrollToViewId.empty())
                return;
            const ScrollToViewInfo& info = message->info;
            // None for the types none and inherited: the scroll then happens at once.
            platform::ui::withAnimation(info.animationInfo.animation(),
                [&] { proxy.scrollTo(platform::ui::ViewId(info.scrollToViewId), unitPoint(info.anchor)); });
        });
    });
}

} // namespace vitrane::ui
