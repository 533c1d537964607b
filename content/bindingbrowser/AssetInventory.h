#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "content/providers/ComplexViewType.h"
#include "content/providers/CustomContentProviderRegistration.h"
#include "foundation/future/Future.h"
#include "foundation/utilities/UUID.h"

namespace vitrane::ui {
class ViewData;
}

namespace vitrane::core {

class ActivityProgress;
class CustomContentProvider;
class NetworkRequestManager;
class Package;
struct Country;

// One image or video node and the asset identifiers it refers to. Entries stand for their node:
// two describe the same node when the nodes' identifiers are equal.
struct ViewDataIdentifiers {
    std::shared_ptr<ui::ViewData> viewData;
    std::set<std::string> identifiers;
};

// The position of the first entry whose node has the node's identifier; none when there is none.
std::optional<std::size_t> entryIndex(const std::vector<ViewDataIdentifiers>& entries, const ui::ViewData& viewData);

// The custom content providers the inventory makes for complex views of the kinds registered as
// inventoried (ComplexViewCatalogue.h: offers, current product, synced accessories). A factory
// installed here wins; otherwise each kind makes its own providers, and current-product providers
// are recognised by CustomContentProvider::choosesCurrentProduct().
class InventoryProviderKinds {
public:
    static void setFactory(ComplexViewType type, CustomContentProviderFactory factory);
    static std::optional<CustomContentProviderFactory> factory(ComplexViewType type);
    // Which registered providers are current-product providers, whose rebased identifiers count
    // for every image and video node.
    static void setCurrentProductCheck(std::function<bool(const CustomContentProvider&)> check);
    static bool isCurrentProduct(const CustomContentProvider& provider);
};

// The asset identifiers the package's views and local content use in every locale of the
// regions: switches the package to each locale in turn (restoring it at the end), walking pages
// and components on the main queue. Runs off the main queue and never blocks it.
foundation::Future<std::vector<std::string>> inventoryAssets(const std::shared_ptr<Package>& package,
    std::shared_ptr<NetworkRequestManager> networkManager, std::vector<Country> regions,
    std::shared_ptr<ActivityProgress> progress);
// The same per page (by the page's manifest identifier), one entry per image or video node;
// only locales the package has content data for are visited.
foundation::Future<std::map<foundation::UUID, std::vector<ViewDataIdentifiers>>> inventoryAssetsByPage(
    const std::shared_ptr<Package>& package, std::shared_ptr<NetworkRequestManager> networkManager,
    std::vector<Country> regions, std::shared_ptr<ActivityProgress> progress);
// Sets the package's current locale on the main queue; completes once it is set.
foundation::Future<int> setLocale(const std::shared_ptr<Package>& package, std::string locale);

// The identifiers of a binding's field in every item of its collection ("x.collection.y.z" gives
// "<item>.z" for each item of "x.collection" in the current locale).
std::vector<std::string> collectionItemIdentifiers(Package& package, const std::string& binding);

} // namespace vitrane::core
