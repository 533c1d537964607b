#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vitrane::core {
class Package;
}
namespace vitrane::ui {
struct ScovelUserEvent;
}

namespace vitrane::app {

class LifecycleContext;
class SystemInformation;
struct AppSystemEvent;

// The fields both record writers fill alike.

// Now on the platform clock, in whole milliseconds since 1970 (truncated toward zero).
std::int64_t currentTimestamp();
// The identifier of the process's current time zone.
std::string currentTimeZoneIdentifier();
// In builder preview with a package: that package's store's number; else the system
// information's, "" when none is known. Main thread.
std::string recordStoreNumber(
    const std::shared_ptr<vitrane::core::Package>& package, const SystemInformation& systemInformation);
// The session identifier (of the lifecycle's session, "" without one), the flag (false), the
// device's four texts, the timestamp and the time zone.
void fillSessionAndDeviceFields(
    vitrane::ui::ScovelUserEvent& record, const std::shared_ptr<LifecycleContext>& lifecycle);
void fillSessionAndDeviceFields(AppSystemEvent& record, const std::shared_ptr<LifecycleContext>& lifecycle);

} // namespace vitrane::app
