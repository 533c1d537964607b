#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/essentials/LindrelApp.h"
#include "app/essentials/Product.h"
#include "foundation/coding/Codable.h"
#include "foundation/utilities/UUID.h"

namespace vitrane::app::essentials {

// The products staff choose for a device: a hero product, the others, the planogram and package
// identifiers, whether it is a Lindrel device and that device's apps. Read from the planogram
// tablet's JSON, never written.
class ProductSet {
public:
    // A fresh identity (decoding makes one too).
    ProductSet();
    ProductSet(Product heroProduct, std::vector<Product> otherProducts, std::optional<std::string> planogramID,
        std::optional<std::string> packageID, bool isLindrel, std::vector<LindrelApp> lindrelApps);
    ProductSet(
        Product heroProduct, std::vector<Product> otherProducts, bool isLindrel, std::vector<LindrelApp> lindrelApps);

    // New at every construction and every decoding: two sets read from one text differ.
    const foundation::UUID& id() const { return id_; }

    Product heroProduct;
    std::vector<Product> otherProducts;
    std::optional<std::string> planogramID;
    std::optional<std::string> packageID;
    bool isLindrel = false;
    std::vector<LindrelApp> lindrelApps; // under "apps"

    // Strict, except "apps": a list that does not decode leaves no apps and is reported once as a
    // system error, while the set still decodes. The top-level "familyName" and "subFamilyName"
    // name the hero product's family.
    static const foundation::coding::RecordCoding<ProductSet>& coding();

private:
    foundation::UUID id_;
};

} // namespace vitrane::app::essentials
