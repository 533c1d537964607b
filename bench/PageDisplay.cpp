#include "bench/PageDisplay.h"

#include <limits>
#include <utility>

#include <boost/json.hpp>

#include "content/package/Package.h"
#include "content/pages/Page.h"
#include "content/providers/PackageContentProvider.h"
#include "bench/ExamplePackage.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/engine/Logger.h"
#include "viewengine/modifiers/PublisherReceiver.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/provider/ContentProviderUpdateInfo.h"

namespace vitrane::bench {

using platform::ui::Color;
using platform::ui::Font;
using platform::ui::FontWeight;
using platform::ui::Text;
using platform::ui::View;

namespace {

constexpr const char* refreshForLocaleNotification = "LocaleOverlayModel.refreshForLocale";

PageDisplay errorDisplay(const std::filesystem::path& file, std::string reason)
{
    ui::Logger::log(ui::LogType::error, "The page " + file.string() + " cannot be shown: " + reason);
    PageDisplay display;
    display.view = errorPageView("This page cannot be shown", file, reason);
    display.error = file.string() + ": " + reason;
    return display;
}

// The page's free properties, which may carry state records: its local data entry is no property.
boost::json::object pageProperties(const core::Page& page)
{
    boost::json::object properties = page.properties();
    properties.erase(core::Page::pageDataKey);
    return properties;
}

std::string upperCased(std::string text)
{
    for (auto& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The page with this name, else the one with this identifier (either letter case).
std::shared_ptr<core::Page> pageNamed(const core::Package& package, std::string_view nameOrIdentifier)
{
    for (const auto& page : package.pages())
        if (page->settings->name() == nameOrIdentifier)
            return page;
    const std::string wanted = upperCased(std::string(nameOrIdentifier));
    for (const auto& page : package.pages())
        if (page->identifierString() == wanted)
            return page;
    return nullptr;
}

// The page, evaluated afresh (a new identity: nothing of the old evaluation is kept) on each
// notification that the content it shows changed.
struct RefreshingPage : platform::ui::Component {
    std::shared_ptr<ui::ViewData> root;
    std::shared_ptr<ui::ContentProvider> provider;
    std::shared_ptr<ui::CompositeSettings> settings;

    RefreshingPage(std::shared_ptr<ui::ViewData> root, std::shared_ptr<ui::ContentProvider> provider,
        std::shared_ptr<ui::CompositeSettings> settings)
        : root(std::move(root))
        , provider(std::move(provider))
        , settings(std::move(settings))
    {
    }

    View body(platform::ui::BodyContext& context) const override
    {
        const auto generation = context.state<std::int64_t>(0);
        View page = ui::compositeView(root, provider).environment<ui::CompositeSettingsKey>(settings).id(*generation);
        auto& center = platform::NotificationCenter::defaultCenter();
        for (const char* name : {refreshForLocaleNotification, ui::customContentUpdatedNotification}) {
            page = ui::receiving(page, name, center.publisher(name),
                [generation](const platform::Notification&) { generation.set(*generation + 1); });
        }
        return page;
    }
};

} // namespace

PageDisplay displayPage(const std::shared_ptr<core::Package>& package, const std::shared_ptr<core::Page>& page)
{
    // The page's own bytes, decoded here rather than through the page's cache, which turns bytes
    // that do not decode into a blank page without saying why.
    auto tree = ui::ViewData::decodeTree(page->encodedViewData());
    if (tree.isFailure()) {
        auto display = errorDisplay(pageTreeFile(*package, *page), tree.error().description());
        display.package = package;
        display.page = page;
        return display;
    }
    PageDisplay display;
    display.package = package;
    display.page = page;
    display.root = std::move(tree).value();
    display.root->isRootView = true;
    display.provider = core::PackageContentProvider::make(package);
    display.settings = ui::CompositeSettings::make(pageProperties(*page));
    display.view = pageRootView(display.root, display.provider->contentProvider(), display.settings);
    return display;
}

PageDisplay displayPackagePage(const std::filesystem::path& packageFolder, const std::optional<std::string>& pageName,
    const std::optional<std::string>& locale)
{
    auto opened = openPackage(packageFolder);
    if (opened.isFailure())
        return errorDisplay(opened.error().file, opened.error().reason);
    const auto package = std::move(opened).value();
    if (locale) {
        if (const auto refused = package->switchToLocale(*locale))
            ui::Logger::log(ui::LogType::warning, "The locale " + *locale + " is not shown: " + refused->description());
    }
    if (package->pages().empty()) {
        auto display = errorDisplay(packageFolder, "The package has no pages.");
        display.package = package;
        return display;
    }
    std::shared_ptr<core::Page> page;
    if (pageName) {
        page = pageNamed(*package, *pageName);
        if (!page) {
            std::string names;
            for (const auto& each : package->pages())
                names += (names.empty() ? "" : ", ") + each->settings->name();
            auto display = errorDisplay(
                packageFolder, "There is no page named \"" + *pageName + "\". The pages are: " + names + ".");
            display.package = package;
            return display;
        }
    } else {
        page = package->page(package->settings()->landingPage());
        if (!page)
            page = package->pages().front();
    }
    return displayPage(package, page);
}

View pageRootView(std::shared_ptr<ui::ViewData> root, std::shared_ptr<ui::ContentProvider> contentProvider,
    std::shared_ptr<ui::CompositeSettings> settings)
{
    return platform::ui::makeView<RefreshingPage>(std::move(root), std::move(contentProvider), std::move(settings));
}

View errorPageView(std::string_view title, const std::filesystem::path& file, std::string_view reason)
{
    const Color ink = Color::rgba8(0x1B, 0x2A, 0x4E);
    return platform::ui::VStack(platform::ui::HorizontalAlignment::leading, 16,
        {
            View(Text(std::string(title))).font(Font::system(34, FontWeight::bold)).id("errorTitle"),
            View(Text(file.string())).font(Font::system(17, FontWeight::semibold)).id("errorFile"),
            View(Text(std::string(reason))).font(Font::system(17)).id("errorReason"),
        })
        .foregroundColor(ink)
        .padding(48)
        .frame(platform::ui::FrameBounds{.maxWidth = std::numeric_limits<double>::infinity(),
                   .maxHeight = std::numeric_limits<double>::infinity()},
            platform::ui::Alignment::topLeading())
        .background(View(Color::rgba8(0xFF, 0xF4, 0xE0)));
}

} // namespace vitrane::bench
