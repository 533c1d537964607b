#include "content/providers/PackageContentProviderConformance.h"

#include "content/package/Package.h"
#include "platform/ui/description/View.h"
#include "viewengine/provider/ContentProviderConfiguration.h"

namespace vitrane::core {

using Conformance = PackageContentProvider::Conformance;

const ui::ContentProvider& PackageContentProvider::face() const
{
    return *conformance_;
}

std::shared_ptr<ui::ContentProvider> PackageContentProvider::contentProvider()
{
    return {shared_from_this(), conformance_.get()};
}

std::shared_ptr<const ui::ContentProvider> PackageContentProvider::contentProvider() const
{
    return {shared_from_this(), conformance_.get()};
}

std::shared_ptr<PackageContentProvider> PackageContentProvider::from(
    const std::shared_ptr<const ui::ContentProvider>& provider)
{
    const auto* face = dynamic_cast<const Conformance*>(provider.get());
    if (!face)
        return nullptr;
    return std::const_pointer_cast<PackageContentProvider>(face->owner().shared_from_this());
}

ui::ContentImage Conformance::image(
    std::string_view bindingIdentifier, const ui::ViewData& viewData, const ui::StateProperties& stateProperties) const
{
    return owner_.PackageContentProvider::image(bindingIdentifier, viewData, stateProperties, true);
}

platform::ui::Size Conformance::imageSize(
    std::string_view bindingIdentifier, const ui::ViewData& viewData, const ui::StateProperties& stateProperties) const
{
    return owner_.PackageContentProvider::imageSize(bindingIdentifier, viewData, stateProperties);
}

std::optional<std::string> Conformance::imageClass(
    std::string_view bindingIdentifier, const ui::ViewData& viewData) const
{
    const auto entry = owner_.resolveEntry(bindingIdentifier, viewData, {}, true, false);
    return entry ? entry->imageClass : std::nullopt;
}

std::string Conformance::text(
    std::string_view bindingIdentifier, const ui::ViewData& viewData, const ui::StateProperties& stateProperties) const
{
    return owner_.text(bindingIdentifier, viewData, stateProperties);
}

std::string Conformance::accessibilityText(
    const ui::ViewData& viewData, bool alternateState, const ui::StateProperties& stateProperties) const
{
    return owner_.PackageContentProvider::accessibilityLabel(viewData, alternateState, stateProperties);
}

platform::ui::View Conformance::complexView(const std::shared_ptr<ui::ViewData>& viewData,
    const std::shared_ptr<ui::CompositeSettings>& settings,
    const std::shared_ptr<ui::ViewContextAdapter>& viewContext) const
{
    return owner_.customView(viewData, settings, viewContext);
}

std::optional<std::filesystem::path> Conformance::video(
    std::string_view bindingIdentifier, const ui::ViewData& viewData, const ui::StateProperties& stateProperties) const
{
    return owner_.PackageContentProvider::video(bindingIdentifier, viewData, stateProperties);
}

std::string Conformance::webContentPath(const ui::ViewData& viewData, std::string_view) const
{
    return owner_.PackageContentProvider::webContentPath(viewData);
}

std::string Conformance::storeCountryCode() const
{
    return owner_.package() ? owner_.package()->store().country.countryCode2L : std::string();
}

bool Conformance::hasContent(std::string_view bindingIdentifier, const ui::ViewData& viewData) const
{
    const auto entry = owner_.resolveEntry(bindingIdentifier, viewData, {}, false, false);
    return entry && *entry != PackageContentProvider::emptyContentDataEntry();
}

void Conformance::performContentAction(const ui::ContentAction& action) const
{
    owner_.performContentAction(action);
}

void Conformance::changeLocale(ui::LocaleChangeStyle style, std::string_view propertyBinding) const
{
    owner_.switchLocale(style == ui::LocaleChangeStyle::set, propertyBinding);
}

void Conformance::performWindowAction(const ui::Action& action) const
{
    owner_.performWindowAction(action);
}

std::string Conformance::currentLocale() const
{
    return owner_.package() ? owner_.package()->currentLocale() : std::string();
}

std::string Conformance::heroProductCode() const
{
    return owner_.PackageContentProvider::heroProductCode();
}

std::optional<std::string> Conformance::customFontFamilyName() const
{
    return owner_.PackageContentProvider::fontFamilyOverride();
}

std::string Conformance::collectionItemIdentifier() const
{
    return owner_.bindingIdentifier().value_or(std::string());
}

std::optional<std::string> Conformance::productIdentifier(const ui::ViewData& viewData) const
{
    return owner_.PackageContentProvider::productIdentifierFor(viewData);
}

bool Conformance::isScreenReaderRunning() const
{
    return false;
}

bool Conformance::shouldUpdate(const ui::ViewData& viewData, std::string_view updatedPrefix) const
{
    // No prefix asks about environment content.
    return owner_.PackageContentProvider::usesCustomContent(
        viewData, updatedPrefix.empty() ? std::nullopt : std::optional<std::string>(std::string(updatedPrefix)));
}

std::vector<std::string> Conformance::collectionItemIdentifiers(
    std::string_view bindingIdentifier, const ui::ViewData& viewData) const
{
    return owner_.PackageContentProvider::collectionEntryIdentifiers(bindingIdentifier, viewData);
}

std::shared_ptr<ui::ContentProvider> Conformance::contentProvider(
    const ui::ContentProviderConfiguration& configuration, std::shared_ptr<ui::ContentProvider> from) const
{
    const auto own = PackageContentProvider::from(from);
    if (!own)
        return from;
    return owner_.configuredProvider(own, configuration)->contentProvider();
}

ui::ContentProviderConfiguration Conformance::contentConfiguration() const
{
    return owner_.contentConfiguration().value_or(ui::ContentProviderConfiguration());
}

bool Conformance::isCollectionBinding(std::string_view bindingIdentifier) const
{
    return PackageContentProvider::isCollectionIdentifier(bindingIdentifier);
}

void Conformance::publishLocalizedValues(
    std::string_view bindingIdentifier, std::string_view key, const ui::ViewData& viewData) const
{
    owner_.publishLocalizedValues(bindingIdentifier, key, viewData);
}

} // namespace vitrane::core
