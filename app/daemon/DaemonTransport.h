#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/daemon/DaemonMessage.h"

namespace vitrane::app {

// Where a device-management service answers on the bus: one method taking and giving a{sv}.
struct DaemonService {
    std::string busName;
    std::string objectPath;
    std::string interface;
    std::string method;

    // The store-demo daemon and the second device-management service (docs/APP.md).
    static DaemonService storeDemoDaemon();
    static DaemonService quib();
};

// The way to one device-management service. A transport starts idle: set the event handler,
// then resume(). Reply handlers and events run on the transport's own thread.
class DaemonTransport {
public:
    enum class Event {
        // The service is not on the bus or has left it; the transport stays invalid.
        connectionInvalid,
    };
    using ReplyHandler = std::function<void(DaemonReply)>;
    using EventHandler = std::function<void(Event)>;

    virtual ~DaemonTransport();

    virtual void setEventHandler(EventHandler handler) = 0;
    // Looks the service up; without it the event handler hears connectionInvalid.
    virtual void resume() = 0;

    // Sends and waits for the reply.
    virtual DaemonReply sendWithReplySync(const DaemonMessage& message) = 0;
    // Sends; the handler hears the reply on the transport's thread.
    virtual void sendWithReply(const DaemonMessage& message, ReplyHandler handler) = 0;
    // Sends without a reply.
    virtual void send(const DaemonMessage& message) = 0;
    // Stops listening; later sends answer connectionInvalid.
    virtual void cancel() = 0;

    // A transport over GDBus on a thread of its own, on the bus at `busAddress` (the system bus
    // when empty). It talks to the owner the name had when it resumed, never to a later one.
    static std::shared_ptr<DaemonTransport> bus(DaemonService service, std::string busAddress = {});
};

} // namespace vitrane::app
