#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "app/planogram/SKRMultipeerSession.h"
#include "app/planogram/tests/AvahiStandIn.h"
#include "platform/peers/PeerFrame.h"
#include "platform/support/FileDescriptor.h"
#include "platform/time/Clock.h"
#include "platform/ui/layout/DecodedImage.h"
#include "testsupport/MainLoop.h"
#include "testsupport/PrivateBus.h"

namespace vitrane::app {
namespace {

using namespace std::chrono_literals;
using platform::FileDescriptor;
using platform::peers::PeerError;

SKRMultipeerSession::PeerServiceFactory overTheBus(const std::string& address)
{
    return [address](platform::peers::PeerServiceOptions options, auto delegate) {
        options.busAddress = address;
        options.listenAddress = "127.0.0.1";
        return platform::peers::makeAvahiPeerService(std::move(options), std::move(delegate));
    };
}

struct Completions {
    int calls = 0;
    std::optional<PeerError> error;
    SKRMultipeerSession::CompletionBlock block()
    {
        return [this](SKRMultipeerSession&, const std::optional<PeerError>& e) {
            ++calls;
            error = e;
        };
    }
};

class PeerLinkOverTheBus : public ::testing::Test {
protected:
    ::testsupport::PrivateBus bus;
};

TEST_F(PeerLinkOverTheBus, AdvertisingCommitsOneEntryGroupThatStoppingFrees)
{
    testing::AvahiStandIn avahi(bus.address());
    ASSERT_TRUE(avahi.ok());
    auto session = SKRMultipeerSession::initWithMode(SKRMultipeerSession::advertiser, overTheBus(bus.address()));
    Completions completion;
    session->startSearchingWithCompletionBlock(completion.block());
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
        auto entries = avahi.entries();
        return entries.size() == 1 && entries[0].committed;
    }));
    auto entry = avahi.entries().at(0);
    EXPECT_EQ(entry.name, session->name());
    EXPECT_EQ(entry.type, "_skr-multipeer._tcp");
    EXPECT_NE(entry.port, 0);
    session->stopSearching();
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return avahi.entries().at(0).freed; }));
    EXPECT_EQ(avahi.entries().size(), 1u);
    EXPECT_EQ(completion.calls, 0);
}

TEST_F(PeerLinkOverTheBus, ABrowserInvitesAnAdvertiserWhoseVetoSeesTheContextAndBothConnect)
{
    testing::AvahiStandIn avahi(bus.address());
    ASSERT_TRUE(avahi.ok());
    auto advertiser = SKRMultipeerSession::initWithMode(SKRMultipeerSession::advertiser, overTheBus(bus.address()));
    std::string seenContext;
    advertiser->shouldConnectToBrowserBlock = [&](auto&, auto&, const std::string& context) {
        seenContext = context;
        return context == std::string("PLANO\0-42", 9);
    };
    std::vector<std::optional<std::string>> received;
    advertiser->didReceiveMessageBlock
        = [&](auto&, const std::optional<std::string>& text, const void*) { received.push_back(text); };
    Completions advertised;
    advertiser->startSearchingWithTimeout(120, advertised.block());

    auto browser
        = SKRMultipeerSession::initAsBrowserWithContext(std::string("PLANO\0-42", 9), overTheBus(bus.address()));
    Completions browsed;
    std::string foundName;
    browser->shouldConnectToAdvertiserBlock = [&](auto&, const auto& peer, auto&) {
        foundName = peer.displayName;
        return true;
    };
    browser->startSearchingWithCompletionBlock(browsed.block());

    ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
        return advertiser->sessionState() == SKRMultipeerSession::connected
            && browser->sessionState() == SKRMultipeerSession::connected;
    }));
    EXPECT_EQ(seenContext, std::string("PLANO\0-42", 9));
    EXPECT_EQ(foundName, advertiser->name());
    EXPECT_EQ(advertiser->remotePeer()->displayName, browser->name());
    EXPECT_EQ(advertised.calls, 1);
    EXPECT_EQ(advertised.error, std::nullopt);
    EXPECT_EQ(browsed.calls, 1);
    EXPECT_EQ(browsed.error, std::nullopt);

    Completions sent;
    browser->sendMessage("h\xc3\xa9llo", sent.block());
    EXPECT_EQ(sent.calls, 1);
    EXPECT_EQ(sent.error, std::nullopt);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0], "h\xc3\xa9llo");
}

