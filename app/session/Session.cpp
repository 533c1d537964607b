// The application's session: the device's signed-in state (tokens, chosen store and product set), kept in the defaults.
#include "app/session/Session.h"

#include <glib.h>

#include <cassert>
#include <cmath>
#include <fstream>
#include <iterator>

#include "app/configuration/Configuration.h"
#include "app/configuration/PropertyList.h"
#include "app/folders/AppFolder.h"
#include "app/session/ContentStatusMap.h"
#include "app/session/SavedDefaults.h"
#include "app/session/UserEventsSession.h"
#include "foundation/coding/Coding.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchQueue.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::app {

namespace {

using platform::DefaultsValue;
using vitrane::core::Product;
using vitrane::core::Store;

void assertMainThread()
{
    assert(platform::DispatchQueue::isMainThread());
}

std::string key(std::string_view name)
{
    return std::string(name);
}

std::optional<std::string> textFor(const platform::UserDefaults& defaults, std::string_view name)
{
    const auto value = defaults.objectForKey(key(name));
    if (const auto* text = value ? value->string() : nullptr)
        return *text;
    return std::nullopt;
}

std::optional<Session::Date> dateFor(const platform::UserDefaults& defaults, std::string_view name)
{
    const auto value = defaults.objectForKey(key(name));
    if (const auto* date = value ? value->date() : nullptr)
        return *date;
    return std::nullopt;
}

// A stored number that is a whole number in range.
std::optional<std::int64_t> integerFor(const platform::UserDefaults& defaults, std::string_view name)
{
    const auto value = defaults.objectForKey(key(name));
    if (!value)
        return std::nullopt;
    if (const auto* integer = value->integer())
        return *integer;
    if (const auto* real = value->real()) {
        // 2^63 is exactly representable; anything from it up does not fit.
        if (std::isfinite(*real) && std::trunc(*real) == *real && *real >= -9223372036854775808.0
            && *real < 9223372036854775808.0)
            return static_cast<std::int64_t>(*real);
    }
    return std::nullopt;
}

void setOrRemove(platform::UserDefaults& defaults, std::string_view name, std::optional<DefaultsValue> value)
{
    if (value)
        defaults.set(key(name), std::move(*value));
    else
        defaults.removeObject(key(name));
}

// The value as JSON text; nothing when it does not encode.
template <typename T> std::optional<std::string> jsonText(const std::optional<T>& value)
{
    if (!value)
        return std::nullopt;
    auto encoded = foundation::coding::encode(*value);
    if (encoded.isFailure())
        return std::nullopt;
    return std::move(encoded.value());
}

template <typename T> std::optional<T> decodedText(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    auto decoded = foundation::coding::decode<T>(*text);
    if (decoded.isFailure())
        return std::nullopt;
    return std::move(decoded.value());
}

template <typename T> std::optional<DefaultsValue> optionalValue(std::optional<T> value)
{
    if (!value)
        return std::nullopt;
    return DefaultsValue(std::move(*value));
}

} // namespace

std::optional<ExtensionServer> extensionServer(std::string_view address)
{
    const std::string text(address);
    GError* error = nullptr;
    GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, &error);
    if (!uri) {
        g_clear_error(&error);
        return std::nullopt;
    }
    std::optional<ExtensionServer> server;
    const char* scheme = g_uri_get_scheme(uri);
    const char* host = g_uri_get_host(uri);
    if (scheme && *scheme && host && *host)
        server = ExtensionServer{host, std::string(scheme) + "://"};
    g_uri_unref(uri);
    return server;
}

