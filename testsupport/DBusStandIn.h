#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

typedef struct _GVariant GVariant;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GDBusNodeInfo GDBusNodeInfo;

namespace testsupport {

// A stand-in for a D-Bus service: objects offering interfaces, their
// properties, methods and signals, served under a well-known name from a
// thread of its own (the test's private session bus unless told otherwise).
// Describe everything, then start(); properties may change while it runs.
class DBusStandIn {
public:
    // The reply tuple of a method call (floating or owned), or null for an error reply.
    using Method = std::function<GVariant*(const std::string& objectPath, GVariant* parameters)>;

    // `introspection` is the XML of every interface served.
    DBusStandIn(std::string busName, std::string introspection);
    ~DBusStandIn();
    DBusStandIn(const DBusStandIn&) = delete;
    DBusStandIn& operator=(const DBusStandIn&) = delete;

    // Before start().
    void addObject(const std::string& path, const std::string& interface);
    void setMethod(const std::string& interface, const std::string& name, Method method);
    // At any time; a floating value is taken over. A property without a value
    // answers with an error.
    void setProperty(const std::string& path, const std::string& interface, const std::string& name, GVariant* value);
    // Sends a signal from an object; `parameters` is a tuple or null.
    void emitSignal(
        const std::string& path, const std::string& interface, const std::string& name, GVariant* parameters = nullptr);

    // Connects to the bus at `busAddress` (the session bus when empty),
    // registers the objects and claims the name; true when it owns the name.
    bool start(const std::string& busAddress = {});

    // The address of the session bus, or "" when the test runs without one.
    static std::string sessionBusAddress();

private:
    struct Service;
    void run(std::string busAddress);
    // On the service's thread: the objects registered on `bus` (their registrations returned) and
    // the name asked for; `owned` tells whether it was granted.
    std::vector<unsigned> publish(GDBusConnection* bus, GDBusNodeInfo* node, bool& owned);
    // Undoes publish() and closes the connection.
    void withdraw(GDBusConnection* bus, const std::vector<unsigned>& registrations, bool owned);

    std::string busName_;
    std::string introspection_;
    std::vector<std::pair<std::string, std::string>> objects_;
    std::map<std::pair<std::string, std::string>, Method> methods_;
    std::mutex mutex_;
    std::condition_variable started_;
    std::map<std::tuple<std::string, std::string, std::string>, std::shared_ptr<GVariant>> properties_;
    std::unique_ptr<Service> service_;
    std::thread thread_;
    bool ready_ = false;
    bool owned_ = false;
};

} // namespace testsupport
