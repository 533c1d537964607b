// A builder preview folder as another program leaves it: the first line of the input names the
// folder, the rest is its "settings.json". Read through the preview summary rules in a temporary
// folder: nothing crashes, and a listed preview carries the folder name's UUID and the settings'
// package name.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

#include "app/settings/SettingsZudContentData.h"
#include "content/files/JSONCoding.h"
#include "content/package/PackageSettings.h"
#include "fuzz/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;
using vitrane::app::SettingsZudContentData;

const std::filesystem::path& workFolder()
{
    return fuzz::processFolder("preview-folder-fuzz");
}

// A name the folder can be made under: one path component that a file system takes.
bool isFolderName(std::string_view name)
{
    return !name.empty() && name.size() <= 255 && name != "." && name != ".."
        && name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzz::text(data, size);
    const auto end = text.find('\n');
    const auto name = text.substr(0, end);
    const auto settings = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!isFolderName(name))
        return 0;

    const auto previews = workFolder() / "BuilderPreviews";
    std::error_code error;
    fs::remove_all(previews, error);
    const auto folder = previews / std::string(name);
    fs::create_directories(folder, error);
    if (error)
        return 0;
    std::ofstream(folder / "settings.json", std::ios::binary)
        .write(settings.data(), static_cast<std::streamsize>(settings.size()));

    const auto listed = SettingsZudContentData::buildPackageDetailSummaries({folder});
    fuzz::check(listed.size() <= 1, "one folder gives at most one preview");
    if (listed.empty())
        return 0;
    const auto& preview = listed.front();
    fuzz::check(preview.url == folder, "a preview's folder is the folder listed");
    std::string stem(name);
    for (auto at = stem.find(".qvpkg"); at != std::string::npos; at = stem.find(".qvpkg", at))
        stem.erase(at, 6);
    const auto id = foundation::UUID::fromString(stem);
    fuzz::check(name.ends_with(".qvpkg") && id && *id == preview.id, "a preview's id is the folder name's UUID");
    const auto decoded = vitrane::core::decodeJSON<std::shared_ptr<vitrane::core::PackageSettings>>(settings);
    fuzz::check(decoded.isSuccess() && decoded.value() && decoded.value()->packageName() == preview.title,
        "a preview's title is its settings' package name");
    return 0;
}
