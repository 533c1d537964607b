#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/model/ContentDataEntry.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/reactive/Cancellable.h"

namespace vitrane::app {

// The content provider of builder preview: single entries the builder pushes before any package
// holds them are kept in a process-wide table and answered first; everything else comes from the
// package. Every live provider takes the pushed entries, so the table is filled by whichever
// provider hears the notification first and the others find the same value. Main thread only.
class LocalContentPreviewContentProvider final : public core::PackageContentProvider {
public:
    // Object: the ContentDataEntry to keep.
    static constexpr std::string_view addTemporaryPreviewItemNotification
        = "LocalContentPreviewContentProvider.addTemporaryPreviewItem";
    // Object: the ContentAction performed.
    static constexpr std::string_view performContentActionNotification
        = "LocalContentPreviewContentProvider.performContentAction";
    static constexpr std::string_view previewSource = "local.preview";

    LocalContentPreviewContentProvider(Key key, std::shared_ptr<core::Package> package,
        std::optional<std::string> bindingIdentifier, std::optional<std::string> productIdentifier,
        std::shared_ptr<core::NetworkRequestManager> network, std::optional<std::string> qrCodeUrl);
    ~LocalContentPreviewContentProvider() override;

    static std::shared_ptr<LocalContentPreviewContentProvider> make(std::shared_ptr<core::Package> package,
        std::optional<std::string> bindingIdentifier = std::nullopt,
        std::optional<std::string> productIdentifier = std::nullopt,
        std::shared_ptr<core::NetworkRequestManager> network = nullptr,
        std::optional<std::string> qrCodeUrl = std::nullopt);

    // The process-wide table, by entry identifier; it outlives documents and providers.
    static std::map<std::string, core::ContentDataEntry> temporaryPreviewItems();
    // Empties the table (the builder's "clear").
    static void clearTemporaryPreviewItems();
    // Drops the entry kept under the identifier, when there is one.
    static void removeTemporaryPreviewItem(const std::string& identifier);

    // Always a new provider of this class.
    std::shared_ptr<core::PackageContentProvider> configuredProvider(
        const std::shared_ptr<core::PackageContentProvider>& provider,
        const Configuration& configuration) const override;
    // The table first (under the identifier rebased onto the binding identifier), then the
    // package under the identifier as given.
    std::string text(std::string_view identifier, const ui::ViewData& viewData,
        const ui::StateProperties& stateProperties) const override;
    // A collection entry of the package whose identifier the table holds comes back merged with
    // the table's values; anything else as the package gives it.
    std::optional<core::ContentDataEntry> contentEntry(std::string_view identifier) const override;
    std::optional<core::ContentDataEntry> resolveEntry(std::string_view identifier, const ui::ViewData& viewData,
        const ui::StateProperties& stateProperties, bool lenient, bool isFallback) const override;
    // The package's action, then performContentActionNotification.
    void performContentAction(const ui::ContentAction& action) const override;

    // The merge of a package entry with the table: none unless the entry is a collection whose
    // identifier the table holds.
    static std::optional<core::ContentDataEntry> previewMerged(const core::ContentDataEntry& entry);

private:
    void subscribe();
    std::optional<core::ContentDataEntry> mergedPackageEntry(std::string_view identifier) const;

    std::vector<platform::AnyCancellable> cancellables_;
};

} // namespace vitrane::app
