#include "viewengine/modifiers/DisclaimerSubscription.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Modifier.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/NavigationStackState.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::ui {

using platform::ui::View;

namespace {

std::vector<std::string> disclaimerTokenTexts(const LegalDisclaimerSummary& summary)
{
    std::vector<std::string> texts;
    texts.reserve(summary.tokens.size());
    for (const auto& token : summary.tokens)
        texts.push_back(token.token);
    return texts;
}

// One collecting pass: every report of the map, placed in the reader's space.
void collectDisclaimerReports(LegalDisclaimerManager& manager,
    const DisclaimerSubscriptionPreferenceKey::Value& reports, const platform::ui::GeometryProxy& reader,
    platform::ui::LayoutDirection layoutDirection)
{
    for (const auto* entry : reports.entries()) {
        const auto& record = entry->second;
        double x = record.bounds.origin.x - reader.globalFrame.origin.x;
        const double y = record.bounds.origin.y - reader.globalFrame.origin.y;
        if (layoutDirection == platform::ui::LayoutDirection::rightToLeft)
            x = reader.size.width - x;
        manager.addDisclaimerSummary({record.id, record.isInACollection, {x, y}, record.tokens});
    }
}

} // namespace

// An entry, or the join of two maps (`earlier`, then `later`).
struct DisclaimerReports::Node {
    Node(std::optional<Entry> e, std::shared_ptr<const Node> first, std::shared_ptr<const Node> then)
        : entry(std::move(e))
        , earlier(std::move(first))
        , later(std::move(then))
        , count(entry ? 1 : earlier->count + later->count)
    {
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    // A stack of many siblings joins into a long chain: it is let go of without recursion.
    ~Node()
    {
        std::vector<std::shared_ptr<const Node>> pending;
        auto take = [&pending](std::shared_ptr<const Node>& node) {
            if (node && node.use_count() == 1)
                pending.push_back(std::move(node));
        };
        take(earlier);
        take(later);
        while (!pending.empty()) {
            auto node = std::move(pending.back());
            pending.pop_back();
            // Nodes are made mutable (see `join`); only this owner is left.
            auto& owned = const_cast<Node&>(*node);
            take(owned.earlier);
            take(owned.later);
        }
    }

    // The entry nodes below, without recursion (joins nest deeply).
    void collectEntries(std::vector<const Node*>& out) const
    {
        std::vector<const Node*> pending{this};
        while (!pending.empty()) {
            const Node* node = pending.back();
            pending.pop_back();
            if (node->entry) {
                out.push_back(node);
            } else {
                pending.push_back(node->earlier.get());
                pending.push_back(node->later.get());
            }
        }
    }

    std::optional<Entry> entry;
    std::shared_ptr<const Node> earlier;
    std::shared_ptr<const Node> later;
    std::size_t count;
    // The entries in key order, made when first read.
    mutable std::optional<std::vector<const Entry*>> byKey;
};

namespace {

template <typename... Args> std::shared_ptr<const DisclaimerReports::Node> join(Args&&... args)
{
    return std::make_shared<DisclaimerReports::Node>(std::forward<Args>(args)...);
}

} // namespace

DisclaimerReports::DisclaimerReports(DisclaimerSubscriptionPreferenceData record)
    : root_(join(Entry(foundation::UUID::random().uuidString(), std::move(record)), nullptr, nullptr))
{
}

void DisclaimerReports::merge(const DisclaimerReports& later)
{
    if (!later.root_)
        return;
    if (!root_) {
        root_ = later.root_;
        return;
    }
    root_ = join(std::nullopt, root_, later.root_);
}

std::size_t DisclaimerReports::size() const
{
    return root_ ? root_->count : 0;
}

const std::vector<const DisclaimerReports::Entry*>& DisclaimerReports::entries() const
{
    static const std::vector<const Entry*> none;
    if (!root_)
        return none;
    if (!root_->byKey) {
        std::vector<const Node*> nodes;
        root_->collectEntries(nodes);
        std::vector<const Entry*> inOrder;
        inOrder.reserve(nodes.size());
        for (const Node* node : nodes)
            inOrder.push_back(&*node->entry);
        std::sort(inOrder.begin(), inOrder.end(), [](const Entry* a, const Entry* b) { return a->first < b->first; });
        root_->byKey = std::move(inOrder);
    }
    return *root_->byKey;
}

bool operator==(const DisclaimerReports& a, const DisclaimerReports& b)
{
    using Node = DisclaimerReports::Node;
    if (a.root_ == b.root_)
        return true;
    if (!a.root_ || !b.root_ || a.root_->count != b.root_->count)
        return false;
    // Every entry has a key of its own, so equal maps hold the very same entries: walk both
    // trees side by side, pass over what they share and compare the entries of the rest.
    std::vector<const Node*> onlyA;
    std::vector<const Node*> onlyB;
    std::vector<std::pair<const Node*, const Node*>> pending{{a.root_.get(), b.root_.get()}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (x == y)
            continue;
        if (!x->entry && !y->entry && x->earlier->count == y->earlier->count) {
            pending.emplace_back(x->earlier.get(), y->earlier.get());
            pending.emplace_back(x->later.get(), y->later.get());
            continue;
        }
        x->collectEntries(onlyA);
        y->collectEntries(onlyB);
    }
    if (onlyA.size() != onlyB.size())
        return false;
    std::sort(onlyA.begin(), onlyA.end());
    std::sort(onlyB.begin(), onlyB.end());
    return onlyA == onlyB;
}

DisclaimerSubscription::DisclaimerSubscription(std::shared_ptr<CompositeSettings> settings,
    std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::vector<std::string> disclaimerTokens)
    : QVModifierWithSettings(std::move(settings), std::move(data), std::move(contentProvider))
    , disclaimerTokens_(std::move(disclaimerTokens))
{
}

DisclaimerSubscriptionPreferenceData DisclaimerSubscription::record(const platform::ui::Rect& bounds) const
{
    DisclaimerSubscriptionPreferenceData made;
    made.id = data().identifier();
    made.isInACollection = contentProvider().isCollectionBinding(data().content());
    made.bounds = bounds;
    const auto& bindings = data().tokens();
    for (const auto& token : disclaimerTokens_) {
        const auto binding = bindings.find(token);
        made.tokens.push_back({token, binding == bindings.end() ? std::string() : binding->second});
    }
    made.timestamp = std::chrono::system_clock::now();
    return made;
}

View DisclaimerSubscription::body(const View& content) const
{
    if (!isApplicable())
        return content;
    const auto modifier = std::make_shared<DisclaimerSubscription>(*this);
    return content
        .anchorPreference<DisclaimerSubscriptionPreferenceKey>(
            [modifier](const platform::ui::Rect& bounds) { return DisclaimerReports(modifier->record(bounds)); })
        .onDisappear([node = node(), tokens = disclaimerTokens_] {
            const auto manager = CompositeSettings::legalDisclaimerManagerCovering(*node);
            if (!manager)
                return;
            auto remaining = manager->sortedDisclaimers();
            std::erase_if(remaining,
                [&](const LegalDisclaimerSummary& summary) { return disclaimerTokenTexts(summary) == tokens; });
            manager->updateDisclaimers(std::move(remaining));
        });
}

OnDisclaimerSubscriptionFromChildren::OnDisclaimerSubscriptionFromChildren(
    platform::ui::LayoutDirection layoutDirection, std::shared_ptr<LegalDisclaimerManager> manager)
    : layoutDirection_(layoutDirection)
    , manager_(std::move(manager))
{
}

View OnDisclaimerSubscriptionFromChildren::body(const View& content) const
{
    if (!manager_)
        return content;
    // The reader sees its place when laid out; the reports arrive right after layout.
    // It lies over the whole page: taps must go through it to the views below.
    auto reader = std::make_shared<std::optional<platform::ui::GeometryProxy>>();
    const View overlay = platform::ui::GeometryReader([reader](const platform::ui::GeometryProxy& proxy) {
        *reader = proxy;
        return View(platform::ui::Color::clear());
    }).allowsHitTesting(false);
    std::weak_ptr<LegalDisclaimerManager> weakManager = manager_;
    return content.overlay(overlay).onPreferenceChange<DisclaimerSubscriptionPreferenceKey>(
        [reader, weakManager, direction = layoutDirection_](const DisclaimerSubscriptionPreferenceKey::Value& reports) {
            // Never while the view is being built; a page released meanwhile is not kept for it.
            platform::DispatchQueue::main().async([reader, weakManager, direction, reports] {
                const auto manager = weakManager.lock();
                if (manager && *reader)
                    collectDisclaimerReports(*manager, reports, **reader, direction);
            });
        });
}

OnDisclaimerChange::OnDisclaimerChange(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
    std::function<bool()> shouldSubscribe, std::function<void()> perform)
    : settings_(std::move(settings))
    , data_(std::move(data))
    , shouldSubscribe_(std::move(shouldSubscribe))
    , perform_(std::move(perform))
{
}

View OnDisclaimerChange::body(const View& content) const
{
    if (!settings_ || !shouldSubscribe_ || !shouldSubscribe_())
        return content;
    std::weak_ptr<CompositeSettings> weakSettings = settings_;
    auto connect = [weakSettings](platform::ui::ValueSink sink) {
        const auto settings = weakSettings.lock();
        if (!settings)
            return platform::ui::Subscription();
        auto cancellable = std::make_shared<platform::AnyCancellable>(settings->dynamicDisclaimersChangePublisher.sink(
            [sink = std::move(sink)](const foundation::UUID& id) { sink(id); }));
        return platform::ui::Subscription([cancellable] { cancellable->cancel(); });
    };
    return content.onReceive(
        "disclaimerChange", std::move(connect), [node = data_, perform = perform_](const std::any& value) {
            const auto* id = std::any_cast<foundation::UUID>(&value);
            if (!id)
                return;
            const auto manager = CompositeSettings::legalDisclaimerManager(*id);
            if (manager && manager->containsViewDataID(*node) && perform)
                perform();
        });
}

View disclaimerSubscription(const View& content, std::shared_ptr<ViewData> data,
    std::shared_ptr<ContentProvider> contentProvider, std::vector<std::string> disclaimerTokens)
{
    if (disclaimerTokens.empty())
        return content;
    return modifierView("DisclaimerSubscription", content,
        [data = std::move(data), contentProvider = std::move(contentProvider), tokens = std::move(disclaimerTokens)](
            platform::ui::BodyContext& context, const View& inner) {
            return DisclaimerSubscription(context.environment<CompositeSettingsKey>(), data, contentProvider, tokens)
                .body(inner);
        });
}

View onDisclaimerSubscriptionFromChildren(const View& content, std::shared_ptr<LegalDisclaimerManager> manager)
{
    if (!manager)
        return content;
    return modifierView("OnDisclaimerSubscriptionFromChildren", content,
        [manager = std::move(manager)](platform::ui::BodyContext& context, const View& inner) {
            return OnDisclaimerSubscriptionFromChildren(
                context.environment<platform::ui::LayoutDirectionKey>(), manager)
                .body(inner);
        });
}

View onDisclaimerChange(const View& content, std::shared_ptr<ViewData> data, std::function<bool()> shouldSubscribe,
    std::function<void()> perform)
{
    return modifierView("OnDisclaimerChange", content,
        [data = std::move(data), shouldSubscribe = std::move(shouldSubscribe), perform = std::move(perform)](
            platform::ui::BodyContext& context, const View& inner) {
            return OnDisclaimerChange(context.environment<CompositeSettingsKey>(), data, shouldSubscribe, perform)
                .body(inner);
        });
}

} // namespace vitrane::ui
