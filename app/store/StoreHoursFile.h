#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "content/dataservices/StoreHours.h"
#include "foundation/coding/CodingError.h"
#include "foundation/core/Result.h"

namespace vitrane::app {

// "storeHours.json" in the packages folder: the store's hours as the server sends them, the keys
// sorted ("days", "locales", "storeNumber", "timezone"; in each day "date", "endTime",
// "midnightTimeInUTCSeconds", "startTime").
struct StoreHoursFile {
    static constexpr std::string_view fileName = "storeHours.json";

    static std::filesystem::path path(const std::filesystem::path& packagesFolder);

    // Pretty-printed with sorted keys.
    static foundation::Result<std::string, foundation::coding::CodingError> text(
        const vitrane::core::Store::StoreHours& hours);
    // Strict: every key of the hours and of each day is required; other keys are ignored.
    static foundation::Result<vitrane::core::Store::StoreHours, foundation::coding::CodingError> fromText(
        std::string_view text);

    // The file, written atomically; an encoding failure is reported as invalid data.
    static std::error_code write(const std::filesystem::path& file, const vitrane::core::Store::StoreHours& hours);
    // The hours, or why the file could not be read as store hours (missing, unreadable, not store
    // hours).
    static foundation::Result<vitrane::core::Store::StoreHours, std::string> read(const std::filesystem::path& file);
};

} // namespace vitrane::app
