#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/settings/SettingsZudGeneral.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/graphics/Geometry.h"

namespace vitrane::app {

class Lifecycle;
class SystemInformation;

// The settings window's content: the application's icon, name and version above two tabs,
// "General" (SettingsZudGeneral) and "Content" (SettingsZudContent), with the tab bar on top. The
// window opens on General; each tab shows the same header above its own content. Where the
// environment holds a dismiss action (the window's host), a Done button in the header's
// top-trailing corner, under the tab bar, calls it. Main thread only.
class SettingsZud : public platform::ui::Component {
public:
    enum class Tabs : std::uint8_t { general, content };

    // The window's limits in points: at least 375 x 500, ideally 400 x 700, at most 600 wide.
    static constexpr platform::ui::Size minimumSize{375, 500};
    static constexpr platform::ui::Size idealSize{400, 700};
    static constexpr double maximumWidth = 600;

    // The application's identity shown in the header.
    struct AppInfo {
        // Nothing: "Scovel".
        std::optional<std::string> displayName;
        std::string shortVersion;
        std::string buildNumber;
        // The picture "Icon" (a PNG); nothing or an unreadable file: the neutral placeholder.
        std::optional<std::filesystem::path> icon;

        // appDisplayName(), appShortVersion(), appBuildNumber() and "Icon.png" of the resources.
        static AppInfo current();
    };

    SettingsZud(std::shared_ptr<Lifecycle> lifecycle, SettingsZudGeneral::Readings readings,
        AppInfo appInfo = AppInfo::current());

    platform::ui::View body(platform::ui::BodyContext& context) const override;
    std::string name() const override { return "SettingsZud"; }

    // "<Version text> <version> (<build>)", the version text looked up under
    // "QVA.Admin.General.AppVersion" (default "Version").
    static std::string versionLine(const Lifecycle* lifecycle, const AppInfo& appInfo);
    // The header block above each tab's content: icon, name, version line and separator.
    static platform::ui::View header(const Lifecycle* lifecycle, const AppInfo& appInfo);

private:
    std::shared_ptr<Lifecycle> lifecycle_;
    SettingsZudGeneral::Readings readings_;
    AppInfo appInfo_;
    std::shared_ptr<SystemInformation> systemInformation_;
};

} // namespace vitrane::app
