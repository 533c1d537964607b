#include "content/complex/LocaleOverlayModel.h"

#include <unicode/locid.h>

#include "content/contentdata/ContentData.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/runtime/Transaction.h"

namespace vitrane::core {

using platform::ui::Animation;

namespace {

// The identifier a locale made from this one reports: the canonical form ("fr-FR" and "FR_fr"
// report "fr_FR"); what cannot be read as a locale stays as it is.
std::string reportedLocaleIdentifier(const std::string& identifier)
{
    const auto locale = icu::Locale::createCanonical(identifier.c_str());
    return locale.isBogus() ? identifier : std::string(locale.getName());
}

} // namespace

std::shared_ptr<LocaleOverlayModel> LocaleOverlayModel::make(
    std::shared_ptr<Package> package, std::string dynamicTextKey)
{
    auto model = std::make_shared<LocaleOverlayModel>(Passkey());
    std::weak_ptr<LocaleOverlayModel> weak = model;
    auto handle = [weak, package = std::move(package), key = std::move(dynamicTextKey)] {
        if (auto model = weak.lock())
            model->localeDidChange(package, key);
    };
    // The flags are observed by views, which live on the main thread: a switch posted from
    // another thread is taken there.
    model->cancellables_.push_back(platform::NotificationCenter::defaultCenter().observe(
        std::string(localeChanged), {}, std::nullopt, [handle](const platform::Notification&) {
            if (platform::DispatchQueue::isMainThread())
                handle();
            else
                platform::DispatchQueue::main().async(handle);
        }));
    return model;
}

LocaleOverlayModel::LocaleOverlayModel(Passkey)
{
}

LocaleOverlayModel::~LocaleOverlayModel() = default;

void LocaleOverlayModel::localeDidChange(const std::shared_ptr<Package>& package, const std::string& dynamicTextKey)
{
    // The name is content: whatever the new locale's content holds under the text key, the
    // locale named as a locale made from the package's identifier reports it.
    const auto content = package->contentData(reportedLocaleIdentifier(package->currentLocale()));
    const auto entry = content->entriesByID.find(dynamicTextKey);
    languageName_ = entry != content->entriesByID.end() ? entry->second.value.value_or("") : "";
    platform::ui::withAnimation([&] { presentOverlay(package); });
}

void LocaleOverlayModel::presentOverlay(const std::shared_ptr<Package>& package)
{
    showLocaleOverlay_ = true;
    showLocaleName_ = true;
    platform::DispatchQueue::main().asyncAfter(showDuration, [weak = weak_from_this(), package] {
        if (auto model = weak.lock())
            model->dismissOverlay(package);
    });
}

void LocaleOverlayModel::dismissOverlay(const std::shared_ptr<Package>& package)
{
    // The name is gone before the layer has faded.
    platform::ui::withAnimation(Animation::easeIn(0.5), [this] { showLocaleOverlay_ = false; });
    platform::ui::withAnimation(Animation::easeIn(0.2), [this] { showLocaleName_ = false; });
    platform::NotificationCenter::defaultCenter().post(std::string(refreshForLocale),
        package->url ? platform::AnyObject::value(*package->url) : platform::AnyObject());
}

} // namespace vitrane::core
