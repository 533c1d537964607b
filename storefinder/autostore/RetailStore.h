#pragma once

#include <map>
#include <optional>
#include <string>

namespace vendrel::autostore {

// What a candidate store offers a search, whatever the host's own type.
class RetailStore {
public:
    using AdditionalInfo = std::map<std::string, std::string>;

    virtual ~RetailStore() = default;
    virtual const std::string& storeName() const = 0;
    virtual double latitude() const = 0;
    virtual double longitude() const = 0;
    virtual const std::optional<std::string>& storeNumber() const = 0;
    virtual const std::optional<std::string>& city() const = 0;
    virtual const std::optional<std::string>& country() const = 0;
    virtual const std::optional<AdditionalInfo>& additionalInfo() const = 0;
};

} // namespace vendrel::autostore
