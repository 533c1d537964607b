#pragma once

#include <cstdint>
#include <string>

#include "foundation/coding/Codable.h"

namespace vitrane::app::essentials {

// A locale a store supports, as the server lists it. Read only, never written.
class GeoLocale {
public:
    const std::string& code() const { return code_; } // under "locale"
    const std::string& defaultName() const { return defaultName_; }
    const std::string& localizedName() const { return localizedName_; }
    std::int64_t storeSupportedLocaleID() const { return storeSupportedLocaleID_; }

    // Four required keys; the identifier must be a whole number in the 64-bit range.
    static const foundation::coding::RecordCoding<GeoLocale>& coding();

private:
    std::string code_;
    std::string defaultName_;
    std::string localizedName_;
    std::int64_t storeSupportedLocaleID_ = 0;
};

} // namespace vitrane::app::essentials
