#include "content/bindingbrowser/BindingBrowserService.h"

#include <algorithm>
#include <cassert>

#include "content/assets/ImageService.h"
#include "content/backend/Country.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/contentdata/ContentData.h"
#include "content/package/Package.h"
#include "foundation/coding/Decoder.h"
#include "foundation/dispatch/Executor.h"
#include "foundation/network/URL.h"
#include "platform/dispatch/DispatchQueue.h"

namespace vitrane::core {

namespace {

QVXContentResponse emptyActiveContent()
{
    QVXContentResponse response;
    response.labelsDictionaries = std::vector<ContentDataDictionary>{};
    response.accessories3PP = std::nullopt;
    response.assetArchives = std::vector<QVXAssetArchive>{};
    return response;
}

// Assigns on the main queue: at once when already there, else in a block queued there.
template <typename Assign> foundation::Future<std::monostate> assignOnMain(Assign assign)
{
    if (platform::DispatchQueue::isMainThread()) {
        assign();
        return foundation::Future<std::monostate>::withValue({});
    }
    return foundation::Future<std::monostate>::run(foundation::Dispatch::main, [assign = std::move(assign)] {
        assign();
        return std::monostate{};
    });
}

} // namespace

BindingBrowserService::BindingBrowserService()
    : decoder_(std::make_unique<foundation::coding::DecodeOptions>())
    , countriesToUse_(this, std::vector<std::string>{Country::unitedStates().countryName})
    , activeContent_(this, emptyActiveContent())
{
}

BindingBrowserService::~BindingBrowserService() = default;

const std::shared_ptr<BindingBrowserService>& BindingBrowserService::shared()
{
    static const std::shared_ptr<BindingBrowserService> service = [] {
        auto made = std::make_shared<BindingBrowserService>();
        BindingBrowserServicing::setShared(made);
        return made;
    }();
    return service;
}

void BindingBrowserService::configure(
    std::shared_ptr<NetworkRequestManager> networkManager, std::shared_ptr<ContentArchiveService> contentArchiveService)
{
    const std::lock_guard lock(mutex_);
    networkManager_ = std::move(networkManager);
    contentArchiveService_ = std::move(contentArchiveService);
}

std::shared_ptr<NetworkRequestManager> BindingBrowserService::networkManager() const
{
    const std::lock_guard lock(mutex_);
    return networkManager_;
}

std::shared_ptr<ContentArchiveService> BindingBrowserService::contentArchiveService() const
{
    const std::lock_guard lock(mutex_);
    return contentArchiveService_;
}

foundation::Future<BindingBrowserService::Done> BindingBrowserService::setContentData(
    std::optional<Responses> contentData)
{
    return assignOnMain(
        [self = shared_from_this(), contentData = std::move(contentData)] { self->contentData_ = contentData; });
}

foundation::Future<BindingBrowserService::Done> BindingBrowserService::setActiveContent(
    QVXContentResponse activeContent)
{
    return assignOnMain([self = shared_from_this(), activeContent = std::move(activeContent)] {
        self->activeContent_ = activeContent;
    });
}

foundation::Future<BindingBrowserService::Done> BindingBrowserService::setContentFetched(bool contentFetched)
{
    return assignOnMain([self = shared_from_this(), contentFetched] { self->contentFetched_ = contentFetched; });
}

namespace {

using ArchiveFailure = BindingBrowserService::Failure;

foundation::Future<ArchiveFailure> resolveArchives(std::vector<QVXAssetArchive> archives,
    std::shared_ptr<Package> package, std::shared_ptr<ContentArchiveService> service)
{
    std::vector<std::filesystem::path> located;
    for (const auto& archive : archives) {
        const auto url = foundation::network::URL::fromString(archive.cdnUrl);
        if (!url)
            continue;
        const auto found = co_await service->localArchiveURL(archive.fileName, url->absoluteString(), archive.checkSum);
        if (found.isFailure())
            co_return ArchiveFailure(found.error());
        if (found.value())
            located.push_back(*found.value());
    }
    // An empty result keeps what an earlier run recorded for the package.
    if (!located.empty())
        BindingBrowserService::shared()->recordContentArchives(package->manifest.identifier.uuidString(), located);
    co_return ArchiveFailure();
}

} // namespace

void BindingBrowserService::recordContentArchives(
    std::string packageIdentifier, std::vector<std::filesystem::path> urls)
{
    const std::lock_guard lock(mutex_);
    contentArchives_[std::move(packageIdentifier)] = std::move(urls);
}

foundation::Future<BindingBrowserService::Failure> BindingBrowserService::resolveLocalContentArchives(
    std::vector<QVXAssetArchive> archives, std::shared_ptr<Package> package,
    std::shared_ptr<ContentArchiveService> service)
{
    return resolveArchives(std::move(archives), std::move(package), std::move(service));
}

} // namespace vitrane::core
