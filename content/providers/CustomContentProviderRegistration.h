#pragma once

#include <concepts>
#include <functional>
#include <memory>

namespace vitrane::ui {
class ViewData;
}

namespace vitrane::core {

class CustomContentProvider;
class PackageContentProvider;

// Makes a custom content provider for a node (the type-level factory of its type).
using CustomContentProviderFactory = std::function<std::shared_ptr<CustomContentProvider>(
    const std::shared_ptr<PackageContentProvider>& contentProvider, const std::shared_ptr<ui::ViewData>& viewData)>;

// A custom content provider type: one with the static factory `provider(contentProvider, viewData)`.
template <typename T>
concept CustomContentProviderType = requires(
    const std::shared_ptr<PackageContentProvider>& contentProvider, const std::shared_ptr<ui::ViewData>& viewData)
{
    {
        T::provider(contentProvider, viewData)
        } -> std::convertible_to<std::shared_ptr<CustomContentProvider>>;
};

// Makes the node's provider with the factory; when it has entry descriptors, each node of the
// node's `views` lists only its identifier; then registers it with the package of the content
// provider (which hands the identifier to every descendant on the main queue). Returns the new
// provider (none when the factory gives none or there is no package).
std::shared_ptr<CustomContentProvider> registerCustomContentProvider(const CustomContentProviderFactory& factory,
    const std::shared_ptr<PackageContentProvider>& contentProvider, const std::shared_ptr<ui::ViewData>& viewData);

template <CustomContentProviderType T>
std::shared_ptr<CustomContentProvider> registerCustomContentProvider(
    const std::shared_ptr<PackageContentProvider>& contentProvider, const std::shared_ptr<ui::ViewData>& viewData)
{
    return registerCustomContentProvider(
        [](const auto& provider, const auto& node) -> std::shared_ptr<CustomContentProvider> {
            return T::provider(provider, node);
        },
        contentProvider, viewData);
}

} // namespace vitrane::core
