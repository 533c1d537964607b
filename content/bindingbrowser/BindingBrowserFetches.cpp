#include <algorithm>

#include "content/backend/Country.h"
#include "content/backend/Endpoint.h"
#include "content/backend/EndpointCatalogue.h"
#include "content/backend/NetworkRequestManager.h"
#include "content/backend/NetworkResponseQueue.h"
#include "content/bindingbrowser/BindingBrowserService.h"
#include "content/bindingbrowser/FetchGroup.h"
#include "content/package/Package.h"
#include "content/support/ActivityProgress.h"
#include "foundation/coding/Coding.h"
#include "foundation/dispatch/Executor.h"
#include "foundation/logging/Log.h"
#include "foundation/network/Response.h"
#include "foundation/network/TolvarNetworkError.h"
#include "platform/dispatch/DispatchQueue.h"
#include "viewengine/engine/SystemEvent.h"

namespace vitrane::core {

using foundation::Future;
using foundation::logging::Log;
using foundation::network::RequestResult;
using foundation::network::TolvarNetworkError;

namespace {

using FetchResponses = BindingBrowserService::Responses;

std::optional<FetchResponses> decodedBody(
    const foundation::network::Response& response, const foundation::coding::DecodeOptions& decoder)
{
    const auto& data = response.data();
    auto decoded = foundation::coding::decode<FetchResponses>(
        std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), decoder);
    if (decoded.isFailure())
        return std::nullopt;
    return std::move(decoded).value();
}

void sendNotConfigured()
{
    ui::SystemEventManager::shared()->send(
        ui::SystemEventType::error, std::string(BindingBrowserService::notConfiguredMessage));
}

void callCompletion(const BindingBrowserService::Completion& completion)
{
    if (completion)
        completion();
}

} // namespace

std::shared_ptr<NetworkRequestManager> BindingBrowserService::configuredManager() const
{
    auto manager = networkManager();
    if (!manager)
        sendNotConfigured();
    return manager;
}

// ---- the requests

Future<BindingBrowserService::ContentResult> BindingBrowserService::fetchMainContent(const QVXContentRequest& request,
    const std::shared_ptr<Package>& /*package*/, bool /*shouldDownloadAssets*/,
    std::shared_ptr<NetworkRequestManager> networkManager, Progress progress)
{
    const auto endpoint = Endpoint::productContent(request);
    if (!endpoint)
        return Future<ContentResult>::withValue(ContentResult::success({}));
    auto self = shared_from_this();
    return progress->addChild("Getting content", std::int64_t{1})
        .flatMap([self, endpoint = *endpoint, networkManager, progress](const Progress& child) {
            return networkManager->requestAsync(endpoint, networkResponseHandlerQueue(), true, {})
                .map([self, progress, child](const RequestResult& result) {
                    // The node is never advanced: it goes at 0 of 1.
                    progress->scheduleRemoveChild(child);
                    if (result.isFailure()) {
                        Log::error([&] { return "Error getting content: " + result.error().description(); });
                        return ContentResult::failure(result.error());
                    }
                    auto responses = decodedBody(result.value(), *self->decoder_);
                    if (!responses)
                        return ContentResult::failure(TolvarNetworkError::jsonMapping(result.value()));
                    const auto tag = entityTag(result.value());
                    for (auto& response : *responses)
                        response.eTag = tag;
                    return ContentResult::success(std::move(*responses));
                });
        });
}

Future<BindingBrowserService::ContentResult> BindingBrowserService::fetchAccessoryContent(
    const QVXContentRequest& request, const std::shared_ptr<Package>& /*package*/, bool /*shouldDownloadAssets*/,
    std::shared_ptr<NetworkRequestManager> networkManager, Progress progress)
{
    std::vector<std::string> accessories;
    std::copy_if(request.accessories.begin(), request.accessories.end(), std::back_inserter(accessories),
        [](const std::string& text) { return !text.empty(); });
    if (request.geo.empty() || accessories.empty())
        return Future<ContentResult>::withValue(ContentResult::success({}));
    const auto endpoint = Endpoint::accessoryContent(request.geo, std::move(accessories));
    return progress->addChild("Getting accessory data", std::int64_t{1})
        .flatMap([endpoint, networkManager, progress](const Progress& child) {
            return networkManager->requestAsync(endpoint, networkResponseHandlerQueue(), true, {})
                .map([progress, child](const RequestResult& result) {
                    child->advance(1);
                    progress->scheduleRemoveChild(child);
                    if (result.isFailure()) {
                        Log::error([&] { return "Error getting accessory data: " + result.error().description(); });
                        return ContentResult::failure(result.error());
                    }
                    // Decoded as the request manager decodes, with its own decoder.
                    const auto responses = decodedBody(result.value(), foundation::coding::DecodeOptions{});
                    if (!responses) {
                        const auto error = TolvarNetworkError::jsonMapping(result.value());
                        Log::error([&] { return "Error getting accessory data: " + error.description(); });
                        return ContentResult::failure(error);
                    }
                    return ContentResult::success(*responses);
                });
        });
}

