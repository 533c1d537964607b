#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "viewengine/containers/NodeView.h"

namespace vitrane::ui {

class CascadeAnimationModifier;
class ViewBuilders;

// The template copies of a collection or repeating view, by entry, kept as long as the view keeps
// its identity. A copy is reused only while no change of the node was announced since it was
// stored (`sessionId` counts the announcements, `viewDataCacheSession` is the count of the last
// store).
struct TemplateCache {
    std::int64_t sessionId = 0;
    std::int64_t viewDataCacheSession = 0;
    std::map<std::string, std::shared_ptr<ViewData>, std::less<>> viewDataCache;
};

// How the entries of a bound collection become views: one per entry identifier, each showing the
// template (child 0, or its own copy of it) through a provider scoped to the entry, joining the
// container's cascade; the empty view (child 1) when there is no entry.
class CollectionEntries : public std::enable_shared_from_this<CollectionEntries> {
public:
    CollectionEntries(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
        std::shared_ptr<CascadeAnimationController> controller, std::shared_ptr<TemplateCache> cache,
        bool useUniqueTemplates, bool withProductIdentifier);

    // The entry identifiers of the node's binding, in order; empty when nothing is bound.
    std::vector<std::string> itemIdentifiers() const;
    // The template an entry shows: its unique copy, or child 0 itself for every entry.
    std::shared_ptr<ViewData> templateNode(const std::string& id, const std::vector<std::string>& ids) const;
    // The entry's copy of child 0 with fresh identifiers throughout, from the cache while no change
    // of the node was announced since it was stored. A fresh copy is stored on the next main-queue
    // turn (never while a body runs); a blank node, not stored, when the template cannot be copied.
    std::shared_ptr<ViewData> uniqueTemplate(const std::string& id, const std::vector<std::string>& ids) const;
    // The collection's provider scoped to the entry, all entries and (for a collection) the
    // product of the node.
    std::shared_ptr<ContentProvider> itemContentProvider(const std::string& id) const;

    // The cascade each entry joins: the node's cascade across its variations, the view's
    // controller, and animation past the top threshold only for a lone entry.
    CascadeAnimationModifier entryCascade(std::size_t entryCount) const;

    // The entry views keyed by identifier, or the empty view, each passed through `wrap`. An
    // entry's template and provider are made when the entry's view is built, so a lazy stack
    // copies templates only for the entries it builds. Made shared.
    std::vector<platform::ui::View> content(
        const std::function<platform::ui::View(platform::ui::View)>& wrap = nullptr) const;

private:
    std::shared_ptr<ViewData> data_;
    std::shared_ptr<ContentProvider> contentProvider_;
    std::shared_ptr<CascadeAnimationController> controller_;
    std::shared_ptr<TemplateCache> cache_;
    bool useUniqueTemplates_;
    bool withProductIdentifier_;
};

// The view's template cache, and the count of the node's announced changes kept in it.
std::shared_ptr<TemplateCache> templateCache(platform::ui::BodyContext& context, const std::shared_ptr<ViewData>& node);

// A collection node: its entries in a leading column or a centred row (turning into a column
// above the node's text-size threshold), lazy or eager, spaced by the configuration, with dynamic
// scrolling and the common behaviour.
class CollectionView final : public CascadingNodeView {
public:
    using CascadingNodeView::CascadingNodeView;

private:
    platform::ui::View content(
        platform::ui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const override;
};

// Installs the collection, repeating and grid views.
void registerCollectionViews(ViewBuilders& builders);

} // namespace vitrane::ui
