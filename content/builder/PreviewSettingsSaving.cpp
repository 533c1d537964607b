#include "content/builder/PreviewSettingsSaving.h"

#include <map>
#include <utility>

#include "content/files/JSONCoding.h"
#include "content/package/Package.h"
#include "platform/defaults/UserDefaults.h"

namespace vitrane::core {

namespace {

foundation::Result<std::string, foundation::coding::CodingError> encodedTable(
    const RuntimePreviewSettings::Map& entries)
{
    std::map<std::string, RuntimePreviewSettings> saved;
    for (const auto& [identifier, settings] : entries)
        saved.emplace(identifier.uuidString(), settings);
    return encodeJSON(saved);
}

} // namespace

std::optional<foundation::coding::CodingError> PreviewSettingsSaving::storeAndSave(
    const foundation::UUID& identifier, RuntimePreviewSettings settings)
{
    std::optional<foundation::coding::CodingError> failure;
    RuntimePreviewSettingsTable::change([&](RuntimePreviewSettings::Map& table) {
        auto entries = table;
        entries.insert_or_assign(identifier, std::move(settings));
        auto text = encodedTable(entries);
        if (text.isFailure()) {
            failure = text.error();
            return;
        }
        table = std::move(entries);
        platform::UserDefaults::standard()->set(std::string(RuntimePreviewSettings::userDefaultsKey),
            platform::DefaultsValue::Data(text.value().begin(), text.value().end()));
    });
    return failure;
}

std::optional<std::string> PreviewSettingsSaving::encoded(const RuntimePreviewSettings::Map& table)
{
    return encodedTable(table).successValue();
}

std::optional<foundation::coding::CodingError> writeLocalSettings(Package& package)
{
    return PreviewSettingsSaving::storeAndSave(package.manifest.identifier, RuntimePreviewSettings(package));
}

} // namespace vitrane::core
