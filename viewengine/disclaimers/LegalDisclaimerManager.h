#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "foundation/utilities/UUID.h"
#include "platform/ui/graphics/Geometry.h"

namespace vitrane::ui {

class ViewData;

// One footnote marker of a text, with the binding its node gives for it (empty without one).
struct LegalDisclaimerToken {
    std::string token;
    std::string tokenBinding;

    friend bool operator==(const LegalDisclaimerToken&, const LegalDisclaimerToken&) = default;
};

// What one view reports: its markers and where it sits in the collecting root (top-left corner,
// x mirrored in right-to-left layout).
struct LegalDisclaimerSummary {
    foundation::UUID viewId;
    bool isInACollection = false;
    platform::ui::Point location;
    std::vector<LegalDisclaimerToken> tokens;

    friend bool operator==(const LegalDisclaimerSummary&, const LegalDisclaimerSummary&) = default;
    // Reading order: top to bottom, then along the (already mirrored) x.
    friend bool operator<(const LegalDisclaimerSummary& a, const LegalDisclaimerSummary& b)
    {
        return a.location.y < b.location.y || (a.location.y == b.location.y && a.location.x < b.location.x);
    }
};

// The legal disclaimers of one page root: the nodes the root covers and the summaries its views
// report, kept in reading order. A disclaimer's number is its 1-based place in the flat token
// list; every change of that list is announced with legalDisclaimersUpdatedNotification(). A
// page's store keeps one manager per root in a process-wide registry. Main thread only.
class LegalDisclaimerManager {
public:
    // Posted on the default centre with the manager's `id` as object.
    static const std::string& legalDisclaimersUpdatedNotification();

    // Covers the root and all its descendants; posts nothing.
    explicit LegalDisclaimerManager(std::shared_ptr<ViewData> rootView);
    virtual ~LegalDisclaimerManager();
    LegalDisclaimerManager(const LegalDisclaimerManager&) = delete;
    LegalDisclaimerManager& operator=(const LegalDisclaimerManager&) = delete;

    const foundation::UUID& id() const { return id_; }
    const std::shared_ptr<ViewData>& rootView() const { return rootView_; }
    const std::vector<LegalDisclaimerSummary>& sortedDisclaimers() const { return sortedDisclaimers_; }
    const std::vector<LegalDisclaimerToken>& allSortedDisclaimerTokens() const { return allSortedDisclaimerTokens_; }
    // The covered nodes, asked by identifier or by its text (upper-case hexadecimal with hyphens);
    // only presence counts. Kept as identifiers: a page covers every one of its nodes.
    class ViewDataIDs {
    public:
        std::size_t size() const { return identifiers_.size(); }
        bool empty() const { return identifiers_.empty(); }
        bool contains(const foundation::UUID& identifier) const { return identifiers_.contains(identifier); }
        bool contains(std::string_view text) const;
        std::size_t count(std::string_view text) const { return contains(text) ? 1 : 0; }

    private:
        friend class LegalDisclaimerManager;
        std::unordered_set<foundation::UUID> identifiers_;
    };
    const ViewDataIDs& allViewDataIDs() const { return allViewDataIDs_; }

    // The node and all its descendants.
    virtual void registerViewDataIDs(const ViewData& node);
    virtual void unregisterViewDataIDs(const ViewData& node);
    void registerViewDataID(const ViewData& node);
    void unregisterViewDataID(const ViewData& node);
    // Starts afresh for a rebuilt root (which may be a new node object with the same identifier):
    // reset(), then covers the root and its descendants as they are now.
    void cover(std::shared_ptr<ViewData> rootView);

    // Merges one view's report: outside collections one summary per view and token list, the
    // earliest view in reading order winning a shared list; inside collections one per token list,
    // the earliest position winning.
    virtual void addDisclaimerSummary(const LegalDisclaimerSummary& summary);
    // Replaces the summaries; announces only a changed flat token list.
    virtual void updateDisclaimers(std::vector<LegalDisclaimerSummary> summaries);
    virtual bool containsViewDataID(const ViewData& node) const;
    // Drops every summary (announced when tokens were listed) and every covered node.
    virtual void reset();

    virtual std::size_t numberOfDisclaimers() const;
    // 0-based place of the token's first occurrence.
    virtual std::optional<std::size_t> index(std::string_view token) const;
    virtual std::vector<std::string> allTokenBindings() const;
    virtual std::optional<std::string> tokenBinding(std::ptrdiff_t position) const;
    // "<sup>n</sup>" with the token's number formatted for the locale.
    virtual std::optional<std::string> superscriptNumber(
        std::string_view token, const std::string& localeIdentifier) const;
    virtual std::optional<std::string> number(std::string_view token, const std::string& localeIdentifier) const;
    // position + 1 as a plain integer in the locale's digits.
    virtual std::string formattedNumber(std::size_t position, const std::string& localeIdentifier) const;

private:
    std::vector<LegalDisclaimerSummary> sortedDisclaimers_;
    std::vector<LegalDisclaimerToken> allSortedDisclaimerTokens_;
    foundation::UUID id_ = foundation::UUID::random();
    std::shared_ptr<ViewData> rootView_;
    ViewDataIDs allViewDataIDs_;
};

} // namespace vitrane::ui
