#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/utilities/UUID.h"
#include "platform/ui/description/View.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/runtime/EnvironmentKeys.h"
#include "viewengine/disclaimers/LegalDisclaimerManager.h"
#include "viewengine/modifiers/QVModifier.h"

// How texts report their legal-disclaimer tokens to the page root that numbers them, and how views
// that show the numbers learn that the numbering changed.
namespace vitrane::ui {

// One view's report, made afresh on every layout.
struct DisclaimerSubscriptionPreferenceData {
    foundation::UUID id;
    bool isInACollection = false;
    // The view's frame in window coordinates; the collecting root makes it its own.
    platform::ui::Rect bounds;
    std::vector<LegalDisclaimerToken> tokens;
    std::chrono::system_clock::time_point timestamp;

    // Each new report differs from the previous one of the same view.
    friend bool operator==(const DisclaimerSubscriptionPreferenceData& a, const DisclaimerSubscriptionPreferenceData& b)
    {
        return a.id == b.id && a.timestamp == b.timestamp;
    }
};

// The reports of a subtree, each under a key of its own (made afresh for every report, so that
// reports of different views, or of one view at different times, never meet under one key). A
// page combines its texts' reports again along the changed path on every update, so merging
// shares both sides (a node joining the two) instead of copying them. Main thread only.
class DisclaimerReports {
public:
    using Entry = std::pair<const std::string, DisclaimerSubscriptionPreferenceData>;

    DisclaimerReports() = default;
    explicit DisclaimerReports(DisclaimerSubscriptionPreferenceData record);

    // Adds the entries of `later` after these.
    void merge(const DisclaimerReports& later);
    bool empty() const { return !root_; }
    std::size_t size() const;
    // The entries in key order.
    const std::vector<const Entry*>& entries() const;

    friend bool operator==(const DisclaimerReports& a, const DisclaimerReports& b);

    struct Node;

private:
    std::shared_ptr<const Node> root_;
};

struct DisclaimerSubscriptionPreferenceKey {
    using Value = DisclaimerReports;
    static constexpr const char* name = "disclaimerSubscription";
    static Value defaultValue() { return {}; }
    static void reduce(Value& value, Value next) { value.merge(next); }
};

// Reports the node's disclaimer tokens with the view's bounds; when the view goes, the summaries
// of exactly these tokens leave the manager that covers the node.
class DisclaimerSubscription final : public QVModifierWithSettings {
public:
    DisclaimerSubscription(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
        std::shared_ptr<ContentProvider> contentProvider, std::vector<std::string> disclaimerTokens);

    const std::vector<std::string>& disclaimerTokens() const { return disclaimerTokens_; }
    bool isApplicable() const override { return !disclaimerTokens_.empty(); }
    platform::ui::View body(const platform::ui::View& content) const override;

    // The report of the moment; a token the node's map lacks gets an empty binding.
    DisclaimerSubscriptionPreferenceData record(const platform::ui::Rect& bounds) const;

private:
    std::vector<std::string> disclaimerTokens_;
};

// Collects the reports of the subtree into the manager, positions relative to the modified view
// and x mirrored in right-to-left layout, one pass on the main queue per laid-out change. Without
// a manager it changes nothing.
class OnDisclaimerSubscriptionFromChildren {
public:
    OnDisclaimerSubscriptionFromChildren(
        platform::ui::LayoutDirection layoutDirection, std::shared_ptr<LegalDisclaimerManager> manager);

    platform::ui::View body(const platform::ui::View& content) const;

private:
    platform::ui::LayoutDirection layoutDirection_;
    std::shared_ptr<LegalDisclaimerManager> manager_;
};

// Runs `perform` when a manager that covers the node announces a change, while `shouldSubscribe`
// (asked on every evaluation) says so.
class OnDisclaimerChange {
public:
    OnDisclaimerChange(std::shared_ptr<CompositeSettings> settings, std::shared_ptr<ViewData> data,
        std::function<bool()> shouldSubscribe, std::function<void()> perform);

    platform::ui::View body(const platform::ui::View& content) const;

private:
    std::shared_ptr<CompositeSettings> settings_;
    std::shared_ptr<ViewData> data_;
    std::function<bool()> shouldSubscribe_;
    std::function<void()> perform_;
};

// The view extensions: each reads what its modifier needs from the environment (the page's store,
// the layout direction).
platform::ui::View disclaimerSubscription(const platform::ui::View& content, std::shared_ptr<ViewData> data,
    std::shared_ptr<ContentProvider> contentProvider, std::vector<std::string> disclaimerTokens);
platform::ui::View onDisclaimerSubscriptionFromChildren(
    const platform::ui::View& content, std::shared_ptr<LegalDisclaimerManager> manager);
platform::ui::View onDisclaimerChange(const platform::ui::View& content, std::shared_ptr<ViewData> data,
    std::function<bool()> shouldSubscribe, std::function<void()> perform);

} // namespace vitrane::ui
