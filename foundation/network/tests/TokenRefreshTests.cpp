// The token gate: requests that meet an expired token wait for one refresh, get its header
// fields and go; a failed refresh fails the held request only.
#include <gtest/gtest.h>

#include "NetworkTestSupport.h"
#include "foundation/network/Authenticator.h"

using namespace networktests;

namespace {

// An authenticator whose token state the test sets and whose refreshes the test finishes.
class FakeAuthenticator final : public Authenticator {
public:
    explicit FakeAuthenticator(AuthTokenState state)
        : state_(state)
    {
    }
    AuthTokenState tokenState() const override { return state_.load(); }
    void setTokenState(AuthTokenState state) { state_ = state; }

    void refreshToken(RefreshCompletion completion) override
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(completion));
        ++refreshes_;
    }
    int refreshes() const
    {
        std::lock_guard lock(mutex_);
        return refreshes_;
    }
    // Finishes the oldest refresh from another thread, as a real refresh would.
    void finish(bool success, std::vector<HTTPHeader> headers)
    {
        RefreshCompletion completion;
        {
            std::lock_guard lock(mutex_);
            ASSERT_FALSE(pending_.empty());
            completion = std::move(pending_.front());
            pending_.erase(pending_.begin());
        }
        platform::DispatchQueue::global().sync([&] { completion(success, std::move(headers)); });
    }

private:
    std::atomic<AuthTokenState> state_;
    mutable std::mutex mutex_;
    std::vector<RefreshCompletion> pending_;
    int refreshes_ = 0;
};

// Answers with the Authorization field it received.
struct AuthorizationEcho {
    LoopbackServer loopback;
    std::atomic<int> served{0};
    AuthorizationEcho()
    {
        loopback.server().Get("/who", [this](const httplib::Request& request, httplib::Response& response) {
            ++served;
            response.set_content(request.get_header_value("Authorization"), "text/plain");
        });
        loopback.start();
    }
    RequestableType request(
        RequestMode mode, std::optional<std::vector<HTTPHeader>> headers = std::nullopt, Stub stub = Stub::noStub())
    {
        return describe(
            loopback.url("/who"), HTTPMethod::GET, RequestTask::requestPlain(), mode, std::move(headers), stub);
    }
};

std::string body(const RequestResult& result)
{
    return result.isSuccess() ? text(result.value().data()) : "error: " + result.error().description();
}

} // namespace

TEST(TokenRefresh, OneRefreshWhileOthersWaitThenEveryoneGoesWithTheNewToken)
{
    AuthorizationEcho echo;
    auto authenticator = std::make_shared<FakeAuthenticator>(AuthTokenState::tokenExpired);
    auto manager = makeManager(nullptr, {}, authenticator);
    const auto oldToken = std::vector{HTTPHeader::authorization("Bearer old")};

    Answer held;
    auto handle
        = manager->request(echo.request(RequestMode::requiresAuth, oldToken), held.queue(), nullptr, held.completion());
    EXPECT_TRUE(std::dynamic_pointer_cast<CancellableWrapper>(handle));
    EXPECT_FALSE(handle->isCancelled());
    EXPECT_TRUE(manager->networkQueueManager().areRequestsSuspended());
    EXPECT_EQ(authenticator->refreshes(), 1);

    Answer queued;
    manager->request(echo.request(RequestMode::requiresAuth, oldToken), queued.queue(), nullptr, queued.completion());
    EXPECT_EQ(authenticator->refreshes(), 1) << "the second request waits for the same refresh";

    // The refresh request itself goes through the safe queue meanwhile.
    Answer refresh;
    manager->request(echo.request(RequestMode::authRequest), refresh.queue(), nullptr, refresh.completion());
    EXPECT_EQ(body(refresh.wait()), "");
    EXPECT_FALSE(held.arrived());
    EXPECT_FALSE(queued.arrived());
    EXPECT_EQ(echo.served.load(), 1);

    authenticator->setTokenState(AuthTokenState::tokenValid);
    authenticator->finish(true, {HTTPHeader::authorization("Bearer new")});
    EXPECT_EQ(body(held.wait()), "Bearer new");
    EXPECT_EQ(body(queued.wait()), "Bearer new");
    EXPECT_FALSE(manager->networkQueueManager().areRequestsSuspended());
    handle->cancel(); // the wrapper no longer stands for anything
    EXPECT_EQ(echo.served.load(), 3);
}

TEST(TokenRefresh, AFailedRefreshFailsTheHeldRequestAndTheQueueWaitsForAValidToken)
{
    AuthorizationEcho echo;
    auto authenticator = std::make_shared<FakeAuthenticator>(AuthTokenState::tokenExpired);
    auto logger = std::make_shared<RecordingLogger>();
    auto manager = makeManager(logger, {}, authenticator);

    Answer held;
    Answer queued;
    manager->request(echo.request(RequestMode::requiresAuth), held.queue(), nullptr, held.completion());
    manager->request(echo.request(RequestMode::requiresAuth), queued.queue(), nullptr, queued.completion());
    authenticator->finish(false, {HTTPHeader::authorization("Bearer unused")});
    const auto failed = held.wait();
    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.error().kind(), TolvarNetworkError::Kind::tokenRefreshFailed);
    const auto entries = logger->startingWith("Token refresh was not successful");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LogLevel::error);

    // Still expired: later requests wait too, and no second refresh starts.
    Answer later;
    manager->request(echo.request(RequestMode::requiresAuth), later.queue(), nullptr, later.completion());
    EXPECT_EQ(authenticator->refreshes(), 1);
    EXPECT_TRUE(manager->networkQueueManager().areRequestsSuspended());
    EXPECT_FALSE(queued.arrived());

    // The first request that finds the token valid lets them all go, unchanged.
    authenticator->setTokenState(AuthTokenState::tokenValid);
    Answer valid;
    manager->request(echo.request(RequestMode::requiresAuth), valid.queue(), nullptr, valid.completion());
    for (const auto* answer : {&queued, &later, &valid})
        EXPECT_EQ(body(answer->wait()), "");
    EXPECT_EQ(echo.served.load(), 3);
}

