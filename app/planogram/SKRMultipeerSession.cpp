#include "app/planogram/SKRMultipeerSession.h"

#include <glib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/support/UTF8.h"
#include "platform/ui/layout/DecodedImage.h"

namespace vitrane::app {

using platform::DispatchQueue;
using platform::peers::PeerState;

namespace {

// Unique among processes and within this one, short enough for a DNS-SD instance name.
std::string globallyUniqueString()
{
    static std::atomic<std::uint64_t> counter{0};
    gchar* uuid = g_uuid_string_random();
    std::string text = uuid;
    g_free(uuid);
    for (auto& c : text)
        c = static_cast<char>(g_ascii_toupper(c));
    char tail[40];
    std::snprintf(
        tail, sizeof tail, "-%d-%016llX", static_cast<int>(getpid()), static_cast<unsigned long long>(++counter));
    return text + tail;
}

} // namespace

// Takes the transport's calls on its thread and hands each to the main queue.
struct SKRMultipeerSession::Bridge final : platform::peers::PeerServiceDelegate {
    std::weak_ptr<SKRMultipeerSession> owner;

    template <typename F> void toMain(F f)
    {
        DispatchQueue::main().async([owner = owner, f = std::move(f)] {
            if (auto strong = owner.lock())
                f(*strong);
        });
    }

