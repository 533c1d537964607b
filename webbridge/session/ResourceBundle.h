#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace vitrane::webbridge {

// The folder of the bridge's resources ("SignKit_SignKit.bundle"), which holds the script web
// views load to report page errors.
struct ResourceBundle {
    ResourceBundle() = delete;

    static constexpr const char* folderName = "SignKit_SignKit.bundle";

    // Where it is looked for, in order: the program's installed data folder
    // (<prefix>/share/vitrane beside <prefix>/bin), the folder of the code that holds the bridge
    // (its shared library, or the program it is linked into), the program's own folder.
    static std::vector<std::filesystem::path> candidates();

    // The bundle in the first candidate that has one. Without any it logs the error line
    // "unable to find bundle named SignKit_SignKit" and gives nothing: web views then go without
    // the error-handler script.
    static std::optional<std::filesystem::path> find(const std::vector<std::filesystem::path>& candidates);

    // find(candidates()), looked up once per process on first use.
    static const std::optional<std::filesystem::path>& shared();
};

} // namespace vitrane::webbridge