TEST(TokenRefresh, WhatBecomesOfTheHeldRequest)
{
    AuthorizationEcho echo;
    const auto stub = Stub{StubBehavior::immediate(), StubResponse::networkJSONResponse(299, "stubbed")};
    struct Case {
        const char* name;
        bool cancelWrapper;
        bool stubbed;
        std::vector<HTTPHeader> headers;
        std::string expected;
    };
    const Case cases[] = {
        {"re-sent with the new field", false, false, {HTTPHeader::custom("Authorization", "Bearer custom")},
            "Bearer custom"},
        {"re-sent without fields", false, false, {}, "Bearer old"},
        {"a stubbed request goes to the network", false, true, {}, "Bearer old"},
        {"cancelled by its caller", true, false, {}, "error: Request cancelled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto authenticator = std::make_shared<FakeAuthenticator>(AuthTokenState::tokenExpired);
        auto manager = makeManager(nullptr, {}, authenticator);
        const int servedBefore = echo.served.load();
        Answer held;
        Answer queued;
        auto handle
            = manager->request(echo.request(RequestMode::noAuth, std::vector{HTTPHeader::authorization("Bearer old")},
                                   c.stubbed ? stub : Stub::noStub()),
                held.queue(), nullptr, held.completion());
        manager->request(echo.request(RequestMode::requiresAuth, std::vector{HTTPHeader::authorization("Bearer old")}),
            queued.queue(), nullptr, queued.completion());
        if (c.cancelWrapper)
            handle->cancel();
        authenticator->finish(true, c.headers);
        const auto result = held.wait();
        if (c.cancelWrapper) {
            ASSERT_TRUE(result.isFailure());
            EXPECT_EQ(result.error().kind(), TolvarNetworkError::Kind::requestCancelled);
        } else {
            EXPECT_EQ(body(result), c.expected);
        }
        EXPECT_EQ(body(queued.wait()), c.headers.empty() ? "Bearer old" : c.expected);
        EXPECT_EQ(echo.served.load() - servedBefore, c.cancelWrapper ? 1 : 2);
    }
}

TEST(TokenRefresh, AManagerGoneDuringTheRefreshCancelsTheHeldRequest)
{
    AuthorizationEcho echo;
    auto authenticator = std::make_shared<FakeAuthenticator>(AuthTokenState::tokenExpired);
    auto manager = makeManager(nullptr, {}, authenticator);
    Answer held;
    manager->request(echo.request(RequestMode::requiresAuth), held.queue(), nullptr, held.completion());
    manager.reset();
    const auto result = held.wait();
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.error().kind(), TolvarNetworkError::Kind::requestCancelled);
    authenticator->finish(true, {}); // too late: nothing more happens
    EXPECT_EQ(echo.served.load(), 0);
}

TEST(TokenRefresh, OnlyAnExpiredTokenStartsARefresh)
{
    AuthorizationEcho echo;
    for (const auto state : {AuthTokenState::tokenValid, AuthTokenState::tokenRefreshing}) {
        auto authenticator = std::make_shared<FakeAuthenticator>(state);
        auto manager = makeManager(nullptr, {}, authenticator);
        Answer answer;
        manager->request(echo.request(RequestMode::requiresAuth), answer.queue(), nullptr, answer.completion());
        EXPECT_TRUE(answer.wait().isSuccess());
        EXPECT_EQ(authenticator->refreshes(), 0);
        EXPECT_FALSE(manager->networkQueueManager().areRequestsSuspended());
    }
}

namespace {
// A refresh written as a future.
class FutureAuthenticator final : public AuthenticatorAsync {
public:
    AuthTokenState tokenState() const override
    {
        return refreshed_.isCompleted() ? AuthTokenState::tokenValid : AuthTokenState::tokenExpired;
    }
    foundation::Future<Refresh> refreshTokenAsync() override { return refreshed_; }
    void complete() { refreshed_.complete(Refresh{true, {HTTPHeader::authorization("Bearer async")}}); }

private:
    foundation::Future<Refresh> refreshed_;
};
} // namespace

TEST(TokenRefresh, AFutureRefreshServesTheGate)
{
    AuthorizationEcho echo;
    auto authenticator = std::make_shared<FutureAuthenticator>();
    auto manager = makeManager(nullptr, {}, authenticator);
    Answer held;
    manager->request(echo.request(RequestMode::requiresAuth), held.queue(), nullptr, held.completion());
    EXPECT_FALSE(held.arrived());
    authenticator->complete();
    EXPECT_EQ(body(held.wait()), "Bearer async");
}
