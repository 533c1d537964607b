#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/archive/PackageManager.h"
#include "content/assets/ImageService.h"
#include "content/backend/Country.h"
#include "content/backend/Endpoint.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/QVXContentResponse.h"
#include "content/backend/UserNetworkError.h"
#include "content/bindingbrowser/BindingBrowserService.h"
#include "content/builder/BuilderSealing.h"
#include "content/builder/SimulatorBridgeInbox.h"
#include "content/builder/Workspace.h"
#include "content/components/Component.h"
#include "content/components/ComponentManager.h"
#include "content/components/ComponentManifest.h"
#include "content/contentdata/ContentData.h"
#include "content/contentdata/ContentEntityTagMap.h"
#include "content/dataservices/Experience.h"
#include "content/dataservices/SystemDataService.h"
#include "content/files/FolderContentsPublisher.h"
#include "content/model/QuelmProject.h"
#include "content/package/CustomFontModel.h"
#include "content/package/OnDevicePreviewSettings.h"
#include "content/package/Package.h"
#include "content/package/PackageManifest.h"
#include "content/package/RuntimePreviewSettings.h"
#include "content/pages/Page.h"
#include "content/pages/PageManager.h"
#include "content/pages/PageManifest.h"
#include "content/providers/EnvironmentContentProvider.h"
#include "content/providers/PackageContentProvider.h"
#include "content/sealing/EncryptionKey.h"
#include "content/support/ActivityProgress.h"
#include "content/support/ActivityWindowProgress.h"
#include "content/support/AppVersionInfo.h"
#include "content/support/AttachmentManager.h"
#include "content/timers/AutoTimeoutTimer.h"
#include "content/timers/ResetCountdownData.h"
#include "content/timers/TimerManager.h"
#include "content/timers/TimerSettings.h"
#include "content/timers/VisibleResetTimer.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/DispatchTime.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"

using namespace vitrane::core;

