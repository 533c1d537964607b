#include <gio/gio.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "app/daemon/DaemonTransport.h"
#include "platform/bus/BusThread.h"
#include "platform/support/GLibPointers.h"

namespace vitrane::app {

namespace {

// How long a call waits for its reply.
constexpr int callTimeoutMilliseconds = 10'000;

// No owner, a name that left, a closed connection, a call given up as the transport goes: the
// service is gone.
bool meansConnectionInvalid(const GError* error)
{
    if (!error)
        return false;
    if (error->domain == G_IO_ERROR && (error->code == G_IO_ERROR_CLOSED || error->code == G_IO_ERROR_CANCELLED))
        return true;
    return error->domain == G_DBUS_ERROR
        && (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER
            || error->code == G_DBUS_ERROR_DISCONNECTED);
}

DaemonReply replyOf(GVariant* result, GError* error)
{
    if (!result) {
        const std::string text = error ? error->message : "no reply";
        const bool gone = meansConnectionInvalid(error);
        g_clear_error(&error);
        return gone ? DaemonReply::connectionInvalid(text) : DaemonReply::error(text);
    }
    std::optional<DaemonMessage> message;
    if (g_variant_is_of_type(result, G_VARIANT_TYPE("(a{sv})"))) {
        GVariant* dictionary = g_variant_get_child_value(result, 0);
        message = DaemonMessage::fromVariant(dictionary);
        g_variant_unref(dictionary);
    }
    g_variant_unref(result);
    return message ? DaemonReply::dictionary(std::move(*message)) : DaemonReply::other();
}

class BusDaemonTransport final : public DaemonTransport, public std::enable_shared_from_this<BusDaemonTransport> {
public:
    BusDaemonTransport(DaemonService service, std::string busAddress)
        : service_(std::move(service))
        , thread_(std::make_unique<platform::BusThread>(std::move(busAddress)))
    {
    }

    ~BusDaemonTransport() override
    {
        thread_->run([this] {
            unwatch();
            // Calls still waiting end here, before the connection closes: GIO fails the calls a
            // closing connection leaves on its own worker thread, and the failure would then
            // cross to this thread by GIO's locks alone. Cancelled ones end on this thread.
            g_cancellable_cancel(cancellable_.get());
            while (pendingReplies_ > 0)
                g_main_context_iteration(thread_->context(), TRUE);
        });
        if (thread_->isCurrent()) {
            // The last holder let go inside a reply on the thread itself, which cannot join
            // itself: another thread ends it once this reply has returned.
            std::thread([thread = std::move(thread_)] {}).detach();
            return;
        }
        thread_.reset();
    }

    void setEventHandler(EventHandler handler) override
    {
        std::lock_guard lock(mutex_);
        eventHandler_ = std::move(handler);
    }

    void resume() override
    {
        thread_->run([this] {
            GDBusConnection* bus = thread_->bus();
            std::string owner;
            if (bus) {
                GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                    "org.freedesktop.DBus", "GetNameOwner", g_variant_new("(s)", service_.busName.c_str()),
                    G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, callTimeoutMilliseconds, nullptr, nullptr);
                if (reply) {
                    const gchar* name = nullptr;
                    g_variant_get(reply, "(&s)", &name);
                    owner = name;
                    g_variant_unref(reply);
                }
            }
            {
                std::lock_guard lock(mutex_);
                owner_ = owner;
            }
            if (owner.empty()) {
                invalidate();
                return;
            }
            // The owner's unique name going away is the service leaving.
            watch_ = g_bus_watch_name_on_connection(
                bus, owner.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
                [](GDBusConnection*, const gchar*, gpointer data) {
                    static_cast<BusDaemonTransport*>(data)->invalidate();
                },
                this, nullptr);
        });
    }

    DaemonReply sendWithReplySync(const DaemonMessage& message) override
    {
        const auto destination = owner();
        GDBusConnection* bus = thread_->bus();
        if (destination.empty() || !bus)
            return DaemonReply::connectionInvalid("not connected");
        GError* error = nullptr;
        GVariant* result = g_dbus_connection_call_sync(bus, destination.c_str(), service_.objectPath.c_str(),
            service_.interface.c_str(), service_.method.c_str(), g_variant_new("(@a{sv})", message.toVariant()),
            nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, callTimeoutMilliseconds, nullptr, &error);
        return replyOf(result, error);
    }

