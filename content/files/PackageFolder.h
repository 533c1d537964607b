#pragma once

#include <filesystem>
#include <optional>

#include "foundation/core/AnyError.h"

namespace vitrane::core {

// Makes the folder of a component, page or package before anything is written into it. An
// existing folder is used as it is; an existing item that is not a folder fails with the URL
// domain's -3000 (cannotCreateFile) without texts and stays; otherwise the folder is made with its
// missing parents (the file system's error when that fails). Linux has no package mark for folders.
std::optional<foundation::AnyError> createPackageFolderIfNeeded(const std::filesystem::path& folder);

} // namespace vitrane::core
