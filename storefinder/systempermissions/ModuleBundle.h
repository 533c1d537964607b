#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
struct Color;
}

namespace vendrel::systempermissions {

// The module's resource bundle: the data folder "Vendrel_SystemPermissions.bundle"
// with the images "bluetooth.svg" and "vocara.svg" and the colours in
// "colors.json". It ships beside the program's code.

// The bundle in the first candidate folder that holds one.
std::optional<std::filesystem::path> findModuleBundle(const std::vector<std::filesystem::path>& candidates);

// The bundle of this installation, looked up once: the program's resource
// folder ("../share/vitrane" from the executable), the folder of the library
// holding this module, the executable's folder. Its absence is a packaging
// fault: the program stops.
const std::filesystem::path& moduleBundle();

// A named colour of a bundle, or nothing when absent or malformed.
std::optional<platform::ui::Color> bundleColor(const std::filesystem::path& bundle, const std::string& name);

// "warningColor" of the module's bundle, made once.
const platform::ui::Color& warningColor();

// Registers the images the permission screen draws with the image loader:
// the bundle's "bluetooth" and "vocara" and the symbols the runtime's
// catalogue lacks. Main thread; installing again changes nothing.
void installPermissionSymbols();

} // namespace vendrel::systempermissions
