#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/providers/ComplexViewDescriptor.h"
#include "content/providers/ComplexViewType.h"
#include "content/providers/CustomContentProviderRegistration.h"
#include "platform/ui/description/View.h"

namespace vitrane::ui {
class CompositeSettings;
class ViewContextAdapter;
class ViewData;
} // namespace vitrane::ui

namespace vitrane::core {

class PackageContentProvider;

// What one kind of complex view brings: the view it builds for its nodes, the custom content
// provider it registers for them, and what it offers the builder. Every member starts empty, so a
// kind names only what it brings ({.view = ..., .descriptor = ...}).
struct ComplexViewKind {
    // The view of one node of the kind, built by the package content provider the engine asks
    // (the page's store and the view context for the kinds that take them from the caller).
    using Builder = std::function<platform::ui::View(const std::shared_ptr<PackageContentProvider>& provider,
        const std::shared_ptr<ui::ViewData>& node, const std::shared_ptr<ui::CompositeSettings>& settings,
        const std::shared_ptr<ui::ViewContextAdapter>& viewContext)>;

    // A builder from a function of the provider and the node alone.
    template <platform::ui::View (*Build)(
        const std::shared_ptr<PackageContentProvider>&, const std::shared_ptr<ui::ViewData>&)>
    static Builder of()
    {
        return [](const auto& provider, const auto& node, const auto&, const auto&) { return Build(provider, node); };
    }

    Builder view{};
    // The maker of the provider the kind's nodes register; empty when the kind registers none.
    CustomContentProviderFactory customProvider{};
    // Whether the asset inventory makes the kind's provider too, to follow the identifiers it
    // rebases.
    bool inventoried = false;
    // The binding identifiers the settings of one of its nodes name beyond the node's own
    // bindings (the current-product provider's products); none when empty.
    std::function<std::vector<std::string>(const ui::ViewData& node)> settingsBindings{};
    // The template and names the builder shows; none for a kind the builder does not offer.
    std::optional<ComplexViewDescriptor> descriptor{};
};

// The kinds of complex view by the raw value a custom node's content names (matched exactly).
// The catalogue lists no kind itself: each topic folder registers its own kinds (below), so a
// new kind is a change to the folder that builds it.
class ComplexViewCatalogue {
public:
    // Adds or replaces the kind under its raw value.
    void add(std::string rawValue, ComplexViewKind kind);
    void add(ComplexViewType type, ComplexViewKind kind) { add(std::string(rawValue(type)), std::move(kind)); }
    // The kind a raw value names; none for any other text.
    const ComplexViewKind* find(std::string_view rawValue) const;
    const ComplexViewKind* find(ComplexViewType type) const { return find(rawValue(type)); }
    // The kind of a node: none unless its view kind is custom and its content names a kind.
    const ComplexViewKind* find(const ui::ViewData& node) const;
    std::size_t size() const { return kinds_.size(); }

    // Every topic's kinds, registered when first asked for (safe from any thread; read-only after).
    static const ComplexViewCatalogue& standard();

private:
    std::map<std::string, ComplexViewKind, std::less<>> kinds_;
};

// The topics' kinds, installed into the standard catalogue: each topic adds the kinds it builds.
void registerProviderViews(ComplexViewCatalogue& catalogue); // providers/: qr, reset countdown
void registerComplexViews(ComplexViewCatalogue& catalogue); // complex/
void registerProductComponentViews(ComplexViewCatalogue& catalogue); // productcomponents/
void registerOfferViews(ComplexViewCatalogue& catalogue); // offers/

} // namespace vitrane::core
