#include "viewengine/modifiers/CommonViewBehaviour.h"

#include <any>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/description/Subscription.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Observation.h"
#include "platform/ui/runtime/Transaction.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/conditions/ConditionType.h"
#include "viewengine/device/DeviceProperties.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/modifiers/AppearanceAnimationModifiers.h"
#include "viewengine/modifiers/ModifierChain.h"
#include "viewengine/modifiers/ViewBoundsPreference.h"
#include "viewengine/modifiers/VisibleModifier.h"
#include "viewengine/node/ViewDataLayout.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/provider/ContentProvider.h"
#include "viewengine/provider/ContentProviderUpdateInfo.h"

namespace vitrane::ui {

using platform::ui::View;

namespace {

// How the node takes a new record: `inherited` with the default curve, `default` with a half-second
// ease-out, the others with their own curve (none for `none`).
std::optional<platform::ui::Animation> recordAnimation(const AnimationInfo& info)
{
    switch (info.animationType) {
    case AnimationInfo::AnimationType::inherited:
        return platform::ui::Animation::standard();
    case AnimationInfo::AnimationType::default_:
        return platform::ui::Animation::easeOut(0.5);
    default:
        return info.animation();
    }
}

// The node takes its record from the page's new state; every record then opens or blocks the
// analytics events it names, enabling first so that a record naming one event both ways blocks it.
void receiveState(const std::weak_ptr<ViewData>& node, const StateProperties& properties)
{
    if (auto live = node.lock()) {
        if (auto record = statePropertyEntry(live->statePropertyKey(), live->viewTags(), properties)) {
            platform::ui::withAnimation(recordAnimation(record->animationInfo), [&] { live->setProperty(record); });
        }
    }
    for (const auto& [key, record] : properties) {
        if (!record)
            continue;
        if (record->data.eventToEnable)
            AnalyticsStub::shared().enableEvent(*record->data.eventToEnable);
        if (record->data.eventToDisable)
            AnalyticsStub::shared().disableEvent(*record->data.eventToDisable);
    }
}

// A listed provider and the environment values each announce the node, so one update can do both.
void receiveCustomContent(const std::weak_ptr<ViewData>& node, const std::weak_ptr<ContentProvider>& provider,
    const platform::Notification& notification)
{
    const auto* info = contentUpdateInfo(notification);
    auto live = node.lock();
    if (!info || !live)
        return;
    if (live->customContentProviders().contains(info->providerIdentifier))
        live->sendObjectWillChange();
    const auto contentProvider = provider.lock();
    if (contentProvider
        && updateConcernsNode(
            notification, ContentProviderUpdateInfo::environmentProviderIdentifier, *live, *contentProvider))
        live->sendObjectWillChange();
}

bool dependsOnOrientation(const ViewData& node)
{
    for (const auto& variation : node.variations()) {
        if (variation.condition.containsCondition(ConditionType::orientation))
            return true;
    }
    return false;
}

// What one received value makes the node do, run on the main queue by the view that received it.
using Reaction = std::function<void()>;

// The node's reactions as one connection, so a node's view carries one subscribing modifier however
// many sources it listens to: page state, the observed property, the two content notifications and
// the device orientation. The orientation publisher's current value, heard on connecting, is not a
// change: the view has just been evaluated with it.
platform::ui::SubscriptionHook nodeReactions(const std::weak_ptr<ViewData>& node,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings)
{
    return [node, provider = std::weak_ptr<ContentProvider>(contentProvider), settings](platform::ui::ValueSink sink) {
        auto run = [sink = std::move(sink)](Reaction reaction) { sink(std::any(std::move(reaction))); };
        auto connections = std::make_shared<std::vector<platform::AnyCancellable>>();
        if (settings) {
            connections->push_back(settings->actionPublisher.sink([node, run](const StateProperties& properties) {
                run([node, properties] { receiveState(node, properties); });
            }));
            connections->push_back(settings->propertyActionPublisher.sink([node, run](const std::string& property) {
                run([node, property] {
                    if (auto live = node.lock(); live && live->observedProperty() == property)
                        live->sendObjectWillChange();
                });
            }));
        }
        auto& center = platform::NotificationCenter::defaultCenter();
        connections->push_back(
            center.publisher(customContentUpdatedNotification)
                .sink([node, provider, run](const platform::Notification& notification) {
                    run([node, provider, notification] { receiveCustomContent(node, provider, notification); });
                }));
        connections->push_back(
            center.publisher(contentProviderUpdatedNotification)
                .sink([node, run](const platform::Notification& notification) {
                    run([node, notification] {
                        const auto* identifier = notification.object.get<std::string>();
                        auto live = node.lock();
                        if (identifier && live && live->bindingConfiguration().productProviderIdentifier == *identifier)
                            live->sendObjectWillChange();
                    });
                }));
        auto connected = std::make_shared<bool>(false);
        connections->push_back(
            DeviceProperties::shared().orientation().publisher().sink([node, run, connected](const DeviceOrientation&) {
                if (*connected) {
                    run([node] {
                        if (auto live = node.lock(); live && dependsOnOrientation(*live))
                            live->sendObjectWillChange();
                    });
                }
            }));
        *connected = true;
        return platform::ui::Subscription([connections] {
            for (auto& connection : *connections)
                connection.cancel();
        });
    };
}

} // namespace

View applyCommonViewBehaviour(const View& content, const std::shared_ptr<ViewData>& viewData,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings)
{
    auto& device = DeviceProperties::shared();
    const auto visible = visibleModifier(content, viewData, contentProvider, device);
    auto view = modifierView("CommonViewBehaviour", visible,
        [viewData, contentProvider, settings](platform::ui::BodyContext& context, const View& inner) {
            context.dependOn(platform::ui::observing(*viewData));
            const auto chained = applyModifierChain(
                inner, viewData, contentProvider, settings, context.environment<EmbeddedInMenuKey>());
            return appearanceAnimation(chained, context.environment<platform::ui::AccessibilityEnabledKey>(), settings,
                viewData, contentProvider);
        });

    const std::weak_ptr<ViewData> node = viewData;
    view = view.onReceive("reactions", nodeReactions(node, contentProvider, settings), [](const std::any& value) {
        if (const auto* reaction = std::any_cast<Reaction>(&value))
            (*reaction)();
    });
    // The selection overlay finds the node's view by these reports.
    return view.anchorPreference<ViewBoundsPreferenceKey>(
        [node, provider = std::weak_ptr<ContentProvider>(contentProvider)](const platform::ui::Rect& bounds) {
            ViewBoundsPreferenceKey::Value reports;
            if (auto live = node.lock()) {
                ViewBoundsPreferenceData record{live->identifier(), bounds, {}};
                if (auto content = provider.lock())
                    record.offset = effectiveOffset(*live, nullptr, *content);
                reports.emplace(live->identifier(), record);
            }
            return reports;
        });
}

} // namespace vitrane::ui
