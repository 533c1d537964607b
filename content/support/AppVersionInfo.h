#pragma once

#include <string>

#include "foundation/coding/Codable.h"

namespace vitrane::core {

// Which version and build of the program made something: packages, pages and components carry
// one, and package storage writes it as "creator_version.json". Plain texts, never parsed.
struct AppVersionInfo {
    std::string appVersion;
    std::string appBuildNumber;

    // The running program's texts, stamped at build time; made once.
    static const AppVersionInfo& current();

    bool operator==(const AppVersionInfo&) const = default;

    // Both keys required as texts; other keys ignored.
    static const foundation::coding::RecordCoding<AppVersionInfo>& coding();
};

} // namespace vitrane::core