    void peerServiceFoundPeer(const PeerID& peer, const std::map<std::string, std::string>& info) override
    {
        toMain([peer, info](SKRMultipeerSession& s) { s.foundPeer(peer, info); });
    }
    void peerServiceLostPeer(const PeerID& peer) override
    {
        toMain([peer](SKRMultipeerSession& s) { s.lostPeer(peer); });
    }
    void peerServiceDidNotStart(const Error& error) override
    {
        toMain([error](SKRMultipeerSession& s) { s.didNotStart(error); });
    }
    void peerServiceReceivedInvitation(
        const PeerID& peer, const std::string& context, std::function<void(bool)> reply) override
    {
        // A session gone before it could answer declines.
        DispatchQueue::main().async([owner = owner, peer, context, reply = std::move(reply)] {
            if (auto strong = owner.lock())
                strong->receivedInvitation(peer, context, reply);
            else
                reply(false);
        });
    }
    void peerServicePeerChangedState(const PeerID& peer, PeerState state) override
    {
        toMain([peer, state](SKRMultipeerSession& s) { s.peerChangedState(peer, state); });
    }
    void peerServiceReceivedData(const std::string& data, const PeerID&) override
    {
        toMain([data](SKRMultipeerSession& s) { s.receivedData(data); });
    }
    void peerServiceReceivedResource(const std::string&, const PeerID&, const std::string& bytes) override
    {
        // Decoded here, off the main thread, within the picture limits of the UI runtime.
        auto image = platform::ui::decodeImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        if (image && image->error())
            image = nullptr;
        toMain([image](SKRMultipeerSession& s) { s.receivedImage(image); });
    }
};

std::shared_ptr<SKRMultipeerSession> SKRMultipeerSession::initWithMode(unsigned mode, PeerServiceFactory factory)
{
    std::shared_ptr<SKRMultipeerSession> session(new SKRMultipeerSession(mode, std::move(factory)));
    session->bridge_->owner = session;
    return session;
}

std::shared_ptr<SKRMultipeerSession> SKRMultipeerSession::initAsAdvertiserWithDiscoveryInfo(
    std::map<std::string, std::string> discoveryInfo, PeerServiceFactory factory)
{
    auto session = initWithMode(advertiser, std::move(factory));
    session->discoveryInfo_ = std::move(discoveryInfo);
    return session;
}

std::shared_ptr<SKRMultipeerSession> SKRMultipeerSession::initAsBrowserWithContext(
    std::string contextData, PeerServiceFactory factory)
{
    auto session = initWithMode(browser, std::move(factory));
    session->contextData_ = std::move(contextData);
    return session;
}

SKRMultipeerSession::SKRMultipeerSession(unsigned mode, PeerServiceFactory factory)
    : name_(globallyUniqueString())
    , mode_(mode)
    , localPeer_{0, name_}
    , bridge_(std::make_shared<Bridge>())
{
    if (!factory)
        factory = [](auto options, auto delegate) {
            return platform::peers::makeAvahiPeerService(std::move(options), std::move(delegate));
        };
    platform::peers::PeerServiceOptions options;
    options.displayName = name_;
    options.serviceType = std::string("_") + serviceType + "._tcp";
    session_ = factory(std::move(options), std::weak_ptr<Bridge>(bridge_));
}

SKRMultipeerSession::~SKRMultipeerSession()
{
    bridge_.reset();
    session_.reset();
}

SKRMultipeerSession::Error SKRMultipeerSession::makeError(long code)
{
    if (code == noPeersError)
        return Error{errorDomain, code, "No peers are connected. Cannot send message."};
    if (code == searchTimedOutError)
        return Error{errorDomain, code, "Search for multipeer devices timed out."};
    return Error{errorDomain, code, ""};
}

void SKRMultipeerSession::startSearchingWithCompletionBlock(CompletionBlock completion)
{
    startSearchingWithTimeout(0, std::move(completion));
}

void SKRMultipeerSession::startSearchingWithTimeout(double seconds, CompletionBlock completion)
{
    timeout_ = seconds;
    startSearchingCompletionBlock_ = std::move(completion);
    if (mode_ == advertiser)
        session_->startAdvertising();
    else if (mode_ == browser)
        session_->startBrowsing();
    if (seconds > 0) {
        invalidateTimer();
        timerArmed_ = true;
        // One shot on the current clock; a later invalidation makes it do nothing.
        DispatchQueue::main().asyncAfter(seconds, [weak = weak_from_this(), generation = timerGeneration_] {
            auto self = weak.lock();
            if (self && self->timerArmed_ && self->timerGeneration_ == generation)
                self->timerFired();
        });
    }
}

void SKRMultipeerSession::invalidateTimer()
{
    ++timerGeneration_;
    timerArmed_ = false;
}

void SKRMultipeerSession::timerFired()
{
    timerArmed_ = false;
    if (startSearchingCompletionBlock_)
        finishSearch(makeError(searchTimedOutError));
    stopSearching();
}

void SKRMultipeerSession::finishSearch(const std::optional<Error>& error)
{
    auto completion = std::move(startSearchingCompletionBlock_);
    startSearchingCompletionBlock_ = nullptr;
    if (completion)
        completion(*this, error);
}

void SKRMultipeerSession::stopSearching()
{
    invalidateTimer();
    timeout_ = 0;
    if (mode_ == advertiser)
        session_->stopAdvertising();
    else if (mode_ == browser)
        session_->stopBrowsing();
    disconnect();
}

void SKRMultipeerSession::disconnect()
{
    invalidateTimer();
    session_->disconnect();
    remotePeer_.reset();
    sessionState_ = notConnected;
}

void SKRMultipeerSession::sendMessage(const std::string& text, CompletionBlock completion)
{
    if (!remotePeer_ || sessionState_ != connected) {
        if (completion)
            completion(*this, makeError(noPeersError));
        return;
    }
    auto error = session_->send(text, *remotePeer_);
    if (completion)
        completion(*this, error);
}

void SKRMultipeerSession::foundPeer(const PeerID& peer, const std::map<std::string, std::string>& info)
{
    if (remotePeer_ || sessionState_ != notConnected)
        return; // one invitation or connection at a time
    if (shouldConnectToAdvertiserBlock && !shouldConnectToAdvertiserBlock(*this, peer, info))
        return;
    sessionState_ = connecting;
    session_->invite(peer, contextData_, invitationTimeout);
}

void SKRMultipeerSession::lostPeer(const PeerID&)
{
    remotePeer_.reset();
    sessionState_ = notConnected;
}

void SKRMultipeerSession::didNotStart(const Error& error)
{
    if (startSearchingCompletionBlock_)
        finishSearch(error);
}

void SKRMultipeerSession::receivedInvitation(
    const PeerID& peer, const std::string& context, const std::function<void(bool)>& reply)
{
    // One peer at a time: while one is connected, others are declined.
    if (remotePeer_) {
        reply(false);
        return;
    }
    if (shouldConnectToBrowserBlock && !shouldConnectToBrowserBlock(*this, peer, context)) {
        reply(false);
        return;
    }
    reply(true);
}

void SKRMultipeerSession::peerChangedState(const PeerID& peer, PeerState state)
{
    if (stateDidChangeBlock)
        stateDidChangeBlock(*this, peer, static_cast<SessionState>(state));
    if (state != PeerState::connected)
        return;
    remotePeer_ = peer;
    sessionState_ = connected;
    invalidateTimer();
    if (startSearchingCompletionBlock_)
        finishSearch(std::nullopt);
}

void SKRMultipeerSession::receivedData(const std::string& data)
{
    if (!didReceiveMessageBlock)
        return;
    std::optional<std::string> text;
    if (platform::isValidUTF8(data))
        text = data;
    didReceiveMessageBlock(*this, text, nullptr);
}

void SKRMultipeerSession::receivedImage(const std::shared_ptr<const platform::ui::DecodedImage>& image)
{
    if (didReceiveImageBlock)
        didReceiveImageBlock(*this, image, std::nullopt);
}

} // namespace vitrane::app
