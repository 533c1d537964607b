#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace vitrane::core {

// Copies items and marks the copy, and everything in it, as excluded from backups: the extended
// attribute "user.xdg.robots.backup" = "false". An item whose attributes cannot be read (missing,
// or a file system without user attributes) is skipped. Symbolic links are copied as links and
// neither marked nor followed, so a link cycle ends.
class NoBackupFileManager {
public:
    static constexpr std::string_view backupAttribute = "user.xdg.robots.backup";

    virtual ~NoBackupFileManager() = default;

    // Copies the item (a folder with everything in it) to a destination where nothing is yet, then
    // marks the copy. A refused copy marks nothing; a marking failure is returned with the copy in
    // place.
    std::error_code copyItem(const std::filesystem::path& source, const std::filesystem::path& destination);

    // Marks the item and, for a folder, everything below it.
    virtual std::error_code markExcludedFromBackup(const std::filesystem::path& item);

    // Whether the item carries the mark; false when its attributes cannot be read.
    static bool isExcludedFromBackup(const std::filesystem::path& item);
};

} // namespace vitrane::core
