#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "examples/sample/ContentIndex.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::examples {

class SamplePackage;

// The content of a sample package, served from its folder: texts and image entries from the
// content data of one locale ("content_data/<locale>.json"), pictures and videos from the asset
// folder. It is the least a page needs to show its bound content until the package content
// model exists; there is no server, product, offer or custom content here.
//
// Never fails: content data that cannot be read is logged once and leaves every binding
// unresolved; an image entry whose file is not in the asset folder (or would lie outside it)
// gives the placeholder image. Scoped copies share the content and the environment values.
class FolderContentProvider final : public ui::ContentProvider {
public:
    static std::shared_ptr<FolderContentProvider> make(const SamplePackage& package, std::string locale = "en_US");

    // The entry a binding resolves to; null when none.
    const ContentEntry* entry(std::string_view bindingIdentifier) const;
    // A page is about to be shown: asset files are looked up anew (a replaced page may bring new
    // ones), then once each until the next page.
    void beginPage() const;
    // The environment values that content actions have set.
    std::map<std::string, std::string, std::less<>> environmentValues() const;

    ui::ContentImage image(std::string_view bindingIdentifier, const ui::ViewData& viewData,
        const ui::StateProperties& stateProperties) const override;
    platform::ui::Size imageSize(std::string_view bindingIdentifier, const ui::ViewData& viewData,
        const ui::StateProperties& stateProperties) const override;
    std::optional<std::string> imageClass(
        std::string_view bindingIdentifier, const ui::ViewData& viewData) const override;
    std::string text(std::string_view bindingIdentifier, const ui::ViewData& viewData,
        const ui::StateProperties& stateProperties) const override;
    std::string accessibilityText(
        const ui::ViewData& viewData, bool alternateState, const ui::StateProperties& stateProperties) const override;
    platform::ui::View complexView(const std::shared_ptr<ui::ViewData>& viewData,
        const std::shared_ptr<ui::CompositeSettings>& settings,
        const std::shared_ptr<ui::ViewContextAdapter>& viewContext) const override;
    std::optional<std::filesystem::path> video(std::string_view bindingIdentifier, const ui::ViewData& viewData,
        const ui::StateProperties& stateProperties) const override;
    std::string webContentPath(const ui::ViewData& viewData, std::string_view text) const override;
    std::string storeCountryCode() const override;
    bool hasContent(std::string_view bindingIdentifier, const ui::ViewData& viewData) const override;
    void performContentAction(const ui::ContentAction& action) const override;
    void changeLocale(ui::LocaleChangeStyle style, std::string_view propertyBinding) const override;
    void performWindowAction(const ui::Action& action) const override;
    std::string currentLocale() const override;
    std::string heroProductCode() const override;
    std::optional<std::string> customFontFamilyName() const override;
    std::string collectionItemIdentifier() const override;
    std::optional<std::string> productIdentifier(const ui::ViewData& viewData) const override;
    bool isScreenReaderRunning() const override;
    bool shouldUpdate(const ui::ViewData& viewData, std::string_view updatedPrefix) const override;
    std::vector<std::string> collectionItemIdentifiers(
        std::string_view bindingIdentifier, const ui::ViewData& viewData) const override;
    std::shared_ptr<ui::ContentProvider> contentProvider(const ui::ContentProviderConfiguration& configuration,
        std::shared_ptr<ui::ContentProvider> from) const override;
    ui::ContentProviderConfiguration contentConfiguration() const override;
    bool isCollectionBinding(std::string_view bindingIdentifier) const override;
    void publishLocalizedValues(
        std::string_view bindingIdentifier, std::string_view key, const ui::ViewData& viewData) const override;

    struct State;

private:
    FolderContentProvider(std::shared_ptr<State> state, ui::ContentProviderConfiguration configuration);

    // The file of an entry's asset inside the asset folder; absent when there is none.
    std::optional<std::filesystem::path> assetFile(const ContentEntry* entry) const;

    std::shared_ptr<State> state_;
    ui::ContentProviderConfiguration configuration_;
};

// `relative` inside `folder`, links followed: absent when it is empty, absolute, climbs out with
// "..", or leads out of the folder through a link.
std::optional<std::filesystem::path> fileInsideFolder(
    const std::filesystem::path& folder, const std::filesystem::path& relative);

} // namespace vitrane::examples
