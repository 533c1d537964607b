#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/backend/Country.h"
#include "content/dataservices/Store.h"
#include "content/model/Product.h"
#include "foundation/coding/Codable.h"
#include "foundation/coding/CodingError.h"
#include "foundation/utilities/UUID.h"

namespace vitrane::core {

class Package;

// The builder's runtime selections for previewing one package: which package, the country and
// store, hero products and accessories, and the device flags. A value; copied between threads.
struct RuntimePreviewSettings {
    using Map = std::map<foundation::UUID, RuntimePreviewSettings>;

    // The standard defaults key of the saved table.
    static constexpr std::string_view userDefaultsKey = "RuntimePreviewSettingsKey_V2";

    foundation::UUID packageID = foundation::UUID::random();
    std::optional<foundation::UUID> previewPackageID;
    Country country = Country::unitedStates();
    Store store = Store::empty();
    std::vector<Product> heroProducts;
    std::vector<Product> accessories;
    bool isLindrel = false;
    std::string zmmDeviceType;
    bool isAttractLoopDisabled = false;

    RuntimePreviewSettings() = default;
    // The package's current selections; the package is only read. The preview identifier is never
    // none (the manifest identifier stands in).
    explicit RuntimePreviewSettings(const Package& package);

    // Countries by their codes, stores by number, products by every text.
    bool operator==(const RuntimePreviewSettings&) const = default;

    // Nine keys, all written ("previewPackageID" as null when none); "previewPackageID" and
    // "isAttractLoopDisabled" may be missing when read.
    static const foundation::coding::RecordCoding<RuntimePreviewSettings>& coding();
};

// The process-wide table of selections by package identifier, mirrored in the standard defaults.
// Package loads read it off the main thread while the main thread writes it: every access holds
// one lock.
class RuntimePreviewSettingsTable {
public:
    // The entry, after filling an empty table once from the saved copy (unreadable data leaves it
    // empty).
    static std::optional<RuntimePreviewSettings> entryLoadingSaved(const foundation::UUID& identifier);
    // Replaces the entry in memory only.
    static void store(const foundation::UUID& identifier, RuntimePreviewSettings settings);
    static RuntimePreviewSettings::Map snapshot();
    // Empties the table in memory (the saved copy stays); for a fresh start in tests.
    static void reset();

    // The table from its saved text (one object keyed by the identifiers' upper-case text); none
    // when the bytes do not decode. The builder saves the table (content/builder/PreviewSettingsSaving.h).
    static std::optional<RuntimePreviewSettings::Map> decoded(std::string_view bytes);

private:
    friend struct PreviewSettingsSaving;
    // Runs the change with the table's lock held.
    static void change(const std::function<void(RuntimePreviewSettings::Map&)>& apply);
};

} // namespace vitrane::core
