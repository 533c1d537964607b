#pragma once

// The decoding forms of the request manager: include this where they are called.

#include <string>
#include <string_view>
#include <typeinfo>

#include "content/backend/NetworkRequestManager.h"
#include "content/backend/NetworkResponseQueue.h"
#include "content/support/ActivityProgress.h"
#include "foundation/coding/Coding.h"
#include "foundation/network/NetworkManagerDecoding.h"

namespace vitrane::core {

namespace detail {
// "Product" for vitrane::core::Product.
std::string unqualifiedTypeName(const std::type_info& type);
// A progress block that copies each report into the node, one task per report.
foundation::network::ProgressBlock progressInto(const std::shared_ptr<ActivityProgress>& progress);
} // namespace detail

template <typename T>
std::shared_ptr<foundation::network::Cancellable> NetworkRequestManager::request(const Endpoint& endpoint,
    DispatchQueue completionQueue, std::optional<foundation::coding::DecodeOptions> decoder, bool reportErrors,
    ProgressBlock progressBlock, std::function<void(std::optional<T>)> completion)
{
    auto self = std::static_pointer_cast<NetworkRequestManager>(shared_from_this());
    return request(endpoint, completionQueue, reportErrors, std::move(progressBlock),
        [self, endpoint, reportErrors, options = decoder.value_or(decoder_), completion = std::move(completion)](
            RequestResult result) {
            // Failures (any status outside 200-299 among them) were logged and reported there.
            if (result.isFailure())
                return completion(std::nullopt);
            const Response& response = result.value();
            logDecodingResponse(response);
            auto decoded = foundation::coding::decode<T>(bodyText(response), options);
            if (decoded.isFailure()) {
                self->reportDecodingFailure(
                    endpoint, reportErrors, response, decoded.error(), detail::unqualifiedTypeName(typeid(T)));
                return completion(std::nullopt);
            }
            completion(std::optional<T>(std::move(decoded).value()));
        });
}

template <typename T>
std::shared_ptr<foundation::network::Cancellable> NetworkRequestManager::request(const Endpoint& endpoint,
    DispatchQueue completionQueue, ProgressBlock progressBlock, std::function<void(DecodedResult<T>)> completion)
{
    const auto requestable = requestableEndpoint(endpoint);
    return requestDecoded<T>(requestable, completionQueue, std::move(progressBlock), std::move(completion));
}

template <typename T>
foundation::Future<NetworkRequestManager::DecodedResult<T>> NetworkRequestManager::requestAsync(
    const Endpoint& endpoint)
{
    foundation::Promise<DecodedResult<T>> promise;
    request<T>(endpoint, networkResponseHandlerQueue(), ProgressBlock(),
        std::function<void(DecodedResult<T>)>([promise](DecodedResult<T> result) { promise.complete(result); }));
    return promise.future();
}

template <typename T>
foundation::Future<NetworkRequestManager::DecodedResult<T>> NetworkRequestManager::requestAsync(
    const Endpoint& endpoint, const std::shared_ptr<ActivityProgress>& progress)
{
    foundation::Promise<DecodedResult<T>> promise;
    request<T>(endpoint, networkResponseHandlerQueue(), detail::progressInto(progress),
        std::function<void(DecodedResult<T>)>([promise](DecodedResult<T> result) { promise.complete(result); }));
    return promise.future();
}

} // namespace vitrane::core
