#include "content/package/PackagePages.h"

#include <algorithm>
#include <map>
#include <set>

#include "content/components/Component.h"
#include "content/pages/LocalPersistentPageData.h"
#include "content/pages/Page.h"
#include "viewengine/node/ViewData.h"

namespace vitrane::core {

namespace {

void enterComponents(const std::vector<std::shared_ptr<Component>>& components,
    std::map<foundation::UUID, std::shared_ptr<Component>>& found, std::set<const Component*>& entered)
{
    for (const auto& component : components) {
        if (!component)
            continue;
        found[component->identifier()] = component;
        // A component nested in itself is walked once.
        if (entered.insert(component.get()).second)
            enterComponents(component->components, found, entered);
    }
}

} // namespace

void addPages(std::vector<std::shared_ptr<Page>>& pages, std::vector<foundation::UUID>& pageIdentifiers,
    const std::vector<std::shared_ptr<Page>>& added)
{
    pages.insert(pages.end(), added.begin(), added.end());
    std::stable_sort(pages.begin(), pages.end(),
        [](const auto& a, const auto& b) { return a->identifier().uuidString() > b->identifier().uuidString(); });
    pageIdentifiers = sortedIdentifiers(pages);
}

std::vector<foundation::UUID> sortedIdentifiers(const std::vector<std::shared_ptr<Page>>& pages)
{
    std::vector<foundation::UUID> identifiers;
    identifiers.reserve(pages.size());
    for (const auto& page : pages)
        identifiers.push_back(page->identifier());
    sortDescending(identifiers);
    return identifiers;
}

std::vector<std::shared_ptr<Component>> allComponents(const std::vector<std::shared_ptr<Page>>& pages)
{
    std::map<foundation::UUID, std::shared_ptr<Component>> found;
    std::set<const Component*> entered;
    for (const auto& page : pages)
        enterComponents(page->components(), found, entered);
    std::vector<std::shared_ptr<Component>> components;
    components.reserve(found.size());
    for (auto& [identifier, component] : found)
        components.push_back(std::move(component));
    return components;
}

std::shared_ptr<Page> findPage(const std::vector<std::shared_ptr<Page>>& pages, const foundation::UUID& identifier)
{
    const auto found
        = std::find_if(pages.begin(), pages.end(), [&](const auto& page) { return page->identifier() == identifier; });
    return found == pages.end() ? nullptr : *found;
}

std::shared_ptr<Component> findComponent(
    const std::vector<std::shared_ptr<Component>>& components, const foundation::UUID& identifier)
{
    const auto found = std::find_if(components.begin(), components.end(),
        [&](const auto& component) { return component->identifier() == identifier; });
    return found == components.end() ? nullptr : *found;
}

void forEachViewData(const std::vector<std::shared_ptr<Page>>& pages,
    const std::vector<std::shared_ptr<Component>>& components, const std::function<void(ui::ViewData&)>& visit)
{
    // A page flags its own root; a tree that does not decode comes back blank, without descendants.
    for (const auto& page : pages) {
        if (const auto root = page->decodedViewData())
            root->visitDescendants(visit);
    }
    for (const auto& component : components) {
        if (const auto root = component->decodedViewData())
            root->visitDescendants(visit);
    }
}

} // namespace vitrane::core
