#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/assets/ImageService.h"
#include "content/backend/Country.h"
#include "content/backend/Endpoint.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/QVXContentResponse.h"
#include "content/components/Component.h"
#include "content/components/ComponentManifest.h"
#include "content/contentdata/ContentData.h"
#include "content/contentdata/ContentEntityTagMap.h"
#include "content/dataservices/BindingBrowserService.h"
#include "content/dataservices/Experience.h"
#include "content/dataservices/QuelmProject.h"
#include "content/dataservices/SystemDataService.h"
#include "content/files/FolderContentsPublisher.h"
#include "content/package/Package.h"
#include "content/package/PackageManifest.h"
#include "content/pages/Page.h"
#include "content/pages/PageManifest.h"
#include "content/support/ActivityProgress.h"
#include "content/support/AppVersionInfo.h"
#include "content/timers/AutoTimeoutTimer.h"
#include "platform/dispatch/DispatchTime.h"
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
        {"AppVersionInfo", [] { EXPECT_EQ(&AppVersionInfo::current(), &AppVersionInfo::current()); }},
        {"AutoTimeoutTimer", [] { EXPECT_TRUE(AutoTimeoutTimer::make()->isEnabled()); }},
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