Session::Session(std::shared_ptr<Configuration> configuration, std::shared_ptr<platform::UserDefaults> userDefaults,
    std::shared_ptr<platform::UserDefaults> groupUserDefaults, Collaborators collaborators)
    : serverContentStatusMap(std::make_shared<ContentStatusMap>())
    , userEventsSession(std::make_shared<UserEventsSession>())
    , configuration_(std::move(configuration))
    , userDefaults_(std::move(userDefaults))
    , groupUserDefaults_(std::move(groupUserDefaults))
    , packagesFolder_(collaborators.packagesFolder
              ? std::move(collaborators.packagesFolder)
              : std::function<std::filesystem::path()>([] { return vitraneURL(AppFolder::packages); }))
    , secretStorage_(packagesFolder_, std::move(collaborators.legacySecretStore))
    , self_(std::make_shared<Session*>(this))
{
    assertMainThread();
    assert(userDefaults_);
    storeWatch_ = selectedStore.watch(self_,
        [](const std::shared_ptr<void>& self) { (*static_cast<Session**>(self.get()))->selectedStoreDidChange(); });
    productSetWatch_ = selectedProductSet.watch(self_, [](const std::shared_ptr<void>& self) {
        (*static_cast<Session**>(self.get()))->selectedProductSetDidChange();
    });
    platform::DispatchQueue::main().async([weak = std::weak_ptr<Session*>(self_)] {
        if (const auto self = weak.lock())
            (*self)->startUp();
    });
}

Session::~Session()
{
    assertMainThread();
    storeWatch_.cancel();
    productSetWatch_.cancel();
}

// --- Observers

void Session::selectedStoreDidChange()
{
    assertMainThread();
    const auto& store = selectedStore.get();
    setOrRemove(*userDefaults_, Keys::storeNumber,
        store ? std::optional<DefaultsValue>(store->storeNumber) : std::optional<DefaultsValue>());
}

void Session::selectedProductSetDidChange()
{
    assertMainThread();
    const auto& set = selectedProductSet.get();
    if (set) {
        selectedPlanogramID = set->planogramID;
        selectedPackageID = set->packageID;
        userDefaults_->set(key(Keys::isLindrelDevice), set->isLindrel);
    } else {
        selectedPlanogramID.reset();
        selectedPackageID.reset();
        userDefaults_->set(key(Keys::isLindrelDevice), false);
    }
}

// --- Secret, key and content status

std::optional<std::string> Session::deviceSharedSecretKey()
{
    assertMainThread();
    return secretStorage_.deviceSharedSecretKey();
}

void Session::setDeviceSharedSecretKey(std::optional<std::string> secret)
{
    assertMainThread();
    secretStorage_.setDeviceSharedSecretKey(std::move(secret));
}

const vitrane::core::EncryptionKey& Session::encryptionKey()
{
    assertMainThread();
    if (!encryptionKey_)
        encryptionKey_ = vitrane::core::EncryptionKey::shared();
    return *encryptionKey_;
}

void Session::setEncryptionKey(vitrane::core::EncryptionKey key)
{
    assertMainThread();
    encryptionKey_ = std::move(key);
}

const std::shared_ptr<ContentStatusMap>& Session::localContentStatusMap()
{
    assertMainThread();
    if (!localContentStatusMap_)
        localContentStatusMap_ = ContentStatusMap::load(*userDefaults_, key(Keys::contentStatusValues));
    return localContentStatusMap_;
}

// --- Persisted properties

void Session::write(std::string_view name, std::optional<std::string> value, bool bothSuites)
{
    assertMainThread();
    if (bothSuites && groupUserDefaults_)
        setOrRemove(*groupUserDefaults_, name, optionalValue(value));
    setOrRemove(*userDefaults_, name, optionalValue(std::move(value)));
}

std::optional<std::string> Session::deviceID() const
{
    assertMainThread();
    return textFor(*userDefaults_, Keys::deviceID);
}

void Session::setDeviceID(std::optional<std::string> value)
{
    write(Keys::deviceID, std::move(value), true);
}

std::optional<std::vector<Product>> Session::bootstrappedHeroProducts() const
{
    assertMainThread();
    return decodedText<std::vector<Product>>(textFor(*userDefaults_, Keys::bootstrappedHeroProducts));
}

void Session::setBootstrappedHeroProducts(std::optional<std::vector<Product>> value)
{
    write(Keys::bootstrappedHeroProducts, jsonText(value), false);
}

std::optional<std::vector<Product>> Session::bootstrappedAccessoryProducts() const
{
    assertMainThread();
    return decodedText<std::vector<Product>>(textFor(*userDefaults_, Keys::bootstrappedAccessoryProducts));
}

