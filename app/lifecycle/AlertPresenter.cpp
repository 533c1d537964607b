#include "app/lifecycle/AlertPresenter.h"

#include <algorithm>

#include <gtk/gtk.h>

#include "app/configuration/Configuration.h"
#include "app/localization/LocalizationManager.h"
#include "app/location/RootCertificate.h"
#include "app/server/SignOnClient.h"
#include "foundation/logging/Log.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueTask.h"
#include "platform/gtk/WindowHost.h"
#include "platform/system/ServiceManager.h"
#include "platform/ui/description/ButtonRole.h"
#include "platform/ui/description/Component.h"
#include "platform/ui/description/Primitives.h"
#include "platform/ui/runtime/BodyContext.h"

namespace vitrane::app {

using foundation::logging::Log;

void AlertPresenter::present(StartupAlert alert)
{
    Log::info("Presenting alert: " + alert.title);
    if (platform::runOnMainLater(
            platform::weakTask(weak_from_this(), [alert](AlertPresenter& self) { self.show(alert); })))
        return;
    show(alert);
}

namespace {

// The alert over a plain page: it stays until its button is tapped.
class StartupAlertView final : public platform::ui::Component {
public:
    StartupAlertView(StartupAlert alert, std::function<void()> closed)
        : alert_(std::move(alert))
        , closed_(std::move(closed))
    {
    }

    platform::ui::View body(platform::ui::BodyContext& context) const override
    {
        using namespace platform::ui;
        auto shown = context.state<bool>(true);
        return View(Color::white())
            .alert(Text(alert_.title).id("startupAlertTitle"), shown.binding(),
                {AlertButton{Text(alert_.buttonTitle).id("startupAlertButton"), ButtonRole::cancel, closed_}},
                Text(alert_.message).id("startupAlertMessage"));
    }
    std::string name() const override { return "StartupAlert"; }

private:
    StartupAlert alert_;
    std::function<void()> closed_;
};

std::string filledIn(std::string format, const std::string& value)
{
    if (const auto at = format.find("%@"); at != std::string::npos)
        format.replace(at, 2, value);
    return format;
}

std::string okTitle(const LocalizationManager& texts)
{
    return texts.localizedString("QVA.OK.Title", "OK");
}

} // namespace

struct WindowAlertPresenter::Shown {
    std::unique_ptr<platform::gtk::WindowHost> window;
};

WindowAlertPresenter::WindowAlertPresenter(std::function<platform::gtk::WindowHost*()> frontWindow)
    : frontWindow_(std::move(frontWindow))
    , shown_(std::make_shared<std::vector<std::unique_ptr<Shown>>>())
{
}

WindowAlertPresenter::~WindowAlertPresenter()
{
    for (auto& shown : *shown_)
        shown->window->close();
}

std::vector<platform::gtk::WindowHost*> WindowAlertPresenter::openWindows() const
{
    std::vector<platform::gtk::WindowHost*> windows;
    for (const auto& shown : *shown_)
        windows.push_back(shown->window.get());
    return windows;
}

void WindowAlertPresenter::show(const StartupAlert& alert)
{
    auto shown = std::make_unique<Shown>();
    auto* key = shown.get();
    // The button's action runs inside the window's event handling: the window goes afterwards.
    auto closed = [weak = std::weak_ptr(shown_), key] {
        platform::DispatchQueue::main().async([weak, key] {
            auto list = weak.lock();
            if (!list)
                return;
            auto found
                = std::find_if(list->begin(), list->end(), [key](const auto& item) { return item.get() == key; });
            if (found == list->end())
                return;
            auto closing = std::move(*found);
            list->erase(found);
            closing->window->close();
        });
    };
    platform::gtk::WindowOptions options;
    options.title = alert.title;
    options.size = platform::ui::Size{560, 360};
    options.keepAbove = true;
    shown->window = platform::gtk::WindowHost::create(
        platform::ui::makeView<StartupAlertView>(alert, std::move(closed)), std::move(options));
    if (!shown->window) {
        Log::error("No display for the alert: " + alert.title + ": " + alert.message);
        return;
    }
    if (auto* front = frontWindow_ ? frontWindow_() : nullptr) {
        auto* window = GTK_WINDOW(shown->window->nativeWindow());
        gtk_window_set_transient_for(window, GTK_WINDOW(front->nativeWindow()));
        gtk_window_set_modal(window, TRUE);
    }
    // A start that cannot go on says why in its alert: what it shows, so the service manager hears
    // it is ready (nothing for a later alert, once it is).
    shown->window->setFirstFrameHandler([] { platform::ServiceManager::shared().notifyReady(); });
    shown->window->present();
    shown_->push_back(std::move(shown));
}

namespace startupalerts {

StartupAlert certificatesRequired(const LocalizationManager& texts, const std::vector<RootCertificate>& missing)
{
    return {texts.localizedString("QVA.Certficate.Required", "Certificates Required"),
        texts.localizedString(
            "QVA.Certificate.InstallAndTrust", "The following certificate is required to run the app:\n")
            + displayNames(missing),
        okTitle(texts)};
}

StartupAlert configurationFetchFailed(const LocalizationManager& texts, const std::string& appVersion,
    bool profilesInstalled, EnvironmentType environment)
{
    std::string message = texts.localizedString("QVA.ConfigFetchFail.Key", "Configuration fetch failed") + "\n\n"
        + texts.localizedString("QVA.Admin.General.AppVersion", "Version") + " " + appVersion;
    if (profilesInstalled && environment != EnvironmentType::production)
        message += "\n" + std::string(foundation::rawValue(environment)) + " environment";
    return {texts.localizedString("QVA.Error.Title", "Error"), std::move(message), okTitle(texts)};
}

StartupAlert signOnFailed(const LocalizationManager& texts, const SignOnError& error)
{
    return {texts.localizedString("QVA.Error.Title", "Error"), error.description, okTitle(texts)};
}

StartupAlert downloadFailed(const LocalizationManager& texts, const std::string& errorDescription)
{
    return {texts.localizedString("QVA.Download.Error.Title", "Download Error"),
        filledIn(texts.localizedString("QVA.Download.Error.MessageWithError",
                     "The file failed to download. Please try again.\n\nError: %@"),
            errorDescription),
        okTitle(texts)};
}

StartupAlert pricesFailed(const LocalizationManager& texts, const std::string& errorDescription)
{
    return {texts.localizedString("QVA.Prices.Error.Title", "Error Fetching Prices"),
        filledIn(texts.localizedString("QVA.Prices.Error.MessageWithError",
                     "Setup incomplete due to an error fetching prices and accessory data. Please try again and file "
                     "a ticket if this continues.\n\nError: %@"),
            errorDescription),
        okTitle(texts)};
}

} // namespace startupalerts

} // namespace vitrane::app
