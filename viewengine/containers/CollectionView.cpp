#include "viewengine/containers/CollectionView.h"

#include <algorithm>
#include <utility>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/containers/GridView.h"
#include "viewengine/containers/RepeatingView.h"
#include "viewengine/factory/ViewFactory.h"
#include "viewengine/layout/DynamicStacks.h"
#include "viewengine/modifiers/CascadeAnimationModifier.h"
#include "viewengine/modifiers/CommonViewBehaviour.h"
#include "viewengine/modifiers/DynamicTypeModifiers.h"
#include "viewengine/node/DefaultSubviews.h"
#include "viewengine/node/Variation.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/properties/CollectionViewConfiguration.h"
#include "viewengine/provider/ContentProvider.h"
#include "viewengine/provider/ContentProviderConfiguration.h"

namespace vitrane::ui {

namespace pui = platform::ui;
using pui::View;

namespace {

constexpr auto templatePosition = static_cast<std::ptrdiff_t>(CollectionViewConfigurator::SubView::template_);
constexpr auto emptyViewPosition = static_cast<std::ptrdiff_t>(CollectionViewConfigurator::SubView::emptyView);

// Stores an entry's copy. The first store after a change of the node starts a new session: the
// copies of entries that have left the list go then, so a unit that runs for months keeps only
// the entries it shows.
void storeCopy(
    TemplateCache& cache, const std::string& id, std::shared_ptr<ViewData> copy, const std::vector<std::string>& ids)
{
    if (cache.viewDataCacheSession != cache.sessionId) {
        std::erase_if(cache.viewDataCache,
            [&](const auto& entry) { return std::find(ids.begin(), ids.end(), entry.first) == ids.end(); });
    }
    cache.viewDataCacheSession = cache.sessionId;
    cache.viewDataCache[id] = std::move(copy);
}

// One entry: its template through its own provider, made when the view is built.
class EntryView final : public pui::Component {
public:
    EntryView(std::shared_ptr<const CollectionEntries> entries, std::string id,
        std::shared_ptr<const std::vector<std::string>> ids)
        : entries_(std::move(entries))
        , id_(std::move(id))
        , ids_(std::move(ids))
    {
    }

