#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

#include "app/planogram/SKRMultipeerSession.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/time/Clock.h"
#include "platform/ui/layout/DecodedImage.h"
#include "testsupport/MainLoop.h"

namespace vitrane::app {
namespace {

using namespace platform::peers;
using namespace std::chrono_literals;

// A transport that records the session's requests; the test plays the network.
class ScriptedPeerService final : public PeerService {
public:
    explicit ScriptedPeerService(std::weak_ptr<PeerServiceDelegate> delegate)
        : delegate(std::move(delegate))
    {
    }
    std::weak_ptr<PeerServiceDelegate> delegate;
    std::vector<std::string> calls;
    std::vector<std::string> sent;

    void startAdvertising() override { calls.push_back("advertise"); }
    void stopAdvertising() override { calls.push_back("stopAdvertising"); }
    void startBrowsing() override { calls.push_back("browse"); }
    void stopBrowsing() override { calls.push_back("stopBrowsing"); }
    void invite(const PeerId& peer, const std::string& context, double timeout) override
    {
        calls.push_back("invite " + peer.displayName + " " + context + " " + std::to_string(int(timeout)));
    }
    std::optional<PeerError> send(const std::string& data, const PeerId&) override
    {
        sent.push_back(data);
        return std::nullopt;
    }
    std::optional<PeerError> sendResource(const std::string&, const std::string&, const PeerId&) override
    {
        return std::nullopt;
    }
    void disconnect() override { calls.push_back("disconnect"); }

    // Delivered from another thread, as a transport does.
    void fromNetwork(const std::function<void(PeerServiceDelegate&)>& event)
    {
        std::thread([&] {
            if (auto strong = delegate.lock())
                event(*strong);
        }).join();
        testsupport::drainMainLoop();
    }
};

class PeerSessionLogic : public ::testing::Test {
protected:
    std::shared_ptr<SKRMultipeerSession> make(unsigned mode)
    {
        return SKRMultipeerSession::initWithMode(mode, [this](PeerServiceOptions options, auto delegate) {
            options_ = options;
            auto made = std::make_unique<ScriptedPeerService>(std::move(delegate));
            service = made.get();
            return made;
        });
    }

    struct Outcome {
        int calls = 0;
        std::optional<PeerError> error;
    };
    SKRMultipeerSession::CompletionBlock recordInto(Outcome& outcome)
    {
        return [&outcome](SKRMultipeerSession&, const std::optional<PeerError>& error) {
            ++outcome.calls;
            outcome.error = error;
        };
    }

    platform::ManualClock clock;
    platform::ScopedClock scoped{clock};
    ScriptedPeerService* service = nullptr;
    PeerServiceOptions options_;
    const PeerId tablet{7, "tablet"};
};

TEST_F(PeerSessionLogic, SearchingWithoutTimeOutWaitsForAConnection)
{
    auto session = make(SKRMultipeerSession::advertiser);
    EXPECT_EQ(options_.displayName, session->name());
    EXPECT_EQ(options_.serviceType, "_skr-multipeer._tcp");
    Outcome outcome;
    session->startSearchingWithCompletionBlock(recordInto(outcome));
    clock.advance(3600s);
    testsupport::drainMainLoop();
    EXPECT_EQ(outcome.calls, 0);
    service->fromNetwork([&](PeerServiceDelegate& d) { d.peerServicePeerChangedState(tablet, PeerState::connected); });
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.error, std::nullopt);
    EXPECT_EQ(session->sessionState(), SKRMultipeerSession::connected);
    EXPECT_EQ(session->remotePeer(), tablet);
}

TEST_F(PeerSessionLogic, ATimeOutCompletesOnceWith91AndStopsALaterConnectionFindsNoCompletion)
{
    auto session = make(SKRMultipeerSession::advertiser);
    Outcome outcome;
    session->startSearchingWithTimeout(10, recordInto(outcome));
    clock.advance(9s);
    testsupport::drainMainLoop();
    EXPECT_EQ(outcome.calls, 0);
    clock.advance(1s);
    testsupport::drainMainLoop();
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_EQ(*outcome.error, SKRMultipeerSession::makeError(91));
    EXPECT_EQ(outcome.error->domain, "SKRMultipeerSessionErrorDomain");
    EXPECT_EQ(outcome.error->description, "Search for multipeer devices timed out.");
    EXPECT_EQ(service->calls, (std::vector<std::string>{"advertise", "stopAdvertising", "disconnect"}));
    EXPECT_EQ(session->timeout(), 0);

    service->fromNetwork([&](PeerServiceDelegate& d) { d.peerServicePeerChangedState(tablet, PeerState::connected); });
    clock.advance(60s);
    testsupport::drainMainLoop();
    EXPECT_EQ(outcome.calls, 1);
}

TEST_F(PeerSessionLogic, SendingWithoutAPeerGives90AndNothingWithoutACompletion)
{
    auto session = make(SKRMultipeerSession::browser);
    Outcome outcome;
    session->sendMessage("hello", recordInto(outcome));
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.error->code, 90);
    EXPECT_EQ(outcome.error->description, "No peers are connected. Cannot send message.");
    session->sendMessage("hello", nullptr);
    EXPECT_TRUE(service->sent.empty());
}

