#pragma once

#include <functional>
#include <vector>

#include "foundation/featureflags/ConfigurationProfileProtocol.h"

namespace foundation::featureflags {

// The process's list of active configuration profiles, which the availability of feature flags
// reads. Made empty on first use (safely against concurrent first use) and then kept for the
// process; nothing fills it but its callers. Every access holds the list's lock.
class ActiveConfigurationProfiles {
public:
    ActiveConfigurationProfiles() = delete;

    // A copy of the list.
    static std::vector<AnyConfigurationProfile> get();
    static void set(std::vector<AnyConfigurationProfile> profiles);
    // Changes the list in place, element by element, under its lock (the change must not touch
    // the list through this class again).
    static void modify(const std::function<void(std::vector<AnyConfigurationProfile>&)>& change);
    // Reads the list in place under its lock.
    static void read(const std::function<void(const std::vector<AnyConfigurationProfile>&)>& reader);
};

} // namespace foundation::featureflags
