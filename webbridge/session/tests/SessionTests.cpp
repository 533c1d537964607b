#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "testsupport/MainLoop.h"
#include "testsupport/TempFolder.h"
#include "webbridge/session/BaseResourcePath.h"
#include "webbridge/session/CommandInvoker.h"
#include "webbridge/session/SKCommand.h"
#include "webbridge/session/Session.h"
#include "webbridge/session/tests/SessionTestSupport.h"
#include "webbridge/views/SKWebView.h"

using namespace vitrane::webbridge;
using foundation::UUID;
using sessiontest::FakeMessageDelegate;
using sessiontest::RecordingLog;

namespace {

class CountingErrorDelegate final : public SKErrorDelegate {
public:
    void didReport(const ErrorObject&) override { ++reports; }
    std::atomic<int> reports = 0;
};

SKConfiguration configuration(std::string folder)
{
    return {
        "file:///packages/" + folder, "dist", std::string(Constants::signKitName), std::string(Constants::signKitName)};
}

class SessionTest : public ::testing::Test {
protected:
    void TearDown() override { session.stopSession(); }

    Session session;
    std::shared_ptr<RecordingLog> log = std::make_shared<RecordingLog>();
    std::shared_ptr<FakeMessageDelegate> messages = std::make_shared<FakeMessageDelegate>();
    std::shared_ptr<CountingErrorDelegate> errors = std::make_shared<CountingErrorDelegate>();
};

TEST_F(SessionTest, StartAndStopFollowTheirSteps)
{
    EXPECT_EQ(session.sessionStatus(), SKSessionStatus::inactive);
    EXPECT_EQ(session.configuration(), std::nullopt);

    session.setErrorDelegate(errors);
    session.setMessageDelegate(messages);
    session.setLogDelegate(log);
    session.startAndConfigureSession(configuration("one"));
    EXPECT_EQ(session.sessionStatus(), SKSessionStatus::initialized);
    EXPECT_EQ(session.configuration(), configuration("one"));
    ASSERT_FALSE(log->lines().empty());
    EXPECT_EQ(log->lines().back().message, "Configured and initialized session status: initialized.");
    EXPECT_EQ(log->lines().back().level, Logger::Level::debug);

    const auto kept = UUID::random();
    session.registerPreloadedWebView(kept, {});
    session.addHandedOutWebView(nullptr);
    session.setSharedValue(std::string("$999"), "fullPriceBinding");
    bool presented = false;
    session.setPresentNativeView([&](const std::string&, bool) { presented = true; });

    // A second start replaces the configuration and forgets the web views built for the first.
    session.startAndConfigureSession(configuration("two"));
    EXPECT_EQ(session.configuration(), configuration("two"));
    EXPECT_EQ(session.preloadedWebViewCount(), 0u);
    session.registerPreloadedWebView(kept, {});
    session.setSessionStatus(SKSessionStatus::active);

    const auto linesBeforeStop = log->lines().size();
    session.stopSession();
    EXPECT_EQ(session.sessionStatus(), SKSessionStatus::inactive);
    EXPECT_EQ(session.configuration(), std::nullopt);
    EXPECT_FALSE(session.preloadedWebView(kept));
    EXPECT_EQ(session.messageDelegate(), nullptr);
    EXPECT_EQ(session.errorDelegate(), nullptr);
    EXPECT_EQ(session.logDelegate(), nullptr);
    // The closing line reaches nobody: the logging delegate is already gone.
    EXPECT_EQ(log->lines().size(), linesBeforeStop);
    // The handed-out web views, the store and the presenter stay.
    EXPECT_EQ(session.webViews().size(), 1u);
    EXPECT_EQ(std::any_cast<std::string>(session.sharedValue("fullPriceBinding")), "$999");
    ASSERT_TRUE(session.presentNativeView());
    session.presentNativeView()("Details", true);
    EXPECT_TRUE(presented);
}

TEST_F(SessionTest, TheStoreKeepsTheLatestValueOfAnyType)
{
    session.setSharedValue(std::string("12 months"), "installmentTermsBinding");
    session.setSharedValue(24, "installmentTermsBinding");
    EXPECT_EQ(std::any_cast<int>(session.sharedValue("installmentTermsBinding")), 24);
    EXPECT_FALSE(session.sharedValue("neverSet").has_value());
}

TEST_F(SessionTest, RemovingAPreloadedWebViewForgetsOnlyThatOne)
{
    const auto first = UUID::random();
    const auto second = UUID::random();
    session.registerPreloadedWebView(first, {});
    session.registerPreloadedWebView(second, {});
    session.removePreloadedWebView(first);
    session.removePreloadedWebView(UUID::random());
    EXPECT_FALSE(session.preloadedWebView(first));
    EXPECT_TRUE(session.preloadedWebView(second));
}

TEST_F(SessionTest, TheDefaultWebViewServesTheDocumentsFolderUnderAFreshIdentifier)
{
    SKSession& bridge = session;
    EXPECT_EQ(bridge.defaultWebView(), nullptr) << "an inactive session hands out nothing";

    // A web view serves only a folder that is there.
    const testsupport::TempFolder packages("session-tests");
    std::filesystem::create_directories(packages.path() / "one" / "Documents");
    const auto packageFolder = std::filesystem::canonical(packages.path() / "one");
    auto settings = configuration("one");
    settings.baseResourcePath = baseResourcePath(packageFolder);
    session.startAndConfigureSession(settings);
    const auto first = bridge.defaultWebView();
    const auto second = bridge.defaultWebView();
    ASSERT_TRUE(first && second);
    for (const auto& view : {first, second}) {
        EXPECT_EQ(view->rootDirectory(), "/Documents");
        EXPECT_EQ(view->route(), std::nullopt);
        EXPECT_EQ(view->identifier(), std::nullopt) << "no web view built ahead of time";
        EXPECT_TRUE(UUID::fromString(view->webViewIdentifier()).has_value()) << view->webViewIdentifier();
        EXPECT_FALSE(view->isInspectable());
        EXPECT_TRUE(view->showsScrollIndicators());
        EXPECT_EQ(view->viewModel()->baseURL.get(), packageFolder / "Documents");
    }
    EXPECT_NE(first->webViewIdentifier(), second->webViewIdentifier());
    EXPECT_EQ(session.webViews(), (std::vector<std::shared_ptr<SKWebView>>{first, second}));
}

TEST_F(SessionTest, AReleasedDelegateIsAbsentAtOnce)
{
    session.setMessageDelegate(messages);
    session.setErrorDelegate(errors);
    session.setLogDelegate(log);
    EXPECT_EQ(session.messageDelegate(), messages);
    EXPECT_EQ(session.errorDelegate(), errors);
    EXPECT_EQ(session.logDelegate(), log);
    messages.reset();
    errors.reset();
    log.reset();
    EXPECT_EQ(session.messageDelegate(), nullptr);
    EXPECT_EQ(session.errorDelegate(), nullptr);
    EXPECT_EQ(session.logDelegate(), nullptr);
}

// The main thread starts and stops the shared session and swaps its delegates while workers
// run commands (which move the status and read the delegates) and log.
TEST(SharedSessionTest, CommandsAndLogLinesOnWorkersWhileTheMainThreadStartsAndStops)
{
    auto& session = Session::shared();
    auto workers = platform::DispatchQueue::concurrent("busy pages");
    auto unfinished = std::make_shared<std::atomic<int>>(0);
    auto answered = std::make_shared<std::atomic<int>>(0);
    constexpr int rounds = 1000;
    constexpr int pagesPerRound = 5;
    constexpr int cyclesPerRound = 10;

    for (int i = 0; i < rounds; ++i) {
        auto& invoker = CommandInvoker::shared();
        invoker.addCommand(std::make_unique<SKCommand>(
            BridgeReadyEvent(BridgeReadyModel{i % 2 == 0}, [answered](auto, auto) { ++*answered; })));
        for (int page = 0; page < pagesPerRound; ++page) {
            invoker.addCommand(std::make_unique<SKCommand>(
                TrackStateEvent(TrackStateModel{"page", {}}, [answered](auto, auto) { ++*answered; })));
        }
        // One run per page, as every posted command starts its own.
        for (int page = 0; page <= pagesPerRound; ++page) {
            ++*unfinished;
            workers.async([&invoker, unfinished] {
                Logger::info("worker line");
                invoker.execute().onComplete(
                    foundation::Dispatch::immediate, [unfinished](const auto&) { --*unfinished; });
            });
        }

        for (int cycle = 0; cycle < cyclesPerRound; ++cycle) {
            auto messages = std::make_shared<FakeMessageDelegate>();
            auto log = std::make_shared<RecordingLog>();
            session.setMessageDelegate(messages);
            session.setLogDelegate(log);
            session.startAndConfigureSession(configuration("busy"));
            (void)session.sessionStatus();
            session.stopSession();
        }
    }
    EXPECT_TRUE(testsupport::runMainLoopUntil([&] { return *unfinished == 0; }, std::chrono::seconds(30)));
    EXPECT_EQ(*answered, (1 + pagesPerRound) * rounds);
    session.stopSession();
}

} // namespace
