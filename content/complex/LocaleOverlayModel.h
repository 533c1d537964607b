#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/package/Package.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"

namespace vitrane::core {

// The state behind a locale overlay node: on every locale switch of any package it shows the
// name of its own package's new language (the value of the node's text key in that locale's
// content) over a coloured layer, hides both 1.5 seconds later and asks for the content to be
// refreshed. Made and observed on the main thread; a switch posted elsewhere is taken to the main
// queue. Every switch schedules its own hide, which nothing cancels.
class LocaleOverlayModel : public platform::ObservableObject, public std::enable_shared_from_this<LocaleOverlayModel> {
public:
    // Posted by the package after its current locale changed; object: the new locale.
    static constexpr std::string_view localeChanged = Package::localeChangedNotification;
    // Posted as the overlay hides; object: the package's folder (std::filesystem::path) or none.
    static constexpr std::string_view refreshForLocale = localeRefreshNotification;
    // How long the name stays up.
    static constexpr double showDuration = 1.5;

    struct Passkey {
    private:
        friend class LocaleOverlayModel;
        Passkey() = default;
    };
    // Subscribed already. The model keeps the package alive while it lives.
    static std::shared_ptr<LocaleOverlayModel> make(std::shared_ptr<Package> package, std::string dynamicTextKey);
    explicit LocaleOverlayModel(Passkey);
    ~LocaleOverlayModel() override;

    bool showLocaleOverlay() const { return showLocaleOverlay_; }
    platform::Published<bool>::Publisher showLocaleOverlayPublisher() const { return showLocaleOverlay_.publisher(); }
    bool showLocaleName() const { return showLocaleName_; }
    platform::Published<bool>::Publisher showLocaleNamePublisher() const { return showLocaleName_.publisher(); }
    // Written just before the flags are set; not announced of its own.
    const std::string& languageName() const { return languageName_; }

private:
    void localeDidChange(const std::shared_ptr<Package>& package, const std::string& dynamicTextKey);
    void presentOverlay(const std::shared_ptr<Package>& package);
    void dismissOverlay(const std::shared_ptr<Package>& package);

    std::vector<platform::AnyCancellable> cancellables_;
    platform::Published<bool> showLocaleOverlay_{this, false};
    platform::Published<bool> showLocaleName_{this, false};
    std::string languageName_;
};

} // namespace vitrane::core
