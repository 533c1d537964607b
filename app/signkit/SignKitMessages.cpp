// The answers to the pages' messages: the device query, analytics, page launches and the locale.
#include <algorithm>
#include <any>
#include <utility>

#include <tamselkit/TMKDevice.h>

#include "app/document/Document.h"
#include "app/ports/AnalyticsEvents.h"
#include "app/shell/DocumentViewDisplayModel.h"
#include "app/shell/SignKitDisplay.h"
#include "app/signkit/SignKitManager.h"
#include "content/package/Package.h"
#include "content/package/PackageError.h"
#include "foundation/logging/Log.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "viewengine/page/CompositeSettings.h"
#include "webbridge/messages/DidDismissPageMessage.h"
#include "webbridge/messages/SKErrors.h"
#include "webbridge/messages/Serializable.h"
#include "webbridge/session/Session.h"

namespace vitrane::app {

using foundation::logging::Log;
using webbridge::DataResponseObject;
using webbridge::DelegateAnswer;
using webbridge::ErrorObject;
using webbridge::QueryDeviceResponseModel;

namespace {

using FlagAnswer = foundation::Result<bool, ErrorObject>;

DelegateAnswer<bool> answerFlag(bool flag)
{
    return DelegateAnswer<bool>::withValue(FlagAnswer::success(flag));
}

std::string sharedText(const webbridge::Session& session, const char* key)
{
    const auto value = session.sharedValue(key);
    if (const auto* text = std::any_cast<std::string>(&value))
        return *text;
    return {};
}

// The default locale first, then the supported ones in their order, each once.
std::vector<std::string> storeLocales(const core::Store& store)
{
    std::vector<std::string> locales;
    const auto add = [&](const std::string& locale) {
        if (std::find(locales.begin(), locales.end(), locale) == locales.end())
            locales.push_back(locale);
    };
    add(store.defaultLocale);
    for (const auto& locale : store.supportedLocales)
        add(locale);
    return locales;
}

std::string printedLocaleInfo(const webbridge::LocaleInfoModel& info)
{
    return "LocaleInfoModel(locale: \"" + info.locale + "\", languageDirection: \"" + info.languageDirection
        + "\", routePath: \"" + info.routePath + "\")";
}

} // namespace

std::shared_ptr<AnalyticsEvents> SignKitManager::analytics() const
{
    return collaborators_.analytics ? collaborators_.analytics : AnalyticsEvents::shared();
}

DelegateAnswer<DataResponseObject<QueryDeviceResponseModel>> SignKitManager::didReceiveMessageQueryDevice()
{
    using Answer = foundation::Result<DataResponseObject<QueryDeviceResponseModel>, ErrorObject>;
    return DelegateAnswer<DataResponseObject<QueryDeviceResponseModel>>::run(foundation::Dispatch::main,
        [self = shared_from_this()] { return Answer::success(DataResponseObject(self->deviceRecord())); });
}

QueryDeviceResponseModel SignKitManager::deviceRecord() const
{
    QueryDeviceResponseModel device;
    const auto& session = *collaborators_.session;
    device.startingFullPrice = sharedText(session, "fullPriceBinding");
    device.startingInstallmentPrice = sharedText(session, "installmentPriceBinding");
    device.installmentTerms = sharedText(session, "installmentTermsBinding");
    device.serialNumber
        = collaborators_.serialNumber ? collaborators_.serialNumber() : tamselkit::TMKDevice::serialNumber();

    const bool builderPreview = collaborators_.isBuilderPreviewMode && collaborators_.isBuilderPreviewMode();
    std::optional<core::Store> store;
    const auto previewPackage
        = builderPreview && collaborators_.lastOpenedPackage ? collaborators_.lastOpenedPackage() : nullptr;
    if (previewPackage) {
        store = previewPackage->store();
        device.storeNumber = store->storeNumber;
    } else {
        if (collaborators_.bootstrappedStore)
            store = collaborators_.bootstrappedStore();
        if (store)
            device.storeNumber = store->storeNumber;
        else
            device.storeNumber
                = collaborators_.userDefaults->stringForKey(std::string(storeNumberKey)).value_or(std::string());
    }

    std::optional<core::Product> hero;
    if (builderPreview) {
        const auto document = collaborators_.display ? collaborators_.display->currentDocument() : nullptr;
        if (document && document->package() && !document->package()->heroProducts().empty())
            hero = document->package()->heroProducts().front();
    } else if (collaborators_.bootstrappedHeroProducts) {
        if (const auto products = collaborators_.bootstrappedHeroProducts(); products && !products->empty())
            hero = products->front();
    }
    if (hero) {
        device.deviceClass = hero->customClassCode;
        device.deviceSubClass = hero->customSubClassCode;
    }
    device.deviceFamily = device.deviceClass;
    device.deviceSubFamily = device.deviceSubClass;

    if (store)
        device.locales = storeLocales(*store);
    return device;
}

bool SignKitManager::trackEvent(
    const std::string& type, const std::string& name, const std::map<std::string, std::string>& data)
{
    AnalyticsEvents::Values values(data.begin(), data.end());
    analytics()->logEvent(type, name, values);
    return true;
}

DelegateAnswer<bool> SignKitManager::didReceiveMessageAnalyticsTrackAction(const webbridge::TrackActionModel& action)
{
    return answerFlag(trackEvent(std::string(trackActionEventType), action.action, action.data));
}

DelegateAnswer<bool> SignKitManager::didReceiveMessageAnalyticsTrackState(const webbridge::TrackStateModel& state)
{
    return answerFlag(trackEvent(std::string(trackStateEventType), state.state, state.data));
}

DelegateAnswer<bool> SignKitManager::didReceiveMessageLaunchAppWithBundleId(
    const webbridge::LaunchAppWithBundleIdModel&)
{
    return answerFlag(false);
}

DelegateAnswer<bool> SignKitManager::didReceiveMessageLaunchUrlWithPath(const webbridge::LaunchUrlWithPathModel&)
{
    return answerFlag(false);
}

DelegateAnswer<bool> SignKitManager::didReceiveMessageLaunchCamera(const webbridge::LaunchCameraModel&)
{
    return answerFlag(false);
}

DelegateAnswer<bool> SignKitManager::didReceiveMessageLaunchPage(
    const webbridge::LaunchPageModel& page, const std::string& webViewIdentifier)
{
    return DelegateAnswer<bool>::run(foundation::Dispatch::main, [self = shared_from_this(), page, webViewIdentifier] {
        return FlagAnswer::success(self->launchPage(page, webViewIdentifier));
    });
}

bool SignKitManager::launchPage(const webbridge::LaunchPageModel& page, const std::string& webViewIdentifier)
{
    const auto& display = collaborators_.display;
    auto presenter = display ? display->presenter(webViewIdentifier) : ui::NativeViewPresenter();
    if (!presenter)
        return false;
    const auto model = display->documentViewDisplayModel();
    // Replacing the handle ends the earlier page's subscription.
    didDismissViewPublisher_ = platform::AnyCancellable();
    if (model && model->settings()) {
        webbridge::Session* session = collaborators_.session;
        didDismissViewPublisher_ = model->settings()->viewDismissalPublisher.sink([session](const std::string& name) {
            const webbridge::DidDismissPageMessage message(webbridge::DidDismissPageMessageParameters{name});
            if (const auto data = webbridge::serializedData(message))
                session->sendMessage(*data, webbridge::SessionMessageOption::allWebViews());
        });
    }
    platform::DispatchQueue::main().async(
        [presenter = std::move(presenter), name = page.pageName, present = page.present] { presenter(name, present); });
    return true;
}

DelegateAnswer<bool> SignKitManager::didReceiveMessageSetLocale(const webbridge::LocaleInfoModel& info)
{
    Log::info("SignKitManager set locale: " + printedLocaleInfo(info));
    return DelegateAnswer<bool>::run(foundation::Dispatch::main, [self = shared_from_this(), info] {
        if (auto refused = self->setLocale(info))
            return FlagAnswer::failure(std::move(*refused));
        return FlagAnswer::success(true);
    });
}

std::optional<ErrorObject> SignKitManager::setLocale(const webbridge::LocaleInfoModel& info)
{
    using webbridge::SKErrors;
    const auto document = collaborators_.display ? collaborators_.display->currentDocument() : nullptr;
    if (document && document->package()) {
        auto& package = *document->package();
        const auto store = package.store();
        const auto& supported = store.supportedLocales;
        if (std::find(supported.begin(), supported.end(), info.locale) == supported.end())
            return webbridge::errorObject(
                SKErrors::Localization::localeNotAvailable(info.locale, store.country.countryName));
        if (const auto error = package.switchToLocale(info.locale)) {
            if (error->kind() != core::PackageError::Kind::localeNotAvailable) {
                ErrorObject passed;
                const auto platformError = error->nsError();
                passed.domain = platformError.domain;
                passed.code = platformError.code;
                passed.localizedDescription = error->errorDescription();
                passed.failureReason = error->failureReason();
                passed.recoverySuggestion = error->recoverySuggestion();
                return passed;
            }
            // The package refuses with the store's country as the region.
            return webbridge::errorObject(
                SKErrors::Localization::localeNotAvailable(info.locale, store.country.countryName));
        }
    }
    if (!info.routePath.empty())
        collaborators_.userDefaults->set(std::string(userSelectionLocaleWebViewRouteKey), info.routePath);
    return std::nullopt;
}

} // namespace vitrane::app