TEST_F(PeerSessionLogic, ABrowserInvitesOnePeerAtATime)
{
    auto session = SKRMultipeerSession::initAsBrowserWithContext("PLANO-42", [this](auto options, auto delegate) {
        options_ = options;
        auto made = std::make_unique<ScriptedPeerService>(std::move(delegate));
        service = made.get();
        return made;
    });
    session->startSearchingWithCompletionBlock(nullptr);
    service->fromNetwork([&](PeerServiceDelegate& d) { d.peerServiceFoundPeer(tablet, {}); });
    EXPECT_EQ(session->sessionState(), SKRMultipeerSession::connecting);
    service->fromNetwork([&](PeerServiceDelegate& d) { d.peerServiceFoundPeer(PeerId{8, "other"}, {}); });
    EXPECT_EQ(service->calls, (std::vector<std::string>{"browse", "invite tablet PLANO-42 30"}));

    // A lost peer frees the place; a vetoed advertiser is not invited.
    service->fromNetwork([&](PeerServiceDelegate& d) { d.peerServiceLostPeer(tablet); });
    EXPECT_EQ(session->sessionState(), SKRMultipeerSession::notConnected);
    session->shouldConnectToAdvertiserBlock = [](auto&, auto&, auto&) { return false; };
    service->fromNetwork([&](PeerServiceDelegate& d) { d.peerServiceFoundPeer(PeerId{8, "other"}, {}); });
    EXPECT_EQ(service->calls.size(), 2u);
}

TEST_F(PeerSessionLogic, InvitationsAreAnsweredByTheVetoAndOnlyWhileNoPeerIsConnected)
{
    auto session = make(SKRMultipeerSession::advertiser);
    std::string seenContext;
    session->shouldConnectToBrowserBlock = [&](auto&, auto&, const std::string& context) {
        seenContext = context;
        return context == "PLANO-42";
    };
    std::vector<bool> replies;
    auto reply = [&](bool accept) { replies.push_back(accept); };
    service->fromNetwork([&](PeerServiceDelegate& d) { d.peerServiceReceivedInvitation(tablet, "PLANO-41", reply); });
    EXPECT_EQ(seenContext, "PLANO-41");
    service->fromNetwork([&](PeerServiceDelegate& d) { d.peerServiceReceivedInvitation(tablet, "PLANO-42", reply); });
    EXPECT_EQ(replies, (std::vector<bool>{false, true}));
    EXPECT_EQ(session->sessionState(), SKRMultipeerSession::notConnected);

    service->fromNetwork([&](PeerServiceDelegate& d) { d.peerServicePeerChangedState(tablet, PeerState::connected); });
    service->fromNetwork([&](PeerServiceDelegate& d) {
        d.peerServiceReceivedInvitation(PeerId{9, "other"}, "PLANO-42", reply);
    });
    EXPECT_EQ(replies, (std::vector<bool>{false, true, false}));
}

TEST_F(PeerSessionLogic, MessagesArriveAsTextOnlyWhenTheyAreUTF8)
{
    auto session = make(SKRMultipeerSession::advertiser);
    std::vector<std::optional<std::string>> texts;
    bool onMain = true;
    session->didReceiveMessageBlock = [&](auto&, const std::optional<std::string>& text, const void* object) {
        onMain = onMain && platform::DispatchQueue::isMainThread() && object == nullptr;
        texts.push_back(text);
    };
    service->fromNetwork([&](PeerServiceDelegate& d) { d.peerServiceReceivedData("héllo", tablet); });
    service->fromNetwork([&](PeerServiceDelegate& d) { d.peerServiceReceivedData("\xff\xfe", tablet); });
    EXPECT_EQ(texts, (std::vector<std::optional<std::string>>{"héllo", std::nullopt}));
    EXPECT_TRUE(onMain);
}

// A 1 x 1 PNG, and the same file announcing 100000 x 100000 pixels.
std::string onePixelPNG(std::uint32_t side = 1)
{
    static const unsigned char bytes[]
        = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
            0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
            0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff,
            0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    std::string png(reinterpret_cast<const char*>(bytes), sizeof bytes);
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>(side >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(side >> (24 - 8 * i));
    }
    return png;
}

TEST_F(PeerSessionLogic, ReceivedPicturesAreDecodedOnlyWithinThePictureLimits)
{
    auto session = make(SKRMultipeerSession::advertiser);
    std::vector<std::shared_ptr<const platform::ui::DecodedImage>> images;
    session->didReceiveImageBlock = [&](auto&, const auto& image, const auto& error) {
        EXPECT_EQ(error, std::nullopt);
        images.push_back(image);
    };
    service->fromNetwork(
        [&](PeerServiceDelegate& d) { d.peerServiceReceivedResource("a.png", tablet, onePixelPNG()); });
    service->fromNetwork(
        [&](PeerServiceDelegate& d) { d.peerServiceReceivedResource("huge.png", tablet, onePixelPNG(100000)); });
    service->fromNetwork(
        [&](PeerServiceDelegate& d) { d.peerServiceReceivedResource("x.png", tablet, "not a picture"); });
    ASSERT_EQ(images.size(), 3u);
    ASSERT_NE(images[0], nullptr);
    EXPECT_EQ(images[0]->size().width, 1);
    EXPECT_EQ(images[1], nullptr);
    EXPECT_EQ(images[2], nullptr);
}

} // namespace
} // namespace vitrane::app
