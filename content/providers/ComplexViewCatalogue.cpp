#include "content/providers/ComplexViewCatalogue.h"

#include "viewengine/node/ViewData.h"

namespace vitrane::core {

void ComplexViewCatalogue::add(std::string rawValue, ComplexViewKind kind)
{
    kinds_.insert_or_assign(std::move(rawValue), std::move(kind));
}

const ComplexViewKind* ComplexViewCatalogue::find(std::string_view rawValue) const
{
    const auto found = kinds_.find(rawValue);
    return found == kinds_.end() ? nullptr : &found->second;
}

const ComplexViewKind* ComplexViewCatalogue::find(const ui::ViewData& node) const
{
    if (node.viewType() != ui::ViewType::custom)
        return nullptr;
    return find(std::string_view(node.content()));
}

const ComplexViewCatalogue& ComplexViewCatalogue::standard()
{
    static const ComplexViewCatalogue catalogue = [] {
        ComplexViewCatalogue made;
        registerProviderViews(made);
        registerComplexViews(made);
        registerProductComponentViews(made);
        registerOfferViews(made);
        return made;
    }();
    return catalogue;
}

} // namespace vitrane::core
