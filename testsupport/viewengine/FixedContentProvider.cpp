#include "testsupport/viewengine/FixedContentProvider.h"

#include "platform/ui/description/Primitives.h"
#include "viewengine/actions/Action.h"
#include "viewengine/node/ViewData.h"

namespace testsupport {

using namespace vitrane::ui;

namespace {

template <typename Map> const typename Map::mapped_type* lookup(const Map& map, std::string_view key)
{
    if (key.empty())
        return nullptr;
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

} // namespace

FixedContentProvider::FixedContentProvider(Content content, ContentProviderConfiguration configuration)
    : FixedContentProvider(std::make_shared<State>(State{std::move(content), {}}), std::move(configuration))
{
}

FixedContentProvider::FixedContentProvider(std::shared_ptr<State> state, ContentProviderConfiguration configuration)
    : state_(std::move(state))
    , configuration_(std::move(configuration))
{
}

std::shared_ptr<FixedContentProvider> FixedContentProvider::make(
    Content content, ContentProviderConfiguration configuration)
{
    return std::make_shared<FixedContentProvider>(std::move(content), std::move(configuration));
}

ContentImage FixedContentProvider::image(
    std::string_view bindingIdentifier, const ViewData&, const StateProperties&) const
{
    const auto* image = lookup(state_->content.images, bindingIdentifier);
    return image ? *image : ContentImage::placeholder();
}

platform::ui::Size FixedContentProvider::imageSize(
    std::string_view bindingIdentifier, const ViewData&, const StateProperties&) const
{
    const auto* size = lookup(state_->content.imageSizes, bindingIdentifier);
    return size ? *size : platform::ui::Size{};
}

std::optional<std::string> FixedContentProvider::imageClass(std::string_view bindingIdentifier, const ViewData&) const
{
    const auto* imageClass = lookup(state_->content.imageClasses, bindingIdentifier);
    return imageClass ? std::optional<std::string>(*imageClass) : std::nullopt;
}

std::string FixedContentProvider::text(
    std::string_view bindingIdentifier, const ViewData&, const StateProperties&) const
{
    const auto* text = lookup(state_->content.texts, bindingIdentifier);
    return text ? *text : std::string();
}

std::string FixedContentProvider::accessibilityText(
    const ViewData& viewData, bool alternateState, const StateProperties&) const
{
    return state_->content.accessibilityText ? state_->content.accessibilityText(viewData, alternateState)
                                             : std::string();
}

platform::ui::View FixedContentProvider::complexView(const std::shared_ptr<ViewData>& viewData,
    const std::shared_ptr<CompositeSettings>& settings, const std::shared_ptr<ViewContextAdapter>& viewContext) const
{
    return state_->content.complexView ? state_->content.complexView(viewData, settings, viewContext)
                                       : platform::ui::View(platform::ui::EmptyView());
}

std::optional<std::filesystem::path> FixedContentProvider::video(
    std::string_view bindingIdentifier, const ViewData&, const StateProperties&) const
{
    const auto* video = lookup(state_->content.videos, bindingIdentifier);
    return video ? std::optional<std::filesystem::path>(*video) : std::nullopt;
}

std::string FixedContentProvider::webContentPath(const ViewData&, std::string_view) const
{
    return state_->content.webContentPath;
}

std::string FixedContentProvider::storeCountryCode() const
{
    return state_->content.storeCountryCode;
}

bool FixedContentProvider::hasContent(std::string_view bindingIdentifier, const ViewData&) const
{
    const auto& content = state_->content;
    return lookup(content.texts, bindingIdentifier) || lookup(content.images, bindingIdentifier)
        || lookup(content.videos, bindingIdentifier) || lookup(content.collections, bindingIdentifier);
}

void FixedContentProvider::performContentAction(const ContentAction& action) const
{
    state_->log.contentActions.push_back(action);
}

void FixedContentProvider::changeLocale(LocaleChangeStyle style, std::string_view propertyBinding) const
{
    state_->log.localeChanges.emplace_back(style, std::string(propertyBinding));
    if (style == LocaleChangeStyle::toggle) {
        state_->content.currentLocale = state_->content.defaultLocale;
        return;
    }
    if (auto locale = text(propertyBinding, ViewData::defaultNode(), {}); !locale.empty())
        state_->content.currentLocale = std::move(locale);
}

void FixedContentProvider::performWindowAction(const Action& action) const
{
    state_->log.windowActions.push_back(action.windowActionInfo);
}

std::string FixedContentProvider::currentLocale() const
{
    return state_->content.currentLocale;
}

std::string FixedContentProvider::heroProductCode() const
{
    return state_->content.heroProductCode;
}

std::optional<std::string> FixedContentProvider::customFontFamilyName() const
{
    return state_->content.customFontFamilyName;
}

std::string FixedContentProvider::collectionItemIdentifier() const
{
    return configuration_.itemIdentifier.value_or(std::string());
}

std::optional<std::string> FixedContentProvider::productIdentifier(const ViewData&) const
{
    return configuration_.productIdentifier ? configuration_.productIdentifier : state_->content.productIdentifier;
}

bool FixedContentProvider::isScreenReaderRunning() const
{
    return state_->content.screenReaderRunning;
}

bool FixedContentProvider::shouldUpdate(const ViewData& viewData, std::string_view updatedPrefix) const
{
    return state_->content.shouldUpdate && state_->content.shouldUpdate(viewData, updatedPrefix);
}

std::vector<std::string> FixedContentProvider::collectionItemIdentifiers(
    std::string_view bindingIdentifier, const ViewData&) const
{
    const auto* items = lookup(state_->content.collections, bindingIdentifier);
    return items ? *items : std::vector<std::string>();
}

std::shared_ptr<ContentProvider> FixedContentProvider::contentProvider(
    const ContentProviderConfiguration& configuration, std::shared_ptr<ContentProvider> from) const
{
    const auto* fixed = dynamic_cast<const FixedContentProvider*>(from.get());
    if (!fixed)
        return from;
    auto scope = fixed->configuration_;
    scope.merge(configuration);
    return std::shared_ptr<FixedContentProvider>(new FixedContentProvider(fixed->state_, std::move(scope)));
}

ContentProviderConfiguration FixedContentProvider::contentConfiguration() const
{
    return configuration_;
}

bool FixedContentProvider::isCollectionBinding(std::string_view bindingIdentifier) const
{
    return isCollectionBindingIdentifier(bindingIdentifier);
}

void FixedContentProvider::publishLocalizedValues(
    std::string_view bindingIdentifier, std::string_view key, const ViewData&) const
{
    if (bindingIdentifier.empty())
        return;
    std::vector<std::map<std::string, std::string>> records;
    for (const auto& [locale, texts] : state_->content.localizedTexts) {
        if (const auto* value = lookup(texts, bindingIdentifier))
            records.push_back({{"locale", locale}, {"value", *value}});
    }
    state_->log.publishedValues.emplace_back(std::string(key), std::move(records));
}

} // namespace testsupport
