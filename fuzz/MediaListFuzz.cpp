// The media server's list of attract-loop media items. Any bytes decode or fail; a list that is
// accepted for download names only plain files, which stay inside the folder they are joined onto,
// and only absolute addresses.
#include <filesystem>

#include "app/videos/ZMMItem.h"
#include "foundation/network/URL.h"
#include "fuzz/FuzzSupport.h"

namespace {

void checkAccepted(const std::string& name, const std::string& address)
{
    const std::filesystem::path folder = "/videos/current";
    const auto joined = (folder / name).lexically_normal();
    fuzz::check(vitrane::app::isPlainFileName(name), "an accepted name is plain");
    fuzz::check(joined.parent_path() == folder, "an accepted name stays in its folder");
    fuzz::check(joined.filename() == name, "an accepted name is stored as published");
    fuzz::check(foundation::network::URL::fromString(address).has_value(), "an accepted address is a URL");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto items = vitrane::app::decodeMediaList(fuzz::text(data, size));
    if (items.isFailure())
        return 0;
    for (const auto& item : items.value()) {
        fuzz::check(item.type == vitrane::app::ZMMItem::ZMMType::current
                || item.type == vitrane::app::ZMMItem::ZMMType::fallback,
            "a decoded item has a known kind");
    }
    if (vitrane::app::checkMediaFiles(items.value()))
        return 0;
    for (const auto& item : items.value()) {
        for (const auto& file : item.zmmFiles)
            checkAccepted(file.zmmFileName, file.cdnUrl);
        for (const auto& file : item.playlistMetadataFiles)
            checkAccepted(file.playlistMetadataFileName, file.cdnUrl);
    }
    return 0;
}
