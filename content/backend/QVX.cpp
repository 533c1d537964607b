#include "content/backend/QVX.h"

#include <atomic>
#include <mutex>
#include <string_view>

#include "content/backend/Country.h"
#include "content/backend/EndpointCatalogue.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/QVXContentRequest.h"
#include "content/support/ActivityProgress.h"
#include "foundation/coding/Coding.h"
#include "foundation/logging/Log.h"
#include "foundation/network/TolvarNetworkError.h"

namespace vitrane::core {

using foundation::Future;
using foundation::logging::Log;
using foundation::network::RequestResult;

namespace {

using ContentResult = QVX::ContentResult;

ContentResult contentFailure(std::string message)
{
    return ContentResult::failure(UserNetworkError("Error", std::move(message)));
}

// Dropped answers are never looked at; the call reports the first failure instead.
ContentResult droppedResult()
{
    return contentFailure("Cancelled");
}

std::optional<QVX::Responses> readContentResponses(const foundation::network::Response& response)
{
    const auto& data = response.data();
    const std::string_view body(reinterpret_cast<const char*>(data.data()), data.size());
    auto read = foundation::coding::decode<QVX::Responses>(body);
    if (read.isFailure())
        return std::nullopt;
    return std::move(read).value();
}

std::string describedETag(const std::optional<std::string>& text)
{
    return text ? "\"" + *text + "\"" : "nil";
}

std::string describedArchives(const std::optional<std::vector<QVXAssetArchive>>& archives)
{
    if (!archives)
        return "nil";
    std::string text = "[";
    for (const auto& archive : *archives)
        text += (text.size() > 1 ? ", " : "") + archive.fileName;
    return text + "]";
}

QVXContentRequest serviceRequest(const ContentRequestSource& package, const Country& region, bool asPreview,
    const std::optional<std::vector<std::string>>& filterKeys, bool shouldIncludeAccessories)
{
    return QVXContentRequest(
        package, region, asPreview, filterKeys.value_or(std::vector<std::string>{}), shouldIncludeAccessories, false);
}

// The tasks of one call: answers collected as they arrive; the first failure cancels the others
// and completes the call once every task has ended.
struct ContentTaskGroup {
    std::mutex mutex;
    QVX::Responses collected;
    std::optional<foundation::AnyError> failure;
    int running = 0;
    foundation::Promise<ContentResult> promise;

    void finished(const ContentResult& result, std::atomic<bool>& cancelled)
    {
        std::optional<ContentResult> outcome;
        {
            std::lock_guard lock(mutex);
            if (!failure) {
                if (result.isSuccess()) {
                    collected.insert(collected.end(), result.value().begin(), result.value().end());
                } else {
                    failure = result.error();
                    cancelled = true;
                }
            }
            if (--running == 0)
                outcome = failure ? ContentResult::failure(*failure) : ContentResult::success(std::move(collected));
        }
        if (outcome)
            promise.complete(std::move(*outcome));
    }
};

} // namespace

QVX::QVX(std::shared_ptr<NetworkRequestManager> networkManager)
    : networkManager_(std::move(networkManager))
{
}

Future<ContentResult> QVX::contentResponses(const ContentRequestSource& package, const Country& region, bool asPreview,
    const std::optional<std::vector<std::string>>& filterKeys, bool shouldIncludeAccessories,
    bool /*shouldIncludeAssets*/, const ProgressNode& progress)
{
    // Both requests are the same; the package is read once, now, while the caller holds it.
    const auto request = serviceRequest(package, region, asPreview, filterKeys, shouldIncludeAccessories);
    auto manager = networkManager_;
    return progress->addChild(region.countryName, 1.0)
        .flatMap([manager, request, shouldIncludeAccessories, progress](const ProgressNode& child) {
            auto group = std::make_shared<ContentTaskGroup>();
            auto cancellation = std::make_shared<Cancellation>(false);
            std::vector<Future<ContentResult>> tasks{mainContent(manager, request, child, cancellation)};
            if (shouldIncludeAccessories)
                tasks.push_back(accessoryContent(manager, request, child, cancellation));
            group->running = static_cast<int>(tasks.size());
            for (auto& task : tasks) {
                task.onComplete(foundation::Dispatch::immediate,
                    [group, cancellation](const ContentResult& result) { group->finished(result, *cancellation); });
            }
            return group->promise.future().map([progress, child](const ContentResult& result) {
                progress->scheduleRemoveChild(child);
                return result;
            });
        });
}

Future<ContentResult> QVX::getMainContentResponse(const ContentRequestSource& package, const Country& region,
    bool asPreview, const std::optional<std::vector<std::string>>& filterKeys, bool shouldIncludeAccessories,
    bool /*shouldIncludeAssets*/, const ProgressNode& progress)
{
    return mainContent(networkManager_,
        serviceRequest(package, region, asPreview, filterKeys, shouldIncludeAccessories), progress,
        std::make_shared<Cancellation>(false));
}

Future<ContentResult> QVX::getAccessoryContentResponse(const ContentRequestSource& package, const Country& region,
    bool asPreview, const std::optional<std::vector<std::string>>& filterKeys, bool shouldIncludeAccessories,
    bool /*shouldIncludeAssets*/, const ProgressNode& progress)
{
    return accessoryContent(networkManager_,
        serviceRequest(package, region, asPreview, filterKeys, shouldIncludeAccessories), progress,
        std::make_shared<Cancellation>(false));
}

Future<ContentResult> QVX::mainContent(const std::shared_ptr<NetworkRequestManager>& manager,
    const QVXContentRequest& request, const ProgressNode& progress, std::shared_ptr<const Cancellation> cancellation)
{
    const auto endpoint = Endpoint::productContent(request);
    if (!endpoint)
        return Future<ContentResult>::withValue(contentFailure("Invalid Content Request"));
    return manager->requestAsync(*endpoint, progress).map([cancellation](const RequestResult& result) {
        if (*cancellation)
            return droppedResult();
        if (result.isFailure()) {
            Log::error([&] { return "Error in getMainContentResponse: " + result.error().description(); });
            return ContentResult::failure(result.error());
        }
        auto responses = readContentResponses(result.value());
        if (!responses)
            return contentFailure("Content Not Found");
        // Header names are not case-sensitive; servers write this one as "ETag" or "Etag".
        const auto& answer = result.value().response();
        const auto eTag = answer ? answer->value("Etag") : std::nullopt;
        for (auto& response : *responses) {
            response.eTag = eTag.value_or("");
            Log::debug([&] { return "Content Response ETag: " + describedETag(response.eTag); });
            Log::debug([&] { return "Content Response AssetArchives: " + describedArchives(response.assetArchives); });
        }
        return ContentResult::success(std::move(*responses));
    });
}

Future<ContentResult> QVX::accessoryContent(const std::shared_ptr<NetworkRequestManager>& manager,
    const QVXContentRequest& request, const ProgressNode& progress, std::shared_ptr<const Cancellation> cancellation)
{
    if (request.accessories.empty())
        return Future<ContentResult>::withValue(ContentResult::success({}));
    const auto endpoint = Endpoint::accessoryContent(request.geo, request.accessories);
    return manager->requestAsync(endpoint, progress).map([cancellation](const RequestResult& result) {
        if (*cancellation)
            return droppedResult();
        if (result.isFailure()) {
            Log::error([&] { return "Error in getAccessoryContentResponse: " + result.error().description(); });
            return ContentResult::failure(result.error());
        }
        auto responses = readContentResponses(result.value());
        if (!responses)
            return contentFailure("Accessory Content Not Found");
        return ContentResult::success(std::move(*responses));
    });
}

} // namespace vitrane::core
