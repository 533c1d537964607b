#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/battery/BatteryInformation.h"
#include "platform/ui/description/Component.h"

namespace platform {
class NotificationCenter;
}

namespace vitrane::app {

class Configuration;
class Lifecycle;
class ServerReachabilityManager;
enum class EnvironmentType;

// The settings window's "General" tab: the server environment (a picker on computers with
// configuration profiles installed, else a read-only row), network (the reachability monitor's
// path, named by the Wi-Fi network when there is one) and server connection, serial
// number, model and battery, operating-system version, time zone and location permission with a
// button to the location settings. Every value is read when the tab renders; it renders again when
// the server reachability, the location permission or the lifecycle's session changes. Main
// thread only.
class SettingsZudGeneral : public platform::ui::Component {
public:
    // What the tab reads of the machine, each asked anew when the tab renders.
    struct Readings {
        std::function<std::string()> wifiSSID; // "" without a Wi-Fi network
        // The serial number requests carry; "" without one. The lifecycle's device facts, when it
        // has them, come first: they are what the device authorised with.
        std::function<std::string()> serialNumber;
        std::function<std::string()> productType;
        // A fresh reading of the internal battery; nothing without one.
        std::function<std::optional<battery::BatteryInformation>()> batteryInformation;
        std::function<std::string()> systemVersion;
        // The local time zone's generic name in the current locale; nothing without one.
        std::function<std::optional<std::string>()> timeZoneName;
        // The location button's action.
        std::function<void()> openLocationSettings;
        // Where the application's "did become active" is posted; the default centre when null.
        platform::NotificationCenter* notificationCenter = nullptr;
        // The network and server reachability shown; the lifecycle's when null.
        std::shared_ptr<ServerReachabilityManager> reachability = nullptr;
    };
    // The system's device facts (DeviceFacts::system(), as authorisation reads them), a shared
    // reader of the internal battery (UPower on the system bus), the shared system information,
    // ICU's time zone name and openLocationSettings().
    static Readings systemReadings();

    // Without a lifecycle the tab shows the machine's facts only.
    SettingsZudGeneral(std::shared_ptr<Lifecycle> lifecycle, Readings readings);

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "SettingsZudGeneral"; }

    // The environments in the picker's order, and the title each shows.
    static const std::vector<EnvironmentType>& environments();
    static std::string environmentTitle(EnvironmentType environment);
    // Whether the configuration knows of installed profiles: false while they are not known yet.
    static bool hasInstalledConfigurationProfiles(const Configuration* configuration);
    // Whether becoming active resets the selection to production: only once the profiles are
    // known and none is installed (a unit whose window opens before the check answered is left
    // alone).
    static bool resetsEnvironmentOnActivation(const Configuration* configuration);
    // The battery's charge text ("24%", "-" when not known) and symbol.
    static std::string batteryChargeText(std::optional<double> percentage);
    static std::string batterySymbolName(std::optional<double> percentage, bool charging);
    // Charging, or on external power (not known counts as not).
    static bool batteryIsCharging(const battery::BatteryInformation& information);
    // The operating-system version with every "Version" taken out, blanks kept.
    static std::string displayedSystemVersion(const std::string& systemVersion);
    // ICU's generic name of the process's time zone in its default locale; nothing when it has none.
    static std::optional<std::string> localTimeZoneGenericName();

private:
    std::shared_ptr<Lifecycle> lifecycle_;
    Readings readings_;
};

} // namespace vitrane::app
