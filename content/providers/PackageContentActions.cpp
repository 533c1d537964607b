// The actions views run through a package content provider: environment values, windows and
// the content locale.
#include <algorithm>

#include "content/contentdata/ContentData.h"
#include "content/package/Package.h"
#include "content/providers/EnvironmentContentProvider.h"
#include "content/providers/PackageContentProvider.h"
#include "platform/notifications/NotificationCenter.h"
#include "viewengine/actions/Action.h"
#include "viewengine/actions/ContentAction.h"
#include "viewengine/node/ViewData.h"
#include "viewengine/node/ViewDataText.h"

namespace vitrane::core {

namespace {

CollectionEntryDescriptor field(std::string title, std::string value)
{
    CollectionEntryDescriptor descriptor;
    descriptor.title = std::move(title);
    descriptor.value = std::move(value);
    return descriptor;
}

} // namespace

void PackageContentProvider::performContentAction(const ui::ContentAction& action) const
{
    using ActionType = ui::ContentAction::ActionType;
    switch (action.type) {
    case ActionType::setEnvironmentValue: {
        const bool direct = action.propertyBindingType == ui::ContentAction::BindingType::direct;
        auto value
            = direct ? action.propertyBinding : text(action.propertyBinding, *std::make_shared<ui::ViewData>(), {});
        CollectionValue collection;
        for (const auto& binding : action.collectionBindings)
            collection.push_back({field("value", binding)});
        EnvironmentContentProvider::provider(package_)->setCustomEntry(std::move(value), std::move(collection), direct,
            action.contentType, action.propertyName, action.shouldNotifySubscribers);
        return;
    }
    case ActionType::setDefaultEnvironmentValue:
        // Defaults are read from the package's content actions when the environment refreshes.
        return;
    case ActionType::clearEnvironmentValue:
        EnvironmentContentProvider::provider(package_)->clearEntry(action.propertyName, action.shouldNotifySubscribers);
        return;
    }
}

void PackageContentProvider::performWindowAction(const ui::Action& action) const
{
    const auto& info = action.windowActionInfo;
    if (!info.windowDataID || !info.action)
        return;
    platform::NotificationCenter::defaultCenter().post(
        std::string(ui::notificationName(*info.action)), platform::AnyObject::value(*info.windowDataID));
}

void PackageContentProvider::switchLocale(bool fromBinding, std::string_view identifier) const
{
    if (package_) {
        if (!fromBinding) {
            // The empty text asks for the next locale; switchToLocale("") would only fail.
            package_->selectLocale("");
        } else if (const auto entry = resolveEntry(identifier, *std::make_shared<ui::ViewData>(), {}, true, false);
                   entry && entry->value) {
            package_->selectLocale(*entry->value);
        }
    }
    platform::AnyObject object;
    if (package_ && package_->url)
        object = platform::AnyObject::value(*package_->url);
    platform::NotificationCenter::defaultCenter().post(std::string(localeRefreshNotification), object);
}

void PackageContentProvider::publishLocalizedValues(
    std::string_view identifier, std::string_view key, const ui::ViewData& viewData) const
{
    if (identifier.empty() || !package_)
        return;
    const auto resolved = ui::replacingTokens(viewData, std::string(identifier), {}, face());
    const auto store = package_->store();
    auto locales = store.supportedLocales;
    std::stable_partition(
        locales.begin(), locales.end(), [&](const std::string& locale) { return locale == store.defaultLocale; });
    CollectionValue items;
    for (const auto& locale : locales) {
        const auto content = package_->contentData(locale);
        if (!content)
            continue;
        const auto found = content->entriesByID.find(resolved);
        if (found == content->entriesByID.end() || !found->second.value || found->second.value->empty())
            continue;
        items.push_back({field("locale", locale), field("value", *found->second.value)});
    }
    EnvironmentContentProvider::provider(package_)->setCustomEntry(std::string(key), std::move(items), true,
        ui::ContentAction::ContentType::publishedCollection, std::string(key), true);
}

} // namespace vitrane::core
