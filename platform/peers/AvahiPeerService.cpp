#include <arpa/inet.h>
#include <gio/gio.h>
#include <glib-unix.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/bus/BusThread.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/peers/PeerFrame.h"
#include "platform/peers/PeerService.h"
#include "platform/support/FileDescriptor.h"

namespace platform::peers {

PeerError PeerError::make(Code code, std::string description)
{
    return PeerError{serviceDomain, code, std::move(description)};
}

namespace {

constexpr const char* kAvahi = "org.freedesktop.Avahi";
constexpr const char* kServer = "org.freedesktop.Avahi.Server";
constexpr const char* kEntryGroup = "org.freedesktop.Avahi.EntryGroup";
constexpr const char* kServiceBrowser = "org.freedesktop.Avahi.ServiceBrowser";
constexpr int kCallTimeoutMs = 5000;
constexpr const char* kUnavailableText = "Peer discovery is unavailable: no Avahi service on the bus.";

struct VariantUnref {
    void operator()(GVariant* value) const
    {
        if (value)
            g_variant_unref(value);
    }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

PeerError errorOf(const GError* error)
{
    if (!error || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)
        || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CLOSED))
        return PeerError::make(PeerError::unavailable, kUnavailableText);
    return PeerError::make(PeerError::failed, error->message);
}

// A socket address from a numeric address text (IPv6 link-local addresses take the interface).
bool socketAddress(
    const std::string& address, std::uint16_t port, int interfaceIndex, sockaddr_storage& out, socklen_t& length)
{
    out = {};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&out);
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof(sockaddr_in);
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out);
    if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        v6->sin6_scope_id = interfaceIndex > 0 ? static_cast<std::uint32_t>(interfaceIndex) : 0;
        length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

class AvahiPeerService;

// Shared with work that may outlive the service (timers, replies): cleared when it goes.
struct Guard {
    std::mutex mutex;
    AvahiPeerService* service = nullptr;
};

class AvahiPeerService final : public PeerService {
public:
    AvahiPeerService(PeerServiceOptions options, std::weak_ptr<PeerServiceDelegate> delegate)
        : options_(std::move(options))
        , delegate_(std::move(delegate))
        , guard_(std::make_shared<Guard>())
        , thread_(std::make_unique<BusThread>(options_.busAddress))
    {
        guard_->service = this;
    }

    ~AvahiPeerService() override
    {
        {
            std::lock_guard lock(guard_->mutex);
            guard_->service = nullptr;
        }
        thread_->run([this] {
            closeLink(false);
            stopAdvertisingNow();
            stopBrowsingNow();
        });
        thread_.reset();
    }

    void startAdvertising() override
    {
        thread_->post([this] { startAdvertisingNow(); });
    }
    void stopAdvertising() override
    {
        thread_->post([this] { stopAdvertisingNow(); });
    }
    void startBrowsing() override
    {
        thread_->post([this] { startBrowsingNow(); });
    }
    void stopBrowsing() override
    {
        thread_->post([this] { stopBrowsingNow(); });
    }

    void invite(const PeerId& peer, const std::string& context, double timeoutSeconds) override
    {
        thread_->post([this, peer, context, timeoutSeconds] { inviteNow(peer, context, timeoutSeconds); });
    }

    std::optional<PeerError> send(const std::string& data, const PeerId& peer) override
    {
        return sendFrame(PeerFrame{PeerFrame::Kind::message, {}, data}, peer);
    }

    std::optional<PeerError> sendResource(
        const std::string& name, const std::string& bytes, const PeerId& peer) override
    {
        return sendFrame(PeerFrame{PeerFrame::Kind::resource, name, bytes}, peer);
    }

    void disconnect() override
    {
        thread_->post([this] { closeLink(false); });
    }

private:
    struct Link {
        FileDescriptor fd;
        PeerId peer;
        bool outgoing = false;
        bool connecting = false; // TCP connect under way (outgoing)
        bool connected = false; // the invitation was accepted
        bool invited = false; // incoming: the invitation arrived
        std::string pendingInvitation;
        std::uint64_t generation = 0;
        PeerFrameReader reader;
        std::string output;
        GSource* watch = nullptr;
    };

