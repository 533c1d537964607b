#pragma once

#include <filesystem>
#include <optional>

#include "content/package/OnDevicePreviewSettings.h"

namespace vitrane::core {

class Package;
struct RuntimePreviewSettings;

// A package's on-device preview record and file, written by the builder's export for a
// demonstration device; the player only reads such a file.

// From the package, the builder's selections taking the place of the package's own when given.
// Only the preview archive can be none.
OnDevicePreviewSettings onDevicePreviewSettings(
    const Package& package, const RuntimePreviewSettings* runtimePreviewSettings);
// "<UPPER-UUID>.qvpreview" in the workspace's packages folder (made when missing); none, with an
// error system event, when it cannot be written.
std::optional<std::filesystem::path> writeOnDevicePreviewFile(const Package& package);

} // namespace vitrane::core
