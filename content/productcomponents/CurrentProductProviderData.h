#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "content/components/BindingIdentifier.h"
#include "foundation/coding/Codable.h"
#include "viewengine/node/Variation.h"

namespace vitrane::ui {
class ViewData;
}

namespace vitrane::core {

// The settings of a current-product node: the content dictionary whose sub-dictionaries are the
// products, the binding whose text names the current product, and variations of itself. Read
// leniently key by key. Older nodes name the products through "bindingIdentifiers"; reading moves
// the first one's leading component into productsIdentifier and keeps none of them. Writes all
// four keys, "bindingIdentifiers" always as an empty array.
struct CurrentProductProviderData {
    std::vector<BindingIdentifier> bindingIdentifiers;
    std::string productsIdentifier;
    std::string currentProductIdentifier;
    std::vector<ui::Variation<CurrentProductProviderData>> variations;

    CurrentProductProviderData() = default;
    CurrentProductProviderData(std::string productsIdentifier, std::string currentProductIdentifier,
        std::vector<ui::Variation<CurrentProductProviderData>> variations = {});

    // Every field at its default; made once, on first use.
    static const CurrentProductProviderData& defaultValue();

    bool operator==(const CurrentProductProviderData& other) const;
    std::size_t hashValue() const;

    static const foundation::coding::RecordCoding<CurrentProductProviderData>& coding();
};

// The products identifier and the current product identifier of a current-product node, in that
// order; empty for any other node and for a node whose settings do not read.
std::vector<std::string> currentProductProviderIdentifiers(const ui::ViewData& viewData);

} // namespace vitrane::core
