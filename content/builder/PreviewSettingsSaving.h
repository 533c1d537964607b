#pragma once

#include <optional>
#include <string>

#include "content/package/RuntimePreviewSettings.h"
#include "foundation/coding/CodingError.h"
#include "foundation/utilities/UUID.h"

namespace vitrane::core {

class Package;

// The builder's saving of its preview selections: the process-wide table of runtime preview
// settings written whole to the standard defaults, and a package's own selections stored there.
// The player only reads the table and the one package's preview settings file.
struct PreviewSettingsSaving {
    // Replaces the entry and saves the whole table (pretty, sorted keys, ISO 8601 dates) while the
    // table's lock is held, so that the saved copy is always the latest table. A table that cannot
    // be encoded gives the encoder's error, and nothing is stored: neither the entry nor the saved
    // copy changes.
    [[nodiscard]] static std::optional<foundation::coding::CodingError> storeAndSave(
        const foundation::UUID& identifier, RuntimePreviewSettings settings);
    // The table's saved text: one object keyed by the identifiers' upper-case text
    // (RuntimePreviewSettingsTable::decoded reads it back).
    static std::optional<std::string> encoded(const RuntimePreviewSettings::Map& table);
};

// Saves the package's runtime selections in the process-wide table and the defaults; an encoding
// error comes back and nothing is stored.
[[nodiscard]] std::optional<foundation::coding::CodingError> writeLocalSettings(Package& package);

} // namespace vitrane::core