namespace {

class DefaultsAdapter final : public EndpointAdapting {
public:
    std::string baseURL() const override { return "http://127.0.0.1:9"; }
    Endpoint::HeaderFields headerFields(foundation::network::RequestMode) const override { return {}; }
};

// One row per type of the content core: a new instance starts from the declared defaults.
struct DefaultsRow {
    const char* type;
    std::function<void()> check;
};

bool isUnitedStates(const Country& country)
{
    return country.countryName == "United States" && country.countryCode2L == "US" && country.countryCode3L == "USA"
        && country.locales == std::vector<std::string>{"en_US"} && country.defaultLocale == "en_US";
}

// Every member of the empty country: texts empty, an empty locale list and an empty default locale.
bool isEmptyCountry(const Country& country)
{
    return country.countryName.empty() && country.countryCode2L.empty() && country.countryCode3L.empty()
        && country.locales == std::vector<std::string>{} && country.defaultLocale == std::string();
}

// The store placeholder: empty texts and zeros in the United States, locale "en_US".
bool isStorePlaceholder(const Store& store)
{
    return store.storeName.empty() && store.storeNumber.empty() && store.timezone.empty() && store.latitude == 0
        && store.longitude == 0 && store.distance == 0 && store.city.cityName.empty() && isUnitedStates(store.country)
        && store.region.regionName.empty() && store.region.regionCode.empty() && !store.storeHourExist
        && store.defaultLocale == "en_US" && store.supportedLocales == std::vector<std::string>{"en_US"};
}

template <typename T> T waited(foundation::Future<T> future)
{
    auto value = future.wait(platform::DispatchTime::inSeconds(10));
    EXPECT_TRUE(value.has_value());
    return value ? std::move(*value) : T{};
}

const std::vector<DefaultsRow>& defaultsRows()
{
    static const std::vector<DefaultsRow> rows{
        {"ActivityProgress",
            [] {
                const auto node = ActivityProgress::make();
                const auto state = node->state().wait(platform::DispatchTime::inSeconds(10));
                ASSERT_TRUE(state);
                EXPECT_EQ(state->totalUnitCount, 0);
                EXPECT_EQ(state->completedUnitCount, 0);
                EXPECT_EQ(state->description, "");
                EXPECT_EQ(state->detailedDescription, "");
                EXPECT_FALSE(state->isIndeterminate);
                EXPECT_FALSE(state->performanceCheckpoint.has_value());
                EXPECT_TRUE(state->children.empty());
                EXPECT_NE(node->id(), ActivityProgress::make()->id());
            }},
        {"ActivityWindowProgress",
            [] {
                const ActivityWindowProgress progress;
                EXPECT_EQ(progress.activityStatus, "");
                EXPECT_EQ(progress.activityType, ActivityType::Package);
                EXPECT_EQ(progress.activityName, "");
                EXPECT_EQ(progress.completedPercentage, 0.0);
                EXPECT_EQ(progress.percentage, 0.0);
                EXPECT_FALSE(progress.reset);
            }},
        {"AttachmentManager",
            [] {
                const auto manager = AttachmentManager::make();
                EXPECT_TRUE(waited(manager->attachments()).empty());
                EXPECT_TRUE(waited(manager->modificationDates()).empty());
            }},
        {"AppVersionInfo", [] { EXPECT_EQ(&AppVersionInfo::current(), &AppVersionInfo::current()); }},
        {"AutoTimeoutTimer", [] { EXPECT_TRUE(AutoTimeoutTimer::make()->isEnabled()); }},
        {"TimerSettings",
            [] {
                // Nothing is watched until the settings are made through make().
                const TimerSettings bare(AutoTimeoutTimer::make(), VisibleResetTimer::make());
                EXPECT_TRUE(bare.subscriptions.empty());
                const auto settings = TimerSettings::makeDefault();
                EXPECT_EQ(settings->autoTimeoutTimer()->timeoutTimeInSeconds(), 120);
                EXPECT_EQ(settings->visibleResetTimer()->resetTimeInSeconds(), 30);
                EXPECT_FALSE(settings->visibleResetTimer()->usesVisibleResetTimer());
                EXPECT_FALSE(settings->visibleResetTimer()->page().has_value());
            }},
        {"VisibleResetTimer",
            [] {
                const VisibleResetTimer timer;
                EXPECT_TRUE(timer.subscriptions.empty());
                EXPECT_EQ(timer.displayTime(), "");
                EXPECT_FALSE(timer.page().has_value());
                EXPECT_EQ(timer.inactiveTime(), 0);
            }},
        {"ResetCountdownData",
            [] {
                const ResetCountdownData data;
                EXPECT_TRUE(data.variations.empty());
                EXPECT_EQ(data.font, vitrane::ui::FontInfo());
            }},
        {"TimerManager",
            [] {
                const TimerManager manager;
                EXPECT_FALSE(manager.hasTimer());
                EXPECT_EQ(manager.duration(), 45);
            }},
        {"UserNetworkError",
            [] {
                const UserNetworkError error("Title", "Message");
                EXPECT_FALSE(error.recoverySuggestion().has_value());
                EXPECT_FALSE(error.serverMessage().has_value());
                EXPECT_FALSE(static_cast<bool>(error.responseHandler()));
            }},
        {"ErrorCollection",
            [] {
                // The member left out is the one whose default is checked.
                const ErrorCollection collection{.defaultError = UserNetworkError::unknown()};
                EXPECT_FALSE(collection.statusCodeErrors.has_value());
                EXPECT_EQ(collection.error(std::nullopt), UserNetworkError::unknown());
            }},
        {"NetworkRequestManager",
            [] {
                // Request logs stay off until asked for: they are the only logs of request headers.
                const auto manager = NetworkRequestManager::make(std::make_shared<DefaultsAdapter>(), 120);
                EXPECT_FALSE(manager->showWebRequestLogs());
            }},
        {"QVXContentResponse",
            [] {
                const QVXContentResponse response;
                EXPECT_FALSE(response.labelsDictionaries || response.offers || response.tradeInDevices
                    || response.offerLookup || response.defaultTradeInLookup || response.assetArchives
                    || response.eTag);
                EXPECT_TRUE(response.config.flags.defaultToMonthlyOffers);
                EXPECT_TRUE(response.config.flags.showMonthlyAndInFullOfferSeparately);
                EXPECT_TRUE(response.config.flags.showOfferGroupNames);
            }},
        {"ImageService",
            [] {
                const auto service = std::make_shared<ImageService>();
                EXPECT_EQ(service->networkManager(), nullptr);
                EXPECT_EQ(service->contentArchiveService(), nullptr);
                EXPECT_TRUE(service->allowDownloadingProjectAssets());
                EXPECT_TRUE(service->shouldNotifyAfterDownloads());
            }},
        {"FolderContentsPublisher",
            [] {
                const testsupport::TempFolder folder("defaults");
                const auto missing = FolderContentsPublisher::make(folder.path() / "none", 0);
                EXPECT_EQ(missing->descriptor(), -1);
                EXPECT_TRUE(missing->folderContents().empty());
                const auto watching = FolderContentsPublisher::make(folder.path(), 0);
                watching->stop();
                EXPECT_EQ(watching->descriptor(), -1);
            }},
        {"BindingBrowserService",
            [] {
                const auto service = std::make_shared<BindingBrowserService>();
                EXPECT_EQ(service->countriesToUse().get(), std::vector<std::string>{"United States"});
                EXPECT_FALSE(service->contentData().get().has_value());
                EXPECT_FALSE(service->contentFetched().get());
                EXPECT_EQ(service->networkManager(), nullptr);
                EXPECT_EQ(service->activeContent().get().locale, "");
                QVXContentRequest request;
                request.geo = {"US"};
                EXPECT_FALSE(service->contentEntityTagMap().eTag(request).has_value());
                EXPECT_EQ(&BindingBrowserService::shared(), &BindingBrowserService::shared());
            }},
        {"SystemDataService",
            [] {
                const auto service = std::make_shared<SystemDataService>();
                EXPECT_EQ(service->networkManager(), nullptr);
                EXPECT_TRUE(service->countries()->empty() && service->stores()->empty()
                    && service->quelmProjects()->empty() && service->experiences()->empty()
                    && service->productFamilies()->empty() && service->allHeroProducts()->empty());
            }},
        {"Experience",
            [] {
                const Experience experience;
                EXPECT_EQ(experience.expId, "");
                EXPECT_EQ(experience.name, "");
                EXPECT_FALSE(experience.leadWithAccessory);
            }},
        {"ComponentManifest",
            [] {
                const ComponentManifest first;
                const ComponentManifest second;
                EXPECT_EQ(first.version, 1);
                EXPECT_EQ(first.componentVersion, 6);
                EXPECT_EQ(first.componentProperties, "properties.json");
                EXPECT_NE(first.identifier, second.identifier);
            }},
        {"Component",
            [] {
                const auto first = Component::make(ComponentManifest().identifier);
                const auto second = Component::make(ComponentManifest().identifier);
                EXPECT_NE(first->settings, second->settings);
                EXPECT_NE(first->manifest.identifier, second->manifest.identifier);
                EXPECT_EQ(first->settings->name(), "Untitled Component");
                EXPECT_EQ(first->settings->currentUser, "unknown user");
                EXPECT_EQ(first->status, Component::Status::draft);
                EXPECT_EQ(first->quelmDsGroup, 0);
                EXPECT_EQ(first->contentVersion, 0);
                EXPECT_FALSE(first->isNewerFormatThanServer);
                EXPECT_TRUE(first->components.empty() && first->componentIdentifiers.empty()
                    && first->containingPages.empty() && first->containingComponents.empty());
                EXPECT_EQ(first->encodedViewData(), "");
                EXPECT_EQ(first->creatorVersion.appVersion, AppVersionInfo::current().appVersion);
                EXPECT_EQ(Component::componentDataKey, "com.vastel.vitrane.component.data");
            }},
        {"ComponentManager",
            [] {
                const auto manager = ComponentManager::make();
                EXPECT_EQ(waited(manager->entryCount()), 0u);
                EXPECT_EQ(waited(manager->cachedComponent(foundation::UUID::random())), nullptr);
            }},
        {"PageManifest",
            [] {
                const PageManifest manifest;
                EXPECT_EQ(manifest.version, 1);
                EXPECT_EQ(manifest.pageVersion, 7);
                EXPECT_EQ(manifest.pageProperties, "properties.json");
                EXPECT_NE(manifest.identifier, PageManifest().identifier);
            }},
        {"Page",
            [] {
                const auto page = Page::make(PageManifest().identifier);
                EXPECT_EQ(page->status, Page::Status::draft);
                EXPECT_EQ(page->settings->name(), "Untitled Page");
                EXPECT_EQ(page->settings->currentUser(), 0);
                EXPECT_EQ(page->settings->quelmProject(), QuelmProject::empty());
                EXPECT_TRUE(page->containingPackages.empty());
                EXPECT_EQ(Page::pageDataKey, "com.vastel.vitrane.page.data");
            }},
        {"PageManager",
            [] {
                const auto manager = PageManager::make();
                EXPECT_EQ(waited(manager->entryCount()), 0u);
                EXPECT_EQ(waited(manager->cachedPage(foundation::UUID::random())), nullptr);
            }},
        {"PackageManager",
            [] {
                const auto manager = PackageManager::make();
                EXPECT_EQ(waited(manager->entryCount()), 0u);
                EXPECT_EQ(waited(manager->cachedPackage(foundation::UUID::random())), nullptr);
            }},
        {"PackageManifest",
            [] {
                const PackageManifest manifest;
                EXPECT_EQ(manifest.version, 1);
                EXPECT_EQ(manifest.packageVersion, 7);
                EXPECT_EQ(manifest.assetsDirectory, "assets");
                EXPECT_NE(manifest.identifier, PackageManifest().identifier);
            }},
        {"Package",
            [] {
                const auto package = Package::make();
                EXPECT_EQ(package->status(), PackageStatus::local);
                EXPECT_EQ(package->pendingPackageStatus, PackageStatus::draft);
                EXPECT_EQ(package->currentLocale(), "en_US");
                EXPECT_FALSE(package->url.has_value());
                EXPECT_FALSE(package->previewPackageID().has_value());
                EXPECT_TRUE(package->pages().empty() && package->assets.empty() && package->accessories().empty());
                EXPECT_EQ(package->contentVersion, 0);
                EXPECT_TRUE(isUnitedStates(package->dataInspectorFilter()->filteredCountries()));
                EXPECT_TRUE(package->dataInspectorFilter()->filteredAccessoryMPNs().empty());
                EXPECT_EQ(package->canvasSettings()->zoomScale(), 1.0);
                EXPECT_TRUE(package->canvasSettings()->layerInteraction());
                EXPECT_EQ(package->canvasSettings()->canvasWidth(), 1024);
                EXPECT_EQ(package->creatorVersion.appVersion, AppVersionInfo::current().appVersion);
                EXPECT_NE(package->settings(), Package::make()->settings());
            }},
        {"Package.Settings",
            [] {
                const PackageSettings settings;
                EXPECT_NE(settings.landingPage(), settings.interstitialPage());
                EXPECT_NE(settings.landingPage(), settings.screensaverOverlayPage());
                EXPECT_NE(settings.interstitialPage(), settings.screensaverOverlayPage());
                EXPECT_NE(settings.landingPage(), PackageSettings().landingPage());
                EXPECT_EQ(settings.description(), "Package Description");
                EXPECT_EQ(settings.packageName(), "Untitled Package");
                ASSERT_EQ(settings.countries().size(), 1u);
                EXPECT_TRUE(isUnitedStates(settings.countries().front()));
                EXPECT_EQ(settings.quelmProject(), QuelmProject::empty());
                EXPECT_TRUE(settings.motionDismissesScreensaver());
                EXPECT_EQ(settings.allowedOrientation().rawValue, 6u);
                EXPECT_FALSE(settings.isPreAnnounce());
                EXPECT_EQ(settings.currentUser(), 0);
            }},
        {"OnDevicePreviewSettings",
            [] {
                const OnDevicePreviewSettings settings;
                EXPECT_NE(settings.packageID, foundation::UUID());
                EXPECT_NE(settings.packageID, OnDevicePreviewSettings().packageID);
                EXPECT_EQ(settings.countryCode2L, "");
                EXPECT_EQ(settings.storeNumber, "");
                EXPECT_EQ(settings.heroProductMPN, "");
                EXPECT_FALSE(settings.storeDisplayName || settings.heroProductName || settings.packageName
                    || settings.previewArchiveID);
                EXPECT_FALSE(settings.isLindrel);
                EXPECT_TRUE(settings.accessories.empty());
            }},
        {"RuntimePreviewSettings",
            [] {
                const RuntimePreviewSettings settings;
                EXPECT_NE(settings.packageID, foundation::UUID());
                EXPECT_NE(settings.packageID, RuntimePreviewSettings().packageID);
                EXPECT_FALSE(settings.previewPackageID.has_value());
                EXPECT_TRUE(isUnitedStates(settings.country));
                EXPECT_TRUE(isStorePlaceholder(settings.store));
                EXPECT_TRUE(settings.heroProducts.empty() && settings.accessories.empty());
                EXPECT_FALSE(settings.isLindrel);
                EXPECT_FALSE(settings.isAttractLoopDisabled);
                EXPECT_EQ(settings.zmmDeviceType, "");
            }},
        {"CustomFontModel",
            [] {
                const CustomFontModel model;
                EXPECT_TRUE(isEmptyCountry(model.country()));
                EXPECT_EQ(model.fontFamilyName(), "System");
            }},
        {"EncryptionKey",
            [] {
                // No key text: every operation passes its input through.
                const EncryptionKey key;
                EXPECT_TRUE(key.isPassThrough());
                const auto sealed = sealText(key, "plain");
                ASSERT_TRUE(sealed.isSuccess());
                EXPECT_EQ(sealed.value(), "plain");
            }},
        {"Workspace",
            [] {
                // The shared workspace takes the folder the defaults name. Its packages go to the
                // cache folder, here a private one, like the defaults themselves.
                static const testsupport::TempFolder home("defaults-workspace");
                const auto chosen = home.path() / "chosen";
                std::filesystem::create_directories(chosen);
                setenv("XDG_CACHE_HOME", (home.path() / "cache").c_str(), 1);
                platform::UserDefaults::setStorageFolder(home.path() / "defaults");
                platform::UserDefaults::standard()->set(std::string(Workspace::directoryDefaultsKey), chosen.string());
                platform::UserDefaults::standard()->synchronize();
                EXPECT_EQ(Workspace::shared().url(), chosen);
                EXPECT_EQ(&Workspace::shared(), &Workspace::shared());
            }},
        {"ContentData",
            [] {
                const ContentData content;
                EXPECT_TRUE(content.contentDataDictionaries.empty() && content.entriesByID.empty());
                EXPECT_FALSE(
                    content.offers || content.tradeInDevices || content.offerLookups || content.defaultTradeInLookup);
                EXPECT_TRUE(content.config.flags.defaultToMonthlyOffers && content.config.flags.showOfferGroupNames
                    && content.config.flags.showMonthlyAndInFullOfferSeparately);
            }},
        {"ContentDataDictionary",
            [] {
                const ContentDataDictionary dictionary;
                EXPECT_FALSE(
                    dictionary.value || dictionary.entries || dictionary.dictionaries || dictionary.imageArray);
            }},
        {"ContentDataEntry",
            [] {
                const ContentDataEntry entry;
                EXPECT_FALSE(entry.customIdentifier || entry.value || entry.imageArray || entry.collection
                    || entry.collectionItemEntries);
            }},
        {"ContentEntityTagMap",
            [] {
                const ContentEntityTagMap map;
                QVXContentRequest request;
                request.geo = {"US"};
                EXPECT_FALSE(map.eTag(request).has_value());
            }},
        {"EnvironmentContentProvider",
            [] {
                // One provider for the process, pointed at the asking package; nothing set yet.
                const auto package = Package::make();
                const auto provider = EnvironmentContentProvider::provider(package);
                EXPECT_EQ(provider->package(), package);
                // No published value and no custom entry: one dictionary, of published values, empty.
                const auto dictionaries = provider->subdictionaries();
                ASSERT_EQ(dictionaries.size(), 1u);
                EXPECT_EQ(dictionaries.front().identifier, "environment.publishedValues");
                EXPECT_TRUE(dictionaries.front().entries->empty() && dictionaries.front().dictionaries->empty());
                EXPECT_FALSE(provider->customEntry("anything").has_value());
                testsupport::drainMainLoop();
            }},
        {"EnvironmentContentProvider::CustomEntryDescriptor",
            [] {
                // A custom entry moves its target onto the asking provider's product unless told not to.
                const EnvironmentContentProvider::CustomEntryDescriptor descriptor;
                EXPECT_EQ(descriptor.identifier, "");
                EXPECT_TRUE(descriptor.collectionEntries.empty());
                EXPECT_TRUE(descriptor.replaceForCurrentDevice);
                EXPECT_EQ(descriptor.contentType, EnvironmentContentProvider::ContentType::content);
            }},
        {"PackageContentProvider",
            [] {
                const auto provider = PackageContentProvider::make(Package::make());
                EXPECT_FALSE(provider->bindingIdentifier() || provider->productIdentifier() || provider->qrCodeUrl()
                    || provider->contentConfiguration());
                EXPECT_FALSE(static_cast<bool>(provider->textCollectionBuilder()));
                testsupport::drainMainLoop();
            }},
        {"SimulatorBridge",
            [] {
                const testsupport::TempFolder folder("defaults-bridge");
                const auto first
                    = SimulatorBridgeInbox::make(folder.path() / "a", SimulatorBridge::HostApp::scovel, 0.1);
                const auto second
                    = SimulatorBridgeInbox::make(folder.path() / "b", SimulatorBridge::HostApp::scovel, 0.1);
                EXPECT_NE(first->identifier(), second->identifier());
                EXPECT_TRUE(first->receivedMessages().empty());
                EXPECT_EQ(SimulatorBridge::messagesForQVB, "messagesForQVB");
                EXPECT_EQ(SimulatorBridge::messagesForScovel, "messagesForScovel");
                testsupport::drainMainLoop();
            }},
        {"Country.empty", [] { EXPECT_TRUE(isEmptyCountry(Country::empty())); }},
    };
    return rows;
}

TEST(ContentDefaults, NewInstancesStartFromTheDeclaredDefaults)
{
    for (const auto& row : defaultsRows()) {
        SCOPED_TRACE(row.type);
        row.check();
    }
}

TEST(ContentDefaults, SharedPlaceholdersAreCopiedOrSharedAsDeclared)
{
    // The United States is copied into each holder: changing one copy changes nothing else.
    const auto first = std::make_shared<PackageSettings>();
    const auto second = std::make_shared<PackageSettings>();
    first->modifyCountries([](auto& countries) { countries.front().countryName = "Changed"; });
    EXPECT_TRUE(isUnitedStates(second->countries().front()));
    EXPECT_TRUE(isUnitedStates(Country::unitedStates()));

    // The store placeholder likewise.
    Store::setDefaultStore(Store::empty());
    const auto package = Package::make();
    const auto other = Package::make();
    auto changed = package->store();
    changed.storeName = "Elsewhere";
    package->setStore(changed);
    EXPECT_EQ(other->store().storeName, "");
    EXPECT_EQ(Store::empty().storeName, "");
    EXPECT_TRUE(isUnitedStates(other->store().country));
    EXPECT_EQ(other->store().defaultLocale, "en_US");

    // The project placeholder is one immutable object that every holder refers to.
    const auto component = Component::make(ComponentManifest().identifier);
    const auto page = Page::make(PageManifest().identifier);
    EXPECT_EQ(component->settings->quelmProject(), QuelmProject::empty());
    EXPECT_EQ(page->settings->quelmProject(), QuelmProject::empty());
    EXPECT_EQ(first->quelmProject(), QuelmProject::empty());
    static_assert(std::is_const_v<std::remove_reference_t<decltype(*QuelmProject::empty())>>);

    // The version of the running program is made once.
    EXPECT_EQ(&AppVersionInfo::current(), &AppVersionInfo::current());
}

} // namespace
