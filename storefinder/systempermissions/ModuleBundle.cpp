#include "storefinder/systempermissions/ModuleBundle.h"

#include <boost/json.hpp>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/ui/graphics/Color.h"
#include "platform/ui/layout/ImageLoader.h"
#include "platform/ui/layout/SymbolCatalogue.h"

namespace vendrel::systempermissions {
namespace {

constexpr const char* kBundleName = "Vendrel_SystemPermissions.bundle";

// The marker whose address finds the library holding this module.
void bundleFinder()
{
}

std::filesystem::path executableFolder()
{
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable.parent_path();
}

std::filesystem::path codeFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&bundleFinder), &info) == 0 || !info.dli_fname) {
        return {};
    }
    return std::filesystem::absolute(info.dli_fname).parent_path();
}

std::optional<double> hexByte(const std::string& text, std::size_t at)
{
    unsigned value = 0;
    if (std::sscanf(text.c_str() + at, "%2x", &value) != 1) {
        return std::nullopt;
    }
    return value / 255.0;
}

std::optional<platform::ui::Color> hexColor(const boost::json::value* value)
{
    if (!value || !value->is_string()) {
        return std::nullopt;
    }
    std::string text(value->as_string());
    if (text.size() != 7 || text[0] != '#'
        || text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
        return std::nullopt;
    }
    return platform::ui::Color::rgb(*hexByte(text, 1), *hexByte(text, 3), *hexByte(text, 5));
}

std::string document(const std::string& content)
{
    return "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' viewBox='0 0 24 24'><g fill='none' "
           "stroke='#000' stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'>"
        + content + "</g></svg>";
}

std::vector<std::uint8_t> bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

} // namespace

std::optional<std::filesystem::path> findModuleBundle(const std::vector<std::filesystem::path>& candidates)
{
    for (const auto& folder : candidates) {
        if (folder.empty()) {
            continue;
        }
        std::error_code error;
        auto bundle = folder / kBundleName;
        if (std::filesystem::is_directory(bundle, error)) {
            return bundle;
        }
    }
    return std::nullopt;
}

const std::filesystem::path& moduleBundle()
{
    static const std::filesystem::path bundle = [] {
        auto executable = executableFolder();
        auto found = findModuleBundle(
            {executable.empty() ? executable : executable / ".." / "share" / "vitrane", codeFolder(), executable});
        if (!found) {
            std::fputs("Fatal error: unable to find bundle named Vendrel_SystemPermissions\n", stderr);
            std::abort();
        }
        return *found;
    }();
    return bundle;
}

std::optional<platform::ui::Color> bundleColor(const std::filesystem::path& bundle, const std::string& name)
{
    std::ifstream file(bundle / "colors.json");
    if (!file) {
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    boost::system::error_code error;
    auto document = boost::json::parse(text, error);
    if (error || !document.is_object()) {
        return std::nullopt;
    }
    const auto* entry = document.as_object().if_contains(name);
    if (!entry || !entry->is_object()) {
        return std::nullopt;
    }
    auto light = hexColor(entry->as_object().if_contains("light"));
    auto dark = hexColor(entry->as_object().if_contains("dark"));
    if (!light) {
        return std::nullopt;
    }
    return dark ? platform::ui::Color::adaptive(*light, *dark) : *light;
}

const platform::ui::Color& warningColor()
{
    // Drawn in the system orange when the bundle's file is damaged.
    static const platform::ui::Color color
        = bundleColor(moduleBundle(), "warningColor").value_or(platform::ui::Color::rgba8(255, 149, 0));
    return color;
}

void installPermissionSymbols()
{
    platform::ui::installSymbolCatalogue();
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    for (const char* name : {"bluetooth", "vocara"}) {
        std::ifstream file(moduleBundle() / (std::string(name) + ".svg"), std::ios::binary);
        std::vector<std::uint8_t> svg((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (!svg.empty()) {
            platform::ui::ImageLoader::registerSymbol(name, std::move(svg));
        }
    }
    using platform::ui::ImageLoader;
    // Two heads and shoulders.
    ImageLoader::registerSymbol("person.2",
        bytes(document("<circle cx='9' cy='8' r='3.2'/><path d='M3 19.5a6 6 0 0 1 12 0'/>"
                       "<path d='M15.5 5.2a3 3 0 1 1 0 5.6M17 13.8a6 6 0 0 1 4 5.7'/>")));
    // A page of a calendar with its two rings.
    ImageLoader::registerSymbol("calendar",
        bytes(document("<rect x='3' y='5' width='18' height='16' rx='2.5'/><path d='M3 10h18M8 3v4M16 3v4'/>")));
    // A face in the corners of a viewfinder.
    ImageLoader::registerSymbol("faceunlock",
        bytes(document("<path d='M3 8V5a2 2 0 0 1 2-2h3M16 3h3a2 2 0 0 1 2 2v3M21 16v3a2 2 0 0 1-2 2h-3M8 21H5a2 2 0 "
                       "0 1-2-2v-3M9 9v1.5M15 9v1.5M12 9v4h-1M9 16a4.5 4.5 0 0 0 6 0'/>")));
    // Nested circles of a service being browsed for.
    ImageLoader::registerSymbol("dnssd",
        bytes(document("<circle cx='12' cy='12' r='2'/><path d='M7.5 7.5a6.4 6.4 0 0 0 0 9M16.5 7.5a6.4 6.4 "
                       "0 0 1 0 9M4.5 4.5a10.6 10.6 0 0 0 0 15M19.5 4.5a10.6 10.6 0 0 1 0 15'/>")));
    // A walking figure with motion lines.
    ImageLoader::registerSymbol("figure.walk.motion",
        bytes(document("<circle cx='13' cy='4' r='1.8'/><path d='M12 8l-2 6 3 3 1 5M10 14l-3 7M12 8l4 3 3 0M11.5 "
                       "8.5L8 10l-1 3M2 9h3M1 13h3'/>")));
    // A bell with a badge.
    ImageLoader::registerSymbol("bell.badge",
        bytes(document("<path d='M6 16V11a6 6 0 0 1 9-5.2M18 11v5l1.5 2h-15L6 16M10 20.5a2 2 0 0 0 4 0'/>"
                       "<circle cx='18.5' cy='5.5' r='2.5' fill='#000'/>")));
    // Two photographs stacked.
    ImageLoader::registerSymbol("photo.stack",
        bytes(document("<rect x='3' y='7' width='15' height='13' rx='2'/><path d='M7 4h12a2 2 0 0 1 2 2v10M3 17l4-4 4 "
                       "4 3-3 4 4'/>")));
    // A head speaking in waves.
    ImageLoader::registerSymbol("person.wave.2.fill",
        bytes(document("<circle cx='9' cy='8' r='3.2' fill='#000'/><path d='M3 20a6 6 0 0 1 12 0z' fill='#000'/>"
                       "<path d='M16.5 5a5 5 0 0 1 0 6M19.5 3a8.5 8.5 0 0 1 0 10'/>")));
}

} // namespace vendrel::systempermissions