void Session::setBootstrappedAccessoryProducts(std::optional<std::vector<Product>> value)
{
    write(Keys::bootstrappedAccessoryProducts, jsonText(value), false);
}

std::optional<std::int64_t> Session::bootstrappedVitraneBundlePosition() const
{
    assertMainThread();
    return integerFor(*userDefaults_, Keys::bootstrappedVitraneBundlePosition);
}

void Session::setBootstrappedVitraneBundlePosition(std::optional<std::int64_t> value)
{
    assertMainThread();
    setOrRemove(*userDefaults_, Keys::bootstrappedVitraneBundlePosition, optionalValue(value));
}

std::optional<Store> Session::bootstrappedStore() const
{
    assertMainThread();
    return decodedText<Store>(textFor(*userDefaults_, Keys::bootstrappedStore));
}

void Session::setBootstrappedStore(std::optional<Store> store)
{
    write(Keys::bootstrappedStore, jsonText(store), false);
    if (!groupUserDefaults_)
        return;
    setOrRemove(*groupUserDefaults_, Keys::bootstrappedStoreNumber,
        store ? std::optional<DefaultsValue>(store->storeNumber) : std::nullopt);
    setOrRemove(*groupUserDefaults_, Keys::bootstrappedStoreName,
        store ? std::optional<DefaultsValue>(store->storeName) : std::nullopt);
}

std::optional<std::string> Session::savedPlanogramID() const
{
    assertMainThread();
    return textFor(*userDefaults_, Keys::savedPlanogramID);
}

void Session::setSavedPlanogramID(std::optional<std::string> value)
{
    write(Keys::savedPlanogramID, std::move(value), true);
}

std::optional<std::vector<essentials::LindrelApp>> Session::bootstrappedLindrelApps() const
{
    assertMainThread();
    return decodedText<std::vector<essentials::LindrelApp>>(textFor(*userDefaults_, Keys::bootstrappedLindrelApps));
}

void Session::setBootstrappedLindrelApps(std::optional<std::vector<essentials::LindrelApp>> value)
{
    write(Keys::bootstrappedLindrelApps, jsonText(value), false);
}

std::optional<std::string> Session::bootstrappedLocale() const
{
    assertMainThread();
    return textFor(*userDefaults_, Keys::bootstrappedLocale);
}

void Session::setBootstrappedLocale(std::optional<std::string> value)
{
    write(Keys::bootstrappedLocale, std::move(value), false);
}

std::optional<std::string> Session::bootstrappedTimezone() const
{
    assertMainThread();
    return textFor(*userDefaults_, Keys::bootstrappedTimezone);
}

void Session::setBootstrappedTimezone(std::optional<std::string> value)
{
    write(Keys::bootstrappedTimezone, std::move(value), false);
}

#define VITRANE_SESSION_DATE_PROPERTY(getter, setter, keyName)                                                         \
    std::optional<Session::Date> Session::getter() const                                                               \
    {                                                                                                                  \
        assertMainThread();                                                                                            \
        return dateFor(*userDefaults_, Keys::keyName);                                                                 \
    }                                                                                                                  \
    void Session::setter(std::optional<Date> value)                                                                    \
    {                                                                                                                  \
        assertMainThread();                                                                                            \
        setOrRemove(*userDefaults_, Keys::keyName, optionalValue(value));                                              \
    }

VITRANE_SESSION_DATE_PROPERTY(contentInstallDate, setContentInstallDate, contentInstallDate)
VITRANE_SESSION_DATE_PROPERTY(contentUpdateCheckDate, setContentUpdateCheckDate, contentUpdateCheckDate)
VITRANE_SESSION_DATE_PROPERTY(videoInstallDate, setVideoInstallDate, videoInstallDate)
VITRANE_SESSION_DATE_PROPERTY(videoUpdateDate, setVideoUpdateDate, videoUpdateDate)
VITRANE_SESSION_DATE_PROPERTY(pricingUpdatedDate, setPricingUpdatedDate, pricingUpdatedDate)
VITRANE_SESSION_DATE_PROPERTY(pendingUpdateDate, setPendingUpdateDate, pendingUpdateDate)

#undef VITRANE_SESSION_DATE_PROPERTY

