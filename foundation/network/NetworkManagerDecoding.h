#pragma once

// The decoding forms of the network manager: include this where requestDecoded is called.

#include "foundation/network/NetworkManager.h"
#include "foundation/network/ResponseDecoding.h"

namespace foundation::network {

namespace detail {

// Decodes a successful response into a T with a default decoder; failures pass unchanged.
template <typename T>
RequestCompletion decodingCompletion(std::function<void(Result<T, TolvarNetworkError>)> completion)
{
    return [completion = std::move(completion)](RequestResult result) {
        if (result.isFailure())
            return completion(Result<T, TolvarNetworkError>::failure(result.error()));
        completion(result.value().template map<T>(std::nullopt, coding::DecodeOptions{}, true));
    };
}

} // namespace detail

template <typename T>
std::shared_ptr<Cancellable> NetworkManager::requestDecoded(const Requestable& requestable,
    platform::DispatchQueue completionQueue, ProgressBlock progressBlock,
    std::function<void(Result<T, TolvarNetworkError>)> completion)
{
    return send(
        requestable, completionQueue, std::move(progressBlock), detail::decodingCompletion<T>(std::move(completion)));
}

template <typename T>
std::shared_ptr<Cancellable> NetworkManager::requestDecoded(const std::string& path, HTTPMethod method,
    std::optional<std::vector<HTTPHeader>> headers, RequestTask task, RequestMode mode, Stub stub,
    ProgressBlock progressBlock, std::function<void(Result<T, TolvarNetworkError>)> completion)
{
    const RequestableType requestable("", path, method, std::move(task),
        URLRequest::CachePolicy::useProtocolCachePolicy, std::move(headers), mode, std::move(stub));
    return send(requestable, platform::DispatchQueue::main(), std::move(progressBlock),
        detail::decodingCompletion<T>(std::move(completion)));
}

} // namespace foundation::network
