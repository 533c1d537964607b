#pragma once

#include <optional>
#include <string>
#include <vector>

#include "content/dataservices/ServerProducts.h"
#include "foundation/coding/Codable.h"

namespace vitrane::core {

// A country as the binding browser lists it.
struct DataBrowserCountry {
    std::string countryName;
    std::string countryCode2L;
    std::string countryCode3L;
    std::optional<std::vector<std::string>> supportedLocales;

    // Names and codes required; "supportedLocales" optional, written only when present.
    static const foundation::coding::RecordCoding<DataBrowserCountry>& coding();
};

// The products of one geography as the binding browser lists them.
struct DataBrowserProducts {
    // The same record as a node of the server's product hierarchy: strict title, value and code,
    // optional nested "dictionaries" (absent and empty differ), selectable by code and value.
    using ProductType = ServerProducts::ProductType;

    std::optional<std::string> geo;
    std::vector<ProductType> products;

    // "products" required, "geo" optional.
    static const foundation::coding::RecordCoding<DataBrowserProducts>& coding();
};

} // namespace vitrane::core
