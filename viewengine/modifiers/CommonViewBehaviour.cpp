#include "viewengine/modifiers/CommonViewBehaviour.h"

#include <any>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/notifications/NotificationCenter.h"
#include "platform/reactive/Cancellable.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Subscription.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "platform/ui/runtime/Observation.h"
#include "platform/ui/runtime/Transaction.h"
#include "viewengine/actions/StateProperty.h"
#include "viewengine/analytics/AnalyticsStub.h"
#include "viewengine/conditions/ConditionType.h"
#include "viewengine/device/DeviceProperties.h"
#include "viewengine/modifiers/AppearanceAnimationModifiers.h"
#include "viewengine/modifiers/ModifierChain.h"
#include "viewengine/modifiers/ViewBoundsPreference.h"
#include "viewengine/modifiers/VisibleModifier.h"
#include "viewengine/node/ViewDataLayout.h"
#include "viewengine/node/ViewDataTypes.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"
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

// Whether the node's values follow the device's orientation: a variation under an orientation
// condition decides them. Such a node announces a change on a turn.
bool dependsOnOrientation(const ViewData& node)
{
    for (const auto& variation : node.variations()) {
        if (variation.condition.containsCondition(ConditionType::orientation))
            return true;
    }
    return false;
}

// Whether the node's common behaviour may change with the device's orientation: its values follow
// it, or the node or one of its variations hides it in one orientation or gives it a frame of its
// own for one (visibility and the chain's frame read the orientation then).
bool behaviourFollowsOrientation(const ViewData& node)
{
    if (dependsOnOrientation(node))
        return true;
    const auto readsOrientation = [](const ViewData& values) {
        return !values.hiddenForOrientation().empty() || !values.frameOrientationVariations().empty();
    };
    if (readsOrientation(node))
        return true;
    for (const auto& variation : node.variations()) {
        if (variation.data && readsOrientation(*variation.data))
            return true;
    }
    return false;
}

// What one received value makes the node do, run on the main queue by the view that received it.
using Reaction = std::function<void()>;

// The nodes of one page listening to the sources of their reactions: page state, the observed
// property, the two content notifications and the device orientation. The hub connects to each
// source once and hands every value to the nodes registered when it arrives, in the order they
// registered, so that a node costs one entry here instead of five subscriptions. It lives while a
// node is registered; the orientation publisher's current value, heard on connecting, is not a
// change.
class NodeReactionHub : public std::enable_shared_from_this<NodeReactionHub> {
public:
    struct Member {
        Member(std::weak_ptr<ViewData> n, std::weak_ptr<ContentProvider> p, platform::ui::ValueSink s)
            : node(std::move(n))
            , provider(std::move(p))
            , sink(std::move(s))
        {
        }
        std::weak_ptr<ViewData> node;
        std::weak_ptr<ContentProvider> provider;
        platform::ui::ValueSink sink;
        std::atomic<bool> active{true};
        std::size_t index = 0; // guarded by the hub's lock
        void run(Reaction reaction) const { sink(std::any(std::move(reaction))); }
    };

    explicit NodeReactionHub(std::shared_ptr<CompositeSettings> settings)
        : settings_(std::move(settings))
    {
    }
    NodeReactionHub(const NodeReactionHub&) = delete;
    NodeReactionHub& operator=(const NodeReactionHub&) = delete;
    ~NodeReactionHub()
    {
        for (auto& connection : connections_)
            connection.cancel();
    }

    // The hub of the page with these settings (or of views without any), made on first use. The
    // hub holds the settings, so their address names no other page while it lives.
    static std::shared_ptr<NodeReactionHub> of(const std::shared_ptr<CompositeSettings>& settings)
    {
        static std::mutex mutex;
        static std::map<const CompositeSettings*, std::weak_ptr<NodeReactionHub>> hubs;
        std::lock_guard lock(mutex);
        if (auto found = hubs.find(settings.get()); found != hubs.end()) {
            if (auto live = found->second.lock())
                return live;
        }
        std::erase_if(hubs, [](const auto& entry) { return entry.second.expired(); });
        auto made = std::make_shared<NodeReactionHub>(settings);
        made->connect();
        hubs[settings.get()] = made;
        return made;
    }

