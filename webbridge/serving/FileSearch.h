#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace vitrane::webbridge {

// The first file named `fileName` (exactly) below `folder`, at any depth, in the order the
// folder is enumerated, as a path relative to `folder` ("dist/index.html"). Folders reached
// through links are not entered and files whose links lead out of `folder` are skipped. None
// (and an error line in the bridge's log) when there is no such file or the folder cannot be
// enumerated. Entries are visited one at a time, so folders of any size can be searched.
std::optional<std::filesystem::path> findURL(std::string_view fileName, const std::filesystem::path& folder);

} // namespace vitrane::webbridge
