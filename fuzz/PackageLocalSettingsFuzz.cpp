// A package's local selections: the internal-properties text the server sends, one runtime preview
// record, the saved table of records and the on-device preview record. Whatever reads is written,
// reads back to an equal value and writes again to the same text.
#include <string>

#include "content/builder/PreviewSettingsSaving.h"
#include "content/files/JSONCoding.h"
#include "content/package/LocalPersistentPackageData.h"
#include "content/package/OnDevicePreviewSettings.h"
#include "content/package/Package.h"
#include "content/package/RuntimePreviewSettings.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vitrane::core;
    const auto text = fuzz::text(data, size);

    if (const auto local = Package::localData(text)) {
        const auto written = encodeJSON(*local);
        fuzz::check(written.isSuccess(), "local data read from the properties encodes");
        const auto again = decodeJSON<LocalPersistentPackageData>(written.value());
        fuzz::check(again.isSuccess() && again.value() == *local, "local data reads back equal");
    }

    (void)fuzz::checkRoundTrip<RuntimePreviewSettings>(text);
    (void)fuzz::checkRoundTrip<OnDevicePreviewSettings>(text);

    if (const auto table = RuntimePreviewSettingsTable::decoded(text)) {
        const auto written = PreviewSettingsSaving::encoded(*table);
        fuzz::check(written.has_value(), "a saved table that reads is written");
        const auto again = RuntimePreviewSettingsTable::decoded(*written);
        fuzz::check(again.has_value() && *again == *table, "the saved table reads back equal");
        fuzz::check(PreviewSettingsSaving::encoded(*again) == written, "writing again gives the same text");
    }
    return 0;
}
