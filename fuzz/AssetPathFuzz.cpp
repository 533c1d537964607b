// A web address and a suggested file name mapped to a local path: either none, or a path inside
// the assets folder whose last part is a plain name; relative asset paths likewise.
#include <cstdint>
#include <string>

#include "content/assets/AssetPaths.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(fuzz::text(data, size));
    // The address, then the suggested name after the first newline.
    const auto split = input.find('\n');
    const std::string url = input.substr(0, split);
    const std::string suggested = split == std::string::npos ? "" : input.substr(split + 1);
    const std::filesystem::path assets = "/nonexistent-vitrane-fuzz/package/assets";

    const auto folder = vitrane::core::localFolder(url, assets);
    fuzz::check(folder == vitrane::core::localFolder(url, assets), "the folder is kept");
    // No link lies on the way to this assets folder, so the folder joined without looking at the
    // disk (what a fetch checks where it writes) is the same.
    fuzz::check(vitrane::core::localFolderPath(url, assets) == folder, "the joined folder is the checked one");
    const auto name = vitrane::core::sanitisedFileName(suggested);
    if (name) {
        fuzz::check(name->find('/') == std::string::npos && *name != "." && *name != ".." && name->front() != '.',
            "a suggested name is a plain name");
    }
    if (folder) {
        fuzz::check(vitrane::core::isInside(assets, *folder), "the cache folder stays inside the assets folder");
        if (name)
            fuzz::check(vitrane::core::isInside(assets, *folder / *name), "the file stays inside the assets folder");
    }
    if (const auto path = vitrane::core::pathInside(assets, input))
        fuzz::check(vitrane::core::isInside(assets, *path), "an asset path stays inside the assets folder");
    return 0;
}
