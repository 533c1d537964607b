#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "LoopbackServer.h"
#include "foundation/future/Future.h"
#include "foundation/network/NetworkManager.h"

namespace networktests {

using namespace foundation::network;
using namespace std::chrono_literals;

inline std::string text(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

inline std::vector<std::uint8_t> bytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A manager over its own root queue, logging everything into a recording logger.
inline std::shared_ptr<NetworkManager> makeManager(std::shared_ptr<RecordingLogger> logger = nullptr,
    SessionConfiguration configuration = {}, std::shared_ptr<Authenticator> authenticator = nullptr)
{
    return std::make_shared<NetworkManager>(std::move(configuration),
        platform::DispatchQueue::concurrent("test.network.root"),
        logger ? std::move(logger) : std::make_shared<RecordingLogger>(), LogSettings::defaultSettings(),
        std::move(authenticator));
}

// The answer of one request, and whether it came on the queue the request named.
class Answer {
public:
    explicit Answer(platform::DispatchQueue queue = platform::DispatchQueue::serial("test.completion"))
        : queue_(std::move(queue))
    {
    }

    const platform::DispatchQueue& queue() const { return queue_; }
    RequestCompletion completion() const
    {
        return [future = future_, queue = queue_](RequestResult result) {
            EXPECT_TRUE(queue.isCurrent()) << "a completion ran off its completion queue";
            EXPECT_TRUE(future.tryComplete(std::move(result))) << "a completion ran twice";
        };
    }
    bool arrived() const { return future_.isCompleted(); }
    // Waits (generously, for slow sanitizer runs) for the answer.
    RequestResult wait() const
    {
        auto result = future_.wait(platform::DispatchTime::now() + 60s);
        if (!result) {
            ADD_FAILURE() << "no answer within a minute";
            return RequestResult::failure(TolvarNetworkError::responseFailed());
        }
        return *result;
    }

private:
    platform::DispatchQueue queue_;
    foundation::Future<RequestResult> future_;
};

inline RequestableType describe(const std::string& url, HTTPMethod method = HTTPMethod::GET,
    RequestTask task = RequestTask::requestPlain(), RequestMode mode = RequestMode::noAuth,
    std::optional<std::vector<HTTPHeader>> headers = std::nullopt, Stub stub = Stub::noStub())
{
    return RequestableType("", url, method, std::move(task), URLRequest::CachePolicy::useProtocolCachePolicy,
        std::move(headers), mode, std::move(stub));
}

} // namespace networktests