    void sendWithReply(const DaemonMessage& message, ReplyHandler handler) override
    {
        auto self = shared_from_this();
        thread_->post([self, message, handler = std::move(handler)]() mutable {
            const auto destination = self->owner();
            GDBusConnection* bus = self->thread_->bus();
            if (destination.empty() || !bus) {
                handler(DaemonReply::connectionInvalid("not connected"));
                return;
            }
            // The transport outlives the call: its end waits for every reply still due.
            ++self->pendingReplies_;
            auto pending = std::make_unique<PendingReply>(PendingReply{self.get(), std::move(handler)});
            g_dbus_connection_call(
                bus, destination.c_str(), self->service_.objectPath.c_str(), self->service_.interface.c_str(),
                self->service_.method.c_str(), g_variant_new("(@a{sv})", message.toVariant()), nullptr,
                G_DBUS_CALL_FLAGS_NO_AUTO_START, callTimeoutMilliseconds, self->cancellable_.get(),
                [](GObject* source, GAsyncResult* result, gpointer data) {
                    std::unique_ptr<PendingReply> pending(static_cast<PendingReply*>(data));
                    GError* error = nullptr;
                    GVariant* value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                    // Counted off first: the handler may let go of the transport's last holder.
                    --pending->transport->pendingReplies_;
                    pending->handler(replyOf(value, error));
                },
                pending.release());
        });
    }

    void send(const DaemonMessage& message) override
    {
        const auto destination = owner();
        GDBusConnection* bus = thread_->bus();
        if (destination.empty() || !bus)
            return;
        GDBusMessage* call = g_dbus_message_new_method_call(
            destination.c_str(), service_.objectPath.c_str(), service_.interface.c_str(), service_.method.c_str());
        g_dbus_message_set_body(call, g_variant_new("(@a{sv})", message.toVariant()));
        g_dbus_message_set_flags(call,
            static_cast<GDBusMessageFlags>(
                G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED | G_DBUS_MESSAGE_FLAGS_NO_AUTO_START));
        g_dbus_connection_send_message(bus, call, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
        g_object_unref(call);
    }

    void cancel() override
    {
        thread_->run([this] {
            unwatch();
            std::lock_guard lock(mutex_);
            owner_.clear();
            eventHandler_ = nullptr;
        });
    }

private:
    struct PendingReply {
        BusDaemonTransport* transport;
        ReplyHandler handler;
    };

    std::string owner() const
    {
        std::lock_guard lock(mutex_);
        return owner_;
    }

    // On the thread.
    void invalidate()
    {
        EventHandler handler;
        {
            std::lock_guard lock(mutex_);
            owner_.clear();
            handler = eventHandler_;
        }
        unwatch();
        if (handler)
            handler(Event::connectionInvalid);
    }

    void unwatch()
    {
        if (watch_) {
            g_bus_unwatch_name(watch_);
            watch_ = 0;
        }
    }

    const DaemonService service_;
    mutable std::mutex mutex_;
    std::string owner_;
    EventHandler eventHandler_;
    guint watch_ = 0;
    // Thread only: the asynchronous calls whose replies are still due, and their cancellation.
    int pendingReplies_ = 0;
    const platform::GObjectPtr<GCancellable> cancellable_{g_cancellable_new()};
    std::unique_ptr<platform::BusThread> thread_;
};

} // namespace

DaemonTransport::~DaemonTransport() = default;

DaemonService DaemonService::storeDemoDaemon()
{
    return {"com.vastel.pellinord", "/com/vastel/pellinord", "com.vastel.pellinord", "Message"};
}

DaemonService DaemonService::quib()
{
    return {"com.kradmont.demo.Quib-XPC", "/com/kradmont/demo/Quib", "com.kradmont.demo.Quib", "ZudStatus"};
}

std::shared_ptr<DaemonTransport> DaemonTransport::bus(DaemonService service, std::string busAddress)
{
    return std::make_shared<BusDaemonTransport>(std::move(service), std::move(busAddress));
}

} // namespace vitrane::app
