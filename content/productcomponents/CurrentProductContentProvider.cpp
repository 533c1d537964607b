#include "content/productcomponents/CurrentProductContentProvider.h"

#include <algorithm>

#include "content/contentdata/ContentData.h"
#include "content/package/Package.h"
#include "content/productcomponents/CurrentProductProviderManager.h"
#include "content/providers/PackageContentProvider.h"
#include "foundation/extensions/StringExtensions.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

namespace {

// The non-empty pieces between the dots: a split that can leave no parts at all. "" and "..."
// have none, ".x" has one ("x"), "a..b" has two ("a", "b").
std::vector<std::string_view> dotParts(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto dot = std::min(text.find('.', start), text.size());
        if (dot > start)
            parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    return parts;
}

} // namespace

std::optional<ContentDataDictionary> findCollectionEntry(std::string_view identifier, Package& package)
{
    const auto parts = dotParts(identifier);
    if (parts.empty())
        return std::nullopt;
    const auto content = package.currentContentData();
    if (!content)
        return std::nullopt;
    const ContentDataDictionary* match = nullptr;
    for (const auto& dictionary : content->contentDataDictionaries) {
        if (dictionary.identifier == parts.front()) {
            match = &dictionary;
            break;
        }
    }
    if (!match)
        return std::nullopt;
    if (parts.size() != 2)
        return *match;
    if (match->dictionaries) {
        for (const auto& child : *match->dictionaries) {
            if (child.identifier == identifier)
                return child;
        }
    }
    return std::nullopt;
}

CurrentProductContentProvider::CurrentProductContentProvider(std::shared_ptr<CurrentProductProviderManager> manager)
    : manager_(std::move(manager))
{
}

std::shared_ptr<CustomContentProvider> CurrentProductContentProvider::provider(
    const std::shared_ptr<PackageContentProvider>& contentProvider, const std::shared_ptr<ui::ViewData>& viewData)
{
    return std::make_shared<CurrentProductContentProvider>(
        CurrentProductProviderManager::shared(contentProvider, viewData));
}

std::shared_ptr<Package> CurrentProductContentProvider::package() const
{
    const auto& provider = manager_->contentProvider();
    return provider ? provider->package() : nullptr;
}

std::optional<std::string> CurrentProductContentProvider::currentProductIdentifier() const
{
    return manager_->currentProductIdentifier();
}

std::string CurrentProductContentProvider::identifier() const
{
    return manager_->viewData()->statePropertyKey();
}

std::string CurrentProductContentProvider::displayName() const
{
    return manager_->viewData()->displayName();
}

ContentDataDictionary CurrentProductContentProvider::contentDictionary() const
{
    const auto key = identifier();
    ContentDataDictionary dictionary;
    dictionary.value = title();
    dictionary.title = "";
    dictionary.identifier = key;
    dictionary.dictionaries = std::vector<ContentDataDictionary>{};
    const auto package = this->package();
    if (const auto device = package ? findCollectionEntry(manager_->compareToDevice(), *package) : std::nullopt) {
        ContentDataDictionary compare;
        compare.value = "Compare to device";
        compare.title = "";
        compare.identifier = key + "_compare";
        compare.dictionaries
            = std::vector<ContentDataDictionary>{prefixingIdentifiers(*device, compareIdentiferPrefix)};
        dictionary.dictionaries->push_back(std::move(compare));
    }
    return dictionary;
}

std::optional<ContentDataEntry> CurrentProductContentProvider::contentEntry(std::string_view identifier,
    const std::optional<std::string>& bindingIdentifier, const std::optional<std::string>&) const
{
    if (!identifier.starts_with(compareIdentiferPrefix))
        return std::nullopt;
    auto rest = foundation::replacingOccurrences(identifier, compareIdentiferPrefix, "");
    if (bindingIdentifier)
        rest = rebasedIdentifier(rest, *bindingIdentifier);
    rest = rebasedIdentifier(rest, manager_->compareToDevice());
    const auto package = this->package();
    const auto content = package ? package->currentContentData() : nullptr;
    if (!content)
        return std::nullopt;
    const auto found = content->entriesByID.find(rest);
    if (found == content->entriesByID.end())
        return std::nullopt;
    return found->second;
}

std::optional<ContentEntryValue> CurrentProductContentProvider::value(
    std::string_view, const std::optional<std::string>&, const std::optional<std::string>&) const
{
    return std::nullopt;
}

std::set<std::string> CurrentProductContentProvider::rebasedIdentifiers(std::string_view binding) const
{
    if (binding.empty())
        return {};
    std::set<std::string> found;
    for (const auto& product : manager_->products())
        found.insert(rebasedIdentifier(binding, product.identifier));
    return found;
}

} // namespace vitrane::core