    struct Found {
        PeerId peer;
        std::string address;
        std::uint16_t port = 0;
        int interfaceIndex = -1;
    };

    // --- delegate -----------------------------------------------------------------------
    template <typename F> void tell(F&& call)
    {
        if (auto delegate = delegate_.lock())
            call(*delegate);
    }

    // --- advertising --------------------------------------------------------------------
    void startAdvertisingNow()
    {
        if (!entryGroup_.empty())
            return;
        if (!thread_->bus()) {
            tell([](auto& d) { d.peerServiceDidNotStart(PeerError::make(PeerError::unavailable, kUnavailableText)); });
            return;
        }
        if (!openListener()) {
            tell([](auto& d) {
                d.peerServiceDidNotStart(PeerError::make(PeerError::failed, "Cannot listen for invitations."));
            });
            return;
        }
        GError* error = nullptr;
        Variant reply(call("/", kServer, "EntryGroupNew", nullptr, "(o)", &error));
        std::string group;
        if (reply) {
            const gchar* path = nullptr;
            g_variant_get(reply.get(), "(&o)", &path);
            group = path;
            GVariantBuilder txt;
            g_variant_builder_init(&txt, G_VARIANT_TYPE("aay"));
            reply.reset(call(group.c_str(), kEntryGroup, "AddService",
                g_variant_new("(iiussssqaay)", -1, -1, 0u, options_.displayName.c_str(), options_.serviceType.c_str(),
                    "", "", listenPort_, &txt),
                nullptr, &error));
        }
        if (reply)
            reply.reset(call(group.c_str(), kEntryGroup, "Commit", nullptr, nullptr, &error));
        if (!reply) {
            const PeerError failure = errorOf(error);
            g_clear_error(&error);
            if (!group.empty())
                Variant(call(group.c_str(), kEntryGroup, "Free", nullptr, nullptr, nullptr));
            closeListener();
            tell([&](auto& d) { d.peerServiceDidNotStart(failure); });
            return;
        }
        entryGroup_ = group;
    }

    void stopAdvertisingNow()
    {
        if (!entryGroup_.empty())
            Variant(call(entryGroup_.c_str(), kEntryGroup, "Free", nullptr, nullptr, nullptr));
        entryGroup_.clear();
        closeListener();
    }

    GVariant* call(const char* path, const char* interface, const char* method, GVariant* parameters,
        const char* replyType, GError** error)
    {
        return g_dbus_connection_call_sync(thread_->bus(), kAvahi, path, interface, method, parameters,
            replyType ? G_VARIANT_TYPE(replyType) : nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr,
            error);
    }

