#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "content/backend/QVXContentRequest.h"
#include "content/backend/QVXContentResponse.h"
#include "content/contentdata/ContentEntityTagMap.h"
#include "content/dataservices/DataBrowserRecords.h"
#include "content/package/PackageContentServices.h"
#include "foundation/coding/Codable.h"
#include "foundation/core/AnyError.h"
#include "foundation/core/Result.h"
#include "foundation/future/Future.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/ui/description/Binding.h"

namespace foundation::coding {
struct DecodeOptions;
}
namespace foundation::network {
class Response;
}

namespace vitrane::core {

class ActivityProgress;
class ContentArchiveService;
class NetworkRequestManager;
class Package;
struct ContentDataDictionary;
struct Country;

// The process-wide service that fetches the product, accessory and country content a package
// binds, checks whether it changed on the server, and hands it to the package: the responses are
// published (contentData, then contentFetched, then activeContent), the package rebuilds its
// content per locale, and its assets are inventoried and downloaded.
//
// Threads: the published properties belong to the main queue (read and assign them there; the
// service's own assignments always run there). Fetches run on the request manager's response
// queue and the thread pool; their handling runs on the main queue. Completions are called exactly
// once: on the main queue after a handling, on the fetch's thread after a failed fetch.
class BindingBrowserService : public platform::ObservableObject,
                              public BindingBrowserServicing,
                              public std::enable_shared_from_this<BindingBrowserService> {
public:
    using Responses = std::vector<QVXContentResponse>;
    using Done = std::monostate;
    using Completion = BindingBrowserServicing::Completion;
    using Failure = std::optional<foundation::AnyError>;
    using ContentResult = foundation::Result<Responses, foundation::AnyError>;
    using Progress = std::shared_ptr<ActivityProgress>;
    using ListBinding = platform::ui::Binding<std::vector<std::string>>;
    using StatusCompletion = std::function<void(std::optional<std::string>)>;
    template <typename T> using Published = platform::Published<T>;

    static constexpr std::string_view notConfiguredMessage = "The Binding Browser Service is not configured.";

    // Unconfigured: no request manager, no archive service, browsing "United States" only.
    // Made with std::make_shared.
    BindingBrowserService();
    ~BindingBrowserService() override;
    // Made once on first use and registered as the packages' binding browser.
    static const std::shared_ptr<BindingBrowserService>& shared();

    // Replaces both; requests already started keep what they read.
    void configure(std::shared_ptr<NetworkRequestManager> networkManager,
        std::shared_ptr<ContentArchiveService> contentArchiveService);
    std::shared_ptr<NetworkRequestManager> networkManager() const;
    std::shared_ptr<ContentArchiveService> contentArchiveService() const;
    // The manager, or none after the error event that says the service is not configured.
    std::shared_ptr<NetworkRequestManager> configuredManager() const;

    // The entity tag of the last main content per geography and project (package fetches only).
    ContentEntityTagMap& contentEntityTagMap() { return contentEntityTagMap_; }
    // Decodes a stored "data.json".
    const foundation::coding::DecodeOptions& decoder() const { return *decoder_; }

    // ---- browsing state (main queue); anyone may replace these lists
    const Published<std::vector<std::string>>& productFamilies() const { return productFamilies_; }
    void setProductFamilies(std::vector<std::string> list) { productFamilies_ = std::move(list); }
    const Published<std::vector<std::string>>& accessories() const { return accessories_; }
    void setAccessories(std::vector<std::string> list) { accessories_ = std::move(list); }
    const Published<std::vector<std::string>>& quelmProductsToUse() const { return quelmProductsToUse_; }
    void setQuelmProductsToUse(std::vector<std::string> list) { quelmProductsToUse_ = std::move(list); }
    const Published<std::vector<std::string>>& productFamiliesToUse() const { return productFamiliesToUse_; }
    void setProductFamiliesToUse(std::vector<std::string> list) { productFamiliesToUse_ = std::move(list); }
    const Published<std::vector<std::string>>& accessoriesToUse() const { return accessoriesToUse_; }
    void setAccessoriesToUse(std::vector<std::string> list) { accessoriesToUse_ = std::move(list); }
    // Country names; ["United States"] at first. A direct assignment inserts nothing.
    const Published<std::vector<std::string>>& countriesToUse() const { return countriesToUse_; }
    void setCountriesToUse(std::vector<std::string> list) { countriesToUse_ = std::move(list); }
    // Declared for a browsing interface; nothing fills it.
    const std::vector<DataBrowserProducts>& fetchedProducts() const { return fetchedProducts_; }

    // ---- published by the service alone
    // The responses of the last handled fetch (accessories3PP rewritten); absent until then.
    const Published<std::optional<Responses>>& contentData() const { return contentData_; }
    // The handled response of the package's current locale; an empty response at first.
    const Published<QVXContentResponse>& activeContent() const { return activeContent_; }
    const Published<bool>& contentFetched() const { return contentFetched_; }
    // Each assigns on the main queue (at once when called there) and completes once assigned.
    foundation::Future<Done> setContentData(std::optional<Responses> contentData);
    foundation::Future<Done> setActiveContent(QVXContentResponse activeContent);
    foundation::Future<Done> setContentFetched(bool contentFetched);

    // ---- queries
    // Replaces the list kept under the package identifier's text.
    void recordContentArchives(std::string packageIdentifier, std::vector<std::filesystem::path> urls);

    // ---- fetching
    // One main request (and one accessory request when asked) per country, concurrently; the
    // first failure drops the others' answers and ends the fetch (logged, completion called,
    // nothing handled). Otherwise the answers are handled: merging when filter keys were given
    // and the list is not empty, assets downloaded when asked. contentFetched is cleared on the
    // main queue first. Call it with the package on the main queue.
    void fetchPackageContent(const std::shared_ptr<Package>& package, std::vector<Country> countries, bool asPreview,
        std::optional<std::vector<std::string>> filterKeys, bool shouldIncludeAccessories, bool shouldIncludeAssets,
        Progress progress, Completion completion) override;

    // ---- content status
    // The "Etag" header of the response, its name compared without regard to case.
    static std::optional<std::string> entityTag(const foundation::network::Response& response);

    // ---- handling
    // On the main queue: publishes the responses (accessories3PP rewritten), has the archive
    // service (if any) download and locate their archives, has the package update its content,
    // then inventories and downloads its assets and, for fresh content, the accessories' media.
    // The first failure is logged and ends it; the completion is called once either way.
    void handleRawContent(const std::shared_ptr<Package>& package, std::vector<Country> countries,
        std::vector<QVXContentResponse> contentData, bool merging, bool shouldDownloadAssets, bool isFreshContent,
        Progress progress, Completion completion) override;
    // Downloads each archive with a valid address concurrently under a "Get Content Archives"
    // child node (total: every archive); the first failure, after all have ended.
    static foundation::Future<Failure> downloadContentArchives(
        std::shared_ptr<ContentArchiveService> service, std::vector<QVXAssetArchive> archives, Progress progress);
    // Records the archives' local files for the package in the shared service, one after the
    // other; the first failure ends it with nothing recorded, and an empty result records nothing.
    static foundation::Future<Failure> resolveLocalContentArchives(std::vector<QVXAssetArchive> archives,
        std::shared_ptr<Package> package, std::shared_ptr<ContentArchiveService> service);

    // ---- the requests
    // The product content of the request, each response stamped with the answer's entity tag;
    // nothing when the request makes no endpoint. Shown as "Getting content".
    foundation::Future<ContentResult> fetchMainContent(const QVXContentRequest& request,
        const std::shared_ptr<Package>& package, bool shouldDownloadAssets,
        std::shared_ptr<NetworkRequestManager> networkManager, Progress progress);
    // The content of the request's non-empty accessory part numbers; nothing without a geography
    // or part numbers. Shown as "Getting accessory data".
    foundation::Future<ContentResult> fetchAccessoryContent(const QVXContentRequest& request,
        const std::shared_ptr<Package>& package, bool shouldDownloadAssets,
        std::shared_ptr<NetworkRequestManager> networkManager, Progress progress);
    // Downloads the images and videos the accessories of contentData name, ignoring the local
    // cache; nothing when there is no content.
    foundation::Future<Failure> downloadAccessoryAssets(std::shared_ptr<Package> package);

private:
    // The builder's reads of the recorded archives and its single-request fetch
    // (content/builder/BindingBrowserQueries.h, content/builder/InspectorContent.h).
    friend std::map<std::string, std::vector<std::filesystem::path>> contentArchives(
        const BindingBrowserService& service);
    friend void fetchContent(BindingBrowserService& service, QVXContentRequest request,
        const std::shared_ptr<Package>& package, bool shouldDownloadAssets, Progress progress, Completion completion);

    // The main request followed by the recording of its entity tag.
    foundation::Future<ContentResult> fetchAndRecordMainContent(const QVXContentRequest& request,
        const std::shared_ptr<Package>& package, std::shared_ptr<NetworkRequestManager> manager, Progress progress,
        std::shared_ptr<const std::atomic<bool>> cancelled);
    void recordEntityTag(const QVXContentRequest& request, const Responses& responses);

    mutable std::mutex mutex_;
    std::map<std::string, std::vector<std::filesystem::path>> contentArchives_;
    ContentEntityTagMap contentEntityTagMap_;
    std::shared_ptr<NetworkRequestManager> networkManager_;
    std::shared_ptr<ContentArchiveService> contentArchiveService_;
    const std::unique_ptr<const foundation::coding::DecodeOptions> decoder_;

    Published<std::vector<std::string>> productFamilies_{this};
    Published<std::vector<std::string>> accessories_{this};
    Published<std::vector<std::string>> quelmProductsToUse_{this};
    Published<std::vector<std::string>> productFamiliesToUse_{this};
    Published<std::vector<std::string>> accessoriesToUse_{this};
    Published<std::vector<std::string>> countriesToUse_;
    Published<std::optional<Responses>> contentData_{this};
    Published<QVXContentResponse> activeContent_;
    Published<bool> contentFetched_{this, false};
    std::vector<DataBrowserProducts> fetchedProducts_;
};

} // namespace vitrane::core
