#include "content/providers/PackageContentProvider.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <boost/json/object.hpp>

#include "content/components/Component.h"
#include "content/components/ComponentSettings.h"
#include "content/contentdata/ContentData.h"
#include "content/package/Package.h"
#include "content/pages/Page.h"
#include "content/pages/PageSettings.h"
#include "content/providers/ComplexViewCatalogue.h"
#include "content/providers/ComplexViewType.h"
#include "content/providers/EnvironmentContentProvider.h"
#include "content/providers/PackageContentProviderConformance.h"
#include "content/providers/PackageContentProviderManager.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/description/View.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataBindings.h"
#include "viewengine/properties/BindingConfiguration.h"
#include "viewengine/properties/WebViewInfo.h"

namespace vitrane::core {

namespace {

std::vector<std::string> splitAtPoints(std::string_view text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const auto point = text.find('.', start);
        if (point == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, point - start));
        start = point + 1;
    }
}

std::string joinedWithPoints(const std::vector<std::string>& pieces, std::size_t from = 0)
{
    std::string text;
    for (std::size_t i = from; i < pieces.size(); ++i) {
        if (i > from)
            text += '.';
        text += pieces[i];
    }
    return text;
}

icu::UnicodeString unicode(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

// Two capital letters and "_" with at least one more character, as a whole: the country is
// replaced by the store's, the rest (from the underscore) kept.
std::string countryRewrittenBasePath(const std::string& basePath, const std::string& countryCode)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(unicode("[A-Z][A-Z](?<suffix>_.+)"), 0, status));
    if (U_FAILURE(status) || !pattern)
        return basePath;
    const auto input = unicode(basePath);
    const std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
    const auto group = pattern->groupNumberFromName(unicode("suffix"), status);
    if (U_FAILURE(status) || !matcher || !matcher->matches(status) || U_FAILURE(status))
        return basePath;
    const auto suffix = matcher->group(group, status);
    if (U_FAILURE(status))
        return basePath;
    std::string text;
    suffix.toUTF8String(text);
    return countryCode + text;
}

bool sameCountry(const Country& a, const Country& b)
{
    return a.countryCode3L == b.countryCode3L && a.countryCode2L == b.countryCode2L;
}

} // namespace

PackageContentProvider::PackageContentProvider(Key, std::shared_ptr<Package> package,
    std::optional<std::string> bindingIdentifier, std::optional<std::string> productIdentifier,
    std::shared_ptr<NetworkRequestManager> network, std::optional<std::string> qrCodeUrl)
    : package_(std::move(package))
    , bindingIdentifier_(std::move(bindingIdentifier))
    , productIdentifier_(std::move(productIdentifier))
    , network_(std::move(network))
    , qrCodeUrl_(std::move(qrCodeUrl))
    , conformance_(std::make_unique<Conformance>(*this))
{
}

PackageContentProvider::~PackageContentProvider() = default;

void PackageContentProvider::registerWithManager()
{
    if (package_)
        PackageContentProviderManager::shared().registerProvider(shared_from_this(), package_->manifest.identifier);
}

void PackageContentProvider::cleanup(const Package& package)
{
    PackageContentProviderManager::shared().cleanup(package.manifest.identifier, package.weak_from_this());
}

std::shared_ptr<PackageContentProvider> PackageContentProvider::configuredProvider(
    const std::shared_ptr<PackageContentProvider>& provider, const Configuration& configuration) const
{
    auto scoped = provider;
    if (configuration.itemIdentifier)
        scoped = scoped->contentProviderForBindingIdentifier(*configuration.itemIdentifier);
    if (configuration.productIdentifier)
        scoped = scoped->contentProviderForProductIdentifier(*configuration.productIdentifier);
    scoped->setContentConfiguration(mergedConfiguration(configuration));
    return scoped;
}

PackageContentProvider::Configuration PackageContentProvider::mergedConfiguration(
    const Configuration& configuration) const
{
    if (!contentConfiguration_)
        return configuration;
    auto merged = *contentConfiguration_;
    merged.merge(configuration);
    return merged;
}

std::optional<PackageContentProvider::Configuration> PackageContentProvider::activeConfiguration() const
{
    return contentConfiguration_;
}

std::shared_ptr<PackageContentProvider> PackageContentProvider::contentProviderForBindingIdentifier(
    std::string identifier) const
{
    return make(package_, std::move(identifier), productIdentifier_, network_, qrCodeUrl_);
}

std::shared_ptr<PackageContentProvider> PackageContentProvider::contentProviderForProductIdentifier(
    std::string identifier) const
{
    return make(package_, bindingIdentifier_, std::move(identifier), network_, qrCodeUrl_);
}

std::shared_ptr<PackageContentProvider> PackageContentProvider::settingQRCodeURL(std::optional<std::string> url)
{
    qrCodeUrl_ = std::move(url);
    return shared_from_this();
}

std::shared_ptr<ui::ViewData> PackageContentProvider::viewData(std::string_view identifier) const
{
    const auto uuid = foundation::UUID::fromString(identifier);
    if (!uuid || !package_)
        return nullptr;
    for (const auto& component : package_->allComponents()) {
        if (component && component->identifier() == *uuid)
            return component->decodedViewData();
    }
    for (const auto& page : package_->pages()) {
        if (page && page->identifier() == *uuid)
            return page->decodedViewData();
    }
    return nullptr;
}

