#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"

namespace boost::json {
class object;
}

namespace vitrane::core {

// Reading and writing the files of a package folder (component and page folders alike).

// A package file is read whole; a file past this size is refused before it is read.
inline constexpr std::size_t maximumPackageFileBytes = 64 * 1024 * 1024;

// The bytes of a regular file of at most maximumPackageFileBytes.
foundation::Result<std::string, foundation::AnyError> readPackageFile(const std::filesystem::path& path);

// The bytes of the same file (the same checks) handed to `piece` a part at a time, so that the
// whole file is never held; reading stops early when `piece` answers false. Nothing when the
// file was read to its end or stopped; the error otherwise.
std::optional<foundation::AnyError> readPackageFileInPieces(
    const std::filesystem::path& path, const std::function<bool(std::string_view)>& piece);

// Replaces the file whole (written beside it, then renamed over it), readable by the user's
// other programs (0644). Nothing on success.
std::optional<foundation::AnyError> writePackageFile(const std::filesystem::path& path, std::string_view bytes);

// The JSON object of a properties text: parse failures fail, any other kind of JSON is empty.
foundation::Result<boost::json::object, foundation::AnyError> parsePackageProperties(std::string_view text);

} // namespace vitrane::core
