#include "content/bindingbrowser/AssetInventory.h"

#include <mutex>

#include "content/backend/Country.h"
#include "content/components/Component.h"
#include "content/contentdata/ContentData.h"
#include "content/model/ContentDataEntry.h"
#include "content/model/CustomContentProvider.h"
#include "content/model/CustomContentProvider.h"
#include "content/package/Package.h"
#include "content/pages/Page.h"
#include "content/providers/ComplexViewCatalogue.h"
#include "content/providers/PackageContentProvider.h"
#include "content/support/ActivityProgress.h"
#include "foundation/dispatch/Executor.h"
#include "foundation/logging/Log.h"
#include "viewengine/actions/ContentAction.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

namespace {

struct ProviderKinds {
    std::mutex mutex;
    std::map<ComplexViewType, CustomContentProviderFactory> factories;
    std::function<bool(const CustomContentProvider&)> isCurrentProduct;
};

ProviderKinds& providerKinds()
{
    static ProviderKinds kinds;
    return kinds;
}

std::vector<std::string> splitText(const std::string& text, std::string_view separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto found = text.find(separator, start);
        if (found == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
}

bool isMediaNode(const ui::ViewData& node)
{
    return node.viewType() == ui::ViewType::image || node.viewType() == ui::ViewType::video;
}

// Every view tree of the package: the pages, then the components.
std::vector<std::shared_ptr<ui::ViewData>> allTrees(Package& package)
{
    std::vector<std::shared_ptr<ui::ViewData>> trees;
    for (const auto& page : package.pages())
        if (auto tree = page->decodedViewData())
            trees.push_back(std::move(tree));
    for (const auto& component : package.allComponents())
        if (auto tree = component->decodedViewData())
            trees.push_back(std::move(tree));
    return trees;
}

// What one locale's walk works with.
struct LocaleScan {
    Package& package;
    std::shared_ptr<NetworkRequestManager> networkManager;
    std::set<std::string> environmentIdentifiers;

    // R1: complex views of the provider kinds get their custom content provider.
    void installProviders(const std::vector<std::shared_ptr<ui::ViewData>>& trees)
    {
        for (const auto& tree : trees)
            tree->visitDescendants([&](ui::ViewData& node) {
                const auto type = complexViewType(node);
                if (!type)
                    return;
                const auto factory = InventoryProviderKinds::factory(*type);
                if (!factory)
                    return;
                const auto provider = PackageContentProvider::make(
                    package.shared_from_this(), std::nullopt, std::nullopt, networkManager, std::nullopt);
                registerCustomContentProvider(*factory, provider, std::shared_ptr<ui::ViewData>(tree, &node));
            });
    }

    // R2 and R3: media entries picked by the identifiers' key parts of environment actions.
    void collectEnvironmentIdentifiers(const std::vector<std::shared_ptr<ui::ViewData>>& trees)
    {
        std::vector<ui::ContentAction> actions;
        for (const auto& tree : trees)
            tree->visitDescendants([&](ui::ViewData& node) {
                for (const auto& action : node.contentActions())
                    if (action.type == ui::ContentAction::ActionType::setEnvironmentValue
                        && std::ranges::find(actions, action) == actions.end())
                        actions.push_back(action);
            });
        const auto content = package.contentData(package.currentLocale());
        if (!content)
            return;
        for (const auto& action : actions) {
            auto parts = splitText(action.propertyBinding, ".");
            if (parts.size() <= 2)
                continue;
            std::string key;
            for (std::size_t index = 2; index < parts.size(); ++index)
                key += (index > 2 ? "." : "") + parts[index];
            if (key.empty())
                continue;
            for (const auto& [identifier, entry] : content->entriesByID)
                if ((entry.type == "public.image" || entry.type == "public.video")
                    && identifier.find(key) != std::string::npos)
                    environmentIdentifiers.insert(identifier);
        }
    }

    // R5.
    std::set<std::string> providerIdentifiers(const ui::ViewData& node) const
    {
        std::set<std::string> found;
        const auto addFrom = [&](const CustomContentProvider& provider) {
            for (const auto* binding : {&node.content(), &node.placeholderImageBinding()})
                found.merge(provider.rebasedIdentifiers(*binding));
            for (const auto& identifier : environmentIdentifiers)
                found.merge(provider.rebasedIdentifiers(identifier));
        };
        const auto& providers = package.customContentProviders();
        for (const auto& name : node.customContentProviders())
            if (const auto provider = providers.find(name); provider != providers.end() && provider->second)
                addFrom(*provider->second);
        for (const auto& [name, provider] : providers)
            if (provider && InventoryProviderKinds::isCurrentProduct(*provider))
                addFrom(*provider);
        return found;
    }

    // R4 for one node.
    std::set<std::string> nodeIdentifiers(const ui::ViewData& node) const
    {
        std::set<std::string> found{node.content(), node.placeholderImageBinding()};
        found.merge(providerIdentifiers(node));
        for (const auto* binding : {&node.content(), &node.placeholderImageBinding()})
            for (auto& identifier : collectionItemIdentifiers(package, *binding))
                found.insert(std::move(identifier));
        return found;
    }
};

std::set<std::string> collectLocale(Package& package, const std::shared_ptr<NetworkRequestManager>& networkManager)
{
    const auto trees = allTrees(package);
    LocaleScan scan{package, networkManager, {}};
    scan.installProviders(trees);
    scan.collectEnvironmentIdentifiers(trees);
    std::set<std::string> inventory;
    for (const auto& tree : trees)
        tree->visitDescendants([&](ui::ViewData& node) {
            if (isMediaNode(node))
                inventory.merge(scan.nodeIdentifiers(node));
        });
    for (const auto& dictionary : package.locallySourcedData())
        for (const auto& entry : dictionary.allEntries())
            if (entry.type == "public.image-url" || entry.type == "public.image" || entry.type == "public.video")
                inventory.insert(entry.identifier);
    return inventory;
}

std::map<foundation::UUID, std::vector<ViewDataIdentifiers>> collectPages(Package& package,
    const std::shared_ptr<NetworkRequestManager>& networkManager,
    std::map<foundation::UUID, std::vector<ViewDataIdentifiers>> result)
{
    const auto trees = allTrees(package);
    LocaleScan scan{package, networkManager, {}};
    scan.installProviders(trees);
    scan.collectEnvironmentIdentifiers(trees);
    for (const auto& page : package.pages()) {
        auto& entries = result[page->manifest.identifier];
        std::vector<std::shared_ptr<ui::ViewData>> pageTrees{page->decodedViewData()};
        for (const auto& component : page->components())
            pageTrees.push_back(component->decodedViewData());
        for (const auto& tree : pageTrees) {
            if (!tree)
                continue;
            tree->visitDescendants([&](ui::ViewData& node) {
                if (!isMediaNode(node))
                    return;
                auto identifiers = scan.nodeIdentifiers(node);
                if (const auto index = entryIndex(entries, node)) {
                    entries[*index].viewData = std::shared_ptr<ui::ViewData>(tree, &node);
                    entries[*index].identifiers.merge(identifiers);
                } else {
                    entries.push_back({std::shared_ptr<ui::ViewData>(tree, &node), std::move(identifiers)});
                }
            });
        }
    }
    return result;
}

// Main-queue steps, kept out of the coroutines below (lambdas made inside a coroutine's body do
// not reliably keep their captures with this compiler).
foundation::Future<std::string> currentLocaleOnMain(std::shared_ptr<Package> package)
{
    return foundation::Future<std::string>::run(
        foundation::Dispatch::main, [package = std::move(package)] { return package->currentLocale(); });
}

foundation::Future<std::set<std::string>> collectOnMain(
    std::shared_ptr<Package> package, std::shared_ptr<NetworkRequestManager> networkManager)
{
    return foundation::Future<std::set<std::string>>::run(
        foundation::Dispatch::main, [package = std::move(package), networkManager = std::move(networkManager)] {
            return collectLocale(*package, networkManager);
        });
}

using PageTable = std::map<foundation::UUID, std::vector<ViewDataIdentifiers>>;

foundation::Future<PageTable> collectPagesOnMain(
    std::shared_ptr<Package> package, std::shared_ptr<NetworkRequestManager> networkManager, PageTable table)
{
    return foundation::Future<PageTable>::run(foundation::Dispatch::main,
        [package = std::move(package), networkManager = std::move(networkManager), table = std::move(table)] {
            return collectPages(*package, networkManager, table);
        });
}

foundation::Future<std::pair<std::set<std::string>, std::size_t>> localesWithContentOnMain(
    std::shared_ptr<Package> package)
{
    return foundation::Future<std::pair<std::set<std::string>, std::size_t>>::run(
        foundation::Dispatch::main, [package = std::move(package)] {
            std::set<std::string> locales;
            for (const auto& [locale, content] : package->contentDataForAllLocales())
                locales.insert(locale);
            return std::pair(locales, package->pages().size());
        });
}

void removeLater(std::shared_ptr<ActivityProgress> progress, std::shared_ptr<ActivityProgress> child)
{
    if (progress && child)
        progress->scheduleRemoveChild(std::move(child));
}

foundation::Future<std::vector<std::string>> runInventory(std::shared_ptr<Package> package,
    std::shared_ptr<NetworkRequestManager> networkManager, std::vector<Country> regions,
    std::shared_ptr<ActivityProgress> progress)
{
    std::int64_t total = 0;
    for (const auto& region : regions)
        total += static_cast<std::int64_t>(region.locales ? region.locales->size() : 0);
    std::shared_ptr<ActivityProgress> child;
    if (progress)
        child = co_await progress->addChild("Inventorying Assets", total);
    std::set<std::string> inventory;
    const auto startingLocale = co_await currentLocaleOnMain(package);
    for (const auto& region : regions) {
        for (const auto& locale : region.locales.value_or(std::vector<std::string>{})) {
            co_await setLocale(package, locale);
            if (child)
                co_await child->setDetailedDescription(region.countryName + " - " + locale, true);
            inventory.merge(co_await collectOnMain(package, networkManager));
            if (child)
                co_await child->advance(1);
        }
    }
    co_await setLocale(package, startingLocale);
    foundation::logging::Log::debug("inventoryAssets returned " + std::to_string(inventory.size()) + " items");
    removeLater(progress, child);
    co_return std::vector<std::string>(inventory.begin(), inventory.end());
}

foundation::Future<PageTable> runInventoryByPage(std::shared_ptr<Package> package,
    std::shared_ptr<NetworkRequestManager> networkManager, std::vector<Country> regions,
    std::shared_ptr<ActivityProgress> progress)
{
    const auto [withContent, pageCount] = co_await localesWithContentOnMain(package);
    std::int64_t total = 0;
    for (const auto& region : regions)
        total += static_cast<std::int64_t>(region.locales ? region.locales->size() : 0);
    total *= static_cast<std::int64_t>(pageCount);
    std::shared_ptr<ActivityProgress> child;
    if (progress)
        child = co_await progress->addChild("Inventorying Assets", total);
    PageTable table;
    const auto startingLocale = co_await currentLocaleOnMain(package);
    for (const auto& region : regions) {
        for (const auto& locale : region.locales.value_or(std::vector<std::string>{})) {
            if (!withContent.contains(locale))
                continue;
            co_await setLocale(package, locale);
            if (child)
                co_await child->setDetailedDescription(region.countryName + " - " + locale, true);
            table = co_await collectPagesOnMain(package, networkManager, std::move(table));
            if (child)
                for (std::size_t page = 0; page < pageCount; ++page)
                    co_await child->advance(1);
        }
    }
    co_await setLocale(package, startingLocale);
    removeLater(progress, child);
    co_return table;
}

} // namespace

std::optional<std::size_t> entryIndex(const std::vector<ViewDataIdentifiers>& entries, const ui::ViewData& viewData)
{
    for (std::size_t index = 0; index < entries.size(); ++index)
        if (entries[index].viewData && entries[index].viewData->identifier() == viewData.identifier())
            return index;
    return std::nullopt;
}

void InventoryProviderKinds::setFactory(ComplexViewType type, CustomContentProviderFactory factory)
{
    auto& kinds = providerKinds();
    const std::scoped_lock lock(kinds.mutex);
    if (factory)
        kinds.factories[type] = std::move(factory);
    else
        kinds.factories.erase(type);
}

std::optional<CustomContentProviderFactory> InventoryProviderKinds::factory(ComplexViewType type)
{
    // Only the kinds registered as inventoried; the others' providers rebase nothing the
    // inventory looks for.
    const auto* kind = ComplexViewCatalogue::standard().find(type);
    if (!kind || !kind->inventoried)
        return std::nullopt;
    auto& kinds = providerKinds();
    const std::scoped_lock lock(kinds.mutex);
    const auto found = kinds.factories.find(type);
    if (found != kinds.factories.end())
        return found->second;
    // Otherwise each kind makes its own providers.
    return kind->customProvider;
}

void InventoryProviderKinds::setCurrentProductCheck(std::function<bool(const CustomContentProvider&)> check)
{
    auto& kinds = providerKinds();
    const std::scoped_lock lock(kinds.mutex);
    kinds.isCurrentProduct = std::move(check);
}

bool InventoryProviderKinds::isCurrentProduct(const CustomContentProvider& provider)
{
    std::function<bool(const CustomContentProvider&)> check;
    {
        auto& kinds = providerKinds();
        const std::scoped_lock lock(kinds.mutex);
        check = kinds.isCurrentProduct;
    }
    if (check)
        return check(provider);
    return provider.choosesCurrentProduct();
}

std::vector<std::string> collectionItemIdentifiers(Package& package, const std::string& binding)
{
    const auto parts = splitText(binding, ".collection.");
    if (parts.size() < 2)
        return {};
    const auto fieldParts = splitText(parts.back(), ".");
    if (fieldParts.size() < 2)
        return {};
    std::string collection;
    for (std::size_t index = 0; index + 1 < parts.size(); ++index)
        collection += (index > 0 ? ".collection." : "") + parts[index];
    collection += ".collection";
    const auto content = package.contentData(package.currentLocale());
    if (!content)
        return {};
    const auto found = content->entriesByID.find(collection);
    if (found == content->entriesByID.end() || !found->second.collection)
        return {};
    std::vector<std::string> identifiers;
    for (const auto& item : *found->second.collection)
        identifiers.push_back(item.identifier + "." + fieldParts.back());
    return identifiers;
}

foundation::Future<int> setLocale(const std::shared_ptr<Package>& package, std::string locale)
{
    return foundation::Future<int>::run(foundation::Dispatch::main, [package, locale = std::move(locale)] {
        package->setCurrentLocale(locale);
        return 0;
    });
}

foundation::Future<std::vector<std::string>> inventoryAssets(const std::shared_ptr<Package>& package,
    std::shared_ptr<NetworkRequestManager> networkManager, std::vector<Country> regions,
    std::shared_ptr<ActivityProgress> progress)
{
    return runInventory(package, std::move(networkManager), std::move(regions), std::move(progress));
}

foundation::Future<std::map<foundation::UUID, std::vector<ViewDataIdentifiers>>> inventoryAssetsByPage(
    const std::shared_ptr<Package>& package, std::shared_ptr<NetworkRequestManager> networkManager,
    std::vector<Country> regions, std::shared_ptr<ActivityProgress> progress)
{
    return runInventoryByPage(package, std::move(networkManager), std::move(regions), std::move(progress));
}

} // namespace vitrane::core
