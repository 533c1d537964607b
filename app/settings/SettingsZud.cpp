#include "app/settings/SettingsZud.h"

#include <optional>
#include <string>
#include <utility>

#include "app/lifecycle/Lifecycle.h"
#include "app/localization/LocalizationManager.h"
#include "app/logging/AppIdentityTexts.h"
#include "app/session/Session.h"
#include "app/session/SystemInformation.h"
#include "app/settings/SettingsZudContent.h"
#include "app/support/AppResources.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TabView.h"
#include "platform/ui/controls/TextSelection.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "platform/ui/runtime/EnvironmentKeys.h"

namespace vitrane::app {

namespace ui = platform::ui;

namespace {

// The platform's window background behind both tabs.
constexpr ui::Color windowBackground = ui::Color::adaptive(ui::Color::gray(0.93), ui::Color::gray(0.16));

ui::View tabItem(const std::string& title, const std::string& symbol)
{
    return ui::HStack(ui::VerticalAlignment::center, 4, {ui::Image::symbol(symbol), ui::Text(title)})
        .id("tab." + title);
}

} // namespace

SettingsZud::AppInfo SettingsZud::AppInfo::current()
{
    AppInfo info;
    info.displayName = appDisplayName();
    info.shortVersion = appShortVersion();
    info.buildNumber = appBuildNumber();
    if (const auto& resources = appResourcesFolder())
        info.icon = *resources / "Icon.png";
    return info;
}

SettingsZud::SettingsZud(std::shared_ptr<Lifecycle> lifecycle, SettingsZudGeneral::Readings readings, AppInfo appInfo)
    : lifecycle_(std::move(lifecycle))
    , readings_(std::move(readings))
    , appInfo_(std::move(appInfo))
    , systemInformation_(SystemInformation::shared())
{
}

std::string SettingsZud::versionLine(const Lifecycle* lifecycle, const AppInfo& appInfo)
{
    const std::string version = lifecycle && lifecycle->localizationManager()
        ? lifecycle->localizationManager()->localizedString("QVA.Admin.General.AppVersion", "Version")
        : std::string("Version");
    return version + " " + appInfo.shortVersion + " (" + appInfo.buildNumber + ")";
}

ui::View SettingsZud::header(const Lifecycle* lifecycle, const AppInfo& appInfo)
{
    ui::View icon = (appInfo.icon ? ui::Image::file(appInfo.icon->string()) : ui::Image::placeholder({72, 72}))
                        .resizable()
                        .frame(72, 72)
                        .clipShape(ui::Shape::roundedRectangle(16, ui::RoundedCornerStyle::continuous))
                        .id("icon")
                        .shadow(ui::Color::secondary().opacity(0.1), 20, 0, 8)
                        .accessibilityHidden(true)
                        .padding(ui::EdgeInsets{0, 16, 0, 16});
    ui::View name = ui::Text(appInfo.displayName.value_or("Scovel"))
                        .font(ui::Font::largeTitle().withWeight(ui::FontWeight::medium))
                        .id("displayName");
    ui::View version = ui::textSelection(
        ui::Text(versionLine(lifecycle, appInfo)).foregroundColor(ui::Color::secondary()).id("versionLine"), true);
    ui::View identity = ui::VStack(ui::HorizontalAlignment::center, std::nullopt,
        {icon, ui::VStack(ui::HorizontalAlignment::center, 4, {name, version})})
                            .padding(ui::EdgeInsets{20, 0, 10, 0})
                            .padding(ui::EdgeInsets{0, 0, 8, 0});
    ui::View separator = ui::ShapeView(ui::Shape::rectangle())
                             .fill(ui::Color::secondary().opacity(0.2))
                             .frame(ui::FrameBounds{.maxWidth = ui::infinity, .minHeight = 0.33, .maxHeight = 0.33})
                             .id("separator");
    return ui::VStack(ui::HorizontalAlignment::center, 0, {identity, separator}).id("header");
}

ui::View SettingsZud::body(ui::BodyContext& context) const
{
    const auto selectedTab = context.state<int>(static_cast<int>(Tabs::general));
    const Lifecycle* lifecycle = lifecycle_.get();
    // A close button of the window's own where its host can close it: a kiosk display may have
    // no window manager to draw one. It lies in the header's top-trailing corner, under the tab
    // bar, whose items share the bar's whole width: over the bar it would hide the last tab and
    // take its clicks, whatever the length of its text in the staff's language.
    const auto dismiss = context.environment<ui::DismissKey>();
    std::optional<ui::View> done;
    if (dismiss.action) {
        const std::string title = lifecycle && lifecycle->localizationManager()
            ? lifecycle->localizationManager()->localizedString("QVA.Done.Title", "Done")
            : std::string("Done");
        done = ui::View(ui::Button(title, [dismiss] { dismiss(); }).id("settingsDone")).padding(ui::EdgeInsets::all(8));
    }
    // Each tab: the header at the top, its content below it.
    const auto page = [&done](ui::View header, ui::View content) {
        if (done)
            header = header.overlay(*done, ui::Alignment::topTrailing());
        return ui::VStack(ui::HorizontalAlignment::center, 0, {std::move(header), std::move(content)})
            .frame(ui::FrameBounds{.maxWidth = ui::infinity, .maxHeight = ui::infinity}, ui::Alignment::top());
    };
    ui::View general
        = page(header(lifecycle, appInfo_), ui::makeView<SettingsZudGeneral>(lifecycle_, readings_).id("generalTab"));
    ui::View content = page(header(lifecycle, appInfo_), ui::makeView<SettingsZudContent>().id("contentTab"));
    return ui::TabView(selectedTab.binding(),
        {{general, tabItem("General", "gear")}, {content, tabItem("Content", "character.book.closed.fill")}},
        ui::TabView::BarEdge::top)
        .frame(ui::FrameBounds{
            .minWidth = minimumSize.width, .minHeight = minimumSize.height, .idealHeight = idealSize.height})
        .background(windowBackground);
}

} // namespace vitrane::app