    bool openListener()
    {
        sockaddr_storage address;
        socklen_t length = 0;
        if (!socketAddress(options_.listenAddress, 0, 0, address, length))
            return false;
        FileDescriptor fd(::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (!fd || ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd.get(), 4) != 0)
            return false;
        sockaddr_storage bound;
        socklen_t boundLength = sizeof bound;
        ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&bound), &boundLength);
        listenPort_ = ntohs(bound.ss_family == AF_INET ? reinterpret_cast<sockaddr_in*>(&bound)->sin_port
                                                       : reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
        listenWatch_ = watch(fd.get(), G_IO_IN, &AvahiPeerService::onListenerReady);
        listener_ = std::move(fd);
        return true;
    }

    void closeListener()
    {
        dropWatch(listenWatch_);
        listener_ = FileDescriptor();
    }

    static gboolean onListenerReady(int, GIOCondition, gpointer data)
    {
        auto* self = static_cast<AvahiPeerService*>(data);
        for (;;) {
            FileDescriptor incoming(::accept4(self->listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!incoming)
                break;
            // One peer at a time: a second one is turned away at once.
            if (self->link_)
                continue;
            self->openLink(std::move(incoming), PeerId{}, false);
            self->armHandshakeTimeout(self->options_.handshakeTimeoutSeconds);
        }
        return G_SOURCE_CONTINUE;
    }

    // --- browsing -----------------------------------------------------------------------
    void startBrowsingNow()
    {
        if (browsing_)
            return;
        if (!thread_->bus()) {
            tell([](auto& d) { d.peerServiceDidNotStart(PeerError::make(PeerError::unavailable, kUnavailableText)); });
            return;
        }
        // Subscribed before the browser exists: its first items may come before its path.
        subscription_ = g_dbus_connection_signal_subscribe(thread_->bus(), kAvahi, kServiceBrowser, nullptr, nullptr,
            nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &AvahiPeerService::onBrowserSignal, this, nullptr);
        browsing_ = true;
        GError* error = nullptr;
        Variant reply(call("/", kServer, "ServiceBrowserNew",
            g_variant_new("(iissu)", -1, -1, options_.serviceType.c_str(), "", 0u), "(o)", &error));
        if (!reply) {
            const PeerError failure = errorOf(error);
            g_clear_error(&error);
            stopBrowsingNow();
            tell([&](auto& d) { d.peerServiceDidNotStart(failure); });
            return;
        }
        const gchar* path = nullptr;
        g_variant_get(reply.get(), "(&o)", &path);
        browser_ = path;
        auto early = std::move(earlySignals_);
        earlySignals_.clear();
        for (auto& [signalPath, name, parameters] : early) {
            if (signalPath == browser_)
                handleBrowserSignal(name, parameters.get());
        }
    }

    void stopBrowsingNow()
    {
        if (!browser_.empty())
            Variant(call(browser_.c_str(), kServiceBrowser, "Free", nullptr, nullptr, nullptr));
        if (subscription_)
            g_dbus_connection_signal_unsubscribe(thread_->bus(), subscription_);
        subscription_ = 0;
        browser_.clear();
        earlySignals_.clear();
        found_.clear();
        browsing_ = false;
        ++browseGeneration_;
    }

    static void onBrowserSignal(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* name,
        GVariant* parameters, gpointer data)
    {
        auto* self = static_cast<AvahiPeerService*>(data);
        if (self->browser_.empty()) {
            // At most a few: only a browser being made can send them.
            if (self->earlySignals_.size() < 64)
                self->earlySignals_.emplace_back(path, name, Variant(g_variant_ref(parameters)));
            return;
        }
        if (self->browser_ == path)
            self->handleBrowserSignal(name, parameters);
    }

    void handleBrowserSignal(const std::string& name, GVariant* parameters)
    {
        if (name == "Failure") {
            const gchar* text = nullptr;
            if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)")))
                g_variant_get(parameters, "(&s)", &text);
            const PeerError failure = PeerError::make(PeerError::failed, text ? text : "Browsing failed.");
            tell([&](auto& d) { d.peerServiceDidNotStart(failure); });
            return;
        }
        if ((name != "ItemNew" && name != "ItemRemove")
            || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(iisssu)")))
            return;
        gint32 interface = 0;
        gint32 protocol = 0;
        const gchar* instance = nullptr;
        const gchar* type = nullptr;
        const gchar* domain = nullptr;
        guint32 flags = 0;
        g_variant_get(parameters, "(ii&s&s&su)", &interface, &protocol, &instance, &type, &domain, &flags);
        if (instance == options_.displayName)
            return; // this peer's own advertisement
        if (name == "ItemRemove") {
            auto found = found_.find(instance);
            if (found == found_.end())
                return;
            const PeerId peer = found->second.peer;
            found_.erase(found);
            tell([&](auto& d) { d.peerServiceLostPeer(peer); });
            return;
        }
        struct Resolve {
            AvahiPeerService* self;
            std::uint64_t generation;
        };
        g_dbus_connection_call(
            thread_->bus(), kAvahi, "/", kServer, "ResolveService",
            g_variant_new("(iisssiu)", interface, protocol, instance, type, domain, -1, 0u),
            G_VARIANT_TYPE("(iissssisqaayu)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Resolve> resolve(static_cast<Resolve*>(data));
                Variant reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
                if (reply && resolve->generation == resolve->self->browseGeneration_)
                    resolve->self->resolved(reply.get());
            },
            new Resolve{this, browseGeneration_});
    }

    void resolved(GVariant* reply)
    {
        gint32 interface = 0;
        gint32 protocol = 0;
        const gchar* instance = nullptr;
        const gchar* type = nullptr;
        const gchar* domain = nullptr;
        const gchar* host = nullptr;
        gint32 addressProtocol = 0;
        const gchar* address = nullptr;
        guint16 port = 0;
        GVariantIter* txt = nullptr;
        guint32 flags = 0;
        g_variant_get(reply, "(ii&s&s&s&si&sqaayu)", &interface, &protocol, &instance, &type, &domain, &host,
            &addressProtocol, &address, &port, &txt, &flags);
        std::map<std::string, std::string> info;
        GVariant* entry = nullptr;
        while ((entry = g_variant_iter_next_value(txt))) {
            gsize size = 0;
            const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(entry, &size, 1));
            const std::string text(bytes ? bytes : "", bytes ? size : 0);
            const auto equals = text.find('=');
            info[text.substr(0, equals)] = equals == std::string::npos ? "" : text.substr(equals + 1);
            g_variant_unref(entry);
        }
        g_variant_iter_free(txt);
        auto& found = found_[instance];
        if (found.peer.token == 0)
            found.peer = PeerId{nextToken_++, instance};
        found.address = address;
        found.port = port;
        found.interfaceIndex = interface;
        const PeerId peer = found.peer;
        tell([&](auto& d) { d.peerServiceFoundPeer(peer, info); });
    }

    // --- the link -----------------------------------------------------------------------
    void inviteNow(const PeerId& peer, const std::string& context, double timeoutSeconds)
    {
        const Found* target = nullptr;
        for (const auto& [name, found] : found_) {
            if (found.peer == peer)
                target = &found;
        }
        sockaddr_storage address;
        socklen_t length = 0;
        if (link_ || !target
            || !socketAddress(target->address, target->port, target->interfaceIndex, address, length)) {
            tell([&](auto& d) { d.peerServicePeerChangedState(peer, PeerState::notConnected); });
            return;
        }
        FileDescriptor fd(::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        const int result = fd ? ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), length) : -1;
        if (result != 0 && errno != EINPROGRESS) {
            tell([&](auto& d) { d.peerServicePeerChangedState(peer, PeerState::notConnected); });
            return;
        }
        openLink(std::move(fd), peer, true);
        link_->connecting = result != 0;
        link_->pendingInvitation = context;
        if (!link_->connecting)
            sendInvitation();
        else
            updateWatch();
        tell([&](auto& d) { d.peerServicePeerChangedState(peer, PeerState::connecting); });
        armHandshakeTimeout(timeoutSeconds);
    }

    void sendInvitation()
    {
        std::string name = options_.displayName.substr(0, PeerFrame::maximumNameLength);
        auto bytes = encodeFrame(PeerFrame{PeerFrame::Kind::invitation, name, link_->pendingInvitation});
        link_->pendingInvitation.clear();
        if (!bytes) {
            closeLink(true);
            return;
        }
        queueOutput(*bytes);
    }

    void openLink(FileDescriptor fd, PeerId peer, bool outgoing)
    {
        link_ = std::make_unique<Link>();
        link_->fd = std::move(fd);
        link_->peer = std::move(peer);
        link_->outgoing = outgoing;
        link_->generation = ++linkGeneration_;
        updateWatch();
    }

    // A link not connected when its time is up is closed (invitation lapsed, silent peer).
    void armHandshakeTimeout(double seconds)
    {
        if (seconds <= 0)
            return;
        const std::uint64_t generation = linkGeneration_;
        DispatchQueue::global().asyncAfter(seconds, [guard = guard_, generation] {
            std::lock_guard lock(guard->mutex);
            if (!guard->service)
                return;
            auto* self = guard->service;
            self->thread_->post([self, generation] {
                if (self->link_ && self->link_->generation == generation && !self->link_->connected)
                    self->closeLink(true);
            });
        });
    }

    void updateWatch()
    {
        dropWatch(link_->watch);
        int events = G_IO_IN;
        if (link_->connecting || !link_->output.empty())
            events |= G_IO_OUT;
        link_->watch = watch(link_->fd.get(), static_cast<GIOCondition>(events), &AvahiPeerService::onLinkReady);
    }

    static gboolean onLinkReady(int, GIOCondition condition, gpointer data)
    {
        auto* self = static_cast<AvahiPeerService*>(data);
        auto& link = *self->link_;
        if (link.connecting) {
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(link.fd.get(), SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0) {
                self->closeLink(true);
                return G_SOURCE_REMOVE;
            }
            if (!(condition & G_IO_OUT))
                return G_SOURCE_CONTINUE;
            link.connecting = false;
            self->sendInvitation();
            return self->link_ ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
        }
        const std::uint64_t generation = link.generation;
        if (condition & G_IO_OUT)
            self->flush();
        if (!self->link_ || self->link_->generation != generation)
            return G_SOURCE_REMOVE;
        if (condition & (G_IO_IN | G_IO_HUP | G_IO_ERR))
            self->readAvailable();
        // Watches replaced while handling are removed by updateWatch; this one is then gone.
        return G_SOURCE_CONTINUE;
    }

    void readAvailable()
    {
        char buffer[64 * 1024];
        const std::uint64_t generation = link_->generation;
        for (;;) {
            const ssize_t count = ::read(link_->fd.get(), buffer, sizeof buffer);
            if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) {
                closeLink(true);
                return;
            }
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            std::vector<PeerFrame> frames;
            const bool ok = link_->reader.feed(buffer, static_cast<std::size_t>(count), frames);
            for (auto& frame : frames) {
                handleFrame(std::move(frame));
                if (!link_ || link_->generation != generation)
                    return;
            }
            if (!ok) {
                closeLink(true);
                return;
            }
        }
    }

    void handleFrame(PeerFrame frame)
    {
        Link& link = *link_;
        if (!link.connected) {
            if (link.outgoing && frame.kind == PeerFrame::Kind::answer) {
                if (frame.body != "\x01") {
                    closeLink(true);
                    return;
                }
                link.connected = true;
                const PeerId peer = link.peer;
                tell([&](auto& d) { d.peerServicePeerChangedState(peer, PeerState::connected); });
                return;
            }
            if (!link.outgoing && !link.invited && frame.kind == PeerFrame::Kind::invitation) {
                link.invited = true;
                link.peer = PeerId{nextToken_++, frame.name};
                const PeerId peer = link.peer;
                const std::uint64_t generation = link.generation;
                auto reply = [guard = guard_, generation](bool accept) {
                    std::lock_guard lock(guard->mutex);
                    if (!guard->service)
                        return;
                    auto* self = guard->service;
                    self->thread_->post([self, generation, accept] { self->answer(generation, accept); });
                };
                tell([&](auto& d) { d.peerServiceReceivedInvitation(peer, frame.body, reply); });
                return;
            }
            closeLink(true); // anything else before the connection breaks the exchange
            return;
        }
        const PeerId peer = link.peer;
        if (frame.kind == PeerFrame::Kind::message) {
            tell([&](auto& d) { d.peerServiceReceivedData(frame.body, peer); });
        } else if (frame.kind == PeerFrame::Kind::resource) {
            tell([&](auto& d) { d.peerServiceReceivedResource(frame.name, peer, frame.body); });
        } else {
            closeLink(true);
        }
    }

    void answer(std::uint64_t generation, bool accept)
    {
        if (!link_ || link_->generation != generation || link_->connected)
            return;
        queueOutput(*encodeFrame(PeerFrame{PeerFrame::Kind::answer, {}, std::string(1, accept ? '\x01' : '\x00')}));
        if (!accept) {
            // The answer is a few bytes: it leaves before the socket closes.
            closeLink(false);
            return;
        }
        link_->connected = true;
        const PeerId peer = link_->peer;
        tell([&](auto& d) { d.peerServicePeerChangedState(peer, PeerState::connected); });
    }

    std::optional<PeerError> sendFrame(const PeerFrame& frame, const PeerId& peer)
    {
        auto bytes = encodeFrame(frame);
        if (!bytes)
            return PeerError::make(PeerError::failed, "The data is too long to send.");
        std::optional<PeerError> result;
        thread_->run([&] {
            if (!link_ || !link_->connected || !(link_->peer == peer)) {
                result = PeerError::make(PeerError::notConnected, "The peer is not connected.");
                return;
            }
            queueOutput(*bytes);
        });
        return result;
    }

    void queueOutput(const std::string& bytes)
    {
        const bool idle = link_->output.empty();
        link_->output += bytes;
        if (idle) {
            flush();
            if (link_ && !link_->output.empty())
                updateWatch();
        }
    }

    void flush()
    {
        while (link_ && !link_->output.empty()) {
            const ssize_t count = ::send(link_->fd.get(), link_->output.data(), link_->output.size(), MSG_NOSIGNAL);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && errno == EAGAIN)
                return;
            if (count < 0) {
                closeLink(true);
                return;
            }
            link_->output.erase(0, static_cast<std::size_t>(count));
        }
        if (link_ && link_->output.empty())
            updateWatch();
    }

    void closeLink(bool report)
    {
        if (!link_)
            return;
        auto link = std::move(link_);
        dropWatch(link->watch);
        if (!link->output.empty()) {
            // Best effort for what is queued (a declining answer), without waiting.
            (void)::send(link->fd.get(), link->output.data(), link->output.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        const bool known = link->outgoing || link->invited;
        if (report && known) {
            const PeerId peer = link->peer;
            tell([&](auto& d) { d.peerServicePeerChangedState(peer, PeerState::notConnected); });
        }
    }

    GSource* watch(int fd, GIOCondition events, GUnixFDSourceFunc callback)
    {
        GSource* source = g_unix_fd_source_new(fd, events);
        g_source_set_callback(
            source, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(callback)), this, nullptr);
        g_source_attach(source, thread_->context());
        return source;
    }

    static void dropWatch(GSource*& source)
    {
        if (source) {
            g_source_destroy(source);
            g_source_unref(source);
            source = nullptr;
        }
    }

    PeerServiceOptions options_;
    std::weak_ptr<PeerServiceDelegate> delegate_;
    std::shared_ptr<Guard> guard_;

    // Bus thread only.
    std::string entryGroup_;
    FileDescriptor listener_;
    GSource* listenWatch_ = nullptr;
    std::uint16_t listenPort_ = 0;
    bool browsing_ = false;
    std::string browser_;
    guint subscription_ = 0;
    std::vector<std::tuple<std::string, std::string, Variant>> earlySignals_;
    std::map<std::string, Found> found_;
    std::uint64_t browseGeneration_ = 0;
    std::uint64_t nextToken_ = 1;
    std::unique_ptr<Link> link_;
    std::uint64_t linkGeneration_ = 0;

    std::unique_ptr<BusThread> thread_;
};

} // namespace

std::unique_ptr<PeerService> makeAvahiPeerService(
    PeerServiceOptions options, std::weak_ptr<PeerServiceDelegate> delegate)
{
    return std::make_unique<AvahiPeerService>(std::move(options), std::move(delegate));
}

} // namespace platform::peers
