#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/peers/PeerService.h"

namespace platform::ui {
class DecodedImage;
}

namespace vitrane::app {

// One peer-to-peer session between the device and one nearby peer: as an advertiser
// it makes the device visible and answers invitations; as a browser it finds an
// advertiser and invites it with context bytes. Every block runs on the main queue;
// transport events reach the session there first, so its state changes on the main
// thread only. Use it from the main thread.
class SKRMultipeerSession : public std::enable_shared_from_this<SKRMultipeerSession> {
public:
    enum Mode : unsigned { advertiser = 0, browser = 1 };
    enum SessionState : unsigned { notConnected = 0, connecting = 1, connected = 2 };

    using Error = platform::peers::PeerError;
    using PeerID = platform::peers::PeerId;

    static constexpr const char* serviceType = "skr-multipeer";
    static constexpr double invitationTimeout = 30;
    static constexpr const char* errorDomain = "SKRMultipeerSessionErrorDomain";
    static constexpr long noPeersError = 90;
    static constexpr long searchTimedOutError = 91;

    using StateDidChangeBlock = std::function<void(SKRMultipeerSession&, const PeerID&, SessionState)>;
    using ShouldConnectToAdvertiserBlock
        = std::function<bool(SKRMultipeerSession&, const PeerID&, const std::map<std::string, std::string>&)>;
    using ShouldConnectToBrowserBlock = std::function<bool(SKRMultipeerSession&, const PeerID&, const std::string&)>;
    // The text is nothing when the bytes are not UTF-8; the third argument is always empty.
    using DidReceiveMessageBlock
        = std::function<void(SKRMultipeerSession&, const std::optional<std::string>&, const void*)>;
    // The picture is null when the file is no picture that may be shown.
    using DidReceiveImageBlock = std::function<void(
        SKRMultipeerSession&, const std::shared_ptr<const platform::ui::DecodedImage>&, const std::optional<Error>&)>;
    using CompletionBlock = std::function<void(SKRMultipeerSession&, const std::optional<Error>&)>;

    // Makes the transport: the local display name and the DNS-SD type are in the options.
    using PeerServiceFactory = std::function<std::unique_ptr<platform::peers::PeerService>(
        platform::peers::PeerServiceOptions, std::weak_ptr<platform::peers::PeerServiceDelegate>)>;

    static std::shared_ptr<SKRMultipeerSession> initWithMode(unsigned mode, PeerServiceFactory factory = {});
    static std::shared_ptr<SKRMultipeerSession> initAsAdvertiserWithDiscoveryInfo(
        std::map<std::string, std::string> discoveryInfo, PeerServiceFactory factory = {});
    static std::shared_ptr<SKRMultipeerSession> initAsBrowserWithContext(
        std::string contextData, PeerServiceFactory factory = {});
    ~SKRMultipeerSession();

    StateDidChangeBlock stateDidChangeBlock;
    ShouldConnectToAdvertiserBlock shouldConnectToAdvertiserBlock;
    ShouldConnectToBrowserBlock shouldConnectToBrowserBlock;
    DidReceiveMessageBlock didReceiveMessageBlock;
    DidReceiveImageBlock didReceiveImageBlock;

    const std::string& name() const { return name_; }
    const std::map<std::string, std::string>& discoveryInfo() const { return discoveryInfo_; }
    const std::string& contextData() const { return contextData_; }
    unsigned mode() const { return mode_; }
    const PeerID& localPeer() const { return localPeer_; }
    const std::optional<PeerID>& remotePeer() const { return remotePeer_; }
    SessionState sessionState() const { return sessionState_; }
    double timeout() const { return timeout_; }

    void startSearchingWithCompletionBlock(CompletionBlock completion);
    void startSearchingWithTimeout(double seconds, CompletionBlock completion);
    void stopSearching();
    void disconnect();
    void sendMessage(const std::string& text, CompletionBlock completion);

    static Error makeError(long code);

private:
    struct Bridge;

    SKRMultipeerSession(unsigned mode, PeerServiceFactory factory);

    void invalidateTimer();
    void timerFired();
    void finishSearch(const std::optional<Error>& error);

    // Transport events, on the main queue.
    void foundPeer(const PeerID& peer, const std::map<std::string, std::string>& info);
    void lostPeer(const PeerID& peer);
    void didNotStart(const Error& error);
    void receivedInvitation(const PeerID& peer, const std::string& context, const std::function<void(bool)>& reply);
    void peerChangedState(const PeerID& peer, platform::peers::PeerState state);
    void receivedData(const std::string& data);
    void receivedImage(const std::shared_ptr<const platform::ui::DecodedImage>& image);

    std::string name_;
    std::map<std::string, std::string> discoveryInfo_;
    std::string contextData_;
    unsigned mode_ = advertiser;
    PeerID localPeer_;
    std::optional<PeerID> remotePeer_;
    SessionState sessionState_ = notConnected;
    double timeout_ = 0;
    std::uint64_t timerGeneration_ = 0;
    bool timerArmed_ = false;
    CompletionBlock startSearchingCompletionBlock_;

    std::shared_ptr<Bridge> bridge_;
    std::unique_ptr<platform::peers::PeerService> session_;
};

} // namespace vitrane::app