std::vector<std::string> PackageContentProvider::stringKeys() const
{
    std::vector<std::string> keys;
    for (const auto& [key, text] : package_->strings)
        keys.push_back(key);
    return keys;
}

std::vector<std::string> PackageContentProvider::assetNames() const
{
    std::vector<std::string> names;
    for (const auto& asset : package_->assets)
        names.push_back(asset.name);
    return names;
}

std::vector<std::string> PackageContentProvider::videoAssetNames() const
{
    std::vector<std::string> names;
    for (const auto& asset : package_->assets) {
        if (asset.type == Asset::AssetType::video)
            names.push_back(std::filesystem::path(asset.url).filename().string());
    }
    return names;
}

std::vector<std::string> PackageContentProvider::websiteNames() const
{
    std::vector<std::string> names;
    for (const auto& website : package_->websites)
        names.push_back(website.name);
    return names;
}

std::vector<std::string> PackageContentProvider::propertyKeys() const
{
    std::vector<std::string> keys;
    for (const auto& property : package_->properties())
        keys.emplace_back(property.key());
    return keys;
}

std::vector<std::string> PackageContentProvider::pageAndComponentNames() const
{
    std::vector<std::string> names;
    for (const auto& page : package_->pages())
        names.push_back(page->settings->name());
    for (auto& name : componentNames())
        names.push_back(std::move(name));
    return names;
}

std::vector<std::string> PackageContentProvider::componentNames() const
{
    std::vector<std::string> names;
    for (const auto& component : package_->allComponents())
        names.push_back(component->settings->name());
    return names;
}

platform::ui::View PackageContentProvider::emptyView() const
{
    return platform::ui::EmptyView();
}

std::string PackageContentProvider::webContentPath(const ui::ViewData& viewData) const
{
    return "/" + package_->manifest.packageWebsitesName() + "/"
        + countryRewrittenBasePath(viewData.webViewInfo().basePath, storeCountryCode());
}

std::string PackageContentProvider::storeCountryCode() const
{
    return package_->store().country.countryCode2L;
}

bool PackageContentProvider::usesCustomContent(
    const ui::ViewData& viewData, const std::optional<std::string>& prefix) const
{
    // Without a prefix a binding counts when the environment provider handles it.
    const auto environment = EnvironmentContentProvider::provider(package_);
    const auto passes = [&](const std::string& identifier) {
        return prefix ? identifier.starts_with(*prefix) : environment->handles(identifier);
    };
    for (const auto& identifier : ui::bindingIdentifiers(viewData)) {
        if (passes(identifier))
            return true;
    }
    if (const auto* kind = ComplexViewCatalogue::standard().find(viewData); kind && kind->settingsBindings) {
        for (const auto& identifier : kind->settingsBindings(viewData)) {
            if (passes(identifier))
                return true;
        }
    }
    return false;
}

std::string PackageContentProvider::currentLocale() const
{
    return package_->currentLocale();
}

std::string PackageContentProvider::heroProductCode() const
{
    const auto& heroes = package_->heroProducts();
    return heroes.empty() ? std::string() : heroes.front().fullCustomPPNCode();
}

std::optional<std::string> PackageContentProvider::fontFamilyOverride() const
{
    const auto& settings = package_->settings();
    if (!settings)
        return std::nullopt;
    const auto& country = package_->store().country;
    const auto& countries = settings->countries();
    if (std::none_of(countries.begin(), countries.end(), [&](const Country& c) { return sameCountry(c, country); }))
        return std::nullopt;
    for (const auto& model : settings->fontOverrideModels()) {
        if (model && sameCountry(model->country(), country))
            return model->customFontFamilyName();
    }
    return std::nullopt;
}

std::string PackageContentProvider::bindingIdentifierOrEmpty() const
{
    return bindingIdentifier_.value_or(std::string());
}

std::optional<std::string> PackageContentProvider::productIdentifierFor(const ui::ViewData& viewData) const
{
    const auto& named = viewData.bindingConfiguration().productProviderIdentifier;
    if (named && package_) {
        const auto& providers = package_->customContentProviders();
        const auto found = providers.find(*named);
        if (found != providers.end()) {
            if (found->second && found->second->choosesCurrentProduct()) {
                if (auto identifier = found->second->chosenProductIdentifier(); identifier && !identifier->empty())
                    return identifier;
            }
        }
    }
    return productIdentifier_;
}

bool PackageContentProvider::isScreenReaderRunning() const
{
    return false;
}

bool PackageContentProvider::isCollectionIdentifier(std::string_view identifier)
{
    return identifier.find(".collection.") != std::string_view::npos;
}

const ContentDataEntry& PackageContentProvider::emptyContentDataEntry()
{
    static const ContentDataEntry entry;
    return entry;
}

std::string rebasedIdentifier(std::string_view identifier, std::string_view prefix)
{
    if (identifier.empty())
        return std::string(identifier);
    const auto pieces = splitAtPoints(identifier);
    auto rebased = splitAtPoints(prefix);
    if (rebased.size() >= pieces.size())
        return std::string(identifier);
    const auto tail = joinedWithPoints(pieces, rebased.size());
    if (!tail.empty())
        rebased.push_back(tail);
    return joinedWithPoints(rebased);
}

} // namespace vitrane::core
