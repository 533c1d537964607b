#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/utilities/UUID.h"

namespace vitrane::app {

// The builder's side files next to a preview package folder: the same path with the folder's
// extension replaced.
std::filesystem::path packageSideFile(const std::filesystem::path& packageFolder, std::string_view extension);

// The ".spage" file: the page the builder selected, one UUID as a JSON string.
struct SelectedPageFile {
    static constexpr std::string_view fileExtension = "spage";
    // None for anything but one JSON string holding a UUID.
    static std::optional<foundation::UUID> decode(std::string_view bytes);
    static std::string encode(const foundation::UUID& page);
};

} // namespace vitrane::app
