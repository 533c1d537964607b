#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/utilities/UUID.h"

namespace vitrane::ui {
class ViewData;
}

namespace vitrane::core {

class Component;
class Page;

// The page list of a package and the walks over its pages and components. Pages and identifiers
// are kept by the identifiers' upper-case texts, greatest first.

// Appends the pages (a page already listed is listed again), sorts them and rebuilds the
// identifiers from them.
void addPages(std::vector<std::shared_ptr<Page>>& pages, std::vector<foundation::UUID>& pageIdentifiers,
    const std::vector<std::shared_ptr<Page>>& added);
// The pages' identifiers, greatest first.
std::vector<foundation::UUID> sortedIdentifiers(const std::vector<std::shared_ptr<Page>>& pages);

// Every distinct component of the pages, nested ones at any depth, one per identifier (a later
// one of an identifier replaces an earlier one); ordered by identifier.
std::vector<std::shared_ptr<Component>> allComponents(const std::vector<std::shared_ptr<Page>>& pages);

std::shared_ptr<Page> findPage(const std::vector<std::shared_ptr<Page>>& pages, const foundation::UUID& identifier);
std::shared_ptr<Component> findComponent(
    const std::vector<std::shared_ptr<Component>>& components, const foundation::UUID& identifier);

// Calls the closure on every descendant node (depth first, pre-order; roots not visited) of every
// page's tree, then of every component's. Trees are decoded once and kept; a tree that does not
// decode adds no node.
void forEachViewData(const std::vector<std::shared_ptr<Page>>& pages,
    const std::vector<std::shared_ptr<Component>>& components, const std::function<void(ui::ViewData&)>& visit);

} // namespace vitrane::core
