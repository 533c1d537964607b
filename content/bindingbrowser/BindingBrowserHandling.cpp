#include <map>
#include <set>

#include "content/assets/ImageService.h"
#include "content/assets/PackageAssetDownload.h"
#include "content/backend/Country.h"
#include "content/bindingbrowser/AssetInventory.h"
#include "content/bindingbrowser/BindingBrowserService.h"
#include "content/model/ContentDataEntry.h"
#include "content/package/Package.h"
#include "content/support/ActivityProgress.h"
#include "content/support/PerformanceMonitor.h"
#include "foundation/dispatch/Executor.h"
#include "foundation/logging/Log.h"
#include "foundation/network/URL.h"
#include "platform/dispatch/DispatchQueue.h"

namespace vitrane::core {

using foundation::Future;
using foundation::logging::Log;

namespace {

using HandlingFailure = BindingBrowserService::Failure;
using HandlingResponses = BindingBrowserService::Responses;

// Third-party accessories become one dictionary that holds the response's accessories.
HandlingResponses rewrittenResponses(HandlingResponses responses)
{
    for (auto& response : responses) {
        ContentDataDictionary thirdParty;
        thirdParty.value = "accessories3PP";
        thirdParty.title = "accessories3PP";
        thirdParty.identifier = "accessories3PP";
        thirdParty.entries = std::vector<ContentDataEntry>{};
        thirdParty.dictionaries = response.accessories;
        response.accessories3PP = std::vector<ContentDataDictionary>{std::move(thirdParty)};
    }
    return responses;
}

// One archive per checksum, a later one replacing an earlier one in its place.
std::vector<QVXAssetArchive> archiveSet(const HandlingResponses& responses)
{
    std::vector<QVXAssetArchive> archives;
    std::map<std::string, std::size_t> byCheckSum;
    for (const auto& response : responses) {
        for (const auto& archive : response.assetArchives.value_or(std::vector<QVXAssetArchive>{})) {
            const auto [found, added] = byCheckSum.emplace(archive.checkSum, archives.size());
            if (added)
                archives.push_back(archive);
            else
                archives[found->second] = archive;
        }
    }
    return archives;
}

Future<std::monostate> updateOnMain(std::shared_ptr<Package> package, HandlingResponses responses, bool merging)
{
    return Future<std::monostate>::resolving(foundation::Dispatch::main,
        [package = std::move(package), responses = std::move(responses), merging](auto resolve) {
            package->updatePackageContent(responses, merging)
                .onComplete(foundation::Dispatch::immediate, [resolve](const auto&) { resolve({}); });
        });
}

Future<std::string> handlingLocaleOnMain(std::shared_ptr<Package> package)
{
    return Future<std::string>::run(
        foundation::Dispatch::main, [package = std::move(package)] { return package->currentLocale(); });
}

Future<std::optional<HandlingResponses>> contentDataOnMain(std::shared_ptr<BindingBrowserService> service)
{
    return Future<std::optional<HandlingResponses>>::run(
        foundation::Dispatch::main, [service = std::move(service)] { return service->contentData().get(); });
}

void finishOnMain(PerformanceCheckpoint checkpoint, BindingBrowserService::Completion completion)
{
    platform::DispatchQueue::main().async([checkpoint = std::move(checkpoint), completion = std::move(completion)] {
        PerformanceMonitor::shared()->end(checkpoint);
        if (completion)
            completion();
    });
}

void failOnMain(const foundation::AnyError& failure, BindingBrowserService::Completion completion)
{
    Log::error("Error in handleRawContent: " + failure.description());
    platform::DispatchQueue::main().async([completion = std::move(completion)] {
        if (completion)
            completion();
    });
}

struct HandlingInputs {
    std::shared_ptr<BindingBrowserService> service;
    std::shared_ptr<Package> package;
    std::vector<Country> countries;
    HandlingResponses contentData;
    bool merging = false;
    bool shouldDownloadAssets = false;
    bool isFreshContent = false;
    BindingBrowserService::Progress progress;
    BindingBrowserService::Completion completion;
};

Future<std::monostate> handle(HandlingInputs in)
{
    const auto checkpoint = PerformanceMonitor::shared()->start("Process raw package content");
    const auto responses = rewrittenResponses(std::move(in.contentData));
    const auto archives = archiveSet(responses);

    if (const auto archiveService = in.service->contentArchiveService()) {
        auto failure = co_await BindingBrowserService::downloadContentArchives(archiveService, archives, in.progress)
                           .resumingOn(foundation::Dispatch::main);
        if (!failure)
            failure = co_await BindingBrowserService::resolveLocalContentArchives(archives, in.package, archiveService)
                          .resumingOn(foundation::Dispatch::main);
        if (failure) {
            failOnMain(*failure, std::move(in.completion));
            co_return std::monostate{};
        }
    }

    co_await in.service->setContentData(responses).resumingOn(foundation::Dispatch::main);
    co_await in.service->setContentFetched(true).resumingOn(foundation::Dispatch::main);
    co_await updateOnMain(in.package, responses, in.merging);
    const auto locale = co_await handlingLocaleOnMain(in.package);
    for (const auto& response : responses) {
        if (response.locale == locale) {
            co_await in.service->setActiveContent(response).resumingOn(foundation::Dispatch::main);
            break;
        }
    }

    if (in.shouldDownloadAssets) {
        if (const auto manager = in.service->networkManager()) {
            const auto identifiers = co_await inventoryAssets(in.package, manager, in.countries, in.progress);
            const auto failure = co_await downloadAssets(in.package, identifiers, in.merging, false, in.progress);
            if (failure) {
                failOnMain(*failure, std::move(in.completion));
                co_return std::monostate{};
            }
        }
    }
    if (in.isFreshContent) {
        const auto failure = co_await in.service->downloadAccessoryAssets(in.package);
        if (failure) {
            failOnMain(*failure, std::move(in.completion));
            co_return std::monostate{};
        }
    }
    finishOnMain(checkpoint, std::move(in.completion));
    co_return std::monostate{};
}

bool isAccessoryMedia(const std::string& type)
{
    return type == "public.image-url" || type == "public.image" || type == "public.video";
}

Future<HandlingFailure> downloadAccessoryMedia(
    std::shared_ptr<BindingBrowserService> service, std::shared_ptr<Package> package)
{
    const auto content = co_await contentDataOnMain(std::move(service));
    if (!content)
        co_return HandlingFailure();
    std::set<std::string> identifiers;
    for (const auto& response : *content) {
        for (const auto& dictionary : response.accessories) {
            for (const auto& entry : dictionary.allEntries()) {
                if (isAccessoryMedia(entry.type))
                    identifiers.insert(entry.identifier);
            }
        }
    }
    co_return co_await downloadAssets(
        std::move(package), std::vector<std::string>(identifiers.begin(), identifiers.end()), false, true, nullptr);
}

// The archive downloads of one call: the first failure is kept, every download runs to its end.
struct ArchiveDownloads {
    std::mutex mutex;
    HandlingFailure failure;
    std::size_t running = 0;
    foundation::Promise<HandlingFailure> promise;

