#include "app/logging/RecordFields.h"

#include <chrono>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <tamselkit/TMKDevice.h>

#include "app/logging/AppSystemEvent.h"
#include "app/ports/DeviceMode.h"
#include "app/ports/LifecycleContext.h"
#include "app/server/DeviceFacts.h"
#include "app/session/Session.h"
#include "app/session/SystemInformation.h"
#include "app/session/UserEventsSession.h"
#include "content/package/Package.h"
#include "platform/time/Clock.h"
#include "viewengine/analytics/ScovelUserEvent.h"

namespace vitrane::app {

std::int64_t currentTimestamp()
{
    const auto since1970 = platform::Clock::current().now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since1970).count();
}

std::string currentTimeZoneIdentifier()
{
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString identifier;
    zone->getID(identifier);
    std::string text;
    identifier.toUTF8String(text);
    return text;
}

namespace {

template <typename Record> void fillFields(Record& record, const std::shared_ptr<LifecycleContext>& lifecycle)
{
    if (lifecycle && lifecycle->session() && lifecycle->session()->userEventsSession)
        record.sessionID = lifecycle->session()->userEventsSession->id;
    record.isSimulator = false;
    record.zudAddress = tamselkit::TMKDevice::zudAddress();
    record.productName = tamselkit::TMKDevice::productName();
    record.productType = tamselkit::TMKDevice::productType();
    record.serialNumber = recordedSerialNumber();
    record.timestamp = currentTimestamp();
    record.timeZone = currentTimeZoneIdentifier();
}
} // namespace

void fillSessionAndDeviceFields(
    vitrane::ui::ScovelUserEvent& record, const std::shared_ptr<LifecycleContext>& lifecycle)
{
    fillFields(record, lifecycle);
}

void fillSessionAndDeviceFields(AppSystemEvent& record, const std::shared_ptr<LifecycleContext>& lifecycle)
{
    fillFields(record, lifecycle);
}

std::string recordStoreNumber(
    const std::shared_ptr<vitrane::core::Package>& package, const SystemInformation& systemInformation)
{
    const auto lifecycle = systemInformation.lifecycle();
    if (lifecycle && lifecycle->mode().isBuilderPreviewMode() && package)
        return package->store().storeNumber;
    return systemInformation.storeNumber().value_or("");
}

} // namespace vitrane::app
