#include "content/builder/PackageOnDevicePreview.h"

#include "content/builder/Workspace.h"
#include "content/files/JSONCoding.h"
#include "content/files/PackageFiles.h"
#include "content/package/Package.h"
#include "content/package/RuntimePreviewSettings.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::core {

namespace {

// The product whose texts are all empty: the stand-in where none is chosen.
const Product& noProduct()
{
    static const Product product;
    return product;
}

std::string storeDisplayText(const Store& store)
{
    return store.storeNumber + " " + store.storeName;
}

using foundation::AnyError;

// The on-device preview record of a package without runtime selections, pretty-printed with
// sorted keys.
foundation::Result<std::string, AnyError> onDevicePreviewText(const Package& package)
{
    using Outcome = foundation::Result<std::string, AnyError>;
    auto text = encodeJSON(onDevicePreviewSettings(package, nullptr));
    if (text.isFailure())
        return Outcome::failure(AnyError(text.error()));
    return Outcome::success(std::move(text.value()));
}

} // namespace

OnDevicePreviewSettings onDevicePreviewSettings(
    const Package& package, const RuntimePreviewSettings* runtimePreviewSettings)
{
    OnDevicePreviewSettings settings;
    settings.packageID = package.effectiveIdentifier();
    settings.packageName = package.settings()->packageName();
    settings.previewArchiveID = package.previewArchiveId;
    const auto& heroProducts = package.heroProducts();
    const Product& hero = heroProducts.empty() ? noProduct() : heroProducts.front();
    if (!runtimePreviewSettings) {
        const auto& store = package.store();
        settings.countryCode2L = store.country.countryCode2L;
        settings.storeDisplayName = storeDisplayText(store);
        settings.storeNumber = store.storeNumber;
        settings.isLindrel = package.isLindrel();
        settings.heroProductMPN = hero.manufacturerPartNumber;
        settings.heroProductName = hero.name;
        settings.accessories = partNumbers(package.accessories());
        return settings;
    }
    const auto& selected = *runtimePreviewSettings;
    settings.countryCode2L = selected.country.countryCode2L;
    settings.storeDisplayName = storeDisplayText(selected.store);
    settings.storeNumber = selected.store.storeNumber;
    settings.isLindrel = selected.isLindrel;
    settings.heroProductMPN = selected.heroProducts.empty() ? hero.manufacturerPartNumber
                                                            : selected.heroProducts.front().manufacturerPartNumber;
    settings.heroProductName = selected.heroProducts.empty() ? noProduct().name : selected.heroProducts.front().name;
    settings.accessories = partNumbers(selected.accessories);
    return settings;
}

std::optional<std::filesystem::path> writeOnDevicePreviewFile(const Package& package)
{
    const auto folder = Workspace::shared().packagesURL();
    const auto file = folder / (package.identifierString() + ".qvpreview");
    const auto fail = [](const std::string& message) -> std::optional<std::filesystem::path> {
        ui::SystemEventManager::shared()->send(ui::SystemEventType::error, message);
        return std::nullopt;
    };
    // The packages folder is made on demand; a file that was not written is not handed out.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return fail(error.message());
    auto text = onDevicePreviewText(package);
    if (text.isFailure())
        return fail(text.error().description());
    if (const auto failure = writePackageFile(file, text.value()))
        return fail(failure->description());
    return file;
}

} // namespace vitrane::core