    void finished(const ContentArchiveService::ArchiveDownload& result)
    {
        std::optional<HandlingFailure> outcome;
        {
            const std::lock_guard lock(mutex);
            if (result.isFailure() && !failure)
                failure = result.error();
            if (--running == 0)
                outcome = failure;
        }
        if (outcome)
            promise.complete(std::move(*outcome));
    }
};

Future<HandlingFailure> downloadEach(std::shared_ptr<ContentArchiveService> service,
    std::vector<QVXAssetArchive> archives, BindingBrowserService::Progress progress,
    BindingBrowserService::Progress child)
{
    auto downloads = std::make_shared<ArchiveDownloads>();
    std::vector<Future<ContentArchiveService::ArchiveDownload>> started;
    for (const auto& archive : archives) {
        const auto url = foundation::network::URL::fromString(archive.cdnUrl);
        if (!url)
            continue;
        started.push_back(service->downloadArchive(archive.fileName, url->absoluteString(), archive.checkSum, child)
                              .flatMap([child](const ContentArchiveService::ArchiveDownload& result) {
                                  if (result.isFailure())
                                      return Future<ContentArchiveService::ArchiveDownload>::withValue(result);
                                  return child->advance(1).map([result](const auto&) { return result; });
                              }));
    }
    downloads->running = started.size();
    if (started.empty())
        downloads->promise.complete(HandlingFailure());
    for (auto& download : started)
        download.onComplete(foundation::Dispatch::immediate,
            [downloads](const ContentArchiveService::ArchiveDownload& result) { downloads->finished(result); });
    return downloads->promise.future().map([progress, child](const HandlingFailure& failure) {
        progress->scheduleRemoveChild(child);
        return failure;
    });
}

} // namespace

void BindingBrowserService::handleRawContent(const std::shared_ptr<Package>& package, std::vector<Country> countries,
    std::vector<QVXContentResponse> contentData, bool merging, bool shouldDownloadAssets, bool isFreshContent,
    Progress progress, Completion completion)
{
    HandlingInputs inputs{shared_from_this(), package, std::move(countries), std::move(contentData), merging,
        shouldDownloadAssets, isFreshContent, std::move(progress), std::move(completion)};
    platform::DispatchQueue::main().async([inputs = std::move(inputs)] { handle(inputs); });
}

Future<BindingBrowserService::Failure> BindingBrowserService::downloadContentArchives(
    std::shared_ptr<ContentArchiveService> service, std::vector<QVXAssetArchive> archives, Progress progress)
{
    // Archives without a valid address count in the total but are never fetched.
    const auto total = static_cast<std::int64_t>(archives.size());
    return progress->addChild("Get Content Archives", total)
        .flatMap([service = std::move(service), archives = std::move(archives), progress](
                     const Progress& child) { return downloadEach(service, archives, progress, child); });
}

Future<BindingBrowserService::Failure> BindingBrowserService::downloadAccessoryAssets(std::shared_ptr<Package> package)
{
    return downloadAccessoryMedia(shared_from_this(), std::move(package));
}

} // namespace vitrane::core