std::optional<std::string> BindingBrowserService::entityTag(const foundation::network::Response& response)
{
    // Header names are not case-sensitive: "ETag", "Etag" and "etag" are one header.
    const auto& answer = response.response();
    if (!answer)
        return std::nullopt;
    return answer->value("Etag");
}

void BindingBrowserService::recordEntityTag(const QVXContentRequest& request, const Responses& responses)
{
    const auto tagged = std::find_if(responses.begin(), responses.end(),
        [](const QVXContentResponse& response) { return response.eTag && !response.eTag->empty(); });
    if (!ContentEntityTagMap::key(request))
        return;
    if (tagged != responses.end())
        contentEntityTagMap_.setETag(*tagged->eTag, request);
    else
        contentEntityTagMap_.removeETag(request);
}

Future<BindingBrowserService::ContentResult> BindingBrowserService::fetchAndRecordMainContent(
    const QVXContentRequest& request, const std::shared_ptr<Package>& package,
    std::shared_ptr<NetworkRequestManager> manager, Progress progress,
    std::shared_ptr<const std::atomic<bool>> cancelled)
{
    auto self = shared_from_this();
    return fetchMainContent(request, package, false, std::move(manager), std::move(progress))
        .map([self, request, cancelled](const ContentResult& result) {
            // A dropped answer records nothing.
            if (*cancelled)
                return ContentResult::failure(CancelledFetch{});
            if (result.isSuccess())
                self->recordEntityTag(request, result.value());
            return result;
        });
}

// ---- fetching

void BindingBrowserService::fetchPackageContent(const std::shared_ptr<Package>& package, std::vector<Country> countries,
    bool asPreview, std::optional<std::vector<std::string>> filterKeys, bool shouldIncludeAccessories,
    bool shouldIncludeAssets, Progress progress, Completion completion)
{
    const auto manager = configuredManager();
    if (!manager)
        return callCompletion(completion);
    std::weak_ptr<BindingBrowserService> weak = shared_from_this();
    platform::DispatchQueue::main().async([weak] {
        if (const auto service = weak.lock())
            service->contentFetched_ = false;
    });

    // The package is read here, once per country, by the caller's thread.
    const auto keys = filterKeys.value_or(std::vector<std::string>{});
    auto group = std::make_shared<ContentFetchGroup>();
    std::vector<Future<ContentResult>> children;
    for (const auto& country : countries) {
        const QVXContentRequest request(*package, country, asPreview, keys, shouldIncludeAccessories, false);
        children.push_back(fetchAndRecordMainContent(request, package, manager, progress, group->cancelled));
        if (shouldIncludeAccessories) {
            children.push_back(fetchAccessoryContent(request, package, false, manager, progress)
                                   .map([cancelled = group->cancelled](const ContentResult& result) {
                                       return *cancelled ? ContentResult::failure(CancelledFetch{}) : result;
                                   }));
        }
    }
    auto self = shared_from_this();
    ContentFetchGroup::join(group, std::move(children))
        .onComplete(foundation::Dispatch::immediate,
            [self, package, countries = std::move(countries), hasKeys = filterKeys.has_value() && !keys.empty(),
                shouldIncludeAssets, progress, completion](const ContentResult& result) {
                if (result.isFailure()) {
                    Log::error([&] { return "Fetching package content: " + result.error().description(); });
                    return callCompletion(completion);
                }
                self->handleRawContent(
                    package, countries, result.value(), hasKeys, shouldIncludeAssets, true, progress, completion);
            });
}

} // namespace vitrane::core
