#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform::peers {

// Errors of the peer service: a domain, a code and a text for people.
struct PeerError {
    std::string domain;
    long code = 0;
    std::string description;

    bool operator==(const PeerError&) const = default;

    static constexpr const char* serviceDomain = "PeerServiceErrorDomain";
    enum Code : long {
        unavailable = 1, // no service discovery on the bus
        failed = 2, // the discovery service refused the request
        notConnected = 3,
    };
    static PeerError make(Code code, std::string description);
};

// A nearby peer as one service knows it: equal when the service gave the same token.
struct PeerId {
    std::uint64_t token = 0;
    std::string displayName;

    bool operator==(const PeerId& other) const { return token == other.token; }
};

enum class PeerState : unsigned { notConnected = 0, connecting = 1, connected = 2 };

// What a peer service reports. Calls come on the service's own thread.
class PeerServiceDelegate {
public:
    virtual ~PeerServiceDelegate() = default;
    // Browsing: a peer advertising the service was found, with its advertised entries.
    virtual void peerServiceFoundPeer(const PeerId& peer, const std::map<std::string, std::string>& info) = 0;
    virtual void peerServiceLostPeer(const PeerId& peer) = 0;
    // Advertising or browsing could not start.
    virtual void peerServiceDidNotStart(const PeerError& error) = 0;
    // Advertising: a peer invites this one, with its context bytes. `reply` may be
    // called from any thread, once.
    virtual void peerServiceReceivedInvitation(
        const PeerId& peer, const std::string& context, std::function<void(bool accept)> reply)
        = 0;
    virtual void peerServicePeerChangedState(const PeerId& peer, PeerState state) = 0;
    virtual void peerServiceReceivedData(const std::string& data, const PeerId& peer) = 0;
    // A named file a peer sent, its bytes whole (a frame's length at most).
    virtual void peerServiceReceivedResource(const std::string& name, const PeerId& peer, const std::string& bytes) = 0;
};

// Advertising, browsing, invitations and one link to one peer at a time.
class PeerService {
public:
    virtual ~PeerService() = default;

    virtual void startAdvertising() = 0;
    virtual void stopAdvertising() = 0;
    virtual void startBrowsing() = 0;
    virtual void stopBrowsing() = 0;
    // Invites a found peer; without an answer within the time-out the invitation lapses
    // (the peer's state goes back to not connected).
    virtual void invite(const PeerId& peer, const std::string& context, double timeoutSeconds) = 0;
    // Sends reliably to the connected peer; an error when it is not connected.
    virtual std::optional<PeerError> send(const std::string& data, const PeerId& peer) = 0;
    virtual std::optional<PeerError> sendResource(const std::string& name, const std::string& bytes, const PeerId& peer)
        = 0;
    // Closes the link to the peer, if any.
    virtual void disconnect() = 0;
};

struct PeerServiceOptions {
    // The local peer's display name: the advertised instance name and the inviter's name.
    std::string displayName;
    // The DNS-SD service type advertised and browsed.
    std::string serviceType = "_skr-multipeer._tcp";
    // The bus of the discovery service; empty: the system bus.
    std::string busAddress;
    // Where the advertiser listens for invitations (numeric address).
    std::string listenAddress = "0.0.0.0";
    // An incoming link that has not become a connection in this time is closed, so a
    // silent peer cannot hold the one place.
    double handshakeTimeoutSeconds = 30;
};

// DNS-SD through Avahi's D-Bus interface, and a TCP link carrying PeerFrames.
std::unique_ptr<PeerService> makeAvahiPeerService(
    PeerServiceOptions options, std::weak_ptr<PeerServiceDelegate> delegate);

} // namespace platform::peers
