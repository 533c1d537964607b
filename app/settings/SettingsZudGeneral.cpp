#include "app/settings/SettingsZudGeneral.h"

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "app/battery/InternalBattery.h"
#include "app/configuration/Configuration.h"
#include "app/lifecycle/Lifecycle.h"
#include "app/localization/LocalizationManager.h"
#include "app/location/LocationManager.h"
#include "app/server/DeviceFacts.h"
#include "app/server/ServerReachabilityManager.h"
#include "app/session/Session.h"
#include "app/session/SystemInformation.h"
#include "app/settings/LocationSettingsOpener.h"
#include "app/settings/TrailingIconLabelStyle.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/List.h"
#include "platform/ui/controls/Picker.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "tamselkit/TMKDevice.h"

namespace vitrane::app {

namespace ui = platform::ui;

namespace {

std::string localized(const Lifecycle* lifecycle, std::string_view key, std::string_view defaultValue)
{
    if (lifecycle && lifecycle->localizationManager())
        return lifecycle->localizationManager()->localizedString(key, defaultValue);
    return std::string(defaultValue);
}

std::string upperCased(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// A row of the form: the label on the leading side, the value on the trailing side.
ui::ListRow row(const std::string& id, ui::View label, ui::View value)
{
    // The label takes the width it needs first (a label too wide for the row wraps, never cut);
    // the value, trailing, takes the rest and wraps onto more lines when it is longer (a long
    // system version).
    return {id,
        ui::HStack(ui::VerticalAlignment::center, std::nullopt,
            {label.layoutPriority(1), ui::Spacer(), value.multilineTextAlignment(ui::TextAlignment::trailing)}),
        std::nullopt};
}

ui::ListRow sectionHeader(const std::string& title)
{
    return {"section." + title,
        ui::Text(title).font(ui::Font::headline().withWeight(ui::FontWeight::medium)).id("section." + title),
        ui::View(ui::Color::clear())};
}

struct LocationStatusText {
    const char* key;
    const char* defaultText;
    StatusDot dot;
};

LocationStatusText locationStatusText(platform::LocationAuthorizationStatus status)
{
    using Status = platform::LocationAuthorizationStatus;
    switch (status) {
    case Status::notDetermined:
        return {"QVA.Location.Status.NotDetermined", "Not Determined", StatusDot::red};
    case Status::restricted:
        return {"QVA.Location.Status.Restricted", "Restricted", StatusDot::red};
    case Status::denied:
        return {"QVA.Location.Status.Denied", "Denied", StatusDot::red};
    case Status::authorizedAlways:
        return {"QVA.Location.Status.Allowed", "Allowed", StatusDot::green};
    case Status::authorizedWhenInUse:
        return {"QVA.Location.Status.AllowWhenInUse", "Allow When In Use", StatusDot::green};
    }
    return {"QVA.Location.Status.Unknown", "Unknown", StatusDot::black};
}

// One reader of the internal battery for the program's tabs: its own sampling timer runs once.
// Made on first use and kept to the end of the process (never torn down after the main queue).
std::optional<battery::BatteryInformation> sharedBatteryReading()
{
    static auto* reader = new battery::InternalBattery();
    return reader->fetchBatteryInformation();
}

} // namespace

SettingsZudGeneral::Readings SettingsZudGeneral::systemReadings()
{
    Readings readings;
    readings.wifiSSID = [] { return tamselkit::TMKDevice::wifiSSID(); };
    readings.serialNumber = [] { return DeviceFacts::system().serialNumber().value_or(std::string()); };
    readings.productType = [] { return tamselkit::TMKDevice::productType(); };
    readings.batteryInformation = sharedBatteryReading;
    readings.systemVersion = [] { return SystemInformation::shared()->systemVersion(); };
    readings.timeZoneName = localTimeZoneGenericName;
    readings.openLocationSettings = [] { openLocationSettings(); };
    return readings;
}

SettingsZudGeneral::SettingsZudGeneral(std::shared_ptr<Lifecycle> lifecycle, Readings readings)
    : lifecycle_(std::move(lifecycle))
    , readings_(std::move(readings))
{
}

const std::vector<EnvironmentType>& SettingsZudGeneral::environments()
{
    static const std::vector<EnvironmentType> all
        = {EnvironmentType::qa, EnvironmentType::qa2, EnvironmentType::dev, EnvironmentType::it, EnvironmentType::it2,
            EnvironmentType::uat, EnvironmentType::staging, EnvironmentType::production};
    return all;
}

std::string SettingsZudGeneral::environmentTitle(EnvironmentType environment)
{
    switch (environment) {
    case EnvironmentType::qa:
        return "QA";
    case EnvironmentType::qa2:
        return "QA 2";
    case EnvironmentType::dev:
        return "Development";
    case EnvironmentType::it:
        return "IT";
    case EnvironmentType::it2:
        return "IT 2";
    case EnvironmentType::uat:
        return "UAT";
    case EnvironmentType::staging:
        return "Staging";
    case EnvironmentType::production:
        return "Production";
    }
    return "Production";
}

bool SettingsZudGeneral::hasInstalledConfigurationProfiles(const Configuration* configuration)
{
    const auto profiles = configuration ? configuration->installedProfiles() : std::nullopt;
    return profiles && !profiles->empty();
}

bool SettingsZudGeneral::resetsEnvironmentOnActivation(const Configuration* configuration)
{
    const auto profiles = configuration ? configuration->installedProfiles() : std::nullopt;
    return profiles && profiles->empty();
}

std::string SettingsZudGeneral::batteryChargeText(std::optional<double> percentage)
{
    if (!percentage)
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", *percentage);
    return std::string(text) + "%";
}

std::string SettingsZudGeneral::batterySymbolName(std::optional<double> percentage, bool charging)
{
    if (charging)
        return "battery.100.bolt";
    if (!percentage)
        return "battery.0";
    const double p = *percentage;
    if (p >= 0 && p <= 24)
        return "battery.0";
    if (p >= 25 && p <= 49)
        return "battery.25";
    if (p >= 50 && p <= 74)
        return "battery.50";
    if (p >= 75 && p <= 99)
        return "battery.75";
    if (p == 100)
        return "battery.100";
    return "battery.0";
}

bool SettingsZudGeneral::batteryIsCharging(const battery::BatteryInformation& information)
{
    if (information.isCharging.value_or(false))
        return true;
    return information.acPowered.value_or(false);
}

std::string SettingsZudGeneral::displayedSystemVersion(const std::string& systemVersion)
{
    static constexpr std::string_view word = "Version";
    std::string shown;
    std::size_t from = 0;
    while (true) {
        const auto found = systemVersion.find(word, from);
        shown += systemVersion.substr(from, found == std::string::npos ? std::string::npos : found - from);
        if (found == std::string::npos)
            return shown;
        from = found + word.size();
    }
}

std::optional<std::string> SettingsZudGeneral::localTimeZoneGenericName()
{
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    if (!zone)
        return std::nullopt;
    icu::UnicodeString id;
    zone->getID(id);
    if (id == icu::UnicodeString("Etc/Unknown"))
        return std::nullopt;
    icu::UnicodeString name;
    zone->getDisplayName(false, icu::TimeZone::LONG_GENERIC, icu::Locale::getDefault(), name);
    if (name.isEmpty())
        return std::nullopt;
    std::string text;
    name.toUTF8String(text);
    return text;
}

namespace {

// The tab's texts, localized through the lifecycle where it has a localization manager.
struct Texts {
    const Lifecycle* lifecycle;
    std::string operator()(std::string_view key, std::string_view defaultValue) const
    {
        return localized(lifecycle, key, defaultValue);
    }
};

// The environment (a picker where configuration profiles are installed), the network and the
// server connection.
void addNetworkRows(std::vector<ui::ListRow>& rows, Lifecycle* lifecycle, const SettingsZudGeneral::Readings& readings,
    const ServerReachabilityManager* reachability, const ui::State<EnvironmentType>& selection)
{
    const Texts text{lifecycle};
    rows.push_back(sectionHeader("Network"));
    if (lifecycle && SettingsZudGeneral::hasInstalledConfigurationProfiles(lifecycle->configuration().get())) {
        std::vector<std::pair<EnvironmentType, ui::View>> options;
        for (const auto environment : SettingsZudGeneral::environments()) {
            const std::string title = SettingsZudGeneral::environmentTitle(environment);
            options.emplace_back(environment, ui::Text(title).id("environment." + title));
        }
        rows.push_back({"environment",
            ui::Picker(ui::Text("Environment"), selection.binding(), std::move(options)).id("environmentPicker"),
            std::nullopt});
    } else {
        rows.push_back(row("environment", ui::Text("Environment"),
            ui::Text(SettingsZudGeneral::environmentTitle(*selection)).id("environmentValue")));
    }
    // The network as the program's own monitor sees it (a wired computer has no Wi-Fi name);
    // without a monitor, a Wi-Fi network is all there is to go by.
    const std::string wifi = readings.wifiSSID ? readings.wifiSSID() : std::string();
    const bool onNetwork = reachability ? reachability->isNetworkReachable.get() : !wifi.empty();
    const std::string networkText = !onNetwork ? text("QVA.Admin.Health.NotConnected", "Not Connected")
        : wifi.empty()                         ? text("QVA.Admin.Health.Connected", "Connected")
                                               : wifi;
    rows.push_back(row("network", ui::Text(text("QVA.Admin.Health.ConnectedToNetwork", "Connected to Network")),
        statusLabel(networkText, onNetwork ? StatusDot::green : StatusDot::red).id("networkValue")));
    const bool reachable = reachability && reachability->isReachable.get();
    rows.push_back(row("server", ui::Text(text("QVA.Admin.Health.ConnectedToServer", "Connected to Server")),
        statusLabel(reachable ? text("QVA.Admin.Health.Connected", "Connected")
                              : text("QVA.Admin.Health.NotConnected", "Not Connected"),
            reachable ? StatusDot::green : StatusDot::red)
            .id("serverValue")));
}

// The serial number, the model and, where the machine has one, the battery.
void addDeviceRows(std::vector<ui::ListRow>& rows, Lifecycle* lifecycle, const SettingsZudGeneral::Readings& readings)
{
    const Texts text{lifecycle};
    rows.push_back(sectionHeader("Device"));
    // The serial number the device authorised with: the lifecycle's facts, else the system's.
    const DeviceFacts* facts = lifecycle && lifecycle->deviceFacts() ? lifecycle->deviceFacts().get() : nullptr;
    std::string serialNumber = facts && facts->serialNumber ? facts->serialNumber().value_or(std::string())
        : readings.serialNumber                             ? readings.serialNumber()
                                                            : std::string();
    if (serialNumber.empty())
        serialNumber = "UNKNOWN";
    rows.push_back(row("serialNumber", ui::Text(text("QVA.Admin.General.SerialNumber", "Serial Number")),
        ui::Text(upperCased(serialNumber))
            .font(ui::Font::system(ui::TextStyle::body, ui::FontDesign::monospaced))
            .id("serialNumberValue")));
    rows.push_back(row("model", ui::Text(text("QVA.Admin.General.Model", "Model")),
        ui::Text(readings.productType ? readings.productType() : std::string("UNKNOWN")).id("modelValue")));
    if (const auto reading = readings.batteryInformation ? readings.batteryInformation() : std::nullopt) {
        const auto percentage = reading->chargePercentage();
        const std::string charge = SettingsZudGeneral::batteryChargeText(percentage);
        const std::string label = text("QVA.Admin.Health.BatteryLevel", "Battery Level");
        const std::string symbol
            = SettingsZudGeneral::batterySymbolName(percentage, SettingsZudGeneral::batteryIsCharging(*reading));
        rows.push_back(row("battery", ui::Text(label),
            ui::HStack(ui::VerticalAlignment::center, std::nullopt,
                {ui::Text(charge).id("batteryCharge"),
                    ui::Image::symbol(symbol)
                        .renderingMode(ui::ImageRenderingMode::original)
                        .scaleEffect(1.4)
                        .accessibilityLabel(label)
                        .accessibilityValue(
                            percentage ? charge : text("QVA.Admin.Health.BatteryLevel.Unknown", "Unknown"))
                        .id("batterySymbol." + symbol)})));
    }
}

// The button to the location settings.
ui::View locationButton(const Texts& text, std::function<void()> open)
{
    return ui::buttonStyle(ui::Button(ui::HStack(ui::VerticalAlignment::center, std::nullopt,
                                          {ui::Text(text("QVA.Admin.Health.LocationServices", "Location Services")),
                                              ui::Image::symbol("arrow.right.circle.fill")
                                                  .font(ui::Font::body().bold())
                                                  .foregroundColor(ui::Color::secondary())}),
                               [open] {
                                   if (open)
                                       open();
                               }),
        ui::ButtonStyle::plain())
        .accessibilityHint("Open System Settings for Location Services")
        .id("locationButton");
}

// The operating-system version, the time zone and the location permission.
void addSystemRows(std::vector<ui::ListRow>& rows, Lifecycle* lifecycle, const SettingsZudGeneral::Readings& readings,
    const LocationManager* location)
{
    const Texts text{lifecycle};
    rows.push_back(sectionHeader("System"));
    rows.push_back(row("systemVersion", ui::Text("zudOS Version"),
        ui::Text(SettingsZudGeneral::displayedSystemVersion(
                     readings.systemVersion ? readings.systemVersion() : std::string()))
            .id("systemVersionValue")));
    const auto zone = readings.timeZoneName ? readings.timeZoneName() : std::nullopt;
    rows.push_back(row("timeZone", ui::Text(text("QVA.Admin.General.TimeZone", "Time Zone")),
        ui::Text(zone ? *zone : std::string("--")).id("timeZoneValue")));
    const auto status = locationStatusText(
        location ? location->authorizationStatus.get() : platform::LocationAuthorizationStatus::notDetermined);
    rows.push_back(row("location", locationButton(text, readings.openLocationSettings),
        statusLabel(text(status.key, status.defaultText), status.dot).id("locationValue")));
}

// Hears the application's "did become active" in the centre for as long as the view keeps it.
ui::SubscriptionHook becameActiveHook(platform::NotificationCenter* center)
{
    return [center](ui::ValueSink sink) {
        const auto token = center->addObserver(std::string(platform::ApplicationNotification::didBecomeActive), {},
            std::nullopt, [sink](const platform::Notification&) { sink(std::any()); });
        return ui::Subscription([center, token] { center->removeObserver(token); });
    };
}

} // namespace

ui::View SettingsZudGeneral::body(ui::BodyContext& context) const
{
    Lifecycle* lifecycle = lifecycle_.get();
    std::shared_ptr<ServerReachabilityManager> reachability = readings_.reachability ? readings_.reachability
        : lifecycle                                                                  ? lifecycle->serverReachability()
                                                                                     : nullptr;
    std::shared_ptr<LocationManager> location = lifecycle ? lifecycle->locationManager() : nullptr;
    if (reachability) {
        context.dependOn(reachability->isReachable);
        context.dependOn(reachability->isNetworkReachable);
    }
    if (location)
        context.dependOn(location->authorizationStatus);
    if (lifecycle && lifecycle->session())
        context.dependOn(*lifecycle->session());

    const auto configured = lifecycle && lifecycle->configuration() ? lifecycle->configuration()->currentEnvironment()
                                                                    : EnvironmentType::production;
    const auto selection = context.state<EnvironmentType>(configured);

    std::vector<ui::ListRow> rows;
    addNetworkRows(rows, lifecycle, readings_, reachability.get(), selection);
    addDeviceRows(rows, lifecycle, readings_);
    addSystemRows(rows, lifecycle, readings_, location.get());

    // The selection goes to the lifecycle at the first display and at each change: the configured
    // environment changes nothing there, another one switches and ends the program.
    std::weak_ptr<Lifecycle> weak = lifecycle_;
    platform::NotificationCenter* center
        = readings_.notificationCenter ? readings_.notificationCenter : &platform::NotificationCenter::defaultCenter();
    return ui::Form(std::move(rows))
        .accessibilityLabel(Texts{lifecycle}("QVA.General.Title", "General"))
        .onChange<EnvironmentType>(
            *selection,
            [weak](const EnvironmentType&, const EnvironmentType& now) {
                if (const auto owner = weak.lock())
                    owner->setEnvironment(now);
            },
            true)
        .onReceive(std::string(platform::ApplicationNotification::didBecomeActive), becameActiveHook(center),
            [weak, selection](const std::any&) {
                const auto owner = weak.lock();
                if (owner && resetsEnvironmentOnActivation(owner->configuration().get()))
                    selection.set(EnvironmentType::production);
            });
}

} // namespace vitrane::app