TEST_F(PeerLinkOverTheBus, AVetoedInvitationConnectsNothing)
{
    testing::AvahiStandIn avahi(bus.address());
    ASSERT_TRUE(avahi.ok());
    auto advertiser = SKRMultipeerSession::initWithMode(SKRMultipeerSession::advertiser, overTheBus(bus.address()));
    int asked = 0;
    advertiser->shouldConnectToBrowserBlock = [&](auto&, auto&, auto&) {
        ++asked;
        return false;
    };
    advertiser->startSearchingWithCompletionBlock(nullptr);
    auto browser = SKRMultipeerSession::initAsBrowserWithContext("PLANO-41", overTheBus(bus.address()));
    std::vector<SKRMultipeerSession::SessionState> states;
    browser->stateDidChangeBlock
        = [&](auto&, auto&, SKRMultipeerSession::SessionState state) { states.push_back(state); };
    browser->startSearchingWithCompletionBlock(nullptr);
    ASSERT_TRUE(testsupport::runMainLoopUntil(
        [&] { return !states.empty() && states.back() == SKRMultipeerSession::notConnected; }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(states,
        (std::vector<SKRMultipeerSession::SessionState>{
            SKRMultipeerSession::connecting, SKRMultipeerSession::notConnected}));
    EXPECT_EQ(advertiser->sessionState(), SKRMultipeerSession::notConnected);
    EXPECT_FALSE(advertiser->remotePeer());
}

TEST_F(PeerLinkOverTheBus, WithoutAvahiASearchFailsToStartOnceAsUnavailable)
{
    for (unsigned mode : {SKRMultipeerSession::advertiser, SKRMultipeerSession::browser}) {
        auto session = SKRMultipeerSession::initWithMode(mode, overTheBus(bus.address()));
        Completions completion;
        session->startSearchingWithCompletionBlock(completion.block());
        ASSERT_TRUE(testsupport::runMainLoopUntil([&] { return completion.calls > 0; })) << mode;
        testsupport::runMainLoopUntil([] { return false; }, 200ms);
        EXPECT_EQ(completion.calls, 1) << mode;
        EXPECT_EQ(completion.error->code, PeerError::unavailable) << mode;
        EXPECT_NE(completion.error->description.find("unavailable"), std::string::npos) << mode;
    }
}

// A raw TCP peer: what the advertiser does with bytes that are no well-behaved invitation.
FileDescriptor connectTo(std::uint16_t port)
{
    FileDescriptor fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
}

// True when the other side closed the connection within the time.
bool closedByPeer(const FileDescriptor& fd, std::chrono::milliseconds within)
{
    const auto until = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < until) {
        testsupport::drainMainLoop();
        pollfd ready{fd.get(), POLLIN, 0};
        if (::poll(&ready, 1, 20) == 1) {
            char byte;
            const auto count = ::recv(fd.get(), &byte, 1, MSG_DONTWAIT);
            if (count == 0 || (count < 0 && errno == ECONNRESET))
                return true;
        }
    }
    return false;
}

TEST_F(PeerLinkOverTheBus, TheAdvertiserTakesOnePeerAtATimeAndBoundsEveryFrame)
{
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    testing::AvahiStandIn avahi(bus.address());
    ASSERT_TRUE(avahi.ok());
    auto advertiser = SKRMultipeerSession::initWithMode(SKRMultipeerSession::advertiser, overTheBus(bus.address()));
    int invitations = 0;
    advertiser->shouldConnectToBrowserBlock = [&](auto&, auto&, auto&) {
        ++invitations;
        return true;
    };
    advertiser->startSearchingWithCompletionBlock(nullptr);
    ASSERT_TRUE(testsupport::runMainLoopUntil([&] {
        auto entries = avahi.entries();
        return entries.size() == 1 && entries[0].committed;
    }));
    const std::uint16_t port = avahi.entries()[0].port;

    // A silent peer holds the place: a second one is turned away at once ...
    auto silent = connectTo(port);
    testsupport::runMainLoopUntil([] { return false; }, 100ms);
    auto second = connectTo(port);
    EXPECT_TRUE(closedByPeer(second, 5s));
    // ... and the silent one is let go when the handshake time is up.
    EXPECT_FALSE(closedByPeer(silent, 100ms));
    clock.advance(30s);
    EXPECT_TRUE(closedByPeer(silent, 5s));

    // A frame announcing more than a frame may hold closes the link before anything is read.
    auto greedy = connectTo(port);
    const char header[] = {'\x7f', '\xff', '\xff', '\xff', '\x01'};
    ASSERT_EQ(::send(greedy.get(), header, sizeof header, MSG_NOSIGNAL), 5);
    EXPECT_TRUE(closedByPeer(greedy, 5s));

    // Anything but an invitation first breaks the exchange.
    auto rude = connectTo(port);
    const auto message = platform::peers::encodeFrame({platform::peers::PeerFrame::Kind::message, "", "hi"}).value();
    ASSERT_EQ(::send(rude.get(), message.data(), message.size(), MSG_NOSIGNAL), ssize_t(message.size()));
    EXPECT_TRUE(closedByPeer(rude, 5s));
    EXPECT_EQ(invitations, 0);
    EXPECT_EQ(advertiser->sessionState(), SKRMultipeerSession::notConnected);
}

} // namespace
} // namespace vitrane::app
