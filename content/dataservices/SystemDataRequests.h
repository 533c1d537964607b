#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "content/backend/NetworkRequestManager.h"
#include "content/backend/NetworkRequestManagerDecoding.h"
#include "content/backend/NetworkResponseQueue.h"
#include "content/dataservices/SystemDataService.h"

// The system data service's request path, shared by the program's fetches and the builder's
// lists: one request, decoded, its step run on the response queue while the service lives.
namespace vitrane::core {

// The service's own decoder: default settings.
inline const foundation::coding::DecodeOptions& systemDataDecoder()
{
    static const foundation::coding::DecodeOptions options{};
    return options;
}

template <typename T>
void SystemDataService::send(NetworkRequestManager& manager, const Endpoint& endpoint, bool ownDecoder,
    bool reportErrors, std::function<void(SystemDataService&, std::optional<T>)> step)
{
    std::weak_ptr<SystemDataService> weak = weak_from_this();
    manager.request<T>(endpoint, networkResponseHandlerQueue(),
        ownDecoder ? std::optional(systemDataDecoder()) : std::nullopt, reportErrors, {},
        std::function<void(std::optional<T>)>([weak, step = std::move(step)](std::optional<T> answer) {
            if (const auto self = weak.lock())
                step(*self, std::move(answer));
        }));
}

} // namespace vitrane::core