std::optional<std::int64_t> Session::attractLoopExpiryTimestamp() const
{
    assertMainThread();
    return integerFor(*userDefaults_, Keys::attractLoopExpiryTimestamp);
}

void Session::setAttractLoopExpiryTimestamp(std::optional<std::int64_t> value)
{
    assertMainThread();
    setOrRemove(*userDefaults_, Keys::attractLoopExpiryTimestamp, optionalValue(value));
}

bool Session::isLindrelDevice() const
{
    assertMainThread();
    return userDefaults_->boolForKey(key(Keys::isLindrelDevice));
}

void Session::setIsLindrelDevice(bool value)
{
    assertMainThread();
    userDefaults_->set(key(Keys::isLindrelDevice), value);
}

std::optional<std::string> Session::storeNumber() const
{
    if (const auto store = bootstrappedStore())
        return store->storeNumber;
    return textFor(*userDefaults_, Keys::storeNumber);
}

// --- Start-up and environment change

void Session::startUp()
{
    assertMainThread();
    if (configuration_)
        writeExtensionDefaults(*configuration_);
    restoreSavedDefaults();
    registerAdminOverrideMode();
}

void Session::writeExtensionDefaults(const Configuration& configuration)
{
    assertMainThread();
    const auto address = baseURL(configuration.currentEnvironment(), configuration);
    const auto server = address ? extensionServer(*address) : std::nullopt;
    if (!server) {
        vitrane::ui::SystemEventManager::shared()->send(
            vitrane::ui::SystemEventType::error, std::string(extensionServerURLError));
        return;
    }
    const auto interval = configuration.real(Configuration::Keys::deviceConfigurationTTLCheckInterval,
        Configuration::Keys::defaultDeviceConfigurationTTLCheckInterval);
    if (!groupUserDefaults_)
        return;
    auto& group = *groupUserDefaults_;
    group.set(key(Keys::signCoreHost), server->host);
    group.set(key(Keys::basePrefix), server->basePrefix);
    group.set(key(Keys::deviceCheckInEndpoint), std::string(deviceCheckInPath));
    group.removeObject(key(Keys::deviceConfigurationVersionEndpoint));
    group.removeObject(key(Keys::deviceConfigurationFetchEndpoint));
    group.set(key(Keys::deviceConfigurationTTLCheckInterval), interval);
}

void Session::restoreSavedDefaults()
{
    assertMainThread();
    const auto file = packagesFolder_() / std::string(savedDefaultsFileName);
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return;
    const std::string bytes{std::istreambuf_iterator<char>(stream), {}};
    if (stream.bad())
        return;
    for (auto& [name, value] : savedDefaultsEntries(bytes))
        userDefaults_->set(name, std::move(value));
}

void Session::registerAdminOverrideMode()
{
    if (!groupUserDefaults_ || !configuration_) {
        startUpFinished_ = true;
        return;
    }
    // The profile check may look at certificates on disk: it runs off the main queue.
    platform::DispatchQueue::global().async(
        [configuration = configuration_, group = groupUserDefaults_, weak = std::weak_ptr<Session*>(self_)] {
            // Choosing the environment answers the profile check when nobody has asked yet.
            configuration->currentEnvironment();
            const auto profiles = configuration->installedProfiles().value_or(Configuration::Profiles{});
            const bool installed = !profiles.empty();
            platform::DispatchQueue::main().async([group, weak, installed] {
                const auto self = weak.lock();
                if (!self)
                    return;
                group->registerDefaults({{key(Keys::adminOverrideMode), installed}});
                (*self)->startUpFinished_ = true;
            });
        });
}

void Session::clearForEnvironmentChange()
{
    assertMainThread();
    setDeviceSharedSecretKey(std::nullopt);
    setBootstrappedStore(std::nullopt);
    userDefaults_->removeObject(key(Keys::savedPlanogramID));
    if (groupUserDefaults_)
        groupUserDefaults_->removeObject(key(Keys::savedPlanogramID));
    // The program ends right after: what was removed must be on disk by then.
    userDefaults_->synchronize();
    if (groupUserDefaults_)
        groupUserDefaults_->synchronize();
}

} // namespace vitrane::app
