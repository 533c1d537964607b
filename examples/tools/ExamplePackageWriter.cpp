// Writes the example package folder through the package model's own writers, from the sources in
// examples/tools/example (page and component trees, content data per locale), then reads it back
// through the archive reader and checks, with the builder's comparison, that it reads as written.
// Pictures are drawn into its assets folder by make_pictures.py.
//
// Usage: example_package_writer SOURCES OUTPUT.qvpkg
// Writes OUTPUT.qvpkg (replacing its package files; the assets folder stays) and OUTPUT.rtps.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <glib.h>

#include "content/archive/PackageArchiveReader.h"
#include "content/builder/PackageEditing.h"
#include "content/components/Component.h"
#include "content/contentdata/ContentData.h"
#include "content/model/QuelmProject.h"
#include "content/package/Package.h"
#include "content/package/RuntimePreviewSettings.h"
#include "content/pages/Page.h"
#include "foundation/coding/Coding.h"
#include "viewengine/node/ViewData.h"

namespace {

namespace fs = std::filesystem;
using namespace vitrane;
using foundation::UUID;

const UUID packageIdentifier = *UUID::fromString("5A3C9E10-7B2D-4F1A-9C8E-0D1F2A3B4C5D");
const UUID bannerIdentifier = *UUID::fromString("B4A1C2D3-E4F5-4A6B-8C7D-9E0F1A2B3C4D");

struct PageSource {
    UUID identifier;
    const char* name;
    // Whether the page shows the store banner component.
    bool showsBanner;
    // The page's window description: fixed, as the pages' window actions name it (Home's links
    // open the others' windows, their Home buttons close their own).
    UUID window;
};

// In the package's order; the first is the landing page.
const PageSource pageSources[] = {
    {*UUID::fromString("F3B1C2D4-5E6F-4A7B-8C9D-0E1F2A3B4C50"), "Home", true,
        *UUID::fromString("A3E1C0D2-5B4F-4C6A-8D7E-9F0A1B2C3D41")},
    {*UUID::fromString("C7D2E3F4-A5B6-4C7D-8E9F-0A1B2C3D4E50"), "Cards", false,
        *UUID::fromString("A3E1C0D2-5B4F-4C6A-8D7E-9F0A1B2C3D42")},
    {*UUID::fromString("9A8B7C6D-5E4F-4A3B-9C2D-1E0F9A8B7C60"), "About", true,
        *UUID::fromString("A3E1C0D2-5B4F-4C6A-8D7E-9F0A1B2C3D43")},
    // The package's web site (websites/welcome) in a web-content node.
    {*UUID::fromString("8876A0B3-0B75-43B0-93ED-DEA0BC38D6A1"), "Web", false,
        *UUID::fromString("A3E1C0D2-5B4F-4C6A-8D7E-9F0A1B2C3D44")},
    // One component of each kind the content builds: carousel, pickers, revealer, locale toggle and
    // overlay, offers, current product, text collection, synced accessories.
    {*UUID::fromString("7D6E5F4A-3B2C-4D1E-9F8A-7B6C5D4E3F20"), "Kinds", false,
        *UUID::fromString("A3E1C0D2-5B4F-4C6A-8D7E-9F0A1B2C3D45")},
};

const char* const locales[] = {"en_CA", "fr_CA"};

core::Country canada()
{
    core::Country country;
    country.countryName = "Canada";
    country.countryCode2L = "CA";
    country.countryCode3L = "CAN";
    country.locales = std::vector<std::string>{"en_CA", "fr_CA"};
    country.defaultLocale = "en_CA";
    return country;
}

// The store the preview selections pick: one Canadian store supporting both locales.
core::Store exampleStore()
{
    core::Store store;
    store.storeName = "Harbourfront";
    store.storeNumber = "C101";
    store.latitude = 43.6387;
    store.longitude = -79.3817;
    store.timezone = "America/Toronto";
    store.city.cityName = "Toronto";
    store.country = canada();
    store.region.regionName = "Ontario";
    store.region.regionCode = "ON";
    store.defaultLocale = "en_CA";
    store.supportedLocales = {"en_CA", "fr_CA"};
    return store;
}

std::string readText(const fs::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

std::shared_ptr<ui::ViewData> tree(const fs::path& file)
{
    auto decoded = ui::ViewData::decodeTree(readText(file));
    if (decoded.isFailure())
        throw std::runtime_error(file.string() + ": " + decoded.error().description());
    return std::move(decoded).value();
}

template <typename T> T awaitOnMainLoop(const foundation::Future<T>& future)
{
    auto arrived = std::make_shared<bool>(false);
    future.onCompleteOnMain([arrived](const T&) { *arrived = true; });
    while (!*arrived)
        g_main_context_iteration(nullptr, TRUE);
    return *future.peek();
}

std::shared_ptr<core::Package> makePackage(const fs::path& sources)
{
    auto package = core::Package::make();
    package->manifest.identifier = packageIdentifier;
    // A package made on this device, as a loaded one of this status is: the status to come too.
    package->assignStatus(core::PackageStatus::local);
    auto settings = package->settings();
    settings->setPackageName("Example");
    settings->setDescription(
        "Five pages and a shared banner: texts and pictures from the package's content, its web site and one "
        "component of each kind.");
    settings->setCountries({canada()});
    settings->setLandingPage(pageSources[0].identifier);
    // The marketing project it was made for: a device that registers with the package asks for its
    // prices by it.
    settings->setQuelmProject(std::make_shared<core::QuelmProject>(core::DSGroup{1, "Example"}, 1001,
        "Example project", "", std::vector<std::string>{}, core::ProjectContentSource::quelm));
    // A fixed date: settings read without one take the time of reading.
    const auto made = std::chrono::system_clock::time_point(std::chrono::seconds(1796083200)); // 2026-12-01
    settings->setCreated(made);
    settings->setModified(made);
    package->strings = {{"example.greeting", "Welcome"}, {"example.farewell", "See you soon"}};

    auto banner = core::Component::make(bannerIdentifier);
    banner->settings->setName("Store banner");
    banner->setDecodedViewData(tree(sources / "components" / "StoreBanner.json"));

    std::vector<std::shared_ptr<core::Page>> pages;
    for (const auto& source : pageSources) {
        auto page = core::Page::make(source.identifier);
        page->settings->setName(source.name);
        page->settings->windowData.id = source.window;
        page->setDecodedViewData(tree(sources / "pages" / (std::string(source.name) + ".json")));
        if (source.showsBanner)
            page->addComponent(banner);
        pages.push_back(page);
        package->pageIdentifiers.push_back(source.identifier);
    }
    package->addPages(pages);

    for (const char* locale : locales) {
        auto content = foundation::coding::decode<core::ContentData>(
            readText(sources / "content_data" / (std::string(locale) + ".json")));
        if (content.isFailure())
            throw std::runtime_error(std::string(locale) + ": " + content.error().description());
        package->contentDataForAllLocales()[locale] = std::make_shared<core::ContentData>(std::move(content).value());
    }
    return package;
}

core::RuntimePreviewSettings previewSettings()
{
    core::RuntimePreviewSettings settings;
    settings.packageID = packageIdentifier;
    settings.country = canada();
    settings.store = exampleStore();
    return settings;
}

fs::path rtpsFile(const fs::path& packageFolder)
{
    return fs::path(packageFolder).replace_extension(".rtps");
}

// What the program reads equals what was written: package, pages and components, every locale's
// content and the preview selections.
void checkReadBack(core::Package& written, const fs::path& folder)
{
    const core::PackageArchiveReader reader;
    auto loaded = awaitOnMainLoop(reader.loadPackage(folder));
    if (loaded.isFailure())
        throw std::runtime_error("the written package does not read: " + loaded.error().description());
    auto& read = *loaded.value();
    if (!core::isEqual(read, written, true))
        throw std::runtime_error("the package reads back different from what was written");
    for (const char* locale : locales) {
        if (!(*read.contentData(locale) == *written.contentData(locale)))
            throw std::runtime_error(std::string("the content of ") + locale + " reads back different");
    }
    const auto selections = foundation::coding::decode<core::RuntimePreviewSettings>(readText(rtpsFile(folder)));
    if (selections.isFailure() || !(selections.value() == previewSettings()))
        throw std::runtime_error("the preview selections read back different");
}

void writeExample(const fs::path& sources, const fs::path& folder)
{
    auto package = makePackage(sources);
    package->url = folder;
    if (auto failure = awaitOnMainLoop(package->write(true, false)))
        throw std::runtime_error("the package was not written: " + failure->description());
    foundation::coding::EncodeOptions pretty;
    pretty.prettyPrinted = true;
    pretty.sortedKeys = true;
    const auto selections = foundation::coding::encode(previewSettings(), pretty);
    if (selections.isFailure())
        throw std::runtime_error(selections.error().description());
    std::ofstream(rtpsFile(folder), std::ios::binary | std::ios::trunc) << selections.value() << "\n";
    checkReadBack(*package, folder);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "Usage: example_package_writer SOURCES OUTPUT.qvpkg\n");
        return 2;
    }
    try {
        writeExample(argv[1], argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "example_package_writer: %s\n", error.what());
        return 1;
    }
    return 0;
}