    View body(pui::BodyContext& /*context*/) const override
    {
        return compositeView(entries_->templateNode(id_, *ids_), entries_->itemContentProvider(id_));
    }

private:
    std::shared_ptr<const CollectionEntries> entries_;
    std::string id_;
    std::shared_ptr<const std::vector<std::string>> ids_;
};

} // namespace

CollectionEntries::CollectionEntries(std::shared_ptr<ViewData> data, std::shared_ptr<ContentProvider> contentProvider,
    std::shared_ptr<CascadeAnimationController> controller, std::shared_ptr<TemplateCache> cache,
    bool useUniqueTemplates, bool withProductIdentifier)
    : data_(std::move(data))
    , contentProvider_(std::move(contentProvider))
    , controller_(std::move(controller))
    , cache_(std::move(cache))
    , useUniqueTemplates_(useUniqueTemplates)
    , withProductIdentifier_(withProductIdentifier)
{
}

std::vector<std::string> CollectionEntries::itemIdentifiers() const
{
    return contentProvider_->collectionItemIdentifiers(data_->content(), *data_);
}

std::shared_ptr<ViewData> CollectionEntries::templateNode(
    const std::string& id, const std::vector<std::string>& ids) const
{
    return useUniqueTemplates_ ? uniqueTemplate(id, ids) : data_->child(templatePosition);
}

std::shared_ptr<ViewData> CollectionEntries::uniqueTemplate(
    const std::string& id, const std::vector<std::string>& ids) const
{
    if (cache_->viewDataCacheSession == cache_->sessionId) {
        if (const auto cached = cache_->viewDataCache.find(id); cached != cache_->viewDataCache.end())
            return cached->second;
    }
    const auto bytes = data_->child(templatePosition)->asData();
    if (!bytes)
        return std::make_shared<ViewData>();
    auto decoded = ViewData::decodeTree(*bytes);
    if (!decoded.isSuccess())
        return std::make_shared<ViewData>();
    auto copy = decoded.value();
    copy->assignNewIdentifier();
    copy->visitDescendants([](ViewData& descendant) { descendant.assignNewIdentifier(); });
    platform::DispatchQueue::main().async([cache = cache_, id, copy, ids] { storeCopy(*cache, id, copy, ids); });
    return copy;
}

std::shared_ptr<ContentProvider> CollectionEntries::itemContentProvider(const std::string& id) const
{
    ContentProviderConfiguration configuration;
    configuration.itemIdentifier = id;
    configuration.allItemsIdentifiers = itemIdentifiers();
    if (withProductIdentifier_)
        configuration.productIdentifier = contentProvider_->productIdentifier(*data_);
    return contentProvider_->contentProvider(configuration, contentProvider_);
}

CascadeAnimationModifier CollectionEntries::entryCascade(std::size_t entryCount) const
{
    return CascadeAnimationModifier(
        resolvedValue(*data_, &ViewData::cascadeAnimationInfo, *contentProvider_), controller_, entryCount == 1);
}

std::vector<View> CollectionEntries::content(const std::function<View(View)>& wrap) const
{
    const auto wrapped = [&](View view) { return wrap ? wrap(std::move(view)) : view; };
    const auto ids = std::make_shared<const std::vector<std::string>>(itemIdentifiers());
    if (ids->empty())
        return {wrapped(compositeView(data_->child(emptyViewPosition), contentProvider_))};
    const auto cascade = entryCascade(ids->size());
    std::vector<std::pair<pui::ViewId, View>> entries;
    entries.reserve(ids->size());
    for (const auto& id : *ids)
        entries.emplace_back(
            pui::ViewId(id), wrapped(cascade.body(pui::makeView<EntryView>(shared_from_this(), id, ids))));
    return {pui::ForEach(std::move(entries))};
}

std::shared_ptr<TemplateCache> templateCache(pui::BodyContext& context, const std::shared_ptr<ViewData>& node)
{
    auto cache = *context.state<std::shared_ptr<TemplateCache>>(std::make_shared<TemplateCache>());
    // Counts every change the node announces; the view's own dependency on the node re-evaluates it.
    context.dependOn([node, cache](const std::function<void()>&) {
        auto token = std::make_shared<platform::AnyCancellable>(
            node->objectWillChange().sink([cache](const platform::Void&) { ++cache->sessionId; }));
        return pui::Subscription([token] { token->cancel(); });
    });
    return cache;
}

View CollectionView::content(pui::BodyContext& context, const std::shared_ptr<CompositeSettings>& settings) const
{
    const ViewData& node = *data_;
    const ContentProvider& provider = *contentProvider_;
    const auto configuration = resolvedValue(node, &ViewData::collectionViewConfiguration, provider);
    auto entries = std::make_shared<CollectionEntries>(data_, contentProvider_, cascadeAnimationController_,
        templateCache(context, data_), configuration.useUniqueTemplates, true);
    auto content = [entries] { return entries->content(); };
    View stack;
    if (configuration.layout == CollectionViewConfiguration::Layout::vertical) {
        stack = DynamicVStack(
            pui::HorizontalAlignment::leading, configuration.spacing, configuration.isLazy, std::move(content));
        stack = dynamicScrolling(stack, data_, pui::AxisSet::onlyVertical(), contentProvider_);
    } else {
        stack = DynamicHStack(pui::VerticalAlignment::center, configuration.spacing, configuration.isLazy,
            resolvedValue(node, &ViewData::layoutVerticallyForSizeCategoryLargerThan, provider), std::move(content));
        stack = dynamicScrolling(stack, data_, pui::AxisSet::onlyHorizontal(), contentProvider_);
    }
    return applyCommonViewBehaviour(stack, data_, contentProvider_, settings);
}

void registerCollectionViews(ViewBuilders& builders)
{
    using platform::ui::makeView;
    using A = const ViewArguments&;
    builders.set(FactoryView::collectionView,
        [](A a) { return makeView<CollectionView>(a.data, a.contentProvider, a.cascadeAnimationController); });
    builders.set(FactoryView::repeatingView,
        [](A a) { return makeView<RepeatingView>(a.data, a.contentProvider, a.cascadeAnimationController); });
    builders.set(FactoryView::gridView,
        [](A a) { return makeView<GridView>(a.data, a.contentProvider, a.cascadeAnimationController); });
}

} // namespace vitrane::ui
