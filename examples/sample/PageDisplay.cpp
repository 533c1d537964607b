#include "examples/sample/PageDisplay.h"

#include <limits>
#include <utility>

#include <boost/json.hpp>

#include "examples/sample/FolderContentProvider.h"
#include "examples/sample/SamplePackage.h"
#include "platform/support/JSONParsing.h"
#include "platform/ui/description/Containers.h"
#include "platform/ui/description/Primitives.h"
#include "viewengine/containers/CompositeView.h"
#include "viewengine/engine/Logger.h"
#include "viewengine/page/ViewTreeEnvironment.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/page/CompositeSettings.h"

namespace vitrane::examples {

using platform::ui::Color;
using platform::ui::Font;
using platform::ui::FontWeight;
using platform::ui::Text;
using platform::ui::View;

namespace {

// The key of the page's local data inside its properties file: not a page property.
constexpr std::string_view pageDataKey = "com.vastel.vitrane.page.data";

// The page's free properties, which may carry state records; empty when they cannot be read.
boost::json::object pageProperties(const std::filesystem::path& file)
{
    const auto text = readTextFile(file);
    if (text.isFailure()) {
        ui::Logger::log(ui::LogType::warning, "No page properties: " + text.error().text());
        return {};
    }
    boost::json::error_code code;
    auto json = platform::parseJSON(text.value(), code, {}, 64);
    if (code || !json.is_object()) {
        ui::Logger::log(ui::LogType::warning, "No page properties: " + file.string() + " holds no JSON object.");
        return {};
    }
    auto& object = json.as_object();
    object.erase(pageDataKey);
    return std::move(object);
}

PageDisplay errorDisplay(const std::filesystem::path& file, std::string reason)
{
    ui::Logger::log(ui::LogType::error, "The page " + file.string() + " cannot be shown: " + reason);
    PageDisplay display;
    display.view = errorPageView("This page cannot be shown", file, reason);
    display.error = file.string() + ": " + reason;
    return display;
}

} // namespace

PageDisplay displayPage(const SamplePage& page, std::shared_ptr<ui::ContentProvider> contentProvider)
{
    const auto file = page.viewDataFile();
    // A page too large to be shown is refused by its size, before a byte of it is read.
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(file, sizeError);
    if (!sizeError && size > ui::ViewData::maximumTreeBytes)
        return errorDisplay(file,
            "The page has " + std::to_string(size) + " bytes; at most " + std::to_string(ui::ViewData::maximumTreeBytes)
                + " are read.");
    const auto text = readTextFile(file);
    if (text.isFailure())
        return errorDisplay(file, text.error().reason);
    auto tree = ui::ViewData::decodeTree(text.value());
    if (tree.isFailure())
        return errorDisplay(file, tree.error().description());

    // The new page finds its asset files afresh, then each once.
    if (const auto* folder = dynamic_cast<const FolderContentProvider*>(contentProvider.get()))
        folder->beginPage();
    PageDisplay display;
    display.root = std::move(tree).value();
    display.root->isRootView = true;
    display.settings = ui::CompositeSettings::make(pageProperties(page.propertiesFile));
    display.view = pageRootView(display.root, std::move(contentProvider), display.settings);
    return display;
}

PageDisplay displayPackagePage(
    const std::filesystem::path& packageFolder, const std::optional<std::string>& pageName, const std::string& locale)
{
    auto package = SamplePackage::open(packageFolder);
    if (package.isFailure())
        return errorDisplay(package.error().file, package.error().reason);
    const auto& pages = package.value().pages();
    const SamplePage* page = pageName ? package.value().page(*pageName) : &pages.front();
    if (!page) {
        std::string names;
        for (const auto& each : pages)
            names += (names.empty() ? "" : ", ") + each.name;
        return errorDisplay(
            packageFolder, "There is no page named \"" + *pageName + "\". The pages are: " + names + ".");
    }
    return displayPage(*page, FolderContentProvider::make(package.value(), locale));
}

View pageRootView(std::shared_ptr<ui::ViewData> root, std::shared_ptr<ui::ContentProvider> contentProvider,
    std::shared_ptr<ui::CompositeSettings> settings)
{
    return ui::compositeView(std::move(root), std::move(contentProvider))
        .environment<ui::CompositeSettingsKey>(std::move(settings));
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

} // namespace vitrane::examples
