#pragma once

#include "content/providers/PackageContentProvider.h"
#include "viewengine/provider/ContentProvider.h"

namespace vitrane::core {

// A package content provider as the view engine sees it. Owned by its provider, and handed out
// only through shared pointers that share the provider's ownership. Only the entry lookup, text,
// scoping and the actions go through the provider's overridable operations; every other answer
// runs this class's own implementation (a qualified, non-virtual call), so subclasses change
// what views read only where they are meant to.
class PackageContentProvider::Conformance final : public ui::ContentProvider {
public:
    explicit Conformance(const PackageContentProvider& owner)
        : owner_(owner)
    {
    }

    const PackageContentProvider& owner() const { return owner_; }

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

private:
    const PackageContentProvider& owner_;
};

} // namespace vitrane::core