    void add(const std::shared_ptr<Member>& member)
    {
        std::lock_guard lock(mutex_);
        member->index = members_.size();
        members_.push_back(member);
    }

    void remove(Member& member)
    {
        if (!member.active.exchange(false))
            return;
        std::lock_guard lock(mutex_);
        members_[member.index] = nullptr;
        // Gaps are closed when they are half the list, so a page taken down costs constant time
        // per node.
        if (++gaps_ * 2 >= members_.size()) {
            std::erase(members_, nullptr);
            for (std::size_t i = 0; i < members_.size(); ++i)
                members_[i]->index = i;
            gaps_ = 0;
        }
    }

private:
    // Calls `f` with each member registered now and not gone since.
    template <typename F> void each(F&& f) const
    {
        std::vector<std::shared_ptr<Member>> present;
        {
            std::lock_guard lock(mutex_);
            present.reserve(members_.size() - gaps_);
            for (const auto& member : members_) {
                if (member)
                    present.push_back(member);
            }
        }
        for (const auto& member : present) {
            if (member->active.load())
                f(*member);
        }
    }

    void connect()
    {
        const std::weak_ptr<NodeReactionHub> self = weak_from_this();
        auto toMembers = [self](auto f) {
            return [self, f = std::move(f)](const auto& value) {
                if (auto hub = self.lock())
                    hub->each([&](const Member& member) { f(member, value); });
            };
        };
        if (settings_) {
            connections_.push_back(
                settings_->actionPublisher.sink(toMembers([](const Member& member, const StateProperties& properties) {
                    member.run([node = member.node, properties] { receiveState(node, properties); });
                })));
            connections_.push_back(settings_->propertyActionPublisher.sink(
                toMembers([](const Member& member, const std::string& property) {
                    member.run([node = member.node, property] {
                        if (auto live = node.lock(); live && live->observedProperty() == property)
                            live->sendObjectWillChange();
                    });
                })));
        }
        auto& center = platform::NotificationCenter::defaultCenter();
        connections_.push_back(
            center.publisher(customContentUpdatedNotification)
                .sink(toMembers([](const Member& member, const platform::Notification& notification) {
                    member.run([node = member.node, provider = member.provider, notification] {
                        receiveCustomContent(node, provider, notification);
                    });
                })));
        connections_.push_back(
            center.publisher(contentProviderUpdatedNotification)
                .sink(toMembers([](const Member& member, const platform::Notification& notification) {
                    member.run([node = member.node, notification] {
                        const auto* identifier = notification.object.get<std::string>();
                        auto live = node.lock();
                        if (identifier && live && live->bindingConfiguration().productProviderIdentifier == *identifier)
                            live->sendObjectWillChange();
                    });
                })));
        auto connected = std::make_shared<std::atomic<bool>>(false);
        connections_.push_back(
            DeviceProperties::shared().orientation().publisher().sink([self, connected](const DeviceOrientation&) {
                auto hub = self.lock();
                if (!hub || !connected->load())
                    return;
                hub->each([](const Member& member) {
                    member.run([node = member.node] {
                        if (auto live = node.lock(); live && dependsOnOrientation(*live))
                            live->sendObjectWillChange();
                    });
                });
            }));
        connected->store(true);
    }

    const std::shared_ptr<CompositeSettings> settings_;
    std::vector<platform::AnyCancellable> connections_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Member>> members_;
    std::size_t gaps_ = 0;
};

// The node's reactions as one registration with its page's hub, so a node's view carries one
// subscribing modifier however many sources it listens to.
platform::ui::SubscriptionHook nodeReactions(const std::weak_ptr<ViewData>& node,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings)
{
    return [node, provider = std::weak_ptr<ContentProvider>(contentProvider), settings](platform::ui::ValueSink sink) {
        auto hub = NodeReactionHub::of(settings);
        auto member = std::make_shared<NodeReactionHub::Member>(node, provider, std::move(sink));
        hub->add(member);
        return platform::ui::Subscription([hub = std::move(hub), member] { hub->remove(*member); });
    };
}

