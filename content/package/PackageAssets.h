#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/package/Asset.h"

namespace vitrane::core {

// Whether the file's extension is one of the image extensions ("png", "tiff", "tif", "jpeg",
// "jpg", "gif", "bmp", "BMPf", "ico", "cur", "xbm"), compared with case: "PNG" is not one.
bool isImageFile(const std::filesystem::path& file);

// The "file://" URL text of an absolute path.
std::string fileURLText(const std::filesystem::path& path);

// The media files of a folder and its sub-folders, by name, a sub-folder's files at its place
// (depth first): images by isImageFile, everything else video. Hidden entries and symbolic links
// are skipped, so a link can neither lead the scan out of the folder nor into a loop. A folder
// that cannot be listed sends its failure as an error system event and adds nothing.
std::vector<Asset> scanAssets(const std::filesystem::path& folder);

// The entries (files and folders) of a websites folder by name, hidden ones skipped. Nothing
// when nothing is at the path; a folder that cannot be listed sends an error system event and
// gives nothing.
std::optional<std::vector<Website>> listWebsites(const std::filesystem::path& folder);

} // namespace vitrane::core
