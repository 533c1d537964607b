#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "content/backend/Country.h"
#include "content/backend/QVXContentRequest.h"
#include "content/dataservices/Store.h"
#include "content/model/PackageStatus.h"
#include "content/model/Product.h"
#include "content/package/Asset.h"
#include "content/package/PackageContentData.h"
#include "content/package/PackageError.h"
#include "content/package/PackageFolderFormat.h"
#include "content/package/PackageManifest.h"
#include "content/package/PackageSettings.h"
#include "content/package/PreviewCanvasSettings.h"
#include "content/support/AppVersionInfo.h"
#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"
#include "foundation/future/Future.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"

namespace boost::json {
class object;
}
namespace vitrane::ui {
class ContentActionStore;
class EventTracker;
class StateProperty;
class StyleSheetStore;
class ViewData;
} // namespace vitrane::ui

namespace vitrane::core {

class ActivityProgress;
class Component;
class Page;
struct LocalPersistentPackageData;
struct RuntimePreviewSettings;

// Posted (with the package's folder, when it has one) after a view switched the package's locale,
// so that what shows localised content refreshes.
inline constexpr std::string_view localeRefreshNotification = "LocaleOverlayModel.refreshForLocale";

// A content package in memory: manifest, pages, assets, texts, properties, settings, status, the
// runtime selections that decide what it shows and the bound content of each locale. Shared and
// observed; no lock: its published fields are assigned on the main thread once it is handed out
// (loading fills a package no view observes yet, on any one thread).
class Package : public platform::ObservableObject,
                public ContentRequestSource,
                public std::enable_shared_from_this<Package> {
public:
    using Settings = PackageSettings;
    using PreviewCanvasSettings = core::PreviewCanvasSettings;
    using DataInspectorFilter = core::DataInspectorFilter;
    using Status = PackageStatus;
    using FileNames = PackageFileNames;
    using Done = std::monostate;
    using Failure = std::optional<foundation::AnyError>;
    using ProductsByCountry = std::unordered_map<Country, std::vector<Product>>;
    using StateProperties = std::map<std::string, std::shared_ptr<ui::StateProperty>>;

    static constexpr std::string_view typeIdentifier = "com.vastel.vitrane.package";
    static constexpr std::string_view heroProductChangedNotification = "Package.heroProductChanged";
    static constexpr std::string_view contentRefreshedNotification = "Package.contentRefreshed";
    static constexpr std::string_view activityItemsNotification = "Package.activityItems";

    // A new package: a new manifest, local status, the default store and settings.
    Package();
    ~Package() override;
    static std::shared_ptr<Package> make();

    // ---- loading and closing (PackageLoading.cpp)
    using Loaded = foundation::Result<std::shared_ptr<Package>, foundation::AnyError>;
    // Reads the package folder off the main thread (its assets are scanned on the main queue, so
    // the main loop must run): manifest, strings and properties are required; local data,
    // settings and page identifiers files override what the properties held. No pages: the
    // caller adds them. The first failure, unchanged.
    static foundation::Future<Loaded> load(std::filesystem::path url);
    // The strings file the manifest names in the folder; an object of texts, else empty.
    Failure readStrings(const std::filesystem::path& folder);
    // Takes the properties file's bytes and applies the local data entry when it decodes (none
    // when missing or unreadable); fails only for text that is not JSON.
    foundation::Result<std::optional<LocalPersistentPackageData>, foundation::AnyError> readProperties(
        std::string_view bytes);
    // Drops the custom content providers and the pages' decoded trees, then cuts the package's
    // content providers loose (they serve an empty package from then on).
    void close();
    // "name", "description", "countries", "pages" and "page_identifiers".
    boost::json::object summary() const;

    // ---- stored fields
    bool hasComponents = false;
    PackageManifest manifest;
    std::vector<Asset> assets;
    // Changed only by addPages/removePage and loaders.
    const std::vector<std::shared_ptr<Page>>& pages() const { return pages_; }
    std::vector<foundation::UUID> pageIdentifiers;
    std::map<std::string, std::string> strings;
    const boost::json::object& properties() const { return *properties_; }
    void setProperties(boost::json::object properties);
    std::vector<Website> websites;
    std::optional<std::filesystem::path> url;
    std::int64_t contentVersion = 0;
    bool isNewerFormatThanServer = false;
    std::map<std::string, std::shared_ptr<Package>> packageSnapshots;
    std::optional<std::string> previewArchiveId;
    std::shared_ptr<Package> previewOfPackage;
    std::optional<foundation::UUID> duplicateOfPackage;
    std::shared_ptr<ui::StyleSheetStore> style;
    std::vector<std::string> styleSelectors;
    bool isUpdatingContent = false;
    std::vector<std::string> productPriceCodes;
    AppVersionInfo creatorVersion = AppVersionInfo::current();
    // The status last assigned; may also be set on its own.
    Status pendingPackageStatus = Status::draft;
    std::string hostDeviceMPN;
    std::string hostDevicePMID;
    double personalizedComparePollingInterval = 0;
    std::shared_ptr<ui::ContentActionStore> contentActionStore;

    // Weak: the package never keeps its receiver alive. Setting it also makes it the tracker of
    // the shared analytics front (none removes that one's too).
    std::shared_ptr<ui::EventTracker> tracker() const { return tracker_.lock(); }
    void setTracker(const std::shared_ptr<ui::EventTracker>& tracker);

    // ---- published fields
#define VITRANE_PACKAGE_FIELD(Type, name, Name)                                                                        \
    const Type& name() const                                                                                           \
    {                                                                                                                  \
        return name##_.get();                                                                                          \
    }                                                                                                                  \
    platform::Published<Type>::Publisher name##Publisher() const                                                       \
    {                                                                                                                  \
        return name##_.publisher();                                                                                    \
    }

    VITRANE_PACKAGE_FIELD(std::shared_ptr<PreviewCanvasSettings>, canvasSettings, CanvasSettings)
    void setCanvasSettings(std::shared_ptr<PreviewCanvasSettings> settings)
    {
        canvasSettings_ = std::move(settings);
    }
    VITRANE_PACKAGE_FIELD(std::shared_ptr<Settings>, settings, Settings)
    void setSettings(std::shared_ptr<Settings> settings)
    {
        settings_ = std::move(settings);
    }
    // Moving from local to draft turns the local pages and components into drafts; every
    // assignment then sets pendingPackageStatus.
    VITRANE_PACKAGE_FIELD(Status, status, Status)
    void assignStatus(Status status);
    std::optional<foundation::UUID> previewPackageID() const override
    {
        return previewPackageID_.get();
    }
    platform::Published<std::optional<foundation::UUID>>::Publisher previewPackageIDPublisher() const
    {
        return previewPackageID_.publisher();
    }
    void setPreviewPackageID(std::optional<foundation::UUID> identifier)
    {
        previewPackageID_ = identifier;
    }
    VITRANE_PACKAGE_FIELD(std::string, currentLocale, CurrentLocale)
    void setCurrentLocale(std::string locale)
    {
        currentLocale_ = std::move(locale);
    }
    VITRANE_PACKAGE_FIELD(std::shared_ptr<DataInspectorFilter>, dataInspectorFilter, DataInspectorFilter)
    void setDataInspectorFilter(std::shared_ptr<DataInspectorFilter> filter)
    {
        dataInspectorFilter_ = std::move(filter);
    }
    // Every assignment, of the same store too, resets currentLocale to the store's default locale
    // and the data inspector's country to the store's.
    VITRANE_PACKAGE_FIELD(Store, store, Store)
    void setStore(Store store);
    // A list that differs (order counts) posts heroProductChangedNotification with the new list.
    VITRANE_PACKAGE_FIELD(std::vector<Product>, heroProducts, HeroProducts)
    void setHeroProducts(std::vector<Product> products);
    std::vector<Product> accessories() const override
    {
        return accessories_.get();
    }
    platform::Published<std::vector<Product>>::Publisher accessoriesPublisher() const
    {
        return accessories_.publisher();
    }
    void setAccessories(std::vector<Product> products)
    {
        accessories_ = std::move(products);
    }
    VITRANE_PACKAGE_FIELD(bool, isLindrel, IsLindrel)
    void setIsLindrel(bool value)
    {
        isLindrel_ = value;
    }
    VITRANE_PACKAGE_FIELD(std::string, zmmDeviceType, ZmmDeviceType)
    void setZmmDeviceType(std::string type)
    {
        zmmDeviceType_ = std::move(type);
    }
    VITRANE_PACKAGE_FIELD(ProductsByCountry, availableHeroProducts, AvailableHeroProducts)
    void setAvailableHeroProducts(ProductsByCountry products)
    {
        availableHeroProducts_ = std::move(products);
    }
    VITRANE_PACKAGE_FIELD(ProductsByCountry, availableAccessories, AvailableAccessories)
    void setAvailableAccessories(ProductsByCountry products)
    {
        availableAccessories_ = std::move(products);
    }
    VITRANE_PACKAGE_FIELD(StateProperties, stateProperties, StateProperties)
    void setStateProperties(StateProperties properties)
    {
        stateProperties_ = std::move(properties);
    }
#undef VITRANE_PACKAGE_FIELD

    // ---- derived values
    const foundation::UUID& identifier() const
    {
        return manifest.identifier;
    }
    std::string identifierString() const
    {
        return manifest.identifier.uuidString();
    }
    foundation::UUID effectiveIdentifier() const
    {
        return previewPackageID().value_or(manifest.identifier);
    }
    const Country& country() const
    {
        return store().country;
    }
    std::optional<std::filesystem::path> assetsURL() const;
    std::optional<std::filesystem::path> dataURL() const;
    std::optional<std::filesystem::path> queryURL() const;

    // ---- assets, websites and pages
    // The websites folder the manifest names; websites stay as they are when it is missing or
    // cannot be listed.
    void loadWebsites(const std::filesystem::path& packageFolder);
    // Copies the attachments into "Attachments" of the folder; completes with the first failure.
    foundation::Future<Failure> writeAttachments(const std::filesystem::path& packageFolder) const;
    void addPages(const std::vector<std::shared_ptr<Page>>& pages);
    std::shared_ptr<Page> page(const foundation::UUID& identifier) const;
    std::shared_ptr<Component> component(const foundation::UUID& identifier) const;
    std::vector<std::shared_ptr<Component>> allComponents() const;
    void forEachViewData(const std::function<void(ui::ViewData&)>& visit) const;

    // ---- saving (PackageSaving.cpp)
    // The whole package into `url` (which a package never written has not: -3003, nothing
    // written); meant for the main thread. The first failure ends it; what was written stays.
    foundation::Future<Failure> write(bool withContentData, bool combinedContentFile);
    // "properties.json" with a fresh local data entry (kept in the properties too).
    Failure writeProperties(const std::filesystem::path& folder);
    Failure writeSettings(const std::filesystem::path& folder);
    // Greatest upper-case text first; the package's own list keeps its order.
    Failure writePageIdentifiers(const std::filesystem::path& folder);
    // Makes the named folder in the folder when nothing is there (no parents).
    static Failure ensureSubfolder(std::string_view name, const std::filesystem::path& folder);

    // ---- content per locale
    // Every locale's content: what needs all of them asks here, which first reads the locales the
    // first lookup left for later (contentData reads only the asked one).
    PackageContentData::ContentMap& contentDataForAllLocales()
    {
        return content_.allLocales();
    }
    // Whether the locale's content is in memory, reading nothing.
    bool isContentDataLoaded(const std::string& localeID) const
    {
        return content_.isLoaded(localeID);
    }
    std::map<std::string, std::string>& contentDataForAllLocalesEncoded()
    {
        return content_.contentDataForAllLocalesEncoded;
    }
    std::map<std::string, std::vector<QVXAssetArchive>>& contentArchives()
    {
        return content_.contentArchives;
    }
    std::unordered_map<Country, std::string>& archiveBuildInstructions()
    {
        return content_.archiveBuildInstructions;
    }
    const std::vector<ContentDataDictionary>& locallySourcedData() const
    {
        return content_.locallySourcedData();
    }
    const PackageContentData::ProviderMap& customContentProviders() const
    {
        return content_.customContentProviders();
    }

    void loadContentData(const std::optional<std::string>& localeID = std::nullopt);
    // The locale's content, read when missing. The first lookup reads only its locale; the others
    // are read on the main queue's idle turns (after the frames waiting to be drawn) or as soon as
    // something asks for every locale, whichever comes first.
    std::shared_ptr<ContentData> contentData(const std::string& localeID);
    std::shared_ptr<ContentData> currentContentData()
    {
        return contentData(currentLocale());
    }
    Failure writeContentData(const std::filesystem::path& folder, bool combinedContentFile);
    void applyLocallySourcedData(std::vector<ContentDataDictionary> dictionaries);
    // Keeps the provider under its identifier (replacing one of the same identifier). When it has
    // entry descriptors, a walk queued on the main queue gives every descendant of the node (not
    // the node itself) the node's provider identifiers and then the provider's.
    void addCustomContentProvider(
        const std::shared_ptr<CustomContentProvider>& provider, const std::shared_ptr<ui::ViewData>& viewData);
    static std::map<std::string, std::string> stringsFromContent(const ContentData::DictionaryList& dictionaries)
    {
        return PackageContentData::stringsFromContent(dictionaries);
    }

    // ---- content updates and dynamic keys (PackageContentUpdates.cpp)
    using UpdateCompletion = std::function<void()>;
    // The identifiers of the dynamic entries the views bind (by a binding's last component) and
    // of the dynamic entries of the local dictionaries; in no defined order.
    std::vector<std::string> allDynamicKeys();
    // This package's request for its store's country: dynamic keys, accessories, the identifier.
    // Keeps the package's runtime selections in the process-wide table.
    QVXContentRequest contentRequest(bool asPreview);
    // Keeps "data.json" and "query.json" beside the package (each replaced whole; failures
    // ignored), then hands the responses to the service to merge.
    void applyContentResponses(std::vector<QVXContentResponse> responses, const QVXContentRequest& request,
        bool isFreshContent, std::shared_ptr<ActivityProgress> progress, UpdateCompletion completion = {});
    // Applies the responses per locale (merged into what is there, or replacing it) and the
    // content's strings. Done on the main queue, where views read the maps: at once when called
    // there, else later; the future completes once applied.
    foundation::Future<Done> updatePackageContent(std::vector<QVXContentResponse> responses, bool merging);

    // ---- ContentRequestSource
    bool isPreAnnounce() const override;
    std::int64_t quelmProjectId() const override;
    std::string quelmProduct() const override;
    std::vector<DeviceType> contentClassFilters() const override;
    foundation::UUID manifestIdentifier() const override
    {
        return manifest.identifier;
    }

    // ---- locales and local selections
    // Shows the locale when the store supports it: its content's strings are merged in (texts
    // already held stay) and "LocaleOverlayModel.localeChanged" is posted with it. Otherwise
    // localeNotAvailable naming the store's country, and nothing changes.
    std::optional<PackageError> switchToLocale(const std::string& locale);
    // The store's locale after the current one (wrapping); nothing when the current one is not
    // among them.
    std::optional<PackageError> switchToNextLocale();
    // The next locale for an empty text; a failure goes to the package error handler, if any.
    void selectLocale(const std::string& locale);
    // Re-picks the store when its country is not among the settings' countries.
    void checkStoreCountry();
    // The country's store first by "<number> <name>" (digits by value), or the default store;
    // kept when a real store of that country is already shown.
    void setCountry(const Country& country);
    // Applies the saved selections of this package, or selections built from itself.
    void readLocalSettings();
    void applyRuntimePreviewSettings(RuntimePreviewSettings settings);
    static constexpr std::string_view localeChangedNotification = "LocaleOverlayModel.localeChanged";
    // The local data in the server's internal-properties text; none (and an error event when the
    // text is not JSON) when it holds none that decodes.
    static std::optional<LocalPersistentPackageData> localData(std::string_view internalProperties);

private:
    // The builder's editing takes pages out and local data off (content/builder/PackageEditing.h,
    // content/builder/PackageContentEditing.h).
    friend void removePage(Package& package, const Page& page);
    friend void removeLocallySourcedData(Package& package, std::vector<ContentDataDictionary> dictionaries);

    // Runs the store's country check for the settings held now and for every later settings
    // object: a new package watches from the start, a loaded one once it is read.
    void watchSettings();
    void statusDidChange(Status old);
    void storeDidChange();
    void heroProductsDidChange(const std::vector<Product>& old);
    PackageContentData::Location contentLocation() const;
    // Reads the locales the first lookup left, on an idle turn of the main loop.
    void queueRemainingLocales();

    std::vector<std::shared_ptr<Page>> pages_;
    std::unique_ptr<boost::json::object> properties_;
    std::weak_ptr<ui::EventTracker> tracker_;
    PackageContentData content_;
    bool remainingLocalesQueued_ = false;

    platform::Published<std::shared_ptr<PreviewCanvasSettings>> canvasSettings_{
        this, std::make_shared<PreviewCanvasSettings>()};
    platform::Published<std::shared_ptr<Settings>> settings_{this, std::make_shared<Settings>()};
    platform::Published<Status> status_{this, Status::local};
    platform::Published<std::shared_ptr<DataInspectorFilter>> dataInspectorFilter_{
        this, std::make_shared<DataInspectorFilter>()};
    platform::Published<std::optional<foundation::UUID>> previewPackageID_{this};
    platform::Published<std::string> currentLocale_{this, "en_US"};
    platform::Published<Store> store_{this, Store::defaultStore()};
    platform::Published<std::vector<Product>> heroProducts_{this};
    platform::Published<std::vector<Product>> accessories_{this};
    platform::Published<bool> isLindrel_{this, false};
    platform::Published<std::string> zmmDeviceType_{this};
    platform::Published<ProductsByCountry> availableHeroProducts_{this};
    platform::Published<ProductsByCountry> availableAccessories_{this};
    platform::Published<StateProperties> stateProperties_{this};
    platform::AnyCancellable settingsWatch_;
};

} // namespace vitrane::core
