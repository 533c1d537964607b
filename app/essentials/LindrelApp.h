#pragma once

#include <map>
#include <string>
#include <string_view>

#include "foundation/coding/Codable.h"

namespace vitrane::app::essentials {

// An application a Lindrel device shows, with its display names by language. Read only once made.
class LindrelApp {
public:
    LindrelApp() = default;
    LindrelApp(std::string bundleId, std::string displayName, std::map<std::string, std::string> localisedDisplayNames);

    const std::string& bundleId() const { return bundleId_; }
    const std::string& displayName() const { return displayName_; }
    const std::map<std::string, std::string>& localisedDisplayNames() const { return localisedDisplayNames_; }

    // The name under exactly this language key (no case folding, no fallback to the general
    // language), else the plain display name.
    const std::string& displayName(std::string_view language) const;

    // Every field (lists of apps are coded, which compares them).
    bool operator==(const LindrelApp&) const = default;

    // Three keys, all required and always written.
    static const foundation::coding::RecordCoding<LindrelApp>& coding();

private:
    std::string bundleId_;
    std::string displayName_;
    std::map<std::string, std::string> localisedDisplayNames_;
};

} // namespace vitrane::app::essentials
