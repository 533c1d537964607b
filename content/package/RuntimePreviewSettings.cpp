#include "content/package/RuntimePreviewSettings.h"

#include <mutex>

#include "content/files/JSONCoding.h"
#include "content/package/Package.h"
#include "platform/defaults/UserDefaults.h"

namespace vitrane::core {

RuntimePreviewSettings::RuntimePreviewSettings(const Package& package)
    : packageID(package.manifest.identifier)
    , previewPackageID(package.previewPackageID().value_or(package.manifest.identifier))
    , country(package.store().country)
    , store(package.store())
    , heroProducts(package.heroProducts())
    , accessories(package.accessories())
    , isLindrel(package.isLindrel())
    , zmmDeviceType(package.zmmDeviceType())
{
    if (zmmDeviceType.empty()) {
        const auto& loops = package.settings()->attractLoopsMap();
        if (!loops.empty())
            zmmDeviceType = loops.begin()->first.name;
    }
}

const foundation::coding::RecordCoding<RuntimePreviewSettings>& RuntimePreviewSettings::coding()
{
    using namespace foundation::coding;
    using R = RuntimePreviewSettings;
    static const RecordCoding<R> table(required("packageID", &R::packageID),
        optional("previewPackageID", &R::previewPackageID).always(), required("country", &R::country),
        required("store", &R::store), required("heroProducts", &R::heroProducts),
        required("accessories", &R::accessories), required("isLindrel", &R::isLindrel),
        required("zmmDeviceType", &R::zmmDeviceType),
        // Missing or null reads false; a value of another type fails like any other key.
        optional("isAttractLoopDisabled",
            accessor<R>([](const R& r) { return std::optional<bool>(r.isAttractLoopDisabled); },
                [](R& r, std::optional<bool> disabled) { r.isAttractLoopDisabled = disabled.value_or(false); }))
            .always());
    return table;
}

namespace {

struct SelectionsTable {
    std::mutex mutex;
    RuntimePreviewSettings::Map entries;
};

SelectionsTable& selectionsTable()
{
    static SelectionsTable shared;
    return shared;
}

// Saved as one JSON object keyed by the identifiers' upper-case text.
using SavedTable = std::map<std::string, RuntimePreviewSettings>;

void loadSavedIfEmpty(RuntimePreviewSettings::Map& entries)
{
    if (!entries.empty())
        return;
    const auto data
        = platform::UserDefaults::standard()->dataForKey(std::string(RuntimePreviewSettings::userDefaultsKey));
    if (!data)
        return;
    const std::string_view bytes(reinterpret_cast<const char*>(data->data()), data->size());
    if (auto decoded = RuntimePreviewSettingsTable::decoded(bytes))
        entries = std::move(*decoded);
}

} // namespace

std::optional<RuntimePreviewSettings> RuntimePreviewSettingsTable::entryLoadingSaved(const foundation::UUID& identifier)
{
    auto& shared = selectionsTable();
    const std::lock_guard lock(shared.mutex);
    loadSavedIfEmpty(shared.entries);
    const auto found = shared.entries.find(identifier);
    if (found == shared.entries.end())
        return std::nullopt;
    return found->second;
}

void RuntimePreviewSettingsTable::store(const foundation::UUID& identifier, RuntimePreviewSettings settings)
{
    change([&](RuntimePreviewSettings::Map& entries) { entries.insert_or_assign(identifier, std::move(settings)); });
}

void RuntimePreviewSettingsTable::change(const std::function<void(RuntimePreviewSettings::Map&)>& apply)
{
    auto& shared = selectionsTable();
    const std::lock_guard lock(shared.mutex);
    apply(shared.entries);
}

RuntimePreviewSettings::Map RuntimePreviewSettingsTable::snapshot()
{
    auto& shared = selectionsTable();
    const std::lock_guard lock(shared.mutex);
    return shared.entries;
}

void RuntimePreviewSettingsTable::reset()
{
    auto& shared = selectionsTable();
    const std::lock_guard lock(shared.mutex);
    shared.entries.clear();
}

std::optional<RuntimePreviewSettings::Map> RuntimePreviewSettingsTable::decoded(std::string_view bytes)
{
    auto saved = decodeJSON<SavedTable>(bytes);
    if (saved.isFailure())
        return std::nullopt;
    RuntimePreviewSettings::Map entries;
    for (auto& [key, settings] : saved.value()) {
        // A key that names no identifier makes the whole table unreadable, as a bad value does.
        const auto identifier = foundation::UUID::fromString(key);
        if (!identifier)
            return std::nullopt;
        entries.insert_or_assign(*identifier, std::move(settings));
    }
    return entries;
}

} // namespace vitrane::core
