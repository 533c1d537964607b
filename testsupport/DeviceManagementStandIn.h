#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

typedef struct _GVariant GVariant;

namespace testsupport {

class DBusStandIn;

// A stand-in for a device-management service on the test's private session bus: one method
// taking a{sv} and giving a reply that the test scripts; every message is recorded. Made for
// the store-demo daemon ("com.vastel.pellinord", /com/vastel/pellinord, interface
// "com.vastel.pellinord", method "Message") or the second service ("com.kradmont.demo.Quib-XPC",
// /com/kradmont/demo/Quib, interface "com.kradmont.demo.Quib", method "ZudStatus").
class DeviceManagementStandIn {
public:
    using Value = std::variant<bool, std::string>;
    using Dictionary = std::map<std::string, Value>;

    // One received message: its texts and truth values (other kinds are left out).
    struct Message {
        Dictionary entries;
        std::string text(const std::string& key) const;
        bool operator==(const Message&) const = default;
    };

    // A scripted reply: a dictionary, a reply of another type ("(s)"), or an error.
    struct Reply {
        enum class Kind { dictionary, otherType, error };
        Kind kind = Kind::dictionary;
        Dictionary entries;
        static Reply dictionary(Dictionary entries) { return {Kind::dictionary, std::move(entries)}; }
        static Reply otherType() { return {Kind::otherType, {}}; }
        static Reply error() { return {Kind::error, {}}; }
    };
    using Script = std::function<Reply(const Message&)>;

    static std::unique_ptr<DeviceManagementStandIn> storeDemoDaemon(Script script);
    // Answers {"Status": status}.
    static std::unique_ptr<DeviceManagementStandIn> quib(std::string status);

    ~DeviceManagementStandIn();

    // Claims the name on the session bus; true when it owns it.
    bool start();
    // Leaves the bus (the name and its owner go).
    void leave();
    // The reply script may change while the service runs.
    void setScript(Script script);

    std::vector<Message> messages() const;
    // The messages whose key holds the value.
    std::size_t count(const std::string& key, const std::string& value) const;
    // Waits (without pumping any loop) until the count is reached; true when it was.
    bool waitForMessages(std::size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;

private:
    DeviceManagementStandIn(
        std::string busName, std::string path, std::string interface, std::string method, Script script);
    GVariant* answer(GVariant* parameters);

    std::string busName_;
    std::string path_;
    std::string interface_;
    std::string method_;
    mutable std::mutex mutex_;
    mutable std::condition_variable received_;
    Script script_;
    std::vector<Message> messages_;
    std::unique_ptr<DBusStandIn> service_;
};

} // namespace testsupport