// Visibility, the node's modifier chain and its entrance animation, decided in the component
// whose context this is, with the dependencies of all three; the orientation is one only where
// the node's behaviour follows it.
View describeCommonBehaviour(platform::ui::BodyContext& context, const View& inner,
    const std::shared_ptr<ViewData>& viewData, const std::shared_ptr<ContentProvider>& contentProvider,
    const std::shared_ptr<CompositeSettings>& settings, bool followsOrientation)
{
    const auto& device = DeviceProperties::shared();
    const auto pageSettings = context.environment<CompositeSettingsKey>();
    context.dependOn(*viewData);
    if (followsOrientation)
        context.dependOn(device.orientation());
    if (pageSettings)
        context.dependOn(*pageSettings);
    const VisibleModifier visibility(
        device, context.environment<platform::ui::SizeCategoryKey>(), pageSettings, viewData, contentProvider);
    const auto chained = applyModifierChain(
        visibility.body(inner), viewData, contentProvider, settings, context.environment<EmbeddedInMenuKey>());
    return appearanceAnimation(
        chained, context.environment<platform::ui::AccessibilityEnabledKey>(), settings, viewData, contentProvider);
}

// The reactions and the bounds report around the node's view.
View withReactionsAndReport(View view, const std::shared_ptr<ViewData>& viewData,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings)
{
    const std::weak_ptr<ViewData> node = viewData;
    view = view.onReceive("reactions", nodeReactions(node, contentProvider, settings), [](const std::any& value) {
        if (const auto* reaction = std::any_cast<Reaction>(&value))
            (*reaction)();
    });
    // The selection overlay finds the node's view by these reports. The anchored preference is
    // written in its erased form (what anchorPreference makes of a typed closure): one closure per
    // node rather than one wrapped in another. Neither the receiver nor the report makes an
    // element of its own: the node's view's element keeps them.
    platform::ui::PreferenceModifier report;
    report.ops = platform::ui::PreferenceOps::of<ViewBoundsPreferenceKey>();
    report.anchored
        = [node, provider = std::weak_ptr<ContentProvider>(contentProvider)](const platform::ui::Rect& bounds) {
              ViewBoundsPreferenceKey::Value reports;
              if (auto live = node.lock()) {
                  ViewBoundsPreferenceData record{live->identifier(), bounds, {}};
                  if (auto content = provider.lock())
                      record.offset = effectiveOffset(*live, nullptr, *content);
                  reports.emplace(live->identifier(), record);
              }
              return platform::ui::ErasedValue::make<ViewBoundsPreferenceKey::Value>(std::move(reports));
          };
    return view.modifier(std::move(report));
}

} // namespace

View applyCommonViewBehaviour(const View& content, const std::shared_ptr<ViewData>& viewData,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings)
{
    // Visibility is decided in the same component as the chain (what a visibility modifier of its
    // own would decide): a node's view is one component, with the dependencies of both.
    auto view = modifierView("CommonViewBehaviour", content,
        [viewData, contentProvider, settings](platform::ui::BodyContext& context, const View& inner) {
            return describeCommonBehaviour(context, inner, viewData, contentProvider, settings, true);
        });
    return withReactionsAndReport(std::move(view), viewData, contentProvider, settings);
}

View applyCommonViewBehaviour(const View& content, const std::shared_ptr<ViewData>& viewData,
    const std::shared_ptr<ContentProvider>& contentProvider, const std::shared_ptr<CompositeSettings>& settings,
    platform::ui::BodyContext& context)
{
    // A turn re-describes a component that depends on the orientation: the caller's body must not
    // depend on it, so a node whose behaviour follows it keeps a component of its own. The caller
    // depends on the node, so the node's next change that starts or ends that takes the other form.
    if (behaviourFollowsOrientation(*viewData))
        return applyCommonViewBehaviour(content, viewData, contentProvider, settings);
    return withReactionsAndReport(
        describeCommonBehaviour(context, content, viewData, contentProvider, settings, false), viewData,
        contentProvider, settings);
}

} // namespace vitrane::ui
